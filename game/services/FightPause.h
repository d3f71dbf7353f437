// FightPause: what the services ask of the fight, which sits above them: the pause step opens its pause menu, the
// item catalogue prices and pays a continue by its counts. The fight's game-flow manager implements both and
// registers itself while it lives; the services reach the manager only through here, and only while it is alive on
// the scene object the registry names for it.
#pragma once

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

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

// The continue's price follows the continues taken in this fight, and its payment may use the premium currency
// collected in it.
struct FightContinues {
    virtual ~FightContinues() = default;
    virtual int32_t GetContinuesUsed() = 0;
    virtual int32_t GetPremiumCollected() = 0;
};

// The manager registers itself as it wakes and leaves as it is destroyed; `manager` is the whole script object,
// which must implement FightPause. A second manager replaces the first.
void RegisterFightPause(TavixEngine::MonoBehaviour* manager);
void UnregisterFightPause(TavixEngine::MonoBehaviour* manager);
// The services' pause step: when the object named kGameFlowObjectName exists and carries the registered manager,
// still alive and not paused, opens its pause menu. True when it did.
bool OpenFightPauseMenu();
// The live registered manager's counts; NullReferenceException when no fight runs.
FightContinues* CurrentFightContinues();

} // namespace game

RAVLEX_DECLARE_CLASS(game::FightPause)
RAVLEX_DECLARE_CLASS(game::FightContinues)
