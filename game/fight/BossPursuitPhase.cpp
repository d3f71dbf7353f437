// BossPursuitPhase: the pursuit document's levels by pattern index, the phase's start with the extra object, the
// strike target's hit value, the clock and the spawner's period; the follow picked at each engage and cue, the
// extra object again at most once until the controller allows it; and the follow and strike states.
#include "game/fight/BossPhases.h"

#include "game/fight/BossStates.h"
#include "game/fight/FightController.h"
#include "game/fight/GameFlowManager.h"
#include "game/fight/PeriodicSpawner.h"
#include "game/fight/PursuitStates.h"
#include "game/fight/SpawnValueCarrier.h"
#include "game/fight/UnitStatTable.h"
#include "game/names/FightNames.h"
#include "game/services/ConfigStore.h"
#include "game/services/GameServices.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/ScriptClassCast.h"

#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Random.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/Xml.h"

#include <cmath>

namespace game {

// Named, not anonymous: the fight's sources are compiled in batches.
namespace pursuit_phase {

ravlex::String* Text(const char* text) { return ravlex::StringNew(text); }

// Kept in registered static fields, so the collector sees them.
PursuitFollowState* s_follow = nullptr;
PursuitStrikeState* s_strike = nullptr;

// A level list shorter than the patterns: the last level serves the patterns past it; no level at all reads as an
// empty one (no follows, no energy, no clock).
PursuitLevel CurrentLevel(BossPursuitPhase* phase)
{
    ravlex::List<PursuitLevel>* levels = phase->levels;
    if (levels == nullptr || levels->Count() == 0)
        return PursuitLevel{};
    const int32_t index = ravlex::NullCheck(phase->gameFlow)->GetPatternIndex();
    return levels->get_Item(index >= 0 && index < levels->Count() ? index : levels->Count() - 1);
}

// The chance of the extra object at a cue.
constexpr float kExtraChance = 0.5f;

// The cue's and the engage's follow, then the follow state with the engage clip.
void FollowAgain(BossPursuitPhase* phase)
{
    PursuitFollowState::Instance()->config = phase->PickFollowConfig();
    FightController* boss = ravlex::NullCheck(phase->fightController);
    boss->ChangeState(PursuitFollowState::Instance());
    boss->PlayEngage();
}

} // namespace pursuit_phase

namespace pph = pursuit_phase;

PursuitFollowState* PursuitFollowState::Instance()
{
    if (pph::s_follow == nullptr)
        pph::s_follow = ravlex::New<PursuitFollowState>();
    return pph::s_follow;
}

PursuitStrikeState* PursuitStrikeState::Instance()
{
    if (pph::s_strike == nullptr)
        pph::s_strike = ravlex::New<PursuitStrikeState>();
    return pph::s_strike;
}

void BossPursuitPhase::Setup()
{
    name = pph::Text(names::kPhaseNamePursuit);
    BossPursuitPhase* pursuit = ravlex::NullCheck(fightController)->GetPursuitPhase();
    PursuitFollowState::Instance()->phase = pursuit;
    PursuitStrikeState::Instance()->phase = pursuit;
}

void BossPursuitPhase::LoadConfig()
{
    levels = ravlex::New<ravlex::List<PursuitLevel>>();
    defaultTable = nullptr;
    try {
        auto* xml = ravlex::New<ravlex::XmlDocument>();
        xml->LoadXml(ravlex::NullCheck(GameServices::Instance()->GetConfigStore())
                         ->GetText(pph::Text(names::kPursuitScriptDoc)));
        PursuitScript* script = PursuitScript::Read(ravlex::NullCheck(xml->DocumentElement()));
        levels = script->levels;
        defaultTable = script->defaultTable;
    } catch (const ravlex::ScriptException& error) {
        // A refused document leaves the phase without levels: the boss does not follow, and the step ends by the
        // boss's energy.
        TavixEngine::Debug::LogAsError(ravlex::StringConcat({pph::Text(names::kMsgPursuitScriptRefused),
                                                             pph::Text(names::kPursuitScriptDoc), pph::Text(": "),
                                                             error.Get()->m_message}));
    }
}

void BossPursuitPhase::Begin()
{
    FightController* boss = ravlex::NullCheck(fightController);
    boss->EnableRemarks();
    boss->ChangeState(BossIdleState::Instance());
    boss->PlayUnlessStunned(pph::Text(names::kAnimPhaseStart));
    boss->CreateExtraObject();
    extraAllowed = false;
    const PursuitLevel level = pph::CurrentLevel(this);
    TavixEngine::GameObject* target = TavixEngine::GameObject::Find(pph::Text(names::kStrikeTargetObjectName));
    if (!TavixEngine::Alive(target))
        ravlex::NullCheck<TavixEngine::GameObject>(nullptr);
    auto* carrier = AsClass<SpawnValueCarrier>(target->GetComponent(TypeOf<SpawnValueCarrier>()));
    if (!TavixEngine::Alive(carrier))
        ravlex::NullCheck<SpawnValueCarrier>(nullptr);
    carrier->SetFloatValue(level.hitValue);
    ravlex::NullCheck(gameFlow)->SetClock(level.clockSeconds);
    ravlex::NullCheck(spawner)->SetPeriod(level.spawnPeriod);
}

void BossPursuitPhase::End()
{
    FightController* boss = ravlex::NullCheck(fightController);
    boss->DisableRemarks();
    // The pursuit's own end clip: its end runs the second body off, whose arrival releases the ended phase.
    boss->PlayUnlessStunned(pph::Text(names::kAnimPursuitEnd));
    boss->DestroyExtraObject();
    ravlex::NullCheck(gameFlow)->StopClock();
    ravlex::NullCheck(spawner)->Disable();
}

void BossPursuitPhase::OnEngage()
{
    busy = true;
    pph::FollowAgain(this);
    ravlex::NullCheck(gameFlow)->StartClock();
}

void BossPursuitPhase::ReleaseBusy() { busy = false; }

void BossPursuitPhase::OnCue()
{
    if (extraAllowed && TavixEngine::Random::get_value() < pph::kExtraChance) {
        ravlex::NullCheck(fightController)->CreateExtraObject();
        extraAllowed = false;
    }
    pph::FollowAgain(this);
}

void BossPursuitPhase::OnNextAction() {}

FollowConfig BossPursuitPhase::PickFollowConfig()
{
    ravlex::List<FollowConfig>* follows = pph::CurrentLevel(this).follows;
    // A level without follow configurations reads as one that ends at once and does not move.
    if (follows == nullptr || follows->Count() == 0)
        return FollowConfig{};
    // Halves away from zero: the product is never negative.
    const int32_t chosen = static_cast<int32_t>(
        std::floor(TavixEngine::Random::get_value() * static_cast<float>(follows->Count() - 1) + 0.5f));
    return follows->get_Item(chosen);
}

void BossPursuitPhase::StartStrike()
{
    const PursuitLevel level = pph::CurrentLevel(this);
    PursuitStrikeState* strike = PursuitStrikeState::Instance();
    strike->secondSpeed = level.secondSpeed;
    strike->strikeSpeed = level.strikeSpeed;
    ravlex::NullCheck(fightController)->ChangeState(strike);
}

float BossPursuitPhase::GetRecoverDelay() { return pph::CurrentLevel(this).recoverDelay; }
float BossPursuitPhase::GetExtraValue() { return pph::CurrentLevel(this).extraValue; }
void BossPursuitPhase::SetExtraAllowed(bool allowed) { extraAllowed = allowed; }

float BossPursuitPhase::GetTableValue(int32_t kind, int32_t level, ravlex::String* statName)
{
    return defaultTable != nullptr ? defaultTable->Get(kind, level, statName) : -1.0f;
}

int32_t BossPursuitPhase::GetGroupSize() { return 0; }
bool BossPursuitPhase::IsGroupMarked() { return false; }
bool BossPursuitPhase::IsEnergyDepleted() { return false; }
float BossPursuitPhase::GetEnergy() { return pph::CurrentLevel(this).energy; }
bool BossPursuitPhase::CanBeStunned() { return false; }
void BossPursuitPhase::OnStunned() {}
void BossPursuitPhase::OnRecovered() { OnCue(); }
void BossPursuitPhase::OnSequenceReset() {}

void PursuitFollowState::Enter(FightController* owner)
{
    FightController* boss = ravlex::NullCheck(owner);
    boss->PlayIdleAnimation();
    boss->StartFollower(config);
}

void PursuitFollowState::Execute(FightController* owner)
{
    FightController* boss = ravlex::NullCheck(owner);
    if (boss->energyDepleted) {
        ravlex::NullCheck(boss->sequencer)->AdvanceStep();
        boss->energyDepleted = false;
        boss->StopFollower();
        return;
    }
    if (boss->IsFollowerActive())
        return;
    ravlex::NullCheck(phase)->StartStrike();
}

void PursuitStrikeState::Enter(FightController* owner)
{
    FightController* boss = ravlex::NullCheck(owner);
    ravlex::NullCheck(GameServices::Instance()->GetSoundPlayer())
        ->PlaySoundAt(pph::Text(names::kSoundStrike), AsClass<TavixEngine::Transform>(boss->GetTransform()), false,
                      1.0f, 1.0f);
    boss->PlayBossAnimationAtSpeed(pph::Text(names::kAnimStrike), strikeSpeed);
    secondPartShown = false;
}

void PursuitStrikeState::Execute(FightController* owner)
{
    FightController* boss = ravlex::NullCheck(owner);
    // The strike's clips on the boss and both second parts on the second body.
    if (boss->IsBossAnimationPlaying(pph::Text(names::kAnimStrike)) ||
        boss->IsBossAnimationPlaying(pph::Text(names::kAnimStrikeEnd)))
        return;
    if (boss->IsSecondAnimationPlaying(pph::Text(names::kAnimStrikeSecond)) ||
        boss->IsSecondAnimationPlaying(pph::Text(names::kAnimStrikeSecondLarge)))
        return;
    if (secondPartShown) {
        boss->PlayUnlessStunned(pph::Text(names::kAnimStrikeEnd));
        boss->StopFollower();
        secondPartShown = false;
        return;
    }
    const bool large = GameServices::Instance()->GetScreenClass() == 3;
    boss->PlaySecondAnimationAtSpeed(pph::Text(large ? names::kAnimStrikeSecondLarge : names::kAnimStrikeSecond),
                                     secondSpeed);
    boss->BlendIn(pph::Text(names::kAnimStrikeBlend));
    secondPartShown = true;
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::PursuitFollowState, "Assembly-CSharp.dll", "TavixGame", "PursuitFollowState")
{
    b.Parent<game::State<game::FightController>>();
    RAVLEX_FIELDS(phase, config);
    b.StaticField("instance", &game::pursuit_phase::s_follow, ravlex::FieldAttributes::Private);
    RAVLEX_METHODS(Instance, Enter, Execute, Exit);
}

RAVLEX_DEFINE_CLASS(game::PursuitStrikeState, "Assembly-CSharp.dll", "TavixGame", "PursuitStrikeState")
{
    b.Parent<game::State<game::FightController>>();
    RAVLEX_FIELDS(phase, secondPartShown, secondSpeed, strikeSpeed);
    b.StaticField("instance", &game::pursuit_phase::s_strike, ravlex::FieldAttributes::Private);
    RAVLEX_METHODS(Instance, Enter, Execute, Exit);
}
