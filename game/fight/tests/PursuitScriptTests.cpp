// The pursuit document's reader: the default table and each level's six positional attributes, its two named
// values, its follow elements and its spawn period, and what stops the reading.
#include "game/fight/PursuitScript.h"
#include "game/fight/UnitStatTable.h"
#include "game/fight/VerticalFollower.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/Xml.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Takes a std::string, and as in the other readers' tests the root must be the first node of the
// text.
ravlex::XmlNode* PursuitRoot(const std::string& xml)
{
    auto* document = ravlex::New<ravlex::XmlDocument>();
    document->LoadXml(ravlex::StringNew(xml.c_str()));
    return document->FirstChild();
}

// Parsing the text and reading the script both happen inside the try block, so a script error from
// either one is reported by its class name. The word "nothing" means that Read returned.
std::string PursuitRaised(const std::string& xml)
{
    try {
        game::PursuitScript::Read(PursuitRoot(xml));
    } catch (const ravlex::ScriptException& error) {
        return error.Get()->GetClass()->FullName();
    }
    return "nothing";
}

TEST(PursuitScript, ReadsEachLevelByPositionAndName)
{
    // The two named values stand after the six positional ones, in either order.
    game::PursuitScript* script = game::PursuitScript::Read(PursuitRoot(
        "<r><u><Throw damage='5'/></u><l>"
        "<v id='3' r='1.5' s='8' t='5.25' e='80' c='60' hit_value='4' extra_value='10'>"
        "<f><Near a='1.5' b='steady' c='25' d='TRUE'/></f><s value='16'/></v>"
        "<v id='9' r='0.5' s='11' t='2' e='120' c='45' extra_value='-2' hit_value='7'><f/><s value='3'/></v>"
        "</l></r>"));
    // The kind is passed as its number, 9, which the document names Throw. The damage of 5 is
    // given for tier 0, so asking for tier 3 also goes through the table's fallback.
    EXPECT_EQ(script->defaultTable->Get(9, 3, ravlex::StringNew("damage")), 5.0f);
    ASSERT_EQ(script->levels->Count(), 2);
    // Values differ between the fields of a level, so two positions read in the wrong order would
    // show. The first level's attributes map as id 3, r 1.5, s 8, t 5.25, e 80 and c 60, in the
    // order of the checks below.
    const game::PursuitLevel first = script->levels->get_Item(0);
    EXPECT_EQ(first.levelId, 3);
    EXPECT_EQ(first.recoverDelay, 1.5f);
    EXPECT_EQ(first.strikeSpeed, 8.0f);
    EXPECT_EQ(first.secondSpeed, 5.25f);
    EXPECT_EQ(first.energy, 80.0f);
    EXPECT_EQ(first.clockSeconds, 60);
    EXPECT_EQ(first.hitValue, 4.0f);
    EXPECT_EQ(first.extraValue, 10.0f);
    // The spawn period comes from the level's second child, after the follow list. The first child
    // therefore has to be present even when it holds no follow elements, as in the second level.
    EXPECT_EQ(first.spawnPeriod, 16.0f);
    ASSERT_EQ(first.follows->Count(), 1);
    EXPECT_EQ(first.follows->get_Item(0).endRule, 2);
    // The duration is the follow element's first attribute. The flag is its fourth and is written
    // 'TRUE', so letter case does not matter there.
    EXPECT_EQ(first.follows->get_Item(0).duration, 1.5f);
    EXPECT_TRUE(first.follows->get_Item(0).keepEnabled);
    const game::PursuitLevel second = script->levels->get_Item(1);
    EXPECT_EQ(second.levelId, 9);
    EXPECT_EQ(second.recoverDelay, 0.5f);
    EXPECT_EQ(second.strikeSpeed, 11.0f);
    EXPECT_EQ(second.secondSpeed, 2.0f);
    EXPECT_EQ(second.energy, 120.0f);
    EXPECT_EQ(second.clockSeconds, 45);
    // This level gives extra_value='-2' before hit_value='7'. Reading the pair by position would
    // swap them and yield -2 here, so the check proves that these two are found by name.
    EXPECT_EQ(second.hitValue, 7.0f);
    EXPECT_EQ(second.extraValue, -2.0f);
    EXPECT_EQ(second.spawnPeriod, 3.0f);
    // An empty follow element gives an empty list, not a null one, so Count can be called on it.
    EXPECT_EQ(second.follows->Count(), 0);
}

TEST(PursuitScript, StopsOnWhatDoesNotParse)
{
    // The two ways of reading fail differently: a missing position raises
    // IndexOutOfRangeException, while a missing named value ends in a FormatException. The unknown
    // kind in the last case stops the reading although the level list is empty, so the default
    // table is checked even when no level uses it.
    const struct {
        const char* what;
        const char* xml;
        const char* raised;
    } cases[] = {
        {"no level list", "<r><u/></r>", "System.NullReferenceException"},
        {"five positional attributes", "<r><u/><l><v id='0' r='1' s='1' t='1' e='1'><f/><s value='1'/></v></l></r>",
         "System.IndexOutOfRangeException"},
        {"a clock that is no integer",
         "<r><u/><l><v id='0' r='1' s='1' t='1' e='1' c='1.5' hit_value='1' extra_value='1'><f/><s value='1'/></v>"
         "</l></r>",
         "System.FormatException"},
        {"no hit value", "<r><u/><l><v id='0' r='1' s='1' t='1' e='1' c='1' extra_value='1'><f/><s value='1'/></v>"
                         "</l></r>",
         "System.FormatException"},
        {"no spawn child",
         "<r><u/><l><v id='0' r='1' s='1' t='1' e='1' c='1' hit_value='1' extra_value='1'><f/></v></l></r>",
         "System.NullReferenceException"},
        {"a follow element with three attributes",
         "<r><u/><l><v id='0' r='1' s='1' t='1' e='1' c='1' hit_value='1' extra_value='1'><f><Timed a='1' "
         "b='Smooth' c='1'/></f><s value='1'/></v></l></r>",
         "System.IndexOutOfRangeException"},
        {"an unknown kind in the default table", "<r><u><Dragon/></u><l/></r>", "System.ArgumentException"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PursuitRaised(c.xml), c.raised);
    }
}

} // namespace
