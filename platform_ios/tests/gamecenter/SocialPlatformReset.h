// SocialPlatformReset: the script social platform's static state as at start, for tests that each start afresh.
#pragma once

#include "scripting/script/SocialPlatforms.h"

inline void ResetSocialPlatformForTest()
{
    using TavixEngine::SocialPlatforms::SocialPlatformSlot;
    using TavixEngine::SocialPlatforms::GameCenter::GameCenterPlatform;
    GameCenterPlatform::s_AuthenticateCallback = nullptr;
    GameCenterPlatform::s_FriendsCallback = nullptr;
    GameCenterPlatform::s_DescriptionsCallback = nullptr;
    GameCenterPlatform::s_AchievementsCallback = nullptr;
    GameCenterPlatform::s_ProgressCallback = nullptr;
    GameCenterPlatform::s_UsersCallback = nullptr;
    GameCenterPlatform::s_ResetCallback = nullptr;
    GameCenterPlatform::s_ScoreReportCallback = nullptr;
    GameCenterPlatform::s_ScoreLoadCallback = nullptr;
    GameCenterPlatform::s_LeaderboardLoadCallback = nullptr;
    GameCenterPlatform::s_LocalUser = nullptr;
    GameCenterPlatform::StaticConstructor();
    SocialPlatformSlot::s_Platform = nullptr;
}
