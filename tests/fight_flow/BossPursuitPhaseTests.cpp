// The pursuit phase on the fight scene's objects: its levels by pattern index (the last serving patterns past the
// list), the start with the extra object and the strike target's hit value, the follow picked by the draw, the
// extra object again at most once until the controller allows it, never stunned, and the strike's two parts
// alternating with the large second part on screen class 3; the second body's run to its target in the level's
// extra time, releasing the boss at its end, clearing the stun and stopping the third sound loop.
#include "tests/fight_flow/BossUnitFixture.h"

#include "game/fight/BossSoundCues.h"
#include "game/fight/BossStates.h"
#include "game/fight/PeriodicSpawner.h"
#include "game/fight/PursuitStates.h"
#include "game/fight/SpawnValueCarrier.h"
#include "game/tween/TweenEngine.h"

#include "scripting/script/Animation.h"
#include "scripting/script/Random.h"

#include <cmath>

namespace {

// Pattern 0: three follows (Timed, Near, Timed of durations 1, 2, 3); pattern 1: one follow. No level for pattern 2.
const char kPursuitDocument[] = R"(<pursuit_script>
  <units><Throw damage="5"/></units>
  <levels>
    <level id="0" recover="1.5" strike="8" second="5.25" energy="80" clock="60" hit_value="4" extra_value="10">
      <follows><Timed a="1" b="Steady" c="20" d="false"/><Near a="2" b="Smooth" c="9" d="true"/><Timed a="3" b="Steady" c="30" d="false"/></follows>
      <spawn value="16"/>
    </level>
    <level id="1" recover="0.5" strike="11" second="2" energy="120" clock="45" extra_value="-2" hit_value="7">
      <follows><Near a="4.5" b="Steady" c="12" d="false"/></follows>
      <spawn value="3"/>
    </level>
  </levels>
</pursuit_script>)";

class BossPursuitPhaseTest : public BossUnitTest
{
protected:
    game::BossPursuitPhase* Phase(const char* document = kPursuitDocument)
    {
        ListText(std::string(names::kConfigFolder) + "/" + names::kPursuitScriptDoc, document);
        Store(std::string(names::SoundPathPrefix) + names::kSoundStrike,
              Wrap<TavixEngine::AudioClip>(NewClip(names::kSoundStrike, 441)));
        StartFight();
        bossObject = ObjectOf(boss);
        boss->stateMachine = ravlex::New<game::StateMachine<game::FightController>>();
        boss->stateMachine->Configure(boss, game::BossIdleState::Instance());
        boss->bossAnimation = AddAnimation(
            Root("BossClips"), {MakeClip(names::kAnimIdle, 1.0f), MakeClip(names::kAnimPhaseStart, 0.5f),
                                MakeClip(names::kAnimPhaseEnd, 0.5f), MakeClip(names::kAnimEngage, 0.5f),
                                MakeClip(names::kAnimStrike, kStrikeLength), MakeClip(names::kAnimStrikeEnd, 0.25f),
                                MakeClip(names::kAnimStrikeBlend, 0.25f), MakeClip(names::kAnimSecondRun, 1.0f),
                                MakeClip(names::kAnimStunned, 1.0f), MakeClip(names::kAnimPursuitEnd, 0.5f)});
        boss->secondAnimation = AddAnimation(Root("SecondClips"), {MakeClip(names::kAnimStrikeSecond, 0.5f),
                                                                   MakeClip(names::kAnimStrikeSecondLarge, 0.5f)});
        boss->follower = AddScriptOf<game::VerticalFollower>(bossObject);
        boss->follower->set_enabled(false);
        boss->extraPrefab = ScriptObject("Extra", nullptr, false);
        roots.push_back(boss->extraPrefab);
        // The strike target the scene has, or one of its own.
        TavixEngine::GameObject* target = Find(names::kStrikeTargetObjectName);
        carrier = AddScriptOf<game::SpawnValueCarrier>(TavixEngine::Alive(target) ? target
                                                                                  : Root(names::kStrikeTargetObjectName));
        // The countdown's warning, which the clock's restart hides.
        hud->countdown->warning = AddAnimation(WithRenderer(Root("CountdownWarning")), {MakeClip("Warning", 0.5f)});
        hud->countdown->display = AddScriptOf<game::DigitDisplay>(Root("CountdownDigits"));
        hud->countdown->gameFlow = flowManager;
        flowManager->SetPatternIndex(0);
        game::BossPursuitPhase* phase = boss->sequencer->GetPursuitPhase();
        phase->fightController = boss;
        phase->gameFlow = flowManager;
        phase->spawner = Asleep<game::PeriodicSpawner>(bossObject);
        phase->extraAllowed = true;
        phase->LoadConfig();
        phase->Setup();
        boss->sequencer->currentPhase = phase;
        RunFrame();
        return phase;
    }
    // The copies of the extra prefab made so far.
    int32_t ExtraCopies()
    {
        int32_t count = 0;
        for (TavixEngine::GameObject* made : extrasSeen)
            count += TavixEngine::Alive(made) ? 1 : 0;
        return count;
    }
    void NoteExtra()
    {
        if (TavixEngine::Alive(boss->extraObject) &&
            std::find(extrasSeen.begin(), extrasSeen.end(), boss->extraObject) == extrasSeen.end())
            extrasSeen.push_back(boss->extraObject);
    }
    // A seed whose first draw is below 0.5 (the cue makes the extra object) or not.
    static int32_t SeedDrawing(bool below)
    {
        for (int32_t seed = 1;; ++seed) {
            TavixEngine::Random::set_seed(seed);
            if ((TavixEngine::Random::get_value() < 0.5f) == below)
                return seed;
        }
    }

    static constexpr float kStrikeLength = 0.5f;
    TavixEngine::GameObject* bossObject = nullptr;
    game::SpawnValueCarrier* carrier = nullptr;
    std::vector<TavixEngine::GameObject*> extrasSeen;
};

TEST_F(BossPursuitPhaseTest, TheLevelOfThePatternGivesItsValuesAndTheLastServesPatternsPastTheList)
{
    game::BossPursuitPhase* phase = Phase();
    struct LevelCase {
        int32_t pattern;
        float energy, recover, extra;
    };
    const LevelCase cases[] = {{0, 80, 1.5f, 10}, {1, 120, 0.5f, -2}, {2, 120, 0.5f, -2}};
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        flowManager->SetPatternIndex(c.pattern);
        EXPECT_FLOAT_EQ(phase->GetEnergy(), c.energy);
        EXPECT_FLOAT_EQ(phase->GetRecoverDelay(), c.recover);
        EXPECT_FLOAT_EQ(phase->GetExtraValue(), c.extra);
        EXPECT_FLOAT_EQ(phase->GetTableValue(9, 0, S("damage")), 5.0f);
    }
    EXPECT_EQ(U8(phase->GetName()), names::kPhaseNamePursuit);
    EXPECT_FALSE(phase->CanBeStunned());
    EXPECT_FALSE(phase->IsEnergyDepleted());
    EXPECT_EQ(phase->GetGroupSize(), 0);
    EXPECT_FALSE(phase->IsGroupMarked());
}

TEST_F(BossPursuitPhaseTest, TheFollowIsTheNearestPositionToTheDrawTimesTheLastPositionAndOneFollowIsAlwaysPicked)
{
    game::BossPursuitPhase* phase = Phase();
    for (int32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        flowManager->SetPatternIndex(0);
        TavixEngine::Random::set_seed(seed);
        const float draw = TavixEngine::Random::get_value();
        // Three follows: positions 0, 1, 2 of durations 1, 2, 3.
        const int32_t expected = static_cast<int32_t>(std::floor(draw * 2.0f + 0.5f));
        TavixEngine::Random::set_seed(seed);
        EXPECT_FLOAT_EQ(phase->PickFollowConfig().duration, static_cast<float>(expected + 1));
        flowManager->SetPatternIndex(1);
        EXPECT_FLOAT_EQ(phase->PickFollowConfig().duration, 4.5f);
    }
}

TEST_F(BossPursuitPhaseTest, BeginMakesTheExtraObjectAndACueMakesItOnceMoreOnlyAfterTheControllerAllowsIt)
{
    game::BossPursuitPhase* phase = Phase();
    flowManager->SetPatternIndex(1);
    phase->Begin();
    NoteExtra();
    EXPECT_EQ(ExtraCopies(), 1);
    EXPECT_FALSE(phase->extraAllowed);
    EXPECT_FLOAT_EQ(carrier->GetFloatValue(), 7.0f) << "pattern 1's hit value";
    EXPECT_FLOAT_EQ(phase->spawner->period, 3.0f);
    // Cues with a low draw make nothing while not allowed.
    for (int32_t k = 0; k < 3; ++k) {
        TavixEngine::Random::set_seed(SeedDrawing(true));
        phase->OnCue();
        NoteExtra();
    }
    EXPECT_EQ(ExtraCopies(), 1);
    EXPECT_EQ(boss->GetCurrentState(), game::PursuitFollowState::Instance());
    EXPECT_FLOAT_EQ(game::PursuitFollowState::Instance()->config.duration, 4.5f);
    // The controller removes it on contact and allows it again: a high draw still makes none, a low one makes one.
    boss->RemoveExtraOnContact();
    EXPECT_TRUE(phase->extraAllowed);
    RunFrame();
    EXPECT_EQ(ExtraCopies(), 0);
    TavixEngine::Random::set_seed(SeedDrawing(false));
    phase->OnCue();
    NoteExtra();
    EXPECT_EQ(ExtraCopies(), 0);
    EXPECT_TRUE(phase->extraAllowed);
    TavixEngine::Random::set_seed(SeedDrawing(true));
    phase->OnRecovered();  // the recovery is a cue
    NoteExtra();
    EXPECT_EQ(ExtraCopies(), 1);
    EXPECT_FALSE(phase->extraAllowed);
    TavixEngine::Random::set_seed(SeedDrawing(true));
    phase->OnCue();
    NoteExtra();
    EXPECT_EQ(ExtraCopies(), 1);
    phase->End();
    // The pursuit ends on its own end clip (not the attack phase's), which a freeze leaves alone.
    EXPECT_TRUE(boss->IsBossAnimationPlaying(S(names::kAnimPursuitEnd)));
    EXPECT_FALSE(boss->IsBossAnimationPlaying(S(names::kAnimPhaseEnd)));
    boss->Freeze(4.0f);
    EXPECT_FALSE(boss->frozen);
    EXPECT_TRUE(boss->IsBossAnimationPlaying(S(names::kAnimPursuitEnd)));
    RunFrame();
    EXPECT_EQ(ExtraCopies(), 0);
    EXPECT_EQ(boss->extraObject, nullptr);
}

TEST_F(BossPursuitPhaseTest, TheStrikeFollowsTheFollowAndItsPartsAlternateWithTheLargeSecondPartOnScreenClassThree)
{
    struct ScreenCase {
        int32_t screenClass;
        const char* second;
        const char* other;
    };
    const ScreenCase cases[] = {{3, names::kAnimStrikeSecondLarge, names::kAnimStrikeSecond},
                                {2, names::kAnimStrikeSecond, names::kAnimStrikeSecondLarge}};
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(c.screenClass);
        game::BossPursuitPhase* phase = Phase();
        game::GameServices::Instance()->SetScreenClass(c.screenClass);
        phase->OnEngage();
        EXPECT_TRUE(phase->IsBusy());
        EXPECT_EQ(boss->GetCurrentState(), game::PursuitFollowState::Instance());
        EXPECT_TRUE(boss->IsFollowerActive());
        // The follower let go: the strike with pattern 0's speeds.
        boss->StopFollower();
        boss->follower->active = false;
        game::PursuitFollowState::Instance()->Execute(boss);
        game::PursuitStrikeState* strike = game::PursuitStrikeState::Instance();
        ASSERT_EQ(boss->GetCurrentState(), strike);
        EXPECT_FLOAT_EQ(strike->strikeSpeed, 8.0f);
        EXPECT_FLOAT_EQ(strike->secondSpeed, 5.25f);
        EXPECT_TRUE(boss->IsBossAnimationPlaying(S(names::kAnimStrike)));
        EXPECT_FALSE(strike->secondPartShown);
        // Waiting while the first part plays.
        strike->Execute(boss);
        EXPECT_FALSE(strike->secondPartShown);
        for (int32_t round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            boss->bossAnimation->Stop();
            strike->Execute(boss);
            EXPECT_TRUE(strike->secondPartShown);
            EXPECT_TRUE(boss->IsSecondAnimationPlaying(S(c.second)));
            EXPECT_FALSE(boss->IsSecondAnimationPlaying(S(c.other)));
            boss->secondAnimation->Stop();
            boss->bossAnimation->Stop();
            strike->Execute(boss);
            EXPECT_FALSE(strike->secondPartShown);
            EXPECT_TRUE(boss->IsBossAnimationPlaying(S(names::kAnimStrikeEnd)));
        }
        // Never stunned here.
        EXPECT_FALSE(phase->CanBeStunned());
        // A cue picks the next follow.
        phase->OnCue();
        EXPECT_EQ(boss->GetCurrentState(), game::PursuitFollowState::Instance());
        phase->ReleaseBusy();
        EXPECT_FALSE(phase->IsBusy());
        TearDownScene();
        extrasSeen.clear();
    }
}

TEST_F(BossPursuitPhaseTest, TheStepEndsWhenTheBossEnergyRanOutWhileFollowing)
{
    game::BossPursuitPhase* phase = Phase();
    phase->OnEngage();
    boss->energyDepleted = true;
    boss->sequencer->currentPhase = nullptr;  // no script: the step's end is said once
    LogCapture log;
    game::PursuitFollowState::Instance()->Execute(boss);
    EXPECT_FALSE(boss->energyDepleted);
    EXPECT_FALSE(boss->follower->get_enabled());
    EXPECT_EQ(log.Count(names::kMsgPhaseScriptEnded), 1) << log.All();
}

TEST_F(BossPursuitPhaseTest, ARefusedDocumentLeavesNoLevelsSaysWhyAndTheBossStillEngages)
{
    // The levels' child is missing.
    LogCapture log;
    game::BossPursuitPhase* phase = Phase("<pursuit_script><units/></pursuit_script>");
    EXPECT_EQ(log.Count(names::kMsgPursuitScriptRefused), 1) << log.All();
    EXPECT_EQ(phase->levels->Count(), 0);
    EXPECT_FLOAT_EQ(phase->GetEnergy(), 0.0f);
    EXPECT_FLOAT_EQ(phase->GetTableValue(9, 0, S("damage")), -1.0f);
    EXPECT_FLOAT_EQ(phase->GetRecoverDelay(), 0.0f);
    // No follow: the follower ends at once and the strike comes.
    phase->OnEngage();
    EXPECT_FLOAT_EQ(game::PursuitFollowState::Instance()->config.duration, 0.0f);
}

} // namespace

namespace {

// The second body from x 300 to its target at x 40; its run takes the pursuit level's extra time (pattern 0: 10 s).
class SecondBodyRunTest : public BossPursuitPhaseTest
{
protected:
    void TearDown() override
    {
        game::TweenEngine::GetRegistry()->Clear();
        BossPursuitPhaseTest::TearDown();
    }
    game::BossPursuitPhase* Arm()
    {
        // The tweens are added to their objects by class name.
        CreateMonoScriptForClass(ravlex::ClassOf<game::TweenEngine>());
        game::TweenEngine::GetRegistry()->Clear();
        Store(std::string(names::SoundPathPrefix) + names::kBossLoopC,
              Wrap<TavixEngine::AudioClip>(NewClip(names::kBossLoopC, 882)));
        game::BossPursuitPhase* pursuit = Phase();
        cues = AddScriptOf<game::BossSoundCues>(bossObject);
        boss->secondBody = Root(names::kSecondBodyObjectName);
        TransformOf(boss->secondBody)->SetPosition({kBodyStartX, 150, 1});
        TavixEngine::GameObject* target = Find(names::kSecondRunTargetObjectName);
        if (!TavixEngine::Alive(target))
            target = Root(names::kSecondRunTargetObjectName);
        TransformOf(target)->SetPosition({kTargetX, 90, 0});
        // The phase that ended (the tween's completion releases it) is the pursuit itself here.
        boss->sequencer->previousPhase = pursuit;
        RunFrame();  // the cues' Start
        cues->StartLoopC();
        loop = cues->loopSoundC;
        return pursuit;
    }
    float BodyX() { return TransformOf(boss->secondBody)->GetPosition().x; }

    static constexpr float kBodyStartX = 300.0f;
    static constexpr float kTargetX = 40.0f;
    game::BossSoundCues* cues = nullptr;
    TavixEngine::AudioSource* loop = nullptr;
};

TEST_F(SecondBodyRunTest, TheBodyRunsToItsTargetInTheLevelsExtraTimeAndItsEndReleasesTheBoss)
{
    game::BossPursuitPhase* pursuit = Arm();
    ASSERT_TRUE(TavixEngine::Alive(loop));
    pursuit->busy = true;
    boss->stunned = true;
    boss->RunSecondBody();
    EXPECT_FALSE(boss->stunned);
    EXPECT_TRUE(boss->IsBossAnimationPlaying(S(names::kAnimSecondRun)));
    EXPECT_EQ(cues->loopSoundC, nullptr);
    RunFrame();
    EXPECT_FALSE(TavixEngine::Alive(loop)) << "the third loop's object is gone";
    // Halfway through its 10 s the body is between its start and the target, moving linearly, and the boss busy.
    const float extra = pursuit->GetExtraValue();
    ASSERT_FLOAT_EQ(extra, 10.0f);
    RunFrames(static_cast<int32_t>(0.5f * extra / kDelta) - 1);
    const float half = BodyX();
    EXPECT_NEAR(half, 0.5f * (kBodyStartX + kTargetX), 0.03f * (kBodyStartX - kTargetX));
    EXPECT_TRUE(pursuit->IsBusy());
    // At its end it stands at the target's x (its height and depth kept) and the completion released the boss.
    RunFrames(static_cast<int32_t>(std::ceil(0.5f * extra / kDelta)) + 3);
    const TavixEngine::Vector3 end = TransformOf(boss->secondBody)->GetPosition();
    EXPECT_FLOAT_EQ(end.x, kTargetX);
    EXPECT_FLOAT_EQ(end.y, 150.0f);
    EXPECT_FLOAT_EQ(end.z, 1.0f);
    EXPECT_FALSE(pursuit->IsBusy());
}

TEST_F(SecondBodyRunTest, AStunnedBossKeepsItsClipAndARunOfNegativeTimeArrivesAtOnce)
{
    game::BossPursuitPhase* pursuit = Arm();
    flowManager->SetPatternIndex(1);
    ASSERT_FLOAT_EQ(pursuit->GetExtraValue(), -2.0f);
    boss->stateMachine->ChangeState(game::BossStunnedState::Instance());
    boss->bossAnimation->PlayNamed(S(names::kAnimStunned));
    boss->stunned = true;
    pursuit->busy = true;
    boss->RunSecondBody();
    EXPECT_FALSE(boss->stunned);
    EXPECT_TRUE(boss->IsBossAnimationPlaying(S(names::kAnimStunned)));
    EXPECT_FALSE(boss->IsBossAnimationPlaying(S(names::kAnimSecondRun)));
    EXPECT_EQ(cues->loopSoundC, nullptr);
    // Taken as no time: at the target within the tween's first frames, not running away.
    RunFrames(3);
    EXPECT_FLOAT_EQ(BodyX(), kTargetX);
    EXPECT_FALSE(pursuit->IsBusy());
}

} // namespace
