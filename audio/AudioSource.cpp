// AudioSource: play, one-shots, stop and the setters that reach every channel; routing through the dry and wet
// groups; the per-frame and fixed-step 3D updates; the rolloff the mixer thread asks for.
#include "audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/AudioClip.h"
#include "audio/AudioCustomFilter.h"
#include "audio/AudioFilter.h"
#include "audio/AudioHooks.h"
#include "audio/AudioKitCalls.h"
#include "audio/AudioManager.h"
#include "core/CheckedSize.h"
#include "core/FormatString.h"
#include "core/IPhysics.h"
#include "core/Log.h"
#include "core/ModuleInterfaces.h"
#include "kits/audio/ChannelGroup.h"
#include "kits/audio/DSP.h"
#include "kits/audio/Sound.h"
#include "kits/audio/System.h"
#include "object/BuiltinMessages.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/MessageDispatch.h"
#include "object/Transform.h"
#include "serialize/AnimationCurveTransfer.h"
#include "serialize/Transfer.h"

namespace
{
constexpr int32_t kAudioSourceVersion = 3;
constexpr float kMinDistanceGap = 0.000001f;
constexpr float kTinyLength = 0.00001f;
// Set in a channel's user data when the pointer is a OneShot rather than an AudioSource. Both
// types are aligned to more than one byte, so the lowest address bit is free to carry it.
constexpr uintptr_t kOneShotTag = 1;
constexpr int32_t kReverbRoomOff = -10000;
constexpr int32_t kDeactivateKeepGroups = 1;

// Kit failures of routing are logged with the kit's text only; the source carries on.
void LogKitFailure(int result)
{
    if (result != audiokit::kOk)
        ErrorString(AudioKitErrorText(result));
}

bool IsNotFinite(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return (bits & 0x7F800000u) == 0x7F800000u;
}

audiokit::Vector KitVector(const Vector3f& v)
{
    return audiokit::Vector{v.x, v.y, v.z};
}

// A curve with exactly one key stands for that key's value; otherwise the curve at t, t clamped to its key range.
float EvaluateAtRatio(AnimationCurve& curve, float t)
{
    if (curve.GetKeyCount() == 1)
        return curve.GetKey(0).value;
    const std::pair<float, float> range = curve.GetRange();
    // The clamp keeps the curve's behaviour outside its keys out of play: with keys at 0 and 1, a
    // ratio of 1.4 is read at 1.
    if (curve.GetKeyCount() > 1)
        t = std::clamp(t, range.first, range.second);
    return curve.Evaluate(t);
}

// An empty curve gets the default keys. A single key is read as a constant, so its value is
// limited to 0 to 1; curves with more keys stay as they are. The cache has to be dropped because
// m_Curve is written directly.
void EnsureDefaultKeys(AnimationCurve& curve, std::initializer_list<Keyframe> keys)
{
    if (curve.GetKeyCount() == 0)
    {
        for (const Keyframe& key : keys)
            curve.AddKey(key);
    }
    else if (curve.GetKeyCount() == 1)
    {
        Keyframe only = curve.GetKey(0);
        only.value = std::clamp(only.value, 0.0f, 1.0f);
        curve.m_Curve[0] = only;
    }
    curve.InvalidateCache();
}

// The comparison is exact on purpose of its use in PublishRolloff: a tiny difference costs one
// more copy, while a difference overlooked would leave the mixer with an outdated curve.
bool SameKeys(const AnimationCurve& a, const AnimationCurve& b)
{
    if (a.m_PreInfinity != b.m_PreInfinity || a.m_PostInfinity != b.m_PostInfinity ||
        a.GetKeyCount() != b.GetKeyCount())
        return false;
    for (int32_t i = 0; i < a.GetKeyCount(); ++i)
    {
        const Keyframe& x = a.GetKey(i);
        const Keyframe& y = b.GetKey(i);
        if (x.time != y.time || x.value != y.value || x.inSlope != y.inSlope || x.outSlope != y.outSlope)
            return false;
    }
    return true;
}

// Brings a filter added at run time into the wet group of a source that already has one. The cast
// holds because InitializeClass registers this handler for AudioSource only.
void SourceDidAddComponent(Object* receiver, int32_t, MessageData&)
{
    static_cast<AudioSource*>(receiver)->AttachFilters();
}
} // namespace

float EvaluateAudioRolloff(const AudioSourceRolloff& rolloff, float distance, float rolloffScale)
{
    const float minDistance = rolloff.minDistance;
    const float maxDistance = rolloff.maxDistance;
    float gain = 1.0f;
    switch (rolloff.mode)
    {
    case kRolloffLogarithmic:
        // Stretched beyond MinDistance by the manager's scale: d' = min + scale x (d - min); gain = min / d'.
        if (minDistance < distance && rolloffScale != 1.0f)
            distance = minDistance + rolloffScale * (distance - minDistance);
        // With min 1, distance 5 and scale 2, the distance becomes 1 + 2 x 4 = 9 and the gain 1/9.
        // Closer than min the quotient exceeds 1 and the final clamp brings it back to 1. The
        // small lower bound prevents a division by zero at distance 0.
        gain = minDistance / std::max(distance, 0.000001f);
        break;
    // With min 10 and max 50, a distance of 20 gives 30/40 = 0.75; at 60 the result is -0.25,
    // which the final clamp turns into 0.
    case kRolloffLinear:
        // gain = (max - d) / (max - min), 1 when the range is empty.
        gain = maxDistance - minDistance <= 0.0f ? 1.0f : (maxDistance - distance) / (maxDistance - minDistance);
        break;
    case kRolloffCustom:
        // The curve at d / max.
        if (maxDistance <= 0.0f)
            gain = 1.0f;
        else
        {
            float value = 0.0f;
            // The curve belongs to a published copy that the mixer thread reads, so it is
            // evaluated without touching a cache.
            rolloff.curve.EvaluateWithoutCache(distance / maxDistance, value);
            gain = value;
        }
        break;
    default:
        return 1.0f;
    }
    return std::clamp(gain, 0.0f, 1.0f);
}

AudioSource::AudioSource(MemoryLabel label, ObjectCreationMode mode) : AudioBehaviour(label, mode)
{
    // The first copy is published before any channel can exist, so the mixer finds a rolloff from
    // the start.
    publishedRolloff.store(new AudioSourceRolloff(), std::memory_order_release);
    if (GetAudioManager() != nullptr)
        ApplySettings();
}

AudioSource::~AudioSource()
{
    // Has to be set before Stop, which would otherwise gather the filters of a game object that
    // may itself be going away; GetFilterDSPs and ForEachFilter stay away from it once this is
    // set.
    m_Destroying = true;
    Stop(true);
    ReleaseGroups();
    if (AudioManager* manager = GetAudioManager())
        manager->RemoveSource(*this);
    // No channel of this source is left in the mix, so the mixer no longer reads the copy.
    delete publishedRolloff.exchange(nullptr);
}

// Names, order and the Align calls after the runs of bools make up the stored layout and have to
// stay as they are. Several stored names, such as "Loop" or "rolloffMode", differ from the members
// they fill.
template <class TransferFunction>
void AudioSource::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kAudioSourceVersion);
    TRANSFER(m_audioClip);
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake", kMetaPlainField);
    transfer.Align();
    TRANSFER(m_Volume);
    TRANSFER(m_Pitch);
    transfer.Transfer(m_Loop, "Loop");
    transfer.Transfer(m_Mute, "Mute");
    transfer.Align();
    transfer.Transfer(m_Priority, "Priority");
    transfer.Transfer(m_DopplerLevel, "DopplerLevel");
    transfer.Transfer(m_MinDistance, "MinDistance");
    transfer.Transfer(m_MaxDistance, "MaxDistance");
    transfer.Transfer(m_Pan2D, "Pan2D");
    transfer.Transfer(m_RolloffMode, "rolloffMode");
    transfer.Transfer(m_BypassEffects, "BypassEffects");
    transfer.Transfer(m_BypassListenerEffects, "BypassListenerEffects");
    transfer.Transfer(m_BypassReverbZones, "BypassReverbZones");
    transfer.Align();
    transfer.Transfer(m_RolloffCustomCurve, "rolloffCustomCurve");
    transfer.Transfer(m_PanLevelCustomCurve, "panLevelCustomCurve");
    transfer.Transfer(m_SpreadCustomCurve, "spreadCustomCurve");
}

IMPLEMENT_OBJECT_SERIALIZE(AudioSource)

void AudioSource::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::AudioSource, sizeof(AudioSource), &ProduceObject<AudioSource>);
}

void AudioSource::InitializeClass()
{
    RegisterMessageHandler(ClassIDs::AudioSource, kOnDidAddComponentMessage, &SourceDidAddComponent,
                           ClassIDs::Component);
}

void AudioSource::CheckConsistency()
{
    Super::CheckConsistency();
    m_Volume = std::clamp(m_Volume, 0.0f, 1.0f);
    m_Priority = std::clamp(m_Priority, 0, 255);
    m_Pitch = std::clamp(m_Pitch, -3.0f, 3.0f);
    m_DopplerLevel = std::clamp(m_DopplerLevel, 0.0f, 5.0f);
    m_MinDistance = std::max(m_MinDistance, 0.0f);
    // With min 1 the maximum becomes at least 1.000001. For a large minimum such as 500 the gap
    // vanishes in float rounding and both can be equal, a case the linear rolloff answers with
    // gain 1.
    m_MaxDistance = std::max(m_MaxDistance, m_MinDistance + kMinDistanceGap);
    // Read over distance / max, the defaults fall from full gain at the source to 0 at
    // MaxDistance, with full 3D panning and no spread.
    EnsureDefaultKeys(m_RolloffCustomCurve, {Keyframe(0.0f, 1.0f), Keyframe(1.0f, 0.0f)});
    EnsureDefaultKeys(m_PanLevelCustomCurve, {Keyframe(0.0f, 1.0f)});
    EnsureDefaultKeys(m_SpreadCustomCurve, {Keyframe(0.0f, 0.0f)});
    PublishRolloff();
}

void AudioSource::Reset()
{
    Super::Reset();
    m_PlayOnAwake = true;
    m_Volume = 1.0f;
    m_Pitch = 1.0f;
    m_Loop = false;
    m_Mute = false;
    m_Priority = 128;
    m_DopplerLevel = 1.0f;
    m_MinDistance = 1.0f;
    m_MaxDistance = 500.0f;
    m_Pan2D = 0.0f;
    m_RolloffMode = kRolloffLogarithmic;
    m_BypassEffects = false;
    m_BypassListenerEffects = false;
    m_BypassReverbZones = false;
    coneInsideAngle = 360.0f;
    coneOutsideAngle = 360.0f;
    coneOutsideVolume = 1.0f;
    // The curves are emptied here and get their default keys from CheckConsistency, which also
    // publishes the new rolloff.
    m_RolloffCustomCurve = AnimationCurve();
    m_PanLevelCustomCurve = AnimationCurve();
    m_SpreadCustomCurve = AnimationCurve();
    CheckConsistency();
}

void AudioSource::OnAfterLoad(int32_t mode)
{
    // Loaders finish objects with this hook alone: stored values out of range and missing curve keys are mended
    // here before any channel sees them.
    CheckConsistency();
    GameObject* owner = GetGameObjectPtr();
    const bool active = owner != nullptr && owner->IsActiveInHierarchy();
    if (active)
        SetupGroups();
    ApplySettings();
    // Update3D derives velocity from the move since lastPosition. Without this starting value, the
    // first update could report a jump from the old position and shift the pitch through the
    // Doppler effect.
    if (active && (mode & (1 | 4 | 8)) != 0)
        if (Transform* transform = owner->FindTransform())
            lastPosition = transform->GetWorldPosition();
    Super::OnAfterLoad(mode);
}

void AudioSource::Deactivate(int32_t operation)
{
    // For this operation nothing is done at all: the base class is not called, and channels and
    // groups stay as they are.
    if (operation == kDeactivateKeepGroups)
        return;
    Super::Deactivate(operation);
    ReleaseGroups();
}

void AudioSource::AddToManager()
{
    // The IsPlaying test keeps a source that is already sounding from being restarted when it is
    // added again.
    if (m_PlayOnAwake && !IsPlaying() && IsActiveAndEnabled())
        Play(0.0);
}

void AudioSource::RemoveFromManager()
{
    Stop(true);
}

bool AudioSource::IsActiveAndEnabled() const
{
    GameObject* owner = GetGameObjectPtr();
    return GetEnabled() && owner != nullptr && owner->IsActiveInHierarchy();
}

bool AudioSource::PausedForManager() const
{
    const AudioManager* manager = GetAudioManager();
    return manager != nullptr && manager->IsPaused() && !ignoreListenerPause;
}

// Hands each channel to the function with its volume scale and whether it is the main one; the
// main channel's scale is 1. The function must not add or remove one-shots, as the list is being
// walked.
template <class Apply>
void AudioSource::ForEachChannel(Apply&& apply)
{
    if (!mainChannel.isNull())
        apply(mainChannel, 1.0f, true);
    for (OneShot* record : oneShots)
        apply(record->channel, record->volumeScale, false);
}

// Can be called repeatedly: groups are created only when missing, but the routing and the bypass
// states are applied each time, so changed flags take effect. With no running kit or no target
// group, the routing stays as it was.
void AudioSource::SetupGroups()
{
    AudioManager* manager = GetAudioManager();
    if (manager == nullptr || !manager->IsKitRunning())
        return;
    audiokit::System& system = *manager->GetSystem();
    if (dryGroup == nullptr)
        LogKitFailure(system.createChannelGroup("Dry Group", &dryGroup));
    if (wetGroup == nullptr)
        LogKitFailure(system.createChannelGroup("Wet Group", &wetGroup));
    if (dryGroup == nullptr || wetGroup == nullptr)
        return;
    audiokit::ChannelGroup* target = nullptr;
    // Two flags choose among the manager's four groups: ignoreListenerVolume decides between the
    // groups that ignore and use the volume, m_BypassListenerEffects between those without and
    // with effects.
    if (ignoreListenerVolume)
        target = m_BypassListenerEffects ? manager->GetChannelGroupNoFXIgnoreVolume()
                                         : manager->GetChannelGroupFXIgnoreVolume();
    else
        target = m_BypassListenerEffects ? manager->GetChannelGroupNoFXUseVolume()
                                         : manager->GetChannelGroupFXUseVolume();
    if (target == nullptr)
        return;
    // The filter units sit on the wet group. Bypassing effects hangs the dry group directly under
    // the target and so goes round them; otherwise sound runs from dry to wet to target.
    if (m_BypassEffects)
        LogKitFailure(target->addGroup(dryGroup));
    else
    {
        LogKitFailure(wetGroup->addGroup(dryGroup));
        LogKitFailure(target->addGroup(wetGroup));
    }
    // The filters run exactly when the source does not bypass effects; the reverb send of every channel follows
    // BypassReverbZones.
    ForEachFilter([&](AudioFilter& filter) {
        if (audiokit::DSP* unit = filter.GetDSP())
            LogKitFailure(unit->setActive(!m_BypassEffects));
    });
    const audiokit::ReverbChannelProperties reverb{0, m_BypassReverbZones ? kReverbRoomOff : 0, 0};
    ForEachChannel([&](audiokit::Channel& channel, float, bool) { channel.setReverbProperties(&reverb); });
}

template <class Apply>
void AudioSource::ForEachFilter(Apply&& apply)
{
    if (m_Destroying)
        return;
    for (AudioFilter* filter : GetAudioFilters(GetGameObjectPtr()))
        apply(*filter);
}

// Clears the list first and returns false when it stays empty, so after true a caller may use
// front().
bool AudioSource::GetFilterDSPs(bool create, std::vector<audiokit::DSP*>& outUnits)
{
    outUnits.clear();
    if (!m_Destroying)
        CollectFilterDSPs(GetGameObjectPtr(), create, outUnits);
    return !outUnits.empty();
}

void AudioSource::AttachFilters()
{
    // Without a wet group there is no chain to join; Play and PlayOneShot run SetupGroups before
    // they come here.
    if (wetGroup == nullptr)
        return;
    std::vector<audiokit::DSP*> units;
    GetFilterDSPs(true, units);
    // addDSP puts each after the ones before it, so the dry mix meets them in component order. The unit played
    // as the sound stays on its channel.
    for (audiokit::DSP* unit : units)
    {
        if (unit == playedDSP)
            continue;
        // Taking each unit out before adding it lets this run any number of times: the chain is
        // rebuilt in order and no unit is added twice.
        LogKitFailure(unit->remove());
        LogKitFailure(wetGroup->addDSP(unit));
    }
}

// The pointers are cleared even when the release fails, so the next SetupGroups creates new groups
// instead of using released ones.
void AudioSource::ReleaseGroups()
{
    for (audiokit::ChannelGroup** group : {&dryGroup, &wetGroup})
    {
        if (*group != nullptr)
            LogKitFailure((*group)->release());
        *group = nullptr;
    }
}

// Sends the stored settings to the main channel and all one-shots by running each setter with its
// own field. A new channel knows none of them, so each play ends up here, as do resuming and
// loading.
void AudioSource::ApplySettings()
{
    SetConeSettings(coneInsideAngle, coneOutsideAngle, coneOutsideVolume);
    SetupGroups();
    SetDopplerLevel(m_DopplerLevel);
    SetPitch(m_Pitch);
    SetPriority(m_Priority);
    // The minimum goes first because SetMaxDistance raises the maximum to it: with 10 and 5
    // stored, the kit gets 10 and 10 twice and m_MaxDistance ends as 10.
    SetMinDistance(m_MinDistance);
    SetMaxDistance(m_MaxDistance);
    SetPan2D(m_Pan2D);
    SetVolume(m_Volume);
    SetLoop(m_Loop);
    SetMute(m_Mute);
    // A channel that plays a script filter has no clip to ask and keeps the 3D mode
    // PlayFirstFilterAsSound gave it.
    if (!mainChannel.isNull())
        if (AudioClip* clip = GetClip())
            mainChannel.setMode(clip->Is3D() ? audiokit::kMode3D : audiokit::kMode2D);
}

AudioClip* AudioSource::GetClip() const
{
    return m_audioClip.Resolve();
}

void AudioSource::SetClip(AudioClip* clip)
{
    const InstanceID id = clip != nullptr ? clip->GetInstanceID() : 0;
    // Setting the same clip again leaves playback running; a different one stops the main channel
    // and the one-shots first. IDs are compared, so the current clip need not be loaded for this
    // test.
    if (id == m_audioClip.GetInstanceID())
        return;
    Stop(true);
    m_audioClip = PPtr<AudioClip>(id);
}

void AudioSource::SetVolume(float volume)
{
    m_Volume = std::clamp(volume, 0.0f, 1.0f);
    // A source volume of 0.5 and a one-shot scale of 0.8 give that channel 0.4.
    ForEachChannel([&](audiokit::Channel& channel, float scale, bool) { channel.setVolume(m_Volume * scale); });
}

void AudioSource::SetPitch(float pitch)
{
    // A value that is not finite is refused before it is stored, as it would otherwise be sent to
    // the channels again with every ApplySettings.
    if (IsNotFinite(pitch))
    {
        if (std::isnan(pitch))
            ErrorString("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!");
        else
            ErrorString("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!");
        return;
    }
    m_Pitch = pitch;
    ForEachChannel([&](audiokit::Channel& channel, float, bool) {
        // Pitch multiplies the sound's default frequency, not the channel's current one, so
        // repeated calls do not add up: 44100 Hz at pitch 0.5 is 22050 however often it is
        // applied. A channel without a sound, such as one playing a filter's unit, is left alone.
        audiokit::Sound* sound = nullptr;
        float frequency = 0.0f;
        if (channel.getCurrentSound(&sound) != audiokit::kOk || sound == nullptr ||
            sound->getDefaults(&frequency, nullptr, nullptr, nullptr) != audiokit::kOk)
            return;
        channel.setFrequency(m_Pitch * frequency);
    });
}

void AudioSource::SetPriority(int32_t priority)
{
    m_Priority = std::clamp(priority, 0, 255);
    ForEachChannel([&](audiokit::Channel& channel, float, bool) { channel.setPriority(m_Priority); });
}

void AudioSource::SetMinDistance(float distance)
{
    m_MinDistance = std::max(distance, 0.0f);
    ForEachChannel([&](audiokit::Channel& channel, float, bool) {
        // Only the kit's value is raised here: with a new minimum of 20 and a maximum of 15 the
        // kit gets 20 and 20, while m_MaxDistance keeps 15 until SetMaxDistance or
        // CheckConsistency runs.
        channel.set3DMinMaxDistance(m_MinDistance, std::max(m_MaxDistance, m_MinDistance));
    });
    PublishRolloff();
}

void AudioSource::SetMaxDistance(float distance)
{
    m_MaxDistance = std::max(distance, m_MinDistance);
    ForEachChannel([&](audiokit::Channel& channel, float, bool) {
        channel.set3DMinMaxDistance(m_MinDistance, m_MaxDistance);
    });
    PublishRolloff();
}

void AudioSource::SetPan2D(float pan)
{
    m_Pan2D = std::clamp(pan, -1.0f, 1.0f);
    ForEachChannel([&](audiokit::Channel& channel, float, bool) { channel.setPan(m_Pan2D); });
}

void AudioSource::SetDopplerLevel(float level)
{
    m_DopplerLevel = std::clamp(level, 0.0f, 5.0f);
    ForEachChannel([&](audiokit::Channel& channel, float, bool) { channel.set3DDopplerLevel(m_DopplerLevel); });
}

void AudioSource::SetLoop(bool loop)
{
    m_Loop = loop;
    ForEachChannel([&](audiokit::Channel& channel, float, bool isMain) {
        // One-shots are never looped; a looping one would not finish, and UpdateChannels would not
        // drop its record.
        channel.setMode(isMain && m_Loop ? audiokit::kModeLoopNormal : audiokit::kModeLoopOff);
    });
}

void AudioSource::SetMute(bool mute)
{
    m_Mute = mute;
    ForEachChannel([&](audiokit::Channel& channel, float, bool) { channel.setMute(m_Mute); });
}

// Transfer does not carry the cone, so loading leaves these three values as they were.
void AudioSource::SetConeSettings(float insideAngle, float outsideAngle, float outsideVolume)
{
    coneInsideAngle = insideAngle;
    coneOutsideAngle = outsideAngle;
    coneOutsideVolume = std::clamp(outsideVolume, 0.0f, 1.0f);
    ForEachChannel([&](audiokit::Channel& channel, float, bool) {
        channel.set3DConeSettings(coneInsideAngle, coneOutsideAngle, coneOutsideVolume);
    });
}

void AudioSource::SetRolloffMode(int32_t mode)
{
    m_RolloffMode = mode;
    PublishRolloff();
}

void AudioSource::SetRolloffCurve(const AnimationCurve& curve)
{
    m_RolloffCustomCurve = curve;
    m_RolloffCustomCurve.InvalidateCache();
    PublishRolloff();
}

// Nothing is published here, as this curve is read in Update3D and not by the rolloff callback.
void AudioSource::SetPanLevelCurve(const AnimationCurve& curve)
{
    m_PanLevelCustomCurve = curve;
    m_PanLevelCustomCurve.InvalidateCache();
}

// The mixer thread must not read the members while they change, so it gets a separate copy. A
// published copy is never altered: a change builds a new one, swaps the pointer and deletes the
// old one once the mixer is done with it.
void AudioSource::PublishRolloff()
{
    // Settings pushes repeat the same values (every play applies them all): a copy that would not differ stays.
    const AudioSourceRolloff* current = publishedRolloff.load(std::memory_order_acquire);
    if (current != nullptr && current->minDistance == m_MinDistance && current->maxDistance == m_MaxDistance &&
        current->mode == m_RolloffMode && SameKeys(current->curve, m_RolloffCustomCurve))
        return;
    auto* next = new AudioSourceRolloff();
    next->minDistance = m_MinDistance;
    next->maxDistance = m_MaxDistance;
    next->mode = m_RolloffMode;
    // Only the keys and the two infinity modes are copied; the curve's cache stays behind, since
    // EvaluateAudioRolloff does without it.
    next->curve.m_Curve = m_RolloffCustomCurve.m_Curve;
    next->curve.m_PreInfinity = m_RolloffCustomCurve.m_PreInfinity;
    next->curve.m_PostInfinity = m_RolloffCustomCurve.m_PostInfinity;
    // The release half of the exchange makes the fields written above visible to the mixer's
    // acquire load before it can follow the pointer.
    const AudioSourceRolloff* previous = publishedRolloff.exchange(next, std::memory_order_acq_rel);
    if (previous == nullptr)
        return;
    // The mixer reads a copy only inside a block it mixes under the kit's lock; once a kit call has taken that
    // lock after the exchange, no block can still be reading the previous copy.
    if (AudioManager* manager = GetAudioManager())
        manager->WaitForMixerBlock();
    delete previous;
}

// Runs for a channel of any source and finds its owner through the channel's user data. Every
// failure on the way, such as user data not set yet, answers 0, which is silence.
float AudioSource::RolloffCallback(audiokit::Channel channel, float distance)
{
    void* userData = nullptr;
    if (channel.getUserData(&userData) != audiokit::kOk || userData == nullptr)
        return 0.0f;
    const AudioSource* source = nullptr;
    const uintptr_t bits = reinterpret_cast<uintptr_t>(userData);
    // A value of 0x1001 is a one-shot whose record lies at 0x1000; the bit has to be cleared
    // before the pointer is used. An untagged value is the source itself.
    if ((bits & kOneShotTag) != 0)
        source = reinterpret_cast<const OneShot*>(bits & ~kOneShotTag)->source;
    else
        source = static_cast<const AudioSource*>(userData);
    if (source == nullptr)
        return 0.0f;
    const AudioSourceRolloff* rolloff = source->publishedRolloff.load(std::memory_order_acquire);
    if (rolloff == nullptr)
        return 0.0f;
    return EvaluateAudioRolloff(*rolloff, distance, AudioManager::GetRolloffScaleFromAnyThread());
}

// The common gate of Play and PlayOneShot. Disabled audio refuses silently, an inactive source
// with a warning. On success the groups have been set up, so a new channel can go straight into
// the dry group.
AudioManager* AudioSource::ManagerToPlayWith()
{
    AudioManager* manager = GetAudioManager();
    if (manager == nullptr || manager->IsAudioDisabled())
        return nullptr;
    if (!IsActiveAndEnabled())
    {
        WarningStringObject("Can not play a disabled audio source", GetInstanceID());
        return nullptr;
    }
    SetupGroups();
    return manager;
}

void AudioSource::Play(double delaySeconds)
{
    AudioManager* manager = ManagerToPlayWith();
    if (manager == nullptr)
        return;
    AudioClip* clip = GetClip();
    // The sound is made ready before the current channel is touched, so a clip that fails to load
    // leaves running playback alone.
    if (clip != nullptr && !clip->EnsureSoundCreated())
        return;

    if (!mainChannel.isNull())
    {
        mainChannel.setChannelGroup(dryGroup);
        bool channelPaused = false;
        // A paused main channel carries on from its position and ignores the delay. A running one,
        // or one whose handle the kit no longer accepts, is stopped below and started anew, while
        // the one-shots play on.
        if (mainChannel.getPaused(&channelPaused) == audiokit::kOk && channelPaused)
        {
            ApplySettings();
            const bool paused = PausedForManager();
            mainChannel.setPaused(paused);
            if (clip != nullptr)
                mainChannel.setMode(clip->Is3D() ? audiokit::kMode3D : audiokit::kMode2D);
            manager->TrackSource(*this, paused);
            return;
        }
        Stop(false);
    }

    if (clip == nullptr)
    {
        if (!PlayFirstFilterAsSound(*manager))
        {
            mainChannel = audiokit::Channel();
            return;
        }
    }
    else if (!clip->CreateChannel(mainChannel))
    {
        mainChannel = audiokit::Channel();
        return;
    }

    // Group, filters, user data, settings and place are all applied before setPaused lets the
    // channel go. RolloffCallback, for one, answers 0 until the user data is set.
    mainChannel.setChannelGroup(dryGroup);
    AttachFilters();
    mainChannel.setUserData(this);
    ApplySettings();
    Update3D(mainChannel);
    mainChannel.setPosition(0, audiokit::kTimeUnitPcm);
    manager->ScheduleSource(*this, delaySeconds);
    pausedMark = false;
    const bool paused = PausedForManager();
    // A delayed start waits paused until the manager's next update has given the channel its start clock, so
    // no block is mixed before it.
    mainChannel.setPaused(paused || delaySeconds != 0.0);
    manager->TrackSource(*this, paused);
}

bool AudioSource::PlayFirstFilterAsSound(AudioManager& manager)
{
    // Without a clip only a script filter can play as the sound; the built-in filters cannot.
    std::vector<audiokit::DSP*> units;
    if (!GetFilterDSPs(true, units))
        return false;
    // Only the first unit in component order is considered: if a built-in filter comes first,
    // playing is refused even when a script filter follows.
    AudioCustomFilter* filter = AudioCustomFilter::FromDSP(units.front());
    if (filter == nullptr)
    {
        GameObject* owner = GetGameObjectPtr();
        WarningStringObject(FormatString("Only custom filters can be played. Please add a custom filter or an "
                                         "audioclip to the audiosource (%s).",
                                         owner != nullptr ? owner->GetName() : "")
                                .c_str(),
                            GetInstanceID());
        return false;
    }
    filter->SetGeneratorSource(GetInstanceID());
    playedDSP = units.front();
    // The unit leaves the wet group before it is played, so that it does not act as generator and
    // as effect at the same time; AttachFilters skips it for the same reason while playedDSP is
    // set.
    LogKitFailure(playedDSP->remove());
    LogKitFailure(manager.GetSystem()->playDSP(audiokit::kChannelFree, playedDSP, true, &mainChannel));
    if (mainChannel.isNull())
    {
        DropPlayedDSP();
        return false;
    }
    LogKitFailure(mainChannel.setMode(audiokit::kMode3D));
    return true;
}

// Undoes PlayFirstFilterAsSound. With playedDSP cleared, the next AttachFilters treats the unit as
// an ordinary filter again.
void AudioSource::DropPlayedDSP()
{
    if (playedDSP == nullptr)
        return;
    if (AudioCustomFilter* filter = AudioCustomFilter::FromDSP(playedDSP))
        filter->SetGeneratorSource(0);
    LogKitFailure(playedDSP->remove());
    playedDSP = nullptr;
}

void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale)
{
    AudioManager* manager = ManagerToPlayWith();
    if (manager == nullptr)
        return;
    // The record is allocated on its own because the channel's user data holds its address, which
    // must not move when the oneShots vector grows. Until it enters that list, a failure has to
    // delete it here.
    auto* record = new OneShot();
    record->clip = clip.GetInstanceID();
    record->volumeScale = volumeScale;
    record->source = this;
    if (!clip.EnsureSoundCreated() || !clip.CreateChannel(record->channel))
    {
        delete record;
        return;
    }
    AttachFilters();
    record->channel.setUserData(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(record) | kOneShotTag));
    if (dryGroup != nullptr)
        record->channel.setChannelGroup(dryGroup);
    GameObject* owner = GetGameObjectPtr();
    Transform* transform = owner != nullptr ? owner->FindTransform() : nullptr;
    const audiokit::Vector position = KitVector(transform != nullptr ? transform->GetWorldPosition()
                                                                     : Vector3f(0.0f, 0.0f, 0.0f));
    const audiokit::Vector still;
    record->channel.set3DAttributes(&position, &still);
    // The record has to be in the list before ApplySettings, which reaches channels through
    // ForEachChannel; otherwise the new one would miss volume, pitch and the rest.
    oneShots.push_back(record);
    ApplySettings();
    const bool paused = PausedForManager();
    record->channel.setPaused(paused);
    manager->TrackSource(*this, paused);
}

// The channel stops before its record goes, because RolloffCallback reaches the record through the
// channel. The pointer stays in oneShots, so the caller has to remove it there.
void AudioSource::StopOneShot(OneShot* record)
{
    record->channel.stop();
    delete record;
}

void AudioSource::Stop(bool stopOneShots)
{
    scheduledStart = false;
    scheduledEnd = false;
    if (!mainChannel.isNull())
        mainChannel.stop();
    mainChannel = audiokit::Channel();
    DropPlayedDSP();
    if (stopOneShots)
    {
        for (OneShot* record : oneShots)
            StopOneShot(record);
        oneShots.clear();
    }
    // Remaining one-shots still run through the filter chain and need the manager's updates, so
    // both are kept until none is left. When Play restarts a source without one-shots, it attaches
    // the filters and tracks the source again afterwards.
    if (oneShots.empty())
        RemoveFilterDSPsAndLeaveLists();
}

// Looks only for units that already exist, as stopping is no reason to create one.
void AudioSource::RemoveFilterDSPsAndLeaveLists()
{
    std::vector<audiokit::DSP*> units;
    GetFilterDSPs(false, units);
    for (audiokit::DSP* unit : units)
        LogKitFailure(unit->remove());
    if (AudioManager* manager = GetAudioManager())
        manager->RemoveSource(*this);
}

bool AudioSource::IsPlaying() const
{
    if (mainChannel.isNull())
        return false;
    audiokit::Channel channel = mainChannel;
    bool channelPaused = false;
    if (channel.getPaused(&channelPaused) != audiokit::kOk)
        return false;
    // Without the mark a valid channel counts as playing even while paused, which covers a delayed
    // start still waiting for its clock. With the mark the channel must really be running. A
    // failing getPaused above means the handle has ended.
    if (!pausedMark)
        return true;
    bool playing = false;
    channel.isPlaying(&playing);
    return playing && !channelPaused;
}

void AudioSource::Shutdown()
{
    Stop(true);
    ReleaseGroups();
}

void AudioSource::SetOneShotsPaused(bool paused)
{
    for (OneShot* record : oneShots)
        record->channel.setPaused(paused);
}

// Moves the scheduled start and end later by the given number of frames. Times that were never
// scheduled are skipped, so a channel does not gain a start or an end it did not have.
void AudioSource::DelayScheduledTimes(uint64_t frames)
{
    if (mainChannel.isNull())
        return;
    for (const audiokit::DelayType type : {audiokit::kDelayDspClockStart, audiokit::kDelayDspClockEnd})
    {
        if ((type == audiokit::kDelayDspClockStart && !scheduledStart) ||
            (type == audiokit::kDelayDspClockEnd && !scheduledEnd))
            continue;
        unsigned int high = 0;
        unsigned int low = 0;
        if (mainChannel.getDelay(type, &high, &low) != audiokit::kOk)
            continue;
        // A start at the clock's end (a wait too long to reach) stays there.
        const uint64_t clock = SaturatedSum((uint64_t(high) << 32) | low, frames);
        // The kit takes the 64-bit clock in two halves: high 1 and low 0xFFFFFF00 plus 0x200
        // frames make 0x200000100, sent as high 2 and low 0x100.
        mainChannel.setDelay(type, static_cast<unsigned int>(clock >> 32), static_cast<unsigned int>(clock));
    }
}

void AudioSource::Update()
{
    if (UpdatesEveryFrame())
        UpdateChannels();
}

// Does the same work as Update, at the other rate. A source should pass only one of the two tests,
// since each pass moves lastPosition on and the velocity is measured from it.
void AudioSource::FixedUpdate()
{
    if (UpdatesInFixedSteps())
        UpdateChannels();
}

void AudioSource::UpdateChannels()
{
    if (!IsActiveAndEnabled())
        return;
    for (auto it = oneShots.begin(); it != oneShots.end();)
    {
        bool playing = false;
        // A one-shot stays only while its handle is valid, it is playing and Update3D accepts it.
        // Otherwise its record is freed, and erase supplies the next iterator, as the old one is
        // invalid.
        if ((*it)->channel.isPlaying(&playing) == audiokit::kOk && playing && Update3D((*it)->channel))
        {
            ++it;
            continue;
        }
        StopOneShot(*it);
        it = oneShots.erase(it);
    }
    if (mainChannel.isNull())
        return;
    bool channelPaused = false;
    const int answer = mainChannel.getPaused(&channelPaused);
    // The handle is cleared so that IsPlaying answers false and the setters no longer address a
    // channel that may be gone.
    if (answer == audiokit::kErrInvalidHandle)
    {
        // Finished, stopped or stolen by the kit.
        scheduledStart = false;
        scheduledEnd = false;
        mainChannel = audiokit::Channel();
    }
    else if (!channelPaused)
        Update3D(mainChannel);
}

// Returns false only when the channel is gone, which makes UpdateChannels drop a one-shot. A
// source without a transform keeps its channel and just gets no new place.
bool AudioSource::Update3D(const audiokit::Channel& handle)
{
    audiokit::Channel channel = handle;
    bool playing = false;
    if (channel.isNull() || channel.isPlaying(&playing) == audiokit::kErrInvalidHandle)
        return false;
    GameObject* owner = GetGameObjectPtr();
    Transform* transform = owner != nullptr ? owner->FindTransform() : nullptr;
    if (transform == nullptr)
        return true;
    const Vector3f position = transform->GetWorldPosition();
    // A body's velocity comes from physics. Otherwise it is the move since the last stored
    // position times the inverse time step: 0.5 units in 0.02 seconds give 0.5 x 50 = 25 units per
    // second.
    Vector3f velocity(0.0f, 0.0f, 0.0f);
    Component* body = owner->FindComponentDerivedFrom(ClassIDs::Rigidbody);
    IPhysics* physics = body != nullptr ? GetPhysicsInterface() : nullptr;
    if (physics != nullptr)
        // Rigidbody derives from Component alone, so the component's address is the body's.
        velocity = physics->GetVelocity(*reinterpret_cast<Rigidbody*>(body));
    else
        velocity = (position - lastPosition) * GetAudioInverseDeltaTime();

    Vector3f facing = transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
    const float facingLength = Magnitude(facing);
    // The kit gets a unit vector, or zero when the direction is too short to divide by its length.
    facing = facingLength > kTinyLength ? facing / facingLength : Vector3f(0.0f, 0.0f, 0.0f);
    const audiokit::Vector orientation = KitVector(facing);
    channel.set3DConeOrientation(&orientation);
    const audiokit::Vector kitPosition = KitVector(position);
    const audiokit::Vector kitVelocity = KitVector(velocity);
    channel.set3DAttributes(&kitPosition, &kitVelocity);

    AudioManager* manager = GetAudioManager();
    Vector3f listenerPosition;
    // Without an active listener there is no distance, so pan level, spread and filter cutoff keep
    // their last values.
    if (manager != nullptr && manager->GetActiveListenerPosition(listenerPosition))
    {
        const float distance = Magnitude(position - listenerPosition);
        // The curves are read over the share of MaxDistance: 125 of 500 gives 0.25. A spread value
        // of 0.5 there becomes 180 degrees. A maximum of 0 counts as ratio 0 and avoids the
        // division.
        const float ratio = m_MaxDistance > 0.0f ? distance / m_MaxDistance : 0.0f;
        channel.set3DPanLevel(std::clamp(EvaluateAtRatio(m_PanLevelCustomCurve, ratio), 0.0f, 1.0f));
        if (!m_audioClip.IsNull())
            channel.set3DSpread(std::clamp(EvaluateAtRatio(m_SpreadCustomCurve, ratio), 0.0f, 1.0f) * 360.0f);
        // A low-pass filter's distance curve of two keys or more drives its cutoff.
        if (GameObject* owner = GetGameObjectPtr())
            if (Component* filter = owner->FindComponentOfExactClass(ClassIDs::AudioLowPassFilter))
                static_cast<AudioLowPassFilter*>(filter)->ApplyDistanceRatio(ratio);
    }
    // Stored last, because the velocity above still needed the previous position.
    lastPosition = position;
    return true;
}
