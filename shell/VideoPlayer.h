// VideoPlayer: plays a movie file or URL into a view or into a texture whose frames follow the player's clock,
// and tells its delegate when the item is ready and when it ends. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kits/ios/NotificationCenter.h"
#include "kits/ios/View.h"
#include "kits/media/CMTime.h"
#include "shell/CMVideoSampling.h"

namespace mediakit
{
class AVURLAsset;
class AVPlayerItem;
class AVPlayer;
class AVAssetReader;
class AVAssetReaderTrackOutput;
struct CMSampleBuffer;
struct MediaError;
}

class VideoPlayerDelegate
{
public:
    virtual ~VideoPlayerDelegate() = default;
    virtual void onPlayerReady() = 0;
    virtual void onPlayerDidFinishPlayingVideo() = 0;
};

// A view whose layer shows a player's video.
class VideoPlayerView : public ioskit::View
{
public:
    explicit VideoPlayerView(const ioskit::Rect& frame = {}) : ioskit::View(frame) {}
    ~VideoPlayerView() override;
    mediakit::AVPlayer* player() const { return m_Player; }
    void setPlayer(mediakit::AVPlayer* player) { m_Player = player; }
    // The player's frame on show.
    std::shared_ptr<ioskit::CVPixelBuffer> ContentImage() const override;

private:
    mediakit::AVPlayer* m_Player = nullptr;  // the layer's player; the VideoPlayer that set it clears it first
};

struct CGSize
{
    double width = 0.0;
    double height = 0.0;
};

class VideoPlayer
{
public:
    VideoPlayer();
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    static bool CanPlayToTexture(const std::string& url);

    bool loadVideo(const std::string& url);
    bool playToView(const std::shared_ptr<VideoPlayerView>& view);
    bool playToTexture();
    bool isPlaying() const;
    void pause();
    void resume();
    void rewind();
    void seekTo(float seconds);
    void seekToTimestamp(mediakit::CMTime time);
    // The native texture of the frame due now, or 0.
    uintptr_t curFrameTexture();
    bool setAudioVolume(float volume);
    bool readyToPlay() const { return _playerReady; }
    CGSize videoSize() const { return _videoSize; }
    mediakit::CMTime duration() const { return _duration; }
    float durationSeconds() const;
    void unloadPlayer();

    VideoPlayerDelegate* delegate() const { return _delegate; }
    void setDelegate(VideoPlayerDelegate* delegate) { _delegate = delegate; }

    // Prints "[category]Error: description" and the failure reason, when there is one, on its own line.
    static void reportError(const mediakit::MediaError& error, const char* category);
    static void reportErrorWithString(const char* text, const char* category);

    // The route-changed flag of the process: set by any audio route change, never cleared.
    static bool AudioRouteChanged();

    // What the player holds, for the shell's tests.
    mediakit::AVPlayer* player() const { return _player.get(); }
    mediakit::AVPlayerItem* playerItem() const { return _playerItem.get(); }
    mediakit::CMTime curFrameTimestamp() const { return _curFrameTimestamp; }
    mediakit::CMTime lastFrameTimestamp() const { return _lastFrameTimestamp; }
    uint64_t samplesRead() const { return m_SamplesRead; }

private:
    bool _play(const std::shared_ptr<VideoPlayerView>& view);
    void prepareAsset(const std::shared_ptr<mediakit::AVURLAsset>& asset, const std::vector<std::string>& keys);
    void prepareReader();
    void cleanupCVTextureCache();
    void cleanupAssetReader();
    void cleanupPlayer();
    void observeItemStatus();
    void observeCurrentItem();
    // Both the item and the player are ready once the second of the two says so.
    void becomeReadyIf(bool otherHalfReady);
    void playerItemDidReachEnd();

    VideoPlayerDelegate* _delegate = nullptr;
    std::shared_ptr<mediakit::AVPlayerItem> _playerItem;
    std::unique_ptr<mediakit::AVPlayer> _player;
    std::unique_ptr<mediakit::AVAssetReader> _reader;
    std::shared_ptr<mediakit::AVAssetReaderTrackOutput> _videoOut;
    std::shared_ptr<mediakit::CMSampleBuffer> _cmSampleBuffer;
    CMVideoSampling _videoSampling{};
    mediakit::CMTime _duration;
    mediakit::CMTime _curTime;
    mediakit::CMTime _curFrameTimestamp;
    mediakit::CMTime _lastFrameTimestamp;
    CGSize _videoSize;
    bool _playerReady = false;
    bool _assetReady = false;
    bool _itemReady = false;

    uint64_t m_ItemStatusToken = 0;
    uint64_t m_CurrentItemToken = 0;
    ioskit::ObserverHandle m_EndObserver;
    ioskit::ObserverHandle m_RouteObserver;
    std::weak_ptr<VideoPlayerView> m_View;
    // Key-loading completions posted to the main queue look the player up through this: a player gone by then is
    // not reached.
    std::shared_ptr<VideoPlayer*> m_Self;
    uint64_t m_SamplesRead = 0;
};
