// AudioHooks: the player's clock as the audio module reaches it.
#include "audio/AudioHooks.h"

#include "core/RequiredHook.h"

namespace
{
AudioPlayerHooks gAudioPlayerHooks;
} // namespace

void SetAudioPlayerHooks(const AudioPlayerHooks& hooks)
{
    gAudioPlayerHooks = hooks;
}

float GetAudioInverseDeltaTime()
{
    if (gAudioPlayerHooks.inverseDeltaTime == nullptr)
    {
        ReportUnsetRequiredHook("audio: inverse delta time");
        return 0.0f;
    }
    return gAudioPlayerHooks.inverseDeltaTime();
}
