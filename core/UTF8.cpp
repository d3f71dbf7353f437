// UTF8: conversion between the engine's UTF-8 strings and the script runtime's UTF-16 strings.
#include "core/UTF8.h"

namespace
{
using UTF32 = uint32_t;

constexpr UTF32 kReplacementCharacter = 0xFFFD;
constexpr UTF32 kMaxBmp = 0xFFFF;
constexpr UTF32 kMaxUtf16 = 0x10FFFF;
constexpr UTF32 kSurrogateHighStart = 0xD800;
constexpr UTF32 kSurrogateHighEnd = 0xDBFF;
constexpr UTF32 kSurrogateLowStart = 0xDC00;
constexpr UTF32 kSurrogateLowEnd = 0xDFFF;
// Each surrogate half carries ten bits of the character less kHalfBase, so kHalfMask must cover
// exactly kHalfShift bits.
constexpr int kHalfShift = 10;
constexpr UTF32 kHalfBase = 0x10000;
constexpr UTF32 kHalfMask = 0x3FF;

// Trailing bytes that follow each lead byte (values 4 and 5 are never legal).
constexpr int8_t kTrailingBytesForUTF8[256] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5,
};

// Subtracted after assembling a sequence: removes the lead and continuation marks in one step.
constexpr UTF32 kOffsetsFromUTF8[6] = {0x00000000, 0x00003080, 0x000E2080, 0x03C82080, 0xFA082080, 0x82082080};

// Lead-byte marks by the number of bytes written.
constexpr UTF8 kFirstByteMark[7] = {0x00, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};

// Checks the bytes from the last one back to the lead, each case falling through to the next. The
// caller must have made sure that length bytes can be read. Lengths 5 and 6, which the table gives
// for leads from F8 up, end in the default case.
bool IsLegalUTF8(const UTF8* source, int length)
{
    UTF8 a;
    const UTF8* srcptr = source + length;
    switch (length)
    {
    default: return false;
    case 4:
        if ((a = (*--srcptr)) < 0x80 || a > 0xBF)
            return false;
        [[fallthrough]];
    case 3:
        if ((a = (*--srcptr)) < 0x80 || a > 0xBF)
            return false;
        [[fallthrough]];
    case 2:
        if ((a = (*--srcptr)) > 0xBF)
            return false;
        switch (*source)
        {
        // E0 and F0 raise the lower bound of the second byte to refuse overlong forms: E0 80 80
        // would spell U+0000 in three bytes.
        case 0xE0: if (a < 0xA0) return false; break;
        // ED A0 80 would decode to U+D800, a surrogate half, so second bytes above 9F are refused.
        case 0xED: if (a > 0x9F) return false; break;
        case 0xF0: if (a < 0x90) return false; break;
        case 0xF4: if (a > 0x8F) return false; break;
        default: if (a < 0x80) return false;
        }
        [[fallthrough]];
    case 1:
        // Refuses continuation bytes standing as a lead (80 to BF), and C0 and C1, which could
        // only start overlong forms of ASCII.
        if (*source >= 0x80 && *source < 0xC2)
            return false;
    }
    // Leads from F5 up would encode values above 10FFFF.
    return *source <= 0xF4;
}
}

ConversionResult ConvertUTF8toUTF16(const UTF8** sourceStart, const UTF8* sourceEnd, UTF16** targetStart,
                                    UTF16* targetEnd, ConversionFlags flags)
{
    ConversionResult result = conversionOK;
    const UTF8* source = *sourceStart;
    UTF16* target = *targetStart;
    while (source < sourceEnd)
    {
        const int extraBytesToRead = kTrailingBytesForUTF8[*source];
        // Has to come before the legality test, which would otherwise read past sourceEnd. A
        // sequence cut off by the end is therefore reported as sourceExhausted, whatever its
        // present bytes hold.
        if (extraBytesToRead >= sourceEnd - source)
        {
            result = sourceExhausted;
            break;
        }
        if (!IsLegalUTF8(source, extraBytesToRead + 1))
        {
            result = sourceIllegal;
            break;
        }
        UTF32 ch = 0;
        switch (extraBytesToRead)
        {
        case 3: ch += *source++; ch <<= 6; [[fallthrough]];
        case 2: ch += *source++; ch <<= 6; [[fallthrough]];
        case 1: ch += *source++; ch <<= 6; [[fallthrough]];
        case 0: ch += *source++;
        }
        // The bytes were summed with their marks still on, and one subtraction removes them all.
        // E2 82 AC sums to E412C, and less E2080 that is 20AC, the euro sign.
        ch -= kOffsetsFromUTF8[extraBytesToRead];

        if (target >= targetEnd)
        {
            // The whole sequence has been consumed by now; stepping back over it lets a caller go
            // on from here with a new target.
            source -= extraBytesToRead + 1;
            result = targetExhausted;
            break;
        }
        if (ch <= kMaxBmp)
        {
            if (ch >= kSurrogateHighStart && ch <= kSurrogateLowEnd)
            {
                if (flags == strictConversion)
                {
                    source -= extraBytesToRead + 1;
                    result = sourceIllegal;
                    break;
                }
                *target++ = static_cast<UTF16>(kReplacementCharacter);
            }
            else
                *target++ = static_cast<UTF16>(ch);
        }
        else if (ch > kMaxUtf16)
        {
            if (flags == strictConversion)
            {
                source -= extraBytesToRead + 1;
                result = sourceIllegal;
                break;
            }
            *target++ = static_cast<UTF16>(kReplacementCharacter);
        }
        else
        {
            // A pair needs two units. With room for one only, neither half is written, so the
            // target never ends in half a character.
            if (target + 1 >= targetEnd)
            {
                source -= extraBytesToRead + 1;
                result = targetExhausted;
                break;
            }
            // U+1F600 less 10000 is F600: its upper ten bits, 3D, give D83D and its lower ten,
            // 200, give DE00.
            ch -= kHalfBase;
            *target++ = static_cast<UTF16>((ch >> kHalfShift) + kSurrogateHighStart);
            *target++ = static_cast<UTF16>((ch & kHalfMask) + kSurrogateLowStart);
        }
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

ConversionResult ConvertUTF16toUTF8(const UTF16** sourceStart, const UTF16* sourceEnd, UTF8** targetStart,
                                    UTF8* targetEnd, ConversionFlags flags)
{
    ConversionResult result = conversionOK;
    const UTF16* source = *sourceStart;
    UTF8* target = *targetStart;
    while (source < sourceEnd)
    {
        // A character takes one or two units, so the start is kept for the rewind when the target
        // is full.
        const UTF16* oldSource = source;
        UTF32 ch = *source++;
        if (ch >= kSurrogateHighStart && ch <= kSurrogateHighEnd)
        {
            if (source < sourceEnd)
            {
                // Only peeked at. A unit that is not a low half stays in the source as the next
                // character, and in lenient mode the lone high half goes on below to be encoded as
                // three bytes.
                const UTF32 ch2 = *source;
                if (ch2 >= kSurrogateLowStart && ch2 <= kSurrogateLowEnd)
                {
                    // Reverses the split: D83D DE00 gives (3D << 10) + 200 + 10000 = 1F600.
                    ch = ((ch - kSurrogateHighStart) << kHalfShift) + (ch2 - kSurrogateLowStart) + kHalfBase;
                    ++source;
                }
                else if (flags == strictConversion)
                {
                    --source;
                    result = sourceIllegal;
                    break;
                }
            }
            else
            {
                // The low half may follow in the next piece of text.
                --source;
                result = sourceExhausted;
                break;
            }
        }
        else if (flags == strictConversion && ch >= kSurrogateLowStart && ch <= kSurrogateLowEnd)
        {
            --source;
            result = sourceIllegal;
            break;
        }

        // One byte holds 7 bits of the character, two hold 11, three hold 16 and four hold 21.
        int bytesToWrite;
        if (ch < 0x80)
            bytesToWrite = 1;
        else if (ch < 0x800)
            bytesToWrite = 2;
        else if (ch < 0x10000)
            bytesToWrite = 3;
        else
            bytesToWrite = 4;

        // Tested for the whole character before any byte is written, so a full target never holds
        // a partial sequence.
        if (target + bytesToWrite > targetEnd)
        {
            source = oldSource;
            result = targetExhausted;
            break;
        }
        // Jumps to the end of the sequence and fills it backwards, six low bits at a time. For
        // 20AC that writes AC, then 82, then the lead 2 | E0 = E2. The switch leaves target at the
        // start, hence the same addition again after it.
        target += bytesToWrite;
        constexpr UTF32 byteMask = 0xBF;
        constexpr UTF32 byteMark = 0x80;
        switch (bytesToWrite)
        {
        case 4: *--target = static_cast<UTF8>((ch | byteMark) & byteMask); ch >>= 6; [[fallthrough]];
        case 3: *--target = static_cast<UTF8>((ch | byteMark) & byteMask); ch >>= 6; [[fallthrough]];
        case 2: *--target = static_cast<UTF8>((ch | byteMark) & byteMask); ch >>= 6; [[fallthrough]];
        case 1: *--target = static_cast<UTF8>(ch | kFirstByteMark[bytesToWrite]);
        }
        target += bytesToWrite;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

// One unit per byte is always enough room: sequences of one to three bytes give one unit and four
// bytes give two. No terminator is written, and on failure the target may already hold the
// characters before the bad one.
bool UTF8ToUTF16(const char* source, size_t length, UTF16* target, size_t& outUnitCount)
{
    const UTF8* sourceCursor = reinterpret_cast<const UTF8*>(source);
    UTF16* targetCursor = target;
    const ConversionResult result =
        ConvertUTF8toUTF16(&sourceCursor, sourceCursor + length, &targetCursor, target + length, lenientConversion);
    if (result == sourceIllegal)
    {
        outUnitCount = 0;
        return false;
    }
    outUnitCount = static_cast<size_t>(targetCursor - target);
    return true;
}

// Sizes the array for the worst case, converts, then cuts it to the count, so illegal input leaves
// it empty.
bool UTF8ToUTF16Array(const std::string& source, std::vector<UTF16>& outUnits)
{
    outUnits.resize(source.size());
    size_t unitCount = 0;
    const bool ok = UTF8ToUTF16(source.data(), source.size(), outUnits.data(), unitCount);
    outUnits.resize(unitCount);
    return ok;
}

bool UTF16ToUTF8(const UTF16* source, size_t unitCount, char* target, size_t& outByteCount)
{
    const UTF16* sourceCursor = source;
    const UTF16* sourceEnd = source + unitCount;
    UTF8* targetStart = reinterpret_cast<UTF8*>(target);
    UTF8* targetCursor = targetStart;
    // Three bytes per unit cover the worst case, a single unit from 800 up; a surrogate pair needs
    // four bytes for its two units.
    UTF8* targetEnd = targetStart + unitCount * 3;
    ConversionResult result = ConvertUTF16toUTF8(&sourceCursor, sourceEnd, &targetCursor, targetEnd, lenientConversion);
    // The cursor rests on that last unit, whose share of three bytes is still unused, so the
    // direct writes fit. A final D83D becomes ED A0 BD.
    if (result == sourceExhausted)
    {
        // A high surrogate ends the whole text: no low half can follow, so it is unpaired like any other.
        const UTF16 lone = *sourceCursor;
        *targetCursor++ = static_cast<UTF8>(0xE0 | (lone >> 12));
        *targetCursor++ = static_cast<UTF8>(0x80 | ((lone >> 6) & 0x3F));
        *targetCursor++ = static_cast<UTF8>(0x80 | (lone & 0x3F));
        result = conversionOK;
    }
    if (result == sourceIllegal)
    {
        outByteCount = 0;
        return false;
    }
    outByteCount = static_cast<size_t>(targetCursor - targetStart);
    return true;
}
