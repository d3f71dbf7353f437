// FightTutorial: the guided first fight: the overlay shown and both touch halves locked while the tutorial is not
// done, the seven steps each moved on by its own notice, every instruction shown 0.75 s after its step begins, and
// the fight's end two seconds after the last one.
#include "game/fight/FightTutorial.h"

#include "game/fight/BossStates.h"
#include "game/fight/FightController.h"
#include "game/fight/GameFlowManager.h"
#include "game/fight/PlayerLookups.h"
#include "game/fight/PlayerMover.h"
#include "game/fight/TouchZones.h"
#include "game/names/FightNames.h"
#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/GameServices.h"
#include "game/services/ObjectHelpers.h"
#include "game/services/PrefsStore.h"

#include "scripting/script/Animation.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

namespace game {

namespace tutorial_parts {

using player_lookups::ComponentNamed;
using player_lookups::ComponentOn;
using player_lookups::Need;

// The move frames are counted one per Update and need not follow each other, so a player who stops
// and starts again keeps the progress made.
constexpr int32_t kMovingFramesNeeded = 20;
constexpr int32_t kContactsNeeded = 4;
constexpr int32_t kRightHitsNeeded = 2;
constexpr int32_t kLastStep = 6;
constexpr float kShowDelay = 0.75f;
constexpr float kLeftZoneDelay = 1.0f;
constexpr float kFinishDelay = 2.0f;

PrefsStore* Prefs() { return ravlex::NullCheck(GameServices::Instance()->GetOrCreateManager<PrefsStore>()); }

LeftTouchZone* LeftZone() { return Need(ComponentNamed<LeftTouchZone>(names::kTouchControlsObjectName)); }
RightTouchZone* RightZone() { return Need(ComponentNamed<RightTouchZone>(names::kTouchControlsObjectName)); }

TavixEngine::Animation* OverlayAnimation(TavixEngine::GameObject* overlay)
{
    return Need(AsClass<TavixEngine::Animation>(Need(overlay)->GetComponent(TypeOf<TavixEngine::Animation>())));
}

} // namespace tutorial_parts

namespace tut = tutorial_parts;

// Both zones are locked only when the done flag is unset. Update then waits for movement; the left
// zone opens after step 0, the right one after step 2.
void FightTutorial::Start()
{
    overlay = overlayObject;
    if (!tut::Prefs()->GetBool(ravlex::StringNew(names::kPrefTutorialDone))) {
        tut::Need(overlay)->SetActive(true);
        tut::RightZone()->SetEnabled(false);
        tut::LeftZone()->SetEnabled(false);
    }
    player = TavixEngine::GameObject::Find(ravlex::StringNew(names::kPlayerObjectName));
    fightController = tut::ComponentNamed<FightController>(names::kBossObjectName);
}

void FightTutorial::Update()
{
    if (step != 0)
        return;
    const TavixEngine::Vector2 input = tut::Need(tut::ComponentOn<PlayerMover>(player))->GetMoveVector();
    if (input.GetLength() == 0.0f)
        return;
    if (moveFrames > tut::kMovingFramesNeeded)
        return;
    moveFrames += 1;
    // The twentieth frame moves the step to 1, which ends the counting through the step test
    // above. The left zone opens 1 s later, 0.25 s after the new instruction begins.
    if (moveFrames == tut::kMovingFramesNeeded) {
        AdvanceStep();
        Invoke(ravlex::StringNew(names::kTutorialEnableLeftMethod), tut::kLeftZoneDelay);
    }
}

// The step changes at once and only its instruction waits, so the next notice already counts
// during the 0.75 s delay.
void FightTutorial::AdvanceStep()
{
    step += 1;
    Invoke(ravlex::StringNew(names::kTutorialShowStepMethod), tut::kShowDelay);
}

void FightTutorial::ShowStep()
{
    TavixEngine::Debug::LogInfo(
        ravlex::StringConcat(ravlex::StringNew(names::TutorialStepLogPrefix), ravlex::Int32ToString(step)));
    if (step > tut::kLastStep)
        return;
    // Lets the overlay's animation run on from where PauseOverlay held it at speed 0.
    SetAnimationSpeed(tut::OverlayAnimation(overlay), 1.0f);
    if (step == tut::kLastStep) {
        // Step 6 waits for no notice: the boss is put to idle and Finish follows by itself.
        tut::Need(fightController)->ChangeState(BossIdleState::Instance());
        Invoke(ravlex::StringNew(names::kTutorialFinishMethod), tut::kFinishDelay);
    }
}

void FightTutorial::EnableLeftZone() { tut::LeftZone()->SetEnabled(true); }

// FinishFight finds the done flag still unset in an ordinary fight, sets it and sends the player
// to the menu. The stored power charges are then set to 1, whatever they were.
void FightTutorial::Finish()
{
    tut::Need(overlay)->SetActive(false);
    tut::Need(tut::ComponentNamed<GameFlowManager>(names::kGameFlowObjectName))->FinishFight();
    tut::Prefs()->SetValue(ravlex::StringNew(names::kPrefPowerCharges), ravlex::BoxValue(int32_t{1}));
}

void FightTutorial::PauseOverlay() { SetAnimationSpeed(tut::OverlayAnimation(overlay), 0.0f); }

void FightTutorial::OnLeftZoneMove()
{
    if (step == 1)
        AdvanceStep();
}

// Contacts at other steps are not counted. The fourth at step 2 unlocks the right zone at once,
// ahead of the instruction for step 3.
void FightTutorial::NotifyContactA()
{
    if (step != 2)
        return;
    contactCount += 1;
    if (contactCount == tut::kContactsNeeded) {
        tut::RightZone()->SetEnabled(true);
        AdvanceStep();
    }
}

void FightTutorial::NotifyContactB()
{
    if (step == 3)
        AdvanceStep();
}

// The second hit moves to step 5 and stops the boss's timers; OnTargetsCleared is then the notice
// that leads to the last step.
void FightTutorial::OnRightZoneHit()
{
    if (step != 4)
        return;
    rightHitCount += 1;
    if (rightHitCount == tut::kRightHitsNeeded) {
        AdvanceStep();
        tut::Need(fightController)->StopTimers();
    }
}

void FightTutorial::OnTargetsCleared()
{
    if (step == 5)
        AdvanceStep();
}

int32_t FightTutorial::GetStep() { return step; }

} // namespace game

// ShowStep, EnableLeftZone and Finish are reached through Invoke by their names, so their entries
// here must agree with the name constants used above.
RAVLEX_DEFINE_CLASS(game::FightTutorial, "Assembly-CSharp.dll", "TavixGame", "FightTutorial")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(overlay, overlayObject, player, fightController, rightHitCount, contactCount, moveFrames, step);
    RAVLEX_METHODS(Start, Update, AdvanceStep, ShowStep, EnableLeftZone, Finish, PauseOverlay, OnLeftZoneMove,
                   NotifyContactA, NotifyContactB, OnRightZoneHit, OnTargetsCleared, GetStep);
}
