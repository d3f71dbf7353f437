// The atlas description reader on its own: the lists it hands the collection builder for each kind of line.
#include "game/sprites/sp2dAtlasDescription.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Metadata.h"
#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::sp2dAtlasDescription;

// One sprite gathered from the reader's parallel lists. region and frame hold x, y, width and
// height in that order, and the braced cases in the tests below rely on it.
struct Entry {
    std::string name;
    float region[4];
    float frame[4];
    float anchor[2];
    bool rotated;
};

// Index i must address the same sprite in all five lists; spriteNames alone sets how many entries
// are read.
std::vector<Entry> EntriesOf(sp2dAtlasDescription* d)
{
    std::vector<Entry> entries;
    for (int32_t i = 0; i < d->spriteNames->Count(); ++i)
    {
        const TavixEngine::Rect r = d->regions->get_Item(i);
        const TavixEngine::Rect f = d->frames->get_Item(i);
        const TavixEngine::Vector2 a = d->anchors->get_Item(i);
        // The braces fill Entry by position, so this order has to follow the order of its members.
        entries.push_back({ravlex::StringToUtf8(d->spriteNames->get_Item(i)),
                           {r.m_XMin, r.m_YMin, r.m_Width, r.m_Height},
                           {f.m_XMin, f.m_YMin, f.m_Width, f.m_Height},
                           {a.x, a.y},
                           d->rotatedFlags->get_Item(i)});
    }
    return entries;
}

void ExpectEntries(const std::vector<Entry>& actual, const std::vector<Entry>& expected)
{
    // A failed ASSERT leaves only this helper: the loop then never indexes past the shorter list,
    // and the calling test goes on with its next case.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(actual[i].name, expected[i].name);
        for (int k = 0; k < 4; ++k)
        {
            // Exact comparison of floats holds here because the expected values are small whole
            // numbers, which a float stores without rounding.
            EXPECT_EQ(actual[i].region[k], expected[i].region[k]) << "region " << k;
            EXPECT_EQ(actual[i].frame[k], expected[i].frame[k]) << "frame " << k;
        }
        // The anchor is half the frame's size with the fraction cut and the frame's offset left
        // out: frame 2 1 7 9 gives 7/2 = 3 and 9/2 = 4.
        EXPECT_EQ(actual[i].anchor[0], expected[i].anchor[0]);
        EXPECT_EQ(actual[i].anchor[1], expected[i].anchor[1]);
        EXPECT_EQ(actual[i].rotated, expected[i].rotated);
    }
}

struct DescriptionCase {
    const char* name;
    const char* text;
    // Zero is expected where the text has no w or h line ahead of its first ~.
    int32_t width, height;
    std::vector<Entry> entries;
};

// The first ~ ends the header and opens the sprite list; each later one closes a sprite. So "w
// 999" after it leaves the width at 32, and a text without any ~ yields its size but no entries.
TEST(AtlasDescription, ReadsEachLineKindIntoTheBuildersLists)
{
    const DescriptionCase cases[] = {
        {"the six lines", "w 256\nh 128\n~\nn a\ns 0 0 10 20\n~\n", 256, 128,
         {{"a", {0, 0, 10, 20}, {0, 0, 10, 20}, {5, 10}, false}}},
        {"rotated without a frame: the region's sides swapped", "w 64\nh 32\n~\nn r\nr 1\ns 4 2 10 20\n~\n", 64, 32,
         {{"r", {4, 2, 10, 20}, {0, 0, 20, 10}, {10, 5}, true}}},
        {"a given frame, its centre truncated", "~\nn f\ns 1 2 3 4\no 2 1 7 9\n~\n", 0, 0,
         {{"f", {1, 2, 3, 4}, {2, 1, 7, 9}, {3, 4}, false}}},
        // The second entry keeps the region (no s line of its own) but nothing else.
        {"each end resets name, rotation and the given frame",
         "w 90\n~\nn first\nr 1\ns 0 0 6 8\no 1 1 12 10\n~\nr 0\n~\n", 90, 0,
         {{"first", {0, 0, 6, 8}, {1, 1, 12, 10}, {6, 5}, true}, {"", {0, 0, 6, 8}, {0, 0, 6, 8}, {3, 4}, false}}},
        {"a sprite without its end is dropped", "~\nn kept\ns 0 0 2 2\n~\nn lost\ns 5 5 4 4\n", 0, 0,
         {{"kept", {0, 0, 2, 2}, {0, 0, 2, 2}, {1, 1}, false}}},
        {"empty lines, other first characters and CR LF ends are skipped",
         "# atlas\r\n\r\nw 32\r\nh 16\r\nx 3\r\n~\r\n\r\nw 999\r\nn b\r\n? what\r\ns 3 4 5 6\r\n~\r\n", 32, 16,
         {{"b", {3, 4, 5, 6}, {0, 0, 5, 6}, {2, 3}, false}}},
        {"an r other than 1 is upright; an odd anchor truncates", "~\nn o\nr 2\ns 0 0 7 3\n~\n", 0, 0,
         {{"o", {0, 0, 7, 3}, {0, 0, 7, 3}, {3, 1}, false}}},
        {"the name is all after the first two characters", "~\nn  two words \ns 0 0 1 1\n~\n", 0, 0,
         {{" two words ", {0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0}, false}}},
        {"no sprite list", "w 10\nh 20\nn a\ns 0 0 1 1\n", 10, 20, {}},
    };
    for (const DescriptionCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        sp2dAtlasDescription* read = sp2dAtlasDescription::Read(ravlex::StringNew(c.text));
        // EXPECT rather than ASSERT, so a wrong size still lets the entries of the same case be
        // compared.
        EXPECT_EQ(read->atlasWidth, c.width);
        EXPECT_EQ(read->atlasHeight, c.height);
        ExpectEntries(EntriesOf(read), c.entries);
    }
}

// Which exception comes out depends on where reading stops. "s 1  2 3 4" splits into five fields
// with an empty second one, a format error, while "s 1 2 3" lacks the fourth. "r " has its two
// leading characters and leaves nothing to parse; "w" is too short even to skip them.
TEST(AtlasDescription, FieldsThatAreNoDecimalIntegersAndShortLinesRaise)
{
    struct ErrorCase {
        const char* name;
        const char* text;
        const char* exceptionClass;
    };
    const ErrorCase cases[] = {
        {"a width of letters", "w ab\n", "FormatException"},
        {"a height with a fraction", "h 1.5\n", "FormatException"},
        {"a region of four fields", "~\ns 1 2 3\n", "IndexOutOfRangeException"},
        {"two spaces make an empty field", "~\ns 1  2 3 4\n", "FormatException"},
        {"a frame past the integers", "~\no 0 0 0 99999999999\n", "OverflowException"},
        {"a rotation of nothing", "~\nr \n", "FormatException"},
        {"a key without its separator", "w\n", "ArgumentOutOfRangeException"},
        {"a null text", nullptr, "NullReferenceException"},
    };
    for (const ErrorCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Stays as it is when Read returns normally, so a missing exception shows as a readable
        // mismatch.
        std::string raised = "nothing";
        try
        {
            // StringNew is inside the try as well, so the null text counts whichever of the two
            // calls raises.
            sp2dAtlasDescription::Read(ravlex::StringNew(c.text));
        }
        catch (const ravlex::ScriptException& error)
        {
            // The name of the raised object's own class: an exception of a base or derived class
            // does not match.
            raised = error.Get()->GetClass()->name;
        }
        EXPECT_EQ(raised, c.exceptionClass);
    }
}

} // namespace
