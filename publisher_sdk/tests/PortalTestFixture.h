// PortalTestFixture: a key window of a chosen screen with a game root controller, the SDK bundle's toolbar and button
// images at sizes of their own (each a colour of its own), the SDK started with an event recorder, and the portal's
// button, controller and web view forgotten after each test.
#pragma once

#include "publisher_sdk/PelkMobile.h"
#include "publisher_sdk/PelkWebViewManager.h"
#include "publisher_sdk/PelladromeAPI.h"
#include "publisher_sdk/tests/SdkTestFixture.h"

#include "kits/ios/Host.h"
#include "kits/ios/Image.h"
#include "kits/ios/PixelBuffer.h"
#include "kits/ios/SystemKeyboard.h"
#include "kits/ios/View.h"
#include "kits/ios/ViewController.h"
#include "kits/ios/Window.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pelk_test
{
struct PortalImage
{
    const char* name;
    int32_t width;
    int32_t height;
    uint8_t red;  // each image's own colour: red, 40, 90
};

// Sizes of their own, none square but the button's, so a swapped width and height shows.
constexpr PortalImage kPortalImages[] = {
    {"toolbar-background", 3, 40, 10}, {"toolbar-logo", 90, 30, 20},  {"toolbar-close", 40, 36, 30},
    {"toolbar-menu", 36, 32, 40},      {"toolbar-menu-disabled", 36, 32, 50}, {"pelk32", 32, 32, 60},
    {"pelk48", 48, 48, 70},            {"pelk64", 64, 64, 80},
};

inline void WritePortalPng(const std::string& path, int32_t width, int32_t height, uint8_t red)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        pixels[i] = red;
        pixels[i + 1] = 40;
        pixels[i + 2] = 90;
        pixels[i + 3] = 255;
    }
    const std::vector<uint8_t> png = ioskit::Image::WithPixels(width, height, 1.0, pixels)->PNGRepresentation();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

// The first texel's red of a view's content image; -1 without one.
inline int ContentRed(const ioskit::View& view)
{
    const std::shared_ptr<ioskit::CVPixelBuffer> image = view.ContentImage();
    if (!image)
        return -1;
    const std::vector<uint8_t> bgra = image->CopyBytes();
    return bgra.size() >= 4 ? bgra[2] : -1;
}

class PortalTestFixture : public SdkTestFixture
{
protected:
    // The screen the window and the controller's view take, in points.
    ioskit::Size ScreenSize() const { return screenSize; }

    void SetUp() override
    {
        SdkTestFixture::SetUp();
        Configure("8.2", ioskit::DeviceIdiom::Phone);
        for (const PortalImage& image : kPortalImages)
            WritePortalPng(sdkBundlePath + "/" + image.name + ".png", image.width, image.height, image.red);
        MakeWindow(true);
    }

    void TearDown() override
    {
        // An open portal is closed, and the panel's loads finish (the host refuses them), before the SDK's parts go.
        if (pelk::PelkMobile::shared().isWindowOpenIfMade())
            pelk::PelkMobile::shared().closePelladromeWindow();
        RunFor(1.0);
        ioskit::SystemKeyboard::Main().Reset();
        pelk::PelladromeAPI::resetForTesting();
        pelk::PelkMobile::resetForTesting();
        pelk::PelkWebViewManager::resetForTesting();
        window.reset();
        root.reset();
        SdkTestFixture::TearDown();
    }

    void Configure(const std::string& systemVersion, ioskit::DeviceIdiom idiom)
    {
        ioskit::HostConfig config = ioskit::GetHostConfig();
        config.device.systemVersion = systemVersion;
        config.device.idiom = idiom;
        config.device.screenWidthPoints = static_cast<int32_t>(ScreenSize().width);
        config.device.screenHeightPoints = static_cast<int32_t>(ScreenSize().height);
        ioskit::ConfigureHost(config);
    }

    // A key window as large as the screen; with a root controller when asked.
    void MakeWindow(bool withRoot)
    {
        window.reset();
        root.reset();
        window = std::make_unique<ioskit::Window>(ioskit::Rect{{0, 0}, ScreenSize()});
        if (withRoot)
        {
            root = std::make_shared<ioskit::ViewController>();
            window->SetRootViewController(root);
        }
        window->MakeKeyAndVisible();
    }

    // The SDK started (so its events go out), its events recorded as they arrive on the main thread.
    void StartSdk()
    {
        pelk::PelladromeAPI::initialize(4242, "key", SdkSettings());
        pelk::PelladromeAPI::instance()->setApiEventListener([this](const std::string& event) {
            std::lock_guard<std::mutex> lock(eventsMutex);
            events.push_back(event);
        });
        RunFor(1.0);
        std::lock_guard<std::mutex> lock(eventsMutex);
        events.clear();
    }

    // The portal's host refuses at once: no test waits on a name lookup or a host that does not answer.
    static pelk::PelkUtils::Json SdkSettings()
    {
        return pelk::PelkUtils::Json{{"domain", "127.0.0.1:9"}};
    }

    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> lock(eventsMutex);
        return events;
    }

    static void RunFor(double seconds)
    {
        ioskit::RunLoop& loop = ioskit::RunLoop::Main();
        loop.RunUntil(loop.Now() + seconds);
    }

    // The SDK's warning lines' messages.
    static std::vector<std::string> SdkWarnings()
    {
        std::vector<std::string> warnings;
        for (const std::string& line : Log())
            if (line.find("WARN") != std::string::npos && line.find("> ") != std::string::npos)
                warnings.push_back(line.substr(line.find("> ") + 2));
        return warnings;
    }

    ioskit::Size screenSize{480, 320};
    std::unique_ptr<ioskit::Window> window;
    std::shared_ptr<ioskit::ViewController> root;
    std::mutex eventsMutex;
    std::vector<std::string> events;
};
}
