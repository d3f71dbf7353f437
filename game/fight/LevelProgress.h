// LevelProgress: the player's level and its missions on the game-flow object: four tallies per statistic kind, the
// missions marked done as their tallies reach the targets, the mission events kept for analytics, everything saved
// in the player preferences.
#pragma once

#include "game/fight/FightEnums.h"
#include "game/fight/LevelRecord.h"

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Dictionary.h"
#include "kits/ravlex/List.h"

#include <cstdint>

namespace ravlex {
struct String;
} // namespace ravlex

namespace TavixEngine {
struct GameObject;
} // namespace TavixEngine

namespace game {

using StatTally = ravlex::Dictionary<StatKind, int32_t>;

struct LevelProgress : TavixEngine::MonoBehaviour {
    // Tracking on and an empty event list.
    LevelProgress();
    RAVLEX_STAMP_CONSTRUCTOR(LevelProgress, TavixEngine::MonoBehaviour)

    TavixEngine::GameObject* missionPopupPrefab = nullptr;  // carries a text mesh on itself or a child
    LevelRecord currentLevel{};
    int32_t levelNumber = 0;
    LevelRecord previousLevel{};
    int32_t levelCount = 0;  // level elements of the missions document
    bool levelAdvanced = false;
    bool trackingEnabled = true;
    bool savingEnabled = false;
    // The analytics manager from the services.
    TavixEngine::MonoBehaviour* analytics = nullptr;
    StatTally* lifetimeStats = nullptr;
    StatTally* levelStats = nullptr;
    StatTally* runStats = nullptr;  // never saved
    StatTally* bestRunStats = nullptr;
    ravlex::List<MissionEvent>* missionEvents = nullptr;
    // Each fault is logged once per scene: a missions document that does not read, a report of no tally's kind.
    bool missionsRefusalLogged = false;
    bool unknownKindLogged = false;

    void Load(bool advance);
    LevelRecord BuildLevel(int32_t number);
    bool TryAdvanceLevel();
    void AddStat(StatKind kind, int32_t amount);
    void CheckMissions(StatKind kind);
    void AddMissionEvent(int32_t id, ravlex::String* status, int32_t progress, ravlex::String* text);
    void Save();
    void SaveStatTable(ravlex::String* name, StatTally* table);
    void LoadStatTable(ravlex::String* name, StatTally* table);
    // A stored table's kinds and values texts into the table; false when the values run out before the kinds. A
    // kind of no member name or a value that is no number raises.
    static bool ReadStatTable(ravlex::String* kindsText, ravlex::String* valuesText, StatTally* table);
    void StopTracking();
    LevelRecord GetCurrentLevel();
    LevelRecord GetPreviousLevel();
    int32_t GetLevelStat(StatKind kind);
    int32_t GetBestRunStat(StatKind kind);
    int32_t GetLevelCount();
    void ClearMissionEvents();
    void FlushMissionEvents();
    void ResetProgress();
    void ResetAll();
    // The run's tally back to 0 (the fight's start).
    void ClearFightCounters();
    // Both resets: every tally but the lifetime one at 0, level 1 built and saved.
    void ResetToLevelOne();
    // The completed mission's pop-up with its text.
    void ShowMissionPopup(ravlex::String* text);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::LevelProgress)
