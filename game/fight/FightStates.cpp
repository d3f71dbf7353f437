// FightStates: the shared instances, the idle state's change to scoring and the scoring tick, and the
// registration.
#include "game/fight/FightStates.h"

#include "scripting/script/Time.h"

#include "kits/ravlex/Exception.h"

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

void IdleState::Execute(GameFlowManager*)
{
    GameFlowManager::ChangeFightState(ScoringState::Instance());
}

// At most one point a frame whatever the frame's time; a timer at exactly 0 has not run out yet.
void ScoringState::Execute(GameFlowManager* owner)
{
    if (ravlex::NullCheck(owner)->paused)
        return;
    timer -= TavixEngine::Time::get_deltaTime();
    if (timer < 0) {
        timer += interval;
        owner->AddScore(1);
    }
}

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
