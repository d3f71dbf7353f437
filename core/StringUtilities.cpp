// StringUtilities: comparisons, decimal and hex conversions and version packing on plain byte strings.
#include "core/StringUtilities.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Compares, converts and joins NUL-terminated byte strings, and packs a version text into one
// integer. The small helpers at the top carry the shared rules: only A to Z fold, and only 0 to 9
// count as decimal digits. No state is kept between calls. Functions that return text build a new
// std::string, while HexToBytes and BytesToHex fill a buffer that the caller has sized.
inline char StringUtilitiesFoldCase(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

inline bool StringUtilitiesIsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A character that is no digit counts as 0, as the byte reader does not validate.
uint8_t HexDigitValue(char c)
{
    const int value = HexDigit(c);
    return static_cast<uint8_t>(value < 0 ? 0 : value);
}

// Release letters in their packed order: development, alpha, beta, final, patch.
uint32_t ReleaseTypeForLetter(char letter)
{
    // Folding first gives 'F' and 'f' the same type. The letters f and r share 8, and an unknown
    // letter gives 0, below the known ones.
    switch (StringUtilitiesFoldCase(letter))
    {
        case 'd': return 2;
        case 'a': return 4;
        case 'b': return 6;
        case 'f':
        case 'r': return 8;
        case 'p': return 10;
        default: return 0;
    }
}

inline uint32_t VersionDigit(char c)
{
    // The modulo keeps the result within one hex digit of the packed number even for a character
    // that is no digit: 'A' gives (65 - 48) % 10 = 7.
    return static_cast<uint32_t>(static_cast<unsigned char>(c) - static_cast<unsigned char>('0')) % 10u;
}
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string IntToString(int32_t value)
{
    char buffer[255];
    snprintf(buffer, sizeof(buffer), "%i", value);
    return std::string(buffer);
}

int64_t StringToLong(const char* text)
{
    // atol skips leading white space, stops at the first character that does not fit and returns 0
    // when there is no number.
    return atol(text);
}

float StringToFloat(const char* text, int32_t* outConsumed)
{
    const char* cursor = text;
    bool negative = false;
    if (*cursor == '+' || *cursor == '-')
    {
        negative = *cursor == '-';
        ++cursor;
    }
    // Digits are summed as double and narrowed to float only at the end. The text "-2.5x" gives
    // -2.5 and consumes 4 characters; "abc" gives 0 and consumes none.
    double value = 0.0;
    while (StringUtilitiesIsDigit(*cursor))
        value = value * 10.0 + (*cursor++ - '0');
    if (*cursor == '.')
    {
        ++cursor;
        double factor = 0.1;
        while (StringUtilitiesIsDigit(*cursor))
        {
            value += (*cursor++ - '0') * factor;
            factor *= 0.1;
        }
    }
    if (outConsumed != nullptr)
        *outConsumed = static_cast<int32_t>(cursor - text);
    return static_cast<float>(negative ? -value : value);
}

bool BeginsWith(const char* text, const char* prefix)
{
    // strncmp stops at the end of text, so a text shorter than the prefix does not match.
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

int CompareStringsIgnoreCase(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        // As signed values, bytes from 0x80 up are negative and sort before ASCII, and even before
        // the end of a string: 0xE9 counts as -23.
        const signed char foldedA = static_cast<signed char>(StringUtilitiesFoldCase(*a));
        const signed char foldedB = static_cast<signed char>(StringUtilitiesFoldCase(*b));
        if (foldedA != foldedB)
            return foldedA - foldedB;
        if (foldedA == 0)
            return 0;
    }
}

std::string ToLowerASCII(const std::string& text)
{
    std::string lowered(text);
    for (char& c : lowered)
        c = StringUtilitiesFoldCase(c);
    return lowered;
}

int CompareCStrings(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        const signed char byteA = static_cast<signed char>(*a);
        const signed char byteB = static_cast<signed char>(*b);
        if (byteA != byteB)
            return byteA - byteB;
        if (byteA == 0)
            return 0;
    }
}

std::string ConcatCStrings(const char* a, const char* b)
{
    const size_t lengthA = strlen(a);
    const size_t lengthB = strlen(b);
    std::string result;
    result.reserve(lengthA + lengthB);
    result.append(a, lengthA);
    result.append(b, lengthB);
    return result;
}

std::string AppendCString(const std::string& text, const char* cString)
{
    const size_t length = strlen(cString);
    std::string result;
    result.reserve(text.size() + length);
    result.append(text);
    result.append(cString, length);
    return result;
}

// The caller must supply 2 x byteCount characters, as no terminator is looked for. The pair "4f"
// gives 0x4F.
void HexToBytes(const char* hex, int32_t byteCount, uint8_t* outBytes)
{
    for (int32_t i = 0; i < byteCount; ++i)
        outBytes[i] = static_cast<uint8_t>((HexDigitValue(hex[2 * i]) << 4) | HexDigitValue(hex[2 * i + 1]));
}

void BytesToHex(const uint8_t* bytes, int32_t count, char* outCharacters)
{
    static const char kDigits[] = "0123456789abcdef";
    for (int32_t i = 0; i < count; ++i)
    {
        outCharacters[2 * i] = kDigits[bytes[i] >> 4];
        outCharacters[2 * i + 1] = kDigits[bytes[i] & 0xF];
    }
}

std::string BytesToHexString(const void* bytes, int32_t count)
{
    std::string result(static_cast<size_t>(count) * 2, '\0');
    BytesToHex(static_cast<const uint8_t*>(bytes), count, result.data());
    return result;
}

uint32_t PackVersionNumber(const std::string& versionText)
{
    if (versionText.empty())
        return 0;
    // std::string keeps a NUL after the last character, so reading one past a digit is safe.
    const char* cursor = versionText.c_str();
    // A second digit turns the first into the tens: "12.3" packs to 0x12308000, with patch 0 and
    // the release letter left at 'r'.
    uint32_t majorTens = 0;
    uint32_t majorUnits = VersionDigit(*cursor++);
    if (StringUtilitiesIsDigit(*cursor))
    {
        majorTens = majorUnits;
        majorUnits = VersionDigit(*cursor++);
    }

    uint32_t minor = 0;
    uint32_t patch = 0;
    char releaseLetter = 'r';
    uint32_t build = 0;
    bool complete = false;
    for (uint32_t* part : {&minor, &patch})
    {
        // The first test keeps the cursor from stepping past the terminator. The second steps over
        // one separator, whatever character it is, and ends the parse if nothing follows.
        if (*cursor == '\0' || *++cursor == '\0')
        {
            complete = true;
            break;
        }
        *part = VersionDigit(*cursor++);
    }
    if (!complete && *cursor != '\0')
    {
        releaseLetter = *cursor++;
        for (int digits = 0; digits < 3 && StringUtilitiesIsDigit(*cursor); ++digits)
            build = build * 10 + static_cast<uint32_t>(*cursor++ - '0');
    }

    // The build number is stored as decimal digits, one per hex digit: build 123 becomes 0x123,
    // not 0x7B.
    return (majorTens << 28) | (majorUnits << 24) | (minor << 20) | (patch << 16) |
           (ReleaseTypeForLetter(releaseLetter) << 12) | ((build / 100 % 10) << 8) | ((build / 10 % 10) << 4) |
           (build % 10);
}
