// Tests of the UTF-8 and UTF-16 conversions.
#include "core/UTF8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Returns whatever units the conversion left, even on failure, so the cases can check that
// rejected input yields none.
std::vector<UTF16> ToUTF16(const std::string& text, bool* outOk = nullptr)
{
    std::vector<UTF16> units;
    const bool ok = UTF8ToUTF16Array(text, units);
    if (outOk != nullptr)
        *outOk = ok;
    return units;
}

std::string ToUTF8(const std::vector<UTF16>& units, bool* outOk = nullptr)
{
    // Three bytes per unit is the worst case: a single unit needs at most three, and a surrogate
    // pair needs four for its two units.
    std::string bytes(units.size() * 3, '\0');
    // A deliberately wrong start value: if the conversion did not set the count, the resize below
    // would give a 99-byte string.
    size_t count = 99;
    const bool ok = UTF16ToUTF8(units.data(), units.size(), bytes.data(), count);
    if (outOk != nullptr)
        *outOk = ok;
    bytes.resize(count);
    return bytes;
}

struct Utf8Case
{
    const char* name;
    std::string utf8;
    bool ok;
    std::vector<UTF16> units;
};

// Two kinds of bad ending are kept apart. A sequence cut off by the end of the text succeeds and
// keeps the complete characters before it, while an illegal sequence fails and discards even the
// good text in front. For the astral case, U+1F600 less 0x10000 is 0xF600, whose upper and lower
// ten bits give 0xD83D and 0xDE00.
TEST(UTF8, ConvertsToUTF16OrRejectsIllegalInput)
{
    const Utf8Case cases[] = {
        {"ascii", "Hi!", true, {0x48, 0x69, 0x21}},
        {"empty", "", true, {}},
        {"two and three bytes", "\xC3\xA9\xE2\x82\xAC", true, {0x00E9, 0x20AC}},
        {"astral", "\xF0\x9F\x98\x80", true, {0xD83D, 0xDE00}},
        {"largest", "\xF4\x8F\xBF\xBF", true, {0xDBFF, 0xDFFF}},
        {"encoded surrogate", "\xED\xA0\x80", false, {}},
        {"overlong two bytes", "\xC0\x80", false, {}},
        {"overlong three bytes", "\xE0\x80\x80", false, {}},
        {"overlong four bytes", "\xF0\x80\x80\x80", false, {}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false, {}},
        {"lone continuation", "a\x80", false, {}},
        {"bad continuation", "\xC3\x28", false, {}},
        {"five-byte lead", "\xF8\x88\x80\x80\x80", false, {}},
        {"cut in the middle", "ab\xE2\x82", true, {0x61, 0x62}},
        {"cut astral", "\xF0\x9F\x98", true, {}},
        {"illegal after good text", "ok\xC0\x80", false, {}},
        {"invalid lead with room for its sequence", "\xFF" "abcde", false, {}},
        // A lead byte whose sequence would run past the end counts as cut off, whatever the lead.
        {"invalid lead at the end", "ok\xFF", true, {0x6F, 0x6B}},
    };
    for (const Utf8Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts as the opposite of the expected result, so a conversion that leaves it unset
        // fails the check.
        bool ok = !c.ok;
        EXPECT_EQ(ToUTF16(c.utf8, &ok), c.units);
        EXPECT_EQ(ok, c.ok);
    }
}

// An unpaired surrogate becomes three bytes, so 0xD800 gives ED A0 80, which the opposite
// direction rejects. Such text therefore does not survive a round trip. With two highs before a
// low, only the second high joins the pair. The nul case passes its length of 9 because the string
// would otherwise end at the first byte.
TEST(UTF8, ConvertsFromUTF16AndEncodesUnpairedSurrogatesAsThemselves)
{
    const struct
    {
        const char* name;
        std::vector<UTF16> units;
        std::string utf8;
    } cases[] = {
        {"ascii", {0x41}, "A"},
        {"two and three bytes", {0x00E9, 0x20AC}, "\xC3\xA9\xE2\x82\xAC"},
        {"pair", {0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
        {"lone high at the end", {0xD800}, "\xED\xA0\x80"},
        {"lone high in the middle", {0x41, 0xD83D, 0x42}, "A\xED\xA0\xBD" "B"},
        {"lone low", {0xDE00, 0x41}, "\xED\xB8\x80" "A"},
        {"two highs then a low", {0xD83D, 0xD83D, 0xDE00}, "\xED\xA0\xBD\xF0\x9F\x98\x80"},
        {"nul", {0x0000, 0x07FF, 0x0800, 0xFFFF}, std::string("\0\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF", 9)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        bool ok = false;
        EXPECT_EQ(ToUTF8(c.units, &ok), c.utf8);
        EXPECT_TRUE(ok);
    }
    const std::string smile = "\xF0\x9F\x98\x80";
    EXPECT_EQ(ToUTF8(ToUTF16(smile)), smile);
}

// The core routines take their cursors by address and move them past what was converted. On an
// early stop both rest at the start of the character that failed, which lets a caller supply more
// input or room and resume there.
TEST(UTF8, CoreRoutinesStopWithTheirResultCodesAndCursors)
{
    const UTF8 astral[] = {'a', 0xF0, 0x9F, 0x98, 0x80};
    UTF16 target[2] = {};
    const UTF8* source = astral;
    UTF16* cursor = target;
    // Room for 'a' and one unit: the pair does not fit, and the source rests on its lead byte.
    EXPECT_EQ(ConvertUTF8toUTF16(&source, astral + 5, &cursor, target + 2, lenientConversion), targetExhausted);
    EXPECT_EQ(source, astral + 1);
    EXPECT_EQ(cursor, target + 1);

    // 0xE2 announces three bytes and only two are present.
    const UTF8 cut[] = {'a', 0xE2, 0x82};
    source = cut;
    cursor = target;
    EXPECT_EQ(ConvertUTF8toUTF16(&source, cut + 3, &cursor, target + 2, lenientConversion), sourceExhausted);
    EXPECT_EQ(source, cut + 1);

    // Unlike the cut text, more input could not repair this sequence, hence a different code with
    // the cursor in the same place.
    const UTF8 bad[] = {'a', 0xC0, 0x80};
    source = bad;
    cursor = target;
    EXPECT_EQ(ConvertUTF8toUTF16(&source, bad + 3, &cursor, target + 2, lenientConversion), sourceIllegal);
    EXPECT_EQ(source, bad + 1);

    // A high surrogate at the end might still get its partner, so the core routine stops before it
    // even in lenient mode. UTF16ToUTF8 does encode such a unit, as the lone high case above
    // shows.
    const UTF16 units[] = {0x41, 0xD800};
    UTF8 bytes[8] = {};
    const UTF16* unitCursor = units;
    UTF8* byteCursor = bytes;
    EXPECT_EQ(ConvertUTF16toUTF8(&unitCursor, units + 2, &byteCursor, bytes + 8, lenientConversion), sourceExhausted);
    EXPECT_EQ(unitCursor, units + 1);
    EXPECT_EQ(byteCursor, bytes + 1);

    const UTF16 lowFirst[] = {0xDC00};
    unitCursor = lowFirst;
    byteCursor = bytes;
    // The strict refusal must leave both cursors unmoved: the lenient call below reuses them
    // without a reset and still has to write its three bytes.
    EXPECT_EQ(ConvertUTF16toUTF8(&unitCursor, lowFirst + 1, &byteCursor, bytes + 8, strictConversion), sourceIllegal);
    EXPECT_EQ(ConvertUTF16toUTF8(&unitCursor, lowFirst + 1, &byteCursor, bytes + 8, lenientConversion), conversionOK);
    EXPECT_EQ(byteCursor, bytes + 3);

    const UTF16 euro[] = {0x20AC};
    unitCursor = euro;
    byteCursor = bytes;
    // The euro sign needs three bytes and only two are free, so the byte cursor does not advance
    // by a partial character.
    EXPECT_EQ(ConvertUTF16toUTF8(&unitCursor, euro + 1, &byteCursor, bytes + 2, lenientConversion), targetExhausted);
    EXPECT_EQ(unitCursor, euro);
    EXPECT_EQ(byteCursor, bytes);
}
}
