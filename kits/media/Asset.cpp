// Asset: movie files probed through the container library.
#include "kits/media/Asset.h"

#include <condition_variable>
#include <deque>
#include <thread>

#include "kits/ios/RunLoop.h"
#include "kits/ios/URLConnection.h"
#include "kits/media/FFmpegSupport.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace mediakit
{
namespace
{
// Turns %XX into the byte it names in one pass, so "/My%20Film.mov" gives "/My Film.mov" and
// "%2541" gives "%41", not "A". A percent sign without two hex digits after it is kept as it
// stands, and "+" is not treated as a blank.
std::string PercentDecode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // The length check makes sure that both digits exist before they are read. The casts
        // matter because isxdigit is undefined for negative char values.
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

// Converts a count of stream ticks to a time without rounding: 24 ticks of 1001/24000 s become
// 24024/24000, which is 1.001 s. An unset value or an unusable time base gives the invalid time,
// which callers have to test for.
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
    // Created on first use and deliberately never deleted: the detached thread goes on using the
    // mutex and queue, which must not be destroyed under it at exit.
    static KitThread& Get()
    {
        static KitThread* thread = new KitThread();
        return *thread;
    }
    // May be called from any thread. The lock is dropped before the wake-up, so the worker does
    // not wake just to wait for it.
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
        // The members are constructed before this body runs, so the new thread finds the mutex and
        // queue ready.
        std::thread([this] { Run(); }).detach();
    }
    // Runs the calls one at a time in the order posted, so a slow probe holds up everything behind
    // it.
    void Run()
    {
        for (;;)
        {
            // Declared inside the loop so that whatever the call captured is released right after
            // it ran, not held until the next one arrives.
            std::function<void()> call;
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                // The condition covers spurious wake-ups as well as calls posted before the wait
                // began.
                m_Wake.wait(lock, [this] { return !m_Calls.empty(); });
                call = std::move(m_Calls.front());
                m_Calls.pop_front();
            }
            // Called without the lock, so a call may post another one without deadlocking.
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
    // A bare path may contain a colon too: "/a:b" yields the scheme "/a", which matches nothing
    // and so reaches the check for a leading slash.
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
    // Catches a plain "file:" with nothing after it.
    if (asset->m_IsFile && asset->m_Path.empty())
        return nullptr;
    return asset;
}

// Shares the caller's bytes without copying them. Having bytes is what makes IsLocal true, so such
// an asset is probed directly and never goes to the network.
std::shared_ptr<AVURLAsset> AVURLAsset::AssetWithBytes(std::shared_ptr<const std::vector<uint8_t>> bytes)
{
    if (bytes == nullptr)
        return nullptr;
    auto asset = std::shared_ptr<AVURLAsset>(new AVURLAsset());
    asset->m_URL = "memory:";
    asset->m_Bytes = std::move(bytes);
    return asset;
}

// Reads a network movie whole; the connection keeps itself and this loader alive until it ends.
class NetworkMovieLoader : public ioskit::URLConnectionDelegate
{
public:
    NetworkMovieLoader(std::shared_ptr<AVURLAsset> asset, std::function<void()> handler)
        : m_Asset(std::move(asset)), m_Handler(std::move(handler)) {}

    // The loader owns itself through m_Self from here until Finish lets go. That has to be set
    // first, because a connection that can't be made ends in Finish at once.
    void Start(std::unique_ptr<NetworkMovieLoader> self)
    {
        m_Self = std::move(self);
        ioskit::URLRequest request;
        request.url = m_Asset->URL();
        m_Connection = ioskit::URLConnection::WithRequest(request, this);
        if (m_Connection == nullptr)
            Finish({kMediaErrorReadFailed, "The operation could not be completed", "The movie's URL cannot be loaded."});
    }

    void DidReceiveResponse(ioskit::URLConnection&, const ioskit::URLResponse& response) override
    {
        // An answer without an HTTP status counts as 200, so that the checks at the end let it
        // through.
        m_Status = response.isHTTP ? response.statusCode : 200;
        // A declared length over the limit ends the load before any of the body is stored. A
        // length that is unknown or zero reserves nothing and leaves the limit to DidReceiveData.
        if (response.expectedContentLength > static_cast<int64_t>(AVURLAsset::kMaxNetworkBytes))
            Stop(TooLarge());
        else if (response.expectedContentLength > 0)
            m_Bytes.reserve(static_cast<size_t>(response.expectedContentLength));
    }
    void DidReceiveData(ioskit::URLConnection&, const uint8_t* bytes, size_t length) override
    {
        // Needed even after the check on the response, as the length may be undeclared or wrong. A
        // movie of exactly the limit is still accepted.
        if (m_Bytes.size() + length > AVURLAsset::kMaxNetworkBytes)
            return Stop(TooLarge());
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + length);
    }
    // The status is judged once the body is in, so an error page is received and then dropped
    // instead of being probed as a movie. Any status from 200 to 299 passes.
    void DidFinishLoading(ioskit::URLConnection&) override
    {
        if (m_Status == 404 || m_Status == 410)
            return Finish({kMediaErrorFileNotFound, "The requested URL was not found on this server.",
                           "HTTP status " + std::to_string(m_Status) + ": " + ioskit::LocalizedStringForStatusCode(m_Status)});
        if (m_Status < 200 || m_Status >= 300)
            return Finish({kMediaErrorReadFailed, "The operation could not be completed",
                           "HTTP status " + std::to_string(m_Status) + ": " + ioskit::LocalizedStringForStatusCode(m_Status)});
        Finish({});
    }
    void DidFailWithError(ioskit::URLConnection&, const ioskit::Error& error) override
    {
        Finish({kMediaErrorReadFailed, "The operation could not be completed",
                error.localizedDescription.value_or("The movie could not be read from the network.")});
    }

private:
    static MediaError TooLarge()
    {
        return {kMediaErrorReadFailed, "The operation could not be completed",
                "The movie is larger than " + std::to_string(AVURLAsset::kMaxNetworkBytes >> 20) + " MiB."};
    }
    // The connection is cancelled before the result is reported, since no further data is wanted.
    void Stop(const MediaError& error)
    {
        if (m_Connection)
            m_Connection->Cancel();
        Finish(error);
    }
    // Ends the load once, whichever way it came, and later calls return at m_Done. Both outcomes
    // call the handler on the kit's thread, as local assets do, after the asset's status is
    // settled.
    void Finish(const MediaError& error)
    {
        if (m_Done)
            return;
        m_Done = true;
        // Moved into locals so that the asset and handler live on in the posted calls, not in the
        // loader.
        std::shared_ptr<AVURLAsset> asset = std::move(m_Asset);
        std::function<void()> handler = std::move(m_Handler);
        if (error.code != 0)
        {
            asset->FailLoading(error);
            DispatchOnKitThread([handler] {
                if (handler)
                    handler();
            });
        }
        else
        {
            {
                // From here on the asset counts as local, which is what lets LoadValuesNow probe
                // it.
                std::lock_guard<std::mutex> lock(asset->m_Mutex);
                asset->m_Bytes = std::make_shared<const std::vector<uint8_t>>(std::move(m_Bytes));
            }
            // The probe reads the bytes like a file, on the kit's thread.
            DispatchOnKitThread([asset, handler] {
                asset->LoadValuesNow();
                if (handler)
                    handler();
            });
        }
        // The connection's last message is still on the stack: the loader goes at the next turn.
        std::shared_ptr<NetworkMovieLoader> self(m_Self.release());
        // The empty call exists for its capture: the loader is destroyed together with it, after
        // the present callback has returned.
        ioskit::RunLoop::Main().DispatchAsync([self] {});
    }

    std::shared_ptr<AVURLAsset> m_Asset;
    std::function<void()> m_Handler;
    std::unique_ptr<NetworkMovieLoader> m_Self;
    std::shared_ptr<ioskit::URLConnection> m_Connection;
    std::vector<uint8_t> m_Bytes;
    int32_t m_Status = 0;
    bool m_Done = false;
};

// The raw pointer is taken first because moving the loader into its own Start empties the local
// one.
void AVURLAsset::LoadOverNetwork(std::function<void()> handler)
{
    auto loader = std::make_unique<NetworkMovieLoader>(shared_from_this(), std::move(handler));
    NetworkMovieLoader* raw = loader.get();
    raw->Start(std::move(loader));
}

// Status and error change under one lock, so a reader can't see the failure without its reason.
void AVURLAsset::FailLoading(const MediaError& error)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Status = AVKeyValueStatusFailed;
    m_Error = error;
}

// m_IsFile is set before the asset is handed out and needs no lock, but m_Bytes can appear later,
// when a download ends. The mutex is not recursive, so don't call this while holding it.
bool AVURLAsset::IsLocal() const
{
    if (m_IsFile)
        return true;
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Bytes != nullptr;
}

std::shared_ptr<const std::vector<uint8_t>> AVURLAsset::Bytes() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Bytes;
}

// The handler runs on the kit's thread, also when the values were loaded before. An asset already
// loaded or failed keeps its status and is not read again.
void AVURLAsset::LoadValuesAsynchronouslyForKeys(const std::vector<std::string>& keys, std::function<void()> handler)
{
    (void)keys;  // both keys come from the one probe
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Status == AVKeyValueStatusUnknown)
            m_Status = AVKeyValueStatusLoading;
    }
    // Keeps the asset alive until the posted work has run, even if the caller drops it.
    auto self = shared_from_this();
    if (!IsLocal())
    {
        // The host's URL loading runs on the main run loop; its bytes then load like a file's.
        ioskit::RunLoop::Main().DispatchAsync([self, handler = std::move(handler)]() mutable {
            // The status is looked at again on the main loop, since an earlier request may have
            // ended in the meantime. In that case just the handler is called.
            if (self->StatusOfValueForKey("tracks", nullptr) == AVKeyValueStatusLoading)
                self->LoadOverNetwork(std::move(handler));
            else
                DispatchOnKitThread([handler] {
                    if (handler)
                        handler();
                });
        });
        return;
    }
    DispatchOnKitThread([self, handler = std::move(handler)] {
        self->LoadValuesNow();
        if (handler)
            handler();
    });
}

// Probes with the lock released and collects the results in locals, so getters on other threads
// don't wait for file reading. They are published together at the end.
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
        const int result = OpenContainer(ContainerSource{m_Path, Bytes()}, &context);
        // Only these errors, and media that is not local, fail the keys. Any other error from
        // opening leaves them loaded with no tracks, zero duration and playable false.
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
                // IDs count from 1 and follow the stream's place in the file, so skipped streams
                // leave gaps: video, subtitles and audio give IDs 1 and 3 with stream indexes 0
                // and 2.
                track.trackID = static_cast<int32_t>(i) + 1;
                track.streamIndex = static_cast<int32_t>(i);
                if (par->codec_type == AVMEDIA_TYPE_VIDEO)
                {
                    track.mediaType = AVMediaTypeVideo;
                    track.naturalSize = {static_cast<double>(par->width), static_cast<double>(par->height)};
                    // A track without a decoder or with an unusable size is still listed. It just
                    // doesn't help to make the asset playable.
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
                // An unknown start is taken as zero, while an unknown duration stays invalid and
                // is left for the reader to check.
                track.timeRange.start = CMTimeIsValid(start) ? start : kCMTimeZero;
                track.timeRange.duration = StreamTime(stream->duration, stream->time_base);
                playable = playable || track.decodable;
                tracks.push_back(track);
            }
            // The container counts in units of AV_TIME_BASE, a million to the second: 2,500,000 is
            // 2.5 s.
            duration = context->duration != AV_NOPTS_VALUE && context->duration >= 0
                           ? CMTimeMake(context->duration, AV_TIME_BASE)
                           : kCMTimeZero;
            // The tracks hold copies of what was read, so nothing refers to the container after
            // this.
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

// All three keys share one status. An unknown key is answered as failed without touching the
// asset's own state. outError is written only when the answer is a failure.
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

// Returns a copy, so the caller can walk it without the lock.
std::vector<AVAssetTrack> AVURLAsset::Tracks() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Tracks;
}

// Takes no lock itself, because Tracks does and the mutex can't be locked twice by one thread.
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
