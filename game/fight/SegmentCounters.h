// SegmentCounters: which numbered counter of the fight segment's record each contact raises, in one place so the
// contact zones and the boss's receiver agree on them and the report's readers can find them.
#pragma once

#include "game/services/FightTracker.h"

#include <cstdint>

namespace game::segment_counters {

using Counter = int32_t FightItemRecord::*;

inline constexpr Counter kFirstUnitStrikes = &FightItemRecord::number1;   // cue-kind units struck by the player
inline constexpr Counter kSecondUnitStrikes = &FightItemRecord::number2;  // the second counted kind struck
inline constexpr Counter kOtherBossHits = &FightItemRecord::number3;      // the player's own hits on the boss
inline constexpr Counter kPlayerHits = &FightItemRecord::number4;         // melee units that hurt the player
inline constexpr Counter kDropHits = &FightItemRecord::number5;           // drop attacks that hurt the player
inline constexpr Counter kMisses = &FightItemRecord::number6;             // units past the counted miss zone

// Adds to the counter of the segment in play; nothing while no fight is tracked.
inline void Add(FightItemRecord* segment, Counter counter, int32_t amount = 1)
{
    if (segment != nullptr)
        segment->*counter += amount;
}

} // namespace game::segment_counters
