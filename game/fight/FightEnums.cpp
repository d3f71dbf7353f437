// FightEnums: the registration of the fight's enumerations under the registry's member names.
#include "game/fight/FightEnums.h"

#include "game/names/FightNames.h"

#include <iterator>

namespace {

// The tally kinds' names in value order.
constexpr const char* kStatKindNames[] = {
    game::names::StatKindName0, game::names::StatKindName1, game::names::StatKindName2, game::names::StatKindName3,
    game::names::StatKindName4, game::names::StatKindName5, game::names::StatKindName6, game::names::StatKindName7,
    game::names::StatKindName8, game::names::StatKindName9, game::names::StatKindName10, game::names::StatKindName11,
    game::names::StatKindName12, game::names::StatKindName13, game::names::StatKindName14,
    game::names::StatKindName15, game::names::StatKindName16, game::names::StatKindName17,
    game::names::StatKindName18, game::names::StatKindName19, game::names::StatKindName20,
    game::names::StatKindName21, game::names::StatKindName22, game::names::StatKindName23,
    game::names::StatKindName24, game::names::StatKindName25, game::names::StatKindName26,
    game::names::StatKindName27, game::names::StatKindName28, game::names::StatKindName29,
    game::names::StatKindName30, game::names::StatKindName31, game::names::StatKindName32,
    game::names::StatKindName33,
};
// The array takes its length from its initialisers, so a name added or dropped without changing
// kStatKindCount stops the build. Only the length is checked: two names swapped in the list would
// still compile and register each under the other's value.
static_assert(std::size(kStatKindNames) == game::kStatKindCount);

} // namespace

// Each name is paired with its enumerator explicitly, so the order of these calls does not set the
// values. Nothing here compares the list with kAttackKindCount, so a new kind needs its own line
// as well as its enumerator.
RAVLEX_DEFINE_CLASS(game::AttackKind, "Assembly-CSharp.dll", "TavixGame", "AttackKind")
{
    b.Value(game::names::AttackKindWalkerOne, game::AttackKind::WalkerOne);
    b.Value(game::names::AttackKindWalkerTwo, game::AttackKind::WalkerTwo);
    b.Value(game::names::AttackKindWalkerBoth, game::AttackKind::WalkerBoth);
    b.Value(game::names::AttackKindRunnerOne, game::AttackKind::RunnerOne);
    b.Value(game::names::AttackKindRunnerTwo, game::AttackKind::RunnerTwo);
    b.Value(game::names::AttackKindRunnerBoth, game::AttackKind::RunnerBoth);
    // Values 6 to 10 are single kinds and break the run of triples, so arithmetic by three holds
    // only within 0 to 5 and, counted from 11, within 11 to 22.
    b.Value(game::names::AttackKindDropStay, game::AttackKind::DropStay);
    b.Value(game::names::AttackKindDropFall, game::AttackKind::DropFall);
    b.Value(game::names::AttackKindBomb, game::AttackKind::Bomb);
    b.Value(game::names::AttackKindThrow, game::AttackKind::Throw);
    b.Value(game::names::AttackKindTrap, game::AttackKind::Trap);
    // In these later triples, (value - 11) % 3 tells the spawn choice: 18 gives 1, the second
    // point, and 19 gives 2, both.
    b.Value(game::names::AttackKindHopperOne, game::AttackKind::HopperOne);
    b.Value(game::names::AttackKindHopperTwo, game::AttackKind::HopperTwo);
    b.Value(game::names::AttackKindHopperBoth, game::AttackKind::HopperBoth);
    b.Value(game::names::AttackKindSeekerOne, game::AttackKind::SeekerOne);
    b.Value(game::names::AttackKindSeekerTwo, game::AttackKind::SeekerTwo);
    b.Value(game::names::AttackKindSeekerBoth, game::AttackKind::SeekerBoth);
    b.Value(game::names::AttackKindBobberOne, game::AttackKind::BobberOne);
    b.Value(game::names::AttackKindBobberTwo, game::AttackKind::BobberTwo);
    b.Value(game::names::AttackKindBobberBoth, game::AttackKind::BobberBoth);
    b.Value(game::names::AttackKindChargerOne, game::AttackKind::ChargerOne);
    b.Value(game::names::AttackKindChargerTwo, game::AttackKind::ChargerTwo);
    b.Value(game::names::AttackKindChargerBoth, game::AttackKind::ChargerBoth);
}

// The documents spell these names, so changing a name's text also means changing the data that
// uses it.
RAVLEX_DEFINE_CLASS(game::AttackMove, "Assembly-CSharp.dll", "TavixGame", "AttackMove")
{
    // The six heights rise in steps of ten from 30, so a value v below 6 means 30 + 10 * v
    // percent: 4 is 70.
    b.Value(game::names::AttackMoveHeight30, game::AttackMove::Height30);
    b.Value(game::names::AttackMoveHeight40, game::AttackMove::Height40);
    b.Value(game::names::AttackMoveHeight50, game::AttackMove::Height50);
    b.Value(game::names::AttackMoveHeight60, game::AttackMove::Height60);
    b.Value(game::names::AttackMoveHeight70, game::AttackMove::Height70);
    b.Value(game::names::AttackMoveHeight80, game::AttackMove::Height80);
    // From 6 on the values no longer stand for a height, and the formula for the heights must not
    // be applied to them.
    b.Value(game::names::AttackMoveStay, game::AttackMove::Stay);
    b.Value(game::names::AttackMoveWander, game::AttackMove::Wander);
    b.Value(game::names::AttackMoveAbovePlayer, game::AttackMove::AbovePlayer);
    b.Value(game::names::AttackMoveBelowPlayer, game::AttackMove::BelowPlayer);
    b.Value(game::names::AttackMoveFollow, game::AttackMove::Follow);
    b.Value(game::names::AttackMoveRandom, game::AttackMove::Random);
}

// Near also depends on the duration, but counts only the time spent near the player's height,
// whereas Timed counts from the start of the follow.
RAVLEX_DEFINE_CLASS(game::FollowEndRule, "Assembly-CSharp.dll", "TavixGame", "FollowEndRule")
{
    b.Value(game::names::FollowEndRuleNever, game::FollowEndRule::Never);
    b.Value(game::names::FollowEndRuleTimed, game::FollowEndRule::Timed);
    b.Value(game::names::FollowEndRuleNear, game::FollowEndRule::Near);
}

// The style is registered apart from the end rule, so the two are separate choices in the data.
RAVLEX_DEFINE_CLASS(game::FollowStyle, "Assembly-CSharp.dll", "TavixGame", "FollowStyle")
{
    b.Value(game::names::FollowStyleSmooth, game::FollowStyle::Smooth);
    b.Value(game::names::FollowStyleSteady, game::FollowStyle::Steady);
}

RAVLEX_DEFINE_CLASS(game::StatKind, "Assembly-CSharp.dll", "TavixGame", "StatKind")
{
    // The index serves as the value, so entry 5 of the table names Stat5. A new kind therefore
    // goes at the end: one put in the middle would shift the later values, by which the stored
    // tables keep their tallies.
    for (int32_t value = 0; value < game::kStatKindCount; ++value)
        b.Value(kStatKindNames[value], static_cast<game::StatKind>(value));
}
