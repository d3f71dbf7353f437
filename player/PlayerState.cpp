// PlayerState: the player's pause, focus and quit state and its target frame rate (main thread only).
#include "player/PlayerState.h"

#include "core/IAudio.h"
#include "core/ModuleInterfaces.h"
#include "object/BuiltinMessages.h"
#include "object/GameObjectUtility.h"
#include "object/ManagerContext.h"
#include "object/MessageHandler.h"
#include "player/InputManager.h"
#include "player/PlayerBridge.h"
#include "player/PlayerModuleCalls.h"
#include "player/ScreenManager.h"
#include "player/TimeManager.h"
#include "player/iPhoneUtilities.h"
#include "persistence/BuildSettings.h"
#include "persistence/PlayerSettings.h"

namespace
{
int32_t gPlayerPauseState = kPlayerRunning;
int32_t gPlayerTargetFrameRate = -1;
// Latched by the first PlayerSetFocus that finds build settings; gPlayerSendsFocus means nothing
// until this is true.
bool gPlayerFocusDecisionMade = false;
bool gPlayerSendsFocus = false;

// Content built for this version or older was made before scripts received focus messages.
constexpr const char* kPlayerLastVersionWithoutFocus = "2.6.1f3";

bool PlayerStateSettingsLoaded()
{
    return FindBuildSettings() != nullptr;
}

void PlayerStateBroadcast(const MessageIdentifier& message, MessageData data)
{
    BroadcastMessageToActiveGameObjects(message, data);
}
} // namespace

void PlayerSetPause(int32_t state)
{
    // Besides repeats, this drops a request for 1 while in 2: only kPlayerRunning leaves state 2.
    // The other way round, 1 to 2 passes and is broadcast.
    if (state == gPlayerPauseState || (gPlayerPauseState == kPlayerPausedByApplication &&
                                       state == kPlayerPausedWithoutNotification))
        return;
    // Nothing has been stored yet, so a call made too early leaves the state as it was and can be
    // repeated later.
    if (!PlayerStateSettingsLoaded())
        return;

    if (IAudio* audio = GetAudioInterface())
        audio->SetPause(state != kPlayerRunning);
    if (TimeManager* time = TimeManager::Instance())
        time->RequestNominalStep();

    if (state == kPlayerPausedByApplication)
    {
        if (ScreenManager* screen = ScreenManager::Instance())
        {
            screen->SetCursorInsideWindow(false);
            screen->SetCursorLockAllowed(false);
        }
        // Stored before the broadcast below, so a script handler that calls PlayerGetPause already
        // sees the new state.
        gPlayerPauseState = state;
    }
    else if (state == kPlayerPausedWithoutNotification)
    {
        // Audio is paused by now, but the return skips the broadcast: scripts are not told of this
        // state.
        gPlayerPauseState = state;
        return;
    }
    else
    {
        EmptyResumeHook();
        gPlayerPauseState = state;
    }
    // Reached with state 2 (sends true) or 0 (sends false).
    PlayerStateBroadcast(kOnApplicationPauseMessage, MessageData::FromBool(state == kPlayerPausedByApplication));
}

int32_t PlayerGetPause()
{
    return gPlayerPauseState;
}

void PlayerSetFocus(bool focus)
{
    if (!PlayerStateSettingsLoaded())
        return;
    if (!focus)
        EmptyFocusHook(nullptr);
    if (!gPlayerFocusDecisionMade)
    {
        // Strictly newer: content built for "2.6.1f3" itself compares as 0 and gets no focus
        // messages.
        gPlayerSendsFocus = CompareVersionStrings(GetBuildSettings().m_Version, kPlayerLastVersionWithoutFocus) > 0;
        gPlayerFocusDecisionMade = true;
    }
    if (gPlayerSendsFocus)
        PlayerStateBroadcast(kOnApplicationFocusMessage, MessageData::FromBool(focus));
}

bool PlayerQuit(bool force)
{
    // Without player settings the quit succeeds at once: no script is asked and none of the steps
    // below run.
    if (FindPlayerSettings() == nullptr)
        return true;

    InputManager* input = InputManager::Instance();
    // Raised before the broadcast, because lowering it during the message is how a quit is
    // cancelled; the check below reads it back. With force, or without an input manager, a
    // cancellation has no effect.
    if (input != nullptr)
        input->SetQuitRequested(true);
    PlayerStateBroadcast(kOnApplicationQuitMessage, MessageData());
    // A cancelled quit leaves before audio, network, cursor and preloading are touched, so
    // PlayerCleanup can simply set the player running again.
    if (!force && input != nullptr && !input->IsQuitRequested())
        return false;

    const PlayerModuleCalls& calls = GetPlayerModuleCalls();
    if (IAudio* audio = GetAudioInterface())
        audio->StopVideoTextures();
    if (calls.networkManagersOnQuit != nullptr)
        calls.networkManagersOnQuit();
    if (ScreenManager* screen = ScreenManager::Instance())
    {
        screen->SetShowCursor(true);
        screen->SetCursorInsideWindow(false);
        screen->SetLockCursor(false);
        screen->SetCursorLockAllowed(false);
    }
    // PlayerCleanup calls this hook again after a successful quit, so it has to bear a second
    // call.
    if (calls.stopPreloadManager != nullptr)
        calls.stopPreloadManager();
    return true;
}

void PlayerSetTargetFrameRate(int32_t framesPerSecond)
{
    gPlayerTargetFrameRate = framesPerSecond;
    NotifyFramerateChange(framesPerSecond);
}

int32_t PlayerGetTargetFrameRate()
{
    return gPlayerTargetFrameRate;
}

int32_t GetRuntimePlatformID()
{
    return 8;
}

void ResetPlayerState()
{
    // Assigned directly, so neither scripts nor audio hear of it. Clearing the focus decision
    // makes the next PlayerSetFocus compare versions anew.
    gPlayerPauseState = kPlayerRunning;
    gPlayerTargetFrameRate = -1;
    gPlayerFocusDecisionMade = false;
    gPlayerSendsFocus = false;
}
