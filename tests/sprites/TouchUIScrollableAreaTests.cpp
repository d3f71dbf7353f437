// The scrollable area on real items and the manager's frames: swipes with the threshold and the child-press
// cancel, the rubber band while held, the spring-back and the inertia on the UI clock, the lengths and the value,
// the wheel, and bad lengths; and the drag item that keeps its offset to the pointer.
#include "tests/sprites/TouchUIScrollFixture.h"

#include "game/sprites/UIClock.h"
#include "game/sprites/sp2dUIDragItem.h"
#include "game/sprites/sp2dUIScrollableArea.h"
#include "game/sprites/sp2dUIScrollbar.h"

#include "scripting/script/Mathf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using namespace ui_test;
using TavixEngine::Began;
using TavixEngine::Ended;
using TavixEngine::Moved;
using TavixEngine::Vector3;

constexpr float kFrameSeconds = 0.05f;

class TouchUIScrollableAreaTest : public TouchUIScrollTest
{
protected:
    // A window 200 x 300 of world units at (0, 0, 10): the background item P (which takes its children's presses
    // and hovers) holds the row button C at y -60, 20 high. The area sits at (0, 20, 10), so its local points are
    // the world's moved down by 20; the content is an object of its own at the origin. A scrollbar, when asked
    // for, is vertical, 300 long with a 50 long thumb.
    void Build(int32_t axis, float contentLength, float visibleLength, bool withScrollbar)
    {
        background = NewItem("P", {0, 0, 10}, {200, 300, 0});
        background->acceptChildPresses = true;
        background->hoverEnabled = true;
        row = NewItem("C", {0, -60, 9}, {100, 20, 0}, background);
        contentNative = MakeGameObject("content");
        content = Wrap<TavixEngine::GameObject>(contentNative);
        if (withScrollbar)
        {
            ::GameObject* thumb = MakeGameObject("thumb");
            bar = NewScript<game::sp2dUIScrollbar>("bar", {300, 150, 10}, [&](game::sp2dUIScrollbar* b) {
                b->trackLength = 300;
                b->thumbLength = 50;
                b->thumbTransform = ScriptTransform(thumb);
            });
            NativeTransform(thumb)->SetParent(NativeTransform(NativeObjectOf(bar)), kSetParentKeepLocalValues);
        }
        area = NewScript<game::sp2dUIScrollableArea>("area", {0, 20, 10}, [&](game::sp2dUIScrollableArea* a) {
            a->axis = axis;
            a->contentLength = contentLength;
            a->visibleLength = visibleLength;
            a->backgroundItem = background;
            a->contentObject = content;
            a->scrollbar = bar;
        });
        area->Start();
        TakeLog();
    }

    // Destroys what Build made, so that the next case builds on an empty scene.
    void ClearScene()
    {
        for (::GameObject* object : {NativeObjectOf(area), NativeObjectOf(background), contentNative})
            DestroyObjectWithChecks(object, false);
        if (bar != nullptr)
            DestroyObjectWithChecks(NativeObjectOf(bar), false);
        bar = nullptr;
        TakeLog();
    }

    Vector3 ContentAt() { return ScriptTransform(contentNative)->GetLocalPosition(); }
    bool BarShown() { return NativeObjectOf(bar)->IsSelfActive(); }

    // Runs frames without input until the area's after-motion ends; false when it does not within `limit`.
    bool SettleWithin(int32_t limit)
    {
        for (int32_t i = 0; i < limit && FrameSubscribers() > 0; ++i)
            EmptyFrame();
        return FrameSubscribers() == 0;
    }

    game::sp2dUIItem* background = nullptr;
    game::sp2dUIItem* row = nullptr;
    ::GameObject* contentNative = nullptr;
    TavixEngine::GameObject* content = nullptr;
    game::sp2dUIScrollbar* bar = nullptr;
    game::sp2dUIScrollableArea* area = nullptr;
};

TEST_F(TouchUIScrollableAreaTest, ContentShorterThanTheWindowIgnoresSwipesAndHidesTheScrollbar)
{
    Build(1, 200, 300, true);
    EXPECT_FALSE(BarShown());
    TouchAt(Began, 0, 0);
    TouchAt(Moved, 0, 50);
    EXPECT_EQ(FrameSubscribers(), 0);
    TouchAt(Ended, 0, 50);
    EXPECT_FLOAT_EQ(ContentAt().y, 0);
    EXPECT_FALSE(area->swiping);

    // Grown past the window, the scrollbar shows.
    area->SetContentLength(301);
    EXPECT_TRUE(BarShown());
    area->SetContentLength(300);
    EXPECT_FALSE(BarShown());
}

TEST_F(TouchUIScrollableAreaTest, ATapKeepsTheButtonsPressWhileASwipeBeyondTheThresholdCancelsIt)
{
    Build(1, 500, 300, false);
    // 0.015 along the axis stays under the threshold: the row clicks and nothing scrolls.
    TouchAt(Began, 0, -60);
    TouchAt(Moved, 0, -60.015f);
    TouchAt(Ended, 0, -60.015f);
    EXPECT_EQ(TakeLog(), Join({Down("C"), Down("P"), Click("C"), Released("C"), Click("P"), Released("P")}));
    EXPECT_FLOAT_EQ(ContentAt().y, 0);
    EXPECT_FALSE(area->swiping);
    EXPECT_EQ(FrameSubscribers(), 0);

    // 5 up: the row's press is cancelled on that frame (up, no click); the background keeps its own.
    TouchAt(Began, 0, -60);
    TouchAt(Moved, 0, -55);
    EXPECT_EQ(TakeLog(), Join({Down("C"), Down("P"), Cancel("C")}));
    EXPECT_NEAR(ContentAt().y, 5, kPointTolerance);
    TouchAt(Ended, 0, -55);
    EXPECT_EQ(TakeLog(), Join({Released("C"), Click("P"), Released("P")}));
}

TEST_F(TouchUIScrollableAreaTest, BeyondAnEndTheHeldContentLagsByTheRubberBandAndSettlesBackOnTheUIClock)
{
    struct Case {
        const char* name;
        float startValue;
        float moveY;      // the pointer's movement up from the press
        float end;        // the end it settles on
        float timeScale;  // 0: a paused game, whose frame time is 0
    };
    const Case cases[] = {
        {"before the start", 0.0f, -61.0f, 0.0f, 1.0f},
        {"past the end", 1.0f, 40.0f, 200.0f, 1.0f},
        {"before the start, paused", 0.0f, -61.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Build(1, 500, 300, false);
        area->SetValue(c.startValue);
        game::UIClock::lastRealTime = 0;
        const float start = 200 * c.startValue;
        double realTime = 0;
        auto frame = [&](int32_t phase, float y) {
            realTime += kFrameSeconds;
            FrameInput input;
            input.realTime = realTime;
            input.timeScale = c.timeScale;
            input.deltaTime = c.timeScale == 0.0f ? 0.0f : kFrameSeconds;
            if (phase >= 0)
                input.touches = {Touch(0, phase, 512, 384 + y)};
            Frame(input);
        };
        frame(Began, 0);
        frame(Moved, c.moveY / 2);
        frame(Moved, c.moveY);
        // Held: the overshoot b past the end gives up (overshoot / window) x 0.5 of itself.
        const float unbanded = start + c.moveY;
        const float overshoot = unbanded - c.end;
        float expected = unbanded + overshoot / 300.0f * -0.5f;
        EXPECT_NEAR(ContentAt().y, expected, 1e-4f);
        EXPECT_NE(ContentAt().y, unbanded);

        // Released: critically damped toward the end over 0.05 s, one UI step (0.05 s) a frame.
        frame(Ended, c.moveY);
        float velocity = 0;
        for (int32_t i = 0; i < 6; ++i)
        {
            SCOPED_TRACE(i);
            if (i > 0)
                frame(-1, 0);
            expected = TavixEngine::Mathf::SpringDamp(expected, c.end, velocity, 0.05f,
                                                      std::numeric_limits<float>::infinity(), kFrameSeconds);
            EXPECT_NEAR(ContentAt().y, expected, 1e-3f);
        }
        for (int32_t i = 0; i < 200 && FrameSubscribers() > 0; ++i)
            frame(-1, 0);
        EXPECT_EQ(FrameSubscribers(), 0);
        EXPECT_EQ(ContentAt().y, c.end);
        EXPECT_FALSE(area->swiping);
        // Swiping leaves the area's own value alone.
        EXPECT_EQ(area->GetValue(), c.startValue);
        ClearScene();
    }
}

TEST_F(TouchUIScrollableAreaTest, InsideTheRangeTheContentCoastsByTheDecayingInertiaAndStops)
{
    Build(1, 500, 300, false);
    TouchAt(Began, 0, 0);
    TouchAt(Moved, 0, 1);
    TouchAt(Moved, 0, 11);  // 10 this frame
    EXPECT_NEAR(ContentAt().y, 11, kPointTolerance);
    EXPECT_NEAR(area->swipeVelocity, 10, kPointTolerance);
    TouchAt(Ended, 0, 11);
    // Each UI step: b += v x dt x 20, then v moves toward 0 by dt x 2.5 of itself.
    float expected = 11, velocity = 10;
    for (int32_t i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        if (i > 0)
            EmptyFrame();
        expected += velocity * kFrameSeconds * 20;
        velocity -= velocity * kFrameSeconds * 2.5f;
        EXPECT_NEAR(ContentAt().y, expected, 1e-3f);
    }
    // The sum of the steps: 11 + 10 / (dt x 2.5) x (dt x 20) = 91, approached from below.
    ASSERT_TRUE(SettleWithin(400));
    EXPECT_NEAR(ContentAt().y, 91, 1e-3f);
    EXPECT_LE(ContentAt().y, 91 + kPointTolerance);
    EXPECT_FALSE(area->swiping);

    // Stopped, the next swipe that starts on the row cancels it again.
    TakeLog();
    TouchAt(Began, 0, -60);
    TouchAt(Moved, 0, -50);
    EXPECT_EQ(TakeLog(), Join({Down("C"), Down("P"), Cancel("C")}));
    EXPECT_NEAR(ContentAt().y, 101, 1e-3f);
}

TEST_F(TouchUIScrollableAreaTest, TheLengthsKeepTheScrolledDistanceOrGiveValueZeroWithoutARange)
{
    struct Case {
        const char* name;
        float content, visible;  // the new lengths, from 500 and 300 at value 0.5 (100 scrolled)
        float value;
    };
    const Case cases[] = {
        {"longer content", 700, 300, 0.25f},       // 100 of 400
        {"smaller window", 500, 100, 0.25f},       // 100 of 400
        {"window as long as the content", 500, 500, 0.0f},
        {"content shorter than the window", 250, 300, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Build(1, 500, 300, true);
        area->SetValue(0.5f);
        EXPECT_FLOAT_EQ(ContentAt().y, 100);
        EXPECT_FLOAT_EQ(bar->GetValue(), 0.5f);
        area->ResizeKeepingOffset(500, c.content, 300, c.visible);
        EXPECT_FLOAT_EQ(area->GetValue(), c.value);
        EXPECT_FLOAT_EQ(area->GetContentLength(), c.content);
        EXPECT_FLOAT_EQ(area->GetVisibleLength(), c.visible);
        EXPECT_FLOAT_EQ(ContentAt().y, (c.content - c.visible) * c.value > 0 ? 100 : 0);
        EXPECT_FLOAT_EQ(bar->GetValue(), c.value);
        EXPECT_EQ(BarShown(), c.content > c.visible);
        ClearScene();
    }

    // The setters do the same one length at a time.
    Build(1, 500, 300, false);
    area->SetValue(0.5f);
    area->SetVisibleLength(500);
    EXPECT_EQ(area->GetValue(), 0.0f);
    EXPECT_EQ(ContentAt().y, 0.0f);
}

TEST_F(TouchUIScrollableAreaTest, AHorizontalAreaMovesItsContentLeftAndKeepsTheOtherAxis)
{
    Build(0, 500, 300, false);
    ScriptTransform(contentNative)->SetLocalPosition({0, 7, 3});
    area->SetValue(1);
    EXPECT_EQ(ContentAt().x, -200.0f);
    EXPECT_EQ(ContentAt().y, 7.0f);
    EXPECT_EQ(ContentAt().z, 3.0f);
    EXPECT_EQ(area->GetContentOffset().x, 200.0f);

    area->SetValue(0);
    TouchAt(Began, 0, 0);
    TouchAt(Moved, -12, 30);  // 12 to the left scrolls on by 12; the vertical movement does nothing
    EXPECT_NEAR(ContentAt().x, -12, kPointTolerance);
    EXPECT_NEAR(ContentAt().y, 7, kPointTolerance);
}

TEST_F(TouchUIScrollableAreaTest, TheWheelOverTheBackgroundStepsByTheScrollbarOrByATenth)
{
    struct Case {
        const char* name;
        bool withScrollbar;
        int32_t barAxis;
        float wheel;
        float value;
    };
    const Case cases[] = {
        {"no scrollbar, wheel up", false, 1, 1.0f, 0.4f},
        {"no scrollbar, wheel down", false, 1, -2.5f, 0.6f},
        {"horizontal scrollbar, wheel up", true, 0, 1.0f, 0.6f},  // its step -1 raises the value
        {"vertical scrollbar, wheel down", true, 1, -1.0f, 0.6f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Build(1, 500, 300, c.withScrollbar);
        if (c.withScrollbar)
            bar->axis = c.barAxis;
        area->SetValue(0.5f);
        FrameInput hover;
        hover.mouseX = 512 + 50;
        hover.mouseY = 384 + 100;
        Frame(hover);
        EXPECT_TRUE(area->backgroundHovered);
        EXPECT_EQ(WheelSubscribers(), 1);
        hover.wheel = c.wheel;
        Frame(hover);
        EXPECT_NEAR(area->GetValue(), c.value, 1e-6f);
        EXPECT_NEAR(ContentAt().y, 200 * c.value, 1e-4f);
        hover.wheel = 0;
        Frame(hover);  // at rest: nothing
        EXPECT_NEAR(area->GetValue(), c.value, 1e-6f);
        // Off the window the wheel handler goes.
        FrameInput away;
        away.mouseX = 1000;
        away.mouseY = 700;
        Frame(away);
        EXPECT_FALSE(area->backgroundHovered);
        EXPECT_EQ(WheelSubscribers(), 0);
        ClearScene();
    }
}

TEST_F(TouchUIScrollableAreaTest, ASwipeSetsTheScrollbarQuietlyAndTheScrollbarMovesTheArea)
{
    Build(1, 500, 300, true);
    bar->Start();
    int32_t heard = 0;
    int32_t* counter = &heard;
    bar->AddScrollHandlers(game::sp2dUIScrollbarHandler::Bind([counter](game::sp2dUIScrollbar*) { ++*counter; }));
    // The area's own event can be joined, but nothing the area does fires it.
    int32_t areaHeard = 0;
    int32_t* areaCounter = &areaHeard;
    auto* areaHandler =
        game::sp2dUIScrollableAreaHandler::Bind([areaCounter](game::sp2dUIScrollableArea*) { ++*areaCounter; });
    area->AddScrollHandlers(areaHandler);
    EXPECT_EQ(Count(area->ScrollHandlers), 1);
    TouchAt(Began, 0, 0);
    TouchAt(Moved, 0, 50);
    EXPECT_NEAR(bar->GetValue(), 0.25f, kPointTolerance);
    EXPECT_NEAR(bar->thumbTransform->GetLocalPosition().y, -250 * 0.25f, kPointTolerance);
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(area->GetValue(), 0.0f);

    // The scrollbar's own step (an arrow's, here) ends the swipe and sets the value.
    bar->StepDown();
    EXPECT_EQ(heard, 1);
    EXPECT_FLOAT_EQ(area->GetValue(), 0.35f);
    EXPECT_FLOAT_EQ(ContentAt().y, 70);
    EXPECT_FALSE(area->swiping);
    EXPECT_FALSE(area->backgroundDown);
    EXPECT_EQ(FrameSubscribers(), 0);
    TouchAt(Ended, 0, 50);
    EXPECT_FLOAT_EQ(ContentAt().y, 70);
    area->SetValue(0.8f);
    area->SetContentLength(600);
    EXPECT_EQ(areaHeard, 0);
    area->RemoveScrollHandlers(areaHandler);
    EXPECT_EQ(Count(area->ScrollHandlers), 0);
}

TEST_F(TouchUIScrollableAreaTest, TheScrollbarOrADisableEndsACoastWithItsFrameHandler)
{
    struct Case {
        const char* name;
        bool disable;  // else the scrollbar steps
    };
    for (const Case& c : {Case{"the scrollbar steps", false}, Case{"the area is disabled", true}})
    {
        SCOPED_TRACE(c.name);
        Build(1, 500, 300, true);
        TouchAt(Began, 0, 0);
        TouchAt(Moved, 0, 10);
        TouchAt(Ended, 0, 10);
        ASSERT_TRUE(area->swiping);
        ASSERT_EQ(FrameSubscribers(), 1);
        if (c.disable)
            area->set_enabled(false);
        else
            bar->StepDown();
        EXPECT_FALSE(area->swiping);
        EXPECT_EQ(FrameSubscribers(), 0);
        const float stopped = ContentAt().y;
        EmptyFrame();
        EXPECT_EQ(ContentAt().y, stopped);
        if (c.disable)
            area->set_enabled(true);

        // The next press starts afresh with one frame handler: under the threshold nothing moves, past it the
        // content follows the pointer at its own pace.
        TouchAt(Began, 0, 0);
        TouchAt(Moved, 0, 0.01f);
        EXPECT_NEAR(ContentAt().y, stopped, kPointTolerance);
        TouchAt(Moved, 0, 30);
        EXPECT_EQ(FrameSubscribers(), 1);
        EXPECT_NEAR(ContentAt().y, stopped + 30, kPointTolerance);
        TouchAt(Ended, 0, 30);
        ClearScene();
    }
}

TEST_F(TouchUIScrollableAreaTest, BadLengthsAndAValueOfNaNScrollNothingAndRaiseNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float content, visible;
    };
    const Case cases[] = {
        {"a window of no length", 500, 0},
        {"a negative window", 500, -300},
        {"a negative content", -500, 300},
        {"a window of NaN", 500, nan},
        {"content of NaN", nan, 300},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Build(1, 500, 300, true);
        area->SetValue(0.5f);
        EXPECT_EQ(RaisedKind([&] { area->ResizeKeepingOffset(500, c.content, 300, c.visible); }), "none");
        EXPECT_EQ(RaisedKind([&] {
                      area->SetValue(nan);
                      TouchAt(Began, 0, 0);
                      TouchAt(Moved, 0, -40);
                      TouchAt(Moved, 0, 60);
                      TouchAt(Ended, 0, 60);
                      for (int32_t i = 0; i < 100; ++i)
                          EmptyFrame();
                  }),
                  "none");
        EXPECT_GE(area->GetValue(), 0.0f);
        EXPECT_LE(area->GetValue(), 1.0f);
        EXPECT_TRUE(std::isfinite(ContentAt().y)) << ContentAt().y;
        EXPECT_TRUE(std::isfinite(bar->GetValue()));
        ClearScene();
    }

    // A window of no length with the content held before the start: the band gives way to the end itself.
    Build(1, 500, 0, false);
    TouchAt(Began, 0, 0);
    TouchAt(Moved, 0, -30);
    EXPECT_EQ(ContentAt().y, 0.0f);
}

TEST_F(TouchUIScrollableAreaTest, AContentDestroyedWhileScrollingRaisesUntilTheAreaIsDisabled)
{
    Build(1, 500, 300, false);
    TouchAt(Began, 0, 0);
    TouchAt(Moved, 0, 30);
    ASSERT_TRUE(area->swiping);
    DestroyObjectWithChecks(contentNative, false);
    EXPECT_EQ(RaisedKind([&] { TouchAt(Moved, 0, 40); }), "null");
    EXPECT_EQ(RaisedKind([&] { TouchAt(Ended, 0, 40); }), "null");
    EXPECT_EQ(RaisedKind([&] { EmptyFrame(); }), "null");
    area->set_enabled(false);
    EXPECT_EQ(FrameSubscribers(), 0);
    EXPECT_EQ(RaisedKind([&] { EmptyFrame(); }), "none");
}

TEST_F(TouchUIScrollableAreaTest, DetachingFromTheManagerStopsTheAfterMotionAndKeepsTheFlags)
{
    Build(1, 500, 300, false);
    TouchAt(Began, 0, 0);
    TouchAt(Moved, 0, 10);
    TouchAt(Ended, 0, 10);
    const float coasted = ContentAt().y;
    area->DetachFromManager();
    EXPECT_EQ(FrameSubscribers(), 0);
    EmptyFrame();
    EXPECT_EQ(ContentAt().y, coasted);
    EXPECT_TRUE(area->swiping);
}

class TouchUIDragItemTest : public TouchUIScrollTest
{
};

TEST_F(TouchUIDragItemTest, TheDraggedObjectKeepsItsOffsetToThePointerUntilTheRelease)
{
    // The item A covers world (-262 .. -162, 66 .. 166); the handle it drags sits 12 right of and 16 below
    // the press, nearer the camera.
    game::sp2dUIItem* itemA = NewItem("A", {-212, 116, 10}, {100, 100, 0});
    auto* drag = NewScript<game::sp2dUIDragItem>("handle", {-200, 100, 5}, [&](game::sp2dUIDragItem* d) {
        d->item = itemA;
    });
    ::GameObject* handleObject = NativeObjectOf(drag);
    auto handleAt = [&] { return ScriptTransform(handleObject)->GetPosition(); };

    TouchAt(Began, -212, 116);
    EXPECT_TRUE(drag->dragging);
    EXPECT_NEAR(drag->dragOffset.x, 12, kPointTolerance);
    EXPECT_NEAR(drag->dragOffset.y, -16, kPointTolerance);
    EXPECT_NEAR(drag->dragOffset.z, 0, kPointTolerance);
    TouchAt(Moved, -182, 86);
    EXPECT_NEAR(handleAt().x, -170, kPointTolerance);
    EXPECT_NEAR(handleAt().y, 70, kPointTolerance);
    EXPECT_NEAR(handleAt().z, 5, kPointTolerance);
    // Off the item the press is cancelled, yet the handle follows until the release.
    TouchAt(Moved, 100, -200);
    EXPECT_NEAR(handleAt().x, 112, kPointTolerance);
    EXPECT_NEAR(handleAt().y, -216, kPointTolerance);
    TouchAt(Ended, 100, -200);
    EXPECT_FALSE(drag->dragging);
    EXPECT_EQ(FrameSubscribers(), 0);
    TouchAt(Began, 0, 0);
    EXPECT_NEAR(handleAt().x, 112, kPointTolerance);

    // Disabled while dragging: the follow goes with it.
    TouchAt(Ended, 0, 0);
    ScriptTransform(handleObject)->SetPosition({-212, 116, 5});
    TouchAt(Began, -212, 116);
    ASSERT_EQ(FrameSubscribers(), 1);
    drag->set_enabled(false);
    EXPECT_FALSE(drag->dragging);
    EXPECT_EQ(FrameSubscribers(), 0);
}

} // namespace
