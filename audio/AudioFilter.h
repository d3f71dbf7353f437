// AudioFilter: the components that put one built-in effect unit of the audio kit into a signal path: low-pass,
// high-pass, echo, distortion, chorus and reverb. The filter owns its unit, makes it on demand, bypasses it while the
// component is disabled and pushes its stored fields into the unit's parameters. A source chains the filters of its
// game object (AudioSource::AttachFilters); the listener puts its own into "FX_IgnoreVol".
#pragma once

#include <cstdint>
#include <vector>

#include "core/AnimationCurve.h"
#include "object/Behaviour.h"
#include "serialize/SerializeObject.h"

class GameObject;
namespace audiokit
{
class DSP;
}

class AudioFilter : public Behaviour
{
    using Super = Behaviour;

public:
    static constexpr int32_t kClassID = ClassIDs::AudioFilter;
    static constexpr int32_t kNoUnit = 65536;

    AudioFilter(MemoryLabel label, ObjectCreationMode mode, int32_t unitType = kNoUnit);
    // Releases the unit.
    ~AudioFilter() override;
    int32_t GetClassID() const override { return ClassIDs::AudioFilter; }

    // The Behaviour part, then Update.
    void OnAfterLoad(int32_t mode) override;
    // Pushes the fields into the unit; not called every frame.
    void Update() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // The unit, made first when missing; null when the kit gives none.
    audiokit::DSP* GetOrCreateDSP();
    audiokit::DSP* GetDSP() const { return dsp; }
    void ReleaseDSP();
    int32_t GetUnitType() const { return unitType; }

    static void RegisterClass();

protected:
    // The class's parameters through setParameter, in parameter-index order.
    virtual void SendParameters(audiokit::DSP& unit) = 0;

private:
    void CreateDSP();

    int32_t unitType;
    audiokit::DSP* dsp = nullptr;
};

class AudioLowPassFilter final : public AudioFilter
{
    using Super = AudioFilter;

public:
    static constexpr int32_t kClassID = ClassIDs::AudioLowPassFilter;
    AudioLowPassFilter(MemoryLabel label, ObjectCreationMode mode);
    int32_t GetClassID() const override { return ClassIDs::AudioLowPassFilter; }
    // Version 3: the Behaviour part, m_CutoffFrequency, m_LowpassResonanceQ, lowpassLevelCustomCurve.
    DECLARE_OBJECT_SERIALIZE()
    void CheckConsistency() override;
    void Reset() override;
    static void RegisterClass();

    AnimationCurve& GetCustomCurve() { return lowpassLevelCustomCurve; }
    float GetCutoffFrequency() const { return m_CutoffFrequency; }
    void SetCutoffFrequency(float cutoff) { m_CutoffFrequency = cutoff; }
    float GetResonanceQ() const { return m_LowpassResonanceQ; }
    void SetResonanceQ(float q) { m_LowpassResonanceQ = q; }
    // A distance curve of two keys or more sets the cutoff from the source's distance ratio and pushes it.
    void ApplyDistanceRatio(float ratio);

protected:
    void SendParameters(audiokit::DSP& unit) override;

private:
    float m_CutoffFrequency = 5000.0f;
    float m_LowpassResonanceQ = 1.0f;
    AnimationCurve lowpassLevelCustomCurve;
};

class AudioHighPassFilter final : public AudioFilter
{
    using Super = AudioFilter;

public:
    static constexpr int32_t kClassID = ClassIDs::AudioHighPassFilter;
    AudioHighPassFilter(MemoryLabel label, ObjectCreationMode mode);
    int32_t GetClassID() const override { return ClassIDs::AudioHighPassFilter; }
    DECLARE_OBJECT_SERIALIZE()
    void CheckConsistency() override;
    void Reset() override;
    static void RegisterClass();

    float m_CutoffFrequency = 5000.0f;
    float m_HighpassResonanceQ = 1.0f;

protected:
    void SendParameters(audiokit::DSP& unit) override;
};

class AudioEchoFilter final : public AudioFilter
{
    using Super = AudioFilter;

public:
    static constexpr int32_t kClassID = ClassIDs::AudioEchoFilter;
    AudioEchoFilter(MemoryLabel label, ObjectCreationMode mode);
    int32_t GetClassID() const override { return ClassIDs::AudioEchoFilter; }
    DECLARE_OBJECT_SERIALIZE()
    void CheckConsistency() override;
    void Reset() override;
    static void RegisterClass();

    uint32_t m_Delay = 500; // milliseconds
    float m_DecayRatio = 0.5f;
    float m_WetMix = 1.0f;
    float m_DryMix = 1.0f;

protected:
    void SendParameters(audiokit::DSP& unit) override;
};

class AudioDistortionFilter final : public AudioFilter
{
    using Super = AudioFilter;

public:
    static constexpr int32_t kClassID = ClassIDs::AudioDistortionFilter;
    AudioDistortionFilter(MemoryLabel label, ObjectCreationMode mode);
    int32_t GetClassID() const override { return ClassIDs::AudioDistortionFilter; }
    DECLARE_OBJECT_SERIALIZE()
    void CheckConsistency() override;
    void Reset() override;
    static void RegisterClass();

    float m_DistortionLevel = 0.5f;

protected:
    void SendParameters(audiokit::DSP& unit) override;
};

class AudioChorusFilter final : public AudioFilter
{
    using Super = AudioFilter;

public:
    static constexpr int32_t kClassID = ClassIDs::AudioChorusFilter;
    AudioChorusFilter(MemoryLabel label, ObjectCreationMode mode);
    int32_t GetClassID() const override { return ClassIDs::AudioChorusFilter; }
    DECLARE_OBJECT_SERIALIZE()
    void CheckConsistency() override;
    void Reset() override;
    static void RegisterClass();

    float m_DryMix = 0.5f;
    float m_WetMix1 = 0.5f;
    float m_WetMix2 = 0.5f;
    float m_WetMix3 = 0.5f;
    float m_Delay = 40.0f; // milliseconds
    float m_Rate = 0.8f;   // hertz
    float m_Depth = 0.03f;

protected:
    void SendParameters(audiokit::DSP& unit) override;
};

class AudioReverbFilter final : public AudioFilter
{
    using Super = AudioFilter;

public:
    static constexpr int32_t kClassID = ClassIDs::AudioReverbFilter;
    static constexpr int32_t kUserPreset = 27;
    AudioReverbFilter(MemoryLabel label, ObjectCreationMode mode);
    int32_t GetClassID() const override { return ClassIDs::AudioReverbFilter; }
    DECLARE_OBJECT_SERIALIZE()
    void CheckConsistency() override;
    void Reset() override;
    // The preset (0 to 26) overwrites its twelve fields first, with or without a unit.
    void Update() override;
    static void RegisterClass();

    // Levels in millibels, times in seconds, frequencies in hertz.
    float m_DryLevel = 0.0f;
    float m_Room = 0.0f;
    float m_RoomHF = 0.0f;
    float m_RoomRolloff = 10.0f; // stored and kept, never sent
    float m_DecayTime = 1.0f;
    float m_DecayHFRatio = 0.5f;
    float m_ReflectionsLevel = -10000.0f;
    float m_ReverbLevel = 0.0f;
    float m_ReverbDelay = 0.04f;
    float m_Diffusion = 100.0f;
    float m_Density = 100.0f;
    float m_HFReference = 5000.0f;
    float m_RoomLF = 0.0f;
    float m_LFReference = 250.0f;
    float m_ReflectionsDelay = 0.0f;
    int32_t m_ReverbPreset = kUserPreset;

protected:
    void SendParameters(audiokit::DSP& unit) override;

private:
    void ApplyPreset();
};

// Registers AudioFilter and the six filters with the class registry.
void RegisterAudioFilterClasses();
// The filter components of a game object, in component order.
std::vector<AudioFilter*> GetAudioFilters(GameObject* owner);
// The units of a game object's filters in component order: each built-in filter's, and each script component's
// script filter (with OnAudioFilterRead); made on demand with create, else only those that exist.
void CollectFilterDSPs(GameObject* owner, bool create, std::vector<audiokit::DSP*>& outUnits);
