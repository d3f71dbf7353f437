// AudioKitCalls: the default table forwards every start-up operation to the audio kit.
#include "audio/AudioKitCalls.h"

#include "kits/audio/ChannelGroup.h"
#include "kits/audio/DSP.h"
#include "kits/audio/Memory.h"
#include "kits/audio/System.h"

// Forwards each operation of the start-up table to the audio kit and hands the kit's result code
// back untouched, so error handling stays with the caller. Debug level, memory set-up and system
// creation go to free functions of the kit, as they need no system; CreateSystem then supplies the
// system that later calls work on. AudioManager runs its start-up through this table, taking the
// shared instance from GetKitAudioCalls unless another table was set.
int AudioKitCalls::SetDebugLevel(unsigned int level)
{
    return audiokit::Debug_SetLevel(level);
}

// InitFMOD calls this only while it has no system, and ahead of CreateSystem, so the callbacks are
// in place when the system is made.
int AudioKitCalls::InitializeMemory(audiokit::MemoryAllocCallback alloc, audiokit::MemoryReallocCallback realloc,
                                    audiokit::MemoryFreeCallback free)
{
    // The null pool and zero length give the kit no fixed block, so its memory comes from the
    // three callbacks.
    return audiokit::Memory_Initialize(nullptr, 0, alloc, realloc, free);
}

int AudioKitCalls::CreateSystem(audiokit::System** outSystem)
{
    return audiokit::System_Create(outSystem);
}

int AudioKitCalls::GetNumDrivers(audiokit::System& system, int* outCount)
{
    return system.getNumDrivers(outCount);
}

int AudioKitCalls::SetOutput(audiokit::System& system, audiokit::OutputType output)
{
    return system.setOutput(output);
}

int AudioKitCalls::GetDriver(audiokit::System& system, int* outDriver)
{
    return system.getDriver(outDriver);
}

int AudioKitCalls::GetDriverCaps(audiokit::System& system, int driver, unsigned int* outCaps,
                                 audiokit::SpeakerMode* outControlPanelSpeakerMode)
{
    // The null skips an output that this table does not offer its callers.
    return system.getDriverCaps(driver, outCaps, nullptr, outControlPanelSpeakerMode);
}

int AudioKitCalls::SetSpeakerMode(audiokit::System& system, audiokit::SpeakerMode mode)
{
    return system.setSpeakerMode(mode);
}

// InitFMOD calls this before Init, and only when the project sets a size other than 0.
int AudioKitCalls::SetDSPBufferSize(audiokit::System& system, unsigned int bufferLength, int numBuffers)
{
    return system.setDSPBufferSize(bufferLength, numBuffers);
}

int AudioKitCalls::SetCaptureClock(audiokit::System& system, audiokit::CaptureClock clock, void* userData)
{
    return system.setCaptureClock(clock, userData);
}

int AudioKitCalls::SetCaptureFile(audiokit::System& system, const char* path)
{
    return system.setCaptureFile(path);
}

int AudioKitCalls::SetCaptureKeepsFrames(audiokit::System& system, bool keeps)
{
    return system.setCaptureKeepsFrames(keeps);
}

int AudioKitCalls::Init(audiokit::System& system, int maxChannels, unsigned int flags, void* extraDriverData)
{
    return system.init(maxChannels, flags, extraDriverData);
}

int AudioKitCalls::SetStreamBufferSize(audiokit::System& system, unsigned int size, audiokit::TimeUnit unit)
{
    return system.setStreamBufferSize(size, unit);
}

int AudioKitCalls::SetCallback(audiokit::System& system, audiokit::SystemCallback callback)
{
    return system.setCallback(callback);
}

int AudioKitCalls::Set3DRolloffCallback(audiokit::System& system, audiokit::RolloffCallback callback)
{
    return system.set3DRolloffCallback(callback);
}

int AudioKitCalls::GetMasterChannelGroup(audiokit::System& system, audiokit::ChannelGroup** outGroup)
{
    return system.getMasterChannelGroup(outGroup);
}

int AudioKitCalls::CreateChannelGroup(audiokit::System& system, const char* name, audiokit::ChannelGroup** outGroup)
{
    return system.createChannelGroup(name, outGroup);
}

int AudioKitCalls::AddGroup(audiokit::ChannelGroup& parent, audiokit::ChannelGroup* child)
{
    return parent.addGroup(child);
}

AudioKitCalls& GetKitAudioCalls()
{
    // Built on first use, by one thread even if several arrive together. The class has no fields,
    // so sharing one instance shares no state.
    static AudioKitCalls calls;
    return calls;
}

int AudioKitCalls::CreateDSPByType(audiokit::System& system, int type, audiokit::DSP** outUnit)
{
    return system.createDSPByType(type, outUnit);
}

int AudioKitCalls::SetDSPParameter(audiokit::DSP& unit, int index, float value)
{
    return unit.setParameter(index, value);
}

int AudioKitCalls::SetDSPBypass(audiokit::DSP& unit, bool bypass)
{
    return unit.setBypass(bypass);
}

int AudioKitCalls::CreateReverb(audiokit::System& system, audiokit::Reverb** outReverb)
{
    return system.createReverb(outReverb);
}

int AudioKitCalls::UpdateSystem(audiokit::System& system)
{
    return system.update();
}

const char* AudioKitErrorText(int result)
{
    // The text belongs to the kit, so callers read or copy it and do not free it.
    return audiokit::ErrorString(result);
}
