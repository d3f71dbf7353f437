// GameCenterSignIn: signs the local player in to the platform's game service as its scene starts; once signed in
// it asks for the player's achievements and reports the launch achievement complete. Every step only logs.
#pragma once

#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/SocialPlatforms.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"

namespace game {

struct GameCenterSignIn : TavixEngine::MonoBehaviour {
    using Achievement = TavixEngine::SocialPlatforms::SocialAchievement;

    GameCenterSignIn() = default;
    RAVLEX_STAMP_CONSTRUCTOR(GameCenterSignIn, TavixEngine::MonoBehaviour)

    // The report's callback, made once and kept for the process.
    static TavixEngine::SocialPlatforms::BoolCallback* s_progressCallback;

    void Start();
    void OnAuthenticated(bool success);
    void OnAchievementsLoaded(ravlex::ArrayOf<Achievement*>* loaded);
    static void OnProgressReported(bool success);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::GameCenterSignIn)
