// ExpiryIndicator: shows one of two objects by whether a named timed entry of the player's profile still has time
// left at start-up; the state is not updated while the scene runs.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

namespace TavixEngine {
struct GameObject;
}

namespace game {

struct ExpiryIndicator : TavixEngine::MonoBehaviour {
    ExpiryIndicator() = default;
    RAVLEX_STAMP_CONSTRUCTOR(ExpiryIndicator, TavixEngine::MonoBehaviour)

    TavixEngine::GameObject* activeObject = nullptr;   // shown while the entry has time left
    TavixEngine::GameObject* expiredObject = nullptr;  // shown once it has none
    ravlex::String* entryName = nullptr;               // the timed entry looked up
    double expiryTime = 0;                             // seconds since 1970 UTC; 0 when no entry matches
    double remaining = 0;                              // expiryTime minus now, in seconds

    // The last entry of that name counts; without a signed-in profile there is none, so the expired object shows.
    void Start();
    static double SecondsSinceEpoch();
    void ShowState();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::ExpiryIndicator)
