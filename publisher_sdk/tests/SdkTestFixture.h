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

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace pelk_test
{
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
