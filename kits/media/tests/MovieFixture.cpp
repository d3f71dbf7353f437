// MovieFixture: encoding the tests' movies.
#include "kits/media/tests/MovieFixture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace mediakit_test
{
// The sample depends only on the recipe and the index, so a test can recompute any stretch of the
// sound without the file. Index 12000 at a rate of 48000 stands for 0.25 s. The sine starts at
// phase zero, and the amplitude has to fit 16 bits, because the cast does not clamp.
int16_t FormulaSample(const MovieRecipe& recipe, int64_t index)
{
    // The cast comes before the division: as integers, every index below the sample rate would
    // give 0.
    const double t = static_cast<double>(index) / recipe.audioSampleRate;
    return static_cast<int16_t>(std::lround(recipe.sineAmplitude * std::sin(2.0 * M_PI * recipe.sineHertz * t)));
}

TempDir::TempDir()
{
    // mkdtemp writes the chosen name over the X's, so it needs a writable string of our own. If it
    // fails, m_Path is not set and the destructor has nothing to remove.
    std::string pattern = (std::filesystem::temp_directory_path() / "media-kit-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr)
        m_Path = pattern;
}

TempDir::~TempDir()
{
    // The error_code overload reports a failed removal here instead of throwing out of a
    // destructor.
    std::error_code ignored;
    if (!m_Path.empty())
        std::filesystem::remove_all(m_Path, ignored);
}

namespace
{
// Owns the codec context only. The stream belongs to the container, so an Encoder may outlive
// avformat_free_context, as it does at the end of WriteMovie.
struct Encoder
{
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    ~Encoder() { avcodec_free_context(&codec); }
};

// Opens the configured encoder and gives the container a stream of its parameters and time base.
bool OpenStream(AVFormatContext* format, Encoder& encoder, const AVCodec* codec)
{
    encoder.stream = avformat_new_stream(format, nullptr);
    if (avcodec_open2(encoder.codec, codec, nullptr) < 0 || encoder.stream == nullptr ||
        avcodec_parameters_from_context(encoder.stream->codecpar, encoder.codec) < 0)
        return false;
    // This is only a request: the muxer may pick another time base when the header is written,
    // which is why Drain rescales.
    encoder.stream->time_base = encoder.codec->time_base;
    return true;
}

// Sends one frame and hands every packet that is ready to the muxer. A null frame flushes the
// encoder, which then takes no more frames, so it must come last and once per encoder. Returns the
// name of the step that failed, or an empty string.
std::string Drain(AVFormatContext* format, Encoder& encoder, const AVFrame* frame)
{
    if (avcodec_send_frame(encoder.codec, frame) < 0)
        return "send_frame";
    AVPacket* packet = av_packet_alloc();
    for (;;)
    {
        const int result = avcodec_receive_packet(encoder.codec, packet);
        // Both are normal ends: the encoder wants another frame, or a flush has given its last
        // packet.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            break;
        if (result < 0)
        {
            av_packet_free(&packet);
            return "receive_packet";
        }
        // Goes from encoder ticks to stream ticks: at 10 frames a second, frame 3 has timestamp 3,
        // which becomes 300 if the stream counts in 1/1000 s.
        av_packet_rescale_ts(packet, encoder.codec->time_base, encoder.stream->time_base);
        packet->stream_index = encoder.stream->index;
        // Takes over the packet's data and leaves the packet blank, so the loop can reuse it
        // without an unref. It may hold packets back to order the streams by time, which matters
        // because WriteMovie encodes all the video before any audio.
        if (av_interleaved_write_frame(format, packet) < 0)
        {
            av_packet_free(&packet);
            return "write_frame";
        }
    }
    av_packet_free(&packet);
    return {};
}
}

// Gives the path on success and an empty string on failure, with outError set to WriteMovie's
// result either way.
std::string WriteFormulaMovie(const TempDir& dir, const std::string& name, int frames, int framesPerSecond,
                              std::string& outError)
{
    MovieRecipe recipe;
    recipe.frames = frames;
    recipe.framesPerSecond = framesPerSecond;
    const std::string path = dir.File(name);
    outError = WriteMovie(path, recipe);
    return outError.empty() ? path : std::string();
}

// The first failure is kept in `failure`, and each later stage runs only while that is empty, so
// nearly every path falls through to the single clean-up at the end. A failed call can leave a
// partial file behind.
std::string WriteMovie(const std::string& path, const MovieRecipe& recipe)
{
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "matroska", path.c_str()) < 0)
        return "no muxer";
    Encoder video, audio;
    std::string failure;
    SwsContext* sws = nullptr;
    AVFrame* frame = av_frame_alloc();

    if (recipe.video != VideoCodec::None)
    {
        const AVCodec* codec = avcodec_find_encoder(recipe.video == VideoCodec::Lossless ? AV_CODEC_ID_FFV1 : AV_CODEC_ID_MPEG4);
        video.codec = codec ? avcodec_alloc_context3(codec) : nullptr;
        if (video.codec == nullptr)
            failure = "no video encoder";
        else
        {
            video.codec->width = recipe.width;
            video.codec->height = recipe.height;
            // One tick per frame, so a frame's timestamp is simply its index.
            video.codec->time_base = AVRational{1, recipe.framesPerSecond};
            video.codec->framerate = AVRational{recipe.framesPerSecond, 1};
            // BGR0 keeps the formula's colour bytes as they are, while YUV420P converts them and
            // halves the colour resolution.
            video.codec->pix_fmt = recipe.video == VideoCodec::Lossless ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_YUV420P;
            video.codec->gop_size = 5;
            if (recipe.video == VideoCodec::Lossy)
            {
                // A fine fixed quantiser: the loss comes from the codec's transform, not from a starved rate.
                video.codec->bit_rate = 4000000;
                video.codec->qmin = 2;
                video.codec->qmax = 3;
            }
            // The encoder reads this flag when it opens, so it must be set before OpenStream,
            // which then copies the header to the stream's parameters.
            if (format->oformat->flags & AVFMT_GLOBALHEADER)
                video.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
            if (!OpenStream(format, video, codec))
                failure = "video encoder refused";
        }
    }
    if (failure.empty() && recipe.audio)
    {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
        audio.codec = codec ? avcodec_alloc_context3(codec) : nullptr;
        if (audio.codec == nullptr)
            failure = "no audio encoder";
        else
        {
            audio.codec->sample_fmt = AV_SAMPLE_FMT_S16;
            audio.codec->sample_rate = recipe.audioSampleRate;
            av_channel_layout_default(&audio.codec->ch_layout, 1);
            // One tick per sample, so a chunk's timestamp is the index of its first sample.
            audio.codec->time_base = AVRational{1, recipe.audioSampleRate};
            if (!OpenStream(format, audio, codec))
                failure = "audio encoder refused";
        }
    }
    // The header describes the streams, so both must exist by now, and no packet may be written
    // before it.
    if (failure.empty() && (avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(format, nullptr) < 0))
        failure = "cannot write " + path;

    for (int k = 0; failure.empty() && video.codec != nullptr && k < recipe.frames; ++k)
    {
        // The formula frame in BGRA, converted to the encoder's format (a plain copy for the lossless one).
        std::vector<uint8_t> bgra(static_cast<size_t>(recipe.width) * recipe.height * 4);
        for (int y = 0; y < recipe.height; ++y)
            for (int x = 0; x < recipe.width; ++x)
            {
                uint8_t* p = &bgra[(static_cast<size_t>(y) * recipe.width + x) * 4];
                p[0] = FormulaBlue(x, y, k);
                p[1] = FormulaGreen(x, y, k);
                p[2] = FormulaRed(x, y, k);
                p[3] = 255;
            }
        // The encoder may still hold the last frame's buffer, so each frame gets a new one. The
        // unref also resets the fields, and av_frame_get_buffer needs format and size set again to
        // work out the allocation.
        av_frame_unref(frame);
        frame->format = video.codec->pix_fmt;
        frame->width = recipe.width;
        frame->height = recipe.height;
        if (av_frame_get_buffer(frame, 0) < 0)
        {
            failure = "frame buffer";
            break;
        }
        sws = sws_getCachedContext(sws, recipe.width, recipe.height, AV_PIX_FMT_BGRA, recipe.width, recipe.height,
                                   video.codec->pix_fmt, SWS_BILINEAR, nullptr, nullptr, nullptr);
        const uint8_t* src[4] = {bgra.data(), nullptr, nullptr, nullptr};
        const int srcStride[4] = {recipe.width * 4, 0, 0, 0};
        sws_scale(sws, src, srcStride, 0, recipe.height, frame->data, frame->linesize);
        frame->pts = k;
        failure = Drain(format, video, frame);
    }
    if (failure.empty() && video.codec != nullptr)
        failure = Drain(format, video, nullptr);

    if (failure.empty() && audio.codec != nullptr)
    {
        // The sound lasts as long as the picture: 10 frames at 10 a second and 48000 Hz give 48000
        // samples. Without video it is one second, whatever the frame count.
        const int64_t total = video.codec != nullptr
                                  ? static_cast<int64_t>(recipe.frames) * recipe.audioSampleRate / recipe.framesPerSecond
                                  : recipe.audioSampleRate;
        const int chunk = 400;
        for (int64_t start = 0; failure.empty() && start < total; start += chunk)
        {
            av_frame_unref(frame);
            frame->format = AV_SAMPLE_FMT_S16;
            frame->sample_rate = recipe.audioSampleRate;
            av_channel_layout_default(&frame->ch_layout, 1);
            // The last chunk may be short: 44100 samples make 110 chunks of 400 and one of 100.
            frame->nb_samples = static_cast<int>(std::min<int64_t>(chunk, total - start));
            if (av_frame_get_buffer(frame, 0) < 0)
            {
                failure = "audio buffer";
                break;
            }
            auto* samples = reinterpret_cast<int16_t*>(frame->data[0]);
            // Counting from the start of the sound keeps the sine continuous across chunks.
            for (int i = 0; i < frame->nb_samples; ++i)
                samples[i] = FormulaSample(recipe, start + i);
            frame->pts = start;
            failure = Drain(format, audio, frame);
        }
        if (failure.empty())
            failure = Drain(format, audio, nullptr);
    }
    // An empty `failure` means the header was written, which the trailer requires. This also
    // writes out packets the muxer still holds.
    if (failure.empty() && av_write_trailer(format) < 0)
        failure = "trailer";
    sws_freeContext(sws);
    av_frame_free(&frame);
    // The container does not close a file opened with avio_open, so that happens here, before the
    // context goes. pb is null if the file was never opened.
    if (format->pb != nullptr)
        avio_closep(&format->pb);
    avformat_free_context(format);
    return failure;
}
}

namespace mediakit_test
{
// Writes bare MPEG-4 packets one after another, with no container and so no stored timestamps. The
// result follows WriteMovie's convention: empty on success, else what failed.
std::string WriteSizeChangingStream(const std::string& path, const std::vector<std::pair<int, int>>& sizes, int framesEach)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return "cannot write " + path;
    std::string failure;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int k = 0;
    for (const auto& [width, height] : sizes)
    {
        // A new encoder per size: each starts with its own header carrying the size.
        AVCodecContext* encoder = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
        if (encoder == nullptr)
        {
            failure = "no video encoder";
            break;
        }
        encoder->width = width;
        encoder->height = height;
        encoder->time_base = AVRational{1, 10};
        encoder->pix_fmt = AV_PIX_FMT_YUV420P;
        // Every frame is a key frame, so none needs an earlier one to decode.
        encoder->gop_size = 1;
        if (avcodec_open2(encoder, codec, nullptr) < 0)
            failure = "video encoder refused";
        // Runs one step more than there are frames, and the extra one flushes the encoder: with
        // framesEach 3, steps 0 to 2 send frames and step 3 sends null.
        for (int i = 0; failure.empty() && i <= framesEach; ++i, ++k)
        {
            const bool flush = i == framesEach;
            if (!flush)
            {
                av_frame_unref(frame);
                frame->format = AV_PIX_FMT_YUV420P;
                frame->width = width;
                frame->height = height;
                if (av_frame_get_buffer(frame, 0) < 0)
                {
                    failure = "frame buffer";
                    break;
                }
                // Rows are linesize apart, which can be more than the width because of padding.
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x)
                        frame->data[0][y * frame->linesize[0] + x] = FormulaGreen(x, y, k);
                for (int y = 0; y < height / 2; ++y)
                    for (int x = 0; x < width / 2; ++x)
                    {
                        // 128 is the neutral chroma value, so the picture is grey and only the
                        // luma carries the formula.
                        frame->data[1][y * frame->linesize[1] + x] = 128;
                        frame->data[2][y * frame->linesize[2] + x] = 128;
                    }
                frame->pts = k;
            }
            if (avcodec_send_frame(encoder, flush ? nullptr : frame) < 0)
                failure = "send_frame";
            while (failure.empty() && avcodec_receive_packet(encoder, packet) == 0)
            {
                if (std::fwrite(packet->data, 1, static_cast<size_t>(packet->size), file) != static_cast<size_t>(packet->size))
                    failure = "write";
                // Unlike the muxer call in Drain, fwrite leaves the packet's data with us to
                // release.
                av_packet_unref(packet);
            }
        }
        // With framesEach 3, k reaches 4 after the first size and goes back to 3, so the next size
        // continues the formula without a gap.
        --k;  // the flush step made no frame
        avcodec_free_context(&encoder);
        if (!failure.empty())
            break;
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    // fclose writes out buffered bytes and can fail itself, but an earlier failure is the one
    // reported.
    if (std::fclose(file) != 0 && failure.empty())
        failure = "close";
    return failure;
}
}
