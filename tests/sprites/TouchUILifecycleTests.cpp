// The touch UI's lifecycle: one manager per scene, the camera warning, the UI clock before and after its start and
// while the game is paused, a pick camera destroyed after wake, items destroyed while held or hovered, and the
// sound item's subscriptions.
#include "tests/sprites/TouchUIFixture.h"

#include "game/names/SpriteNames.h"
#include "game/sprites/UIClock.h"
#include "game/sprites/sp2dUIBaseItemControl.h"
#include "game/sprites/sp2dUISoundItem.h"

#include "scripting/script/Audio.h"
#include "scripting/script/GameObject.h"

#include "tests/support/LogCapture.h"

#include "object/DelayedCallManager.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace ui_test;
using TavixEngine::Alive;
using TavixEngine::Began;
using TavixEngine::Ended;
using TavixEngine::Moved;

TEST_F(TouchUITest, ASecondManagerDestroysItsOwnObjectAndTheFirstStaysCurrent)
{
    // Woken by the engine as it is added to an active object, without a camera yet.
    LogCapture capture;
    auto* first = static_cast<game::sp2dUIManager*>(
        AddScript(MakeGameObject("live manager"), ravlex::ClassOf<game::sp2dUIManager>())->GetInstance());
    EXPECT_EQ(capture.Count(game::names::MissingCameraWarning), 1);
    EXPECT_EQ(game::sp2dUIManager::Current(), first);
    game::sp2dUIManager* second = NewManager(NewPickCamera());
    EXPECT_FALSE(second->get_enabled()) << "taken out of the frame at once";
    delayedCalls->RunDueCalls(kRunDynamicFrameRate);
    EXPECT_FALSE(Alive(second));
    EXPECT_EQ(game::sp2dUIManager::Current(), first);

    // With the stored one gone, the first live manager of the scene is found.
    game::sp2dUIManager::s_current = nullptr;
    EXPECT_EQ(game::sp2dUIManager::Current(), first);
    TavixEngine::Object::DestroyImmediate(first, false);
    EXPECT_EQ(game::sp2dUIManager::Current(), nullptr) << "none is made";
}

TEST_F(TouchUITest, AManagerWithoutACameraWarnsOnceAtWakeAndPressesNothing)
{
    LogCapture capture;
    uiManager = NewManager(nullptr);
    NewItem("A", {-212, 116, 10}, {100, 100, 0});
    Frame({Touch(0, Began, 300, 500)});
    Frame({Touch(0, Ended, 300, 500)});
    EXPECT_EQ(capture.Count(game::names::MissingCameraWarning), 1);
    EXPECT_EQ(TakeLog(), Log{});

    // Wired later, as the game's scene set-up does: items are pressed from then on, and nothing more is logged.
    uiManager->SetPickCamera(NewPickCamera());
    Frame({Touch(0, Began, 300, 500)});
    EXPECT_EQ(TakeLog(), Down("A"));
    EXPECT_EQ(capture.Count(game::names::MissingCameraWarning), 1);
}

// In a process of its own, where nothing has started the clock yet.
TEST(UIClockBeforeItsStart, StepsOneSixtiethOfASecond)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(game::UIClock::DeltaTime() == 1.0f / 60.0f && game::UIClock::lastRealTime == 0.0 ? 0 : 1),
                testing::ExitedWithCode(0), "");
}

TEST_F(TouchUITest, TheUIClockFollowsFrameTimeOverTimeScaleAndRealTimeWhilePaused)
{
    Input().realTime = 2.0;
    Input().maximumDeltaTime = 0.25f;
    uiManager = NewManager(NewPickCamera());
    EXPECT_EQ(game::UIClock::DeltaTime(), 0.25f) << "the start takes the longest frame";
    EXPECT_EQ(game::UIClock::lastRealTime, 2.0);

    struct Step {
        double realTime;
        float deltaTime, timeScale;
        float expected;
    };
    // Real times the script API's single precision holds exactly, so the differences are exact too.
    const Step steps[] = {
        {2.125, 0.05f, 1.0f, 0.05f},                  // frame time
        {2.25, 0.05f, 2.0f, 0.05f / 2.0f},            // fast motion
        {2.28125, 0.0f, 0.0f, 0.03125f},              // paused: the real time passed
        {3.0, 0.0f, 0.0f, 1.0f / 15.0f},              // paused, a long frame: at most 1/15 s
        {3.0078125, 0.0f, 0.0009f, 0.0078125f},       // below 0.001 counts as paused
        {3.015625, 0.0001f, 0.001f, 0.0001f / 0.001f}, // 0.001 is not
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.realTime);
        FrameInput input;
        input.realTime = step.realTime;
        input.deltaTime = step.deltaTime;
        input.timeScale = step.timeScale;
        Frame(input);
        EXPECT_FLOAT_EQ(game::UIClock::DeltaTime(), step.expected);
        EXPECT_EQ(game::UIClock::lastRealTime, step.realTime);
    }

    // Input off: the clock still ticks.
    uiManager->SetAcceptInput(false);
    FrameInput off;
    off.realTime = 4.0;
    off.deltaTime = 0.02f;
    Frame(off);
    EXPECT_FLOAT_EQ(game::UIClock::DeltaTime(), 0.02f);
}

TEST_F(TouchUITest, ACameraDestroyedAfterWakeRaisesTheNullReferenceEachFrameThatPicks)
{
    TavixEngine::Camera* camera = NewPickCamera();
    uiManager = NewManager(camera);
    TavixEngine::Object::DestroyImmediate(camera, false);
    for (int32_t frame = 0; frame < 2; ++frame)
        EXPECT_EQ(RaisedMessage([&] { Frame({Touch(0, Began, 300, 500)}); }), "")
            << "the null reference of the camera call, frame " << frame;
}

TEST_F(TouchUITest, ItemsDestroyedWhileHeldOrHoveredCountAsNone)
{
    AddManagerWithTwoItems();
    itemB->hoverEnabled = true;
    FrameInput over;
    over.mouseX = 700;
    over.mouseY = 300;
    Frame(over);
    EXPECT_TRUE(itemB->hovered);
    TavixEngine::Object::DestroyImmediate(itemB, false);
    Frame(over);
    EXPECT_EQ(uiManager->hoveredItem, itemB) << "kept, and skipped as none";

    Frame({Touch(0, Began, 300, 500)});
    TavixEngine::Object::DestroyImmediate(itemA, false);
    TakeLog();
    Frame({Touch(0, Moved, 310, 500)});
    Frame({Touch(0, Ended, 310, 500)});
    EXPECT_EQ(TakeLog(), Log{});
    EXPECT_EQ(uiManager->PressedItem(), nullptr);
}

TEST_F(TouchUITest, ASoundItemSubscribesOnlyTheClipsSetWhenEnabledAndRemovesThemWhenDisabled)
{
    AddManagerWithTwoItems();
    ::GameObject* holder = MakeGameObject("sounds", nullptr, false);
    auto* sounds = static_cast<game::sp2dUISoundItem*>(
        AddScript(holder, ravlex::ClassOf<game::sp2dUISoundItem>())->GetInstance());
    sounds->item = itemA;
    auto* clip = Wrap<TavixEngine::AudioClip>(Make(ClassIDs::AudioClip));
    ASSERT_TRUE(Alive(clip));
    sounds->clickSound = clip;
    sounds->releaseSound = clip;
    const auto count = [](ravlex::MulticastDelegate* list) { return ravlex::DelegateInvocationCount(list); };
    const int32_t down = count(itemA->DownHandlers), click = count(itemA->ClickHandlers);
    const int32_t release = count(itemA->ReleaseHandlers), up = count(itemA->UpHandlers);

    sounds->OnEnable();
    EXPECT_EQ(count(itemA->DownHandlers), down);
    EXPECT_EQ(count(itemA->UpHandlers), up);
    EXPECT_EQ(count(itemA->ClickHandlers), click + 1);
    EXPECT_EQ(count(itemA->ReleaseHandlers), release + 1);

    // A clip set after the subscription is not removed either.
    sounds->downSound = clip;
    sounds->OnDisable();
    EXPECT_EQ(count(itemA->DownHandlers), down);
    EXPECT_EQ(count(itemA->ClickHandlers), click);
    EXPECT_EQ(count(itemA->ReleaseHandlers), release);
    TakeLog();
    itemA->FireFullClick();
    EXPECT_EQ(TakeLog().size(), 12u) << "the item's own handlers are untouched";
}

TEST_F(TouchUITest, TheItemControlsSetObjectsActiveAndOnlyTheCheckedFormToleratesNone)
{
    ::GameObject* shown = MakeGameObject("shown");
    auto* object = Wrap<TavixEngine::GameObject>(shown);
    game::sp2dUIBaseItemControl::SetObjectActive(object, false);
    EXPECT_FALSE(shown->IsSelfActive());
    game::sp2dUIBaseItemControl::SetObjectActiveIfPresent(object, true);
    EXPECT_TRUE(shown->IsSelfActive());
    EXPECT_EQ(RaisedMessage([] { game::sp2dUIBaseItemControl::SetObjectActiveIfPresent(nullptr, true); }), "<nothing>");
    EXPECT_NE(RaisedMessage([] { game::sp2dUIBaseItemControl::SetObjectActive(nullptr, true); }), "<nothing>");
}

} // namespace
