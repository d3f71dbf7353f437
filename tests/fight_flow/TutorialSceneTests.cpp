// The guided first fight's tutorial on the fight scene's objects: each notice acting only at its own step, the
// locks the start sets by the stored flag, and the faults of a scene without its parts: no touch controls, an
// overlay without a clip, notices before the start.
#include "tests/fight_flow/GameFlowSceneFixture.h"
#include "tests/tween/ScriptRaised.h"

#include "game/fight/BossStates.h"
#include "game/fight/FightTutorial.h"
#include "game/fight/TouchZones.h"

#include "scripting/script/Animation.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using game::FightTutorial;

constexpr const char* kNullReference = "System.NullReferenceException";

// Each test arms its own scene through Armed, which leaves the tutorial started. The tests then
// set the step by hand and call notices or scheduled methods directly, so no waiting on clips or
// timers is needed.
class TutorialTest : public GameFlowSceneTest
{
protected:
    // The started scene, the overlay (inactive, with a clip unless told otherwise) and the tutorial on the flow's
    // object, its start run by one frame.
    FightTutorial* Armed(bool tutorialDone, bool overlayClip = true)
    {
        // The order matters: the scene supplies the flow object that carries the tutorial, and the
        // overlay must exist before Unstarted hands it over. The overlay begins inactive so that a
        // start which shows it can be told from one which leaves it hidden.
        StartedScene({.tutorialDone = tutorialDone});
        overlay = Root("TutorialOverlay", false);
        if (overlayClip)
            overlayAnimation = AddAnimation(overlay, {MakeClip("TutorialSteps", 7.0f)});
        tutorial = Unstarted();
        RunFrame();
        return tutorial;
    }
    // Adds one more tutorial to the flow's object without running a frame, so its start has not
    // run when this returns. Tests use it to call Start themselves or to send notices ahead of it.
    FightTutorial* Unstarted()
    {
        auto* added = AddScriptOf<FightTutorial>(ObjectOf(flowManager));
        added->overlayObject = overlay;
        return added;
    }
    game::LeftTouchZone* Left() { return Zone<game::LeftTouchZone>(); }
    game::RightTouchZone* Right() { return Zone<game::RightTouchZone>(); }
    // Looks the controls up by name on every call and does not check the result, so it can be used
    // only while that object can be found.
    template <class T>
    T* Zone()
    {
        return game::AsClass<T>(Find(names::kTouchControlsObjectName)->GetComponent(game::TypeOf<T>()));
    }

    TavixEngine::GameObject* overlay = nullptr;
    // Stays null when Armed is told to leave out the clip.
    TavixEngine::Animation* overlayAnimation = nullptr;
    FightTutorial* tutorial = nullptr;
};

// One notice each, by the step it belongs to.
struct Notice {
    const char* name;
    int32_t ownStep;
    // A member pointer, so one loop can send every notice to any tutorial instance.
    void (FightTutorial::*call)();
};
const std::vector<Notice> kNotices = {
    {"OnLeftZoneMove", 1, &FightTutorial::OnLeftZoneMove},   {"NotifyContactA", 2, &FightTutorial::NotifyContactA},
    {"NotifyContactB", 3, &FightTutorial::NotifyContactB},   {"OnRightZoneHit", 4, &FightTutorial::OnRightZoneHit},
    {"OnTargetsCleared", 5, &FightTutorial::OnTargetsCleared},
};

TEST_F(TutorialTest, EachNoticeMovesOnlyItsOwnStepAndItsCounterOnlyThere)
{
    Armed(false);
    // Steps 0 and 6 belong to no notice, so all five are tried there; at steps 1 to 5 the one
    // owner is skipped, which leaves 30 pairs.
    for (int32_t step = 0; step <= 6; ++step) {
        for (const Notice& notice : kNotices) {
            if (notice.ownStep == step)
                continue;
            tutorial->step = step;
            // Set again before each call so one failure cannot spill into the next pair. Starting
            // from 1 rather than 0 exposes a counter that is cleared as well as one that is
            // raised.
            tutorial->contactCount = 1;
            tutorial->rightHitCount = 1;
            (tutorial->*notice.call)();
            EXPECT_EQ(tutorial->step, step) << notice.name << " at step " << step;
            EXPECT_EQ(tutorial->GetStep(), step);
            EXPECT_EQ(tutorial->contactCount, 1) << notice.name << " at step " << step;
            EXPECT_EQ(tutorial->rightHitCount, 1) << notice.name << " at step " << step;
        }
    }
}

TEST_F(TutorialTest, TheCountedStepsEndOnTheirLastNoticeAndFreeTheRightHalf)
{
    Armed(false);
    EXPECT_FALSE(Right()->inputEnabled);
    // Jumps straight to the contact step; the contact count is still 0 from the start, so the
    // loop's three contacts read 1, 2, 3 and the fourth ends the step.
    tutorial->step = 2;
    for (int32_t contact = 1; contact <= 3; ++contact) {
        tutorial->NotifyContactA();
        EXPECT_EQ(tutorial->step, 2) << contact;
        EXPECT_EQ(tutorial->contactCount, contact);
    }
    EXPECT_FALSE(Right()->inputEnabled) << "freed only by the fourth";
    tutorial->NotifyContactA();
    EXPECT_EQ(tutorial->step, 3);
    EXPECT_TRUE(Right()->inputEnabled);
    tutorial->NotifyContactA();
    EXPECT_EQ(tutorial->contactCount, 4) << "a fifth counts nowhere";
    EXPECT_EQ(tutorial->step, 3);

    // Step 3 is not counted: a single notice moves on to step 4, where two right hits are needed.
    tutorial->NotifyContactB();
    EXPECT_EQ(tutorial->step, 4);
    tutorial->OnRightZoneHit();
    EXPECT_EQ(tutorial->step, 4);
    tutorial->OnRightZoneHit();
    EXPECT_EQ(tutorial->step, 5);
    tutorial->OnRightZoneHit();
    EXPECT_EQ(tutorial->rightHitCount, 2) << "a third counts nowhere";
    // No frame has run since the arming, so the delayed showing is still pending.
    EXPECT_TRUE(tutorial->IsInvoking(S(names::kTutorialShowStepMethod)));
}

// The start by the stored flag: the overlay shown and both halves locked only while the tutorial is not done; the
// player and the boss's controller found either way.
void ExpectStart(bool done, TavixEngine::GameObject* overlay, FightTutorial* tutorial,
                 bool leftEnabled, bool rightEnabled, TavixEngine::GameObject* player, game::FightController* boss)
{
    EXPECT_EQ(tutorial->overlay, overlay);
    // The overlay was created inactive, so being active here can only come from the start.
    EXPECT_EQ(overlay->get_activeSelf(), !done);
    EXPECT_EQ(leftEnabled, done);
    EXPECT_EQ(rightEnabled, done);
    EXPECT_EQ(tutorial->player, player);
    EXPECT_EQ(tutorial->fightController, boss);
}

TEST_F(TutorialTest, NotDoneTheStartShowsTheOverlayAndLocksBothHalves)
{
    Armed(false);
    ExpectStart(false, overlay, tutorial, Left()->inputEnabled, Right()->inputEnabled, ObjectOf(fighter), boss);
}

TEST_F(TutorialTest, DoneTheStartLeavesTheOverlayHiddenAndBothHalvesFree)
{
    Armed(true);
    ExpectStart(true, overlay, tutorial, Left()->inputEnabled, Right()->inputEnabled, ObjectOf(fighter), boss);
}

TEST_F(TutorialTest, TheLastStepsLineReturnsTheBossToItsFirstStateAndAStepPastTheLastOnlyLogs)
{
    Armed(false);
    boss->stateMachine = ravlex::New<game::StateMachine<game::FightController>>();
    boss->stateMachine->Configure(boss, game::BossIdleState::Instance());
    // Moves the boss off its idle state first; otherwise the return to idle below would pass
    // without any change.
    ASSERT_EQ(RaisedBy([&] { boss->ChangeState(game::AttackStepPauseState::Instance()); }), "nothing");
    tutorial->step = 6;
    ASSERT_EQ(RaisedBy([&] { tutorial->ShowStep(); }), "nothing");
    EXPECT_EQ(boss->GetStateMachine()->currentState, game::BossIdleState::Instance());
    EXPECT_TRUE(tutorial->IsInvoking(S(names::kTutorialFinishMethod)));

    // Undoes both effects of step 6, the idle state and the pending finish, so the checks below
    // see only what step 7 does.
    boss->ChangeState(game::AttackStepPauseState::Instance());
    tutorial->CancelInvoke(S(names::kTutorialFinishMethod));
    tutorial->step = 7;
    overlayAnimation = nullptr;
    EXPECT_EQ(RaisedBy([&] { tutorial->ShowStep(); }), "nothing");
    EXPECT_EQ(boss->GetStateMachine()->currentState, game::AttackStepPauseState::Instance());
    EXPECT_FALSE(tutorial->IsInvoking(S(names::kTutorialFinishMethod)));
}

TEST_F(TutorialTest, TheFinishStoresOneConsumableUnitAndEndsTheFight)
{
    Armed(false);
    // With 3 stored beforehand, the final 1 shows that the finish overwrites the amount; adding to
    // it would give 4.
    ASSERT_EQ(RaisedBy([&] { Prefs()->SetValue(S(names::kPrefPowerCharges), ravlex::BoxValue(int32_t{3})); }),
              "nothing");
    flowManager->exitOverlayPrefab = Root("ExitPrefab");
    ASSERT_EQ(RaisedBy([&] { tutorial->Finish(); }), "nothing");
    EXPECT_FALSE(overlay->get_activeSelf());
    EXPECT_EQ(Prefs()->GetInt(S(names::kPrefPowerCharges)), 1);
}

TEST_F(TutorialTest, AFightWithoutItsPartsRaisesTheMissingReferenceWhereItIsUsed)
{
    // No touch controls: the start's lock finds none.
    Armed(false);
    Find(names::kTouchControlsObjectName)->SetActive(false);
    // A fresh instance is needed because the armed one has already been through its start.
    FightTutorial* second = Unstarted();
    EXPECT_EQ(RaisedBy([&] { second->Start(); }), kNullReference);
    // Done, the start looks for no touch controls.
    Prefs()->SetValue(S(names::kPrefTutorialDone), ravlex::BoxValue(true));
    // The controls are still inactive here, so only the stored flag differs from the second
    // tutorial's case.
    FightTutorial* third = Unstarted();
    EXPECT_EQ(RaisedBy([&] { third->Start(); }), "nothing");
}

TEST_F(TutorialTest, AnOverlayWithoutItsClipRaisesAtEachShowingAndPauseAndNoticesBeforeTheStartCountAtStepZero)
{
    Armed(false, false);
    tutorial->step = 1;
    EXPECT_EQ(RaisedBy([&] { tutorial->ShowStep(); }), kNullReference);
    EXPECT_EQ(RaisedBy([&] { tutorial->PauseOverlay(); }), kNullReference);

    // Its step is still 0, which no notice owns, so all five return without counting.
    FightTutorial* early = Unstarted();
    for (const Notice& notice : kNotices)
        EXPECT_EQ(RaisedBy([&] { (early->*notice.call)(); }), "nothing") << notice.name;
    EXPECT_EQ(early->step, 0);
    EXPECT_EQ(early->contactCount + early->rightHitCount + early->moveFrames, 0);
}

} // namespace
