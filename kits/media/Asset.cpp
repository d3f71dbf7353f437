// Asset: movie files probed through the container library.
#include "kits/media/Asset.h"

#include <condition_variable>
#include <deque>
#include <thread>

#include "kits/media/FFmpegSupport.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace mediakit
{
namespace
{
std::string PercentDecode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2])))
        {
            out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        }
        else
            out.push_back(text[i]);
    }
    return out;
}

CMTime StreamTime(int64_t value, AVRational base)
{
    if (value == AV_NOPTS_VALUE || base.den <= 0 || base.num <= 0)
        return kCMTimeInvalid;
    return CMTimeMake(value * base.num, base.den);
}

// The kit's one worker thread; it lives for the process so a completion may release the last asset reference.
class KitThread
{
public:
    static KitThread& Get()
    {
        static KitThread* thread = new KitThread();
        return *thread;
    }
    void Post(std::function<void()> call)
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Calls.push_back(std::move(call));
        }
        m_Wake.notify_one();
    }

private:
    KitThread()
    {
        std::thread([this] { Run(); }).detach();
    }
    void Run()
    {
        for (;;)
        {
            std::function<void()> call;
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                m_Wake.wait(lock, [this] { return !m_Calls.empty(); });
                call = std::move(m_Calls.front());
                m_Calls.pop_front();
            }
            call();
        }
    }
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::deque<std::function<void()>> m_Calls;
};
}

void DispatchOnKitThread(std::function<void()> call)
{
    KitThread::Get().Post(std::move(call));
}

std::shared_ptr<AVURLAsset> AVURLAsset::URLAssetWithURL(const std::string& url)
{
    if (url.empty())
        return nullptr;
    auto asset = std::shared_ptr<AVURLAsset>(new AVURLAsset());
    asset->m_URL = url;
    const size_t colon = url.find(':');
    std::string scheme = colon == std::string::npos ? std::string() : url.substr(0, colon);
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme == "file")
    {
        std::string rest = url.substr(colon + 1);
        if (rest.rfind("//", 0) == 0)
        {
            rest = rest.substr(2);
            const size_t slash = rest.find('/');
            if (slash == std::string::npos)
                return nullptr;
            const std::string host = rest.substr(0, slash);
            if (!host.empty() && host != "localhost")
                return nullptr;
            rest = rest.substr(slash);
        }
        asset->m_IsFile = true;
        asset->m_Path = PercentDecode(rest);
    }
    else if (scheme == "http" || scheme == "https")
        asset->m_IsFile = false;
    else if (url[0] == '/')
    {
        asset->m_IsFile = true;
        asset->m_Path = url;
    }
    else
        return nullptr;
    if (asset->m_IsFile && asset->m_Path.empty())
        return nullptr;
    return asset;
}

std::shared_ptr<AVURLAsset> AVURLAsset::AssetWithBytes(std::shared_ptr<const std::vector<uint8_t>> bytes)
{
    if (bytes == nullptr)
        return nullptr;
    auto asset = std::shared_ptr<AVURLAsset>(new AVURLAsset());
    asset->m_URL = "memory:";
    asset->m_Bytes = std::move(bytes);
    return asset;
}

void AVURLAsset::LoadValuesAsynchronouslyForKeys(const std::vector<std::string>& keys, std::function<void()> handler)
{
    (void)keys;  // both keys come from the one probe
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Status == AVKeyValueStatusUnknown)
            m_Status = AVKeyValueStatusLoading;
    }
    auto self = shared_from_this();
    DispatchOnKitThread([self, handler = std::move(handler)] {
        self->LoadValuesNow();
        if (handler)
            handler();
    });
}

void AVURLAsset::LoadValuesNow()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Status == AVKeyValueStatusLoaded || m_Status == AVKeyValueStatusFailed)
            return;
    }
    MediaError error;
    bool failed = false, playable = false;
    std::vector<AVAssetTrack> tracks;
    CMTime duration = kCMTimeInvalid;

    if (!IsLocal())
    {
        failed = true;
        error = {kMediaErrorReadFailed, "The operation could not be completed", "Network media cannot be opened here."};
    }
    else
    {
        AVFormatContext* context = nullptr;
        const int result = OpenContainer(ContainerSource{m_Path, m_Bytes}, &context);
        if (result == AVERROR(ENOENT) || result == AVERROR(EACCES) || result == AVERROR(EISDIR))
        {
            failed = true;
            error = {kMediaErrorFileNotFound, "The requested URL was not found on this server.", AVErrorText(result)};
        }
        else if (result < 0)
        {
            // Opened but not a movie: the keys load and the asset is not playable.
            duration = kCMTimeZero;
        }
        else
        {
            for (unsigned i = 0; i < context->nb_streams; ++i)
            {
                const AVStream* stream = context->streams[i];
                const AVCodecParameters* par = stream->codecpar;
                AVAssetTrack track;
                track.trackID = static_cast<int32_t>(i) + 1;
                track.streamIndex = static_cast<int32_t>(i);
                if (par->codec_type == AVMEDIA_TYPE_VIDEO)
                {
                    track.mediaType = AVMediaTypeVideo;
                    track.naturalSize = {static_cast<double>(par->width), static_cast<double>(par->height)};
                    track.decodable = avcodec_find_decoder(par->codec_id) != nullptr && par->width > 0 &&
                                      par->height > 0 && par->width <= kMaxFrameSide && par->height <= kMaxFrameSide;
                }
                else if (par->codec_type == AVMEDIA_TYPE_AUDIO)
                {
                    track.mediaType = AVMediaTypeAudio;
                    track.decodable = avcodec_find_decoder(par->codec_id) != nullptr;
                }
                else
                    continue;
                CMTime start = StreamTime(stream->start_time, stream->time_base);
                track.timeRange.start = CMTimeIsValid(start) ? start : kCMTimeZero;
                track.timeRange.duration = StreamTime(stream->duration, stream->time_base);
                playable = playable || track.decodable;
                tracks.push_back(track);
            }
            duration = context->duration != AV_NOPTS_VALUE && context->duration >= 0
                           ? CMTimeMake(context->duration, AV_TIME_BASE)
                           : kCMTimeZero;
            CloseContainer(&context);
        }
    }

    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Status = failed ? AVKeyValueStatusFailed : AVKeyValueStatusLoaded;
    m_Error = error;
    m_Playable = playable;
    m_Tracks = std::move(tracks);
    m_Duration = duration;
}

AVKeyValueStatus AVURLAsset::StatusOfValueForKey(const std::string& key, MediaError* outError) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (key != "tracks" && key != "playable" && key != "duration")
    {
        if (outError)
            *outError = {kMediaErrorReadFailed, "The operation could not be completed", "Unknown key \"" + key + "\"."};
        return AVKeyValueStatusFailed;
    }
    if (m_Status == AVKeyValueStatusFailed && outError)
        *outError = m_Error;
    return m_Status;
}

bool AVURLAsset::Playable() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Playable;
}

std::vector<AVAssetTrack> AVURLAsset::Tracks() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Tracks;
}

std::vector<AVAssetTrack> AVURLAsset::TracksWithMediaType(const std::string& mediaType) const
{
    std::vector<AVAssetTrack> out;
    for (const AVAssetTrack& track : Tracks())
        if (track.mediaType == mediaType)
            out.push_back(track);
    return out;
}

CMTime AVURLAsset::Duration() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Duration;
}
}
