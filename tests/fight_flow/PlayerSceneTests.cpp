// The player on the fight scene's objects in the player loop: the fighter's lanes, hits, shield, glow, stun, death and
// revive; the left half's swipes and taps, the right half's charge and the attack pad from the frame's touches; the
// attack frames' hit box and the lane test of the player's reach.
#include "tests/fight_flow/FightTouchSource.h"
#include "tests/fight_flow/GameFlowSceneFixture.h"

#include "game/fight/AttackFrameTables.h"
#include "game/fight/BossUnit.h"
#include "game/services/DisplayProfile.h"
#include "game/services/JsonValueNode.h"
#include "game/services/ObjectPool.h"
#include "game/tween/TweenEngine.h"
#include "game/tween/TweenTexts.h"

#include "scripting/InputBindings.h"
#include "scripting/MonoScript.h"
#include "scripting/script/Collision.h"
#include "scripting/script/Input.h"

#include "tests/support/LogCapture.h"

#include "kits/ravlex/Hashtable.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

class PlayerSceneTest : public GameFlowSceneTest
{
protected:
    void SetUp() override
    {
        GameFlowSceneTest::SetUp();
        FrameTouches().clear();
        SetScriptInputSource(PlayerTouchSource());
        // The tweens are added to their objects by class name.
        CreateMonoScriptForClass(ravlex::ClassOf<game::TweenEngine>());
        game::TweenEngine::GetRegistry()->Clear();
    }
    void TearDown() override
    {
        FrameTouches().clear();
        SetScriptInputSource({});
        game::TweenEngine::GetRegistry()->Clear();
        GameFlowSceneTest::TearDown();
    }

    // The fight on a 480 x 320 screen of the class and content scale, started by one frame; the zones and the
    // fighter read the screen again.
    void Fight(int32_t screenClass = 2, float contentScale = 1, int32_t width = 480)
    {
        DeviceScreen(width, 320);
        StartedScene({});
        game::GameServices::Instance()->SetScreenClass(screenClass);
        ASSERT_NE(game::GameServices::Instance()->GetDisplayProfile(), nullptr);
        game::GameServices::Instance()->GetDisplayProfile()->contentScale = contentScale;
        left = Component<game::LeftTouchZone>(names::kTouchControlsObjectName);
        right = Component<game::RightTouchZone>(names::kTouchControlsObjectName);
        pad = Component<game::AttackTouchPad>(names::kAttackPadObjectName);
        left->minSwipeSpeed = 400;
        left->Start();
        pad->Start();
        ASSERT_TRUE(fighter->IsAlive()) << fighter->GetHealth();
        // Past the first quarter second, so a first tap is no double tap with the zone's start at 0.
        RunFrames(10);
    }
    template <class T>
    T* Component(const char* objectName)
    {
        return game::AsClass<T>(Find(objectName)->GetComponent(game::TypeOf<T>()));
    }
    void Touches(std::vector<TavixEngine::TouchPoint> touches)
    {
        FrameTouches() = std::move(touches);
        RunFrame();
        FrameTouches().clear();
    }
    TavixEngine::Transform* PlayerTransform() { return TransformOf(ObjectOf(fighter)); }
    void PlacePlayer(float x, float y = 112)
    {
        PlayerTransform()->SetPosition({x, y, 0});
    }
    // The x amounts of the move tweens waiting or running on the player, newest first.
    std::vector<float> PlayerMoves()
    {
        std::vector<float> moves;
        game::TweenEngine::TableList* registry = game::TweenEngine::GetRegistry();
        for (int32_t i = 0; i < registry->Count(); ++i) {
            ravlex::Hashtable* table = registry->get_Item(i);
            if (table->get_Item(S(game::TweenText::ArgTarget)) != ObjectOf(fighter))
                continue;
            moves.push_back(ravlex::UnboxValue<float>(table->get_Item(S(game::TweenText::ArgX))));
        }
        return moves;
    }
    std::string Clip() { return U8(attack->GetCurrentClipName()); }
    TavixEngine::BoxCollider* StrikeBox()
    {
        return game::AsClass<TavixEngine::BoxCollider>(Find(names::kHitNameExempt)->get_collider());
    }

    game::LeftTouchZone* left = nullptr;
    game::RightTouchZone* right = nullptr;
    game::AttackTouchPad* pad = nullptr;
};

TEST_F(PlayerSceneTest, TheZonesReadTheirDistanceAndSpeedFromTheScreenClassAndTheContentScale)
{
    Fight();
    struct Case {
        int32_t screenClass;
        float scale;
        float distance, speed;
    };
    for (const Case& c : {Case{1, 1, 60, 400}, Case{4, 2, 80, 800}, Case{3, 4, 120, 1600}, Case{2, 1, 120, 400}}) {
        SCOPED_TRACE("class " + std::to_string(c.screenClass));
        game::GameServices::Instance()->SetScreenClass(c.screenClass);
        game::GameServices::Instance()->GetDisplayProfile()->contentScale = c.scale;
        left->minSwipeSpeed = 400;
        left->Start();
        EXPECT_EQ(left->minSwipeDistance, c.distance);
        EXPECT_EQ(left->minSwipeSpeed, c.speed);
    }
}

TEST_F(PlayerSceneTest, ATouchOnTheMiddleBelongsToNoZone)
{
    Fight();
    Touches({Finger(3, kBegan, 240, 100)});
    EXPECT_EQ(left->trackedFinger, -1);
    EXPECT_EQ(right->trackedFinger, -1);
    EXPECT_FALSE(right->charging);
    EXPECT_EQ(pad->trackedFinger, -1);
    // Just right of it the right half and the pad take it; just left the left half.
    Touches({Finger(4, kBegan, 240.5f, 100)});
    EXPECT_EQ(right->trackedFinger, 4);
    EXPECT_EQ(pad->trackedFinger, -1) << "left of 300 the pad stays where it is, away from the finger";
    Touches({});
    Touches({Finger(5, kBegan, 239.5f, 100)});
    EXPECT_EQ(left->trackedFinger, 5);
    EXPECT_EQ(right->trackedFinger, -1);
}

TEST_F(PlayerSceneTest, ASwipeFiresOnceWhenFastAndFarEnoughAndAgainOnlyAfterASecondOrANewPress)
{
    Fight(2, 1);
    // 1/32 s frames: 300 px/s is 9.375 px a frame, 500 px/s 15.625 px a frame, both leftward from x 230.
    struct Case {
        float speed;
        int32_t firstFire;  // the move frame that fires: the first whose distance passes 120
    };
    for (const Case& c : {Case{300, -1}, Case{500, 8}}) {
        SCOPED_TRACE("speed " + std::to_string(c.speed));
        Touches({});
        PlacePlayer(270);
        const float before = left->lastSwipeTime;
        Touches({Finger(1, kBegan, 230, 100)});
        int32_t fired = -1;
        // 200 pixels in all.
        const int32_t frames = static_cast<int32_t>(std::ceil(200 / (c.speed / 32)));
        for (int32_t k = 1; k <= frames; ++k) {
            Touches({Finger(1, kMoved, std::max(30.0f, 230 - c.speed * k / 32), 100)});
            if (fired < 0 && left->lastSwipeTime != before)
                fired = k;
        }
        EXPECT_EQ(fired, c.firstFire);
        if (c.firstFire > 0) {
            EXPECT_FALSE(left->swipeArmed);
            EXPECT_EQ(PlayerMoves(), std::vector<float>({80 - 270.0f})) << "one move to the left lane";
        }
        Touches({Finger(1, kEnded, 30, 100)});
        EXPECT_TRUE(left->swipeArmed) << "a release re-arms";
        RunFrames(10);
    }
}

TEST_F(PlayerSceneTest, AFingerKeptMovingFiresAgainAfterOneSecondAndOnlyRightwardWhenLeftIsRefused)
{
    Fight(2, 1, 1600);
    // A slow drag right at 500 px/s keeps passing the distance: it fires at once, then 33 frames later (> 1 s).
    Touches({Finger(2, kBegan, 10, 100)});
    std::vector<float> fireTimes;
    float last = left->lastSwipeTime;
    for (int32_t k = 1; k <= 48; ++k) {
        Touches({Finger(2, kMoved, 10 + 500.0f * k / 32, 100)});
        if (left->lastSwipeTime != last) {
            fireTimes.push_back(static_cast<float>(k));
            last = left->lastSwipeTime;
        }
    }
    EXPECT_EQ(fireTimes, std::vector<float>({8, 8 + 33}));
    Touches({Finger(2, kEnded, 1510, 100)});
    RunFrames(40);
    left->SetLeftSwipeAllowed(false);
    last = left->lastSwipeTime;
    Touches({Finger(3, kBegan, 700, 100)});
    for (int32_t k = 1; k <= 12; ++k)
        Touches({Finger(3, kMoved, 700 - 800.0f * k / 32, 100)});
    EXPECT_EQ(left->lastSwipeTime, last) << "no leftward swipe";
    Touches({Finger(3, kEnded, 400, 100)});
    Touches({Finger(4, kBegan, 100, 100)});
    for (int32_t k = 1; k <= 12; ++k)
        Touches({Finger(4, kMoved, 100 + 800.0f * k / 32, 100)});
    EXPECT_NE(left->lastSwipeTime, last) << "a rightward swipe";
    // No touch at all forgets the finger.
    Touches({});
    EXPECT_EQ(left->trackedFinger, -1);
    EXPECT_FALSE(left->touching);
}

TEST_F(PlayerSceneTest, TapsWithinAQuarterSecondSwitchTheLaneEachComparedWithThePreviousOne)
{
    Fight(3, 1);
    PlacePlayer(95);
    left->OnTap();
    RunFrame(0.2);
    EXPECT_TRUE(PlayerMoves().empty()) << "a first tap";
    left->OnTap();
    EXPECT_EQ(PlayerMoves(), std::vector<float>({380 - 95.0f}));
    RunFrame(0.1);
    const float x = PlayerTransform()->GetPosition().x;
    left->OnTap();
    std::vector<float> moves = PlayerMoves();
    ASSERT_FALSE(moves.empty());
    EXPECT_FLOAT_EQ(moves.front(), x >= 240 ? 95 - x : 380 - x) << "the third tap switches from where it stands";
    RunFrame(0.3);
    RunFrames(2);
    ASSERT_TRUE(PlayerMoves().empty()) << "both moves done";
    left->OnTap();
    EXPECT_TRUE(PlayerMoves().empty()) << "0.3 s later: no switch";
}

TEST_F(PlayerSceneTest, TheLanesByScreenClassAndTheMiddleAt240)
{
    Fight();
    struct Case {
        int32_t screenClass;
        float x;
        const char* word;
        float target;
    };
    const Case cases[] = {
        {3, 95, names::kMoveSwitch, 380}, {3, 240, names::kMoveSwitch, 95}, {3, 239, names::kMoveSwitch, 380},
        {2, 100, names::kMoveRight, 270}, {4, 200, names::kMoveLeft, 60},   {4, 100, names::kMoveRight, 290},
        {1, 250, names::kMoveLeft, 80},   {2, 150, "sideways", 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screenClass) + " " + c.word + " from " + std::to_string(c.x));
        game::GameServices::Instance()->SetScreenClass(c.screenClass);
        PlacePlayer(c.x);
        fighter->MoveToSide(S(c.word));
        EXPECT_EQ(PlayerMoves(), std::vector<float>({c.target - c.x}));
        RunFrames(6);  // 0.1875 s: past the 0.15 s tween
        EXPECT_NEAR(PlayerTransform()->GetPosition().x, c.target, 1e-3);
        EXPECT_TRUE(PlayerMoves().empty());
    }
}

TEST_F(PlayerSceneTest, TheShieldTakesHitsInsteadOfHealthAndADamageIsDividedByTheDefence)
{
    Fight();
    fighter->maxHealth = 100;
    fighter->health = 100;
    fighter->defence = 2;
    fighter->shieldStrength = 2;
    fighter->RaiseShield();
    EXPECT_TRUE(fighter->IsShieldActive());
    auto* shieldA = game::AsClass<game::sp2dBaseSprite>(
        Find(names::kShieldAObjectName)->GetComponent(game::TypeOf<game::sp2dBaseSprite>()));
    fighter->TakeHit(10);
    EXPECT_EQ(shieldA->tint.a, 0.5f);
    EXPECT_TRUE(fighter->IsShieldActive());
    EXPECT_TRUE(fighter->IsBusy());
    fighter->TakeHit(10);
    EXPECT_EQ(shieldA->tint.a, 0.0f);
    EXPECT_FALSE(fighter->IsShieldActive());
    EXPECT_FALSE(RendererOf(Find(names::kShieldBObjectName))->get_enabled());
    EXPECT_EQ(fighter->GetHealth(), 100);
    RunFrames(33);
    EXPECT_FALSE(fighter->IsBusy()) << "clear 1 s after the hit";
    // A hit cancels the attack's box: live before, off at (0, 0, 0) after.
    StrikeBox()->set_enabled(true);
    fighter->TakeHit(10);
    EXPECT_EQ(fighter->GetHealth(), 95);
    EXPECT_FALSE(StrikeBox()->get_enabled());
    EXPECT_EQ(TransformOf(Find(names::kHitNameExempt))->GetPosition().x, 0);
    EXPECT_TRUE(fighter->IsBusy()) << "the hurt blink";
    EXPECT_EQ(Clip(), names::kHurtClip);
    fighter->Heal();
    EXPECT_EQ(fighter->GetHealth(), 100) << "95 + 20 capped at 100";
    fighter->health = 50;
    fighter->Heal();
    EXPECT_EQ(fighter->GetHealth(), 70);
    // A defence of 0 (damaged data: the armour's levels start at 1) takes the damage whole instead of dividing by 0.
    RunFrames(33);
    fighter->defence = 0;
    fighter->TakeHit(6);
    EXPECT_EQ(fighter->GetHealth(), 64);
    EXPECT_TRUE(fighter->IsAlive());
}

TEST_F(PlayerSceneTest, APowerEffectRunsItsTimeOnceAndAStunStopsTheAttacksForASecond)
{
    Fight();
    fighter->stunEffectPrefab = ScriptObject("StunStars");
    fighter->powerEffectTime = 0.5f;
    fighter->StartPowerEffect();
    EXPECT_TRUE(RendererOf(Find(names::kPowerGlowAObjectName))->get_enabled());
    RunFrames(8);  // 0.25 s
    fighter->StartPowerEffect();
    RunFrames(9);  // 0.53 s from the first start
    EXPECT_FALSE(fighter->IsPowerEffectOn()) << "the second start did not extend the first";
    EXPECT_FALSE(RendererOf(Find(names::kPowerGlowBObjectName))->get_enabled());

    const float health = fighter->GetHealth();
    fighter->health = 0;
    fighter->Stun();
    EXPECT_TRUE(fighter->CanAct()) << "a dead fighter is not stunned";
    fighter->health = health;
    fighter->Stun();
    EXPECT_FALSE(fighter->CanAct());
    EXPECT_EQ(Clip(), names::kStunClip);
    EXPECT_EQ(CountNamed("StunStars(Clone)"), 1) << "the stun's effect";
    attack->Attack(0);
    EXPECT_EQ(Clip(), names::kStunClip) << "no attack while stunned";
    RunFrames(33);
    EXPECT_TRUE(fighter->CanAct());
    attack->Attack(0);
    EXPECT_EQ(Clip(), names::AttackClip0);
}

TEST_F(PlayerSceneTest, DeathSlidesTheFighterBackAndShutsTheLeftZoneAndReviveRestoresBoth)
{
    Fight();
    PlacePlayer(270);
    fighter->maxHealth = 40;
    fighter->health = 10;
    fighter->defence = 1;
    fighter->TakeHit(12);
    EXPECT_FALSE(fighter->IsAlive());
    EXPECT_FALSE(left->inputEnabled);
    EXPECT_EQ(Clip(), names::kDeathClip);
    EXPECT_EQ(PlayerMoves(), std::vector<float>({-50.0f}));
    auto* hurt = game::AsClass<TavixEngine::Collider>(Find(names::kHurtBoxName)->get_collider());
    EXPECT_FALSE(hurt->get_enabled());
    attack->Attack(0);
    EXPECT_EQ(Clip(), names::kDeathClip) << "a dead fighter does not attack";
    // A hit on the dead fighter changes nothing.
    fighter->TakeHit(12);
    EXPECT_EQ(PlayerMoves().size(), 1u);
    RunFrames(33);
    EXPECT_NEAR(PlayerTransform()->GetPosition().x, 220, 1e-3);
    fighter->Revive();
    EXPECT_TRUE(left->inputEnabled);
    EXPECT_EQ(fighter->GetHealth(), 40);
    EXPECT_EQ(Clip(), names::kReviveClip);
    RunFrames(33);
    EXPECT_TRUE(hurt->get_enabled()) << "the revive's follow-up";
}

TEST_F(PlayerSceneTest, ConfigureScalesTheHealthAndGivesTheStrikeItsDamageAndStartScalesShieldAndPowerTime)
{
    Fight();
    // The fixture owns boosts 0, 1, 3 and 4; the catalogue's stats of the boosts and upgrades answer as it holds them.
    game::ItemCatalog* catalog = game::GameServices::Instance()->GetOrCreateManager<game::ItemCatalog>();
    const float rankValue = flowManager->rankProgress->GetStat(S(names::kStatRankValue));
    const float armour = flowManager->rankProgress->GetStat(S(names::kItemUpgradeB));
    const float damage = flowManager->rankProgress->GetStat(S(names::kItemUpgradeA));
    EXPECT_FLOAT_EQ(fighter->GetMaxHealth(), 1.0f * rankValue) << "no health boost";
    EXPECT_FLOAT_EQ(fighter->GetHealth(), fighter->GetMaxHealth());
    EXPECT_FLOAT_EQ(fighter->defence, armour);
    auto* carrier = game::AsClass<game::SpawnValueCarrier>(
        Find(names::kHitNameExempt)->GetComponent(game::TypeOf<game::SpawnValueCarrier>()));
    EXPECT_FLOAT_EQ(carrier->floatValue, damage * catalog->GetStatValue(S(names::kSlotName3)));
    EXPECT_EQ(carrier->intValue, 1);
    EXPECT_FLOAT_EQ(fighter->shieldStrength, 2.0f * catalog->GetStatValue(S(names::kSlotName0)));
    EXPECT_FLOAT_EQ(fighter->powerEffectTime, 10.0f * catalog->GetStatValue(S(names::kSlotName1)));
}

// The game's own items document: the armour's level values are the fighter's defence, a divisor of each hit.
std::string GameItemsDocument()
{
    std::ifstream in(std::string(TAVIX_SOURCE_DIR) + "/content/config/items.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(PlayerSceneTest, EachArmourLevelOfTheGameItemsTakesLessOfAHitThanTheLevelBelow)
{
    const std::string items = GameItemsDocument();
    ASSERT_FALSE(items.empty());
    ListText(std::string(names::kConfigFolder) + "/" + names::kConfigItems, items);
    Fight();
    game::JsonValueNode* levels = game::JsonValueNode::Parse(S(items.c_str()))
                                      ->GetByKey(S(names::kItemUpgradeB))
                                      ->GetByKey(S(names::kCfgLevels));
    ASSERT_GE(levels->Count(), 2);
    EXPECT_EQ(levels->GetAt(0)->GetByKey(S(names::kLevelValue))->GetFloat(), 1.0f)
        << "the first level takes a hit whole";
    const float baseHealth = fighter->maxHealth;
    const float hit = 0.25f;
    float takenBelow = 0;
    for (int32_t level = 0; level < levels->Count(); ++level) {
        SCOPED_TRACE(level);
        // The stored level, read through the catalogue by the rank progress into the fighter's defence.
        Prefs()->SetValue(S(names::kItemUpgradeB), ravlex::BoxValue(level));
        flowManager->rankProgress->Load();
        fighter->maxHealth = baseHealth;
        fighter->Configure(flowManager->rankProgress);
        const float defence = levels->GetAt(level)->GetByKey(S(names::kLevelValue))->GetFloat();
        EXPECT_EQ(fighter->defence, defence);
        const float full = fighter->GetHealth();
        ASSERT_GT(full, hit);
        fighter->TakeHit(hit);
        const float taken = full - fighter->GetHealth();
        EXPECT_FLOAT_EQ(taken, hit / defence);
        if (level > 0) {
            EXPECT_LT(taken, takenBelow) << "a higher armour level takes less";
        }
        takenBelow = taken;
        RunFrames(33);  // past the hurt blink
    }
}

TEST_F(PlayerSceneTest, EachAttackFramePlacesTheBoxByTheTableAndTheClipsPastItOrOfNoAttackSwitchItOff)
{
    Fight();
    PlacePlayer(120, 112);
    game::sp2dClipRecord* up = fighterSprite->ClipByName(S(names::AttackClip1));
    ASSERT_NE(up, nullptr);
    // The fixture's table of the upward attack: x, y, width, height, live.
    const float table[7][5] = {{0, 0, 0, 0, 0},     {16, 28, 22, 28, 0},     {30, 50, 36, 44, 1}, {40, 68, 42, 54, 1},
                               {36, 76, 38, 46.5f, 1}, {24, 58, 28, 34, 0}, {6, 38, 16, 22, 0}};
    for (int32_t f = 0; f < 7; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        attack->OnAttackFrame(fighterSprite, up, nullptr, f);
        const TavixEngine::Vector3 at = TransformOf(Find(names::kHitNameExempt))->GetPosition();
        EXPECT_EQ(at.x, 120 + table[f][0]);
        EXPECT_EQ(at.y, 112 + table[f][1]);
        const TavixEngine::Vector3 size = StrikeBox()->get_size();
        EXPECT_EQ(size.x, table[f][2]);
        EXPECT_EQ(size.y, table[f][3]);
        EXPECT_EQ(size.z, 500);
        EXPECT_EQ(StrikeBox()->get_enabled(), table[f][4] != 0);
    }
    // Another clip: off, not moved.
    attack->OnAttackFrame(fighterSprite, up, nullptr, 3);
    attack->OnAttackFrame(fighterSprite, fighterSprite->ClipByName(S(names::kHurtClip)), nullptr, 1);
    EXPECT_FALSE(StrikeBox()->get_enabled());
    EXPECT_EQ(TransformOf(Find(names::kHitNameExempt))->GetPosition().x, 160);
    // Past the table: off, not moved, one line naming the clip and the frame.
    attack->OnAttackFrame(fighterSprite, up, nullptr, 3);
    LogCapture log;
    attack->OnAttackFrame(fighterSprite, up, nullptr, 7);
    EXPECT_FALSE(StrikeBox()->get_enabled());
    EXPECT_EQ(TransformOf(Find(names::kHitNameExempt))->GetPosition().x, 160);
    EXPECT_EQ(log.Count(std::string("the clip ") + names::AttackClip1 + " raised frame 7"), 1) << log.All();
    // Played: each frame event of the downward attack puts the box where its frame says.
    attack->Attack(2);
    EXPECT_EQ(Clip(), names::AttackClip2);
    RunFrames(3);
    const int32_t shown = fighterSprite->get_Animator()->get_CurrentFrameIndex();
    const float down[5][2] = {{0, 0}, {28, 26}, {50, 12}, {62, 8}, {34, 14}};
    ASSERT_LT(shown, 5);
    EXPECT_EQ(TransformOf(Find(names::kHitNameExempt))->GetPosition().x, 120 + down[shown][0]);
    EXPECT_EQ(TransformOf(Find(names::kHitNameExempt))->GetPosition().y, 112 + down[shown][1]);
}

TEST_F(PlayerSceneTest, TheAttackPadTurnsTapsHoldsAndVerticalSwipesIntoTheirAttacks)
{
    Fight(2, 1);
    // The pad sits at the right edge less 75.
    EXPECT_EQ(TransformOf(ObjectOf(pad))->GetPosition().x, 480 - 75);
    // A grab in the lower right brings knob and base under the finger: the knob re-centred, grab offset 0.
    Touches({Finger(1, kBegan, 400, 100)});
    EXPECT_EQ(TransformOf(ObjectOf(padBase))->GetPosition().x, 400);
    EXPECT_EQ(TransformOf(ObjectOf(padKnob))->GetPosition().y, 100);
    EXPECT_EQ(TransformOf(ObjectOf(padKnob))->GetPosition().z, -700);
    EXPECT_EQ(pad->grabOffsetY, 0);
    EXPECT_EQ(Clip(), names::IdleClip) << "nothing at the press: the mover's idle clip plays";
    Touches({Finger(1, kEnded, 400, 100)});
    EXPECT_EQ(Clip(), names::AttackClip0) << "a tap attacks at its release";
    EXPECT_EQ(pad->trackedFinger, -1);
    RunFrames(12);

    struct Swipe {
        float step;
        const char* clip;
    };
    for (const Swipe& s : {Swipe{25, names::AttackClip1}, Swipe{-25, names::AttackClip2}}) {
        SCOPED_TRACE(s.clip);
        fighterSprite->StopAnimation();
        fighterSprite->get_Animator()->activeClip = nullptr;
        Touches({Finger(2, kBegan, 400, 150)});
        Touches({Finger(2, kMoved, 400, 150 + s.step)});
        EXPECT_EQ(Clip(), s.clip);
        EXPECT_EQ(pad->trackedFinger, -1) << "the swipe ends the press";
        Touches({Finger(2, kEnded, 400, 150 + s.step)});
        EXPECT_EQ(Clip(), s.clip) << "its end is no second attack";
        RunFrames(12);
    }

    // 15 pixels a frame: no swipe; the press ends as a tap.
    fighterSprite->get_Animator()->activeClip = nullptr;
    Touches({Finger(3, kBegan, 400, 100)});
    Touches({Finger(3, kMoved, 400, 115)});
    Touches({Finger(3, kMoved, 400, 130)});
    EXPECT_EQ(Clip(), "<null>");
    EXPECT_TRUE(pad->dragging);
    Touches({Finger(3, kEnded, 400, 130)});
    EXPECT_EQ(Clip(), names::AttackClip0);
    RunFrames(12);

    // Held still: the fourth stationary frame passes 0.1 s and attacks once; the release does not attack again.
    fighterSprite->get_Animator()->activeClip = nullptr;
    Touches({Finger(4, kBegan, 400, 100)});
    for (int32_t k = 1; k <= 3; ++k)
        Touches({Finger(4, kStationary, 400, 100)});
    EXPECT_EQ(Clip(), "<null>");
    Touches({Finger(4, kStationary, 400, 100)});
    EXPECT_EQ(Clip(), names::AttackClip0);
    RunFrames(0);
    Touches({Finger(4, kStationary, 400, 100)});
    Touches({Finger(4, kStationary, 400, 100)});
    const int32_t frameBefore = fighterSprite->get_Animator()->get_CurrentFrameIndex();
    Touches({Finger(4, kEnded, 400, 100)});
    EXPECT_GE(fighterSprite->get_Animator()->get_CurrentFrameIndex(), frameBefore) << "not restarted";
    EXPECT_GT(frameBefore, 0);
    RunFrames(12);

    // Every finger gone while held: kind 0, then released.
    fighterSprite->get_Animator()->activeClip = nullptr;
    Touches({Finger(5, kBegan, 400, 100)});
    Touches({});
    EXPECT_EQ(Clip(), names::AttackClip0);
    EXPECT_EQ(pad->trackedFinger, -1);
    EXPECT_EQ(TransformOf(ObjectOf(padKnob))->GetPosition().x, pad->restX);
}

TEST_F(PlayerSceneTest, AHoldOnTheRightHalfShowsTheChargeAfterItsThresholdAndFiresThePowerPastIt)
{
    Fight(2, 1);
    // The HUD sleeps in the fixture: the flow it asks for the power is set here.
    hud->gameFlow = flowManager;
    // 1/32 s frames, the press frame's delta counted: the hold passes 0.3 s on held frame 9 and 0.7 s on frame 22,
    // where the effect is hidden again and the power asked for.
    struct Case {
        int32_t frames;  // held frames after the press
        bool fires;
    };
    for (const Case& c : {Case{16, false}, Case{26, true}}) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames");
        // The press at the top right, away from the pad.
        Touches({Finger(7, kBegan, 460, 300)});
        std::vector<int32_t> shown;
        for (int32_t k = 1; k <= c.frames; ++k) {
            Touches({Finger(7, kStationary, 460, 300)});
            if (RendererOf(ObjectOf(chargeSprite))->get_enabled())
                shown.push_back(k);
        }
        Touches({Finger(7, kEnded, 460, 300)});
        EXPECT_FALSE(RendererOf(ObjectOf(chargeSprite))->get_enabled());
        std::vector<int32_t> expected;
        // The press frame counts its own delta: the effect shows from the frame the sum passes 0.3 s.
        const int32_t first = 9;
        const int32_t last = c.fires ? 21 : c.frames;
        for (int32_t k = first; k <= last; ++k)
            expected.push_back(k);
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(right->holdTime, 0);
        EXPECT_EQ(flowManager->powerUsed, c.fires);
        RunFrames(2);
    }
}

TEST_F(PlayerSceneTest, TheReachClearsOnlyLaunchedUnitsStrictlyInsideTheLaneAndReportsUnlessMarked)
{
    Fight();
    // The lanes below are of the player's position: the mover, which keeps the player's sort key 34 below it, waits.
    Component<game::PlayerMover>(names::kPlayerObjectName)->Pause();
    playerDepth->SetKeyValue(0);
    PlacePlayer(120, 112);
    auto* trigger = game::AsClass<game::AttackHitTrigger>(
        Find(names::kHitNameStun)->AddComponentOfType(game::TypeOf<game::AttackHitTrigger>()));
    trigger->attack = attack;
    trigger->playerDepth = playerDepth;
    trigger->fightController = boss;
    TavixEngine::GameObject* effectPrefab = ScriptObject("HitEffect");
    trigger->hitEffectPrefab = effectPrefab;
    struct Case {
        const char* name;
        float y;
        bool idle;
        bool cleared;
    };
    const Case cases[] = {{"unit above", 132, false, false}, {"unit below", 92, false, false},
                          {"unit inside", 131.5f, false, true}, {"idle unit", 112, true, false},
                          {"unit NoReport", 100, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TavixEngine::GameObject* unitObject = ScriptObject(c.name);
        TransformOf(unitObject)->set_tag(S(names::kUnitTag));
        TransformOf(unitObject)->SetPosition({200, c.y, 0});
        auto* unit = AddScriptOf<game::BossUnit>(unitObject);
        unit->idle = c.idle;
        unit->groupNumber = 3;
        unit->serial = 17;
        Asleep<game::DepthSortItem>(unitObject);
        auto* box = game::AsClass<TavixEngine::Collider>(Wrap<TavixEngine::Object>(
            AddComponent(static_cast<::GameObject*>(unitObject->m_CachedPtr), ClassIDs::BoxCollider)));
        const int32_t effects = CountNamed("HitEffect(Clone)");
        trigger->OnTriggerEnter(box);
        RunFrame();
        EXPECT_EQ(!TavixEngine::Alive(unitObject), c.cleared);
        EXPECT_EQ(CountNamed("HitEffect(Clone)"), effects + (c.cleared ? 1 : 0));
    }
}

TEST_F(PlayerSceneTest, AFrameDocumentThatDoesNotReadLeavesTheAttacksItSpoilsWithoutFramesAndSaysSoOnce)
{
    // The fixture's document is listed after this one: the resources answer with the first.
    auto* asset = Create<::TextAsset>(ClassIDs::TextAsset);
    asset->SetScriptTextDefault(kTestAttackFramesXml);
    ListResource(*resources, names::AttackFramesResource, asset->GetInstanceID());
    Fight();
    const std::string frame = "<frame x='1' y='2' width='3' height='4' live='true'/>";
    const std::string two = "<attack>" + frame + frame + "</attack>";
    std::string thousand = "<attack>";
    for (int32_t i = 0; i < 1000; ++i)
        thousand += frame;
    thousand += "</attack>";
    struct Case {
        const char* name;
        std::string text;
        std::vector<int32_t> frames;  // per attack type
        const char* logged;           // nullptr: nothing
    };
    const Case cases[] = {
        {"the fixture's", kTestAttackFramesXml, {6, 7, 5}, nullptr},
        {"two attacks", "<a>" + two + two + "</a>", {2, 2, 0}, "attack 2 is missing"},
        {"four attributes", "<a>" + two + "<attack><frame x='1' y='2' width='3' height='4'/></attack>" + two + "</a>",
         {2, 0, 2}, "attack 1 has a frame that does not read"},
        {"a thousand frames", "<a>" + thousand + two + two + "</a>", {1000, 2, 2}, nullptr},
        {"a word for an offset",
         "<a>" + two + two + "<attack><frame x='left' y='2' width='3' height='4' live='true'/></attack></a>",
         {2, 2, 0}, "attack 2 has a frame that does not read"},
        {"no XML", "attack frames", {0, 0, 0}, "does not parse"},
        {"four attacks", "<a>" + two + two + two + two + "</a>", {2, 2, 2}, "4 attack elements"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        asset->SetScriptTextDefault(c.text);
        LogCapture log;
        attack->LoadAttackFrames();
        for (int32_t type = 0; type < 3; ++type)
            EXPECT_EQ((*attack->frameTables)[type].offsets->Count(), c.frames[type]) << "attack " << type;
        EXPECT_EQ(log.Count(names::AttackFramesResource), c.logged != nullptr ? 1 : 0) << log.All();
        if (c.logged != nullptr) {
            EXPECT_EQ(log.Count(c.logged), 1) << log.All();
        }
    }
    // An attack left without frames plays with its box off.
    StrikeBox()->set_enabled(true);
    LogCapture log;
    attack->OnAttackFrame(fighterSprite, fighterSprite->ClipByName(S(names::AttackClip0)), nullptr, 0);
    EXPECT_TRUE(StrikeBox()->get_enabled()) << "four attacks: the first three read";
    asset->SetScriptTextDefault("attack frames");
    attack->LoadAttackFrames();
    attack->OnAttackFrame(fighterSprite, fighterSprite->ClipByName(S(names::AttackClip0)), nullptr, 0);
    EXPECT_FALSE(StrikeBox()->get_enabled());
}

} // namespace
