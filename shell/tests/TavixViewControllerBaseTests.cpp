// Tests of the root view controllers: fixed orientation masks, appearance notifications and main-view listeners.
#include "shell/TavixViewControllerBase.h"

#include "kits/ios/Screen.h"
#include "kits/ios/Window.h"
#include "shell/tests/DisplayFixture.h"

namespace
{

using TavixViewControllerTest = DisplayFixture;

TEST_F(TavixViewControllerTest, FixedOrientationControllersReportTheirPlatformMasks)
{
    EXPECT_EQ(TavixPortraitOnlyViewController().SupportedInterfaceOrientations(), 2u);
    EXPECT_EQ(TavixPortraitUpsideDownOnlyViewController().SupportedInterfaceOrientations(), 4u);
    EXPECT_EQ(TavixLandscapeLeftOnlyViewController().SupportedInterfaceOrientations(), 8u);
    EXPECT_EQ(TavixLandscapeRightOnlyViewController().SupportedInterfaceOrientations(), 16u);
}

struct AppearanceListener : MainViewControllerListener
{
    bool RespondsTo(MainViewListenerCall call) const override { return call == MainViewListenerCall::ViewDidAppear; }
    void viewDidAppear(const ioskit::Notification& notification) override { seen.push_back(notification.name); }
    std::vector<std::string> seen;
};

TEST_F(TavixViewControllerTest, ListenerGetsOnlyWhatItAnswersUntilRemoved)
{
    AppearanceListener listener;
    const size_t observersBefore = ioskit::NotificationCenter::Default().ObserverCount();
    AddMainViewListener(&listener);
    EXPECT_EQ(ioskit::NotificationCenter::Default().ObserverCount(), observersBefore + 1);

    auto controller = std::make_shared<TavixPortraitOnlyViewController>();
    std::vector<std::pair<std::string, const void*>> posted;
    ioskit::NotificationCenter::Default().AddObserver("", nullptr, [&](const ioskit::Notification& n) {
        if (n.name.rfind("kTavixMainView", 0) == 0)
            posted.emplace_back(n.name, n.object);
    });
    ioskit::Window window(ioskit::Screen::Main().Bounds());
    window.SetRootViewController(controller);
    window.MakeKeyAndVisible();
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"kTavixMainViewDidAppear"}));
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].first, "kTavixMainViewWillAppear");
    EXPECT_EQ(posted[1].first, "kTavixMainViewDidAppear");
    EXPECT_EQ(posted[1].second, controller.get());

    RemoveMainViewListener(&listener);
    RemoveMainViewListener(&listener);
    controller->ViewDidAppear(false);
    EXPECT_EQ(listener.seen.size(), 1u);
}

TEST_F(TavixViewControllerTest, AScreenPresentedOverTheMainViewSendsItsDisappearAndAppearNotifications)
{
    auto controller = std::make_shared<TavixPortraitOnlyViewController>();
    ioskit::Window window(ioskit::Screen::Main().Bounds());
    window.SetRootViewController(controller);
    window.MakeKeyAndVisible();
    std::vector<std::pair<std::string, const void*>> posted;
    ioskit::NotificationCenter::Default().AddObserver("", nullptr, [&](const ioskit::Notification& n) {
        if (n.name.rfind("kTavixMainView", 0) == 0)
            posted.emplace_back(n.name, n.object);
    });
    auto screen = std::make_shared<ioskit::ViewController>();
    ASSERT_TRUE(controller->PresentViewController(screen, true));
    ASSERT_TRUE(screen->DismissViewController(true));
    const std::vector<std::pair<std::string, const void*>> expected = {
        {"kTavixMainViewWillDisappear", controller.get()},
        {"kTavixMainViewDidDisappear", controller.get()},
        {"kTavixMainViewWillAppear", controller.get()},
        {"kTavixMainViewDidAppear", controller.get()},
    };
    EXPECT_EQ(posted, expected);
}

} // namespace
