// JSONValue: a small strict JSON document read by the JSON library, with a bounded depth, and written indented.
#include "serialize/JSONValue.h"

#include "core/FormatString.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace
{
bool JSONIsIntegerLiteral(const std::string& text)
{
    return text.find_first_of(".eE") == std::string::npos;
}

template <class T>
bool JSONParseWhole(const std::string& text, T& outValue)
{
    const char* end = text.data() + text.size();
    const std::from_chars_result result = std::from_chars(text.data(), end, outValue);
    return result.ec == std::errc() && result.ptr == end;
}

template <class T>
bool JSONReadFloatingPoint(const JSONValue& value, T& outValue)
{
    if (value.IsString())
    {
        const std::string& text = value.GetText();
        if (text == "NaN")
            outValue = std::numeric_limits<T>::quiet_NaN();
        else if (text == "Infinity")
            outValue = std::numeric_limits<T>::infinity();
        else if (text == "-Infinity")
            outValue = -std::numeric_limits<T>::infinity();
        else
            return false;
        return true;
    }
    return value.IsNumber() && JSONParseWhole(value.GetText(), outValue);
}

template <class T>
JSONValue JSONMakeFloatingPoint(T value)
{
    if (std::isnan(value))
        return JSONValue::MakeString("NaN");
    if (std::isinf(value))
        return JSONValue::MakeString(value > 0 ? "Infinity" : "-Infinity");
    char buffer[64];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return JSONValue::MakeNumber(std::string(buffer, result.ptr));
}

// Where the library has read up to: every character it takes passes through this iterator, so a refusal made by
// the document builder (a duplicate key, nesting too deep) can name its place as the library's own errors do.
class JSONTrackingIterator
{
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    JSONTrackingIterator(const char* at, size_t* readCount, const char* begin)
        : m_At(at), m_ReadCount(readCount), m_Begin(begin)
    {
    }
    const char& operator*() const
    {
        *m_ReadCount = static_cast<size_t>(m_At - m_Begin) + 1;
        return *m_At;
    }
    JSONTrackingIterator& operator++()
    {
        ++m_At;
        return *this;
    }
    JSONTrackingIterator operator++(int)
    {
        JSONTrackingIterator before = *this;
        ++m_At;
        return before;
    }
    bool operator==(const JSONTrackingIterator& other) const { return m_At == other.m_At; }
    bool operator!=(const JSONTrackingIterator& other) const { return m_At != other.m_At; }

private:
    const char* m_At;
    size_t* m_ReadCount;
    const char* m_Begin;
};

// "line L, column C" of the character at the offset.
std::string JSONPlace(std::string_view text, size_t offset)
{
    int line = 1;
    int column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i)
    {
        if (text[i] == '\n')
        {
            ++line;
            column = 1;
        }
        else
            ++column;
    }
    return FormatString("line %d, column %d", line, column);
}

// Builds the document from the library's parse events, keeping number literals, member order and the refusals
// of duplicate keys and deep nesting that the library itself does not make.
class JSONDocumentBuilder
{
public:
    using number_integer_t = nlohmann::json::number_integer_t;
    using number_unsigned_t = nlohmann::json::number_unsigned_t;
    using number_float_t = nlohmann::json::number_float_t;
    using string_t = nlohmann::json::string_t;
    using binary_t = nlohmann::json::binary_t;

    JSONDocumentBuilder(std::string_view text, const size_t& readCount) : m_Text(text), m_ReadCount(readCount) {}

    bool null() { return Add(JSONValue()); }
    bool boolean(bool value) { return Add(JSONValue::MakeBool(value)); }
    bool number_integer(number_integer_t value) { return AddNumber(JSONValue::MakeInteger(value)); }
    bool number_unsigned(number_unsigned_t value) { return AddNumber(JSONValue::MakeUnsigned(value)); }
    bool number_float(number_float_t, const string_t& literal) { return AddNumber(JSONValue::MakeNumber(literal)); }
    bool string(string_t& text) { return Add(JSONValue::MakeString(std::move(text))); }
    bool binary(binary_t&) { return Fail(m_ReadCount, "unexpected binary value"); }
    bool start_object(size_t) { return Open(JSONValue::MakeObject()); }
    bool start_array(size_t) { return Open(JSONValue::MakeArray()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool key(string_t& name)
    {
        const JSONValue& object = *m_Open.back();
        if (object.FindIndex(name) >= 0)
            return Fail(KeyStart(), "duplicate member name");
        m_Key = std::move(name);
        return true;
    }
    bool parse_error(size_t, const std::string&, const nlohmann::detail::exception& fault)
    {
        // The library's text: "[json.exception.parse_error.101] parse error at line 1, column 4: syntax error ...".
        const std::string what = fault.what();
        const std::string marker = "parse error at ";
        const size_t at = what.find(marker);
        if (!m_Error.empty())
            return false;
        if (at != std::string::npos)
            m_Error = what.substr(at + marker.size());
        else
        {
            // Other faults ("number overflow parsing '1e999'") carry no place: it is where the number read last
            // starts. The text after the library's "[json.exception.NAME] " tag follows it.
            const size_t tagEnd = what.find("] ");
            m_Error = JSONPlace(m_Text, LastNumberStart()) + ": " +
                      (tagEnd != std::string::npos ? what.substr(tagEnd + 2) : what);
        }
        return false;
    }

    JSONValue TakeDocument() { return std::move(m_Document); }
    const std::string& GetError() const { return m_Error; }

private:
    // Numbers keep where they start, so a value their field cannot hold is found in the text. The places only move
    // forward: the line count goes on from the last number's.
    bool AddNumber(JSONValue value)
    {
        const size_t start = LastNumberStart();
        for (; m_PlaceOffset < start && m_PlaceOffset < m_Text.size(); ++m_PlaceOffset)
            if (m_Text[m_PlaceOffset] == '\n')
            {
                ++m_PlaceLine;
                m_PlaceLineStart = m_PlaceOffset + 1;
            }
        value.SetPlace(m_PlaceLine, static_cast<uint32_t>(start - m_PlaceLineStart + 1));
        return Add(std::move(value));
    }

    // The first character of the number literal that ends at, or one character before, what has been read.
    size_t LastNumberStart() const
    {
        const auto isNumberCharacter = [](char c) {
            return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
        };
        size_t end = std::min(m_ReadCount, m_Text.size());
        if (end > 0 && !isNumberCharacter(m_Text[end - 1]))
            --end;
        size_t start = end;
        while (start > 0 && isNumberCharacter(m_Text[start - 1]))
            --start;
        return start;
    }

    // Where the member name just read starts: its opening quote, the last unescaped one before its closing quote.
    size_t KeyStart() const
    {
        size_t quote = m_ReadCount >= 2 ? m_ReadCount - 2 : 0;
        while (quote > 0)
        {
            --quote;
            size_t backslashes = 0;
            while (backslashes < quote && m_Text[quote - 1 - backslashes] == '\\')
                ++backslashes;
            if (m_Text[quote] == '"' && backslashes % 2 == 0)
                break;
        }
        return quote + 1;
    }
    // The 1-based offset of the character at fault.
    bool Fail(size_t place, const char* what)
    {
        if (m_Error.empty())
            m_Error = JSONPlace(m_Text, place > 0 ? place - 1 : 0) + ": " + what;
        return false;
    }
    JSONValue* Add(JSONValue value)
    {
        if (m_Open.empty())
        {
            m_Document = std::move(value);
            return &m_Document;
        }
        JSONValue& container = *m_Open.back();
        if (container.IsObject())
        {
            container.Set(std::move(m_Key), std::move(value));
            m_Key.clear();
        }
        else
            container.Append(std::move(value));
        return &container[container.Size() - 1];
    }
    bool Open(JSONValue container)
    {
        if (m_Open.size() >= static_cast<size_t>(kJSONMaxDepth))
            return Fail(m_ReadCount, "nesting too deep");
        m_Open.push_back(Add(std::move(container)));
        return true;
    }
    bool Close()
    {
        m_Open.pop_back();
        return true;
    }

    std::string_view m_Text;
    const size_t& m_ReadCount;
    JSONValue m_Document;
    std::vector<JSONValue*> m_Open;  // the containers being filled, outermost first; each lives in its parent
    std::string m_Key;
    size_t m_PlaceOffset = 0;       // the text before it is counted into the two below
    uint32_t m_PlaceLine = 1;
    size_t m_PlaceLineStart = 0;
    std::string m_Error;
};

void JSONWriteString(const std::string& text, std::string& out)
{
    // Text that is not UTF-8 cannot be written as JSON: its bad bytes become U+FFFD rather than stopping the dump.
    out += nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The library writes every scalar but numbers, whose literal text is kept so that a dumped float reads back to the
// same bits; containers get two spaces of indent per level.
void JSONWriteValue(const JSONValue& value, int depth, std::string& out)
{
    const std::string indent(static_cast<size_t>(depth + 1) * 2, ' ');
    switch (value.GetKind())
    {
    case JSONKind::Null: out += "null"; break;
    case JSONKind::Bool: out += value.GetBool() ? "true" : "false"; break;
    case JSONKind::Number: out += value.GetText(); break;
    case JSONKind::String: JSONWriteString(value.GetText(), out); break;
    case JSONKind::Array:
    case JSONKind::Object:
    {
        const bool isObject = value.IsObject();
        if (value.Size() == 0)
        {
            out += isObject ? "{}" : "[]";
            break;
        }
        out += isObject ? "{\n" : "[\n";
        for (size_t i = 0; i < value.Size(); ++i)
        {
            out += indent;
            if (isObject)
            {
                JSONWriteString(value.KeyAt(i), out);
                out += ": ";
            }
            JSONWriteValue(value[i], depth + 1, out);
            out += i + 1 < value.Size() ? ",\n" : "\n";
        }
        out += std::string(static_cast<size_t>(depth) * 2, ' ');
        out += isObject ? '}' : ']';
        break;
    }
    }
}
} // namespace

JSONValue JSONValue::MakeBool(bool value)
{
    JSONValue result;
    result.m_Kind = JSONKind::Bool;
    result.m_Bool = value;
    return result;
}

JSONValue JSONValue::MakeNumber(std::string literal)
{
    JSONValue result;
    result.m_Kind = JSONKind::Number;
    result.m_Text = std::move(literal);
    return result;
}

JSONValue JSONValue::MakeString(std::string text)
{
    JSONValue result;
    result.m_Kind = JSONKind::String;
    result.m_Text = std::move(text);
    return result;
}

JSONValue JSONValue::MakeArray()
{
    JSONValue result;
    result.m_Kind = JSONKind::Array;
    return result;
}

JSONValue JSONValue::MakeObject()
{
    JSONValue result;
    result.m_Kind = JSONKind::Object;
    return result;
}

JSONValue JSONValue::MakeInteger(int64_t value)
{
    return MakeNumber(std::to_string(value));
}

JSONValue JSONValue::MakeUnsigned(uint64_t value)
{
    return MakeNumber(std::to_string(value));
}

JSONValue JSONValue::MakeFloat(float value)
{
    return JSONMakeFloatingPoint(value);
}

JSONValue JSONValue::MakeDouble(double value)
{
    return JSONMakeFloatingPoint(value);
}

bool JSONValue::GetInteger(int64_t& outValue) const
{
    return IsNumber() && JSONIsIntegerLiteral(m_Text) && JSONParseWhole(m_Text, outValue);
}

bool JSONValue::GetUnsigned(uint64_t& outValue) const
{
    return IsNumber() && JSONIsIntegerLiteral(m_Text) && m_Text[0] != '-' && JSONParseWhole(m_Text, outValue);
}

bool JSONValue::GetDouble(double& outValue) const
{
    return JSONReadFloatingPoint(*this, outValue);
}

bool JSONValue::GetFloat(float& outValue) const
{
    return JSONReadFloatingPoint(*this, outValue);
}

int64_t JSONValue::FindIndex(std::string_view key) const
{
    for (size_t i = 0; i < m_Keys.size(); ++i)
        if (m_Keys[i] == key)
            return static_cast<int64_t>(i);
    return -1;
}

const JSONValue* JSONValue::Find(std::string_view key) const
{
    const int64_t index = FindIndex(key);
    return index >= 0 ? &m_Items[static_cast<size_t>(index)] : nullptr;
}

void JSONValue::Set(std::string key, JSONValue value)
{
    const int64_t index = FindIndex(key);
    if (index >= 0)
    {
        m_Items[static_cast<size_t>(index)] = std::move(value);
        return;
    }
    m_Keys.push_back(std::move(key));
    m_Items.push_back(std::move(value));
}

bool ParseJSON(std::string_view text, JSONValue& outValue, std::string& outError)
{
    outValue = JSONValue();
    size_t readCount = 0;
    JSONDocumentBuilder builder(text, readCount);
    const JSONTrackingIterator begin(text.data(), &readCount, text.data());
    const JSONTrackingIterator end(text.data() + text.size(), &readCount, text.data());
    if (nlohmann::json::sax_parse(begin, end, &builder) && builder.GetError().empty())
    {
        outValue = builder.TakeDocument();
        return true;
    }
    outError = builder.GetError();
    return false;
}

bool ReadNonEmptyJSONText(const JSONValue& object, const char* key, std::string& out)
{
    const JSONValue* value = object.Find(key);
    if (value == nullptr || !value->IsString() || value->GetText().empty())
        return false;
    out = value->GetText();
    return true;
}

std::string JSONNumberForMessage(const JSONValue& value)
{
    if (value.GetLine() == 0)
        return value.GetText();
    return FormatString("%s (line %u, column %u)", value.GetText().c_str(), value.GetLine(), value.GetColumn());
}

std::string WriteJSON(const JSONValue& value)
{
    std::string out;
    JSONWriteValue(value, 0, out);
    out += '\n';
    return out;
}
