// The drag scroller on engine objects: items stacked by their sizes and the alignment, and one finger's drag on
// either axis within its bounds, with the vertical branch's log line.
#include "tests/services/FrameFixture.h"

#include "game/menus/DragScroller.h"
#include "game/names/MenuNames.h"
#include "game/services/LayoutItem.h"

#include "scripting/script/GameObject.h"
#include "scripting/script/Transform.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using game::DragScroller;
namespace names = game::names;

class DragScrollerTest : public FrameServicesTest
{
protected:
    // A scroller at (x, y, z) on the axis, started there, with the alignment source centred unless told otherwise.
    DragScroller* NewScroller(const char* axis, TavixEngine::Vector3 at, float width, float height,
                              const char* alignment = names::AlignCentreText)
    {
        TavixEngine::GameObject* area = ScriptObject("area");
        TransformOf(area)->SetPosition(at);
        auto* scroller = AddScriptOf<DragScroller>(area);
        scroller->scrollAxis = ravlex::StringNew(axis);
        scroller->SetViewSize(width, height);
        TavixEngine::GameObject* source = ScriptObject("alignment");
        AddScriptOf<game::LayoutItem>(source)->alignment = ravlex::StringNew(alignment);
        scroller->alignmentSource = source;
        scroller->Start();
        return scroller;
    }
    TavixEngine::GameObject* NewItem(float width, float height, TavixEngine::Vector3 at = {7, 9, 11})
    {
        TavixEngine::GameObject* item = ScriptObject("item");
        TransformOf(item)->SetPosition(at);
        auto* layout = AddScriptOf<game::LayoutItem>(item);
        layout->width = width;
        layout->height = height;
        return item;
    }
    static TavixEngine::Vector3 PositionOf(TavixEngine::Component* component)
    {
        return static_cast<TavixEngine::Transform*>(component->GetTransform())->GetPosition();
    }
    static TavixEngine::Vector3 PositionOf(TavixEngine::GameObject* object)
    {
        return TransformOf(object)->GetPosition();
    }
    // One moved touch at (px, py) in world units on a screen of that content scale, moved by (dx, dy) points.
    static void Drag(DragScroller* scroller, float px, float py, float dx, float dy, float scale = 1,
                     int32_t phase = TavixEngine::Moved, int32_t count = 1)
    {
        TavixEngine::TouchPoint touch;
        touch.m_Phase = phase;
        touch.m_Position = {px * scale, py * scale};
        touch.m_PositionDelta = {dx, dy};
        scroller->DragWith(count, touch, scale);
    }
};

TEST_F(DragScrollerTest, ItemsStackBelowEachOtherWithTheSpacingOneInFront)
{
    // Tops at y0, y0 - 50, y0 - 120: each step is the item's height and the spacing of 10.
    const TavixEngine::Vector3 at{30, 200, 15};
    DragScroller* scroller = NewScroller(names::VerticalAxisText, at, 300, 320);
    scroller->spacing = 10;
    const std::vector<float> heights{40, 60, 50};
    const std::vector<float> widths{90, 130, 70};
    std::vector<TavixEngine::GameObject*> items;
    for (size_t i = 0; i < heights.size(); ++i)
    {
        items.push_back(NewItem(widths[i], heights[i]));
        scroller->AddItem(items.back());
    }
    const std::vector<float> centres{at.y - 20, at.y - 80, at.y - 145};
    for (size_t i = 0; i < items.size(); ++i)
    {
        SCOPED_TRACE(i);
        const TavixEngine::Vector3 position = PositionOf(items[i]);
        EXPECT_FLOAT_EQ(position.x, at.x + 300 * 0.5f);
        EXPECT_FLOAT_EQ(position.y, centres[i]);
        EXPECT_FLOAT_EQ(position.z, at.z - 1);
        EXPECT_EQ(TransformOf(items[i])->GetParent(), scroller->GetTransform());
    }
    EXPECT_FLOAT_EQ(scroller->contentHeight, 180);
    EXPECT_FLOAT_EQ(scroller->layoutCursor, -180);
    EXPECT_FLOAT_EQ(scroller->contentBottom, at.y - 180);
    EXPECT_FLOAT_EQ(scroller->widestItem, 130);

    scroller->ResetLayout();
    EXPECT_EQ(scroller->contentHeight, 0);
    EXPECT_EQ(scroller->layoutCursor, 0);
    EXPECT_EQ(scroller->widestItem, 0);
    // Placed items stay where they are; the next one starts at the top again.
    EXPECT_FLOAT_EQ(PositionOf(items[2]).y, at.y - 145);
    TavixEngine::GameObject* again = NewItem(20, 30);
    scroller->AddItem(again);
    EXPECT_FLOAT_EQ(PositionOf(again).y, at.y - 15);
}

TEST_F(DragScrollerTest, TheAlignmentSourceChoosesTheItemsX)
{
    const struct {
        const char* alignment;
        float x;  // for an area at x 30, 300 wide, and an item 80 wide
    } cases[] = {
        {names::AlignCentreText, 30 + 150},
        {names::AlignLeftText, 30 + 40},
        {names::AlignRightText, 30 + 300 - 40},
        {"middle", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.alignment);
        DragScroller* scroller = NewScroller(names::VerticalAxisText, {30, 100, 4}, 300, 200, c.alignment);
        TavixEngine::GameObject* item = NewItem(80, 20);
        scroller->AddItem(item);
        EXPECT_FLOAT_EQ(PositionOf(item).x, c.x);
        EXPECT_FLOAT_EQ(PositionOf(item).y, 90);
    }
}

TEST_F(DragScrollerTest, OutsideTheVerticalStackAnItemIsOnlyReparented)
{
    const struct {
        const char* axis;
        const char* mode;
    } cases[] = {{names::HorizontalAxisText, names::StackLayoutText}, {names::VerticalAxisText, "grid"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.axis);
        DragScroller* scroller = NewScroller(c.axis, {30, 100, 4}, 300, 200);
        scroller->layoutMode = ravlex::StringNew(c.mode);
        TavixEngine::GameObject* item = NewItem(80, 20, {7, 9, 11});
        scroller->AddItem(item);
        EXPECT_EQ(TransformOf(item)->GetParent(), scroller->GetTransform());
        const TavixEngine::Vector3 position = PositionOf(item);
        EXPECT_FLOAT_EQ(position.x, 7);
        EXPECT_FLOAT_EQ(position.y, 9);
        EXPECT_FLOAT_EQ(position.z, 11);
        EXPECT_EQ(scroller->contentHeight, 0);
    }
}

TEST_F(DragScrollerTest, PlacingTakesTheCentreFromTheTopLeftCorner)
{
    DragScroller* scroller = NewScroller(names::VerticalAxisText, {5, 6, 7}, 300, 200);
    EXPECT_FLOAT_EQ(scroller->CentreX(10), 160);
    EXPECT_FLOAT_EQ(scroller->CentreYBelow(50), -50);
    scroller->PlaceAtX(20);
    TavixEngine::Vector3 position = PositionOf(scroller);
    EXPECT_FLOAT_EQ(position.x, 170);
    EXPECT_FLOAT_EQ(position.y, 6);
    EXPECT_FLOAT_EQ(position.z, 7);
    scroller->PlaceAt(-40, 90);
    position = PositionOf(scroller);
    EXPECT_FLOAT_EQ(position.x, 110);
    EXPECT_FLOAT_EQ(position.y, -10);
    EXPECT_FLOAT_EQ(position.z, 7);
}

TEST_F(DragScrollerTest, TheHorizontalDragKeepsTheStripCovered)
{
    const struct {
        float dx;
        float x;  // after the drag, from x0 -100 and width 700
    } cases[] = {
        {-10, -110},  // left edge below 0, right edge 590 above 480
        {120, -100},  // left edge 20 is not below 0
        {-250, -100}, // right edge 350 is not above 480
        {60, -40},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.dx);
        DragScroller* scroller = NewScroller(names::HorizontalAxisText, {-100, 300, 3}, 700, 200);
        Drag(scroller, 50, 250, c.dx, 33);
        const TavixEngine::Vector3 position = PositionOf(scroller);
        EXPECT_FLOAT_EQ(position.x, c.x);
        EXPECT_FLOAT_EQ(position.y, 300);
        EXPECT_FLOAT_EQ(position.z, 3);
    }
}

TEST_F(DragScrollerTest, TouchesOutsideTheStrictBoundsOrNotMovingDoNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* what;
        float px, py;
        int32_t phase;
        int32_t count;
        float scale;
    } cases[] = {
        {"two fingers", 50, 250, TavixEngine::Moved, 2, 1},
        {"no finger", 50, 250, TavixEngine::Moved, 0, 1},
        {"on the left edge", -100, 250, TavixEngine::Moved, 1, 1},
        {"on the right edge", 600, 250, TavixEngine::Moved, 1, 1},
        {"on the top edge", 50, 300, TavixEngine::Moved, 1, 1},
        {"on the bottom edge", 50, 100, TavixEngine::Moved, 1, 1},
        {"began", 50, 250, TavixEngine::Began, 1, 1},
        {"stationary", 50, 250, TavixEngine::Stationary, 1, 1},
        {"not a number", nan, nan, TavixEngine::Moved, 1, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        DragScroller* scroller = NewScroller(names::HorizontalAxisText, {-100, 300, 3}, 700, 200);
        Drag(scroller, c.px, c.py, -10, 0, c.scale, c.phase, c.count);
        EXPECT_FLOAT_EQ(PositionOf(scroller).x, -100);
    }
}

TEST_F(DragScrollerTest, TouchPositionsAreDividedByTheContentScaleButTheStepIsNot)
{
    // At scale 2 the pixel (100, 500) is the point (50, 250), inside; the step of -10 points moves 10, not 5.
    DragScroller* scroller = NewScroller(names::HorizontalAxisText, {-100, 300, 3}, 700, 200);
    TavixEngine::TouchPoint touch;
    touch.m_Phase = TavixEngine::Moved;
    touch.m_Position = {100, 500};
    touch.m_PositionDelta = {-10, 0};
    scroller->DragWith(1, touch, 2);
    EXPECT_FLOAT_EQ(PositionOf(scroller).x, -110);
    // The same pixel at scale 1 lies above the area's top (500 > 300): nothing.
    scroller->DragWith(1, touch, 1);
    EXPECT_FLOAT_EQ(PositionOf(scroller).x, -110);
}

TEST_F(DragScrollerTest, TheVerticalDragStaysBetweenTheViewTopAndTheContentsEnd)
{
    // A 320 view at viewTop 100 (viewBottom -220): with 500 of content y stays in [100, -220 + 500 = 280]; with 200
    // the step is not applied and the area jumps to -220 + 200 = -20.
    const struct {
        float content;
        std::vector<float> steps;
        std::vector<float> ys;
    } cases[] = {
        {500, {50, 100, 100, -150, -100}, {150, 250, 280, 130, 100}},
        {200, {50}, {-20}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.content);
        DragScroller* scroller = NewScroller(names::VerticalAxisText, {20, 100, 3}, 300, 320);
        TavixEngine::GameObject* item = NewItem(100, c.content);
        scroller->AddItem(item);
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            SCOPED_TRACE(i);
            const float top = PositionOf(scroller).y;
            // A point just below the current top, inside the area.
            Drag(scroller, 40, top - 1, 13, c.steps[i]);
            const TavixEngine::Vector3 position = PositionOf(scroller);
            EXPECT_FLOAT_EQ(position.y, c.ys[i]);
            EXPECT_FLOAT_EQ(position.x, 20);
            EXPECT_FLOAT_EQ(position.z, 3);
        }
    }
}

TEST_F(DragScrollerTest, TheVerticalBranchLogsItsOneLine)
{
    DragScroller* scroller = NewScroller(names::VerticalAxisText, {20, 100, 3}, 300, 320);
    scroller->AddItem(NewItem(100, 500.5f));
    LogCapture log;
    Drag(scroller, 40, 99, 0, 30);
    // Drawn before the step: the top 100, the content's bottom 100 - 500.5, the view's top and bottom.
    const std::string expected = std::string(names::ScrollLogLabelA) + "100" + names::ScrollLogLabelB + "-400.5" +
                                 names::ScrollLogLabelC + "100" + names::ScrollLogLabelD + "-220";
    const std::vector<CapturedLine> lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text.substr(0, lines[0].text.find('\n')), expected);
    EXPECT_FLOAT_EQ(scroller->lastTop, 100);
    EXPECT_FLOAT_EQ(PositionOf(scroller).y, 130);
    // The horizontal branch and other axes log nothing.
    DragScroller* flat = NewScroller(names::HorizontalAxisText, {-100, 300, 3}, 700, 200);
    DragScroller* other = NewScroller("diagonal", {-100, 300, 3}, 700, 200);
    Drag(flat, 50, 250, -10, 0);
    Drag(other, 50, 250, -10, 5);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_FLOAT_EQ(PositionOf(other).x, -100);
    EXPECT_FLOAT_EQ(PositionOf(other).y, 300);
}

} // namespace
