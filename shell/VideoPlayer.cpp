// VideoPlayer: movies into views and textures over the media kit.
#include "shell/VideoPlayer.h"

#include "core/Log.h"
#include "kits/ios/RunLoop.h"
#include "kits/media/Asset.h"
#include "kits/media/AssetReader.h"
#include "kits/media/MediaError.h"
#include "kits/media/Player.h"
#include "kits/ios/PixelBuffer.h"

using namespace mediakit;

namespace
{
// Shared by all players. The route observer raises it, and curFrameTexture reads it to set a
// stopped player going again.
bool g_AudioRouteChanged = false;
}

VideoPlayerView::~VideoPlayerView()
{
    setPlayer(nullptr);
}

// Hands the overlay's drawing the frame the player currently displays. Without a player there is
// no image, and only the view's background and border are painted.
std::shared_ptr<ioskit::CVPixelBuffer> VideoPlayerView::ContentImage() const
{
    return m_Player != nullptr ? m_Player->CopyDisplayedFrame() : nullptr;
}

// m_Self is a shared cell holding this object's address. Pending blocks keep only a weak reference
// to it and so can tell whether the player still exists.
VideoPlayer::VideoPlayer()
    : _duration(kCMTimeZero), _curTime(kCMTimeZero), _curFrameTimestamp(kCMTimeZero), _lastFrameTimestamp(kCMTimeZero),
      m_Self(std::make_shared<VideoPlayer*>(this))
{
}

// The cell is emptied before the teardown, so a block that already holds it finds null and does
// not call into a half destroyed player.
VideoPlayer::~VideoPlayer()
{
    *m_Self = nullptr;
    unloadPlayer();
}

bool VideoPlayer::AudioRouteChanged()
{
    return g_AudioRouteChanged;
}

// Texture mode reads samples through an asset reader, and prepareReader accepts only file URLs.
// Asking here first avoids making a player for nothing.
bool VideoPlayer::CanPlayToTexture(const std::string& url)
{
    auto asset = AVURLAsset::URLAssetWithURL(url);
    return asset != nullptr && asset->IsFileURL();
}

// False means only that no asset could be made from the URL. True means loading has begun; later
// failures are reported from prepareAsset or the status observer.
bool VideoPlayer::loadVideo(const std::string& url)
{
    std::shared_ptr<AVURLAsset> asset = AVURLAsset::URLAssetWithURL(url);
    if (asset == nullptr)
        return false;
    const std::vector<std::string> keys = {"tracks", "playable"};
    std::weak_ptr<VideoPlayer*> self = m_Self;
    // The frames wait for the keys on virtual time, so the movie starts at the same frame on any machine.
    ioskit::RunLoop::Main().BeginBackgroundWork();
    asset->LoadValuesAsynchronouslyForKeys(keys, [self, asset, keys] {
        // The completion moves to the main run loop before touching the player. The weak reference
        // is checked there, so a player destroyed in the meantime is skipped.
        ioskit::RunLoop::Main().DispatchAsync([self, asset, keys] {
            if (auto player = self.lock(); player && *player)
                (*player)->prepareAsset(asset, keys);
        });
        // Ends the background work only after the block is queued, so the main loop already has
        // the preparation waiting when it is released.
        ioskit::RunLoop::Main().EndBackgroundWork();
    });
    return true;
}

// Turns a loaded asset into the current item. On any failure it reports and returns before
// changing the item, so a previous movie stays in place.
void VideoPlayer::prepareAsset(const std::shared_ptr<AVURLAsset>& asset, const std::vector<std::string>& keys)
{
    for (const std::string& key : keys)
    {
        MediaError error;
        if (asset->StatusOfValueForKey(key, &error) == AVKeyValueStatusFailed)
        {
            reportError(error, "prepareAsset");
            return;
        }
    }
    if (!asset->Playable())
    {
        reportErrorWithString("Item cannot be played", "prepareAsset");
        return;
    }
    // The observers of the old item go first, because their tokens are overwritten below and could
    // not be removed afterwards.
    if (_playerItem)
    {
        _playerItem->RemoveStatusObserver(m_ItemStatusToken);
        ioskit::NotificationCenter::Default().RemoveObserver(m_EndObserver);
        _playerItem.reset();
    }
    _playerItem = AVPlayerItem::PlayerItemWithAsset(asset);
    observeItemStatus();
    // The item is passed as the notification's sender, so another player's movie reaching its end
    // does not call this one.
    const AVPlayerItem* item = _playerItem.get();
    m_EndObserver = ioskit::NotificationCenter::Default().AddObserver(
        AVPlayerItemDidPlayToEndTimeNotification, item, [this](const ioskit::Notification&) { playerItemDidReachEnd(); });

    // The player is made on the first load and reused later, so its item and route observers are
    // registered once.
    if (!_player)
    {
        _player = AVPlayer::PlayerWithPlayerItem(_playerItem);
        observeCurrentItem();
        _player->SetAllowsExternalPlayback(false);
        m_RouteObserver = ioskit::NotificationCenter::Default().AddObserver(
            AVAudioSessionRouteChangeNotification, nullptr, [](const ioskit::Notification&) { g_AudioRouteChanged = true; });
    }
    // A new player already holds the item and is only moved to the start. A reused one still holds
    // the former item and gets it replaced.
    if (_player->CurrentItem() == _playerItem)
        _player->SeekToTime(kCMTimeZero);
    else
        _player->ReplaceCurrentItemWithPlayerItem(_playerItem);
}

// Supplies the asset half of readiness. Size and duration are stored before the delegate can hear
// of it, so onPlayerReady may use them. Without a video track the size keeps its earlier value.
void VideoPlayer::observeItemStatus()
{
    m_ItemStatusToken = _playerItem->ObserveStatus([this] {
        const AVPlayerItemStatus status = _playerItem->Status();
        if (status == AVPlayerItemStatusFailed)
            reportError(_playerItem->Error(), "prepareAsset");
        else if (status == AVPlayerItemStatusReadyToPlay)
        {
            const auto video = _playerItem->Asset()->TracksWithMediaType(AVMediaTypeVideo);
            if (!video.empty())
                _videoSize = {video[0].naturalSize.width, video[0].naturalSize.height};
            _duration = _playerItem->Duration();
            _assetReady = true;
            becomeReadyIf(_itemReady);
        }
    });
}

// The item's status and the player's current item can arrive in either order. Each side sets its
// own flag and passes the other's, so the first arrival returns here and the second notifies.
// Later changes notify again, so delegates must accept repeated calls.
void VideoPlayer::becomeReadyIf(bool otherHalfReady)
{
    if (!otherHalfReady)
        return;
    _playerReady = true;
    if (_delegate)
        _delegate->onPlayerReady();
}

void VideoPlayer::observeCurrentItem()
{
    m_CurrentItemToken = _player->ObserveCurrentItem([this] {
        if (_player == nullptr || _player->CurrentItem() == nullptr)
            return;
        _itemReady = true;
        becomeReadyIf(_assetReady);
    });
}

void VideoPlayer::playerItemDidReachEnd()
{
    if (_delegate)
        _delegate->onPlayerDidFinishPlayingVideo();
}

bool VideoPlayer::playToView(const std::shared_ptr<VideoPlayerView>& view)
{
    return _play(view);
}

bool VideoPlayer::playToTexture()
{
    return _play(nullptr);
}

// A null view selects texture mode, which sets up the reader. Before the player is ready nothing
// is changed and the result is false.
bool VideoPlayer::_play(const std::shared_ptr<VideoPlayerView>& view)
{
    if (!_playerReady)
        return false;
    if (view)
    {
        view->setPlayer(_player.get());
        // Lets cleanupPlayer detach the view later without keeping it alive.
        m_View = view;
    }
    else
        prepareReader();
    _lastFrameTimestamp = _curFrameTimestamp = kCMTimeZero;
    _player->Play();
    return true;
}

bool VideoPlayer::isPlaying() const
{
    return _playerReady && _player && _player->Rate() != 0.0f;
}

void VideoPlayer::pause()
{
    if (_playerReady && _player->Rate() != 0.0f)
        _player->Pause();
}

void VideoPlayer::resume()
{
    if (_playerReady && _player->Rate() == 0.0f)
        _player->Play();
}

void VideoPlayer::rewind()
{
    seekToTimestamp(kCMTimeZero);
}

void VideoPlayer::seekTo(float seconds)
{
    // With a timescale of 1, the target is held in whole seconds.
    seekToTimestamp(CMTimeMakeWithSeconds(seconds, 1));
}

void VideoPlayer::seekToTimestamp(CMTime time)
{
    if (_player)
        _player->SeekToTime(time);
    _lastFrameTimestamp = _curFrameTimestamp = time;
}

// Builds a new reader over the whole movie, from zero to the stored duration, so that must be
// known first. Readers do not rewind, hence the old one is dropped. Problems are reported and not
// returned.
void VideoPlayer::prepareReader()
{
    if (!_playerReady)
        return;
    cleanupAssetReader();
    const std::shared_ptr<AVURLAsset>& asset = _playerItem->Asset();
    if (!asset->IsFileURL())
    {
        reportErrorWithString("non-file url. no video to texture.", "prepareReader");
        return;
    }
    MediaError error;
    _reader = AVAssetReader::AssetReaderWithAsset(asset, &error);
    if (_reader == nullptr)
    {
        reportError(error, "prepareReader");
        return;
    }
    _reader->SetTimeRange(CMTimeRange{kCMTimeZero, _duration});
    const auto video = asset->TracksWithMediaType(AVMediaTypeVideo);
    AVAssetTrack track;
    if (!video.empty())
        track = video[0];
    _videoOut = AVAssetReaderTrackOutput::AssetReaderTrackOutputWithTrack(track, {ioskit::kCVPixelFormatType_32BGRA});
    // Without copying, a sample may share the reader's memory, so its pixels must be treated as
    // read only.
    _videoOut->SetAlwaysCopiesSampleData(false);
    if (_reader->CanAddOutput(*_videoOut))
    {
        _reader->AddOutput(_videoOut);
        if (_reader->StartReading())
        {
            cleanupCVTextureCache();
            CMVideoSampling_Initialize(&_videoSampling);
        }
        else
            reportError(_reader->Error(), "prepareReader");
    }
    else
        reportErrorWithString("canAddOutput returned false", "prepareReader");
}

// The player's clock decides which frame is due and the reader supplies the pixels. Samples are
// pulled until one is later than the clock, and that one becomes the texture. With frames a
// thirtieth apart, frame 2 read last and the clock at 3, frames 3 and 4 are read and 4 is shown.
// At 3.5 nothing is read and the same texture is returned.
uintptr_t VideoPlayer::curFrameTexture()
{
    if (!_reader)
        return 0;
    const uintptr_t current = CMVideoSampling_LastSampledTexture(&_videoSampling);
    const CMTime now = _player ? _player->CurrentTime() : kCMTimeZero;
    if (g_AudioRouteChanged && _player && _player->Rate() == 0.0f)
        _player->SetRate(1.0f);
    // Several calls within one clock tick, or calls after the reader has stopped, do no new work.
    if (CMTimeCompare(now, _curTime) == 0 || _reader->Status() != AVAssetReaderStatusReading)
        return current;
    _curTime = now;
    while (_reader->Status() == AVAssetReaderStatusReading && CMTimeCompare(_curFrameTimestamp, _curTime) <= 0)
    {
        // The previous sample is released before the next is requested, so skipped frames do not
        // pile up.
        _cmSampleBuffer.reset();
        _cmSampleBuffer = _videoOut->CopyNextSampleBuffer();
        // No sample means the reader has run out or failed. The texture resources are released,
        // and 0 tells the caller to draw nothing.
        if (_cmSampleBuffer == nullptr)
        {
            cleanupCVTextureCache();
            return 0;
        }
        ++m_SamplesRead;
        _curFrameTimestamp = CMSampleBufferGetPresentationTimeStamp(_cmSampleBuffer);
    }
    // Only a newer timestamp than the last one uploaded leads to another upload.
    if (CMTimeCompare(_lastFrameTimestamp, _curFrameTimestamp) >= 0)
        return current;
    _lastFrameTimestamp = _curFrameTimestamp;
    int32_t width = 0, height = 0;
    const uintptr_t texture =
        CMVideoSampling_SampleBuffer(&_videoSampling, CMSampleBufferGetImageBuffer(_cmSampleBuffer), &width, &height);
    _videoSize = {static_cast<double>(width), static_cast<double>(height)};
    return texture;
}

// Sets one volume, effective from time zero, for each audio track. A movie without audio gets an
// empty mix and still returns true.
bool VideoPlayer::setAudioVolume(float volume)
{
    if (!_playerReady)
        return false;
    AVAudioMix mix;
    for (const AVAssetTrack& track : _playerItem->Asset()->TracksWithMediaType(AVMediaTypeAudio))
        mix.inputParameters.push_back({track.trackID, volume, kCMTimeZero});
    _playerItem->SetAudioMix(mix);
    return true;
}

float VideoPlayer::durationSeconds() const
{
    return CMTimeIsValid(_duration) ? static_cast<float>(CMTimeGetSeconds(_duration)) : 0.0f;
}

// Texture resources and the reader go before the player and its item. Resetting the three
// readiness flags means the next load has to earn both halves again.
void VideoPlayer::unloadPlayer()
{
    cleanupCVTextureCache();
    cleanupAssetReader();
    cleanupPlayer();
    _videoSize = {};
    _duration = _curTime = _curFrameTimestamp = _lastFrameTimestamp = kCMTimeZero;
    _playerReady = _assetReady = _itemReady = false;
}

void VideoPlayer::cleanupCVTextureCache()
{
    _cmSampleBuffer.reset();
    CMVideoSampling_Uninitialize(&_videoSampling);
}

void VideoPlayer::cleanupAssetReader()
{
    if (_reader)
        _reader->CancelReading();
    _reader.reset();
    _videoOut.reset();
}

// The callbacks hold this object's raw address, so each observer is removed before the player or
// item it watches is released.
void VideoPlayer::cleanupPlayer()
{
    if (_player)
    {
        ioskit::NotificationCenter::Default().RemoveObserver(m_RouteObserver);
        m_RouteObserver = {};
        // The status observer is taken off the item while the player can still name it.
        if (_player->CurrentItem())
            _player->CurrentItem()->RemoveStatusObserver(m_ItemStatusToken);
        _player->RemoveCurrentItemObserver(m_CurrentItemToken);
        _player->Pause();
        // A view still showing this player lets go of it first.
        if (auto view = m_View.lock(); view && view->player() == _player.get())
            view->setPlayer(nullptr);
        _player.reset();
    }
    if (_playerItem)
    {
        ioskit::NotificationCenter::Default().RemoveObserver(m_EndObserver);
        m_EndObserver = {};
        _playerItem->RemoveStatusObserver(m_ItemStatusToken);
        _playerItem.reset();
    }
}

void VideoPlayer::reportError(const MediaError& error, const char* category)
{
    ConsolePrintf("[%s]Error: %s\n", category, error.localizedDescription.c_str());
    if (!error.localizedFailureReason.empty())
        ConsolePrintf("%s\n", error.localizedFailureReason.c_str());
}

void VideoPlayer::reportErrorWithString(const char* text, const char* category)
{
    ConsolePrintf("[%s]Error: %s\n", category, text);
}
