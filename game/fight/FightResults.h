// FightResults: what a fight counts and hands on: FightStats, the pickups and rank points of one fight;
// FightResultsCarrier, the component on the results carrier that the fight's end fills and keeps into the results
// scene; PlayerRankProgress, the player's rank and rank points read at the fight's start and saved at its end, its
// points turned into ranks by the rank table.
#pragma once

#include "game/fight/LevelRecord.h"

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Dictionary.h"
#include "kits/ravlex/List.h"

#include <cstdint>

namespace ravlex {
struct String;
} // namespace ravlex

namespace game {

struct JsonValueNode;
struct PrefsStore;

struct FightStats : ravlex::Object {
    // An empty step list.
    FightStats();
    RAVLEX_STAMP_CONSTRUCTOR(FightStats, ravlex::Object)

    int32_t collected = 0;         // pickups of the common kind
    int32_t premiumCollected = 0;  // pickups of the premium kind
    int32_t balance = 0;           // rank points, from the rank progress's balance on
    ravlex::List<int32_t>* stepFlags = nullptr;  // 1 at a step below the third completed in modes 1 and 2
};

struct FightResultsCarrier : TavixEngine::MonoBehaviour {
    FightResultsCarrier() = default;
    RAVLEX_STAMP_CONSTRUCTOR(FightResultsCarrier, TavixEngine::MonoBehaviour)

    int64_t score = 0;
    int32_t balance = 0;
    int32_t collected = 0;
    int32_t premiumCollected = 0;
    // Written by the rank progress when it is created.
    int32_t startRank = 0;
    int32_t startPoints = 0;
    int32_t startCoins = 0;
    LevelRecord level{};
    ravlex::String* opponentEntryId = nullptr;  // modes 1 and 2
    ravlex::List<int32_t>* stepResults = nullptr;
    ravlex::List<int32_t>* stepOutcomes = nullptr;
    ravlex::String* opponentName = nullptr;
};

struct PlayerRankProgress : ravlex::Object {
    PlayerRankProgress() = default;
    RAVLEX_STAMP_CONSTRUCTOR(PlayerRankProgress, ravlex::Object)

    PrefsStore* prefs = nullptr;
    JsonValueNode* rankTable = nullptr;  // an array, kConfigRankTable
    int32_t rank = 0;                    // an index into the rank table
    int32_t startRank = 0;
    int32_t startPoints = 0;
    int32_t points = 0;
    int32_t pointsNeeded = 0;  // to leave the current rank
    ravlex::Dictionary<ravlex::String*, float>* statCache = nullptr;  // upgrade values read at the start

    void Load();
    void SaveAfterFight(int32_t endMode);
    float GetStat(ravlex::String* name);
    int32_t GetRank();
    int32_t GetStartRank();
    int32_t GetPoints();
    int32_t GetStartPoints();
    void SetPoints(int32_t value);
    float GetProgressFraction();

private:
    // kRankPointsNeeded of the rank table's entry.
    int32_t PointsNeededAt(int32_t index);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::FightStats)
RAVLEX_DECLARE_CLASS(game::FightResultsCarrier)
RAVLEX_DECLARE_CLASS(game::PlayerRankProgress)
