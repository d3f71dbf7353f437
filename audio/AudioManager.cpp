// AudioManager: start-up and shut-down of the audio kit, the channel-group tree, pause bookkeeping on the mixer
// clock, and sound creation for clips.
#include "audio/AudioManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "audio/AudioClip.h"
#include "audio/AudioCustomFilter.h"
#include "audio/AudioFilter.h"
#include "audio/AudioKitCalls.h"
#include "audio/AudioListener.h"
#include "audio/AudioReverbZone.h"
#include "audio/AudioSource.h"
#include "core/CheckedSize.h"
#include "core/CommandLine.h"
#include "core/FormatString.h"
#include "core/InitCleanupRegistrar.h"
#include "core/Log.h"
#include "core/MemoryManager.h"
#include "core/UTF8.h"
#include "core/WWW.h"
#include "kits/audio/Channel.h"
#include "kits/audio/ChannelGroup.h"
#include "kits/audio/Sound.h"
#include "kits/audio/System.h"
#include "object/ClassRegistry.h"
#include "object/IntrusiveList.h"
#include "object/ManagerContext.h"
#include "persistence/PersistentManager.h"
#include "persistence/PlayerSettings.h"
#include "scripting/MonoBehaviour.h"
#include "serialize/Transfer.h"

namespace
{
// Runs the audio kit for the engine: it starts and closes the kit, builds the channel groups, and
// keeps linked lists of sources, listeners and reverb zones that the per-step updates walk.
// OnAfterLoad starts or restarts the kit from the project's settings, and the running flag gates
// the per-frame work. List walks use copied instance IDs and look each object up again, because a
// call may relink or destroy objects. Pausing moves playing sources to another list and counts the
// frames spent paused, which scheduled starts then add. Sounds are made from paths, from memory or
// from web requests read through callbacks.
constexpr int kKitChannels = 100;
constexpr unsigned int kProfilingFlag = 0x20;
constexpr unsigned int kStreamBufferBytes = 64000;
constexpr int kDSPBufferCount = 4;
// A project mode with this value is exempt from the clamp in InitFMOD: it is requested even when
// the control panel reports a lower mode.
constexpr int32_t kMatrixStereoSpeakerMode = 7;

// Null selects the forwarding default. A table set here is not owned, so it must outlive its use
// by the manager.
AudioKitCalls* gKitCalls = nullptr;
AudioCaptureSettings gCapture;
// A copy of m_RolloffScale for other threads, written by OnAfterLoad. Relaxed order is enough
// because no other data is published along with it.
std::atomic<float> gMixerRolloffScale{1.0f};

AudioKitCalls& KitCalls()
{
    return gKitCalls != nullptr ? *gKitCalls : GetKitAudioCalls();
}

// The platform record handed to init: the audio-session category, then two flags.
struct IOSAudioRecord
{
    int32_t sessionCategory = 1;
    uint8_t reserved = 0;           // byte 4
    uint8_t mixWithOthers = 1;      // byte 5: 1 unless the game overrides the music of other apps
    uint8_t padding[2] = {};
};
// Init receives the record as an untyped pointer, so its layout is the contract: 4 bytes of
// category, two one-byte fields and 2 bytes of padding make 8.
static_assert(sizeof(IOSAudioRecord) == 8);

// Allocating, reallocating and freeing all take their label from here, so a block goes back under
// the label it came from as long as the kit passes the same type. A type without a case of its own
// counts as kMemFMOD.
MemoryLabel KitMemoryLabel(audiokit::MemoryType type)
{
    if (type == audiokit::kMemoryStreamFile || type == audiokit::kMemoryStreamDecode)
        return kMemFMODStream;
    if (type == audiokit::kMemorySampleData)
        return kMemFMODSample;
    if (type == audiokit::kMemoryDspBuffer)
        return kMemFMODExtraDSP;
    return kMemFMOD;
}

// The kit's memory, from its threads too: the engine's labelled allocator is thread-safe. A refusal answers null,
// which the kit reports as its memory error.
void* KitAllocate(unsigned int size, audiokit::MemoryType type, const char*)
{
    return AllocWithLabel(size, 16, KitMemoryLabel(type), kAllocateOptionReturnNullIfOutOfMemory, __FILE__,
                          __LINE__);
}

void* KitReallocate(void* pointer, unsigned int size, audiokit::MemoryType type, const char*)
{
    return ReallocWithLabel(pointer, size, 16, KitMemoryLabel(type), kAllocateOptionReturnNullIfOutOfMemory,
                            __FILE__, __LINE__);
}

void KitFree(void* pointer, audiokit::MemoryType type, const char*)
{
    FreeWithLabel(pointer, KitMemoryLabel(type));
}

// On a kit thread: a changed device list moves the mix to the first device there is.
audiokit::Result DeviceListChanged(audiokit::System* system, audiokit::SystemCallbackType type, void*, void*)
{
    // Other system events are answered with success and otherwise ignored.
    if (type != audiokit::kSystemCallbackDeviceListChanged || system == nullptr)
        return audiokit::kOk;
    int drivers = 0;
    system->getNumDrivers(&drivers);
    // With no device left there is nothing to switch to, so the output stays as it is and the kit
    // sees no error.
    if (drivers < 1)
        return audiokit::kOk;
    const audiokit::Result result = system->setDriver(0);
    if (result != audiokit::kOk)
        ErrorString(FormatString("Default audio device was changed, but the audio system failed to initialize it "
                                 "(%s). This may be because the audio device that Tavix was started on and the "
                                 "device switched to have different sampling rates or speaker configurations. To "
                                 "get sound back you can either adjust the sampling rate on the new device (on "
                                 "Windows using the control panel, on Mac via the Audio MIDI Setup application), "
                                 "switch back to the old device or restart Tavix.",
                                 AudioKitErrorText(result))
                        .c_str());
    return result;
}

// Seconds at rate as whole mixer frames. A wait the 64-bit clock cannot reach (a script's Play(ulong.MaxValue)
// asks for 1.8e19 frames), or one that is not a number, ends at the clock's last frame: the source never starts.
uint64_t ClockFramesFromSeconds(double seconds, int rate)
{
    // A double holds 2^64 exactly, while UINT64_MAX would be rounded up to it. Comparing with >=
    // therefore catches the first value that no longer fits, whose conversion would be undefined.
    // At a rate of 48000, 1.5 seconds give 72000 frames.
    constexpr double kClockFrames = 18446744073709551616.0; // 2^64
    const double frames = std::trunc(seconds * double(rate));
    // NaN needs its own test, since every ordered comparison with it is false.
    if (std::isnan(frames) || frames >= kClockFrames)
        return UINT64_MAX;
    // Zero and negative waits give 0, which also keeps negative values away from the unsigned
    // conversion.
    return frames > 0.0 ? uint64_t(frames) : 0;
}

// The kit gets this function instead of the player's own, so gCapture is read at each call and a
// replaced clock takes effect without registering again. Without a clock, time stands at 0.
double CaptureClockTrampoline(void*)
{
    return gCapture.clock != nullptr ? gCapture.clock(gCapture.clockUserData) : 0.0;
}

// Every audio clip by instance ID: a clip's rebuild may load or destroy objects.
std::vector<InstanceID> AllClipIDs()
{
    std::vector<InstanceID> ids;
    FindInstanceIDsOfClass(ClassIDs::AudioClip, &ids, true);
    return ids;
}

// Null when the object is gone or is not a clip, so loops over IDs can skip it. The class test is
// what makes the static_cast valid.
AudioClip* FindClip(InstanceID id)
{
    Object* object = FindLoadedObject(id);
    return object != nullptr && object->GetClassID() == ClassIDs::AudioClip ? static_cast<AudioClip*>(object)
                                                                             : nullptr;
}

// The comparison is exact: an object of a class derived from T has another ID and answers null.
// Walks over filter subclasses therefore do their own lookup.
template <class T>
T* FindLoadedOfClass(InstanceID id)
{
    Object* object = FindLoadedObject(id);
    return object != nullptr && object->GetClassID() == T::kClassID ? static_cast<T*>(object) : nullptr;
}

template <class T>
std::vector<InstanceID> AllOfClass()
{
    std::vector<InstanceID> ids;
    FindInstanceIDsOfClass(T::kClassID, &ids, true);
    return ids;
}

void LinkAtFront(BehaviourListNode& head, BehaviourListNode& node)
{
    // Unlinking first lets one call move a node from its present list to this one. The newest node
    // ends up at head.next and the oldest at head.previous: linking A and then B gives head, B, A.
    UnlinkListNode(node);
    node.next = head.next;
    node.previous = &head;
    head.next->previous = &node;
    head.next = &node;
}

bool IsLinkedIn(const BehaviourListNode& head, const BehaviourListNode& node)
{
    // A node does not record which list it is in, and IsInList says only that it is in one, so
    // membership of a given list takes a walk.
    for (const BehaviourListNode* at = head.next; at != &head; at = at->next)
        if (at == &node)
            return true;
    return false;
}

audiokit::Vector KitVector(const Vector3f& v)
{
    return audiokit::Vector{v.x, v.y, v.z};
}
} // namespace

AudioManager::AudioManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    // The heads need their circular links before the first LinkAtFront, which writes through
    // head.next without a null test.
    InitListHead(activeSources);
    InitListHead(pausedSources);
    InitListHead(scheduledSources);
    InitListHead(listeners);
    InitListHead(reverbZones);
}

AudioManager::~AudioManager()
{
    // Closing comes first, while the lists are intact and components can still hand back their kit
    // objects.
    CloseFMOD();
    // Components may outlive the manager, so their nodes are detached before the heads they point
    // to are destroyed.
    DetachAllListNodes(activeSources);
    DetachAllListNodes(pausedSources);
    DetachAllListNodes(scheduledSources);
    DetachAllListNodes(listeners);
    DetachAllListNodes(reverbZones);
    // CloseFMOD closes the system but keeps the object for a restart; here it is finally given up.
    if (system != nullptr)
        system->release();
    system = nullptr;
}

template <class TransferFunction>
void AudioManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The strings are the field names given to the transfer, some spelled like the member and some
    // as words. Renaming one changes the serialized form, so the mixed spelling has to stay.
    transfer.Transfer(m_Volume, "m_Volume", kMetaPlainField);
    transfer.Transfer(m_RolloffScale, "Rolloff Scale");
    transfer.Transfer(m_SpeedOfSound, "m_SpeedOfSound");
    transfer.Transfer(m_DopplerFactor, "Doppler Factor");
    transfer.Transfer(m_DefaultSpeakerMode, "Default Speaker Mode");
    transfer.Transfer(m_DSPBufferSize, "m_DSPBufferSize");
    transfer.Transfer(m_DisableAudio, "m_DisableAudio");
}

IMPLEMENT_OBJECT_SERIALIZE(AudioManager)

void AudioManager::Reset()
{
    Super::Reset();
    m_Volume = 1.0f;
    m_RolloffScale = 1.0f;
    m_SpeedOfSound = 347.0f;
    m_DopplerFactor = 1.0f;
    m_DefaultSpeakerMode = 2;
    // 0 means no request: InitFMOD then skips SetDSPBufferSize and the kit keeps its own buffer
    // size.
    m_DSPBufferSize = 0;
    m_DisableAudio = false;
}

void AudioManager::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::AudioManager, sizeof(AudioManager), &ProduceObject<AudioManager>);
}

// Returns true on success, so start-up steps can be chained with || and stop at the first failure.
// A failure leaves its text and code in lastErrorText and lastErrorCode. The kit's text is
// appended directly to the message, which is why the messages end in a separator.
bool AudioManager::CheckFMODResult(int result, const char* message)
{
    if (result == audiokit::kOk)
        return true;
    lastErrorText = AudioKitErrorText(result);
    lastErrorCode = result;
    ErrorString((std::string(message) + lastErrorText).c_str());
    return false;
}

// Takes the kit from nothing, or from a half-finished start, to running. A failed step returns at
// once with running false; a system that was already created is kept, and the next call closes it
// and begins again. Output, speaker mode and buffer size are chosen before Init, callbacks and
// channel groups after it.
bool AudioManager::InitFMOD()
{
    AudioKitCalls& kit = KitCalls();
    const std::string debugLevel = GetCommandLineOptionValue("fmoddebuglevel");
    // atoi gives 0 for text that does not begin with a number, so a malformed value sets level 0
    // instead of stopping the start.
    kit.SetDebugLevel(static_cast<unsigned int>(std::atoi(debugLevel.c_str())));

    if (system == nullptr)
    {
        kit.InitializeMemory(&KitAllocate, &KitReallocate, &KitFree);
        if (!CheckFMODResult(kit.CreateSystem(&system), "FMOD failed to initialize ... "))
        {
            // Keeps the next attempt on the creating branch; the other one would call close
            // through this pointer.
            system = nullptr;
            return false;
        }
    }
    else
    {
        // A start that stopped half-way left the kit set up; it starts over from closed.
        ReleaseChannelGroups();
        system->close();
    }
    // Cleared before the first step that can fail below, so that an early return leaves the
    // per-frame calls switched off.
    running = false;

    int drivers = 0;
    if (!CheckFMODResult(kit.GetNumDrivers(*system, &drivers), "FMOD failed to get number of drivers ... "))
        return false;
    // A WAV path captures to a file, a clock without a path uses the capture sink merely to pace
    // the mix, and neither selects an ordinary output. m_DisableAudio overrules both capture
    // cases, with a warning only where a file was expected.
    const bool paceOnly = gCapture.wavPath.empty() && gCapture.clock != nullptr;
    const bool capture = (!gCapture.wavPath.empty() || paceOnly) && !m_DisableAudio;
    capturing = false;
    if (!gCapture.wavPath.empty() && m_DisableAudio)
        WarningString(FormatString("Audio is disabled in the project's audio settings; nothing is captured to '%s'",
                                   gCapture.wavPath.c_str())
                          .c_str());
    if (capture)
    {
        // The capture sink takes the device's place, paced by the player's clock.
        if (!CheckFMODResult(kit.SetOutput(*system, audiokit::kOutputCapture),
                             "FMOD failed to initialize capture output ... ") ||
            !CheckFMODResult(kit.SetCaptureClock(*system, &CaptureClockTrampoline, nullptr),
                             "FMOD failed to initialize capture output ... ") ||
            !CheckFMODResult(paceOnly ? kit.SetCaptureKeepsFrames(*system, false)
                                      : kit.SetCaptureFile(*system, gCapture.wavPath.c_str()),
                             "FMOD failed to initialize capture output ... "))
            return false;
    }
    else if (drivers == 0 || m_DisableAudio)
    {
        // Without a device, or with audio disabled by the project, the kit still starts, on an
        // output that makes no sound. The rest of the start-up and the calls that depend on
        // running work as usual.
        if (!CheckFMODResult(kit.SetOutput(*system, audiokit::kOutputNoSound),
                             "FMOD failed to initialize nosound device ... "))
            return false;
    }
    else if (!CheckFMODResult(kit.SetOutput(*system, audiokit::kOutputAutoDetect),
                              "FMOD failed to initialize ... "))
        return false;

    // Asked after SetOutput, so the answers describe the output just chosen.
    int driver = 0;
    audiokit::SpeakerMode panelMode = audiokit::kSpeakerModeStereo;
    unsigned int caps = 0;
    if (!CheckFMODResult(kit.GetDriver(*system, &driver), "FMOD failed to get driver capabilities ... ") ||
        !CheckFMODResult(kit.GetDriverCaps(*system, driver, &caps, &panelMode),
                         "FMOD failed to get driver capabilities ... "))
        return false;
    driverCaps = caps;
    controlPanelSpeakerMode = panelMode;

    // Takes the lower of the two modes, except that kMatrixStereoSpeakerMode is requested as it
    // stands. With the panel at 2, a project mode of 6 becomes 2 while 7 stays 7; with the panel
    // at 5, a project mode of 2 stays 2.
    speakerModeInEffect = controlPanelSpeakerMode < m_DefaultSpeakerMode &&
                                  m_DefaultSpeakerMode != kMatrixStereoSpeakerMode
                              ? controlPanelSpeakerMode
                              : m_DefaultSpeakerMode;
    // A refused mode is not fatal, so it bypasses CheckFMODResult and leaves the last error alone.
    // The start fails only if stereo is refused as well.
    if (kit.SetSpeakerMode(*system, static_cast<audiokit::SpeakerMode>(speakerModeInEffect)) != audiokit::kOk)
    {
        ErrorString("FMOD could not set speaker mode to the one specified in the project settings. Falling back to "
                    "stereo.");
        if (!CheckFMODResult(kit.SetSpeakerMode(*system, audiokit::kSpeakerModeStereo),
                             "FMOD failed to set speaker mode ... "))
            return false;
    }

    const unsigned int flags = HasCommandLineOption("fmodprofiler") ? kProfilingFlag : 0;
    IOSAudioRecord record;
    const PlayerSettings* settings = FindPlayerSettings();
    const bool overrideIPodMusic = settings != nullptr && settings->overrideIPodMusic;
    const bool prepareForRecording = settings != nullptr && settings->prepareIOSForRecording;
    // Recording takes precedence over the music override for the category, while mixWithOthers
    // follows the override alone. Both settings on give 4 and 0, the override alone 2 and 0,
    // recording alone 4 and 1, neither 1 and 1.
    record.sessionCategory = prepareForRecording ? 4 : overrideIPodMusic ? 2 : 1;
    record.mixWithOthers = overrideIPodMusic ? 0 : 1;

    // A buffer size has to be requested before Init sets up the mixer.
    if (m_DSPBufferSize != 0 &&
        !CheckFMODResult(kit.SetDSPBufferSize(*system, static_cast<unsigned int>(m_DSPBufferSize), kDSPBufferCount),
                         "FMOD failed to set DSP Buffer size ... "))
        return false;
    // The record is a local, so the pointer passed here is valid only until this function returns.
    if (!CheckFMODResult(kit.Init(*system, kKitChannels, flags, &record), "FMOD failed to initialize ... ") ||
        !CheckFMODResult(kit.SetStreamBufferSize(*system, kStreamBufferBytes, audiokit::kTimeUnitRawBytes),
                         "FMOD failed to initialize ... "))
        return false;
    if (!CheckFMODResult(kit.SetCallback(*system, &DeviceListChanged), "FMOD failed to setup system callbacks ... ") ||
        !CheckFMODResult(kit.Set3DRolloffCallback(*system, &AudioSource::RolloffCallback),
                         "FMOD failed to setup channel callbacks ... "))
        return false;

    const char* groupsFailed = "FMOD failed to setup channel groups ... ";
    // Builds two branches under the master: FX_IgnoreVol holding FX_UseVol, and NoFX_IgnoreVol
    // holding NoFX_UseVol. Volume is set on the two inner groups only, so sound in the outer ones
    // ignores it, while listener filters on FX_IgnoreVol also cover FX_UseVol. The order of the
    // chain matters: AddGroup dereferences pointers that the earlier calls filled in, and ||
    // guarantees that those calls succeeded.
    if (!CheckFMODResult(kit.GetMasterChannelGroup(*system, &masterGroup), groupsFailed) ||
        !CheckFMODResult(kit.CreateChannelGroup(*system, "FX_IgnoreVol", &fxIgnoreVolume), groupsFailed) ||
        !CheckFMODResult(kit.CreateChannelGroup(*system, "FX_UseVol", &fxUseVolume), groupsFailed) ||
        !CheckFMODResult(kit.CreateChannelGroup(*system, "NoFX_IgnoreVol", &noFxIgnoreVolume), groupsFailed) ||
        !CheckFMODResult(kit.CreateChannelGroup(*system, "NoFX_UseVol", &noFxUseVolume), groupsFailed) ||
        !CheckFMODResult(kit.AddGroup(*masterGroup, fxIgnoreVolume), groupsFailed) ||
        !CheckFMODResult(kit.AddGroup(*fxIgnoreVolume, fxUseVolume), groupsFailed) ||
        !CheckFMODResult(kit.AddGroup(*masterGroup, noFxIgnoreVolume), groupsFailed) ||
        !CheckFMODResult(kit.AddGroup(*noFxIgnoreVolume, noFxUseVolume), groupsFailed))
        return false;

    // What the project asks for is now in effect, so the next settings pass does not restart for a mode the
    // driver could not give.
    speakerModeInEffect = m_DefaultSpeakerMode;
    // Set only after the last step, so running also implies that the group pointers are filled in.
    running = true;
    // Pacing alone writes no file, so capturing stays false and CloseFMOD does not try to finish
    // one.
    capturing = capture && !paceOnly;
    return true;
}

void AudioManager::ReleaseChannelGroups()
{
    // Walks the addresses of the members so that each pointer can be cleared as its group goes.
    // The null test covers a start that stopped between two groups, and makes a second call
    // harmless.
    for (audiokit::ChannelGroup** group : {&fxIgnoreVolume, &noFxIgnoreVolume, &fxUseVolume, &noFxUseVolume})
    {
        if (*group != nullptr)
            (*group)->release();
        *group = nullptr;
    }
    // The master group was obtained from the system, not created here, so it is forgotten and not
    // released.
    masterGroup = nullptr;
}

// Makes the holders of kit objects give them up before system->close(), since their pointers would
// dangle afterwards. It tests system and not running, so it also cleans up after a start that
// stopped half-way. The system object survives for InitFMOD to reuse.
void AudioManager::CloseFMOD()
{
    if (system == nullptr)
        return;
    // The file is finished first, while the system is open and capturing is still set;
    // WriteCapture refuses once that flag is cleared.
    if (running && capturing)
        WriteCapture();
    // The IDs are collected once but resolved one at a time, so an object destroyed during the
    // walk is skipped.
    for (InstanceID id : AllOfClass<AudioSource>())
        if (AudioSource* source = FindLoadedOfClass<AudioSource>(id))
            source->Shutdown();
    for (InstanceID id : AllOfClass<AudioListener>())
        if (AudioListener* listener = FindLoadedOfClass<AudioListener>(id))
            listener->ReleaseFilterDSPs();
    for (InstanceID id : AllOfClass<AudioReverbZone>())
        if (AudioReverbZone* zone = FindLoadedOfClass<AudioReverbZone>(id))
            zone->ReleaseReverb();
    // Every filter's unit goes with the kit, so no filter later releases a unit the kit has freed.
    std::vector<InstanceID> filters;
    FindInstanceIDsOfClass(ClassIDs::AudioFilter, &filters, true);
    for (InstanceID id : filters)
    {
        Object* filter = FindLoadedObject(id);
        // The concrete filters have class IDs of their own, so the test accepts any class derived
        // from AudioFilter; an exact comparison would miss them.
        if (filter != nullptr && IsDerivedFrom(filter->GetClassID(), ClassIDs::AudioFilter))
            static_cast<AudioFilter*>(filter)->ReleaseDSP();
    }
    // Script filters too, the listener's among them: a unit kept past the close would be made again by no one.
    for (InstanceID id : AllOfClass<MonoBehaviour>())
        if (MonoBehaviour* behaviour = FindLoadedOfClass<MonoBehaviour>(id))
            if (AudioCustomFilter* scriptFilter = behaviour->GetAudioCustomFilter())
                scriptFilter->Release();
    // The groups go after the filter units, as the listeners' filters are attached to one of them.
    ReleaseChannelGroups();
    for (InstanceID id : AllClipIDs())
        if (AudioClip* clip = FindClip(id))
            clip->ReleaseFMODSounds();
    system->close();
    running = false;
    capturing = false;
    // These buffers were built on the running system; GetScriptSampleBuffers makes new ones on
    // demand after a restart.
    scriptSampleBuffers.reset();
}

// Rebuilds in order of dependence: the clips' sounds come back first, then the script filters, the
// sources, the listeners' filters and the reverb zones. Callers learn from the running flag
// whether the kit came up again.
void AudioManager::RestartFMOD()
{
    CloseFMOD();
    InitFMOD();
    for (InstanceID id : AllClipIDs())
    {
        AudioClip* clip = FindClip(id);
        if (clip == nullptr)
            continue;
        // A clip still holding its data is rebuilt from memory, and one without data is reloaded
        // from disk if it is persistent. A clip with neither gets no new sound here.
        if (clip->HasAudioData())
            clip->CreateFMODSound();
        else if (PersistentManager* persistent = PersistentManager::GetGlobal(); persistent != nullptr &&
                                                                               clip->IsPersistent())
            persistent->ReloadFromDisk(*clip);
    }
    // Every script filter's unit is made again, bypassed exactly while its component is disabled.
    for (InstanceID id : AllOfClass<MonoBehaviour>())
        if (MonoBehaviour* behaviour = FindLoadedOfClass<MonoBehaviour>(id))
            behaviour->SetAudioFilterBypass(!behaviour->GetEnabled());
    for (InstanceID id : AllOfClass<AudioSource>())
        if (AudioSource* source = FindLoadedOfClass<AudioSource>(id))
            source->OnAfterLoad(0);
    // Only listeners in the manager's list are reattached, not every loaded one, and in the order
    // they joined. The zones below are treated the same way.
    for (InstanceID id : OldestFirst(listeners))
        if (AudioListener* listener = FindLoadedOfClass<AudioListener>(id))
            listener->ApplyFilters();
    for (InstanceID id : OldestFirst(reverbZones))
        if (AudioReverbZone* zone = FindLoadedOfClass<AudioReverbZone>(id))
            zone->Activate();
}

// Made on first use from the current system, which is dereferenced without a test: a system must
// already exist.
ScriptSampleBuffers& AudioManager::GetScriptSampleBuffers()
{
    if (scriptSampleBuffers == nullptr)
        scriptSampleBuffers = std::make_unique<ScriptSampleBuffers>(*system);
    return *scriptSampleBuffers;
}

// Applies loaded settings by the cheapest means: it starts the kit if it is not running, restarts
// it if the speaker mode changed, and otherwise just sets volume and 3D values on the live system.
void AudioManager::OnAfterLoad(int32_t mode)
{
    Super::OnAfterLoad(mode);
    if (!running)
    {
        InitFMOD();
        paused = false;
        // The lines below dereference the groups and the system, which a failed start does not
        // guarantee.
        if (!running)
            return;
    }
    // InitFMOD ends by copying the project's mode here, so the two are equal right after a start.
    // They differ only when a later load brings another mode, and then one restart makes them
    // equal again.
    if (m_DefaultSpeakerMode != speakerModeInEffect)
    {
        RestartFMOD();
        if (!running)
            return;
    }
    appliedVolume = m_Volume;
    fxUseVolume->setVolume(appliedVolume);
    noFxUseVolume->setVolume(appliedVolume);
    system->set3DSettings(m_DopplerFactor, 1.0f, m_RolloffScale);
    gMixerRolloffScale.store(m_RolloffScale, std::memory_order_relaxed);
}

uint64_t AudioManager::GetDSPClock() const
{
    if (!running)
        return 0;
    unsigned int high = 0;
    unsigned int low = 0;
    system->getDSPClock(&high, &low);
    // The high half is widened before the shift, because shifting a 32-bit value by 32 is
    // undefined. High 1 and low 5 give 4294967301.
    return (uint64_t(high) << 32) | low;
}

void AudioManager::SetPause(bool pause)
{
    // A repeated pause must not get past here: it would overwrite clockAtPause and lose the time
    // already spent paused.
    if (pause == paused)
        return;
    // Changed ahead of the loops, so that a PlaySound made during them already sees the new state.
    paused = pause;
    const uint64_t clock = GetDSPClock();
    if (pause)
    {
        clockAtPause = clock;
        // TrackSource moves nodes into the paused list during this loop, which is why it runs over
        // a copy of the IDs.
        for (InstanceID id : OldestFirst(activeSources))
        {
            AudioSource* source = FindLoadedOfClass<AudioSource>(id);
            if (source == nullptr)
                continue;
            // A source that is not playing stays in the active list, though its one-shots are
            // still paused below.
            if (source->IsPlaying())
            {
                source->SetPausedMark(true);
                audiokit::Channel channel = source->GetMainChannel();
                channel.setPaused(true);
                TrackSource(*source, true);
            }
            source->SetOneShotsPaused(true);
        }
        return;
    }
    // If the pause began at frame 48000 and ends at 72000, pausedFor is 24000. pausedClock grows
    // by that much for sources scheduled later, and starts or ends already set on a source are
    // pushed back by the same amount.
    const uint64_t pausedFor = clock - clockAtPause;
    pausedClock += pausedFor;
    for (InstanceID id : OldestFirst(pausedSources))
    {
        AudioSource* source = FindLoadedOfClass<AudioSource>(id);
        if (source == nullptr)
            continue;
        source->Play(0.0);
        if (source->HasScheduledStart() || source->HasScheduledEnd())
            source->DelayScheduledTimes(pausedFor);
    }
    for (InstanceID id : OldestFirst(activeSources))
        if (AudioSource* source = FindLoadedOfClass<AudioSource>(id))
            source->SetOneShotsPaused(paused && !source->GetIgnoreListenerPause());
}

// Works in two passes: the first gives each delayed channel its start time, all from one clock
// reading, and the second releases the channels. Releasing a channel before its delay is set could
// let it sound too early, and separate clock readings would pull apart sources meant to start
// together.
void AudioManager::StartScheduledSources()
{
    const uint64_t clock = GetDSPClock();
    std::vector<InstanceID> scheduled = OldestFirst(scheduledSources);
    for (InstanceID id : scheduled)
    {
        AudioSource* source = FindLoadedOfClass<AudioSource>(id);
        // A delay of 0 needs no start time; the second pass releases that source at once.
        if (source == nullptr || source->GetScheduledDelay() == 0.0)
            continue;
        int rate = 0;
        system->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr);
        // With a rate of 48000, pausedClock at 24000 and the clock at 480000, a delay of 2.0
        // starts at 96000 + 24000 = 120000, and one of -0.5 at 24000 + 480000 = 504000. The
        // saturating sum holds an overlong wait at the clock's end instead of wrapping to an early
        // frame.
        const double delay = source->GetScheduledDelay();
        // A positive delay is an absolute time on the pause-corrected clock, a negative one a wait from now.
        const uint64_t start = delay > 0.0 ? SaturatedSum(ClockFramesFromSeconds(delay, rate), pausedClock)
                                           : SaturatedSum(ClockFramesFromSeconds(-delay, rate), clock);
        audiokit::Channel channel = source->GetMainChannel();
        // The kit takes the 64-bit time as two halves, high first.
        channel.setDelay(audiokit::kDelayDspClockStart, static_cast<unsigned int>(start >> 32),
                         static_cast<unsigned int>(start));
        source->SetScheduledStart(true);
    }
    for (InstanceID id : scheduled)
    {
        AudioSource* source = FindLoadedOfClass<AudioSource>(id);
        if (source == nullptr)
            continue;
        // The source's own pause holds in any case; the global pause holds unless the source
        // ignores it. The same value picks the list it is filed in, so channel and list agree.
        const bool pausedNow = source->GetPausedMark() || (paused && !source->GetIgnoreListenerPause());
        audiokit::Channel channel = source->GetMainChannel();
        channel.setPaused(pausedNow);
        TrackSource(*source, pausedNow);
    }
    // Emptied only after both passes, and as a whole, so nodes whose ID no longer resolved are
    // dropped as well.
    DetachAllListNodes(scheduledSources);
}

void AudioManager::Update()
{
    if (!running)
        return;
    // Scheduled sources come first, so one released now is already in the active list and gets its
    // Update in the same frame.
    StartScheduledSources();
    for (InstanceID id : OldestFirst(listeners))
        if (AudioListener* listener = FindLoadedOfClass<AudioListener>(id))
            listener->Update();
    for (InstanceID id : OldestFirst(activeSources))
        if (AudioSource* source = FindLoadedOfClass<AudioSource>(id))
            source->Update();
    for (InstanceID id : OldestFirst(reverbZones))
        if (AudioReverbZone* zone = FindLoadedOfClass<AudioReverbZone>(id))
            zone->Update();
    // Comes last, so the kit processes the listener, source and zone changes of this frame
    // together.
    system->update();
}

// Handles only listeners and sources; scheduled starts, reverb zones and the kit's own update
// happen once per frame in Update.
void AudioManager::FixedUpdate()
{
    if (!running)
        return;
    for (InstanceID id : OldestFirst(listeners))
        if (AudioListener* listener = FindLoadedOfClass<AudioListener>(id))
            listener->FixedUpdate();
    for (InstanceID id : OldestFirst(activeSources))
        if (AudioSource* source = FindLoadedOfClass<AudioSource>(id))
            source->FixedUpdate();
}

std::vector<InstanceID> AudioManager::OldestFirst(const BehaviourListNode& head)
{
    std::vector<InstanceID> ids;
    // Goes backwards because LinkAtFront puts the newest first: after linking A, B and C the
    // result is A, B, C. The walk stops at the head, whose owner is null.
    for (const BehaviourListNode* at = head.previous; at != &head; at = at->previous)
        ids.push_back(at->owner->GetInstanceID());
    return ids;
}

void AudioManager::TrackSource(AudioSource& source, bool pausedSource)
{
    // A source has one listNode for both lists, so it is in at most one of them, and linking it
    // here takes it out of the other. If it is already in the right list it keeps its place in the
    // order.
    BehaviourListNode& head = pausedSource ? pausedSources : activeSources;
    if (!IsLinkedIn(head, source.listNode))
        LinkAtFront(head, source.listNode);
}

void AudioManager::RemoveSource(AudioSource& source)
{
    // Waiting for a start uses a separate link, so a source can be scheduled and tracked at once;
    // both links have to go.
    UnlinkListNode(source.scheduledNode);
    UnlinkListNode(source.listNode);
}

void AudioManager::ScheduleSource(AudioSource& source, double delaySeconds)
{
    // The sign carries the meaning: above 0 is an absolute time, below 0 a wait from now, and 0
    // starts at the next Update. Scheduling again before then replaces the delay and moves the
    // source to the newest position.
    source.SetScheduledDelay(delaySeconds);
    LinkAtFront(scheduledSources, source.scheduledNode);
}

bool AudioManager::IsSourceActive(const AudioSource& source) const
{
    return IsLinkedIn(activeSources, source.listNode);
}

bool AudioManager::IsSourcePaused(const AudioSource& source) const
{
    return IsLinkedIn(pausedSources, source.listNode);
}

bool AudioManager::IsSourceScheduled(const AudioSource& source) const
{
    // The link alone answers this, since scheduledNode serves a single list; listNode serves two
    // and needs the walk.
    return source.scheduledNode.IsInList();
}

void AudioManager::AddListener(AudioListener& listener)
{
    LinkAtFront(listeners, listener.listNode);
}

void AudioManager::AddReverbZone(AudioReverbZone& zone)
{
    LinkAtFront(reverbZones, zone.listNode);
}

void AudioManager::RemoveReverbZone(AudioReverbZone& zone)
{
    UnlinkListNode(zone.listNode);
}

bool AudioManager::IsReverbZoneListed(const AudioReverbZone& zone) const
{
    return zone.listNode.IsInList();
}

void AudioManager::RemoveListener(AudioListener& listener)
{
    UnlinkListNode(listener.listNode);
}

AudioListener* AudioManager::GetActiveListener() const
{
    // The front is the listener added last. An empty list points back at its head, which must not
    // be taken for a listener.
    return listeners.next != &listeners ? static_cast<AudioListener*>(listeners.next->owner) : nullptr;
}

bool AudioManager::GetActiveListenerPosition(Vector3f& outPosition) const
{
    const AudioListener* listener = GetActiveListener();
    // On false, outPosition is left as the caller had it.
    if (listener == nullptr)
        return false;
    outPosition = listener->GetWorldPosition();
    return true;
}

void AudioManager::SetListenerAttributes(const Vector3f& position, const Vector3f& velocity, const Vector3f& forward,
                                         const Vector3f& up)
{
    if (!running)
        return;
    const audiokit::Vector kitPosition = KitVector(position);
    const audiokit::Vector kitVelocity = KitVector(velocity);
    const audiokit::Vector kitForward = KitVector(forward);
    const audiokit::Vector kitUp = KitVector(up);
    // All listeners write to the same slot, 0. Update visits them oldest first, so when several
    // send in one pass, the newest one's values remain.
    system->set3DListenerAttributes(0, &kitPosition, &kitVelocity, &kitForward, &kitUp);
}

float AudioManager::GetRolloffScaleFromAnyThread()
{
    return gMixerRolloffScale.load(std::memory_order_relaxed);
}

void AudioManager::WaitForMixerBlock() const
{
    if (!running)
        return;
    unsigned int high = 0;
    unsigned int low = 0;
    system->getDSPClock(&high, &low);
}

audiokit::Sound* AudioManager::CreateSound(const char* nameOrData, audiokit::CreateSoundExInfo& info, uint32_t mode,
                                           bool useHardware)
{
    if (!running)
        return nullptr;
    audiokit::Sound* sound = nullptr;
    const int result = CreateKitSound(*system, nameOrData, info, mode, useHardware, sound);
    // The failure is recorded but not logged, so reporting it is up to the caller.
    if (result != audiokit::kOk)
    {
        lastErrorText = AudioKitErrorText(result);
        lastErrorCode = result;
        return nullptr;
    }
    return sound;
}

bool AudioManager::PlaySound(audiokit::Sound& sound, bool pausedPlay, audiokit::Channel& outChannel)
{
    if (!running)
        return false;
    // During a global pause the sound starts paused even if the caller did not ask for that.
    const audiokit::Result result = system->playSound(audiokit::kChannelFree, &sound, pausedPlay || paused,
                                                      &outChannel);
    if (result == audiokit::kOk)
        return true;
    lastErrorText = AudioKitErrorText(result);
    lastErrorCode = result;
    // Gives the caller an empty channel after a failure, not whatever the call may have written.
    outChannel = audiokit::Channel();
    return false;
}

AudioKitCalls& AudioManager::GetKitCalls()
{
    return KitCalls();
}

void AudioManager::SetKitCalls(AudioKitCalls* calls)
{
    // Null brings back the forwarding default.
    gKitCalls = calls;
}

void AudioManager::SetCaptureSettings(const AudioCaptureSettings& settings)
{
    // The choice of output is made in InitFMOD, so a new path takes effect at the next start and
    // not on a running kit.
    gCapture = settings;
}

const AudioCaptureSettings& AudioManager::GetCaptureSettings()
{
    return gCapture;
}

bool AudioManager::WriteCapture()
{
    if (!capturing)
        return false;
    const audiokit::Result result =
        system != nullptr ? system->finishCaptureFile() : audiokit::kErrUninitialized;
    if (result == audiokit::kOk)
        return true;
    ErrorString(FormatString("The audio capture could not be written to '%s': %s", gCapture.wavPath.c_str(),
                             AudioKitErrorText(result))
                    .c_str());
    return false;
}

namespace
{
// The kit's mixer thread allocates from the engine's allocators; when the engine's core shuts down with the manager
// still alive (a process leaving through exit), the kit closes first, so no mix runs while they go.
void CloseAudioKitAtEngineShutdown()
{
    // There may be no manager left by this time, and then nothing needs closing.
    if (AudioManager* manager = GetAudioManager())
        manager->CloseFMOD();
}
const InitCleanupRegistrar s_CloseAudioKitAtEngineShutdown(nullptr, &CloseAudioKitAtEngineShutdown);
} // namespace

AudioManager* GetAudioManager()
{
    Object* manager = GetManagerContext().GetManager(kAudioManagerSlot);
    // The slot holds a plain Object, so the class is checked before the cast; an empty slot or
    // another class gives null.
    return manager != nullptr && manager->GetClassID() == ClassIDs::AudioManager ? static_cast<AudioManager*>(manager)
                                                                                 : nullptr;
}

int CreateKitSound(audiokit::System& system, const char* nameOrData, audiokit::CreateSoundExInfo& info, uint32_t mode,
                   bool useHardware, audiokit::Sound*& outSound)
{
    outSound = nullptr;
    // Any one of these bits means nameOrData is not a UTF-8 path, and it is passed on untouched.
    // Otherwise it is converted to UTF-16 and flagged as such.
    constexpr uint32_t kNameIsNotAPath = audiokit::kModeOpenUser | audiokit::kModeOpenMemory |
                                         audiokit::kModeOpenMemoryPoint | audiokit::kModeUnicode;
    std::vector<UTF16> widePath;
    if ((mode & kNameIsNotAPath) == 0)
    {
        // A null name is treated as an empty path, and a name that cannot be converted is reported
        // as a file that was not found.
        if (!UTF8ToUTF16Array(nameOrData != nullptr ? nameOrData : "", widePath))
            return audiokit::kErrFileNotFound;
        // The zeros terminate the path. widePath is declared outside this block because
        // createSound reads its storage below, possibly twice.
        widePath.push_back(0);
        widePath.push_back(0);
        mode |= audiokit::kModeUnicode;
        nameOrData = reinterpret_cast<const char*>(widePath.data());
    }
    if ((mode & audiokit::kModeCreateStream) != 0)
    {
        // The changes are made in the caller's info, which therefore may come back with another
        // suggested type and decoder policy.
        if (info.suggestedSoundType == audiokit::kSoundTypeMpeg)
            info.suggestedSoundType = audiokit::kSoundTypeAudioQueue;
        info.decoderPolicy = useHardware ? 0 : 1;
    }
    audiokit::Result result = system.createSound(nameOrData, mode, &info, &outSound);
    // Only a format error earns a second attempt, with the type set to MPEG. That also takes back
    // the AudioQueue suggestion made above for MPEG streams.
    if (result == audiokit::kErrFormat)
    {
        info.suggestedSoundType = audiokit::kSoundTypeMpeg;
        result = system.createSound(nameOrData, mode, &info, &outSound);
    }
    if (result != audiokit::kOk)
    {
        outSound = nullptr;
        return result;
    }
    outSound->setMode(audiokit::kModeLoopOff);
    return result;
}

namespace
{
// What the kit holds while it reads a request: the request, its read position and the size open reported.
struct WWWFileHandle
{
    // Not owned: Close deletes the handle but leaves the request alone, so the request has to
    // outlive the sound that reads it.
    WWW* request = nullptr;
    unsigned int position = 0;
    unsigned int size = 0;
};

// Holds the request's received-data lock for one callback.
class ReceivedLock
{
public:
    // The destructor unlocks on every way out, so the callbacks can return early while holding it.
    // Copying is deleted because two holders would unlock twice.
    explicit ReceivedLock(WWW& request) : m_Request(request) { m_Request.LockReceived(); }
    ~ReceivedLock() { m_Request.UnlockReceived(); }
    ReceivedLock(const ReceivedLock&) = delete;
    ReceivedLock& operator=(const ReceivedLock&) = delete;

private:
    WWW& m_Request;
};

unsigned int ReceivedCount(WWW& request)
{
    const int32_t received = request.ReceivedLength();
    // A negative length counts as nothing received; converted directly, -1 would become
    // 4294967295.
    return received > 0 ? static_cast<unsigned int>(received) : 0u;
}
} // namespace

audiokit::Result WWWFileCallbacks::Open(const char* name, int, unsigned int* fileSize, void** handle, void**)
{
    // The name is not text: CreateSoundFromWWW passes the request's own address through it, and
    // this cast takes it back.
    WWW* request = reinterpret_cast<WWW*>(const_cast<char*>(name));
    if (request == nullptr || fileSize == nullptr || handle == nullptr)
        return audiokit::kErrInvalidParam;
    unsigned int size = 0;
    {
        // Held while the count, the fraction and the finished state are read, and released before
        // the handle is allocated. As an example of the estimate, 250000 bytes at a fraction of
        // 0.25 give a size of 1000000.
        ReceivedLock lock(*request);
        const unsigned int received = ReceivedCount(*request);
        if (received == 0)
            return audiokit::kErrNotReady;
        const float fraction = request->DownloadFraction();
        // The whole length extrapolated from the fraction; rounded, since the float fraction can put the quotient
        // just below the true length, and a size one byte short makes decoders refuse the file.
        if (fraction > 0.0f)
            size = static_cast<unsigned int>(std::llround(static_cast<double>(received) / static_cast<double>(fraction)));
        else if (request->TransferFinished())
            size = received;   // no expected length: the whole length is known only at the end
        else
            return audiokit::kErrNotReady;
    }
    *fileSize = size;
    *handle = new WWWFileHandle{request, 0, size};
    return audiokit::kOk;
}

audiokit::Result WWWFileCallbacks::Close(void* handle, void*)
{
    delete static_cast<WWWFileHandle*>(handle);
    return audiokit::kOk;
}

audiokit::Result WWWFileCallbacks::Read(void* handle, void* buffer, unsigned int sizeBytes, unsigned int* bytesRead,
                                        void*)
{
    auto* file = static_cast<WWWFileHandle*>(handle);
    if (file == nullptr || file->request == nullptr)
        return audiokit::kErrInvalidParam;
    // Zeroed before the readiness test, so a refused read reports no bytes.
    if (bytesRead != nullptr)
        *bytesRead = 0;
    // Kept until after the copy, so the received bytes cannot change under memcpy.
    ReceivedLock lock(*file->request);
    const unsigned int received = ReceivedCount(*file->request);
    // Nothing there yet past the position: the kit asks again later.
    if (file->position > received || (file->position == received && !file->request->TransferFinished()))
        return audiokit::kErrNotReady;
    // Limits the copy to what has arrived. With the transfer finished at 10000 bytes, a read of
    // 8192 from position 6000 copies 4000 and answers end of file. The subtraction cannot wrap,
    // since a position beyond the received bytes has already returned.
    const unsigned int count = std::min(sizeBytes, received - file->position);
    if (count > 0)
        std::memcpy(buffer, file->request->ReceivedBytes() + file->position, count);
    file->position += count;
    if (bytesRead != nullptr)
        *bytesRead = count;
    return count < sizeBytes ? audiokit::kErrFileEof : audiokit::kOk;
}

audiokit::Result WWWFileCallbacks::Seek(void* handle, unsigned int position, void*)
{
    auto* file = static_cast<WWWFileHandle*>(handle);
    if (file == nullptr || file->request == nullptr)
        return audiokit::kErrInvalidParam;
    ReceivedLock lock(*file->request);
    // The target must lie within both the bytes received so far and the size that Open reported.
    // Landing exactly on either limit is allowed, and a refused seek leaves the position
    // unchanged.
    if (position > ReceivedCount(*file->request) || position > file->size)
        return audiokit::kErrFileCouldNotSeek;
    file->position = position;
    return audiokit::kOk;
}

audiokit::Sound* AudioManager::CreateSoundFromWWW(WWW* request, bool is3D, int32_t type, int32_t format,
                                                  int32_t frequency, int32_t channels, bool stream, bool compressed)
{
    if (!running || request == nullptr)
        return nullptr;
    audiokit::CreateSoundExInfo info;
    info.decodeBufferSize = 16384;
    info.suggestedSoundType = static_cast<audiokit::SoundType>(type);
    info.defaultFrequency = frequency;
    info.format = static_cast<audiokit::SoundFormat>(format);
    info.numChannels = channels;
    // The four callbacks replace the kit's file access for this sound, so its bytes come from the
    // request and not from disk.
    info.userOpen = &WWWFileCallbacks::Open;
    info.userClose = &WWWFileCallbacks::Close;
    info.userRead = &WWWFileCallbacks::Read;
    info.userSeek = &WWWFileCallbacks::Seek;
    // Type 13 gets the MPEG search, plus accurate time when it is not streamed; the other types
    // ignore tags.
    uint32_t mode = audiokit::kModeLoopNormal | audiokit::kModeSoftware | audiokit::kMode3DCustomRolloff |
                    (is3D ? audiokit::kMode3D : audiokit::kMode2D) |
                    (type == 13 ? audiokit::kModeMpegSearch : audiokit::kModeIgnoreTags);
    if (type == 16)
        mode |= audiokit::kModeOpenRaw;
    if (stream)
        mode |= audiokit::kModeCreateStream;
    else
    {
        // The compressed argument matters only here; a stream disregards it.
        mode |= compressed ? audiokit::kModeCreateCompressedSample : audiokit::kModeCreateSample;
        if (type == 13)
            mode |= audiokit::kModeAccurateTime;
    }
    if (stream)
        info.decoderPolicy = 1;   // the software decoders: they read through the callbacks as the bytes arrive
    // The name is the request itself, which the callbacks take back: it goes to the kit as it is, never as a path.
    audiokit::Sound* sound = nullptr;
    // Goes to the system directly because CreateKitSound would take the request's address for a
    // path: none of the bits that prevent the conversion is set in mode.
    const int result = system->createSound(reinterpret_cast<const char*>(request), mode, &info, &sound);
    if (result != audiokit::kOk)
    {
        lastErrorText = AudioKitErrorText(result);
        lastErrorCode = result;
        return nullptr;
    }
    // Looping was part of the creation mode and is switched off here, so the sound plays once
    // unless its mode is changed later.
    sound->setMode(audiokit::kModeLoopOff);
    return sound;
}
