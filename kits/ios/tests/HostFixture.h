// HostFixture: a fresh home and bundle folder per test, a virtual clock and a captured platform log.
#pragma once

#include "kits/ios/Clock.h"
#include "kits/ios/Host.h"
#include "kits/ios/NotificationCenter.h"
#include "kits/ios/PlatformLog.h"
#include "kits/ios/RunLoop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ioskit_test
{
inline std::vector<std::string>& CapturedPlatformLog()
{
    static std::vector<std::string> lines;
    return lines;
}

inline void CapturePlatformLog(const std::string& message)
{
    CapturedPlatformLog().push_back(message);
}

inline void WriteTextFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::string ReadTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class HostFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/ioskit-test-XXXXXX";
        root = mkdtemp(pattern);
        bundlePath = root + "/Bundle";
        homePath = root + "/Home";
        std::filesystem::create_directories(bundlePath);
        config.bundlePath = bundlePath;
        config.homePath = homePath;
        ioskit::ConfigureHost(config);
        ioskit::UseVirtualTime(100.0);
        ioskit::RunLoop::Main().Reset();
        CapturedPlatformLog().clear();
        ioskit::SetPlatformLogSink(&CapturePlatformLog);
    }

    void TearDown() override
    {
        ioskit::SetPlatformLogSink(nullptr);
        ioskit::RunLoop::Main().Reset();
        ioskit::NotificationCenter::Default().RemoveAllObservers();
        ioskit::UseRealTime();
        ioskit::ConfigureHost(ioskit::HostConfig{});
        std::filesystem::remove_all(root);
    }

    // Applies a changed config (kept in this fixture's folders).
    void Reconfigure() { ioskit::ConfigureHost(config); }

    std::string root;
    std::string bundlePath;
    std::string homePath;
    ioskit::HostConfig config;
};
}
