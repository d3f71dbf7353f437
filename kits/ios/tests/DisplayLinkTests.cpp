// Tests of the display link on virtual time, frame limits and termination signals of the application.
#include "kits/ios/Application.h"
#include "kits/ios/Clock.h"
#include "kits/ios/DisplayLink.h"
#include "kits/ios/NotificationCenter.h"
#include "kits/ios/RunLoop.h"

#include "kits/ios/tests/HostFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

using namespace ioskit;

namespace
{
using DisplayLinkTest = ioskit_test::HostFixture;

// The pattern of one frame in flight: pause on firing, un-pause from the main queue after the frame.
struct PacedFrames
{
    std::vector<double> frameTimes;
    bool skipFrames = false;
    DisplayLink link{[this](DisplayLink& l) {
        l.SetPaused(true);
        RunLoop::Main().DispatchAsync([this, &l] {
            if (!skipFrames)
                frameTimes.push_back(l.Timestamp() - 100.0);
            l.SetPaused(false);
        });
    }};
};

TEST_F(DisplayLinkTest, FiresEveryIntervalRefreshesWithOneFrameInFlight)
{
    for (int interval : {1, 2, 3})
    {
        SCOPED_TRACE(interval);
        UseVirtualTime(100.0);
        RunLoop::Main().Reset();
        PacedFrames frames;
        frames.link.SetFrameInterval(interval);
        frames.link.AddToRunLoop(RunLoop::Main());
        RunLoop::Main().RunTurns(6 * interval);
        ASSERT_EQ(frames.frameTimes.size(), 6u);
        for (size_t i = 0; i < frames.frameTimes.size(); ++i)
            EXPECT_NEAR(frames.frameTimes[i], (i + 1) * interval / 60.0, 1e-9);
        EXPECT_EQ(frames.link.FireCount(), 6u);
        EXPECT_DOUBLE_EQ(frames.link.Duration(), 1.0 / 60.0);
    }
}

TEST_F(DisplayLinkTest, PausedLinkLetsRefreshesPassAndResumesOnTheNextOne)
{
    PacedFrames frames;
    frames.link.SetFrameInterval(0);
    EXPECT_EQ(frames.link.FrameInterval(), 1);
    frames.link.SetFrameInterval(2);
    frames.link.AddToRunLoop(RunLoop::Main());
    RunLoop::Main().RunTurns(2);  // refreshes 1 and 2: one frame
    frames.link.SetPaused(true);
    RunLoop::Main().RunTurns(5);  // refreshes 3-7 pass
    frames.link.SetPaused(false);
    RunLoop::Main().RunTurns(1);  // refresh 8 is due
    frames.link.SetFrameInterval(-1);  // as a script setting -1: every refresh
    RunLoop::Main().RunTurns(1);
    ASSERT_EQ(frames.frameTimes.size(), 3u);
    EXPECT_NEAR(frames.frameTimes[0], 2 / 60.0, 1e-9);
    EXPECT_NEAR(frames.frameTimes[1], 8 / 60.0, 1e-9);
    EXPECT_NEAR(frames.frameTimes[2], 9 / 60.0, 1e-9);

    frames.link.Invalidate();
    EXPECT_FALSE(frames.link.IsValid());
    EXPECT_EQ(RunLoop::Main().PendingTimerCount(), 0u);
    RunLoop::Main().RunTurns(3);
    EXPECT_EQ(frames.frameTimes.size(), 3u);
}

TEST_F(DisplayLinkTest, LinkInvalidatedFromItsOwnActionStops)
{
    int fired = 0;
    auto link = std::make_unique<DisplayLink>([&](DisplayLink& self) {
        ++fired;
        self.Invalidate();
    });
    link->AddToRunLoop(RunLoop::Main());
    link->AddToRunLoop(RunLoop::Main());  // ignored
    RunLoop::Main().RunTurns(4);
    EXPECT_EQ(fired, 1);
}

// A delegate that starts a paced display link once active, as a shell would.
class FrameDelegate : public ApplicationDelegate
{
public:
    static bool& RaiseOnSecondFrame()
    {
        static bool raise = false;
        return raise;
    }
    static std::vector<std::string>& Log()
    {
        static std::vector<std::string> log;
        return log;
    }
    void DidBecomeActive(Application&) override
    {
        Log().push_back("active");
        link = std::make_unique<DisplayLink>([](DisplayLink& l) {
            l.SetPaused(true);
            RunLoop::Main().DispatchAsync([&l] {
                Log().push_back("frame " + std::to_string(l.FireCount()));
                // The link stays paused after the signal, so no frame races the signal's way to the main queue.
                if (RaiseOnSecondFrame() && l.FireCount() == 2)
                {
                    std::raise(SIGTERM);
                    return;
                }
                l.SetPaused(false);
            });
        });
        link->SetFrameInterval(2);
        link->AddToRunLoop(RunLoop::Main());
    }
    void WillResignActive(Application&) override { Log().push_back("resign"); }
    void WillTerminate(Application&) override
    {
        Log().push_back("terminate");
        link.reset();
    }
    std::unique_ptr<DisplayLink> link;
};
DelegateClassRegistration<FrameDelegate> s_FrameDelegate("FrameDelegate");

TEST_F(DisplayLinkTest, ApplicationRunsAFrameLimitOnVirtualTime)
{
    FrameDelegate::Log().clear();
    FrameDelegate::RaiseOnSecondFrame() = false;
    ApplicationRunOptions options;
    options.maxFrames = 3;
    options.handleTerminationSignals = false;
    EXPECT_EQ(ApplicationMain(0, nullptr, "FrameDelegate", options), 0);
    EXPECT_EQ(FrameDelegate::Log(), (std::vector<std::string>{"active", "frame 1", "frame 2", "frame 3", "terminate"}));
    EXPECT_NEAR(HostSeconds(), 100.0 + 6 / 60.0, 1e-9);
}

TEST_F(DisplayLinkTest, TerminationSignalResignsActiveAndTerminates)
{
    FrameDelegate::Log().clear();
    FrameDelegate::RaiseOnSecondFrame() = true;
    UseRealTime();
    ApplicationRunOptions options;
    options.maxTurns = 100000;  // a guard; the signal ends the run long before
    EXPECT_EQ(ApplicationMain(0, nullptr, "FrameDelegate", options), 0);
    EXPECT_EQ(FrameDelegate::Log(), (std::vector<std::string>{"active", "frame 1", "frame 2", "resign", "terminate"}));
    // The previous disposition is back.
    struct sigaction current{};
    sigaction(SIGTERM, nullptr, &current);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
    FrameDelegate::RaiseOnSecondFrame() = false;
}
}

TEST_F(DisplayLinkTest, FixedFrameClockAdvancesOneStepPerFiringWhateverTheRefreshes)
{
    UseVirtualTime(100.0);
    RunLoop::Main().Reset();
    DisplayLink::UseFixedFrameClock(0.25);
    std::vector<double> clockAtFrame;
    DisplayLink link([&](DisplayLink&) { clockAtFrame.push_back(DisplayLink::FrameClockSeconds()); });
    link.SetFrameInterval(3); // three refreshes of 1/60 s per firing, yet one step of the frame clock
    link.AddToRunLoop(RunLoop::Main());
    RunLoop::Main().RunTurns(12);
    ASSERT_EQ(clockAtFrame.size(), 4u);
    for (size_t i = 0; i < clockAtFrame.size(); ++i)
        EXPECT_DOUBLE_EQ(clockAtFrame[i], 0.25 * static_cast<double>(i + 1));

    // Without a step the frame clock is the host's.
    DisplayLink::UseFixedFrameClock(0.0);
    EXPECT_DOUBLE_EQ(DisplayLink::FrameClockSeconds(), HostSeconds());
}
