// Tests of the application's background tasks: ended before their time, or expired at 180 s on the main loop.
#include "kits/ios/BackgroundTasks.h"

#include "kits/ios/RunLoop.h"

#include "kits/ios/tests/HostFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class BackgroundTasksTest : public ioskit_test::HostFixture
{
};

TEST_F(BackgroundTasksTest, AnOpenTaskExpiresAtItsTimeAndAnEndedOneNever)
{
    ioskit::RunLoop& loop = ioskit::RunLoop::Main();
    const size_t before = ioskit::OpenBackgroundTaskCount();
    const double start = loop.Now();
    std::vector<std::string> expired;
    const ioskit::BackgroundTaskId ended = ioskit::BeginBackgroundTask([&] { expired.push_back("ended"); });
    const ioskit::BackgroundTaskId late = ioskit::BeginBackgroundTask([&] {
        expired.push_back("late@" + std::to_string(static_cast<int>(loop.Now() - start)));
    });
    EXPECT_NE(ended, 0u);
    EXPECT_NE(ended, late);
    EXPECT_EQ(ioskit::OpenBackgroundTaskCount(), before + 2);
    loop.RunUntil(start + 40.0);
    ioskit::EndBackgroundTask(ended);
    ioskit::EndBackgroundTask(ended);  // a second end is ignored
    EXPECT_EQ(ioskit::OpenBackgroundTaskCount(), before + 1);
    loop.RunUntil(start + 179.0);
    EXPECT_TRUE(expired.empty());
    loop.RunUntil(start + 181.0);
    EXPECT_EQ(expired, std::vector<std::string>{"late@180"});
    EXPECT_EQ(ioskit::OpenBackgroundTaskCount(), before);
    // The expired task is closed: ending it now changes nothing.
    ioskit::EndBackgroundTask(late);
    EXPECT_EQ(ioskit::OpenBackgroundTaskCount(), before);
}
}
