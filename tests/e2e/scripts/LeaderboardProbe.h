// LeaderboardProbe: a test script component that signs in, reports a score in its first run (a stored count of
// runs), loads the top ten of one board and a friends query of another into two SocialLeaderboard objects, loads
// the platform-level top score, then opens the leaderboard screen for one board and scope; every answer is one
// "Leaderboards: frame N ..." line, and each frame after the screen opened logs a tick.
#pragma once

#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/SocialPlatforms.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace e2e_scripts {

struct LeaderboardProbe : TavixEngine::MonoBehaviour {
    int32_t m_Frame = 0;
    int32_t m_Run = 0;
    int32_t m_ShownAt = 0;   // the frame the screen was opened in; 0 before
    TavixEngine::SocialPlatforms::SocialLeaderboard* m_Top = nullptr;
    TavixEngine::SocialPlatforms::SocialLeaderboard* m_Friends = nullptr;
    // The platform-level load answers on the service's thread; the next Update logs it.
    ravlex::ArrayOf<TavixEngine::SocialPlatforms::SocialScore*>* m_TopScore = nullptr;

    void Update();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::LeaderboardProbe)
