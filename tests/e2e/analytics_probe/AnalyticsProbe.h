// AnalyticsProbe: a scene's stand-in for the game's analytics raisers. Once the backend is ready it signs in and
// loads the account's profile through the online manager (which starts the analytics component), then, a few frames
// on, tracks a fight from fight data holding the signed-in account with three segments, starts a second fight from
// the profile alone and buys an item through the catalogue; each step is logged as an "Analytics: ..." line.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace e2e_scripts {

struct AnalyticsProbe : TavixEngine::MonoBehaviour {
    ravlex::String* m_PlayerName = nullptr;
    ravlex::String* m_UpgradeItem = nullptr;  // paid in the common currency
    int32_t m_SignInFrames = 0;               // frames before the sign-in, so the SDK's analytics have started
    int32_t m_FightFrames = 10;               // frames between the profile's arrival and the fights
    int32_t frame = 0;
    int32_t step = 0;  // 0 sign in, 1 load the profile, 2 signed in, 3 done
    int32_t readyFrame = 0;
    bool waiting = false;

    void Awake();
    void Update();
    void PlayFights();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::AnalyticsProbe)
