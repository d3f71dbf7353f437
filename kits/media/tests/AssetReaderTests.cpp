// Tests of the media kit's assets and readers over movies the tests encode: key loading and its failures, the
// frames and times a track output gives, time ranges, lossy decoding and damaged files.
#include "kits/media/Asset.h"
#include "kits/media/AssetReader.h"

#include "kits/ios/PixelBuffer.h"
#include "kits/media/tests/MovieFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

using namespace mediakit;
using namespace mediakit_test;

namespace
{
// Loads the asset's keys and waits for the completion; the id of the thread that ran it goes to outThread.
void LoadKeys(const std::shared_ptr<AVURLAsset>& asset, std::thread::id* outThread = nullptr)
{
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread::id runner;
    asset->LoadValuesAsynchronouslyForKeys({"tracks", "playable"}, [&] {
        std::lock_guard<std::mutex> lock(mutex);
        runner = std::this_thread::get_id();
        finished = true;
        done.notify_all();
    });
    std::unique_lock<std::mutex> lock(mutex);
    done.wait(lock, [&] { return finished; });
    if (outThread)
        *outThread = runner;
}

std::shared_ptr<AVURLAsset> LoadedAsset(const std::string& path)
{
    auto asset = AVURLAsset::URLAssetWithURL("file://" + path);
    if (asset)
        LoadKeys(asset);
    return asset;
}

struct ReadResult
{
    std::vector<CMSampleBufferRef> samples;
    AVAssetReaderStatus status = AVAssetReaderStatusUnknown;
};

ReadResult ReadAll(const std::shared_ptr<AVURLAsset>& asset, CMTimeRange range = {})
{
    ReadResult result;
    MediaError error;
    auto reader = AVAssetReader::AssetReaderWithAsset(asset, &error);
    if (reader == nullptr)
        return result;
    reader->SetTimeRange(range);
    auto tracks = asset->TracksWithMediaType(AVMediaTypeVideo);
    if (tracks.empty())
        return result;
    auto output = AVAssetReaderTrackOutput::AssetReaderTrackOutputWithTrack(
        tracks[0], AVVideoOutputSettings{ioskit::kCVPixelFormatType_32BGRA});
    if (!reader->CanAddOutput(*output))
        return result;
    reader->AddOutput(output);
    if (!reader->StartReading())
        return result;
    while (CMSampleBufferRef sample = output->CopyNextSampleBuffer())
        result.samples.push_back(sample);
    result.status = reader->Status();
    return result;
}

// Calls visit(blue, green, red, alpha differences) for every pixel of a frame against formula frame k.
template <class Visit>
void ForEachFormulaDifference(const ioskit::CVPixelBuffer& image, int k, Visit visit)
{
    const std::vector<uint8_t> bytes = image.CopyBytes();
    for (uint32_t y = 0; y < image.Height(); ++y)
        for (uint32_t x = 0; x < image.Width(); ++x)
        {
            const uint8_t* p = &bytes[(y * image.Width() + x) * 4];
            const int xi = static_cast<int>(x), yi = static_cast<int>(y);
            visit(p[0] - FormulaBlue(xi, yi, k), p[1] - FormulaGreen(xi, yi, k), p[2] - FormulaRed(xi, yi, k), p[3] - 255);
        }
}

// Largest channel difference between a frame and formula frame k.
int MaxFormulaDifference(const ioskit::CVPixelBuffer& image, int k)
{
    int worst = 0;
    ForEachFormulaDifference(image, k, [&](int db, int dg, int dr, int da) {
        worst = std::max({worst, std::abs(db), std::abs(dg), std::abs(dr), std::abs(da)});
    });
    return worst;
}

// Over the three colour channels.
double FormulaPSNR(const ioskit::CVPixelBuffer& image, int k)
{
    double sum = 0.0;
    ForEachFormulaDifference(image, k, [&](int db, int dg, int dr, int) { sum += db * db + dg * dg + dr * dr; });
    const double mse = sum / (3.0 * image.Width() * image.Height());
    return mse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}
}

TEST(MediaTime, SecondsRoundingComparisonAndSums)
{
    struct Case
    {
        double seconds;
        int32_t timescale;
        int64_t value;
    };
    // Timescale 1 gives whole seconds, halves away from zero.
    for (const Case& c : {Case{2.7, 1, 3}, Case{2.4, 1, 2}, Case{2.5, 1, 3}, Case{-1.5, 1, -2}, Case{0.25, 600, 150},
                          Case{1.0 / 3.0, 30, 10}})
    {
        const CMTime time = CMTimeMakeWithSeconds(c.seconds, c.timescale);
        EXPECT_EQ(time.value, c.value) << c.seconds << " at " << c.timescale;
        EXPECT_EQ(time.timescale, c.timescale);
        EXPECT_TRUE(CMTimeIsValid(time));
    }
    EXPECT_FALSE(CMTimeIsValid(CMTimeMakeWithSeconds(1.0, 0)));
    EXPECT_DOUBLE_EQ(CMTimeGetSeconds(CMTimeMake(3, 4)), 0.75);
    EXPECT_EQ(CMTimeGetSeconds(kCMTimeInvalid), 0.0);

    // Exact across timescales, and an invalid time sorts first.
    EXPECT_EQ(CMTimeCompare(CMTimeMake(1, 3), CMTimeMake(333333, 1000000)), 1);
    EXPECT_EQ(CMTimeCompare(CMTimeMake(100, 1000), CMTimeMake(1, 10)), 0);
    EXPECT_EQ(CMTimeCompare(CMTimeMake(1, 10), CMTimeMake(101, 1000)), -1);
    EXPECT_EQ(CMTimeCompare(kCMTimeInvalid, kCMTimeZero), -1);
    EXPECT_EQ(CMTimeCompare(kCMTimeZero, kCMTimeInvalid), 1);
    // Values whose cross products overflow 64 bits still compare.
    EXPECT_EQ(CMTimeCompare(CMTimeMake(INT64_MAX / 2, 1000000), CMTimeMake(INT64_MAX / 2 - 1, 1000000)), 1);

    const CMTime sum = CMTimeAdd(CMTimeMake(5, 10), CMTimeMake(250, 1000));
    EXPECT_EQ(sum.value, 8);  // 0.25 s is 2.5 tenths, rounded half away from zero to 3: 0.5 s + 0.3 s
    EXPECT_EQ(sum.timescale, 10);
    EXPECT_FALSE(CMTimeIsValid(CMTimeAdd(kCMTimeInvalid, kCMTimeZero)));
}

TEST(MediaAsset, URLsTheKitOpens)
{
    struct Case
    {
        const char* url;
        bool made;
        bool file;
        const char* path;
    };
    for (const Case& c : {Case{"file:///tmp/a%20b.mkv", true, true, "/tmp/a b.mkv"},
                          Case{"file://localhost/m.mkv", true, true, "/m.mkv"}, Case{"/abs/m.mkv", true, true, "/abs/m.mkv"},
                          Case{"http://127.0.0.1:1/m.mkv", true, false, ""}, Case{"HTTPS://h/m", true, false, ""},
                          Case{"file://other-host/m.mkv", false, false, ""}, Case{"ftp://h/m", false, false, ""},
                          Case{"relative.mkv", false, false, ""}, Case{"", false, false, ""}})
    {
        auto asset = AVURLAsset::URLAssetWithURL(c.url);
        ASSERT_EQ(asset != nullptr, c.made) << c.url;
        if (!asset)
            continue;
        EXPECT_EQ(asset->IsFileURL(), c.file) << c.url;
        EXPECT_EQ(asset->Path(), c.path) << c.url;
    }
}

TEST(MediaAsset, KeysLoadOnTheKitThreadWithTracksAndDuration)
{
    TempDir dir;
    MovieRecipe recipe;
    recipe.width = 40;
    recipe.height = 24;
    recipe.frames = 12;
    recipe.framesPerSecond = 8;
    recipe.audio = true;
    const std::string path = dir.File("movie.mkv");
    ASSERT_EQ(WriteMovie(path, recipe), "");

    auto asset = AVURLAsset::URLAssetWithURL("file://" + path);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->StatusOfValueForKey("tracks", nullptr), AVKeyValueStatusUnknown);
    std::thread::id runner;
    LoadKeys(asset, &runner);
    EXPECT_NE(runner, std::this_thread::get_id());
    for (const char* key : {"tracks", "playable"})
        EXPECT_EQ(asset->StatusOfValueForKey(key, nullptr), AVKeyValueStatusLoaded) << key;
    EXPECT_TRUE(asset->Playable());

    const auto video = asset->TracksWithMediaType(AVMediaTypeVideo);
    const auto audio = asset->TracksWithMediaType(AVMediaTypeAudio);
    ASSERT_EQ(video.size(), 1u);
    ASSERT_EQ(audio.size(), 1u);
    EXPECT_EQ(video[0].naturalSize.width, 40.0);
    EXPECT_EQ(video[0].naturalSize.height, 24.0);
    EXPECT_NE(video[0].trackID, audio[0].trackID);
    // 12 frames at 8 per second: 1.5 s, give or take a frame's length.
    EXPECT_NEAR(CMTimeGetSeconds(asset->Duration()), 1.5, 1.0 / 8);
}

TEST(MediaAsset, FailuresOfMissingAndNonMovieFiles)
{
    TempDir dir;
    WriteBytes(dir.File("notes.txt"), "these are plain words and no container at all\n");
    WriteBytes(dir.File("empty.mkv"), "");

    auto missing = LoadedAsset(dir.File("absent.mkv"));
    ASSERT_NE(missing, nullptr);
    MediaError error;
    EXPECT_EQ(missing->StatusOfValueForKey("tracks", &error), AVKeyValueStatusFailed);
    EXPECT_EQ(error.code, kMediaErrorFileNotFound);
    EXPECT_FALSE(error.localizedDescription.empty());

    // A file that opens but holds no movie loads its keys and is not playable.
    for (const char* name : {"notes.txt", "empty.mkv"})
    {
        auto asset = LoadedAsset(dir.File(name));
        ASSERT_NE(asset, nullptr);
        EXPECT_EQ(asset->StatusOfValueForKey("playable", nullptr), AVKeyValueStatusLoaded) << name;
        EXPECT_FALSE(asset->Playable()) << name;
        EXPECT_TRUE(asset->Tracks().empty()) << name;
    }
}

TEST(MediaReader, LosslessFramesAndTimesFollowTheFormula)
{
    TempDir dir;
    MovieRecipe recipe;
    recipe.width = 37;  // odd sides and unequal width and height catch swapped or padded rows
    recipe.height = 21;
    recipe.frames = 9;
    recipe.framesPerSecond = 6;
    recipe.audio = true;
    const std::string path = dir.File("lossless.mkv");
    ASSERT_EQ(WriteMovie(path, recipe), "");

    const ReadResult read = ReadAll(LoadedAsset(path));
    ASSERT_EQ(read.samples.size(), static_cast<size_t>(recipe.frames));
    EXPECT_EQ(read.status, AVAssetReaderStatusCompleted);
    for (int k = 0; k < recipe.frames; ++k)
    {
        const CMSampleBufferRef& sample = read.samples[k];
        // The container keeps times in whole milliseconds: k / 6 s rounds to the nearest one.
        const CMTime expected = CMTimeMake(std::llround(k * 1000.0 / recipe.framesPerSecond), 1000);
        EXPECT_EQ(CMTimeCompare(CMSampleBufferGetPresentationTimeStamp(sample), expected), 0)
            << "frame " << k << " at " << CMTimeGetSeconds(sample->presentationTimeStamp);
        auto image = CMSampleBufferGetImageBuffer(sample);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->PixelFormatType(), ioskit::kCVPixelFormatType_32BGRA);
        EXPECT_EQ(image->Width(), 37u);
        EXPECT_EQ(image->Height(), 21u);
        EXPECT_EQ(MaxFormulaDifference(*image, k), 0) << "frame " << k;
    }
}

TEST(MediaReader, TimeRangeEndsTheSamples)
{
    TempDir dir;
    MovieRecipe recipe;
    recipe.frames = 10;
    recipe.framesPerSecond = 10;
    const std::string path = dir.File("ranged.mkv");
    ASSERT_EQ(WriteMovie(path, recipe), "");
    auto asset = LoadedAsset(path);

    // [0.2 s, 0.2 s + 0.45 s): frames 2 to 6 (0.6 s is inside, 0.7 s is not).
    const ReadResult read = ReadAll(asset, CMTimeRange{CMTimeMake(2, 10), CMTimeMake(45, 100)});
    ASSERT_EQ(read.samples.size(), 5u);
    for (size_t i = 0; i < read.samples.size(); ++i)
    {
        EXPECT_EQ(CMTimeCompare(read.samples[i]->presentationTimeStamp, CMTimeMake(static_cast<int64_t>(i) + 2, 10)), 0);
        EXPECT_EQ(MaxFormulaDifference(*read.samples[i]->imageBuffer, static_cast<int>(i) + 2), 0);
    }
    EXPECT_EQ(read.status, AVAssetReaderStatusCompleted);
}

TEST(MediaReader, LossyFramesStayCloseToTheFormula)
{
    TempDir dir;
    MovieRecipe recipe;
    recipe.video = VideoCodec::Lossy;
    recipe.width = 64;
    recipe.height = 48;
    recipe.frames = 6;
    const std::string path = dir.File("lossy.mkv");
    ASSERT_EQ(WriteMovie(path, recipe), "");
    const ReadResult read = ReadAll(LoadedAsset(path));
    ASSERT_EQ(read.samples.size(), 6u);
    for (int k = 0; k < 6; ++k)
    {
        // 4:2:0 halves the colour resolution and the formula's ramps wrap to sharp edges, which costs a few dB
        // even at a generous bit rate; 22 dB still tells the frame apart from its neighbours and from a frame
        // whose channels or rows are swapped.
        const double own = FormulaPSNR(*read.samples[k]->imageBuffer, k);
        EXPECT_GT(own, 22.0) << "frame " << k;
        // And closer to its own formula frame than to either neighbour's.
        for (int other : {k - 1, k + 1})
            if (other >= 0 && other < 6)
            {
                EXPECT_GT(own, FormulaPSNR(*read.samples[k]->imageBuffer, other) + 3.0) << "frame " << k << " against " << other;
            }
    }
}

TEST(MediaReader, RefusesOutputsItCannotGive)
{
    TempDir dir;
    MovieRecipe audioOnly;
    audioOnly.video = VideoCodec::None;
    audioOnly.audio = true;
    ASSERT_EQ(WriteMovie(dir.File("sound.mkv"), audioOnly), "");
    ASSERT_EQ(WriteMovie(dir.File("movie.mkv"), MovieRecipe{}), "");

    auto sound = LoadedAsset(dir.File("sound.mkv"));
    EXPECT_TRUE(sound->Playable());
    EXPECT_TRUE(sound->TracksWithMediaType(AVMediaTypeVideo).empty());
    auto reader = AVAssetReader::AssetReaderWithAsset(sound, nullptr);
    ASSERT_NE(reader, nullptr);
    auto audioOut = AVAssetReaderTrackOutput::AssetReaderTrackOutputWithTrack(
        sound->TracksWithMediaType(AVMediaTypeAudio).at(0), AVVideoOutputSettings{ioskit::kCVPixelFormatType_32BGRA});
    EXPECT_FALSE(reader->CanAddOutput(*audioOut));
    EXPECT_FALSE(reader->StartReading());
    EXPECT_EQ(reader->Status(), AVAssetReaderStatusFailed);

    auto movie = LoadedAsset(dir.File("movie.mkv"));
    auto movieReader = AVAssetReader::AssetReaderWithAsset(movie, nullptr);
    const AVAssetTrack track = movie->TracksWithMediaType(AVMediaTypeVideo).at(0);
    EXPECT_FALSE(movieReader->CanAddOutput(*AVAssetReaderTrackOutput::AssetReaderTrackOutputWithTrack(track, {0x32767579})));
    auto bgra = AVAssetReaderTrackOutput::AssetReaderTrackOutputWithTrack(track, {ioskit::kCVPixelFormatType_32BGRA});
    ASSERT_TRUE(movieReader->CanAddOutput(*bgra));
    movieReader->AddOutput(bgra);
    // One output per reader.
    EXPECT_FALSE(movieReader->CanAddOutput(*AVAssetReaderTrackOutput::AssetReaderTrackOutputWithTrack(
        track, {ioskit::kCVPixelFormatType_32BGRA})));

    // Readers are only made for loaded file assets.
    MediaError error;
    EXPECT_EQ(AVAssetReader::AssetReaderWithAsset(AVURLAsset::URLAssetWithURL("http://127.0.0.1:1/m.mkv"), &error), nullptr);
    EXPECT_FALSE(error.localizedFailureReason.empty());
    EXPECT_EQ(AVAssetReader::AssetReaderWithAsset(AVURLAsset::URLAssetWithURL("file://" + dir.File("movie.mkv")), nullptr),
              nullptr);
}

TEST(MediaReader, CancellingWhileTheDecoderWaitsAndAfterTheEnd)
{
    TempDir dir;
    MovieRecipe recipe;
    recipe.frames = 20;
    const std::string path = dir.File("long.mkv");
    ASSERT_EQ(WriteMovie(path, recipe), "");
    auto asset = LoadedAsset(path);
    const AVAssetTrack track = asset->TracksWithMediaType(AVMediaTypeVideo).at(0);

    auto reader = AVAssetReader::AssetReaderWithAsset(asset, nullptr);
    auto output = AVAssetReaderTrackOutput::AssetReaderTrackOutputWithTrack(track, {ioskit::kCVPixelFormatType_32BGRA});
    reader->AddOutput(output);
    ASSERT_TRUE(reader->StartReading());
    ASSERT_NE(output->CopyNextSampleBuffer(), nullptr);
    // The decoder is a few frames ahead and waits for room; cancelling stops it and ends the samples.
    reader->CancelReading();
    EXPECT_EQ(reader->Status(), AVAssetReaderStatusCancelled);
    EXPECT_EQ(output->CopyNextSampleBuffer(), nullptr);
    reader.reset();
    // The output outlives its reader without reaching it.
    EXPECT_EQ(output->CopyNextSampleBuffer(), nullptr);
}

TEST(MediaReader, DamagedFilesEndWithoutCrashing)
{
    TempDir dir;
    MovieRecipe recipe;
    recipe.frames = 10;
    const std::string path = dir.File("whole.mkv");
    ASSERT_EQ(WriteMovie(path, recipe), "");
    std::ifstream in(path, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    // Cut at several points: whatever frames are given are whole and in order, and the reader ends.
    for (size_t cut : {whole.size() / 8, whole.size() / 3, whole.size() / 2, whole.size() - 7})
    {
        const std::string cutPath = dir.File("cut-" + std::to_string(cut) + ".mkv");
        WriteBytes(cutPath, whole.substr(0, cut));
        auto asset = LoadedAsset(cutPath);
        if (!asset->Playable())
            continue;
        const ReadResult read = ReadAll(asset);
        EXPECT_LE(read.samples.size(), 10u) << cut;
        for (size_t i = 0; i < read.samples.size(); ++i)
        {
            const int k = static_cast<int>(std::lround(CMTimeGetSeconds(read.samples[i]->presentationTimeStamp) * 10));
            EXPECT_EQ(MaxFormulaDifference(*read.samples[i]->imageBuffer, k), 0) << cut << " frame " << k;
        }
        EXPECT_TRUE(read.status == AVAssetReaderStatusCompleted || read.status == AVAssetReaderStatusFailed) << cut;
    }
}

TEST(MediaReader, FramesWiderThanTheLimitAreRefusedBeforeDecoding)
{
    TempDir dir;
    struct Case
    {
        int width, height;
        bool decodable;
    };
    // The limit is on either side; one texel past it is refused, the limit itself is not.
    for (const Case& c : {Case{kMaxFrameSide + 1, 2, false}, Case{2, kMaxFrameSide + 1, false}, Case{kMaxFrameSide, 2, true}})
    {
        MovieRecipe recipe;
        recipe.width = c.width;
        recipe.height = c.height;
        recipe.frames = 2;
        const std::string path = dir.File(std::to_string(c.width) + "x" + std::to_string(c.height) + ".mkv");
        ASSERT_EQ(WriteMovie(path, recipe), "");
        auto asset = LoadedAsset(path);
        const auto video = asset->TracksWithMediaType(AVMediaTypeVideo);
        ASSERT_EQ(video.size(), 1u);
        EXPECT_EQ(video[0].decodable, c.decodable) << c.width << "x" << c.height;
        EXPECT_EQ(asset->Playable(), c.decodable) << c.width << "x" << c.height;
        auto reader = AVAssetReader::AssetReaderWithAsset(asset, nullptr);
        auto output = AVAssetReaderTrackOutput::AssetReaderTrackOutputWithTrack(video[0], {ioskit::kCVPixelFormatType_32BGRA});
        EXPECT_EQ(reader->CanAddOutput(*output), c.decodable) << c.width << "x" << c.height;
        if (c.decodable)
        {
            EXPECT_EQ(ReadAll(asset).samples.size(), 2u);
        }
    }
}

TEST(MediaReader, BytesInMemoryReadLikeTheFile)
{
    TempDir dir;
    MovieRecipe recipe;
    recipe.width = 30;
    recipe.height = 18;
    recipe.frames = 5;
    const std::string path = dir.File("memory.mkv");
    ASSERT_EQ(WriteMovie(path, recipe), "");
    std::ifstream in(path, std::ios::binary);
    auto bytes = std::make_shared<const std::vector<uint8_t>>((std::istreambuf_iterator<char>(in)),
                                                              std::istreambuf_iterator<char>());
    auto asset = AVURLAsset::AssetWithBytes(bytes);
    ASSERT_NE(asset, nullptr);
    EXPECT_FALSE(asset->IsFileURL());
    EXPECT_TRUE(asset->IsLocal());
    LoadKeys(asset);
    ASSERT_TRUE(asset->Playable());
    const ReadResult read = ReadAll(asset);
    ASSERT_EQ(read.samples.size(), 5u);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(MaxFormulaDifference(*read.samples[k]->imageBuffer, k), 0) << "frame " << k;

    // Garbage and nothing at all: loaded, not playable, nothing to read.
    for (const auto& junk : {std::vector<uint8_t>{}, std::vector<uint8_t>(bytes->begin(), bytes->begin() + 40),
                             std::vector<uint8_t>(300, 0xA5)})
    {
        auto bad = AVURLAsset::AssetWithBytes(std::make_shared<const std::vector<uint8_t>>(junk));
        LoadKeys(bad);
        EXPECT_EQ(bad->StatusOfValueForKey("tracks", nullptr), AVKeyValueStatusLoaded) << junk.size();
        EXPECT_TRUE(ReadAll(bad).samples.empty()) << junk.size();
    }
}

TEST(MediaReader, HugeZeroLengthAndEmptyMoviesAreRefusedOrEndAtOnce)
{
    TempDir dir;
    // A raw-video header claiming frames of 100000 x 100000: refused from the header, so no frame buffer is
    // made (one frame would be 40 GB in BGRA). From a file and from bytes in memory alike.
    const std::string huge = "YUV4MPEG2 W100000 H100000 F10:1 Ip A1:1 C420jpeg\nFRAME\n" + std::string(4096, '\x80');
    WriteBytes(dir.File("huge.y4m"), huge);
    auto fromFile = LoadedAsset(dir.File("huge.y4m"));
    auto fromBytes = AVURLAsset::AssetWithBytes(std::make_shared<const std::vector<uint8_t>>(huge.begin(), huge.end()));
    LoadKeys(fromBytes);
    for (const auto& asset : {fromFile, fromBytes})
    {
        EXPECT_EQ(asset->StatusOfValueForKey("tracks", nullptr), AVKeyValueStatusLoaded) << asset->URL();
        EXPECT_FALSE(asset->Playable()) << asset->URL();
        for (const AVAssetTrack& track : asset->TracksWithMediaType(AVMediaTypeVideo))
        {
            EXPECT_FALSE(track.decodable);
            auto reader = AVAssetReader::AssetReaderWithAsset(asset, nullptr);
            ASSERT_NE(reader, nullptr);
            EXPECT_FALSE(reader->CanAddOutput(
                *AVAssetReaderTrackOutput::AssetReaderTrackOutputWithTrack(track, {ioskit::kCVPixelFormatType_32BGRA})));
        }
        EXPECT_TRUE(ReadAll(asset).samples.empty());
    }

    // A file of no bytes: the keys load and nothing plays.
    WriteBytes(dir.File("empty.mkv"), "");
    auto empty = LoadedAsset(dir.File("empty.mkv"));
    EXPECT_EQ(empty->StatusOfValueForKey("playable", nullptr), AVKeyValueStatusLoaded);
    EXPECT_FALSE(empty->Playable());
    EXPECT_TRUE(empty->Tracks().empty());

    // A movie of no frames and no duration: loaded, nothing to play, nothing read.
    MovieRecipe none;
    none.frames = 0;
    ASSERT_EQ(WriteMovie(dir.File("none.mkv"), none), "");
    auto zero = LoadedAsset(dir.File("none.mkv"));
    ASSERT_EQ(zero->StatusOfValueForKey("tracks", nullptr), AVKeyValueStatusLoaded);
    EXPECT_EQ(CMTimeGetSeconds(zero->Duration()), 0.0);
    EXPECT_FALSE(zero->Playable());
    EXPECT_TRUE(ReadAll(zero).samples.empty());
}

TEST(MediaReader, TimestampsGoingBackwardsLoseNoFrame)
{
    TempDir dir;
    MovieRecipe recipe;
    recipe.frames = 6;
    recipe.framesPerSecond = 10;
    ASSERT_EQ(WriteMovie(dir.File("whole.mkv"), recipe), "");
    std::ifstream in(dir.File("whole.mkv"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The container's libraries refuse to write times out of order, so the file is mended by hand: frame 1's block
    // (track 1, 100 ms after its cluster, as 81 00 64 then its flags) is stamped 400 ms, after frames 2 and 3.
    size_t block = std::string::npos;
    for (size_t at = bytes.find(std::string("\x81\x00\x64", 3)); at != std::string::npos;
         at = bytes.find(std::string("\x81\x00\x64", 3), at + 1))
        if (at + 3 < bytes.size() && (static_cast<uint8_t>(bytes[at + 3]) & 0x7F) == 0 && at > 0 &&
            bytes.rfind('\xA3', at) != std::string::npos && at - bytes.rfind('\xA3', at) <= 9)
        {
            block = at;
            break;
        }
    ASSERT_NE(block, std::string::npos) << "no block stamped 100 ms";
    bytes[block + 1] = '\x01';
    bytes[block + 2] = '\x90';
    WriteBytes(dir.File("back.mkv"), bytes);

    auto asset = LoadedAsset(dir.File("back.mkv"));
    ASSERT_TRUE(asset->Playable());
    const ReadResult read = ReadAll(asset);
    EXPECT_EQ(read.status, AVAssetReaderStatusCompleted);
    // Every frame comes, in the file's order, with the stamp it carries: 0, 0.4, 0.2, 0.3, 0.4, 0.5 s.
    ASSERT_EQ(read.samples.size(), 6u);
    const double stamps[] = {0.0, 0.4, 0.2, 0.3, 0.4, 0.5};
    for (size_t k = 0; k < read.samples.size(); ++k)
    {
        EXPECT_EQ(MaxFormulaDifference(*read.samples[k]->imageBuffer, static_cast<int>(k)), 0) << "frame " << k;
        EXPECT_NEAR(CMTimeGetSeconds(read.samples[k]->presentationTimeStamp), stamps[k], 1e-9) << "frame " << k;
    }
}

TEST(MediaReader, AFrameSizeChangingMidStreamGivesFramesOfEachSize)
{
    TempDir dir;
    const std::vector<std::pair<int, int>> sizes = {{32, 24}, {48, 40}, {16, 32}};
    ASSERT_EQ(WriteSizeChangingStream(dir.File("sizes.m4v"), sizes, 3), "");
    auto asset = LoadedAsset(dir.File("sizes.m4v"));
    ASSERT_TRUE(asset->Playable());
    // The track gives the first size; the frames their own.
    const auto video = asset->TracksWithMediaType(AVMediaTypeVideo);
    ASSERT_EQ(video.size(), 1u);
    EXPECT_EQ(video[0].naturalSize.width, 32.0);
    EXPECT_EQ(video[0].naturalSize.height, 24.0);
    const ReadResult read = ReadAll(asset);
    ASSERT_EQ(read.samples.size(), 9u);
    for (size_t k = 0; k < read.samples.size(); ++k)
    {
        const auto& [width, height] = sizes[k / 3];
        const ioskit::CVPixelBuffer& image = *read.samples[k]->imageBuffer;
        ASSERT_EQ(image.Width(), static_cast<uint32_t>(width)) << "frame " << k;
        ASSERT_EQ(image.Height(), static_cast<uint32_t>(height)) << "frame " << k;
        ASSERT_EQ(image.CopyBytes().size(), static_cast<size_t>(width) * height * 4) << "frame " << k;
        // Grey frames of the formula's green as their luma, so every channel lies near it (lossy, 4:2:0).
        const std::vector<uint8_t> bgra = image.CopyBytes();
        const int x = width / 2, y = height / 3;
        const int want = FormulaGreen(x, y, static_cast<int>(k));
        EXPECT_NEAR(bgra[(static_cast<size_t>(y) * width + x) * 4 + 1], want, 24) << "frame " << k;
    }
}
