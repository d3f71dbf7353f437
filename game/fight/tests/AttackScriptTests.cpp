// The attack document's reader: the default table, the levels by name and position with their follows, overrides
// and spawn period, the groups with their steps (comments skipped), and what stops the reading.
#include "game/fight/AttackScript.h"
#include "game/fight/FightEnums.h"
#include "game/fight/UnitStatTable.h"
#include "game/fight/VerticalFollower.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/Xml.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Reads attack documents written as strings through game::AttackScript::Read and checks the
// resulting default table, levels and groups, or the exception that stopped the reading.
// AttackRoot parses a text and returns the document's first child, which is the root element
// because each text starts with it. AttackRaised does the same for documents that must fail and
// gives the exception's class name. A full document has three children in a fixed order, units,
// levels and groups, which kUnits, kLevels and kGroups supply; the failing documents use kUnits as
// well, so a change to it reaches them too.
ravlex::XmlNode* AttackRoot(const std::string& xml)
{
    auto* document = ravlex::New<ravlex::XmlDocument>();
    document->LoadXml(ravlex::StringNew(xml.c_str()));
    return document->FirstChild();
}

// Returns the full class name of the script exception, or "nothing" when the document reads to its
// end, so a case that wrongly succeeds shows up as a plain text mismatch. Parsing happens inside
// the try as well, so a malformed text would also be reported by its exception.
std::string AttackRaised(const std::string& xml)
{
    try {
        game::AttackScript::Read(AttackRoot(xml));
    } catch (const ravlex::ScriptException& error) {
        return error.Get()->GetClass()->FullName();
    }
    return "nothing";
}

// The default values: 3 and 7 are what a level's table must give wherever the level overrides
// nothing.
const char* const kUnits = "<u><Bomb damage='3'/><WalkerTwo speed='7'/></u>";
// Both levels have the same six named attributes, shuffled in the second to show that order does
// not matter for them. The children go by position: follows, overrides, then the spawn period. The
// second level leaves its follows and overrides empty.
const char* const kLevels =
    "<l attack='true'>"
    "<v id='4' step_pause='0.5' group_pause='1.25' energy='90' clock='75' group_end_hits='true' c='false' d='2.5'>"
    "<f><Timed a='3' b='Steady' c='40' d='true'/><never a='0' b='smooth' c='9' d='false'/></f>"
    "<o><bomb damage='6'/></o><s value='12'/></v>"
    "<v group_end_hits='false' clock='30' energy='50' group_pause='2' step_pause='0.75' id='7' c='True' d='-1'>"
    "<f/><o/><s value='4.5'/></v></l>";
// A group's attributes go by position: id, prompted, random order and, for a random group, the
// count. The mixed case of 'bomb' and 'FOLLOW' is deliberate input, as kinds and moves are matched
// without regard to case.
const char* const kGroups =
    "<g><x a='-1' b='false' c='true' d='2'><s k='bomb' m='Height30'/><!-- skipped --><s k='WalkerTwo' m='FOLLOW' "
    "p='3'/></x><x a='2' b='true' c='false'><s k='ChargerBoth' m='random'/></x></g>";

TEST(AttackScript, ReadsTheDefaultTableTheLevelsAndTheGroupsByPosition)
{
    const std::string xml = std::string("<r>") + kUnits + kLevels + kGroups + "</r>";
    game::AttackScript* script = game::AttackScript::Read(AttackRoot(xml));
    // The unit gives one damage without a tier, so tier 2 here and tier 0 further down both find
    // 3.
    EXPECT_EQ(script->defaultTable->Get(static_cast<int32_t>(game::AttackKind::Bomb), 2, ravlex::StringNew("damage")),
              3.0f);

    // Stops the test on a wrong count, since the items are fetched by index below.
    ASSERT_EQ(script->levels->Count(), 2);
    const game::AttackLevel first = script->levels->get_Item(0);
    EXPECT_EQ(first.levelId, 4);
    EXPECT_EQ(first.stepPause, 0.5f);
    EXPECT_EQ(first.groupPause, 1.25f);
    EXPECT_EQ(first.energy, 90.0f);
    EXPECT_EQ(first.clockSeconds, 75);
    EXPECT_TRUE(first.groupEndMark);
    EXPECT_FALSE(first.cueEnabled);
    EXPECT_EQ(first.cueValue, 2.5f);
    // Comes from the level's third child, not from an attribute of the level.
    EXPECT_EQ(first.spawnPeriod, 12.0f);
    ASSERT_EQ(first.follows->Count(), 2);
    // The end rule follows the element's name, Timed giving 1, although its first attribute is 3.
    EXPECT_EQ(first.follows->get_Item(0).endRule, 1);
    EXPECT_EQ(first.follows->get_Item(0).style, 1);
    EXPECT_TRUE(first.follows->get_Item(0).keepEnabled);
    EXPECT_EQ(first.follows->get_Item(1).endRule, 0);
    EXPECT_EQ(first.follows->get_Item(1).speed, 9.0f);
    // The override reaches the level's table only.
    EXPECT_EQ(first.valueTable->Get(8, 0, ravlex::StringNew("damage")), 6.0f);
    EXPECT_EQ(script->defaultTable->Get(8, 0, ravlex::StringNew("damage")), 3.0f);
    // The level overrides only the bomb, so the walker's speed falls through to the default
    // table's 7.
    EXPECT_EQ(first.valueTable->Get(1, 1, ravlex::StringNew("speed")), 7.0f);

    // The named attributes in another order; positions 6 and 7 are the cue's.
    const game::AttackLevel second = script->levels->get_Item(1);
    EXPECT_EQ(second.levelId, 7);
    EXPECT_EQ(second.stepPause, 0.75f);
    EXPECT_EQ(second.groupPause, 2.0f);
    EXPECT_EQ(second.clockSeconds, 30);
    EXPECT_FALSE(second.groupEndMark);
    // Written 'True' in the document: this flag is parsed regardless of case, unlike the live flag
    // of the attack frame tables, where 'True' reads as false.
    EXPECT_TRUE(second.cueEnabled);
    EXPECT_EQ(second.cueValue, -1.0f);
    EXPECT_EQ(second.spawnPeriod, 4.5f);
    EXPECT_EQ(second.follows->Count(), 0);
    // Even an empty override list gives the level a table object of its own.
    EXPECT_NE(second.valueTable, script->defaultTable);

    ASSERT_EQ(script->groups->Count(), 2);
    const game::AttackGroup random = script->groups->get_Item(0);
    EXPECT_EQ(random.id, -1);
    // The index is the group's place in the list, independent of its id: here id -1 at index 0,
    // next id 2 at index 1.
    EXPECT_EQ(random.index, 0);
    EXPECT_FALSE(random.prompted);
    EXPECT_TRUE(random.randomOrder);
    EXPECT_EQ(random.count, 2);
    // Two steps, because the comment between them adds none.
    ASSERT_EQ(random.steps->Count(), 2);
    EXPECT_EQ(random.steps->get_Item(0).kind, 8);
    EXPECT_EQ(random.steps->get_Item(0).move, 0);
    // The first step has no third attribute, so its param stays 0; the second one's '3' is read
    // below.
    EXPECT_EQ(random.steps->get_Item(0).param, 0);
    EXPECT_EQ(random.steps->get_Item(1).kind, 1);
    EXPECT_EQ(random.steps->get_Item(1).move, 10);
    EXPECT_EQ(random.steps->get_Item(1).param, 3);
    const game::AttackGroup prompted = script->groups->get_Item(1);
    EXPECT_EQ(prompted.id, 2);
    EXPECT_EQ(prompted.index, 1);
    EXPECT_TRUE(prompted.prompted);
    EXPECT_FALSE(prompted.randomOrder);
    // This group is not random, so no count is read and its absence is no error; a random group
    // without one stops the reading.
    EXPECT_EQ(prompted.count, 0);
    EXPECT_EQ(prompted.steps->get_Item(0).kind, 22);
    EXPECT_EQ(prompted.steps->get_Item(0).move, 11);
}

TEST(AttackScript, ALevelNeedsItsSpawnChildBehindItsOverrides)
{
    // Only the follow list: the spawn period is the third child's, so the reading stops.
    const std::string xml = std::string("<r>") + kUnits +
                            "<l attack='false'><v id='0' step_pause='1' group_pause='1' energy='1' clock='1' "
                            "group_end_hits='false' c='false' d='0'><f/></v></l><g/></r>";
    // With a single child there is no third one to take the period from, and the reading ends in a
    // null reference, not in a default period.
    EXPECT_EQ(AttackRaised(xml), "System.NullReferenceException");
}

TEST(AttackScript, StopsOnWhatDoesNotParse)
{
    // A level that reads without error, so that the cases using it fail only at the part they
    // name.
    const std::string level = "<v id='0' step_pause='1' group_pause='1' energy='1' clock='1' group_end_hits='false' "
                              "c='false' d='0'><f/><o/><s value='1'/></v>";
    // The exception tells how a value was looked up. A missing named attribute is a format error,
    // while a missing positional one is an index out of range. An unknown kind or move is an
    // argument error, and 'bombs' shows that a name must match whole. A missing group list is a
    // null reference.
    const struct {
        const char* what;
        std::string xml;
        const char* raised;
    } cases[] = {
        {"no attack flag", std::string("<r>") + kUnits + "<l>" + level + "</l><g/></r>", "System.FormatException"},
        {"a missing named attribute", std::string("<r>") + kUnits + "<l attack='true'><v id='0'/></l><g/></r>",
         "System.FormatException"},
        {"a level without the cue's positions",
         std::string("<r>") + kUnits + "<l attack='true'><v id='0' step_pause='1' group_pause='1' energy='1' "
                                       "clock='1' group_end_hits='false'/></l><g/></r>",
         "System.IndexOutOfRangeException"},
        {"an unknown kind", std::string("<r>") + kUnits + "<l attack='true'>" + level +
                                "</l><g><x a='0' b='false' c='false'><s k='bombs' m='Stay'/></x></g></r>",
         "System.ArgumentException"},
        {"an unknown move", std::string("<r>") + kUnits + "<l attack='true'>" + level +
                                "</l><g><x a='0' b='false' c='false'><s k='Bomb' m='Sideways'/></x></g></r>",
         "System.ArgumentException"},
        {"a step level that is no integer", std::string("<r>") + kUnits + "<l attack='true'>" + level +
                                                "</l><g><x a='0' b='false' c='false'><s k='Bomb' m='Stay' "
                                                "p='2.5'/></x></g></r>",
         "System.FormatException"},
        {"a random group without its count", std::string("<r>") + kUnits + "<l attack='true'>" + level +
                                                 "</l><g><x a='0' b='false' c='true'><s k='Bomb' m='Stay'/></x>"
                                                 "</g></r>",
         "System.IndexOutOfRangeException"},
        {"no group list", std::string("<r>") + kUnits + "<l attack='true'>" + level + "</l></r>",
         "System.NullReferenceException"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A case that raises nothing yields "nothing" here and fails under its label.
        EXPECT_EQ(AttackRaised(c.xml), c.raised);
    }
}

} // namespace
