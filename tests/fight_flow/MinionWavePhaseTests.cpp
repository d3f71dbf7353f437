// The minion wave phase on the fight scene's objects: the groups picked by pattern and draw, the speed's bonus, the
// templates' minions placed at their places with the screen class's offset and the drops' and traps' settings, the
// countdown waiting for the last minion, the barrier, the layout and the spawner at the step's start and end, and
// what a bad document or template leaves.
#include "tests/fight_flow/BossUnitFixture.h"

#include "game/fight/FightClockLabel.h"
#include "game/fight/WaveStates.h"
#include "game/names/FightNames.h"

#include "scripting/script/Animation.h"
#include "scripting/script/Collision.h"
#include "scripting/script/Random.h"

#include <cmath>
#include <string>

namespace {

// Level 0 (pattern 0): 0.5 s, the drop's speed raised to 40, spawner period 6; level 1: 2 s, period 0. Groups by
// pattern: -1, 3, 1, 3, -1; the first two name the template "Squad", the rest "Line".
const char kWaveDocument[] = R"(<wave_script>
  <units>
    <WalkerOne damage="1" speed="30" count="1" return_damage="2" return_speed="60" vertical_speed="5" bob_period="1" bob_amplitude="4" delay="0.5" duration="2" drop_delay="0.8"/>
    <WalkerTwo damage="1.5" speed="32" count="1" return_damage="2" return_speed="60" vertical_speed="5" bob_period="1" bob_amplitude="4" delay="0.5" duration="2" drop_delay="0.8"/>
    <DropFall damage="2" speed="25" count="1" return_damage="2" return_speed="60" vertical_speed="5" bob_period="1" bob_amplitude="4" delay="0.5" duration="2" drop_delay="0.8"/>
    <Trap damage="3" speed="0" count="1" return_damage="2" return_speed="60" vertical_speed="5" bob_period="1" bob_amplitude="4" delay="0.5" duration="2" drop_delay="0.8"/>
  </units>
  <levels>
    <level id="0" duration="0.5"><units><DropFall speed="40"/></units><spawn value="6"/></level>
    <level id="1" duration="2"><units/><spawn value="0"/></level>
  </levels>
  <groups>
    <group level="-1" template="Squad"/><group level="3" template="Squad"/><group level="1" template="Line"/>
    <group level="3" template="Line"/><group level="-1" template="Line"/>
  </groups>
</wave_script>)";

// Template children: (pool, x, y); the sub-group's children one level down.
constexpr TavixEngine::Vector3 kWalkerAt{400, 80, 0};
constexpr TavixEngine::Vector3 kDropAt{180, 300, 0};
constexpr TavixEngine::Vector3 kSubWalkerAt{410, 100, 0};
constexpr TavixEngine::Vector3 kTrapAt{300, 60, 0};

class MinionWavePhaseTest : public BossUnitTest
{
protected:
    game::MinionWavePhase* Phase(const char* document = kWaveDocument, bool templates = true)
    {
        StartFight();
        ListText(std::string(names::kConfigFolder) + "/" + names::kWaveScriptDoc, document);
        std::vector<TavixEngine::GameObject*> prefabs = {
            UnitPrefab("Foot", 0, ravlex::ClassOf<game::WalkingAttack>()), DropPrefab("DropFall", 7),
            TrapPrefab("Trap"), UnitPrefab("SubFoot", 1, ravlex::ClassOf<game::WalkingAttack>())};
        // As the fight's units are tagged.
        for (TavixEngine::GameObject* prefab : prefabs)
            TransformOf(prefab)->set_tag(S(names::kUnitTag));
        Pools(prefabs);
        if (templates)
            StoreTemplates();
        boss->stateMachine = ravlex::New<game::StateMachine<game::FightController>>();
        boss->stateMachine->Configure(boss, game::BossIdleState::Instance());
        // The marker: its clock's text on a child, its two clips; active, as the scene's prefab is, so its copies
        // start.
        boss->markerPrefab = ScriptObject("Marker");
        roots.push_back(boss->markerPrefab);
        AddScriptOf<game::FightClockLabel>(boss->markerPrefab);
        AddAnimation(boss->markerPrefab, {MakeClip(names::kClockClipA, 0.5f), MakeClip(names::kClockClipB, 0.5f)});
        game::sp2dTextMesh* text = NewText(NewFont(), "", {}, names::kClockTextName);
        TransformOf(ObjectOf(text))->SetParent(TransformOf(boss->markerPrefab), true);
        barrier = Root(names::kWaveBarrierObjectName);
        AddComponent(Native(barrier), ClassIDs::BoxCollider);
        flowManager->SetPatternIndex(0);
        game::MinionWavePhase* wave = boss->sequencer->GetWavePhase();
        wave->fightController = boss;
        wave->gameFlow = flowManager;
        wave->spawner = Asleep<game::PeriodicSpawner>(ObjectOf(boss));
        wave->LoadConfig();
        wave->Setup();
        // The wave current, as when the sequencer begins it: the units read its table.
        boss->sequencer->currentPhase = wave;
        RunFrame();
        return wave;
    }
    TavixEngine::GameObject* DropPrefab(const char* name, int32_t kind)
    {
        TavixEngine::GameObject* prefab = UnitPrefab(name, kind, ravlex::ClassOf<game::DropAttack>());
        DropParts(prefab);
        return prefab;
    }
    TavixEngine::GameObject* TrapPrefab(const char* name)
    {
        TavixEngine::GameObject* prefab = UnitPrefab(name, 10, ravlex::ClassOf<game::GroundTrap>());
        AnimatedChild(names::kMainSpriteChildName, prefab, {names::kTrapAppearClip});
        AnimatedChild(names::kTrapOverlayChildName, prefab, {names::kTrapAppearSuffix});
        return prefab;
    }
    TavixEngine::GameObject* TemplateChild(const char* pool, TavixEngine::GameObject* parent, TavixEngine::Vector3 at)
    {
        TavixEngine::GameObject* child = ScriptObject(pool, parent);
        TransformOf(child)->SetLocalPosition(at);
        return child;
    }
    // "Squad": a walker, a drop with its settings (fixed landing height 90, delay 1.5), a child naming no pool, and
    // a sub-group of a walker and a trap (appear timer 1.25). "Line": one walker.
    void StoreTemplates()
    {
        TavixEngine::GameObject* squad = ScriptObject("Squad", nullptr, false);
        roots.push_back(squad);
        TemplateChild("Foot", squad, kWalkerAt);
        TavixEngine::GameObject* drop = TemplateChild("DropFall", squad, kDropAt);
        auto* settings = AddScriptOf<game::DropAttack>(drop);
        settings->set_enabled(false);
        settings->tracksPlayer = false;
        settings->fixedTargetY = 90;
        settings->dropDelay = 1.5f;
        TemplateChild("Nowhere", squad, {1, 2, 0});
        TavixEngine::GameObject* sub = TemplateChild("Front", squad, {0, 0, 0});
        TemplateChild("SubFoot", sub, kSubWalkerAt);
        TavixEngine::GameObject* trap = TemplateChild("Trap", sub, kTrapAt);
        auto* trapSettings = AddScriptOf<game::GroundTrap>(trap);
        trapSettings->set_enabled(false);
        trapSettings->appearTimer = 1.25f;
        TemplateChild("Lost", sub, {3, 4, 0});
        Store(std::string(names::kWavePrefabPath) + "Squad", squad);
        TavixEngine::GameObject* line = ScriptObject("Line", nullptr, false);
        roots.push_back(line);
        TemplateChild("Foot", line, kWalkerAt);
        Store(std::string(names::kWavePrefabPath) + "Line", line);
    }
    // The first unit out that is a copy of the pool's prefab.
    static TavixEngine::GameObject* Out(const char* pool)
    {
        const std::string copy = std::string(pool) + "(Clone)";
        ravlex::Array* units = TavixEngine::GameObject::FindGameObjectsWithTag(S(names::kUnitTag));
        for (int32_t i = 0; units != nullptr && i < units->Length(); ++i) {
            auto* unit = static_cast<TavixEngine::GameObject*>(
                static_cast<ravlex::ArrayOf<TavixEngine::GameObject*>*>(units)->Elements()[i]);
            if (U8(unit->get_name()).rfind(copy, 0) == 0)
                return unit;
        }
        return nullptr;
    }
    static int32_t UnitsOut()
    {
        ravlex::Array* units = TavixEngine::GameObject::FindGameObjectsWithTag(S(names::kUnitTag));
        return units == nullptr ? 0 : units->Length();
    }
    bool BarrierOn()
    {
        return game::AsClass<TavixEngine::BoxCollider>(barrier->GetComponent(game::TypeOf<TavixEngine::BoxCollider>()))
            ->get_enabled();
    }
    std::string ClockShown()
    {
        auto* label = game::AsClass<game::FightClockLabel>(
            boss->markerObject->GetComponent(game::TypeOf<game::FightClockLabel>()));
        return U8(label->text->CurrentText());
    }
    void DespawnAll()
    {
        for (const char* pool : {"Foot", "DropFall", "Trap", "SubFoot"}) {
            while (true) {
                TavixEngine::GameObject* out = Out(pool);
                if (out == nullptr)
                    break;
                ObjectPool::Despawn(out);
            }
        }
    }

    // A frame of 1/8 s; the fixture's boss sleeps, so its current state's frame is run here.
    void Frame()
    {
        RunFrame(kFrame);
        if (boss->GetCurrentState() == game::WaveCountdownState::Instance())
            game::WaveCountdownState::Instance()->Execute(boss);
    }
    // A seed whose first draw is below one half.
    static int32_t SeedDrawingLow()
    {
        for (int32_t seed = 1;; ++seed) {
            TavixEngine::Random::set_seed(seed);
            if (TavixEngine::Random::get_value() < 0.5f)
                return seed;
        }
    }

    TavixEngine::GameObject* barrier = nullptr;
};

TEST_F(MinionWavePhaseTest, ThePickIsThePatternsCandidateNearestTheDrawAndNoCandidateGivesMinusOne)
{
    game::MinionWavePhase* wave = Phase();
    struct PickCase {
        int32_t pattern;
        std::vector<int32_t> candidates;  // positions of the groups of the pattern or of every pattern
    };
    const PickCase cases[] = {{3, {0, 1, 3, 4}}, {1, {0, 2, 4}}, {7, {0, 4}}};
    for (const PickCase& c : cases) {
        for (int32_t seed = 1; seed <= 30; ++seed) {
            SCOPED_TRACE(std::to_string(c.pattern) + " " + std::to_string(seed));
            flowManager->SetPatternIndex(c.pattern);
            TavixEngine::Random::set_seed(seed);
            const float draw = TavixEngine::Random::get_value();
            const auto nearest = static_cast<size_t>(
                std::floor(draw * static_cast<float>(c.candidates.size() - 1) + 0.5f));
            TavixEngine::Random::set_seed(seed);
            EXPECT_EQ(wave->PickGroupIndex(), c.candidates[nearest]);
        }
    }
    // Without the groups of every pattern, pattern 2 has none.
    auto* only = ravlex::New<ravlex::List<game::WaveGroup>>();
    only->Add(wave->groups->get_Item(1));
    only->Add(wave->groups->get_Item(2));
    wave->groups = only;
    flowManager->SetPatternIndex(2);
    EXPECT_EQ(wave->PickGroupIndex(), -1);
    flowManager->SetPatternIndex(1);
    EXPECT_EQ(wave->PickGroupIndex(), 1) << "the position of the group, not its index";
}

TEST_F(MinionWavePhaseTest, TheSpeedLiesBetweenTheTablesValueAndTenMoreAndOtherStatsAreTheTables)
{
    game::MinionWavePhase* wave = Phase();
    struct LevelCase {
        int32_t pattern;
        float speed;
    };
    // Pattern 0's override; pattern 1 the default; pattern 5 past the list takes the last level.
    const LevelCase cases[] = {{0, 40}, {1, 25}, {5, 25}};
    for (const LevelCase& c : cases) {
        flowManager->SetPatternIndex(c.pattern);
        for (int32_t seed = 1; seed <= 20; ++seed) {
            SCOPED_TRACE(std::to_string(c.pattern) + " " + std::to_string(seed));
            TavixEngine::Random::set_seed(seed);
            const float bonus = TavixEngine::Random::get_value() * 10.0f;
            TavixEngine::Random::set_seed(seed);
            const float speed = wave->GetTableValue(7, 0, S(names::kStatSpeed));
            EXPECT_FLOAT_EQ(speed, c.speed + bonus);
            EXPECT_GE(speed, c.speed);
            EXPECT_LT(speed, c.speed + 10);
            EXPECT_FLOAT_EQ(wave->GetTableValue(7, 0, S(names::kStatDamage)), 2.0f);
        }
    }
    EXPECT_EQ(U8(wave->GetName()), names::kPhaseNameWave);
    EXPECT_EQ(wave->GetGroupSize(), -1);
    EXPECT_FALSE(wave->IsGroupMarked());
    EXPECT_FALSE(wave->IsEnergyDepleted());
    EXPECT_FLOAT_EQ(wave->GetEnergy(), 100.0f);
    EXPECT_FALSE(wave->CanBeStunned());
}

TEST_F(MinionWavePhaseTest, BeginPlacesTheTemplatesMinionsWithTheScreenClassesOffsetAndTheSettings)
{
    struct ScreenCase {
        int32_t screenClass;
        TavixEngine::Vector3 offset;
        int32_t dropOffsets;  // times the offset is added to a drop and a trap
        float landing;
    };
    // The flow's offsets: (55, 0) on class 3, (0, 32) on class 4, none on the others.
    const ScreenCase cases[] = {{1, {0, 0, 0}, 1, 90}, {3, {55, 0, 0}, 2, 90}, {4, {0, 32, 0}, 1, 122}};
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(c.screenClass);
        game::MinionWavePhase* wave = Phase();
        game::GameServices::Instance()->SetScreenClass(c.screenClass);
        ASSERT_EQ(flowManager->GetScreenOffset().x, c.offset.x);
        ASSERT_EQ(flowManager->GetScreenOffset().y, c.offset.y);
        // A draw over pattern 0's candidates (groups 0 and 4) nearest the first: "Squad".
        TavixEngine::Random::set_seed(SeedDrawingLow());
        LogCapture log;
        wave->Begin();
        EXPECT_EQ(boss->GetCurrentState(), game::WaveCountdownState::Instance());
        // The countdown's first frame comes before the marker's copy has started.
        EXPECT_EQ(RaisedBy([&] { wave->UpdateCountdown(0.5f); }), "nothing");
        EXPECT_FLOAT_EQ(game::WaveCountdownState::Instance()->remaining, 0.5f);
        EXPECT_EQ(game::WaveCountdownState::Instance()->phase, wave);
        ASSERT_NE(wave->countdownDisplay, nullptr);
        EXPECT_FALSE(BarrierOn());
        EXPECT_FLOAT_EQ(wave->spawner->period, 6.0f);
        EXPECT_TRUE(wave->spawner->get_enabled());
        EXPECT_EQ(UnitsOut(), 4);
        auto expectAt = [&](const char* pool, TavixEngine::Vector3 at, int32_t times) {
            SCOPED_TRACE(pool);
            TavixEngine::GameObject* out = Out(pool);
            ASSERT_TRUE(TavixEngine::Alive(out));
            const TavixEngine::Vector3 p = TransformOf(out)->GetPosition();
            EXPECT_FLOAT_EQ(p.x, at.x + times * c.offset.x);
            EXPECT_FLOAT_EQ(p.y, at.y + times * c.offset.y);
            BossUnit* unit = Unit(out);
            EXPECT_EQ(unit->tier, 0);
            EXPECT_FALSE(unit->IsIdle()) << "launched";
        };
        expectAt("Foot", kWalkerAt, 1);
        expectAt("SubFoot", kSubWalkerAt, 1);
        expectAt("DropFall", kDropAt, c.dropOffsets);
        expectAt("Trap", kTrapAt, c.dropOffsets);
        auto* drop = On<game::DropAttack>(Unit(Out("DropFall")));
        EXPECT_FALSE(drop->tracksPlayer);
        EXPECT_FLOAT_EQ(drop->fixedTargetY, c.landing);
        EXPECT_FLOAT_EQ(drop->dropDelay, 1.5f);
        EXPECT_FLOAT_EQ(drop->targetY, c.landing) << "the unit's start took the copied settings";
        EXPECT_FLOAT_EQ(On<game::GroundTrap>(Unit(Out("Trap")))->appearTimer, 1.25f);
        // The two children naming no pool, once each.
        EXPECT_EQ(log.Count(std::string(names::kMsgWaveNoPool) + "Nowhere"), 1) << log.All();
        EXPECT_EQ(log.Count(std::string(names::kMsgWaveNoPool) + "Lost"), 1) << log.All();
        EXPECT_EQ(log.Count(names::kMsgWaveNoPool), 2) << log.All();
        // The boss takes no damage in the wave.
        const float energy = boss->energy;
        boss->TakeDamage(5);
        EXPECT_EQ(boss->energy, energy);
        wave->End();
        EXPECT_TRUE(BarrierOn());
        EXPECT_FALSE(wave->spawner->get_enabled());
        auto* markerClips = game::AsClass<TavixEngine::Animation>(boss->markerObject->get_animation());
        EXPECT_TRUE(markerClips->IsPlaying(S(names::kClockClipB)));
        // The copies out are not the scene's: back to their pools before the next case's scene.
        DespawnAll();
        TearDownScene();
    }
}

TEST_F(MinionWavePhaseTest, TheCountdownSpawnsAgainWhileTimeRemainsAndWaitsForTheLastMinionAfterIt)
{
    game::MinionWavePhase* wave = Phase();
    flowManager->SetPatternIndex(1);  // 2 s; groups 0, 2 and 4: the draw picks one
    wave->Begin();
    game::WaveCountdownState* countdown = game::WaveCountdownState::Instance();
    const int32_t first = UnitsOut();
    ASSERT_GT(first, 0);
    LogCapture log;
    // Frames of 1/8 s: the clock shows the whole seconds left; minions out, so nothing is spawned.
    float left = 2.0f;
    for (int32_t frame = 1; frame <= 4; ++frame) {
        SCOPED_TRACE(frame);
        Frame();
        left -= static_cast<float>(kFrame);
        EXPECT_FLOAT_EQ(countdown->remaining, left);
        EXPECT_EQ(ClockShown(), left >= 1 ? "00:01" : "00:00");
    }
    // The field cleared with time left: the next frame spawns a group again.
    DespawnAll();
    ASSERT_EQ(UnitsOut(), 0);
    Frame();
    EXPECT_GT(UnitsOut(), 0);
    EXPECT_EQ(boss->GetCurrentState(), countdown);
    // Past the time, still minions out: the step waits.
    for (int32_t frame = 0; frame < 16; ++frame)
        Frame();
    EXPECT_LT(countdown->remaining, 0);
    EXPECT_EQ(ClockShown(), names::kClockNoTime);
    EXPECT_EQ(boss->GetCurrentState(), countdown);
    EXPECT_EQ(log.Count(names::kMsgPhaseScriptEnded), 0);
    // The last one gone: the step ends (no script here: its end is said) on the next frame.
    boss->sequencer->currentPhase = nullptr;
    DespawnAll();
    Frame();
    EXPECT_EQ(log.Count(names::kMsgPhaseScriptEnded), 1) << log.All();
    EXPECT_EQ(UnitsOut(), 0) << "nothing is spawned after the time";
}

TEST_F(MinionWavePhaseTest, ARefusedDocumentSaysWhyAndTheStepSpawnsNothingAndEndsOnItsFirstFrame)
{
    LogCapture log;
    // The groups' child is missing.
    game::MinionWavePhase* wave = Phase("<wave_script><units/><levels/></wave_script>");
    EXPECT_EQ(log.Count(names::kMsgWaveScriptRefused), 1) << log.All();
    EXPECT_EQ(wave->levels->Count(), 0);
    EXPECT_EQ(wave->groups->Count(), 0);
    EXPECT_FLOAT_EQ(wave->GetTableValue(7, 0, S(names::kStatSpeed)), -1.0f);
    wave->Begin();
    EXPECT_EQ(UnitsOut(), 0);
    EXPECT_EQ(log.Count(names::kMsgWaveNoGroup), 1) << log.All();
    boss->sequencer->currentPhase = nullptr;  // no script: the step's end is said
    Frame();
    EXPECT_EQ(log.Count(names::kMsgPhaseScriptEnded), 1) << log.All();
    EXPECT_EQ(log.Count(names::kMsgWaveNoGroup), 1) << "said once a step";
}

TEST_F(MinionWavePhaseTest, TemplatesThatAreNoGameObjectsAndHugeGroupListsSpawnNothingOrTheirPick)
{
    // The templates are text assets: the groups keep no prefab.
    std::string many = "<wave_script><units/><levels><level id='0' duration='1'><units/><spawn value='0'/></level>"
                       "</levels><groups>";
    for (int32_t i = 0; i < 10000; ++i)
        many += "<group level='" + std::to_string(i % 5 == 0 ? 0 : 1) + "' template='" + (i == 0 ? "Line" : "Squad") +
                "'/>";
    many += "</groups></wave_script>";
    LogCapture log;
    game::MinionWavePhase* wave = Phase(many.c_str(), false);
    ListText(std::string(names::kWavePrefabPath) + "Squad", "<not a template/>");
    wave->LoadConfig();
    ASSERT_EQ(wave->groups->Count(), 10000);
    for (int32_t i = 0; i < 10000; i += 997)
        EXPECT_EQ(wave->groups->get_Item(i).prefab, nullptr) << i;
    // Pattern 0's 2,000 candidates; the draw's pick has no template: nothing is spawned, said once over frames.
    TavixEngine::Random::set_seed(5);
    const float draw = TavixEngine::Random::get_value();
    const int32_t nearest = static_cast<int32_t>(std::floor(draw * 1999.0f + 0.5f));
    TavixEngine::Random::set_seed(5);
    EXPECT_EQ(wave->PickGroupIndex(), nearest * 5);
    wave->Begin();
    for (int32_t frame = 0; frame < 4; ++frame)
        Frame();
    EXPECT_EQ(UnitsOut(), 0);
    EXPECT_EQ(log.Count(names::kMsgWaveNoTemplate), 1) << log.All();
    EXPECT_EQ(log.Count(names::kMsgWaveScriptRefused), 0) << log.All();
}

TEST_F(MinionWavePhaseTest, AnEmptyTemplateSpawnsNothingAndTheStepEndsWhenItsTimeIsOut)
{
    const std::string document = std::string(kWaveDocument).replace(
        std::string(kWaveDocument).find("template=\"Squad\""), std::string("template=\"Squad\"").size(),
        "template=\"Empty\"");
    game::MinionWavePhase* wave = Phase(document.c_str());
    TavixEngine::GameObject* empty = ScriptObject("Empty", nullptr, false);
    roots.push_back(empty);
    Store(std::string(names::kWavePrefabPath) + "Empty", empty);
    wave->LoadConfig();
    ASSERT_EQ(wave->groups->get_Item(0).prefab, empty);
    // Pattern 0's candidates are groups 0 (Empty) and 4 (Line): a low draw every frame picks the empty one.
    LogCapture log;
    TavixEngine::Random::set_seed(SeedDrawingLow());
    wave->Begin();
    EXPECT_EQ(UnitsOut(), 0);
    // 0.5 s in frames of 1/8 s: the fourth frame finds the time out; each frame before spawns nothing again.
    for (int32_t frame = 1; frame <= 3; ++frame) {
        TavixEngine::Random::set_seed(SeedDrawingLow());
        Frame();
        EXPECT_EQ(UnitsOut(), 0) << frame;
        EXPECT_EQ(boss->GetCurrentState(), game::WaveCountdownState::Instance()) << frame;
    }
    boss->sequencer->currentPhase = nullptr;  // no script: the step's end is said
    Frame();
    EXPECT_EQ(log.Count(names::kMsgPhaseScriptEnded), 1) << log.All();
    EXPECT_EQ(log.Count("MinionWavePhase"), 0) << "an empty template names nothing wrong";
}

} // namespace
