// BossAttackPhase: the attack document chosen by mode and tutorial, the groups picked for the pattern and their
// steps performed with their pauses and moves, the cue's close-range strike, the stun and the recovery.
#include "game/fight/BossPhases.h"

#include "game/fight/BossStates.h"
#include "game/fight/ComboChallenge.h"
#include "game/fight/FightController.h"
#include "game/fight/FightEnums.h"
#include "game/fight/FightTutorial.h"
#include "game/fight/GameFlowManager.h"
#include "game/fight/PeriodicSpawner.h"
#include "game/fight/UnitStatTable.h"
#include "game/fight/VerticalFollower.h"
#include "game/names/FightNames.h"
#include "game/services/ConfigStore.h"
#include "game/services/GameServices.h"
#include "game/services/PrefsStore.h"
#include "game/sprites/ScriptClassCast.h"

#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Random.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Enums.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/Xml.h"

#include <cmath>
#include <string>

namespace game {

// Named, not anonymous: the fight's sources are compiled in batches.
namespace attack_phase {

ravlex::String* Text(const char* text) { return ravlex::StringNew(text); }

// The flag is read from the preferences at each call, so a tutorial finished during the fight
// changes the answer of the next check without a reload.
bool TutorialDone()
{
    return ravlex::NullCheck(GameServices::Instance()->GetOrCreateManager<PrefsStore>())
        ->GetBool(Text(names::kPrefTutorialDone));
}

// Callers ask TutorialDone first, so the game-flow object is looked up by name only while the
// tutorial is still open. A missing or destroyed object or component goes to NullCheck as a plain
// null, because a destroyed one may still have a non-null pointer.
int32_t TutorialStep()
{
    TavixEngine::GameObject* flow = TavixEngine::GameObject::Find(Text(names::kGameFlowObjectName));
    if (!TavixEngine::Alive(flow))
        ravlex::NullCheck<TavixEngine::GameObject>(nullptr);
    auto* tutorial = AsClass<FightTutorial>(flow->GetComponent(TypeOf<FightTutorial>()));
    if (!TavixEngine::Alive(tutorial))
        ravlex::NullCheck<FightTutorial>(nullptr);
    return tutorial->GetStep();
}

// A level list shorter than the patterns: the last level serves the patterns past it; no level at all reads as an
// empty one (no pauses, no energy, no table).
AttackLevel CurrentLevel(BossAttackPhase* phase)
{
    ravlex::List<AttackLevel>* levels = phase->levels;
    if (levels == nullptr || levels->Count() == 0)
        return AttackLevel{};
    // A negative pattern index takes the last level too. With three levels, pattern 1 reads level
    // 1, while patterns 5 and -1 both read level 2.
    const int32_t index = ravlex::NullCheck(phase->gameFlow)->GetPatternIndex();
    return levels->get_Item(index >= 0 && index < levels->Count() ? index : levels->Count() - 1);
}

// PickGroupIndex answers -1 when nothing fits, and that value stays in groupIndex. Check this
// before indexing groups with it, as PickStep does so without a test of its own.
bool HasRunningGroup(BossAttackPhase* phase)
{
    return phase->groups != nullptr && phase->groupIndex >= 0 && phase->groupIndex < phase->groups->Count();
}

// Above or below the player's height by this much.
constexpr float kPlayerOffset = 20.0f;
// The cue's call comes again this long after.
constexpr float kCueRepeat = 0.3f;
// The heights of moves 0 to 5 start here and go up by this step.
constexpr float kFirstHeight = 30.0f;
constexpr float kHeightStep = 10.0f;
// The wider screens keep the boss this much higher.
constexpr float kWideBase = 30.0f;

// Launches the picked step and answers it.
AttackStep LaunchPicked(BossAttackPhase* phase)
{
    // PickStep also records the step as the current one, which OnCue, ResumeAttack and OnStunned
    // read later. A launch that went round it would leave them working with the previous kind.
    const AttackStep step = phase->PickStep();
    ravlex::NullCheck(phase->fightController)->LaunchAttack(step.kind, step.param);
    return step;
}

} // namespace attack_phase

namespace aph = attack_phase;

// The two states are reached through Instance() and hold a pointer to the phase, so it has to be
// set before either is entered. They get the phase the controller reports, not this object
// directly.
void BossAttackPhase::Setup()
{
    name = aph::Text(names::kPhaseNameAttack);
    BossAttackPhase* attack = ravlex::NullCheck(fightController)->GetAttackPhase();
    AttackGroupPauseState::Instance()->phase = attack;
    AttackRecoverState::Instance()->phase = attack;
}

void BossAttackPhase::LoadConfig()
{
    const int32_t mode = ravlex::NullCheck(gameFlow)->GetMode();
    // Modes 1 and 2 take the versus document whether or not the tutorial is done; the tutorial
    // flag decides only in the other modes.
    const char* document = mode == 1 || mode == 2 ? names::kAttackScriptVersusDoc
                           : aph::TutorialDone()  ? names::kAttackScriptDoc
                                                  : names::kAttackScriptTutorialDoc;
    // Both lists are replaced before anything is parsed. A refused document then leaves them empty
    // rather than null or filled from an earlier load, and PickGroupIndex can count the groups
    // without a null test.
    groups = ravlex::New<ravlex::List<AttackGroup>>();
    levels = ravlex::New<ravlex::List<AttackLevel>>();
    AttackScript* script = nullptr;
    try {
        auto* xml = ravlex::New<ravlex::XmlDocument>();
        xml->LoadXml(ravlex::NullCheck(GameServices::Instance()->GetConfigStore())->GetText(aph::Text(document)));
        script = AttackScript::Read(ravlex::NullCheck(xml->DocumentElement()));
    } catch (const ravlex::ScriptException& error) {
        // A refused document leaves the phase without groups: it launches nothing, and the step ends by its clock.
        TavixEngine::Debug::LogAsError(ravlex::StringConcat(
            {aph::Text(names::kMsgAttackScriptRefused), aph::Text(document), aph::Text(": "), error.Get()->m_message}));
        return;
    }
    levels = script->levels;
    for (int32_t i = 0; i < script->groups->Count(); ++i) {
        AttackGroup group = script->groups->get_Item(i);
        // A step pick in a group without steps would index an empty list.
        if (group.steps->Count() == 0) {
            TavixEngine::Debug::Log(ravlex::StringConcat(aph::Text(names::kMsgEmptyAttackGroup),
                                                         ravlex::Int32ToString(group.index)));
            continue;
        }
        // The group keeps the index it was read with, while its place in this list moves up when
        // an earlier one is skipped. If group 1 of 0, 1 and 2 is empty, group 2 stands at position
        // 1.
        groups->Add(group);
    }
}

void BossAttackPhase::Begin()
{
    FightController* boss = ravlex::NullCheck(fightController);
    boss->EnableRemarks();
    boss->DespawnUnits();
    boss->ChangeState(BossIdleState::Instance());
    boss->PlayUnlessStunned(aph::Text(names::kAnimPhaseStart));
    const AttackLevel level = aph::CurrentLevel(this);
    // The clock is only set here. OnEngage starts it, and just when the tutorial is done.
    ravlex::NullCheck(gameFlow)->SetClock(level.clockSeconds);
    // At tutorial step 0 no group is selected and nothing is launched; from step 1 on the phase
    // opens with an attack as it does after the tutorial.
    if (aph::TutorialDone() || aph::TutorialStep() != 0) {
        SelectNextGroup();
        if (aph::HasRunningGroup(this))
            aph::LaunchPicked(this);
    }
    ravlex::NullCheck(spawner)->SetPeriod(level.spawnPeriod);
}

// Undoes what the phase left running: remarks, the cue timer, a throw, the clock and the spawner.
// Stuns are refused again until the next OnEngage.
void BossAttackPhase::End()
{
    FightController* boss = ravlex::NullCheck(fightController);
    boss->DisableRemarks();
    boss->PlayUnlessStunned(aph::Text(names::kAnimPhaseEnd));
    // The cue calls itself again every 0.3 s while the step runs; left pending it would reach the next phase inside
    // the phase change (the pursuit's cue plays its engage clip over this end clip, whose event releases the step,
    // and the change would wait for ever).
    boss->CancelTimer(aph::Text(names::kCueMethodName));
    boss->CancelThrow();
    ravlex::NullCheck(gameFlow)->StopClock();
    ravlex::NullCheck(spawner)->Disable();
    stunnable = false;
}

void BossAttackPhase::OnEngage()
{
    busy = true;
    stunnable = true;
    FightController* boss = ravlex::NullCheck(fightController);
    // Three cases: after the tutorial the boss waits on its attack animation and the clock runs;
    // up to tutorial step 2 it plays the engage clip and idles; from step 3 it waits on the attack
    // animation with no clock started here.
    if (aph::TutorialDone()) {
        boss->ChangeState(AttackAnimWaitState::Instance());
        ravlex::NullCheck(gameFlow)->StartClock();
    } else if (aph::TutorialStep() <= 2) {
        boss->PlayEngage();
        boss->ChangeState(BossIdleState::Instance());
    } else {
        boss->ChangeState(AttackAnimWaitState::Instance());
    }
}

void BossAttackPhase::ReleaseBusy() { busy = false; }

void BossAttackPhase::OnCue()
{
    const AttackLevel level = aph::CurrentLevel(this);
    FightController* boss = ravlex::NullCheck(fightController);
    if (level.cueEnabled) {
        // The strike depends on the name of the kind picked last, so renaming an AttackKind value
        // can change which attacks strike. A kind without a name gives null and does not strike.
        ravlex::String* kind = ravlex::EnumGetName(ravlex::ClassOf<AttackKind>(), currentKindAndParam.kind);
        if (kind != nullptr && ravlex::StringIndexOf(kind, aph::Text(names::kCueKindMarker)) >= 0)
            boss->CloseRangeStrike(level.cueValue);
    }
    // The cue is scheduled again even when the level has it disabled or the kind does not match,
    // so a later step with a matching kind is still noticed. End and OnStunned cancel it.
    boss->InvokeUnlessStunned(aph::Text(names::kCueMethodName), aph::kCueRepeat);
}

void BossAttackPhase::OnNextAction()
{
    // No group for the pattern: nothing is launched, the step ends by its clock or the boss's energy.
    if (!aph::HasRunningGroup(this))
        return;
    const AttackGroup group = groups->get_Item(groupIndex);
    // The group's first step was launched when the group was selected, with the counter at 0,
    // hence the minus one. A random group with count 4 gets last = 3 and three more launches here;
    // an ordered group of three steps gets last = 2 and two more.
    const int32_t last = group.randomOrder ? group.count - 1 : group.steps->Count() - 1;
    const AttackLevel level = aph::CurrentLevel(this);
    FightController* boss = ravlex::NullCheck(fightController);
    if (stepCounter < last) {
        stepCounter += 1;
        // The pause length is written before the state is entered, since the state is one shared
        // instance that would otherwise still hold the time left from an earlier pause.
        AttackStepPauseState::Instance()->remaining = level.stepPause;
        const AttackStep step = aph::LaunchPicked(this);
        PerformMove(step.move, level.stepPause);
        boss->ChangeState(AttackStepPauseState::Instance());
        boss->PlayIdleAnimation();
        return;
    }
    // Pairs with ResumeAttack, which turns boss hits off under the same mark. This runs before the
    // next group is sought, so hits are turned on even when no group follows.
    if (level.groupEndMark)
        FightController::EnableBossHits();
    SelectNextGroup();
    if (!aph::HasRunningGroup(this))
        return;
    const AttackStep step = aph::LaunchPicked(this);
    AttackGroupPauseState::Instance()->remaining = level.groupPause;
    boss->ChangeState(AttackGroupPauseState::Instance());
    boss->PlayGroupPause();
    PerformMove(step.move, level.groupPause);
}

AttackStep BossAttackPhase::PickStep()
{
    // A random group draws afresh for each step, so one step can come twice and another not at
    // all. An ordered group uses the counter, which OnNextAction keeps within the list.
    const AttackGroup group = groups->get_Item(groupIndex);
    const int32_t index =
        group.randomOrder ? TavixEngine::Random::RangeInt(0, group.steps->Count()) : stepCounter;
    const AttackStep step = group.steps->get_Item(index);
    currentKindAndParam = step;
    currentMove = step.move;
    return step;
}

// Selects but launches nothing; the caller launches the first step after checking that a group was
// found. The started count goes up even when none was.
void BossAttackPhase::SelectNextGroup()
{
    groupIndex = PickGroupIndex();
    stepCounter = 0;
    groupsStarted += 1;
    FightController* boss = ravlex::NullCheck(fightController);
    boss->SetGroupCounter(groupsStarted);
    boss->ResetGroupColour();
    if (!aph::HasRunningGroup(this))
        return;
    const AttackGroup group = groups->get_Item(groupIndex);
    // A prompted group shows its kinds in list order. This happens before its first launch, so the
    // unit serial handed over is the one from before the group's own attacks.
    if (group.prompted) {
        auto* kinds = ravlex::New<ravlex::List<int32_t>>(group.steps->Count());
        for (int32_t i = 0; i < group.steps->Count(); ++i)
            kinds->Add(group.steps->get_Item(i).kind);
        ravlex::NullCheck(boss->GetComboChallenge())->Show(groupsStarted, kinds, boss->GetUnitSerial());
    }
}

int32_t BossAttackPhase::PickGroupIndex()
{
    const int32_t mode = ravlex::NullCheck(gameFlow)->GetMode();
    const int32_t pattern = gameFlow->GetPatternIndex();
    // The position in the list, which is the group's index unless a group without steps was left out.
    if (mode == 1 || mode == 2) {
        // The first group with the pattern's id wins, without chance and without touching
        // lastGroupIndex, so the same pattern gives the same group each time.
        for (int32_t i = 0; i < groups->Count(); ++i)
            if (groups->get_Item(i).id == pattern)
                return i;
        return -1;
    }
    ComboChallenge* combo = ravlex::NullCheck(ravlex::NullCheck(fightController)->GetComboChallenge());
    const bool comboActive = combo->IsActive();
    auto* candidates = ravlex::New<ravlex::List<AttackGroup>>();
    for (int32_t i = 0; i < groups->Count(); ++i) {
        const AttackGroup group = groups->get_Item(i);
        // An id of -1 fits every pattern. The group picked last is left out to avoid a direct
        // repeat, and prompted groups are left out while a combo challenge is still active.
        if ((group.id == pattern || group.id == -1) && group.index != lastGroupIndex &&
            !(comboActive && group.prompted))
            candidates->Add(group);
    }
    // The second search tests the id alone, so prompted groups come back as well as the last one.
    // A pattern with a single group gets it again this way.
    if (candidates->Count() == 0) {
        TavixEngine::Debug::Log(aph::Text(names::kNoAttackGroupMessage));
        // Chosen: the pattern's groups again, the last one allowed.
        for (int32_t i = 0; i < groups->Count(); ++i)
            if (groups->get_Item(i).id == pattern || groups->get_Item(i).id == -1)
                candidates->Add(groups->get_Item(i));
        if (candidates->Count() == 0)
            return -1;
    }
    // Halves away from zero: the product is never negative.
    const int32_t chosen = static_cast<int32_t>(
        std::floor(TavixEngine::Random::get_value() * static_cast<float>(candidates->Count() - 1) + 0.5f));
    // The rounding favours the middle of the list: with three candidates, a draw below 0.25 gives
    // 0, from 0.25 to below 0.75 gives 1, and from 0.75 gives 2. The candidate's position differs
    // from its place in groups, so it is found again by index.
    const int32_t index = candidates->get_Item(chosen).index;
    for (int32_t i = 0; i < groups->Count(); ++i) {
        if (groups->get_Item(i).index == index) {
            lastGroupIndex = index;
            return i;
        }
    }
    return -1;
}

void BossAttackPhase::PerformMove(int32_t move, float time)
{
    FightController* boss = ravlex::NullCheck(fightController);
    const int32_t width = TavixEngine::Screen::get_width();
    const float base = width == 1024 || width == 2048 ? aph::kWideBase : 0.0f;
    // Random is resolved before the other tests, so the drawn move goes through the same branches
    // as a scripted one.
    if (move == static_cast<int32_t>(AttackMove::Random))
        move = TavixEngine::Random::RangeInt(0, kAttackMoveCount);
    if (move >= static_cast<int32_t>(AttackMove::Height30) && move <= static_cast<int32_t>(AttackMove::Height80)) {
        // Move 3 goes to 30 + 10 * 3 = 60, or to 90 on a screen 1024 or 2048 wide. The screen's
        // extra height applies to these fixed heights and not to the moves measured from the
        // player.
        boss->MoveVertically(true, time, base + aph::kFirstHeight + aph::kHeightStep * static_cast<float>(move));
        return;
    }
    switch (static_cast<AttackMove>(move)) {
    case AttackMove::Wander:
        boss->MoveRandomly(time);
        return;
    case AttackMove::AbovePlayer:
    case AttackMove::BelowPlayer: {
        TavixEngine::GameObject* player = TavixEngine::GameObject::Find(aph::Text(names::kPlayerObjectName));
        if (!TavixEngine::Alive(player))
            ravlex::NullCheck<TavixEngine::GameObject>(nullptr);
        const float y = AsClass<TavixEngine::Transform>(player->get_transform())->GetPosition().y;
        const float offset = move == static_cast<int32_t>(AttackMove::AbovePlayer) ? aph::kPlayerOffset
                                                                                   : -aph::kPlayerOffset;
        // With the player at height 100, the boss goes to 120 for AbovePlayer and to 80 for
        // BelowPlayer. The height is read once, so the boss does not track the player afterwards.
        boss->MoveVertically(true, time, y + offset);
        return;
    }
    case AttackMove::Follow: {
        ravlex::List<FollowConfig>* follows = aph::CurrentLevel(this).follows;
        // A level without follow configurations does not follow.
        if (follows == nullptr || follows->Count() == 0)
            return;
        FollowConfig config = follows->get_Item(TavixEngine::Random::RangeInt(0, follows->Count()));
        // config is a local copy, so the duration set for this move does not alter the level's own
        // list.
        config.duration = time;
        boss->StartFollower(config);
        return;
    }
    default:
        return;  // staying, or a random draw of staying or of another random
    }
}

// Moves and pauses for a step that was already launched, without launching or advancing. The step
// pause is entered even when no group is running.
void BossAttackPhase::PerformStepMove()
{
    const float stepPause = aph::CurrentLevel(this).stepPause;
    FightController* boss = ravlex::NullCheck(fightController);
    AttackStepPauseState::Instance()->remaining = stepPause;
    boss->ChangeState(AttackStepPauseState::Instance());
    if (aph::HasRunningGroup(this)) {
        ravlex::List<AttackStep>* steps = groups->get_Item(groupIndex).steps;
        // A random-order group can count more steps than it lists: the picked step's move then.
        PerformMove(stepCounter < steps->Count() ? steps->get_Item(stepCounter).move : currentMove, stepPause);
    }
    boss->PlayIdleAnimation();
}

void BossAttackPhase::ResumeAttack()
{
    const AttackLevel level = aph::CurrentLevel(this);
    // Replays the animation of the step picked last; no new step is drawn and the counter stays.
    ravlex::NullCheck(fightController)->PlayAttackAnimation(currentKindAndParam.kind, level.stepPause);
    if (level.groupEndMark)
        FightController::DisableBossHits();
}

// The level argument is a row of the table and has nothing to do with the pattern's level, which
// chooses the table. Without a table the answer is -1.
float BossAttackPhase::GetTableValue(int32_t kind, int32_t level, ravlex::String* statName)
{
    UnitStatTable* table = aph::CurrentLevel(this).valueTable;
    return table != nullptr ? table->Get(kind, level, statName) : -1.0f;
}

// Counts the steps listed, not the launches: a random group with 5 steps and a count of 8 answers
// 5.
int32_t BossAttackPhase::GetGroupSize()
{
    return aph::HasRunningGroup(this) ? groups->get_Item(groupIndex).steps->Count() : 0;
}

// Also true during an unprompted group while the challenge of an earlier one is still active.
bool BossAttackPhase::IsGroupMarked()
{
    if (aph::HasRunningGroup(this) && groups->get_Item(groupIndex).prompted)
        return true;
    return ravlex::NullCheck(ravlex::NullCheck(fightController)->GetComboChallenge())->IsActive();
}

bool BossAttackPhase::IsEnergyDepleted() { return ravlex::NullCheck(fightController)->GetEnergy() <= 0; }
// This is the energy configured for the current level, 0 when there are no levels. The boss's
// remaining energy is the controller's, which IsEnergyDepleted reads.
float BossAttackPhase::GetEnergy() { return aph::CurrentLevel(this).energy; }
bool BossAttackPhase::CanBeStunned() { return stunnable; }

void BossAttackPhase::OnStunned()
{
    ravlex::NullCheck(gameFlow)->ClearUnitsAtEnd();
    FightController* boss = ravlex::NullCheck(fightController);
    // The cue would otherwise keep its pending call through the stun.
    boss->CancelTimer(aph::Text(names::kCueMethodName));
    if (currentKindAndParam.kind == static_cast<int32_t>(AttackKind::Throw)) {
        boss->BlendIn(aph::Text(names::kAnimThrowCancel));
        FightController::FinishThrow();
    }
}

void BossAttackPhase::OnRecovered()
{
    // At tutorial step 3 a recovery starts a fresh group from its first step. Otherwise it goes on
    // where the stun broke in, with the next step or the next group.
    if (!aph::TutorialDone() && aph::TutorialStep() == 3) {
        SelectNextGroup();
        if (aph::HasRunningGroup(this)) {
            aph::LaunchPicked(this);
            PerformStepMove();
        }
        return;
    }
    OnNextAction();
}

void BossAttackPhase::OnSequenceReset() {}

ravlex::List<AttackGroup>* BossAttackPhase::GetGroups() { return groups; }

void BossAttackPhase::SetLevelValues(int32_t index, float energy, float groupPause)
{
    // The level is a copy, so the changes take effect only through the set_Item below. The index
    // must lie within the list; there is no fallback to the last level as in CurrentLevel.
    AttackLevel level = ravlex::NullCheck(levels)->get_Item(index);
    level.energy = energy;
    level.groupPause = groupPause;
    levels->set_Item(index, level);
}

// Adds a random-order group that launches count steps before the next group is chosen. The list is
// kept by pointer, so later changes to it show in the group, and it must hold at least one step
// because PickStep draws from it unchecked.
void BossAttackPhase::AddGroup(int32_t id, int32_t count, ravlex::List<AttackStep>* steps)
{
    AttackGroup group;
    group.id = id;
    group.index = ravlex::NullCheck(groups)->Count();
    group.steps = steps;
    group.prompted = false;
    group.randomOrder = true;
    group.count = count;
    groups->Add(group);
}

} // namespace game
