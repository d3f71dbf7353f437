// The menus' animation helpers on legacy animations in the player loop: the four pauses and the counting pause
// (with the level it leaves for), the effect that ends with its legacy clip or has nothing to watch, the sprite
// effect without a pooled object, and the watcher of a stopped animation.
#include "tests/services/FrameFixture.h"
#include "tests/services/LegacyAnimationScene.h"
#include "tests/sprites/TextSceneFixture.h"

#include "game/menus/AnimationHelpers.h"
#include "game/menus/MenuWidgets.h"
#include "game/names/MenuNames.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dAnimatedSprite.h"
#include "game/sprites/sp2dTextMesh.h"

#include "animation/AnimationModule.h"
#include "animation/clips/AnimationClip.h"
#include "animation/legacy/Animation.h"
#include "object/ModuleRegistration.h"
#include "scripting/ApplicationScriptHooks.h"
#include "scripting/script/Animation.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace names = game::names;

// The recorder below is a free function, so its list lives at file scope. SetUp empties it;
// otherwise the loads of one test would show up in the next.
std::vector<std::string> g_levelsLoaded;

// Takes the place of the engine's level load: it keeps the name, drops the other three arguments
// and starts nothing. Null stands for the operation, so the caller under test must cope with
// getting none.
AsyncOperation* RecordLoad(const std::string& name, int32_t, bool, bool)
{
    g_levelsLoaded.push_back(name);
    return nullptr;
}

class AnimationHelpersTest : public LegacyAnimationScene<TextMeshScene<FrameServicesTest>>
{
protected:
    void SetUp() override
    {
        TextMeshScene<FrameServicesTest>::SetUp();
        g_levelsLoaded.clear();
        // The hooks are read after the base set-up, so the saved copy holds whatever that put in.
        // Only loadLevel is replaced; the other hooks keep working as before.
        savedHooks = GetApplicationScriptHooks();
        ApplicationScriptHooks hooks = savedHooks;
        hooks.loadLevel = &RecordLoad;
        SetApplicationScriptHooks(hooks);
    }
    void TearDown() override
    {
        // Put back before the base tears down, the reverse of SetUp, so that the base finds its
        // own hooks again.
        SetApplicationScriptHooks(savedHooks);
        TextMeshScene<FrameServicesTest>::TearDown();
    }

    // Walks the animation's own enumerator and takes one speed per state, in the enumerator's
    // order. An animation without states gives an empty vector, not a zero.
    static std::vector<float> Speeds(TavixEngine::Animation* animation)
    {
        std::vector<float> speeds;
        ravlex::IEnumerator* walk = animation->GetEnumerator();
        while (walk->MoveNext())
            speeds.push_back(game::AsClass<TavixEngine::AnimationState>(walk->get_Current())->get_speed());
        return speeds;
    }
    static ravlex::String* T(const char* text) { return ravlex::StringNew(text); }

    // Two playing states stopped and kept stopped by the pause; an animation without states is left as it is.
    template <class Pause>
    void CheckPause(const char* name)
    {
        SCOPED_TRACE(name);
        TavixEngine::GameObject* object = ScriptObject("clip");
        TavixEngine::Animation* animation = AddAnimation(object, {MakeClip("Pop", 2.0f), MakeClip("Spin", 3.0f)});
        ASSERT_TRUE(animation->Play());
        animation->PlayNamed(T("Spin"));
        animation->Play(T("Pop"), 0);
        // Both states must run at 1 first, or the zeros after the pause would prove nothing.
        EXPECT_EQ(Speeds(animation), (std::vector<float>{1, 1}));
        auto* pause = AddScriptOf<Pause>(object);
        pause->PauseAnimation();
        EXPECT_EQ(Speeds(animation), (std::vector<float>{0, 0}));
        // The second call tells a pause from a toggle: a toggle would bring the speeds back to 1
        // here.
        pause->PauseAnimation();
        EXPECT_EQ(Speeds(animation), (std::vector<float>{0, 0}));
        EXPECT_TRUE(animation->get_isPlaying()) << "paused, not stopped";

        TavixEngine::GameObject* bare = ScriptObject("bare");
        TavixEngine::Animation* empty = AddAnimation(bare, {});
        AddScriptOf<Pause>(bare)->PauseAnimation();
        EXPECT_TRUE(Speeds(empty).empty());
    }

    // A copy of the whole hook set, which is shared beyond this fixture and therefore has to be
    // restored after each test.
    ApplicationScriptHooks savedHooks;
};

TEST_F(AnimationHelpersTest, EachPauseStopsEveryStateOfItsObjectAndKeepsThemStopped)
{
    // The pause type is a template argument, because CheckPause needs nothing from it but a
    // PauseAnimation method. Each call builds its own two objects, so no pause sees states that
    // another one stopped.
    CheckPause<game::AnimationPauseA>("A");
    CheckPause<game::AnimationPauseB>("B");
    CheckPause<game::AnimationPauseC>("C");
    CheckPause<game::AnimationPauseD>("D");
}

TEST_F(AnimationHelpersTest, TheCountingPauseResumesUpToFivePausesAndLeavesAfterSix)
{
    TavixEngine::GameObject* object = ScriptObject("counted");
    TavixEngine::Animation* animation = AddAnimation(object, {MakeClip("Pop", 2.0f), MakeClip("Spin", 3.0f)});
    ASSERT_TRUE(animation->Play());
    auto* counted = AddScriptOf<game::CountedAnimationPause>(object);
    game::sp2dTextMesh* mesh = NewText(NewFont(), "", {}, "count");
    // The pause is given the object that carries the text, not the text itself; the count is then
    // read back from the mesh's settings.
    counted->textObject = static_cast<TavixEngine::GameObject*>(mesh->GetGameObject());
    // Rounds 1 to 5 pause to {0, 0} and resume to {1, 1} with no load. In round 6 the count is 6,
    // so ResumeOrLeave loads the next scene and the speeds stay at 0.
    for (int32_t pause = 1; pause <= 6; ++pause)
    {
        SCOPED_TRACE(pause);
        counted->PauseAndCount();
        EXPECT_EQ(counted->pauseCount, pause);
        EXPECT_EQ(ravlex::StringToUtf8(mesh->settings->text), std::to_string(pause) + names::CountSuffixText);
        EXPECT_EQ(Speeds(animation), (std::vector<float>{0, 0}));
        counted->ResumeOrLeave();
        if (pause <= 5)
        {
            EXPECT_EQ(Speeds(animation), (std::vector<float>{1, 1}));
            EXPECT_TRUE(g_levelsLoaded.empty());
        }
        else
        {
            EXPECT_EQ(Speeds(animation), (std::vector<float>{0, 0}));
            // Comparing the whole list also proves that the scene was asked for once and that
            // nothing else was loaded.
            EXPECT_EQ(g_levelsLoaded, (std::vector<std::string>{names::ScoreResultsNextScene}));
        }
    }
}

TEST_F(AnimationHelpersTest, ALegacyEffectIsDestroyedWhenItsClipEndsAndOneWithNothingStays)
{
    // Both objects are built inactive and switched on once complete, so the helper wakes with the
    // animation already beside it.
    TavixEngine::GameObject* effect = ScriptObject("effect", nullptr, false);
    TavixEngine::Animation* animation = AddAnimation(effect, {MakeClip("Burst", 0.25f)});
    AddScriptOf<game::EffectAutoDespawn>(effect);
    TavixEngine::GameObject* plain = ScriptObject("plain", nullptr, false);
    AddScriptOf<game::EffectAutoDespawn>(plain);
    effect->SetActive(true);
    plain->SetActive(true);
    ASSERT_TRUE(animation->Play());
    RunFrames(3);
    EXPECT_TRUE(TavixEngine::Alive(effect)) << "kept while its clip plays";
    // This fixture's loop does not advance legacy clips, so the clip's end is made by stopping it.
    animation->Stop();
    RunFrame();
    EXPECT_FALSE(TavixEngine::Alive(effect)) << "destroyed in the first frame it no longer plays";
    // By now the plain object has lived through nine frames (3 + 1 + 5). It has neither an
    // animation nor a sprite, so nothing tells the helper that its effect is over.
    RunFrames(5);
    EXPECT_TRUE(TavixEngine::Alive(plain));
}

TEST_F(AnimationHelpersTest, ASpriteEffectWithoutAPooledObjectLogsTheNullReferenceAndTheFrameGoesOn)
{
    TavixEngine::GameObject* effect = ScriptObject("effect", nullptr, false);
    // The mesh filter and renderer are added to the native object behind the script object, before
    // the sprite script is.
    AddComponent(static_cast<::GameObject*>(effect->m_CachedPtr), ClassIDs::MeshFilter);
    AddComponent(static_cast<::GameObject*>(effect->m_CachedPtr), ClassIDs::MeshRenderer);
    AddScriptOf<game::sp2dAnimatedSprite>(effect);
    auto* helper = AddScriptOf<game::EffectAutoDespawn>(effect);
    // The capture opens before the activation, so the exception is seen whether it is logged while
    // the object wakes or in the frame after it.
    LogCapture log;
    effect->SetActive(true);
    RunFrame();
    EXPECT_TRUE(log.Contains("NullReferenceException")) << log.All();
    // The helper did find its sprite, and the failed step left that sprite alive.
    EXPECT_TRUE(TavixEngine::Alive(helper->sprite));
}

TEST_F(AnimationHelpersTest, TheWatcherOfAStoppedAnimationSwitchesItselfOffInItsFirstFrame)
{
    // The two objects are built alike and differ in one thing: nobody calls Play on this one. The
    // different outcome therefore comes from the playing state alone.
    TavixEngine::GameObject* still = ScriptObject("still", nullptr, false);
    AddAnimation(still, {MakeClip("Pop", 2.0f)});
    auto* watcher = AddScriptOf<game::AnimationWatcher>(still);
    TavixEngine::GameObject* moving = ScriptObject("moving", nullptr, false);
    TavixEngine::Animation* playing = AddAnimation(moving, {MakeClip("Pop", 2.0f)});
    auto* busy = AddScriptOf<game::AnimationWatcher>(moving);
    still->SetActive(true);
    moving->SetActive(true);
    // Play has to come before the first frame, because that is when a watcher with a stopped
    // animation switches itself off.
    ASSERT_TRUE(playing->Play());
    RunFrame();
    EXPECT_FALSE(watcher->get_enabled());
    EXPECT_TRUE(busy->get_enabled());
}

TEST_F(AnimationHelpersTest, TheRewardIconPlaysItsPopClipForAnyKind)
{
    // Kind 2 has a look of its own, while 5 and -1 lie outside the kinds 0 to 4 that have one. The
    // clip must play for those two as well.
    for (int32_t kind : {2, 5, -1})
    {
        SCOPED_TRACE(kind);
        TavixEngine::GameObject* object = ScriptObject("icon", nullptr, false);
        auto* icon = AddScriptOf<game::RewardIcon>(object);
        icon->kind3Look = ScriptObject("kind3", object);
        icon->kind0Look = ScriptObject("kind0", object);
        icon->kind2Look = ScriptObject("kind2", object);
        icon->kind1Look = ScriptObject("kind1", object);
        icon->kind4Look = ScriptObject("kind4", object);
        // No field of the icon is set to this child, so the icon has to find the animation by
        // itself.
        TavixEngine::Animation* pop =
            AddAnimation(ScriptObject(names::RewardIconAnimChildName, object), {MakeClip("Pop", 0.5f)});
        object->SetActive(true);
        EXPECT_FALSE(pop->get_isPlaying());
        icon->Show(kind);
        EXPECT_TRUE(pop->get_isPlaying());
        // For 5 and -1 this expects the look of kind 2 to be off: an unknown kind must not fall
        // back to it.
        EXPECT_EQ(icon->kind2Look->get_activeSelf(), kind == 2);
    }
}

} // namespace
