// The touch UI's progress bar on real sprites: the completion rule, which display shows the value, and the sliced
// bar's width from its borders to its full size.
#include "tests/sprites/ShapeSpriteFixture.h"

#include "game/sprites/sp2dClippedSprite.h"
#include "game/sprites/sp2dSlicedSprite.h"
#include "game/sprites/sp2dUIProgressBar.h"

#include "scripting/script/Transform.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using game::sp2dUIProgressBar;
using TavixEngine::Vector2;
using TavixEngine::Vector3;

// Sets values on a sp2dUIProgressBar and reads back its value, its complete flag, the number of
// completions and the clip, scale or size of the display it drives. Bars are built by NewBar,
// which assigns the displays before the object wakes and then calls Start; a sliced bar has its
// smallest and full sizes by the time NewBar returns. The completion count is shared by the tests,
// so SetUp zeroes it.
int s_completions = 0;
// A plain function bound with a null target, so it has no fixture to count in and uses the
// variable above.
void CountCompletion(ravlex::Object*) { ++s_completions; }

class UIProgressBarTest : public ShapeSpriteTest
{
protected:
    void SetUp() override
    {
        ShapeSpriteTest::SetUp();
        // The counter outlives the fixture object, which gtest creates anew for each test.
        s_completions = 0;
    }

    // A bar of its own object, its displays set by `setUp` before it wakes; then started.
    template <class SetUpStep>
    sp2dUIProgressBar* NewBar(SetUpStep setUp)
    {
        ::GameObject* object = MakeGameObject("bar", nullptr, false);
        auto* bar = static_cast<sp2dUIProgressBar*>(AddScript(object, ravlex::ClassOf<sp2dUIProgressBar>())->GetInstance());
        // Runs while the object is still inactive, so the displays are known before the bar wakes
        // and starts.
        setUp(bar);
        object->Activate();
        // Called directly, so an exception raised in it reaches the test that called NewBar.
        bar->Start();
        // Added after the start, so the count covers completions caused by the test's own SetValue
        // calls.
        bar->AddCompleteHandlers(ravlex::Action::Create(nullptr, &CountCompletion));
        return bar;
    }

    // A quad of 8 x 4 units, one atlas pixel 0.25 units wide.
    game::sp2dSpriteCollectionData* BarCollection()
    {
        game::sp2dSpriteRecord* quad = Quad({.name = "fill", .x0 = 0, .y0 = 0, .x1 = 8, .y1 = 4});
        // The two axes differ, so using the y size for a width would give twice the expected
        // number of pixels.
        quad->pixelWorldSize = {0.25f, 0.125f};
        return NewCollection({quad});
    }

    TavixEngine::Transform* NewScaledTransform(Vector3 scale)
    {
        ::GameObject* object = MakeGameObject("scaled");
        auto* transform = Wrap<TavixEngine::Transform>(object->FindComponentDerivedFrom(ClassIDs::Transform));
        transform->SetLocalScale(scale);
        return transform;
    }
};

TEST_F(UIProgressBarTest, ReachingOneAnnouncesOnceUntilTheValueDropsBelowIt)
{
    sp2dUIProgressBar* bar = NewBar([](sp2dUIProgressBar*) {});
    struct Step {
        float set, value;
        int completions;
    };
    // One bar takes the steps in order. 1.7 is clamped to 1 while the bar is already complete, so
    // nothing is announced; -0.3 is clamped to 0 and clears the state, so 3.0 announces again. NaN
    // is stored as 0.
    const Step steps[] = {
        {0.99f, 0.99f, 0}, {1.0f, 1.0f, 1}, {1.0f, 1.0f, 1}, {0.5f, 0.5f, 1}, {1.0f, 1.0f, 2},
        {1.7f, 1.0f, 2},   {-0.3f, 0.0f, 2}, {3.0f, 1.0f, 3},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f, 3},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.set);
        bar->SetValue(step.set);
        // Exact comparison works because values are stored or clamped, not computed.
        EXPECT_EQ(bar->GetValue(), step.value);
        EXPECT_EQ(s_completions, step.completions);
        EXPECT_EQ(bar->complete, step.value == 1.0f);
    }
}

TEST_F(UIProgressBarTest, AClippedBarIsTheOnlyDisplayEvenWithAScaleTarget)
{
    auto* clipped = AddShape<game::sp2dClippedSprite>(BarCollection(), 0, "clipped");
    // Three different numbers make it visible which components a later SetValue changes.
    TavixEngine::Transform* scaled = NewScaledTransform({2, 3, 4});
    sp2dUIProgressBar* bar = NewBar([&](sp2dUIProgressBar* b) {
        b->clippedBar = clipped;
        b->scaleTarget = scaled;
    });
    bar->SetValue(0.3f);
    EXPECT_FLOAT_EQ(clipped->get_ClipHigh().x, 0.3f);
    EXPECT_FLOAT_EQ(clipped->get_ClipHigh().y, 1.0f);
    EXPECT_FLOAT_EQ(scaled->GetLocalScale().x, 2.0f) << "untouched";

    // Without the clipped sprite the scale target takes x alone.
    bar->clippedBar = nullptr;
    bar->SetValue(0.25f);
    EXPECT_FLOAT_EQ(scaled->GetLocalScale().x, 0.25f);
    EXPECT_FLOAT_EQ(scaled->GetLocalScale().y, 3.0f);
    EXPECT_FLOAT_EQ(scaled->GetLocalScale().z, 4.0f);
    // Once detached, the clipped sprite keeps the 0.3 it was last given.
    EXPECT_FLOAT_EQ(clipped->get_ClipHigh().x, 0.3f);
}

TEST_F(UIProgressBarTest, ASlicedBarWidensFromItsBordersInPixelsToItsFullSize)
{
    auto* sliced = AddShape<game::sp2dSlicedSprite>(BarCollection(), 0, "sliced", [](::GameObject*, auto* s) {
        s->panelSize = {40, 10};
        // The edges are unequal, so counting one of them twice would give a wrong smallest width.
        s->edgeLeft = 0.1f;
        s->edgeRight = 0.25f;
    });
    sp2dUIProgressBar* bar = NewBar([&](sp2dUIProgressBar* b) { b->slicedBar = sliced; });
    // The borders: 8 units x (0.1 + 0.25) of the quad, in pixels of 0.25 units.
    const float borders = 8.0f * (0.1f + 0.25f) / 0.25f;
    EXPECT_FLOAT_EQ(bar->slicedMinSize.x, borders);
    EXPECT_FLOAT_EQ(bar->slicedMinSize.y, 10.0f);
    EXPECT_FLOAT_EQ(bar->slicedFullSize.x, 40.0f);

    struct Case {
        float value, width;
    };
    // Half way gives 11.2 + 28.8 * 0.5 = 25.6, and 0.75 gives 32.8. The values go down and up
    // again, so a width has to come from the two stored sizes and not from the previous width.
    for (const Case& c : {Case{0.5f, borders + (40 - borders) * 0.5f}, Case{0.0f, borders}, Case{1.0f, 40.0f},
                          Case{0.75f, borders + (40 - borders) * 0.75f}})
    {
        SCOPED_TRACE(c.value);
        bar->SetValue(c.value);
        EXPECT_FLOAT_EQ(sliced->get_PanelSize().x, c.width);
        EXPECT_FLOAT_EQ(sliced->get_PanelSize().y, 10.0f);
    }
}

TEST_F(UIProgressBarTest, ASlicedBarWhoseRecordHasNoSizeEntryRaisesAtStart)
{
    game::sp2dSpriteCollectionData* collection = BarCollection();
    auto* sliced = AddShape<game::sp2dSlicedSprite>(collection, 0, "sliced");
    // The array has a single entry, so reading the size entry after it raises the index exception.
    // With no array at all, the same start raises the null reference instead.
    sliced->CurrentRecord()->trimmedBox = ArrayOfValues<Vector3>({{4, 2, 0}});
    EXPECT_EQ(RaisedKind([&] { NewBar([&](sp2dUIProgressBar* b) { b->slicedBar = sliced; }); }), "index");
    sliced->CurrentRecord()->trimmedBox = nullptr;
    EXPECT_EQ(RaisedKind([&] { NewBar([&](sp2dUIProgressBar* b) { b->slicedBar = sliced; }); }), "null");
}

} // namespace
