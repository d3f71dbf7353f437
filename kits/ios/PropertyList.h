// PropertyList: reads and writes values as XML property lists, the file form of Info.plist and of user defaults.
//
// <plist version="1.0"><dict><key>k</key><integer>7</integer>...</dict></plist>
//   integer -> a long-long number ("q"), or unsigned long-long ("Q") above the signed range
//   real    -> a double ("d"); "nan", "+infinity", "-infinity" for the special values
//   true/false -> a boolean, string, data (base64), array, dict
//   date    -> a date, "YYYY-MM-DDTHH:MM:SSZ" in whole seconds UTC
// Files are outside input: the reader bounds size and depth and rejects anything else.
#pragma once

#include "kits/ios/Value.h"

#include <string>
#include <string_view>

namespace ioskit
{
constexpr size_t kMaxPropertyListBytes = 64u << 20;
constexpr int kMaxPropertyListDepth = 128;

// False with a short reason in outError when the bytes are no property list we accept; outValue is then null.
bool ParsePropertyList(std::string_view bytes, Value& outValue, std::string* outError = nullptr);
// The XML text of a value.
std::string SerializePropertyList(const Value& value);
// Reads and parses a file; false (with the reason) when missing, too large or malformed.
bool ReadPropertyListFile(const std::string& path, Value& outValue, std::string* outError = nullptr);

// "YYYY-MM-DDTHH:MM:SSZ" (whole seconds, UTC), the one form property lists store dates in, as seconds since the
// reference date 2001-01-01 00:00:00 UTC. False for any other text or a day the calendar does not have.
bool ParsePropertyListDate(const std::string& text, double& outSeconds);

std::string EncodeBase64(const Value::Bytes& bytes);
// False on any character outside the alphabet, padding and white space.
bool DecodeBase64(std::string_view text, Value::Bytes& outBytes);
}
