// MinionWavePhase: the wave document's levels by pattern index and its groups with their templates; the step's
// start with the marker's countdown, the first group, the second layout, the barrier off and the spawner's period;
// the groups picked by pattern, their minions taken from the pools the templates' children name and placed at the
// children's places with the screen class's offset and the drops' and traps' settings; and the countdown state.
#include "game/fight/BossPhases.h"

#include "game/fight/BossUnit.h"
#include "game/fight/DropAttack.h"
#include "game/fight/FightClockLabel.h"
#include "game/fight/FightController.h"
#include "game/fight/GameFlowManager.h"
#include "game/fight/GroundTrap.h"
#include "game/fight/PeriodicSpawner.h"
#include "game/fight/PlayerLookups.h"
#include "game/fight/SpawnZoneSelector.h"
#include "game/fight/UnitStatTable.h"
#include "game/fight/WaveScript.h"
#include "game/fight/WaveStates.h"
#include "game/names/FightNames.h"
#include "game/services/ConfigStore.h"
#include "game/services/GameServices.h"
#include "game/services/ObjectPool.h"

#include "scripting/script/Collision.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Random.h"
#include "scripting/script/Time.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/Xml.h"

#include <cmath>
#include <string>

namespace game {

// Named, not anonymous: the fight's sources are compiled in batches.
namespace wave_phase {

using player_lookups::ComponentOn;
using player_lookups::Need;

ravlex::String* Text(const char* text) { return ravlex::StringNew(text); }

// Kept in registered static fields, so the collector sees them.
WaveCountdownState* s_countdown = nullptr;
// What the current step has already said (a message, or a message and its subject, joined): each is said once a
// step, as the countdown spawns again every frame while nothing is out.
ravlex::List<ravlex::String*>* s_said = nullptr;

// bySubject: once for each subject, else once for the message whatever its subject.
void SayOnce(const char* message, ravlex::String* subject, bool bySubject = true)
{
    if (s_said == nullptr)
        s_said = ravlex::New<ravlex::List<ravlex::String*>>();
    ravlex::String* line = ravlex::StringConcat(Text(message), subject);
    ravlex::String* key = bySubject ? line : Text(message);
    for (int32_t i = 0; i < s_said->Count(); ++i)
        if (ravlex::StringEquals(s_said->get_Item(i), key))
            return;
    s_said->Add(key);
    TavixEngine::Debug::Log(line);
}

ravlex::String* Number(int32_t value) { return ravlex::StringNew(std::to_string(value).c_str()); }

// A level list shorter than the patterns: the last level serves the patterns past it; no level at all reads as an
// empty one (no time, no table, no spawner).
WaveLevel CurrentLevel(MinionWavePhase* phase)
{
    ravlex::List<WaveLevel>* levels = phase->levels;
    if (levels == nullptr || levels->Count() == 0)
        return WaveLevel{};
    const int32_t index = ravlex::NullCheck(phase->gameFlow)->GetPatternIndex();
    return levels->get_Item(index >= 0 && index < levels->Count() ? index : levels->Count() - 1);
}

// The barrier's box, which the wave opens.
void SetBarrier(bool enabled)
{
    TavixEngine::GameObject* barrier = TavixEngine::GameObject::Find(Text(names::kWaveBarrierObjectName));
    Need(ComponentOn<TavixEngine::BoxCollider>(Need(barrier)))->set_enabled(enabled);
}

// One minion from the pool named like the template's child, placed; false when the pool gave none.
bool SpawnFrom(MinionWavePhase* phase, TavixEngine::Transform* templateChild)
{
    ravlex::String* poolName = templateChild->get_name();
    TavixEngine::GameObject* spawned = ObjectPool::SpawnByName(poolName);
    if (!TavixEngine::Alive(spawned))
        return false;
    phase->PlaceSpawned(spawned, templateChild);
    return true;
}

} // namespace wave_phase

namespace wvp = wave_phase;

WaveCountdownState* WaveCountdownState::Instance()
{
    if (wvp::s_countdown == nullptr)
        wvp::s_countdown = ravlex::New<WaveCountdownState>();
    return wvp::s_countdown;
}

void MinionWavePhase::Setup()
{
    name = wvp::Text(names::kPhaseNameWave);
    // The set piece's set-up binds the countdown to this phase too; bound here as well, the countdown never runs
    // without its phase.
    WaveCountdownState::Instance()->phase = ravlex::NullCheck(fightController)->GetWavePhase();
}

void MinionWavePhase::LoadConfig()
{
    levels = ravlex::New<ravlex::List<WaveLevel>>();
    groups = ravlex::New<ravlex::List<WaveGroup>>();
    try {
        auto* xml = ravlex::New<ravlex::XmlDocument>();
        xml->LoadXml(
            ravlex::NullCheck(GameServices::Instance()->GetConfigStore())->GetText(wvp::Text(names::kWaveScriptDoc)));
        WaveScript* script = WaveScript::Read(ravlex::NullCheck(xml->DocumentElement()));
        // A template that is missing or no game object leaves its group's prefab empty.
        script->LoadTemplates();
        levels = script->levels;
        groups = script->groups;
    } catch (const ravlex::ScriptException& error) {
        // A refused document leaves the phase without levels and groups: the step spawns nothing and ends on its
        // first frame.
        TavixEngine::Debug::LogAsError(ravlex::StringConcat({wvp::Text(names::kMsgWaveScriptRefused),
                                                             wvp::Text(names::kWaveScriptDoc), wvp::Text(": "),
                                                             error.Get()->m_message}));
    }
}

void MinionWavePhase::Begin()
{
    wvp::s_said = ravlex::New<ravlex::List<ravlex::String*>>();
    FightController* boss = ravlex::NullCheck(fightController);
    countdownDisplay = boss->SpawnMarker();
    const WaveLevel level = wvp::CurrentLevel(this);
    WaveCountdownState* countdown = WaveCountdownState::Instance();
    boss->ChangeState(countdown);
    countdown->remaining = level.duration;
    SpawnGroup();
    // A wave as the fight's first step begins in the boss's start, which may come before the layout's own start has
    // found its zones (and that start selects the first zone): the layout is left to it then.
    SpawnZoneSelector* layout = ravlex::NullCheck(gameFlow)->layoutToggle;
    if (!TavixEngine::Alive(layout) || TavixEngine::Alive(layout->controlLayout))
        gameFlow->SelectLayoutSecond();
    wvp::SetBarrier(false);
    ravlex::NullCheck(spawner)->SetPeriod(level.spawnPeriod);
}

void MinionWavePhase::End()
{
    // A step that never began (the sequencer stepped on before its start) has no marker to close.
    if (TavixEngine::Alive(countdownDisplay))
        ravlex::NullCheck(fightController)->PlayMarker();
    ravlex::NullCheck(gameFlow)->SelectLayoutFirst();
    wvp::SetBarrier(true);
    ravlex::NullCheck(spawner)->Disable();
}

void MinionWavePhase::OnEngage() {}
void MinionWavePhase::ReleaseBusy() {}
void MinionWavePhase::OnCue() {}
void MinionWavePhase::OnNextAction() {}

float MinionWavePhase::GetTableValue(int32_t kind, int32_t level, ravlex::String* statName)
{
    UnitStatTable* table = wvp::CurrentLevel(this).valueTable;
    if (table == nullptr)
        return -1.0f;
    float value = table->Get(kind, level, statName);
    if (ravlex::StringEquals(statName, wvp::Text(names::kStatSpeed)))
        value += TavixEngine::Random::get_value() * 10.0f;
    return value;
}

int32_t MinionWavePhase::GetGroupSize() { return -1; }
bool MinionWavePhase::IsGroupMarked() { return false; }
bool MinionWavePhase::IsEnergyDepleted() { return false; }
float MinionWavePhase::GetEnergy() { return 100.0f; }
bool MinionWavePhase::CanBeStunned() { return false; }
void MinionWavePhase::OnStunned() {}
void MinionWavePhase::OnRecovered() {}
void MinionWavePhase::OnSequenceReset() {}

int32_t MinionWavePhase::PickGroupIndex()
{
    const int32_t pattern = ravlex::NullCheck(gameFlow)->GetPatternIndex();
    auto* candidates = ravlex::New<ravlex::List<WaveGroup>>();
    for (int32_t i = 0; i < ravlex::NullCheck(groups)->Count(); ++i) {
        const WaveGroup group = groups->get_Item(i);
        if (group.levelId == pattern || group.levelId == -1)
            candidates->Add(group);
    }
    if (candidates->Count() == 0)
        return -1;
    // Halves away from zero: the product is never negative.
    const int32_t chosen = static_cast<int32_t>(
        std::floor(TavixEngine::Random::get_value() * static_cast<float>(candidates->Count() - 1) + 0.5f));
    const int32_t index = candidates->get_Item(chosen).index;
    for (int32_t i = 0; i < groups->Count(); ++i)
        if (groups->get_Item(i).index == index)
            return i;
    return -1;
}

void MinionWavePhase::SpawnGroup()
{
    const int32_t picked = PickGroupIndex();
    if (picked < 0) {
        wvp::SayOnce(names::kMsgWaveNoGroup, wvp::Number(ravlex::NullCheck(gameFlow)->GetPatternIndex()));
        return;
    }
    const WaveGroup group = groups->get_Item(picked);
    if (!TavixEngine::Alive(group.prefab)) {
        // Once a step: each frame without minions draws again.
        wvp::SayOnce(names::kMsgWaveNoTemplate, wvp::Number(group.index), false);
        return;
    }
    TavixEngine::Transform* root = player_lookups::TransformOfObject(group.prefab);
    for (int32_t c = 0; c < root->GetChildCount(); ++c) {
        TavixEngine::Transform* child = root->GetChild(c);
        if (wvp::SpawnFrom(this, child))
            continue;
        // A child that names no pool and holds nothing is no sub-group: skipped (a pool at its limit gives none
        // and is not said).
        if (child->GetChildCount() == 0 && !ObjectPool::HasPool(child->get_name()))
            wvp::SayOnce(names::kMsgWaveNoPool, child->get_name());
        for (int32_t g = 0; g < child->GetChildCount(); ++g) {
            TavixEngine::Transform* grandchild = child->GetChild(g);
            if (!wvp::SpawnFrom(this, grandchild) && !ObjectPool::HasPool(grandchild->get_name()))
                wvp::SayOnce(names::kMsgWaveNoPool, grandchild->get_name());
        }
    }
}

void MinionWavePhase::PlaceSpawned(TavixEngine::GameObject* spawned, TavixEngine::Transform* templateChild)
{
    using player_lookups::ComponentOn;
    using player_lookups::Need;
    const TavixEngine::Vector3 offset = ravlex::NullCheck(gameFlow)->GetScreenOffset();
    const int32_t screenClass = GameServices::Instance()->GetScreenClass();
    TavixEngine::Transform* transform = player_lookups::TransformOfObject(spawned);
    const TavixEngine::Vector3 at = Need(templateChild)->GetPosition();
    transform->SetPosition({at.x + offset.x, at.y + offset.y, at.z + offset.z});
    auto* templateObject = AsClass<TavixEngine::GameObject>(templateChild->GetGameObject());
    auto MoveByOffsetOnClassThree = [&] {
        if (screenClass != 3)
            return;
        const TavixEngine::Vector3 now = transform->GetPosition();
        transform->SetPosition({now.x + offset.x, now.y + offset.y, now.z + offset.z});
    };
    if (auto* drop = ComponentOn<DropAttack>(spawned); TavixEngine::Alive(drop)) {
        DropAttack* settings = Need(ComponentOn<DropAttack>(templateObject));
        drop->tracksPlayer = settings->tracksPlayer;
        drop->fixedTargetY = settings->fixedTargetY;
        drop->dropDelay = settings->dropDelay;
        if (screenClass == 4)
            drop->fixedTargetY += offset.y;
        MoveByOffsetOnClassThree();
    }
    if (auto* trap = ComponentOn<GroundTrap>(spawned); TavixEngine::Alive(trap)) {
        trap->appearTimer = Need(ComponentOn<GroundTrap>(templateObject))->appearTimer;
        MoveByOffsetOnClassThree();
    }
    BossUnit* unit = Need(ComponentOn<BossUnit>(spawned));
    unit->Init();
    unit->Launch();
    unit->SetTier(0);
}

void MinionWavePhase::UpdateCountdown(float seconds)
{
    // The step begins in the boss's start, and the countdown's first frame follows at once, before the marker's copy
    // has started and found its text: it keeps the text it was made with until its own start.
    if (TavixEngine::Alive(countdownDisplay) && TavixEngine::Alive(countdownDisplay->text))
        countdownDisplay->SetTime(seconds);
}

bool MinionWavePhase::AnyMinionLeft()
{
    ravlex::Array* units = TavixEngine::GameObject::FindGameObjectsWithTag(wvp::Text(names::kUnitTag));
    return units != nullptr && units->Length() > 0;
}

void WaveCountdownState::Execute(FightController* owner)
{
    MinionWavePhase* wave = ravlex::NullCheck(phase);
    remaining -= TavixEngine::Time::get_deltaTime();
    wave->UpdateCountdown(remaining);
    if (MinionWavePhase::AnyMinionLeft())
        return;
    if (remaining > 0)
        wave->SpawnGroup();
    else
        ravlex::NullCheck(owner)->StopTimers();
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::WaveCountdownState, "Assembly-CSharp.dll", "TavixGame", "WaveCountdownState")
{
    b.Parent<game::State<game::FightController>>();
    RAVLEX_FIELDS(phase, remaining);
    b.StaticField("instance", &game::wave_phase::s_countdown, ravlex::FieldAttributes::Private);
    b.StaticField("said", &game::wave_phase::s_said, ravlex::FieldAttributes::Private);
    RAVLEX_METHODS(Instance, Enter, Execute, Exit);
}
