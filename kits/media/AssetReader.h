// AssetReader: the samples of an asset's track in presentation order, decoded on the reader's own thread a few
// frames ahead of the caller, video as 32-bit BGRA pixel buffers.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kits/media/Asset.h"
#include "kits/media/CMTime.h"
#include "kits/media/MediaError.h"

namespace ioskit
{
class CVPixelBuffer;
}

namespace mediakit
{
struct CMSampleBuffer
{
    CMTime presentationTimeStamp = kCMTimeInvalid;
    std::shared_ptr<ioskit::CVPixelBuffer> imageBuffer;
    // Audio samples: interleaved 16-bit linear PCM, audioChannels per frame.
    std::vector<int16_t> audioSamples;
    int32_t audioChannels = 0;
};
using CMSampleBufferRef = std::shared_ptr<CMSampleBuffer>;

inline CMTime CMSampleBufferGetPresentationTimeStamp(const CMSampleBufferRef& sample)
{
    return sample ? sample->presentationTimeStamp : kCMTimeInvalid;
}
inline std::shared_ptr<ioskit::CVPixelBuffer> CMSampleBufferGetImageBuffer(const CMSampleBufferRef& sample)
{
    return sample ? sample->imageBuffer : nullptr;
}

// AVFormatIDKey of 16-bit interleaved linear PCM, the one audio format the kit's outputs give.
constexpr uint32_t kAudioFormatLinearPCM = 0x6C70636D;  // 'lpcm'

// The output settings the kit understands: the pixel format of video frames, or the audio format, rate and
// channel count (1 or 2) of audio samples.
struct AVVideoOutputSettings
{
    uint32_t pixelFormatType = 0;  // kCVPixelBufferPixelFormatTypeKey; only 32-bit BGRA is offered
    uint32_t audioFormatID = 0;    // AVFormatIDKey; only kAudioFormatLinearPCM
    int32_t audioSampleRate = 0;   // AVSampleRateKey
    int32_t audioChannels = 0;     // AVNumberOfChannelsKey
};

class AVAssetReader;

class AVAssetReaderTrackOutput
{
public:
    static std::shared_ptr<AVAssetReaderTrackOutput> AssetReaderTrackOutputWithTrack(const AVAssetTrack& track,
                                                                                     const AVVideoOutputSettings& settings);
    const AVAssetTrack& Track() const { return m_Track; }
    const AVVideoOutputSettings& OutputSettings() const { return m_Settings; }
    bool AlwaysCopiesSampleData() const { return m_AlwaysCopies; }
    void SetAlwaysCopiesSampleData(bool copies) { m_AlwaysCopies = copies; }

    // The next sample, none at the end, on failure or before reading started.
    CMSampleBufferRef CopyNextSampleBuffer();

private:
    friend class AVAssetReader;
    AVAssetTrack m_Track;
    AVVideoOutputSettings m_Settings;
    bool m_AlwaysCopies = true;
    AVAssetReader* m_Reader = nullptr;  // set by addOutput; the reader outlives the use its owner makes of it
};

enum AVAssetReaderStatus
{
    AVAssetReaderStatusUnknown,
    AVAssetReaderStatusReading,
    AVAssetReaderStatusCompleted,
    AVAssetReaderStatusFailed,
    AVAssetReaderStatusCancelled,
};

class AVAssetReader
{
public:
    // None, with the error, for an asset that is not a loaded file asset.
    static std::unique_ptr<AVAssetReader> AssetReaderWithAsset(const std::shared_ptr<AVURLAsset>& asset, MediaError* outError);
    ~AVAssetReader();
    AVAssetReader(const AVAssetReader&) = delete;
    AVAssetReader& operator=(const AVAssetReader&) = delete;

    void SetTimeRange(CMTimeRange range) { m_TimeRange = range; }
    CMTimeRange TimeRange() const { return m_TimeRange; }
    // Only one output, and only before reading starts: of a decodable video track of this asset in 32-bit BGRA,
    // or of a decodable audio track in 16-bit linear PCM at a positive rate in one or two channels.
    bool CanAddOutput(const AVAssetReaderTrackOutput& output) const;
    void AddOutput(const std::shared_ptr<AVAssetReaderTrackOutput>& output);
    bool StartReading();
    void CancelReading();
    AVAssetReaderStatus Status() const;
    MediaError Error() const;

    // How many decoded frames the thread keeps ready.
    static constexpr size_t kFramesAhead = 3;

private:
    friend class AVAssetReaderTrackOutput;
    struct Decoder;
    AVAssetReader() = default;
    CMSampleBufferRef NextSample();

    std::shared_ptr<AVURLAsset> m_Asset;
    CMTimeRange m_TimeRange;
    std::shared_ptr<AVAssetReaderTrackOutput> m_Output;
    std::unique_ptr<Decoder> m_Decoder;
    AVAssetReaderStatus m_Status = AVAssetReaderStatusUnknown;
    MediaError m_Error;
};
}
