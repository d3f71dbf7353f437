// Fuzz target: arbitrary bytes opened as a movie asset in memory; every sample of its first video track is read.
#include "kits/media/Asset.h"
#include "kits/media/AssetReader.h"

#include "kits/ios/PixelBuffer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto bytes = std::make_shared<const std::vector<uint8_t>>(data, data + size);
    auto asset = mediakit::AVURLAsset::AssetWithBytes(bytes);
    asset->LoadValuesNow();
    const auto video = asset->TracksWithMediaType(mediakit::AVMediaTypeVideo);
    if (video.empty())
        return 0;
    auto reader = mediakit::AVAssetReader::AssetReaderWithAsset(asset, nullptr);
    if (reader == nullptr)
        return 0;
    auto output = mediakit::AVAssetReaderTrackOutput::AssetReaderTrackOutputWithTrack(
        video[0], {ioskit::kCVPixelFormatType_32BGRA});
    if (!reader->CanAddOutput(*output))
        return 0;
    reader->AddOutput(output);
    if (!reader->StartReading())
        return 0;
    // Every frame handed out is as large as its buffer claims.
    while (auto sample = output->CopyNextSampleBuffer())
        if (sample->imageBuffer && sample->imageBuffer->CopyBytes().size() != sample->imageBuffer->BytesPerRow() *
                                                                               sample->imageBuffer->Height())
            __builtin_trap();
    return 0;
}
