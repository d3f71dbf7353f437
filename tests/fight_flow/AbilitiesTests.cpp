// The special abilities on the fight scene's objects in the player loop: the payment of a use, the start animation
// with the fighter hidden and busy, each begin with its hit box around the player, the shots counted down by their
// effects, the timed one by the frame time, the strike's strength, the refused begin after a stop during the start,
// and the manager's frame that finishes the active one.
#include "tests/fight_flow/GameFlowSceneFixture.h"

#include "game/fight/Abilities.h"
#include "game/fight/BossHitReceiver.h"
#include "game/fight/SpawnValueCarrier.h"
#include "game/services/DisplayProfile.h"
#include "game/sprites/sp2dSpriteAnimation.h"
#include "game/sprites/sp2dSpriteAnimator.h"

#include "scripting/script/Collision.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int32_t kShot = 0, kTimed = 1, kStrike = 2;

class AbilitiesTest : public GameFlowSceneTest
{
protected:
    // The fight started with the owned units; the ability boost's slot as given, the abilities made again so
    // their start reads it.
    void Fight(int32_t owned, bool tutorialDone = true, bool boosted = false)
    {
        StartedScene({.tutorialDone = tutorialDone});
        Prefs()->SetValue(S(names::kPrefPowerCharges), ravlex::BoxValue(owned));
        Prefs()->SetSlotValue(S(names::kPrefBoostSlots), S(names::kSlotName4), ravlex::BoxValue(boosted));
        // The shot's projectile, a plain object at the origin.
        projectile = Root("ProjectilePrefab");
        manager = game::AsClass<game::AbilityManager>(
            ObjectOf(flowManager)->GetComponent(game::TypeOf<game::AbilityManager>()));
        manager->abilities->Clear();
        manager->InitAbilities();
        Shot()->projectilePrefab = projectile;
        PlayerTransform()->SetPosition({130, 90, 0});
        // The timed ability's stop reaches the boss's hit receiver (asleep: its start needs the boss's scene).
        Asleep<game::BossHitReceiver>(Find(names::kBossObjectName));
    }
    game::ShotAbility* Shot() { return static_cast<game::ShotAbility*>(manager->abilities->get_Item(kShot)); }
    game::TimedAbility* Timed() { return static_cast<game::TimedAbility*>(manager->abilities->get_Item(kTimed)); }
    game::StrikeAbility* Strike() { return static_cast<game::StrikeAbility*>(manager->abilities->get_Item(kStrike)); }
    TavixEngine::Transform* PlayerTransform() { return TransformOf(ObjectOf(fighter)); }
    game::sp2dAnimatedSprite* StartSprite() { return Animated(names::AbilityStartSpriteName); }
    game::sp2dAnimatedSprite* EffectSprite() { return Animated(names::AbilityEffectSpriteName); }
    game::sp2dAnimatedSprite* Animated(const char* name)
    {
        return game::AsClass<game::sp2dAnimatedSprite>(Find(name)->GetComponent(game::TypeOf<game::sp2dAnimatedSprite>()));
    }
    static bool Shown(TavixEngine::Component* component)
    {
        return game::AsClass<TavixEngine::Renderer>(ObjectOf(component)->get_renderer())->get_enabled();
    }
    static std::string ClipOf(game::sp2dAnimatedSprite* sprite)
    {
        game::sp2dClipRecord* clip = sprite->ActiveClip();
        return clip != nullptr && sprite->get_Animator()->get_IsRunning() ? U8(clip->clipName) : "<none>";
    }
    TavixEngine::BoxCollider* AbilityBox()
    {
        return game::AsClass<TavixEngine::BoxCollider>(Find(names::kHitNameStun)->get_collider());
    }
    int32_t Owned() { return Prefs()->GetInt(S(names::kPrefPowerCharges)); }
    // Frames until the start clip (4 frames at 10 a second) is done: its 0.4 s on frames of 1/32 s.
    void PastTheStart() { RunFrames(static_cast<int32_t>(std::ceil(0.4 / kDelta)) + 1); }

    game::AbilityManager* manager = nullptr;
    TavixEngine::GameObject* projectile = nullptr;
};

// A use is paid from the owned units, or from the fight's cap when the fight limits them; before the tutorial is
// done it is free; what cannot be paid, kind 3 and a request while one is active start nothing.
TEST_F(AbilitiesTest, AUseIsPaidFromTheOwnedUnitsOrTheFightsCap)
{
    struct Case {
        const char* what;
        bool tutorialDone;
        int32_t mode;
        int32_t owned, cap, kind;
        bool started;
        int32_t ownedAfter, capAfter;
    };
    const Case cases[] = {
        {"two owned", true, 0, 2, 9, kTimed, true, 1, 9},
        {"none owned", true, 0, 0, 9, kShot, false, 0, 9},
        {"the tutorial's free use", false, 0, 0, 9, kStrike, true, 0, 9},
        {"kind 3", true, 0, 4, 9, 3, false, 4, 9},
        {"the fight's cap below the owned", true, 1, 5, 2, kShot, true, 4, 1},
        {"the owned below the cap", true, 2, 1, 3, kTimed, true, 0, 0},
        {"a cap of none", true, 1, 5, 0, kTimed, false, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fight(c.owned, c.tutorialDone);
        flowManager->mode = c.mode;
        flowManager->SetPowerChargeCap(c.cap);
        EXPECT_EQ(manager->TryActivate(c.kind), c.started);
        EXPECT_EQ(Owned(), c.ownedAfter);
        EXPECT_EQ(flowManager->powerChargeCap, c.capAfter);
        EXPECT_EQ(manager->GetActive() != nullptr, c.started);
        if (c.started) {
            EXPECT_EQ(manager->GetActive()->kindId, c.kind);
            EXPECT_FALSE(manager->TryActivate(kShot)) << "one at a time";
            EXPECT_EQ(Owned(), c.ownedAfter) << "the refused request pays nothing";
        }
        TearDownScene();
    }
}

// The activation shows the start clip with the fighter hidden and out of harm's way, shows the bar full and puts
// the ability's power on the hit box; a begin during the start is absorbed; at the start's end the hold clip plays,
// the fighter is back and the effect begins at once, its hit box placed.
TEST_F(AbilitiesTest, TheStartAnimationHidesTheFighterAndItsEndBeginsTheEffect)
{
    Fight(3);
    ASSERT_TRUE(manager->TryActivate(kTimed));
    game::TimedAbility* timed = Timed();
    EXPECT_TRUE(Shown(StartSprite()));
    EXPECT_EQ(ClipOf(StartSprite()), names::TimedAbilityStartClip);
    EXPECT_FALSE(Shown(fighter->GetAnimSprite()));
    EXPECT_TRUE(fighter->busy);
    EXPECT_EQ(fighter->barMax, 5.0f) << "the second gear's 5 seconds, no boost";
    EXPECT_EQ(game::AsClass<game::SpawnValueCarrier>(Find(names::kHitNameStun)->GetComponent(
                  game::TypeOf<game::SpawnValueCarrier>()))->GetFloatValue(),
              timed->power);

    EXPECT_TRUE(manager->BeginActiveIfReady()) << "absorbed";
    EXPECT_FALSE(timed->running);
    EXPECT_FALSE(Shown(EffectSprite()));

    PastTheStart();
    EXPECT_EQ(ClipOf(StartSprite()), names::TimedAbilityHoldClip);
    EXPECT_TRUE(fighter->busy) << "the timed effect keeps the fighter out of harm's way";
    EXPECT_TRUE(timed->running);
    EXPECT_TRUE(Shown(EffectSprite()));
    EXPECT_EQ(ClipOf(EffectSprite()), names::TimedAbilityEffectClip);
    EXPECT_TRUE(manager->IsInvoking(S(names::AbilityRepeatMethod)));
}

// Each kind's hit box sits at its offset from the player in world axes, of its size (the timed one's times the
// content scale) and 500 deep.
TEST_F(AbilitiesTest, EachKindsHitBoxSitsAtItsOffsetFromThePlayer)
{
    struct Case {
        int32_t kind;
        float scale;
        TavixEngine::Vector3 offset;
        TavixEngine::Vector2 size;
    };
    const Case cases[] = {{kShot, 2, {20, 0, 0}, {25, 25}},
                          {kTimed, 2, {0, 25, 0}, {60 * 2, 120 * 2}},
                          {kStrike, 2, {0, 25, 0}, {150, 100}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Fight(3);
        game::GameServices::Instance()->GetDisplayProfile()->contentScale = c.scale;
        manager->abilities->Clear();
        manager->InitAbilities();
        Shot()->projectilePrefab = projectile;
        ASSERT_TRUE(manager->TryActivate(c.kind));
        PastTheStart();
        TavixEngine::Vector3 player = PlayerTransform()->GetPosition();
        TavixEngine::Vector3 at = TransformOf(ObjectOf(AbilityBox()))->GetPosition();
        EXPECT_EQ(at.x, player.x + c.offset.x);
        EXPECT_EQ(at.y, player.y + c.offset.y);
        EXPECT_EQ(at.z, player.z + c.offset.z);
        TavixEngine::Vector3 size = AbilityBox()->get_size();
        EXPECT_EQ(size.x, c.size.x);
        EXPECT_EQ(size.y, c.size.y);
        EXPECT_EQ(size.z, 500.0f);
        TearDownScene();
    }
}

// Three shots: each begin spawns one projectile at the player's position plus its offset 0.2 s later, each effect's
// end takes one shot off the bar, and the frame after the third the ability is finished and gone.
TEST_F(AbilitiesTest, AShotAbilityEndsTheFrameAfterItsThirdEffect)
{
    Fight(1);
    ASSERT_TRUE(manager->TryActivate(kShot));
    game::ShotAbility* shot = Shot();
    EXPECT_EQ(shot->amount, 3.0f);
    PastTheStart();  // the first begins at the start's end
    for (int32_t fired = 1; fired <= 3; ++fired) {
        SCOPED_TRACE(fired);
        if (fired > 1)
            ASSERT_TRUE(manager->BeginActiveIfReady());
        ASSERT_TRUE(shot->running);
        // The effect's 0.3 s (3 frames at 10 a second) and the repeat step's 0.2 s both pass.
        RunFrames(static_cast<int32_t>(std::ceil(0.3 / kDelta)) + 1);
        EXPECT_FALSE(shot->running);
        EXPECT_EQ(shot->amount, 3.0f - fired);
        EXPECT_FLOAT_EQ(TransformOf(ObjectOf(fighter->bar))->GetLocalScale().x, (3.0f - fired) / 3.0f);
        EXPECT_EQ(CountNamed("ProjectilePrefab(Clone)"), fired);
    }
    EXPECT_EQ(manager->GetActive(), nullptr) << "the third effect's end leaves 0, which the next frame's tick sees";
    EXPECT_FALSE(Shown(StartSprite()));
    EXPECT_FALSE(Shown(fighter->bar)) << "the bar hidden";
    EXPECT_FALSE(AbilityBox()->get_enabled());
    // Every shot left from the player's position plus the projectile's offset.
    TavixEngine::Vector3 player = PlayerTransform()->GetPosition();
    TavixEngine::GameObject* clone = Find("ProjectilePrefab(Clone)");
    TavixEngine::Vector3 at = TransformOf(clone)->GetPosition();
    EXPECT_EQ(at.x, player.x + 65);
    EXPECT_EQ(at.y, player.y - 5);
}

// A timed ability of 5 s ends on the first frame its time is at or below 0, counted from the activation (the start
// animation included); its bar shrinks with it.
TEST_F(AbilitiesTest, ATimedAbilityEndsOnTheFrameItsTimeRunsOut)
{
    Fight(1);
    ASSERT_TRUE(manager->TryActivate(kTimed));
    game::TimedAbility* timed = Timed();
    // The frames the amount lasts, subtracting each frame's time as the ability does.
    float left = 5.0f;
    int32_t frames = 0;
    while (left > 0.0f) {
        left -= static_cast<float>(kDelta);
        ++frames;
    }
    RunFrames(frames / 2);
    EXPECT_FLOAT_EQ(TransformOf(ObjectOf(fighter->bar))->GetLocalScale().x, timed->amount / 5.0f);
    EXPECT_LT(timed->amount, 5.0f);
    RunFrames(frames - frames / 2 - 1);
    EXPECT_EQ(manager->GetActive(), timed) << "one frame before its end";
    RunFrame();
    EXPECT_EQ(manager->GetActive(), nullptr);
    EXPECT_FALSE(timed->running);
    EXPECT_FALSE(Shown(EffectSprite()));
    EXPECT_FALSE(manager->IsInvoking(S(names::AbilityRepeatMethod))) << "the stop cancels the repeat step";
    EXPECT_FALSE(fighter->busy);
}

// The timed ability's repeat step switches its hit box, so the boss meets it anew; stopped while its start clip is
// still on, its next begin (the one the start's end makes) is refused once, and the one after that begins.
TEST_F(AbilitiesTest, ATimedAbilityStoppedDuringItsStartRefusesTheNextBeginOnce)
{
    Fight(2);
    ASSERT_TRUE(manager->TryActivate(kTimed));
    game::TimedAbility* timed = Timed();
    timed->EnableHitBox();
    timed->Repeat();
    EXPECT_FALSE(AbilityBox()->get_enabled());
    timed->Repeat();
    EXPECT_TRUE(AbilityBox()->get_enabled());

    manager->StopActive();
    EXPECT_TRUE(timed->suppressNextBegin);
    EXPECT_FALSE(AbilityBox()->get_enabled());
    PastTheStart();
    EXPECT_FALSE(timed->running) << "the start's end asked to begin and was refused";
    EXPECT_FALSE(timed->suppressNextBegin);
    EXPECT_TRUE(manager->BeginActiveIfReady());
    EXPECT_TRUE(timed->running);
}

// The strike's strength is the third gear's value, times the ability boost's when its slot is owned; its own box
// carries no damage, and one effect ends it.
TEST_F(AbilitiesTest, TheStrikesStrengthAndItsSingleEffect)
{
    for (const auto& [boosted, strength] : {std::pair{false, 2.5f}, std::pair{true, 2.5f * 1.5f}}) {
        SCOPED_TRACE(boosted);
        Fight(1, true, boosted);
        EXPECT_EQ(Strike()->GetStrength(), strength);
        EXPECT_EQ(Strike()->power, 0.0f);
        EXPECT_EQ(Timed()->amount, 0.0f) << "prepared only when used";
        TearDownScene();
    }
    Fight(1, true, true);
    ASSERT_TRUE(manager->TryActivate(kStrike));
    PastTheStart();
    ASSERT_TRUE(Strike()->running);
    RunFrames(static_cast<int32_t>(std::ceil(0.3 / kDelta)) + 2);
    EXPECT_EQ(manager->GetActive(), nullptr);
    EXPECT_EQ(Owned(), 0);
}

// The timed ability's time is the boosted one when the boost's slot is owned.
TEST_F(AbilitiesTest, TheBoostLengthensTheTimedAbility)
{
    Fight(1, true, true);
    ASSERT_TRUE(manager->TryActivate(kTimed));
    EXPECT_EQ(Timed()->amount, 5.0f * 1.5f);
    EXPECT_EQ(fighter->barMax, 5.0f * 1.5f);
}

} // namespace
