// Level records from the missions document: the level's missions by kind with their values, a later element of the
// same number winning, kinds without mission data, comments leaving no mission, the final record, completeness and
// the reset, and what stops the reading.
#include "game/fight/LevelRecord.h"
#include "game/names/FightNames.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/Xml.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The texts passed in have to begin with their root element, because FirstChild hands back
// whatever node comes first in the document.
ravlex::XmlNode* MissionsRoot(const char* xml)
{
    auto* document = ravlex::New<ravlex::XmlDocument>();
    document->LoadXml(ravlex::StringNew(xml));
    return document->FirstChild();
}

// "kind:target:text:perRun,..." of the record's missions.
std::string Missions(const game::LevelRecord& record)
{
    std::string out;
    for (int32_t i = 0; i < record.missions->Length(); ++i) {
        // A null text prints as the word null, so a mission without any text stays apart in the
        // comparison from one whose text is empty.
        const game::MissionEntry& entry = record.missions->Elements()[i];
        out += (i ? "," : "") + std::to_string(entry.statKind) + ":" + std::to_string(entry.target) + ":" +
               (entry.text ? ravlex::StringToUtf8(entry.text) : "null") + ":" + (entry.countsPerRun ? "run" : "level");
    }
    return out;
}

// Level 2 stands on both sides of level 1, so a search that stopped at the first match would
// return Stat5 for it. The names mix letter cases (Stat5, stat3, STAT16), and the flags come as
// 'TRUE', 'false' and ' True ' with spaces around it.
const char* const kDocument =
    "<m><l id='2'><Stat5 target='7' text='Five' per_run='TRUE'/></l>"
    "<l id='1'><stat3 target='12' text='Three' per_run='false'/><!-- none --><STAT16/>"
    "<Stat33 target='4' text='Last' per_run=' True '/></l>"
    "<l id='2'><Stat6 target='9' text='Six' per_run='false'/><Stat7 target='1' text='Seven' per_run='false'/></l>"
    "<l id='3'/></m>";

TEST(LevelRecord, BuildsALevelsMissionsByKindInOrder)
{
    const game::LevelRecord one = game::LevelRecord::Build(MissionsRoot(kDocument), 1);
    EXPECT_EQ(one.levelNumber, 1);
    // The comment leaves no mission; kind 16 carries no data.
    EXPECT_EQ(Missions(one), "3:12:Three:level,16:0:null:level,33:4:Last:run");
    // A later element of the same number replaces the earlier one.
    const game::LevelRecord two = game::LevelRecord::Build(MissionsRoot(kDocument), 2);
    // The later element replaces the whole level and is not merged into it: Stat5 from the first
    // element with id 2 is absent from the result.
    EXPECT_EQ(Missions(two), "6:9:Six:level,7:1:Seven:level");
    // A level without missions is complete at once.
    game::LevelRecord three = game::LevelRecord::Build(MissionsRoot(kDocument), 3);
    EXPECT_EQ(three.levelNumber, 3);
    EXPECT_EQ(three.missions->Length(), 0);
    // With an empty mission array no mission is left undone, so completeness holds without any
    // done flag having been set.
    EXPECT_TRUE(three.IsComplete());
}

TEST(LevelRecord, ANumberWithoutItsLevelGivesTheFinalRecord)
{
    game::LevelRecord final = game::LevelRecord::Build(MissionsRoot(kDocument), 4);
    // The number asked for, 4, is not kept. A caller recognises this record by kFinalLevelNumber.
    EXPECT_EQ(final.levelNumber, game::kFinalLevelNumber);
    const std::string empty = game::names::EmptyMissionText;
    EXPECT_EQ(Missions(final), "0:0:" + empty + ":level,0:0:" + empty + ":level,0:0:" + empty + ":level");
    // The three filler missions have target 0, yet the record is not complete: a target of zero
    // does not count as done.
    EXPECT_FALSE(final.IsComplete());
}

TEST(LevelRecord, IsCompleteOnceEveryMissionIsDoneAndResetClearsThem)
{
    game::LevelRecord one = game::LevelRecord::Build(MissionsRoot(kDocument), 1);
    EXPECT_FALSE(one.IsComplete());
    one.missions->Elements()[0].done = true;
    // Setting the first and last flags leaves the middle mission open, the one of kind 16 that has
    // no data. It has to be done like the others before the record is complete.
    one.missions->Elements()[2].done = true;
    EXPECT_FALSE(one.IsComplete());
    one.missions->Elements()[1].done = true;
    EXPECT_TRUE(one.IsComplete());
    one.ResetMissions();
    EXPECT_FALSE(one.IsComplete());
    // The reset clears the targets as well as the done flags: 12 and 4 both become 0, while kind,
    // text and the per-run flag stay. A record needs building again to get its targets back.
    EXPECT_EQ(Missions(one), "3:0:Three:level,16:0:null:level,33:0:Last:run");
}

TEST(LevelRecord, StopsOnWhatDoesNotParse)
{
    // Stat34 lies one past Stat33, which the document above uses as a valid kind. The target '1.5'
    // shows that targets are read as integers, and 'yes' that the flag takes boolean words.
    const struct {
        const char* what;
        const char* xml;
        const char* raised;
    } cases[] = {
        {"a level without its number", "<m><l/></m>", "System.FormatException"},
        {"a mission named by no kind", "<m><l id='1'><Stat34 target='1' text='x' per_run='true'/></l></m>",
         "System.ArgumentException"},
        {"a target that is no integer", "<m><l id='1'><Stat1 target='1.5' text='x' per_run='true'/></l></m>",
         "System.FormatException"},
        {"a flag that is no boolean", "<m><l id='1'><Stat1 target='1' text='x' per_run='yes'/></l></m>",
         "System.FormatException"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // This text remains when Build returns normally, so a case that fails to raise shows up as
        // a mismatch with "nothing" instead of passing silently.
        std::string raised = "nothing";
        try {
            game::LevelRecord::Build(MissionsRoot(c.xml), 1);
        } catch (const ravlex::ScriptException& error) {
            raised = error.Get()->GetClass()->FullName();
        }
        EXPECT_EQ(raised, c.raised);
    }
}

} // namespace
