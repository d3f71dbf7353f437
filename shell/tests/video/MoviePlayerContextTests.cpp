// Tests of the full-screen movie context over movies the tests encode: the deferred start, the holder over the root
// view, the ends by notification, touch, stop and destruction, the engine's pause calls and the status bar, the
// audio-route restart, movies that cannot play, and the frames the view composition draws.
#include "shell/MoviePlayerContext.h"

#include "kits/ios/Application.h"
#include "kits/ios/Bundle.h"
#include "kits/ios/Clock.h"
#include "kits/ios/Host.h"
#include "kits/ios/NotificationCenter.h"
#include "kits/ios/PlatformLog.h"
#include "kits/ios/RunLoop.h"
#include "kits/ios/Touch.h"
#include "kits/ios/Window.h"
#include "kits/media/MoviePlayerController.h"
#include "kits/media/Player.h"
#include "kits/media/tests/MovieFixture.h"
#include "shell/EngineCalls.h"
#include "shell/ShellMain.h"
#include "shell/ShellPageAndMovie.h"
#include "shell/VideoOverlay.h"
#include "shell/tests/video/VideoTestSupport.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace mediakit;
using namespace mediakit_test;

namespace
{
using video_test::PumpUntil;

// The engine calls the context makes, in order.
std::vector<std::string>& EngineEvents()
{
    // One list serves the whole process, so SetUp clears it; otherwise the calls of one test would
    // still be there in the next.
    static std::vector<std::string> events;
    return events;
}

// The rootView fact returns this pointer, which lets its lambda work without a capture. TearDown
// empties it, so the view does not stay alive through the static after the test.
std::shared_ptr<ioskit::View>& TestRootView()
{
    static std::shared_ptr<ioskit::View> root;
    return root;
}

// Records the touches that reach it: the game's view.
class GameView : public ioskit::View
{
public:
    using View::View;
    void TouchesBegan(const ioskit::TouchSet&, const ioskit::Event&) override { ++touches; }
    void TouchesMoved(const ioskit::TouchSet&, const ioskit::Event&) override { ++touches; }
    void TouchesEnded(const ioskit::TouchSet&, const ioskit::Event&) override { ++touches; }
    void TouchesCancelled(const ioskit::TouchSet&, const ioskit::Event&) override { ++touches; }
    // Counts calls over all four phases, not fingers. Zero after a gesture therefore means that no
    // phase of it fell through to the game's view.
    int touches = 0;
};

// Builds a small application around the context: a host with its own folder, a window with the
// game's view, and recorded engine calls. Much of this is process-wide state, so whatever SetUp
// installs has to be taken back in TearDown.
class MoviePlayerContextTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the folder's real name over the six X characters, so this must be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/movie-context-test-XXXXXX";
        root = mkdtemp(pattern);
        config.bundlePath = root;
        config.homePath = root + "/Home";
        ioskit::ConfigureHost(config);
        ioskit::SetPlatformLogSink([](const std::string&) {});
        // Has to follow ConfigureHost, because the flags depend on the configured system version.
        // The audio-route test repeats this pair of calls when it changes the version.
        ComputeOSVersionFlags();
        ioskit::UseVirtualTime(100.0);
        ioskit::RunLoop::Main().Reset();
        EngineEvents().clear();
        EngineCalls calls;
        // Turns the flag into text, true into "pause 2" and false into "pause 0", so that
        // comparing the list checks the number of calls and their order together.
        calls.setPlayerPaused = [](bool paused) { EngineEvents().push_back(paused ? "pause 2" : "pause 0"); };
        SetEngineCalls(calls);
        // The root view sits at (10, 20) in the window: the holder takes its bounds, not its frame.
        window = std::make_shared<ioskit::Window>(ioskit::Rect{{0, 0}, {320, 480}});
        gameView = std::make_shared<GameView>(ioskit::Rect{{10, 20}, {240, 160}});
        window->AddSubview(gameView);
        window->MakeKeyAndVisible();
        TestRootView() = gameView;
        AppControllerFacts facts;
        facts.rootView = [] { return TestRootView(); };
        SetAppControllerFacts(facts);
        application = std::make_unique<ioskit::Application>(nullptr);
    }
    void TearDown() override
    {
        ioskit::TouchScreen::Main().Reset();
        application.reset();
        TestRootView().reset();
        // Default-built facts and calls replace the test's own ones, which would otherwise go on
        // answering for code that runs after this test.
        SetAppControllerFacts(AppControllerFacts{});
        SetEngineCalls(EngineCalls{});
        ioskit::RunLoop::Main().Reset();
        ioskit::NotificationCenter::Default().RemoveAllObservers();
        ioskit::UseRealTime();
        ioskit::ConfigureHost(ioskit::HostConfig{});
        ioskit::SetPlatformLogSink(nullptr);
        // Removes the bundle and home folder. The encoded movies are in dir, which is separate.
        std::filesystem::remove_all(root);
    }

    // Encodes a movie into dir and returns its path. The defaults, 12 frames at 6 per second, give
    // two seconds of film. The check is an EXPECT because gtest's ASSERT macros cannot be used in
    // a function that returns a value.
    std::string Movie(const std::string& name, int frames = 12, int framesPerSecond = 6)
    {
        std::string error;
        const std::string path = WriteFormulaMovie(dir, name, frames, framesPerSecond, error);
        EXPECT_EQ(error, "");
        return path;
    }
    // Takes raw plist XML, a key with its value, and puts it inside the dict; an empty string
    // gives an empty dict.
    void WriteInfoPlist(const std::string& statusBarHidden)
    {
        std::ofstream(root + "/Info.plist") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                            << statusBarHidden << "</dict></plist>\n";
        // The stream above is a temporary, so the file is already closed here. The reset makes the
        // next lookup read the new file, which matters where one test writes several in a row.
        ioskit::Bundle::Main().Reset();
    }
    // Starts a movie and runs the turn that makes its player.
    void StartAndRunTurn(MoviePlayerContext& context, const std::string& path, bool cancelOnTouch)
    {
        context.initAndPlay(path, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), MPMovieControlStyleNone,
                            MPMovieScalingModeAspectFit, cancelOnTouch);
        ioskit::RunLoop::Main().RunTurns(1);
        // ASSERT_NE returns from the enclosing function, so this helper has to be void; callers
        // fetch the player from the context afterwards.
        ASSERT_NE(context.moviePlayer(), nullptr);
        ASSERT_NE(context.movieHolderView(), nullptr);
    }
    // The movie has ended: flags, views, player and observers as finish leaves them.
    void ExpectFinished(const MoviePlayerContext& context)
    {
        // Playing state and current context are static: they describe the class's one current
        // movie and not the context passed in.
        EXPECT_FALSE(MoviePlayerContext::isPlaying());
        EXPECT_EQ(MoviePlayerContext::currentPlayingContext(), nullptr);
        EXPECT_EQ(context.movieHolderView(), nullptr);
        EXPECT_TRUE(gameView->Subviews().empty());
        // finish keeps the player object, stopped and back at time zero. It is null when none
        // could be made, as with a local file that is no movie.
        if (context.moviePlayer() != nullptr)
        {
            EXPECT_EQ(context.moviePlayer()->PlaybackState(), MPMoviePlaybackStateStopped);
            EXPECT_EQ(context.moviePlayer()->CurrentPlaybackTime(), 0.0);
        }
        // Needs at least one recorded call, which each caller has from its request's "pause 2".
        // This looks at the last entry alone; callers that care about the whole sequence compare
        // it themselves.
        EXPECT_EQ(EngineEvents().back(), "pause 0");
        // Its observers are gone: the player's notifications and a route change reach it no more.
        const size_t events = EngineEvents().size();
        if (const MPMoviePlayerController* player = context.moviePlayer())
        {
            ioskit::NotificationCenter::Default().Post(MPMoviePlayerPlaybackDidFinishNotification, player);
            ioskit::NotificationCenter::Default().Post(MPMoviePlayerDidExitFullscreenNotification, player);
            // From system six on, a context that still observed the route would tell its player to
            // play, and the state below would no longer be stopped.
            ioskit::NotificationCenter::Default().Post(AVAudioSessionRouteChangeNotification, nullptr);
            EXPECT_EQ(player->PlaybackState(), MPMoviePlaybackStateStopped);
        }
        // Each run of finish adds another "pause 0", even on a finished movie, so an unchanged
        // count shows that none of the three notifications led to it.
        EXPECT_EQ(EngineEvents().size(), events);
    }

    std::string root;
    // Kept as a member so that a test can change one setting and configure the host again. Every
    // test gets a new fixture, so such a change does not carry over.
    ioskit::HostConfig config;
    TempDir dir;
    std::shared_ptr<ioskit::Window> window;
    std::shared_ptr<GameView> gameView;
    std::unique_ptr<ioskit::Application> application;
};

TEST_F(MoviePlayerContextTest, AMovieStartsOnTheNextTurnOverTheRootViewAndItsEndResumesTheEngine)
{
    WriteInfoPlist("<key>UIStatusBarHidden</key><true/>");
    // Starts opposite to what the plist asks for, so the hidden bar at the end must have been set
    // by the movie's finish.
    application->SetStatusBarHidden(false);
    const std::string path = Movie("movie.mkv");
    MoviePlayerContext context;
    // Four different channels would reveal a swapped pair, and quarters are exact in binary, so
    // the comparisons below need no tolerance.
    const ColorRGBAf colour(0.25f, 0.5f, 0.75f, 1.0f);

    // The request: flag, current context and pause at once; nothing of the movie yet.
    EXPECT_EQ(context.initAndPlay(path, colour, MPMovieControlStyleFullscreen, MPMovieScalingModeAspectFill, false), &context);
    EXPECT_TRUE(MoviePlayerContext::isPlaying());
    EXPECT_EQ(MoviePlayerContext::currentPlayingContext(), &context);
    EXPECT_EQ(EngineEvents(), std::vector<std::string>{"pause 2"});
    EXPECT_EQ(context.moviePlayer(), nullptr);
    EXPECT_EQ(context.movieHolderView(), nullptr);
    EXPECT_TRUE(gameView->Subviews().empty());
    EXPECT_EQ(context.movieControlMode(), MPMovieControlStyleFullscreen);
    EXPECT_EQ(context.scalingMode(), MPMovieScalingModeAspectFill);
    EXPECT_EQ(context.backgroundColor(), colour);

    // The next turn: the player with the settings, the holder over the root view's bounds, the player's view in it.
    ioskit::RunLoop::Main().RunTurns(1);
    // This raw pointer stays usable after the movie ends, because finish leaves the player in the
    // context and the context lives until the end of the test.
    MPMoviePlayerController* player = context.moviePlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->ContentURL(), path);
    const ioskit::Color background = player->BackgroundView()->BackgroundColor();
    EXPECT_EQ(background.red, 0.25f);
    EXPECT_EQ(background.green, 0.5f);
    EXPECT_EQ(background.blue, 0.75f);
    EXPECT_EQ(background.alpha, 1.0f);
    EXPECT_EQ(player->ControlStyle(), MPMovieControlStyleFullscreen);
    EXPECT_EQ(player->ScalingMode(), MPMovieScalingModeAspectFill);
    MovieHolderView* holder = context.movieHolderView();
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(gameView->Subviews().size(), 1u);
    EXPECT_EQ(gameView->Subviews()[0].get(), holder);
    const ioskit::Rect bounds{{0, 0}, {240, 160}};
    EXPECT_EQ(holder->Frame(), bounds);
    // The holder itself is clear; the requested colour went to the player's background view.
    EXPECT_EQ(holder->BackgroundColor().alpha, 0.0f);
    EXPECT_FALSE(holder->cancelOnTouch());
    EXPECT_EQ(holder->movieView(), player->GetView());
    EXPECT_EQ(player->GetView()->Superview(), holder);
    EXPECT_EQ(player->GetView()->Frame(), bounds);
    EXPECT_EQ(EngineEvents(), std::vector<std::string>{"pause 2"});

    // It plays by itself once prepared and its end finishes it.
    ASSERT_TRUE(PumpUntil([&] { return player->PlaybackState() == MPMoviePlaybackStatePlaying; }));
    // Nothing stops the movie here: the wait ends when its two seconds have played and the
    // finished notification has reached the context.
    ASSERT_TRUE(PumpUntil([&] { return !MoviePlayerContext::isPlaying(); }));
    ExpectFinished(context);
    EXPECT_EQ(EngineEvents(), (std::vector<std::string>{"pause 2", "pause 0"}));
    // The Info.plist's "UIStatusBarHidden".
    EXPECT_TRUE(application->IsStatusBarHidden());
}

TEST_F(MoviePlayerContextTest, TheFinishedNotificationShowsTheStatusBarWithoutTheInfoPlistKey)
{
    struct Case
    {
        const char* name;
        const char* plist;
        bool hiddenBefore;
        bool hiddenAfter;
    };
    // In every row the bar starts opposite to the expected result, so a bar left alone fails the
    // case. With "key false" it starts hidden, the key reads false, and it must end up shown.
    const Case cases[] = {
        {"no key", "", true, false},
        {"key false", "<key>UIStatusBarHidden</key><false/>", true, false},
        {"key true", "<key>UIStatusBarHidden</key><true/>", false, true},
    };
    const std::string path = Movie("movie.mkv");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteInfoPlist(c.plist);
        application->SetStatusBarHidden(c.hiddenBefore);
        MoviePlayerContext context;
        StartAndRunTurn(context, path, false);
        // The exit-fullscreen notification ends it the same way.
        ioskit::NotificationCenter::Default().Post(MPMoviePlayerDidExitFullscreenNotification, context.moviePlayer());
        // The event list is not cleared between cases. That is fine here, since this check reads
        // the last entry and compares sizes taken within itself.
        ExpectFinished(context);
        EXPECT_EQ(application->IsStatusBarHidden(), c.hiddenAfter);
    }
}

TEST_F(MoviePlayerContextTest, ATouchEndsTheMovieOnlyWithCancelOnTouchAndOnlyWhenItEnds)
{
    WriteInfoPlist("<key>UIStatusBarHidden</key><true/>");
    const std::string path = Movie("movie.mkv");
    ioskit::TouchScreen& screen = ioskit::TouchScreen::Main();
    // Runs on through both passes, so touch times keep rising. The first pass reports at 1.1, 1.2,
    // 1.3, 2.3 and 2.4, and the second begins at 3.5.
    double now = 1.0;
    for (const bool cancelOnTouch : {false, true})
    {
        SCOPED_TRACE(cancelOnTouch ? "cancel on touch" : "no cancel on touch");
        EngineEvents().clear();
        // The plist asks for a hidden bar while this one is shown. A touch that took the
        // notification's path would hide it, which the check after the touch rules out.
        application->SetStatusBarHidden(false);
        MoviePlayerContext context;
        StartAndRunTurn(context, path, cancelOnTouch);
        // A finger on the movie (window point (60, 70), inside the root view at (10, 20)): the holder takes the
        // touch through the player's views, the game's view never sees it.
        ASSERT_TRUE(screen.Report(ioskit::FingerReport{0, ioskit::TouchPhase::Began, {60, 70}}, now += 0.1));
        ASSERT_TRUE(screen.Report(ioskit::FingerReport{0, ioskit::TouchPhase::Moved, {80, 90}}, now += 0.1));
        EXPECT_TRUE(MoviePlayerContext::isPlaying());
        // A cancelled touch closes the first gesture without ending the movie, even with cancel on
        // touch, so a second gesture is needed to reach the Ended phase.
        ASSERT_TRUE(screen.Report(ioskit::FingerReport{0, ioskit::TouchPhase::Cancelled, {80, 90}}, now += 0.1));
        EXPECT_TRUE(MoviePlayerContext::isPlaying());
        ASSERT_TRUE(screen.Report(ioskit::FingerReport{0, ioskit::TouchPhase::Began, {100, 90}}, now += 1.0));
        EXPECT_TRUE(MoviePlayerContext::isPlaying());
        ASSERT_TRUE(screen.Report(ioskit::FingerReport{0, ioskit::TouchPhase::Ended, {100, 90}}, now += 0.1));
        // With cancel on touch the holder leaves the root view during this Ended report, and even
        // then the phase must not be handed on to the view beneath.
        EXPECT_EQ(gameView->touches, 0);
        if (cancelOnTouch)
        {
            ExpectFinished(context);
            // A touch goes through finish alone: the status bar stays as it was.
            EXPECT_FALSE(application->IsStatusBarHidden());
        }
        else
        {
            EXPECT_TRUE(MoviePlayerContext::isPlaying());
            EXPECT_EQ(MoviePlayerContext::currentPlayingContext(), &context);
            EXPECT_EQ(EngineEvents(), std::vector<std::string>{"pause 2"});
            // The touches have left this movie running, so it is stopped by hand before the next
            // pass requests its own.
            context.stop();
            ExpectFinished(context);
        }
        ioskit::RunLoop::Main().RunTurns(1);
        now += 1.0;
    }
}

TEST_F(MoviePlayerContextTest, StoppingTheCurrentMovieFinishesItAndWithoutOneDoesNothing)
{
    StopCurrentMovie();
    EXPECT_TRUE(EngineEvents().empty());

    MoviePlayerContext context;
    StartAndRunTurn(context, Movie("movie.mkv"), false);
    // This test writes no status bar key, so the notification's path would show the bar, as in the
    // "no key" case above. It staying hidden shows that stopping goes round that path.
    application->SetStatusBarHidden(true);
    StopCurrentMovie();
    ExpectFinished(context);
    EXPECT_EQ(EngineEvents(), (std::vector<std::string>{"pause 2", "pause 0"}));
    EXPECT_TRUE(application->IsStatusBarHidden());
    // No movie is current any more, so this adds no engine call, unlike a second finish on the
    // context itself.
    StopCurrentMovie();
    EXPECT_EQ(EngineEvents().size(), 2u);
}

TEST_F(MoviePlayerContextTest, FinishTwiceIsHarmless)
{
    MoviePlayerContext context;
    StartAndRunTurn(context, Movie("movie.mkv"), false);
    context.finish();
    ExpectFinished(context);
    context.finish();
    ExpectFinished(context);
    // finish does not check whether it has already run: each call resumes the engine again. The
    // setPlayerPaused calls therefore need not come in pairs.
    EXPECT_EQ(EngineEvents(), (std::vector<std::string>{"pause 2", "pause 0", "pause 0"}));
}

TEST_F(MoviePlayerContextTest, DestroyingTheContextFinishesAMovieOnShowOrOneNotStartedYet)
{
    const std::string path = Movie("movie.mkv");
    auto shown = std::make_unique<MoviePlayerContext>();
    StartAndRunTurn(*shown, path, false);
    // ExpectFinished needs a living context, so after this the static state, the root view and the
    // engine calls are checked directly.
    shown.reset();
    EXPECT_FALSE(MoviePlayerContext::isPlaying());
    EXPECT_EQ(MoviePlayerContext::currentPlayingContext(), nullptr);
    EXPECT_TRUE(gameView->Subviews().empty());
    EXPECT_EQ(EngineEvents(), (std::vector<std::string>{"pause 2", "pause 0"}));

    // Destroyed before its start: the engine does not stay paused, and no movie starts on the next turn.
    EngineEvents().clear();
    auto pending = std::make_unique<MoviePlayerContext>();
    pending->initAndPlay(path, ColorRGBAf(0, 0, 0, 1), MPMovieControlStyleNone, MPMovieScalingModeAspectFit, false);
    pending.reset();
    // The start that initAndPlay put off was due on this turn. With its context gone it must
    // neither show a holder nor call the engine.
    ioskit::RunLoop::Main().RunTurns(1);
    EXPECT_FALSE(MoviePlayerContext::isPlaying());
    EXPECT_EQ(MoviePlayerContext::currentPlayingContext(), nullptr);
    EXPECT_TRUE(gameView->Subviews().empty());
    EXPECT_EQ(EngineEvents(), (std::vector<std::string>{"pause 2", "pause 0"}));
}

TEST_F(MoviePlayerContextTest, ASecondRequestReplacesTheMovieOnShowWithoutLeavingItsHolder)
{
    const std::string first = Movie("first.mkv"), second = Movie("second.mkv");
    MoviePlayerContext context;
    StartAndRunTurn(context, first, false);
    // Serves as the sender's address in the post below and is not dereferenced, so it does not
    // matter whether the old player outlives the second request.
    const MPMoviePlayerController* firstPlayer = context.moviePlayer();
    context.initAndPlay(second, ColorRGBAf(0, 0, 0, 1), MPMovieControlStyleNone, MPMovieScalingModeAspectFit, true);
    // The old holder left the root view at once; the old player's end no longer reaches the context.
    EXPECT_TRUE(gameView->Subviews().empty());
    ioskit::NotificationCenter::Default().Post(MPMoviePlayerPlaybackDidFinishNotification, firstPlayer);
    EXPECT_TRUE(MoviePlayerContext::isPlaying());
    ioskit::RunLoop::Main().RunTurns(1);
    ASSERT_NE(context.moviePlayer(), nullptr);
    EXPECT_EQ(context.moviePlayer()->ContentURL(), second);
    ASSERT_EQ(gameView->Subviews().size(), 1u);
    EXPECT_EQ(gameView->Subviews()[0].get(), context.movieHolderView());
    EXPECT_TRUE(context.movieHolderView()->cancelOnTouch());
    // Replacing a movie gives no "pause 0" in between, so the engine stays paused across the
    // change, and the one stop below ends it all.
    EXPECT_EQ(EngineEvents(), (std::vector<std::string>{"pause 2", "pause 2"}));
    context.stop();
    ExpectFinished(context);
}

TEST_F(MoviePlayerContextTest, AnAudioRouteChangeTellsThePlayerToPlayFromSystemSixOn)
{
    const std::string path = Movie("movie.mkv");
    for (const char* version : {"8.2", "5.1"})
    {
        SCOPED_TRACE(version);
        // 8.2 lies above the version-six boundary and 5.1 below it. The flags are computed again
        // before the context is made, so each pass runs wholly under its own version.
        config.device.systemVersion = version;
        ioskit::ConfigureHost(config);
        ComputeOSVersionFlags();
        MoviePlayerContext context;
        StartAndRunTurn(context, path, false);
        MPMoviePlayerController* player = context.moviePlayer();
        // Playback has to be under way before the pause; otherwise the movie's own start could
        // produce the playing state that the check credits to the route change.
        ASSERT_TRUE(PumpUntil([&] { return player->PlaybackState() == MPMoviePlaybackStatePlaying; }));
        player->Pause();
        // From any sender.
        const int sender = 0;
        ioskit::NotificationCenter::Default().Post(AVAudioSessionRouteChangeNotification, &sender);
        EXPECT_EQ(player->PlaybackState(), std::string(version) == "8.2" ? MPMoviePlaybackStatePlaying : MPMoviePlaybackStatePaused);
        context.stop();
        ExpectFinished(context);
    }
}

TEST_F(MoviePlayerContextTest, AMovieThatCannotPlayEndsAtOnceWithOneErrorLine)
{
    // A file that exists but holds no movie, next to one that does not exist: both must fail in
    // the same way.
    const std::string words = dir.File("words.mkv");
    std::ofstream(words) << "plain words";
    for (const std::string& path : {dir.File("missing.mkv"), words})
    {
        SCOPED_TRACE(path);
        EngineEvents().clear();
        // Made anew for each path, so the counts below start from nothing.
        LogCapture log;
        MoviePlayerContext context;
        context.initAndPlay(path, ColorRGBAf(0, 0, 0, 1), MPMovieControlStyleNone, MPMovieScalingModeAspectFit, true);
        ioskit::RunLoop::Main().RunTurns(1);
        // A local file is found unplayable during the start itself, so no player is left behind
        // and no finished notification is needed to end the movie.
        EXPECT_EQ(context.moviePlayer(), nullptr);
        ExpectFinished(context);
        EXPECT_EQ(EngineEvents(), (std::vector<std::string>{"pause 2", "pause 0"}));
        // This count limits the errors to one, and the next pins down its text; together they
        // leave room for no other error line.
        EXPECT_EQ(log.Count("Error"), 1) << log.All();
        EXPECT_EQ(log.Count("[actuallyStartTheMovie]Error: the movie \"" + path + "\" cannot be played: "), 1) << log.All();
    }
}

TEST_F(MoviePlayerContextTest, ANetworkMovieThatFailsToLoadEndsWithOneErrorLine)
{
    // The player is made for a URL; its read fails on a port nobody listens on, and the finished notification
    // carries the error.
    const std::string url = "http://127.0.0.1:" + std::to_string(UnusedLocalPort()) + "/movie.mkv";
    LogCapture log;
    MoviePlayerContext context;
    context.initAndPlay(url, ColorRGBAf(0, 0, 0, 1), MPMovieControlStyleNone, MPMovieScalingModeAspectFit, false);
    ioskit::RunLoop::Main().RunTurns(1);
    // Unlike an unplayable local file, a URL gets its player first, and the failure shows up only
    // when the read is tried, hence the wait below.
    ASSERT_NE(context.moviePlayer(), nullptr);
    ASSERT_TRUE(PumpUntil([] { return !MoviePlayerContext::isPlaying(); }));
    ExpectFinished(context);
    EXPECT_EQ(EngineEvents(), (std::vector<std::string>{"pause 2", "pause 0"}));
    EXPECT_EQ(log.Count("Error"), 1) << log.All();
    // The prefix tells the two failure paths apart: this line comes from the finished
    // notification, while an unplayable local file is reported by actuallyStartTheMovie.
    EXPECT_EQ(log.Count("[moviePlayBackDidFinish]Error: the movie \"" + url + "\" cannot be played: "), 1) << log.All();
}

TEST_F(MoviePlayerContextTest, TheCompositionShowsTheMovieFittedOverItsBackground)
{
    // A 64 x 48 movie in a 240 x 160 root view: fitted by the height, 213.33 x 160 in the middle, black at the sides.
    const std::string path = Movie("fit.mkv", 12, 6);
    MoviePlayerContext context;
    StartAndRunTurn(context, path, false);
    MPMoviePlayerController* player = context.moviePlayer();
    ASSERT_TRUE(PumpUntil([&] { return player->PlaybackState() == MPMoviePlaybackStatePlaying; }));
    player->GetView()->LayoutIfNeeded();
    ioskit::AdvanceVirtualSeconds(0.5);  // frame 3

    const uint32_t width = 240, height = 160;
    // Filled with 9 so that the sides must really be painted black: an untouched pixel would add
    // up to 27, not 0.
    std::vector<uint8_t> rgba(width * height * 4, 9);
    DrawViewContentImages(*gameView, width, height, rgba.data());
    // 64 * 160 / 48 gives a width of 213.33, which leaves (240 - 213.33) / 2 = 13.33 points on
    // each side.
    const double frameWidth = 64.0 * 160.0 / 48.0, left = (240.0 - frameWidth) / 2.0;
    int checked = 0;
    for (uint32_t y = 0; y < height; y += 7)
        for (uint32_t x = 0; x < width; x += 5)
        {
            const uint8_t* pixel = &rgba[(y * width + x) * 4];
            // Pixels are judged by their centres. Column 10 has its centre at 10.5, left of 13.33,
            // and must be black; column 15, at 15.5, already belongs to the movie.
            const double centre = x + 0.5;
            if (centre < left || centre >= left + frameWidth)
            {
                EXPECT_EQ(pixel[0] + pixel[1] + pixel[2], 0) << x << "," << y;
                continue;
            }
            // Maps the centre back to a movie pixel, 0.3 of one per point, and the cast rounds
            // down. For x 120, y 77 this is 107.17 * 0.3 = 32.15 and 77.5 * 0.3 = 23.25, so pixel
            // 32, 23.
            const int tx = static_cast<int>((centre - left) / frameWidth * 64), ty = static_cast<int>((y + 0.5) / 160.0 * 48);
            EXPECT_EQ(pixel[0], FormulaRed(tx, ty, 3)) << x << "," << y;
            EXPECT_EQ(pixel[1], FormulaGreen(tx, ty, 3)) << x << "," << y;
            EXPECT_EQ(pixel[2], FormulaBlue(tx, ty, 3)) << x << "," << y;
            ++checked;
        }
    // Guards against a loop that compared nothing but the sides. The steps give 23 rows and 43
    // columns inside the movie, so 989 pixels are expected.
    EXPECT_GT(checked, 100);
    context.stop();
}

TEST(ShellCommandLineRequests, MovieAndPageTextsSplitOnlyAtTheirOwnSuffix)
{
    struct MovieCase
    {
        const char* text;
        const char* location;
        bool cancel;
    };
    // Only a final ",cancel" with text before it is a suffix. Other commas belong to the location,
    // and ",cancel" alone is a location as a whole.
    const MovieCase movies[] = {
        {"intro.mkv", "intro.mkv", false},
        {"intro.mkv,cancel", "intro.mkv", true},
        {"a,b.mkv", "a,b.mkv", false},
        {"a,b.mkv,cancel", "a,b.mkv", true},
        {",cancel", ",cancel", false},
    };
    for (const MovieCase& c : movies)
    {
        SCOPED_TRACE(c.text);
        const MovieRequest request = ParseMovieRequest(c.text);
        EXPECT_EQ(request.location, c.location);
        EXPECT_EQ(request.cancelOnTouch, c.cancel);
    }
    struct PageCase
    {
        const char* text;
        bool accepted;
        const char* url;
        double seconds;
    };
    // The last comma splits only when a number follows: "a=1,2&b,0" gives "a=1,2&b" and 0, while
    // "a,b" and a trailing comma stay in the URL. -1 stands for no time given, so a written -1 is
    // refused rather than taken for that, and so is inf.
    const PageCase pages[] = {
        {"http://h/p", true, "http://h/p", -1.0},
        {"http://h/p,2.5", true, "http://h/p", 2.5},
        {"http://h/p?a=1,2&b,0", true, "http://h/p?a=1,2&b", 0.0},
        {"http://h/p?list=a,b", true, "http://h/p?list=a,b", -1.0},
        {"http://h/p,", true, "http://h/p,", -1.0},
        {"http://h/p,-1", false, "", 0.0},
        {"http://h/p,inf", false, "", 0.0},
    };
    for (const PageCase& c : pages)
    {
        SCOPED_TRACE(c.text);
        WebPageRequest request;
        ASSERT_EQ(ParseWebPageRequest(c.text, request), c.accepted);
        // A refused row's url and seconds are placeholders, so they are not compared.
        if (!c.accepted)
            continue;
        EXPECT_EQ(request.url, c.url);
        // An exact comparison works because -1, 0 and 2.5 all have exact binary forms.
        EXPECT_EQ(request.hostSeconds, c.seconds);
    }
}
}
