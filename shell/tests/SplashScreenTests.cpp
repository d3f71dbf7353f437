// SplashScreen tests: launch-image names, the splash in its window, the launch nib, rotation and the indicator.
#include "shell/tests/ShellFixture.h"

#include "kits/ios/Screen.h"
#include "kits/ios/Window.h"

#include <png.h>

#include <cmath>
#include <numbers>

namespace
{
void WriteSplashPng(const std::string& path, int width, int height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    const std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 200);
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr));
}

std::string SupportedOrientationsPlist(const std::vector<std::string>& orientations, const std::string& extra = "")
{
    std::string text = "<plist version=\"1.0\"><dict><key>UISupportedInterfaceOrientations</key><array>";
    for (const std::string& orientation : orientations)
        text += "<string>" + orientation + "</string>";
    return text + "</array>" + extra + "</dict></plist>";
}

void ExpectTransform(const ioskit::AffineTransform& actual, double radians)
{
    const ioskit::AffineTransform expected = ioskit::AffineTransform::Rotation(radians);
    EXPECT_NEAR(actual.a, expected.a, 1e-9);
    EXPECT_NEAR(actual.b, expected.b, 1e-9);
    EXPECT_NEAR(actual.c, expected.c, 1e-9);
    EXPECT_NEAR(actual.d, expected.d, 1e-9);
}

void ExpectBoundsSize(const ioskit::View& view, double width, double height)
{
    EXPECT_NEAR(view.Bounds().size.width, width, 1e-9);
    EXPECT_NEAR(view.Bounds().size.height, height, 1e-9);
}
}

TEST(SplashScreenNames, LaunchImageNameByDeviceScaleSizeAndOrientation)
{
    struct NameCase
    {
        bool pad;
        double scale;
        double width, height;
        bool system7;
        const char* suffix;
        const char* expect;
    };
    const NameCase cases[] = {
        {false, 2.0, 320, 568, true, "", "LaunchImage-700-568h@2x"},
        {false, 3.0, 414, 736, true, "-Portrait", "LaunchImage-800-Portrait-736h@3x"},
        {false, 3.0, 736, 414, true, "-Landscape", "LaunchImage-800-Landscape-736h@3x"},
        {true, 2.0, 768, 1024, true, "-Landscape", "LaunchImage-700-Landscape@2x~ipad"},
        {true, 3.0, 768, 1024, true, "-Portrait", "LaunchImage-700-Portrait@2x~ipad"},
        {true, 1.0, 768, 1024, false, "-Portrait", "LaunchImage-Portrait~ipad"},
        {false, 2.0, 375, 667, true, "", "LaunchImage-800-667h@2x"},
        {false, 3.0, 375, 667, true, "", "LaunchImage-800-667h@2x"},
        {false, 2.0, 320, 480, true, "", "LaunchImage-700@2x"},
        {false, 1.0, 320, 480, false, "", "LaunchImage"},
        {false, 2.0, 568, 320, false, "", "LaunchImage-568h@2x"},
        {false, 4.0, 320, 480, true, "", "LaunchImage-700@3x"},
    };
    for (const NameCase& c : cases)
    {
        SCOPED_TRACE(c.expect);
        LaunchImageQuery query;
        query.pad = c.pad;
        query.screenScale = c.scale;
        query.screenBoundsPoints = ioskit::Size{c.width, c.height};
        query.systemAtLeast7 = c.system7;
        query.orientationSuffix = c.suffix;
        EXPECT_EQ(LaunchImageName(query), c.expect);
    }
}

TEST(SplashScreenNames, OrientationSuffixOnlyForARotatingSplash)
{
    SplashFlags portraitOnly;
    portraitOnly.supportsPortrait = true;
    SplashFlags landscapeOnly;
    landscapeOnly.supportsLandscapeLeft = true;
    SplashFlags all;
    all.supportsPortrait = all.supportsPortraitUpsideDown = all.supportsLandscapeLeft = all.supportsLandscapeRight = true;
    SplashFlags upsideDownOnly;
    upsideDownOnly.supportsPortraitUpsideDown = true;

    struct SuffixCase
    {
        SplashFlags flags;
        int32_t orientation;
        const char* expect;
    };
    const SuffixCase cases[] = {
        {all, 1, "-Portrait"},          {all, 2, "-Portrait"},           {all, 3, "-Landscape"},
        {all, 4, "-Landscape"},         {all, 0, "-Portrait"},           {portraitOnly, 3, "-Portrait"},
        {upsideDownOnly, 4, "-Portrait"}, {landscapeOnly, 1, "-Landscape"}, {landscapeOnly, 3, "-Landscape"},
        {SplashFlags{}, 1, "-Landscape"},
    };
    for (const SuffixCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << " expect " << c.expect);
        SplashFlags rotating = c.flags;
        rotating.rotatingSplash = true;
        EXPECT_EQ(SplashOrientationSuffix(rotating, c.orientation), c.expect);
        EXPECT_EQ(SplashOrientationSuffix(c.flags, c.orientation), "");
    }
}

class SplashScreenTest : public ShellFixture
{
protected:
    void UseDevice(const char* version, ioskit::DeviceIdiom idiom, int32_t width, int32_t height, float scale)
    {
        config.device.systemVersion = version;
        config.device.idiom = idiom;
        config.device.screenWidthPoints = width;
        config.device.screenHeightPoints = height;
        config.device.screenScale = scale;
        Reconfigure();
        window = std::make_unique<ioskit::Window>(ioskit::Screen::Main().Bounds());
        window->MakeKeyAndVisible();
    }

    std::unique_ptr<ioskit::Window> window;
};

TEST_F(SplashScreenTest, PhoneShowsItsLaunchImageAsTheWindowsRootUntilHidden)
{
    WriteBundleFile("Info.plist", SupportedOrientationsPlist({"UIInterfaceOrientationPortrait"},
                                                             "<key>UIStatusBarHidden</key><false/>"
                                                             "<key>UIStatusBarStyle</key><string>UIStatusBarStyleBlackOpaque</string>"));
    WriteSplashPng(config.bundlePath + "/LaunchImage-800-667h@2x.png", 75, 134);
    UseDevice("8.2", ioskit::DeviceIdiom::Phone, 375, 667, 2.0f);

    ShowSplashScreen(*window);
    SplashScreen* splash = SplashScreen::Instance();
    SplashScreenController* controller = SplashScreenController::Instance();
    ASSERT_NE(splash, nullptr);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(window->RootViewController(), controller);
    EXPECT_EQ(splash->Superview(), window.get());
    EXPECT_EQ(window->Subviews().back().get(), splash);
    EXPECT_EQ(splash->ContentScaleFactor(), 2.0);
    EXPECT_TRUE(controller->WantsFullScreenLayout());
    EXPECT_EQ(controller->SupportedInterfaceOrientations(), ioskit::kInterfaceOrientationMaskPortrait);
    EXPECT_TRUE(controller->ShouldAutorotate());
    EXPECT_FALSE(controller->PrefersStatusBarHidden());
    EXPECT_EQ(controller->PreferredStatusBarStyle(), 1);

    const SplashFlags& flags = GetSplashFlags();
    EXPECT_FALSE(flags.rotatingSplash);
    EXPECT_FALSE(flags.useLaunchNib);

    ASSERT_NE(splash->LaunchImageView(), nullptr);
    ASSERT_NE(splash->LaunchImageView()->GetImage(), nullptr);
    EXPECT_EQ(splash->LaunchImageView()->GetImage()->PixelWidth(), 75);
    EXPECT_EQ(splash->LaunchImageView()->GetImage()->Scale(), 2.0);
    EXPECT_EQ(splash->LaunchNibView(), nullptr);
    ExpectTransform(splash->Transform(), 0.0);
    ExpectBoundsSize(*splash, 375, 667);
    splash->LayoutIfNeeded();
    EXPECT_EQ(splash->LaunchImageView()->Frame(), ioskit::MakeRect(0, 0, 375, 667));

    const std::shared_ptr<ioskit::ImageView> imageView = splash->LaunchImageView();
    HideSplashScreen();
    EXPECT_EQ(SplashScreen::Instance(), nullptr);
    EXPECT_EQ(SplashScreenController::Instance(), nullptr);
    EXPECT_EQ(imageView->Superview(), nullptr);
    EXPECT_EQ(imageView->GetImage(), nullptr);
    for (const std::shared_ptr<ioskit::View>& view : window->Subviews())
        EXPECT_EQ(dynamic_cast<SplashScreen*>(view.get()), nullptr);
}

TEST_F(SplashScreenTest, MissingLaunchImageLeavesAnEmptyImageViewAndDefaultStatusBar)
{
    UseDevice("7.1", ioskit::DeviceIdiom::Phone, 320, 480, 2.0f);
    ShowSplashScreen(*window);
    SplashScreen* splash = SplashScreen::Instance();
    ASSERT_NE(splash->LaunchImageView(), nullptr);
    EXPECT_EQ(splash->LaunchImageView()->GetImage(), nullptr);
    // No Info.plist: no orientation listed, the status bar hidden, the default style.
    EXPECT_EQ(SplashScreenController::Instance()->SupportedInterfaceOrientations(), 0u);
    EXPECT_TRUE(SplashScreenController::Instance()->PrefersStatusBarHidden());
    EXPECT_EQ(SplashScreenController::Instance()->PreferredStatusBarStyle(), 0);
}

TEST_F(SplashScreenTest, LandscapeOnlyPhoneWithLaunchNibKeepsTheNibViewTurnedToLandscape)
{
    WriteBundleFile("Info.plist", SupportedOrientationsPlist({"UIInterfaceOrientationLandscapeRight",
                                                              "UIInterfaceOrientationLandscapeLeft"},
                                                             "<key>UILaunchStoryboardName</key><string>LaunchScreen</string>"));
    WriteSplashPng(config.bundlePath + "/Logo.png", 8, 4);
    WriteBundleFile("LaunchScreen.nib",
                    "<plist version=\"1.0\"><array>"
                    "<dict><key>class</key><string>UIView</string>"
                    "<key>frame</key><array><real>0</real><real>0</real><real>568</real><real>320</real></array>"
                    "<key>subviews</key><array><dict><key>class</key><string>UIImageView</string>"
                    "<key>frame</key><array><real>10</real><real>20</real><real>8</real><real>4</real></array>"
                    "<key>image</key><string>Logo</string></dict></array></dict>"
                    "<dict><key>class</key><string>UIView</string>"
                    "<key>frame</key><array><real>0</real><real>0</real><real>1</real><real>1</real></array></dict>"
                    "</array></plist>");
    UseDevice("8.2", ioskit::DeviceIdiom::Phone, 320, 568, 2.0f);
    SetLaunchStoryboardNameSource([] { return "LaunchScreen"; });

    ShowSplashScreen(*window);
    const SplashFlags& flags = GetSplashFlags();
    EXPECT_TRUE(flags.useLaunchNib);
    EXPECT_TRUE(flags.landscapeNibOnly);
    EXPECT_TRUE(flags.supportsLandscapeRight);
    EXPECT_FALSE(flags.supportsLandscapeLeft);  // the nib keeps one landscape only
    EXPECT_EQ(SplashScreenController::Instance()->SupportedInterfaceOrientations(),
              ioskit::kInterfaceOrientationMaskLandscapeRight);
    EXPECT_EQ(window->GetInterfaceOrientation(), ioskit::InterfaceOrientation::LandscapeRight);

    SplashScreen* splash = SplashScreen::Instance();
    ASSERT_NE(splash->LaunchNibView(), nullptr);
    EXPECT_EQ(splash->LaunchImageView(), nullptr);
    ASSERT_EQ(splash->LaunchNibView()->Subviews().size(), 1u);
    const auto* logo = dynamic_cast<const ioskit::ImageView*>(splash->LaunchNibView()->Subviews()[0].get());
    ASSERT_NE(logo, nullptr);
    ASSERT_NE(logo->GetImage(), nullptr);
    EXPECT_EQ(logo->GetImage()->PixelWidth(), 8);
    // The window already stands in landscape right: turning to 3 undoes nothing more.
    ExpectTransform(splash->Transform(), 0.0);
    ExpectBoundsSize(*splash, 568, 320);

    // A second update keeps the nib view it has.
    const std::shared_ptr<ioskit::View> nib = splash->LaunchNibView();
    splash->UpdateOrientation(3);
    EXPECT_EQ(splash->LaunchNibView(), nib);
    splash->LayoutIfNeeded();
    EXPECT_EQ(nib->Frame(), ioskit::MakeRect(0, 0, 568, 320));
}

TEST_F(SplashScreenTest, MalformedNibShowsNothingAndIsReported)
{
    std::vector<std::string> log;
    static std::vector<std::string>* captured = nullptr;
    captured = &log;
    ioskit::SetPlatformLogSink([](const std::string& line) { captured->push_back(line); });
    WriteBundleFile("LaunchScreen.nib", "<plist version=\"1.0\"><array><dict><key>class</key><string>UIButton</string>"
                                        "<key>frame</key><array><real>0</real><real>0</real><real>1</real><real>1</real>"
                                        "</array></dict></array></plist>");
    UseDevice("8.2", ioskit::DeviceIdiom::Phone, 320, 568, 2.0f);
    SetLaunchStoryboardNameSource([] { return "LaunchScreen"; });
    ShowSplashScreen(*window);
    EXPECT_EQ(SplashScreen::Instance()->LaunchNibView(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"Could not load the nib \"LaunchScreen\": unknown view class"}));
    ioskit::SetPlatformLogSink([](const std::string&) {});
}

TEST_F(SplashScreenTest, RotatingPadSplashFollowsTheInterfaceOrientation)
{
    WriteBundleFile("Info.plist", SupportedOrientationsPlist({"UIInterfaceOrientationPortrait",
                                                              "UIInterfaceOrientationLandscapeRight",
                                                              "UIInterfaceOrientationLandscapeLeft"}));
    WriteSplashPng(config.bundlePath + "/LaunchImage-700-Portrait@2x~ipad.png", 30, 40);
    WriteSplashPng(config.bundlePath + "/LaunchImage-700-Landscape@2x~ipad.png", 40, 30);
    UseDevice("7.1", ioskit::DeviceIdiom::Pad, 768, 1024, 2.0f);

    ShowSplashScreen(*window);
    SplashScreen* splash = SplashScreen::Instance();
    EXPECT_TRUE(GetSplashFlags().rotatingSplash);
    EXPECT_EQ(splash->AutoresizingMask(), 18u);
    EXPECT_EQ(SplashScreenController::Instance()->SupportedInterfaceOrientations(), 2u | 8u | 16u);
    ASSERT_NE(splash->LaunchImageView()->GetImage(), nullptr);
    EXPECT_EQ(splash->LaunchImageView()->GetImage()->PixelWidth(), 30);

    const std::shared_ptr<ioskit::ImageView> imageView = splash->LaunchImageView();
    ASSERT_TRUE(window->RotateToInterfaceOrientation(ioskit::InterfaceOrientation::LandscapeRight));
    EXPECT_EQ(splash->LaunchImageView(), imageView);  // the same view takes the new image
    ASSERT_NE(imageView->GetImage(), nullptr);
    EXPECT_EQ(imageView->GetImage()->PixelWidth(), 40);
}

TEST_F(SplashScreenTest, ApplySplashTransformTurnsTheViewAndSwapsItsBounds)
{
    struct TransformCase
    {
        const char* version;
        ioskit::InterfaceOrientation windowOrientation;
        int32_t orientation;
        double radians;
        double width, height;
    };
    const TransformCase cases[] = {
        {"7.1", ioskit::InterfaceOrientation::Portrait, 3, std::numbers::pi / 2, 480, 320},
        {"7.1", ioskit::InterfaceOrientation::Portrait, 4, -std::numbers::pi / 2, 480, 320},
        {"7.1", ioskit::InterfaceOrientation::Portrait, 2, std::numbers::pi, 320, 480},
        {"7.1", ioskit::InterfaceOrientation::Portrait, 1, 0.0, 320, 480},
        {"7.1", ioskit::InterfaceOrientation::Portrait, 9, 0.0, 320, 480},
        // From 8.0 the window's own turn is undone first.
        {"8.0", ioskit::InterfaceOrientation::LandscapeRight, 1, -std::numbers::pi / 2, 480, 320},
        {"8.0", ioskit::InterfaceOrientation::LandscapeRight, 3, 0.0, 320, 480},
        {"8.0", ioskit::InterfaceOrientation::LandscapeLeft, 3, std::numbers::pi, 320, 480},
    };
    for (const TransformCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.version << " orientation " << c.orientation);
        UseDevice(c.version, ioskit::DeviceIdiom::Phone, 320, 480, 2.0f);
        auto controller = std::make_shared<ioskit::ViewController>();
        window->SetRootViewController(controller);
        window->RotateToInterfaceOrientation(c.windowOrientation);
        ASSERT_EQ(window->GetInterfaceOrientation(), c.windowOrientation);
        ioskit::View view(ioskit::MakeRect(0, 0, 320, 480));
        ApplySplashTransform(*controller, view, c.orientation);
        ExpectTransform(view.Transform(), c.radians);
        ExpectBoundsSize(view, c.width, c.height);
        // Applying the same orientation again changes nothing.
        ApplySplashTransform(*controller, view, c.orientation);
        ExpectTransform(view.Transform(), c.radians);
        ExpectBoundsSize(view, c.width, c.height);
        window.reset();
    }
}

TEST_F(SplashScreenTest, ActivityIndicatorSpinsCentredOverItsParentOnce)
{
    UseDevice("8.2", ioskit::DeviceIdiom::Phone, 375, 667, 3.0f);
    auto parent = std::make_shared<ioskit::View>(ioskit::MakeRect(0, 0, 375, 667));

    ShowActivityIndicator(parent.get(), -1);
    EXPECT_EQ(ActivityIndicator::Instance(), nullptr);
    EXPECT_TRUE(parent->Subviews().empty());

    ShowActivityIndicator(parent.get(), 0);
    ActivityIndicator* indicator = ActivityIndicator::Instance();
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->Superview(), parent.get());
    EXPECT_TRUE(indicator->IsAnimating());
    EXPECT_EQ(indicator->Style(), ioskit::ActivityIndicatorStyle::WhiteLarge);
    EXPECT_EQ(indicator->ContentScaleFactor(), 3.0);
    parent->LayoutIfNeeded();
    EXPECT_EQ(indicator->Center(), (ioskit::Point{187.5, 333.5}));

    ShowActivityIndicator(parent.get(), 2);
    EXPECT_EQ(ActivityIndicator::Instance(), indicator);
    EXPECT_EQ(parent->Subviews().size(), 1u);

    HideActivityIndicator();
    EXPECT_EQ(ActivityIndicator::Instance(), nullptr);
    EXPECT_TRUE(parent->Subviews().empty());
    HideActivityIndicator();  // nothing left to hide
}
