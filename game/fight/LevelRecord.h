// LevelRecord: one level of the missions document with its missions, the final record past the last level, and the
// mission events level progress keeps for analytics.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace ravlex {
struct String;
struct XmlNode;
} // namespace ravlex

namespace game {

struct MissionEntry {
    int32_t statKind = 0;               // a StatKind
    int32_t target = 0;                 // the tally that completes it
    ravlex::String* text = nullptr;     // shown when it completes and sent with its events
    bool countsPerRun = false;          // the run's tally rather than the level's
    bool done = false;

    void Reset();
};

struct LevelRecord {
    int32_t levelNumber = 0;  // kFinalLevelNumber in the final record
    ravlex::ArrayOf<MissionEntry>* missions = nullptr;

    // Every mission done; true without missions.
    bool IsComplete();
    void ResetMissions();

    // The record of level number from the document's root (level elements with their missions); the final record
    // when no element has that number, and a later element of the number replaces an earlier one. A level without
    // its number, a mission named by no tally kind or a mission value that does not parse raises.
    static LevelRecord Build(ravlex::XmlNode* root, int32_t number);
    // Three placeholder missions that never complete.
    static LevelRecord Final();
};

struct MissionEvent {
    int32_t missionId = 0;                  // level number x 1000 + the mission's index
    ravlex::String* status = nullptr;       // assigned, progress or completed
    ravlex::String* sessionText = nullptr;  // the analytics session's identifier at the event
    int32_t progress = 0;                   // the mission's tally at the event
    ravlex::String* missionText = nullptr;
};

inline constexpr int32_t kFinalLevelNumber = 22;

} // namespace game

RAVLEX_DECLARE_CLASS(game::MissionEntry)
RAVLEX_DECLARE_CLASS(game::LevelRecord)
RAVLEX_DECLARE_CLASS(game::MissionEvent)
