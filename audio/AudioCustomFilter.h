// AudioCustomFilter: the native side of a script component whose class implements OnAudioFilterRead: one custom
// unit of the audio kit whose read callback hands every block to the script on the mixer thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "scripting/ScriptingTypes.h"

class AudioSource;
class MonoBehaviour;
namespace audiokit
{
enum Result : int;
class DSP;
class System;
struct DSPState;
}

// Not an engine object: owned by its script component and deleted with it (through IAudio).
class AudioCustomFilter
{
public:
    explicit AudioCustomFilter(MonoBehaviour& owner);
    virtual ~AudioCustomFilter();
    AudioCustomFilter(const AudioCustomFilter&) = delete;
    AudioCustomFilter& operator=(const AudioCustomFilter&) = delete;

    // Makes the unit (bypassed) when there is none and the kit runs; takes the current script domain.
    void Init();
    audiokit::DSP* GetOrCreateDSP();
    audiokit::DSP* GetDSP() const { return dsp; }
    // Stops the source that plays the unit as its sound, then releases the unit; the next demand makes a new one.
    void Release();

    MonoBehaviour& GetOwner() const { return *owner; }
    // The source that plays this unit as its own sound (an instance ID, 0: none); set and cleared by that source.
    void SetGeneratorSource(int32_t source) { generatorSource = source; }
    int32_t GetGeneratorSource() const { return generatorSource; }

    // True once after each new unit: the unit is in no chain yet.
    bool TakeNewUnitMark()
    {
        const bool made = newUnit;
        newUnit = false;
        return made;
    }

    // The filter behind a unit, or null for a unit that is no script filter's.
    static AudioCustomFilter* FromDSP(audiokit::DSP* unit);
    // The kit's mixer thread, once per block; always answers success.
    static audiokit::Result ReadCallback(audiokit::DSPState* state, float* inBuffer, float* outBuffer, unsigned int length,
                            int inChannels, int outChannels);

private:
    ScriptingDomainPtr domain = nullptr;  // the domain the mixer thread attaches to
    audiokit::DSP* dsp = nullptr;         // owned; null until made
    MonoBehaviour* owner;                 // set at construction; the owner deletes this filter before it goes
    int32_t generatorSource = 0;
    bool newUnit = false;
    // Set once the mixer thread found no free attachment slot; cleared by the next block that attached, so one
    // warning tells of each run of skipped blocks.
    std::atomic<bool> attachmentRefused{false};
};

// The script float arrays of the script filters, held by GC handles while the kit runs. The block-sized array
// (the kit's DSP buffer length x its output channel count) serves every block of that size; any other size gets a
// new array.
class ScriptSampleBuffers
{
public:
    // Sized from the running kit; made on the main thread.
    explicit ScriptSampleBuffers(audiokit::System& system);
    ~ScriptSampleBuffers();
    ScriptSampleBuffers(const ScriptSampleBuffers&) = delete;
    ScriptSampleBuffers& operator=(const ScriptSampleBuffers&) = delete;

    // A script float array of exactly sampleCount elements; null without the script runtime's float class.
    ScriptingArrayPtr GetFilterBuffer(int32_t sampleCount) const;
    int32_t GetFilterBufferLength() const { return filterLength; }

private:
    ScriptingClassPtr floatClass = nullptr;
    ScriptingGCHandle filterBuffer = 0;
    int32_t filterLength = 0;
};
