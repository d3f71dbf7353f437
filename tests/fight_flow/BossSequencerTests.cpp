// The boss's phase sequencer on the fight scene's objects: the phase script read by position from the configuration
// store with its start pattern (the root's or the developer's preference), the documents it refuses (and the fight
// going on without a script), the steps through the phase transition in modes 0 and 1, the phases' names and constant
// answers, the shared boss states, and the controller's state gate, energy and relays.
#include "tests/fight_flow/GameFlowSceneFixture.h"

#include "game/fight/FightClockLabel.h"
#include "game/fight/FightCountdown.h"
#include "game/fight/PeriodicSpawner.h"
#include "game/fight/SpawnValueCarrier.h"
#include "game/services/DigitDisplay.h"

#include "game/fight/BossPhases.h"
#include "game/fight/FightClockLabel.h"
#include "game/fight/BossStates.h"
#include "game/fight/StageDressingSelector.h"

#include "scripting/script/Time.h"

#include "tests/support/LogCapture.h"
#include "tests/tween/ScriptRaised.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::BossPhase;
using game::BossPhaseSequencer;
using game::PhaseTransitionState;

// Five patterns, the start at pattern 1. Element and attribute names vary on purpose: only positions count.
const char* const kFiveScript = R"(<script start="1">
  <p id="10"><s phase="set_piece"/><s phase="wave" dressing="harbour"/></p>
  <pattern id="11"><t k="pursuit" z="castle"/><t k="set_piece"/><t k="attack"/></pattern>
  <p id="12"><s phase="wave"/></p>
  <p id="13"><s phase="set_piece" d="meadow"/><s phase="pursuit"/></p>
  <p id="14"><s phase="pursuit"/><s phase="wave"/><s phase="no_such_phase"/></p>
</script>)";

// Three patterns for modes 1 and 2, the start at the last.
const char* const kVersusScript = R"(<script start="2">
  <p id="0"><s phase="attack"/></p>
  <p id="1"><s phase="pursuit"/></p>
  <p id="2"><s phase="pursuit" d="castle"/><s phase="wave"/></p>
</script>)";

std::vector<std::string> Texts(ravlex::List<ravlex::String*>* list)
{
    std::vector<std::string> texts;
    for (int32_t i = 0; i < list->Count(); ++i)
        texts.push_back(U8(list->get_Item(i)));
    return texts;
}

std::vector<int32_t> Items(ravlex::List<int32_t>* list)
{
    std::vector<int32_t> items;
    for (int32_t i = 0; list != nullptr && i < list->Count(); ++i)
        items.push_back(list->get_Item(i));
    return items;
}

class BossSequencerTest : public GameFlowSceneTest
{
protected:
    void TearDown() override
    {
        services_test::g_intPrefs.clear();
        GameFlowSceneTest::TearDown();
    }

    // The scene started with both scripts listed (their texts changed per case), the stage selector on its object,
    // the boss bar on the HUD and the boss's machine idle, as the controller's start leaves them.
    void StartScene(int32_t mode = 0)
    {
        const std::string folder = std::string(names::kConfigFolder) + "/";
        script = ListedText(folder + names::kPhaseScriptDoc, kFiveScript);
        if (mode != 0)
            versus = ListedText(folder + names::kPhaseScriptVersusDoc, kVersusScript);
        StartedScene({});
        flowManager->mode = mode;
        selector = GameFlowSceneTest::selector;  // the scene's stage
        TavixEngine::GameObject* touch = ObjectOf(hud);
        bossBar = ObjectOf(AddSliced(names::kBossBarName, touch));
        AddAnimation(bossBar, {MakeClip("Blink", 0.5f)});
        hud->bossBar = bossBar;
        boss->hudObject = touch;
        boss->stateMachine = ravlex::New<game::StateMachine<game::FightController>>();
        boss->stateMachine->Configure(boss, game::BossIdleState::Instance());
        // The attack phase's start plays the boss's clip and sets the boss's periodic spawner.
        boss->bossAnimation =
            game::AsClass<TavixEngine::Animation>(ObjectOf(boss)->GetComponent(game::TypeOf<TavixEngine::Animation>()));
        Asleep<game::PeriodicSpawner>(ObjectOf(boss));
        // It sets the HUD's clock from its level: one level of 60 s, no groups, so it launches nothing.
        ListedText(folder + names::kAttackScriptDoc,
                   "<a><units/><levels attack=\"true\"><level id=\"0\" step_pause=\"1\" group_pause=\"1\" "
                   "energy=\"100\" clock=\"60\" group_end_hits=\"false\" cue=\"false\" cue_value=\"0\">"
                   "<follows/><units/><spawn value=\"5\"/></level></levels><groups/></a>");
        game::FightCountdown* countdown = hud->countdown;
        countdown->display = AddScriptOf<game::DigitDisplay>(ScriptObject("CountdownDigits", ObjectOf(countdown)));
        countdown->warning =
            AddAnimation(WithRenderer(ScriptObject("CountdownWarning", ObjectOf(countdown))), {MakeClip("Warn", 0.5f)});
        countdown->gameFlow = flowManager;
        // The pursuit phase's start makes the extra object, gives the strike target its hit value and sets the
        // clock from its level: one level of 60 s.
        ListedText(folder + names::kPursuitScriptDoc,
                   "<p><units/><levels><level id=\"0\" r=\"1\" s=\"1\" t=\"1\" e=\"100\" c=\"60\" hit_value=\"2\" "
                   "extra_value=\"1\"><follows/><spawn value=\"5\"/></level></levels></p>");
        boss->extraPrefab = ScriptObject("Extra", nullptr, false);
        TavixEngine::GameObject* strikeTarget = Find(names::kStrikeTargetObjectName);
        AddScriptOf<game::SpawnValueCarrier>(TavixEngine::Alive(strikeTarget)
                                                 ? strikeTarget
                                                 : ScriptObject(names::kStrikeTargetObjectName, ObjectOf(boss)));
        // The set piece's start copies the marker prefab and its end plays the marker's closing clip: a marker
        // whose clock label holds its clips (no document: no piece is placed), and the tag the end looks up. The
        // wave phase's start makes the marker too, opens the barrier and spawns a group: one level of 60 s, no group,
        // so it spawns nothing; its copy may end the step before its own start when the steps are taken without a
        // frame between, so the label holds both clips already.
        RegisterTag(kFirstUserTag + 6, names::kSetPieceTag);
        ListedText(folder + names::kWaveScriptDoc,
                   "<w><units/><levels><level id=\"0\" duration=\"60\"><units/><spawn value=\"5\"/></level></levels>"
                   "<groups/></w>");
        boss->markerPrefab = ScriptObject("Marker", nullptr, false);
        roots.push_back(boss->markerPrefab);
        auto* markerLabel = AddScriptOf<game::FightClockLabel>(boss->markerPrefab);
        markerLabel->animation = AddAnimation(boss->markerPrefab, {MakeClip(names::kClockClipA, 0.5f),
                                                                   MakeClip(names::kClockClipB, 0.5f)});
        AddComponent(static_cast<::GameObject*>(ScriptObject(names::kWaveBarrierObjectName)->m_CachedPtr),
                     ClassIDs::BoxCollider);
        PhaseTransitionState::Instance()->fromPhase = nullptr;
        PhaseTransitionState::Instance()->toPhase = nullptr;
        PhaseTransitionState::Instance()->energy = 0;
    }
    ::TextAsset* ListedText(const std::string& path, const char* text)
    {
        auto* asset = Create<::TextAsset>(ClassIDs::TextAsset);
        asset->SetScriptTextDefault(text);
        ListResource(*resources, path, asset->GetInstanceID());
        return asset;
    }
    // A new sequencer on the boss, initialised against the current document texts.
    BossPhaseSequencer* Fresh()
    {
        boss->sequencer = ravlex::New<BossPhaseSequencer>();
        return boss->sequencer;
    }
    // A new sequencer with its references, not yet initialised.
    BossPhaseSequencer* Unloaded()
    {
        BossPhaseSequencer* sequencer = Fresh();
        sequencer->gameFlow = flowManager;
        sequencer->fightController = boss;
        sequencer->stageSelector = selector;
        return sequencer;
    }
    BossPhaseSequencer* Initialised()
    {
        BossPhaseSequencer* sequencer = Fresh();
        sequencer->Init(flowManager, boss, selector);
        return sequencer;
    }
    std::string NameOfPhase(BossPhase* phase) { return phase != nullptr ? U8(phase->GetName()) : "<none>"; }
    float BossBarWidth() { return AddedSliced(bossBar)->get_PanelSize().x; }
    game::sp2dSlicedSprite* AddedSliced(TavixEngine::GameObject* object)
    {
        return game::AsClass<game::sp2dSlicedSprite>(object->GetComponent(game::TypeOf<game::sp2dSlicedSprite>()));
    }

    ::TextAsset* script = nullptr;
    ::TextAsset* versus = nullptr;
    game::StageDressingSelector* selector = nullptr;
    TavixEngine::GameObject* bossBar = nullptr;
};

TEST_F(BossSequencerTest, TheScriptIsReadByPositionWithTheRootsStartPattern)
{
    StartScene();
    BossPhaseSequencer* sequencer = Initialised();
    ASSERT_EQ(sequencer->GetPatternCount(), 5);
    ASSERT_EQ(sequencer->GetPatterns()->Count(), 5);
    const std::vector<std::vector<std::string>> phases = {{"set_piece", "wave"},
                                                          {"pursuit", "set_piece", "attack"},
                                                          {"wave"},
                                                          {"set_piece", "pursuit"},
                                                          {"pursuit", "wave", "no_such_phase"}};
    const std::string none = names::kNoPhaseParam;
    const std::vector<std::vector<std::string>> params = {
        {none, "harbour"}, {"castle", none, none}, {none}, {"meadow", none}, {none, none, none}};
    for (int32_t p = 0; p < 5; ++p) {
        SCOPED_TRACE("pattern " + std::to_string(p));
        game::PhasePattern pattern = sequencer->GetPatterns()->get_Item(p);
        EXPECT_EQ(pattern.id, 10 + p);
        EXPECT_EQ(Texts(pattern.phaseNames), phases[p]);
        EXPECT_EQ(Texts(pattern.phaseParams), params[p]);
    }
    EXPECT_EQ(flowManager->GetPatternIndex(), 1);
    EXPECT_EQ(sequencer->stepIndex, 0);
    EXPECT_EQ(sequencer->GetCurrentPhase(), sequencer->GetPursuitPhase()) << "pattern 1, step 0";
    EXPECT_TRUE(sequencer->IsPursuitPhaseCurrent());
    EXPECT_FALSE(sequencer->IsAttackPhaseCurrent());
    EXPECT_EQ(sequencer->GetPreviousPhase(), nullptr);
    EXPECT_EQ(Items(flowManager->stepResults), std::vector<int32_t>(5, 0)) << "the flow's step lists sized by it";
    // A name of no phase selects the attack phase.
    EXPECT_EQ(sequencer->FindPhase(S("no_such_phase")), sequencer->GetAttackPhase());
    EXPECT_EQ(sequencer->FindPhase(S("wave")), sequencer->GetWavePhase());
    EXPECT_EQ(sequencer->FindPhase(S("set_piece")), sequencer->GetSetPiecePhase());
}

TEST_F(BossSequencerTest, TheStartPatternComesFromThePreferenceOnlyWhenItsSwitchIsOne)
{
    StartScene();
    struct StartCase {
        bool setSwitch;
        int32_t useSwitch;
        const char* preference;
        int32_t expected;
    };
    const StartCase cases[] = {
        {false, 0, "3", 1}, {true, 0, "3", 1}, {true, 1, "3", 3}, {true, 1, "0", 0}, {true, 2, "4", 1},
        {true, 1, "4", 4},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(std::string("switch ") + std::to_string(c.useSwitch) + ", preference " + c.preference);
        services_test::g_intPrefs.clear();
        if (c.setSwitch)
            services_test::g_intPrefs[names::kPrefUseStartPattern] = c.useSwitch;
        services_test::g_prefs[names::kPrefStartPattern] = c.preference;
        BossPhaseSequencer* sequencer = Initialised();
        EXPECT_EQ(flowManager->GetPatternIndex(), c.expected);
        game::PhasePattern pattern = sequencer->GetPatterns()->get_Item(c.expected);
        EXPECT_EQ(sequencer->GetCurrentPhase(), sequencer->FindPhase(pattern.phaseNames->get_Item(0)));
    }
}

TEST_F(BossSequencerTest, ADocumentThatCannotBeReadStopsLoadingAndTheFightGoesOnWithoutAScript)
{
    StartScene();
    struct BadCase {
        const char* label;
        std::string text;
        const char* raised;
        std::string logged;  // beside the document's name
    };
    const std::string five = R"(<p id="0"><s a="attack"/></p><p id="1"><s a="wave"/></p><p id="2"><s a="wave"/></p>)"
                             R"(<p id="3"><s a="attack"/></p><p id="4"><s a="pursuit"/></p>)";
    const BadCase cases[] = {
        {"a comment among the steps", R"(<r s="0"><p id="0"><s a="attack"/><!-- later --></p></r>)",
         "System.NullReferenceException", ""},
        {"a comment among the patterns", "<r s=\"0\">" + five + "<!-- more --></r>", "System.NullReferenceException", ""},
        {"an id that is no number", R"(<r s="0"><p id="first"><s a="attack"/></p></r>)", "System.FormatException", ""},
        {"a start that is no number", "<r s=\"one\">" + five + "</r>", "System.FormatException", ""},
        {"a root without attributes", "<r>" + five + "</r>", "System.IndexOutOfRangeException", ""},
        {"a text that is no XML", "pattern 1: attack, wave", "", ""},
        {"a negative start", "<r s=\"-1\">" + five + "</r>", "System.InvalidOperationException",
         std::string(names::kMsgStartPatternOutside) + "-1, 5"},
        {"a start past the last pattern", "<r s=\"5\">" + five + "</r>", "System.InvalidOperationException",
         std::string(names::kMsgStartPatternOutside) + "5, 5"},
        {"a huge start", "<r s=\"99999999999\">" + five + "</r>", "System.OverflowException", ""},
        {"four patterns in mode 0",
         R"(<r s="0"><p id="0"><s a="attack"/></p><p id="1"><s a="wave"/></p><p id="2"><s a="wave"/></p>)"
         R"(<p id="3"><s a="attack"/></p></r>)",
         "System.InvalidOperationException", std::string(names::kMsgTooFewPatterns) + "4, 5"},
        {"a pattern without steps", "<r s=\"0\">" + five + "<p id=\"5\"/></r>", "System.InvalidOperationException",
         std::string(names::kMsgEmptyPattern) + "5"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.label);
        script->SetScriptTextDefault(c.text);
        flowManager->SetPatternIndex(0);
        const std::string raised = RaisedBy([&] { Unloaded()->LoadPatterns(); });
        if (c.raised[0] != '\0')
            EXPECT_EQ(raised, c.raised);
        else
            EXPECT_NE(raised, "nothing");
        EXPECT_EQ(boss->sequencer->GetPatternCount(), 0) << "nothing of a refused script is kept";

        LogCapture log;
        BossPhaseSequencer* sequencer = Initialised();
        EXPECT_EQ(log.Count(std::string(names::kMsgPhaseScriptRefused) + names::kPhaseScriptDoc + ": "), 1)
            << log.All();
        if (!c.logged.empty())
            EXPECT_TRUE(log.Contains(c.logged)) << log.All();
        EXPECT_EQ(sequencer->GetPatternCount(), 0);
        EXPECT_EQ(sequencer->GetCurrentPhase(), nullptr);
        EXPECT_EQ(flowManager->GetPatternIndex(), 0) << "a refused start is not stored";
        // Without a script the phases start nothing and a finished step only logs.
        const int32_t stepsBefore = flowManager->GetStepsDone();
        EXPECT_EQ(RaisedBy([&] { sequencer->StartCurrentPhase(); }), "nothing");
        EXPECT_EQ(RaisedBy([&] { boss->StopTimers(); }), "nothing");
        EXPECT_EQ(log.Count(names::kMsgPhaseScriptEnded), 1);
        EXPECT_EQ(flowManager->GetStepsDone(), stepsBefore);
    }
}

TEST_F(BossSequencerTest, AHugeScriptIsLoadedAndPlayed)
{
    StartScene();
    // 100,000 patterns of two steps; pattern 1's second step carries a parameter of 1 MB.
    const int32_t count = 100000;
    const std::string big(1 << 20, 'x');
    std::string text = "<r s=\"99998\">";
    for (int32_t p = 0; p < count; ++p) {
        text += "<p id=\"" + std::to_string(p) + "\"><s a=\"" + (p % 2 == 0 ? "wave" : "pursuit") + "\"/>";
        text += p == 1 ? "<s a=\"set_piece\" d=\"" + big + "\"/></p>" : "<s a=\"attack\"/></p>";
    }
    text += "</r>";
    script->SetScriptTextDefault(text);
    BossPhaseSequencer* sequencer = Initialised();
    ASSERT_EQ(sequencer->GetPatternCount(), count);
    EXPECT_EQ(sequencer->GetPatterns()->get_Item(1).phaseParams->get_Item(1)->Length(), 1 << 20);
    EXPECT_EQ(sequencer->GetCurrentPhase(), sequencer->GetWavePhase()) << "pattern 99998 is even";
    sequencer->AdvanceStep();  // to its attack step
    boss->GetStateMachine()->Update();
    sequencer->AdvanceStep();  // the next pattern, the last
    EXPECT_EQ(flowManager->GetPatternIndex(), count - 1);
    EXPECT_EQ(sequencer->GetCurrentPhase(), sequencer->GetPursuitPhase());
    boss->GetStateMachine()->Update();
    sequencer->AdvanceStep();
    boss->GetStateMachine()->Update();
    sequencer->AdvanceStep();  // back by 4 from the last
    EXPECT_EQ(flowManager->GetPatternIndex(), count - 5);
    EXPECT_EQ(sequencer->stepIndex, 0);
    EXPECT_EQ(sequencer->GetCurrentPhase(), sequencer->GetPursuitPhase()) << "pattern 99995 is odd";
}

TEST_F(BossSequencerTest, AMissingDocumentIsRefusedByItsName)
{
    StartScene();
    flowManager->mode = 2;  // the versus document, which this case does not list
    LogCapture log;
    BossPhaseSequencer* sequencer = Initialised();
    EXPECT_EQ(log.Count(std::string(names::kMsgPhaseScriptRefused) + names::kPhaseScriptVersusDoc + ": "), 1)
        << log.All();
    EXPECT_EQ(sequencer->GetCurrentPhase(), nullptr);
    EXPECT_EQ(RaisedBy([&] { Unloaded()->LoadPatterns(); }), "System.NullReferenceException");
}

TEST_F(BossSequencerTest, StepsInMode0GoThroughTheTransitionAndTheLastOneStepsBackByFour)
{
    StartScene();
    services_test::g_intPrefs[names::kPrefUseStartPattern] = 1;
    services_test::g_prefs[names::kPrefStartPattern] = "4";
    BossPhaseSequencer* sequencer = Initialised();
    ASSERT_EQ(sequencer->GetCurrentPhase(), sequencer->GetPursuitPhase());
    boss->energy = boss->maxEnergy = 37;
    PhaseTransitionState* transition = PhaseTransitionState::Instance();

    sequencer->AdvanceStep();  // pattern 4: pursuit -> wave
    EXPECT_EQ(flowManager->GetStepsDone(), 1) << "the flow counted the step";
    EXPECT_EQ(sequencer->stepIndex, 1);
    EXPECT_EQ(transition->fromPhase, sequencer->GetPursuitPhase());
    EXPECT_EQ(transition->toPhase, sequencer->GetWavePhase());
    EXPECT_FLOAT_EQ(transition->energy, 100.0f) << "the wave's energy";
    EXPECT_EQ(boss->GetCurrentState(), transition);
    EXPECT_TRUE(boss->IsTransitionLocked());
    EXPECT_EQ(sequencer->GetPreviousPhase(), sequencer->GetPursuitPhase());
    EXPECT_EQ(sequencer->GetCurrentPhase(), sequencer->GetWavePhase());
    EXPECT_TRUE(boss->IsWavePhaseCurrent());
    EXPECT_FALSE(boss->IsNotWavePhaseCurrent());

    // Locked: every change is refused with one line.
    {
        LogCapture log;
        boss->ChangeState(game::BossIdleState::Instance());
        boss->ChangeState(game::BossStunnedState::Instance());
        EXPECT_EQ(log.Count(names::kMsgStateChangeRefused), 2);
        EXPECT_EQ(boss->GetCurrentState(), transition);
    }
    // A busy phase holds the transition.
    sequencer->GetPursuitPhase()->busy = true;
    boss->GetStateMachine()->Update();
    boss->GetStateMachine()->Update();
    EXPECT_TRUE(boss->IsTransitionLocked());
    EXPECT_FLOAT_EQ(boss->GetEnergy(), 37.0f);
    sequencer->GetPursuitPhase()->busy = false;
    boss->GetStateMachine()->Update();
    EXPECT_FALSE(boss->IsTransitionLocked());
    EXPECT_FLOAT_EQ(boss->GetEnergy(), 100.0f);
    EXPECT_FLOAT_EQ(boss->maxEnergy, 100.0f);
    EXPECT_FLOAT_EQ(BossBarWidth(), game::kBarFullWidth) << "the boss bar full";
    EXPECT_TRUE(RendererOf(bossBar)->get_enabled());

    sequencer->AdvanceStep();  // wave -> a name of no phase: the attack phase
    EXPECT_EQ(sequencer->stepIndex, 2);
    EXPECT_EQ(sequencer->GetCurrentPhase(), sequencer->GetAttackPhase());
    EXPECT_EQ(sequencer->GetPreviousPhase(), sequencer->GetWavePhase());

    sequencer->AdvanceStep();  // the last step of the last pattern: back by 4, step 0
    EXPECT_EQ(flowManager->GetPatternIndex(), 0);
    EXPECT_EQ(sequencer->stepIndex, 0);
    EXPECT_EQ(sequencer->GetCurrentPhase(), sequencer->GetSetPiecePhase());
    EXPECT_EQ(transition->fromPhase, sequencer->GetAttackPhase());
    EXPECT_EQ(transition->toPhase, sequencer->GetSetPiecePhase());
    EXPECT_EQ(flowManager->GetStepsDone(), 3);

    sequencer->AdvanceStep();  // pattern 0: set piece -> wave
    EXPECT_EQ(flowManager->GetPatternIndex(), 0);
    EXPECT_EQ(sequencer->stepIndex, 1);
    EXPECT_EQ(sequencer->GetCurrentPhase(), sequencer->GetWavePhase());
}

TEST_F(BossSequencerTest, InMode1TheLastStepOfPattern2LeavesNoPhaseAndReleasesTheLockWithTheEnergyKept)
{
    StartScene(1);
    BossPhaseSequencer* sequencer = Initialised();
    ASSERT_EQ(sequencer->GetPatternCount(), 3);
    EXPECT_EQ(flowManager->GetPatternIndex(), 2);
    PhaseTransitionState* transition = PhaseTransitionState::Instance();
    sequencer->AdvanceStep();  // pursuit -> wave, energy 100
    boss->GetStateMachine()->Update();
    boss->energy = 12;
    transition->energy = 42;

    sequencer->AdvanceStep();  // the script's last step
    EXPECT_EQ(sequencer->GetCurrentPhase(), nullptr);
    EXPECT_EQ(sequencer->GetPreviousPhase(), sequencer->GetWavePhase());
    EXPECT_EQ(transition->fromPhase, sequencer->GetWavePhase());
    EXPECT_EQ(transition->toPhase, nullptr);
    EXPECT_FLOAT_EQ(transition->energy, 42.0f) << "no next phase leaves the energy";
    EXPECT_TRUE(boss->IsTransitionLocked());
    EXPECT_EQ(flowManager->GetPatternIndex(), 2);
    boss->GetStateMachine()->Update();
    EXPECT_FALSE(boss->IsTransitionLocked());
    EXPECT_EQ(boss->GetCurrentState(), transition) << "the transition stays entered";
    EXPECT_EQ(boss->GetGroupSize(), -1) << "no phase: no group";
    EXPECT_FLOAT_EQ(boss->GetTableValue(0, 0, S("speed")), -1.0f);
    EXPECT_FALSE(boss->IsGroupMarked());

    const int32_t steps = flowManager->GetStepsDone();
    LogCapture log;
    sequencer->AdvanceStep();
    EXPECT_EQ(log.Count(names::kMsgPhaseScriptEnded), 1);
    EXPECT_EQ(flowManager->GetStepsDone(), steps);
    EXPECT_EQ(transition->toPhase, nullptr);
}

TEST_F(BossSequencerTest, FirstStepParametersReplaceOnlyParameterZeroOfTheFirstPatterns)
{
    StartScene();
    BossPhaseSequencer* sequencer = Initialised();
    auto* values = ravlex::New<ravlex::List<ravlex::String*>>();
    values->Add(S("dock"));
    values->Add(S("tower"));
    sequencer->SetFirstStepParams(values);
    const std::string none = names::kNoPhaseParam;
    const std::vector<std::vector<std::string>> expected = {
        {"dock", "harbour"}, {"tower", none, none}, {none}, {"meadow", none}, {none, none, none}};
    for (int32_t p = 0; p < 5; ++p)
        EXPECT_EQ(Texts(sequencer->GetPatterns()->get_Item(p).phaseParams), expected[p]) << "pattern " << p;
    // More values than patterns: the patterns there are take theirs, the rest go nowhere.
    for (const char* more : {"a", "b", "c", "d"})
        values->Add(S(more));
    EXPECT_EQ(RaisedBy([&] { sequencer->SetFirstStepParams(values); }), "nothing");
    EXPECT_EQ(U8(sequencer->GetPatterns()->get_Item(2).phaseParams->get_Item(0)), "a");
    EXPECT_EQ(U8(sequencer->GetPatterns()->get_Item(4).phaseParams->get_Item(0)), "c");
    EXPECT_EQ(U8(sequencer->GetPatterns()->get_Item(4).phaseParams->get_Item(1)), none);
}

TEST_F(BossSequencerTest, ThePhasesKnowTheirObjectsNamesAndConstantAnswers)
{
    StartScene();
    BossPhaseSequencer* sequencer = Initialised();
    BossPhase* phases[] = {sequencer->GetAttackPhase(), sequencer->GetPursuitPhase(), sequencer->GetWavePhase(),
                           sequencer->GetSetPiecePhase()};
    const char* phaseNames[] = {names::kPhaseNameAttack, names::kPhaseNamePursuit, names::kPhaseNameWave,
                                names::kPhaseNameSetPiece};
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(phaseNames[i]);
        EXPECT_EQ(U8(phases[i]->GetName()), phaseNames[i]);
        EXPECT_EQ(phases[i]->fightController, boss);
        EXPECT_EQ(phases[i]->gameFlow, flowManager);
        EXPECT_FALSE(phases[i]->IsBusy());
        phases[i]->busy = true;
        EXPECT_TRUE(phases[i]->IsBusy());
        phases[i]->busy = false;
    }
    // Pursuit, wave and set piece: group size, marked, depleted, stunnable.
    struct Answers {
        BossPhase* phase;
        int32_t groupSize;
    };
    for (const Answers& a : {Answers{phases[1], 0}, Answers{phases[2], -1}, Answers{phases[3], -1}}) {
        SCOPED_TRACE(U8(a.phase->GetName()));
        EXPECT_EQ(a.phase->GetGroupSize(), a.groupSize);
        EXPECT_FALSE(a.phase->IsGroupMarked());
        boss->energy = 0;
        EXPECT_FALSE(a.phase->IsEnergyDepleted());
        EXPECT_FALSE(a.phase->CanBeStunned());
    }
    EXPECT_FLOAT_EQ(phases[2]->GetEnergy(), 100.0f);
    EXPECT_FLOAT_EQ(phases[3]->GetEnergy(), 100.0f);
    EXPECT_FLOAT_EQ(phases[3]->GetTableValue(2, 1, S("speed")), -1.0f);
    // The attack phase: depleted at energy 0 or below, stunnable by its flag.
    for (float energy : {0.0f, -3.0f, 0.5f, 80.0f}) {
        boss->energy = energy;
        EXPECT_EQ(phases[0]->IsEnergyDepleted(), energy <= 0) << energy;
    }
    sequencer->GetAttackPhase()->stunnable = true;
    EXPECT_TRUE(phases[0]->CanBeStunned());
    sequencer->GetAttackPhase()->stunnable = false;
    EXPECT_FALSE(phases[0]->CanBeStunned());
    // A phase whose kind never names it keeps the default name, which finds no phase.
    auto* unnamed = ravlex::New<BossPhase>();
    EXPECT_EQ(U8(unnamed->GetName()), names::kPhaseNameDefault);
    EXPECT_EQ(sequencer->FindPhase(unnamed->GetName()), sequencer->GetAttackPhase());
}

TEST_F(BossSequencerTest, TheThrowWaitCountsDownOutsideThePauseAndFinishesOnce)
{
    StartScene();
    game::BossThrowWaitState* wait = game::BossThrowWaitState::Instance();
    wait->Enter(boss);
    EXPECT_FLOAT_EQ(wait->remaining, 3.5f) << "the controller's default";
    boss->throwWaitTime = 0.25f;
    boss->ChangeState(wait);
    EXPECT_FLOAT_EQ(wait->remaining, 0.25f);
    RunFrame();
    const float delta = TavixEngine::Time::get_deltaTime();
    ASSERT_GT(delta, 0.0f);
    boss->paused = true;
    for (int32_t i = 0; i < 5; ++i)
        boss->GetStateMachine()->Update();
    EXPECT_FLOAT_EQ(wait->remaining, 0.25f) << "paused: no time passes";
    boss->paused = false;
    // Frames until the time drops below 0: the first whole count of deltas beyond 0.25 s.
    int32_t frames = 0;
    float expected = 0.25f;
    while (expected >= 0) {
        expected -= delta;
        ++frames;
    }
    for (int32_t i = 0; i < frames - 1; ++i)
        boss->GetStateMachine()->Update();
    EXPECT_FLOAT_EQ(wait->remaining, expected + delta) << "one frame before the finish";
    boss->GetStateMachine()->Update();
    EXPECT_FLOAT_EQ(wait->remaining, 9999.9f) << "finished: set far away";
    boss->GetStateMachine()->Update();
    EXPECT_FLOAT_EQ(wait->remaining, 9999.9f - delta);
    EXPECT_EQ(boss->GetCurrentState(), wait) << "stays entered";
}

TEST_F(BossSequencerTest, TheIdleStateAfterAnyOtherStateKeepsTheBossIdle)
{
    StartScene();
    Initialised();
    boss->ChangeState(game::BossStunnedState::Instance());
    boss->ChangeState(game::BossIdleState::Instance());
    EXPECT_EQ(boss->GetStateMachine()->previousState, game::BossStunnedState::Instance());
    EXPECT_EQ(RaisedBy([&] { boss->GetStateMachine()->Update(); }), "nothing");
    EXPECT_EQ(boss->GetCurrentState(), game::BossIdleState::Instance());
}

TEST_F(BossSequencerTest, TheControllerAdvancesWhenDepletedStopsItsTimersAndKeepsItsSettings)
{
    StartScene();
    BossPhaseSequencer* sequencer = Initialised();  // pattern 1: pursuit, set piece, attack
    EXPECT_EQ(boss->GetGroupSize(), 0) << "the pursuit's";
    EXPECT_FALSE(boss->AdvanceIfDepleted());
    EXPECT_EQ(sequencer->stepIndex, 0);
    boss->energyDepleted = true;
    EXPECT_TRUE(boss->AdvanceIfDepleted());
    EXPECT_FALSE(boss->IsEnergyDepleted());
    EXPECT_EQ(sequencer->stepIndex, 1) << "advanced once";
    EXPECT_FALSE(boss->AdvanceIfDepleted());
    EXPECT_EQ(sequencer->stepIndex, 1);
    EXPECT_FLOAT_EQ(boss->GetTableValue(1, 0, S("speed")), -1.0f) << "the set piece's";
    boss->GetStateMachine()->Update();  // the transition ends

    // The four named calls are cancelled, another one is kept; the script moves on.
    for (const char* method : {names::kWindUpMethodName, names::kTimerStunEnd, names::kTimerStunEndSoon, "Unfreeze"})
        boss->Invoke(S(method), 30.0f);
    boss->StopTimers();
    for (const char* method : {names::kWindUpMethodName, names::kTimerStunEnd, names::kTimerStunEndSoon})
        EXPECT_FALSE(boss->IsInvoking(S(method))) << method;
    EXPECT_TRUE(boss->IsInvoking(S("Unfreeze")));
    EXPECT_EQ(sequencer->stepIndex, 2);
    EXPECT_TRUE(boss->IsAttackPhaseCurrent());

    boss->SetProfileValues(-7, 1.5f, 2.25f);
    EXPECT_EQ(boss->GetClockOffset(), -7);
    EXPECT_FLOAT_EQ(boss->GetStrikeFactor(), 1.5f);
    EXPECT_FLOAT_EQ(boss->GetDefenceFactor(), 2.25f);
    boss->remarkTimer = 3;
    boss->EnableRemarks();
    EXPECT_TRUE(boss->remarksEnabled);
    EXPECT_FLOAT_EQ(boss->remarkTimer, 10.0f);
    boss->remarkTimer = 4;
    boss->DisableRemarks();
    EXPECT_FALSE(boss->remarksEnabled);
    EXPECT_FLOAT_EQ(boss->remarkTimer, 10.0f);
    boss->groupColour = {0, 0, 0, 0};
    boss->ResetGroupColour();
    const TavixEngine::Color colour = boss->GetGroupColour();
    EXPECT_FLOAT_EQ(colour.r, 0.28f);
    EXPECT_FLOAT_EQ(colour.g, 0.37f);
    EXPECT_FLOAT_EQ(colour.b, 0.98f);
    EXPECT_FLOAT_EQ(colour.a, 1.0f);
    boss->SetGroupCounter(6);
    boss->NextUnitSerial();
    boss->NextUnitSerial();
    EXPECT_EQ(boss->GetGroupCounter(), 6);
    EXPECT_EQ(boss->GetUnitSerial(), 2);
}

TEST_F(BossSequencerTest, ResettingTheStagesHidesTheirObjectsAndStopsThePuffs)
{
    StartScene();
    boss->BuildDamageStages();
    std::vector<TavixEngine::GameObject*> objects;
    for (int32_t i = 0; i < 4; ++i) {
        ravlex::List<ravlex::String*>* stageNames = boss->damageStages->get_Item(i)->objectNames;
        for (int32_t n = 0; n < stageNames->Count(); ++n)
            objects.push_back(WithRenderer(Root(U8(stageNames->get_Item(n)).c_str())));
    }
    for (TavixEngine::GameObject* object : objects)
        RendererOf(object)->set_enabled(false);  // hidden in the scene until a stage shows them
    ASSERT_EQ(objects.size(), 18u);
    // Stage 2's objects shown, stages 1 and 2 reached, the puffs at stage 2's period.
    boss->damageStages->get_Item(0)->reached = true;
    boss->damageStages->get_Item(1)->reached = true;
    game::FightController::ShowNamedRenderers(boss->damageStages->get_Item(1)->objectNames);
    for (size_t i = 0; i < objects.size(); ++i)
        EXPECT_EQ(RendererOf(objects[i])->get_enabled(), i >= 4 && i < 8) << i;
    boss->RestartPuffs(0.4f);
    EXPECT_TRUE(boss->IsInvoking(S(names::kEmitPuffMethodName)));

    boss->ResetDamageStages();
    for (size_t i = 0; i < objects.size(); ++i)
        EXPECT_FALSE(RendererOf(objects[i])->get_enabled()) << i;
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_FALSE(boss->damageStages->get_Item(i)->reached) << i;
    EXPECT_FALSE(boss->IsInvoking(S(names::kEmitPuffMethodName)));

    // Every named object must be there.
    auto* missing = ravlex::New<ravlex::List<ravlex::String*>>();
    missing->Add(S("NoSuchDamageObject"));
    EXPECT_EQ(RaisedBy([&] { game::FightController::HideNamedRenderers(missing); }), "System.NullReferenceException");
}

TEST_F(BossSequencerTest, TheIdleClipPlaysFasterUnlessTheBossIsStunned)
{
    StartScene();
    boss->bossAnimation =
        AddAnimation(ObjectOf(boss), {MakeClip(names::kAnimIdle, 1.2f), MakeClip(names::kAnimStunned, 1.0f)});
    ravlex::String* idle = S(names::kAnimIdle);
    boss->ChangeState(game::BossStunnedState::Instance());
    boss->PlayIdleAnimation();
    EXPECT_FALSE(boss->bossAnimation->IsPlaying(idle)) << "stunned: no idle clip";
    EXPECT_FLOAT_EQ(boss->bossAnimation->get_Item(idle)->get_speed(), 1.0f);

    boss->ChangeState(game::BossIdleState::Instance());
    boss->PlayIdleAnimation();
    EXPECT_TRUE(boss->bossAnimation->IsPlaying(idle));
    EXPECT_FALSE(boss->bossAnimation->IsPlaying(S(names::kAnimStunned)));
    EXPECT_FLOAT_EQ(boss->bossAnimation->get_Item(idle)->get_speed(), 1.2f);
}

} // namespace
