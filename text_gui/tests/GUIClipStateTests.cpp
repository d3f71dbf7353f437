// Tests of GUIClipState: pushes against the clipping, scroll and render-offset formulas, the pointer in each clip's
// space, the matrix and its refusal, the misuse messages, the depth bound, non-finite input, and the device set-up
// of draw events on a recording device.
#include "text_gui/gui/GUIClipState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "gfx/GfxDeviceSelection.h"
#include "gfx/RecordingGfxDevice.h"
#include "render/CameraRegistry.h"
#include "tests/support/LogCapture.h"
#include "text_gui/gui/GUIEventRecord.h"

namespace
{
// These three texts are handed to LogCapture::Count as they stand, spelling and bracket included,
// so a change to the wording that GUIClipState logs has to be made here too.
const char* const kPushingMore =
    "GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)";
const char* const kPoppingMore =
    "GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)";
const char* const kInvalidMatrix = "Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be "
                                   "invertible. Did you scale by 0 on Z-axis?";

// Also builds wheel and draw events; whatever is not set here keeps the default of GUIEventRecord.
// The position is absolute, since no clip has converted it yet.
GUIEventRecord PointerEvent(int32_t type, Vector2f position, Vector2f delta = Vector2f())
{
    GUIEventRecord event;
    event.type = type;
    event.mousePosition = position;
    event.delta = delta;
    return event;
}

// Compares exactly, with no tolerance, so it suits matrices that must be untouched or plain
// defaults. A NaN element makes the result false even for a matrix compared with itself.
bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int i = 0; i < 16; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// The arguments of one GUIClipState::Push, in the order of its parameters after the event. The
// table fills it by position, so the members cannot be reordered alone.
struct PushArgs
{
    // In the parent's space, before any cutting: (10, 10) under a parent at (50, 50) lands at (60,
    // 60).
    Rectf rect;
    Vector2f scroll;
    Vector2f renderOffset;
    bool reset = false;
};

// One row of kPushCases, also filled by position. The expectations describe the topmost clip after
// all the pushes.
struct PushCase
{
    const char* name;
    std::vector<PushArgs> pushes;  // under the root, in order; the last one is checked
    Vector2f mouse;                // absolute pointer of the event
    // Absolute and already cut to the parent, unlike the rect that was pushed.
    Rectf expectRect;
    Vector2f expectScroll;
    Vector2f expectRenderOffset;
    // The pointer minus the cut corner and the scroll offset. In "child left of its parent" x is
    // 52 - (50 - 4) = 6, the same distance as from the uncut corner at 45 plus the scroll of 1.
    Vector2f expectLocalMouse;
    // Follows the cut rect in absolute space, not the sign of the local pointer: in "reset render
    // offset" the local x is -1, yet the pointer (55, 60) lies within (52, 53, 10, 10).
    bool expectInside;
};

// Expected values follow the push formulas: absolute corner = rect + parent corner + parent scroll, cut to the
// parent, with what is cut at the left or top added to the scroll offset.
const PushCase kPushCases[] = {
    // ax = -20 + -10000 + 10000; the pointer (15, 10) is (35, 40) from the corner (-20, -30).
    {"under the root", {{Rectf(-20, -30, 100, 50), {}, {}, false}}, Vector2f(15, 10), Rectf(-20, -30, 100, 50), {},
     {}, Vector2f(35, 40), true},
    // Below the clip's bottom edge (-30 + 50 = 20).
    {"under the root, pointer below", {{Rectf(-20, -30, 100, 50), {}, {}, false}}, Vector2f(15, 40),
     Rectf(-20, -30, 100, 50), {}, {}, Vector2f(35, 70), false},
    // (10, 10) inside the parent at (50, 50).
    {"nested", {{Rectf(50, 50, 20, 20), {}, {}, false}, {Rectf(10, 10, 10, 10), {}, {}, false}}, Vector2f(65, 62),
     Rectf(60, 60, 10, 10), {}, {}, Vector2f(5, 2), true},
    // ax = 45 < 50: x = 50, width = 55 - 50, scroll.x = 1 + (45 - 50); local = (52 + 4 - 50, 55 - 2 - 53).
    {"child left of its parent", {{Rectf(50, 50, 20, 20), {}, {}, false}, {Rectf(-5, 3, 10, 8), {1, 2}, {}, false}},
     Vector2f(52, 55), Rectf(50, 53, 5, 8), Vector2f(-4, 2), {}, Vector2f(6, 0), true},
    // ax = 80 beyond the parent's right edge 70: right' = max(min(90, 70), 80) = 80, width 0.
    {"child wholly outside", {{Rectf(50, 50, 20, 20), {}, {}, false}, {Rectf(30, 0, 10, 10), {}, {}, false}},
     Vector2f(85, 55), Rectf(80, 50, 0, 10), {}, {}, Vector2f(5, 5), false},
    // Reset: scroll + clipped corner + render offset = (4 + 52 + 7, 5 + 53 + 11).
    {"reset render offset",
     {{Rectf(50, 50, 20, 20), {}, Vector2f(3, 4), false}, {Rectf(2, 3, 10, 10), {4, 5}, Vector2f(7, 11), true}},
     Vector2f(55, 60), Rectf(52, 53, 10, 10), Vector2f(4, 5), Vector2f(63, 69), Vector2f(-1, 2), true},
    // Inherited: the parent's (3, 4) plus (7, 11).
    {"inherited render offset",
     {{Rectf(50, 50, 20, 20), {}, Vector2f(3, 4), false}, {Rectf(2, 3, 10, 10), {4, 5}, Vector2f(7, 11), false}},
     Vector2f(55, 60), Rectf(52, 53, 10, 10), Vector2f(4, 5), Vector2f(10, 15), Vector2f(-1, 2), true},
};

TEST(GUIClipState, PushesFollowTheClippingScrollAndOffsetFormulas)
{
    for (const PushCase& c : kPushCases)
    {
        SCOPED_TRACE(c.name);
        GUIClipState clip;
        GUIEventRecord event = PointerEvent(kGUIEventPointerDown, c.mouse);
        // Begin puts the root on the stack, which is why the depth checked below is one more than
        // the number of pushes. From here on the event's pointer is rewritten in place by each
        // push.
        clip.Begin(event);
        for (const PushArgs& push : c.pushes)
            clip.Push(event, push.rect, push.scroll, push.renderOffset, push.reset);
        // An assertion rather than an expectation, so that a wrong depth ends the test before
        // GetEntry is asked for an index derived from it.
        ASSERT_EQ(clip.GetDepth(), static_cast<int32_t>(c.pushes.size()) + 1);
        const GUIClipEntry& top = clip.GetEntry(clip.GetDepth() - 1);
        EXPECT_EQ(top.rect, c.expectRect);
        EXPECT_EQ(top.scrollOffset, c.expectScroll);
        EXPECT_EQ(top.renderOffset, c.expectRenderOffset);
        EXPECT_EQ(event.mousePosition, c.expectLocalMouse);
        EXPECT_EQ(clip.IsMouseInside(), c.expectInside);
        // The visible rect is in the clip's own space, so its corner is the negated scroll. For
        // the child left of its parent that is (4, -2, 5, 8), which holds the local pointer (6,
        // 0).
        EXPECT_EQ(clip.GetVisibleRect(),
                  Rectf(-c.expectScroll.x, -c.expectScroll.y, c.expectRect.width, c.expectRect.height));
    }
}

TEST(GUIClipState, TheRootMapsScreenToItselfAndEndRestoresTheEvent)
{
    GUIClipState clip;
    GUIEventRecord event = PointerEvent(kGUIEventPointerDrag, Vector2f(31, 17), Vector2f(3, -2));
    clip.Begin(event);
    EXPECT_EQ(event.mousePosition, Vector2f(31, 17));
    EXPECT_EQ(event.delta, Vector2f(3, -2));
    // The corner is taken off the pointer: (31 - 10, 17 - 5) = (21, 12). Pop has to give back the
    // root's value, and End the absolute one along with the original delta.
    clip.Push(event, Rectf(10, 5, 40, 40), {}, {}, false);
    EXPECT_EQ(event.mousePosition, Vector2f(21, 12));
    clip.Pop(event);
    EXPECT_EQ(event.mousePosition, Vector2f(31, 17));
    clip.End(event);
    EXPECT_EQ(clip.GetDepth(), 0);
    EXPECT_EQ(event.mousePosition, Vector2f(31, 17));
    EXPECT_EQ(event.delta, Vector2f(3, -2));
}

// A wheel delta is an amount to scroll, not a distance between two pointer positions, so the
// matrix must not scale it. A drag delta is such a distance and has to follow the pointer into
// local space.
TEST(GUIClipState, AScrollEventKeepsItsDeltaWhileAPointerDeltaIsConverted)
{
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 2, 1));
    for (int32_t type : {kGUIEventWheelScroll, kGUIEventPointerDrag})
    {
        SCOPED_TRACE(type);
        GUIClipState clip;
        GUIEventRecord event = PointerEvent(type, Vector2f(40, 20), Vector2f(4, 2));
        clip.Begin(event);
        // Set before the push, so the clip's corner (6, 4) counts in scaled units and is
        // subtracted after the pointer has been halved.
        clip.SetMatrix(event, scale);
        clip.Push(event, Rectf(6, 4, 50, 50), {}, {}, false);
        // Local pointer: (40, 20) / 2 - (6, 4); the previous one (36, 18) / 2 - (6, 4).
        EXPECT_EQ(event.mousePosition, Vector2f(14, 6));
        // The corner cancels out of a difference of two points, which leaves only the scale: (14,
        // 6) - (12, 5) = (2, 1) for the drag.
        const Vector2f expectDelta = type == kGUIEventWheelScroll ? Vector2f(4, 2) : Vector2f(2, 1);
        EXPECT_EQ(event.delta, expectDelta);
        // Popping moves the pointer back to the root's space but leaves the matrix in force, so
        // the drag delta must stay (2, 1) and not be halved a second time.
        clip.Pop(event);
        EXPECT_EQ(event.delta, expectDelta);
    }
}

TEST(GUIClipState, UnclipAndClipAreInversesUnderATranslation)
{
    GUIClipState clip;
    GUIEventRecord event = PointerEvent(kGUIEventPointerDown, Vector2f(0, 0));
    // Before Begin there is no entry to convert with, and both directions answer with a zero
    // vector instead of returning the point unchanged.
    EXPECT_EQ(clip.Unclip(Vector2f(5, 9)), Vector2f());
    EXPECT_EQ(clip.Clip(Vector2f(5, 9)), Vector2f());
    clip.Begin(event);
    Matrix4x4f translate;
    translate.SetTranslate(Vector3f(7, -3, 0));
    clip.SetMatrix(event, translate);
    clip.Push(event, Rectf(20, 30, 100, 100), Vector2f(2, 1), {}, false);
    // (5 + 7, 9 - 3) + scroll (2, 1) + corner (20, 30).
    EXPECT_EQ(clip.Unclip(Vector2f(5, 9)), Vector2f(34, 37));
    // The numbers are small and whole, so floats hold them exactly and the round trip can be
    // compared without tolerance. The other way round, (-11, 64) clips to (-11 - 22 - 7, 64 - 31 +
    // 3) = (-40, 36) and comes back.
    EXPECT_EQ(clip.Clip(clip.Unclip(Vector2f(5, 9))), Vector2f(5, 9));
    EXPECT_EQ(clip.Unclip(clip.Clip(Vector2f(-11, 64))), Vector2f(-11, 64));
}

TEST(GUIClipState, MisuseIsReportedAndChangesNothing)
{
    LogCapture log;
    GUIClipState clip;
    GUIEventRecord event = PointerEvent(kGUIEventPointerDown, Vector2f(1, 2));

    // Without a Begin there is no root to cut against, so the push is reported and the stack stays
    // empty.
    clip.Push(event, Rectf(0, 0, 10, 10), {}, {}, false);
    EXPECT_EQ(clip.GetDepth(), 0);
    EXPECT_EQ(log.Count("GUIClip pushing empty stack not allowed."), 1);

    clip.Begin(event);
    // Pop refuses to take the root away; a balanced sequence removes it through End.
    clip.Pop(event);
    EXPECT_EQ(clip.GetDepth(), 1);
    EXPECT_EQ(log.Count("Invalid GUIClip stack popping"), 1);

    // No matrix has been set yet, so this one is its own inverse. That is what lets the inverse be
    // compared with it further down.
    const Matrix4x4f before = clip.GetMatrix();
    Matrix4x4f flat;
    // A scale of 0 on z leaves x and y usable but makes the matrix singular, so it has no inverse
    // to convert the pointer with.
    flat.SetScale(Vector3f(1, 1, 0));
    clip.SetMatrix(event, flat);
    Matrix4x4f withNaN;
    withNaN[5] = std::numeric_limits<float>::quiet_NaN();
    clip.SetMatrix(event, withNaN);
    Matrix4x4f withInfinity;
    // Element 12 is the x translation. The rest of the matrix is left at its default, so the
    // refusal has to come from the value that is not finite.
    withInfinity[12] = std::numeric_limits<float>::infinity();
    clip.SetMatrix(event, withInfinity);
    EXPECT_EQ(log.Count(kInvalidMatrix), 3);
    EXPECT_TRUE(SameMatrix(clip.GetMatrix(), before));
    EXPECT_TRUE(SameMatrix(clip.GetInverseMatrix(), before));

    // Root plus two: one entry goes, the next Begin starts clean.
    clip.Push(event, Rectf(0, 0, 10, 10), {}, {}, false);
    clip.Push(event, Rectf(0, 0, 5, 5), {}, {}, false);
    // End takes off a single entry even when more are left: the depth goes from 3 to 2, with one
    // message and not one for each surplus clip.
    clip.End(event);
    EXPECT_EQ(log.Count(kPushingMore), 1);
    EXPECT_EQ(clip.GetDepth(), 2);
    clip.Begin(event);
    EXPECT_EQ(clip.GetDepth(), 1);

    // Emptying the stack leaves End without a root, which is the opposite imbalance and has its
    // own message.
    clip.Clear();
    clip.End(event);
    EXPECT_EQ(log.Count(kPoppingMore), 1);
}

// An event that was ignored or used up may leave its handler early, before the matching pops, so
// the imbalance is not reported. End still takes one entry off, from 2 to 1.
TEST(GUIClipState, UnbalancedIgnoredAndUsedEventsEndQuietly)
{
    for (int32_t type : {kGUIEventIgnored, kGUIEventConsumed})
    {
        SCOPED_TRACE(type);
        // Created inside the loop so that each event type starts with an empty capture.
        LogCapture log;
        GUIClipState clip;
        GUIEventRecord event = PointerEvent(kGUIEventPointerDown, Vector2f(1, 2));
        clip.Begin(event);
        clip.Push(event, Rectf(0, 0, 10, 10), {}, {}, false);
        // The type changes only after the push, as when an event is used up while it is handled;
        // End must therefore look at the type the event has now, not the one given to Begin.
        event.type = type;
        clip.End(event);
        EXPECT_TRUE(log.Texts().empty());
        EXPECT_EQ(clip.GetDepth(), 1);
    }
}

// With a bound of 4096 there are 4596 attempts: 4095 go in above the root and 501 are refused,
// each with its own message. The message expectation spells the bound out, while the others use
// kMaxDepth.
TEST(GUIClipState, PushesPastTheDepthBoundAreRefused)
{
    LogCapture log;
    GUIClipState clip;
    GUIEventRecord event = PointerEvent(kGUIEventPointerDown, Vector2f(1, 2));
    clip.Begin(event);
    const int32_t attempts = GUIClipState::kMaxDepth + 500;
    for (int32_t i = 0; i < attempts; ++i)
        clip.Push(event, Rectf(0, 0, 10, 10), {}, {}, false);
    EXPECT_EQ(clip.GetDepth(), GUIClipState::kMaxDepth);
    // The root took one place, so kMaxDepth - 1 pushes went in.
    EXPECT_EQ(log.Count("GUIClip pushing beyond a depth of 4096 entries not allowed."),
              attempts - (GUIClipState::kMaxDepth - 1));
    clip.End(event);
    EXPECT_EQ(log.Count(kPushingMore), 1);
    clip.Begin(event);
    EXPECT_EQ(clip.GetDepth(), 1);
}

// A NaN in the pushed rect must not reach the stack, where later pushes would inherit it. A NaN x
// counts as 0, giving the corner (50, 55), and both sizes become 0. For the infinite case, -inf +
// inf is itself NaN, so that rect ends up empty as well.
TEST(GUIClipState, NaNRectanglesAreEmptyAndHugeOnesAreCut)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        Rectf rect;
        Rectf expect;
    };
    const Case cases[] = {
        {"NaN x", Rectf(nan, 5, 10, 10), Rectf(50, 55, 0, 0)},
        {"NaN width", Rectf(1, 2, nan, 10), Rectf(51, 52, 0, 0)},
        // Cut to the parent (50, 50, 20, 20).
        {"huge", Rectf(0, 0, 1e30f, 3e38f), Rectf(50, 50, 20, 20)},
        {"infinite", Rectf(-inf, 0, inf, 10), Rectf(50, 50, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GUIClipState clip;
        GUIEventRecord event = PointerEvent(kGUIEventPointerDown, Vector2f(55, 55));
        clip.Begin(event);
        clip.Push(event, Rectf(50, 50, 20, 20), {}, {}, false);
        clip.Push(event, c.rect, {}, {}, false);
        // Entry 0 is the root and entry 1 the parent, so entry 2 is the clip under test.
        const GUIClipEntry& top = clip.GetEntry(2);
        if (std::isnan(top.rect.x) || std::isnan(top.rect.width))
            ADD_FAILURE() << "NaN left in the clip rect";
        else
            EXPECT_EQ(top.rect, c.expect);
    }
}

TEST(GUIClipState, PixelRoundingSaturates)
{
    // Halves round up, toward positive infinity, and not away from zero: 2.5 gives 3 but -2.5
    // gives -2.
    EXPECT_EQ(GUIClipRoundToPixel(2.5f), 3);
    EXPECT_EQ(GUIClipRoundToPixel(-2.5f), -2);
    EXPECT_EQ(GUIClipRoundToPixel(-2.6f), -3);
    // Converting a NaN or an out-of-range float to an integer is undefined in C++, so these inputs
    // need fixed answers: 0 for NaN and the nearest int32_t limit for the rest.
    EXPECT_EQ(GUIClipRoundToPixel(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(GUIClipRoundToPixel(1e30f), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(GUIClipRoundToPixel(-std::numeric_limits<float>::infinity()), std::numeric_limits<int32_t>::min());
}

// A recording device that applies the half-texel correction, as the older devices do.
class HalfTexelDevice : public RecordingGfxDevice
{
public:
    explicit HalfTexelDevice(bool offset) { halfTexelOffset = offset; }
};

// The screen pixel (from the top left) a local point lands on under the device's projection and view.
Vector2f ProjectToPixel(GfxDevice& device, const Vector2f& p, float width, float height)
{
    // Projection times view, applied to a point with z = 0 and w = 1. Elements are stored column
    // by column, so the x row is m[0], m[4], m[12], and the z column drops out.
    Matrix4x4f viewProjection;
    MultiplyMatrix4x4(device.GetProjectionMatrix(), device.GetViewMatrix(), viewProjection);
    const float* m = viewProjection.m_Data;
    const float x = m[0] * p.x + m[4] * p.y + m[12];
    const float y = m[1] * p.x + m[5] * p.y + m[13];
    const float w = m[3] * p.x + m[7] * p.y + m[15];
    // After the division by w, both axes run from -1 to 1. The y axis points up there while pixels
    // count from the top, hence the flip: y / w = 1 gives row 0 and -1 gives the full height.
    return Vector2f((x / w + 1.0f) * 0.5f * width, (1.0f - y / w) * 0.5f * height);
}

class GUIClipDeviceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        CreateCameraRegistry();
        // The draw tests expect this window size as the device's viewport, and pass the same 320
        // by 240 to ProjectToPixel.
        GetCameraRegistry().SetWindowRect(Rectf(0, 0, 320, 240));
    }
    void TearDown() override
    {
        // The devices are locals of the test bodies and no longer exist at this point, so the
        // global pointer has to be cleared before another test can use it.
        SetMainGfxDevice(nullptr);
        DestroyCameraRegistry();
    }
};

TEST_F(GUIClipDeviceTest, ADrawEventPointsTheDeviceAtTheClip)
{
    struct Case
    {
        const char* name;
        bool halfTexel;
        Vector2f shift;  // the correction moves drawing up and left by half a pixel
    };
    for (const Case& c : {Case{"no offset", false, Vector2f()}, Case{"half texel", true, Vector2f(-0.5f, -0.5f)}})
    {
        SCOPED_TRACE(c.name);
        HalfTexelDevice device(c.halfTexel);
        SetMainGfxDevice(&device);
        GUIClipState clip;
        GUIEventRecord event = PointerEvent(kGUIEventDraw, Vector2f());
        clip.Begin(event);
        clip.Push(event, Rectf(30, 20, 100, 50), Vector2f(5, 6), {}, false);
        // The viewport stays the whole window and the view stays at its default, so the clip's
        // position has to come in through the projection.
        EXPECT_EQ(device.GetViewport(), (GfxRectInt{0, 0, 320, 240}));
        EXPECT_TRUE(SameMatrix(device.GetViewMatrix(), Matrix4x4f()));
        // (ix + scroll.x + p.x, iy + scroll.y + p.y) with ix = 30, iy = 20.
        const Vector2f pixel = ProjectToPixel(device, Vector2f(10, 4), 320, 240);
        // The point lands at 30 + 5 + 10 = 45 across and 20 + 6 + 4 = 30 down, or at 44.5 and 29.5
        // with the correction. The tolerance absorbs rounding in the projection and the division.
        EXPECT_NEAR(pixel.x, 45.0f + c.shift.x, 1e-3f);
        EXPECT_NEAR(pixel.y, 30.0f + c.shift.y, 1e-3f);
        // The device goes out of scope at the end of this pass, so it is detached first.
        SetMainGfxDevice(nullptr);
    }
}

TEST_F(GUIClipDeviceTest, TheGUIMatrixMovesDrawingAndOtherEventsLeaveTheDeviceAlone)
{
    RecordingGfxDevice device;
    SetMainGfxDevice(&device);
    GUIClipState clip;
    GUIEventRecord press = PointerEvent(kGUIEventPointerDown, Vector2f());
    clip.Begin(press);
    clip.Push(press, Rectf(30, 20, 100, 50), {}, {}, false);
    // Neither Begin nor Push may touch the device for a pointer event; only the draw event further
    // down sets it up.
    EXPECT_TRUE(device.Calls().empty());

    GUIEventRecord draw = PointerEvent(kGUIEventDraw, Vector2f());
    // A second Begin without an End drops the pushed clip, so the projection below is that of the
    // root alone.
    clip.Begin(draw);
    Matrix4x4f translate;
    translate.SetTranslate(Vector3f(8, 3, 0));
    // No push follows, so SetMatrix itself has to bring the device up to date: (10 + 8, 4 + 3) =
    // (18, 7).
    clip.SetMatrix(draw, translate);
    // The root's pixel of a local point is the point moved by the matrix.
    const Vector2f pixel = ProjectToPixel(device, Vector2f(10, 4), 320, 240);
    EXPECT_NEAR(pixel.x, 18.0f, 1e-3f);
    EXPECT_NEAR(pixel.y, 7.0f, 1e-3f);
}

TEST_F(GUIClipDeviceTest, HugeAndNaNOffsetsSetTheDeviceUpWithoutOverflow)
{
    RecordingGfxDevice device;
    SetMainGfxDevice(&device);
    GUIClipState clip;
    GUIEventRecord draw = PointerEvent(kGUIEventDraw, Vector2f());
    clip.Begin(draw);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 3e38 is close to the largest float, so adding two such values can overflow to infinity
    // before anything is rounded to pixels.
    clip.Push(draw, Rectf(0, 0, 3e38f, 3e38f), Vector2f(1e30f, -1e30f), Vector2f(3e38f, -3e38f), false);
    // With the reset flag the render offset is built from the NaN scroll and corner as well. The
    // push must still be accepted, which makes the depth 3 with the root.
    clip.Push(draw, Rectf(nan, nan, nan, nan), Vector2f(nan, nan), Vector2f(nan, nan), true);
    EXPECT_EQ(device.GetViewport(), (GfxRectInt{0, 0, 320, 240}));
    EXPECT_EQ(clip.GetDepth(), 3);
}
}
