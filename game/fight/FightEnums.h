// FightEnums: the fight's enumerations whose member names the phase documents, the stat tables and the stored
// tallies spell: the attack kinds, the attack moves, the follower's end rules and styles, the tally kinds.
#pragma once

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace game {

// Kinds 0-5 and 11-22 are walking units in triples (first spawn point, second, both), 6 and 7 drop attacks, 8 the
// bouncing bomb, 9 the thrown object, 10 the ground trap.
enum class AttackKind : int32_t {
    WalkerOne = 0, WalkerTwo = 1, WalkerBoth = 2,
    RunnerOne = 3, RunnerTwo = 4, RunnerBoth = 5,
    DropStay = 6, DropFall = 7,
    Bomb = 8, Throw = 9, Trap = 10,
    HopperOne = 11, HopperTwo = 12, HopperBoth = 13,
    SeekerOne = 14, SeekerTwo = 15, SeekerBoth = 16,
    BobberOne = 17, BobberTwo = 18, BobberBoth = 19,
    ChargerOne = 20, ChargerTwo = 21, ChargerBoth = 22,
};
inline constexpr int32_t kAttackKindCount = 23;

// Where a placed unit goes: six fixed heights (percent of the play area), staying, wandering, above or below the
// player, following the player, or one of the others at random.
enum class AttackMove : int32_t {
    Height30 = 0, Height40 = 1, Height50 = 2, Height60 = 3, Height70 = 4, Height80 = 5,
    Stay = 6, Wander = 7, AbovePlayer = 8, BelowPlayer = 9, Follow = 10, Random = 11,
};
inline constexpr int32_t kAttackMoveCount = 12;

// When a vertical follow ends: never, after its duration, or after its duration spent near the player's height.
enum class FollowEndRule : int32_t { Never = 0, Timed = 1, Near = 2 };
enum class FollowStyle : int32_t { Smooth = 0, Steady = 1 };

// The tallies the missions count and the stored statistic tables keep, by value.
enum class StatKind : int32_t {
    Stat0, Stat1, Stat2, Stat3, Stat4, Stat5, Stat6, Stat7, Stat8, Stat9, Stat10, Stat11, Stat12, Stat13, Stat14,
    Stat15, Stat16, Stat17, Stat18, Stat19, Stat20, Stat21, Stat22, Stat23, Stat24, Stat25, Stat26, Stat27, Stat28,
    Stat29, Stat30, Stat31, Stat32, Stat33,
};
inline constexpr int32_t kStatKindCount = 34;

} // namespace game

RAVLEX_DECLARE_CLASS(game::AttackKind)
RAVLEX_DECLARE_CLASS(game::AttackMove)
RAVLEX_DECLARE_CLASS(game::FollowEndRule)
RAVLEX_DECLARE_CLASS(game::FollowStyle)
RAVLEX_DECLARE_CLASS(game::StatKind)
