// StringUtilities: comparisons, decimal and hex conversions and version packing on plain byte strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

std::string IntToString(int32_t value);
int64_t StringToLong(const char* text);
// Sign, digits and an optional fraction; no exponent, no white space. outConsumed may be null.
float StringToFloat(const char* text, int32_t* outConsumed);

// An empty prefix always matches.
bool BeginsWith(const char* text, const char* prefix);
// Byte differences are taken as signed 8-bit values; only A to Z fold.
int CompareStringsIgnoreCase(const char* a, const char* b);
// A copy with A to Z turned into a to z; every other byte unchanged.
std::string ToLowerASCII(const std::string& text);
int CompareCStrings(const char* a, const char* b);
std::string ConcatCStrings(const char* a, const char* b);
std::string AppendCString(const std::string& text, const char* cString);

// The value of a hexadecimal digit of either case; -1 for any other character.
int HexDigit(char c);
// Byte i from characters 2i and 2i+1, high digit first; characters are not validated.
void HexToBytes(const char* hex, int32_t byteCount, uint8_t* outBytes);
// Writes exactly 2 x count lower-case digits, no terminator.
void BytesToHex(const uint8_t* bytes, int32_t count, char* outCharacters);
std::string BytesToHexString(const void* bytes, int32_t count);

// "7.2.5f3" -> 0x07258003: one hex digit per version digit, release type, three build digits.
uint32_t PackVersionNumber(const std::string& versionText);
