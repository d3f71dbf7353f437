// JSONValue: a small strict JSON document: a bounded parser for outside text and an indented writer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class JSONKind : uint8_t
{
    Null,
    Bool,
    Number,
    String,
    Array,
    Object,
};

// Numbers keep their literal text, so 64-bit integers and float digits pass through unchanged. Object members
// keep their order; a key appears at most once.
class JSONValue
{
public:
    JSONValue() = default;
    static JSONValue MakeBool(bool value);
    static JSONValue MakeString(std::string text);
    // The literal must be a JSON number.
    static JSONValue MakeNumber(std::string literal);
    static JSONValue MakeArray();
    static JSONValue MakeObject();
    static JSONValue MakeInteger(int64_t value);
    static JSONValue MakeUnsigned(uint64_t value);
    // Shortest text that reads back to the same float or double; non-finite values become the strings "NaN",
    // "Infinity" and "-Infinity", which GetDouble and GetFloat accept back.
    static JSONValue MakeFloat(float value);
    static JSONValue MakeDouble(double value);

    JSONKind GetKind() const { return m_Kind; }
    // A number read by ParseJSON keeps where its literal starts (from 1); 0 for values made in code.
    uint32_t GetLine() const { return m_Line; }
    uint32_t GetColumn() const { return m_Column; }
    void SetPlace(uint32_t line, uint32_t column)
    {
        m_Line = line;
        m_Column = column;
    }
    bool IsNull() const { return m_Kind == JSONKind::Null; }
    bool IsObject() const { return m_Kind == JSONKind::Object; }
    bool IsArray() const { return m_Kind == JSONKind::Array; }
    bool IsString() const { return m_Kind == JSONKind::String; }
    bool IsNumber() const { return m_Kind == JSONKind::Number; }
    bool IsBool() const { return m_Kind == JSONKind::Bool; }

    bool GetBool() const { return m_Bool; }
    // The string's characters, or a number's literal text.
    const std::string& GetText() const { return m_Text; }
    // False when the value is not an integer literal in range.
    bool GetInteger(int64_t& outValue) const;
    bool GetUnsigned(uint64_t& outValue) const;
    // False when the value is neither a number nor one of the non-finite strings.
    bool GetDouble(double& outValue) const;
    bool GetFloat(float& outValue) const;

    // Arrays and objects: their elements (for an object, the member values in order).
    size_t Size() const { return m_Items.size(); }
    const JSONValue& operator[](size_t index) const { return m_Items[index]; }
    JSONValue& operator[](size_t index) { return m_Items[index]; }
    void Append(JSONValue value) { m_Items.push_back(std::move(value)); }
    // Objects: member keys parallel to the values.
    const std::string& KeyAt(size_t index) const { return m_Keys[index]; }
    // The member's index, or -1.
    int64_t FindIndex(std::string_view key) const;
    const JSONValue* Find(std::string_view key) const;
    // Replaces an existing member's value or appends the member.
    void Set(std::string key, JSONValue value);

private:
    JSONKind m_Kind = JSONKind::Null;
    uint32_t m_Line = 0;
    uint32_t m_Column = 0;
    bool m_Bool = false;
    std::string m_Text;
    std::vector<JSONValue> m_Items;
    std::vector<std::string> m_Keys;
};

// Nesting deeper than this is refused; it bounds the parser's recursion.
constexpr int kJSONMaxDepth = 256;

// False with "line L, column C: what" in the error text when the text is not one JSON value, or holds a
// duplicate key or nesting deeper than kJSONMaxDepth.
bool ParseJSON(std::string_view text, JSONValue& outValue, std::string& outError);
// A number's literal for a message, with its place when it was read from text: "3000000000 (line 2, column 14)".
std::string JSONNumberForMessage(const JSONValue& value);
// The object's member as text, when it is a string that is not empty; out is left alone otherwise.
bool ReadNonEmptyJSONText(const JSONValue& object, const char* key, std::string& out);

// Two spaces per level; a newline at the end.
std::string WriteJSON(const JSONValue& value);
