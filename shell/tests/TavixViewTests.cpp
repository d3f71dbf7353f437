// Tests of the main view's geometry: surface sizes in pixels, layout marking a rebuild, orientation conversions
// and the rotation notifications.
#include "shell/TavixView.h"

#include "shell/tests/DisplayFixture.h"

namespace
{

using TavixViewTest = DisplayFixture;

TEST_F(TavixViewTest, SurfaceSizeIsPointsTimesScaleTruncated)
{
    struct Case
    {
        double width;
        double height;
        double scale;
        int32_t pixelWidth;
        int32_t pixelHeight;
    };
    for (const Case& c : {Case{320, 568, 2.0, 640, 1136}, Case{375.5, 667, 3.0, 1126, 2001}, Case{100.3, 50.7, 1.0, 100, 50}})
    {
        SCOPED_TRACE(c.width);
        TavixView view(ioskit::MakeRect(0, 0, c.width, c.height), c.scale);
        EXPECT_EQ(TestEngine().systemWidth, c.pixelWidth);
        EXPECT_EQ(TestEngine().systemHeight, c.pixelHeight);
        EXPECT_EQ(TestEngine().orientation, 1);
        EXPECT_EQ(view.ContentScaleFactor(), c.scale);
        EXPECT_TRUE(view.IsMultipleTouchEnabled());
        EXPECT_TRUE(view.IsExclusiveTouch());
    }
}

TEST_F(TavixViewTest, LayoutMarksARebuildOnlyWhenTheSizeChanged)
{
    TavixView view(ioskit::MakeRect(0, 0, 100, 50), 2.0);
    view.LayoutSubviews();
    EXPECT_FALSE(view.needsRecreate());
    view.willRotateTo(4);
    view.SetBounds(ioskit::MakeRect(0, 0, 50, 100));
    view.LayoutSubviews();
    EXPECT_TRUE(view.needsRecreate());
    EXPECT_EQ(TestEngine().systemWidth, 100);
    EXPECT_EQ(TestEngine().orientation, 4);
    // Unchanged bounds keep the mark and still report the size.
    TestEngine().systemWidth = 0;
    view.LayoutSubviews();
    EXPECT_TRUE(view.needsRecreate());
    EXPECT_EQ(TestEngine().systemWidth, 100);
}

TEST_F(TavixViewTest, OrientationConversionsMapOutsideValuesToPortrait)
{
    struct Case
    {
        int32_t interface;
        int32_t screen;
        int32_t mask;
    };
    for (const Case& c : {Case{1, 1, 1}, Case{2, 2, 2}, Case{3, 3, 4}, Case{4, 4, 8}, Case{0, 1, 1}, Case{5, 1, 1}, Case{-3, 1, 1}})
    {
        SCOPED_TRACE(c.interface);
        int32_t mask = 0;
        EXPECT_EQ(InterfaceToScreenOrientation(c.interface, &mask), c.screen);
        EXPECT_EQ(mask, c.mask);
        EXPECT_EQ(ScreenToInterfaceOrientation(c.interface), c.screen);
    }
}

TEST_F(TavixViewTest, RotationPostsItsNotificationsAndTellsTheRenderDelegate)
{
    struct OrientationDelegate : RenderPluginDelegate
    {
        bool RespondsTo(RenderDelegateCall call) const override
        {
            return call == RenderDelegateCall::OnOrientationChange || RenderPluginDelegate::RespondsTo(call);
        }
        void onOrientationChange(int32_t orientation) override { seen.push_back(orientation); }
        std::vector<int32_t> seen;
    };
    auto delegate = std::make_shared<OrientationDelegate>();
    SetRenderDelegate(delegate);
    TavixView view(ioskit::MakeRect(0, 0, 100, 50), 1.0);
    std::vector<std::string> posted;
    ioskit::NotificationCenter::Default().AddObserver("", &view, [&](const ioskit::Notification& n) { posted.push_back(n.name); });
    view.willRotateTo(3);
    view.didRotate();
    EXPECT_EQ(view.contentOrientation(), 3);
    EXPECT_EQ(delegate->seen, (std::vector<int32_t>{3}));
    EXPECT_EQ(posted, (std::vector<std::string>{"kTavixViewWillRotate", "kTavixViewDidRotate"}));
}

} // namespace
