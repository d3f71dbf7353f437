// Spatial: what a positional (3D) channel's place does to its mix in one block: distance attenuation, cone, pan
// between the channel's 2D pan and its place around listener 0, spread and doppler.
#pragma once

namespace audiokit
{
struct SystemState;
struct Voice;
class Channel;

struct SpatialMix
{
    float gain = 1.0f;        // multiplies the channel's volume
    float pan = 0.0f;         // -1 left to 1 right, in place of the channel's 2D pan
    float pitchScale = 1.0f;  // multiplies the channel's frequency (doppler)
};

// Under the system's lock, on the mixer thread: the channel's handle is what the rolloff callback receives.
SpatialMix Spatialize(SystemState& system, const Voice& voice, const Channel& handle);

// True on the thread that is mixing a block of this system (so it already holds the system's lock).
bool IsMixingOnThisThread(const SystemState* system);
// The mixer thread marks itself while it mixes a block, so channel calls from its callbacks do not lock again.
void SetMixingOnThisThread(const SystemState* system);
}
