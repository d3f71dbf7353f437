// JSONValue: a small strict JSON document: a bounded parser for outside text and an indented writer.
#include "serialize/JSONValue.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/FormatString.h"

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

class JSONParser
{
public:
    explicit JSONParser(std::string_view text) : m_Text(text) {}

    bool ParseDocument(JSONValue& outValue)
    {
        SkipSpace();
        if (!ParseValue(outValue, 0))
            return false;
        SkipSpace();
        if (m_Position != m_Text.size())
            return Fail("unexpected text after the value");
        return true;
    }
    const std::string& GetError() const { return m_Error; }

private:
    bool Fail(const char* what)
    {
        if (!m_Error.empty())
            return false;
        int line = 1;
        int column = 1;
        for (size_t i = 0; i < m_Position && i < m_Text.size(); ++i)
        {
            if (m_Text[i] == '\n')
            {
                ++line;
                column = 1;
            }
            else
                ++column;
        }
        m_Error = FormatString("line %d, column %d: %s", line, column, what);
        return false;
    }
    bool AtEnd() const { return m_Position >= m_Text.size(); }
    char Peek() const { return AtEnd() ? '\0' : m_Text[m_Position]; }
    void SkipSpace()
    {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r'))
            ++m_Position;
    }
    bool Expect(std::string_view word)
    {
        if (m_Text.substr(m_Position, word.size()) != word)
            return Fail("unexpected character");
        m_Position += word.size();
        return true;
    }

    bool ParseValue(JSONValue& outValue, int depth)
    {
        if (depth >= kJSONMaxDepth)
            return Fail("nesting too deep");
        switch (Peek())
        {
        case '{': return ParseObject(outValue, depth);
        case '[': return ParseArray(outValue, depth);
        case '"':
        {
            std::string text;
            if (!ParseString(text))
                return false;
            outValue = JSONValue::MakeString(std::move(text));
            return true;
        }
        case 't': outValue = JSONValue::MakeBool(true); return Expect("true");
        case 'f': outValue = JSONValue::MakeBool(false); return Expect("false");
        case 'n': outValue = JSONValue(); return Expect("null");
        default: return ParseNumber(outValue);
        }
    }

    bool ParseObject(JSONValue& outValue, int depth)
    {
        outValue = JSONValue::MakeObject();
        ++m_Position;
        SkipSpace();
        if (Peek() == '}')
        {
            ++m_Position;
            return true;
        }
        for (;;)
        {
            SkipSpace();
            if (Peek() != '"')
                return Fail("expected a member name");
            const size_t keyPosition = m_Position;
            std::string key;
            if (!ParseString(key))
                return false;
            if (outValue.FindIndex(key) >= 0)
            {
                m_Position = keyPosition;
                return Fail("duplicate member name");
            }
            SkipSpace();
            if (Peek() != ':')
                return Fail("expected ':'");
            ++m_Position;
            SkipSpace();
            JSONValue member;
            if (!ParseValue(member, depth + 1))
                return false;
            outValue.Set(std::move(key), std::move(member));
            SkipSpace();
            if (Peek() == ',')
            {
                ++m_Position;
                continue;
            }
            if (Peek() == '}')
            {
                ++m_Position;
                return true;
            }
            return Fail("expected ',' or '}'");
        }
    }

    bool ParseArray(JSONValue& outValue, int depth)
    {
        outValue = JSONValue::MakeArray();
        ++m_Position;
        SkipSpace();
        if (Peek() == ']')
        {
            ++m_Position;
            return true;
        }
        for (;;)
        {
            SkipSpace();
            JSONValue element;
            if (!ParseValue(element, depth + 1))
                return false;
            outValue.Append(std::move(element));
            SkipSpace();
            if (Peek() == ',')
            {
                ++m_Position;
                continue;
            }
            if (Peek() == ']')
            {
                ++m_Position;
                return true;
            }
            return Fail("expected ',' or ']'");
        }
    }

    bool ParseHex4(uint32_t& outCode)
    {
        outCode = 0;
        for (int i = 0; i < 4; ++i)
        {
            const char c = Peek();
            uint32_t digit = 0;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return Fail("bad \\u escape");
            outCode = outCode * 16 + digit;
            ++m_Position;
        }
        return true;
    }

    static void AppendUTF8(std::string& text, uint32_t code)
    {
        if (code < 0x80)
            text += static_cast<char>(code);
        else if (code < 0x800)
        {
            text += static_cast<char>(0xC0 | (code >> 6));
            text += static_cast<char>(0x80 | (code & 0x3F));
        }
        else if (code < 0x10000)
        {
            text += static_cast<char>(0xE0 | (code >> 12));
            text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        }
        else
        {
            text += static_cast<char>(0xF0 | (code >> 18));
            text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    bool ParseString(std::string& outText)
    {
        ++m_Position;
        for (;;)
        {
            if (AtEnd())
                return Fail("unterminated string");
            const char c = m_Text[m_Position];
            if (c == '"')
            {
                ++m_Position;
                return true;
            }
            if (static_cast<unsigned char>(c) < 0x20)
                return Fail("control character in string");
            ++m_Position;
            if (c != '\\')
            {
                outText += c;
                continue;
            }
            const char escape = Peek();
            ++m_Position;
            switch (escape)
            {
            case '"': outText += '"'; break;
            case '\\': outText += '\\'; break;
            case '/': outText += '/'; break;
            case 'b': outText += '\b'; break;
            case 'f': outText += '\f'; break;
            case 'n': outText += '\n'; break;
            case 'r': outText += '\r'; break;
            case 't': outText += '\t'; break;
            case 'u':
            {
                uint32_t code = 0;
                if (!ParseHex4(code))
                    return false;
                if (code >= 0xD800 && code < 0xDC00)
                {
                    uint32_t low = 0;
                    if (m_Text.substr(m_Position, 2) != "\\u")
                        return Fail("bad surrogate pair");
                    m_Position += 2;
                    if (!ParseHex4(low) || low < 0xDC00 || low > 0xDFFF)
                        return Fail("bad surrogate pair");
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                else if (code >= 0xDC00 && code <= 0xDFFF)
                    return Fail("bad surrogate pair");
                AppendUTF8(outText, code);
                break;
            }
            default: --m_Position; return Fail("bad escape");
            }
        }
    }

    bool ParseNumber(JSONValue& outValue)
    {
        const size_t start = m_Position;
        auto digits = [this]() {
            const size_t first = m_Position;
            while (Peek() >= '0' && Peek() <= '9')
                ++m_Position;
            return m_Position - first;
        };
        if (Peek() == '-')
            ++m_Position;
        if (Peek() == '0')
            ++m_Position;
        else if (digits() == 0)
            return Fail("expected a value");
        if (Peek() == '.')
        {
            ++m_Position;
            if (digits() == 0)
                return Fail("expected digits after '.'");
        }
        if (Peek() == 'e' || Peek() == 'E')
        {
            ++m_Position;
            if (Peek() == '+' || Peek() == '-')
                ++m_Position;
            if (digits() == 0)
                return Fail("expected exponent digits");
        }
        outValue = JSONValue::MakeNumber(std::string(m_Text.substr(start, m_Position - start)));
        return true;
    }

    std::string_view m_Text;
    size_t m_Position = 0;
    std::string m_Error;
};

void JSONWriteString(const std::string& text, std::string& out)
{
    out += '"';
    for (unsigned char c : text)
    {
        switch (c)
        {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20)
                out += FormatString("\\u%04x", c);
            else
                out += static_cast<char>(c);
        }
    }
    out += '"';
}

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
    JSONParser parser(text);
    outValue = JSONValue();
    if (parser.ParseDocument(outValue))
        return true;
    outError = parser.GetError();
    outValue = JSONValue();
    return false;
}

std::string WriteJSON(const JSONValue& value)
{
    std::string out;
    JSONWriteValue(value, 0, out);
    out += '\n';
    return out;
}
