// Tests of GUI style drawing: the clip texture matrix and empty clips, rect intersection, border truncation, the
// state choice, content placement, snapping and vertical culling, fixed-size measuring, and the native button and
// label over the frame state.
#include "text_gui/gui/GUIStyleDrawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/GUIStyle.h"
#include "gfx/BuiltinShaderParams.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/RecordingGfxDevice.h"
#include "shaders/FastPropertyName.h"
#include "shaders/PropertySheet.h"
#include "shaders/ShaderRunTime.h"
#include "shaders/TextureSlot.h"
#include "tests/support/LogCapture.h"
#include "text_gui/fonts/Font.h"
#include "text_gui/tests/FontTestSupport.h"
#include "textures/Texture2D.h"
#include "text_gui/gui/GUIEventRecord.h"
#include "text_gui/gui/GUIFrameState.h"
#include "text_gui/text/UTF16String.h"

namespace
{

// Applies the first row of a column-major matrix to a point whose y and z are 0, which gives the
// horizontal texture coordinate for a GUI x.
float MapU(const Matrix4x4f& m, float x)
{
    return m[0] * x + m[4] * 0.0f + m[8] * 0.0f + m[12];
}
// The same for the second row: y is the input, x and z are 0, and m[13] is the vertical offset.
float MapV(const Matrix4x4f& m, float y)
{
    return m[1] * 0.0f + m[5] * y + m[9] * 0.0f + m[13];
}

// The clip texture is 16 texels wide with a one-texel transparent ring, so the visible rectangle
// must map to 1/16..15/16. For {10, 20, 30, 40} the x scale is 0.875 / 30 and the offset 0.0625 -
// 10 * 0.875 / 30 = -0.2292, which takes x = 10 to 0.0625 and x = 40 to 0.9375.
TEST(GUIClipTextureMatrixTest, VisibleEdgesLandOnTheOpaqueInside)
{
    const Rectf rects[] = {{0, 0, 100, 50}, {10, 20, 30, 40}, {-5, 7, 13, 3}, {250.5f, 0.25f, 1, 600}};
    for (const Rectf& r : rects)
    {
        const Matrix4x4f m = GUIClipTextureMatrixFor(r);
        EXPECT_FLOAT_EQ(MapU(m, r.x), 1.0f / 16.0f) << r.x;
        EXPECT_FLOAT_EQ(MapU(m, r.x + r.width), 15.0f / 16.0f) << r.x;
        EXPECT_FLOAT_EQ(MapV(m, r.y), 1.0f / 16.0f) << r.y;
        EXPECT_FLOAT_EQ(MapV(m, r.y + r.height), 15.0f / 16.0f) << r.y;
        // The centre samples the middle of the texture: no mirrored axis.
        EXPECT_FLOAT_EQ(MapU(m, r.x + r.width * 0.25f), 0.0625f + 0.875f * 0.25f);
        // Together with m[14] this makes the third output 1 whatever z comes in.
        EXPECT_FLOAT_EQ(m[10], 0.0f);
        EXPECT_FLOAT_EQ(m[14], 1.0f);
        EXPECT_FLOAT_EQ(m[15], 1.0f);
        // This and m[4] are the cross terms between x and y. Being zero, they keep each texture
        // axis dependent on its own screen axis alone.
        EXPECT_FLOAT_EQ(m[1], 0.0f);
        EXPECT_FLOAT_EQ(m[4], 0.0f);
    }
}

TEST(GUIClipTextureMatrixTest, AnEmptyVisibleRectDrawsNothingInsteadOfAnInfiniteMatrix)
{
    // The matrix function does not guard its division: 0.875 / 0 is infinite. The guard sits in
    // SetGUIClipRect, which the loop below tests.
    EXPECT_TRUE(std::isinf(GUIClipTextureMatrixFor(Rectf(0, 0, 0, 10))[0]));
    EXPECT_TRUE(std::isinf(GUIClipTextureMatrixFor(Rectf(0, 0, 10, 0))[5]));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The negative width would give a finite but mirrored matrix, and it counts as empty like a
    // zero one. A NaN in the position or in the size does as well.
    const Rectf empty[] = {{5, 5, 0, 10}, {5, 5, 10, 0}, {5, 5, -3, 10}, {nan, 0, 10, 10}, {0, 0, nan, 10}};
    for (const Rectf& r : empty)
    {
        // A visible rectangle is set before each case, so a false answer cannot be left over from
        // the case before.
        SetGUIClipRect(Rectf(0, 0, 10, 10));
        ASSERT_TRUE(IsGUIClipRectVisible());
        SetGUIClipRect(r);
        EXPECT_FALSE(IsGUIClipRectVisible()) << r.width << " x " << r.height;
    }
    // The visibility is kept outside the test, so it ends on a visible rectangle; this also shows
    // that an empty one has no lasting effect.
    SetGUIClipRect(Rectf(0, 0, 10, 10));
    EXPECT_TRUE(IsGUIClipRectVisible());
}

TEST(GUIStyleDrawingTest, IntersectRectsKeepsTheOverlapOrNothing)
{
    struct Case
    {
        Rectf a, b, expected;
    };
    // In the third row the left edge is max(0, 30) = 30 and the right edge min(10, 35) = 10. The
    // width of -20 becomes 0, while x stays 30 and the vertical overlap 2..7 is kept.
    const Case cases[] = {
        {{0, 0, 100, 50}, {10, 20, 200, 5}, {10, 20, 90, 5}},
        {{10, 20, 200, 5}, {0, 0, 100, 50}, {10, 20, 90, 5}},
        {{0, 0, 10, 10}, {30, 2, 5, 5}, {30, 2, 0, 5}},    // wholly right of a: no width
        {{0, 0, 10, 10}, {2, 40, 5, 5}, {2, 40, 5, 0}},    // wholly below: no height
        {{5, 6, 7, 8}, {5, 6, 7, 8}, {5, 6, 7, 8}},
    };
    for (const Case& c : cases)
    {
        // IntersectRects writes its result into the first argument, so it works on a copy of the
        // constant case.
        Rectf a = c.a;
        IntersectRects(a, c.b);
        EXPECT_EQ(a, c.expected) << c.a.x << "," << c.a.y << " with " << c.b.x << "," << c.b.y;
    }
}

// Casting NaN or a float beyond the range of int32_t is undefined in C++, so these inputs have
// fixed answers: NaN becomes 0, and 1e20 and -1e20 stop at the largest and smallest int32_t.
TEST(GUIStyleDrawingTest, BordersAreTruncatedTowardZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float in;
        int32_t out;
    } cases[] = {{2.9f, 2}, {-2.9f, -2}, {0.99f, 0}, {-0.5f, 0}, {12.0f, 12}, {nan, 0},
                 {1e20f, std::numeric_limits<int32_t>::max()}, {-1e20f, std::numeric_limits<int32_t>::min()}};
    for (const auto& c : cases)
        EXPECT_EQ(GUIBorderToPixels(c.in), c.out) << c.in;
}

TEST(GUIStyleDrawingTest, TheStateIsChosenForItsBackground)
{
    // Bits of `has`: which states have a background, bit i for state i.
    struct Case
    {
        unsigned has;
        bool hover, active, on, focus, enabled;
        int32_t expected;
    };
    const unsigned all = 0xFF;
    // A state whose background is missing gives way to a plainer one. With 0x11, hover and on, the
    // on-hover background is missing and on-normal, bit 4, is taken. With 0x03 no on state has a
    // background, so the choice drops straight to normal and passes over the off hover, although
    // bit 1 is set.
    const Case cases[] = {
        {all, true, false, false, false, true, kGUIStateHover},
        {0x01, true, false, false, false, true, kGUIStateNormal},            // hover without a background
        {all, false, false, false, true, true, kGUIStateFocused},
        {0x03, false, false, false, true, true, kGUIStateHover},             // focus falls to hover, hover unset
        {0x01, false, false, false, true, true, kGUIStateNormal},
        {all, true, true, false, false, true, kGUIStateActive},
        {all, false, true, false, false, true, kGUIStateNormal},             // active needs hover
        {0x05, true, true, false, false, true, kGUIStateActive},             // active over a bare hover
        {all, true, true, false, true, true, kGUIStateActive},               // active wins over focus
        {all, true, true, false, true, false, kGUIStateNormal},              // disabled
        {all, true, false, true, false, true, kGUIStateOnHover},
        {all, false, false, true, false, true, kGUIStateOnNormal},
        {all, false, false, true, true, true, kGUIStateOnFocused},
        {all, true, true, true, false, true, kGUIStateOnActive},
        {all, true, true, true, false, false, kGUIStateOnNormal},            // disabled and on
        {0x0F, true, true, true, false, false, kGUIStateNormal},             // on normal bare
        {0x02 | 0x01, true, false, true, false, true, kGUIStateNormal},      // off hover does not serve on
        {0x10 | 0x01, true, false, true, false, true, kGUIStateOnNormal},    // on hover bare
    };
    for (const Case& c : cases)
    {
        bool has[8];
        // Unpacks the mask into the array that the function reads; 0x05 sets has[0] and has[2].
        for (int32_t i = 0; i < 8; ++i)
            has[i] = (c.has >> i) & 1u;
        EXPECT_EQ(GUIStyleChooseState(has, c.hover, c.active, c.on, c.focus, c.enabled), c.expected)
            << std::hex << c.has << std::dec << " hover " << c.hover << " active " << c.active << " on " << c.on
            << " focus " << c.focus << " enabled " << c.enabled;
    }
}

TEST(GUIStyleDrawingTest, ContentIsPlacedByImagePositionAnchorAndOffset)
{
    struct Case
    {
        Rectf rect;
        Vector2f image, text;
        int32_t position, anchor;
        Vector2f offset;
        // An all-zero rectangle means that the part is not placed at all.
        Rectf expectedImage, expectedText;
    };
    // Anchors count row by row, from 0 at the upper left to 8 at the lower right. The one-pixel
    // gap between image and text is not part of the block that gets aligned: in the middle-centre
    // case the block is 16 + 30 = 46 wide and starts at 37, while the text starts at 37 + 16 + 1 =
    // 54.
    const Case cases[] = {
        // Image left, upper left: text one pixel after the image, both centred on the taller.
        {{10, 20, 100, 40}, {16, 8}, {30, 12}, kGUIImageLeft, 0, {0, 0}, {10, 22, 16, 8}, {27, 20, 30, 12}},
        // Middle centre: block (46 x 12) centred: px = floor(10 + 27 + 0.5) = 37, py = floor(20 + 14 + 0.5) = 34.
        {{10, 20, 100, 40}, {16, 8}, {30, 12}, kGUIImageLeft, 4, {0, 0}, {37, 36, 16, 8}, {54, 34, 30, 12}},
        // Lower right with an offset of (3, -2): px = floor(10 + 54 + 3 + 0.5) = 67, py = floor(20 + 28 - 2 + 0.5).
        {{10, 20, 100, 40}, {16, 8}, {30, 12}, kGUIImageLeft, 8, {3, -2}, {67, 48, 16, 8}, {84, 46, 30, 12}},
        // Image left scaled to the height: k = min((100 - 30) / 40, 20 / 40) = 0.5.
        {{0, 0, 100, 20}, {40, 40}, {30, 12}, kGUIImageLeft, 0, {0, 0}, {0, 0, 20, 20}, {21, 4, 30, 12}},
        // Image above, upper centre: block max(30, 16) x 20: px = floor(0 + 0.5 * 70 + 0.5) = 35.
        {{0, 0, 100, 40}, {16, 8}, {30, 12}, kGUIImageAbove, 1, {0, 0}, {42, 0, 16, 8}, {35, 8, 30, 12}},
        // Image only grows no larger than its size, text ignored; upper right.
        {{0, 0, 100, 40}, {16, 8}, {30, 12}, kGUIImageOnly, 2, {0, 0}, {84, 0, 16, 8}, {0, 0, 0, 0}},
        // Image only shrinks: k = min(8 / 16, 40 / 8) = 0.5.
        {{0, 0, 8, 40}, {16, 8}, {0, 0}, kGUIImageOnly, 0, {0, 0}, {0, 0, 8, 4}, {0, 0, 0, 0}},
        // Text only, middle left.
        {{0, 0, 100, 40}, {16, 8}, {30, 12}, kGUITextOnly, 3, {0, 0}, {0, 0, 0, 0}, {0, 14, 30, 12}},
        // Text left without an image starts at the block origin.
        {{5, 5, 100, 40}, {0, 0}, {30, 12}, kGUIImageLeft, 0, {0, 0}, {0, 0, 0, 0}, {5, 5, 30, 12}},
        // An unknown position places nothing.
        {{0, 0, 100, 40}, {16, 8}, {30, 12}, 7, 0, {0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        const GUIPlacedContent placed = GUIStylePlaceContent(c.rect, c.image, c.text, c.position, c.anchor, c.offset);
        EXPECT_EQ(placed.image, c.expectedImage) << "position " << c.position << " anchor " << c.anchor << " image "
                                                 << placed.image.x << "," << placed.image.y << " "
                                                 << placed.image.width << "x" << placed.image.height;
        EXPECT_EQ(placed.text, c.expectedText) << "position " << c.position << " anchor " << c.anchor << " text "
                                               << placed.text.x << "," << placed.text.y;
    }
}

TEST(GUIStyleDrawingTest, RectsSnapToWholePixelsAndCullOnlyVertically)
{
    // Both edges are rounded and the size is their difference: left floor(10.9) = 10, right
    // floor(31.2) = 31, width 21. Rounding the width of 20.3 by itself would give 20 and could
    // open gaps between neighbouring rectangles.
    EXPECT_EQ(GUIStyleSnapRect(Rectf(10.4f, 2.6f, 20.3f, 5.0f), 0, 0), Rectf(10, 3, 21, 5));
    // floor(10.4 + 50 + 0.5) - 10
    EXPECT_EQ(GUIStyleSnapRect(Rectf(10.4f, 2.6f, 20.3f, 5.0f), 50, 0), Rectf(10, 3, 50, 5));
    // floor also rounds downwards below zero: left floor(-1.1) = -2, right floor(1.9) = 1, width
    // 3. The nonzero last argument replaces the height of 1.4, so the bottom is floor(7.75) = 7.
    EXPECT_EQ(GUIStyleSnapRect(Rectf(-1.6f, 0.0f, 3.0f, 1.4f), 0, 7.25f), Rectf(-2, 0, 3, 7));

    const Rectf visible(0, 0, 200, 100);
    EXPECT_FALSE(GUIStyleIsCulled(Rectf(-500, 10, 20, 20), visible));  // left of the rect: still drawn
    EXPECT_FALSE(GUIStyleIsCulled(Rectf(900, 10, 20, 20), visible));
    // The bottom edge is at -30 + 20 = -10, above the visible top at 0. At y = -20 the bottom edge
    // is exactly 0, and touching is not enough to be culled.
    EXPECT_TRUE(GUIStyleIsCulled(Rectf(10, -30, 20, 20), visible));   // wholly above
    EXPECT_TRUE(GUIStyleIsCulled(Rectf(10, 101, 20, 20), visible));   // wholly below
    EXPECT_FALSE(GUIStyleIsCulled(Rectf(10, -20, 20, 20), visible));  // touching the top edge
    EXPECT_FALSE(GUIStyleIsCulled(Rectf(10, 100, 20, 20), visible));
}

TEST(GUIStyleDrawingTest, PaddingAndOverflowMoveTheRightEdges)
{
    GUIStyle style;
    // The order is left, right, top, bottom. Removing the padding gives x 10 + 1, y 20 + 3, width
    // 100 - 1 - 2 and height 50 - 3 - 4.
    style.m_Padding = {1, 2, 3, 4};
    style.m_Overflow = {5, 6, 7, 8};
    EXPECT_EQ(GUIStyleRemovePadding(style, Rectf(10, 20, 100, 50)), Rectf(11, 23, 97, 43));
    // Overflow works the other way and grows the rectangle: x 10 - 5, y 20 - 7, width 100 + 5 + 6,
    // height 50 + 7 + 8.
    EXPECT_EQ(GUIStyleAddOverflow(style, Rectf(10, 20, 100, 50)), Rectf(5, 13, 111, 65));
}

TEST(GUIStyleDrawingTest, FixedSizesWinInMeasuring)
{
    GUIStyle style;
    style.m_FixedWidth = 120.0f;
    style.m_FixedHeight = 30.0f;
    style.m_Padding = {4, 4, 4, 4};
    GUIContent content;
    // A fixed size is the whole outer size. The padding of 4 on each side is not added, or the
    // answer would be 128 x 38.
    EXPECT_EQ(GUIStyleCalcSize(style, content), Vector2f(120.0f, 30.0f));
    // The offered width of 55 has no influence once the height is fixed.
    EXPECT_EQ(GUIStyleCalcHeight(style, content, 55.0f), 30.0f);
    EXPECT_EQ(GUIStyleCalcMinMaxWidth(style, content), Vector2f(120.0f, 120.0f));
}

TEST(GUIStyleDrawingTest, BadSizesDoNotPoisonMeasuring)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    GUIStyle style;
    style.m_ImagePosition = kGUIImageOnly;  // no font needed
    style.m_FixedWidth = nan;
    style.m_FixedHeight = std::numeric_limits<float>::infinity();
    style.m_Padding = {-3, 7, 2, 2};
    GUIContent content;
    const Vector2f size = GUIStyleCalcSize(style, content);
    // The NaN and infinite fixed sizes count as not set, so with empty content only the padding
    // remains: -3 + 7 = 4 wide and 2 + 2 = 4 high. The negative padding is added as it is and not
    // raised to 0.
    EXPECT_EQ(size, Vector2f(4.0f, 4.0f));
    EXPECT_EQ(GUIStyleCalcMinMaxWidth(style, content), Vector2f(4.0f, 4.0f));
}

// The state and the object outlive each Button() call, as they would between the events of a
// running GUI. A press in one call can therefore be matched with a release in a later one, through
// the hot control and the ID recorded in the object.
class GUIButtonTest : public testing::Test
{
protected:
    void TearDown() override
    {
        state.GetClipState().Clear();
        // The hot control is shared by all frame states, so a test that stops between press and
        // release must not pass it on to the next one.
        GetGUISharedState().hotControl = 0;
    }

    // One call of a script with one button; answers the button's result and leaves the event's type in `type`.
    bool Button(int32_t eventType, Vector2f pointer, uint16_t character = 0)
    {
        GUIEventRecord event;
        event.type = eventType;
        event.mousePosition = pointer;
        event.character = character;
        state.SetEvent(event);
        // The clip state begins on the state's own record, not on the local event, because that
        // record is the one the button reads and marks as used.
        state.GetClipState().Begin(state.GetCurrentEvent());
        state.BeginOnGUI(object);
        // BeginOnGUI has just put m_Enabled back to 1, so the test's own value has to be written
        // after it.
        state.m_Enabled = enabled;
        const bool clicked = GUIDoButton(state, rect, content, style);
        // The type is read from the state's record. The local event was only the source of the
        // copy and never shows that the button used it.
        type = state.GetCurrentEvent().Type();
        changed = state.m_Changed;
        state.EndOnGUI();
        state.GetClipState().Clear();
        return clicked;
    }

    int32_t ButtonID()
    {
        // The button is the only control in the call, so its entry is the first. Before any pass
        // has recorded it the answer is 0, the same value that stands for no hot control, so tests
        // needing a real ID run a pass first.
        return object.controls.Size() > 0 ? object.controls[0].controlID : 0;
    }

    GUIFrameState state;
    GUIObjectState object;
    GUIStyle style;
    GUIContent content;
    // Points from (20, 10) up to but not including (80, 40) are inside; the tests below probe
    // these edges.
    Rectf rect{20, 10, 60, 30};
    int32_t enabled = 1;
    int32_t type = 0;
    int32_t changed = 0;
};

TEST_F(GUIButtonTest, PressAndReleaseInsideClicksOnce)
{
    EXPECT_FALSE(Button(kGUIEventPointerDown, {25, 15}));
    EXPECT_EQ(type, kGUIEventConsumed);
    EXPECT_EQ(GetGUISharedState().hotControl, ButtonID());
    // The drag is used because the button is hot. The same event without a press before it is left
    // alone, as a later test shows.
    EXPECT_FALSE(Button(kGUIEventPointerDrag, {70, 35}));
    EXPECT_EQ(type, kGUIEventConsumed);
    // (79, 39) is the last whole pixel inside the rectangle.
    EXPECT_TRUE(Button(kGUIEventPointerUp, {79, 39}));
    EXPECT_EQ(type, kGUIEventConsumed);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(GetGUISharedState().hotControl, 0);
    // A second release without a press is not a click.
    EXPECT_FALSE(Button(kGUIEventPointerUp, {30, 15}));
    // The 1 from the click does not linger, since each BeginOnGUI sets m_Changed back to 0.
    EXPECT_EQ(changed, 0);
}

TEST_F(GUIButtonTest, ReleaseOutsideFreesTheHotControlWithoutAClick)
{
    ASSERT_FALSE(Button(kGUIEventPointerDown, {20, 10}));  // the top-left corner is inside
    EXPECT_NE(GetGUISharedState().hotControl, 0);
    EXPECT_FALSE(Button(kGUIEventPointerUp, {80, 20}));    // the right edge is outside
    // The release belongs to the button that took the press, so it is used up even though it does
    // not count as a click. Otherwise a control drawn later could react to it.
    EXPECT_EQ(type, kGUIEventConsumed);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(GetGUISharedState().hotControl, 0);
}

TEST_F(GUIButtonTest, PressesOutsideAndDragsOfOtherControlsAreLeftAlone)
{
    EXPECT_FALSE(Button(kGUIEventPointerDown, {50, 40}));  // the bottom edge is outside
    EXPECT_EQ(type, kGUIEventPointerDown);
    EXPECT_EQ(GetGUISharedState().hotControl, 0);
    // The pointer is inside the button here, but no control is hot, so being over the button is
    // not enough to use a drag.
    EXPECT_FALSE(Button(kGUIEventPointerDrag, {50, 20}));
    EXPECT_EQ(type, kGUIEventPointerDrag);
}

TEST_F(GUIButtonTest, SpaceClicksOnlyWithKeyboardFocus)
{
    // The layout pass records the button, so that ButtonID() below is a real ID. The pointer stays
    // at (0, 0), outside the button, which leaves the keyboard focus as the only way to a click.
    Button(kGUIEventLayoutPass, {0, 0});
    EXPECT_FALSE(Button(kGUIEventKeyPress, {0, 0}, kGUICharacterSpace));
    EXPECT_EQ(type, kGUIEventKeyPress);
    state.m_KeyboardControl = ButtonID();
    // Focus alone is not enough either: any other character leaves the event for someone else.
    EXPECT_FALSE(Button(kGUIEventKeyPress, {0, 0}, 'a'));
    EXPECT_EQ(type, kGUIEventKeyPress);
    EXPECT_TRUE(Button(kGUIEventKeyPress, {0, 0}, kGUICharacterSpace));
    EXPECT_EQ(type, kGUIEventConsumed);
    EXPECT_EQ(changed, 1);
}

TEST_F(GUIButtonTest, ADisabledGUIIgnoresPressesAndStillDraws)
{
    enabled = 0;
    EXPECT_FALSE(Button(kGUIEventPointerDown, {25, 15}));
    EXPECT_EQ(type, kGUIEventPointerDown);
    EXPECT_EQ(GetGUISharedState().hotControl, 0);
    // Drawing over the button marks the mouse used even while disabled.
    state.m_MouseUsed = 0;
    EXPECT_FALSE(Button(kGUIEventDraw, {25, 15}));
    EXPECT_EQ(state.m_MouseUsed, 1);
}

TEST_F(GUIButtonTest, DrawingOutsideTheButtonLeavesTheMouseFree)
{
    state.m_MouseUsed = 0;
    EXPECT_FALSE(Button(kGUIEventDraw, {10, 15}));
    EXPECT_EQ(state.m_MouseUsed, 0);
    // x = 20 is the left edge, which belongs to the button, so drawing it with the pointer there
    // claims the mouse.
    EXPECT_FALSE(Button(kGUIEventDraw, {20, 15}));
    EXPECT_EQ(state.m_MouseUsed, 1);
}

TEST_F(GUIButtonTest, TheLabelTakesNoControlAndLeavesEventsAlone)
{
    // Each of these events makes a button react under suitable conditions, with the pointer inside
    // or, for the space key, with focus. The label has to let all of them through unchanged.
    for (int32_t eventType : {kGUIEventPointerDown, kGUIEventPointerUp, kGUIEventKeyPress, kGUIEventDraw})
    {
        GUIEventRecord event;
        event.type = eventType;
        event.mousePosition = Vector2f(25, 15);
        event.character = kGUICharacterSpace;
        state.SetEvent(event);
        state.GetClipState().Begin(state.GetCurrentEvent());
        state.BeginOnGUI(object);
        state.m_MouseUsed = 0;
        GUIDoLabel(state, rect, content, style);
        EXPECT_EQ(state.GetCurrentEvent().Type(), eventType);
        EXPECT_EQ(state.m_MouseUsed, 0) << eventType;  // a label has no hover look
        state.EndOnGUI();
        state.GetClipState().Clear();
    }
    // A label asks for no ID, so adding or removing one does not disturb the list against which
    // the other controls' IDs are matched.
    EXPECT_EQ(object.controls.Size(), 0u);
    EXPECT_EQ(GetGUISharedState().hotControl, 0);
}

std::u16string TextOf(const UTF16String& text)
{
    // The characters are taken by length and not up to a terminator. The cast relies on the stored
    // units being 16 bits wide, like char16_t.
    return std::u16string(reinterpret_cast<const char16_t*>(text.text), static_cast<size_t>(text.length));
}

TEST_F(GUIButtonTest, DrawingATooltipContentSetsTheTooltipOfTheControlUnderThePointerOrInFocus)
{
    content.tooltip.FromUTF8("Tip");
    struct Case
    {
        Vector2f pointer;
        bool hot;
        bool focused;
        std::u16string mouse;
        std::u16string keyboard;
    };
    const Case cases[] = {
        {{25, 15}, false, false, u"Tip", u""},  // under the pointer
        {{10, 15}, false, false, u"", u""},     // left of the button
        {{10, 15}, true, false, u"Tip", u""},   // hot while the pointer is elsewhere
        {{10, 15}, false, true, u"", u"Tip"},   // keyboard focus
    };
    for (const Case& c : cases)
    {
        // Both tooltips are cleared for each case, so a text seen afterwards was set by this draw.
        state.m_MouseTooltip = UTF16String();
        state.m_KeyboardTooltip = UTF16String();
        // The first case has no recorded button yet, so this pass has to come before ButtonID() is
        // used for the hot and keyboard controls.
        Button(kGUIEventLayoutPass, {0, 0});
        // Being hot counts as the mouse being on the button even with the pointer at x = 10, while
        // keyboard focus fills only the other tooltip.
        GetGUISharedState().hotControl = c.hot ? ButtonID() : 0;
        state.m_KeyboardControl = c.focused ? ButtonID() : 0;
        Button(kGUIEventDraw, c.pointer);
        EXPECT_EQ(TextOf(state.m_MouseTooltip), c.mouse) << c.pointer.x << " hot " << c.hot;
        EXPECT_EQ(TextOf(state.m_KeyboardTooltip), c.keyboard) << c.pointer.x << " focused " << c.focused;
    }
    // A label's tooltip follows the pointer only.
    for (const Vector2f pointer : {Vector2f(25, 15), Vector2f(85, 15)})
    {
        state.m_MouseTooltip = UTF16String();
        GUIEventRecord event;
        event.type = kGUIEventDraw;
        event.mousePosition = pointer;
        state.SetEvent(event);
        state.GetClipState().Begin(state.GetCurrentEvent());
        // The label is drawn without BeginOnGUI and EndOnGUI. That works because it needs no
        // control ID and so no object's list.
        GUIDoLabel(state, rect, content, style);
        state.GetClipState().Clear();
        // The pointer at x = 85 lies beyond the right edge at 20 + 60 = 80.
        EXPECT_EQ(TextOf(state.m_MouseTooltip), pointer.x < 80 ? u"Tip" : u"") << pointer.x;
    }
}

} // namespace

namespace
{

using Shadekiln::GetGlobalProperties;
using Shadekiln::TextureSlot;

class GUIClipTextureTest : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        // The shader run time is started after the base fixture and taken down before it, so the
        // two are nested.
        Shadekiln::InitializeRunTime();
    }
    void TearDown() override
    {
        Shadekiln::CleanupRunTime();
        FontTest::TearDown();
    }
};

TEST_F(GUIClipTextureTest, TheClipTextureHasAnOpaqueInsideAndIsBoundGlobally)
{
    SetupGUIClipTexture();
    Texture2D* texture = GetGUIClipTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetPixelWidth(), 16);
    EXPECT_EQ(texture->GetPixelHeight(), 16);
    EXPECT_EQ(texture->GetTextureFormat(), 1);
    EXPECT_FALSE(texture->HasMips());
    EXPECT_EQ(texture->GetHideFlags(), 13);
    EXPECT_EQ(texture->GetSettings().m_FilterMode, 0);
    EXPECT_EQ(texture->GetSettings().m_WrapMode, 1);
    // One byte per texel makes 16 * 16 = 256 bytes, the least that the loop below reads.
    ASSERT_GE(texture->GetRawImageDataSize(), 256u);
    const uint8_t* texels = texture->GetRawImageData();
    int32_t opaque = 0;
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
        {
            // The ring of zeros hides what lies outside the clip rectangle. The clip matrix maps
            // the visible part to 1/16..15/16, so anything beyond it samples the ring.
            const bool ring = x == 0 || y == 0 || x == 15 || y == 15;
            EXPECT_EQ(texels[y * 16 + x], ring ? 0 : 255) << x << "," << y;
            opaque += texels[y * 16 + x] == 255 ? 1 : 0;
        }
    EXPECT_EQ(opaque, 14 * 14);

    ASSERT_NE(GetGlobalProperties(), nullptr);
    const auto& textures = GetGlobalProperties()->GetTextures();
    const auto found = textures.find(FastPropertyName("_GUIClipTexture"));
    ASSERT_NE(found, textures.end());
    const TextureSlot& slot = *found->second.slot;
    EXPECT_EQ(slot.GetTexture(), static_cast<SlotTexture*>(texture));
    EXPECT_EQ(slot.GetTexGen(), 3);
    // This name ties the texture to the matrix that SetGUIClipRect writes, so moving the clip
    // rectangle needs no change to the binding.
    EXPECT_EQ(slot.GetMatrixProperty(), FastPropertyName("_GUIClipTextureMatrix"));

    // Made once.
    SetupGUIClipTexture();
    // A repeated setup keeps the same texture, so pointers taken earlier stay valid.
    EXPECT_EQ(GetGUIClipTexture(), texture);
}

} // namespace

namespace
{

TEST(GUIClipTextureDeviceTest, SetGUIClipRectWritesTheDevicesClipMatrix)
{
    RecordingGfxDevice device;
    // The device is a local object, so it must be taken out again at the end of the test, before
    // it is destroyed.
    SetMainGfxDevice(&device);
    int32_t index = -1;
    ASSERT_TRUE(FindBuiltinMatrixParam("_GUIClipTextureMatrix", index));
    // The pointer looks straight into the device's parameter values. It is fetched once and shows
    // each later write by SetGUIClipRect.
    const float* stored = device.GetBuiltinParamValues().Matrix(index);
    const Rectf rects[] = {{0, 0, 100, 50}, {12, 30, 7, 90}};
    for (const Rectf& r : rects)
    {
        SetGUIClipRect(r);
        // 0.875 is 14/16, the opaque share of the texture. For {12, 30, 7, 90} the x scale is
        // 0.875 / 7 = 0.125 and the x offset 0.0625 - 12 * 0.125 = -1.4375.
        const float sx = 0.875f / r.width;
        const float sy = 0.875f / r.height;
        const float expected[16] = {sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, 0, 0, 0.0625f - r.x * sx, 0.0625f - r.y * sy, 1, 1};
        for (int32_t i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(stored[i], expected[i]) << "element " << i << " of " << r.x << "," << r.y;
    }
    // An empty rect leaves the last finite matrix in place.
    const float kept = stored[0];
    SetGUIClipRect(Rectf(0, 0, 0, 40));
    // The scale is still the 0.125 of the rectangle before. An infinite value never reaches the
    // device, and drawing is held back by the visibility instead.
    EXPECT_EQ(stored[0], kept);
    EXPECT_TRUE(std::isfinite(stored[5]));
    SetGUIClipRect(Rectf(0, 0, 10, 10));
    SetMainGfxDevice(nullptr);
}

} // namespace

namespace
{

class GUIStyleFontTest : public FontTest
{
protected:
    void TearDown() override
    {
        // The default font is held outside the fixture. It is cleared before the base class tears
        // down, so it cannot go on referring to a font made by this test.
        SetDefaultGUIFont(nullptr);
        FontTest::TearDown();
    }
};

TEST_F(GUIStyleFontTest, TheStyleFontFallsToTheDefaultFontThenToTheBuiltInOne)
{
    Font& own = MakeFont();
    Font& fallback = MakeFont();
    GUIStyle style;
    // The style refers to its font by instance ID and not by pointer, so the font has to be looked
    // up and the lookup can fail.
    style.m_Font = own.GetInstanceID();
    SetDefaultGUIFont(&fallback);
    EXPECT_EQ(GetStyleFont(style), &own);
    // 0 means that the style names no font, which sends the lookup on to the default font.
    style.m_Font = 0;
    EXPECT_EQ(GetStyleFont(style), &fallback);
    // A reference to something that is not a font reads as none.
    style.m_Font = MakeFont().GetInstanceID() + 100000;
    EXPECT_EQ(GetStyleFont(style), &fallback);

    // Without a built-in "Arial.ttf" (no built-in resources here) the lookup says so on every failed try.
    SetDefaultGUIFont(nullptr);
    // The capture starts here, so it counts only the messages of the two lookups below.
    LogCapture capture;
    EXPECT_EQ(GetStyleFont(style), nullptr);
    EXPECT_EQ(GetBuiltinGUIFont(), nullptr);
    // One message comes from GetStyleFont, which ends at the built-in font, and one from the
    // direct call. A failed lookup is not remembered.
    EXPECT_EQ(capture.Count("Couldn't load default font or font material!"), 2);
}

} // namespace
