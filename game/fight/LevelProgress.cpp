// LevelProgress: the level and tallies loaded from and saved to the player preferences, a level built from the
// missions document, the fight's counting with the missions it completes, the mission events for analytics, the
// advance to the next level and the two resets.
#include "game/fight/LevelProgress.h"

#include "game/names/FightNames.h"
#include "game/names/MenuNames.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/FightTracker.h"
#include "game/services/ConfigStore.h"
#include "game/services/GameServices.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dTextMesh.h"

#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Quaternion.h"
#include "scripting/script/Transform.h"
#include "scripting/script/PlayerPrefs.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Enums.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/StringOperations.h"
#include "kits/ravlex/Xml.h"

#include <string>

namespace game {

namespace level_progress_parts {

// Turns the plain character constants into script strings for keys, statuses and log texts.
ravlex::String* Text(const char* text)
{
    return ravlex::StringNew(text);
}

// Every kind in value order at 0: the order the saved tables list them in.
StatTally* NewTally()
{
    auto* tally = ravlex::New<StatTally>();
    for (int32_t kind = 0; kind < kStatKindCount; ++kind)
        tally->set_Item(static_cast<StatKind>(kind), 0);
    return tally;
}

// Overwrites the entries in place rather than replacing the dictionary, so the field keeps its
// object. A null tally raises.
void Zero(StatTally* tally)
{
    for (int32_t kind = 0; kind < kStatKindCount; ++kind)
        ravlex::NullCheck(tally)->set_Item(static_cast<StatKind>(kind), 0);
}

// An absent key and a null both come out as empty text, so callers can compare it or take its
// length without a test of their own.
ravlex::String* StoredText(ravlex::String* key)
{
    ravlex::String* text = TavixEngine::PlayerPrefs::GetString(key, ravlex::StringEmpty());
    return text != nullptr ? text : ravlex::StringEmpty();  // raw null test: a text
}

// The semicolon has to match the separator SaveStatTable joins with: "4;0;9" comes back as three
// parts. ReadStatTable calls this for non-empty text alone.
ravlex::ArrayOf<ravlex::String*>* Parts(ravlex::String* text)
{
    auto* separators = ravlex::NewArray<char16_t>(1);
    separators->Elements()[0] = u';';
    return ravlex::StringSplit(text, separators);
}

// The key holds the mission's index and not its level, so all levels share the same keys.
// Advancing must therefore save the new level's flags over the old ones.
ravlex::String* MissionDoneKey(int32_t index)
{
    return ravlex::StringConcat(Text(names::MissionDoneKeyPrefix), ravlex::Int32ToString(index));
}

// The analytics session a mission event carries: the current fight's identifier, empty without one.
ravlex::String* SessionText(TavixEngine::MonoBehaviour* analytics)
{
    // The field is typed as a plain MonoBehaviour; the cast holds because Load stores an
    // AnalyticsEvents there.
    auto* events = static_cast<AnalyticsEvents*>(analytics);
    FightTracker* tracker = events != nullptr ? events->GetFightTracker() : nullptr;  // raw null tests: script objects
    return tracker != nullptr && tracker->id != nullptr ? tracker->id : ravlex::StringEmpty();
}

// Valid kinds run from 0 to kStatKindCount - 1, the same range NewTally fills.
bool IsStatKind(StatKind kind)
{
    return static_cast<int32_t>(kind) >= 0 && static_cast<int32_t>(kind) < kStatKindCount;
}

// Makes no checks of its own: AddStat has already ruled out missing tallies and kinds out of
// range.
void Add(StatTally* tally, StatKind kind, int32_t amount)
{
    tally->set_Item(kind, tally->get_Item(kind) + amount);
}

} // namespace level_progress_parts

// The list is made here rather than in Load, so events can be added, cleared or flushed before the
// first load.
LevelProgress::LevelProgress() : missionEvents(ravlex::New<ravlex::List<MissionEvent>>()) {}

// Rebuilds the whole state from the preferences: level number, level record, tallies, then done
// flags, and last the optional advance. The order matters, as each step reads what the one before
// it set. Calling it again turns tracking back on after StopTracking and starts the run tally
// afresh.
void LevelProgress::Load(bool advance)
{
    namespace parts = level_progress_parts;
    analytics = GameServices::Instance()->GetOrCreateManager<AnalyticsEvents>();
    trackingEnabled = true;
    // From here Save writes. Before the first load the tallies are null, and SaveStatTable would
    // raise on them.
    savingEnabled = true;
    lifetimeStats = parts::NewTally();
    levelStats = parts::NewTally();
    runStats = parts::NewTally();
    bestRunStats = parts::NewTally();
    ravlex::String* levelKey = parts::Text(names::LevelNumberKey);
    levelNumber = TavixEngine::PlayerPrefs::GetIntOrZero(levelKey);
    // An absent key reads as 0, which stands for a player with no stored level, and becomes level
    // 1.
    if (levelNumber == 0)
    {
        levelNumber = 1;
        TavixEngine::PlayerPrefs::SetIntOrThrow(levelKey, 1);
    }
    // Runs even for a number past 21, whose record is replaced just below, because BuildLevel also
    // sets levelCount.
    currentLevel = BuildLevel(levelNumber);
    if (levelNumber > 21)
    {
        // Only the number is brought back here: the tables still hold the fresh zeros, so saving them now would
        // write over the stored tallies before they are read.
        currentLevel = LevelRecord::Final();
        // Past the last level nothing more is counted: AddStat returns at once while this is
        // false.
        trackingEnabled = false;
        TavixEngine::PlayerPrefs::SetIntOrThrow(levelKey, 21);
    }
    // Uses the number as it was read, before the reload further down. A stored 22 builds level 21
    // here, though levelNumber ends up as 21. Level 1 has no predecessor, so previousLevel is left
    // as it was.
    if (levelNumber >= 2)
        previousLevel = BuildLevel(levelNumber - 1);
    ravlex::String* initializedKey = parts::Text(names::StatsInitializedKey);
    // The first start stores the zero tables and sets the marker, so later starts skip this and
    // the reads below find complete lists.
    if (TavixEngine::PlayerPrefs::GetIntOrZero(initializedKey) == 0)
    {
        SaveStatTable(parts::Text(names::LifetimeStatsKey), lifetimeStats);
        SaveStatTable(parts::Text(names::LevelStatsKey), levelStats);
        SaveStatTable(parts::Text(names::BestRunStatsKey), bestRunStats);
        TavixEngine::PlayerPrefs::SetIntOrThrow(initializedKey, 1);
    }
    // Stored values go over the fresh zeros, so a table that cannot be read simply stays at 0. The
    // run tally is not stored and keeps its zeros.
    LoadStatTable(parts::Text(names::LifetimeStatsKey), lifetimeStats);
    LoadStatTable(parts::Text(names::LevelStatsKey), levelStats);
    LoadStatTable(parts::Text(names::BestRunStatsKey), bestRunStats);
    // Picks up the number brought back to 21 above; for other levels it reads the same value
    // again.
    levelNumber = TavixEngine::PlayerPrefs::GetIntOrZero(levelKey);
    if (levelNumber == 0)
        return;
    // A freshly built record has no saved state, so each mission's flag comes from the key of its
    // index. Text other than MissionDoneText, including none, means not done.
    if (currentLevel.missions != nullptr)  // raw null test: an array
    {
        ravlex::String* doneText = parts::Text(names::MissionDoneText);
        for (int32_t i = 0; i < currentLevel.missions->Length(); ++i)
            currentLevel.missions->Elements()[i].done =
                ravlex::StringEquals(parts::StoredText(parts::MissionDoneKey(i)), doneText);
    }
    // Must come after the flags are read, since the advance depends on them through IsComplete.
    if (advance)
        TryAdvanceLevel();
}

// Parses the document anew on each call and returns a record with its own missions array. The
// store lookup and the text fetch stand outside the try, so a missing store raises to the caller
// instead of giving the final level.
LevelRecord LevelProgress::BuildLevel(int32_t number)
{
    ConfigStore* store = ravlex::NullCheck(GameServices::Instance()->GetConfigStore());
    ravlex::String* text = store->GetText(level_progress_parts::Text(names::MissionsConfigName));
    try {
        auto* document = ravlex::New<ravlex::XmlDocument>();
        document->LoadXml(text);
        ravlex::XmlNode* root = ravlex::NullCheck(document->DocumentElement());
        // Set before the build, so the count is kept even when Build raises on a bad level.
        levelCount = root->ChildNodes()->Count();
        return LevelRecord::Build(root, number);
    } catch (const ravlex::ScriptException& error) {
        // A document that does not read (it does not parse, a level without its number, a mission of no kind or a
        // value that is no number) gives no level: every level reads as the final one, so the fight goes on
        // without missions rather than stopping at its start.
        if (!missionsRefusalLogged)
            TavixEngine::Debug::LogAsError(ravlex::StringConcat(
                level_progress_parts::Text(names::MissionsRefusedLog), ravlex::NullCheck(error.Get())->m_message));
        // Load can build two levels in a row from the same document; the flag keeps the second
        // failure from repeating the message.
        missionsRefusalLogged = true;
        return LevelRecord::Final();
    }
}

// Moves on one level when every mission is done, and returns whether it did. Finishing level 7
// leaves 7 in previousLevel, builds 8, stores 8 as the number and saves zeroed level and best-run
// tallies. Lifetime counts carry over.
bool LevelProgress::TryAdvanceLevel()
{
    namespace parts = level_progress_parts;
    if (!currentLevel.IsComplete())
        return false;
    // Copies the record but not its missions array. That is enough, because currentLevel gets a
    // new array below and the finished missions stay intact in previousLevel.
    previousLevel = currentLevel;
    const int32_t old = levelNumber;
    levelNumber = old + 1;
    levelAdvanced = true;
    // Level 20 is the last one built from the document here: 19 leads to 20, while 20 leads to the
    // final record with levelNumber at 21.
    if (old <= 19)
    {
        currentLevel = BuildLevel(old + 1);
        parts::Zero(levelStats);
        if (currentLevel.missions != nullptr)  // raw null test: an array
        {
            // Each new mission is recorded as assigned with progress 0. Its id is level times 1000
            // plus index, so mission 2 of level 8 is 8002; ids stay distinct while a level has
            // fewer than 1000 missions.
            ravlex::String* assigned = parts::Text(names::MissionAssignedStatus);
            for (int32_t i = 0; i < currentLevel.missions->Length(); ++i)
                AddMissionEvent(currentLevel.levelNumber * 1000 + i, assigned, 0,
                                currentLevel.missions->Elements()[i].text);
        }
    }
    else
    {
        currentLevel = LevelRecord::Final();
        Save();
    }
    // Stored on its own, because Save covers the tallies and done flags but not the level number.
    TavixEngine::PlayerPrefs::SetIntOrThrow(parts::Text(names::LevelNumberKey), levelNumber);
    // Zeroed before the save, so a later load does not bring the finished level's counts into the
    // new one.
    parts::Zero(levelStats);
    parts::Zero(runStats);
    parts::Zero(bestRunStats);
    Save();
    return true;
}

// The entry point for counting. One report raises the lifetime, run and level tallies by the
// amount, lifts the best run if it was beaten, then checks the missions.
void LevelProgress::AddStat(StatKind kind, int32_t amount)
{
    namespace parts = level_progress_parts;
    // Inert until the first load has made the tallies.
    if (!trackingEnabled || lifetimeStats == nullptr)  // raw null test: a script object
        return;
    if (!parts::IsStatKind(kind))
    {
        // A kind past the tallies (a pickup's own number, say) counts nowhere; the collection that reported it
        // goes on.
        if (!unknownKindLogged)
            TavixEngine::Debug::LogAsWarning(
                ravlex::StringConcat(parts::Text(names::UnknownStatKindLog),
                                     ravlex::Int32ToString(static_cast<int32_t>(kind))));
        unknownKindLogged = true;
        return;
    }
    // All tallies are updated before CheckMissions, which compares the run or level count with the
    // targets and has to see this report.
    parts::Add(lifetimeStats, kind, amount);
    parts::Add(runStats, kind, amount);
    parts::Add(levelStats, kind, amount);
    // The best run follows the current one upward only. With a best of 7 and a run going from 5 to
    // 8, the best becomes 8; at 6 it would stay 7.
    if (bestRunStats->get_Item(kind) < runStats->get_Item(kind))
        bestRunStats->set_Item(kind, runStats->get_Item(kind));
    CheckMissions(kind);
}

// Tests every mission of the level against its tally, whatever kind was reported, but records an
// event just for missions of the reported kind. Completing one shows the pop-up and saves.
void LevelProgress::CheckMissions(StatKind kind)
{
    namespace parts = level_progress_parts;
    if (currentLevel.missions == nullptr)  // raw null test: an array
        return;
    ravlex::String* placeholder = parts::Text(names::EmptyMissionText);
    for (int32_t i = 0; i < currentLevel.missions->Length(); ++i)
    {
        // A reference, so setting done changes the entry in the level's array, which Save and
        // IsComplete read.
        MissionEntry& mission = currentLevel.missions->Elements()[i];
        // The placeholder text marks the final record's entries. They have nothing to count, so
        // the first one ends the check.
        if (ravlex::StringEquals(mission.text, placeholder))
            return;
        ravlex::String* status = parts::Text(names::MissionProgressStatus);
        // A per-run mission has to reach its target within one fight, as ClearFightCounters
        // empties that tally; the others add up across fights on the same level.
        StatTally* tally = mission.countsPerRun ? runStats : levelStats;
        const int32_t count = tally->get_Item(static_cast<StatKind>(mission.statKind));
        // The done test makes completion happen once: with a target of 10, counts 10 and 11 both
        // pass, but the second finds the flag set and stays at the progress status.
        if (!mission.done && count >= mission.target)
        {
            mission.done = true;
            ShowMissionPopup(mission.text);
            // Saved at once, after the flag is set, so the completion is stored along with the
            // tallies that earned it.
            Save();
            status = parts::Text(names::MissionCompletedStatus);
        }
        if (mission.statKind == static_cast<int32_t>(kind))
            AddMissionEvent(currentLevel.levelNumber * 1000 + i, status, count, mission.text);
    }
}

// Spawns the pop-up at the prefab's own position, unrotated, and puts the mission's text on the
// first text mesh found on it or its children.
void LevelProgress::ShowMissionPopup(ravlex::String* text)
{
    // A scene that never counts (the settings and summary screens) has no pop-up.
    if (!TavixEngine::Alive(missionPopupPrefab))
        return;
    auto* popup = static_cast<TavixEngine::GameObject*>(TavixEngine::Object::InstantiateAtValues(
        missionPopupPrefab, AsClass<TavixEngine::Transform>(missionPopupPrefab->get_transform())->GetPosition(),
        TavixEngine::Quaternion::GetIdentity()));
    auto* mesh = AsClass<sp2dTextMesh>(
        ravlex::NullCheck(popup)->GetComponentInChildrenOfType(TypeOf<sp2dTextMesh>()));
    // Without a text mesh the pop-up still appears, with whatever the prefab shows.
    if (mesh == nullptr)  // raw null test: a script object
        return;
    // The text is set first because the mesh is rebuilt from it.
    mesh->ChangeText(text);
    mesh->RebuildMesh();
}

// Only queues the event; sending waits for FlushMissionEvents.
void LevelProgress::AddMissionEvent(int32_t id, ravlex::String* status, int32_t progress, ravlex::String* text)
{
    MissionEvent event;
    event.missionId = id;
    event.status = status;
    // Taken now rather than when sending, so the event keeps the fight it happened in even if
    // another has begun by the flush.
    event.sessionText = level_progress_parts::SessionText(analytics);
    event.progress = progress;
    event.missionText = text;
    missionEvents->Add(event);
}

// Writes the three stored tallies and the current level's done flags. The run tally and the level
// number are left out; callers that change the number store it themselves.
void LevelProgress::Save()
{
    namespace parts = level_progress_parts;
    if (!savingEnabled)
        return;
    SaveStatTable(parts::Text(names::LifetimeStatsKey), lifetimeStats);
    SaveStatTable(parts::Text(names::LevelStatsKey), levelStats);
    SaveStatTable(parts::Text(names::BestRunStatsKey), bestRunStats);
    if (currentLevel.missions == nullptr)  // raw null test: an array
        return;
    // The text written here is what Load compares with MissionDoneText, so the two must agree for
    // a mission to stay done.
    for (int32_t i = 0; i < currentLevel.missions->Length(); ++i)
        TavixEngine::PlayerPrefs::SetStringOrThrow(parts::MissionDoneKey(i),
                                                   ravlex::BooleanToString(currentLevel.missions->Elements()[i].done));
}

// Stores a tally as two lists under two keys, kind names in one and values in the other, matched
// by position. Counts of 4, 0 and 9 give the values text "4;0;9".
void LevelProgress::SaveStatTable(ravlex::String* name, StatTally* table)
{
    namespace parts = level_progress_parts;
    ravlex::NullCheck(table);
    auto* kinds = ravlex::NewArray<ravlex::String*>(table->Count());
    auto* values = ravlex::NewArray<ravlex::String*>(table->Count());
    int32_t next = 0;
    table->ForEach([&](StatKind kind, int32_t value) {
        // Kinds are stored by name, which EnumParse turns back into values when the table is read.
        kinds->Elements()[next] = ravlex::EnumGetName(ravlex::ClassOf<StatKind>(), static_cast<int64_t>(kind));
        values->Elements()[next] = ravlex::Int32ToString(value);
        ++next;
    });
    ravlex::String* separator = parts::Text(";");
    TavixEngine::PlayerPrefs::SetStringOrThrow(ravlex::StringConcat(name, parts::Text(names::StatKindsSuffix)),
                                               ravlex::StringJoin(separator, kinds));
    TavixEngine::PlayerPrefs::SetStringOrThrow(ravlex::StringConcat(name, parts::Text(names::StatValuesSuffix)),
                                               ravlex::StringJoin(separator, values));
}

// Fetches both texts and leaves the parsing to ReadStatTable. Neither a short list nor an
// unreadable one stops the load; each gives a warning that names the table.
void LevelProgress::LoadStatTable(ravlex::String* name, StatTally* table)
{
    namespace parts = level_progress_parts;
    ravlex::String* kindsText = parts::StoredText(ravlex::StringConcat(name, parts::Text(names::StatKindsSuffix)));
    ravlex::String* valuesText = parts::StoredText(ravlex::StringConcat(name, parts::Text(names::StatValuesSuffix)));
    try {
        if (!ReadStatTable(kindsText, valuesText, table))
            TavixEngine::Debug::LogAsWarning(ravlex::StringConcat(parts::Text(names::StatTableShortLog), name));
    } catch (const ravlex::ScriptException& error) {
        // A stored table that does not read (a kind of no member name, a value that is no number) keeps the
        // table's values: the fight starts from them rather than not at all.
        TavixEngine::Debug::LogAsWarning(ravlex::StringConcat({parts::Text(names::StatTableRefusedLog), name,
                                                               parts::Text(": "),
                                                               ravlex::NullCheck(error.Get())->m_message}));
    }
}

bool LevelProgress::ReadStatTable(ravlex::String* kindsText, ravlex::String* valuesText, StatTally* table)
{
    namespace parts = level_progress_parts;
    ravlex::NullCheck(table);
    ravlex::String* strip = parts::Text(names::StatListStripText);
    // The strip text is removed from both lists before splitting, so it never reaches the parsers.
    kindsText = ravlex::StringReplace(ravlex::NullCheck(kindsText), strip, ravlex::StringEmpty());
    valuesText = ravlex::StringReplace(ravlex::NullCheck(valuesText), strip, ravlex::StringEmpty());
    // No kinds means nothing was stored. The table keeps its values and this counts as a full
    // read, so no warning follows.
    if (kindsText->Length() == 0)
        return true;
    ravlex::ArrayOf<ravlex::String*>* kindParts = parts::Parts(kindsText);
    // Both lists are parsed completely into arrays before the table is touched. If any part
    // raises, the table is unchanged, which LoadStatTable relies on when it goes on with the old
    // values.
    auto* kinds = ravlex::NewArray<StatKind>(kindParts->Length());
    for (int32_t i = 0; i < kindParts->Length(); ++i)
        kinds->Elements()[i] = ravlex::EnumParse<StatKind>(kindParts->Elements()[i], true);
    // An empty values text counts as zero values rather than one empty part, which would fail to
    // parse as a number.
    ravlex::ArrayOf<ravlex::String*>* valueParts = valuesText->Length() > 0 ? parts::Parts(valuesText) : nullptr;
    const int32_t valueCount = valueParts != nullptr ? valueParts->Length() : 0;
    auto* values = ravlex::NewArray<int32_t>(valueCount);
    for (int32_t i = 0; i < valueCount; ++i)
        values->Elements()[i] = ravlex::Int32Parse(valueParts->Elements()[i]);
    // A values list cut shorter than its kinds gives the pairs it has; the rest keep their values.
    const int32_t pairs = kinds->Length() < valueCount ? kinds->Length() : valueCount;
    for (int32_t i = 0; i < pairs; ++i)
        table->set_Item(kinds->Elements()[i], values->Elements()[i]);
    // Five kinds with three values set three entries and return false. Three kinds with five
    // values set three and return true; the surplus is ignored.
    return pairs == kinds->Length();
}

// Back to level 1 with the lifetime tally kept.
void LevelProgress::ResetProgress()
{
    namespace parts = level_progress_parts;
    ResetToLevelOne();
    // The save inside ResetToLevelOne does not include the level number, so it is written here.
    TavixEngine::PlayerPrefs::SetIntOrThrow(parts::Text(names::LevelNumberKey), 1);
    TavixEngine::PlayerPrefs::SetIntOrThrow(parts::Text(names::ProgressMarkerKey), 0);
}

void LevelProgress::ResetAll()
{
    // Cleared before ResetToLevelOne, whose save then stores the lifetime zeros too. The tallies
    // must exist, so Load has to have run.
    level_progress_parts::Zero(lifetimeStats);
    ResetToLevelOne();
}

void LevelProgress::ResetToLevelOne()
{
    namespace parts = level_progress_parts;
    parts::Zero(levelStats);
    parts::Zero(runStats);
    parts::Zero(bestRunStats);
    levelNumber = 1;
    // A freshly built level has no done flags set, and the save below writes that over the stored
    // ones.
    currentLevel = BuildLevel(1);
    Save();
}

// Stops AddStat from counting until the next Load; the tallies and saving are left alone.
void LevelProgress::StopTracking()
{
    trackingEnabled = false;
}

// The caller gets a copy of the record that shares the missions array, so changes to its entries
// show up here as well.
LevelRecord LevelProgress::GetCurrentLevel()
{
    return currentLevel;
}

// Shares its missions array in the same way; holds an empty record until a level has been passed
// or loaded above 1.
LevelRecord LevelProgress::GetPreviousLevel()
{
    return previousLevel;
}

// Raises when called before Load has made the tallies.
int32_t LevelProgress::GetLevelStat(StatKind kind)
{
    return ravlex::NullCheck(levelStats)->get_Item(kind);
}

int32_t LevelProgress::GetBestRunStat(StatKind kind)
{
    return ravlex::NullCheck(bestRunStats)->get_Item(kind);
}

// Stays 0 until a missions document has been parsed.
int32_t LevelProgress::GetLevelCount()
{
    return levelCount;
}

// Drops the queued events without sending them.
void LevelProgress::ClearMissionEvents()
{
    missionEvents->Clear();
}

void LevelProgress::ClearFightCounters()
{
    // A fight may start before the first load, when there is no tally to clear. The best run is
    // kept for comparison.
    if (runStats != nullptr)  // raw null test: a script object
        level_progress_parts::Zero(runStats);
}

// Sends the completed missions' events and empties the queue. Assigned and progress events are
// dropped unsent.
void LevelProgress::FlushMissionEvents()
{
    namespace parts = level_progress_parts;
    ravlex::String* completed = parts::Text(names::MissionCompletedStatus);
    auto* events = static_cast<AnalyticsEvents*>(analytics);
    for (int32_t i = 0; i < missionEvents->Count(); ++i)
    {
        MissionEvent event = missionEvents->get_Item(i);
        if (!ravlex::StringEquals(event.status, completed))
            continue;
        // Covers a flush before Load has set the manager; the local pointer then serves the
        // remaining events.
        if (events == nullptr)  // raw null test: a script object
            events = GameServices::Instance()->GetOrCreateManager<AnalyticsEvents>();
        constexpr AnalyticsEventType kType = AnalyticsEventType::GameplayEntry;
        // Each mission is its own begin, set and send sequence on one event type, so the
        // properties must all be set between the two calls.
        events->BeginEvent(kType);
        // Properties are passed as objects, so the integers are boxed while the strings go as they
        // are.
        events->SetProperty(kType, parts::Text(names::MissionIdProp), ravlex::BoxValue(event.missionId));
        events->SetProperty(kType, parts::Text(names::MissionStatusProp), event.status);
        events->SetProperty(kType, parts::Text(names::MissionSessionProp), event.sessionText);
        events->SetProperty(kType, parts::Text(names::MissionProgressProp), ravlex::BoxValue(event.progress));
        events->SetProperty(kType, parts::Text(names::MissionTextProp), event.missionText);
        events->SendEvent(kType);
    }
    // Emptied after the loop, so a second flush does not send the same completions again.
    missionEvents->Clear();
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::LevelProgress, "Assembly-CSharp.dll", "TavixGame", "LevelProgress")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    // Lists every data member of the header's struct, the log-once flags included.
    RAVLEX_FIELDS(missionPopupPrefab, currentLevel, levelNumber, previousLevel, levelCount, levelAdvanced,
                  trackingEnabled, savingEnabled, analytics, lifetimeStats, levelStats, runStats, bestRunStats,
                  missionEvents, missionsRefusalLogged, unknownKindLogged);
    RAVLEX_METHODS(Load, BuildLevel, TryAdvanceLevel, AddStat, CheckMissions, AddMissionEvent, Save, SaveStatTable,
                   LoadStatTable, StopTracking, GetCurrentLevel, GetPreviousLevel, GetLevelStat, GetBestRunStat,
                   GetLevelCount, ClearMissionEvents, FlushMissionEvents, ResetProgress, ResetAll,
                   ClearFightCounters, ShowMissionPopup, ResetToLevelOne, ReadStatTable);
}
