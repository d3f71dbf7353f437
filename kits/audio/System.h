// System: the audio kit's mixer: output, channels, channel groups, sounds, the DSP clock and the capture sink.
#pragma once

#include "kits/audio/Channel.h"
#include "kits/audio/Types.h"

namespace audiokit
{
class ChannelGroup;
class DSP;
class Reverb;
class Sound;
struct DSPDescription;

constexpr int kChannelFree = -1; // playSound: any free channel (or the least important busy one)

class System
{
public:
    // Drivers are the host's audio output devices.
    Result getNumDrivers(int* count);
    Result getDriver(int* driver);
    Result setDriver(int driver);
    Result getDriverCaps(int driver, unsigned int* caps, int* controlPanelRate, SpeakerMode* controlPanelSpeakerMode);

    // Before init.
    Result setOutput(OutputType output);
    Result getOutput(OutputType* output);
    Result setSpeakerMode(SpeakerMode mode);
    Result getSpeakerMode(SpeakerMode* mode);
    Result setDSPBufferSize(unsigned int bufferLength, int numBuffers);
    Result getDSPBufferSize(unsigned int* bufferLength, int* numBuffers);
    Result setSoftwareFormat(int sampleRate);
    // The capture output mixes up to this clock at each update.
    Result setCaptureClock(CaptureClock clock, void* userData);
    // The capture output writes every block it mixes to this 16-bit PCM WAV file (null or empty: none) and keeps
    // only the latest frames for reading back.
    Result setCaptureFile(const char* path);
    // false: the capture output keeps no frame, it only paces the mix by its clock (before init).
    Result setCaptureKeepsFrames(bool keeps);

    // maxChannels 1 to 4095; flags 0 or 0x20 (profiling, accepted and ignored); extraDriverData is the platform's
    // record and is not read here.
    Result init(int maxChannels, unsigned int flags, void* extraDriverData);
    Result close();
    // Closes and frees the system; its handle is then gone.
    Result release();
    // With the capture output: returns once the mix has reached the capture clock (in whole DSP buffers).
    Result update();

    Result setStreamBufferSize(unsigned int size, TimeUnit unit);
    Result getStreamBufferSize(unsigned int* size, TimeUnit* unit);
    Result setCallback(SystemCallback callback);
    Result set3DRolloffCallback(RolloffCallback callback);
    Result set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);
    Result get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale);
    Result set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity, const Vector* forward,
                                   const Vector* up);
    Result get3DListenerAttributes(int listener, Vector* position, Vector* velocity, Vector* forward, Vector* up);

    Result getMasterChannelGroup(ChannelGroup** group);
    Result createChannelGroup(const char* name, ChannelGroup** group);
    // name: a UTF-8 path, a UTF-16 path (kModeUnicode), the bytes (kModeOpenMemory, kModeOpenMemoryPoint) or the
    // name handed to the record's open callback.
    Result createSound(const char* name, Mode mode, const CreateSoundExInfo* exInfo, Sound** sound);
    Result playSound(int channelIndex, Sound* sound, bool paused, Channel* channel);
    // Effect units (DSP.h). A built-in type the kit does not make answers kErrInvalidParam.
    Result createDSPByType(int type, DSP** dsp);
    Result createDSP(const DSPDescription* description, DSP** dsp);
    // Plays the unit as the channel's sound: its read callback fills each block from silence. The unit leaves the
    // chain it was in.
    Result playDSP(int channelIndex, DSP* dsp, bool paused, Channel* channel);
    // A 3D reverb, inactive until Reverb::setActive.
    Result createReverb(Reverb** reverb);

    // Frames mixed since init, in two 32-bit words.
    Result getDSPClock(unsigned int* high, unsigned int* low);
    Result getSoftwareFormat(int* sampleRate, SoundFormat* format, int* numOutputChannels, int* maxInputChannels,
                             int* bits);
    Result getChannelsPlaying(int* channels);

    // The capture output's frames (interleaved float, output channels wide) since init or the last clear; with a
    // capture file only the latest can be read.
    Result getCaptureLength(unsigned int* frames);
    Result readCapture(unsigned int firstFrame, float* frames, unsigned int frameCount);
    Result clearCapture();
    // The captured frames as a 16-bit PCM WAV file; refused once the capture file let frames go.
    Result writeCaptureWav(const char* path);
    // The capture file's header brought up to the frames mixed so far, and the file flushed (also done at close).
    Result finishCaptureFile();

protected:
    System() = default;
    ~System() = default;
};

Result System_Create(System** system);
}
