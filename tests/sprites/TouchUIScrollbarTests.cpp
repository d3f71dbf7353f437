// The scrollbar on real items and the manager's frames: the thumb dragged past the track, a track press, the arrows
// with their repeat on real time, the wheel over the track, the progress bar it drives, and a track no longer than
// its thumb.
#include "tests/sprites/TouchUIScrollFixture.h"

#include "game/sprites/sp2dUIHoverItem.h"
#include "game/sprites/sp2dUIProgressBar.h"
#include "game/sprites/sp2dUIScrollbar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace ui_test;
using TavixEngine::Began;
using TavixEngine::Ended;
using TavixEngine::Moved;
using TavixEngine::Stationary;

class TouchUIScrollbarTest : public TouchUIScrollTest
{
protected:
    // The track A, 20 x 300 with its origin (the thumb's parent) at world (100, 150, 10) and its box centred 150
    // below; the thumb B, 20 x 50, a child of the track at its origin; the up arrow C at (60, 200) with a hover
    // item, the down arrow P at (60, -200). The track's length is 300 and the thumb's 50: 250 of travel.
    void Build(int32_t axis, float trackLength = 300, float thumbLength = 50)
    {
        track = NewItem("A", {100, 0, 10}, {20, 300, 0});
        ::GameObject* trackObject = MakeGameObject("track origin");
        NativeTransform(trackObject)->SetLocalPosition(Vector3f(100, 150, 10));
        thumb = NewItem("B", {100, 150, 9}, {20, 50, 0});
        NativeTransform(NativeObjectOf(thumb))->SetParent(NativeTransform(trackObject), kSetParentKeepWorldPose);
        up = NewItem("C", {60, 200, 10}, {20, 20, 0});
        down = NewItem("P", {60, -200, 10}, {20, 20, 0});
        upHover = static_cast<game::sp2dUIHoverItem*>(
            AddScript(NativeObjectOf(up), ravlex::ClassOf<game::sp2dUIHoverItem>())->GetInstance());
        bar = NewScript<game::sp2dUIScrollbar>("bar", {0, 0, 0}, [&](game::sp2dUIScrollbar* b) {
            b->item = track;
            b->axis = axis;
            b->trackLength = trackLength;
            b->thumbLength = thumbLength;
            b->thumbItem = thumb;
            b->thumbTransform = ScriptTransform(NativeObjectOf(thumb));
            b->upItem = up;
            b->downItem = down;
        });
        bar->Start();
        bar->AddScrollHandlers(game::sp2dUIScrollbarHandler::Bind(
            [](game::sp2dUIScrollbar* moved) { Heard().push_back(moved->GetValue()); }));
        TakeLog();
    }

    static std::vector<float>& Heard()
    {
        static std::vector<float> heard;
        return heard;
    }
    void SetUp() override
    {
        TouchUIScrollTest::SetUp();
        Heard().clear();
    }

    float ThumbY() { return bar->thumbTransform->GetLocalPosition().y; }

    game::sp2dUIItem* track = nullptr;
    game::sp2dUIItem* thumb = nullptr;
    game::sp2dUIItem* up = nullptr;
    game::sp2dUIItem* down = nullptr;
    game::sp2dUIHoverItem* upHover = nullptr;
    game::sp2dUIScrollbar* bar = nullptr;
};

TEST_F(TouchUIScrollbarTest, ATrackPressPutsTheThumbsOriginAtThePressedPoint)
{
    Build(1);
    EXPECT_EQ(bar->upHover, upHover);
    EXPECT_FALSE(TavixEngine::Alive(bar->downHover));
    TouchAt(Began, 100, 50);  // 100 down the track
    EXPECT_NEAR(bar->GetValue(), 0.4f, 1e-5f);
    EXPECT_NEAR(ThumbY(), -100, kPointTolerance);
    ASSERT_EQ(Heard().size(), 1u);
    EXPECT_NEAR(Heard()[0], 0.4f, 1e-5f);
    TouchAt(Ended, 100, 50);
}

TEST_F(TouchUIScrollbarTest, AHorizontalBarReadsAPointAlongXAndAVerticalOneDownY)
{
    struct Case {
        int32_t axis;
        float value;
        float thumbX, thumbY;  // the thumb's local position at that value: along x, or down y
    };
    // The point 150 right of and 40 below the track's origin, 250 of travel.
    for (const Case& c : {Case{0, 0.6f, 150, 0}, Case{1, 0.16f, 0, -40}})
    {
        SCOPED_TRACE(c.axis);
        Build(c.axis);
        bar->SetValueFromWorldPoint({250, 110, 10});
        EXPECT_NEAR(bar->GetValue(), c.value, 1e-6f);
        EXPECT_NEAR(bar->thumbTransform->GetLocalPosition().x, c.thumbX, 1e-4f);
        EXPECT_NEAR(ThumbY(), c.thumbY, 1e-4f);
        ASSERT_EQ(Heard().size(), 1u);
        Heard().clear();
        for (game::sp2dUIItem* item : {track, up, down})
            DestroyObjectWithChecks(NativeObjectOf(item), false);
        DestroyObjectWithChecks(NativeObjectOf(bar), false);
    }
}

TEST_F(TouchUIScrollbarTest, DraggingTheThumbPastTheTrackClampsAndAnnouncesOnEveryFrameOfTheDrag)
{
    Build(1);
    bar->SetValueQuietly(0.4f);  // the thumb's origin at world y 50
    TouchAt(Began, 100, 60);     // 10 above it
    EXPECT_TRUE(bar->thumbDown);
    EXPECT_NEAR(bar->thumbOffset.y, -10, kPointTolerance);
    EXPECT_EQ(bar->thumbOffset.z, 0.0f);
    EXPECT_TRUE(upHover->GetIsOver());
    TouchAt(Moved, 100, -35);    // origin at -45: 195 down
    TouchAt(Moved, 100, -400);   // past the end
    TouchAt(Stationary, 100, -400);
    TouchAt(Moved, 100, 400);    // past the start
    TouchAt(Ended, 100, 400);
    const std::vector<float> expected{0.4f, 195.0f / 250.0f, 1.0f, 1.0f, 0.0f};
    ASSERT_EQ(Heard().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(Heard()[i], expected[i], 1e-5f) << i;
    EXPECT_FALSE(bar->thumbDown);
    EXPECT_FALSE(upHover->GetIsOver());
    EXPECT_EQ(FrameSubscribers(), 0);
    EXPECT_EQ(ThumbY(), 0.0f);
}

TEST_F(TouchUIScrollbarTest, AHeldArrowStepsAtThePressThenFromAfter055SecondsOnEveryFrame)
{
    Build(1);
    bar->SetValueQuietly(0.9f);
    // Frames of real time: the press at 0, nothing through 0.55, then a step a frame until the up.
    const struct {
        int32_t phase;
        double time;
        float value;
    } frames[] = {
        {Began, 0.0, 0.8f},       {Stationary, 0.3, 0.8f}, {Stationary, 0.5, 0.8f}, {Stationary, 0.55, 0.8f},
        {Stationary, 0.6, 0.7f},  {Stationary, 0.62, 0.6f}, {Stationary, 0.64, 0.5f}, {Ended, 0.7, 0.5f},
        {Stationary, 0.8, 0.5f},
    };
    for (const auto& f : frames)
    {
        SCOPED_TRACE(f.time);
        if (f.phase == Stationary && f.time > 0.7)
            EmptyFrame(f.time);
        else
            TouchAt(f.phase, 60, 200, f.time);
        EXPECT_NEAR(bar->GetValue(), f.value, 1e-5f);
    }
    EXPECT_EQ(bar->repeatDirection, 0);
    EXPECT_EQ(FrameSubscribers(), 0);
}

TEST_F(TouchUIScrollbarTest, AHorizontalBarsUpArrowRaisesTheValueAndAVerticalOnesLowersIt)
{
    struct Case {
        int32_t axis;
        float arrowY;  // up arrow 200, down arrow -200
        float value;
    };
    for (const Case& c : {Case{0, 200, 0.6f}, Case{1, 200, 0.4f}, Case{0, -200, 0.4f}, Case{1, -200, 0.6f}})
    {
        SCOPED_TRACE(testing::Message() << c.axis << " " << c.arrowY);
        Build(c.axis);
        bar->SetValueQuietly(0.5f);
        TouchAt(Began, 60, c.arrowY);
        TouchAt(Ended, 60, c.arrowY);
        EXPECT_NEAR(bar->GetValue(), c.value, 1e-6f);
        for (game::sp2dUIItem* item : {track, up, down})
            DestroyObjectWithChecks(NativeObjectOf(item), false);
        DestroyObjectWithChecks(NativeObjectOf(bar), false);
    }
}

TEST_F(TouchUIScrollbarTest, TheWheelOverTheTrackStepsAndTheBarDrivesItsProgressBar)
{
    Build(1);
    track->hoverEnabled = true;
    ::GameObject* fillObject = MakeGameObject("fill");
    auto* progress = NewScript<game::sp2dUIProgressBar>("progress", {0, 0, 0}, [&](game::sp2dUIProgressBar* p) {
        p->scaleTarget = ScriptTransform(fillObject);
    });
    bar->progressBar = progress;
    bar->SetValueQuietly(0.5f);
    EXPECT_FLOAT_EQ(ScriptTransform(fillObject)->GetLocalScale().x, 0.5f);
    FrameInput hover;
    hover.mouseX = 512 + 100;
    hover.mouseY = 384 - 100;  // on the track below the thumb
    Frame(hover);
    EXPECT_TRUE(bar->trackHovered);
    hover.wheel = -1;  // toward the user: down the bar
    Frame(hover);
    EXPECT_NEAR(bar->GetValue(), 0.6f, 1e-6f);
    EXPECT_NEAR(ScriptTransform(fillObject)->GetLocalScale().x, 0.6f, 1e-6f);
    EXPECT_NEAR(ThumbY(), -150, 1e-4f);
    bar->set_enabled(false);
    EXPECT_FALSE(bar->trackHovered);
    EXPECT_EQ(WheelSubscribers(), 0);
}

TEST_F(TouchUIScrollbarTest, ATrackNoLongerThanItsThumbGivesAnEndAndRaisesNothing)
{
    struct Case {
        float trackLength, pressY;
        float value;
    };
    // A point below the origin divides by 0 to infinity; the origin itself to NaN, which counts as the start.
    for (const Case& c : {Case{50, 40, 1.0f}, Case{50, 150, 0.0f}, Case{30, 40, 0.0f}})
    {
        SCOPED_TRACE(c.pressY);
        Build(1, c.trackLength, 50);
        bar->SetValueQuietly(0.5f);
        EXPECT_EQ(RaisedKind([&] { bar->SetValueFromWorldPoint({100, c.pressY, 10}); }), "none");
        EXPECT_EQ(bar->GetValue(), c.value);
        EXPECT_TRUE(std::isfinite(ThumbY()));
        for (game::sp2dUIItem* item : {track, up, down})
            DestroyObjectWithChecks(NativeObjectOf(item), false);
        DestroyObjectWithChecks(NativeObjectOf(bar), false);
    }
}

} // namespace
