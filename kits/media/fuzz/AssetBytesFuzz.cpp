// Fuzz target: arbitrary bytes opened as a movie asset in memory; every sample of its first video track and of its
// first audio track is read.
#include "kits/media/Asset.h"
#include "kits/media/AssetReader.h"

#include "kits/ios/PixelBuffer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
// Every sample handed out is as large as it claims: a frame's bytes fill its rows, audio comes in whole frames.
void ReadTrack(const std::shared_ptr<mediakit::AVURLAsset>& asset, const mediakit::AVAssetTrack& track,
               const mediakit::AVVideoOutputSettings& settings)
{
    auto reader = mediakit::AVAssetReader::AssetReaderWithAsset(asset, nullptr);
    if (reader == nullptr)
        return;
    auto output = mediakit::AVAssetReaderTrackOutput::AssetReaderTrackOutputWithTrack(track, settings);
    if (!reader->CanAddOutput(*output))
        return;
    reader->AddOutput(output);
    if (!reader->StartReading())
        return;
    while (auto sample = output->CopyNextSampleBuffer())
    {
        if (sample->imageBuffer &&
            sample->imageBuffer->CopyBytes().size() != sample->imageBuffer->BytesPerRow() * sample->imageBuffer->Height())
            __builtin_trap();
        if (!sample->audioSamples.empty() &&
            (sample->audioChannels != settings.audioChannels || sample->audioSamples.size() % settings.audioChannels != 0))
            __builtin_trap();
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto bytes = std::make_shared<const std::vector<uint8_t>>(data, data + size);
    auto asset = mediakit::AVURLAsset::AssetWithBytes(bytes);
    asset->LoadValuesNow();
    const auto video = asset->TracksWithMediaType(mediakit::AVMediaTypeVideo);
    if (!video.empty())
        ReadTrack(asset, video[0], {ioskit::kCVPixelFormatType_32BGRA});
    const auto audio = asset->TracksWithMediaType(mediakit::AVMediaTypeAudio);
    if (!audio.empty())
    {
        mediakit::AVVideoOutputSettings settings;
        settings.audioFormatID = mediakit::kAudioFormatLinearPCM;
        settings.audioSampleRate = 48000;
        settings.audioChannels = 2;
        ReadTrack(asset, audio[0], settings);
    }
    return 0;
}
