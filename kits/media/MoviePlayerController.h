// MoviePlayerController: the full-screen movie player over the kit's player: a content URL, a view that shows
// the frames by the scaling mode over a coloured background view, automatic start once prepared, and the
// playback-finished notification. Main thread only.
//
// Control styles other than none draw no controls here; the style is kept for the caller to read back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kits/ios/NotificationCenter.h"
#include "kits/ios/View.h"
#include "kits/media/MediaError.h"

namespace mediakit
{
class AVPlayer;
class AVPlayerItem;
class AVURLAsset;

constexpr const char* MPMoviePlayerPlaybackDidFinishNotification = "MPMoviePlayerPlaybackDidFinishNotification";
constexpr const char* MPMoviePlayerDidExitFullscreenNotification = "MPMoviePlayerDidExitFullscreenNotification";
constexpr const char* MPMediaPlaybackIsPreparedToPlayDidChangeNotification =
    "MPMediaPlaybackIsPreparedToPlayDidChangeNotification";
// The finish notification's user info: the reason (a number) and, for an error, its description.
constexpr const char* MPMoviePlayerPlaybackDidFinishReasonUserInfoKey = "MPMoviePlayerPlaybackDidFinishReasonUserInfoKey";
constexpr const char* MPMoviePlayerPlaybackDidFinishErrorUserInfoKey = "error";

enum MPMovieFinishReason : int64_t
{
    MPMovieFinishReasonPlaybackEnded = 0,
    MPMovieFinishReasonPlaybackError = 1,
    MPMovieFinishReasonUserExited = 2,
};

enum MPMovieControlStyle : int64_t
{
    MPMovieControlStyleNone = 0,
    MPMovieControlStyleEmbedded = 1,
    MPMovieControlStyleFullscreen = 2,
};

enum MPMovieScalingMode : int64_t
{
    MPMovieScalingModeNone = 0,
    MPMovieScalingModeAspectFit = 1,
    MPMovieScalingModeAspectFill = 2,
    MPMovieScalingModeFill = 3,
};

enum MPMoviePlaybackState : int64_t
{
    MPMoviePlaybackStateStopped = 0,
    MPMoviePlaybackStatePlaying = 1,
    MPMoviePlaybackStatePaused = 2,
};

// Where a movie of the natural size goes inside bounds under the scaling mode (centred; an unknown size or mode
// fills the bounds).
ioskit::Rect MovieFrameInBounds(const ioskit::Rect& bounds, double naturalWidth, double naturalHeight, int64_t scalingMode);

class MPMoviePlayerController;

// The player's view: the background view filling it, and the movie's frame view over that, laid out by the
// scaling mode.
class MoviePlayerView : public ioskit::View
{
public:
    explicit MoviePlayerView(MPMoviePlayerController* controller);
    void LayoutSubviews() override;
    const std::shared_ptr<ioskit::View>& BackgroundView() const { return m_Background; }
    const std::shared_ptr<ioskit::View>& FrameView() const { return m_FrameView; }
    MPMoviePlayerController* Controller() const { return m_Controller; }
    // The controller is gone: the frame view shows nothing from then on.
    void Detach();

private:
    MPMoviePlayerController* m_Controller;  // borrowed; cleared by the controller's destructor
    std::shared_ptr<ioskit::View> m_Background;
    std::shared_ptr<ioskit::View> m_FrameView;
};

class MPMoviePlayerController
{
public:
    // Null (with the reason in outError) when no player can be made for the URL: it is no URL the kit opens, or a
    // local file that is missing or holds no playable movie. A network movie is read while it prepares; a failure
    // then ends it with the playback-finished notification (reason error).
    static std::unique_ptr<MPMoviePlayerController> InitWithContentURL(const std::string& url, MediaError* outError = nullptr);
    ~MPMoviePlayerController();
    MPMoviePlayerController(const MPMoviePlayerController&) = delete;
    MPMoviePlayerController& operator=(const MPMoviePlayerController&) = delete;

    const std::string& ContentURL() const { return m_URL; }
    const std::shared_ptr<MoviePlayerView>& GetView() const { return m_View; }
    ioskit::View* BackgroundView() const { return m_View->BackgroundView().get(); }

    int64_t ControlStyle() const { return m_ControlStyle; }
    void SetControlStyle(int64_t style) { m_ControlStyle = style; }
    int64_t ScalingMode() const { return m_ScalingMode; }
    void SetScalingMode(int64_t mode);
    bool ShouldAutoplay() const { return m_ShouldAutoplay; }
    void SetShouldAutoplay(bool autoplay) { m_ShouldAutoplay = autoplay; }

    // Makes the kit's player for the movie; once its item is ready the controller is prepared and, with
    // autoplay, plays. Harmless when already preparing.
    void PrepareToPlay();
    bool IsPreparedToPlay() const { return m_Prepared; }
    // Prepares first when needed; playback then starts once prepared.
    void Play();
    void Pause();
    // Pauses and goes back to the start; no notification.
    void Stop();
    MPMoviePlaybackState PlaybackState() const { return m_State; }
    double CurrentPlaybackTime() const;
    // Seconds; 0 until prepared.
    double Duration() const;
    double NaturalWidth() const { return m_NaturalWidth; }
    double NaturalHeight() const { return m_NaturalHeight; }

    // The frame on show now (null before the first).
    std::shared_ptr<ioskit::CVPixelBuffer> CopyDisplayedFrame() const;

private:
    MPMoviePlayerController() = default;
    void ItemStatusChanged();
    void ItemReachedEnd();
    void PostFinished(MPMovieFinishReason reason, const std::string& errorDescription);

    std::string m_URL;
    std::shared_ptr<AVURLAsset> m_Asset;
    std::shared_ptr<AVPlayerItem> m_Item;
    std::unique_ptr<AVPlayer> m_Player;
    std::shared_ptr<MoviePlayerView> m_View;
    int64_t m_ControlStyle = MPMovieControlStyleEmbedded;
    int64_t m_ScalingMode = MPMovieScalingModeAspectFit;
    bool m_ShouldAutoplay = true;
    bool m_Preparing = false;
    bool m_Prepared = false;
    bool m_PlayWhenPrepared = false;
    bool m_AutoplayPending = false;  // autoplay asked at prepare time and not undone by a pause or stop
    MPMoviePlaybackState m_State = MPMoviePlaybackStateStopped;
    double m_NaturalWidth = 0.0;
    double m_NaturalHeight = 0.0;
    uint64_t m_ItemStatusToken = 0;
    ioskit::ObserverHandle m_EndObserver;
    // Asynchronous completions reach the controller through this; one destroyed by then is not reached.
    std::shared_ptr<MPMoviePlayerController*> m_Self;
};
}
