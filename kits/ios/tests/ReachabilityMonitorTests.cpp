// Tests of the reachability monitor against a listening socket on loopback, on virtual time.
#include "kits/ios/ReachabilityMonitor.h"

#include "kits/ios/NotificationCenter.h"
#include "kits/ios/RunLoop.h"

#include "kits/ios/tests/HostFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ioskit::ReachabilityMonitor;
using ioskit::RunLoop;

namespace
{
// A TCP socket listening on 127.0.0.1 at a port of the system's choice; it accepts nothing itself.
struct Listener
{
    int fd = -1;
    int port = 0;
    Listener()
    {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fd, 16);
        socklen_t length = sizeof address;
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~Listener() { Close(); }
    void Close()
    {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
};

class ReachabilityMonitorTest : public ioskit_test::HostFixture
{
};

TEST_F(ReachabilityMonitorTest, TurnsReachableAtTheFirstTryAndUnreachableAtTheTryAfterTheHostStops)
{
    Listener listener;
    RunLoop& loop = RunLoop::Main();
    std::vector<std::string> events;
    ReachabilityMonitor monitor("http://127.0.0.1:" + std::to_string(listener.port) + "/", 5.0);
    monitor.SetCallback([&](bool reachable) { events.push_back(std::string(reachable ? "up" : "down") + "@" +
                                                               std::to_string(loop.Now())); });
    const ioskit::ObserverHandle observer = ioskit::NotificationCenter::Default().AddObserver(
        ioskit::kReachabilityChangedNotification, nullptr,
        [&](const ioskit::Notification&) { events.push_back("posted@" + std::to_string(loop.Now())); });
    EXPECT_FALSE(monitor.IsReachable());
    monitor.Start();
    loop.RunUntil(loop.Now() + 7.0);
    EXPECT_TRUE(monitor.IsReachable());
    // The first try at 100 changed it; the one at 105 found it as it was.
    EXPECT_EQ(events, (std::vector<std::string>{"up@100.000000", "posted@100.000000"}));
    listener.Close();
    loop.RunUntil(loop.Now() + 10.0);
    EXPECT_FALSE(monitor.IsReachable());
    EXPECT_EQ(events, (std::vector<std::string>{"up@100.000000", "posted@100.000000", "down@110.000000",
                                                 "posted@110.000000"}));
    monitor.Stop();
    ioskit::NotificationCenter::Default().RemoveObserver(observer);
}

TEST_F(ReachabilityMonitorTest, AReservedInvalidNameIsNeverReachableAndPostsNothing)
{
    RunLoop& loop = RunLoop::Main();
    int posts = 0;
    const ioskit::ObserverHandle observer = ioskit::NotificationCenter::Default().AddObserver(
        ioskit::kReachabilityChangedNotification, nullptr, [&](const ioskit::Notification&) { ++posts; });
    ReachabilityMonitor monitor("https://reachability.example.invalid", 1.0);
    monitor.Start();
    loop.RunUntil(loop.Now() + 3.5);
    EXPECT_FALSE(monitor.IsReachable());
    EXPECT_EQ(posts, 0);
    ioskit::NotificationCenter::Default().RemoveObserver(observer);
}
}
