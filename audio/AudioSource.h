// AudioSource: the component that plays clips at its game object's place: one main channel and any number of
// one-shots, routed through its own dry and wet groups into the audio manager's tree, with the kit's 3D state
// (place, velocity, distances, pan level, spread) kept up to date while it plays.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "audio/AudioBehaviour.h"
#include "core/AnimationCurve.h"
#include "core/Vector3.h"
#include "kits/audio/Channel.h"
#include "object/PPtr.h"
#include "serialize/SerializeObject.h"

class AudioClip;
class AudioManager;
namespace audiokit
{
class ChannelGroup;
class DSP;
}

enum AudioRolloffMode : int32_t
{
    kRolloffLogarithmic = 0,
    kRolloffLinear = 1,
    kRolloffCustom = 2,
};

// What the mixer thread's rolloff callback reads of a source: an immutable copy, replaced whole whenever one of
// its values changes, so the callback takes no lock and never meets a curve the main thread is changing.
struct AudioSourceRolloff
{
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    int32_t mode = kRolloffLogarithmic;
    AnimationCurve curve;                // evaluated without its caches (they belong to one thread)
};

// The gain of a source's channel at a distance, as the rolloff callback gives it; rolloffScale is the audio
// manager's "Rolloff Scale".
float EvaluateAudioRolloff(const AudioSourceRolloff& rolloff, float distance, float rolloffScale);

class AudioSource : public AudioBehaviour
{
    using Super = AudioBehaviour;

public:
    static constexpr int32_t kClassID = ClassIDs::AudioSource;

    AudioSource(MemoryLabel label, ObjectCreationMode mode);
    // Stops every channel, releases the groups and leaves the manager's lists.
    ~AudioSource() override;
    int32_t GetClassID() const override { return ClassIDs::AudioSource; }

    // Version 3: the Behaviour part, m_audioClip, m_PlayOnAwake, align, m_Volume, m_Pitch, "Loop", "Mute", align,
    // "Priority", "DopplerLevel", "MinDistance", "MaxDistance", "Pan2D", "rolloffMode", "BypassEffects",
    // "BypassListenerEffects", "BypassReverbZones", align, the three curves.
    DECLARE_OBJECT_SERIALIZE()
    void OnAfterLoad(int32_t mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(int32_t operation) override;
    // Called by the audio manager for sources in its active list, not by the behaviour lists.
    void Update() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    static void RegisterClass();
    // The "OnDidAddComponent" handler: a filter added at run time joins the wet group.
    static void InitializeClass();

    // delaySeconds: 0 now, negative a wait of that many seconds, positive an absolute time on the pause-corrected
    // mixer clock.
    void Play(double delaySeconds = 0.0);
    void PlayOneShot(AudioClip& clip, float volumeScale);
    void Stop(bool stopOneShots);
    bool IsPlaying() const;
    // The kit is closing: channels, filter DSPs and groups go.
    void Shutdown();
    void ApplySettings();
    void SetupGroups();
    void AttachFilters();
    // The units of the game object's filters in component order (made on demand with create); false when none.
    bool GetFilterDSPs(bool create, std::vector<audiokit::DSP*>& outUnits);

    void SetClip(AudioClip* clip);
    AudioClip* GetClip() const;
    InstanceID GetClipInstanceID() const { return m_audioClip.GetInstanceID(); }
    float GetVolume() const { return m_Volume; }
    void SetVolume(float volume);
    float GetPitch() const { return m_Pitch; }
    void SetPitch(float pitch);
    int32_t GetPriority() const { return m_Priority; }
    void SetPriority(int32_t priority);
    float GetMinDistance() const { return m_MinDistance; }
    void SetMinDistance(float distance);
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetMaxDistance(float distance);
    // The group that carries the filter chain; null before the first play.
    audiokit::ChannelGroup* GetWetGroup() const { return wetGroup; }
    float GetPan2D() const { return m_Pan2D; }
    void SetPan2D(float pan);
    float GetDopplerLevel() const { return m_DopplerLevel; }
    void SetDopplerLevel(float level);
    bool GetLoop() const { return m_Loop; }
    void SetLoop(bool loop);
    bool GetMute() const { return m_Mute; }
    void SetMute(bool mute);
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }
    void SetPlayOnAwake(bool playOnAwake) { m_PlayOnAwake = playOnAwake; }
    int32_t GetRolloffMode() const { return m_RolloffMode; }
    void SetRolloffMode(int32_t mode);
    const AnimationCurve& GetRolloffCurve() const { return m_RolloffCustomCurve; }
    void SetRolloffCurve(const AnimationCurve& curve);
    const AnimationCurve& GetPanLevelCurve() const { return m_PanLevelCustomCurve; }
    void SetPanLevelCurve(const AnimationCurve& curve);
    void SetBypassEffects(bool bypass) { m_BypassEffects = bypass; }
    void SetBypassListenerEffects(bool bypass) { m_BypassListenerEffects = bypass; }
    void SetConeSettings(float insideAngle, float outsideAngle, float outsideVolume);

    // Run-time state, for the manager and tests.
    const audiokit::Channel& GetMainChannel() const { return mainChannel; }
    size_t GetOneShotCount() const { return oneShots.size(); }
    const audiokit::Channel& GetOneShotChannel(size_t index) const { return oneShots[index]->channel; }
    bool GetPausedMark() const { return pausedMark; }
    void SetPausedMark(bool paused) { pausedMark = paused; }
    bool HasScheduledStart() const { return scheduledStart; }
    bool HasScheduledEnd() const { return scheduledEnd; }
    void SetScheduledStart(bool scheduled) { scheduledStart = scheduled; }
    bool GetIgnoreListenerPause() const { return ignoreListenerPause; }
    double GetScheduledDelay() const { return scheduledDelay; }
    void SetScheduledDelay(double delay) { scheduledDelay = delay; }
    // Pauses or resumes every one-shot channel.
    void SetOneShotsPaused(bool paused);
    // Moves a pending scheduled start or end later by frames of the mixer clock (a pause that ended).
    void DelayScheduledTimes(uint64_t frames);
    // The copy the mixer thread reads; never null.
    const AudioSourceRolloff& GetPublishedRolloff() const { return *publishedRolloff.load(std::memory_order_acquire); }

    // The kit's rolloff callback (mixer thread): the channel's source from its user data, then its published
    // rolloff; 0 for a channel of no source.
    static float RolloffCallback(audiokit::Channel channel, float distance);

    BehaviourListNode listNode{this};       // the manager's active or paused list
    BehaviourListNode scheduledNode{this};  // the manager's scheduled list

private:
    struct OneShot
    {
        audiokit::Channel channel;
        InstanceID clip = 0;
        float volumeScale = 1.0f;
        AudioSource* source = nullptr;
    };

    void UpdateChannels();
    bool Update3D(const audiokit::Channel& channel);
    bool IsActiveAndEnabled() const;
    // The manager, with the groups set up, when a play may go ahead: not with audio disabled in the project, and
    // not (with a warning) for a disabled source or an inactive game object.
    AudioManager* ManagerToPlayWith();
    void RemoveFilterDSPsAndLeaveLists();
    // The first filter's unit as the main channel's sound, when it is a script filter's; else the warning.
    bool PlayFirstFilterAsSound(AudioManager& manager);
    // The unit played as the sound leaves its channel; its filter forgets this source.
    void DropPlayedDSP();
    void StopOneShot(OneShot* record);
    void ReleaseGroups();
    // Each filter component of the game object, in component order; none once the source is being destroyed.
    template <class Apply>
    void ForEachFilter(Apply&& apply);
    // Every channel in play: the main one first, then the one-shots in play order.
    template <class Apply>
    void ForEachChannel(Apply&& apply);
    void PublishRolloff();
    bool PausedForManager() const;

    // Set by the destructor: a hierarchy is destroyed one object at a time, so the game object's other components
    // may already be gone; each filter releases its own unit.
    bool m_Destroying = false;
    PPtr<AudioClip> m_audioClip;
    bool m_PlayOnAwake = true;
    float m_Volume = 1.0f;              // 0 to 1
    float m_Pitch = 1.0f;               // -3 to 3
    bool m_Loop = false;
    bool m_Mute = false;
    int32_t m_Priority = 128;           // 0 to 255, 0 most important
    float m_DopplerLevel = 1.0f;        // 0 to 5
    float m_MinDistance = 1.0f;         // world units, 0 or more
    float m_MaxDistance = 500.0f;       // world units, above MinDistance
    float m_Pan2D = 0.0f;               // -1 left to 1 right
    int32_t m_RolloffMode = kRolloffLogarithmic;
    bool m_BypassEffects = false;
    bool m_BypassListenerEffects = false;
    bool m_BypassReverbZones = false;
    AnimationCurve m_RolloffCustomCurve;    // gain over distance / MaxDistance
    AnimationCurve m_PanLevelCustomCurve;   // 2D (0) to 3D (1) over distance / MaxDistance
    AnimationCurve m_SpreadCustomCurve;     // spread (x 360 degrees) over distance / MaxDistance

    audiokit::Channel mainChannel;
    audiokit::DSP* playedDSP = nullptr;     // a script filter's unit played in place of a clip, or null
    std::vector<OneShot*> oneShots;         // in play order; each channel's user data is the record's address | 1
    audiokit::ChannelGroup* dryGroup = nullptr;
    audiokit::ChannelGroup* wetGroup = nullptr;
    bool pausedMark = true;
    bool scheduledStart = false;
    bool scheduledEnd = false;
    bool ignoreListenerVolume = false;  // nothing sets these two
    bool ignoreListenerPause = false;
    float coneInsideAngle = 360.0f;     // degrees
    float coneOutsideAngle = 360.0f;    // degrees
    float coneOutsideVolume = 1.0f;     // 0 to 1
    Vector3f lastPosition{0.0f, 0.0f, 0.0f};
    double scheduledDelay = 0.0;        // seconds, as Play received it
    std::atomic<const AudioSourceRolloff*> publishedRolloff{nullptr};
};
