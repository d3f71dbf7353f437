// AudioKitCalls: the audio kit's start-up operations behind one table, so a test can stand in for the host's
// drivers and for the kit's refusals while every other call goes to the kit itself.
#pragma once

#include "kits/audio/Types.h"

namespace audiokit
{
class ChannelGroup;
class DSP;
class Reverb;
class System;
}

// Each operation answers the kit's result code. The default forwards to the kit.
class AudioKitCalls
{
public:
    virtual ~AudioKitCalls() = default;

    virtual int SetDebugLevel(unsigned int level);
    virtual int InitializeMemory(audiokit::MemoryAllocCallback alloc, audiokit::MemoryReallocCallback realloc,
                                 audiokit::MemoryFreeCallback free);
    virtual int CreateSystem(audiokit::System** outSystem);
    virtual int GetNumDrivers(audiokit::System& system, int* outCount);
    virtual int SetOutput(audiokit::System& system, audiokit::OutputType output);
    virtual int GetDriver(audiokit::System& system, int* outDriver);
    virtual int GetDriverCaps(audiokit::System& system, int driver, unsigned int* outCaps,
                              audiokit::SpeakerMode* outControlPanelSpeakerMode);
    virtual int SetSpeakerMode(audiokit::System& system, audiokit::SpeakerMode mode);
    virtual int SetDSPBufferSize(audiokit::System& system, unsigned int bufferLength, int numBuffers);
    // The capture sink's clock, set when the capture output is chosen.
    virtual int SetCaptureClock(audiokit::System& system, audiokit::CaptureClock clock, void* userData);
    // The WAV file the capture sink writes as it mixes, set with its clock.
    virtual int SetCaptureFile(audiokit::System& system, const char* path);
    // Whether the capture sink keeps what it mixes (not when it only paces the mix by the player's clock).
    virtual int SetCaptureKeepsFrames(audiokit::System& system, bool keeps);
    virtual int Init(audiokit::System& system, int maxChannels, unsigned int flags, void* extraDriverData);
    virtual int SetStreamBufferSize(audiokit::System& system, unsigned int size, audiokit::TimeUnit unit);
    virtual int SetCallback(audiokit::System& system, audiokit::SystemCallback callback);
    virtual int Set3DRolloffCallback(audiokit::System& system, audiokit::RolloffCallback callback);
    virtual int GetMasterChannelGroup(audiokit::System& system, audiokit::ChannelGroup** outGroup);
    virtual int CreateChannelGroup(audiokit::System& system, const char* name, audiokit::ChannelGroup** outGroup);
    virtual int AddGroup(audiokit::ChannelGroup& parent, audiokit::ChannelGroup* child);
    // The filters' unit calls.
    virtual int CreateDSPByType(audiokit::System& system, int type, audiokit::DSP** outUnit);
    virtual int SetDSPParameter(audiokit::DSP& unit, int index, float value);
    virtual int SetDSPBypass(audiokit::DSP& unit, bool bypass);
    // The reverb zones' calls.
    virtual int CreateReverb(audiokit::System& system, audiokit::Reverb** outReverb);
    virtual int UpdateSystem(audiokit::System& system);
};

// The calls that reach the kit unchanged.
AudioKitCalls& GetKitAudioCalls();

// The kit's text of a result code ("No errors." for 0, "Unknown error." for a code it does not give).
const char* AudioKitErrorText(int result);
