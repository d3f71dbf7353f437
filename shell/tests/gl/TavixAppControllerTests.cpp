// Tests of the application controller on the host: the launch in two stages, frames from the display link on
// virtual time, the pause and focus states of the lifecycle, the frame intervals, and the end without any API.
#include "shell/TavixAppController.h"
#include "shell/MoviePlayerContext.h"

#include "kits/ios/DisplayLink.h"
#include "kits/ios/UncaughtException.h"
#include "player/Sensors.h"
#include "shell/PublisherHooks.h"
#include "shell/ShellMain.h"
#include "shell/tests/DisplayFixture.h"

#include <chrono>
#include <csignal>
#include <sstream>
#include <thread>

namespace
{

// Drives the application controller through launch, activation, frames, pause and termination, and
// compares the order in which it calls the engine with an expected list. The engine calls are
// replaced by lambdas that append to one static trace and read a few static settings, which the
// fixture resets before each test. Launch only finishes launching; the engine starts after the
// application becomes active and the main run loop takes a turn. Tests therefore launch, activate,
// run turns, often clear the trace, and then check what one event adds to it.
std::vector<std::string>& ControllerTrace()
{
    static std::vector<std::string> trace;
    return trace;
}

// The engine lambdas capture nothing, so what they share with the tests has to be static. SetUp
// resets the pause flag and the frame rate; the two drawable sizes are written when graphics
// start.
bool s_ControllerTestPaused = false;
int32_t s_ControllerTestFrameRate = 0;
int32_t s_ControllerTestDrawableWidth = 0;
int32_t s_ControllerTestDrawableHeight = 0;

// The bridge's part of start-up and frames, recorded.
void InstallControllerEngine()
{
    // Starting from the calls already installed keeps the ones the display fixture provides; only
    // those assigned below change.
    EngineCalls calls = GetEngineCalls();
    calls.initEngineNoGraphics = [](const char*) { ControllerTrace().push_back("InitEngineNoGraphics"); };
    // Plays the engine's half of the start: the main display is set up, which fills in the
    // drawable size, and then the controller is told that graphics are ready. Without that
    // callback the start would not go on to load the first level.
    calls.startEngineGraphics = [] {
        ControllerTrace().push_back("StartEngineGraphics");
        SetupMainDisplayRendering(s_ControllerTestDrawableWidth, s_ControllerTestDrawableHeight);
        TavixAppController::Current()->callbackGfxInited();
    };
    calls.loadFirstLevel = [] { ControllerTrace().push_back("LoadFirstLevel"); };
    calls.runPlayerFrame = [] {
        // A paused player leaves no trace entry and presents nothing, so an entry in the trace
        // stands for a frame that really ran.
        if (s_ControllerTestPaused)
            return;
        ControllerTrace().push_back("RunPlayerFrame");
        PresentAfterFrame();
    };
    calls.runPlayerLoopOnce = [] { ControllerTrace().push_back("RunPlayerLoopOnce"); };
    calls.isPlayerPaused = [] { return s_ControllerTestPaused; };
    calls.setPlayerPaused = [](bool paused) {
        s_ControllerTestPaused = paused;
        ControllerTrace().push_back(paused ? "Pause" : "Resume");
    };
    calls.setPlayerFocus = [](bool focus) { ControllerTrace().push_back(focus ? "Focus" : "Unfocus"); };
    calls.cleanupEngine = [] { ControllerTrace().push_back("CleanupEngine"); };
    // Zero or a negative rate falls back to 30, which on a 60 Hz display means an interval of two
    // refreshes.
    calls.getTargetFrameRate = [] { return s_ControllerTestFrameRate <= 0 ? 30 : s_ControllerTestFrameRate; };
    SetEngineCalls(calls);
}

class TavixAppControllerTest : public DisplayFixture
{
protected:
    // The base fixture goes first because InstallControllerEngine copies the current engine calls
    // and adds to them. The trace and the settings are static and would otherwise carry over from
    // the test before.
    void SetUp() override
    {
        DisplayFixture::SetUp();
        ControllerTrace().clear();
        s_ControllerTestPaused = false;
        s_ControllerTestFrameRate = 0;
        InstallControllerEngine();
        InstallAppControllerFacts();
        ResetAppControllerState();
    }

    void TearDown() override
    {
        // The controller goes away with the application, so this comes first, while the display
        // and the engine calls it may still use are in place.
        application.reset();
        ResetAppControllerState();
        DisplayFixture::TearDown();
    }

    // Stops after the launch stage, leaving activation to the test. A failed ASSERT here returns
    // from this helper only, not from the calling test.
    void Launch()
    {
        application = std::make_unique<ioskit::Application>(ioskit::CreateDelegateOfClass("TavixAppController"));
        ASSERT_TRUE(application->FinishLaunching(ioskit::Value()));
        controller = TavixAppController::Current();
        ASSERT_NE(controller, nullptr);
        main = controller->mainDisplay();
    }

    int Count(const std::string& entry) const
    {
        return static_cast<int>(std::count(ControllerTrace().begin(), ControllerTrace().end(), entry));
    }

    std::unique_ptr<ioskit::Application> application;
    // Not owned: the application holds the delegate, so this pointer is dangling once application
    // is reset.
    TavixAppController* controller = nullptr;
};

// Keeps only the lifecycle lines of the captured output, so other logging cannot upset a
// comparison. rfind with position 0 matches at the start of the line alone: "-> x" is kept, "a ->
// x" is not.
std::vector<std::string> ControllerLines(const std::string& output)
{
    std::vector<std::string> lines;
    std::istringstream stream(output);
    std::string line;
    while (std::getline(stream, line))
        if (line.rfind("->", 0) == 0 || line.rfind("WARNING ->", 0) == 0)
            lines.push_back(line);
    return lines;
}

TEST_F(TavixAppControllerTest, ApplicationRunsFramesFromTheDisplayLinkAndTerminates)
{
    // In points: at scale 2 the drawable becomes 375 * 2 = 750 by 667 * 2 = 1334 pixels.
    UseScreen(375, 667, 2.0f);
    ioskit::ApplicationRunOptions options;
    // Counts display-link frames only. The two frames of the start come on top, which is why the
    // trace below holds six.
    options.maxFrames = 4;
    options.handleTerminationSignals = false;
    // The main run loop is shared by the tests and its clock need not be at zero here, so only the
    // difference is checked.
    const double start = ioskit::RunLoop::Main().Now();
    testing::internal::CaptureStdout();
    const int status = ioskit::ApplicationMain(0, nullptr, AppControllerClassName(), options);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ControllerLines(output), (std::vector<std::string>{"-> applicationDidFinishLaunching()",
                                                                 "-> applicationDidBecomeActive()",
                                                                 "-> applicationWillTerminate()"}));
    // The game UI's first frame and its repaint, then one frame per display-link firing.
    const std::vector<std::string> expected = {"InitEngineNoGraphics", "StartEngineGraphics", "LoadFirstLevel",
                                               "RunPlayerFrame",       "RunPlayerFrame",      "Focus",
                                               "RunPlayerFrame",       "RunPlayerFrame",      "RunPlayerFrame",
                                               "RunPlayerFrame",       "CleanupEngine"};
    EXPECT_EQ(ControllerTrace(), expected);
    // A target of 30 fires every second refresh: four frames take eight refreshes on virtual time.
    EXPECT_NEAR(ioskit::RunLoop::Main().Now() - start, 8.0 / 60.0, 1e-9);
    // The view fills the configured screen; the drawable is in pixels.
    EXPECT_EQ(s_ControllerTestDrawableWidth, 750);
    EXPECT_EQ(s_ControllerTestDrawableHeight, 1334);
    EXPECT_EQ(GetRenderingCapabilities().renderingInitialized, true);
}

TEST_F(TavixAppControllerTest, TerminationSignalResignsActiveThenTerminates)
{
    EngineCalls calls = GetEngineCalls();
    calls.runPlayerFrame = [] {
        ControllerTrace().push_back("RunPlayerFrame");
        // The first two frames belong to the start, so the third is the first from the display
        // link and the signal arrives while the loop is running. The count equals 3 just once, so
        // the signal is raised once.
        if (std::count(ControllerTrace().begin(), ControllerTrace().end(), "RunPlayerFrame") == 3)
        {
            // The signal reaches the main queue from the kit's watcher thread: wait until it is queued, so a
            // busy machine cannot let the run loop finish its turns first.
            const size_t queuedBefore = ioskit::RunLoop::Main().PendingCallCount();
            std::raise(SIGTERM);
            // Gives up after 5000 waits of at least one millisecond, so a signal that never
            // arrives fails the test instead of hanging it.
            for (int waited = 0; waited < 5000 && ioskit::RunLoop::Main().PendingCallCount() == queuedBefore; ++waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    SetEngineCalls(calls);
    ioskit::ApplicationRunOptions options;
    // An upper bound in case the signal does not end the loop; the expected end comes well before
    // it.
    options.maxTurns = 500;
    testing::internal::CaptureStdout();
    const int status = ioskit::ApplicationMain(0, nullptr, AppControllerClassName(), options);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ControllerLines(output),
              (std::vector<std::string>{"-> applicationDidFinishLaunching()", "-> applicationDidBecomeActive()",
                                        "-> applicationWillResignActive()", "-> applicationWillTerminate()"}));
    const std::vector<std::string> tail(ControllerTrace().end() - 4, ControllerTrace().end());
    // Resigning active comes before termination: focus is lost, the player pauses, the loop runs
    // one last time, and only then is the engine cleaned up.
    EXPECT_EQ(tail, (std::vector<std::string>{"Unfocus", "Pause", "RunPlayerLoopOnce", "CleanupEngine"}));
    EXPECT_EQ(Count("RunPlayerFrame"), 3);
}

TEST_F(TavixAppControllerTest, FirstFramePresentsNothingAndTheRepaintPresents)
{
    UseScreen(8, 8, 1.0f);
    Launch();
    application->BecomeActive();
    // The start is queued on the main loop by activation, so one turn is enough to bring the
    // engine up and run both start frames.
    ioskit::RunLoop::Main().RunTurns(1);
    ASSERT_TRUE(GetAppControllerState().engineReady);
    // The first game-UI frame had presenting suppressed, the repaint after it presented.
    EXPECT_EQ(PresentedFrame().width, 8u);
    EXPECT_FALSE(GetAppControllerState().suppressPresent);
    ASSERT_NE(controller->displayLink(), nullptr);
    // The frame rate setting is 0 here, which counts as 30: 60 / 30 = 2.
    EXPECT_EQ(controller->displayLink()->FrameInterval(), 2);
}

// The three state changes come without a loop turn between them, so the start is still queued when
// the second activation arrives.
TEST_F(TavixAppControllerTest, BecomingActiveTwiceBeforeTheStartSchedulesItOnce)
{
    Launch();
    application->BecomeActive();
    application->ResignActive();
    application->BecomeActive();
    // Before the engine is ready nothing is paused or resumed.
    EXPECT_EQ(Count("Pause"), 0);
    EXPECT_EQ(Count("Resume"), 0);
    // Two turns rather than one, so that a start scheduled twice would have the chance to show up
    // in the counts.
    ioskit::RunLoop::Main().RunTurns(2);
    EXPECT_EQ(Count("StartEngineGraphics"), 1);
    EXPECT_EQ(Count("LoadFirstLevel"), 1);
}

TEST_F(TavixAppControllerTest, ResignAndReturnPauseResumeAndRunTheLastFrame)
{
    Launch();
    application->BecomeActive();
    ioskit::RunLoop::Main().RunTurns(1);
    // Drops the entries of the start, so the lists below hold only what resigning and returning
    // add.
    ControllerTrace().clear();

    application->ResignActive();
    EXPECT_EQ(ControllerTrace(), (std::vector<std::string>{"Unfocus", "Pause", "RunPlayerLoopOnce"}));
    EXPECT_TRUE(GetAppControllerState().didResignActive);
    // A firing while resigned runs no frame but lets the link fire again.
    ControllerTrace().clear();
    ioskit::DisplayLink& link = *controller->displayLink();
    const uint64_t fired = link.FireCount();
    ioskit::RunLoop::Main().RunTurns(6);
    // More than one further firing is the point: a link is paused while its frame is pending, so a
    // skipped frame that failed to unpause it would stop the count at fired + 1.
    EXPECT_GT(link.FireCount(), fired + 1);
    EXPECT_TRUE(ControllerTrace().empty());

    application->BecomeActive();
    EXPECT_EQ(ControllerTrace(), (std::vector<std::string>{"Resume", "Focus"}));
    EXPECT_FALSE(GetAppControllerState().didResignActive);
    // Becoming active again without a resign only sets focus.
    ControllerTrace().clear();
    controller->DidBecomeActive(*application);
    EXPECT_EQ(ControllerTrace(), (std::vector<std::string>{"Focus"}));
}

// The extra "Resume" between "Pause" and the last loop run comes from stopping the movie, which
// sets the engine running again.
TEST_F(TavixAppControllerTest, ResigningActiveDuringAMovieStopsItAndSetsTheEngineRunning)
{
    Launch();
    application->BecomeActive();
    ioskit::RunLoop::Main().RunTurns(1);
    // A movie requested and not started yet is the current one: resigning ends it all the same.
    MoviePlayerContext movie;
    movie.initAndPlay("/no/such/movie.mkv", ColorRGBAf(0, 0, 0, 1), 0, 1, false);
    ASSERT_TRUE(MoviePlayerContext::isPlaying());
    ControllerTrace().clear();

    application->ResignActive();
    EXPECT_EQ(ControllerTrace(), (std::vector<std::string>{"Unfocus", "Pause", "Resume", "RunPlayerLoopOnce"}));
    EXPECT_FALSE(MoviePlayerContext::isPlaying());
    EXPECT_EQ(MoviePlayerContext::currentPlayingContext(), nullptr);
    // Its start was dropped with it.
    ioskit::RunLoop::Main().RunTurns(2);
    EXPECT_EQ(movie.moviePlayer(), nullptr);
}

TEST_F(TavixAppControllerTest, OneFrameInFlight)
{
    Launch();
    application->BecomeActive();
    ioskit::RunLoop::Main().RunTurns(1);
    ioskit::DisplayLink& link = *controller->displayLink();
    // Does by hand what a firing of the link does: it pauses the link and leaves the frame for the
    // next loop turn.
    controller->repaintDisplayLink();
    EXPECT_TRUE(link.IsPaused());
    // Cleared after the repaint call, so the single frame found below must have run in the loop
    // turn and not inside the call.
    ControllerTrace().clear();
    ioskit::RunLoop::Main().RunTurns(1);
    EXPECT_FALSE(link.IsPaused());
    EXPECT_EQ(ControllerTrace(), (std::vector<std::string>{"RunPlayerFrame"}));
}

TEST(DisplayLinkIntervalTest, FromTheTargetFrameRate)
{
    const std::vector<std::pair<int32_t, int32_t>> start = {{0, 2}, {-1, 2}, {30, 2}, {60, 1}, {20, 3}, {45, 1}, {25, 2}, {120, 1}};
    for (const auto& [fps, interval] : start)
        EXPECT_EQ(DisplayLinkIntervalForStart(fps), interval) << fps;
    const std::vector<std::pair<int32_t, int32_t>> change = {{-1, 1}, {0, 1}, {25, 2}, {30, 2}, {60, 1}, {120, 1}, {15, 4}};
    for (const auto& [fps, interval] : change)
        EXPECT_EQ(DisplayLinkIntervalForChange(fps), interval) << fps;
}

TEST_F(TavixAppControllerTest, FrameRateChangeWhileRunningSetsTheInterval)
{
    Launch();
    application->BecomeActive();
    ioskit::RunLoop::Main().RunTurns(1);
    controller->callbackFramerateChange(-1);
    EXPECT_EQ(controller->displayLink()->FrameInterval(), 1);
    controller->callbackFramerateChange(25);
    EXPECT_EQ(controller->displayLink()->FrameInterval(), 2);
}

TEST_F(TavixAppControllerTest, NoRenderingAPIEndsTheProgramWithStatusOne)
{
    EngineCalls calls = GetEngineCalls();
    // Refusing every candidate leaves the selection with nothing to create, and the launch ends
    // the process.
    calls.isRenderingAPIAllowed = [](int32_t) { return false; };
    SetEngineCalls(calls);
    // In this style the death test runs in a freshly started copy of the test program, which
    // avoids forking a process that already has other threads.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(Launch(), testing::ExitedWithCode(1), "No rendering API could be created, quitting player!");
}

TEST_F(TavixAppControllerTest, LifecycleLinesAndRepostedNotifications)
{
    Launch();
    testing::internal::CaptureStdout();
    controller->DidEnterBackground(*application);
    controller->WillEnterForeground(*application);
    controller->DidReceiveMemoryWarning(*application);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "-> applicationDidEnterBackground()\n-> applicationWillEnterForeground()\n"
              "WARNING -> applicationDidReceiveMemoryWarning()\n");

    ioskit::Value received;
    const void* sender = nullptr;
    ioskit::NotificationCenter::Default().AddObserver(kTavixOnOpenURL, nullptr, [&](const ioskit::Notification& n) {
        received = n.userInfo;
        sender = n.object;
    });
    EXPECT_TRUE(controller->OpenURL(*application, "tavix://x", "", ioskit::Value()));
    EXPECT_EQ(sender, controller);
    // With these arguments the posted dictionary holds the URL and no other key.
    EXPECT_EQ(received, ioskit::Value::Dictionary({{"url", ioskit::Value("tavix://x")}}));
    EXPECT_EQ(controller->SupportedInterfaceOrientationsForWindow(*application, nullptr), 30u);
}

TEST_F(TavixAppControllerTest, TheControllerStopsTheSensorsWhenItGoes)
{
    Launch();
    StartSensors(0);
    EXPECT_TRUE(AreSensorsStarted());
    // Destroys the controller along with the application. The reset in TearDown then finds an
    // empty pointer and does nothing.
    application.reset();
    EXPECT_FALSE(AreSensorsStarted());
}

// Answers three of the six calls and records what reaches it.
class RecordingLifeCycleListener : public LifeCycleListener
{
public:
    bool AnswersLifeCycle(LifeCycleCall call) const override
    {
        return call == LifeCycleCall::DidBecomeActive || call == LifeCycleCall::DidEnterBackground ||
               call == LifeCycleCall::WillTerminate;
    }
    void didBecomeActive(const ioskit::Notification&) override { calls.push_back("didBecomeActive"); }
    void didEnterBackground(const ioskit::Notification&) override { calls.push_back("didEnterBackground"); }
    void willEnterForeground(const ioskit::Notification&) override { calls.push_back("willEnterForeground"); }
    void willTerminate(const ioskit::Notification&) override { calls.push_back("willTerminate"); }
    std::vector<std::string> calls;
};

TEST_F(TavixAppControllerTest, LifeCycleListenersHearOnlyTheCallsTheyAnswer)
{
    Launch();
    auto listener = std::make_shared<RecordingLifeCycleListener>();
    // One registration is made for each call the listener answers: DidBecomeActive,
    // DidEnterBackground and WillTerminate. A null listener gets none.
    EXPECT_EQ(AddLifeCycleListener(listener).size(), 3u);
    EXPECT_TRUE(AddLifeCycleListener(nullptr).empty());
    testing::internal::CaptureStdout();
    application->BecomeActive();
    ioskit::RunLoop::Main().RunTurns(1);
    application->EnterBackground();
    application->EnterForeground();
    testing::internal::GetCapturedStdout();
    // Entering the foreground left no entry, since the listener does not answer that call, and
    // nothing has terminated the application yet.
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"didBecomeActive", "didEnterBackground"}));
    // A listener that is gone is not called.
    std::weak_ptr<RecordingLifeCycleListener> weak = listener;
    listener.reset();
    // Shows that registering does not keep the listener alive: the test held the only strong
    // reference.
    EXPECT_TRUE(weak.expired());
    testing::internal::CaptureStdout();
    application->BecomeActive();
    testing::internal::GetCapturedStdout();
}

// The way back from the background rebuilds the main surface when its size changed meanwhile.
TEST_F(TavixAppControllerTest, ReturningToTheForegroundRebuildsAChangedSurface)
{
    Launch();
    application->BecomeActive();
    ioskit::RunLoop::Main().RunTurns(1);
    testing::internal::CaptureStdout();
    application->EnterBackground();
    TavixView* view = controller->tavixView();
    view->SetBounds(ioskit::Rect{ioskit::Point{0, 0}, ioskit::Size{200, 100}});
    // Layout is the step that compares the new bounds with the surface and marks it for a rebuild;
    // the rebuild itself waits for the return to the foreground.
    view->LayoutSubviews();
    EXPECT_TRUE(view->needsRecreate());
    ControllerTrace().clear();
    application->EnterForeground();
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(view->needsRecreate());
    // The bounds are in points and the screen scale is 2, so 200 by 100 points become 400 by 200
    // pixels.
    EXPECT_EQ(main->surface()->systemWidth, 400u);
    EXPECT_EQ(main->surface()->systemHeight, 200u);
}

// Calls the echo at once, so the whole way from the SDK to the crash log is run during launch. The
// line contains a percent sign followed by s, which would read a missing argument if it were ever
// used as a format.
void PublisherTestEcho(void (*echo)(const char* line))
{
    ControllerTrace().push_back("SetLogEcho");
    echo("sdk says %s 100%");
}

// The order matters: both notifications reach the engine before it is initialized, and the
// publisher services start after that, with crash reporting ahead of the log echo.
TEST_F(TavixAppControllerTest, LaunchHandsOnNotificationsThenStartsPublisherServices)
{
    EngineCalls calls = GetEngineCalls();
    calls.receivedLocalNotification = [](const ioskit::LocalNotification& n) {
        ControllerTrace().push_back("Local " + n.alertBody.value_or("(none)") + " " + std::to_string(n.applicationIconBadgeNumber) + " " +
                                    n.userInfo.Find("level")->StringValue());
    };
    calls.receivedRemoteNotification = [](const ioskit::Value& info) {
        ControllerTrace().push_back("Remote " + info.Find("aps")->StringValue());
    };
    SetEngineCalls(calls);
    PublisherHooks hooks;
    hooks.startCrashReporting = [] { ControllerTrace().push_back("StartCrashReporting"); };
    hooks.crashReporterLog = [](const char* line) { ControllerTrace().push_back(std::string("CrashLog ") + line); };
    hooks.setLogEcho = &PublisherTestEcho;
    SetPublisherHooks(hooks);

    // The launch turns this dictionary into a LocalNotification: the text, the badge number 3 and
    // the level come out as "Local Come back 3 forest".
    const ioskit::Value local = ioskit::Value::Dictionary(
        {{"alertBody", ioskit::Value("Come back")},
         {"applicationIconBadgeNumber", ioskit::Value::Integer(3)},
         {"userInfo", ioskit::Value::Dictionary({{"level", ioskit::Value("forest")}})}});
    const ioskit::Value options = ioskit::Value::Dictionary(
        {{"UIApplicationLaunchOptionsLocalNotificationKey", local},
         {"UIApplicationLaunchOptionsRemoteNotificationKey",
          ioskit::Value::Dictionary({{"aps", ioskit::Value("badge")}})}});
    // Done here instead of through Launch, which passes an empty value and so no launch options.
    application = std::make_unique<ioskit::Application>(ioskit::CreateDelegateOfClass("TavixAppController"));
    testing::internal::CaptureStdout();
    ASSERT_TRUE(application->FinishLaunching(options));
    testing::internal::GetCapturedStdout();
    // The hooks are global, so they are emptied again before the next test can launch with them.
    SetPublisherHooks(PublisherHooks{});

    // The SDK's line reaches the crash log as text, its percent signs untouched.
    const std::vector<std::string> expected = {"Local Come back 3 forest", "Remote badge", "InitEngineNoGraphics",
                                               "StartCrashReporting", "SetLogEcho", "CrashLog sdk says %s 100%"};
    EXPECT_EQ(ControllerTrace(), expected);
}

// The handlers and the log sink capture nothing, so their shared record has to be static; the test
// clears it first.
std::vector<std::string>& PreviousHandlerCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

TEST_F(TavixAppControllerTest, UncaughtExceptionIsLoggedBeforeThePreviousHandler)
{
    PreviousHandlerCalls().clear();
    ioskit::SetPlatformLogSink([](const std::string& line) { PreviousHandlerCalls().push_back("log " + line); });
    ioskit::SetUncaughtExceptionHandler([](const ioskit::Exception& e) { PreviousHandlerCalls().push_back("previous " + e.name); });
    // Has to follow the line above, because installing remembers the handler that is current at
    // that moment and passes the exception on to it.
    InstallUncaughtExceptionHandler();
    // Calls the installed handler directly instead of throwing, so the process survives. Name,
    // reason and stack lines are joined into a single log line entry before the previous handler
    // runs.
    ioskit::GetUncaughtExceptionHandler()(ioskit::Exception{"Boom", "it broke", {"0 a", "1 b"}});
    EXPECT_EQ(PreviousHandlerCalls(),
              (std::vector<std::string>{"log Uncaught exception: Boom: it broke\n0 a\n1 b", "previous Boom"}));
    ioskit::SetUncaughtExceptionHandler(nullptr);
}
}
