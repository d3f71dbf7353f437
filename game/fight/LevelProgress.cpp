// LevelProgress: the level and tallies loaded from and saved to the player preferences, a level built from the
// missions document and the player's progress reset; the fight's counting and missions still wait.
#include "game/fight/LevelProgress.h"

#include "game/fight/WaitingOperation.h"
#include "game/names/FightNames.h"
#include "game/names/MenuNames.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/ConfigStore.h"
#include "game/services/GameServices.h"

#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/PlayerPrefs.h"

#include "kits/ravlex/Enums.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/StringOperations.h"
#include "kits/ravlex/Xml.h"

#include <string>

namespace game {

namespace level_progress_parts {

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

void Zero(StatTally* tally)
{
    for (int32_t kind = 0; kind < kStatKindCount; ++kind)
        ravlex::NullCheck(tally)->set_Item(static_cast<StatKind>(kind), 0);
}

ravlex::String* StoredText(ravlex::String* key)
{
    ravlex::String* text = TavixEngine::PlayerPrefs::GetString(key, ravlex::StringEmpty());
    return text != nullptr ? text : ravlex::StringEmpty();  // raw null test: a text
}

ravlex::ArrayOf<ravlex::String*>* Parts(ravlex::String* text)
{
    auto* separators = ravlex::NewArray<char16_t>(1);
    separators->Elements()[0] = u';';
    return ravlex::StringSplit(text, separators);
}

ravlex::String* MissionDoneKey(int32_t index)
{
    return ravlex::StringConcat(Text(names::MissionDoneKeyPrefix), ravlex::Int32ToString(index));
}

} // namespace level_progress_parts

LevelProgress::LevelProgress() : missionEvents(ravlex::New<ravlex::List<MissionEvent>>()) {}

void LevelProgress::Load(bool advance)
{
    namespace parts = level_progress_parts;
    analytics = GameServices::Instance()->GetOrCreateManager<AnalyticsEvents>();
    trackingEnabled = true;
    savingEnabled = true;
    lifetimeStats = parts::NewTally();
    levelStats = parts::NewTally();
    runStats = parts::NewTally();
    bestRunStats = parts::NewTally();
    ravlex::String* levelKey = parts::Text(names::LevelNumberKey);
    levelNumber = TavixEngine::PlayerPrefs::GetIntOrZero(levelKey);
    if (levelNumber == 0)
    {
        levelNumber = 1;
        TavixEngine::PlayerPrefs::SetIntOrThrow(levelKey, 1);
    }
    currentLevel = BuildLevel(levelNumber);
    if (levelNumber > 21)
    {
        // Only the number is brought back here: the tables still hold the fresh zeros, so saving them now would
        // write over the stored tallies before they are read.
        currentLevel = LevelRecord::Final();
        trackingEnabled = false;
        TavixEngine::PlayerPrefs::SetIntOrThrow(levelKey, 21);
    }
    if (levelNumber >= 2)
        previousLevel = BuildLevel(levelNumber - 1);
    ravlex::String* initializedKey = parts::Text(names::StatsInitializedKey);
    if (TavixEngine::PlayerPrefs::GetIntOrZero(initializedKey) == 0)
    {
        SaveStatTable(parts::Text(names::LifetimeStatsKey), lifetimeStats);
        SaveStatTable(parts::Text(names::LevelStatsKey), levelStats);
        SaveStatTable(parts::Text(names::BestRunStatsKey), bestRunStats);
        TavixEngine::PlayerPrefs::SetIntOrThrow(initializedKey, 1);
    }
    LoadStatTable(parts::Text(names::LifetimeStatsKey), lifetimeStats);
    LoadStatTable(parts::Text(names::LevelStatsKey), levelStats);
    LoadStatTable(parts::Text(names::BestRunStatsKey), bestRunStats);
    levelNumber = TavixEngine::PlayerPrefs::GetIntOrZero(levelKey);
    if (levelNumber == 0)
        return;
    if (currentLevel.missions != nullptr)  // raw null test: an array
    {
        ravlex::String* doneText = parts::Text(names::MissionDoneText);
        for (int32_t i = 0; i < currentLevel.missions->Length(); ++i)
            currentLevel.missions->Elements()[i].done =
                ravlex::StringEquals(parts::StoredText(parts::MissionDoneKey(i)), doneText);
    }
    if (advance)
        TryAdvanceLevel();
}

LevelRecord LevelProgress::BuildLevel(int32_t number)
{
    ConfigStore* store = ravlex::NullCheck(GameServices::Instance()->GetConfigStore());
    auto* document = ravlex::New<ravlex::XmlDocument>();
    // A document that does not parse raises here, before anything changes.
    document->LoadXml(store->GetText(level_progress_parts::Text(names::MissionsConfigName)));
    ravlex::XmlNode* root = ravlex::NullCheck(document->DocumentElement());
    levelCount = root->ChildNodes()->Count();
    return LevelRecord::Build(root, number);
}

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
    for (int32_t i = 0; i < currentLevel.missions->Length(); ++i)
        TavixEngine::PlayerPrefs::SetStringOrThrow(parts::MissionDoneKey(i),
                                                   ravlex::BooleanToString(currentLevel.missions->Elements()[i].done));
}

void LevelProgress::SaveStatTable(ravlex::String* name, StatTally* table)
{
    namespace parts = level_progress_parts;
    ravlex::NullCheck(table);
    auto* kinds = ravlex::NewArray<ravlex::String*>(table->Count());
    auto* values = ravlex::NewArray<ravlex::String*>(table->Count());
    int32_t next = 0;
    table->ForEach([&](StatKind kind, int32_t value) {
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

void LevelProgress::LoadStatTable(ravlex::String* name, StatTally* table)
{
    namespace parts = level_progress_parts;
    ravlex::NullCheck(table);
    ravlex::String* strip = parts::Text(names::StatListStripText);
    ravlex::String* kindsText = ravlex::StringReplace(
        parts::StoredText(ravlex::StringConcat(name, parts::Text(names::StatKindsSuffix))), strip,
        ravlex::StringEmpty());
    ravlex::String* valuesText = ravlex::StringReplace(
        parts::StoredText(ravlex::StringConcat(name, parts::Text(names::StatValuesSuffix))), strip,
        ravlex::StringEmpty());
    if (kindsText->Length() == 0)
        return;
    ravlex::ArrayOf<ravlex::String*>* kindParts = parts::Parts(kindsText);
    auto* kinds = ravlex::NewArray<StatKind>(kindParts->Length());
    for (int32_t i = 0; i < kindParts->Length(); ++i)
        kinds->Elements()[i] = ravlex::EnumParse<StatKind>(kindParts->Elements()[i], true);
    ravlex::ArrayOf<ravlex::String*>* valueParts = valuesText->Length() > 0 ? parts::Parts(valuesText) : nullptr;
    const int32_t valueCount = valueParts != nullptr ? valueParts->Length() : 0;
    auto* values = ravlex::NewArray<int32_t>(valueCount);
    for (int32_t i = 0; i < valueCount; ++i)
        values->Elements()[i] = ravlex::Int32Parse(valueParts->Elements()[i]);
    // A values list cut shorter than its kinds gives the pairs it has; the rest keep their values.
    const int32_t pairs = kinds->Length() < valueCount ? kinds->Length() : valueCount;
    for (int32_t i = 0; i < pairs; ++i)
        table->set_Item(kinds->Elements()[i], values->Elements()[i]);
    if (pairs < kinds->Length())
        TavixEngine::Debug::LogAsWarning(ravlex::StringConcat(parts::Text(names::StatTableShortLog), name));
}

void LevelProgress::ResetProgress()
{
    namespace parts = level_progress_parts;
    parts::Zero(levelStats);
    parts::Zero(runStats);
    parts::Zero(bestRunStats);
    levelNumber = 1;
    currentLevel = BuildLevel(1);
    Save();
    TavixEngine::PlayerPrefs::SetIntOrThrow(parts::Text(names::LevelNumberKey), 1);
    TavixEngine::PlayerPrefs::SetIntOrThrow(parts::Text(names::ProgressMarkerKey), 0);
}

GAME_WAITING(bool, LevelProgress, TryAdvanceLevel, ())
GAME_WAITING(void, LevelProgress, AddStat, (StatKind, int32_t))
GAME_WAITING(void, LevelProgress, CheckMissions, (StatKind))
GAME_WAITING(void, LevelProgress, AddMissionEvent, (int32_t, ravlex::String*, int32_t, ravlex::String*))
GAME_WAITING(void, LevelProgress, StopTracking, ())
GAME_WAITING(LevelRecord, LevelProgress, GetCurrentLevel, ())
GAME_WAITING(LevelRecord, LevelProgress, GetPreviousLevel, ())
GAME_WAITING(int32_t, LevelProgress, GetLevelStat, (StatKind))
GAME_WAITING(int32_t, LevelProgress, GetBestRunStat, (StatKind))
GAME_WAITING(int32_t, LevelProgress, GetLevelCount, ())
GAME_WAITING(void, LevelProgress, ClearMissionEvents, ())
GAME_WAITING(void, LevelProgress, FlushMissionEvents, ())
GAME_WAITING(void, LevelProgress, ResetAll, ())

} // namespace game

RAVLEX_DEFINE_CLASS(game::LevelProgress, "Assembly-CSharp.dll", "TavixGame", "LevelProgress")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(missionPopupPrefab, currentLevel, levelNumber, previousLevel, levelCount, levelAdvanced,
                  trackingEnabled, savingEnabled, analytics, lifetimeStats, levelStats, runStats, bestRunStats,
                  missionEvents);
    RAVLEX_METHODS(Load, BuildLevel, TryAdvanceLevel, AddStat, CheckMissions, AddMissionEvent, Save, SaveStatTable,
                   LoadStatTable, StopTracking, GetCurrentLevel, GetPreviousLevel, GetLevelStat, GetBestRunStat,
                   GetLevelCount, ClearMissionEvents, FlushMissionEvents, ResetProgress, ResetAll);
}
