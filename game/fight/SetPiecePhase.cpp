// SetPiecePhase: the set-piece document's levels by pattern index, the piece placed at the step's start under the
// marker's countdown, the tagged pickups of the piece taken back at its end, and the countdown state that ends the
// step when the time is out.
#include "game/fight/BossPhases.h"

#include "game/fight/FightClockLabel.h"
#include "game/fight/FightController.h"
#include "game/fight/GameFlowManager.h"
#include "game/fight/PickupItem.h"
#include "game/fight/SetPieceScript.h"
#include "game/fight/SetPieceStates.h"
#include "game/fight/WaveStates.h"
#include "game/names/FightNames.h"
#include "game/services/ConfigStore.h"
#include "game/services/GameServices.h"
#include "game/services/ObjectPool.h"
#include "game/sprites/ScriptClassCast.h"

#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Time.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/Xml.h"

namespace game {

// Named, not anonymous: the fight's sources are compiled in batches.
namespace set_piece_phase {

ravlex::String* Text(const char* text) { return ravlex::StringNew(text); }

// Kept in a registered static field, so the collector sees it.
SetPieceCountdownState* s_countdown = nullptr;

// A level list shorter than the patterns: the last level serves the patterns past it; no level at all reads as an
// empty one (no piece, no chooser, a countdown of 0 that ends the step on its first frame).
SetPieceLevel CurrentLevel(SetPiecePhase* phase)
{
    ravlex::List<SetPieceLevel>* levels = phase->levels;
    if (levels == nullptr || levels->Count() == 0)
        return SetPieceLevel{};
    const int32_t index = ravlex::NullCheck(phase->gameFlow)->GetPatternIndex();
    return levels->get_Item(index >= 0 && index < levels->Count() ? index : levels->Count() - 1);
}

} // namespace set_piece_phase

namespace sph = set_piece_phase;

SetPieceCountdownState* SetPieceCountdownState::Instance()
{
    if (sph::s_countdown == nullptr)
        sph::s_countdown = ravlex::New<SetPieceCountdownState>();
    return sph::s_countdown;
}

void SetPieceCountdownState::Enter(FightController* owner)
{
    phase = ravlex::NullCheck(owner)->GetSetPiecePhase();
}

void SetPieceCountdownState::Execute(FightController* owner)
{
    remaining -= TavixEngine::Time::get_deltaTime();
    ravlex::NullCheck(phase)->UpdateCountdown(remaining);
    if (remaining < 0)
        ravlex::NullCheck(owner)->StopTimers();
}

void SetPiecePhase::Setup()
{
    name = sph::Text(names::kPhaseNameSetPiece);
    WaveCountdownState::Instance()->phase = ravlex::NullCheck(fightController)->GetWavePhase();
}

void SetPiecePhase::LoadConfig()
{
    levels = ravlex::New<ravlex::List<SetPieceLevel>>();
    try {
        auto* xml = ravlex::New<ravlex::XmlDocument>();
        xml->LoadXml(ravlex::NullCheck(GameServices::Instance()->GetConfigStore())
                         ->GetText(sph::Text(names::kSetPieceScriptDoc)));
        SetPieceScript* script = SetPieceScript::Read(ravlex::NullCheck(xml->DocumentElement()));
        script->LoadPieces();
        levels = script->levels;
    } catch (const ravlex::ScriptException& error) {
        // A refused document leaves the phase without levels: a set-piece step places nothing and ends at once.
        TavixEngine::Debug::LogAsError(ravlex::StringConcat({sph::Text(names::kMsgSetPieceScriptRefused),
                                                             sph::Text(names::kSetPieceScriptDoc), sph::Text(": "),
                                                             error.Get()->m_message}));
    }
}

void SetPiecePhase::Begin()
{
    FightController* boss = ravlex::NullCheck(fightController);
    countdownDisplay = boss->SpawnMarker();
    const SetPieceLevel level = sph::CurrentLevel(this);
    SetPieceCountdownState* countdown = SetPieceCountdownState::Instance();
    boss->ChangeState(countdown);
    countdown->remaining = level.duration;
    if (!TavixEngine::Alive(level.prefab)) {
        const int32_t pattern = ravlex::NullCheck(gameFlow)->GetPatternIndex();
        TavixEngine::Debug::LogAsError(
            ravlex::StringConcat(sph::Text(names::kMsgSetPieceNoPiece), ravlex::Int32ToString(pattern)));
        return;
    }
    TavixEngine::Object::InstantiateClone(level.prefab);
}

void SetPiecePhase::End()
{
    ravlex::NullCheck(fightController)->PlayMarker();
    auto* tagged = static_cast<ravlex::ArrayOf<ravlex::Object*>*>(
        TavixEngine::GameObject::FindGameObjectsWithTag(sph::Text(names::kSetPieceTag)));
    for (ravlex::Object* entry : *tagged) {
        auto* object = static_cast<TavixEngine::GameObject*>(entry);
        auto* pickup = AsClass<PickupItem>(object->GetComponent(TypeOf<PickupItem>()));
        // A tagged object that is no pickup goes back the same way a pickup does.
        if (TavixEngine::Alive(pickup))
            pickup->Despawn();
        else
            ObjectPool::Despawn(object);
    }
}

void SetPiecePhase::UpdateCountdown(float seconds)
{
    // A marker copied in this frame has not found its text yet; it shows the time from the next frame on.
    if (TavixEngine::Alive(countdownDisplay) && countdownDisplay->text != nullptr)
        countdownDisplay->SetTime(seconds);
}

WeightedChooser* SetPiecePhase::GetSpawnConfig() { return sph::CurrentLevel(this).spawnConfig; }

void SetPiecePhase::OnEngage() {}
void SetPiecePhase::ReleaseBusy() {}
void SetPiecePhase::OnCue() {}
void SetPiecePhase::OnNextAction() {}
void SetPiecePhase::OnStunned() {}
void SetPiecePhase::OnRecovered() {}
void SetPiecePhase::OnSequenceReset() {}

} // namespace game

RAVLEX_DEFINE_CLASS(game::SetPieceCountdownState, "Assembly-CSharp.dll", "TavixGame", "SetPieceCountdownState")
{
    b.Parent<game::State<game::FightController>>();
    RAVLEX_FIELDS(phase, remaining);
    b.StaticField("instance", &game::set_piece_phase::s_countdown, ravlex::FieldAttributes::Private);
    RAVLEX_METHODS(Instance, Enter, Execute, Exit);
}
