// ChannelGroup: a node of the mix tree under the master group; its volume scales every channel and group below it.
#pragma once

#include "kits/audio/Types.h"

namespace audiokit
{
class DSP;
}

namespace audiokit
{
class ChannelGroup
{
public:
    // Moves the group under this one (out of wherever it was). A group cannot go under itself or its own child.
    Result addGroup(ChannelGroup* group);
    // Adds the unit at the head of the group's chain, after the units added before it, so the group's mix meets
    // the units in the order they were added. A unit in another chain, or played by a channel, moves here.
    Result addDSP(DSP* dsp);
    // The units of the chain in processing order.
    Result getNumDSPs(int* count);
    Result getDSP(int index, DSP** dsp);
    Result setVolume(float volume); // 0 or more
    Result getVolume(float* volume);
    Result getName(char* name, int nameLength);
    // Channels and child groups move to the master group. The master group is released by System::close only.
    Result release();

protected:
    ChannelGroup() = default;
    ~ChannelGroup() = default;
};
}
