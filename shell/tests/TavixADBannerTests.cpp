// Tests of TavixADBanner: layout by code, type and parent; showing and hiding around rotations; the delegate's
// pause, resume and events; and what dealloc takes back.
#include "shell/TavixADBanner.h"

#include "kits/ios/View.h"
#include "shell/TavixView.h"
#include "shell/tests/AdsFixture.h"

#include <cmath>

namespace
{
using ioskit::Point;
using ioskit::Size;

using TavixADBannerTest = AdsFixture;

struct Parent
{
    const char* name;
    ioskit::DeviceIdiom idiom;
    Size size;
};

// The platform's answer for a parent of that size: a banner takes the parent's width at the device's height for
// the parent's orientation; a medium rectangle is 300 x 250.
Size FittedSize(const Parent& parent, int32_t type)
{
    if (type == 1)
        return Size{300, 250};
    if (parent.idiom == ioskit::DeviceIdiom::Pad)
        return Size{parent.size.width, 66};
    return Size{parent.size.width, parent.size.width > parent.size.height ? 32.0 : 50.0};
}

// Where a shown view's frame goes, from the code's edge rules: the returned centre puts the named edge in place.
Point ShownCentre(const Parent& parent, int32_t type, int32_t code, Point manual, Size size)
{
    const double W = parent.size.width, H = parent.size.height;
    double x = W / 2;
    if (type == 1)
    {
        const int32_t horizontal = code == -1 ? 3 : (code >> 2) & 3;
        x = horizontal == 0 ? size.width / 2             // left edge on 0
            : horizontal == 1 ? W - size.width / 2       // right edge on W
            : horizontal == 2 ? W / 2
                              : manual.x;
    }
    const int32_t vertical = code == -1 ? 3 : code & (type == 1 ? 3 : 1);
    const double y = vertical == 0 ? size.height / 2          // top edge on 0
                     : vertical == 1 ? H - size.height / 2    // bottom edge on H
                     : vertical == 2 ? H / 2
                                     : manual.y;
    return Point{x, y};
}

void ExpectGeometry(const ioskit::View& view, Point centre, Size size, const std::string& where)
{
    EXPECT_NEAR(view.Center().x, centre.x, 1e-4) << where;
    EXPECT_NEAR(view.Center().y, centre.y, 1e-4) << where;
    EXPECT_DOUBLE_EQ(view.Bounds().size.width, size.width) << where;
    EXPECT_DOUBLE_EQ(view.Bounds().size.height, size.height) << where;
}

TEST_F(TavixADBannerTest, LayoutFollowsTheCodeTypeParentAndShownFlag)
{
    const Parent parents[] = {
        {"phone portrait", ioskit::DeviceIdiom::Phone, {320, 480}},
        {"phone landscape", ioskit::DeviceIdiom::Phone, {480, 320}},
        {"pad portrait", ioskit::DeviceIdiom::Pad, {768, 1024}},
    };
    // The table's codes, and codes outside it, which the masks read.
    const int32_t codes[] = {0, 1, 2, 3, 6, 12, 15, -1, 7, 1000, -5};
    const Point manual{70, 110};
    for (const Parent& parent : parents)
    {
        config.device.idiom = parent.idiom;
        Reconfigure();
        for (int32_t type : {0, 1})
            for (int32_t code : codes)
                for (bool shown : {false, true})
                {
                    const std::string where = std::string(parent.name) + (type == 1 ? " medium" : " banner") +
                                              " code " + std::to_string(code) + (shown ? " shown" : " not shown");
                    auto view = std::make_shared<ioskit::View>(ioskit::Rect{{0, 0}, parent.size});
                    auto banner = TavixADBanner::initWithParent(*view, code, type);
                    const ioskit::View& bannerView = *banner->view();
                    const Size fitted = FittedSize(parent, type);
                    EXPECT_EQ(bannerView.Superview(), view.get()) << where;
                    EXPECT_EQ(bannerView.AutoresizingMask(), 18u) << where;
                    EXPECT_DOUBLE_EQ(bannerView.ContentScaleFactor(), ioskit::Screen::Main().Scale()) << where;
                    EXPECT_FALSE(banner->adVisible()) << where;

                    // The first pass reads the parent-sized bounds the view was made with (no manual centre yet).
                    const double W = parent.size.width, H = parent.size.height;
                    double firstX = W / 2;
                    if (type == 1 && (code == -1 || ((code >> 2) & 3) == 3))
                        firstX = 0.0;
                    ExpectGeometry(bannerView, Point{firstX, H + H}, fitted, where + " first pass");

                    banner->positionForUserLayout(manual);
                    banner->showBanner(shown);
                    EXPECT_EQ(banner->adVisible(), shown) << where;
                    EXPECT_FALSE(bannerView.IsHidden()) << where;
                    Point centre = ShownCentre(parent, type, code, manual, fitted);
                    if (!shown)
                        centre.y = H + fitted.height;  // wholly below the parent
                    ExpectGeometry(bannerView, centre, fitted, where);
                    if (!shown)
                    {
                        EXPECT_GE(bannerView.Frame().MinY(), H) << where;
                    }
                    // Another pass with the size settled changes nothing.
                    banner->layoutBanner(code);
                    ExpectGeometry(bannerView, centre, fitted, where + " again");
                }
    }
}

TEST_F(TavixADBannerTest, EdgesOfTheNamedLayouts)
{
    auto parent = std::make_shared<ioskit::View>(ioskit::Rect{{0, 0}, {320, 480}});
    // A bottom banner: centred, its bottom edge on the parent's.
    auto bottom = TavixADBanner::initWithParent(*parent, 1);
    bottom->showBanner(true);
    EXPECT_EQ(bottom->view()->Frame(), (ioskit::Rect{{0, 430}, {320, 50}}));
    // Code 2 is a medium-rectangle centre: a banner reads bit 0 and sits at the top.
    auto top = TavixADBanner::initWithParent(*parent, 2);
    top->showBanner(true);
    EXPECT_EQ(top->view()->Frame(), (ioskit::Rect{{0, 0}, {320, 50}}));
    // A medium rectangle with code 6: right edge on the parent's, centred vertically.
    auto right = TavixADBanner::initWithParent(*parent, 6, 1);
    right->showBanner(true);
    EXPECT_EQ(right->view()->Frame(), (ioskit::Rect{{20, 115}, {300, 250}}));
    // Manual: the medium rectangle exactly there, the banner at the parent's horizontal centre.
    auto manualMedium = TavixADBanner::initWithParent(*parent, -1, 1);
    manualMedium->showBanner(true);
    manualMedium->positionForUserLayout(Point{200, 300});
    EXPECT_EQ(manualMedium->view()->Frame(), (ioskit::Rect{{50, 175}, {300, 250}}));
    auto manualBanner = TavixADBanner::initWithParent(*parent, -1);
    manualBanner->showBanner(true);
    manualBanner->positionForUserLayout(Point{40, 300});
    EXPECT_EQ(manualBanner->view()->Frame(), (ioskit::Rect{{0, 275}, {320, 50}}));

    // Shown, then not: below the parent, still not hidden.
    bottom->showBanner(false);
    EXPECT_EQ(bottom->view()->Frame(), (ioskit::Rect{{0, 505}, {320, 50}}));
    EXPECT_FALSE(bottom->view()->IsHidden());
}

TEST_F(TavixADBannerTest, ARotationHidesTheViewAndShowsItAgainOnlyWhenShown)
{
    auto parent = std::make_shared<ioskit::View>(ioskit::Rect{{0, 0}, {320, 480}});
    auto shown = TavixADBanner::initWithParent(*parent, 1);
    shown->showBanner(true);
    auto notShown = TavixADBanner::initWithParent(*parent, 0);

    ioskit::NotificationCenter::Default().Post(kTavixViewWillRotate, nullptr);
    EXPECT_TRUE(shown->view()->IsHidden());
    EXPECT_TRUE(notShown->view()->IsHidden());
    parent->SetBounds(ioskit::Rect{{0, 0}, {480, 320}});
    ioskit::NotificationCenter::Default().Post(kTavixViewDidRotate, nullptr);
    EXPECT_FALSE(shown->view()->IsHidden());
    EXPECT_TRUE(notShown->view()->IsHidden()) << "not shown: it stays hidden";
    // Laid out again for the new parent: a landscape phone banner with its bottom edge on the parent's, not placed
    // by the size the autoresizing left it.
    EXPECT_EQ(shown->view()->Frame(), (ioskit::Rect{{0, 288}, {480, 32}}));
}

TEST_F(TavixADBannerTest, LoadsMarkTheEventAndAFailurePrintsAndLeavesTheScreen)
{
    ioskit_test::WriteSolidPng(folder + "/a.png", 2, 2, 1, 2, 3);
    std::ofstream(folder + "/bad.png") << "not a png";
    Schedule("latency 0.5\nrefresh 10\nbanner a.png\nbanner a.png\nbanner bad.png\n");
    const double start = ioskit::RunLoop::Main().Now();
    auto banner = TavixADBanner::initWithParent(*rootController->GetView(), 1);
    banner->showBanner(true);
    RunUntil(start + 0.49);
    EXPECT_TRUE(AdCallTrace().empty()) << "the load answers after the latency";
    RunUntil(start + 0.5);
    EXPECT_EQ(AdCallTrace(), (std::vector<std::string>{"banner loaded"}));
    RunUntil(start + 11.0);
    EXPECT_EQ(AdCallTrace(), (std::vector<std::string>{"banner loaded", "banner loaded"}));
    EXPECT_TRUE(banner->adVisible());

    testing::internal::CaptureStdout();
    RunUntil(start + 21.5);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ADBannerView error: The creative \"bad.png\" is not a PNG\n");
    EXPECT_EQ(AdCallTrace().size(), 2u) << "no failure reaches scripts";
    EXPECT_FALSE(banner->adVisible());
    const double H = rootController->GetView()->Bounds().size.height;
    EXPECT_DOUBLE_EQ(banner->view()->Center().y, H + 50.0);
}

TEST_F(TavixADBannerTest, ATapPausesUntilTheActionEndsThenMarksTheClick)
{
    ioskit_test::WriteSolidPng(folder + "/a.png", 2, 2, 1, 2, 3);
    Schedule("latency 0.2\nbanner a.png\n");
    auto banner = TavixADBanner::initWithParent(*rootController->GetView(), 0);
    banner->showBanner(true);
    RunFor(0.3);
    ASSERT_EQ(AdCallTrace(), (std::vector<std::string>{"banner loaded"}));
    AdCallTrace().clear();

    Tap(Point{100, 20});  // inside the top banner
    EXPECT_EQ(AdCallTrace(), (std::vector<std::string>{"pause"}));
    ASSERT_NE(rootController->PresentedViewController(), nullptr);
    TapCloseButton();
    EXPECT_EQ(AdCallTrace(), (std::vector<std::string>{"pause", "orientation from root", "resume", "banner clicked"}));
    EXPECT_EQ(rootController->PresentedViewController(), nullptr);

    // An action that leaves the application: no pause, and no end comes back to this one.
    AdCallTrace().clear();
    Schedule("latency 0.2\nleaves-application yes\nbanner a.png\n");
    Tap(Point{100, 20});
    EXPECT_TRUE(AdCallTrace().empty());
    EXPECT_TRUE(banner->bannerViewActionShouldBegin(*banner->view(), true));
    EXPECT_TRUE(banner->bannerViewActionShouldBegin(*banner->view(), false));
    EXPECT_EQ(AdCallTrace(), (std::vector<std::string>{"pause"}));
}

TEST_F(TavixADBannerTest, TouchesGoToTheEngineAsTheMainViewsUntilDealloc)
{
    Schedule("latency 0.2\nbanner a.png\n");
    std::shared_ptr<ioskit::View> parent = rootController->GetView();
    const size_t observersBefore = ioskit::NotificationCenter::Default().ObserverCount();
    auto banner = TavixADBanner::initWithParent(*parent, 1);
    ioskit::AdBannerView* view = banner->view().get();
    std::weak_ptr<ioskit::AdBannerView> viewAlive = banner->view();
    EXPECT_EQ(RecordedEngineCalls().touchModes, (std::vector<std::pair<ioskit::View*, int32_t>>{{view, 1}}));
    EXPECT_NE(view->Delegate(), nullptr);
    EXPECT_EQ(ioskit::NotificationCenter::Default().ObserverCount(), observersBefore + 2);

    banner.reset();
    EXPECT_EQ(RecordedEngineCalls().touchModes,
              (std::vector<std::pair<ioskit::View*, int32_t>>{{view, 1}, {view, -100}}));
    EXPECT_EQ(ioskit::NotificationCenter::Default().ObserverCount(), observersBefore);
    EXPECT_TRUE(parent->Subviews().empty());
    EXPECT_TRUE(viewAlive.expired()) << "released";
    // Rotations and answers after dealloc reach nothing.
    ioskit::NotificationCenter::Default().Post(kTavixViewWillRotate, nullptr);
    RunFor(1.0);
    EXPECT_TRUE(AdCallTrace().empty());
}
} // namespace
