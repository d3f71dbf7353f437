// PlayerState: the player's pause, focus and quit state and its target frame rate (main thread only).
#pragma once

#include <cstdint>

// Pause states.
enum PlayerPauseState : int32_t
{
    kPlayerRunning = 0,
    kPlayerPausedWithoutNotification = 1,
    kPlayerPausedByApplication = 2,
};

// 2 is not lowered to 1; a change needs the build settings loaded, and states 0 and 2 tell the scripts
// ("OnApplicationPause").
void PlayerSetPause(int32_t state);
int32_t PlayerGetPause();
// Tells the scripts ("OnApplicationFocus") unless the content was built for "2.6.1f3" or older.
void PlayerSetFocus(bool focus);
// Asks the scripts ("OnApplicationQuit"); false when they cancelled a quit that was not forced.
bool PlayerQuit(bool force);

// The raw value, -1 while unset; setting it tells the shell.
void PlayerSetTargetFrameRate(int32_t framesPerSecond);
int32_t PlayerGetTargetFrameRate();

// The platform number of this player (the iOS player).
int32_t GetRuntimePlatformID();

// Back to the state of a process that has not started the player.
void ResetPlayerState();
