// PlayerFixture: a fresh stand-in device home for each player test, with the platform log kept quiet.
#pragma once

#include "kits/ios/Host.h"
#include "kits/ios/PlatformLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class PlayerFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/player-test-XXXXXX";
        root = mkdtemp(pattern);
        config.bundlePath = root + "/Bundle";
        config.homePath = root + "/Home";
        std::filesystem::create_directories(config.bundlePath);
        ioskit::ConfigureHost(config);
    }

    void TearDown() override
    {
        ioskit::ConfigureHost(ioskit::HostConfig{});
        std::filesystem::remove_all(root);
    }

    std::string root;
    ioskit::HostConfig config;
};
