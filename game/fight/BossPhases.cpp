// BossPhases: the phases' shared start-up, names and constant answers; the sequencer's loading of the phase script,
// its stepping from step to step through the phase transition, and the registration. The kinds' other operations
// wait for their behaviour.
#include "game/fight/BossPhases.h"

#include "game/fight/BossStates.h"
#include "game/names/FightNames.h"
#include "game/services/ConfigStore.h"
#include "game/services/GameServices.h"
#include "game/sprites/ScriptClassCast.h"

#include "game/fight/FightClockLabel.h"
#include "game/fight/FightController.h"
#include "game/fight/GameFlowManager.h"
#include "game/fight/PeriodicSpawner.h"
#include "game/fight/StageDressingSelector.h"
#include "game/fight/UnitStatTable.h"
#include "game/fight/WeightedChooser.h"

#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/PlayerPrefs.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/Xml.h"

#include <string>

namespace game {

namespace {

// Turns a name constant into the runtime's string type. The result is a separate string object, so
// text is compared through StringEquals and not by pointer.
ravlex::String* PhaseText(const char* text)
{
    return ravlex::StringNew(text);
}

// The component of the class on the object of that name; the object must be there, the component may be missing.
template <class C>
C* ComponentOnNamed(const char* objectName)
{
    TavixEngine::GameObject* object = TavixEngine::GameObject::Find(PhaseText(objectName));
    // Alive is asked rather than a plain null test, because an engine object can be gone while its
    // pointer is still set. NullCheck on a null pointer then raises the runtime's own null error.
    if (!TavixEngine::Alive(object))
        ravlex::NullCheck<TavixEngine::GameObject>(nullptr);
    // A missing component comes back as null and is stored as such. Users of the phase's fields
    // therefore pass them through NullCheck at the point of use.
    return AsClass<C>(object->GetComponent(TypeOf<C>()));
}

// Marked noreturn because it leaves by raising: the checks in LoadPatterns rely on nothing after a
// failed check being run. Init catches the error and logs its message.
[[noreturn]] void RaiseScriptError(const std::string& message)
{
    ravlex::Raise<ravlex::InvalidOperationException>(message.c_str());
}

// Pattern counts below which the game flow's stepping leaves the list: mode 0 steps back by 4 from the last
// pattern, modes 1 and 2 go on to pattern 2.
int32_t PatternsNeeded(int32_t mode)
{
    // With 5 patterns the last index is 4, and 4 - 4 = 0 is still in the list; with 4 patterns it
    // would be 3 - 4 = -1.
    if (mode == 0)
        return 5;
    // Pattern 2 is the third entry, so the list needs at least 3.
    if (mode == 1 || mode == 2)
        return 3;
    // Other modes need just one pattern, the one the fight starts on.
    return 1;
}

} // namespace

BossPhase::BossPhase() : name(ravlex::StringNew(names::kPhaseNameDefault)) {}

void BossPhase::Init()
{
    // The lookups come first because the overrides use their results: the pursuit phase's Setup,
    // for instance, reaches through fightController. The controller and the spawner are both
    // components of the boss object.
    fightController = ComponentOnNamed<FightController>(names::kBossObjectName);
    gameFlow = ComponentOnNamed<GameFlowManager>(names::kGameFlowObjectName);
    spawner = ComponentOnNamed<PeriodicSpawner>(names::kBossObjectName);
    // LoadConfig runs before Setup, so a phase still has its default name while its document is
    // being read.
    LoadConfig();
    Setup();
}

bool BossPhase::IsBusy() { return busy; }
ravlex::String* BossPhase::GetName() { return name; }

// The constant -1 means there is no value, as in a pursuit phase without a table.
float SetPiecePhase::GetTableValue(int32_t, int32_t, ravlex::String*) { return -1.0f; }
int32_t SetPiecePhase::GetGroupSize() { return -1; }
bool SetPiecePhase::IsGroupMarked() { return false; }
bool SetPiecePhase::IsEnergyDepleted() { return false; }
// AdvanceStep copies this into the transition when a set piece is the next phase, so such a step
// is entered with 100.
float SetPiecePhase::GetEnergy() { return 100.0f; }
bool SetPiecePhase::CanBeStunned() { return false; }

// Only creates the objects. The phases look up their scene objects later, in Init, so a sequencer
// can be constructed before those exist.
BossPhaseSequencer::BossPhaseSequencer()
    : patterns(ravlex::New<ravlex::List<PhasePattern>>()), attackPhase(ravlex::New<BossAttackPhase>()),
      pursuitPhase(ravlex::New<BossPursuitPhase>()), wavePhase(ravlex::New<MinionWavePhase>()),
      setPiecePhase(ravlex::New<SetPiecePhase>())
{
}

void BossPhaseSequencer::Init(GameFlowManager* flow, FightController* controller, StageDressingSelector* selector)
{
    // The references are stored first because LoadPatterns and the error handler below both read
    // the game flow.
    gameFlow = flow;
    fightController = controller;
    stageSelector = selector;
    // The phases are initialised before any FindPhase call, since Setup is where a phase replaces
    // the default name it is searched by. These calls stand outside the try, so an error that
    // leaves a phase's Init also leaves this one.
    attackPhase->Init();
    pursuitPhase->Init();
    wavePhase->Init();
    setPiecePhase->Init();
    try {
        LoadPatterns();
    } catch (const ravlex::ScriptException& error) {
        // The document name is worked out again because the one in LoadPatterns is local to it.
        // The flow must not be null here either.
        const char* document = ravlex::NullCheck(gameFlow)->GetMode() == 1 || gameFlow->GetMode() == 2
                                   ? names::kPhaseScriptVersusDoc
                                   : names::kPhaseScriptDoc;
        TavixEngine::Debug::LogAsError(ravlex::StringConcat(
            {PhaseText(names::kMsgPhaseScriptRefused), PhaseText(document), PhaseText(": "), error.Get()->m_message}));
        // An empty list, a zero count and no current phase form the state without boss phases:
        // StartCurrentPhase returns at once and AdvanceStep only logs.
        patterns = ravlex::New<ravlex::List<PhasePattern>>();
        patternCount = 0;
        currentPhase = nullptr;
        return;
    }
    // LoadPatterns has checked that the start index lies in the list and that every pattern names
    // a phase, so step 0 exists.
    PhasePattern pattern = patterns->get_Item(gameFlow->GetPatternIndex());
    currentPhase = FindPhase(pattern.phaseNames->get_Item(stepIndex));
}

void BossPhaseSequencer::LoadPatterns()
{
    // The mode decides both which document is read and how many patterns it must hold.
    const int32_t mode = ravlex::NullCheck(gameFlow)->GetMode();
    const char* document = mode == 1 || mode == 2 ? names::kPhaseScriptVersusDoc : names::kPhaseScriptDoc;
    ConfigStore* store = ravlex::NullCheck(GameServices::Instance()->GetConfigStore());
    auto* xml = ravlex::New<ravlex::XmlDocument>();
    xml->LoadXml(store->GetText(PhaseText(document)));
    ravlex::XmlNode* root = ravlex::NullCheck(xml->DocumentElement());

    // The developer's start pattern replaces the document's.
    ravlex::String* startText =
        TavixEngine::PlayerPrefs::GetInt(PhaseText(names::kPrefUseStartPattern), 0) == 1
            ? TavixEngine::PlayerPrefs::GetString(PhaseText(names::kPrefStartPattern), ravlex::StringEmpty())
            : nullptr;
    PhaseScript* script = PhaseScript::Read(root);
    // The text must be a whole number; anything else raises and the script is refused like any
    // other bad document.
    const int32_t start = ravlex::Int32Parse(startText != nullptr ? startText : script->startPattern);

    // Checked here, where the document's name is known, rather than as a list index out of range mid-fight.
    const int32_t count = script->patterns->Count();
    // Init and AdvanceStep read a pattern's first name without testing its length, so a pattern
    // with no steps has to be refused here.
    for (int32_t p = 0; p < count; ++p)
        if (script->patterns->get_Item(p).phaseNames->Count() == 0)
            RaiseScriptError(std::string(names::kMsgEmptyPattern) + std::to_string(p));
    // With 5 patterns, starts 0 to 4 pass and 5 is refused.
    if (start < 0 || start >= count)
        RaiseScriptError(std::string(names::kMsgStartPatternOutside) + std::to_string(start) + ", " +
                         std::to_string(count));
    if (count < PatternsNeeded(mode))
        RaiseScriptError(std::string(names::kMsgTooFewPatterns) + std::to_string(count) + ", " +
                         std::to_string(PatternsNeeded(mode)));

    // Changes begin only after the last check, so a script refused by a check leaves the flow's
    // pattern index and the list untouched.
    gameFlow->SetPatternIndex(start);
    for (int32_t p = 0; p < count; ++p) {
        // Patterns are appended, so the list must be empty and patternCount zero on entry. The two
        // then grow together.
        patterns->Add(script->patterns->get_Item(p));
        patternCount += 1;
    }
    // Comes last, when the start index is set and the list is complete.
    gameFlow->PreparePatterns();
}

void BossPhaseSequencer::StartCurrentPhase()
{
    if (currentPhase == nullptr)
        return;
    currentPhase->Begin();
    // The first step's dressing is shown without an announcement; later steps, reached through
    // AdvanceStep, pass true.
    ShowStepParam(stepIndex, false);
}

void BossPhaseSequencer::AdvanceStep()
{
    if (currentPhase == nullptr) {
        TavixEngine::Debug::Log(PhaseText(names::kMsgPhaseScriptEnded));
        return;
    }
    // The flow is told while stepIndex and currentPhase still describe the step that has just
    // ended.
    ravlex::NullCheck(gameFlow)->OnStepCompleted();
    ravlex::List<ravlex::String*>* stepNames = patterns->get_Item(gameFlow->GetPatternIndex()).phaseNames;
    BossPhase* next = nullptr;
    // In a pattern of three names, steps 0 and 1 go on to the next name; at step 2, 2 + 1 equals
    // 3, so the step returns to 0 and the flow is asked for another pattern.
    if (stepIndex + 1 == stepNames->Count()) {
        stepIndex = 0;
        // A false answer leaves next null, which marks the end of the script.
        if (gameFlow->AdvancePattern()) {
            // The names are fetched again because the flow's pattern index may have moved.
            stepNames = patterns->get_Item(gameFlow->GetPatternIndex()).phaseNames;
            next = FindPhase(stepNames->get_Item(0));
        }
    } else {
        stepIndex += 1;
        next = FindPhase(stepNames->get_Item(stepIndex));
    }
    // The transition state is a shared instance, so both phases and the energy are filled in
    // before ChangeState hands it to the controller.
    PhaseTransitionState* transition = PhaseTransitionState::Instance();
    transition->fromPhase = currentPhase;
    transition->toPhase = next;
    if (next != nullptr)
        transition->energy = next->GetEnergy();
    ravlex::NullCheck(fightController)->ChangeState(transition);
    // Updated after ChangeState: code that call runs at once still sees the ending phase as
    // current.
    previousPhase = currentPhase;
    currentPhase = next;
    // Reads the new step and the flow's new pattern. At the script's end the step is 0.
    ShowStepParam(stepIndex, true);
}

BossPhase* BossPhaseSequencer::FindPhase(ravlex::String* phaseName)
{
    // Searched in this order, and the first phase with an equal name wins.
    BossPhase* phases[] = {attackPhase, pursuitPhase, wavePhase, setPiecePhase};
    for (BossPhase* phase : phases)
        if (ravlex::StringEquals(phase->GetName(), phaseName))
            return phase;
    // A name that matches none gives the attack phase, so the result is not null and a misspelt
    // name in the script plays as an attack step.
    return attackPhase;
}

// Replaces the first step's parameter in pattern after pattern: value 0 goes to pattern 0, value 1
// to pattern 1. get_Item's result holds a pointer to the parameter list, so the write reaches the
// stored pattern. It must run after loading and before the step is shown to have an effect.
void BossPhaseSequencer::SetFirstStepParams(ravlex::List<ravlex::String*>* values)
{
    // Values beyond the loaded patterns have no pattern to go to.
    for (int32_t i = 0; i < ravlex::NullCheck(values)->Count() && i < patterns->Count(); ++i)
        patterns->get_Item(i).phaseParams->set_Item(0, values->get_Item(i));
}

void BossPhaseSequencer::ShowStepParam(int32_t step, bool announce)
{
    // Names and parameters are parallel lists: one step number indexes both, so each step needs an
    // entry in each.
    ravlex::String* param = patterns->get_Item(ravlex::NullCheck(gameFlow)->GetPatternIndex()).phaseParams->get_Item(step);
    if (!TavixEngine::Alive(stageSelector))
        ravlex::NullCheck<StageDressingSelector>(nullptr);
    // The script marks a step without a parameter by a fixed text, which is compared by content.
    if (ravlex::StringEquals(param, PhaseText(names::kNoPhaseParam)))
        stageSelector->ShowNext(announce);
    else
        stageSelector->ShowNamed(param, announce);
}

// The base is abstract: each kind overrides every operation. A bare phase (made only to show that an unnamed kind keeps
// the default name) does nothing and answers as one with no group, no table, no energy and no stun.
void BossPhase::Setup() {}
void BossPhase::LoadConfig() {}
void BossPhase::Begin() {}
void BossPhase::End() {}
void BossPhase::OnEngage() {}
void BossPhase::ReleaseBusy() {}
void BossPhase::OnCue() {}
void BossPhase::OnNextAction() {}
float BossPhase::GetTableValue(int32_t, int32_t, ravlex::String*) { return -1.0f; }
int32_t BossPhase::GetGroupSize() { return -1; }
bool BossPhase::IsGroupMarked() { return false; }
bool BossPhase::IsEnergyDepleted() { return false; }
float BossPhase::GetEnergy() { return 0.0f; }
bool BossPhase::CanBeStunned() { return false; }
void BossPhase::OnStunned() {}
void BossPhase::OnRecovered() {}
void BossPhase::OnSequenceReset() {}

} // namespace game

RAVLEX_DEFINE_CLASS(game::BossPhase, "Assembly-CSharp.dll", "TavixGame", "BossPhase")
{
    b.Parent<ravlex::Object>();
    // Registered fields are what the collector sees, so a new field that points to a runtime
    // object must be added here as well as in the header.
    RAVLEX_FIELDS(name, fightController, gameFlow, spawner, busy);
    RAVLEX_METHODS(Init, IsBusy, GetName);
    // The operations follow the header's slot order; keep both lists in step when adding one.
    RAVLEX_VIRTUAL_METHOD(Setup);
    RAVLEX_VIRTUAL_METHOD(LoadConfig);
    RAVLEX_VIRTUAL_METHOD(Begin);
    RAVLEX_VIRTUAL_METHOD(End);
    RAVLEX_VIRTUAL_METHOD(OnEngage);
    RAVLEX_VIRTUAL_METHOD(ReleaseBusy);
    RAVLEX_VIRTUAL_METHOD(OnCue);
    RAVLEX_VIRTUAL_METHOD(OnNextAction);
    RAVLEX_VIRTUAL_METHOD(GetTableValue);
    RAVLEX_VIRTUAL_METHOD(GetGroupSize);
    RAVLEX_VIRTUAL_METHOD(IsGroupMarked);
    RAVLEX_VIRTUAL_METHOD(IsEnergyDepleted);
    RAVLEX_VIRTUAL_METHOD(GetEnergy);
    RAVLEX_VIRTUAL_METHOD(CanBeStunned);
    RAVLEX_VIRTUAL_METHOD(OnStunned);
    RAVLEX_VIRTUAL_METHOD(OnRecovered);
    RAVLEX_VIRTUAL_METHOD(OnSequenceReset);
}

RAVLEX_DEFINE_CLASS(game::BossAttackPhase, "Assembly-CSharp.dll", "TavixGame", "BossAttackPhase")
{
    b.Parent<game::BossPhase>();
    RAVLEX_FIELDS(groups, levels, groupIndex, stepCounter, groupsStarted, currentKindAndParam, currentMove,
                  lastGroupIndex, stunnable);
    // The overrides are listed as ordinary methods, since their slots come from the parent's
    // registration.
    RAVLEX_METHODS(ResumeAttack, PerformStepMove, SelectNextGroup, PickStep, PickGroupIndex, PerformMove, GetGroups,
                   SetLevelValues, AddGroup, Setup, LoadConfig, Begin, End, OnEngage, ReleaseBusy, OnCue, OnNextAction,
                   GetTableValue, GetGroupSize, IsGroupMarked, IsEnergyDepleted, GetEnergy, CanBeStunned, OnStunned,
                   OnRecovered, OnSequenceReset);
}

RAVLEX_DEFINE_CLASS(game::BossPursuitPhase, "Assembly-CSharp.dll", "TavixGame", "BossPursuitPhase")
{
    b.Parent<game::BossPhase>();
    RAVLEX_FIELDS(levels, defaultTable, extraAllowed);
    RAVLEX_METHODS(PickFollowConfig, StartStrike, GetRecoverDelay, GetExtraValue, SetExtraAllowed, Setup, LoadConfig, Begin,
                   End, OnEngage, ReleaseBusy, OnCue, OnNextAction, GetTableValue, GetGroupSize, IsGroupMarked,
                   IsEnergyDepleted, GetEnergy, CanBeStunned, OnStunned, OnRecovered, OnSequenceReset);
}

RAVLEX_DEFINE_CLASS(game::WaveLevel, "Assembly-CSharp.dll", "TavixGame", "WaveLevel")
{
    // Reserved fields are listed too, so the registration covers the whole struct: 4 + 4 + 8 + 4 +
    // 4 = 24 bytes, the size the header asserts.
    RAVLEX_FIELDS(levelId, duration, valueTable, spawnPeriod, reservedNumber);
}

RAVLEX_DEFINE_CLASS(game::WaveGroup, "Assembly-CSharp.dll", "TavixGame", "WaveGroup")
{
    RAVLEX_FIELDS(index, reservedNumber, prefab, levelId, reservedTail);
}

RAVLEX_DEFINE_CLASS(game::MinionWavePhase, "Assembly-CSharp.dll", "TavixGame", "MinionWavePhase")
{
    b.Parent<game::BossPhase>();
    RAVLEX_FIELDS(levels, groups, countdownDisplay);
    RAVLEX_METHODS(PickGroupIndex, SpawnGroup, PlaceSpawned, UpdateCountdown, AnyMinionLeft, Setup, LoadConfig, Begin,
                   End, OnEngage, ReleaseBusy, OnCue, OnNextAction, GetTableValue, GetGroupSize, IsGroupMarked,
                   IsEnergyDepleted, GetEnergy, CanBeStunned, OnStunned, OnRecovered, OnSequenceReset);
}

RAVLEX_DEFINE_CLASS(game::SetPieceLevel, "Assembly-CSharp.dll", "TavixGame", "SetPieceLevel")
{
    RAVLEX_FIELDS(levelId, duration, prefab, spawnConfig);
}

RAVLEX_DEFINE_CLASS(game::SetPiecePhase, "Assembly-CSharp.dll", "TavixGame", "SetPiecePhase")
{
    b.Parent<game::BossPhase>();
    RAVLEX_FIELDS(levels, countdownDisplay);
    RAVLEX_METHODS(UpdateCountdown, GetSpawnConfig, Setup, LoadConfig, Begin, End, OnEngage, ReleaseBusy, OnCue,
                   OnNextAction, GetTableValue, GetGroupSize, IsGroupMarked, IsEnergyDepleted, GetEnergy, CanBeStunned,
                   OnStunned, OnRecovered, OnSequenceReset);
}

RAVLEX_DEFINE_CLASS(game::BossPhaseSequencer, "Assembly-CSharp.dll", "TavixGame", "BossPhaseSequencer")
{
    b.Parent<ravlex::Object>();
    // The four phases have fields of their own, so they stay reachable while currentPhase and
    // previousPhase move among them or are null.
    RAVLEX_FIELDS(patterns, stepIndex, patternCount, currentPhase, previousPhase, attackPhase, pursuitPhase, wavePhase,
                  setPiecePhase, gameFlow, fightController, stageSelector);
    RAVLEX_METHODS(Init, StartCurrentPhase, AdvanceStep, FindPhase, SetFirstStepParams, LoadPatterns, GetPatterns,
                   GetPatternCount, GetCurrentPhase, GetPreviousPhase, GetAttackPhase, GetPursuitPhase, GetWavePhase,
                   GetSetPiecePhase, IsAttackPhaseCurrent, IsPursuitPhaseCurrent, IsWavePhaseCurrent);
}
