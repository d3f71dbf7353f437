// Player: player items of URL assets and a player whose time runs on the main run loop's clock (real or virtual),
// with seeking, rate, the did-play-to-end and audio-route-change notifications, and audio mixes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "kits/ios/RunLoop.h"
#include "kits/media/Asset.h"
#include "kits/media/CMTime.h"

namespace ioskit
{
class CVPixelBuffer;
}

namespace mediakit
{
class AVAssetReader;
class AVAssetReaderTrackOutput;
struct CMSampleBuffer;

constexpr const char* AVPlayerItemDidPlayToEndTimeNotification = "AVPlayerItemDidPlayToEndTimeNotification";
constexpr const char* AVAudioSessionRouteChangeNotification = "AVAudioSessionRouteChangeNotification";

enum AVPlayerItemStatus
{
    AVPlayerItemStatusUnknown,
    AVPlayerItemStatusReadyToPlay,
    AVPlayerItemStatusFailed,
};

struct AVAudioMixInputParameters
{
    int32_t trackID = 0;
    float volume = 1.0f;
    CMTime atTime = kCMTimeZero;
};
struct AVAudioMix
{
    std::vector<AVAudioMixInputParameters> inputParameters;
};

// Observation handles: 0 is never handed out.
using ObservationToken = uint64_t;

class AVPlayerItem
{
public:
    // Main thread. The status turns ready (or failed) on the next run-loop turn.
    static std::shared_ptr<AVPlayerItem> PlayerItemWithAsset(const std::shared_ptr<AVURLAsset>& asset);
    ~AVPlayerItem();

    const std::shared_ptr<AVURLAsset>& Asset() const { return m_Asset; }
    AVPlayerItemStatus Status() const { return m_Status; }
    MediaError Error() const { return m_Error; }
    // Invalid until ready.
    CMTime Duration() const { return m_Status == AVPlayerItemStatusReadyToPlay ? m_Asset->Duration() : kCMTimeInvalid; }
    const AVAudioMix& AudioMix() const { return m_AudioMix; }
    void SetAudioMix(const AVAudioMix& mix) { m_AudioMix = mix; }
    // The volume the mix gives a track (1 without a parameter for it).
    float VolumeOfTrack(int32_t trackID) const;

    // "status", with the initial value given at once.
    ObservationToken ObserveStatus(std::function<void()> observer);
    void RemoveStatusObserver(ObservationToken token);

private:
    friend class AVPlayer;  // its status observer is added without the initial call
    AVPlayerItem() = default;
    void SetStatus(AVPlayerItemStatus status);

    std::shared_ptr<AVURLAsset> m_Asset;
    AVPlayerItemStatus m_Status = AVPlayerItemStatusUnknown;
    MediaError m_Error;
    AVAudioMix m_AudioMix;
    std::vector<std::pair<ObservationToken, std::function<void()>>> m_StatusObservers;
    ioskit::TimerHandle m_ReadyCall;
};

class AVPlayer
{
public:
    // Main thread throughout.
    static std::unique_ptr<AVPlayer> PlayerWithPlayerItem(const std::shared_ptr<AVPlayerItem>& item);
    ~AVPlayer();
    AVPlayer(const AVPlayer&) = delete;
    AVPlayer& operator=(const AVPlayer&) = delete;

    const std::shared_ptr<AVPlayerItem>& CurrentItem() const { return m_Item; }
    void ReplaceCurrentItemWithPlayerItem(const std::shared_ptr<AVPlayerItem>& item);
    // "currentItem", with the initial value given at once.
    ObservationToken ObserveCurrentItem(std::function<void()> observer);
    void RemoveCurrentItemObserver(ObservationToken token);

    float Rate() const { return m_Rate; }
    void SetRate(float rate);
    void Play() { SetRate(1.0f); }
    void Pause() { SetRate(0.0f); }
    // The item's time: advances with the run loop's clock at the rate, and stops at the item's end.
    CMTime CurrentTime() const;
    void SeekToTime(CMTime time);

    // The frame on show at the current time (the last sample at or before it), decoded from the item's file;
    // null before the first frame and for items without a local video track.
    std::shared_ptr<ioskit::CVPixelBuffer> CopyDisplayedFrame();

    // The item's audio, mixed at its audio mix, goes to the kit's AudioOutput up to the current time at the end of
    // every run-loop turn; this renders it now (what the turn's end does).
    void RenderAudio();

    bool AllowsExternalPlayback() const { return m_AllowsExternalPlayback; }
    void SetAllowsExternalPlayback(bool allows) { m_AllowsExternalPlayback = allows; }

private:
    AVPlayer() = default;
    double TimeSeconds() const;
    void Rebase();
    void ScheduleEnd();
    void ReachEnd();
    void NotifyCurrentItem();

    std::shared_ptr<AVPlayerItem> m_Item;
    ObservationToken m_ItemStatusToken = 0;
    float m_Rate = 0.0f;
    double m_BaseSeconds = 0.0;  // item time at m_BaseClock
    double m_BaseClock = 0.0;    // run-loop time the base was taken
    bool m_AtEnd = false;
    bool m_AllowsExternalPlayback = true;
    ioskit::TimerHandle m_EndTimer;
    std::vector<std::pair<ObservationToken, std::function<void()>>> m_ItemObservers;

    // The displayed-frame reader, restarted for a new item or a time before the frame on show.
    const AVPlayerItem* m_FrameItem = nullptr;
    std::unique_ptr<AVAssetReader> m_FrameReader;
    std::shared_ptr<AVAssetReaderTrackOutput> m_FrameOutput;
    std::shared_ptr<CMSampleBuffer> m_ShownSample;
    std::shared_ptr<CMSampleBuffer> m_NextSample;

    // The audio: one reader per audio track, restarted for a new item or a seek.
    struct AudioFeed;
    void RestartAudio(int64_t frame);
    ioskit::TimerHandle m_AudioObserver;
    std::shared_ptr<AVPlayer*> m_Alive;
    const AVPlayerItem* m_AudioItem = nullptr;
    std::vector<std::unique_ptr<AudioFeed>> m_AudioFeeds;
    int64_t m_AudioFrame = 0;          // the next output frame to render
    int64_t m_AudioRestartFrame = -1;  // where the readers start again, or -1
};

ObservationToken NextObservationToken();
}
