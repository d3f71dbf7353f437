// PelladromeBootstrap: starts the publisher SDK for the game as its object wakes (the first-launch mark, the
// settings from the game's SDK configuration class, the facade's start, the event receiver and the hidden portal
// button) and handles the SDK's events, which arrive by name as messages to this object.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace game {

struct PelladromeBootstrap : TavixEngine::MonoBehaviour {
    PelladromeBootstrap() = default;
    RAVLEX_STAMP_CONSTRUCTOR(PelladromeBootstrap, TavixEngine::MonoBehaviour)

    int64_t userId = 0;                 // the facade's user id at the last user event; -1 when it was not ready
    ravlex::String* userName = nullptr; // the facade's user name at the last login event; null when not ready

    // The configuration class looked up by name; tests name others (a missing one, one lacking a member).
    static const char* configClassName;

    // Raises the configuration's errors (a missing member, a value of the wrong type) before the SDK starts.
    void Awake();
    // Handles one SDK event by its name, then forwards it to the facade, whatever the name.
    void OnSdkEvent(ravlex::String* eventName);
    // The facade's notification count to the menu's badge; nothing without the menu's object.
    void RefreshNotificationBadge();
    // The portal window with an empty target once the API is ready; nothing before.
    static void OpenPortal();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::PelladromeBootstrap)
