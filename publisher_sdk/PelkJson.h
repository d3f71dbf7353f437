// PelkJson: the SDK's JSON: its dictionaries keep insertion order; parsing into a dictionary or an array, writing a
// value, and the typed readers of settings and server answers, which never fail and fall back to their default.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace pelk::PelkUtils
{
using Json = nlohmann::ordered_json;

// None for a missing or empty text, or one whose top level is not a dictionary (logged at debug level with the
// parser's error, "(null)" when it parsed as something else).
std::optional<Json> parseJSON(const std::optional<std::string>& text);
// The same for a top-level array.
std::optional<Json> parseJSONArray(const std::optional<std::string>& text);
// False when a number anywhere in the value is not finite: JSON cannot write it.
bool holdsOnlyFiniteNumbers(const Json& value);
// A value that JSON cannot hold (a top level other than a dictionary or an array, a number that is not finite)
// warns and gives none; indent < 0 writes compact text.
std::optional<std::string> toJSONString(const Json& value, int indent = -1);

// The value for the key when the dictionary has it and it is of the kind, else the default; a missing dictionary
// gives the default too. A number includes a boolean, as the platform's booleans are numbers.
enum class JsonKind
{
    Dictionary,
    Text,
    Number,
    Array
};
Json value(const Json* dictionary, const std::string& key, JsonKind kind, const Json& defaultValue);
Json dictionaryValue(const Json* dictionary, const std::string& key, const Json& defaultValue);
Json stringValue(const Json* dictionary, const std::string& key, const Json& defaultValue);
Json numberValue(const Json* dictionary, const std::string& key, const Json& defaultValue);
Json arrayValue(const Json* dictionary, const std::string& key, const Json& defaultValue);
// The number's truth value, else the default (a text "true" too).
bool boolValue(const Json* dictionary, const std::string& key, bool defaultValue);
// A number read as a 64-bit integer (a real truncated, a boolean as 0 or 1); anything else, or a number out of range,
// is the default.
int64_t integerOf(const Json& value, int64_t defaultValue);
// A finite number (a boolean as 0 or 1); anything else is the default.
double realOf(const Json& value, double defaultValue);
// A text parsed as a decimal number of the "en_US" locale (the default when it is none, or not finite); another
// value as numberValue.
Json parseNumber(const Json* dictionary, const std::string& key, const Json& defaultValue);
}
