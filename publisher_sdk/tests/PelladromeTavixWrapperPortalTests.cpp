// Tests of the engine wrapper's portal and button rows: the button taken at initialisation with its tag, its
// placement in reference units or points (and the older systems' rule), showing once, the native flag, the portal's
// hiding and showing of it, and its image written for the engine.
#include "publisher_sdk/PelladromeTavixWrapper.h"

#include "publisher_sdk/PelkButton.h"
#include "publisher_sdk/PelkLog.h"
#include "publisher_sdk/PelkMobile.h"
#include "publisher_sdk/PelkWebViewController.h"
#include "publisher_sdk/tests/PortalTestFixture.h"

#include "kits/ios/Device.h"
#include "kits/ios/Folders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace TavixWrapper = pelk::TavixWrapper;

namespace
{
class PelladromeTavixWrapperPortalTest : public pelk_test::PortalTestFixture
{
protected:
    void TearDown() override
    {
        TavixWrapper::resetForTesting();
        PortalTestFixture::TearDown();
    }

    // The wrapper started on a screen of that size and system, with or without scaling.
    void Start(ioskit::Size screen, const std::string& systemVersion, bool scale)
    {
        TavixWrapper::resetForTesting();
        pelk::PelladromeAPI::resetForTesting();
        screenSize = screen;
        Configure(systemVersion, ioskit::DeviceIdiom::Phone);
        MakeWindow(true);
        PelkTavixSettings record{};
        record.domain = "127.0.0.1:9";  // refuses at once
        record.debug = 1;
        record.scaleButtonPosition = scale ? 1 : 0;
        record.pauseWhilePortalOpen = 0;
        TavixWrapper::Initialize(4242, "key", &record);
        pelk::setDebug(true);
    }

    bool ButtonOnWindow() const { return window->ViewWithTag(TavixWrapper::kPortalButtonTag) != nullptr; }

    static size_t CountLines(const std::string& text)
    {
        size_t count = 0;
        for (const std::string& line : Log())
            count += line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0;
        return count;
    }
};

TEST_F(PelladromeTavixWrapperPortalTest, TheButtonIsPlacedInReferenceUnitsOrPointsAndByTheOlderRuleBeforeIOS8)
{
    struct Case
    {
        const char* name;
        ioskit::Size screen;
        const char* system;
        bool scale;
        int32_t x, y;
    };
    const Case cases[] = {
        {"scaled on 1024 x 768", {1024, 768}, "8.2", true, -100, -100},
        {"scaled on 480 x 320", {480, 320}, "9.0", true, 300, 700},
        {"points", {1024, 768}, "8.2", false, 100, 50},
        {"Foundation exactly 1140.11", {1024, 768}, "8.0", true, -100, -100},
        {"iOS 7.1", {320, 480}, "7.1", true, 200, 512},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Start(c.screen, c.system, c.scale);
        const std::shared_ptr<pelk::PelkButton> button = TavixWrapper::portalButton();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->Tag(), 444);
        TavixWrapper::SetButtonX(c.x);
        TavixWrapper::SetButtonY(c.y);
        TavixWrapper::SetButtonSize(77);  // the native button keeps its size
        ClearLog();
        TavixWrapper::ShowButton();
        ASSERT_TRUE(ButtonOnWindow());
        // The reference size is 768 by 1024, truncated toward zero.
        const int32_t x = c.scale ? static_cast<int32_t>(std::trunc(c.screen.width * c.x / 768.0)) : c.x;
        const int32_t y = c.scale ? static_cast<int32_t>(std::trunc(c.screen.height * c.y / 1024.0)) : c.y;
        const bool older = std::floor(ioskit::Device::Current().FoundationVersionNumber()) < 1140.11;
        const int32_t logged = older ? static_cast<int32_t>(std::trunc(c.screen.width - x)) : x;
        const double left = older ? logged - 32.0 : x;
        EXPECT_EQ(button->Frame(), ioskit::MakeRect(left, y, 32, 32));
        EXPECT_EQ(CountLines("setting translated button position " + std::to_string(logged) + " " + std::to_string(y)),
                  1u);
        EXPECT_EQ(window->Subviews().back().get(), button.get());
    }
    // The table's first case, written out: (-133, -75).
    Start({1024, 768}, "8.2", true);
    TavixWrapper::SetButtonX(-100);
    TavixWrapper::SetButtonY(-100);
    TavixWrapper::ShowButton();
    EXPECT_EQ(TavixWrapper::portalButton()->Frame().origin, (ioskit::Point{-133, -75}));
}

TEST_F(PelladromeTavixWrapperPortalTest, ASecondShowChangesNothingAndHidingRemovesTheButton)
{
    Start({480, 320}, "8.2", false);
    TavixWrapper::SetButtonX(10);
    TavixWrapper::ShowButton();
    TavixWrapper::SetButtonX(200);
    ClearLog();
    TavixWrapper::ShowButton();
    EXPECT_EQ(CountLines("Already added the button to the window"), 1u);
    EXPECT_EQ(TavixWrapper::portalButton()->Frame().origin.x, 10.0);
    TavixWrapper::HideButton();
    EXPECT_FALSE(ButtonOnWindow());
    ClearLog();
    TavixWrapper::HideButton();
    EXPECT_EQ(CountLines("Already removed the button from the window"), 1u);
}

TEST_F(PelladromeTavixWrapperPortalTest, ThePortalHidesTheNativeButtonWhileOpenUnlessTheFlagIsOff)
{
    for (const bool native : {true, false})
    {
        SCOPED_TRACE(native);
        Start({480, 320}, "8.2", false);
        RunFor(1.0);
        TavixWrapper::ShowButton();
        ASSERT_TRUE(ButtonOnWindow());
        ClearLog();
        TavixWrapper::SetNativeButton(native);
        EXPECT_EQ(CountLines("API: set native " + std::to_string(native ? 1 : 0)), 1u);
        TavixWrapper::OpenPelladrome("profile");
        RunFor(1.0);
        // Without a listener the opening's reaction runs at once.
        EXPECT_EQ(ButtonOnWindow(), !native);
        TavixWrapper::ClosePelladrome();
        RunFor(1.0);
        EXPECT_TRUE(ButtonOnWindow());
        if (!native)
        {
            TavixWrapper::HideButton();
            EXPECT_TRUE(ButtonOnWindow());
            TavixWrapper::portalButton()->RemoveFromSuperview();
            TavixWrapper::ShowButton();
            EXPECT_FALSE(ButtonOnWindow());
        }
    }
}

TEST_F(PelladromeTavixWrapperPortalTest, TheButtonsImageIsWrittenAsPelkPngInDocuments)
{
    Start({480, 320}, "8.2", true);
    char* path = TavixWrapper::RenderButtonImage();
    ASSERT_NE(path, nullptr);
    const std::string written = path;
    free(path);
    EXPECT_EQ(written, ioskit::SearchPathForDirectories(ioskit::SearchPathDirectory::Documents, true).front() +
                           "/pelk.png");
    const std::shared_ptr<ioskit::Image> image = ioskit::Image::ContentsOfFile(written);
    ASSERT_NE(image, nullptr);
    // pelk32: 32 x 32 of red 60, green 40, blue 90.
    EXPECT_EQ(image->PixelWidth(), 32);
    EXPECT_EQ(image->PixelHeight(), 32);
    EXPECT_EQ(image->Pixels(), TavixWrapper::portalButton()->BackgroundImageForState(0)->Pixels());
    EXPECT_EQ(image->Pixels()[0], 60);
    EXPECT_FALSE(std::filesystem::exists(written + ".tmp"));
}

TEST_F(PelladromeTavixWrapperPortalTest, BeforeInitialisationThePortalRowsDoNothing)
{
    TavixWrapper::resetForTesting();
    TavixWrapper::ShowButton();
    TavixWrapper::HideButton();
    TavixWrapper::OpenPelladrome("profile");
    TavixWrapper::ClosePelladrome();
    EXPECT_EQ(TavixWrapper::portalButton(), nullptr);
    EXPECT_EQ(window->Subviews().size(), 1u);
    EXPECT_EQ(root->PresentedViewController(), nullptr);
}
}
