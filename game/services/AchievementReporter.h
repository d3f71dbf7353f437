// AchievementReporter: the game's bridge to the platform's game service: signs the local player in, keeps the
// player's achievement list, reports progress and scores, opens the platform's screens and resets achievements.
// Every platform call answers through a callback, and each outcome is logged.
#pragma once

#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/SocialPlatforms.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace game {

struct AchievementReporter;

// One per progress report: whether its answer was a success, and the reporter that reloads on one.
struct ProgressReport : ravlex::Object {
    bool succeeded = false;
    AchievementReporter* owner = nullptr;

    void OnReported(bool success);
};

struct AchievementReporter : TavixEngine::MonoBehaviour {
    using Achievement = TavixEngine::SocialPlatforms::SocialAchievement;

    AchievementReporter() = default;
    RAVLEX_STAMP_CONSTRUCTOR(AchievementReporter, TavixEngine::MonoBehaviour)

    // As last loaded; null until loaded, after an empty answer and while a reload after sign-in is pending.
    ravlex::ArrayOf<Achievement*>* achievements = nullptr;

    // The score answers' one callback, made on first use.
    static TavixEngine::SocialPlatforms::BoolCallback* s_scoreCallback;

    void SignIn();
    // The local user's authenticated flag; logs when false.
    static bool IsSignedIn();
    static ravlex::String* GetUserId();
    static ravlex::String* GetUserName();
    static void ShowAchievements();
    static void ShowLeaderboards();
    static void ReportScore(int64_t score);
    void AddProgress(ravlex::String* id, float delta);
    // True when already completed (nothing sent) or when the platform answered success at once.
    bool SetProgress(ravlex::String* id, float percent);
    void ResetAll();
    void LoadAchievements();
    bool IsCompleted(ravlex::String* id);
    Achievement* FindAchievement(ravlex::String* id);

    void OnSignedIn(bool success);
    // A null list is a null-reference error.
    void OnAchievementsLoaded(ravlex::ArrayOf<Achievement*>* loaded);
    void OnResetDone(bool success);
    static void OnScoreReported(bool success);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::ProgressReport)
RAVLEX_DECLARE_CLASS(game::AchievementReporter)
