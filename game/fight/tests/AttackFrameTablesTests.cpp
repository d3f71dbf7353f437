// The attack frame tables' reader: three tables in attack-type order, each frame's offsets, size and live flag by
// position, comments skipped, and what stops the reading.
#include "game/fight/AttackFrameTables.h"
#include "game/fight/PlayerAttack.h"
#include "game/fight/tests/DocumentFixture.h"
#include "game/names/FightNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace attack_frame_tables_tests {

using fight_tests::DocumentRoot;
using fight_tests::RaisedBy;

// Feeds small XML texts to game::ReadAttackFrameTables and checks either the three tables it
// returns or the class name of the exception it raises. Each test writes its document as a string,
// DocumentRoot turns that into the root node, and FramesOf folds a returned table into a list of
// Frame values. The defaulted equality compares member by member, so a whole table is checked in
// one expectation. Failing documents go through RaisedBy, whose text is compared with the expected
// exception name.
struct Frame {
    float x, y, width, height;
    bool live;
    bool operator==(const Frame&) const = default;
};

// Zips the table's three lists into one: index i in offsets, sizes and live belongs to the same
// frame.
std::vector<Frame> FramesOf(const game::AttackFrameTable& table)
{
    // The loop below takes its bound from the offsets alone, so it relies on the three counts
    // being equal.
    EXPECT_EQ(table.offsets->Count(), table.sizes->Count());
    EXPECT_EQ(table.offsets->Count(), table.live->Count());
    std::vector<Frame> frames;
    for (int32_t i = 0; i < table.offsets->Count(); ++i) {
        const TavixEngine::Vector2 offset = table.offsets->get_Item(i);
        const TavixEngine::Vector2 size = table.sizes->get_Item(i);
        // The braces fill Frame in declaration order, so reordering its members would silently
        // swap values here.
        frames.push_back({offset.x, offset.y, size.x, size.y, table.live->get_Item(i)});
    }
    return frames;
}

TEST(AttackFrameTables, ReadsEachAttacksFramesByPosition)
{
    // Element and attribute names are free; the live flag is the registry's text exactly.
    const std::string xml = std::string("<f>") +
                            "<a><x p='4' q='-6' w='30.5' h='12' l='" + game::names::TrueFlagText + "'/>"
                            "<!-- between frames --><x p='0' q='0' w='0' h='0' l='false' more='1'/></a>"
                            "<a/>"
                            "<a><x p='-12' q='40' w='8' h='2.25' l='True'/><x p='7' q='9' w='1' h='3' l='" +
                            game::names::TrueFlagText + "'/><x p='1' q='2' w='3' h='4' l=''/></a></f>";
    // Three attacks of two, zero and three frames, so a frame filed under the wrong attack would
    // show.
    ravlex::ArrayOf<game::AttackFrameTable>* tables = game::ReadAttackFrameTables(DocumentRoot(xml));
    ASSERT_EQ(tables->Length(), 3);
    // The comment between the two frames leaves no entry, and the second frame's sixth attribute
    // is ignored.
    EXPECT_EQ(FramesOf((*tables)[0]), (std::vector<Frame>{{4, -6, 30.5f, 12, true}, {0, 0, 0, 0, false}}));
    // A childless attack still gets its three lists, each with a count of 0.
    EXPECT_EQ(FramesOf((*tables)[1]), std::vector<Frame>{});
    // The flag's match is case-sensitive: 'True' and the empty text both read as false, without an
    // exception.
    EXPECT_EQ(FramesOf((*tables)[2]),
              (std::vector<Frame>{{-12, 40, 8, 2.25f, false}, {7, 9, 1, 3, true}, {1, 2, 3, 4, false}}));
}

TEST(AttackFrameTables, StopsOnWhatDoesNotParse)
{
    // A frame that reads without error, so that the attack count is the only thing wrong in the
    // first case.
    const std::string frame = "<x p='1' q='2' w='3' h='4' l='true'/>";
    // The root must have exactly three children, and a comment there is a child too: three attacks
    // and one comment make four. Offsets are int32, so 1.5 fails on format and 2147483648, one
    // above the maximum, on overflow. Sizes are floats, whose largest value is about 3.4e38, so
    // 1e39 overflows.
    const struct {
        const char* what;
        std::string xml;
        const char* raised;
    } cases[] = {
        {"two attacks", "<f><a>" + frame + "</a><a/></f>", "System.FormatException"},
        {"four attacks", "<f><a/><a/><a/><a/></f>", "System.FormatException"},
        {"a comment counts among the attacks", "<f><a/><!-- c --><a/><a/></f>", "System.FormatException"},
        {"a frame with four attributes", "<f><a><x p='1' q='2' w='3' h='4'/></a><a/><a/></f>",
         "System.IndexOutOfRangeException"},
        {"an offset that is no whole number", "<f><a/><a><x p='1.5' q='2' w='3' h='4' l='true'/></a><a/></f>",
         "System.FormatException"},
        {"an offset beyond int32", "<f><a/><a/><a><x p='1' q='2147483648' w='3' h='4' l='true'/></a></f>",
         "System.OverflowException"},
        {"a width that is no number", "<f><a><x p='1' q='2' w='wide' h='4' l='true'/></a><a/><a/></f>",
         "System.FormatException"},
        {"a height beyond the single range", "<f><a><x p='1' q='2' w='3' h='1e39' l='true'/></a><a/><a/></f>",
         "System.OverflowException"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RaisedBy([&] { game::ReadAttackFrameTables(DocumentRoot(c.xml)); }), c.raised);
    }
    // A null root also ends in a script exception that can be caught.
    EXPECT_EQ(RaisedBy([] { game::ReadAttackFrameTables(nullptr); }), "System.NullReferenceException");
}

TEST(AttackFrameTables, HugeInputsGiveAnErrorOrTheParsedValue)
{
    // A 1 MB offset of digits is beyond int32; a 1 MB live flag is not the flag's text.
    const std::string digits(1 << 20, '8');
    // All 1,048,576 characters are digits, so the text is well formed and the result is an
    // overflow, not a format error.
    EXPECT_EQ(RaisedBy([&] {
                  game::ReadAttackFrameTables(
                      DocumentRoot("<f><a><x p='" + digits + "' q='2' w='3' h='4' l='true'/></a><a/><a/></f>"));
              }),
              "System.OverflowException");
    const std::string flag(1 << 20, 't');
    ravlex::ArrayOf<game::AttackFrameTable>* flagged = game::ReadAttackFrameTables(
        DocumentRoot("<f><a/><a><x p='1' q='2' w='3' h='4' l='" + flag + "'/></a><a/></f>"));
    // Text of any other content or length is simply a false flag; the frame itself is kept.
    EXPECT_EQ(FramesOf((*flagged)[1]), (std::vector<Frame>{{1, 2, 3, 4, false}}));

    // Infinite and not-a-number sizes are kept as parsed.
    ravlex::ArrayOf<game::AttackFrameTable>* odd = game::ReadAttackFrameTables(
        DocumentRoot("<f><a/><a/><a><x p='0' q='0' w='Infinity' h='NaN' l='true'/></a></f>"));
    EXPECT_EQ((*odd)[2].sizes->get_Item(0).x, INFINITY);
    // NaN is unequal even to itself, so comparing through Frame's equality would fail here.
    EXPECT_TRUE(std::isnan((*odd)[2].sizes->get_Item(0).y));

    // 10,000 frames in one attack, in order.
    std::string many = "<f><a/><a>";
    // Frame i carries its own number as x, the negative as y, and is live when i is odd, so a lost
    // or swapped frame can be told from its values.
    for (int i = 0; i < 10000; ++i)
        many += "<x p='" + std::to_string(i) + "' q='" + std::to_string(-i) + "' w='1' h='2' l='" +
                (i % 2 ? "true" : "false") + "'/>";
    many += "</a><a/></f>";
    ravlex::ArrayOf<game::AttackFrameTable>* tables = game::ReadAttackFrameTables(DocumentRoot(many));
    ASSERT_EQ((*tables)[1].offsets->Count(), 10000);
    // Whole numbers of this size are exact in a float, so plain equality holds.
    EXPECT_EQ((*tables)[1].offsets->get_Item(9999).x, 9999.0f);
    EXPECT_EQ((*tables)[1].offsets->get_Item(9999).y, -9999.0f);
    EXPECT_TRUE((*tables)[1].live->get_Item(9999));
    EXPECT_FALSE((*tables)[1].live->get_Item(9998));
    // The neighbouring attack stays empty: the many frames went to the second table only.
    EXPECT_EQ((*tables)[0].offsets->Count(), 0);
}

} // namespace attack_frame_tables_tests
