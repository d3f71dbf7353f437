// ServicesProbe: the boot scene's probe of the game's services: starts them, logs the display profile's choice,
// reads the configuration document, leaves a session value, loads two overlay scenes on top one after the other,
// unloads the last and logs every step as a "Services: ..." line. ServicesTapTarget is the message target of an
// overlay's UI item and logs its press; ServicesPauseProbe stands in for the fight's game flow.
#pragma once

#include "game/services/FightPause.h"
#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace e2e_scripts {

struct ServicesProbe : TavixEngine::MonoBehaviour {
    int32_t m_Frame = 0;

    void Start();
    void Update();
};

struct ServicesTapTarget : TavixEngine::MonoBehaviour {
    // Reads the session value the boot scene left, from the scene that was loaded after it.
    void Start();
    void OnFightDown();
};

// On the object the services' pause step looks for: registers as the fight's pause while it lives and logs the
// application's pause messages and the pause menu the services open.
struct ServicesPauseProbe : TavixEngine::MonoBehaviour, game::FightPause {
    void Awake();
    void OnDestroy();
    void OnApplicationPause(bool paused);
    bool IsPaused() override { return false; }
    void OpenPauseMenu() override;
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::ServicesProbe)
RAVLEX_DECLARE_CLASS(e2e_scripts::ServicesTapTarget)
RAVLEX_DECLARE_CLASS(e2e_scripts::ServicesPauseProbe)
