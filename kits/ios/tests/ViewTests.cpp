// Tests of view geometry, hierarchy, autoresizing, layout passes, coordinate conversion and hit testing.
#include "kits/ios/Geometry.h"
#include "kits/ios/RunLoop.h"
#include "kits/ios/View.h"
#include "kits/ios/Window.h"

#include "kits/ios/tests/HostFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace ioskit;

namespace
{
using ViewTest = ioskit_test::HostFixture;

// The override only counts its calls, so a test can tell one layout pass from two.
class CountingView : public View
{
public:
    using View::View;
    void LayoutSubviews() override { ++layouts; }
    int layouts = 0;
};

TEST_F(ViewTest, FrameBoundsAndCentreStayConsistent)
{
    // The centre is 10 + 320/2 = 170 and 20 + 568/2 = 304. Changing the bounds size keeps it, so
    // the frame's origin moves to 170 - 284 = -114 and 304 - 160 = 144.
    View view(MakeRect(10, 20, 320, 568));
    EXPECT_EQ(view.Bounds(), MakeRect(0, 0, 320, 568));
    EXPECT_EQ(view.Center(), (Point{170, 304}));
    view.SetBounds(MakeRect(0, 0, 568, 320));
    EXPECT_EQ(view.Frame(), MakeRect(-114, 144, 568, 320));  // the centre stays
    // A quarter turn swaps the frame's sides around the same centre.
    view.SetTransform(AffineTransform::Rotation(std::numbers::pi / 2));
    // The 568 x 320 bounds turned about (170, 304) cover 320 x 568, which is the starting frame
    // again. The comparisons allow a tolerance because the cosine of a rounded pi/2 is not exactly
    // zero.
    const Rect turned = view.Frame();
    EXPECT_NEAR(turned.size.width, 320, 1e-9);
    EXPECT_NEAR(turned.size.height, 568, 1e-9);
    EXPECT_NEAR(turned.origin.x, 10, 1e-9);
    EXPECT_NEAR(turned.origin.y, 20, 1e-9);
}

TEST_F(ViewTest, TransformsConcatenateAndInvert)
{
    const AffineTransform quarter = AffineTransform::Rotation(std::numbers::pi / 2);
    // A positive angle turns the x axis towards the y axis, so (1, 0) lands on (0, 1).
    const Point turned = quarter.Apply(Point{1, 0});
    EXPECT_NEAR(turned.x, 0, 1e-12);
    EXPECT_NEAR(turned.y, 1, 1e-12);
    const AffineTransform half = quarter.Concat(quarter);
    EXPECT_NEAR(half.a, -1, 1e-12);
    EXPECT_NEAR(half.d, -1, 1e-12);
    // The fields are a, b, c, d, tx, ty: scale by 2 and 4, then move by (10, -6). The inverse
    // scales by 0.5 and 0.25 and moves by (-5, 1.5).
    const AffineTransform moved{2, 0, 0, 4, 10, -6};
    const AffineTransform back = moved.Concat(moved.Invert());
    EXPECT_NEAR(back.a, 1, 1e-12);
    EXPECT_NEAR(back.d, 1, 1e-12);
    EXPECT_NEAR(back.tx, 0, 1e-12);
    EXPECT_NEAR(back.ty, 0, 1e-12);
    // With a determinant of zero there is no inverse, and Invert answers with the identity instead
    // of dividing by zero.
    EXPECT_EQ((AffineTransform{0, 0, 0, 0, 1, 1}).Invert(), AffineTransform::Identity());
    EXPECT_EQ(RectUnion(MakeRect(0, 0, 10, 10), MakeRect(5, -5, 10, 10)), MakeRect(0, -5, 15, 15));
    // An empty rectangle adds nothing to a union. If its origin counted, the result would be (0,
    // 0, 6, 6).
    EXPECT_EQ(RectUnion(Rect{}, MakeRect(5, 5, 1, 1)), MakeRect(5, 5, 1, 1));
}

TEST_F(ViewTest, AutoresizingFollowsTheMasks)
{
    auto parent = std::make_shared<View>(MakeRect(0, 0, 320, 480));
    struct Case
    {
        uint32_t mask;
        // A single flexible part takes the whole change: width 100 + 160 = 260, height 200 - 160 =
        // 40, left margin 20 + 160 = 180. The top margin becomes 40 - 160 = -120, so margins may
        // turn negative. With both side margins flexible, the left one gets 160 * 20 / 220, about
        // 14.5.
        Rect expected;
    };
    // Child at (20, 40, 100, 200) in 320 x 480; the parent grows to 480 x 320 (+160, -160).
    const Case cases[] = {
        {kAutoresizingNone, MakeRect(20, 40, 100, 200)},
        {kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight, MakeRect(20, 40, 260, 40)},
        {kAutoresizingFlexibleLeftMargin | kAutoresizingFlexibleTopMargin, MakeRect(180, -120, 100, 200)},
        // Both margins flexible: the change is shared in proportion to the margins (20 and 200; 40 and 240).
        {kAutoresizingFlexibleLeftMargin | kAutoresizingFlexibleRightMargin, MakeRect(20 + 160.0 * 20 / 220, 40, 100, 200)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mask);
        // The parent returns to its first size while it has no child, so the growth below is the
        // only resize the new child goes through.
        parent->SetFrame(MakeRect(0, 0, 320, 480));
        auto child = std::make_shared<View>(MakeRect(20, 40, 100, 200));
        child->SetAutoresizingMask(c.mask);
        parent->AddSubview(child);
        parent->SetFrame(MakeRect(0, 0, 480, 320));
        EXPECT_NEAR(child->Frame().origin.x, c.expected.origin.x, 1e-9);
        EXPECT_NEAR(child->Frame().origin.y, c.expected.origin.y, 1e-9);
        EXPECT_NEAR(child->Frame().size.width, c.expected.size.width, 1e-9);
        EXPECT_NEAR(child->Frame().size.height, c.expected.size.height, 1e-9);
        child->RemoveFromSuperview();
    }
    // Without autoresizing the subviews keep their frames.
    auto fixed = std::make_shared<View>(MakeRect(0, 0, 10, 10));
    fixed->SetAutoresizingMask(kAutoresizingFlexibleWidth);
    parent->AddSubview(fixed);
    // The mask still allows a flexible width, so only this switch on the parent keeps the child at
    // 10 while the parent shrinks from 480 to 100.
    parent->SetAutoresizesSubviews(false);
    parent->SetFrame(MakeRect(0, 0, 100, 100));
    EXPECT_EQ(fixed->Frame(), MakeRect(0, 0, 10, 10));
}

TEST_F(ViewTest, HierarchyRefusesCyclesAndKeepsRemovedViewsAlive)
{
    auto root = std::make_shared<View>(MakeRect(0, 0, 100, 100));
    auto a = std::make_shared<View>();
    auto b = std::make_shared<View>();
    EXPECT_TRUE(root->AddSubview(a));
    EXPECT_TRUE(a->AddSubview(b));
    // Root is already above b, so this would close a loop. A refused call returns false and leaves
    // the tree as it was, as the next checks on it show.
    EXPECT_FALSE(b->AddSubview(root));
    EXPECT_FALSE(a->AddSubview(a));
    EXPECT_TRUE(b->IsDescendantOf(root.get()));
    // Moving a view takes it from its old superview.
    EXPECT_TRUE(root->AddSubview(b));
    EXPECT_TRUE(a->Subviews().empty());
    EXPECT_EQ(root->Subviews().back(), b);
    // The last subview is the front-most one. The list changes from a, b to b, a.
    root->BringSubviewToFront(a.get());
    EXPECT_EQ(root->Subviews().back(), a);

    std::weak_ptr<View> watch = b;
    b.reset();
    // The first subview is now b, whose own handle was reset above, so the hierarchy holds it. It
    // leaves the list while its own method is running and must live until that returns. The
    // expired watch then shows that nothing holds on to it.
    root->Subviews().front()->RemoveFromSuperview();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(root->Subviews().size(), 1u);
}

TEST_F(ViewTest, LayoutRunsAtTheEndOfTheTurnForViewsInWindows)
{
    auto window = std::make_shared<Window>(MakeRect(0, 0, 320, 480));
    auto view = std::make_shared<CountingView>(MakeRect(0, 0, 10, 10));
    window->AddSubview(view);
    // The empty block gives the turn something to run. Layout follows at its end, and a newly
    // added view gets its first pass without asking for it.
    RunLoop::Main().PerformNextTurn([] {});
    RunLoop::Main().RunTurns(1);
    EXPECT_EQ(view->layouts, 1);
    EXPECT_FALSE(view->NeedsLayout());

    RunLoop::Main().PerformNextTurn([] {});
    RunLoop::Main().RunTurns(1);
    EXPECT_EQ(view->layouts, 1);  // nothing marked

    view->SetFrame(MakeRect(0, 0, 20, 10));  // a size change marks it
    view->SetFrame(MakeRect(5, 5, 20, 10));  // a move does not add another layout
    // Lays out at once, without waiting for a turn. The resize and the move together cost one
    // pass, so the count goes from 1 to 2.
    view->LayoutIfNeeded();
    EXPECT_EQ(view->layouts, 2);
}

TEST_F(ViewTest, PointsConvertThroughMovedAndTurnedViews)
{
    auto window = std::make_shared<Window>(MakeRect(0, 0, 320, 480));
    auto panel = std::make_shared<View>(MakeRect(100, 50, 200, 100));
    auto inner = std::make_shared<View>(MakeRect(10, 10, 20, 20));
    window->AddSubview(panel);
    panel->AddSubview(inner);
    // A null view means window coordinates. The origins of both superviews add up: 1 + 10 + 100 =
    // 111 and 2 + 10 + 50 = 62.
    EXPECT_EQ(inner->ConvertPointToView(Point{1, 2}, nullptr), (Point{111, 62}));
    EXPECT_EQ(inner->ConvertPointFromView(Point{111, 62}, nullptr), (Point{1, 2}));
    EXPECT_EQ(inner->ConvertPointToView(Point{0, 0}, panel.get()), (Point{10, 10}));
    EXPECT_EQ(panel->ConvertRectToView(MakeRect(0, 0, 10, 10), nullptr), MakeRect(100, 50, 10, 10));
    EXPECT_EQ(panel->ConvertRectFromView(MakeRect(100, 50, 10, 10), nullptr), MakeRect(0, 0, 10, 10));

    // Turned a half turn around its centre (200, 100), the panel's origin lands at its far corner.
    panel->SetTransform(AffineTransform::Rotation(std::numbers::pi));
    // The half turn mirrors (100, 50) through the centre: 2 * 200 - 100 = 300 and 2 * 100 - 50 =
    // 150.
    const Point corner = panel->ConvertPointToView(Point{0, 0}, nullptr);
    EXPECT_NEAR(corner.x, 300, 1e-9);
    EXPECT_NEAR(corner.y, 150, 1e-9);
}

TEST_F(ViewTest, HitTestFindsTheFrontMostInteractiveView)
{
    auto window = std::make_shared<Window>(MakeRect(0, 0, 320, 480));
    auto back = std::make_shared<View>(MakeRect(0, 0, 200, 200));
    auto front = std::make_shared<View>(MakeRect(50, 50, 100, 100));
    window->AddSubview(back);
    window->AddSubview(front);
    // Both views contain (60, 60), and the one added later lies in front. Where no subview is hit
    // the window answers for itself, and a point outside it gives null.
    EXPECT_EQ(window->HitTest(Point{60, 60}), front.get());
    EXPECT_EQ(window->HitTest(Point{10, 10}), back.get());
    EXPECT_EQ(window->HitTest(Point{300, 400}), window.get());
    EXPECT_EQ(window->HitTest(Point{-1, 0}), nullptr);
    front->SetHidden(true);
    EXPECT_EQ(window->HitTest(Point{60, 60}), back.get());
    // A view without interaction lets the touch through to what lies behind it, here the window.
    back->SetUserInteractionEnabled(false);
    EXPECT_EQ(window->HitTest(Point{60, 60}), window.get());
}

TEST_F(ViewTest, TagsAreFoundDepthFirstAndATransparentViewTakesNoTouches)
{
    auto root = std::make_shared<View>(MakeRect(0, 0, 100, 100));
    auto first = std::make_shared<View>(MakeRect(0, 0, 50, 50));
    auto inner = std::make_shared<View>(MakeRect(0, 0, 10, 10));
    auto second = std::make_shared<View>(MakeRect(0, 0, 60, 60));
    root->AddSubview(first);
    first->AddSubview(inner);
    root->AddSubview(second);
    inner->SetTag(444);
    second->SetTag(444);
    // Both views carry tag 444. The search goes down through first before it reaches second, so
    // inner wins although second is closer to the root.
    EXPECT_EQ(root->ViewWithTag(444), inner.get());
    // Tag 0 is the value of a view that was given none, so the search already matches at the root,
    // where it begins.
    EXPECT_EQ(root->ViewWithTag(0), root.get());
    EXPECT_EQ(root->ViewWithTag(7), nullptr);
    // The front view takes the touch, unless it is all but transparent.
    EXPECT_EQ(root->HitTest(Point{5, 5}), second.get());
    second->SetAlpha(0.005);
    // With second out of the way the touch goes to the deepest view under the point, which is
    // inner inside first.
    EXPECT_EQ(root->HitTest(Point{5, 5}), inner.get());
    // Values out of range are clamped, not refused: an alpha of 7 becomes 1 and a negative border
    // width becomes 0.
    second->SetAlpha(7.0);
    EXPECT_EQ(second->Alpha(), 1.0);
    second->SetBorderWidth(-2.0);
    EXPECT_EQ(second->BorderWidth(), 0.0);
}
}
