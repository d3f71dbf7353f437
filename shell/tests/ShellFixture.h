// ShellFixture: a fresh stand-in device per shell test (bundle, home, virtual clock) and a recorder of the
// engine calls the shell makes.
#pragma once

#include "kits/ios/Clock.h"
#include "kits/ios/GameController.h"
#include "kits/ios/Host.h"
#include "kits/ios/NotificationCenter.h"
#include "kits/ios/PlatformLog.h"
#include "kits/ios/RunLoop.h"
#include "kits/ios/SystemKeyboard.h"
#include "shell/ActivityIndicator.h"
#include "shell/DeviceInfo.h"
#include "shell/EngineCalls.h"
#include "shell/KeyboardDelegate.h"
#include "shell/SplashScreen.h"
#include "shell/StatusBarAnswers.h"
#include "player/iPhoneUtilities.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

// What the shell handed to the engine, in the order it did.
struct EngineCallRecord
{
    std::vector<std::pair<ioskit::View*, int32_t>> touchModes;
    int32_t targetResolution = 0;
    int32_t contentOrientation = 1;
    std::shared_ptr<ioskit::View> rootView;
};

EngineCallRecord& RecordedEngineCalls();
// Installs recorders for every engine call and the app-controller facts.
void InstallRecordingEngineCalls();

class ShellFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/shell-test-XXXXXX";
        root = mkdtemp(pattern);
        config.bundlePath = root + "/Bundle";
        config.homePath = root + "/Home";
        std::filesystem::create_directories(config.bundlePath);
        ioskit::SetPlatformLogSink([](const std::string&) {});
        Reconfigure();
        ioskit::UseVirtualTime(100.0);
        ioskit::RunLoop::Main().Reset();
        RecordedEngineCalls() = EngineCallRecord{};
        InstallRecordingEngineCalls();
    }

    void TearDown() override
    {
        KeyboardDelegate::Shutdown();
        HideActivityIndicator();
        HideSplashScreen();
        ioskit::GameController::ResetAll();
        ioskit::SystemKeyboard::Main().Reset();
        SetEngineCalls(EngineCalls{});
        SetAppControllerFacts(AppControllerFacts{});
        SetLaunchStoryboardNameSource(&ReadLaunchStoryboardName);
        ioskit::RunLoop::Main().Reset();
        ioskit::NotificationCenter::Default().RemoveAllObservers();
        ioskit::UseRealTime();
        ioskit::ConfigureHost(ioskit::HostConfig{});
        ResetDeviceInfoCache();
        ResetStatusBarAnswers();
        ioskit::SetPlatformLogSink(nullptr);
        std::filesystem::remove_all(root);
    }

    // Applies a changed config and drops the answers cached from the old one.
    void Reconfigure()
    {
        ioskit::ConfigureHost(config);
        ResetDeviceInfoCache();
        ResetStatusBarAnswers();
    }

    void WriteBundleFile(const std::string& name, const std::string& text)
    {
        std::ofstream out(config.bundlePath + "/" + name, std::ios::binary | std::ios::trunc);
        out << text;
    }

    std::string root;
    ioskit::HostConfig config;
};

