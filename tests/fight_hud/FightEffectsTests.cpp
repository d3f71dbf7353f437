// The fight's short-lived feedback in the player loop: the combo pop-up (its depth from the touch controls, its
// count on the digit sprites, the delayed hide a new count cancels) and the one-shot sprite effects (gone in the
// first frame their clip is not playing; a pooled copy back in its pool and playing again on its next spawn).
#include "tests/services/FrameFixture.h"
#include "tests/services/LegacyAnimationScene.h"
#include "tests/sprites/TextSceneFixture.h"

#include "game/fight/FightEffects.h"
#include "game/names/FightNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/DigitDisplay.h"
#include "game/services/ObjectPool.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dAnimatedSprite.h"
#include "game/sprites/sp2dSprite.h"
#include "game/sprites/sp2dSpriteAnimation.h"

#include "scripting/script/Animation.h"
#include "scripting/script/Time.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace names = game::names;
using game::ObjectPool;

class FightEffectsTest : public LegacyAnimationScene<TextMeshScene<FrameServicesTest>>
{
protected:
    void SetUp() override
    {
        LegacyAnimationScene<TextMeshScene<FrameServicesTest>>::SetUp();
        ObjectPool::s_instance = nullptr;
        ObjectPool::s_poolsByName = nullptr;
        collection = NewCollection({Quad({.name = "d0", .x1 = 1}), Quad({.name = "d1", .x1 = 2}),
                                    Quad({.name = "d2", .x1 = 3}), Quad({.name = "d3", .x1 = 4})});
    }
    void TearDown() override
    {
        ObjectPool::s_instance = nullptr;
        ObjectPool::s_poolsByName = nullptr;
        LegacyAnimationScene<TextMeshScene<FrameServicesTest>>::TearDown();
    }

    static ::GameObject* Native(TavixEngine::GameObject* object)
    {
        return static_cast<::GameObject*>(object->m_CachedPtr);
    }
    static TavixEngine::GameObject* ObjectOf(TavixEngine::Component* component)
    {
        return game::AsClass<TavixEngine::GameObject>(component->GetGameObject());
    }

    // A digit sprite at x whose one clip holds the digits' frames, digit k on sprite k % 4.
    game::sp2dAnimatedSprite* Digit(TavixEngine::GameObject* parent, float x)
    {
        auto* clip = ravlex::New<game::sp2dClipRecord>();
        clip->clipName = ravlex::StringNew("Digits");
        clip->framesPerSecond = 1;
        clip->frameList = ravlex::NewArray<game::sp2dFrameRecord*>(10);
        for (int32_t k = 0; k < 10; ++k) {
            auto* frame = ravlex::New<game::sp2dFrameRecord>();
            frame->frameCollection = collection;
            frame->frameSpriteIndex = k % 4;
            clip->frameList->Elements()[k] = frame;
        }
        auto* library = AddScriptOf<game::sp2dSpriteAnimation>(ScriptObject("digit clips"));
        library->clipList = ArrayOfValues<game::sp2dClipRecord*>({clip});
        // Woken with its library, which its animator takes as it wakes.
        TavixEngine::GameObject* object = ScriptObject("Digit", parent, false);
        AddComponent(Native(object), ClassIDs::MeshFilter);
        AddComponent(Native(object), ClassIDs::MeshRenderer);
        auto* sprite = AddScriptOf<game::sp2dAnimatedSprite>(object);
        sprite->sourceCollection = collection;
        sprite->legacyLibrary = library;
        sprite->legacyClipIndex = 0;
        TransformOf(object)->SetLocalPosition({x, 0, 0});
        object->SetActive(true);
        return sprite;
    }

    // The touch controls at depth -30 and the pop-up at (240, 250, -5) with its two clips and its digits: tens left
    // of ones.
    game::ComboPopup* NewPopup()
    {
        TransformOf(ScriptObject(names::kTouchControlsObjectName))->SetPosition({10, 20, -30});
        TavixEngine::GameObject* popup = ScriptObject(names::kComboDisplayObjectName);
        TransformOf(popup)->SetPosition({240, 250, -5});
        popupAnimation = AddAnimation(popup, {MakeClip(names::ComboShowAnimation, 0.25f),
                                              MakeClip(names::ComboHideAnimation, 0.5f)});
        TavixEngine::GameObject* digits = ScriptObject(names::ComboDigitsObjectName, popup);
        tens = Digit(digits, -8);
        ones = Digit(digits, 8);
        AddScriptOf<game::DigitDisplay>(digits);
        return AddScriptOf<game::ComboPopup>(popup);
    }
    bool Hiding(game::ComboPopup* popup) { return popup->IsInvoking(ravlex::StringNew(names::ComboHideMethod)); }
    bool Playing(const char* clip) { return popupAnimation->IsPlaying(ravlex::StringNew(clip)); }

    // An effect: a sprite on the object, its legacy clip of the length played as it loads (none when 0).
    TavixEngine::GameObject* NewEffect(const char* name, float clipLength, bool active = true)
    {
        TavixEngine::GameObject* effect = ScriptObject(name, nullptr, false);
        AddComponent(Native(effect), ClassIDs::MeshFilter);
        AddComponent(Native(effect), ClassIDs::MeshRenderer);
        auto* sprite = AddScriptOf<game::sp2dSprite>(effect);
        sprite->sourceCollection = collection;
        std::vector<::AnimationClip*> clips;
        if (clipLength > 0)
            clips.push_back(MakeClip("EffectPlay", clipLength));
        AddAnimation(effect, clips);
        AddScriptOf<game::SpriteEffect>(effect);
        if (active) {
            effect->SetActive(true);
            // As a loaded effect's clip plays by itself.
            if (clipLength > 0)
                game::AsClass<TavixEngine::Animation>(effect->get_animation())->Play();
        }
        return effect;
    }

    game::sp2dSpriteCollectionData* collection = nullptr;
    TavixEngine::Animation* popupAnimation = nullptr;
    game::sp2dAnimatedSprite* tens = nullptr;
    game::sp2dAnimatedSprite* ones = nullptr;
};

TEST_F(FightEffectsTest, ThePopupTakesTheTouchControlsDepthAndKeepsItsPlace)
{
    game::ComboPopup* popup = NewPopup();
    RunFrame();
    const TavixEngine::Vector3 at = TransformOf(ObjectOf(popup))->GetPosition();
    EXPECT_FLOAT_EQ(at.x, 240);
    EXPECT_FLOAT_EQ(at.y, 250);
    EXPECT_FLOAT_EQ(at.z, -30);
    EXPECT_EQ(popup->depthReference, Find(names::kTouchControlsObjectName));
    EXPECT_EQ(popup->animation, popupAnimation);
    EXPECT_TRUE(TavixEngine::Alive(popup->digits));
}

TEST_F(FightEffectsTest, ShowPlaysTheShowClipAndTheCountLandsOnTheDigits)
{
    game::ComboPopup* popup = NewPopup();
    RunFrame();
    ObjectOf(popup)->SetActive(false);
    popup->Show();
    EXPECT_TRUE(ObjectOf(popup)->get_activeSelf());
    EXPECT_TRUE(Playing(names::ComboShowAnimation));
    for (int32_t count : {7, 23, 40}) {
        SCOPED_TRACE(count);
        popup->SetCount(count);
        // Digit k shows the frame k, whose sprite is k % 4.
        EXPECT_EQ(ones->CurrentSpriteIndex(), (count % 10) % 4);
        EXPECT_EQ(tens->CurrentSpriteIndex(), (count / 10) % 4);
    }
}

TEST_F(FightEffectsTest, AHiddenPopupWhoseStartNeverRanStillShowsItsCount)
{
    // Hidden as the boss starts, before the pop-up's own start and its digits' own start ran.
    game::ComboPopup* popup = NewPopup();
    ObjectOf(popup)->SetActive(false);
    RunFrame();
    LogCapture log;
    popup->Show();
    popup->SetCount(12);
    EXPECT_EQ(log.Count("Exception"), 0) << log.All();
    EXPECT_TRUE(Playing(names::ComboShowAnimation));
    EXPECT_EQ(ones->CurrentSpriteIndex(), 2);
    EXPECT_EQ(tens->CurrentSpriteIndex(), 1);
}

TEST_F(FightEffectsTest, HideDeactivatesOneSecondLaterUnlessACountComesFirst)
{
    game::ComboPopup* popup = NewPopup();
    RunFrame();
    popup->Show();
    popup->SetCount(3);
    popup->Hide();
    EXPECT_TRUE(Playing(names::ComboHideAnimation));
    EXPECT_TRUE(Hiding(popup));
    // 1 s is 32 frames of 1/32 s: still shown before, gone after.
    RunFrames(31);
    EXPECT_TRUE(ObjectOf(popup)->get_activeSelf());
    RunFrames(2);
    EXPECT_FALSE(ObjectOf(popup)->get_activeSelf());

    // Hidden again, then a new count within the second: it stays.
    popup->Show();
    popup->Hide();
    RunFrames(16);
    popup->SetCount(1);
    EXPECT_FALSE(Hiding(popup));
    RunFrames(40);
    EXPECT_TRUE(ObjectOf(popup)->get_activeSelf());
}

TEST_F(FightEffectsTest, AnEffectWithoutAPlayingClipLeavesOnItsFirstFrame)
{
    TavixEngine::GameObject* still = NewEffect("Still", 0);
    TavixEngine::GameObject* playing = NewEffect("Playing", 0.5f);
    RunFrame();
    EXPECT_FALSE(TavixEngine::Alive(still));
    EXPECT_TRUE(TavixEngine::Alive(playing));
}

TEST_F(FightEffectsTest, AnEffectLeavesInTheFirstFrameItsClipIsOver)
{
    TavixEngine::GameObject* effect = NewEffect("Burst", 0.5f);
    RunFrames(3);
    ASSERT_TRUE(TavixEngine::Alive(effect)) << "kept while its clip plays";
    // This fixture's loop does not advance legacy clips: the clip's end is made by stopping it.
    game::AsClass<TavixEngine::Animation>(effect->get_animation())->Stop();
    RunFrame();
    EXPECT_FALSE(TavixEngine::Alive(effect));
}

TEST_F(FightEffectsTest, APooledEffectGoesBackToItsPoolAndPlaysAgainOnItsNextSpawn)
{
    TavixEngine::GameObject* prefab = NewEffect("HitEffect", 0.25f, false);
    AddScriptOf<game::PooledObject>(prefab);
    auto* pool = ravlex::New<game::PrefabPool>();
    pool->prefab = game::AsClass<game::PooledObject>(prefab->GetComponent(game::TypeOf<game::PooledObject>()));
    pool->preloadAmount = 1;
    TavixEngine::GameObject* holder = ScriptObject("pools", nullptr, false);
    AddScriptOf<ObjectPool>(holder)->pools = ArrayOfValues<game::PrefabPool*>({pool});
    holder->SetActive(true);
    RunFrame();
    TavixEngine::GameObject* first = nullptr;
    for (int32_t spawn = 1; spawn <= 3; ++spawn) {
        SCOPED_TRACE(spawn);
        TavixEngine::GameObject* copy = ObjectPool::Spawn(prefab);
        ASSERT_TRUE(TavixEngine::Alive(copy));
        if (first == nullptr)
            first = copy;
        EXPECT_EQ(copy, first) << "the one copy comes back each time";
        auto* animation = game::AsClass<TavixEngine::Animation>(copy->get_animation());
        EXPECT_TRUE(animation->get_isPlaying()) << "the spawn starts the clip";
        RunFrames(3);
        EXPECT_TRUE(copy->get_activeSelf()) << "shown while its clip plays";
        animation->Stop();
        RunFrame();
        EXPECT_FALSE(copy->get_activeSelf());
        EXPECT_TRUE(TavixEngine::Alive(copy)) << "returned, not destroyed";
        EXPECT_TRUE(ObjectPool::IsPooled(copy));
    }
}

} // namespace
