// AudioFilter: unit creation and bypass, the six filters' stored fields, clamps and parameter pushes, the low-pass
// distance curve and the reverb filter's presets.
#include "audio/AudioFilter.h"

#include <algorithm>

#include "audio/AudioKitCalls.h"
#include "audio/AudioManager.h"
#include "audio/ReverbPresets.h"
#include "kits/audio/DSP.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "scripting/MonoBehaviour.h"
#include "serialize/AnimationCurveTransfer.h"
#include "serialize/Transfer.h"

namespace
{
constexpr int32_t kLowPassVersion = 3;
// This is the upper cutoff limit of both the low-pass and the high-pass filter, and the cutoff
// that the distance curve gives at level 0.
constexpr float kMaxCutoff = 22000.0f;
constexpr float kCutoffSpan = 21990.0f; // level 1 gives 10 Hz, level 0 22000 Hz

void Send(audiokit::DSP& unit, int index, float value)
{
    // The kit's answer is not tested: a refused value leaves the unit's own.
    AudioManager::GetKitCalls().SetDSPParameter(unit, index, value);
}

// Filter must declare its own kClassID. Without one, the name would resolve to AudioFilter's, and
// the class would be registered under the abstract base's ID.
template <class Filter>
void RegisterFilterClass()
{
    ClassRegistry::AddClassFromTable(Filter::kClassID, sizeof(Filter), &ProduceObject<Filter>);
}

// A value's position in the list is its parameter index, counted from 0, so the list has to follow
// the kit's parameter order without gaps. A class that leaves out an index in the middle sends one
// by one instead, as the echo filter does.
void SendAll(audiokit::DSP& unit, std::initializer_list<float> values)
{
    int index = 0;
    for (float value : values)
        Send(unit, index++, value);
}
} // namespace

// Construction only records the unit type. The unit itself waits for the first AddToManager or
// GetOrCreateDSP, because the kit may not be running yet.
AudioFilter::AudioFilter(MemoryLabel label, ObjectCreationMode mode, int32_t type)
    : Behaviour(label, mode), unitType(type)
{
    SetEnabledFromStorage(true);
}

AudioFilter::~AudioFilter()
{
    ReleaseDSP();
}

// Each early return leaves dsp null, so a failed attempt is not remembered and the next demand
// tries again. A filter of type kNoUnit stays without a unit for good.
void AudioFilter::CreateDSP()
{
    if (dsp != nullptr || unitType == kNoUnit)
        return;
    AudioManager* manager = GetAudioManager();
    if (manager == nullptr || !manager->IsKitRunning())
        return;
    audiokit::DSP* created = nullptr;
    if (AudioManager::GetKitCalls().CreateDSPByType(*manager->GetSystem(), unitType, &created) != audiokit::kOk)
        return;
    // The pointer is stored before Update runs, since Update sends nothing while dsp is null.
    dsp = created;
    // A unit made again (after a kit restart, or by a source before the component joined) carries the
    // component's fields, not the kit's defaults.
    Update();
    // A source can ask for the unit while the component is disabled. The unit then starts bypassed
    // and takes its place in the chain without changing the sound, until AddToManager lifts the
    // bypass.
    AudioManager::GetKitCalls().SetDSPBypass(*dsp, !GetEnabled());
}

// The result is still null when the kit is not running, refuses the unit or the type is kNoUnit,
// so callers have to test it.
audiokit::DSP* AudioFilter::GetOrCreateDSP()
{
    if (dsp == nullptr)
        CreateDSP();
    return dsp;
}

// Clearing the pointer makes a second call do nothing and lets GetOrCreateDSP build a fresh unit,
// for instance after a kit restart.
void AudioFilter::ReleaseDSP()
{
    if (dsp != nullptr)
        dsp->release();
    dsp = nullptr;
}

// Without a unit nothing is lost: the values stay in the fields, and CreateDSP pushes them once a
// unit exists.
void AudioFilter::Update()
{
    if (dsp != nullptr)
        SendParameters(*dsp);
}

// If no unit can be made now, enabling has no effect on the kit. A later CreateDSP reads the
// enabled state and sets the bypass to match.
void AudioFilter::AddToManager()
{
    if (dsp == nullptr)
        CreateDSP();
    // The fields go before the bypass lifts, so the first unbypassed block already has them.
    Update();
    if (dsp != nullptr)
        AudioManager::GetKitCalls().SetDSPBypass(*dsp, false);
}

void AudioFilter::RemoveFromManager()
{
    // The unit keeps its place in whatever chain it is in.
    if (dsp != nullptr)
        AudioManager::GetKitCalls().SetDSPBypass(*dsp, true);
}

void AudioFilter::OnAfterLoad(int32_t mode)
{
    Super::OnAfterLoad(mode);
    // The call is virtual, so a loaded reverb filter applies its preset here even when it has no
    // unit yet.
    Update();
}

void AudioFilter::RegisterClass()
{
    // Abstract: the table gives it no factory.
    ClassRegistry::AddClassFromTable(ClassIDs::AudioFilter, sizeof(AudioFilter), nullptr);
}

// Low-pass.

AudioLowPassFilter::AudioLowPassFilter(MemoryLabel label, ObjectCreationMode mode)
    : AudioFilter(label, mode, audiokit::kDspTypeLowPass)
{
}

template <class TransferFunction>
void AudioLowPassFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The version is set before the first field of this class passes, and the fields follow in the
    // order the header gives for version 3.
    transfer.SetVersion(kLowPassVersion);
    TRANSFER(m_CutoffFrequency);
    TRANSFER(m_LowpassResonanceQ);
    TRANSFER(lowpassLevelCustomCurve);
}

IMPLEMENT_OBJECT_SERIALIZE(AudioLowPassFilter)

void AudioLowPassFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // The cutoff is clamped before the curve is looked at, because the key added below is computed
    // from it.
    m_CutoffFrequency = std::clamp(m_CutoffFrequency, 10.0f, kMaxCutoff);
    m_LowpassResonanceQ = std::clamp(m_LowpassResonanceQ, 1.0f, 10.0f);
    // An empty curve gets a single key that mirrors the cutoff: 5000 Hz gives 1 - 5000 / 22000,
    // about 0.77. One key does not count as a distance curve, so ApplyDistanceRatio still leaves
    // the cutoff alone.
    if (lowpassLevelCustomCurve.GetKeyCount() == 0)
        lowpassLevelCustomCurve.AddKey(Keyframe(0.0f, 1.0f - m_CutoffFrequency / kMaxCutoff));
}

void AudioLowPassFilter::Reset()
{
    Super::Reset();
    m_CutoffFrequency = 5000.0f;
    m_LowpassResonanceQ = 1.0f;
    // The curve is emptied after the cutoff is set, so that CheckConsistency rebuilds its one key
    // from the 5000 Hz default and not from the earlier value.
    lowpassLevelCustomCurve = AnimationCurve();
    CheckConsistency();
}

// The result replaces m_CutoffFrequency itself, so with a curve of two or more keys a cutoff set
// by hand lasts only until the next call.
void AudioLowPassFilter::ApplyDistanceRatio(float ratio)
{
    if (lowpassLevelCustomCurve.GetKeyCount() <= 1)
        return;
    // The ratio is held between the two ends of the curve's range, so a source beyond the last key
    // keeps that key's level.
    const std::pair<float, float> range = lowpassLevelCustomCurve.GetRange();
    const float level = lowpassLevelCustomCurve.Evaluate(std::clamp(ratio, range.first, range.second));
    // A higher level means a lower cutoff: level 0.5 gives 22000 - 21990 * 0.5 = 11005 Hz.
    m_CutoffFrequency = kMaxCutoff - kCutoffSpan * level;
    Update();
}

void AudioLowPassFilter::SendParameters(audiokit::DSP& unit)
{
    SendAll(unit, {m_CutoffFrequency, m_LowpassResonanceQ});
}

// High-pass.

AudioHighPassFilter::AudioHighPassFilter(MemoryLabel label, ObjectCreationMode mode)
    : AudioFilter(label, mode, audiokit::kDspTypeHighPass)
{
}

template <class TransferFunction>
void AudioHighPassFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_CutoffFrequency);
    TRANSFER(m_HighpassResonanceQ);
}

IMPLEMENT_OBJECT_SERIALIZE(AudioHighPassFilter)

void AudioHighPassFilter::CheckConsistency()
{
    Super::CheckConsistency();
    m_CutoffFrequency = std::clamp(m_CutoffFrequency, 10.0f, kMaxCutoff);
    m_HighpassResonanceQ = std::clamp(m_HighpassResonanceQ, 1.0f, 10.0f);
}

// The values repeat the member initialisers in the header, as in the other filters' Reset, so the
// two places have to change together. The assignments push nothing themselves; a live unit gets
// them with the next Update.
void AudioHighPassFilter::Reset()
{
    Super::Reset();
    m_CutoffFrequency = 5000.0f;
    m_HighpassResonanceQ = 1.0f;
}

void AudioHighPassFilter::SendParameters(audiokit::DSP& unit)
{
    SendAll(unit, {m_CutoffFrequency, m_HighpassResonanceQ});
}

// Echo.

AudioEchoFilter::AudioEchoFilter(MemoryLabel label, ObjectCreationMode mode)
    : AudioFilter(label, mode, audiokit::kDspTypeEcho)
{
}

template <class TransferFunction>
void AudioEchoFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Delay);
    TRANSFER(m_DecayRatio);
    TRANSFER(m_WetMix);
    TRANSFER(m_DryMix);
}

IMPLEMENT_OBJECT_SERIALIZE(AudioEchoFilter)

void AudioEchoFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // Compared as signed: a stored delay of 2^31 or more reads as negative and becomes the minimum.
    m_Delay = uint32_t(std::clamp(int32_t(m_Delay), 10, 5000));
    m_DecayRatio = std::clamp(m_DecayRatio, 0.0f, 1.0f);
    m_WetMix = std::clamp(m_WetMix, 0.0f, 1.0f);
    m_DryMix = std::clamp(m_DryMix, 0.0f, 1.0f);
}

void AudioEchoFilter::Reset()
{
    Super::Reset();
    m_Delay = 500;
    m_DecayRatio = 0.5f;
    m_WetMix = 1.0f;
    m_DryMix = 1.0f;
}

void AudioEchoFilter::SendParameters(audiokit::DSP& unit)
{
    // Parameter 2 (max channels) keeps the kit's value.
    Send(unit, 0, float(m_Delay));
    Send(unit, 1, m_DecayRatio);
    // Dry has the lower index and goes before wet, the reverse of the order in which the class
    // declares and transfers them.
    Send(unit, 3, m_DryMix);
    Send(unit, 4, m_WetMix);
}

// Distortion.

AudioDistortionFilter::AudioDistortionFilter(MemoryLabel label, ObjectCreationMode mode)
    : AudioFilter(label, mode, audiokit::kDspTypeDistortion)
{
}

template <class TransferFunction>
void AudioDistortionFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_DistortionLevel);
}

IMPLEMENT_OBJECT_SERIALIZE(AudioDistortionFilter)

void AudioDistortionFilter::CheckConsistency()
{
    Super::CheckConsistency();
    m_DistortionLevel = std::clamp(m_DistortionLevel, 0.0f, 1.0f);
}

void AudioDistortionFilter::Reset()
{
    Super::Reset();
    m_DistortionLevel = 0.5f;
}

void AudioDistortionFilter::SendParameters(audiokit::DSP& unit)
{
    Send(unit, 0, m_DistortionLevel);
}

// Chorus.

AudioChorusFilter::AudioChorusFilter(MemoryLabel label, ObjectCreationMode mode)
    : AudioFilter(label, mode, audiokit::kDspTypeChorus)
{
}

template <class TransferFunction>
void AudioChorusFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_DryMix);
    TRANSFER(m_WetMix1);
    TRANSFER(m_WetMix2);
    TRANSFER(m_WetMix3);
    TRANSFER(m_Delay);
    TRANSFER(m_Rate);
    TRANSFER(m_Depth);
}

IMPLEMENT_OBJECT_SERIALIZE(AudioChorusFilter)

void AudioChorusFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // The loop runs over pointers so that the clamp writes to the members; a list of plain floats
    // would clamp copies. Depth shares the 0 to 1 range of the mixes.
    for (float* mix : {&m_DryMix, &m_WetMix1, &m_WetMix2, &m_WetMix3, &m_Depth})
        *mix = std::clamp(*mix, 0.0f, 1.0f);
    m_Delay = std::clamp(m_Delay, 0.1f, 100.0f);
    m_Rate = std::clamp(m_Rate, 0.0f, 20.0f);
}

void AudioChorusFilter::Reset()
{
    Super::Reset();
    m_DryMix = m_WetMix1 = m_WetMix2 = m_WetMix3 = 0.5f;
    m_Delay = 40.0f;
    m_Rate = 0.8f;
    m_Depth = 0.03f;
}

void AudioChorusFilter::SendParameters(audiokit::DSP& unit)
{
    // Parameter 7 (feedback) keeps the kit's value.
    SendAll(unit, {m_DryMix, m_WetMix1, m_WetMix2, m_WetMix3, m_Delay, m_Rate, m_Depth});
}

// Reverb.

AudioReverbFilter::AudioReverbFilter(MemoryLabel label, ObjectCreationMode mode)
    : AudioFilter(label, mode, audiokit::kDspTypeReverb)
{
}

template <class TransferFunction>
void AudioReverbFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_DryLevel);
    TRANSFER(m_Room);
    TRANSFER(m_RoomHF);
    TRANSFER(m_RoomRolloff);
    TRANSFER(m_DecayTime);
    TRANSFER(m_DecayHFRatio);
    TRANSFER(m_ReflectionsLevel);
    TRANSFER(m_ReverbLevel);
    TRANSFER(m_ReverbDelay);
    TRANSFER(m_Diffusion);
    TRANSFER(m_Density);
    TRANSFER(m_HFReference);
    TRANSFER(m_RoomLF);
    TRANSFER(m_LFReference);
    TRANSFER(m_ReflectionsDelay);
    TRANSFER(m_ReverbPreset);
}

IMPLEMENT_OBJECT_SERIALIZE(AudioReverbFilter)

void AudioReverbFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // These four levels can only attenuate: 0 millibels is full level and -10000 is 100 dB below
    // it. The reflections and reverb levels further down may also rise above 0, to 1000 and 2000
    // millibels.
    for (float* level : {&m_DryLevel, &m_Room, &m_RoomHF, &m_RoomLF})
        *level = std::clamp(*level, -10000.0f, 0.0f);
    m_DecayTime = std::clamp(m_DecayTime, 0.1f, 20.0f);
    m_DecayHFRatio = std::clamp(m_DecayHFRatio, 0.1f, 2.0f);
    m_ReflectionsLevel = std::clamp(m_ReflectionsLevel, -10000.0f, 1000.0f);
    m_ReverbLevel = std::clamp(m_ReverbLevel, -10000.0f, 2000.0f);
    m_ReverbDelay = std::clamp(m_ReverbDelay, 0.0f, 0.1f);
    m_Diffusion = std::clamp(m_Diffusion, 0.0f, 100.0f);
    m_Density = std::clamp(m_Density, 0.0f, 100.0f);
    m_HFReference = std::clamp(m_HFReference, 20.0f, 20000.0f);
    m_LFReference = std::clamp(m_LFReference, 20.0f, 10000.0f);
}

void AudioReverbFilter::Reset()
{
    Super::Reset();
    m_DryLevel = 0.0f;
    m_Room = 0.0f;
    m_RoomHF = 0.0f;
    m_RoomRolloff = 10.0f;
    m_DecayTime = 1.0f;
    m_DecayHFRatio = 0.5f;
    m_ReflectionsLevel = -10000.0f;
    m_ReverbLevel = 0.0f;
    m_ReverbDelay = 0.04f;
    m_Diffusion = 100.0f;
    m_Density = 100.0f;
    m_HFReference = 5000.0f;
    m_RoomLF = 0.0f;
    m_LFReference = 250.0f;
    m_ReflectionsDelay = 0.0f;
    // With the user preset selected, ApplyPreset leaves the values above as they are; a table
    // preset would overwrite twelve of them at the next Update.
    m_ReverbPreset = kUserPreset;
}

// The row is copied into the stored fields and not just sent. While a table preset is selected, a
// hand edit to one of these fields therefore lasts only until the next Update, and switching to
// the user preset keeps the last preset's values as a starting point.
void AudioReverbFilter::ApplyPreset()
{
    if (!IsReverbPreset(m_ReverbPreset))
        return;
    // Dry level, room rolloff and reflections delay keep their own values under every preset.
    const audiokit::ReverbProperties& row = GetReverbPreset(m_ReverbPreset);
    m_Room = float(row.room);
    m_RoomHF = float(row.roomHF);
    m_RoomLF = float(row.roomLF);
    m_DecayTime = row.decayTime;
    m_DecayHFRatio = row.decayHFRatio;
    m_ReflectionsLevel = float(row.reflections);
    m_ReverbLevel = float(row.reverb);
    m_ReverbDelay = row.reverbDelay;
    m_HFReference = row.hfReference;
    m_LFReference = row.lfReference;
    m_Diffusion = row.diffusion;
    m_Density = row.density;
}

void AudioReverbFilter::Update()
{
    // The preset goes first because the base Update sends whatever the fields hold. CreateDSP,
    // AddToManager and OnAfterLoad reach this override too, so a new unit starts with the preset's
    // values.
    ApplyPreset();
    Super::Update();
}

void AudioReverbFilter::SendParameters(audiokit::DSP& unit)
{
    // The order is that of the kit's indices, not of the fields: the reflections delay is index 6,
    // between the two levels, and the low-frequency pair comes last as 12 and 13. Moving an entry
    // would shift the values after it to the wrong parameters.
    SendAll(unit, {m_DryLevel, m_Room, m_RoomHF, m_DecayTime, m_DecayHFRatio, m_ReflectionsLevel, m_ReflectionsDelay,
                   m_ReverbLevel, m_ReverbDelay, m_Diffusion, m_Density, m_HFReference, m_RoomLF, m_LFReference});
}

void AudioLowPassFilter::RegisterClass()
{
    RegisterFilterClass<AudioLowPassFilter>();
}

void AudioHighPassFilter::RegisterClass()
{
    RegisterFilterClass<AudioHighPassFilter>();
}

void AudioEchoFilter::RegisterClass()
{
    RegisterFilterClass<AudioEchoFilter>();
}

void AudioDistortionFilter::RegisterClass()
{
    RegisterFilterClass<AudioDistortionFilter>();
}

void AudioChorusFilter::RegisterClass()
{
    RegisterFilterClass<AudioChorusFilter>();
}

void AudioReverbFilter::RegisterClass()
{
    RegisterFilterClass<AudioReverbFilter>();
}

// A new filter class needs its line here as well as its own RegisterClass.
void RegisterAudioFilterClasses()
{
    AudioFilter::RegisterClass();
    AudioLowPassFilter::RegisterClass();
    AudioHighPassFilter::RegisterClass();
    AudioEchoFilter::RegisterClass();
    AudioDistortionFilter::RegisterClass();
    AudioChorusFilter::RegisterClass();
    AudioReverbFilter::RegisterClass();
}

// Disabled filters are included, and script filters are not; CollectFilterDSPs covers both kinds.
std::vector<AudioFilter*> GetAudioFilters(GameObject* owner)
{
    std::vector<AudioFilter*> filters;
    if (owner == nullptr)
        return filters;
    for (int32_t i = 0; i < owner->GetComponentCount(); ++i)
    {
        Component* component = owner->GetComponentAtIndex(i);
        if (component != nullptr && IsDerivedFrom(component->GetClassID(), ClassIDs::AudioFilter))
            filters.push_back(static_cast<AudioFilter*>(component));
    }
    return filters;
}

// The list is cleared before the owner is tested, so a null owner yields an empty list and not the
// units of an earlier call.
void CollectFilterDSPs(GameObject* owner, bool create, std::vector<audiokit::DSP*>& outUnits)
{
    outUnits.clear();
    if (owner == nullptr)
        return;
    for (int32_t i = 0; i < owner->GetComponentCount(); ++i)
    {
        Component* component = owner->GetComponentAtIndex(i);
        if (component == nullptr)
            continue;
        const int32_t classID = component->GetClassID();
        audiokit::DSP* unit = nullptr;
        if (IsDerivedFrom(classID, ClassIDs::AudioFilter))
        {
            auto* filter = static_cast<AudioFilter*>(component);
            // Without create, a filter that has no unit yet gives null and is skipped below, so a
            // plain query does not make units in the kit.
            unit = create ? filter->GetOrCreateDSP() : filter->GetDSP();
        }
        else if (IsDerivedFrom(classID, ClassIDs::MonoBehaviour))
        {
            auto* behaviour = static_cast<MonoBehaviour*>(component);
            unit = create ? behaviour->GetOrCreateAudioFilterDSP() : behaviour->GetAudioFilterDSP();
        }
        // Components without a unit leave no gap, so a position in the list is not a component
        // index. A low-pass, a script without a filter and an echo give two units, low-pass then
        // echo.
        if (unit != nullptr)
            outUnits.push_back(unit);
    }
}
