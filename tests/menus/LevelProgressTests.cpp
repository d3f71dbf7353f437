// Level progress in a fight: the four tallies a report counts into, the missions it completes (with their pop-up,
// their saved flags and their events), the advance to the next level on the next load, the final level, the events
// sent to analytics, the full reset, and what a bad missions document or a report of no kind does.
#include "tests/menus/AccountFlowFixture.h"

#include "game/fight/FightEnums.h"
#include "game/fight/LevelProgress.h"
#include "game/names/FightNames.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/FightTracker.h"
#include "game/sprites/sp2dTextMesh.h"
#include "scripting/script/PlayerPrefs.h"
#include "tests/support/LogCapture.h"

#include "kits/ravlex/Boxing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace names = game::names;
using game::StatKind;

// Each sent event as its name and its own fields "key=value" in their order.
inline std::vector<std::string> g_sentEvents;

std::string FieldText(ravlex::Object* value)
{
    if (value == nullptr)
        return "<null>";
    if (ravlex::IsInstance(value, ravlex::ClassOf<int32_t>()) != nullptr)
        return std::to_string(ravlex::UnboxValue<int32_t>(value));
    return ravlex::StringToUtf8(static_cast<ravlex::String*>(value));
}

void HearEvent(ravlex::String* name, game::AnalyticsProperties* fields)
{
    std::string line = ravlex::StringToUtf8(name);
    for (auto entry : *fields) {
        const std::string key = ravlex::StringToUtf8(entry.key);
        if (key.rfind("mission_", 0) == 0 || key == names::MissionSessionProp)
            line += " " + key + "=" + FieldText(entry.value);
    }
    g_sentEvents.push_back(line);
}

// Three levels of two, one and three missions, an empty fourth level, and level 5 of one mission of kind 16.
const char* const kMissions =
    "<levels>"
    "<level id=\"1\"><Stat3 target=\"5\" text=\"Five of three\" per_run=\"false\"/>"
    "<stat7 target=\"2\" text=\"Two of seven\" per_run=\"TRUE\"/></level>"
    "<level id=\"2\"><Stat1 target=\"9\" text=\"Nine of one\" per_run=\"false\"/></level>"
    "<level id=\"3\"><Stat0 target=\"1\" text=\"One\" per_run=\"false\"/>"
    "<Stat2 target=\"2\" text=\"Two\" per_run=\"false\"/><Stat4 target=\"3\" text=\"Four\" per_run=\"true\"/></level>"
    "<level id=\"4\"></level>"
    "<level id=\"5\"><Stat16 target=\"40\" text=\"ignored\" per_run=\"true\"/></level>"
    "<level id=\"20\"><Stat9 target=\"1\" text=\"Last\" per_run=\"false\"/></level>"
    "</levels>";

class LevelProgressTest : public AccountFlowTest
{
protected:
    void SetUp() override
    {
        AccountFlowTest::SetUp();
        game::GameServices::Instance()->Initialize();
        // Listed once: the resources answer a path with its first entry.
        ListText(std::string(names::kConfigFolder) + "/" + names::MissionsConfigName, MissionsDocument());
        g_sentEvents.clear();
        game::AnalyticsEvents::SetSinks(&account_flow_test::IgnoreCommon, &HearEvent);
        popupPrefab = ScriptObject("MissionPopupPrefab");
        TextChild("caption", popupPrefab);
        progress = AddScriptOf<game::LevelProgress>(ScriptObject("Flow"));
        progress->missionPopupPrefab = popupPrefab;
    }

    virtual const char* MissionsDocument() { return kMissions; }
    static void StoreLevel(int32_t level)
    {
        TavixEngine::PlayerPrefs::SetIntOrThrow(T(names::LevelNumberKey), level);
    }
    static void StoreDone(int32_t index, bool done)
    {
        services_test::g_prefs[std::string(names::MissionDoneKeyPrefix) + std::to_string(index)] =
            done ? names::MissionDoneText : "False";
    }
    static std::string StoredText(const std::string& key)
    {
        return services_test::g_prefs.count(key) ? services_test::g_prefs[key] : "<absent>";
    }
    static std::string StoredValues(const char* table)
    {
        return StoredText(std::string(table) + names::StatValuesSuffix);
    }
    static std::string Values(const std::vector<int32_t>& values)
    {
        std::string joined;
        for (size_t i = 0; i < values.size(); ++i)
            joined += (i ? ";" : "") + std::to_string(values[i]);
        return joined;
    }
    // A table of every kind at 0 but the given ones.
    static std::vector<int32_t> Table(std::initializer_list<std::pair<int, int32_t>> set)
    {
        std::vector<int32_t> values(game::kStatKindCount, 0);
        for (const auto& [kind, value] : set)
            values[kind] = value;
        return values;
    }
    static int32_t At(game::StatTally* table, int kind) { return table->get_Item(static_cast<StatKind>(kind)); }
    // Lifetime, level, run and best-run tallies of a kind.
    std::vector<int32_t> Tallies(int kind)
    {
        return {At(progress->lifetimeStats, kind), At(progress->levelStats, kind), At(progress->runStats, kind),
                At(progress->bestRunStats, kind)};
    }
    std::vector<bool> Done()
    {
        std::vector<bool> done;
        for (int32_t i = 0; i < progress->currentLevel.missions->Length(); ++i)
            done.push_back(progress->currentLevel.missions->Elements()[i].done);
        return done;
    }
    // Each kept event as "id status progress text session".
    std::vector<std::string> Events()
    {
        std::vector<std::string> lines;
        for (int32_t i = 0; i < progress->missionEvents->Count(); ++i) {
            game::MissionEvent event = progress->missionEvents->get_Item(i);
            lines.push_back(std::to_string(event.missionId) + " " + ravlex::StringToUtf8(event.status) + " " +
                            std::to_string(event.progress) + " " +
                            (event.missionText != nullptr ? ravlex::StringToUtf8(event.missionText) : "<null>") +
                            " [" + ravlex::StringToUtf8(event.sessionText) + "]");
        }
        return lines;
    }
    // The texts of the mission pop-ups made since the last call, each copy renamed once read.
    std::vector<std::string> NewPopups()
    {
        std::vector<std::string> texts;
        while (TavixEngine::GameObject* copy = TavixEngine::GameObject::Find(T("MissionPopupPrefab(Clone)"))) {
            auto* mesh = game::AsClass<game::sp2dTextMesh>(
                copy->GetComponentInChildrenOfType(game::TypeOf<game::sp2dTextMesh>()));
            texts.push_back(mesh != nullptr ? ravlex::StringToUtf8(mesh->settings->text) : "<no text mesh>");
            copy->set_name(T("SeenPopup"));
        }
        return texts;
    }
    void Report(int kind, int32_t amount) { progress->AddStat(static_cast<StatKind>(kind), amount); }

    TavixEngine::GameObject* popupPrefab = nullptr;
    game::LevelProgress* progress = nullptr;
};

// Level 1: a level tally of kind 3 to 5 and a run tally of kind 7 to 2. Each report counts into all four tallies,
// the best run follows the run, and a mission completes on the report that brings its tally to the target, with its
// pop-up, its saved flag and a completed event; the other reports of a mission's kind are progress events.
TEST_F(LevelProgressTest, ReportsCountIntoTheTalliesAndCompleteTheMissionsAtTheirTargets)
{
    StoreLevel(1);
    progress->Load(false);
    auto* analytics = static_cast<game::AnalyticsEvents*>(progress->analytics);
    analytics->fightTracker = ravlex::New<game::FightTracker>();
    analytics->fightTracker->id = T("fight-17");

    Report(3, 2);
    Report(7, 1);
    EXPECT_EQ(Done(), (std::vector<bool>{false, false}));
    Report(7, 1);
    EXPECT_EQ(Done(), (std::vector<bool>{false, true}));
    EXPECT_EQ(NewPopups(), (std::vector<std::string>{"Two of seven"}));
    EXPECT_EQ(StoredText(std::string(names::MissionDoneKeyPrefix) + "1"), names::MissionDoneText);
    EXPECT_EQ(StoredText(std::string(names::MissionDoneKeyPrefix) + "0"), "False");
    Report(3, 3);
    EXPECT_EQ(Done(), (std::vector<bool>{true, true}));
    EXPECT_EQ(NewPopups(), (std::vector<std::string>{"Five of three"}));

    EXPECT_EQ(Tallies(3), (std::vector<int32_t>{5, 5, 5, 5}));
    EXPECT_EQ(Tallies(7), (std::vector<int32_t>{2, 2, 2, 2}));
    EXPECT_EQ(Events(), (std::vector<std::string>{"1000 progress 2 Five of three [fight-17]",
                                                  "1001 progress 1 Two of seven [fight-17]",
                                                  "1001 completed 2 Two of seven [fight-17]",
                                                  "1000 completed 5 Five of three [fight-17]"}));
    EXPECT_EQ(StoredValues(names::LifetimeStatsKey), Values(Table({{3, 5}, {7, 2}})));
    EXPECT_EQ(progress->levelNumber, 1) << "the level waits for the next advancing load";

    // A done mission's kind still records progress; nothing completes again.
    Report(7, 4);
    EXPECT_EQ(Events().back(), "1001 progress 6 Two of seven [fight-17]");
    EXPECT_TRUE(NewPopups().empty());
}

// The run tally starts again with each load, so the best run keeps the highest run of the level; a run-counted
// mission needs its target within one run.
TEST_F(LevelProgressTest, TheBestRunKeepsTheHighestRunOfTheLevelAndARunMissionCountsOneRun)
{
    StoreLevel(1);
    progress->Load(false);
    Report(7, 1);
    progress->Save();
    progress->Load(false);
    EXPECT_EQ(Tallies(7), (std::vector<int32_t>{1, 1, 0, 1})) << "lifetime, level and best run read back";
    Report(7, 1);
    EXPECT_EQ(Done(), (std::vector<bool>{false, false})) << "the run's tally is 1 of 2";
    EXPECT_EQ(Tallies(7), (std::vector<int32_t>{2, 2, 1, 1}));
    Report(7, 1);
    EXPECT_EQ(Tallies(7), (std::vector<int32_t>{3, 3, 2, 2}));
    EXPECT_EQ(Done(), (std::vector<bool>{false, true}));
}

// Completing level 3 leaves it current; the next advancing load moves to level 4 (empty: complete at once), and the
// load after that skips it to 5; each advance keeps the lifetime tally, zeroes the others and records one assigned
// event per new mission.
TEST_F(LevelProgressTest, TheNextAdvancingLoadMovesOnKeepingOnlyTheLifetimeTally)
{
    StoreLevel(3);
    progress->Load(true);
    EXPECT_EQ(progress->levelNumber, 3);
    EXPECT_FALSE(progress->levelAdvanced);
    Report(0, 1);
    Report(2, 2);
    Report(4, 3);
    ASSERT_EQ(Done(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(progress->levelNumber, 3);
    progress->Save();

    progress->ClearMissionEvents();
    progress->Load(true);
    EXPECT_TRUE(progress->levelAdvanced);
    EXPECT_EQ(progress->levelNumber, 4);
    EXPECT_EQ(progress->previousLevel.levelNumber, 3);
    EXPECT_EQ(progress->currentLevel.levelNumber, 4);
    EXPECT_EQ(progress->currentLevel.missions->Length(), 0);
    EXPECT_EQ(services_test::g_intPrefs[names::LevelNumberKey], 4);
    EXPECT_EQ(Tallies(2), (std::vector<int32_t>{2, 0, 0, 0}));
    EXPECT_EQ(StoredValues(names::LifetimeStatsKey), Values(Table({{0, 1}, {2, 2}, {4, 3}})));
    EXPECT_EQ(StoredValues(names::LevelStatsKey), Values(Table({})));
    EXPECT_EQ(StoredValues(names::BestRunStatsKey), Values(Table({})));
    EXPECT_TRUE(Events().empty()) << "level 4 has no missions to assign";

    progress->ClearMissionEvents();
    progress->Load(true);
    EXPECT_EQ(progress->levelNumber, 5) << "the empty level is skipped by the next advancing load";
    EXPECT_EQ(Events(), (std::vector<std::string>{"5000 assigned 0 <null> []"}))
        << "kind 16 carries no text; no fight, no session";
    const game::MissionEntry& noData = progress->currentLevel.missions->Elements()[0];
    EXPECT_EQ(noData.statKind, 16);
    EXPECT_EQ(noData.target, 0);
    EXPECT_FALSE(noData.countsPerRun);
}

// Level 20 completed gives level 21 with the final record, which stays: its placeholder missions never complete
// and stop the walk, so no event is recorded.
TEST_F(LevelProgressTest, CompletingTheLastLevelGivesTheFinalRecordWhereThePlayerStays)
{
    StoreLevel(20);
    progress->Load(true);
    Report(9, 1);
    ASSERT_TRUE(progress->currentLevel.IsComplete());
    progress->ClearMissionEvents();
    progress->Load(true);
    EXPECT_EQ(progress->levelNumber, 21);
    EXPECT_EQ(progress->currentLevel.levelNumber, game::kFinalLevelNumber);
    EXPECT_EQ(services_test::g_intPrefs[names::LevelNumberKey], 21);
    for (int kind : {0, 9, 33})
        Report(kind, 50);
    EXPECT_EQ(Done(), (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(Events().empty());
    progress->Load(true);
    EXPECT_EQ(progress->levelNumber, 21) << "the final record never completes";
}

// Only completed events leave, each as one event of its kind with the five properties in order; the list is
// emptied either way.
TEST_F(LevelProgressTest, FlushingSendsTheCompletedEventsWithTheirFivePropertiesInOrder)
{
    StoreLevel(1);
    progress->Load(false);
    Report(3, 1);
    progress->FlushMissionEvents();
    EXPECT_TRUE(g_sentEvents.empty()) << "a progress event is dropped";
    EXPECT_TRUE(Events().empty());

    Report(7, 2);
    Report(3, 4);
    progress->FlushMissionEvents();
    const std::string name =
        ravlex::StringToUtf8(game::AnalyticsEvents::EventName(game::AnalyticsEventType::GameplayEntry));
    const std::string keys[] = {names::MissionIdProp, names::MissionStatusProp, names::MissionSessionProp,
                                names::MissionProgressProp, names::MissionTextProp};
    auto line = [&](int id, int tally, const char* text) {
        return name + " " + keys[0] + "=" + std::to_string(id) + " " + keys[1] + "=" + names::MissionCompletedStatus +
               " " + keys[2] + "= " + keys[3] + "=" + std::to_string(tally) + " " + keys[4] + "=" + text;
    };
    EXPECT_EQ(g_sentEvents, (std::vector<std::string>{line(1001, 2, "Two of seven"), line(1000, 5, "Five of three")}));
    EXPECT_TRUE(Events().empty());
}

// While tracking is off a report changes nothing; before any load the progress is inert; a kind past the tallies
// counts nowhere and is logged once.
TEST_F(LevelProgressTest, ReportsThatCountNowhere)
{
    Report(3, 5);
    EXPECT_EQ(progress->lifetimeStats, nullptr) << "inert until loaded";

    StoreLevel(1);
    progress->Load(false);
    progress->StopTracking();
    Report(3, 5);
    EXPECT_EQ(Tallies(3), (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(Done(), (std::vector<bool>{false, false}));

    progress->Load(false);
    LogCapture log;
    Report(game::kStatKindCount, 1);
    Report(game::kStatKindCount + 3, 1);
    EXPECT_EQ(log.Count(names::UnknownStatKindLog), 1) << log.All();
    EXPECT_TRUE(log.Contains(std::string(names::UnknownStatKindLog) + std::to_string(game::kStatKindCount)));
    for (int kind = 0; kind < game::kStatKindCount; ++kind)
        EXPECT_EQ(At(progress->lifetimeStats, kind), 0) << kind;
    Report(3, 1);
    EXPECT_EQ(Tallies(3), (std::vector<int32_t>{1, 1, 1, 1})) << "tracking is on again after the load";
}

// A missions document that does not read gives every level the final record, logged once, and the fight's
// reports go on counting without completing anything.
class BadMissionsTest : public LevelProgressTest, public ::testing::WithParamInterface<const char*>
{
protected:
    const char* MissionsDocument() override { return GetParam(); }
};

TEST_P(BadMissionsTest, GivesTheFinalRecordLoggedOnce)
{
    LogCapture log;
    StoreLevel(1);
    progress->Load(true);
    progress->BuildLevel(2);
    EXPECT_EQ(progress->currentLevel.levelNumber, game::kFinalLevelNumber);
    EXPECT_EQ(log.Count(names::MissionsRefusedLog), 1) << log.All();
    progress->AddStat(StatKind::Stat1, 3);
    EXPECT_EQ(progress->GetLevelStat(StatKind::Stat1), 3);
    EXPECT_EQ(Done(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(progress->levelNumber, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, BadMissionsTest,
    ::testing::Values("<levels><level id=\"1\">",  // does not parse
                      "<levels><level><Stat1 target=\"1\" text=\"a\" per_run=\"false\"/></level></levels>",
                      "<levels><level id=\"1\"><NoSuchKind target=\"1\" text=\"a\" per_run=\"false\"/></level>"
                      "</levels>",
                      "<levels><level id=\"1\"><Stat1 target=\"many\" text=\"a\" per_run=\"false\"/></level>"
                      "</levels>"));

// A stored table that does not read keeps the table's values and warns; the other tables and the fight go on.
TEST_F(LevelProgressTest, AStoredTableThatDoesNotReadKeepsItsValues)
{
    StoreLevel(1);
    TavixEngine::PlayerPrefs::SetIntOrThrow(T(names::StatsInitializedKey), 1);
    const std::pair<const char*, const char*> tables[] = {{"Stat3;NoSuchKind", "4;5"}, {"Stat3;Stat4", "4;five"}};
    for (const auto& [kinds, values] : tables) {
        SCOPED_TRACE(kinds + std::string(" / ") + values);
        services_test::g_prefs[std::string(names::LevelStatsKey) + names::StatKindsSuffix] = kinds;
        services_test::g_prefs[std::string(names::LevelStatsKey) + names::StatValuesSuffix] = values;
        services_test::g_prefs[std::string(names::LifetimeStatsKey) + names::StatKindsSuffix] = "Stat3";
        services_test::g_prefs[std::string(names::LifetimeStatsKey) + names::StatValuesSuffix] = "9";
        LogCapture log;
        progress->Load(false);
        EXPECT_TRUE(log.Contains(std::string(names::StatTableRefusedLog) + names::LevelStatsKey)) << log.All();
        EXPECT_EQ(Tallies(3), (std::vector<int32_t>{9, 0, 0, 0})) << "nothing of the refused table is taken";
        Report(3, 1);
        EXPECT_EQ(Tallies(3), (std::vector<int32_t>{10, 1, 1, 1}));
    }
}

// The full reset clears the lifetime tally too and goes back to level 1 without storing the level.
TEST_F(LevelProgressTest, TheFullResetClearsEveryTally)
{
    StoreLevel(2);
    progress->Load(false);
    Report(1, 4);
    Report(6, 2);
    progress->ResetAll();
    for (int kind : {1, 6})
        EXPECT_EQ(Tallies(kind), (std::vector<int32_t>{0, 0, 0, 0})) << kind;
    EXPECT_EQ(progress->levelNumber, 1);
    EXPECT_EQ(progress->currentLevel.levelNumber, 1);
    EXPECT_EQ(StoredValues(names::LifetimeStatsKey), Values(Table({})));
    EXPECT_EQ(services_test::g_intPrefs[names::LevelNumberKey], 2) << "the full reset stores no level";
    EXPECT_EQ(progress->GetLevelStat(StatKind::Stat1), 0);
    EXPECT_EQ(progress->GetBestRunStat(StatKind::Stat6), 0);
    EXPECT_EQ(progress->GetLevelCount(), 6);
}

} // namespace
