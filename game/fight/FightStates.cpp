// FightStates: the shared instances and the registration; the two states' updates wait for the game flow's
// scoring.
#include "game/fight/FightStates.h"

#include "game/fight/WaitingOperation.h"

namespace game {
namespace {

// Each kept in a registered static field, so the collector sees it.
IdleState* s_idle = nullptr;
ScoringState* s_scoring = nullptr;
SpareFightState* s_spare = nullptr;

template <class S>
S* Shared(S*& slot)
{
    if (slot == nullptr)
        slot = ravlex::New<S>();
    return slot;
}

} // namespace

IdleState* IdleState::Instance()
{
    return Shared(s_idle);
}

ScoringState* ScoringState::Instance()
{
    return Shared(s_scoring);
}

SpareFightState* SpareFightState::Instance()
{
    return Shared(s_spare);
}

GAME_WAITING(void, IdleState, Execute, (GameFlowManager*))
GAME_WAITING(void, ScoringState, Execute, (GameFlowManager*))

} // namespace game

RAVLEX_DEFINE_CLASS(game::IdleState, "Assembly-CSharp.dll", "TavixGame", "IdleState")
{
    b.Parent<game::State<game::GameFlowManager>>();
    b.StaticField("instance", &game::s_idle, ravlex::FieldAttributes::Private);
    RAVLEX_METHODS(Instance, Enter, Execute, Exit);
}

RAVLEX_DEFINE_CLASS(game::ScoringState, "Assembly-CSharp.dll", "TavixGame", "ScoringState")
{
    b.Parent<game::State<game::GameFlowManager>>();
    RAVLEX_FIELDS(interval, timer);
    b.StaticField("instance", &game::s_scoring, ravlex::FieldAttributes::Private);
    RAVLEX_METHODS(Instance, Enter, Execute, Exit);
}

RAVLEX_DEFINE_CLASS(game::SpareFightState, "Assembly-CSharp.dll", "TavixGame", "SpareFightState")
{
    b.Parent<game::State<game::GameFlowManager>>();
    b.StaticField("instance", &game::s_spare, ravlex::FieldAttributes::Private);
    RAVLEX_METHODS(Instance, Enter, Execute, Exit);
}
