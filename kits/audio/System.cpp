// System: set-up, outputs, the mixer thread's life, channel groups, playing, the DSP clock and the capture sink.
#include "kits/audio/System.h"
#include "kits/audio/CaptureOutput.h"
#include "kits/audio/SystemState.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace audiokit
{
namespace
{
// Upper limit for the channel count given to init, which turns down anything outside 1 to 4095
// before it allocates.
constexpr int kMaxChannels = 4095;

// A null vector passes, because the listener setter reads null as "leave this one as it is". NaN
// and infinity are stopped here, before the mixer could carry them into a channel's gain, pan or
// pitch.
bool Finite(const Vector* v)
{
    return !v || (std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z));
}

// Handed to a device output together with the system as its void pointer, so the output can wake
// the mixer without knowing SystemState. It takes no lock; notifying a condition variable does not
// need one.
void WakeMixerThread(void* system)
{
    static_cast<SystemState*>(system)->wakeMixer.notify_all();
}

// Makes a group that is not linked in yet: the caller sets the parent and the list links, or keeps
// it as the master. Returns null when memory runs out. A name too long for the group's array is
// cut to fit, with its terminator kept.
GroupState* NewGroup(SystemState* system, const char* name)
{
    GroupState* group = KitNew<GroupState>(kMemoryNormal);
    if (!group)
        return nullptr;
    group->system = system;
    if (name)
        std::snprintf(group->name, sizeof(group->name), "%s", name);
    return group;
}
}

// The number of output channels mixed for a mode. 0 means the mode is not supported, which
// setSpeakerMode uses as its validity test, so a new mode needs a case here before it can be set.
int SpeakerModeChannels(SpeakerMode mode)
{
    switch (mode)
    {
    case kSpeakerModeMono: return 1;
    case kSpeakerModeStereo: return 2;
    case kSpeakerModeQuad: return 4;
    case kSpeakerModeSurround: return 5;
    case kSpeakerMode5Point1: return 6;
    case kSpeakerMode7Point1: return 8;
    case kSpeakerModeMatrixStereo: return 2;
    default: return 0;
    }
}

// The handle given out is the SystemState itself; the other methods get back to it through
// StateOf. The result is nulled first, so a failed allocation leaves the caller with null and not
// with an old pointer.
Result System_Create(System** system)
{
    if (!system)
        return kErrInvalidParam;
    *system = nullptr;
    SystemState* state = KitNew<SystemState>(kMemoryNormal);
    if (!state)
        return kErrMemory;
    // Balanced by CountSystem(-1) in release.
    CountSystem(1);
    *system = state;
    return kOk;
}

// ---- Drivers and settings --------------------------------------------------------------------------------------

Result System::getNumDrivers(int* count)
{
    if (!count)
        return kErrInvalidParam;
    *count = CountAudioDevices();
    return kOk;
}

Result System::getDriver(int* driver)
{
    SystemState* s = StateOf(this);
    if (!driver)
        return kErrInvalidParam;
    std::lock_guard<std::mutex> lock(s->mutex);
    *driver = s->driver;
    return kOk;
}

// Before init, or with an output that is not a device, the choice is only stored and init uses it
// later. On a running auto-detect system the output is swapped in place, with channels and clock
// carrying on.
Result System::setDriver(int driver)
{
    SystemState* s = StateOf(this);
    // Counted before the lock is taken, so the mixer is not held up meanwhile.
    const int count = CountAudioDevices();
    // Driver 0 is accepted even with no device present: with a count of 0, driver 0 passes and 1
    // fails; with a count of 2, drivers 0 and 1 pass and 2 fails.
    if (driver < 0 || (driver >= count && driver != 0))
        return kErrInvalidParam;
    std::lock_guard<std::mutex> lock(s->mutex);
    s->driver = driver;
    if (!s->initialized || s->outputType != kOutputAutoDetect || count == 0)
        return kOk;
    // A running system moves to the chosen device; the mixer is between blocks while the lock is held.
    Output* device = NewDeviceOutput(driver, WakeMixerThread, s);
    if (!device)
        return kErrMemory;
    // The new device is opened while the old output is still in place, so a failure leaves the
    // system mixing as before. The current DSP clock goes along because the mix continues from
    // there; init leaves it out, since its clock starts at 0.
    const Result opened =
        device->Open(OutputFormat{s->sampleRate, s->outputChannels, s->bufferLength, s->numBuffers, s->dspClock});
    if (opened != kOk)
    {
        DeleteOutput(device);
        return opened;
    }
    // Reached only with a working replacement. The old output may also be the silent one that init
    // fell back to, so this call can bring sound back once a device is available.
    s->output->Close();
    DeleteOutput(s->output);
    s->output = device;
    return kOk;
}

// Each result pointer may be null. The driver number follows the same rule as in setDriver, so
// driver 0 can be asked about on a machine without devices.
Result System::getDriverCaps(int driver, unsigned int* caps, int* controlPanelRate,
                             SpeakerMode* controlPanelSpeakerMode)
{
    const int count = CountAudioDevices();
    if (driver < 0 || (driver >= count && driver != 0))
        return kErrInvalidParam;
    // Every device is driven through the software mixer: no hardware capabilities. The device's own rate and
    // channel layout are its control-panel settings (stereo at 44100 Hz when there is no device).
    int rate = 44100;
    int channels = 2;
    if (count > 0)
        QueryAudioDevice(driver, &rate, &channels);
    if (caps)
        *caps = 0;
    if (controlPanelRate)
        *controlPanelRate = rate;
    // Channel counts without a mode of their own are reported as stereo: 6 gives 5.1, while 2 and
    // 3 both give stereo.
    if (controlPanelSpeakerMode)
        *controlPanelSpeakerMode = channels == 1   ? kSpeakerModeMono
                                   : channels == 4 ? kSpeakerModeQuad
                                   : channels == 5 ? kSpeakerModeSurround
                                   : channels == 6 ? kSpeakerMode5Point1
                                   : channels == 8 ? kSpeakerMode7Point1
                                                   : kSpeakerModeStereo;
    return kOk;
}

// Takes effect at init, which chooses the output object from it, so it is refused once the system
// runs.
Result System::setOutput(OutputType output)
{
    SystemState* s = StateOf(this);
    if (output != kOutputAutoDetect && output != kOutputNoSound && output != kOutputCapture)
        return kErrInvalidParam;
    std::lock_guard<std::mutex> lock(s->mutex);
    if (s->initialized)
        return kErrAlreadyInitialized;
    s->outputType = output;
    return kOk;
}

Result System::getOutput(OutputType* output)
{
    SystemState* s = StateOf(this);
    if (!output)
        return kErrInvalidParam;
    std::lock_guard<std::mutex> lock(s->mutex);
    *output = s->outputType;
    return kOk;
}

// The channel count that follows from the mode sizes the mix buffer and the output format in init,
// so the mode is fixed from then on.
Result System::setSpeakerMode(SpeakerMode mode)
{
    SystemState* s = StateOf(this);
    if (SpeakerModeChannels(mode) == 0)
        return kErrInvalidParam;
    std::lock_guard<std::mutex> lock(s->mutex);
    if (s->initialized)
        return kErrAlreadyInitialized;
    s->speakerMode = mode;
    return kOk;
}

Result System::getSpeakerMode(SpeakerMode* mode)
{
    SystemState* s = StateOf(this);
    if (!mode)
        return kErrInvalidParam;
    std::lock_guard<std::mutex> lock(s->mutex);
    *mode = s->speakerMode;
    return kOk;
}

// Takes 64 to 16384 frames a block and 2 to 16 blocks. init sizes the mix buffer from the block
// length, so neither value may change while the system runs.
Result System::setDSPBufferSize(unsigned int bufferLength, int numBuffers)
{
    SystemState* s = StateOf(this);
    if (bufferLength < 64 || bufferLength > 16384 || numBuffers < 2 || numBuffers > 16)
        return kErrInvalidParam;
    std::lock_guard<std::mutex> lock(s->mutex);
    if (s->initialized)
        return kErrAlreadyInitialized;
    s->bufferLength = bufferLength;
    s->numBuffers = numBuffers;
    return kOk;
}

Result System::getDSPBufferSize(unsigned int* bufferLength, int* numBuffers)
{
    SystemState* s = StateOf(this);
    std::lock_guard<std::mutex> lock(s->mutex);
    if (bufferLength)
        *bufferLength = s->bufferLength;
    if (numBuffers)
        *numBuffers = s->numBuffers;
    return kOk;
}

Result System::setSoftwareFormat(int sampleRate)
{
    SystemState* s = StateOf(this);
    if (sampleRate < 8000 || sampleRate > 192000)
        return kErrInvalidParam;
    std::lock_guard<std::mutex> lock(s->mutex);
    if (s->initialized)
        return kErrAlreadyInitialized;
    s->sampleRate = sampleRate;
    return kOk;
}

// Allowed while the system runs: update copies the function and its user data together under the
// same lock, so it cannot pair an old clock with new data. Null is refused because a capture
// output advances only by this clock.
Result System::setCaptureClock(CaptureClock clock, void* userData)
{
    SystemState* s = StateOf(this);
    if (!clock)
        return kErrInvalidParam;
    std::lock_guard<std::mutex> lock(s->mutex);
    s->captureClock = clock;
    s->captureClockUserData = userData;
    return kOk;
}

// Stores the path for init to hand to the capture output. Null or an empty path clears the earlier
// choice, and init then passes null.
Result System::setCaptureFile(const char* path)
{
    SystemState* s = StateOf(this);
    std::lock_guard<std::mutex> lock(s->mutex);
    if (s->initialized)
        return kErrAlreadyInitialized;
    s->captureFile.clear();
    if (path == nullptr || *path == '\0')
        return kOk;
    // The copy is the one step here that can throw; the exception becomes a result code so that
    // none leaves the kit.
    try
    {
        // The extra byte copies the terminator, because init passes the stored data on as a C
        // string.
        s->captureFile.assign(path, path + std::strlen(path) + 1);
    }
    catch (const std::bad_alloc&)
    {
        return kErrMemory;
    }
    return kOk;
}

Result System::setCaptureKeepsFrames(bool keeps)
{
    SystemState* s = StateOf(this);
    std::lock_guard<std::mutex> lock(s->mutex);
    if (s->initialized)
        return kErrAlreadyInitialized;
    s->captureKeepsFrames = keeps;
    return kOk;
}

// ---- Life ----------------------------------------------------------------------------------------------------

Result System::init(int maxChannels, unsigned int flags, void*)
{
    SystemState* s = StateOf(this);
    // Flags may be 0 or 0x20; another bit set fails the call. The last argument is ignored.
    if (maxChannels < 1 || maxChannels > kMaxChannels || (flags & ~0x20u) != 0)
        return kErrInvalidParam;
    // The output type is copied out under the lock so that the devices can be counted without
    // holding it.
    OutputType type;
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        if (s->initialized)
            return kErrAlreadyInitialized;
        // Without a clock, update could not drive the capture forward, so the missing clock is
        // reported here and not at the first update.
        if (s->outputType == kOutputCapture && !s->captureClock)
            return kErrInvalidParam;
        type = s->outputType;
    }
    const int deviceCount = type == kOutputAutoDetect ? CountAudioDevices() : 0;

    std::lock_guard<std::mutex> lock(s->mutex);
    s->outputChannels = SpeakerModeChannels(s->speakerMode);
    OutputFormat format{s->sampleRate, s->outputChannels, s->bufferLength, s->numBuffers};
    Output* output = nullptr;
    if (type == kOutputCapture)
    {
        // The capture is also the output: s->capture and s->output point to the same object, and
        // only the output pointer is used to delete it. That is why the failure paths below delete
        // the output and merely null the capture.
        s->capture = KitNew<CaptureOutput>(kMemoryNormal);
        // A capture that cannot take its file is dropped, which leaves output null and ends init
        // at the check below.
        if (s->capture && s->capture->SetFile(s->captureFile.empty() ? nullptr : s->captureFile.data()) != kOk)
        {
            KitDelete(s->capture, kMemoryNormal);
            s->capture = nullptr;
        }
        if (s->capture)
            s->capture->SetKeepsFrames(s->captureKeepsFrames);
        output = s->capture;
    }
    else if (type == kOutputAutoDetect && deviceCount > 0)
        output = NewDeviceOutput(s->driver, WakeMixerThread, s);
    else
        output = NewNoSoundOutput();
    if (!output)
    {
        s->capture = nullptr;
        return kErrMemory;
    }
    Result opened = output->Open(format);
    // Only auto-detect falls back to silence. A capture that does not open fails init, since its
    // caller wants the frames themselves. The output type stays auto-detect after a fallback,
    // which lets setDriver try a device later.
    if (opened != kOk && type == kOutputAutoDetect)
    {
        // A device that will not open leaves the game silent, not stopped.
        if (DebugLevel() > 0)
            std::fprintf(stderr, "audiokit: the audio device did not open; mixing without sound\n");
        DeleteOutput(output);
        output = NewNoSoundOutput();
        opened = output ? output->Open(format) : kErrMemory;
    }
    if (opened != kOk)
    {
        DeleteOutput(output);
        s->capture = nullptr;
        return opened;
    }
    s->output = output;

    // Raw memory: no Voice exists in it until the loop below constructs them. The failure branch
    // can therefore free the block without running destructors.
    s->voices = static_cast<Voice*>(KitAlloc(sizeof(Voice) * size_t(maxChannels), kMemoryNormal));
    s->master = NewGroup(s, "master");
    // One block of samples for all output channels: 1024 frames in 5.1 need 1024 x 6 = 6144
    // samples.
    const bool buffer = s->mixBuffer.Allocate(size_t(s->bufferLength) * size_t(s->outputChannels), kMemoryDspBuffer);
    // The three allocations are tested together so that one branch can undo whatever part
    // succeeded and put the pointers back to null, ready for another init.
    if (!s->voices || !s->master || !buffer)
    {
        KitFree(s->voices, kMemoryNormal);
        s->voices = nullptr;
        KitDelete(s->master, kMemoryNormal);
        s->master = nullptr;
        s->output->Close();
        DeleteOutput(s->output);
        s->output = nullptr;
        s->capture = nullptr;
        return kErrMemory;
    }
    // Constructs the voices in place; CloseLocked runs the matching destructors by hand. Each gets
    // a generation, the number that Find compares with the one in a Channel handle.
    for (int i = 0; i < maxChannels; ++i)
    {
        new (&s->voices[i]) Voice();
        s->voices[i].generation = s->NextGeneration();
    }
    s->voiceCount = maxChannels;
    s->dspClock = 0;
    s->stopMixer = false;
    // Started last, when everything the mixer reads is in place. mixerRunning is set only on
    // success, so that close joins only a thread that exists.
    if (pthread_create(&s->mixerThread, nullptr, RunMixer, s) != 0)
    {
        // From here the system is complete except for its thread, so the normal teardown can undo
        // it; CloseLocked sets the flag back to false.
        s->initialized = true;
        s->CloseLocked();
        return kErrOutputInit;
    }
    s->mixerRunning = true;
    s->initialized = true;
    return kOk;
}

// Takes down what init and later calls built, with the mutex held by the caller. Settings such as
// the sample rate, speaker mode and output type stay, so init can be called again. DSP units and
// reverbs also stay; release deletes those.
void SystemState::CloseLocked()
{
    // The mixer thread must be gone before what it reads goes; the caller holds no lock while joining (see close).
    for (int i = 0; i < voiceCount; ++i)
        StopVoice(voices[i]);
    // Order matters: voices point at sounds and groups, so they were stopped first. Releasing a
    // group walks the voices and moves its members to the master, so the voice array and the
    // master must outlive this and the next loop.
    while (sounds)
        ReleaseSoundLocked(sounds);
    while (groups)
        ReleaseGroupLocked(groups);
    // Units in the master's chain are unlinked, not deleted, because they belong to the system's
    // unit list and would otherwise keep links into a deleted group.
    while (master && master->chain)
        UnlinkFromGroup(*master->chain);
    KitDelete(master, kMemoryNormal);
    master = nullptr;
    // The voices were made with placement new in raw memory, so their destructors must run before
    // KitFree returns the block.
    for (int i = 0; i < voiceCount; ++i)
        voices[i].~Voice();
    KitFree(voices, kMemoryNormal);
    voices = nullptr;
    voiceCount = 0;
    if (output)
    {
        output->Close();
        DeleteOutput(output);
    }
    // Both pointers named the same object, so both are cleared after the single delete. A null
    // capture is what the capture methods test for.
    output = nullptr;
    capture = nullptr;
    mixBuffer.Reset();
    voiceBuffer.Reset();
    unitScratch.Reset();
    reverbSend.Reset();
    reverbBlock.Reset();
    dspClock = 0;
    initialized = false;
}

// Runs in three steps: ask the mixer to stop under the lock, join it without the lock, then lock
// again and tear down. Closing a system that was not initialized succeeds and does nothing. It
// must not be called from a mixer callback, whose thread already holds the mutex and would have to
// join itself.
Result System::close()
{
    SystemState* s = StateOf(this);
    bool join = false;
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        if (!s->initialized)
            return kOk;
        // Set under the mutex so that a mixer about to wait cannot miss both the flag and the
        // notification that follows.
        s->stopMixer = true;
        join = s->mixerRunning;
    }
    s->wakeMixer.notify_all();
    // Joined with the mutex free: the mixer needs it to finish its block, so holding it here would
    // leave both threads waiting for each other.
    if (join)
        pthread_join(s->mixerThread, nullptr);
    std::lock_guard<std::mutex> lock(s->mutex);
    s->mixerRunning = false;
    s->CloseLocked();
    return kOk;
}

// Closes, then deletes what survives a close, then the state itself. The handle is dead
// afterwards. The mutex goes with the state, so no other thread may still be inside a call on this
// system.
Result System::release()
{
    SystemState* s = StateOf(this);
    close();
    while (s->reverbs)
    {
        // The list head moves on before the reverb is deleted, since the next pointer lives in the
        // deleted object. A reverb's unit is deleted with it. The unit loop below works the same
        // way.
        ReverbState* reverb = s->reverbs;
        s->reverbs = reverb->next;
        DeleteUnit(reverb->unit);
        KitDelete(reverb, kMemoryNormal);
    }
    while (s->units)
    {
        DspUnit* unit = s->units;
        s->units = unit->next;
        DeleteUnit(unit);
    }
    KitDelete(s, kMemoryNormal);
    CountSystem(-1);
    return kOk;
}

// With a capture output, this asks the clock for the time and blocks until the mixer has reached
// it. Otherwise it only looks for device changes. The clock and the callback are copied under the
// lock and called without it, so they can call the system's methods without blocking on its mutex.
Result System::update()
{
    SystemState* s = StateOf(this);
    CaptureClock clock = nullptr;
    void* clockUserData = nullptr;
    SystemCallback callback = nullptr;
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        if (!s->initialized)
            return kErrUninitialized;
        // The clock is taken only for a capture output; one set on a system with another output is
        // left unused.
        if (s->capture)
        {
            clock = s->captureClock;
            clockUserData = s->captureClockUserData;
        }
        callback = s->callback;
    }
    if (clock)
    {
        const double seconds = clock(clockUserData);
        if (!std::isfinite(seconds) || seconds < 0.0)
            return kErrInvalidParam;
        std::unique_lock<std::mutex> lock(s->mutex);
        // Tested again because the lock was free while the clock ran, and a close in that time
        // removes the capture.
        if (!s->capture)
            return kErrUninitialized;
        // A clock that stands on a frame boundary reaches that frame, whatever the rounding of its seconds.
        const double target = std::ceil(seconds * double(s->sampleRate) - 1e-6);
        // At 48000 Hz, 0.5 s gives ceil(23999.999999) = 24000, and 0.02001 s gives ceil(960.48) =
        // 961, so a started frame is included. At 0 s the ceiling is not above zero, so the target
        // is frame 0.
        const uint64_t reach = s->capture->AdvanceTo(target > 0.0 ? uint64_t(target) : 0);
        s->wakeMixer.notify_all();
        // Waiting releases the mutex so that the mixer can run. On a normal return the DSP clock
        // has reached the frame that AdvanceTo answered, so the caller can read the capture up to
        // there. The other two conditions keep a closing system from waiting for frames that will
        // not come.
        s->blockMixed.wait(lock, [&] { return s->dspClock >= reach || s->stopMixer || !s->capture; });
        return kOk;
    }
    if (callback && s->outputType == kOutputAutoDetect)
    {
        // The device list is asked at most once a second; a change is reported once.
        const auto now = std::chrono::steady_clock::now();
        {
            std::lock_guard<std::mutex> lock(s->mutex);
            // The time is compared and moved on under one lock, so of two threads calling update
            // together only one goes on to count the devices.
            if (now < s->nextDeviceCheck)
                return kOk;
            s->nextDeviceCheck = now + std::chrono::seconds(1);
        }
        const int count = CountAudioDevices();
        int known;
        {
            std::lock_guard<std::mutex> lock(s->mutex);
            known = s->knownDriverCount;
            s->knownDriverCount = count;
        }
        // A negative known count means there is nothing to compare with, so that check only
        // records the count. Later, 2 becoming 3 calls back once, and the next check sees 3 and 3
        // and stays quiet. Swapping one device for another keeps the count and is not reported.
        // The callback runs on the thread that called update.
        if (known >= 0 && known != count)
            callback(this, kSystemCallbackDeviceListChanged, nullptr, nullptr);
    }
    return kOk;
}

// Raw bytes are the one unit accepted, from 1024 up to 16777216 (2 to the power 24). playSound
// passes the size on when it opens a compressed sound; this call does not touch sources that are
// already open.
Result System::setStreamBufferSize(unsigned int size, TimeUnit unit)
{
    SystemState* s = StateOf(this);
    if (size < 1024 || size > (1u << 24) || unit != kTimeUnitRawBytes)
        return kErrInvalidParam;
    std::lock_guard<std::mutex> lock(s->mutex);
    s->streamBufferSize = size;
    s->streamBufferUnit = unit;
    return kOk;
}

Result System::getStreamBufferSize(unsigned int* size, TimeUnit* unit)
{
    SystemState* s = StateOf(this);
    std::lock_guard<std::mutex> lock(s->mutex);
    if (size)
        *size = s->streamBufferSize;
    if (unit)
        *unit = s->streamBufferUnit;
    return kOk;
}

// Null removes the callback, and update then stops looking for device changes.
Result System::setCallback(SystemCallback callback)
{
    SystemState* s = StateOf(this);
    std::lock_guard<std::mutex> lock(s->mutex);
    s->callback = callback;
    return kOk;
}

// Used by Spatialize for channels in custom-rolloff mode; null sends them back to the inverse
// rolloff. The function is called on the mixer thread with the system's lock held, so it should be
// quick and must not call System methods that take that lock.
Result System::set3DRolloffCallback(RolloffCallback callback)
{
    SystemState* s = StateOf(this);
    std::lock_guard<std::mutex> lock(s->mutex);
    s->rolloff = callback;
    return kOk;
}

Result System::set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale)
{
    SystemState* s = StateOf(this);
    // The negated comparisons also catch NaN, for which every comparison is false. The distance
    // factor must be above zero because Spatialize scales the speed of sound by it and divides by
    // a value derived from that. The other two may be 0: no doppler, and an inverse rolloff that
    // keeps gain at 1.
    if (!(dopplerScale >= 0.0f) || !(distanceFactor > 0.0f) || !(rolloffScale >= 0.0f) || !std::isfinite(dopplerScale) ||
        !std::isfinite(distanceFactor) || !std::isfinite(rolloffScale))
        return kErrInvalidParam;
    std::lock_guard<std::mutex> lock(s->mutex);
    s->dopplerScale = dopplerScale;
    s->distanceFactor = distanceFactor;
    s->rolloffScale = rolloffScale;
    return kOk;
}

Result System::get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale)
{
    SystemState* s = StateOf(this);
    std::lock_guard<std::mutex> lock(s->mutex);
    if (dopplerScale)
        *dopplerScale = s->dopplerScale;
    if (distanceFactor)
        *distanceFactor = s->distanceFactor;
    if (rolloffScale)
        *rolloffScale = s->rolloffScale;
    return kOk;
}

Result System::set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity,
                                       const Vector* forward, const Vector* up)
{
    SystemState* s = StateOf(this);
    // Listener 0 is the only one. All four vectors are checked before the first is stored, so a
    // refused call changes nothing. Forward and up may have any length, as Spatialize normalizes
    // them.
    if (listener != 0 || !Finite(position) || !Finite(velocity) || !Finite(forward) || !Finite(up))
        return kErrInvalidParam;
    std::lock_guard<std::mutex> lock(s->mutex);
    if (position)
        s->listenerPosition = *position;
    if (velocity)
        s->listenerVelocity = *velocity;
    if (forward)
        s->listenerForward = *forward;
    if (up)
        s->listenerUp = *up;
    return kOk;
}

Result System::get3DListenerAttributes(int listener, Vector* position, Vector* velocity, Vector* forward, Vector* up)
{
    SystemState* s = StateOf(this);
    if (listener != 0)
        return kErrInvalidParam;
    std::lock_guard<std::mutex> lock(s->mutex);
    if (position)
        *position = s->listenerPosition;
    if (velocity)
        *velocity = s->listenerVelocity;
    if (forward)
        *forward = s->listenerForward;
    if (up)
        *up = s->listenerUp;
    return kOk;
}

// ---- Groups --------------------------------------------------------------------------------------------------

Result System::getMasterChannelGroup(ChannelGroup** group)
{
    SystemState* s = StateOf(this);
    if (!group)
        return kErrInvalidParam;
    // The master exists only between init and close; outside that the caller gets null together
    // with the error.
    std::lock_guard<std::mutex> lock(s->mutex);
    *group = s->master;
    return s->master ? kOk : kErrUninitialized;
}

Result System::createChannelGroup(const char* name, ChannelGroup** group)
{
    SystemState* s = StateOf(this);
    if (!group)
        return kErrInvalidParam;
    *group = nullptr;
    std::lock_guard<std::mutex> lock(s->mutex);
    if (!s->initialized)
        return kErrUninitialized;
    GroupState* created = NewGroup(s, name);
    if (!created)
        return kErrMemory;
    // New groups hang under the master and enter at the head of the list. The links go both ways
    // so that ReleaseGroupLocked can take a group out without searching for its neighbours.
    created->parent = s->master;
    created->next = s->groups;
    if (s->groups)
        s->groups->previous = created;
    s->groups = created;
    *group = created;
    return kOk;
}

// The master is not in the groups list, so it is tested apart. Before init the master is null, and
// the null test keeps a null group from counting as owned. The pointer is only compared, not read.
bool SystemState::OwnsGroup(const GroupState* group) const
{
    if (group == master)
        return group != nullptr;
    for (const GroupState* g = groups; g; g = g->next)
        if (g == group)
            return true;
    return false;
}

// The caller holds the mutex and passes a group from the groups list, not the master, which takes
// over what the group held.
void SystemState::ReleaseGroupLocked(GroupState* group)
{
    // Its units stay alive, out of any chain.
    while (group->chain)
        UnlinkFromGroup(*group->chain);
    // Child groups move to the master, not to the released group's own parent, and channels do the
    // same below. Without both loops they would point at deleted memory.
    for (GroupState* g = groups; g; g = g->next)
        if (g->parent == group)
            g->parent = master;
    for (int i = 0; i < voiceCount; ++i)
        if (voices[i].group == group)
            voices[i].group = master;
    // No previous group means this one is the list head, so the head itself moves on.
    if (group->previous)
        group->previous->next = group->next;
    else
        groups = group->next;
    if (group->next)
        group->next->previous = group->previous;
    KitDelete(group, kMemoryNormal);
}

// ---- Playing -------------------------------------------------------------------------------------------------

Voice* SystemState::Find(const Channel& channel)
{
    // A closed system has a voice count of 0, so handles from before the close find nothing.
    if (channel.m_System != this || int64_t(channel.m_Index) >= int64_t(voiceCount))
        return nullptr;
    Voice& voice = voices[channel.m_Index];
    // The index alone is not enough, since voices are reused: the generation must match too, or an
    // old handle would control whatever sound plays there now.
    return voice.active && voice.generation == channel.m_Generation ? &voice : nullptr;
}

// Chooses a voice but does not stop it; playSound does that once the new sound is ready. Returns
// -1 with *error set when nothing fits, and leaves *error alone otherwise.
int SystemState::PickVoice(int channelIndex, int priority, Result* error)
{
    int index = -1;
    if (channelIndex == kChannelFree)
    {
        for (int i = 0; i < voiceCount && index < 0; ++i)
            if (!voices[i].active)
                index = i;
        if (index < 0)
        {
            // The least important channel (highest priority number, then the oldest) gives way, unless it is more
            // important than the new sound.
            for (int i = 0; i < voiceCount; ++i)
            {
                // With a new sound of priority 128 and voices at 10, 200 (order 7) and 200 (order
                // 5), the last is chosen: highest number, then started earlier. If all voices were
                // at 10, then 10 < 128 and the play fails. Equal priority gives way, so a full set
                // of 128s loses its oldest.
                const Voice& v = voices[i];
                if (index < 0 || v.priority > voices[index].priority ||
                    (v.priority == voices[index].priority && v.playOrder < voices[index].playOrder))
                    index = i;
            }
            if (index >= 0 && voices[index].priority < priority)
            {
                *error = kErrChannelAlloc;
                return -1;
            }
        }
    }
    else if (channelIndex >= 0 && channelIndex < voiceCount)
        index = channelIndex;
    // Reached with -1 when an explicit index is out of range. An index within range is taken even
    // if its voice is busy, whatever the priorities.
    if (index < 0)
        *error = kErrInvalidParam;
    return index;
}

// Picks a voice, prepares the decoder, and only then stops what the voice was playing, so a
// compressed sound that fails to open does not silence the channel. The handle is reset first, so
// a failed call does not leave an old one behind.
Result System::playSound(int channelIndex, Sound* sound, bool paused, Channel* channel)
{
    SystemState* s = StateOf(this);
    if (!sound || !channel)
        return kErrInvalidParam;
    *channel = Channel();
    SoundState* played = StateOf(sound);
    std::lock_guard<std::mutex> lock(s->mutex);
    if (!s->initialized)
        return kErrUninitialized;
    // Checked before the sound's fields are used, so a sound that is not this system's own is
    // turned away.
    if (!s->OwnsSound(played))
        return kErrInvalidParam;
    Result picked = kOk;
    const int index = s->PickVoice(channelIndex, played->defaultPriority, &picked);
    if (index < 0)
        return picked;

    DecodeState* decode = nullptr;
    bool ownsDecode = false;
    if (played->kind == SoundState::Kind::Compressed)
    {
        // Each play of a compressed sound gets its own decoder, so several channels can play the
        // same bytes at different positions.
        decode = KitNew<DecodeState>(kMemoryStreamDecode);
        if (!decode)
            return kErrMemory;
        MemoryFile file{played->encoded, played->encodedSize};
        StreamFormat format;
        Result opened = decode->source.Open(MemoryFileCallbacks(), reinterpret_cast<const char*>(&file), 0, 0, 0,
                                            s->streamBufferSize, true);
        // Each step runs only while the earlier ones succeeded, so the first error is kept and one
        // cleanup below serves them all.
        if (opened == kOk)
            opened = OpenDecoder(decode->source, played->decoderType, played->raw ? &played->rawFormat : nullptr,
                                 &decode->decoder, format);
        decode->channels = played->format.channels;
        decode->windowFrames = kDefaultWindowFrames;
        // The decode window is sized from the sound's channel count, so a decoder that answers
        // another count is refused before it can fill that window.
        if (opened == kOk && format.channels != played->format.channels)
            opened = kErrFormat;
        if (opened == kOk &&
            !decode->window.Allocate(size_t(decode->windowFrames) * size_t(decode->channels), kMemoryStreamDecode))
            opened = kErrMemory;
        if (opened != kOk)
        {
            KitDelete(decode, kMemoryStreamDecode);
            return opened;
        }
        // Marks the decoder as the voice's own. For a stream the flag stays false, because its
        // decoder belongs to the sound and is used again by the next play.
        ownsDecode = true;
    }
    else if (played->kind == SoundState::Kind::Stream)
    {
        // A stream feeds one channel: a new play takes it from the channel it fed.
        if (Voice* previous = s->Find(played->streamChannel))
            s->StopVoice(*previous);
        // The decoder is shared between plays, so its window is reset only after the channel that
        // was reading from it has been stopped.
        decode = played->stream;
        decode->ResetWindow();
    }

    Voice& voice = s->voices[index];
    // Must come before the fields are filled in, or stopping the old sound would act on the new
    // one's state.
    s->StopVoice(voice);
    voice.active = true;
    voice.sound = played;
    // Starts in the master group, whatever group the voice's last sound was in.
    voice.group = s->master;
    voice.volume = played->defaultVolume;
    voice.frequency = played->defaultFrequency;
    voice.pan = played->defaultPan;
    voice.priority = played->defaultPriority;
    voice.mode = played->mode;
    voice.paused = paused;
    // Counts up with each play, so a smaller number means an older channel; PickVoice uses it to
    // break ties.
    voice.playOrder = ++s->playCounter;
    voice.decode = decode;
    voice.ownsDecode = ownsDecode;
    *channel = s->HandleOf(index);
    // Remembered so that the next play of this stream can find and stop the channel it feeds now.
    if (played->kind == SoundState::Kind::Stream)
        played->streamChannel = *channel;
    return kOk;
}

// Splits the 64-bit frame count into two halves, read under one lock so that they belong together:
// 4294967301 gives high 1 and low 5.
Result System::getDSPClock(unsigned int* high, unsigned int* low)
{
    SystemState* s = StateOf(this);
    if (!high || !low)
        return kErrInvalidParam;
    std::lock_guard<std::mutex> lock(s->mutex);
    *high = unsigned(s->dspClock >> 32);
    *low = unsigned(s->dspClock & 0xFFFFFFFFu);
    return kOk;
}

Result System::getSoftwareFormat(int* sampleRate, SoundFormat* format, int* numOutputChannels, int* maxInputChannels,
                                 int* bits)
{
    SystemState* s = StateOf(this);
    std::lock_guard<std::mutex> lock(s->mutex);
    if (sampleRate)
        *sampleRate = s->sampleRate;
    if (format)
        *format = kSoundFormatPcmFloat;
    // Worked out from the speaker mode and not from the running output, so the answer is right
    // before init as well.
    if (numOutputChannels)
        *numOutputChannels = SpeakerModeChannels(s->speakerMode);
    if (maxInputChannels)
        *maxInputChannels = kMaxSoundChannels;
    if (bits)
        *bits = 32;
    return kOk;
}

Result System::getChannelsPlaying(int* channels)
{
    SystemState* s = StateOf(this);
    if (!channels)
        return kErrInvalidParam;
    std::lock_guard<std::mutex> lock(s->mutex);
    // Paused channels are counted too, because a voice stays active while it is paused.
    int count = 0;
    for (int i = 0; i < s->voiceCount; ++i)
        count += s->voices[i].active ? 1 : 0;
    *channels = count;
    return kOk;
}

// ---- Capture -------------------------------------------------------------------------------------------------

Result System::getCaptureLength(unsigned int* frames)
{
    SystemState* s = StateOf(this);
    if (!frames)
        return kErrInvalidParam;
    std::lock_guard<std::mutex> lock(s->mutex);
    // A capture exists only while the system is initialized with the capture output, and closing
    // deletes it, so the frames must be read or written out before close.
    if (!s->capture)
        return kErrUninitialized;
    *frames = unsigned(std::min<uint64_t>(s->capture->FrameCount(), 0xFFFFFFFFu));
    return kOk;
}

Result System::readCapture(unsigned int firstFrame, float* frames, unsigned int frameCount)
{
    SystemState* s = StateOf(this);
    // A null buffer is accepted when no frames are asked for.
    if (!frames && frameCount)
        return kErrInvalidParam;
    std::lock_guard<std::mutex> lock(s->mutex);
    if (!s->capture)
        return kErrUninitialized;
    return s->capture->Read(firstFrame, frames, frameCount);
}

Result System::clearCapture()
{
    SystemState* s = StateOf(this);
    std::lock_guard<std::mutex> lock(s->mutex);
    if (!s->capture)
        return kErrUninitialized;
    s->capture->Clear();
    return kOk;
}

Result System::writeCaptureWav(const char* path)
{
    SystemState* s = StateOf(this);
    if (!path)
        return kErrInvalidParam;
    // The lock is held for the whole write, so the mixer adds no frames while the file is being
    // made.
    std::lock_guard<std::mutex> lock(s->mutex);
    if (!s->capture)
        return kErrUninitialized;
    return s->capture->WriteWav(path);
}

Result System::finishCaptureFile()
{
    SystemState* s = StateOf(this);
    std::lock_guard<std::mutex> lock(s->mutex);
    if (!s->capture)
        return kErrUninitialized;
    return s->capture->FinishFile();
}
}
