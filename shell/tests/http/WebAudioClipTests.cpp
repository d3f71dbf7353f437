// Audio clips made from web requests: the type taken from the URL, the file callbacks the kit reads a download
// through while it still arrives, sounds made once a download is done, the Ogg maker, and the clip's hold on its
// request. The requests travel over the shell's connection to the python test server on 127.0.0.1.
#include "audio/tests/AudioTestFixture.h"

#include "audio/AudioHooks.h"
#include "audio/AudioSource.h"
#include "core/IAudio.h"
#include "core/ModuleInterfaces.h"
#include "core/WWW.h"
#include "kits/audio/Sound.h"
#include "kits/audio/tests/VorbisEncode.h"
#include "kits/ios/URLConnection.h"
#include "network/iPhoneWWW.h"
#include "object/AddComponent.h"
#include "object/GameObject.h"
#include "shell/ShellHttp.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/LogCapture.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace
{
constexpr int kRate = 8000;
constexpr int kSamples = 400;
double gCaptureClock = 0.0;

double CaptureClock(void*)
{
    return gCaptureClock;
}

// Sample i of the test tone: a ramp that is neither symmetric nor periodic within the clip.
int16_t ToneSample(int i)
{
    return static_cast<int16_t>((i * 97) % 2000 - 1000);
}

void PutLE(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 16-bit mono PCM WAV file of the tone, written out from the RIFF layout.
std::string ToneWav(int rate = kRate)
{
    std::string wav = "RIFF";
    PutLE(wav, 36 + 2 * kSamples, 4);
    wav += "WAVEfmt ";
    PutLE(wav, 16, 4);
    PutLE(wav, 1, 2);            // PCM
    PutLE(wav, 1, 2);            // mono
    PutLE(wav, static_cast<uint32_t>(rate), 4);
    PutLE(wav, static_cast<uint32_t>(rate) * 2, 4);    // bytes per second
    PutLE(wav, 2, 2);            // block align
    PutLE(wav, 16, 2);
    wav += "data";
    PutLE(wav, 2 * kSamples, 4);
    for (int i = 0; i < kSamples; ++i)
        PutLE(wav, static_cast<uint16_t>(ToneSample(i)), 2);
    return wav;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
} // namespace

class WebAudioClipTest : public AudioTest
{
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        SetShellHttpCalls(MakeShellHttpCalls());
        InstallShellHttpMemory();
        ioskit::URLLoadingSettings settings;
        settings.idleTimeoutSeconds = 10.0;
        ioskit::SetURLLoadingSettings(settings);
        wav = ToneWav();
        WriteFile(folder.Path() + "/tone.wav", wav);
        HttpTestServerOptions options;
        options.filesFolder = folder.Path();
        server = std::make_unique<HttpTestServer>(options);
        ASSERT_TRUE(server->Running()) << server->Error();
    }

    void TearDown() override
    {
        std::vector<Object*> clips;
        FindObjectsOfClass(ClassIDs::AudioClip, &clips, true);
        for (Object* clip : clips)
            DeleteObjectNow(clip);
        for (WWW* request : requests)
            WWW::Release(request);
        requests.clear();
        server.reset();
        EXPECT_TRUE(RunMainLoopUntil([] { return ioskit::RunningURLConnectionCount() == 0; }, 5.0));
        ioskit::SetURLLoadingSettings({});
        SetShellHttpCalls({});
        AudioTest::TearDown();
    }

    WWW* Start(const std::string& path)
    {
        WWW* request = WWW::StartRequest(server->Url(path).c_str(), nullptr, -1, {}, false, 0, 0);
        requests.push_back(request);
        return request;
    }
    // A request for the tone's first `cut` bytes, its whole length announced, the connection held open.
    WWW* StartHeld(int cut)
    {
        WWW* request = Start("/pieces/tone.wav?size=100&cut=" + std::to_string(cut) + "&hold=1");
        EXPECT_TRUE(RunMainLoopUntil([&] { return request->ReceivedLength() == cut; }, 10.0));
        EXPECT_FALSE(request->TransferFinished());
        return request;
    }
    WWW* StartWhole(const std::string& path)
    {
        WWW* request = Start(path);
        EXPECT_TRUE(RunMainLoopUntil([&] { return request->TransferFinished(); }, 10.0));
        return request;
    }

    TemporaryFolder folder;
    std::unique_ptr<HttpTestServer> server;
    std::vector<WWW*> requests;
    std::string wav;
    LogCapture log;
};

TEST_F(WebAudioClipTest, FileCallbacksServeTheBytesDownloadedSoFar)
{
    constexpr int kCut = 300;
    WWW* request = StartHeld(kCut);
    unsigned int size = 0;
    void* handle = nullptr;
    EXPECT_EQ(WWWFileCallbacks::Open(nullptr, 0, &size, &handle, nullptr), audiokit::kErrInvalidParam);

    ASSERT_EQ(WWWFileCallbacks::Open(reinterpret_cast<const char*>(request), 0, &size, &handle, nullptr),
              audiokit::kOk);
    // The size extrapolated from the bytes in and the fraction they are of the announced length.
    const float fraction = static_cast<float>(kCut) / static_cast<float>(wav.size());
    EXPECT_EQ(request->DownloadFraction(), fraction);
    // 300 / float(300 / 844) falls just below 844; the size is the announced length, not one byte short.
    EXPECT_LT(static_cast<double>(kCut) / static_cast<double>(fraction), static_cast<double>(wav.size()));
    EXPECT_EQ(size, static_cast<unsigned int>(wav.size()));

    std::vector<uint8_t> buffer(64, 0xAB);
    unsigned int got = 99;
    EXPECT_EQ(WWWFileCallbacks::Read(handle, buffer.data(), 40, &got, nullptr), audiokit::kOk);
    EXPECT_EQ(got, 40u);
    EXPECT_EQ(std::memcmp(buffer.data(), wav.data(), 40), 0);

    const struct
    {
        unsigned int position;
        audiokit::Result result;
    } seeks[] = {{kCut + 1, audiokit::kErrFileCouldNotSeek},
                 {static_cast<unsigned int>(wav.size()) + 1, audiokit::kErrFileCouldNotSeek},
                 {kCut, audiokit::kOk},
                 {kCut - 10, audiokit::kOk}};
    for (const auto& c : seeks)
        EXPECT_EQ(WWWFileCallbacks::Seek(handle, c.position, nullptr), c.result) << c.position;

    // From 10 bytes before the end of what arrived: a short read of those 10.
    std::fill(buffer.begin(), buffer.end(), 0xAB);
    EXPECT_EQ(WWWFileCallbacks::Read(handle, buffer.data(), 32, &got, nullptr), audiokit::kErrFileEof);
    EXPECT_EQ(got, 10u);
    EXPECT_EQ(std::memcmp(buffer.data(), wav.data() + kCut - 10, 10), 0);
    EXPECT_EQ(buffer[10], 0xAB);

    // At the end of what arrived, with more to come: not ready, nothing copied.
    std::fill(buffer.begin(), buffer.end(), 0xAB);
    EXPECT_EQ(WWWFileCallbacks::Read(handle, buffer.data(), 32, &got, nullptr), audiokit::kErrNotReady);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(buffer, std::vector<uint8_t>(64, 0xAB));
    EXPECT_EQ(WWWFileCallbacks::Close(handle, nullptr), audiokit::kOk);
}

TEST_F(WebAudioClipTest, OpenWithoutAnnouncedLengthWaitsForTheEnd)
{
    // Three paced pieces without Content-Length: the fraction stays 0 until the end.
    WWW* request = Start("/paced?pieces=3&size=50&delay=300&nolength=1");
    ASSERT_TRUE(RunMainLoopUntil([&] { return request->ReceivedLength() > 0; }, 10.0));
    unsigned int size = 0;
    void* handle = nullptr;
    if (!request->TransferFinished())
    {
        EXPECT_EQ(request->DownloadFraction(), 0.0f);
        EXPECT_EQ(WWWFileCallbacks::Open(reinterpret_cast<const char*>(request), 0, &size, &handle, nullptr),
                  audiokit::kErrNotReady);
        EXPECT_EQ(handle, nullptr);
    }
    ASSERT_TRUE(RunMainLoopUntil([&] { return request->TransferFinished(); }, 10.0));
    ASSERT_EQ(WWWFileCallbacks::Open(reinterpret_cast<const char*>(request), 0, &size, &handle, nullptr),
              audiokit::kOk);
    EXPECT_EQ(size, 150u);
    WWWFileCallbacks::Close(handle, nullptr);
}

TEST_F(WebAudioClipTest, TypeComesFromTheURL)
{
    StartedManager();
    IAudio* audio = GetAudioInterface();
    ASSERT_NE(audio, nullptr);
    const struct
    {
        const char* path;
        bool stream;
        int32_t type;        // of the made clip; 0: refused
        const char* error;   // the refusal's text, with %s for the URL
    } cases[] = {
        {"/files/song.MP3", false, 13, nullptr},
        {"/files/tone.wav?x=1.aac", false, 20, nullptr},
        {"/files/song.aac", false, 0, "Unable to determine the audio type from the URL (%s) . Please specify the type."},
        {"/files/tune.xm", true, 0,
         "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they can "
         "play."},
        {"/files/tune.xm", false, 21, nullptr},
        {"/files/Song.OGG", false, 0, "Streaming of 'ogg' on this platform is not supported"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        log.Clear();
        WWW* request = Start(c.path);
        const int32_t references = request->ReferenceCount();
        AudioClip* clip = audio->MakeClipFromWebRequest(request, false, c.stream, false, 0);
        if (c.type == 0)
        {
            EXPECT_EQ(clip, nullptr);
            std::string expected = c.error;
            const size_t at = expected.find("%s");
            if (at != std::string::npos)
                expected.replace(at, 2, server->Url(c.path));
            EXPECT_EQ(log.Count(expected), 1) << log.All();
            EXPECT_EQ(request->ReferenceCount(), references);
            EXPECT_EQ(request->AudioClipLink(), nullptr);
            continue;
        }
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->GetType(), c.type);
        EXPECT_EQ(request->ReferenceCount(), references + 1);
        EXPECT_EQ(request->AudioClipLink(), clip);
        DeleteObjectNow(clip);
        EXPECT_EQ(request->ReferenceCount(), references);
        EXPECT_EQ(request->AudioClipLink(), nullptr);
    }
    // A given type wins over the URL's.
    AudioClip* typed = audio->MakeClipFromWebRequest(Start("/files/song.aac"), false, false, false, 13);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->GetType(), 13);
}

TEST_F(WebAudioClipTest, WholeSoundIsMadeOnlyOnceTheDownloadIsDone)
{
    StartedManager();
    IAudio* audio = GetAudioInterface();
    WWW* held = StartHeld(300);
    AudioClip* waiting = audio->MakeClipFromWebRequest(held, false, false, false, 0);
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->GetSound(), nullptr);
    EXPECT_EQ(waiting->GetCreationState(), 3);
    EXPECT_FALSE(waiting->EnsureSoundCreated());
    EXPECT_EQ(waiting->GetCreationState(), 3);

    WWW* whole = StartWhole("/files/tone.wav");
    AudioClip* clip = audio->MakeClipFromWebRequest(whole, false, false, false, 0);
    ASSERT_NE(clip, nullptr);
    // Made at once from a finished download, and EnsureSoundCreated keeps it.
    ASSERT_NE(clip->GetSound(), nullptr);
    EXPECT_TRUE(clip->EnsureSoundCreated());
    EXPECT_EQ(clip->GetCreationState(), 0);
    EXPECT_EQ(clip->GetFrequency(), kRate);
    EXPECT_EQ(clip->GetChannelCount(), 1);
    EXPECT_EQ(clip->GetBitsPerSample(), 16);
    EXPECT_FLOAT_EQ(clip->GetLength(), static_cast<float>(kSamples) / kRate);
    unsigned int pcm = 0;
    clip->GetSound()->getLength(&pcm, audiokit::kTimeUnitPcm);
    EXPECT_EQ(pcm, static_cast<unsigned int>(kSamples));
    EXPECT_TRUE(log.Texts().empty()) << log.All();
}

TEST_F(WebAudioClipTest, StreamHoldsItsRequestUntilTheClipGoes)
{
    StartedManager();
    IAudio* audio = GetAudioInterface();
    WWW* request = Start("/pieces/tone.wav?size=100&cut=300&hold=1");
    ASSERT_TRUE(RunMainLoopUntil([&] { return request->ReceivedLength() == 300; }, 10.0));
    requests.clear();   // the test lets go of it below
    AudioClip* clip = audio->MakeClipFromWebRequest(request, false, true, false, 0);
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->IsWebStream());
    // The header is in: the stream is open while the rest is still arriving.
    EXPECT_NE(clip->GetSound(), nullptr) << GetAudioManager()->GetLastErrorText() << " "
                                         << GetAudioManager()->GetLastErrorCode() << log.All();
    EXPECT_EQ(clip->GetFrequency(), kRate);
    EXPECT_EQ(clip->GetStreamInstanceCount(), 0u);
    audiokit::Channel channel;
    EXPECT_TRUE(clip->CreateChannel(channel));
    EXPECT_FALSE(channel.isNull());

    const int32_t live = iPhoneWWW::LiveRequestCount();
    EXPECT_EQ(request->ReferenceCount(), 2);
    WWW::Release(request);   // its creator lets go
    EXPECT_EQ(iPhoneWWW::LiveRequestCount(), live);
    EXPECT_EQ(clip->GetWebRequest(), request);
    EXPECT_EQ(request->ReferenceCount(), 1);
    EXPECT_EQ(request->AudioClipLink(), clip);

    DeleteObjectNow(clip);
    EXPECT_EQ(iPhoneWWW::LiveRequestCount(), live - 1);
}

TEST_F(WebAudioClipTest, OggClipIsNamedAfterTheURL)
{
    StartedManager();
    std::vector<float> mono(4000);
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = 0.5f * std::sin(static_cast<float>(i) * 0.05f);
    WriteFile(folder.Path() + "/loop.ogg", audiokit_test::EncodeVorbis(mono, kRate));
    WWW* request = StartWhole("/files/loop.ogg?v=2#start");
    AudioClip* clip = GetAudioInterface()->MakeOggClipFromWebRequestData(request);
    ASSERT_NE(clip, nullptr);
    EXPECT_STREQ(clip->GetName(), "loop.ogg");
    EXPECT_EQ(clip->GetType(), 14);
    EXPECT_NE(clip->GetSound(), nullptr);
    EXPECT_EQ(clip->GetFrequency(), kRate);
    // Bytes that are no Ogg: no clip.
    log.Clear();
    EXPECT_EQ(GetAudioInterface()->MakeOggClipFromWebRequestData(StartWhole("/bytes?count=300")), nullptr);
}

TEST_F(WebAudioClipTest, ClipFromAFinishedRequestPlaysTheWavSamples)
{
    // At the mixer's own rate, so the captured frames are the file's samples, centred (each side sqrt(1/2)).
    const std::string capturePath = testing::TempDir() + "web-audio-" + std::to_string(getpid()) + ".wav";
    AudioManager::SetCaptureSettings({capturePath, &CaptureClock, nullptr});
    SetAudioPlayerHooks({[] { return 30.0f; }});
    gCaptureClock = 0.0;
    AudioManager& audio = NewManager();
    audio.SetDSPBufferSize(512);
    audio.OnAfterLoad(0);
    ASSERT_TRUE(audio.IsKitRunning());
    WriteFile(folder.Path() + "/tone44.wav", ToneWav(44100));

    WWW* request = StartWhole("/files/tone44.wav");
    AudioClip* clip = GetAudioInterface()->MakeClipFromWebRequest(request, false, false, false, 0);
    ASSERT_NE(clip, nullptr);
    GameObject* speaker = CreateGameObjectWithComponents("Speaker", {"Transform"});
    auto* source = static_cast<AudioSource*>(AddComponent(*speaker, ClassIDs::AudioSource, nullptr, nullptr));
    source->SetEnabled(true);
    source->SetClip(clip);
    source->Play();
    gCaptureClock += 4096.0 / 44100.0;
    audio.Update();

    unsigned int captured = 0;
    ASSERT_EQ(audio.GetSystem()->getCaptureLength(&captured), audiokit::kOk);
    ASSERT_GE(captured, static_cast<unsigned int>(kSamples));
    std::vector<float> frames(size_t(captured) * 2);
    ASSERT_EQ(audio.GetSystem()->readCapture(0, frames.data(), captured), audiokit::kOk);
    size_t start = 0;
    while (start < captured && frames[2 * start] == 0.0f)
        ++start;
    ASSERT_LE(start + kSamples, captured);
    const float side = std::sqrt(0.5f);
    for (int i = 0; i < kSamples; ++i)
    {
        const float expected = static_cast<float>(ToneSample(i)) / 32768.0f * side;
        ASSERT_NEAR(frames[2 * (start + i)], expected, 2e-4f) << "frame " << i;
        ASSERT_NEAR(frames[2 * (start + i) + 1], expected, 2e-4f) << "frame " << i;
    }
    // The clip does not loop: silence after its last sample.
    if (start + kSamples < captured)
    {
        EXPECT_EQ(frames[2 * (start + kSamples)], 0.0f);
    }
    SetAudioPlayerHooks({});
    std::remove(capturePath.c_str());
}

TEST_F(WebAudioClipTest, CallbacksOnAnotherThreadReadWhileBytesArrive)
{
    // Eight paced pieces of the server's pattern (byte i is i % 251) arrive on the main thread while a reader
    // thread, as the kit's would, opens and reads through the callbacks until it has the whole body.
    constexpr unsigned int kTotal = 8 * 100;
    WWW* request = Start("/paced?pieces=8&size=100&delay=20");
    std::atomic<bool> finished{false};
    std::atomic<bool> stop{false};   // the main thread gave up: the reader ends too
    std::vector<uint8_t> got;
    std::thread reader([&] {
        void* handle = nullptr;
        unsigned int size = 0;
        while (WWWFileCallbacks::Open(reinterpret_cast<const char*>(request), 0, &size, &handle, nullptr) !=
               audiokit::kOk)
        {
            if (stop)
                return;
            std::this_thread::yield();
        }
        uint8_t buffer[37];
        while (got.size() < kTotal && !stop)
        {
            unsigned int count = 0;
            const audiokit::Result last = WWWFileCallbacks::Read(handle, buffer, sizeof(buffer), &count, nullptr);
            got.insert(got.end(), buffer, buffer + count);
            if (last == audiokit::kErrFileEof && count == 0)
                break;   // the end: nothing more will arrive
            if (last == audiokit::kErrNotReady || count == 0)
                std::this_thread::yield();
        }
        WWWFileCallbacks::Close(handle, nullptr);
        finished = true;
    });
    const bool done = RunMainLoopUntil([&] { return finished.load(); }, 20.0);
    stop = true;
    reader.join();
    ASSERT_TRUE(done);
    ASSERT_EQ(got.size(), kTotal);
    for (unsigned int i = 0; i < kTotal; ++i)
        ASSERT_EQ(got[i], static_cast<uint8_t>(i % 251)) << "byte " << i;
}
