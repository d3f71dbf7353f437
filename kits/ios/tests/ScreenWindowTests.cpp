// Tests of screens (facts, modes, connections), windows with root controllers, rotation, status bar and versions.
#include "kits/ios/Application.h"
#include "kits/ios/Device.h"
#include "kits/ios/NotificationCenter.h"
#include "kits/ios/Screen.h"
#include "kits/ios/View.h"
#include "kits/ios/ViewController.h"
#include "kits/ios/Window.h"

#include "kits/ios/tests/HostFixture.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

using namespace ioskit;

namespace
{
using ScreenTest = ioskit_test::HostFixture;

class RecordingController : public ViewController
{
public:
    RecordingController(std::vector<std::string>& log, uint32_t mask) : m_Log(log), m_Mask(mask) {}
    uint32_t SupportedInterfaceOrientations() const override { return m_Mask; }
    bool PrefersStatusBarHidden() const override { return true; }
    void WillRotateToInterfaceOrientation(InterfaceOrientation o, double) override
    {
        m_Log.push_back("willRotate " + std::to_string(int(o)) + " view " + SizeText());
    }
    void DidRotateFromInterfaceOrientation(InterfaceOrientation old) override
    {
        m_Log.push_back("didRotate from " + std::to_string(int(old)) + " view " + SizeText());
    }
    void ViewWillAppear(bool) override { m_Log.push_back("willAppear"); }
    void ViewDidAppear(bool) override { m_Log.push_back("didAppear"); }
    void ViewWillDisappear(bool) override { m_Log.push_back("willDisappear"); }
    void ViewDidDisappear(bool) override { m_Log.push_back("didDisappear"); }

private:
    std::string SizeText()
    {
        const Size size = GetView()->Bounds().size;
        return std::to_string(int(size.width)) + "x" + std::to_string(int(size.height));
    }
    std::vector<std::string>& m_Log;
    uint32_t m_Mask;
};

TEST(PixelsForPoints, OneTruncatingRuleForEveryScale)
{
    const struct
    {
        double points, scale;
        int pixels;
    } cases[] = {
        {320, 2, 640},
        {375, 2.5, 937},       // 937.5: truncated, as a view's surface is
        {667, 2.5, 1667},
        {375.5, 3, 1126},
        {414, 2.608, 1079},    // 1079.71
        {0, 2, 0},
        {-10, 2, 0},
        {std::nan(""), 2, 0},
        {1e300, 8, 1073741824},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.points);
        EXPECT_EQ(PixelsForPoints(c.points, c.scale), c.pixels);
    }
}

TEST_F(ScreenTest, AFractionalScaleGivesTheModeTheViewsSurfaceHas)
{
    config.device.screenWidthPoints = 375;
    config.device.screenHeightPoints = 667;
    config.device.screenScale = 2.5f;
    Reconfigure();
    EXPECT_EQ(Screen::Main().CurrentMode().size, (Size{937, 1667}));
}

TEST_F(ScreenTest, MainScreenComesFromTheDeviceFacts)
{
    config.device.screenWidthPoints = 414;
    config.device.screenHeightPoints = 736;
    config.device.screenScale = 3.0f;
    // The panel's own scale: 1080 pixels over 414 points.
    config.device.screenNativeScale = 2.6086957f;
    Reconfigure();
    Screen& main = Screen::Main();
    EXPECT_EQ(main.Bounds(), MakeRect(0, 0, 414, 736));
    EXPECT_DOUBLE_EQ(main.Scale(), 3.0);
    EXPECT_DOUBLE_EQ(main.NativeScale(), double(2.6086957f));
    // One mode, the panel's pixels.
    ASSERT_EQ(main.AvailableModes().size(), 1u);
    EXPECT_EQ(main.CurrentMode().size, (Size{1080, 1920}));
    EXPECT_TRUE(main.IsMain());
    EXPECT_TRUE(Screen::AnswersNativeScale());  // the default device runs 8.2

    config.device = DeviceFacts{};
    config.device.systemVersion = "7.1.2";
    Reconfigure();
    EXPECT_FALSE(Screen::AnswersNativeScale());
    EXPECT_EQ(&Screen::Main(), &main);  // rebuilt in place
    EXPECT_DOUBLE_EQ(main.NativeScale(), 2.0);  // the default facts again: native = scale
}

TEST_F(ScreenTest, ExternalScreensConnectWithModesAndDisconnectSafely)
{
    std::vector<std::string> seen;
    NotificationCenter::Default().AddObserver("", nullptr, [&](const Notification& n) {
        if (n.name.rfind("UIScreen", 0) == 0)
            seen.push_back(n.name + " " + static_cast<const Screen*>(n.object)->Name());
    });
    ScreenDesc desc;
    desc.name = "TV";
    desc.modes = {ScreenMode{Size{1280, 720}}, ScreenMode{Size{1920, 1080}}};
    desc.preferredModeIndex = 1;
    Screen* tv = Screen::Connect(desc);
    EXPECT_EQ(Screen::Screens(), (std::vector<Screen*>{&Screen::Main(), tv}));
    EXPECT_EQ(tv->CurrentMode(), tv->PreferredMode());
    EXPECT_EQ(tv->PreferredMode().size, (Size{1920, 1080}));
    EXPECT_TRUE(tv->SetCurrentMode(ScreenMode{Size{1280, 720}}));
    EXPECT_FALSE(tv->SetCurrentMode(ScreenMode{Size{640, 480}}));
    EXPECT_EQ(tv->CurrentMode().size, (Size{1280, 720}));
    tv->SetOverscanCompensation(OverscanCompensation::None);
    EXPECT_EQ(static_cast<int>(tv->GetOverscanCompensation()), 2);

    EXPECT_TRUE(Screen::IsConnected(tv));
    EXPECT_TRUE(Screen::Disconnect(tv));
    EXPECT_FALSE(Screen::Disconnect(tv));
    EXPECT_FALSE(Screen::Disconnect(&Screen::Main()));
    // A disconnected screen stays readable but is no longer registered; foreign pointers are only compared.
    EXPECT_FALSE(Screen::IsConnected(tv));
    EXPECT_EQ(tv->Name(), "TV");
    int notAScreen = 0;
    EXPECT_FALSE(Screen::IsConnected(reinterpret_cast<const Screen*>(&notAScreen)));
    EXPECT_FALSE(Screen::IsConnected(nullptr));
    EXPECT_TRUE(Screen::IsConnected(&Screen::Main()));
    EXPECT_EQ(seen, (std::vector<std::string>{"UIScreenDidConnectNotification TV", "UIScreenDidDisconnectNotification TV"}));
}

TEST_F(ScreenTest, VersionTextsCompareByTheirNumbers)
{
    struct Case
    {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"8.2", "8.0", 1}, {"8.10", "8.2", 1}, {"7.1.2", "8.0", -1}, {"8.0", "8", 0},
        {"8", "8.0.1", -1}, {"10.0", "9.3", 1}, {"6.0", "6.0", 0}, {"", "6.0", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(CompareVersionStrings(c.a, c.b), c.expected);
        EXPECT_EQ(CompareVersionStrings(c.b, c.a), -c.expected);
    }
    EXPECT_TRUE(SystemVersionAtLeast("8.2"));
    EXPECT_FALSE(SystemVersionAtLeast("8.3"));
}

TEST_F(ScreenTest, TheFoundationVersionNumberFollowsTheSystemVersion)
{
    struct Case
    {
        const char* version;
        double number;
    };
    // 8.0 is exactly 1140.11; each later release's is greater, each earlier one's smaller.
    const Case cases[] = {{"6.1", 993.0},   {"7.0", 1047.20}, {"7.1.2", 1047.25}, {"8.0", 1140.11},
                          {"8.0.2", 1140.11}, {"8.1", 1141.1}, {"8.2", 1142.14},  {"9.3", 1240.1}, {"10.0", 1348.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        HostConfig config = GetHostConfig();
        config.device.systemVersion = c.version;
        ConfigureHost(config);
        EXPECT_DOUBLE_EQ(Device::Current().FoundationVersionNumber(), c.number);
    }
}

TEST_F(ScreenTest, RootControllerAppearsAndFillsTheWindow)
{
    std::vector<std::string> log;
    auto window = std::make_shared<Window>(Screen::Main().Bounds());
    auto first = std::make_shared<RecordingController>(log, kInterfaceOrientationMaskAll);
    window->SetRootViewController(first);
    EXPECT_TRUE(log.empty());  // not visible yet
    window->MakeKeyAndVisible();
    EXPECT_EQ(log, (std::vector<std::string>{"willAppear", "didAppear"}));
    EXPECT_EQ(Window::KeyWindow(), window.get());
    EXPECT_EQ(first->GetView()->Superview(), window.get());
    EXPECT_EQ(first->GetView()->Frame(), MakeRect(0, 0, 375, 667));
    EXPECT_EQ(first->GetView()->GetViewController(), first.get());

    log.clear();
    auto second = std::make_shared<RecordingController>(log, kInterfaceOrientationMaskAll);
    auto shared = std::make_shared<View>();
    second->SetView(shared);
    window->SetRootViewController(second);
    EXPECT_EQ(log, (std::vector<std::string>{"willDisappear", "didDisappear", "willAppear", "didAppear"}));
    EXPECT_EQ(first->GetView()->Superview(), nullptr);
    EXPECT_EQ(shared->Superview(), window.get());
    EXPECT_EQ(shared->AutoresizingMask(), 18u);

    window.reset();
    EXPECT_EQ(Window::KeyWindow(), nullptr);
    EXPECT_EQ(second->GetInterfaceOrientation(), InterfaceOrientation::Portrait);
}

TEST_F(ScreenTest, PresentedControllerCoversTheWindowAndTheRootDisappearsAndComesBack)
{
    std::vector<std::string> rootLog;
    std::vector<std::string> modalLog;
    auto window = std::make_shared<Window>(Screen::Main().Bounds());
    auto root = std::make_shared<RecordingController>(rootLog, kInterfaceOrientationMaskAll);
    window->SetRootViewController(root);
    window->MakeKeyAndVisible();
    rootLog.clear();

    auto modal = std::make_shared<RecordingController>(modalLog, kInterfaceOrientationMaskAll);
    std::weak_ptr<RecordingController> modalAlive = modal;
    bool completed = false;
    ASSERT_TRUE(root->PresentViewController(modal, true, [&] { completed = true; }));
    EXPECT_TRUE(completed);
    EXPECT_EQ(rootLog, (std::vector<std::string>{"willDisappear", "didDisappear"}));
    EXPECT_EQ(modalLog, (std::vector<std::string>{"willAppear", "didAppear"}));
    EXPECT_EQ(root->PresentedViewController(), modal.get());
    EXPECT_EQ(modal->PresentingViewController(), root.get());
    EXPECT_EQ(modal->GetView()->Superview(), window.get());
    EXPECT_EQ(modal->GetView()->Frame(), window->Bounds());
    // The presented view is on top: a point of the window hits it, not the root's view.
    EXPECT_EQ(window->HitTest(Point{30, 40}), modal->GetView().get());
    EXPECT_FALSE(root->PresentViewController(std::make_shared<RecordingController>(modalLog, 0), false))
        << "one presented controller at a time";
    EXPECT_FALSE(std::make_shared<RecordingController>(modalLog, 0)->PresentViewController(modal, false))
        << "a controller in no window presents nothing";

    rootLog.clear();
    modalLog.clear();
    // Dismissed from the presented controller itself, which only the presenter still holds.
    RecordingController* modalPointer = modal.get();
    modal.reset();
    ASSERT_TRUE(modalPointer->DismissViewController(true));
    EXPECT_EQ(rootLog, (std::vector<std::string>{"willAppear", "didAppear"}));
    EXPECT_EQ(modalLog, (std::vector<std::string>{"willDisappear", "didDisappear"}));
    EXPECT_TRUE(modalAlive.expired()) << "the presenter let it go";
    EXPECT_EQ(root->PresentedViewController(), nullptr);
    EXPECT_EQ(window->HitTest(Point{30, 40}), root->GetView().get());
    EXPECT_FALSE(root->DismissViewController(false)) << "nothing left to dismiss";
}

TEST_F(ScreenTest, RotationTurnsTheWindowAndCallsTheController)
{
    std::vector<std::string> log;
    Application application(nullptr);
    auto window = std::make_shared<Window>(Screen::Main().Bounds());
    auto controller = std::make_shared<RecordingController>(log, kInterfaceOrientationMaskAllButUpsideDown);
    window->SetRootViewController(controller);
    window->MakeKeyAndVisible();
    log.clear();

    EXPECT_TRUE(window->RotateToInterfaceOrientation(InterfaceOrientation::LandscapeRight));
    EXPECT_EQ(log, (std::vector<std::string>{"willRotate 3 view 375x667", "didRotate from 1 view 667x375"}));
    EXPECT_EQ(window->Bounds(), MakeRect(0, 0, 667, 375));
    EXPECT_EQ(application.StatusBarOrientation(), InterfaceOrientation::LandscapeRight);
    // Not allowed, or no change: nothing happens.
    EXPECT_FALSE(window->RotateToInterfaceOrientation(InterfaceOrientation::PortraitUpsideDown));
    EXPECT_FALSE(window->RotateToInterfaceOrientation(InterfaceOrientation::LandscapeRight));

    // Turning the device: the notification while generating them, and the window follows.
    int changes = 0;
    NotificationCenter::Default().AddObserver(kDeviceOrientationDidChangeNotification, nullptr, [&](const Notification&) { ++changes; });
    Device::Current().SetOrientation(DeviceOrientation::LandscapeRight);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(window->GetInterfaceOrientation(), InterfaceOrientation::LandscapeLeft);
    Device::Current().BeginGeneratingDeviceOrientationNotifications();
    Device::Current().SetOrientation(DeviceOrientation::FaceUp);  // no interface orientation
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(window->GetInterfaceOrientation(), InterfaceOrientation::LandscapeLeft);
    Device::Current().SetOrientation(DeviceOrientation::PortraitUpsideDown);  // not allowed
    EXPECT_EQ(window->GetInterfaceOrientation(), InterfaceOrientation::LandscapeLeft);

    // A root controller that allows only portrait turns the window at once, without rotation calls.
    log.clear();
    window->SetRootViewController(std::make_shared<RecordingController>(log, kInterfaceOrientationMaskPortrait));
    EXPECT_EQ(window->GetInterfaceOrientation(), InterfaceOrientation::Portrait);
    EXPECT_EQ(window->Bounds(), MakeRect(0, 0, 375, 667));
    EXPECT_EQ(log, (std::vector<std::string>{"willDisappear", "didDisappear", "willAppear", "didAppear"}));
    EXPECT_EQ(application.StatusBarOrientation(), InterfaceOrientation::Portrait);
}

TEST_F(ScreenTest, StatusBarAndAllowedOrientationsFollowControllerAndInfoPlist)
{
    ioskit_test::WriteTextFile(bundlePath + "/Info.plist", R"(<plist version="1.0"><dict>
        <key>UISupportedInterfaceOrientations</key><array>
        <string>UIInterfaceOrientationLandscapeLeft</string><string>UIInterfaceOrientationLandscapeRight</string>
        </array></dict></plist>)");
    EXPECT_EQ(InfoPlistSupportedOrientations(), 24u);
    Application application(nullptr);
    application.SetStatusBarHidden(false);
    EXPECT_FALSE(application.IsStatusBarHidden());
    auto window = std::make_shared<Window>(Screen::Main().Bounds());
    window->MakeKeyAndVisible();
    EXPECT_EQ(application.StatusBarFrame(), MakeRect(0, 0, 375, 20));

    std::vector<std::string> log;
    window->SetRootViewController(std::make_shared<RecordingController>(log, kInterfaceOrientationMaskAll));
    // The Info.plist leaves only the landscapes: the window turns to the first of them.
    EXPECT_EQ(window->AllowedOrientations(), 24u);
    EXPECT_EQ(window->GetInterfaceOrientation(), InterfaceOrientation::LandscapeRight);
    EXPECT_TRUE(application.IsStatusBarHidden());
    EXPECT_EQ(application.StatusBarFrame(), Rect{});
}
}
