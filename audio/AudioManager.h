// AudioManager: the global manager that owns the audio kit: starts and stops it from the project's audio settings,
// builds the fixed tree of channel groups every sound is routed through, and runs once per frame and fixed step.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Vector3.h"
#include "kits/audio/Result.h"
#include "object/Behaviour.h"
#include "object/GameManager.h"
#include "serialize/SerializeObject.h"

class AudioKitCalls;
class AudioListener;
class AudioReverbZone;
class AudioSource;
class WWW;
class ScriptSampleBuffers;
namespace audiokit
{
class Channel;
class ChannelGroup;
class Sound;
class System;
struct CreateSoundExInfo;
}

// Where the mix goes instead of the host's device: the kit's capture sink, which writes a WAV file as it mixes
// (the file's header is brought up to date whenever the kit closes) and keeps only its latest frames. The clock
// (seconds since the kit started) paces the mix; it is read on the main thread. A clock without a file has the sink
// only pace the mix, keeping and writing nothing, so what plays and ends follows that clock rather than the host's.
struct AudioCaptureSettings
{
    std::string wavPath;                    // empty: no file (and no capture at all without a clock)
    double (*clock)(void* userData) = nullptr;
    void* clockUserData = nullptr;
};

class AudioManager : public GlobalGameManager
{
    using Super = GlobalGameManager;

public:
    static constexpr int32_t kClassID = ClassIDs::AudioManager;

    AudioManager(MemoryLabel label, ObjectCreationMode mode);
    // Closes the kit and releases its system object.
    ~AudioManager() override;
    int32_t GetClassID() const override { return ClassIDs::AudioManager; }

    // m_Volume, "Rolloff Scale", m_SpeedOfSound, "Doppler Factor", "Default Speaker Mode", m_DSPBufferSize,
    // m_DisableAudio (one byte, nothing aligned after it).
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    // Applies the settings: starts the kit, restarts it for a new speaker mode, sets volume and 3D settings.
    void OnAfterLoad(int32_t mode) override;

    static void RegisterClass();

    bool InitFMOD();
    // Stops and releases everything living in the kit; the system object stays.
    void CloseFMOD();
    // CloseFMOD, InitFMOD, then every clip remade (from its bytes, else reloaded from its file).
    void RestartFMOD();

    void SetPause(bool paused);
    void Update() override;   // reached through IAudio, once per frame
    void FixedUpdate();

    // Sound creation and play for clips; null or false (the kit's error kept as the last kit error) on failure.
    audiokit::Sound* CreateSound(const char* nameOrData, audiokit::CreateSoundExInfo& info, uint32_t mode,
                                 bool useHardware);
    bool PlaySound(audiokit::Sound& sound, bool paused, audiokit::Channel& outChannel);
    // A sound read from a web request's downloaded bytes through the request file callbacks; streamed while the
    // download runs, or made whole (or kept compressed) from a finished one. Null, with the last kit error, when
    // the kit refuses. Only while the kit runs.
    audiokit::Sound* CreateSoundFromWWW(WWW* request, bool is3D, int32_t type, int32_t format, int32_t frequency,
                                        int32_t channels, bool stream, bool compressed);

    // True for 0; otherwise keeps the kit's text and code, logs message + text as an error and answers false.
    bool CheckFMODResult(int result, const char* message);

    bool IsKitRunning() const { return running; }
    audiokit::System* GetSystem() const { return system; }
    audiokit::ChannelGroup* GetChannelGroupFXUseVolume() const { return fxUseVolume; }
    audiokit::ChannelGroup* GetChannelGroupFXIgnoreVolume() const { return fxIgnoreVolume; }
    audiokit::ChannelGroup* GetChannelGroupNoFXUseVolume() const { return noFxUseVolume; }
    audiokit::ChannelGroup* GetChannelGroupNoFXIgnoreVolume() const { return noFxIgnoreVolume; }
    audiokit::ChannelGroup* GetMasterGroup() const { return masterGroup; }
    int32_t GetSpeakerModeInEffect() const { return speakerModeInEffect; }
    bool IsPaused() const { return paused; }
    // Mixer frames spent paused since the kit first started.
    uint64_t GetPausedClock() const { return pausedClock; }
    // The mixer clock (frames since the kit started), 0 while it is not running.
    uint64_t GetDSPClock() const;
    const std::string& GetLastErrorText() const { return lastErrorText; }
    int GetLastErrorCode() const { return lastErrorCode; }

    float GetVolume() const { return m_Volume; }
    void SetVolume(float volume) { m_Volume = volume; }
    int32_t GetDefaultSpeakerMode() const { return m_DefaultSpeakerMode; }
    void SetDefaultSpeakerMode(int32_t mode) { m_DefaultSpeakerMode = mode; }
    void SetDisableAudio(bool disable) { m_DisableAudio = disable; }
    void SetDSPBufferSize(int32_t frames) { m_DSPBufferSize = frames; }

    // The kit's start-up calls (null: the kit's own); tests stand in for drivers and refusals with it.
    static void SetKitCalls(AudioKitCalls* calls);
    static AudioKitCalls& GetKitCalls();
    // The capture sink in the device's place, for every later start of the kit.
    static void SetCaptureSettings(const AudioCaptureSettings& settings);
    static const AudioCaptureSettings& GetCaptureSettings();
    // Brings the capture file up to what the sink mixed; false when the kit does not capture, or after an error
    // line.
    bool WriteCapture();

    bool IsAudioDisabled() const { return m_DisableAudio; }
    float GetRolloffScale() const { return m_RolloffScale; }
    void SetRolloffScale(float scale) { m_RolloffScale = scale; }
    // The "Rolloff Scale" last applied, for the rolloff callback on the mixer thread.
    static float GetRolloffScaleFromAnyThread();
    // Returns once the mixer is between blocks (a kit call that takes the kit's lock); nothing while the kit is
    // not running.
    void WaitForMixerBlock() const;

    // The source lists. A source is in the active or the paused list (or neither) and, besides, maybe in the
    // scheduled list. Each joins at the front; the walks go from the back, oldest member first.
    void TrackSource(AudioSource& source, bool paused);
    void RemoveSource(AudioSource& source);
    void ScheduleSource(AudioSource& source, double delaySeconds);
    bool IsSourceActive(const AudioSource& source) const;
    bool IsSourcePaused(const AudioSource& source) const;
    bool IsSourceScheduled(const AudioSource& source) const;

    // The listeners, newest first: sources measure against the newest, and it reaches the kit last each update.
    void AddListener(AudioListener& listener);
    void RemoveListener(AudioListener& listener);
    AudioListener* GetActiveListener() const;
    // The reverb zones, newest first; updated oldest first every frame.
    void AddReverbZone(AudioReverbZone& zone);
    void RemoveReverbZone(AudioReverbZone& zone);
    bool IsReverbZoneListed(const AudioReverbZone& zone) const;
    // The newest listener's world position; false without a listener.
    bool GetActiveListenerPosition(Vector3f& outPosition) const;
    // The kit's listener 0; nothing while the kit is not running.
    void SetListenerAttributes(const Vector3f& position, const Vector3f& velocity, const Vector3f& forward,
                               const Vector3f& up);

    // The script filters' sample arrays, made on the first call (main thread, kit running) and dropped when the
    // kit closes. The mixer thread reads them through the second form, which never makes them.
    ScriptSampleBuffers& GetScriptSampleBuffers();
    const ScriptSampleBuffers* GetScriptSampleBuffersIfMade() const { return scriptSampleBuffers.get(); }

private:
    void ReleaseChannelGroups();
    void StartScheduledSources();
    // The members of a list, oldest first, as instance IDs: any call on one may change the lists.
    static std::vector<InstanceID> OldestFirst(const BehaviourListNode& head);

    BehaviourListNode activeSources;
    BehaviourListNode pausedSources;
    BehaviourListNode scheduledSources;
    BehaviourListNode listeners;
    BehaviourListNode reverbZones;

    float m_Volume = 1.0f;
    float m_RolloffScale = 1.0f;        // stored as "Rolloff Scale"
    float m_SpeedOfSound = 347.0f;      // stored only
    float m_DopplerFactor = 1.0f;       // stored as "Doppler Factor"
    int32_t m_DefaultSpeakerMode = 2;   // stored as "Default Speaker Mode"; the kit's numbering, 2 = stereo
    int32_t m_DSPBufferSize = 0;        // mixer buffer in frames; 0 keeps the kit's
    bool m_DisableAudio = false;

    float appliedVolume = 1.0f;
    bool paused = false;
    bool running = false;               // init succeeded and close has not run since
    bool capturing = false;             // the kit mixes into the capture sink's file
    audiokit::System* system = nullptr;
    audiokit::ChannelGroup* masterGroup = nullptr;
    audiokit::ChannelGroup* fxIgnoreVolume = nullptr;
    audiokit::ChannelGroup* fxUseVolume = nullptr;
    audiokit::ChannelGroup* noFxIgnoreVolume = nullptr;
    audiokit::ChannelGroup* noFxUseVolume = nullptr;
    int32_t speakerModeInEffect = 2;
    uint32_t driverCaps = 0;
    int32_t controlPanelSpeakerMode = 2;
    std::string lastErrorText;
    int lastErrorCode = 0;
    uint64_t clockAtPause = 0;          // mixer frames
    uint64_t pausedClock = 0;           // mixer frames spent paused, in total
    std::unique_ptr<ScriptSampleBuffers> scriptSampleBuffers;
};

// The manager in slot 3, or null.
AudioManager* GetAudioManager();

// The kit's createSound as clips need it: a UTF-8 path turned into UTF-16, the stream decoder chosen by
// useHardware, one retry as MPEG after a format error, and the sound set to play once (channels loop by their own
// mode). Answers the kit's result; outSound is set on success.
// The file callbacks through which the kit reads a web request's downloaded bytes (the name given to open is the
// request). Each holds the request's received-data lock while it reads; they may run on a kit thread.
struct WWWFileCallbacks
{
    static audiokit::Result Open(const char* name, int unicode, unsigned int* fileSize, void** handle,
                                 void** userData);
    static audiokit::Result Close(void* handle, void* userData);
    static audiokit::Result Read(void* handle, void* buffer, unsigned int sizeBytes, unsigned int* bytesRead,
                                 void* userData);
    static audiokit::Result Seek(void* handle, unsigned int position, void* userData);
};

int CreateKitSound(audiokit::System& system, const char* nameOrData, audiokit::CreateSoundExInfo& info, uint32_t mode,
                   bool useHardware, audiokit::Sound*& outSound);
