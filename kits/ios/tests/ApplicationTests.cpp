// Tests of the application object: delegates by class name, the lifecycle and its notifications.
#include "kits/ios/Application.h"
#include "kits/ios/Clock.h"
#include "kits/ios/NotificationCenter.h"
#include "kits/ios/RunLoop.h"
#include "kits/ios/UserDefaults.h"

#include "kits/ios/tests/HostFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

using ioskit::Application;

namespace
{
// Drives the application object through whole runs and single calls, with delegates that append a
// word per callback to this one list. The fixture's observer appends the UIApplication
// notifications to the same list, so one comparison checks callbacks and notifications in their
// relative order. Whole runs name their delegate class as a string, which is why the classes are
// registered at namespace scope. The signal tests switch to real time and advance from a repeating
// timer that waits for each effect before going on.
std::vector<std::string> s_ApplicationEvents;

class RecordingDelegate : public ioskit::ApplicationDelegate
{
public:
    // The options must hold a "mode" entry, because the result of Find is dereferenced directly;
    // the runs that launch this delegate supply one.
    bool DidFinishLaunching(Application& application, const ioskit::Value& options) override
    {
        s_ApplicationEvents.push_back("launch:" + options.Find("mode")->StringValue());
        // Start-up work waits for the first turn after activation, as the player schedules it.
        ioskit::RunLoop::Main().AddTimer(1.0, true, [&application] {
            s_ApplicationEvents.push_back("frame");
            if (++frames == 3)
                application.Quit();
        });
        // Gives the launch test a value to look for after termination, to show that the defaults
        // were written out.
        ioskit::UserDefaults::Standard().SetInteger("launched", 1);
        return true;
    }
    void DidBecomeActive(Application&) override { s_ApplicationEvents.push_back("active"); }
    void WillResignActive(Application&) override { s_ApplicationEvents.push_back("resign"); }
    void DidEnterBackground(Application&) override { s_ApplicationEvents.push_back("background"); }
    void WillEnterForeground(Application&) override { s_ApplicationEvents.push_back("foreground"); }
    void WillTerminate(Application&) override { s_ApplicationEvents.push_back("terminate"); }
    void DidFailToRegisterForRemoteNotifications(Application&, const ioskit::Error& error) override
    {
        s_ApplicationEvents.push_back("register failed:" + error.localizedDescription.value_or(""));
    }
    // The value returned here becomes the result of Application::OpenURL, as the system callbacks
    // test expects.
    bool OpenURL(Application&, const std::string& url, const std::string& source, const ioskit::Value&) override
    {
        s_ApplicationEvents.push_back("open " + url + " from " + source);
        return true;
    }

    // Static because ApplicationMain creates the delegate itself and the tests read the count
    // after the run. It survives from one test to the next, so the fixture sets it to zero.
    static inline int frames = 0;
};

// An integration's subclass, substituted by name; it calls through to the base.
class SubclassDelegate : public RecordingDelegate
{
public:
    // Records its own word before calling the base, so "subclass" ahead of "launch:test" proves
    // that both bodies ran, in that order.
    bool DidFinishLaunching(Application& application, const ioskit::Value& options) override
    {
        s_ApplicationEvents.push_back("subclass");
        return RecordingDelegate::DidFinishLaunching(application, options);
    }
};

// Sends itself the lifecycle signals one at a time, each once the previous one has been handled.
class SignalledDelegate : public ioskit::ApplicationDelegate
{
public:
    // Runs twice in the signal test, at the start and after the return from the background. The
    // started flag keeps the second activation from adding another timer and moving the deadline.
    void DidBecomeActive(Application& application) override
    {
        s_ApplicationEvents.push_back("active");
        if (started)
            return;
        started = true;
        deadline = ioskit::RunLoop::Main().Now() + 30.0;
        ioskit::RunLoop::Main().AddTimer(0.005, true, [this, &application] { Step(application); });
    }
    void WillResignActive(Application&) override { s_ApplicationEvents.push_back("resign"); }
    void DidEnterBackground(Application&) override { s_ApplicationEvents.push_back("background"); }
    void WillEnterForeground(Application&) override { s_ApplicationEvents.push_back("foreground"); }
    void DidReceiveMemoryWarning(Application&) override { s_ApplicationEvents.push_back("memory"); }
    void WillTerminate(Application&) override { s_ApplicationEvents.push_back("terminate"); }

private:
    // Sends the next signal once the effect of the last one is visible: active sends SIGUSR1,
    // background sends SIGUSR2, one recorded memory warning sends SIGUSR1 again, and active again
    // sends SIGTERM. Sending them together would not do, since a standard signal that is already
    // pending is not queued a second time.
    void Step(Application& application)
    {
        // A lost signal fails the test instead of hanging it.
        if (ioskit::RunLoop::Main().Now() > deadline)
            application.Quit();
        const bool active = application.State() == ioskit::ApplicationState::Active;
        if (step == 0 && active)
            Send(SIGUSR1);
        else if (step == 1 && application.State() == ioskit::ApplicationState::Background)
            Send(SIGUSR2);
        else if (step == 2 && std::count(s_ApplicationEvents.begin(), s_ApplicationEvents.end(), "memory") == 1)
            Send(SIGUSR1);
        else if (step == 3 && active)
            Send(SIGTERM);
    }
    void Send(int signal)
    {
        // Advances before raising, so a later timer call waits for the next condition and does not
        // repeat this signal while its effect is still on the way.
        ++step;
        std::raise(signal);
    }

    bool started = false;
    int step = 0;
    double deadline = 0.0;
};

// Interrupts every other thread of the process with a memory-warning signal, the signal watcher's own thread among
// them, then asks to terminate: the watch must outlive a signal handled on its own thread.
class InterruptingDelegate : public ioskit::ApplicationDelegate
{
public:
    void DidBecomeActive(Application& application) override
    {
        if (started)
            return;
        started = true;
        deadline = ioskit::RunLoop::Main().Now() + 30.0;
        ioskit::RunLoop::Main().AddTimer(0.005, true, [this, &application] { Step(application); });
    }
    void DidReceiveMemoryWarning(Application&) override { s_ApplicationEvents.push_back("memory"); }
    void WillTerminate(Application&) override { s_ApplicationEvents.push_back("terminate"); }

private:
    // Works in two stages: interrupt the other threads once, then ask for termination after a
    // warning has come through. SIGTERM can end the run only if the watch still works after the
    // interruption, and otherwise the deadline does.
    void Step(Application& application)
    {
        if (ioskit::RunLoop::Main().Now() > deadline)
        {
            // Leaves a mark in the list, because quitting at the deadline would otherwise look
            // like a normal end of the run.
            s_ApplicationEvents.push_back("deadline");
            application.Quit();
            return;
        }
        if (step == 0)
        {
            // Moves on before the directory is opened, so the signals are sent in one pass even if
            // opendir fails.
            ++step;
            // The entries of /proc/self/task are kernel thread ids, so the caller's own id has to
            // be of that kind to be comparable.
            const long self = syscall(SYS_gettid);
            if (DIR* tasks = opendir("/proc/self/task"))
            {
                while (const dirent* entry = readdir(tasks))
                {
                    // The entries "." and ".." convert to 0, and the tid > 0 test below skips
                    // them.
                    const long tid = std::strtol(entry->d_name, nullptr, 10);
                    if (tid > 0 && tid != self)
                        syscall(SYS_tgkill, getpid(), tid, SIGUSR2);
                }
                closedir(tasks);
            }
        }
        else if (step == 1 && std::count(s_ApplicationEvents.begin(), s_ApplicationEvents.end(), "memory") >= 1)
        {
            // One warning or more is enough: how many are recorded depends on the number of
            // threads and on pending signals merging.
            ++step;
            std::raise(SIGTERM);
        }
    }

    bool started = false;
    int step = 0;
    double deadline = 0.0;
};

// These objects are constructed during static initialisation, before the tests run, so the names
// are known when ApplicationMain or CreateDelegateOfClass looks them up.
const ioskit::DelegateClassRegistration<InterruptingDelegate> kInterruptingRegistration("InterruptingDelegate");
const ioskit::DelegateClassRegistration<SignalledDelegate> kSignalledRegistration("SignalledDelegate");
const ioskit::DelegateClassRegistration<RecordingDelegate> kRecordingRegistration("RecordingDelegate");
const ioskit::DelegateClassRegistration<SubclassDelegate> kSubclassRegistration("SubclassDelegate");

class ApplicationTest : public ioskit_test::HostFixture
{
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        s_ApplicationEvents.clear();
        RecordingDelegate::frames = 0;
        // The prefix test keeps other notifications out of the list, which the tests compare as a
        // whole.
        ioskit::NotificationCenter::Default().AddObserver("", nullptr, [](const ioskit::Notification& n) {
            if (n.name.rfind("UIApplication", 0) == 0)
                s_ApplicationEvents.push_back(n.name);
        });
    }
};

TEST_F(ApplicationTest, MainLaunchesActivatesRunsUntilQuitAndTerminates)
{
    ioskit::ApplicationRunOptions options;
    options.launchOptions = ioskit::Value::Dictionary({{"mode", ioskit::Value("test")}});
    // A writable array, because argv holds char* and a string literal would not convert to it.
    char name[] = "tavix-player";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(ioskit::ApplicationMain(1, argv, "SubclassDelegate", options), 0);
    EXPECT_EQ(s_ApplicationEvents, (std::vector<std::string>{
                                       "subclass", "launch:test", "UIApplicationDidFinishLaunchingNotification",
                                       "active", "UIApplicationDidBecomeActiveNotification", "frame", "frame", "frame",
                                       "terminate", "UIApplicationWillTerminateNotification"}));
    // The fixture's clock starts at 100, and three one-second frames bring it to 103; launch and
    // activation take no virtual time.
    EXPECT_DOUBLE_EQ(ioskit::HostSeconds(), 103.0);
    EXPECT_EQ(Application::Shared(), nullptr);
    // The delegate's repeating timer refers to the application, which is gone by now, so it must
    // not remain in the loop.
    EXPECT_EQ(ioskit::RunLoop::Main().PendingTimerCount(), 0u);
    // Terminating flushed the defaults.
    ioskit::UserDefaults::ResetStandard();
    // Read after the standard defaults were reset, so the 1 has to come from what was stored and
    // not from the object that set it.
    EXPECT_EQ(ioskit::UserDefaults::Standard().IntegerForKey("launched"), 1);
}

TEST_F(ApplicationTest, MainWithATurnLimitAndAnUnknownClass)
{
    ioskit::ApplicationRunOptions options;
    options.launchOptions = ioskit::Value::Dictionary({{"mode", ioskit::Value("limited")}});
    options.maxTurns = 2;  // activation, then one frame
    EXPECT_EQ(ioskit::ApplicationMain(0, nullptr, "RecordingDelegate", options), 0);
    // One frame is short of the three that make the delegate quit, so it was the turn limit that
    // ended the run.
    EXPECT_EQ(RecordingDelegate::frames, 1);

    EXPECT_EQ(ioskit::ApplicationMain(0, nullptr, "NoSuchDelegate", options), 1);
    // The whole log is compared, so this also shows that the successful run before it logged
    // nothing there.
    EXPECT_EQ(ioskit_test::CapturedPlatformLog(),
              (std::vector<std::string>{"Unable to instantiate the application delegate: no class named NoSuchDelegate is registered"}));
}

TEST_F(ApplicationTest, LifecycleStepsFollowTheDevicesStateMachine)
{
    // Built without launching, so it starts inactive and the steps can be called by hand. A
    // refused step returns false and adds nothing to the list. Coming to the foreground leads only
    // to the inactive state, so BecomeActive is refused straight from the background but accepted
    // after EnterForeground.
    Application application(ioskit::CreateDelegateOfClass("RecordingDelegate"));
    EXPECT_EQ(Application::Shared(), &application);
    EXPECT_EQ(application.State(), ioskit::ApplicationState::Inactive);
    EXPECT_FALSE(application.ResignActive());
    EXPECT_TRUE(application.BecomeActive());
    EXPECT_FALSE(application.BecomeActive());
    EXPECT_TRUE(application.EnterBackground());  // resigns first
    EXPECT_EQ(application.State(), ioskit::ApplicationState::Background);
    EXPECT_FALSE(application.BecomeActive());
    EXPECT_TRUE(application.EnterForeground());
    EXPECT_TRUE(application.BecomeActive());
    EXPECT_TRUE(application.Terminate());
    EXPECT_FALSE(application.Terminate());
    EXPECT_EQ(s_ApplicationEvents, (std::vector<std::string>{
                                       "active", "UIApplicationDidBecomeActiveNotification",
                                       "resign", "UIApplicationWillResignActiveNotification",
                                       "background", "UIApplicationDidEnterBackgroundNotification",
                                       "foreground", "UIApplicationWillEnterForegroundNotification",
                                       "active", "UIApplicationDidBecomeActiveNotification",
                                       "terminate", "UIApplicationWillTerminateNotification"}));
}

// SIGUSR1 goes to the background and back, SIGUSR2 is a memory warning; the dispositions are restored after.
TEST_F(ApplicationTest, LifecycleSignalsDriveTheApplication)
{
    // The delegate's deadline has to measure real waiting for signals to be handled, not virtual
    // time that passes as fast as the loop turns.
    ioskit::UseRealTime();
    ioskit::ApplicationRunOptions options;
    options.handleLifecycleSignals = true;
        EXPECT_EQ(ioskit::ApplicationMain(0, nullptr, "SignalledDelegate", options), 0);
    std::vector<std::string> delegateEvents;
    for (const std::string& event : s_ApplicationEvents)
        if (event.rfind("UIApplication", 0) != 0)
            delegateEvents.push_back(event);
    // The last "resign" comes from SIGTERM, which takes an active application out of that state
    // before terminating it. Quit and Terminate in the tests above give "terminate" without it.
    EXPECT_EQ(delegateEvents, (std::vector<std::string>{"active", "resign", "background", "memory", "foreground",
                                                        "active", "resign", "terminate"}));
    for (int signal : {SIGUSR1, SIGUSR2, SIGTERM})
    {
        struct sigaction current{};
        // A null new action only queries the disposition and leaves it unchanged.
        sigaction(signal, nullptr, &current);
        EXPECT_EQ(current.sa_handler, SIG_DFL) << signal;
    }
}

TEST_F(ApplicationTest, ASignalHandledOnTheWatchersThreadDoesNotEndTheWatch)
{
    ioskit::UseRealTime();
    ioskit::ApplicationRunOptions options;
    options.handleLifecycleSignals = true;
    EXPECT_EQ(ioskit::ApplicationMain(0, nullptr, "InterruptingDelegate", options), 0);
    // Looks for the delegate's timeout mark, because the run returns 0 whether SIGTERM or the
    // deadline ended it.
    EXPECT_EQ(std::count(s_ApplicationEvents.begin(), s_ApplicationEvents.end(), "deadline"), 0)
        << "the termination signal was lost";
    EXPECT_GE(std::count(s_ApplicationEvents.begin(), s_ApplicationEvents.end(), "memory"), 1);
    EXPECT_EQ(std::count(s_ApplicationEvents.begin(), s_ApplicationEvents.end(), "terminate"), 1);
}

TEST_F(ApplicationTest, SystemCallbacksReachTheDelegate)
{
    Application application(ioskit::CreateDelegateOfClass("RecordingDelegate"));
    ioskit::Error error;
    error.localizedDescription = "no network";
    application.RegisterForRemoteNotificationsFailed(error);
    EXPECT_TRUE(application.OpenURL("game://level/2", "com.example.browser", ioskit::Value()));
    application.SetIdleTimerDisabled(true);
    EXPECT_TRUE(application.IsIdleTimerDisabled());
    // The exact list also shows that neither callback posts a UIApplication notification, and that
    // changing the idle timer records nothing.
    EXPECT_EQ(s_ApplicationEvents, (std::vector<std::string>{"register failed:no network",
                                                              "open game://level/2 from com.example.browser"}));
    // The base delegate does not handle the URL, so the application reports false.
    Application plain(std::make_unique<ioskit::ApplicationDelegate>());
    EXPECT_FALSE(plain.OpenURL("game://x", "", ioskit::Value()));
}
}
