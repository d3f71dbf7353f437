// PelkJson: JSON parsing and writing, and the typed readers.
#include "publisher_sdk/PelkJson.h"

#include "publisher_sdk/PelkLog.h"

#include <charconv>
#include <cmath>

namespace pelk::PelkUtils
{
namespace
{
// Only the parser's error is wanted: every event is accepted, the first error is kept.
struct ErrorOnlySax : nlohmann::json_sax<Json>
{
    // Stays empty until parse_error runs; ParseTopLevel reads it once the parse has ended.
    std::string error;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& failure) override
    {
        error = failure.what();
        return false;
    }
};

// Shared by parseJSON and parseJSONArray, which differ in the top level they want and in the log
// text. The format must take exactly one text argument. A missing or empty text gives none without
// a log line.
std::optional<Json> ParseTopLevel(const std::optional<std::string>& text, bool wantArray, const char* errorFormat)
{
    if (!text || text->empty())
        return std::nullopt;
    // With exceptions switched off, broken text comes back as a discarded value instead of a
    // throw, but that value carries no message.
    Json parsed = Json::parse(*text, nullptr, false);
    if (parsed.is_discarded())
    {
        // The second parse runs on the failure path alone, to get the message the first one could
        // not give.
        ErrorOnlySax sax;
        Json::sax_parse(*text, &sax);
        PELK_DEBUG(errorFormat, sax.error.c_str());
        return std::nullopt;
    }
    if (wantArray ? !parsed.is_array() : !parsed.is_object())
    {
        PELK_DEBUG(errorFormat, kNullText);
        return std::nullopt;
    }
    return parsed;
}

bool IsKind(const Json& value, JsonKind kind)
{
    switch (kind)
    {
    case JsonKind::Dictionary:
        return value.is_object();
    case JsonKind::Text:
        return value.is_string();
    case JsonKind::Number:
        // The library's is_number() is false for a boolean, so booleans are let in by name;
        // boolValue relies on this.
        return value.is_number() || value.is_boolean();
    case JsonKind::Array:
        return value.is_array();
    }
    return false;
}

// The decimal forms the "en_US" number reader takes: a sign, digits with an optional fraction, an optional exponent.
std::optional<double> ParseDecimal(const std::string& text)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    // std::from_chars takes a leading '-' but no '+', so the plus is stepped over: "+1.5" reads as
    // 1.5.
    if (begin != end && *begin == '+')
        ++begin;
    double number = 0.0;
    const auto [stop, error] = std::from_chars(begin, end, number, std::chars_format::general);
    // The whole text must be used up: "12abc" stops at 'a' and gives none, as do an empty text and
    // the out-of-range "1e999". The parser also reads "inf" and "nan", which the finite check
    // turns away.
    if (error != std::errc() || stop != end || !std::isfinite(number))
        return std::nullopt;
    return number;
}
}

bool holdsOnlyFiniteNumbers(const Json& value)
{
    if (value.is_number_float())
        return std::isfinite(value.get<double>());
    // Walks arrays and dictionaries to any depth and stops at the first bad number. An empty
    // container passes, and so does any value that is not a real.
    if (value.is_structured())
    {
        for (const Json& item : value)
        {
            if (!holdsOnlyFiniteNumbers(item))
                return false;
        }
    }
    return true;
}

std::optional<Json> parseJSON(const std::optional<std::string>& text)
{
    return ParseTopLevel(text, false, "Error while parsing JSON: %s");
}

std::optional<Json> parseJSONArray(const std::optional<std::string>& text)
{
    return ParseTopLevel(text, true, "Error while creating JSON: %s");
}

std::optional<std::string> toJSONString(const Json& value, int indent)
{
    if (!value.is_structured() || !holdsOnlyFiniteNumbers(value))
    {
        // A text that cannot be written is shown with replacements, so the warning itself cannot fail.
        PELK_WARN("Object is not valid JSON: %s", value.dump(-1, ' ', false, Json::error_handler_t::replace).c_str());
        return std::nullopt;
    }
    // Texts that are no UTF-8 cannot be written: the replacing pass tells, the strict one would throw.
    const std::string replaced = value.dump(indent, ' ', false, Json::error_handler_t::replace);
    const std::string ignored = value.dump(indent, ' ', false, Json::error_handler_t::ignore);
    // The passes differ only if something was invalid: for the bytes 'a', 0xFF, 'b' one writes a
    // replacement character between the letters, the other writes "ab".
    if (replaced != ignored)
    {
        PELK_DEBUG("Error serializing JSON: %s", "a text is not UTF-8");
        return std::nullopt;
    }
    return replaced;
}

Json value(const Json* dictionary, const std::string& key, JsonKind kind, const Json& defaultValue)
{
    if (dictionary == nullptr || !dictionary->is_object())
        return defaultValue;
    const auto found = dictionary->find(key);
    // A key of the wrong kind counts as missing: the text "5" asked for as a number gives the
    // default.
    if (found == dictionary->end() || !IsKind(*found, kind))
        return defaultValue;
    return *found;
}

Json dictionaryValue(const Json* dictionary, const std::string& key, const Json& defaultValue)
{
    return value(dictionary, key, JsonKind::Dictionary, defaultValue);
}

Json stringValue(const Json* dictionary, const std::string& key, const Json& defaultValue)
{
    return value(dictionary, key, JsonKind::Text, defaultValue);
}

Json numberValue(const Json* dictionary, const std::string& key, const Json& defaultValue)
{
    return value(dictionary, key, JsonKind::Number, defaultValue);
}

Json arrayValue(const Json* dictionary, const std::string& key, const Json& defaultValue)
{
    return value(dictionary, key, JsonKind::Array, defaultValue);
}

bool boolValue(const Json* dictionary, const std::string& key, bool defaultValue)
{
    // The null default marks "not found": it passes none of the three checks below, so the
    // caller's default is returned.
    const Json found = numberValue(dictionary, key, Json());
    if (found.is_boolean())
        return found.get<bool>();
    if (found.is_number_float())
        return found.get<double>() != 0.0;
    if (found.is_number())
        return found.get<int64_t>() != 0;
    return defaultValue;
}

int64_t integerOf(const Json& value, int64_t defaultValue)
{
    // is_number_integer() covers signed and unsigned values. An unsigned one above INT64_MAX, such
    // as 9223372036854775808, would turn negative in the conversion, so it gives the default.
    if (value.is_number_integer())
        return value.is_number_unsigned() && value.get<uint64_t>() > uint64_t(INT64_MAX) ? defaultValue
                                                                                           : value.get<int64_t>();
    if (value.is_number_float())
    {
        const double number = value.get<double>();
        // The bounds lie just inside the 64-bit range (about 9.22e18), since casting a real
        // outside it is undefined. NaN fails both comparisons and ends at the default; -2.7
        // becomes -2.
        if (number >= -9.2e18 && number <= 9.2e18)
            return static_cast<int64_t>(number);
    }
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    return defaultValue;
}

double realOf(const Json& value, double defaultValue)
{
    if (value.is_boolean())
        return value.get<bool>() ? 1.0 : 0.0;
    if (value.is_number())
    {
        const double number = value.get<double>();
        return std::isfinite(number) ? number : defaultValue;
    }
    return defaultValue;
}

Json parseNumber(const Json* dictionary, const std::string& key, const Json& defaultValue)
{
    const Json text = stringValue(dictionary, key, Json());
    if (!text.is_string())
        return numberValue(dictionary, key, defaultValue);
    const std::optional<double> number = ParseDecimal(text.get<std::string>());
    // A text that does not parse gives the default and is not tried as another kind. A parsed one
    // is always a real, so "5" gives 5.0, while the number 5 stays an integer.
    return number ? Json(*number) : defaultValue;
}
}
