// AudioClip: the sound mode chosen by load mode and type, the creation record, main sound and stream instances,
// and the stored form with its streamed-file location.
#include "audio/AudioClip.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

#include "audio/AudioKitCalls.h"
#include "audio/AudioManager.h"
#include "core/FormatString.h"
#include "core/Log.h"
#include "core/PathNameUtility.h"
#include "core/StringUtilities.h"
#include "core/WWW.h"
#include "kits/audio/Sound.h"
#include "kits/audio/System.h"
#include "object/ClassRegistry.h"
#include "serialize/ResourceImage.h"
#include "serialize/Transfer.h"

namespace
{
constexpr int32_t kAudioClipStoredVersion = 4;
constexpr uint32_t kFieldFlags = 16;

constexpr uint32_t kBaseModeBits =
    audiokit::kModeLoopNormal | audiokit::kModeSoftware | audiokit::kModeMpegSearch | audiokit::kMode3DCustomRolloff;

// Types the kit keeps compressed in memory rather than streaming them from memory.
bool KeptCompressed(int32_t type)
{
    // The numbers are the kit's sound types, such as 2 AIFF, 13 MPEG and 20 WAV. Type 14 (Ogg)
    // isn't listed, so GetSoundMode makes such a clip a stream from memory when its load mode is
    // 1.
    switch (type)
    {
    case 2: case 10: case 12: case 13: case 17: case 20: case 21: case 22: return true;
    default: return false;
    }
}

// Types that need the kit's accurate timing (trackers and MPEG).
bool NeedsAccurateTime(int32_t type)
{
    return type == 10 || type == 12 || type == 13 || type == 17 || type == 21;
}

// The bytes [offset, offset + size) of a file; false when it gives fewer.
bool ReadFileRange(const std::string& path, uint32_t offset, uint32_t size, std::vector<uint8_t>& outBytes)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    outBytes.resize(size);
    // Seeking past the end of a file can succeed, so the count from fread is what shows a short
    // file: 50 bytes asked at offset 100 of a 120-byte file give 20, and the call fails. A size of
    // 0 skips the read and succeeds.
    const bool ok = std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0 &&
                    (size == 0 || std::fread(outBytes.data(), 1, size, file) == size);
    std::fclose(file);
    // A partial read must not be taken for the clip's bytes, so the buffer is emptied on failure.
    if (!ok)
        outBytes.clear();
    return ok;
}
} // namespace

AudioClip::AudioClip(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
}

AudioClip::~AudioClip()
{
    // The sounds go first, while the request that a web sound may be fed from is still held.
    ReleaseFMODSounds();
    if (webRequest != nullptr)
    {
        // The request's link is cleared only while it still names this clip. Another clip may have
        // taken over the same request, and its link must stay.
        if (webRequest->AudioClipLink() == this)
            webRequest->SetAudioClipLink(nullptr);
        WWW::Release(webRequest);
        webRequest = nullptr;
    }
}

// One body serves reading and writing, so the field order here is the stored order for both. The
// two constexpr blocks handle the audio bytes, whose place holds either the bytes themselves or a
// size and offset into the resource file. Each early return means that place has been dealt with
// already.
template <class TransferFunction>
void AudioClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kAudioClipStoredVersion);
    transfer.Transfer(m_Format, "m_Format", kFieldFlags);
    transfer.Transfer(m_Type, "m_Type", kFieldFlags);
    transfer.Transfer(m_3D, "m_3D", kFieldFlags);
    transfer.Transfer(m_UseHardware, "m_UseHardware", kFieldFlags);
    transfer.Align();
    transfer.Transfer(m_Stream, "m_Stream", kFieldFlags);
    if constexpr (std::is_same_v<TransferFunction, ByteStreamReader>)
    {
        // A streamed clip read from a file with a resource file beside it holds where its bytes lie there
        // (size, then offset); none of the bytes are read.
        streamedPath.clear();
        streamedSize = 0;
        streamedOffset = 0;
        unreadableLocation.clear();
        BlockStreamReader& stream = transfer.GetStream();
        ResourceImage* image = nullptr;
        if (m_Stream == kAudioClipStreamFromDisk)
        {
            // The pending image is fetched and then cleared at once, so that it doesn't stay
            // selected for later reads. If there is none, the clip falls through to the bytes
            // stored inline below.
            stream.SelectResourceImage(kResourceImageStreamed);
            image = stream.GetPendingResourceImage();
            stream.ClearPendingResourceImage();
        }
        if (image != nullptr)
        {
            uint32_t size = 0;
            uint32_t offset = 0;
            stream.Read(size);
            stream.Read(offset);
            m_AudioData.clear();
            // With a size of 0 the path stays empty, so the clip counts as having neither bytes
            // nor a streamed location.
            if (stream.HasError() || size == 0)
                return;
            // The range is checked before anything uses it: the copy below adds offset and size to
            // the image's data pointer with no further test.
            if (stream.ResourceImageForRange(kResourceImageStreamed, offset, size) == nullptr)
            {
                // Kept so that the clip's failure to make a sound names this, not an empty clip.
                unreadableLocation = FormatString("its %u bytes at offset %u lie outside its resource file '%s'",
                                                  size, offset, LastPathComponent(image->GetPath()).c_str());
                return;
            }
            // A resource file held in memory (one that came in a download) has no path to stream from: the clip
            // keeps its bytes.
            if (!image->IsStreamed())
            {
                m_AudioData.assign(image->GetData() + offset, image->GetData() + offset + size);
                return;
            }
            streamedSize = size;
            streamedOffset = offset;
            // HasStreamedLocation looks at the path alone, so setting it is what turns the clip
            // into one that streams from the file.
            streamedPath = image->GetPath();
            return;
        }
    }
    if constexpr (std::is_same_v<TransferFunction, ByteStreamWriter>)
    {
        std::vector<uint8_t> fromFile;
        // A clip that streams from a file holds no bytes of its own, so they are fetched to be
        // written again. If that fails, the error is logged and the write goes on with zero bytes,
        // which keeps the stored layout whole.
        if (HasStreamedLocation() && m_AudioData.empty() &&
            !ReadFileRange(streamedPath, streamedOffset, streamedSize, fromFile))
            ErrorStringObject(FormatString("The audio clip '%s' could not read its bytes from '%s'", GetName(),
                                           streamedPath.c_str())
                                  .c_str(),
                              GetInstanceID());
        // Both arms are vectors of the same type, so this binds to one of them without a copy. The
        // address comparison further down relies on that.
        const std::vector<uint8_t>& bytes = HasStreamedLocation() && m_AudioData.empty() ? fromFile : m_AudioData;
        if (m_Stream == kAudioClipStreamFromDisk && transfer.HasResourceFile())
        {
            const uint32_t size = static_cast<uint32_t>(bytes.size());
            // The bytes go to the resource file first, because the offset stored after the size is
            // known only once they are appended.
            uint32_t offset = transfer.AppendToResourceFile(bytes.data(), size);
            uint32_t storedSize = size;
            transfer.Transfer(storedSize, "size");
            transfer.Transfer(offset, "offset");
            return;
        }
        // Bytes fetched from the file are written inline from the local buffer. m_AudioData stays
        // empty, so saving doesn't change where the clip in memory gets its sound.
        if (&bytes == &fromFile)
        {
            transfer.Transfer(fromFile, "m_AudioData");
            transfer.Align();
            return;
        }
    }
    TRANSFER(m_AudioData);
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(AudioClip)

void AudioClip::Reset()
{
    // Only the stored settings return to their defaults here; the bytes, the streamed location and
    // existing sounds are left alone.
    Super::Reset();
    m_Format = 0;
    m_Type = 0;
    m_3D = false;
    m_UseHardware = false;
    m_Stream = kAudioClipDecompressOnLoad;
}

void AudioClip::OnAfterLoad(int32_t mode)
{
    Super::OnAfterLoad(mode);
    // Running CreateFMODSound a second time would release the sound made on the loading thread,
    // and a clip whose bytes were freed after that first creation would have nothing to make a new
    // one from.
    if ((mode & 2) == 0)
        CreateFMODSound();
}

void AudioClip::OnAfterLoadThreaded()
{
    Super::OnAfterLoadThreaded();
    CreateFMODSound();
}

void AudioClip::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::AudioClip, sizeof(AudioClip), &ProduceObject<AudioClip>);
}

bool AudioClip::IsStreamMode() const
{
    // This tests the mode recorded at the last creation, not what GetSoundMode would give now, so
    // changing the load mode or type has no effect until the sound is made again. Before the first
    // creation it is false.
    return (soundMode & audiokit::kModeCreateStream) != 0;
}

// A web clip or one with a streamed location is a stream whatever its load mode. Otherwise load
// mode 0 opens the bytes as a whole sound, while 1, or 2 without a streamed location, lets the
// type decide. With load mode 1, type 20 becomes a compressed sample and type 14 a stream from
// memory; type 13 becomes a compressed sample with accurate timing added.
uint32_t AudioClip::GetSoundMode() const
{
    const uint32_t base = kBaseModeBits | (m_3D ? audiokit::kMode3D : audiokit::kMode2D);
    uint32_t mode = base;
    if (fromWeb || HasStreamedLocation())
        mode = base | audiokit::kModeCreateStream;
    else if (m_Stream != kAudioClipCompressedInMemory && m_Stream != kAudioClipStreamFromDisk)
        mode = base | audiokit::kModeOpenMemory;
    else if (KeptCompressed(m_Type))
        mode = base | audiokit::kModeOpenMemory | audiokit::kModeCreateCompressedSample;
    else
        mode = base | audiokit::kModeOpenMemory | audiokit::kModeCreateStream;
    if (NeedsAccurateTime(m_Type))
        mode |= audiokit::kModeAccurateTime;
    return mode;
}

void AudioClip::BuildCreateInfo(audiokit::CreateSoundExInfo& outInfo) const
{
    outInfo = audiokit::CreateSoundExInfo();
    outInfo.suggestedSoundType = static_cast<audiokit::SoundType>(m_Type);
    outInfo.format = static_cast<audiokit::SoundFormat>(m_Format);
    outInfo.length = static_cast<uint32_t>(m_AudioData.size());
    outInfo.defaultFrequency = frequency;
    outInfo.numChannels = channelCount;
    // The kit's user data takes a non-const pointer, hence the cast. It points at this clip
    // without owning it.
    outInfo.userData = const_cast<AudioClip*>(this);
    // m_AudioData is normally empty for a streamed clip, so the length set above is replaced by
    // the size of the clip's range in the file, and the offset tells the kit where that range
    // starts.
    if (HasStreamedLocation())
    {
        outInfo.length = streamedSize;
        outInfo.fileOffset = streamedOffset;
    }
}

// The sources are tried in a fixed order: the web request, then the streamed file, then the bytes
// in memory. The caller owns the returned sound and must store or release it. soundMode must be
// set beforehand, which CreateFMODSound does.
audiokit::Sound* AudioClip::MakeSound()
{
    AudioManager* manager = GetAudioManager();
    if (manager == nullptr)
        return nullptr;
    if (webRequest != nullptr)
        return manager->CreateSoundFromWWW(webRequest, m_3D, m_Type, m_Format, frequency, channelCount, webStream,
                                           webCompressed);
    audiokit::CreateSoundExInfo info;
    BuildCreateInfo(info);
    if (HasStreamedLocation())
        return manager->CreateSound(streamedPath.c_str(), info, soundMode, m_UseHardware);
    if (m_AudioData.empty())
        return nullptr;
    return manager->CreateSound(reinterpret_cast<const char*>(m_AudioData.data()), info, soundMode, m_UseHardware);
}

bool AudioClip::CreateFMODSound()
{
    // Old sounds are dropped before any early return below, so after a failed call the clip has no
    // sound instead of a stale one.
    ReleaseFMODSounds();
    // The mode is fixed here: what the kit reports below (the type of a clip stored with type 0) must not turn a
    // stream into a sample, or the other way, for the plays and stream instances that follow.
    soundMode = GetSoundMode();
    AudioManager* manager = GetAudioManager();
    // Without a running kit there is nothing to make a sound with; the kit's start remakes every clip.
    if (manager == nullptr || !manager->IsKitRunning())
        return false;
    // A download is made into a sound only once it is complete; until then the clip waits for its first play.
    if (webRequest != nullptr && !webStream && !webRequest->TransferFinished())
    {
        creationState = 3;
        return false;
    }
    // This is noted before the sound is made, because only a sound built from m_AudioData allows
    // those bytes to be freed afterwards.
    const bool fromBytes = !HasStreamedLocation() && webRequest == nullptr;
    sound = MakeSound();
    // A stream whose first bytes have not arrived yet is made at its first play.
    if (sound == nullptr && webRequest != nullptr && manager->GetLastErrorCode() == audiokit::kErrNotReady)
    {
        creationState = 3;
        return false;
    }
    if (sound == nullptr)
    {
        std::string reason = manager->GetLastErrorText();
        // With no bytes MakeSound returns without calling the kit, so the kit's last error text
        // would describe some earlier call. The clip's own reason replaces it.
        if (webRequest == nullptr && !HasStreamedLocation() && m_AudioData.empty())
            reason = unreadableLocation.empty() ? std::string("it holds no audio data") : unreadableLocation;
        ErrorStringObject(FormatString("The audio clip '%s' could not make its sound: %s", GetName(), reason.c_str())
                              .c_str(),
                          GetInstanceID());
        return false;
    }
    creationState = 0;
    const bool stream = IsStreamMode();
    // The kit keeps its own copy of a whole or compressed sound.
    if (!stream && fromBytes)
    {
        m_AudioData.clear();
        m_AudioData.shrink_to_fit();
    }
    // The main sound is also the first instance, so two pointers share one kit sound.
    // ReleaseFMODSounds depends on this to release it just once.
    if (stream && !m_UseHardware && !webStream)
        streamInstances.push_back(StreamInstance{sound, audiokit::Channel()});

    audiokit::SoundType type = audiokit::kSoundTypeUnknown;
    audiokit::SoundFormat format = audiokit::kSoundFormatNone;
    int channels = 0;
    int bits = 0;
    sound->getFormat(&type, &format, &channels, &bits);
    // A type or format already set is kept; only 0 is filled in. For a clip with load mode 1 and
    // type 0, the sound is made as a stream, and a WAV then reports 20, for which GetSoundMode
    // would pick a compressed sample. The mode recorded earlier keeps it a stream.
    if (m_Type == 0)
        m_Type = type;
    if (m_Format == 0)
        m_Format = format;
    // The values read here also go into BuildCreateInfo, so sounds made later for this clip start
    // from what the kit reported.
    channelCount = channels;
    bitsPerSample = bits;
    float defaultFrequency = 0.0f;
    sound->getDefaults(&defaultFrequency, nullptr, nullptr, nullptr);
    frequency = static_cast<int32_t>(defaultFrequency);
    // This local hides the member of the same name. The member must keep the creation mode, while
    // this one is used only to read back whether the sound is 3D.
    audiokit::Mode soundMode = 0;
    sound->getMode(&soundMode);
    m_3D = (soundMode & audiokit::kMode3D) != 0;

    // A hardware stream is made anew for every play.
    if (stream && m_UseHardware)
    {
        // The sound was needed only to read its properties. From here until CreateChannel makes a
        // new one, sound is null even though the call returns true.
        sound->release();
        sound = nullptr;
    }
    return true;
}

void AudioClip::ReleaseFMODSounds()
{
    // With instances present, the main sound is one of them and is released in the loop; releasing
    // it separately as well would free it twice. Without any, sound is the only reference.
    if (streamInstances.empty())
    {
        if (sound != nullptr)
            sound->release();
    }
    else
    {
        for (StreamInstance& instance : streamInstances)
        {
            // An instance that has never played has a null channel, so there is nothing to stop.
            if (!instance.channel.isNull())
                instance.channel.stop();
            if (instance.sound != nullptr)
                instance.sound->release();
        }
        streamInstances.clear();
    }
    sound = nullptr;
}

// The branches follow how the sound was made. A whole sound is shared by every play, a web or
// hardware stream is made anew each time, and a software stream needs one instance for each
// simultaneous play. Playback starts paused, so the caller can set up the channel before anything
// is heard.
bool AudioClip::CreateChannel(audiokit::Channel& outChannel)
{
    outChannel = audiokit::Channel();
    AudioManager* manager = GetAudioManager();
    if (manager == nullptr || !manager->IsKitRunning())
        return false;
    if (!IsStreamMode())
    {
        if (sound == nullptr || !manager->PlaySound(*sound, true, outChannel))
            return false;
    }
    else if (webRequest != nullptr && webStream)
    {
        // A stream of a request plays from its start each time: the sound is made anew.
        if (sound != nullptr)
            sound->release();
        sound = MakeSound();
        if (sound == nullptr || !manager->PlaySound(*sound, true, outChannel))
            return false;
    }
    else if (m_UseHardware)
    {
        if (sound != nullptr)
            sound->release();
        sound = MakeSound();
        if (sound == nullptr || !manager->PlaySound(*sound, true, outChannel))
            return false;
    }
    else
    {
        bool played = false;
        for (StreamInstance& instance : streamInstances)
        {
            bool playing = false;
            bool pausedChannel = false;
            if (!instance.channel.isNull())
            {
                instance.channel.isPlaying(&playing);
                instance.channel.getPaused(&pausedChannel);
            }
            // A paused channel counts as busy, because reusing its stream would lose the position
            // it is to resume from. With a first instance playing and a second finished, the
            // second is taken.
            if (playing || pausedChannel)
                continue;
            // If the kit refuses to play a free instance, the search moves on to the next one.
            if (manager->PlaySound(*instance.sound, true, instance.channel))
            {
                outChannel = instance.channel;
                played = true;
                break;
            }
        }
        if (!played)
        {
            // Every instance is busy: one more stream of the same bytes.
            audiokit::Sound* extra = MakeSound();
            if (extra == nullptr)
                return false;
            StreamInstance instance{extra, audiokit::Channel()};
            if (!manager->PlaySound(*extra, true, instance.channel))
            {
                // The extra stream isn't in the list yet, so it has to be released here or nothing
                // would ever free it.
                extra->release();
                return false;
            }
            streamInstances.push_back(instance);
            outChannel = instance.channel;
        }
    }
    // The channel's mode comes from the current m_3D, since Set3D may have changed it after
    // soundMode was fixed.
    outChannel.setMode(m_3D ? audiokit::kMode3D : audiokit::kMode2D);
    return true;
}

void AudioClip::Set3D(bool is3D)
{
    m_3D = is3D;
    const audiokit::Mode mode = is3D ? audiokit::kMode3D : audiokit::kMode2D;
    if (sound != nullptr)
        sound->setMode(mode);
    // Stream instances are the only plays whose channels the clip keeps, so those are the channels
    // switched here. soundMode stays as it was; CreateChannel corrects the mode of later plays.
    for (StreamInstance& instance : streamInstances)
        if (!instance.channel.isNull())
            instance.channel.setMode(mode);
}

float AudioClip::GetLength() const
{
    if (sound == nullptr)
        return 0.0f;
    unsigned int milliseconds = 0;
    // A reading with all bits set counts as no length; divided as it stands it would give about
    // 4294967 seconds. A normal reading of 2500 gives 2.5.
    if (sound->getLength(&milliseconds, audiokit::kTimeUnitMs) != audiokit::kOk || milliseconds == 0xFFFFFFFFu)
        return 0.0f;
    return static_cast<float>(milliseconds) / 1000.0f;
}

bool AudioClip::EnsureSoundCreated()
{
    // Clips that don't wait on a web sound answer true straight away, even if they have no sound,
    // so true doesn't promise that one exists.
    if (fromWeb && creationState == 3)
        return CreateFMODSound();
    return true;
}

bool AudioClip::InitFromWWW(WWW* request, bool stream, bool compressed, int32_t type)
{
    // All checks come before the first change to the clip, so a refused request leaves its
    // settings, its previous request and its sounds untouched.
    if (request == nullptr)
        return false;
    const std::string url = request->RequestUrl();
    if (type == 0)
        type = AudioTypeFromExtension(url.c_str());
    if (type == 0)
    {
        ErrorStringObject(
            FormatString("Unable to determine the audio type from the URL (%s) . Please specify the type.", url.c_str())
                .c_str(),
            GetInstanceID());
        return false;
    }
    if (stream && (type == 10 || type == 12 || type == 17 || type == 21))
    {
        ErrorStringObject("Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded "
                          "before they can play.",
                          GetInstanceID());
        return false;
    }
    if (type == 14)
    {
        std::string path = url.substr(0, url.find_first_of("?#"));
        ErrorStringObject(FormatString("Streaming of '%s' on this platform is not supported",
                                       ToLowerASCII(PathExtension(path)).c_str())
                              .c_str(),
                          GetInstanceID());
        return false;
    }
    m_Type = type;
    // The new request is retained before the old one is released. If both are the same object,
    // releasing first could destroy it while it is still needed.
    WWW::Retain(request);
    if (webRequest != nullptr)
        WWW::Release(webRequest);
    webRequest = request;
    request->SetAudioClipLink(this);
    fromWeb = true;
    webStream = stream;
    webCompressed = compressed;
    creationState = 3;
    // The result is ignored on purpose: true from this method means the request was accepted. If
    // the data isn't there yet, the state stays 3 and EnsureSoundCreated tries again later.
    CreateFMODSound();
    return true;
}

bool AudioClip::InitFromMemory(const uint8_t* bytes, uint32_t size, bool is3D, bool useHardware, int32_t loadMode,
                               bool fromWebRequest, int32_t type, int32_t format)
{
    m_3D = is3D;
    m_UseHardware = useHardware;
    m_Stream = loadMode;
    fromWeb = fromWebRequest;
    m_Type = type;
    m_Format = format;
    // The bytes are copied, so the caller may free its buffer after the call.
    m_AudioData.assign(bytes, bytes + size);
    // Clearing the path is enough to drop an earlier streamed location, as the old size and offset
    // are used only while a path is set.
    streamedPath.clear();
    return CreateFMODSound();
}

int32_t AudioTypeFromExtension(const char* url)
{
    if (url == nullptr)
        return 0;
    std::string path(url);
    // The query and fragment are cut off before the extension is taken: "song.MP3?id=7" becomes
    // "song.MP3", then "mp3", which gives 13.
    const size_t query = path.find_first_of("?#");
    if (query != std::string::npos)
        path.resize(query);
    const std::string extension = ToLowerASCII(PathExtension(path));
    struct NamedType
    {
        const char* extension;
        int32_t type;
    };
    static const NamedType kTypes[] = {{"it", 10},  {"mod", 12}, {"mp2", 13}, {"mp3", 13},
                                       {"ogg", 14}, {"s3m", 17}, {"wav", 20}, {"xm", 21}};
    for (const NamedType& named : kTypes)
        if (extension == named.extension)
            return named.type;
    return 0;
}

bool ReadSoundFormat(const std::vector<uint8_t>& bytes, int32_t& outType, int32_t& outFormat, std::string& outError)
{
    AudioManager* manager = GetAudioManager();
    // A running kit is borrowed and left running. Only a system created here, held in own, is
    // released at the end.
    audiokit::System* system = manager != nullptr && manager->IsKitRunning() ? manager->GetSystem() : nullptr;
    audiokit::System* own = nullptr;
    if (system == nullptr)
    {
        int result = audiokit::System_Create(&own);
        // Each step runs only if the one before succeeded, so result holds the first failure. The
        // system may exist by then, which is why the failure path still releases it.
        if (result == audiokit::kOk)
            result = own->setOutput(audiokit::kOutputNoSound);
        if (result == audiokit::kOk)
            result = own->init(1, 0, nullptr);
        if (result != audiokit::kOk)
        {
            outError = AudioKitErrorText(result);
            if (own != nullptr)
                own->release();
            return false;
        }
        system = own;
    }
    audiokit::CreateSoundExInfo info;
    info.length = static_cast<uint32_t>(bytes.size());
    audiokit::Sound* sound = nullptr;
    const int result =
        bytes.empty() ? int(audiokit::kErrFormat)
                      : CreateKitSound(*system, reinterpret_cast<const char*>(bytes.data()), info,
                                       audiokit::kModeOpenMemory | audiokit::kModeCreateSample, false, sound);
    if (result == audiokit::kOk)
    {
        audiokit::SoundType type = audiokit::kSoundTypeUnknown;
        audiokit::SoundFormat format = audiokit::kSoundFormatNone;
        sound->getFormat(&type, &format, nullptr, nullptr);
        outType = type;
        outFormat = format;
        // The sound is released before the system that made it, which may be the temporary one
        // released below.
        sound->release();
    }
    else
        outError = AudioKitErrorText(result);
    if (own != nullptr)
        own->release();
    return result == audiokit::kOk;
}
