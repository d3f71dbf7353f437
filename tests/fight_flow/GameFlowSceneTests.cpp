// The fight's game flow on the engine's game objects in the player loop: a fight scene of the registry's objects
// with the fight's components, the services' documents of the test's own and a stepped clock. The wake's modes, the
// machine's idle frame and the scoring tick, damage and death with their scheduled calls, the continue, the pause,
// the two ends of a fight, and the rank progress's points turned into ranks.
#include "tests/fight_flow/GameFlowSceneFixture.h"

#include "game/fight/Abilities.h"
#include "game/fight/BossBanner.h"
#include "game/fight/FightController.h"
#include "game/fight/FightCountdown.h"
#include "game/fight/FightHud.h"
#include "game/fight/FightPanels.h"
#include "game/fight/FightResults.h"
#include "game/fight/FightStates.h"
#include "game/fight/GameFlowManager.h"
#include "game/fight/LevelProgress.h"
#include "game/fight/PlayerAttack.h"
#include "game/fight/PlayerFighter.h"
#include "game/fight/PlayerMover.h"
#include "game/fight/PowerButton.h"
#include "game/fight/ProfileFightSetup.h"
#include "game/fight/SpawnZoneSelector.h"
#include "game/fight/TouchZones.h"
#include "game/names/FightNames.h"
#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/BackendApi.h"
#include "game/services/BackendRecords.h"
#include "game/services/DigitDisplay.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/FightPause.h"
#include "game/services/FightTracker.h"
#include "game/services/FrameRateSampler.h"
#include "game/services/GameServices.h"
#include "game/services/ItemCatalog.h"
#include "game/services/PrefsStore.h"
#include "game/services/SessionStore.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dButton.h"
#include "game/tween/TweenEngine.h"
#include "game/sprites/sp2dSlicedSprite.h"

#include "scripting/script/Audio.h"
#include "scripting/script/Camera.h"
#include "scripting/script/Random.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Time.h"

#include "scripting/MonoScript.h"
#include "scripting/TextAsset.h"
#include "tests/support/LogCapture.h"
#include "tests/tween/ScriptRaised.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

TEST_F(GameFlowSceneTest, AwakeIdlesTheMachineAndStartShowsTheFightAndReadsTheRankProgress)
{
    Services({.tutorialDone = true, .gems = 4, .coins = 30, .rank = 1, .points = 7});
    Scene(6);
    EXPECT_EQ(game::GameFlowManager::fightMachine->currentState, game::IdleState::Instance());
    EXPECT_EQ(game::GameFlowManager::fightMachine->owner, flowManager);
    EXPECT_EQ(flowManager->GetMultiplier(), 6) << "the level number";
    EXPECT_EQ(flowManager->GetMode(), 0);
    EXPECT_FALSE(flowManager->HasFightUnitLimit());
    EXPECT_FALSE(banner->get_activeSelf());
    EXPECT_FALSE(RendererOf(game::AsClass<TavixEngine::GameObject>(
                                TransformOf(ObjectOf(caption))->Find(S(names::kCaptionBackName))->GetGameObject()))
                     ->get_enabled())
        << "an empty caption in mode 0";
    LogCapture log;
    RunFrame();
    // The first update leaves the idle state.
    EXPECT_EQ(game::GameFlowManager::fightMachine->currentState, game::ScoringState::Instance());
    EXPECT_EQ(log.Count(std::string(names::kLogFightState) + "ScoringState"), 1) << log.All();
    EXPECT_EQ(game::ScoringState::Instance()->timer, 0.3f);
    // The rank progress read at the start, its start values in the carrier at once, the points in the stats.
    ASSERT_NE(flowManager->rankProgress, nullptr);
    EXPECT_EQ(flowManager->rankProgress->GetRank(), 1);
    EXPECT_EQ(flowManager->rankProgress->GetPoints(), 7);
    EXPECT_EQ(flowManager->rankProgress->pointsNeeded, 20);
    EXPECT_EQ(carrier->startRank, 1);
    EXPECT_EQ(carrier->startPoints, 7);
    EXPECT_EQ(carrier->startCoins, 30);
    EXPECT_EQ(flowManager->fightStats->balance, 7);
    EXPECT_TRUE(RendererOf(intro)->get_enabled());
    EXPECT_TRUE(introAnimation->get_isPlaying());
    EXPECT_EQ(log.Count("Exception"), 0) << log.All();
    EXPECT_TRUE(TavixEngine::Alive(flowManager->GetPowerLauncher()));
}

TEST_F(GameFlowSceneTest, ARecordedFightTakesTheOpponentsEntryAndSeedsByItsNumberAndAChallengeShowsItsText)
{
    struct ModeCase {
        const char* name;
        const char* flag;
        int32_t mode;
        std::string caption;
    };
    const ModeCase cases[] = {
        {"against a recorded opponent", names::kFlowRecordedFight, 1, "Rival Ro"},
        {"a challenge", names::kFlowChallengeFight, 2, names::kChallengeOpponentName},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Services({});
        auto* entry = ravlex::New<game::UserEntryData>();
        entry->number = (int64_t{5} << 32) + 9173;  // only the low 32 bits seed
        entry->id = S("entry-42");
        entry->account = ravlex::New<game::UserAccountData>();
        entry->account->textA = S("Rival Ro");
        Session()->SetValue(S(c.flag), ravlex::BoxValue(true));
        Session()->SetValue(S(names::kFlowOpponentRecord), entry);
        Scene();
        const float drawn = TavixEngine::Random::get_value();
        TavixEngine::Random::set_seed(9173);
        if (c.mode == 1) {
            EXPECT_EQ(drawn, TavixEngine::Random::get_value()) << "seeded by the entry's number";
        }
        EXPECT_EQ(flowManager->GetMode(), c.mode);
        EXPECT_TRUE(flowManager->HasFightUnitLimit());
        EXPECT_EQ(U8(flowManager->opponentEntryId), "entry-42");
        EXPECT_FALSE(Session()->Contains(S(names::kFlowOpponentRecord))) << "taken out";
        EXPECT_EQ(U8(caption->CurrentText()), c.caption);
        EXPECT_EQ(U8(flowManager->opponentName), c.mode == 1 ? "Rival Ro" : "");
        TearDownScene();
    }
}

// A missing actor is an error where the flow uses it, and a recorded opponent's entry without its account one at the
// wake; either is logged or raised to the caller, and the frames go on.
TEST_F(GameFlowSceneTest, AMissingBossOrOpponentAccountIsTheNullReferenceWhereItIsUsed)
{
    StartedScene({});
    TavixEngine::GameObject* boss = Find(names::kBossObjectName);
    ASSERT_TRUE(TavixEngine::Alive(boss));
    flowManager->boss = nullptr;
    DestroyObjectWithChecks(static_cast<::GameObject*>(boss->m_CachedPtr), false);
    EXPECT_NE(RaisedBy([&] { flowManager->PauseFight(); }).find("NullReferenceException"), std::string::npos);
    RunFrames(3);
    TearDownScene();

    Services({});
    auto* entry = ravlex::New<game::UserEntryData>();
    entry->id = S("entry-7");
    Session()->SetValue(S(names::kFlowRecordedFight), ravlex::BoxValue(true));
    Session()->SetValue(S(names::kFlowOpponentRecord), entry);
    LogCapture log;
    Scene();
    EXPECT_EQ(log.Count("NullReferenceException"), 1) << log.All();
    EXPECT_EQ(flowManager->GetMode(), 1);
    EXPECT_FALSE(Session()->Contains(S(names::kFlowOpponentRecord))) << "taken out before its account was read";
    const size_t before = frameTimes.size();
    RunFrames(3);
    EXPECT_EQ(frameTimes.size(), before + 3) << "the frames go on";
}

// Without the results carrier the finish stops where it looks the carrier up: nothing is banked, no next screen is
// stored and no scene loads, and the frames go on.
TEST_F(GameFlowSceneTest, AFinishWithoutTheCarrierIsTheNullReferenceWhereTheCarrierIsUsed)
{
    StartedScene({.rank = 0, .points = 0});
    flowManager->exitOverlayPrefab = Root("ExitPrefab");
    flowManager->fightStats->balance = 15;  // enough for the first rank, were it banked
    TavixEngine::GameObject* carrierObject = Find(names::kResultsCarrierObjectName);
    ASSERT_TRUE(TavixEngine::Alive(carrierObject));
    DestroyObjectWithChecks(static_cast<::GameObject*>(carrierObject->m_CachedPtr), false);
    EXPECT_NE(RaisedBy([&] { flowManager->FinishFight(); }).find("NullReferenceException"), std::string::npos);
    EXPECT_EQ(Prefs()->GetInt(S(names::kPrefRank)), 0);
    EXPECT_EQ(Prefs()->GetInt(S(names::kPrefRankPoints)), 0);
    EXPECT_FALSE(Session()->Contains(S(names::kFlowNextScreen)));
    const size_t before = frameTimes.size();
    RunFrames(3);
    EXPECT_EQ(frameTimes.size(), before + 3) << "the frames go on";
}

// A fight scene that lacks the boss or the carrier from its first frame: the null-reference error comes where the
// flow first uses the missing object from an engine call (the scheduled continue offer's pause, the start's rank
// progress), is logged once, and the frames go on scoring.
TEST_F(GameFlowSceneTest, ASceneWithoutTheBossOrTheCarrierLogsTheNullReferenceWhereItIsUsedAndTheFramesGoOn)
{
    for (const char* missing : {names::kBossObjectName, names::kResultsCarrierObjectName}) {
        SCOPED_TRACE(missing);
        TearDownScene();
        Services({.gems = 3});
        Scene();
        TavixEngine::GameObject* object = Find(missing);
        ASSERT_TRUE(TavixEngine::Alive(object));
        DestroyObjectWithChecks(static_cast<::GameObject*>(object->m_CachedPtr), false);
        LogCapture log;
        RunFrame();  // the start
        const bool noBoss = std::string(missing) == names::kBossObjectName;
        EXPECT_EQ(log.Count("NullReferenceException"), noBoss ? 0 : 1) << log.All();
        if (noBoss) {
            flowManager->DamagePlayer(false, 1.0f, 0.0f);
            ASSERT_TRUE(Scheduled(names::kContinueOfferName));
            RunFrames(32 * 3 + 1);
            EXPECT_FALSE(Scheduled(names::kContinueOfferName));
            EXPECT_EQ(log.Count("NullReferenceException"), 1) << log.All();
            EXPECT_FALSE(flowManager->IsPaused()) << "the pause stopped at the boss";
        }
        const int64_t before = flowManager->GetScore();
        RunFrames(32);
        EXPECT_GT(flowManager->GetScore(), before) << "the frames go on";
        EXPECT_EQ(log.Count("NullReferenceException"), 1) << log.All();
    }
}

TEST_F(GameFlowSceneTest, AStoredFlagOfAnotherTypeIsTheCastError)
{
    Services({});
    Session()->SetValue(S(names::kFlowRecordedFight), S("yes"));
    LogCapture log;
    Scene();
    EXPECT_EQ(log.Count("InvalidCastException"), 1) << log.All();
    EXPECT_EQ(flowManager->GetMode(), 0);
}

// The scoring tick in single precision: the interval's timer less each frame's delta, a point times the
// multiplier when it falls below 0, the interval added back; at most one point a frame; nothing while paused.
TEST_F(GameFlowSceneTest, ScoringAddsOnePointAnIntervalTimesTheMultiplier)
{
    StartedScene({}, 3);
    const double deltas[] = {1.0 / 32, 1.0 / 32, 1.0 / 8, 1.0 / 16, 1.0 / 4, 1.0 / 4, 3.0 / 32, 1.0 / 32,
                             1.0 / 16, 1.0 / 4, 1.0 / 8, 1.0 / 8, 1.0 / 32, 1.0 / 4, 3.0 / 32, 1.0 / 16};
    float timer = 0.3f;
    int64_t expected = 0;
    for (double delta : deltas) {
        RunFrame(delta);
        timer -= static_cast<float>(delta);
        if (timer < 0) {
            timer += 0.3f;
            expected += 3;
        }
        ASSERT_EQ(flowManager->GetScore(), expected);
        ASSERT_EQ(game::ScoringState::Instance()->timer, timer);
    }
    EXPECT_GT(expected, 0);
    flowManager->paused = true;
    RunFrames(40);
    EXPECT_EQ(flowManager->GetScore(), expected) << "paused";
    flowManager->paused = false;
    flowManager->PauseFight();
    RunFrames(40);
    EXPECT_EQ(flowManager->GetScore(), expected) << "the time stands";
    EXPECT_EQ(game::ScoringState::Instance()->timer, timer);
}

TEST_F(GameFlowSceneTest, ADeathSchedulesTheContinueOrTheFinishOnceAndNothingFiresWhileTheTimeStands)
{
    // The fighter's health reads 0 until the player's own operations come, so every hit is a death.
    struct DeathCase {
        const char* name;
        int32_t gems;
        int32_t collected;
        int32_t continues;
        const char* scheduled;
    };
    const DeathCase cases[] = {
        {"stored premium pays the continue", 3, 0, 0, names::kContinueOfferName},
        {"stored and collected pay it", 1, 2, 0, names::kContinueOfferName},
        {"one short", 1, 1, 0, names::kGameOverName},
        {"after a continue", 9, 0, 1, names::kGameOverName},
    };
    for (const DeathCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDownScene();
        StartedScene({.gems = c.gems});
        flowManager->fightStats->premiumCollected = c.collected;
        flowManager->continuesUsed = c.continues;
        LogCapture log;
        flowManager->DamagePlayer(false, 5.0f, 0.0f);
        flowManager->DamagePlayer(true, 5.0f, 2.0f);
        EXPECT_TRUE(Scheduled(c.scheduled));
        const bool finishes = std::string(c.scheduled) == names::kGameOverName;
        const char* other = finishes ? names::kContinueOfferName : names::kGameOverName;
        EXPECT_FALSE(Scheduled(other));
        EXPECT_EQ(log.Count(std::string(names::kLogScheduledPrefix) + c.scheduled + names::kLogScheduledMiddle + "3 s"), 1)
            << "a second death within the delay schedules nothing more\n" << log.All();
        EXPECT_EQ(log.Count(std::string(names::kLogEndReason) + names::kReasonDied), finishes ? 1 : 0);
        EXPECT_FALSE(flowManager->untouchedStep);
        EXPECT_FALSE(flowManager->untouchedFight);
        EXPECT_EQ(log.Count(names::kFlashClip), 0) << log.All();
        EXPECT_TRUE(hud->flashAnimation->get_isPlaying());
    }
}

TEST_F(GameFlowSceneTest, ScheduledCallsWaitOutTheStoodTimeAndTheContinueOfferPausesTheFight)
{
    StartedScene({.gems = 3});
    auto* offerPrefab = Root("OfferPrefab");
    flowManager->continueOfferPrefab = offerPrefab;
    flowManager->DamagePlayer(false, 1.0f, 0.0f);
    ASSERT_TRUE(Scheduled(names::kContinueOfferName));
    TavixEngine::Time::set_timeScale(0);
    RunFrames(32 * 5);
    EXPECT_TRUE(Scheduled(names::kContinueOfferName)) << "no game time passed";
    TavixEngine::Time::set_timeScale(1);
    RunFrames(32 * 3 + 1);
    EXPECT_FALSE(Scheduled(names::kContinueOfferName));
    EXPECT_TRUE(flowManager->IsPaused());
    EXPECT_EQ(TavixEngine::Time::get_timeScale(), 0);
    EXPECT_TRUE(TavixEngine::Alive(Find("OfferPrefab(Clone)"))) << "the offer is shown";

    // The offer's revive: a continue counted, 50 s more on the clock, the time running again.
    hud->countdown->count = 12;
    flowManager->RevivePlayer();
    EXPECT_EQ(flowManager->GetContinuesUsed(), 1);
    EXPECT_EQ(hud->countdown->GetCount(), 62);
    EXPECT_FALSE(flowManager->IsPaused());
    EXPECT_EQ(TavixEngine::Time::get_timeScale(), 1);
    // Frozen fighters keep the time running and the fight unpaused.
    flowManager->FreezeFighters();
    EXPECT_EQ(TavixEngine::Time::get_timeScale(), 1);
    EXPECT_FALSE(flowManager->IsPaused());
    flowManager->UnfreezeFighters();
}

TEST_F(GameFlowSceneTest, FinishingSpendsTheBoostsKeepsTheCarrierBanksTheRanksAndChoosesTheNextScreen)
{
    struct FinishCase {
        const char* name;
        Progress start;
        int32_t balance;  // the fight's rank points at the end
        int32_t collected, premium;
        int32_t rankAfter, pointsAfter;
        const char* next;
        bool rankUp;
        bool tutorialAfter;
    };
    const FinishCase cases[] = {
        {"exactly the needed points: one rank, 0 left", {.rank = 0, .points = 4}, 10, 6, 2, 1, 0,
         names::ContinueSceneName, true, true},
        {"points for three ranks", {.rank = 0, .points = 0}, 10 + 20 + 40 + 3, 0, 0, 3, 3, names::ContinueSceneName,
         true, true},
        {"the last rank keeps the rest", {.rank = 3, .points = 50}, 75, 1, 0, 3, 75, names::kGameOverName, false, true},
        {"short of the next rank", {.rank = 1, .points = 5}, 19, 0, 1, 1, 19, names::kGameOverName, false, true},
        {"the first fight", {.tutorialDone = false, .rank = 0, .points = 0}, 12, 3, 0, 1, 2, names::MenuSceneName,
         false, true},
    };
    for (const FinishCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDownScene();
        Progress start = c.start;
        start.gems = 7;
        start.coins = 40;
        StartedScene(start);
        flowManager->exitOverlayPrefab = Root("ExitPrefab");
        // A next screen an earlier fight left.
        Session()->SetValue(S(names::kFlowNextScreen), S("Stale"));
        flowManager->score = 321;
        flowManager->fightStats->balance = c.balance;
        flowManager->fightStats->collected = c.collected;
        flowManager->fightStats->premiumCollected = c.premium;
        flowManager->PauseFight();
        LogCapture log;
        flowManager->FinishFight();
        EXPECT_EQ(TavixEngine::Time::get_timeScale(), 1);
        for (const char* slot : {names::kSlotName0, names::kSlotName1, names::kSlotName2, names::kSlotName3,
                                 names::kSlotName4})
            EXPECT_FALSE(Prefs()->GetSlotFlag(S(names::kPrefBoostSlots), S(slot))) << slot;
        EXPECT_TRUE(Kept(ObjectOf(carrier)));
        EXPECT_EQ(carrier->score, 321);
        EXPECT_EQ(carrier->balance, c.balance);
        EXPECT_EQ(carrier->collected, c.collected);
        EXPECT_EQ(carrier->premiumCollected, c.premium);
        EXPECT_EQ(Prefs()->GetInt(S(names::kPrefRank)), c.rankAfter);
        EXPECT_EQ(Prefs()->GetInt(S(names::kPrefRankPoints)), c.pointsAfter);
        EXPECT_EQ(Prefs()->GetInt(S(names::kPrefCommonCurrency)), 40 + c.collected);
        EXPECT_EQ(Prefs()->GetInt(S(names::kPrefPremiumCurrency)), 7 + c.premium);
        EXPECT_EQ(U8(static_cast<ravlex::String*>(Session()->GetValue(S(names::kFlowNextScreen)))), c.next);
        EXPECT_EQ(Session()->Contains(S(names::kFlowRankUp)), c.rankUp);
        EXPECT_EQ(Prefs()->GetBool(S(names::kPrefTutorialDone)), c.tutorialAfter);
        EXPECT_TRUE(TavixEngine::Alive(Find("ExitPrefab(Clone)")));
        Session()->Remove(S(names::kFlowRankUp));
    }
}

TEST_F(GameFlowSceneTest, AQuitAfterAContinueStoresANegativePremiumBalanceAs0)
{
    StartedScene({.tutorialDone = false, .gems = 1});
    flowManager->exitOverlayPrefab = Root("ExitPrefab");
    flowManager->fightStats->premiumCollected = 4;
    // The continue's price of 3 from the stored 1 and the 4 collected leaves -2 stored.
    EXPECT_TRUE(flowManager->itemCatalog->TryBuy(S(names::kItemContinue)));
    EXPECT_EQ(Prefs()->GetInt(S(names::kPrefPremiumCurrency)), -2);
    flowManager->RevivePlayer();
    flowManager->PauseFight();
    LogCapture log;
    flowManager->QuitFight();
    EXPECT_EQ(log.Count(std::string(names::kLogNegativeBalancePrefix) + "-2"), 1) << log.All();
    EXPECT_EQ(Prefs()->GetInt(S(names::kPrefPremiumCurrency)), 0);
    EXPECT_TRUE(Prefs()->GetBool(S(names::kPrefTutorialDone)));
    EXPECT_EQ(U8(static_cast<ravlex::String*>(Session()->GetValue(S(names::kFlowNextScreen)))), names::MenuSceneName);
    EXPECT_EQ(TavixEngine::Time::get_timeScale(), 1);
    EXPECT_EQ(log.Count(std::string(names::kLogEndReason) + names::kReasonQuit), 1);
}

// In modes 1 and 2 a death records result 3 for the current step and finishes in 3 s whatever the balance, with no
// continue offered and no end reason; the clock running out records result 2 there and finishes nothing, while in
// mode 0 it finishes at once. Each case sits on a different step, so a result written at another index fails.
TEST_F(GameFlowSceneTest, InModes1And2ADeathIsResult3AndTheClockResult2AndMode0FinishesWhenTheClockRunsOut)
{
    struct EndCase {
        const char* name;
        int32_t mode;
        int32_t step;
        bool death;  // else the clock runs out
        std::vector<int32_t> results;
        bool finishedAtOnce;
    };
    const EndCase cases[] = {
        {"a death against a recorded opponent", 1, 1, true, {0, 3, 0}, false},
        {"a death in a challenge", 2, 2, true, {0, 0, 3}, false},
        {"the clock against a recorded opponent", 1, 0, false, {2, 0, 0}, false},
        {"the clock in a challenge", 2, 1, false, {0, 2, 0}, false},
        {"the clock in a normal fight", 0, 1, false, {0, 0, 0}, true},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDownScene();
        StartedScene({.gems = 9});  // enough for a continue, which modes 1 and 2 never offer
        flowManager->exitOverlayPrefab = Root("ExitPrefab");
        flowManager->mode = c.mode;
        boss->sequencer->patternCount = 3;
        flowManager->PreparePatterns();
        flowManager->stepsDone = c.step;
        flowManager->untouchedStep = true;
        LogCapture log;
        if (c.death)
            flowManager->DamagePlayer(false, 2.0f, 0.0f);
        else
            flowManager->OnTimeUp();
        EXPECT_EQ(log.Count("Exception"), 0) << log.All();
        std::vector<int32_t> results;
        for (int32_t i = 0; i < flowManager->stepResults->Count(); ++i)
            results.push_back(flowManager->stepResults->get_Item(i));
        EXPECT_EQ(results, c.results);
        // A hit clears the step's flag, and so does the clock where it records the step's result.
        EXPECT_EQ(flowManager->untouchedStep, c.mode == 0 && !c.death);
        EXPECT_FALSE(Scheduled(names::kContinueOfferName));
        EXPECT_EQ(Scheduled(names::kGameOverName), c.death);
        EXPECT_EQ(log.Count(std::string(names::kLogScheduledPrefix) + names::kGameOverName + names::kLogScheduledMiddle + "3 s"),
                  c.death ? 1 : 0)
            << log.All();
        EXPECT_EQ(log.Count(std::string(names::kLogEndReason) + names::kReasonDied), 0) << log.All();
        EXPECT_EQ(log.Count(std::string(names::kLogEndReason) + names::kReasonTimeUp), c.death ? 0 : 1) << log.All();
        EXPECT_EQ(Session()->Contains(S(names::kFlowNextScreen)), c.finishedAtOnce);
        if (c.finishedAtOnce) {
            EXPECT_EQ(U8(static_cast<ravlex::String*>(Session()->GetValue(S(names::kFlowNextScreen)))), names::kGameOverName);
        }
    }
}

// A hit shakes the main camera by a tween whose end puts the camera back at x 0, y 0 with its own depth: a camera
// left off the origin before the hit is at the origin once the 2 s of the shake have run, not where it started.
TEST_F(GameFlowSceneTest, AHitShakesTheCameraAndTheShakesEndResetsItToTheOrigin)
{
    // The game's data carries the tween's script asset, by which the shake adds it by class name.
    CreateMonoScriptForClass(ravlex::ClassOf<game::TweenEngine>());
    game::TweenEngine::GetRegistry()->Clear();
    StartedScene({.gems = 0});
    TavixEngine::Transform* cameraTransform = TransformOf(ObjectOf(camera));
    cameraTransform->SetPosition({4, -3, -10});
    flowManager->DamagePlayer(false, 1.0f, 0.0f);
    RunFrames(32);  // 1 s into the shake
    const TavixEngine::Vector3 during = cameraTransform->GetPosition();
    EXPECT_EQ(during.z, -10);
    EXPECT_FALSE(during.x == 0 && during.y == 0) << "not reset before the shake ends";
    RunFrames(32 + 4);
    const TavixEngine::Vector3 after = cameraTransform->GetPosition();
    EXPECT_EQ(after.x, 0);
    EXPECT_EQ(after.y, 0);
    EXPECT_EQ(after.z, -10);
    game::TweenEngine::GetRegistry()->Clear();
}

// Back from the background the services open the pause menu of an unpaused fight: the fight paused, the menu made
// and shown, the blocker's collider off and the menu's sound played; a second return while it is open changes
// nothing. The control popup's buttons target the flow's object; closing the menu resumes, takes the popup and the
// menu away and turns the collider on again.
TEST_F(GameFlowSceneTest, TheReturnFromTheBackgroundOpensThePauseMenuOnceAndClosingItResumes)
{
    StartedScene({});
    TavixEngine::GameObject* menuPrefab = Root("MenuPrefab");
    AddScriptOf<game::PauseMenu>(menuPrefab);
    AddScriptOf<game::DigitDisplay>(ScriptObject(names::kPauseItemC, menuPrefab));
    flowManager->pauseMenuPrefab = menuPrefab;
    TavixEngine::GameObject* popupPrefab = Root("PopupPrefab");
    AddScriptOf<game::sp2dButton>(ScriptObject("SchemeA", popupPrefab));
    AddScriptOf<game::sp2dButton>(ScriptObject("SchemeB", ScriptObject("Row", popupPrefab)));
    flowManager->controlPopupPrefab = popupPrefab;
    TavixEngine::Collider* blocker =
        game::AsClass<TavixEngine::Collider>(Find(names::kMenuBlockerObjectName)->get_collider());
    auto* root = game::AsClass<game::ServicesRootBehaviour>(
        game::GameServices::Instance()->GetRoot()->GetComponent(game::TypeOf<game::ServicesRootBehaviour>()));
    ASSERT_TRUE(TavixEngine::Alive(root));
    const std::string menuSound = std::string(names::SoundObjectPrefix) + names::kMenuSound;
    ASSERT_FALSE(TavixEngine::Alive(Find(menuSound)));

    LogCapture log;
    root->OnApplicationPause(true);
    EXPECT_FALSE(flowManager->IsPaused()) << "going to the background does nothing";
    root->OnApplicationPause(false);
    EXPECT_TRUE(flowManager->IsPaused());
    EXPECT_EQ(TavixEngine::Time::get_timeScale(), 0);
    TavixEngine::GameObject* menu = Find("MenuPrefab(Clone)");
    ASSERT_TRUE(TavixEngine::Alive(menu));
    EXPECT_EQ(flowManager->pauseMenu, menu);
    EXPECT_NE(game::AsClass<game::PauseMenu>(menu->GetComponent(game::TypeOf<game::PauseMenu>()))->stopwatch, nullptr)
        << "shown";
    EXPECT_FALSE(blocker->get_enabled());
    TavixEngine::GameObject* sound = Find(menuSound);
    ASSERT_TRUE(TavixEngine::Alive(sound));
    // Renamed, so a second menu or sound would be found under the names again.
    menu->set_name(S("FirstMenu"));
    sound->set_name(S("FirstMenuSound"));
    root->OnApplicationPause(false);
    EXPECT_FALSE(TavixEngine::Alive(Find("MenuPrefab(Clone)"))) << "no second menu";
    EXPECT_FALSE(TavixEngine::Alive(Find(menuSound))) << "no second sound";
    EXPECT_EQ(flowManager->pauseMenu, menu);

    flowManager->OpenControlPopup();
    TavixEngine::GameObject* popup = flowManager->controlPopup;
    ASSERT_TRUE(TavixEngine::Alive(popup));
    for (const char* path : {"SchemeA", "Row/SchemeB"}) {
        auto* button = game::AsClass<game::sp2dButton>(
            game::AsClass<TavixEngine::GameObject>(TransformOf(popup)->Find(S(path))->GetGameObject())
                ->GetComponent(game::TypeOf<game::sp2dButton>()));
        EXPECT_EQ(button->targetObject, ObjectOf(flowManager)) << path;
    }

    flowManager->ClosePauseMenu();
    EXPECT_FALSE(flowManager->IsPaused());
    EXPECT_EQ(TavixEngine::Time::get_timeScale(), 1);
    EXPECT_TRUE(blocker->get_enabled());
    EXPECT_EQ(flowManager->pauseMenu, nullptr);
    EXPECT_EQ(flowManager->controlPopup, nullptr);
    RunFrame();
    EXPECT_FALSE(TavixEngine::Alive(menu));
    EXPECT_FALSE(TavixEngine::Alive(popup));
    // The services' own check on the return (no backend here) raises what it raises; the flow raises nothing.
    EXPECT_EQ(log.Count("NullReferenceException"), 0) << log.All();
    EXPECT_EQ(log.Count("InvalidCastException"), 0) << log.All();
}

// What reached the analytics sinks: each sent event's name, and the fight summary's timing values and end reason.
struct SentEvents {
    std::vector<std::string> names;
    float average = -1;
    float best = -1;
    std::string endReason;
};
SentEvents g_sent;

// The start's step event is built and never sent; a quit sends the fight report once, with the sampler's average
// and its smallest sample that is not 0, and the quit's end reason; the fight's current segment is not completed.
TEST_F(GameFlowSceneTest, TheStartSendsNoStepEventAndAQuitSendsTheReportWithTheSamplersTwoValues)
{
    g_sent = {};
    game::AnalyticsEvents::SetSinks([](game::AnalyticsProperties*) {}, [](ravlex::String* name, game::AnalyticsProperties* fields) {
        g_sent.names.push_back(U8(name));
        ravlex::Object* value = nullptr;
        if (fields->TryGetValue(S(names::kPropTimingAverage), value))
            g_sent.average = ravlex::UnboxValue<float>(value);
        if (fields->TryGetValue(S(names::kPropTimingBest), value))
            g_sent.best = ravlex::UnboxValue<float>(value);
        if (fields->TryGetValue(S(names::kPropEndReason), value))
            g_sent.endReason = U8(static_cast<ravlex::String*>(value));
    });
    StartedScene({});
    game::AnalyticsEvents* analytics = game::GameServices::Instance()->GetOrCreateManager<game::AnalyticsEvents>();
    for (const std::string& name : g_sent.names)
        EXPECT_NE(name, U8(game::AnalyticsEvents::EventName(game::AnalyticsEventType::Step)));
    // A fight's tracking under way with one segment and its summary begun.
    analytics->fightTracker = ravlex::New<game::FightTracker>();
    analytics->fightTracker->analytics = analytics;
    game::FightItemRecord* segment = analytics->AddFightItem();
    segment->completed = true;
    analytics->BeginEvent(game::AnalyticsEventType::FightEnd);
    auto* sampler = game::AsClass<game::FrameRateSampler>(
        ObjectOf(flowManager)->GetComponent(game::TypeOf<game::FrameRateSampler>()));
    sampler->samples->Clear();
    for (float sample : {30.0f, 0.0f, 20.0f, 40.0f})
        sampler->samples->Add(sample);
    flowManager->exitOverlayPrefab = Root("ExitPrefab");
    g_sent.names.clear();

    flowManager->QuitFight();
    game::AnalyticsEvents::SetSinks(nullptr, nullptr);
    const std::string report = U8(game::AnalyticsEvents::EventName(game::AnalyticsEventType::FightEnd));
    EXPECT_EQ(std::count(g_sent.names.begin(), g_sent.names.end(), report), 1);
    EXPECT_EQ(g_sent.average, (30.0f + 0.0f + 20.0f + 40.0f) / 4);
    EXPECT_EQ(g_sent.best, 20.0f);
    EXPECT_EQ(g_sent.endReason, names::kReasonQuit);
    EXPECT_FALSE(segment->completed);
}

TEST_F(GameFlowSceneTest, TheRankProgressFractionIsTheWholeQuotient)
{
    StartedScene({.rank = 0, .points = 0});
    game::PlayerRankProgress* ranks = flowManager->rankProgress;
    ranks->pointsNeeded = 100;
    const std::pair<int32_t, float> cases[] = {{0, 0.0f}, {99, 0.0f}, {100, 1.0f}, {250, 2.0f}};
    for (const auto& [points, fraction] : cases) {
        ranks->SetPoints(points);
        EXPECT_EQ(ranks->GetProgressFraction(), fraction) << points;
    }
    ranks->pointsNeeded = 0;
    EXPECT_EQ(ranks->GetProgressFraction(), 0.0f) << "the last rank needs nothing";
    EXPECT_EQ(ranks->GetStat(S(names::kStatRankValue)), 1.0f);
    // End modes 1 and 2 bank the currencies but keep the rank and its points.
    ranks->SetPoints(35);
    flowManager->fightStats->collected = 5;
    carrier->collected = 5;
    carrier->premiumCollected = 2;
    ranks->SaveAfterFight(1);
    EXPECT_EQ(Prefs()->GetInt(S(names::kPrefRank)), 0);
    EXPECT_EQ(Prefs()->GetInt(S(names::kPrefRankPoints)), 0);
    EXPECT_EQ(Prefs()->GetInt(S(names::kPrefCommonCurrency)), 5);
    EXPECT_EQ(Prefs()->GetInt(S(names::kPrefPremiumCurrency)), 2);
}

} // namespace
