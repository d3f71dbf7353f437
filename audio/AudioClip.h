// AudioClip: the asset that holds one sound: its encoded bytes, or where they lie in the resource file beside its
// asset file; it makes the kit's sound in the mode its load mode and sound type select, and plays it on channels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kits/audio/Channel.h"
#include "object/NamedObject.h"
#include "serialize/SerializeObject.h"

class WWW;

namespace audiokit
{
class Sound;
struct CreateSoundExInfo;
}

// Load modes (m_Stream).
enum AudioClipLoadMode : int32_t
{
    kAudioClipDecompressOnLoad = 0,
    kAudioClipCompressedInMemory = 1,
    kAudioClipStreamFromDisk = 2,
};

class AudioClip : public NamedObject
{
    using Super = NamedObject;

public:
    static constexpr int32_t kClassID = ClassIDs::AudioClip;

    AudioClip(MemoryLabel label, ObjectCreationMode mode);
    ~AudioClip() override;
    int32_t GetClassID() const override { return ClassIDs::AudioClip; }

    // Version 4: the NamedObject part, m_Format, m_Type, m_3D, m_UseHardware, align, m_Stream, m_AudioData. For
    // m_Stream 2 beside a resource file the bytes' place holds their size, then their offset there.
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    // Makes the sound, unless the load already made it on the loading thread (mode bit 2).
    void OnAfterLoad(int32_t mode) override;
    void OnAfterLoadThreaded() override;

    static void RegisterClass();

    // Releases the clip's sounds and makes them again; false (after one error line naming the clip when the kit
    // runs) when no sound could be made.
    bool CreateFMODSound();
    void ReleaseFMODSounds();
    // A paused channel playing this clip, in its 2D or 3D mode; false when none could be had.
    bool CreateChannel(audiokit::Channel& outChannel);
    void Set3D(bool is3D);
    bool Is3D() const { return m_3D; }
    // Seconds; 0 without a sound.
    float GetLength() const;
    // For a clip from a web request whose sound is not made yet: tries to make it now; false while it cannot.
    bool EnsureSoundCreated();
    // The clip plays from the request (streamed, or once the download is done); the type 0 takes the URL's
    // extension. False, after an error line naming the clip, for a type it cannot take that way.
    bool InitFromWWW(WWW* request, bool stream, bool compressed, int32_t type);
    WWW* GetWebRequest() const { return webRequest; }
    bool IsWebStream() const { return webStream; }
    int32_t GetCreationState() const { return creationState; }
    // The clip's settings and bytes from memory, then its sound.
    bool InitFromMemory(const uint8_t* bytes, uint32_t size, bool is3D, bool useHardware, int32_t loadMode,
                        bool fromWeb, int32_t type, int32_t format);

    // The mode the clip's settings select now; the sound is made, and played, in the one it had when it was made.
    uint32_t GetSoundMode() const;
    void BuildCreateInfo(audiokit::CreateSoundExInfo& outInfo) const;

    bool HasAudioData() const { return !m_AudioData.empty(); }
    const std::vector<uint8_t>& GetAudioData() const { return m_AudioData; }
    void SetAudioData(std::vector<uint8_t> bytes) { m_AudioData = std::move(bytes); }
    bool HasStreamedLocation() const { return !streamedPath.empty(); }
    uint32_t GetStreamedSize() const { return streamedSize; }
    uint32_t GetStreamedOffset() const { return streamedOffset; }
    const std::string& GetStreamedPath() const { return streamedPath; }

    int32_t GetType() const { return m_Type; }
    void SetType(int32_t type) { m_Type = type; }
    int32_t GetFormat() const { return m_Format; }
    void SetFormat(int32_t format) { m_Format = format; }
    int32_t GetLoadMode() const { return m_Stream; }
    void SetLoadMode(int32_t loadMode) { m_Stream = loadMode; }
    bool GetUseHardware() const { return m_UseHardware; }
    void SetUseHardware(bool useHardware) { m_UseHardware = useHardware; }
    int32_t GetFrequency() const { return frequency; }
    int32_t GetChannelCount() const { return channelCount; }
    int32_t GetBitsPerSample() const { return bitsPerSample; }
    audiokit::Sound* GetSound() const { return sound; }
    size_t GetStreamInstanceCount() const { return streamInstances.size(); }

private:
    struct StreamInstance
    {
        audiokit::Sound* sound = nullptr;
        audiokit::Channel channel;      // null until the instance first plays
    };

    // The main sound from the streamed file or the bytes, in soundMode; null when there is neither or the kit
    // refuses.
    audiokit::Sound* MakeSound();
    // Whether the sound was made as a stream.
    bool IsStreamMode() const;

    int32_t m_Format = 0;               // the kit's sample format (2 = 16-bit PCM); 0 lets the kit report it
    int32_t m_Type = 0;                 // the kit's sound type (20 WAV, 2 AIFF, 14 Ogg, 13 MPEG); 0 lets it report
    bool m_3D = false;
    bool m_UseHardware = false;         // prefer the platform's decoder for streams
    int32_t m_Stream = kAudioClipDecompressOnLoad;
    std::vector<uint8_t> m_AudioData;   // the encoded bytes; freed once a whole sound is made from them

    int32_t frequency = 0;              // Hz, from the kit once the sound exists
    int32_t channelCount = 0;
    int32_t bitsPerSample = 0;
    audiokit::Sound* sound = nullptr;
    std::vector<StreamInstance> streamInstances;  // software streams: one sound per channel playing at once
    uint32_t streamedSize = 0;          // the bytes in the resource file, when the clip streams from there
    uint32_t streamedOffset = 0;
    std::string streamedPath;           // empty: the bytes are in m_AudioData
    bool fromWeb = false;
    int32_t creationState = 0;          // 3: the sound is not made yet, 0: made
    uint32_t soundMode = 0;             // the kit's mode bits the sound was last made with; 0 before
    std::string unreadableLocation;     // why a stored location in the resource file gave no bytes; empty if none
    WWW* webRequest = nullptr;          // one reference held; the request's clip link points back here
    bool webStream = false;             // plays while the request is still downloading
    bool webCompressed = false;
};

// The sound type named by the lower-cased extension of the URL's path (0 for an unknown one).
int32_t AudioTypeFromExtension(const char* url);

// The sound type and sample format the kit reads from encoded bytes, through the running kit or one started for
// the question on its no-sound output; false with the kit's text.
bool ReadSoundFormat(const std::vector<uint8_t>& bytes, int32_t& outType, int32_t& outFormat, std::string& outError);
