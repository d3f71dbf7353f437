// MoviePlayerContext: the movie's start on the next turn, its end by notification, touch or stop.
#include "shell/MoviePlayerContext.h"

#include "core/Log.h"
#include "kits/ios/Application.h"
#include "kits/ios/Bundle.h"
#include "kits/media/MoviePlayerController.h"
#include "kits/media/Player.h"
#include "shell/EngineCalls.h"
#include "shell/ShellMain.h"

namespace
{
// Plays one movie over the root view while the engine is paused. A request makes its context
// current and pauses at once, then a zero-delay timer creates the player, its observers and the
// holder view. A playback notification, a touch on the holder, a stop or a failed start leads to
// finish, which takes the movie down and sets the engine running again. Contexts share the two
// variables here, and deferred callbacks reach a context through a weak handle to m_Self, so they
// do nothing once it is destroyed.
bool s_IsPlaying = false;
MoviePlayerContext* s_CurrentContext = nullptr;

void SetEnginePaused(bool paused)
{
    SetEnginePausedForService(paused, "MoviePlayerContext");
}
}

// The holder -------------------------------------------------------------------------------------------------

MovieHolderView::MovieHolderView(std::shared_ptr<ioskit::View> movieView, bool cancelOnTouch)
    : m_MovieView(std::move(movieView)), m_CancelOnTouch(cancelOnTouch)
{
    const std::shared_ptr<ioskit::View> root = GetShellRootView();
    const ioskit::Rect frame = root != nullptr ? root->Bounds() : ioskit::Rect{};
    SetFrame(frame);
    if (m_MovieView != nullptr)
    {
        m_MovieView->SetFrame(frame);
        AddSubview(m_MovieView);
    }
    SetBackgroundColor({});
}

void MovieHolderView::TouchesEnded(const ioskit::TouchSet&, const ioskit::Event&)
{
    // The touch ends whichever context is current, not necessarily the one that made this holder;
    // with none current it does nothing.
    if (MoviePlayerContext* context = MoviePlayerContext::currentPlayingContext(); context != nullptr && m_CancelOnTouch)
        context->finish();
}

// The context ------------------------------------------------------------------------------------------------

MoviePlayerContext::MoviePlayerContext() : m_Self(std::make_shared<MoviePlayerContext*>(this)) {}

// *m_Self is nulled first, so a callback that still locks the handle finds null instead of a dying
// object. The last check leaves an idle context out of finish, which would otherwise resume the
// engine during another context's movie.
MoviePlayerContext::~MoviePlayerContext()
{
    *m_Self = nullptr;
    if (m_StartCall.id != 0)
        ioskit::RunLoop::Main().InvalidateTimer(m_StartCall);
    // A context still current whose start had not come yet finishes too: nothing else would set the engine running.
    if (m_MovieHolderView != nullptr || s_CurrentContext == this)
        finish();
}

MoviePlayerContext* MoviePlayerContext::initAndPlay(const std::string& contentURL, const ColorRGBAf& backgroundColor,
                                                    int64_t movieControlMode, int64_t scalingMode, bool cancelOnTouch)
{
    // Set before the player exists, so isPlaying and currentPlayingContext already report the
    // request while the start is pending.
    s_IsPlaying = true;
    s_CurrentContext = this;
    SetEnginePaused(true);
    // A movie of an earlier request on show takes its views and observers along, so no holder is left over the
    // game with a player gone.
    if (m_MoviePlayer != nullptr)
        removePlayerObservers();
    if (m_MovieHolderView != nullptr)
        removeHolderView();
    // The player goes only after its observers, which were registered with its address.
    m_MoviePlayer.reset();
    m_BackgroundColor = backgroundColor;
    m_MovieControlMode = movieControlMode;
    m_ScalingMode = scalingMode;
    m_CancelOnTouch = cancelOnTouch;
    std::weak_ptr<MoviePlayerContext*> self = m_Self;
    // A pending start of an earlier request on this context is dropped, so two quick requests give
    // one movie: the one asked for last.
    if (m_StartCall.id != 0)
        ioskit::RunLoop::Main().InvalidateTimer(m_StartCall);
    // contentURL is captured by copy, since the caller's string may be gone when the timer fires.
    m_StartCall = ioskit::RunLoop::Main().PerformAfterDelay(0.0, [self, contentURL] {
        if (auto context = self.lock(); context && *context)
        {
            (*context)->m_StartCall = {};
            (*context)->actuallyStartTheMovie(contentURL);
        }
    });
    return this;
}

void MoviePlayerContext::actuallyStartTheMovie(const std::string& contentURL)
{
    mediakit::MediaError error;
    m_MoviePlayer = mediakit::MPMoviePlayerController::InitWithContentURL(contentURL, &error);
    if (m_MoviePlayer == nullptr)
    {
        // Nothing would ever end a movie that has no player: it ends now, so the engine does not stay paused.
        ConsolePrintf("[actuallyStartTheMovie]Error: the movie \"%s\" cannot be played: %s\n", contentURL.c_str(),
                      error.localizedFailureReason.empty() ? error.localizedDescription.c_str()
                                                           : error.localizedFailureReason.c_str());
        finish();
        return;
    }
    m_MoviePlayer->BackgroundView()->SetBackgroundColor(
        {m_BackgroundColor.r, m_BackgroundColor.g, m_BackgroundColor.b, m_BackgroundColor.a});
    m_MoviePlayer->PrepareToPlay();
    m_MoviePlayer->SetControlStyle(m_MovieControlMode);
    m_MoviePlayer->SetScalingMode(m_ScalingMode);

    std::weak_ptr<MoviePlayerContext*> self = m_Self;
    auto onFinished = [self](const ioskit::Notification& notification) {
        if (auto context = self.lock(); context && *context)
            (*context)->moviePlayBackDidFinish(notification);
    };
    // Both notifications are tied to this player and run the same handler; whichever comes first
    // finishes the movie and removes both observers.
    ioskit::NotificationCenter& center = ioskit::NotificationCenter::Default();
    m_FinishObserver = center.AddObserver(mediakit::MPMoviePlayerPlaybackDidFinishNotification, m_MoviePlayer.get(), onFinished);
    m_ExitFullscreenObserver =
        center.AddObserver(mediakit::MPMoviePlayerDidExitFullscreenNotification, m_MoviePlayer.get(), onFinished);
    // The same ios60 condition guards the removal in removePlayerObservers, so the two must change
    // together; without the flag m_RouteObserver stays empty.
    if (GetOSVersionFlags().ios60)
        m_RouteObserver = center.AddObserver(mediakit::AVAudioSessionRouteChangeNotification, nullptr,
                                             [self](const ioskit::Notification& notification) {
                                                 if (auto context = self.lock(); context && *context)
                                                     (*context)->audioRouteChanged(notification);
                                             });

    m_MovieHolderView = std::make_shared<MovieHolderView>(m_MoviePlayer->GetView(), m_CancelOnTouch);
    if (const std::shared_ptr<ioskit::View> root = GetShellRootView())
        root->AddSubview(m_MovieHolderView);
    ConsolePrintf("MoviePlayerContext: movie \"%s\" started at host clock %.6f s\n", contentURL.c_str(),
                  ioskit::RunLoop::Main().Now());
}

void MoviePlayerContext::moviePlayBackDidFinish(const ioskit::Notification& notification)
{
    if (const ioskit::Value* error = notification.userInfo.Find(mediakit::MPMoviePlayerPlaybackDidFinishErrorUserInfoKey))
        ConsolePrintf("[moviePlayBackDidFinish]Error: the movie \"%s\" cannot be played: %s\n",
                      m_MoviePlayer != nullptr ? m_MoviePlayer->ContentURL().c_str() : "", error->StringValue().c_str());
    finish();
    // A missing key gives null, which counts as not hidden.
    const ioskit::Value* hidden = ioskit::Bundle::Main().ObjectForInfoDictionaryKey("UIStatusBarHidden");
    if (ioskit::Application* application = ioskit::Application::Shared())
        application->SetStatusBarHidden(hidden != nullptr && hidden->BoolValue());
}

void MoviePlayerContext::audioRouteChanged(const ioskit::Notification&)
{
    if (m_MoviePlayer != nullptr)
        m_MoviePlayer->Play();
}

// Tolerates partial state: after a failed player creation both pointers are null, so only the
// current context, the pause and the flag are reset. The player object is kept, so moviePlayer()
// still returns it until the next initAndPlay or destruction. On a repeated call the holder is
// already gone, so the end is not logged again.
void MoviePlayerContext::finish()
{
    s_CurrentContext = nullptr;
    if (m_MoviePlayer != nullptr)
    {
        m_MoviePlayer->Pause();
        m_MoviePlayer->Stop();
        removePlayerObservers();
    }
    if (m_MovieHolderView != nullptr)
    {
        removeHolderView();
        ConsolePrintf("MoviePlayerContext: movie ended at host clock %.6f s\n", ioskit::RunLoop::Main().Now());
    }
    SetEnginePaused(false);
    s_IsPlaying = false;
}

void MoviePlayerContext::removePlayerObservers()
{
    ioskit::NotificationCenter& center = ioskit::NotificationCenter::Default();
    center.RemoveObserver(m_FinishObserver);
    center.RemoveObserver(m_ExitFullscreenObserver);
    // Emptied handles keep a second finish, which still finds the player, from passing the old
    // registrations again.
    m_FinishObserver = {};
    m_ExitFullscreenObserver = {};
    if (GetOSVersionFlags().ios60)
    {
        center.RemoveObserver(m_RouteObserver);
        m_RouteObserver = {};
    }
}

// Moving the pointer out empties m_MovieHolderView at once, while the copy captured by the empty
// lambda keeps the view alive until that turn. Callers check for null first, as the holder is
// dereferenced unconditionally.
void MoviePlayerContext::removeHolderView()
{
    // Released on the next turn: a touch on it may be what called finish, and its delivery is still running.
    std::shared_ptr<MovieHolderView> holder = std::move(m_MovieHolderView);
    holder->RemoveFromSuperview();
    ioskit::RunLoop::Main().PerformNextTurn([holder] {});
}

bool MoviePlayerContext::isPlaying()
{
    return s_IsPlaying;
}

MoviePlayerContext* MoviePlayerContext::currentPlayingContext()
{
    return s_CurrentContext;
}

void StopCurrentMovie()
{
    if (MoviePlayerContext* context = MoviePlayerContext::currentPlayingContext())
        context->stop();
}
