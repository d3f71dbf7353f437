// SdkStartProbe: the probe scene's driver of the SDK start-up: starts the game's services (whose SDK object wakes
// the bootstrap), signs the achievement reporter beside it in once the sign-in behaviour has, and at a fixed frame
// sets an achievement to 40 on the first run on a home and adds 10 to it on the next, logging each answer as an
// "SDK start: ..." line.
// SdkBadgeProbe stands in for the menu's screen on its UI camera object and logs the badge count it is given.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace e2e_scripts {

struct SdkStartProbe : TavixEngine::MonoBehaviour {
    int32_t m_Frame = 0;
    int32_t m_Run = 0;  // 1 on a fresh home

    void Start();
    void Update();
};

struct SdkBadgeProbe : TavixEngine::MonoBehaviour {
    void ShowNotificationBadge(int32_t count);
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::SdkStartProbe)
RAVLEX_DECLARE_CLASS(e2e_scripts::SdkBadgeProbe)
