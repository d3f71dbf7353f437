// Tests of AppEventFile: the lines it reads and refuses, and the delivery of its events through the application at
// their moments on virtual time.
#include "kits/ios/AppEventFile.h"

#include "kits/ios/Application.h"
#include "kits/ios/Clock.h"
#include "kits/ios/RunLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using ioskit::AppEventKind;
using ioskit::AppEventLine;

// Checks the event file in two halves: text is parsed and compared with tables of expected lines
// or errors, then parsed lines are scheduled and a delegate records what the application received
// and when. The recording delegate, the step list and the frame count share file-level state, so
// the scheduling test clears it first. That test runs on virtual time, where the clock moves with
// the loop and the frame count moves only when the test assigns it.
TEST(AppEventFile, ReadsEachEventAndTimeForm)
{
    const std::string text = "# lifecycle\n"
                             "\n"
                             "2 background\n"
                             "3s\tforeground\r\n"
                             "  f7   memory-warning  \n"
                             "12f resign-active\n"
                             "0.25 become-active\n";
    std::vector<AppEventLine> lines;
    std::string error;
    ASSERT_TRUE(ioskit::ParseAppEventFile(text, lines, error)) << error;
    struct Expected
    {
        // Selects which of the next two fields is compared; the other one is a filler 0.
        bool byFrame;
        double seconds;
        int64_t frame;
        AppEventKind kind;
        int32_t line;
    };
    const Expected expected[] = {
        {false, 2.0, 0, AppEventKind::Background, 3},    {false, 3.0, 0, AppEventKind::Foreground, 4},
        {true, 0.0, 7, AppEventKind::MemoryWarning, 5},  {true, 0.0, 12, AppEventKind::ResignActive, 6},
        {false, 0.25, 0, AppEventKind::BecomeActive, 7},
    };
    // Must stop the test on a mismatch, because the loop runs to lines.size() and would index past
    // the expected table.
    ASSERT_EQ(lines.size(), std::size(expected));
    for (size_t i = 0; i < lines.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].byFrame, expected[i].byFrame);
        if (expected[i].byFrame)
            EXPECT_EQ(lines[i].frame, expected[i].frame);
        else
            EXPECT_DOUBLE_EQ(lines[i].seconds, expected[i].seconds);
        EXPECT_EQ(lines[i].kind, expected[i].kind);
        EXPECT_EQ(lines[i].line, expected[i].line);
    }
}

TEST(AppEventFile, RefusesABadLineNamingIt)
{
    struct Case
    {
        std::string text;
        std::string error;
    };
    // Line numbers in the errors count comments and empty lines: in "# c\n\n2\n" the short line is
    // number 3. Frames start at 1, so f0 is refused, and event names are case-sensitive. The
    // 5002-byte line is refused for its length, although its event is unknown too.
    const Case cases[] = {
        {"1 background\n2 sideways\n",
         "line 2: unknown event \"sideways\" (background, foreground, memory-warning, resign-active, become-active)"},
        {"soon background\n", "line 1: bad time \"soon\" (seconds, or f<frame> from 1)"},
        {"f0 background\n", "line 1: bad time \"f0\" (seconds, or f<frame> from 1)"},
        {"-1 background\n", "line 1: bad time \"-1\" (seconds, or f<frame> from 1)"},
        {"# c\n\n2\n", "line 3: expected <when> <event>, found 1 fields"},
        {"2 background now\n", "line 1: expected <when> <event>, found 3 fields"},
        {"2 " + std::string(5000, 'x') + "\n", "line 1: longer than 4096 bytes"},
        {"2 Background\n",
         "line 1: unknown event \"Background\" (background, foreground, memory-warning, resign-active, become-active)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text.substr(0, 40));
        std::vector<AppEventLine> lines = {AppEventLine{}};
        std::string error;
        EXPECT_FALSE(ioskit::ParseAppEventFile(c.text, lines, error));
        EXPECT_EQ(error, c.error);
        // A refused file leaves what the caller had.
        EXPECT_EQ(lines.size(), 1u);
    }
    std::vector<AppEventLine> lines;
    std::string error;
    // A failure to read has no line to name, so the error comes without a "line N:" prefix.
    EXPECT_FALSE(ioskit::LoadAppEventFile("/nonexistent/events.txt", lines, error));
    EXPECT_EQ(error, "cannot be read");
}

std::vector<std::string> s_Steps;
uint64_t s_Frames = 0;

// Passed by pointer to the scheduler, which lets the test change the frame count after the events
// have been scheduled.
uint64_t Frames()
{
    return s_Frames;
}

class StepDelegate : public ioskit::ApplicationDelegate
{
    // Two decimals give the time a fixed width below ten seconds: 1.5 becomes "1.50 ", five
    // characters, so the name starts at index 5. The last check of the scheduling test relies on
    // that.
    static void Step(const char* name)
    {
        char at[32];
        std::snprintf(at, sizeof(at), "%.2f ", ioskit::RunLoop::Main().Now());
        s_Steps.push_back(at + std::string(name));
    }

public:
    void DidBecomeActive(ioskit::Application&) override { Step("active"); }
    void WillResignActive(ioskit::Application&) override { Step("resign"); }
    void DidEnterBackground(ioskit::Application&) override { Step("background"); }
    void WillEnterForeground(ioskit::Application&) override { Step("foreground"); }
    void DidReceiveMemoryWarning(ioskit::Application&) override { Step("memory"); }
};

TEST(AppEventFile, EventsReachTheApplicationAtTheirMomentsInTheirOrder)
{
    // Starting at zero makes the times written in the file equal to the loop times recorded in the
    // steps.
    ioskit::UseVirtualTime(0.0);
    ioskit::RunLoop& loop = ioskit::RunLoop::Main();
    loop.Reset();
    s_Steps.clear();
    s_Frames = 0;
    {
        // Lives in an inner block so that it is destroyed before the loop is reset and real time
        // comes back.
        ioskit::Application application(std::make_unique<StepDelegate>());
        ASSERT_TRUE(application.FinishLaunching(ioskit::Value()));
        ASSERT_TRUE(application.BecomeActive());
        // Becoming active has already recorded a step; dropping it leaves the scheduled events
        // alone in the list.
        s_Steps.clear();
        std::vector<AppEventLine> lines;
        std::string error;
        // Out of time order in the file; a second background in the background is ignored; two lines of one
        // moment keep their file order; the frame line waits for its frame whatever the clock says.
        ASSERT_TRUE(ioskit::ParseAppEventFile("f5 memory-warning\n"
                                              "3 foreground\n"
                                              "1.5 background\n"
                                              "2 background\n"
                                              "4 memory-warning\n"
                                              "4 resign-active\n"
                                              "4.5 become-active\n",
                                              lines, error))
            << error;
        ioskit::ScheduleAppEvents(std::move(lines), &Frames);
        loop.RunUntil(5.0);
        // Seven steps come from six timed lines. The background at 1.5 resigns first and the
        // foreground at 3 also activates, giving two steps each, while the background at 2 gives
        // none.
        const std::vector<std::string> timed = {"1.50 resign",  "1.50 background", "3.00 foreground", "3.00 active",
                                                "4.00 memory", "4.00 resign",     "4.50 active"};
        EXPECT_EQ(s_Steps, timed);
        // A turn to end: the player's frames make them.
        s_Frames = 3;
        loop.PerformAfterDelay(0.5, [] {});
        loop.RunUntil(6.0);
        EXPECT_EQ(s_Steps.size(), timed.size()) << "frame 5's event came before frame 4 ran";
        // With four frames done the fifth is next, so f5 is due now; at a count of 3 it was still
        // waiting.
        s_Frames = 4;
        loop.PerformAfterDelay(0.5, [] {});
        loop.RunUntil(7.0);
        ASSERT_EQ(s_Steps.size(), timed.size() + 1);
        // Compares the name without its time, since the moment depends on the turn in which the
        // loop notices the new count.
        EXPECT_EQ(s_Steps.back().substr(5), "memory");
    }
    loop.Reset();
    ioskit::UseRealTime();
}
}
