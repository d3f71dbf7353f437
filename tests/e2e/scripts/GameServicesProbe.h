// GameServicesProbe: a test script component that signs in through the social platform, loads friends,
// descriptions and achievements, reports or resets achievements by the run (a stored count of runs), and logs
// every callback with its frame, one "GameServices: ..." line each.
#pragma once

#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/SocialPlatforms.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace e2e_scripts {

struct GameServicesProbe : TavixEngine::MonoBehaviour {
    int32_t m_Frame = 0;
    int32_t m_Run = 0;
    // The achievements that the last load handed over (from the kit's thread); handled by the next Update.
    ravlex::ArrayOf<TavixEngine::SocialPlatforms::SocialAchievement*>* m_Loaded = nullptr;

    // Frame 1: the banner flag on, then sign-in. After sign-in: friends, descriptions, achievements. Once the
    // achievements are in: the first run reports 100 for "ach.first_steps" and 40 for "ach.combo_master", the second
    // resets them, later runs only log.
    void Update();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::GameServicesProbe)
