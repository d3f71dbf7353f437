// MoviePlayerContext: a movie over the whole game view with the engine paused, the holder view that keeps the
// movie's touches from the game, and the process-wide current movie the app controller stops on resign-active.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/ColorRGBA.h"
#include "kits/ios/NotificationCenter.h"
#include "kits/ios/RunLoop.h"
#include "kits/ios/View.h"

namespace mediakit
{
class MPMoviePlayerController;
}

class MoviePlayerContext;

// Holds the player's view over the root view; a touch that ends on it finishes the current movie when asked.
class MovieHolderView : public ioskit::View
{
public:
    // Framed to the app controller's root view bounds; the player's view gets the same frame inside it.
    MovieHolderView(std::shared_ptr<ioskit::View> movieView, bool cancelOnTouch);

    const std::shared_ptr<ioskit::View>& movieView() const { return m_MovieView; }
    bool cancelOnTouch() const { return m_CancelOnTouch; }

    void TouchesBegan(const ioskit::TouchSet&, const ioskit::Event&) override {}
    void TouchesMoved(const ioskit::TouchSet&, const ioskit::Event&) override {}
    void TouchesEnded(const ioskit::TouchSet& touches, const ioskit::Event& event) override;
    void TouchesCancelled(const ioskit::TouchSet&, const ioskit::Event&) override {}

private:
    std::shared_ptr<ioskit::View> m_MovieView;
    bool m_CancelOnTouch = false;
};

class MoviePlayerContext
{
public:
    MoviePlayerContext();
    // Finishes when the holder view still exists, or when the context is current and its start has not come yet.
    ~MoviePlayerContext();
    MoviePlayerContext(const MoviePlayerContext&) = delete;
    MoviePlayerContext& operator=(const MoviePlayerContext&) = delete;

    // Becomes the current context and pauses the engine at once; the movie starts on the next run-loop turn.
    MoviePlayerContext* initAndPlay(const std::string& contentURL, const ColorRGBAf& backgroundColor,
                                    int64_t movieControlMode, int64_t scalingMode, bool cancelOnTouch);
    void actuallyStartTheMovie(const std::string& contentURL);
    // The playback-finished and exit-fullscreen notifications: finish, then the status bar as the Info.plist's
    // "UIStatusBarHidden" says.
    void moviePlayBackDidFinish(const ioskit::Notification& notification);
    void audioRouteChanged(const ioskit::Notification& notification);
    void moviePreloadDidFinish(const ioskit::Notification&) {}
    void stop() { finish(); }
    // Ends the movie: player paused, stopped and unobserved, holder removed, engine running, flag cleared.
    void finish();

    static bool isPlaying();
    static MoviePlayerContext* currentPlayingContext();

    mediakit::MPMoviePlayerController* moviePlayer() const { return m_MoviePlayer.get(); }
    MovieHolderView* movieHolderView() const { return m_MovieHolderView.get(); }
    int64_t movieControlMode() const { return m_MovieControlMode; }
    const ColorRGBAf& backgroundColor() const { return m_BackgroundColor; }
    int64_t scalingMode() const { return m_ScalingMode; }
    bool cancelOnTouch() const { return m_CancelOnTouch; }

private:
    void removePlayerObservers();
    void removeHolderView();

    std::unique_ptr<mediakit::MPMoviePlayerController> m_MoviePlayer;
    std::shared_ptr<MovieHolderView> m_MovieHolderView;
    int64_t m_MovieControlMode = 0;
    ColorRGBAf m_BackgroundColor;
    int64_t m_ScalingMode = 0;
    bool m_CancelOnTouch = false;

    ioskit::ObserverHandle m_FinishObserver;
    ioskit::ObserverHandle m_ExitFullscreenObserver;
    ioskit::ObserverHandle m_RouteObserver;
    ioskit::TimerHandle m_StartCall;
    // The deferred start reaches the context through this; one destroyed by then is not reached.
    std::shared_ptr<MoviePlayerContext*> m_Self;
};

// Sends stop to the current context, if any.
void StopCurrentMovie();
