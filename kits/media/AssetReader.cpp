// AssetReader: decoding a video track into BGRA pixel buffers on the reader's thread.
#include "kits/media/AssetReader.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "kits/ios/PixelBuffer.h"
#include "kits/media/FFmpegSupport.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace mediakit
{
// The state shared by a reader and its decoding thread. StartReading fills in the plain fields and
// starts Run, which decodes one stream and hands samples over through Push.
// AVAssetReader::NextSample takes them out on the caller's side, and CancelReading sets stop to
// end the thread early. The queue is bounded, so a slow caller holds the decoder back instead of
// letting decoded frames pile up in memory.
struct AVAssetReader::Decoder
{
    // From here to audioChannels, the fields are written before the thread starts and only read
    // afterwards, so they need no lock.
    ContainerSource source;
    int streamIndex = 0;
    CMTimeRange range;
    bool audio = false;
    int audioRate = 0;
    int audioChannels = 0;

    // Guards ready, finished, failed, stop and error. One condition variable serves both
    // directions, room in the queue and news for the caller, so each change is announced with
    // notify_all.
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<CMSampleBufferRef> ready;
    bool finished = false;  // no more samples will come
    // Set only together with finished; error has a meaning only when this is true.
    bool failed = false;
    bool stop = false;
    MediaError error;
    std::thread thread;

    void Run();
    void Fail(int code, const std::string& reason)
    {
        // Takes the lock itself, so the caller must not hold it. The error is stored under the
        // same lock as the flags, so whoever sees failed also sees the reason. Samples already
        // queued stay there and are still handed out first.
        std::lock_guard<std::mutex> lock(mutex);
        failed = true;
        finished = true;
        error = {code, "The operation could not be completed", reason};
        changed.notify_all();
    }
    // False when the reader stopped while the queue was full.
    bool Push(CMSampleBufferRef sample)
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return stop || ready.size() < AVAssetReader::kFramesAhead; });
        // Tested after the wait and before queueing: once stop is set nothing more is queued, even
        // when there is room.
        if (stop)
            return false;
        ready.push_back(std::move(sample));
        changed.notify_all();
        return true;
    }
    bool Stopped()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return stop;
    }
};

namespace
{
// Turns decoded video frames into BGRA pixel buffers of the same size. The scaling context is kept
// from frame to frame, as building one for each frame would be wasteful.
struct FrameConverter
{
    SwsContext* context = nullptr;
    ~FrameConverter() { sws_freeContext(context); }

    // A BGRA buffer of the frame, or none with the reason.
    std::shared_ptr<ioskit::CVPixelBuffer> Convert(const AVFrame* frame, std::string* outReason)
    {
        // Checked before any allocation, which also bounds the arithmetic below: at 8192 by 8192 a
        // row is 32768 bytes and the whole frame 268435456 bytes.
        if (frame->width <= 0 || frame->height <= 0 || frame->width > kMaxFrameSide || frame->height > kMaxFrameSide)
        {
            *outReason = "Frame size " + std::to_string(frame->width) + "x" + std::to_string(frame->height) +
                         " is outside 1 to " + std::to_string(kMaxFrameSide) + ".";
            return nullptr;
        }
        // A stream whose size changes mid-way gets a converter for the new size.
        context = sws_getCachedContext(context, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                       frame->width, frame->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        // sws_getCachedContext frees the old context when it cannot reuse it, so the member must
        // take the result even when that is null; the destructor then frees whatever is current.
        if (context == nullptr)
        {
            *outReason = "Frames of this pixel format cannot be converted.";
            return nullptr;
        }
        const uint32_t width = static_cast<uint32_t>(frame->width), height = static_cast<uint32_t>(frame->height);
        ioskit::CVPixelBufferAttributes attributes;
        attributes.width = width;
        attributes.height = height;
        // Decoded frames go straight into textures of either API's cache.
        attributes.openGLESCompatibility = true;
        attributes.metalCompatibility = true;
        attributes.ioSurfaceBacked = true;
        std::shared_ptr<ioskit::CVPixelBuffer> buffer;
        if (ioskit::CVPixelBufferCreate(width, height, ioskit::kCVPixelFormatType_32BGRA, attributes, &buffer) !=
            ioskit::kCVReturnSuccess)
        {
            *outReason = "No pixel buffer for the frame.";
            return nullptr;
        }
        // Rows are packed with no padding, four bytes a pixel: 1920x1080 gives a stride of 7680
        // and 8294400 bytes. The cast comes first so that the product is computed in size_t.
        std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * 4);
        uint8_t* planes[4] = {bytes.data(), nullptr, nullptr, nullptr};
        int strides[4] = {static_cast<int>(width * 4), 0, 0, 0};
        // sws_scale returns the number of rows written, so anything but the full height counts as
        // failure.
        if (sws_scale(context, frame->data, frame->linesize, 0, frame->height, planes, strides) != frame->height)
        {
            *outReason = "The frame could not be converted.";
            return nullptr;
        }
        buffer->ReplaceBytes(bytes);
        return buffer;
    }
};

// Decoded audio frames to interleaved 16-bit PCM at the output's rate and channel count. A mono source keeps its
// level in both channels of a stereo output (the libraries' own upmix would lower it by 3 dB).
struct SampleConverter
{
    // Null until the first frame arrives and again after a failed Prepare; the other methods read
    // null as "no converter yet". The in fields describe the frames it was built for.
    SwrContext* context = nullptr;
    AVChannelLayout inLayout{};
    int inFormat = -1;
    int inRate = 0;
    int convertChannels = 0;  // what the library gives; duplicated up to outChannels
    int outRate = 0;
    int outChannels = 0;
    ~SampleConverter()
    {
        swr_free(&context);
        av_channel_layout_uninit(&inLayout);
    }

    // A frame in a new format (or the first) gets a converter of its own.
    bool Prepare(const AVFrame* frame, std::string* outReason)
    {
        // The usual case: same sample format, rate and channel layout as the last frame, so the
        // converter and the samples it buffers between calls are kept.
        if (context != nullptr && frame->format == inFormat && frame->sample_rate == inRate &&
            av_channel_layout_compare(&frame->ch_layout, &inLayout) == 0)
            return true;
        swr_free(&context);
        av_channel_layout_uninit(&inLayout);
        if (frame->sample_rate <= 0 || frame->ch_layout.nb_channels <= 0 ||
            av_channel_layout_copy(&inLayout, &frame->ch_layout) < 0)
        {
            *outReason = "The track's samples have no rate or channels.";
            return false;
        }
        inFormat = frame->format;
        inRate = frame->sample_rate;
        // A mono source is converted as mono and copied to the other channel in Convert. Any other
        // source is mixed by the library to the output's count: six channels to a stereo output
        // gives 2 here.
        convertChannels = inLayout.nb_channels == 1 ? 1 : outChannels;
        AVChannelLayout outLayout{};
        av_channel_layout_default(&outLayout, convertChannels);
        const int result = swr_alloc_set_opts2(&context, &outLayout, AV_SAMPLE_FMT_S16, outRate, &inLayout,
                                               static_cast<AVSampleFormat>(inFormat), inRate, 0, nullptr);
        av_channel_layout_uninit(&outLayout);
        if (result < 0 || swr_init(context) < 0)
        {
            // Leaves context null, so a converter that failed to initialise is never taken for a
            // usable one by the test at the top.
            swr_free(&context);
            *outReason = "The track's samples cannot be converted.";
            return false;
        }
        return true;
    }

    // Converts a frame (or, with none, what the converter still holds) and appends it to out.
    bool Convert(const AVFrame* frame, std::vector<int16_t>* out, std::string* outReason)
    {
        // With no frame the format check is skipped, and the current converter is asked for its
        // remainder.
        if (frame != nullptr && !Prepare(frame, outReason))
            return false;
        // Reached when flushing a track that gave no frame: there is nothing to flush, and that is
        // no error.
        if (context == nullptr)
            return true;
        const int inCount = frame != nullptr ? frame->nb_samples : 0;
        // An upper bound that includes samples buffered from earlier calls. The real number is
        // what swr_convert returns, so only count samples per channel are copied out below.
        const int capacity = swr_get_out_samples(context, inCount);
        if (capacity <= 0)
            return true;
        std::vector<int16_t> converted(static_cast<size_t>(capacity) * convertChannels);
        uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(converted.data())};
        const int count = swr_convert(context, planes, capacity, frame != nullptr ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, inCount);
        if (count < 0)
        {
            *outReason = "The track's samples could not be converted.";
            return false;
        }
        // Interleaves the result, repeating the last converted channel where the output has more.
        // Mono 5, 7 to stereo becomes 5, 5, 7, 7, as the min holds the channel at 0; with two
        // converted channels each goes to its own place.
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < outChannels; ++c)
                out->push_back(converted[static_cast<size_t>(i) * convertChannels + std::min(c, convertChannels - 1)]);
        return true;
    }
};

// A frame's time as an exact fraction, with the stream's time base folded in: pts 2 at base
// 1001/30000 becomes 2002/30000 of a second. The decoder's best estimate is preferred to the raw
// pts. Without either the time is invalid, and Run then keeps the frame whatever the range is.
CMTime FrameTime(const AVFrame* frame, AVRational base)
{
    int64_t pts = frame->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE)
        pts = frame->pts;
    if (pts == AV_NOPTS_VALUE || base.num <= 0 || base.den <= 0)
        return kCMTimeInvalid;
    return CMTimeMake(pts * base.num, base.den);
}
}

// The thread's body: opens the container, finds the decoder, then alternates between feeding one
// packet and taking out the frames it yields. Each way out frees the library objects first and
// then sets finished, through Fail or at the end, because NextSample waits for that flag.
void AVAssetReader::Decoder::Run()
{
    AVFormatContext* format = nullptr;
    int result = OpenContainer(source, &format);
    if (result < 0)
        return Fail(kMediaErrorReadFailed, AVErrorText(result));
    // Declared null before the cleanup lambda so that each later exit can call it, however far the
    // setup got.
    AVCodecContext* codec = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    FrameConverter converter;
    SampleConverter sampler;
    sampler.outRate = audioRate;
    sampler.outChannels = audioChannels;
    auto cleanup = [&] {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        CloseContainer(&format);
    };
    // The index was found when the asset was loaded, but the container is opened anew here, so it
    // is checked against the streams this opening found.
    if (streamIndex < 0 || static_cast<unsigned>(streamIndex) >= format->nb_streams)
    {
        cleanup();
        return Fail(kMediaErrorNoVideoTrack, "The track is gone.");
    }
    AVStream* stream = format->streams[streamIndex];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    codec = decoder != nullptr ? avcodec_alloc_context3(decoder) : nullptr;
    // The comma expression sets thread_count before avcodec_open2, which reads it when opening;
    // one thread means the codec decodes without workers of its own.
    if (codec == nullptr || avcodec_parameters_to_context(codec, stream->codecpar) < 0 ||
        (codec->thread_count = 1, avcodec_open2(codec, decoder, nullptr)) < 0)
    {
        cleanup();
        return Fail(kMediaErrorUndecodable, "The track's codec cannot be decoded.");
    }
    // Asks the demuxer to drop the other streams' packets early. The stream_index test in the loop
    // still sorts out any that arrive.
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (static_cast<int>(i) != streamIndex)
            format->streams[i]->discard = AVDISCARD_ALL;

    // The range is half open: a frame at exactly start is kept, one at exactly end is not. If the
    // end is not a valid time, nothing is cut off and the track is read to its end of file.
    const CMTime end = CMTimeAdd(range.start, range.duration);
    bool draining = false, done = false;
    while (!done && !Stopped())
    {
        if (!draining)
        {
            result = av_read_frame(format, packet);
            if (result == AVERROR_EOF)
            {
                // The null packet tells the decoder that no input follows, so it gives out the
                // frames it held back for reordering. From here on nothing is read, and the inner
                // loop runs until the decoder reports its end.
                draining = true;
                avcodec_send_packet(codec, nullptr);
            }
            else if (result < 0)
            {
                cleanup();
                return Fail(kMediaErrorReadFailed, AVErrorText(result));
            }
            else
            {
                const bool ours = packet->stream_index == streamIndex;
                // A damaged packet is skipped; the decoder answers the next one.
                if (ours)
                    avcodec_send_packet(codec, packet);
                av_packet_unref(packet);
                // Another stream's packet gives our decoder nothing new, so the receive loop is
                // skipped and stop is tested again.
                if (!ours)
                    continue;
            }
        }
        // One packet may yield no frame or several, so frames are taken until the decoder asks for
        // more input with EAGAIN.
        for (;;)
        {
            result = avcodec_receive_frame(codec, frame);
            if (result == AVERROR(EAGAIN))
                break;
            if (result == AVERROR_EOF)
            {
                done = true;
                break;
            }
            if (result < 0)
            {
                // A frame the decoder gives up on is dropped; a stream that only fails ends at its end of file.
                if (draining)
                    done = true;
                break;
            }
            const CMTime time = FrameTime(frame, stream->time_base);
            // An audio frame that reaches into the range is kept whole; the caller places its samples.
            CMTime frameEnd = time;
            // Only audio gets an end of its own: 1024 samples at 48000 from time 0 end at
            // 1024/48000. For video frameEnd stays equal to the frame's start.
            if (audio && CMTimeIsValid(time) && frame->sample_rate > 0)
                frameEnd = CMTimeAdd(time, CMTimeMake(frame->nb_samples, frame->sample_rate));
            // For audio, a frame ending exactly at the range's start counts as before, since it
            // has no sample inside; for video only an earlier time does. With a start of 1 s,
            // audio from 0.98 to 1.00 is dropped and a picture at 1.00 is kept. Frames before the
            // range must still be decoded, because later ones may be built from them.
            const bool before = CMTimeIsValid(time) && CMTimeCompare(frameEnd, range.start) < (audio ? 1 : 0);
            const bool after = CMTimeIsValid(time) && CMTimeIsValid(end) && CMTimeCompare(time, end) >= 0;
            if (after)
            {
                // Frames come out of the decoder in presentation order, so the first one at or
                // past the end finishes the track.
                done = true;
                av_frame_unref(frame);
                break;
            }
            if (!before && audio)
            {
                std::string reason;
                auto sample = std::make_shared<CMSampleBuffer>();
                sample->presentationTimeStamp = time;
                sample->audioChannels = audioChannels;
                const bool converted = sampler.Convert(frame, &sample->audioSamples, &reason);
                av_frame_unref(frame);
                if (!converted)
                {
                    cleanup();
                    return Fail(kMediaErrorUndecodable, reason);
                }
                // The resampler may take a frame in and give nothing back yet; such an empty
                // sample is not queued. The test comes before Push, which moves the sample away.
                if (!sample->audioSamples.empty() && !Push(std::move(sample)))
                {
                    done = true;
                    break;
                }
            }
            else if (!before)
            {
                std::string reason;
                auto image = converter.Convert(frame, &reason);
                av_frame_unref(frame);
                if (image == nullptr)
                {
                    cleanup();
                    return Fail(kMediaErrorFrameTooLarge, reason);
                }
                auto sample = std::make_shared<CMSampleBuffer>();
                sample->presentationTimeStamp = time;
                sample->imageBuffer = std::move(image);
                // A false answer means the reader was stopped, so both loops end. The frame was
                // released above, and the sample goes with its last reference.
                if (!Push(std::move(sample)))
                {
                    done = true;
                    break;
                }
            }
            else
                av_frame_unref(frame);
        }
    }
    // What the resampler still holds ends the track.
    if (audio && !Stopped())
    {
        // Changing the sample rate leaves a few samples inside the converter, which come out only
        // when it is called without a frame. No time is set on this last sample; it follows on
        // from the one before. A conversion error here just drops the tail, and the track still
        // completes.
        auto tail = std::make_shared<CMSampleBuffer>();
        tail->audioChannels = audioChannels;
        std::string reason;
        if (sampler.Convert(nullptr, &tail->audioSamples, &reason) && !tail->audioSamples.empty())
            Push(std::move(tail));
    }
    // Resources go before finished is set, so a caller who sees the end finds the container
    // already closed.
    cleanup();
    std::lock_guard<std::mutex> lock(mutex);
    finished = true;
    changed.notify_all();
}

std::shared_ptr<AVAssetReaderTrackOutput> AVAssetReaderTrackOutput::AssetReaderTrackOutputWithTrack(
    const AVAssetTrack& track, const AVVideoOutputSettings& settings)
{
    auto output = std::shared_ptr<AVAssetReaderTrackOutput>(new AVAssetReaderTrackOutput());
    output->m_Track = track;
    output->m_Settings = settings;
    return output;
}

// The reader is a plain pointer, null until AddOutput and again after CancelReading, so an
// unattached output gives no sample instead of reaching a reader that is gone. Blocks while the
// decoder has nothing ready.
CMSampleBufferRef AVAssetReaderTrackOutput::CopyNextSampleBuffer()
{
    return m_Reader != nullptr ? m_Reader->NextSample() : nullptr;
}

// The asset must be local and its tracks already loaded; nothing is loaded here. On failure the
// result is null and outError, if given, holds the reason.
std::unique_ptr<AVAssetReader> AVAssetReader::AssetReaderWithAsset(const std::shared_ptr<AVURLAsset>& asset,
                                                                    MediaError* outError)
{
    MediaError error;
    if (asset == nullptr || !asset->IsLocal())
        error = {kMediaErrorReadFailed, "The operation could not be completed", "Only files can be read."};
    else if (asset->StatusOfValueForKey("tracks", &error) != AVKeyValueStatusLoaded)
    {
        // A status such as still loading may come without an error, so a general reason is filled
        // in; one from the asset itself is kept.
        if (error.localizedDescription.empty())
            error = {kMediaErrorReadFailed, "The operation could not be completed", "The asset's tracks are not loaded."};
    }
    else
    {
        auto reader = std::unique_ptr<AVAssetReader>(new AVAssetReader());
        reader->m_Asset = asset;
        return reader;
    }
    if (outError)
        *outError = error;
    return nullptr;
}

// Cancelling joins the thread, since destroying a std::thread that is still joinable ends the
// process. It also clears the output's pointer back to this reader, as the output is shared and
// may live longer.
AVAssetReader::~AVAssetReader()
{
    CancelReading();
}

// One output for each reader, added before reading starts. Video must ask for BGRA, and audio for
// linear PCM at 1 to 384000 Hz in one or two channels, the forms Run can produce.
bool AVAssetReader::CanAddOutput(const AVAssetReaderTrackOutput& output) const
{
    if (m_Status != AVAssetReaderStatusUnknown || m_Output != nullptr)
        return false;
    const AVAssetTrack& wanted = output.Track();
    const AVVideoOutputSettings& settings = output.OutputSettings();
    if (!wanted.decodable)
        return false;
    if (wanted.mediaType == AVMediaTypeVideo)
    {
        if (settings.pixelFormatType != ioskit::kCVPixelFormatType_32BGRA)
            return false;
    }
    else if (wanted.mediaType == AVMediaTypeAudio)
    {
        if (settings.audioFormatID != kAudioFormatLinearPCM || settings.audioSampleRate <= 0 ||
            settings.audioSampleRate > 384000 || settings.audioChannels < 1 || settings.audioChannels > 2)
            return false;
    }
    else
        return false;
    // The track must belong to this reader's asset, matched by ID and media type, because its
    // stream index is later used on that asset's container.
    for (const AVAssetTrack& track : m_Asset->Tracks())
        if (track.trackID == wanted.trackID && track.mediaType == wanted.mediaType)
            return true;
    return false;
}

void AVAssetReader::AddOutput(const std::shared_ptr<AVAssetReaderTrackOutput>& output)
{
    // An output that does not fit is ignored without an error, so callers who need to know ask
    // CanAddOutput first.
    if (output == nullptr || !CanAddOutput(*output))
        return;
    m_Output = output;
    output->m_Reader = this;
}

// Works once: any status but unknown is refused, so a completed, failed or cancelled reader cannot
// be restarted. Starting without an output uses up that one chance and leaves the reader failed.
bool AVAssetReader::StartReading()
{
    if (m_Status != AVAssetReaderStatusUnknown)
        return false;
    if (m_Output == nullptr)
    {
        m_Status = AVAssetReaderStatusFailed;
        m_Error = {kMediaErrorNoVideoTrack, "The operation could not be completed", "The reader has no output."};
        return false;
    }
    m_Decoder = std::make_unique<Decoder>();
    m_Decoder->source = ContainerSource{m_Asset->Path(), m_Asset->Bytes()};
    m_Decoder->streamIndex = m_Output->Track().streamIndex;
    m_Decoder->range = m_TimeRange;
    m_Decoder->audio = m_Output->Track().mediaType == AVMediaTypeAudio;
    m_Decoder->audioRate = m_Output->OutputSettings().audioSampleRate;
    m_Decoder->audioChannels = m_Output->OutputSettings().audioChannels;
    // The thread gets a plain pointer to the decoder and never touches the reader itself. The
    // pointer stays good because CancelReading joins the thread before it destroys the decoder.
    Decoder* decoder = m_Decoder.get();
    m_Decoder->thread = std::thread([decoder] { decoder->Run(); });
    m_Status = AVAssetReaderStatusReading;
    return true;
}

void AVAssetReader::CancelReading()
{
    if (m_Decoder != nullptr)
    {
        {
            // stop is set under the lock so that a Push about to wait cannot miss it. The lock is
            // released before the join, because Run needs it to finish.
            std::lock_guard<std::mutex> lock(m_Decoder->mutex);
            m_Decoder->stop = true;
            m_Decoder->ready.clear();
        }
        m_Decoder->changed.notify_all();
        if (m_Decoder->thread.joinable())
            m_Decoder->thread.join();
        m_Decoder.reset();
    }
    if (m_Output != nullptr)
        m_Output->m_Reader = nullptr;
    // A completed or failed reader keeps its status and error. One that was never started becomes
    // cancelled too, and can no longer be started.
    if (m_Status == AVAssetReaderStatusReading || m_Status == AVAssetReaderStatusUnknown)
        m_Status = AVAssetReaderStatusCancelled;
}

AVAssetReaderStatus AVAssetReader::Status() const
{
    return m_Status;
}

MediaError AVAssetReader::Error() const
{
    return m_Error;
}

// Waits for the next sample, and at the end settles the reader's status. Null alone does not tell
// completion from failure; the caller looks at Status and Error for that.
CMSampleBufferRef AVAssetReader::NextSample()
{
    if (m_Status != AVAssetReaderStatusReading || m_Decoder == nullptr)
        return nullptr;
    std::unique_lock<std::mutex> lock(m_Decoder->mutex);
    m_Decoder->changed.wait(lock, [this] { return !m_Decoder->ready.empty() || m_Decoder->finished; });
    // The queue is looked at before finished, so samples decoded before the end or before an error
    // still reach the caller.
    if (!m_Decoder->ready.empty())
    {
        CMSampleBufferRef sample = std::move(m_Decoder->ready.front());
        m_Decoder->ready.pop_front();
        // Room was made, so a Push waiting on a full queue can go on.
        m_Decoder->changed.notify_all();
        return sample;
    }
    // Every sample was handed out: the reader completes, or fails with the decoder's reason.
    if (m_Decoder->failed)
    {
        m_Status = AVAssetReaderStatusFailed;
        m_Error = m_Decoder->error;
    }
    else
        m_Status = AVAssetReaderStatusCompleted;
    // The decoding thread has nothing left to do: it is joined now, not only when the reader goes.
    lock.unlock();
    // The decoder object stays until CancelReading, which tests joinable as well, so the thread is
    // joined once. Later calls return at the top, as the status is no longer reading.
    if (m_Decoder->thread.joinable())
        m_Decoder->thread.join();
    return nullptr;
}
}
