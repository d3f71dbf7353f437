// Tests of the SDK's network-reachable flag: its class set-up's monitor of the reachability host setting. The
// suite runs in a process of its own, so the class set-up first happens here, with the test's host.
#include "publisher_sdk/PelkThreads.h"

#include "publisher_sdk/tests/SdkTestFixture.h"

#include "kits/ios/NotificationCenter.h"
#include "kits/ios/ReachabilityMonitor.h"
#include "kits/ios/UserDefaults.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace
{
class PelkReachabilityTest : public pelk_test::SdkTestFixture
{
};

TEST_F(PelkReachabilityTest, ConnectedFollowsTheReachabilityHostAndEachChangeIsPostedOnce)
{
    // A host listening on loopback, as the stand-in does.
    int port = 0;
    const int listener = pelk_test::ListenOnLoopback(0, port);
    ioskit::UserDefaults::Standard().SetString("sdk.reachability_host", "http://127.0.0.1:" + std::to_string(port));
    ioskit::UserDefaults::Standard().SetString("sdk.reachability_interval_seconds", "4");
    int posts = 0;
    const ioskit::ObserverHandle observer = ioskit::NotificationCenter::Default().AddObserver(
        ioskit::kReachabilityChangedNotification, nullptr, [&](const ioskit::Notification&) { ++posts; });

    ioskit::RunLoop& loop = ioskit::RunLoop::Main();
    EXPECT_FALSE(pelk::PelkUtils::connected());
    loop.RunUntil(loop.Now() + 1.0);
    EXPECT_TRUE(pelk::PelkUtils::connected());
    EXPECT_EQ(posts, 1);
    // Still there at the tries of 104 and 108: no further post.
    loop.RunUntil(loop.Now() + 8.5);
    EXPECT_EQ(posts, 1);
    close(listener);
    // The try at 112 finds it gone.
    loop.RunUntil(loop.Now() + 3.0);
    EXPECT_FALSE(pelk::PelkUtils::connected());
    EXPECT_EQ(posts, 2);
    ioskit::NotificationCenter::Default().RemoveObserver(observer);
}
}
