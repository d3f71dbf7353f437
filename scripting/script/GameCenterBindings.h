// GameCenterBindings: the internal calls of the GameCenter bindings file, shared by the script-side wrappers and
// the iOS layer's registrar. Strings cross as script strings; the layer reads them as UTF-8.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/InternalCall.h"
#include "kits/ravlex/String.h"

#include <cstdint>

// Lists the GameCenter internal calls once, as a macro that applies X to each entry, so the users
// of the list share the same names and signatures. An entry has three parts: the C++ wrapper name,
// the full script-side name with its parameter types, and the C++ function type. The two prefixes
// supply the class part of the script-side name by joining adjacent string literals. The load and
// report calls return void, so a caller cannot read a result from them directly. A change to an
// entry has to keep its script-side signature and its C++ type in step.
#define TAVIX_GAMECENTER_CALLS_PREFIX "TavixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::"
// Both prefixes must stay string literals, not constants, because only literals join at compile
// time: the platform prefix and "Internal_UserName()" make one name with "::" between class and
// method. They are expanded where the list is used, so they must still be defined there. The two
// classes share a method name, Internal_LoadScores, told apart by the prefix in the string and by
// the start of the wrapper name. Leaderboard entries are instance calls: their C++ type starts
// with an extra ravlex::Object* that the script-side signature leaves out, so Loading() takes one
// argument in C++ and the five-parameter Internal_LoadScores takes six.
#define TAVIX_GCLEADERBOARD_CALLS_PREFIX "TavixEngine.SocialPlatforms.GameCenter.GcLeaderboard::"

// The local player, friends, other players, achievements, the banner flag, scores, the screens, and the
// leaderboard wrapper's loads (instance calls, the wrapper first). Answers arrive through the platform's entry
// points, at once or through the layer's callback queue.
#define TAVIX_GAMECENTER_CALLS(X)                                                                                 \
    X(GameCenterPlatform_Internal_Authenticate, TAVIX_GAMECENTER_CALLS_PREFIX "Internal_Authenticate()", void())  \
    X(GameCenterPlatform_Internal_Authenticated, TAVIX_GAMECENTER_CALLS_PREFIX "Internal_Authenticated()", bool()) \
    X(GameCenterPlatform_Internal_UserName, TAVIX_GAMECENTER_CALLS_PREFIX "Internal_UserName()", ravlex::String*()) \
    X(GameCenterPlatform_Internal_UserID, TAVIX_GAMECENTER_CALLS_PREFIX "Internal_UserID()", ravlex::String*())    \
    X(GameCenterPlatform_Internal_Underage, TAVIX_GAMECENTER_CALLS_PREFIX "Internal_Underage()", bool())           \
    X(GameCenterPlatform_Internal_UserImage, TAVIX_GAMECENTER_CALLS_PREFIX "Internal_UserImage()", ravlex::Object*()) \
    X(GameCenterPlatform_Internal_LoadFriends, TAVIX_GAMECENTER_CALLS_PREFIX "Internal_LoadFriends()", void())    \
    X(GameCenterPlatform_Internal_LoadUsers, TAVIX_GAMECENTER_CALLS_PREFIX "Internal_LoadUsers(System.String[])",  \
      void(ravlex::Array*))                                                                                       \
    X(GameCenterPlatform_Internal_LoadAchievementDescriptions,                                                    \
      TAVIX_GAMECENTER_CALLS_PREFIX "Internal_LoadAchievementDescriptions()", void())                             \
    X(GameCenterPlatform_Internal_LoadAchievements, TAVIX_GAMECENTER_CALLS_PREFIX "Internal_LoadAchievements()",  \
      void())                                                                                                     \
    X(GameCenterPlatform_Internal_ReportProgress,                                                                 \
      TAVIX_GAMECENTER_CALLS_PREFIX "Internal_ReportProgress(System.String,System.Double)",                       \
      void(ravlex::String*, double))                                                                              \
    X(GameCenterPlatform_Internal_ResetAllAchievements,                                                           \
      TAVIX_GAMECENTER_CALLS_PREFIX "Internal_ResetAllAchievements()", void())                                    \
    X(GameCenterPlatform_Internal_ShowDefaultAchievementBanner,                                                   \
      TAVIX_GAMECENTER_CALLS_PREFIX "Internal_ShowDefaultAchievementBanner(System.Boolean)", void(bool))        \
    X(GameCenterPlatform_Internal_ReportScore,                                                                    \
      TAVIX_GAMECENTER_CALLS_PREFIX "Internal_ReportScore(System.Int64,System.String)", void(int64_t, ravlex::String*)) \
    X(GameCenterPlatform_Internal_LoadScores, TAVIX_GAMECENTER_CALLS_PREFIX "Internal_LoadScores(System.String)",  \
      void(ravlex::String*))                                                                                      \
    X(GameCenterPlatform_Internal_ShowAchievementsUI, TAVIX_GAMECENTER_CALLS_PREFIX "Internal_ShowAchievementsUI()", \
      void())                                                                                                     \
    X(GameCenterPlatform_Internal_ShowLeaderboardUI, TAVIX_GAMECENTER_CALLS_PREFIX "Internal_ShowLeaderboardUI()", \
      void())                                                                                                     \
    X(GameCenterPlatform_Internal_ShowSpecificLeaderboardUI,                                                      \
      TAVIX_GAMECENTER_CALLS_PREFIX "Internal_ShowSpecificLeaderboardUI(System.String,System.Int32)",             \
      void(ravlex::String*, int32_t))                                                                             \
    X(GcLeaderboard_Internal_LoadScores,                                                                          \
      TAVIX_GCLEADERBOARD_CALLS_PREFIX                                                                            \
      "Internal_LoadScores(System.String,System.Int32,System.Int32,System.Int32,System.Int32)",                   \
      void(ravlex::Object*, ravlex::String*, int32_t, int32_t, int32_t, int32_t))                                 \
    X(GcLeaderboard_Internal_LoadScoresWithUsers,                                                                 \
      TAVIX_GCLEADERBOARD_CALLS_PREFIX "Internal_LoadScoresWithUsers(System.String,System.Int32,System.String[])", \
      void(ravlex::Object*, ravlex::String*, int32_t, ravlex::Array*))                                            \
    X(GcLeaderboard_Loading, TAVIX_GCLEADERBOARD_CALLS_PREFIX "Loading()", bool(ravlex::Object*))                 \
    X(GcLeaderboard_Dispose, TAVIX_GCLEADERBOARD_CALLS_PREFIX "Dispose()", void(ravlex::Object*))
