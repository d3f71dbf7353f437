// The pooled sprite effect in the player loop: every spawn from its pool plays the sprite's default clip, and the
// object goes back to the pool in the first frame in which the sprite no longer animates.
#include "tests/services/FrameFixture.h"

#include "game/menus/AnimationHelpers.h"
#include "game/services/ObjectPool.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dAnimatedSprite.h"
#include "game/sprites/sp2dSpriteAnimation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using game::ObjectPool;

class PooledEffectTest : public FrameServicesTest
{
protected:
    void SetUp() override
    {
        FrameServicesTest::SetUp();
        ObjectPool::s_instance = nullptr;
        ObjectPool::s_poolsByName = nullptr;
        collection = NewCollection({Quad({.name = "spark", .x1 = 1}), Quad({.name = "flash", .x1 = 2})});
    }
    void TearDown() override
    {
        ObjectPool::s_instance = nullptr;
        ObjectPool::s_poolsByName = nullptr;
        FrameServicesTest::TearDown();
    }

    // A clip played once, of n frames at the rate.
    game::sp2dClipRecord* Clip(int32_t n, float fps)
    {
        auto* clip = ravlex::New<game::sp2dClipRecord>();
        clip->clipName = Text("burst");
        clip->playMode = static_cast<int32_t>(game::ClipPlayMode::PlayOnce);
        clip->framesPerSecond = fps;
        clip->frameList = ravlex::NewArray<game::sp2dFrameRecord*>(n);
        for (int32_t k = 0; k < n; ++k)
        {
            auto* frame = ravlex::New<game::sp2dFrameRecord>();
            frame->frameCollection = collection;
            frame->frameSpriteIndex = k % 2;
            clip->frameList->Elements()[k] = frame;
        }
        return clip;
    }

    // The effect's hidden prefab (the animated sprite with the clip as its library's default, the pooled object and
    // the helper) and a pool of one copy under its name.
    void NewEffectPool(const char* name, game::sp2dClipRecord* clip)
    {
        TavixEngine::GameObject* prefab = ScriptObject(name, nullptr, false);
        AddComponent(static_cast<::GameObject*>(prefab->m_CachedPtr), ClassIDs::MeshFilter);
        AddComponent(static_cast<::GameObject*>(prefab->m_CachedPtr), ClassIDs::MeshRenderer);
        auto* sprite = AddScriptOf<game::sp2dAnimatedSprite>(prefab);
        sprite->sourceCollection = collection;
        sprite->spriteIndex = 0;
        auto* library = AddScriptOf<game::sp2dSpriteAnimation>(ScriptObject("library"));
        library->clipList = clip != nullptr ? ArrayOfValues<game::sp2dClipRecord*>({clip})
                                            : ravlex::NewArray<game::sp2dClipRecord*>(0);
        sprite->legacyLibrary = library;
        sprite->legacyClipIndex = 0;
        AddScriptOf<game::PooledObject>(prefab);
        AddScriptOf<game::EffectAutoDespawn>(prefab);
        auto* pool = ravlex::New<game::PrefabPool>();
        pool->prefab = game::AsClass<game::PooledObject>(prefab->GetComponent(game::TypeOf<game::PooledObject>()));
        pool->preloadAmount = 1;
        TavixEngine::GameObject* holder = ScriptObject("pools", nullptr, false);
        AddScriptOf<ObjectPool>(holder)->pools = ArrayOfValues<game::PrefabPool*>({pool});
        holder->SetActive(true);
    }

    // Frames run after the spawn until the copy is back in the pool: the count of frames, 0 when it never came.
    int32_t FramesUntilDespawned(TavixEngine::GameObject* copy, int32_t most = 100)
    {
        for (int32_t i = 1; i <= most; ++i)
        {
            RunFrame();
            if (!copy->get_activeSelf())
                return i;
        }
        return 0;
    }

    game::sp2dSpriteCollectionData* collection = nullptr;
};

TEST_F(PooledEffectTest, EverySpawnPlaysTheClipAndTheCopyReturnsInTheFrameItStops)
{
    const int32_t frames = 5;
    const float fps = 8;
    NewEffectPool("Burst", Clip(frames, fps));
    // 5 frames at 8 a second last 0.625 s; at 1/32 s a frame the clip is over in the 20th frame after the spawn.
    const int32_t expected = static_cast<int32_t>(std::ceil((frames / fps) / kDelta));
    for (int32_t spawn = 1; spawn <= 2; ++spawn)
    {
        SCOPED_TRACE(spawn);
        TavixEngine::GameObject* copy = ObjectPool::SpawnByName(Text("Burst"));
        ASSERT_TRUE(TavixEngine::Alive(copy));
        auto* sprite = game::AsClass<game::sp2dAnimatedSprite>(copy->GetComponent(game::TypeOf<game::sp2dAnimatedSprite>()));
        EXPECT_TRUE(sprite->get_IsAnimating()) << "the spawn played the default clip";
        // The helper's Update and the animator's run in the engine's behaviour order, which the re-activation of a
        // copy changes: a stop in the animator's Update after the helper's is seen in the next frame.
        const int32_t despawned = FramesUntilDespawned(copy);
        EXPECT_GE(despawned, expected) << "never before the clip is over";
        EXPECT_LE(despawned, expected + 1);
        EXPECT_TRUE(ObjectPool::IsPooled(copy));
    }
}

TEST_F(PooledEffectTest, AClipThatDoesNotStartReturnsTheCopyInTheFirstFrameAfterTheSpawn)
{
    NewEffectPool("Dud", nullptr);
    TavixEngine::GameObject* copy = ObjectPool::SpawnByName(Text("Dud"));
    ASSERT_TRUE(TavixEngine::Alive(copy));
    EXPECT_EQ(FramesUntilDespawned(copy), 1);
}

} // namespace
