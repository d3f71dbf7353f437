// SdkTestFixture: a fresh bundle (with its SDK bundle folder) and home per test, a virtual clock from 100 s, an empty
// main loop, session checks sent nowhere and the system log's lines captured, which may come from any thread (the
// SDK's lines held off the main thread are written before the log is read or cleared).
#pragma once

#include "publisher_sdk/PelkActiveUser.h"
#include "publisher_sdk/PelkLog.h"

#include "kits/ios/Clock.h"
#include "kits/ios/Host.h"
#include "kits/ios/PlatformLog.h"
#include "kits/ios/RunLoop.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace pelk_test
{
// A socket listening on 127.0.0.1 at the port (0: any), as a reachability host; the port it took in outPort.
inline int ListenOnLoopback(int port, int& outPort)
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    EXPECT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(listen(listener, 16), 0);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    outPort = ntohs(address.sin_port);
    return listener;
}

inline std::mutex& CapturedLogMutex()
{
    static std::mutex mutex;
    return mutex;
}

inline std::vector<std::string>& CapturedLogLines()
{
    static std::vector<std::string> lines;
    return lines;
}

inline void CaptureLogLine(const std::string& line)
{
    std::lock_guard<std::mutex> lock(CapturedLogMutex());
    CapturedLogLines().push_back(line);
}

class SdkTestFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/pelk-test-XXXXXX";
        root = mkdtemp(pattern);
        bundlePath = root + "/Bundle";
        sdkBundlePath = bundlePath + "/PelladromeSDK.bundle";
        std::filesystem::create_directories(sdkBundlePath);
        ioskit::HostConfig config;
        config.bundlePath = bundlePath;
        config.homePath = root + "/Home";
        ioskit::ConfigureHost(config);
        ioskit::UseVirtualTime(100.0);
        ioskit::RunLoop::Main().Reset();
        ClearLog();
        ioskit::SetPlatformLogSink(&CaptureLogLine);
        // Session checks go nowhere unless a test sends them somewhere itself.
        pelk::PelkActiveUser::setSessionSubmitter(
            [](const ioskit::URLRequest&, pelk::SessionSuccess, pelk::SessionFailure) {});
    }

    void TearDown() override
    {
        pelk::writeHeldLines();
        pelk::PelkActiveUser::setSessionSubmitter(nullptr);
        ioskit::SetPlatformLogSink(nullptr);
        pelk::setDebug(false);
        ioskit::RunLoop::Main().Reset();
        ioskit::UseRealTime();
        ioskit::ConfigureHost(ioskit::HostConfig{});
        std::filesystem::remove_all(root);
    }

    void WriteSdkFile(const std::string& name, const std::string& text) const
    {
        std::ofstream out(sdkBundlePath + "/" + name, std::ios::binary | std::ios::trunc);
        out << text;
    }

    std::string root;
    std::string bundlePath;
    std::string sdkBundlePath;

    static void ClearLog()
    {
        pelk::writeHeldLines();
        std::lock_guard<std::mutex> lock(CapturedLogMutex());
        CapturedLogLines().clear();
    }

    static std::vector<std::string> Log()
    {
        pelk::writeHeldLines();
        std::lock_guard<std::mutex> lock(CapturedLogMutex());
        return CapturedLogLines();
    }
};
}
