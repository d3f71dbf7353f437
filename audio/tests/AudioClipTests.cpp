// Tests of AudioClip: its stored forms (bytes in place, a location in the resource file), the sound modes its
// settings select, sounds made through the kit, stream instances, and clips whose bytes the kit refuses.
#include "audio/tests/AudioTestFixture.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "core/IAudio.h"
#include "core/ModuleInterfaces.h"
#include "core/PathNameUtility.h"
#include "kits/audio/Sound.h"
#include "kits/audio/tests/AudioTestSupport.h"
#include "kits/audio/tests/VorbisEncode.h"
#include "object/tests/StoredFormSupport.h"
#include "serialize/ResourceImage.h"
#include "tests/support/LogCapture.h"

namespace
{
std::vector<float> Sine(size_t frames, uint32_t rate)
{
    return audiokit_test::Sine(frames, 440.0, 0.5, rate);
}

// The process ID keeps test processes that run side by side from sharing a file.
std::string TempPath(const char* what)
{
    return testing::TempDir() + "audio-clip-" + what + "-" + std::to_string(getpid());
}

// The bytes read with a resource file beside them, as the persistent manager reads an asset file.
size_t ReadWithResourceImage(AudioClip& clip, std::vector<uint8_t> bytes, ResourceImage& image)
{
    // The resource image goes in at index 2 and the other kinds stay null.
    ResourceImage* images[kResourceImageKindCount] = {nullptr, nullptr, &image};
    // Sixteen spare bytes follow the data in the block. The stream is given the length without
    // them, so End() can be compared with the size of the stored form. The vector is taken by
    // value, so the caller's bytes keep their length.
    bytes.resize(bytes.size() + 16);
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks cacher(&block, bytes.size() - 16, bytes.size());
    ByteStreamReader reader(0);
    reader.GetStream().Init(&cacher, 0, bytes.size() - 16);
    reader.GetStream().SetResourceImages(images);
    clip.SerializeRead(reader);
    return reader.GetStream().End();
}

size_t ReadWithResourceFile(AudioClip& clip, std::vector<uint8_t> bytes, const std::string& resourcePath)
{
    // The image lives only for this call. A streamed clip therefore has to keep the path, size and
    // offset itself to find its bytes later.
    ResourceImage image(resourcePath, true);
    return ReadWithResourceImage(clip, std::move(bytes), image);
}

// Checks the layout in both directions: the clip must write exactly these bytes, and a second clip
// must get the same values back from them.
TEST_F(AudioTest, ClipStoredFormWithBytesInPlace)
{
    AudioClip& clip = NewClip(std::string("\x01\x02\x03\x04\x05", 5), kAudioClipDecompressOnLoad, 20, "beep");
    clip.SetFormat(2);
    clip.Set3D(true);
    const std::vector<uint8_t> stored = StoredBytes()
                                            .String("beep")
                                            .Int(2)             // m_Format
                                            .Int(20)            // m_Type
                                            .Byte(1)            // m_3D
                                            .Byte(0)            // m_UseHardware
                                            .Align()
                                            .Int(0)             // m_Stream
                                            .Int(5)             // m_AudioData: count, bytes, align
                                            .Byte(1).Byte(2).Byte(3).Byte(4).Byte(5)
                                            .Align()
                                            .bytes;
    EXPECT_EQ(WriteStoredForm(clip), stored);

    // Starts empty and with another load mode, so the values checked below can only have come from
    // the stored bytes.
    AudioClip& read = NewClip("", kAudioClipStreamFromDisk);
    EXPECT_EQ(ReadStoredForm(read, stored), stored.size());
    EXPECT_STREQ(read.GetName(), "beep");
    EXPECT_EQ(read.GetType(), 20);
    EXPECT_EQ(read.GetFormat(), 2);
    EXPECT_TRUE(read.Is3D());
    EXPECT_EQ(read.GetLoadMode(), 0);
    EXPECT_EQ(read.GetAudioData(), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_FALSE(read.HasStreamedLocation());
    // The type tree pins the names, sizes and order of the stored fields, which the byte
    // comparison alone would not name.
    const std::string tree = DumpStoredTypeTree(read);
    EXPECT_NE(tree.find("  m_Format int 4 0x10\n  m_Type int 4 0x10\n  m_3D bool 1 0x10\n  m_UseHardware bool 1 0x4010\n"
                        "  m_Stream int 4 0x10\n  m_AudioData vector"),
              std::string::npos)
        << tree;
}

TEST_F(AudioTest, StreamedClipKeepsItsPlaceInTheResourceFile)
{
    // A resource file of 40 bytes; the clip's 6 bytes lie at offset 32.
    const std::string resourcePath = TempPath("far") + ".resS";
    std::string resource(40, '\0');
    resource.replace(32, 6, "SOUND!");
    std::ofstream(resourcePath, std::ios::binary).write(resource.data(), std::streamsize(resource.size()));
    // In this form two integers, size and offset, stand where the byte count and bytes would be.
    // The rest is the same for every use, so the cases differ only in the place they name.
    const auto storedWith = [](uint32_t size, uint32_t offset) {
        return StoredBytes().String("far").Int(0).Int(20).Byte(0).Byte(0).Align().Int(2).Int(int32_t(size))
            .Int(int32_t(offset)).bytes;
    };

    AudioClip& clip = NewClip("", kAudioClipDecompressOnLoad);
    const std::vector<uint8_t> stored = storedWith(6, 32);
    // The count covers the stored form alone; the six bytes in the resource file are not part of
    // it.
    EXPECT_EQ(ReadWithResourceFile(clip, stored, resourcePath), stored.size());
    ASSERT_TRUE(clip.HasStreamedLocation());
    EXPECT_EQ(clip.GetStreamedSize(), 6u);
    EXPECT_EQ(clip.GetStreamedOffset(), 32u);
    EXPECT_EQ(clip.GetStreamedPath(), resourcePath);
    EXPECT_FALSE(clip.HasAudioData());
    // Streamed from the file: the stream flag without the from-memory one.
    EXPECT_EQ(clip.GetSoundMode(), 0x40080CAu);

    // Written into a new resource file: size, then offset; written without one, the bytes come along in place.
    std::vector<uint8_t> resourceOut(3, 0xEE);
    EXPECT_EQ(WriteStoredForm(clip, &resourceOut), storedWith(6, 16));
    ASSERT_EQ(resourceOut.size(), 22u);
    EXPECT_EQ(std::string(resourceOut.begin() + 16, resourceOut.end()), "SOUND!");
    // The stored load mode stays 2 although the bytes are now in place, so moving the data does
    // not change the clip's setting.
    EXPECT_EQ(WriteStoredForm(clip),
              StoredBytes().String("far").Int(0).Int(20).Byte(0).Byte(0).Align().Int(2).Int(6).Byte('S').Byte('O')
                  .Byte('U').Byte('N').Byte('D').Byte('!').Align().bytes);

    // A place outside the resource file is refused: no location, no bytes.
    AudioClip& outside = NewClip("", kAudioClipDecompressOnLoad);
    LogCapture log;
    // Offset 36 plus 6 bytes ends at 42, two past the 40 bytes of the file.
    ReadWithResourceFile(outside, storedWith(6, 36), resourcePath);
    EXPECT_FALSE(outside.HasStreamedLocation());
    EXPECT_TRUE(log.Contains("Resource image data out of range"));
    std::remove(resourcePath.c_str());

    // A resource file held in memory (one that came in a download) has no path to stream from: the clip keeps
    // its bytes.
    ResourceImage held("far.resS", reinterpret_cast<const uint8_t*>(resource.data()), resource.size());
    AudioClip& fromMemory = NewClip("", kAudioClipDecompressOnLoad);
    EXPECT_EQ(ReadWithResourceImage(fromMemory, stored, held), stored.size());
    EXPECT_FALSE(fromMemory.HasStreamedLocation());
    EXPECT_EQ(fromMemory.GetAudioData(), (std::vector<uint8_t>{'S', 'O', 'U', 'N', 'D', '!'}));
}

// Here the place is refused during the read, but the reason has to survive until OnAfterLoad tries
// to make the sound, so that the message can name the size, offset and file.
TEST_F(AudioTest, StreamedClipOutsideItsResourceFileSaysSoWhenItMakesNoSound)
{
    // A running kit is needed: without one a clip makes no sound and logs nothing, as
    // NoKitMeansNoSoundAndNoComplaint shows.
    StartedManager();
    const std::string resourcePath = TempPath("short") + ".resS";
    std::ofstream(resourcePath, std::ios::binary).write("0123456789", 10);
    const struct
    {
        // With a file of 10 bytes, 7 + 6 = 13 runs past the end. An offset of 4000000000 is stored
        // as the int -294967296 and has to come back unsigned in the message. A size of zero
        // counts as having no data, not as a bad place.
        const char* name;
        uint32_t size;
        uint32_t offset;
        std::string reason;
    } cases[] = {
        {"past the end", 6, 7, "its 6 bytes at offset 7 lie outside its resource file '" +
                                   LastPathComponent(resourcePath) + "'"},
        {"offset beyond", 1, 4000000000u, "its 1 bytes at offset 4000000000 lie outside its resource file '" +
                                              LastPathComponent(resourcePath) + "'"},
        {"no bytes", 0, 0, "it holds no audio data"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioClip& clip = NewClip("", kAudioClipDecompressOnLoad);
        const std::vector<uint8_t> stored = StoredBytes().String(c.name).Int(0).Int(20).Byte(0).Byte(0).Align()
                                                .Int(2).Int(int32_t(c.size)).Int(int32_t(c.offset)).bytes;
        LogCapture log;
        ReadWithResourceFile(clip, stored, resourcePath);
        clip.OnAfterLoad(1);
        EXPECT_EQ(clip.GetSound(), nullptr);
        // Counts this one message only, as the refused read may log lines of its own.
        EXPECT_EQ(log.Count(std::string("The audio clip '") + c.name + "' could not make its sound: " + c.reason), 1);
    }
    std::remove(resourcePath.c_str());
}

// One row of the table below: a clip's three settings and the complete mode word they must give.
struct ModeCase
{
    int32_t loadMode;
    int32_t type;
    bool is3D;
    uint32_t expectMode;
};

// Compares whole mode words, so a stray bit fails as surely as a missing one. The rows differ by
// the choices their comments name: MPEG turns 0x400884A into 0x400C84A, adding 0x4000 for accurate
// time. No manager is started, because the mode is worked out from the settings alone.
TEST_F(AudioTest, SoundModeFollowsLoadModeAndType)
{
    const ModeCase cases[] = {
        {0, 20, false, 0x400884A},   // decompressed from memory
        {1, 13, true, 0x400CA52},    // kept compressed, 3D, accurate time for MPEG
        {1, 14, false, 0x40088CA},   // Ogg kept in memory streams from there
        {2, 2, false, 0x4008A4A},    // bytes in memory: AIFF kept compressed
        {0, 13, false, 0x400C84A},   // MPEG decompressed, with accurate time
        {1, 0, true, 0x40088D2},     // unknown type streams from memory
    };
    for (const ModeCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.loadMode << " " << c.type << " " << c.is3D);
        AudioClip& clip = NewClip("x", c.loadMode, c.type);
        clip.Set3D(c.is3D);
        EXPECT_EQ(clip.GetSoundMode(), c.expectMode);
    }
}

// A decompressed sound holds its own samples, so the clip's stored bytes are dropped once the
// sound is made. It is not a stream either, and one sound serves its channels with no instances
// counted.
TEST_F(AudioTest, DecompressedClipMakesItsSoundAndFreesItsBytes)
{
    StartedManager();
    // 11025 frames at 22050 per second last half a second, the length expected below.
    const std::string wav = audiokit_test::MonoWav16(Sine(11025, 22050), 22050);
    AudioClip& clip = NewClip(wav, kAudioClipDecompressOnLoad);
    clip.SetFormat(5);   // set: kept even though the kit reads 16-bit PCM
    ASSERT_TRUE(clip.CreateFMODSound());
    EXPECT_FALSE(clip.HasAudioData());
    EXPECT_EQ(clip.GetType(), 20);
    EXPECT_EQ(clip.GetFormat(), 5);
    EXPECT_EQ(clip.GetFrequency(), 22050);
    EXPECT_EQ(clip.GetChannelCount(), 1);
    EXPECT_EQ(clip.GetBitsPerSample(), 16);
    EXPECT_FLOAT_EQ(clip.GetLength(), 0.5f);
    EXPECT_EQ(clip.GetStreamInstanceCount(), 0u);

    audiokit::Channel channel;
    ASSERT_TRUE(clip.CreateChannel(channel));
    bool paused = false;
    EXPECT_EQ(channel.getPaused(&paused), audiokit::kOk);
    // Channels are handed out paused, so a caller can finish setting one up before it is heard.
    EXPECT_TRUE(paused);
    // The length comes from the sound, so it falls back to 0 when the sound is released.
    clip.ReleaseFMODSounds();
    EXPECT_EQ(clip.GetLength(), 0.0f);
}

// A stream has a single read position, so two channels cannot share it. Each channel playing at
// the same time needs an instance of its own, and the count shows when one is added and when one
// is reused.
TEST_F(AudioTest, SoftwareStreamGetsAnInstanceForEveryChannelPlayingAtOnce)
{
    StartedManager();
    const std::string ogg = audiokit_test::EncodeVorbis(Sine(44100, 44100), 44100);
    AudioClip& clip = NewClip(ogg, kAudioClipCompressedInMemory, 14);
    clip.Set3D(true);
    ASSERT_TRUE(clip.CreateFMODSound());
    EXPECT_TRUE(clip.HasAudioData());
    EXPECT_EQ(clip.GetFormat(), 2);
    EXPECT_EQ(clip.GetStreamInstanceCount(), 1u);
    // 44100 frames at 44100 per second make one second; the tolerance leaves room for a small
    // difference after encoding.
    EXPECT_NEAR(clip.GetLength(), 1.0f, 0.001f);

    audiokit::Channel first, second, third;
    ASSERT_TRUE(clip.CreateChannel(first));
    // The first channel takes the instance made together with the sound, so the count stays at 1.
    EXPECT_EQ(clip.GetStreamInstanceCount(), 1u);
    ASSERT_TRUE(clip.CreateChannel(second));
    EXPECT_EQ(clip.GetStreamInstanceCount(), 2u);
    ASSERT_TRUE(clip.CreateChannel(third));
    EXPECT_EQ(clip.GetStreamInstanceCount(), 3u);
    // Different channels are not enough: the sounds behind them must differ too, or both would
    // read from one stream.
    EXPECT_FALSE(first == second);
    audiokit::Sound* firstSound = nullptr;
    audiokit::Sound* secondSound = nullptr;
    first.getCurrentSound(&firstSound);
    second.getCurrentSound(&secondSound);
    EXPECT_NE(firstSound, secondSound);

    // The clip's placement reaches its sound and every instance's channel.
    const auto placement = [](audiokit::Channel& channel) {
        audiokit::Mode mode = 0;
        EXPECT_EQ(channel.getMode(&mode), audiokit::kOk);
        return mode & (audiokit::kMode2D | audiokit::kMode3D);
    };
    for (audiokit::Channel* channel : {&first, &second, &third})
        EXPECT_EQ(placement(*channel), audiokit::kMode3D);
    // Changed while all three channels are live, so the new placement has to reach channels that
    // already exist as well as the clip's sound.
    clip.Set3D(false);
    EXPECT_FALSE(clip.Is3D());
    for (audiokit::Channel* channel : {&first, &second, &third})
        EXPECT_EQ(placement(*channel), audiokit::kMode2D);
    audiokit::Mode mode = 0;
    clip.GetSound()->getMode(&mode);
    EXPECT_EQ(mode & (audiokit::kMode2D | audiokit::kMode3D), audiokit::kMode2D);

    // A stopped channel frees its instance for the next play.
    second.stop();
    audiokit::Channel again;
    ASSERT_TRUE(clip.CreateChannel(again));
    // Still 3 and not 4: the new channel took over the instance that the stopped one had used.
    EXPECT_EQ(clip.GetStreamInstanceCount(), 3u);
}

// Making the sound rewrites the clip's type from 0 to 20, so GetSoundMode would now answer
// differently. Decisions about the existing sound, such as whether it needs instances or still
// reads the clip's bytes, have to follow the mode it was made with.
TEST_F(AudioTest, ClipOfUnknownTypeKeepsTheModeItsSoundWasMadeWith)
{
    StartedManager();
    // Stored with type 0 and kept in memory: made as a stream from memory; the kit then reports WAV (20), which
    // alone would have chosen a compressed sample.
    const std::string wav = audiokit_test::MonoWav16(Sine(22050, 44100), 44100);
    AudioClip& clip = NewClip(wav, kAudioClipCompressedInMemory, 0, "pair");
    ASSERT_TRUE(clip.CreateFMODSound());
    EXPECT_EQ(clip.GetType(), 20);
    EXPECT_TRUE(clip.HasAudioData()) << "a stream reads its bytes from the clip";
    EXPECT_EQ(clip.GetStreamInstanceCount(), 1u);

    // Two plays at once: each on its own stream and channel, both still playing.
    audiokit::Channel first, second;
    ASSERT_TRUE(clip.CreateChannel(first));
    ASSERT_TRUE(clip.CreateChannel(second));
    EXPECT_EQ(clip.GetStreamInstanceCount(), 2u);
    EXPECT_FALSE(first == second);
    audiokit::Sound* firstSound = nullptr;
    audiokit::Sound* secondSound = nullptr;
    EXPECT_EQ(first.getCurrentSound(&firstSound), audiokit::kOk);
    EXPECT_EQ(second.getCurrentSound(&secondSound), audiokit::kOk);
    EXPECT_NE(firstSound, secondSound);
    bool paused = false;
    EXPECT_EQ(first.getPaused(&paused), audiokit::kOk) << "the first play kept its channel";
    EXPECT_TRUE(paused);

    // Made again (as a kit restart does), the clip takes the mode its reported type selects.
    ASSERT_TRUE(clip.CreateFMODSound());
    EXPECT_EQ(clip.GetStreamInstanceCount(), 0u);
    EXPECT_FALSE(clip.HasAudioData());
}

// A clip that cannot make its sound still loads. It logs one line that names the clip and the
// reason, and then refuses channels.
TEST_F(AudioTest, ClipsTheKitRefusesLoadWithoutASoundAndSaySo)
{
    StartedManager();
    audiokit_test::WavSpec zeroRate;
    zeroRate.rate = 0;
    audiokit_test::WavSpec manyChannels;
    manyChannels.channels = 300;
    const struct
    {
        const char* name;
        std::string bytes;
        // Null stands for a refusal by the kit itself, whose own error text is then expected.
        const char* reason;
    } cases[] = {
        {"corrupt", std::string("RIFF\x10\x00\x00\x00WAVEjunkjunkjunk", 24), nullptr},
        {"empty", "", "it holds no audio data"},
        {"zero rate", audiokit_test::MakeWav(zeroRate, std::string(64, '\0')), nullptr},
        {"300 channels", audiokit_test::MakeWav(manyChannels, std::string(1200, '\0')), nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioClip& clip = NewClip(c.bytes, kAudioClipDecompressOnLoad, 20, c.name);
        LogCapture log;
        clip.OnAfterLoad(1);
        EXPECT_EQ(clip.GetSound(), nullptr);
        // Fetched right after OnAfterLoad, while the last error is still the one from this clip.
        const std::string reason = c.reason != nullptr ? std::string(c.reason) : GetAudioManager()->GetLastErrorText();
        EXPECT_EQ(log.Count(std::string("The audio clip '") + c.name + "' could not make its sound: " + reason), 1);
        // No other lines may appear, so a refused clip is reported once and not again by a lower
        // layer.
        EXPECT_EQ(log.Lines().size(), 1u);
        audiokit::Channel channel;
        EXPECT_FALSE(clip.CreateChannel(channel));
    }
}

// The test leaves the kit unstarted on purpose. The clip stays silent and logs nothing, and it
// keeps its bytes because no sound has been made from them.
TEST_F(AudioTest, NoKitMeansNoSoundAndNoComplaint)
{
    AudioClip& clip = NewClip(audiokit_test::MonoWav16(Sine(100, 22050), 22050), kAudioClipDecompressOnLoad);
    LogCapture log;
    clip.OnAfterLoad(1);
    EXPECT_EQ(clip.GetSound(), nullptr);
    EXPECT_TRUE(clip.HasAudioData());
    EXPECT_TRUE(log.Lines().empty());
}

// The type comes from the extension of the path alone: letter case does not matter, a query or
// fragment is cut off, and a dot in a directory name does not count. So "b.ogg?x=1.wav" is 14 and
// "a.b/noextension" is 0, the value for an unknown type.
TEST_F(AudioTest, AudioTypeFromExtensionAndTheModuleInterface)
{
    const struct
    {
        const char* url;
        int32_t type;
    } cases[] = {{"http://host/a/song.MP3", 13}, {"http://host/a/b.ogg?x=1.wav", 14}, {"file.wav", 20},
                 {"http://host/a.b/noextension", 0}, {"x.aac", 0}, {"tune.XM", 21}, {"t.mp2#frag", 13}};
    for (const auto& c : cases)
        EXPECT_EQ(AudioTypeFromExtension(c.url), c.type) << c.url;
    IAudio* audio = GetAudioInterface();
    ASSERT_NE(audio, nullptr);
    EXPECT_TRUE(audio->CanLoadAudioFromURL("http://host/song.mp3"));
    // Ogg has a known type above, yet it is refused here: recognising an extension and loading it
    // from a URL are separate questions.
    EXPECT_FALSE(audio->CanLoadAudioFromURL("http://host/song.ogg"));
    EXPECT_FALSE(audio->CanLoadAudioFromURL("http://host/song.aac"));
    // Without a web request there is nothing to build from, and the result is null.
    EXPECT_EQ(audio->MakeClipFromWebRequest(nullptr, false, true, false, 13), nullptr);

    // The module reaches the manager in slot 3.
    AudioManager& started = StartedManager();
    audio->SetPause(true);
    EXPECT_TRUE(started.IsPaused());
    audio->ShutdownAudioSystem();
    EXPECT_FALSE(started.IsKitRunning());
    // The same manager object goes through shutdown and restart, so the reference stays valid and
    // only the kit beneath it is replaced.
    audio->RestartAudioSystem();
    EXPECT_TRUE(started.IsKitRunning());
}
} // namespace
