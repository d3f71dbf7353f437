// Tests of the SDK's logger: which lines are written, their text, and the echo.
#include "publisher_sdk/PelkLog.h"

#include "publisher_sdk/tests/SdkTestFixture.h"

#include "kits/ios/Clock.h"
#include "kits/ios/Dispatch.h"
#include "kits/ios/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::vector<std::string> s_Echoed;

void Echo(const char* line)
{
    s_Echoed.push_back(line);
}

class PelkLogTest : public pelk_test::SdkTestFixture
{
protected:
    void SetUp() override
    {
        SdkTestFixture::SetUp();
        s_Echoed.clear();
    }
    void TearDown() override
    {
        pelk::setLogEcho(nullptr);
        SdkTestFixture::TearDown();
    }

    static std::string Line(const char* level, int line, const std::string& message)
    {
        return std::string("PELK ") + level + " <PelkLogTests.cpp:(" + std::to_string(line) + ")> " + message;
    }

    // What reached the system log so far, without writing the held lines first.
    static std::vector<std::string> Written()
    {
        std::lock_guard<std::mutex> lock(pelk_test::CapturedLogMutex());
        return pelk_test::CapturedLogLines();
    }

    static std::string RaceLine(int line, const std::string& message)
    {
        return "PELK WARN <Race.mm:(" + std::to_string(line) + ")> " + message;
    }
};

constexpr int kRaceLines = 20;

// A queue task that writes kRaceLines lines, lines 0 and up, while the other queue's task writes its own.
ioskit::DispatchTask RaceWriter(const char* name, std::atomic<int>& started, std::atomic<int>& finished)
{
    return [name, &started, &finished] {
        ++started;
        while (started.load() < 2)
            std::this_thread::yield();
        for (int i = 0; i < kRaceLines; ++i)
        {
            pelk::log(pelk::kLogWarning, "Race.mm", i, "%s %d", name, i);
            std::this_thread::yield();
        }
        ++finished;
    };
}

TEST_F(PelkLogTest, SetLogEchoWritesItsTwoLines)
{
    pelk::setLogEcho(&Echo);
    pelk::setLogEcho(nullptr);
    EXPECT_EQ(Log(), (std::vector<std::string>{"Setting logEcho block", "Clearing logEcho block"}));
    EXPECT_TRUE(s_Echoed.empty());
}

TEST_F(PelkLogTest, DebugLinesNeedTheDebugFlagAndWarningsAreAlwaysWrittenAndEchoed)
{
    pelk::setLogEcho(&Echo);
    ClearLog();
    ASSERT_FALSE(pelk::isDebug());
    PELK_DEBUG("hidden %d", 1);
    EXPECT_TRUE(Log().empty());
    EXPECT_TRUE(s_Echoed.empty());

    const int warnLine = __LINE__ + 1;
    PELK_WARN("user %s has %d items", "ada", 42);
    // Any level but 0 is a warning.
    const int levelTwoLine = __LINE__ + 1;
    PELK_LOG(2, "second %s", "level");
    pelk::setDebug(true);
    const int debugLine = __LINE__ + 1;
    PELK_DEBUG("shown %.1f%%", 12.5);
    // A message holding a conversion stays text in the line.
    const int percentLine = __LINE__ + 1;
    PELK_WARN("%s", "100%s done");
    // No format: no line.
    pelk::log(pelk::kLogWarning, __FILE__, __LINE__, nullptr);

    const std::vector<std::string> expected = {
        Line("WARN", warnLine, "user ada has 42 items"),
        Line("WARN", levelTwoLine, "second level"),
        Line("DEBUG", debugLine, "shown 12.5%"),
        Line("WARN", percentLine, "100%s done"),
    };
    EXPECT_EQ(Log(), expected);
    EXPECT_EQ(s_Echoed, expected);
}

TEST_F(PelkLogTest, NoneStandsAsNullAndAPathlessFileIsKept)
{
    pelk::log(pelk::kLogWarning, "Bare.mm", 7, "value %s", pelk::OrNull(nullptr));
    pelk::log(pelk::kLogWarning, nullptr, 8, "value %s", pelk::OrNull("set"));
    EXPECT_EQ(Log(), (std::vector<std::string>{"PELK WARN <Bare.mm:(7)> value (null)",
                                                "PELK WARN <(null):(8)> value set"}));
}

// Two queues write at the same time, a thread of no queue once, the main thread while they run: the main thread's
// lines are written as made, the others once the clock settles, grouped by queue label (the empty one first; the
// queue made first has the later label), each queue's lines in its order, and echoed the same.
TEST_F(PelkLogTest, OnVirtualTimeLinesOffTheMainThreadComeAtTheSettledClockGroupedByQueue)
{
    pelk::setLogEcho(&Echo);
    ClearLog();
    s_Echoed.clear();
    std::atomic<int> started{0};
    std::atomic<int> finished{0};
    std::vector<std::string> mainLines;
    {
        ioskit::DispatchQueue later("race queue b");
        ioskit::DispatchQueue earlier("race queue a");
        later.Async(RaceWriter("b", started, finished));
        earlier.Async(RaceWriter("a", started, finished));
        std::thread bare([] { pelk::log(pelk::kLogWarning, "Race.mm", 99, "%s", "no queue"); });
        while (started.load() < 2)
            std::this_thread::yield();
        for (int i = 0; i < 5; ++i)
        {
            pelk::log(pelk::kLogWarning, "Race.mm", 50 + i, "main %d", i);
            mainLines.push_back(RaceLine(50 + i, "main " + std::to_string(i)));
        }
        bare.join();
        while (finished.load() < 2)
            std::this_thread::yield();
        EXPECT_EQ(Written(), mainLines);

        ioskit::RunLoop& loop = ioskit::RunLoop::Main();
        const double start = loop.Now();
        loop.RunUntil(start + 1.0);
        EXPECT_DOUBLE_EQ(loop.Now(), start + 1.0);
    }
    std::vector<std::string> expected = mainLines;
    expected.push_back(RaceLine(99, "no queue"));
    for (const char* name : {"a", "b"})
    {
        for (int i = 0; i < kRaceLines; ++i)
            expected.push_back(RaceLine(i, std::string(name) + " " + std::to_string(i)));
    }
    EXPECT_EQ(Written(), expected);
    EXPECT_EQ(s_Echoed, expected);
}

TEST_F(PelkLogTest, OnRealTimeALineOffTheMainThreadIsWrittenAsItIsMade)
{
    ioskit::UseRealTime();
    ioskit::DispatchQueue queue("real queue");
    queue.Sync([] { pelk::log(pelk::kLogWarning, "Race.mm", 3, "%s", "from the queue"); });
    std::thread bare([] { pelk::log(pelk::kLogWarning, "Race.mm", 4, "%s", "from a thread"); });
    bare.join();
    EXPECT_EQ(Written(), (std::vector<std::string>{RaceLine(3, "from the queue"), RaceLine(4, "from a thread")}));
}
}
