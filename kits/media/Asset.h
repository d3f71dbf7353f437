// Asset: a movie file opened through the container library: its tracks, duration and whether it plays, with the
// keys "tracks" and "playable" loaded asynchronously on the kit's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kits/media/CMTime.h"
#include "kits/media/MediaError.h"

namespace mediakit
{
constexpr const char* AVMediaTypeVideo = "vide";
constexpr const char* AVMediaTypeAudio = "soun";

// Sides above this are refused before any frame buffer is made.
constexpr int32_t kMaxFrameSide = 8192;

struct CGSize
{
    double width = 0.0;
    double height = 0.0;
};

struct AVAssetTrack
{
    int32_t trackID = 0;  // 1-based, the stream's index plus one
    std::string mediaType;
    CGSize naturalSize;   // video only
    CMTimeRange timeRange;
    bool decodable = false;
    int32_t streamIndex = 0;
};

enum AVKeyValueStatus
{
    AVKeyValueStatusUnknown,
    AVKeyValueStatusLoading,
    AVKeyValueStatusLoaded,
    AVKeyValueStatusFailed,
};

class AVURLAsset : public std::enable_shared_from_this<AVURLAsset>
{
public:
    // None when the text is no URL the kit can open (a file URL, a plain path, or http/https).
    static std::shared_ptr<AVURLAsset> URLAssetWithURL(const std::string& url);

    // An asset over bytes in memory (no URL of its own): read like a file.
    static std::shared_ptr<AVURLAsset> AssetWithBytes(std::shared_ptr<const std::vector<uint8_t>> bytes);

    const std::string& URL() const { return m_URL; }
    bool IsFileURL() const { return m_IsFile; }
    // The file system path of a file URL (percent-decoded), empty otherwise.
    const std::string& Path() const { return m_Path; }
    // A file or bytes in memory: what readers can read.
    bool IsLocal() const;
    std::shared_ptr<const std::vector<uint8_t>> Bytes() const;

    // Largest network movie the kit reads into memory.
    static constexpr size_t kMaxNetworkBytes = size_t(512) << 20;

    // Any thread. Loads the keys on the kit's thread, then calls the handler there. An http or https movie is
    // first read whole through the host's URL loading (on the main run loop) into bytes in memory.
    void LoadValuesAsynchronouslyForKeys(const std::vector<std::string>& keys, std::function<void()> handler);
    // Loads on the calling thread (what the kit's thread runs).
    void LoadValuesNow();
    AVKeyValueStatus StatusOfValueForKey(const std::string& key, MediaError* outError) const;

    // Valid once loaded.
    bool Playable() const;
    std::vector<AVAssetTrack> Tracks() const;
    std::vector<AVAssetTrack> TracksWithMediaType(const std::string& mediaType) const;
    CMTime Duration() const;

private:
    friend class NetworkMovieLoader;
    // Main thread: the network read, then the probe on the kit's thread.
    void LoadOverNetwork(std::function<void()> handler);
    void FailLoading(const MediaError& error);

    std::string m_URL;
    std::string m_Path;
    bool m_IsFile = false;
    std::shared_ptr<const std::vector<uint8_t>> m_Bytes;

    mutable std::mutex m_Mutex;
    AVKeyValueStatus m_Status = AVKeyValueStatusUnknown;
    MediaError m_Error;
    bool m_Playable = false;
    std::vector<AVAssetTrack> m_Tracks;
    CMTime m_Duration = kCMTimeInvalid;
};

// Runs a call on the kit's own thread (one for the process, started on first use).
void DispatchOnKitThread(std::function<void()> call);
}
