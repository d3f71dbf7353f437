// AudioHooks: what the audio module needs of the player, which sits above it: the time step being run. The
// executable's one registration place sets them before the engine starts.
#pragma once

struct AudioPlayerHooks
{
    // 1 / the step's delta time: the fixed step's inside a fixed update, the frame's otherwise.
    float (*inverseDeltaTime)() = nullptr;
};

void SetAudioPlayerHooks(const AudioPlayerHooks& hooks);

// Through the hooks; 0 (and one report of the missing hook) when the player gave none.
float GetAudioInverseDeltaTime();
