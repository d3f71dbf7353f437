// The set-piece document's reader: each level's id, duration, piece name and the threshold chooser of its pickups,
// and what stops the reading.
#include "game/fight/SetPieceScript.h"
#include "game/fight/WeightedChooser.h"
#include "game/fight/tests/DocumentFixture.h"

#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace set_piece_script_tests {

using fight_tests::DocumentRoot;
using fight_tests::RaisedBy;

// Copies the chooser's weight array into a vector, so the whole sequence can be compared in one
// check, its length included.
std::vector<float> WeightsOf(game::WeightedChooser* chooser)
{
    return std::vector<float>(chooser->weights->begin(), chooser->weights->end());
}

TEST(SetPieceScript, ReadsEachLevelByPosition)
{
    // The ids run 2 then 0, so the order of the result must come from the document and not from
    // the ids. The extra attributes x='x' and h='99' stand behind the positions that are read.
    game::SetPieceScript* script = game::SetPieceScript::Read(DocumentRoot(
        "<s>"
        "<v a='2' b='17.5'><piece n='Crates' extra='x'/><w a='30' b='20' c='10' d='10' e='5' f='4' g='1'/></v>"
        "<v a='0' b='0'><piece n='Barrels'/><w a='0' b='1' c='0' d='2' e='0' f='3' g='0' h='99'/></v>"
        "</s>"));
    ASSERT_EQ(script->levels->Count(), 2);
    // Piece names are kept in a list beside the levels, and entry i of one belongs to entry i of
    // the other. Adding or removing a level without its name would shift all later pairs.
    ASSERT_EQ(script->pieceNames->Count(), 2);

    const game::SetPieceLevel first = script->levels->get_Item(0);
    EXPECT_EQ(first.levelId, 2);
    EXPECT_EQ(first.duration, 17.5f);
    // Reading leaves the prefab null and records just the piece's name.
    EXPECT_EQ(first.prefab, nullptr);
    EXPECT_EQ(ravlex::StringToUtf8(script->pieceNames->get_Item(0)), "Crates");
    // Threshold mode: the seven weights as running sums, the eighth the total.
    ASSERT_NE(first.spawnConfig, nullptr);
    EXPECT_EQ(first.spawnConfig->useBag, 0);
    // Traced for the first level: 30, 30+20=50, 50+10=60, 60+10=70, 70+5=75, 75+4=79, 79+1=80, and
    // then 80 once more as the total.
    EXPECT_EQ(WeightsOf(first.spawnConfig), (std::vector<float>{30, 50, 60, 70, 75, 79, 80, 80}));

    const game::SetPieceLevel second = script->levels->get_Item(1);
    EXPECT_EQ(second.levelId, 0);
    EXPECT_EQ(second.duration, 0.0f);
    EXPECT_EQ(ravlex::StringToUtf8(script->pieceNames->get_Item(1)), "Barrels");
    // An eighth attribute is not a weight.
    EXPECT_EQ(WeightsOf(second.spawnConfig), (std::vector<float>{0, 1, 1, 3, 3, 6, 6, 6}));
}

TEST(SetPieceScript, StopsOnWhatDoesNotParse)
{
    // Most cases break one thing in an otherwise complete level, so the expected class belongs to
    // that defect. A missing child raises NullReferenceException, a missing attribute position
    // IndexOutOfRangeException, and text that does not parse FormatException. The id 99999999999
    // is a well-formed number too large for int32 and gives OverflowException instead.
    const struct {
        const char* what;
        const char* xml;
        const char* raised;
    } cases[] = {
        {"a level with one attribute", "<s><v a='0'><p n='A'/><w a='1' b='1' c='1' d='1' e='1' f='1' g='1'/></v></s>",
         "System.IndexOutOfRangeException"},
        {"a level without children", "<s><v a='0' b='1'/></s>", "System.NullReferenceException"},
        {"a piece without its name", "<s><v a='0' b='1'><p/><w a='1' b='1' c='1' d='1' e='1' f='1' g='1'/></v></s>",
         "System.IndexOutOfRangeException"},
        {"no pickup weights", "<s><v a='0' b='1'><p n='A'/></v></s>", "System.NullReferenceException"},
        {"six pickup weights", "<s><v a='0' b='1'><p n='A'/><w a='1' b='1' c='1' d='1' e='1' f='1'/></v></s>",
         "System.IndexOutOfRangeException"},
        {"a weight that is no number",
         "<s><v a='0' b='1'><p n='A'/><w a='1' b='1' c='many' d='1' e='1' f='1' g='1'/></v></s>",
         "System.FormatException"},
        {"a duration that is no number",
         "<s><v a='0' b='soon'><p n='A'/><w a='1' b='1' c='1' d='1' e='1' f='1' g='1'/></v></s>",
         "System.FormatException"},
        {"a level id beyond int32",
         "<s><v a='99999999999' b='1'><p n='A'/><w a='1' b='1' c='1' d='1' e='1' f='1' g='1'/></v></s>",
         "System.OverflowException"},
        {"a comment among the levels", "<s><!-- first --></s>", "System.NullReferenceException"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RaisedBy([&] { game::SetPieceScript::Read(DocumentRoot(c.xml)); }), c.raised);
    }
    // A null root raises a script error as well, rather than counting as a document without
    // levels.
    EXPECT_EQ(RaisedBy([] { game::SetPieceScript::Read(nullptr); }), "System.NullReferenceException");
}

TEST(SetPieceScript, HugeInputsGiveAnErrorOrTheParsedValue)
{
    const std::string weights = "<w a='1' b='2' c='3' d='4' e='5' f='6' g='7'/>";
    // A 1 MB piece name is kept whole; a 1 MB weight of digits is beyond the single range.
    const std::string name(1 << 20, 'p');
    // The shift 1 << 20 makes 1,048,576 characters, all of which have to pass through the XML
    // parser and the script string.
    game::SetPieceScript* named =
        game::SetPieceScript::Read(DocumentRoot("<s><v a='0' b='1'><p n='" + name + "'/>" + weights + "</v></s>"));
    EXPECT_EQ(ravlex::StringToUtf8(named->pieceNames->get_Item(0)).size(), name.size());
    const std::string digits(1 << 20, '3');
    // The largest single value is about 3.4e38, and a run of over a million digits lies far beyond
    // it. The digits are valid, so the error is an overflow and not a format error.
    EXPECT_EQ(RaisedBy([&] {
                  game::SetPieceScript::Read(DocumentRoot("<s><v a='0' b='1'><p n='A'/><w a='" + digits +
                                                          "' b='1' c='1' d='1' e='1' f='1' g='1'/></v></s>"));
              }),
              "System.OverflowException");

    // Infinite and not-a-number durations are kept as parsed.
    game::SetPieceScript* odd = game::SetPieceScript::Read(DocumentRoot(
        "<s><v a='0' b='-Infinity'><p n='A'/>" + weights + "</v><v a='1' b='NaN'><p n='B'/>" + weights + "</v></s>"));
    EXPECT_EQ(odd->levels->get_Item(0).duration, -INFINITY);
    // NaN compares unequal to everything, itself included, so an equality check could not pass
    // here and isnan is needed.
    EXPECT_TRUE(std::isnan(odd->levels->get_Item(1).duration));

    // 10,000 levels in document order.
    std::string many = "<s>";
    // Ids count down while names count up: position 0 has id 10000 and name P0, position 9999 has
    // id 1 and name P9999. Sorting by id would therefore reverse the list and fail the checks
    // below.
    for (int i = 0; i < 10000; ++i)
        many += "<v a='" + std::to_string(10000 - i) + "' b='1'><p n='P" + std::to_string(i) + "'/>" + weights + "</v>";
    many += "</s>";
    game::SetPieceScript* script = game::SetPieceScript::Read(DocumentRoot(many));
    // The count is asserted, not just expected, because the lookups below use fixed positions up
    // to 9999.
    ASSERT_EQ(script->levels->Count(), 10000);
    EXPECT_EQ(script->levels->get_Item(0).levelId, 10000);
    EXPECT_EQ(script->levels->get_Item(9999).levelId, 1);
    EXPECT_EQ(ravlex::StringToUtf8(script->pieceNames->get_Item(1234)), "P1234");
}

} // namespace set_piece_script_tests
