// PropertyList: reads and writes values as XML property lists, the file form of Info.plist and of user defaults.
#include "kits/ios/PropertyList.h"

#include "kits/ios/FileSystem.h"

#include <pugixml.hpp>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace ioskit
{
namespace
{
// Converts values to XML property list text and back, along with the date and base64 forms that
// text needs. Reading a file goes from ReadPropertyListFile to ParsePropertyList, where pugixml
// builds a tree and PlistReader walks it recursively, keeping the first failure in its error
// string. Writing goes through AppendPlistValue, which appends to one growing string and indents
// by depth. Dates pass through a day count from 1970 in both directions and are then shifted to
// the 2001 reference date. Each parse has its own reader, so calls share no mutable state.
const char kPlistBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Days from 1970-01-01 to the given civil date (proleptic Gregorian), by the well-known era arithmetic.
int64_t PlistDaysFromCivil(int64_t year, unsigned month, unsigned day)
{
    // Years are counted from March, so a leap day falls at the very end and January and February
    // belong to the year before. 2001-01-01 is handled as year 2000.
    year -= month <= 2;
    // Rounds down for negative years too, which keeps yearOfEra within 0 to 399: January of year 0
    // becomes year -1, era -1, year of era 399.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    // March is month 0 here, and (153 * m + 2) / 5 is the number of days before month m. January
    // is month 10, so 2001-01-01 gives 1532 / 5 = 306. The -3 relies on unsigned wraparound.
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 146097 is the number of days in 400 years, and 719468 moves day 0 from 0000-03-01 to
    // 1970-01-01. For 2001-01-01: 5 * 146097 + 306 - 719468 = 11323.
    return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

// The inverse of PlistDaysFromCivil, using the same March-based years and 400-year eras; the
// constants of the two must stay in step.
void PlistCivilFromDays(int64_t days, int64_t& outYear, unsigned& outMonth, unsigned& outDay)
{
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    // The corrections take out the leap days so that dividing by 365 holds up to the last day of
    // an era: day 146096 gives (146096 - 100 + 4 - 1) / 365 = 399, not 400.
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    outDay = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    // Indexes 0 to 9 are March to December, 10 and 11 are January and February of the next civil
    // year, hence the extra year added below. Day 11323 has index 10 and comes out as January
    // 2001.
    outMonth = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    outYear = static_cast<int64_t>(yearOfEra) + era * 400 + (outMonth <= 2);
}

// Seconds from 1970-01-01 to the reference date 2001-01-01, both UTC.
constexpr int64_t kPlistReferenceDateUnixSeconds = 978307200;

}

bool ParsePropertyListDate(const std::string& text, double& outSeconds)
{
    static const char kPattern[] = "dddd-dd-ddTdd:dd:ddZ";
    if (text.size() != sizeof(kPattern) - 1)
        return false;
    // A 'd' in the pattern stands for a digit; other characters must match exactly. The number
    // lambda subtracts '0' without a check of its own and depends on this pass.
    for (size_t i = 0; i < text.size(); ++i)
        if (kPattern[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != kPattern[i])
            return false;
    auto number = [&text](size_t at, size_t digits) {
        unsigned value = 0;
        for (size_t i = at; i < at + digits; ++i)
            value = value * 10 + static_cast<unsigned>(text[i] - '0');
        return value;
    };
    const int year = static_cast<int>(number(0, 4));
    const unsigned month = number(5, 2), day = number(8, 2), hour = number(11, 2), minute = number(14, 2),
                   second = number(17, 2);
    // February is allowed 29 days here and narrowed by the leap test below. The month is tested
    // before the day, which keeps the index inside the table.
    static const unsigned kDaysInMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1 || day > kDaysInMonth[month - 1] || hour > 23 ||
        minute > 59 || second > 59)
        return false;
    // 2000-02-29 is accepted by the 400-year rule, 1900-02-29 refused by the 100-year rule.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month == 2 && day == 29 && !leap)
        return false;
    // The 64-bit day count makes the whole sum 64-bit. 2001-01-01T00:00:00Z gives 11323 * 86400 =
    // 978307200, which becomes 0 once the reference offset is taken off.
    const int64_t unixSeconds = PlistDaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    outSeconds = static_cast<double>(unixSeconds - kPlistReferenceDateUnixSeconds);
    return true;
}

namespace
{
// Whole seconds (rounded down), as the stored form holds no fractions; dates outside the years 0 to 9999 are
// kept at those ends.
std::string PlistFormatDate(double secondsSinceReferenceDate)
{
    double seconds = std::floor(secondsSinceReferenceDate);
    const double lowest = static_cast<double>(PlistDaysFromCivil(0, 1, 1) * 86400 - kPlistReferenceDateUnixSeconds);
    const double highest = static_cast<double>(PlistDaysFromCivil(9999, 12, 31) * 86400 + 86399 - kPlistReferenceDateUnixSeconds);
    // The negated comparison also catches NaN, which then takes the lowest date. Both clamps must
    // come before the cast to int64_t, which is undefined for NaN and for values out of range.
    if (!(seconds >= lowest))
        seconds = lowest;
    if (seconds > highest)
        seconds = highest;
    const int64_t unixSeconds = static_cast<int64_t>(seconds) + kPlistReferenceDateUnixSeconds;
    int64_t days = unixSeconds / 86400;
    int64_t secondOfDay = unixSeconds % 86400;
    // Division truncates toward zero, so a time before 1970 borrows from the day: -1 gives day 0
    // and second -1, corrected to day -1 and second 86399, that is 1969-12-31T23:59:59Z.
    if (secondOfDay < 0)
    {
        secondOfDay += 86400;
        --days;
    }
    int64_t year = 0;
    unsigned month = 0, day = 0;
    PlistCivilFromDays(days, year, month, day);
    char buffer[64]; // room for any 64-bit year
    std::snprintf(buffer, sizeof(buffer), "%04lld-%02u-%02uT%02lld:%02lld:%02lldZ", static_cast<long long>(year), month,
                  day, static_cast<long long>(secondOfDay / 3600), static_cast<long long>(secondOfDay / 60 % 60),
                  static_cast<long long>(secondOfDay % 60));
    return buffer;
}

// Builds a Value from the pugixml tree. A method that returns false has recorded a reason through
// Fail, and callers pass the false straight up. outValue may be partly filled by then, so it must
// not be used after a failure.
struct PlistReader
{
    std::string error;

    bool Fail(const std::string& reason)
    {
        // Only the first reason is kept, as it names the spot where reading stopped.
        if (error.empty())
            error = reason;
        return false;
    }

    // Text of an element: its PCDATA and CDATA children joined; nested elements are malformed.
    bool ElementText(const pugi::xml_node& node, std::string& outText)
    {
        outText.clear();
        for (const pugi::xml_node& child : node.children())
        {
            if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
                outText += child.value();
            else if (child.type() == pugi::node_element)
                return Fail(std::string("unexpected element inside <") + node.name() + ">");
        }
        return true;
    }

    bool ReadInteger(const std::string& text, Value& outValue)
    {
        const char* begin = text.data();
        const char* end = text.data() + text.size();
        // from_chars takes neither leading white space nor a plus sign, and stops short of
        // trailing space, which would fail the next == end test.
        while (begin < end && std::isspace(static_cast<unsigned char>(*begin)))
            ++begin;
        while (end > begin && std::isspace(static_cast<unsigned char>(end[-1])))
            --end;
        if (begin < end && *begin == '+')
            ++begin;
        // The signed type is tried first, so 7 becomes a signed number. 9223372036854775808
        // overflows it and succeeds in the unsigned attempt below; a value above
        // 18446744073709551615 or below the signed range fails both.
        int64_t number = 0;
        auto [next, code] = std::from_chars(begin, end, number);
        if (code == std::errc() && next == end && begin != end)
        {
            outValue = Value::Integer(number);
            return true;
        }
        uint64_t unsignedNumber = 0;
        auto [unsignedNext, unsignedCode] = std::from_chars(begin, end, unsignedNumber);
        if (unsignedCode == std::errc() && unsignedNext == end && begin != end)
        {
            outValue = Value::Unsigned(unsignedNumber);
            return true;
        }
        return Fail("bad integer \"" + text + "\"");
    }

    bool ReadReal(const std::string& text, Value& outValue)
    {
        if (text == "nan")
            outValue = Value::Double(std::nan(""));
        else if (text == "+infinity" || text == "infinity" || text == "inf")
            outValue = Value::Double(INFINITY);
        else if (text == "-infinity" || text == "-inf")
            outValue = Value::Double(-INFINITY);
        else
        {
            const char* begin = text.data();
            const char* end = text.data() + text.size();
            if (begin < end && *begin == '+')
                ++begin;
            double number = 0.0;
            // from_chars ignores the locale, so the decimal separator is a point on any system.
            // The next != end test refuses trailing characters, as in "1.5x".
            auto [next, code] = std::from_chars(begin, end, number);
            if (code != std::errc() || next != end || begin == end)
                return Fail("bad real \"" + text + "\"");
            outValue = Value::Double(number);
        }
        return true;
    }

    bool ReadValue(const pugi::xml_node& node, int depth, Value& outValue)
    {
        // Bounds the recursion and with it the stack use. The outermost value has depth 0, and a
        // value at depth 128 is still read.
        if (depth > kMaxPropertyListDepth)
            return Fail("nested too deeply");
        const std::string_view name = node.name();
        std::string text;
        if (name == "dict")
        {
            outValue = Value::Dictionary();
            pugi::xml_node child = node.first_child();
            // Each round consumes two elements, a key and the element after it; nodes that are not
            // elements are skipped.
            for (; child; child = child.next_sibling())
            {
                if (child.type() != pugi::node_element)
                    continue;
                if (std::string_view(child.name()) != "key")
                    return Fail("dictionary entry without <key>");
                std::string key;
                if (!ElementText(child, key))
                    return false;
                pugi::xml_node item = child.next_sibling();
                while (item && item.type() != pugi::node_element)
                    item = item.next_sibling();
                if (!item)
                    return Fail("key \"" + key + "\" has no value");
                Value entry;
                if (!ReadValue(item, depth + 1, entry))
                    return false;
                // A repeated key overwrites the earlier entry, so the last one wins.
                outValue.MutableDictionary()[key] = std::move(entry);
                // Puts the loop on the value just read, so that its step moves to the next key.
                // Without this the value itself would be taken for a key.
                child = item;
            }
            return true;
        }
        if (name == "array")
        {
            outValue = Value::Array();
            for (const pugi::xml_node& child : node.children())
            {
                if (child.type() != pugi::node_element)
                    continue;
                Value item;
                if (!ReadValue(child, depth + 1, item))
                    return false;
                outValue.MutableArray().push_back(std::move(item));
            }
            return true;
        }
        if (name == "true" || name == "false")
        {
            outValue = Value::Boolean(name == "true");
            return true;
        }
        // Containers and booleans have returned by now. What remains is read as plain text, so a
        // nested element is an error from here on.
        if (!ElementText(node, text))
            return false;
        if (name == "string")
        {
            outValue = Value(std::move(text));
            return true;
        }
        if (name == "integer")
            return ReadInteger(text, outValue);
        if (name == "real")
            return ReadReal(text, outValue);
        if (name == "date")
        {
            double seconds = 0.0;
            if (!ParsePropertyListDate(text, seconds))
                return Fail("bad date \"" + text + "\"");
            outValue = Value::Date(seconds);
            return true;
        }
        if (name == "data")
        {
            Value::Bytes bytes;
            if (!DecodeBase64(text, bytes))
                return Fail("bad base64 in <data>");
            outValue = Value::Data(std::move(bytes));
            return true;
        }
        return Fail("unsupported element <" + std::string(name) + ">");
    }
};

// Quotes are left alone because the text goes between tags, not into attributes. Bytes of 0x80 and
// above pass through, which keeps UTF-8 sequences whole.
void AppendEscapedText(std::string& out, std::string_view text)
{
    for (const char c : text)
    {
        switch (c)
        {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default:
            // Control characters (and carriage returns, which readers normalise) go as character references.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t')
            {
                out += "&#";
                out += std::to_string(static_cast<int>(c));
                out += ';';
            }
            else
                out += c;
        }
    }
}

void AppendIndent(std::string& out, int depth)
{
    out.append(static_cast<size_t>(depth), '\t');
}

// Writes one value as complete lines, recursing for containers with one more tab. Reading the text
// back does not restore everything: a null returns as a string, and a date loses its fraction of a
// second.
void AppendPlistValue(std::string& out, const Value& value, int depth)
{
    AppendIndent(out, depth);
    switch (value.GetKind())
    {
    case Value::Kind::Null:
        // A null has no element of its own; it is written as an empty string.
        out += "<string></string>\n";
        return;
    case Value::Kind::String:
        out += "<string>";
        AppendEscapedText(out, value.StringValue());
        out += "</string>\n";
        return;
    case Value::Kind::Data:
        out += "<data>" + EncodeBase64(value.DataValue()) + "</data>\n";
        return;
    case Value::Kind::Number:
        // Booleans share the Number kind, so they are picked out first; the integer branches would
        // write them as digits.
        if (value.IsBoolean())
            out += value.BoolValue() ? "<true/>\n" : "<false/>\n";
        else if (value.IsRealNumber())
        {
            const double number = value.DoubleValue();
            std::string text;
            if (std::isnan(number))
                text = "nan";
            else if (std::isinf(number))
                text = number > 0 ? "+infinity" : "-infinity";
            else
            {
                char buffer[64];
                // Without a precision to_chars gives the shortest text that reads back as the same
                // double, so 0.1 is written as 0.1. It adds no terminator, hence the assign up to
                // result.ptr.
                const auto result = std::to_chars(buffer, buffer + sizeof(buffer), number);
                text.assign(buffer, result.ptr);
            }
            out += "<real>" + text + "</real>\n";
        }
        else if (value.IsUnsignedNumber())
            out += "<integer>" + std::to_string(value.UnsignedLongLongValue()) + "</integer>\n";
        else
            out += "<integer>" + std::to_string(value.LongLongValue()) + "</integer>\n";
        return;
    case Value::Kind::Date:
        out += "<date>" + PlistFormatDate(value.DateValue()) + "</date>\n";
        return;
    case Value::Kind::Array:
        out += "<array>\n";
        for (const Value& item : value.ArrayValue())
            AppendPlistValue(out, item, depth + 1);
        AppendIndent(out, depth);
        out += "</array>\n";
        return;
    case Value::Kind::Dictionary:
        out += "<dict>\n";
        for (const auto& [key, item] : value.DictionaryValue())
        {
            AppendIndent(out, depth + 1);
            out += "<key>";
            AppendEscapedText(out, key);
            out += "</key>\n";
            AppendPlistValue(out, item, depth + 1);
        }
        AppendIndent(out, depth);
        out += "</dict>\n";
        return;
    }
}
}

bool ParsePropertyList(std::string_view bytes, Value& outValue, std::string* outError)
{
    outValue = Value();
    PlistReader reader;
    if (bytes.size() > kMaxPropertyListBytes)
        reader.Fail("file too large");
    else
    {
        pugi::xml_document document;
        // parse_ws_pcdata_single keeps white space that is an element's only child, so a string of
        // one space survives, while the indentation between elements is dropped.
        const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata_single;
        const pugi::xml_parse_result parsed = document.load_buffer(bytes.data(), bytes.size(), options, pugi::encoding_utf8);
        pugi::xml_node root = document.document_element();
        if (!parsed)
            reader.Fail(std::string("XML error: ") + parsed.description());
        else if (std::string_view(root.name()) != "plist")
            reader.Fail("root element is not <plist>");
        else
        {
            pugi::xml_node element;
            int elementCount = 0;
            for (const pugi::xml_node& child : root.children())
            {
                // The count goes up for elements only, and the first is remembered. Counting on
                // past it is what lets a second value be refused.
                if (child.type() == pugi::node_element && elementCount++ == 0)
                    element = child;
            }
            if (elementCount != 1)
                reader.Fail("<plist> must hold exactly one value");
            else
            {
                // Read into a local first, so that a failure halfway leaves outValue null.
                Value value;
                if (reader.ReadValue(element, 0, value))
                    outValue = std::move(value);
            }
        }
    }
    if (outError != nullptr)
        *outError = reader.error;
    // The error string doubles as the success flag, so a reason passed to Fail must not be empty.
    return reader.error.empty();
}

std::string SerializePropertyList(const Value& value)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
    AppendPlistValue(out, value, 0);
    out += "</plist>\n";
    return out;
}

bool ReadPropertyListFile(const std::string& path, Value& outValue, std::string* outError)
{
    std::string bytes;
    outValue = Value();
    if (!ReadWholeFile(path, bytes, kMaxPropertyListBytes))
    {
        if (outError != nullptr)
            *outError = "cannot read " + path;
        return false;
    }
    return ParsePropertyList(bytes, outValue, outError);
}

std::string EncodeBase64(const Value::Bytes& bytes)
{
    std::string out;
    // Rounds up to whole groups of four characters: 2 bytes reserve 4, 4 bytes reserve 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3)
    {
        const uint32_t triple = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += kPlistBase64Alphabet[(triple >> 18) & 63];
        out += kPlistBase64Alphabet[(triple >> 12) & 63];
        out += kPlistBase64Alphabet[(triple >> 6) & 63];
        out += kPlistBase64Alphabet[triple & 63];
    }
    const size_t rest = bytes.size() - i;
    if (rest > 0)
    {
        // One or two bytes are left; the absent ones count as zero bits and '=' fills the group.
        // 0x4D 0x61 gives 0x4D6100 and is written as "TWE=".
        const uint32_t triple = (bytes[i] << 16) | (rest == 2 ? bytes[i + 1] << 8 : 0);
        out += kPlistBase64Alphabet[(triple >> 18) & 63];
        out += kPlistBase64Alphabet[(triple >> 12) & 63];
        out += rest == 2 ? kPlistBase64Alphabet[(triple >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

bool DecodeBase64(std::string_view text, Value::Bytes& outBytes)
{
    outBytes.clear();
    // Bits not yet written out sit at the low end. Older ones shift out at the top, which does no
    // harm as they have already been stored.
    uint32_t accumulator = 0;
    int bits = 0;
    int padding = 0;
    for (const char c : text)
    {
        if (std::isspace(static_cast<unsigned char>(c)))
            continue;
        if (c == '=')
        {
            ++padding;
            continue;
        }
        // strchr also finds the terminating zero, which would pass as index 64, so a zero
        // character is ruled out beforehand. Once padding has begun, a further alphabet character
        // is refused.
        const char* found = c != '\0' ? std::strchr(kPlistBase64Alphabet, c) : nullptr;
        if (found == nullptr || padding > 0)
            return false;
        accumulator = (accumulator << 6) | static_cast<uint32_t>(found - kPlistBase64Alphabet);
        // Over a group of four, bits is left at 6, 4, 2 and 0. "TWE=" yields 0x4D and 0x61 with
        // two zero bits over; a lone last character leaves 6 and is refused at the end.
        bits += 6;
        if (bits >= 8)
        {
            bits -= 8;
            outBytes.push_back(static_cast<uint8_t>((accumulator >> bits) & 0xFF));
        }
    }
    // Left-over bits must be the zero fill of a final group; padding completes groups of four.
    return padding <= 2 && bits < 6 && (accumulator & ((1u << bits) - 1)) == 0;
}
}
