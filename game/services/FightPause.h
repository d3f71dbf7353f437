// FightPause: what the services' pause step asks of the fight, which sits above the services. The fight's game-flow
// manager implements it and registers itself while it lives; the step reaches the manager only through here, and
// only while it is alive on the scene object the registry names for it.
#pragma once

#include "kits/ravlex/ClassBuilder.h"

namespace TavixEngine {
struct MonoBehaviour;
}

namespace game {

// Data-free: the manager's own class carries the state. A script interface, so a script class may implement it.
struct FightPause {
    virtual ~FightPause() = default;
    virtual bool IsPaused() = 0;
    virtual void OpenPauseMenu() = 0;
};

// The manager registers itself as it wakes and leaves as it is destroyed; `manager` is the whole script object,
// which must implement FightPause. A second manager replaces the first.
void RegisterFightPause(TavixEngine::MonoBehaviour* manager);
void UnregisterFightPause(TavixEngine::MonoBehaviour* manager);
// The services' pause step: when the object named kGameFlowObjectName exists and carries the registered manager,
// still alive and not paused, opens its pause menu. True when it did.
bool OpenFightPauseMenu();

} // namespace game

RAVLEX_DECLARE_CLASS(game::FightPause)
