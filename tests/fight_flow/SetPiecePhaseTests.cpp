// The set-piece phase on the fight scene's objects: its levels by pattern index (the last serving patterns past the
// list), its constant answers, the piece placed at the step's start under the marker's countdown, the countdown
// ending the step on the frame its time drops below zero (shown as no time once), the piece's tagged objects taken
// back at the end while the rest stays, and the documents and pieces it refuses.
#include "tests/fight_flow/BossUnitFixture.h"

#include "game/fight/BossStates.h"
#include "game/fight/FightClockLabel.h"
#include "game/fight/PickupItem.h"
#include "game/fight/SetPieceStates.h"
#include "game/sprites/sp2dTextMesh.h"

#include "scripting/script/Animation.h"
#include "scripting/script/Time.h"

#include <algorithm>
#include <map>

namespace set_piece_phase_tests {

// Pattern 0: a piece of two crates and a stone for 1 s; pattern 1: a piece of no crate, for 0.3 s; no level for
// pattern 2. The weights are positions: the threshold chooser's running sums differ per level.
const char kSetPieceDocument[] = R"(<set_piece_script>
  <level id="7" duration="1"><piece name="TwoCrates"/><w a="0" b="3" c="0" d="0" e="0" f="0" g="0"/></level>
  <level id="8" duration="0.3"><piece name="Empty"/><w a="1" b="0" c="2" d="0" e="0" f="0" g="1"/></level>
</set_piece_script>)";

// The first level of duration 0.
const char kZeroDocument[] = R"(<set_piece_script>
  <level id="7" duration="0"><piece name="TwoCrates"/><w a="0" b="3" c="0" d="0" e="0" f="0" g="0"/></level>
</set_piece_script>)";

// Five patterns (mode 0 needs them), each a set piece after a set piece, so a step's end begins the next one.
const char kPhaseDocument[] = R"(<script start="0">
  <p id="0"><s phase="set_piece"/><s phase="set_piece"/></p>
  <p id="1"><s phase="set_piece"/><s phase="set_piece"/></p>
  <p id="2"><s phase="set_piece"/><s phase="set_piece"/></p>
  <p id="3"><s phase="set_piece"/><s phase="set_piece"/></p>
  <p id="4"><s phase="set_piece"/><s phase="set_piece"/></p>
</script>)";

constexpr int32_t kSetPieceTagNumber = kFirstUserTag + 6;

class SetPiecePhaseTest : public BossUnitTest
{
protected:
    void SetUp() override
    {
        BossUnitTest::SetUp();
        RegisterTag(kSetPieceTagNumber, names::kSetPieceTag);
    }

    // The scene with the documents listed, the two pieces under the set-piece folder, the marker prefab with its
    // clock label, the boss's machine idle and the phase loaded as the sequencer's start does.
    game::SetPiecePhase* Phase(const char* document = kSetPieceDocument)
    {
        const std::string folder = std::string(names::kConfigFolder) + "/";
        Listed(folder + names::kSetPieceScriptDoc, document);
        Listed(folder + names::kPhaseScriptDoc, kPhaseDocument);
        StartFight();
        TavixEngine::GameObject* bossObject = ObjectOf(boss);
        boss->stateMachine = ravlex::New<game::StateMachine<game::FightController>>();
        boss->stateMachine->Configure(boss, game::BossIdleState::Instance());
        boss->hudObject = ObjectOf(hud);
        hud->bossBar = ObjectOf(AddSliced(names::kBossBarName, ObjectOf(hud)));
        AddAnimation(hud->bossBar, {MakeClip("Blink", 0.5f)});
        boss->bossAnimation =
            game::AsClass<TavixEngine::Animation>(bossObject->GetComponent(game::TypeOf<TavixEngine::Animation>()));
        MarkerPrefab();
        twoCrates = PiecePrefab("TwoCrates", {{"CrateA", 300, 80}, {"CrateB", 330, 110}});
        empty = PiecePrefab("Empty", {});
        flowManager->SetPatternIndex(0);
        game::BossPhaseSequencer* sequencer = boss->sequencer;
        sequencer->gameFlow = flowManager;
        sequencer->fightController = boss;
        sequencer->stageSelector = selector;
        game::SetPiecePhase* phase = sequencer->GetSetPiecePhase();
        phase->fightController = boss;
        phase->gameFlow = flowManager;
        phase->spawner = Asleep<game::PeriodicSpawner>(bossObject);
        phase->LoadConfig();
        phase->Setup();
        game::PhaseTransitionState::Instance()->fromPhase = nullptr;
        game::PhaseTransitionState::Instance()->toPhase = nullptr;
        RunFrame();
        return phase;
    }
    // A text at the path; listed once, its text changed by later cases (a path keeps its first listing).
    void Listed(const std::string& path, const char* text)
    {
        if (auto found = listed.find(path); found != listed.end()) {
            found->second->SetScriptTextDefault(text);
            return;
        }
        auto* asset = Create<::TextAsset>(ClassIDs::TextAsset);
        asset->SetScriptTextDefault(text);
        ListResource(*resources, path, asset->GetInstanceID());
        listed[path] = asset;
    }
    // The marker: its clock label over a child text mesh, and the label's two clips.
    void MarkerPrefab()
    {
        boss->markerPrefab = ScriptObject("Marker", nullptr, false);
        roots.push_back(boss->markerPrefab);
        AddScriptOf<game::FightClockLabel>(boss->markerPrefab);
        AddAnimation(boss->markerPrefab, {MakeClip(names::kClockClipA, 0.5f), MakeClip(names::kClockClipB, 0.5f)});
        game::sp2dTextMesh* text = NewText(NewFont(), "", {}, names::kClockTextName);
        TransformOf(ObjectOf(text))->SetParent(TransformOf(boss->markerPrefab), false);
    }
    struct Crate {
        const char* name;
        float x, y;
    };
    // A hidden piece under the set-piece folder: its crates tagged as the set piece's, each a breakable pickup, and
    // an untagged stone.
    TavixEngine::GameObject* PiecePrefab(const char* name, const std::vector<Crate>& crates)
    {
        TavixEngine::GameObject* root = ScriptObject(name, nullptr, false);
        roots.push_back(root);
        TransformOf(root)->SetPosition({12, -4, 0});
        for (const Crate& crate : crates) {
            TavixEngine::GameObject* object = ScriptObject(crate.name, root);
            TransformOf(object)->SetLocalPosition({crate.x, crate.y, 0});
            static_cast<::GameObject*>(object->m_CachedPtr)->SetTag(kSetPieceTagNumber);
            AddScriptOf<game::PickupItem>(object)->kind = 9;
        }
        ScriptObject("Stone", root);
        Store(std::string(names::kSetPiecePrefabPath) + name, root);
        return root;
    }
    // A loaded piece (and the scene's marker prefab) is an active object outside the scene; the fixture's are hidden
    // scene objects, woken only while the start copies them, so each copy is active as a loaded prefab's is and the
    // hidden piece's own crates are not among the scene's tagged objects.
    // A frame, then the boss's machine as the controller's update runs it (the scene's controller sleeps).
    void Frame()
    {
        RunFrame(kFrame);
        boss->stateMachine->Update();
    }
    void WithPrefabsAwake(const std::function<void()>& step)
    {
        for (TavixEngine::GameObject* prefab : {twoCrates, empty, boss->markerPrefab})
            prefab->SetActive(true);
        step();
        for (TavixEngine::GameObject* prefab : {twoCrates, empty, boss->markerPrefab})
            prefab->SetActive(false);
    }
    void BeginWithPiecesAwake(game::SetPiecePhase* phase)
    {
        WithPrefabsAwake([phase] { phase->Begin(); });
    }
    game::FightClockLabel* Label() { return game::AsClass<game::FightClockLabel>(
            boss->markerObject->GetComponent(game::TypeOf<game::FightClockLabel>())); }
    static std::string TextOf(game::FightClockLabel* label) { return U8(label->text->CurrentText()); }
    std::pair<float, float> XY(TavixEngine::GameObject* object)
    {
        const TavixEngine::Vector3 at = TransformOf(object)->GetPosition();
        return {at.x, at.y};
    }
    static int32_t Tagged()
    {
        return TavixEngine::GameObject::FindGameObjectsWithTag(S(names::kSetPieceTag))->Length();
    }

    TavixEngine::GameObject* twoCrates = nullptr;
    TavixEngine::GameObject* empty = nullptr;
    std::map<std::string, ::TextAsset*> listed;
};

TEST_F(SetPiecePhaseTest, TheLevelOfThePatternGivesItsChooserAndTheLastServesPatternsPastTheList)
{
    game::SetPiecePhase* phase = Phase();
    ASSERT_EQ(phase->levels->Count(), 2);
    EXPECT_EQ(phase->levels->get_Item(0).levelId, 7);
    EXPECT_EQ(phase->levels->get_Item(0).prefab, twoCrates);
    EXPECT_EQ(phase->levels->get_Item(1).prefab, empty);
    struct LevelCase {
        int32_t pattern;
        std::vector<float> sums;
    };
    const LevelCase cases[] = {
        {0, {0, 3, 3, 3, 3, 3, 3, 3}}, {1, {1, 1, 3, 3, 3, 3, 4, 4}}, {2, {1, 1, 3, 3, 3, 3, 4, 4}}};
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        flowManager->SetPatternIndex(c.pattern);
        game::WeightedChooser* chooser = phase->GetSpawnConfig();
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->useBag, 0);
        EXPECT_EQ(std::vector<float>(chooser->weights->begin(), chooser->weights->end()), c.sums);
        // Constant answers, whatever the level.
        for (const char* stat : {"speed", "damage", ""})
            EXPECT_FLOAT_EQ(phase->GetTableValue(c.pattern, 3 - c.pattern, S(stat)), -1.0f);
        EXPECT_EQ(phase->GetGroupSize(), -1);
        EXPECT_FALSE(phase->IsGroupMarked());
        EXPECT_FALSE(phase->IsEnergyDepleted());
        EXPECT_FLOAT_EQ(phase->GetEnergy(), 100.0f);
        EXPECT_FALSE(phase->CanBeStunned());
    }
    EXPECT_EQ(U8(phase->GetName()), names::kPhaseNameSetPiece);
    EXPECT_EQ(boss->sequencer->FindPhase(S(names::kPhaseNameSetPiece)), phase);
    // The relays that do nothing here leave the countdown alone.
    BeginWithPiecesAwake(phase);
    const float remaining = game::SetPieceCountdownState::Instance()->remaining;
    phase->OnEngage();
    phase->OnCue();
    phase->OnNextAction();
    phase->OnStunned();
    phase->OnRecovered();
    phase->OnSequenceReset();
    phase->ReleaseBusy();
    EXPECT_FALSE(phase->IsBusy());
    EXPECT_EQ(boss->GetCurrentState(), game::SetPieceCountdownState::Instance());
    EXPECT_FLOAT_EQ(game::SetPieceCountdownState::Instance()->remaining, remaining);
}

// Each frame takes the frame time off the level's duration and shows it on the marker; the frame the time drops
// below zero shows no time and ends the step; the piece's crates go back, its stone stays, the marker plays its
// closing clip, and the next step (another set piece) begins with a marker of its own.
TEST_F(SetPiecePhaseTest, TheCountdownEndsTheStepOnTheFrameItDropsBelowZeroAndTheTaggedCratesGoBack)
{
    struct DurationCase {
        int32_t pattern;
        const char* document;
        float duration;
        int32_t crates;
    };
    const DurationCase cases[] = {
        {0, kSetPieceDocument, 1.0f, 2},
        {1, kSetPieceDocument, 0.3f, 0},
        {0, kZeroDocument, 0.0f, 2},  // a level of duration 0: the first frame after the start ends the step
    };
    for (const DurationCase& c : cases) {
        SCOPED_TRACE(c.duration);
        game::SetPiecePhase* phase = Phase(c.document);
        game::BossPhaseSequencer* sequencer = boss->sequencer;
        sequencer->LoadPatterns();
        flowManager->SetPatternIndex(c.pattern);
        sequencer->stepIndex = 0;
        sequencer->currentPhase = phase;
        const int32_t taggedBefore = Tagged();
        BeginWithPiecesAwake(phase);
        TavixEngine::GameObject* marker = boss->markerObject;
        ASSERT_TRUE(TavixEngine::Alive(marker));
        game::FightClockLabel* label = Label();
        EXPECT_EQ(phase->countdownDisplay, label);
        EXPECT_EQ(boss->GetCurrentState(), game::SetPieceCountdownState::Instance());
        EXPECT_FLOAT_EQ(game::SetPieceCountdownState::Instance()->remaining, c.duration);
        // A plain copy of the piece at the prefab's place, its crates where the prefab has them.
        EXPECT_EQ(Tagged() - taggedBefore, c.crates);
        const std::string pieceName = std::string(c.pattern == 0 ? "TwoCrates" : "Empty") + "(Clone)";
        TavixEngine::GameObject* piece = Find(pieceName.c_str());
        ASSERT_TRUE(TavixEngine::Alive(piece));
        EXPECT_EQ(XY(piece), (std::pair<float, float>{12, -4}));
        std::vector<TavixEngine::GameObject*> crates;
        for (const char* name : {"CrateA", "CrateB"})
            if (TavixEngine::Transform* crate = TransformOf(piece)->Find(S(name)); TavixEngine::Alive(crate))
                crates.push_back(game::AsClass<TavixEngine::GameObject>(crate->GetGameObject()));
        ASSERT_EQ(static_cast<int32_t>(crates.size()), c.crates);
        if (c.crates > 0) {
            EXPECT_EQ(XY(crates[0]), (std::pair<float, float>{312, 76}));
            EXPECT_EQ(XY(crates[1]), (std::pair<float, float>{342, 106}));
        }
        TavixEngine::Transform* stoneTransform = TransformOf(piece)->Find(S("Stone"));
        ASSERT_TRUE(TavixEngine::Alive(stoneTransform));
        auto* stone = game::AsClass<TavixEngine::GameObject>(stoneTransform->GetGameObject());

        // The frames until the time drops below zero, in single precision as the state takes it off.
        float left = c.duration;
        std::vector<std::string> shown;
        int32_t endFrame = 0;
        for (int32_t frame = 1; frame <= 40 && endFrame == 0; ++frame) {
            Frame();
            left -= static_cast<float>(kFrame);
            shown.push_back(TextOf(label));
            if (left < 0)
                endFrame = frame;
            else {
                EXPECT_EQ(shown.back(), U8(game::FightClockLabel::ClockText(left))) << frame;
                EXPECT_EQ(boss->GetCurrentState(), game::SetPieceCountdownState::Instance()) << frame;
                EXPECT_EQ(sequencer->stepIndex, 0) << frame;
            }
        }
        ASSERT_GT(endFrame, 0);
        EXPECT_EQ(endFrame, static_cast<int32_t>(std::floor(c.duration / kFrame)) + 1);
        EXPECT_EQ(shown.back(), names::kClockNoTime);
        EXPECT_EQ(std::count(shown.begin(), shown.end(), std::string(names::kClockNoTime)), 1);
        // The end: the next step, the closing clip on the marker, the crates gone and the stone left.
        EXPECT_EQ(sequencer->stepIndex, 1);
        EXPECT_EQ(boss->GetCurrentState(), game::PhaseTransitionState::Instance());
        auto* markerClips =
            game::AsClass<TavixEngine::Animation>(marker->GetComponent(game::TypeOf<TavixEngine::Animation>()));
        EXPECT_TRUE(markerClips->IsPlaying(S(names::kClockClipB)));
        WithPrefabsAwake([this] { Frame(); });
        for (TavixEngine::GameObject* crate : crates)
            EXPECT_FALSE(TavixEngine::Alive(crate));
        EXPECT_TRUE(TavixEngine::Alive(stone));
        // The transition begins the second set piece: a new marker and its own countdown; the first label shows no
        // more times.
        EXPECT_EQ(boss->GetCurrentState(), game::SetPieceCountdownState::Instance());
        EXPECT_NE(boss->markerObject, marker);
        EXPECT_FLOAT_EQ(game::SetPieceCountdownState::Instance()->remaining, c.duration);
        Frame();
        EXPECT_EQ(TextOf(label), names::kClockNoTime);
        TearDownScene();
    }
}

TEST_F(SetPiecePhaseTest, ARefusedDocumentLeavesNoLevelsSaysWhyOnceAndTheStepEndsOnItsFirstFrame)
{
    const struct {
        const char* what;
        const char* document;
    } cases[] = {
        {"a level without its duration", "<s><level id='0'><piece name='TwoCrates'/><w a='1' b='1' c='1' d='1' e='1' "
                                         "f='1' g='1'/></level></s>"},
        {"a chooser of three attributes", "<s><level id='0' duration='2'><piece name='TwoCrates'/><w a='1' b='1' "
                                          "c='1'/></level></s>"},
        {"no document element", "<!-- nothing -->"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        game::SetPiecePhase* phase = Phase(c.document);
        EXPECT_EQ(log.Count(names::kMsgSetPieceScriptRefused), 1) << log.All();
        EXPECT_EQ(phase->levels->Count(), 0);
        EXPECT_EQ(phase->GetSpawnConfig(), nullptr);
        boss->sequencer->currentPhase = nullptr;  // no script: the step's end is said once
        BeginWithPiecesAwake(phase);
        EXPECT_EQ(log.Count(names::kMsgSetPieceNoPiece), 1) << log.All();
        EXPECT_FLOAT_EQ(game::SetPieceCountdownState::Instance()->remaining, 0.0f);
        Frame();
        EXPECT_EQ(log.Count(names::kMsgPhaseScriptEnded), 1) << log.All();
        EXPECT_EQ(TextOf(Label()), names::kClockNoTime);
        TearDownScene();
    }
}

TEST_F(SetPiecePhaseTest, ALevelWhosePieceIsNoGameObjectPlacesNothingAndSaysSoWhileTheCountdownRuns)
{
    // One piece names a text at the folder, one nothing at all; a level list shorter than the patterns as well.
    const char document[] = R"(<s>
  <level id="0" duration="0.5"><piece name="NotAPiece"/><w a="1" b="0" c="0" d="0" e="0" f="0" g="0"/></level>
  <level id="1" duration="0.25"><piece name="Missing"/><w a="0" b="0" c="0" d="0" e="0" f="0" g="5"/></level>
</s>)";
    Listed(std::string(names::kSetPiecePrefabPath) + "NotAPiece", "text");
    LogCapture log;
    game::SetPiecePhase* phase = Phase(document);
    EXPECT_EQ(log.Count(names::kMsgSetPieceScriptRefused), 0) << log.All();
    ASSERT_EQ(phase->levels->Count(), 2);
    EXPECT_EQ(phase->levels->get_Item(0).prefab, nullptr);
    EXPECT_EQ(phase->levels->get_Item(1).prefab, nullptr);
    boss->sequencer->currentPhase = nullptr;
    const struct {
        int32_t pattern;
        float duration;
    } cases[] = {{0, 0.5f}, {4, 0.25f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        flowManager->SetPatternIndex(c.pattern);
        const int32_t lines = log.Count(names::kMsgSetPieceNoPiece);
        const int32_t objects = static_cast<int32_t>(
            static_cast<ravlex::ArrayOf<ravlex::Object*>*>(
                TavixEngine::Object::FindObjectsOfType(game::TypeOf<TavixEngine::Transform>()))->Length());
        BeginWithPiecesAwake(phase);
        EXPECT_EQ(log.Count(names::kMsgSetPieceNoPiece) - lines, 1) << log.All();
        EXPECT_TRUE(log.Contains(std::string(names::kMsgSetPieceNoPiece) + std::to_string(c.pattern))) << log.All();
        // Only the marker (and its text) is new.
        EXPECT_EQ(static_cast<int32_t>(
                      static_cast<ravlex::ArrayOf<ravlex::Object*>*>(
                          TavixEngine::Object::FindObjectsOfType(game::TypeOf<TavixEngine::Transform>()))->Length()) -
                      objects,
                  2);
        EXPECT_FLOAT_EQ(game::SetPieceCountdownState::Instance()->remaining, c.duration);
        Frame();
        EXPECT_EQ(TextOf(Label()), U8(game::FightClockLabel::ClockText(c.duration - static_cast<float>(kFrame))));
    }
}

} // namespace set_piece_phase_tests
