// The animated renderer toggle on the engine's game objects in the player loop: hidden while its animation is idle,
// shown at once by Play, hidden again on the first frame after the clip; and the null-reference error without an
// animation.
#include "tests/services/FrameFixture.h"
#include "tests/services/LegacyAnimationScene.h"

#include "game/services/AnimatedRendererToggle.h"
#include "game/sprites/ScriptClassCast.h"

#include "animation/AnimationModule.h"
#include "animation/clips/AnimationClip.h"
#include "animation/legacy/Animation.h"
#include "object/ModuleRegistration.h"
#include "scripting/script/Animation.h"
#include "scripting/script/Renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

class RendererToggleTest : public LegacyAnimationScene<FrameServicesTest>
{
};

TEST_F(RendererToggleTest, PlayShowsTheRendererAtOnceAndTheFirstFrameAfterTheClipHidesIt)
{
    game::sp2dSprite* sprite = NewSprite(NewCollection({Quad({})}), 0, "flash");
    auto* object = game::AsClass<TavixEngine::GameObject>(sprite->GetGameObject());
    TavixEngine::Animation* animation = AddAnimation(object, {MakeClip("Flash", 0.25f)});
    auto* renderer = game::AsClass<TavixEngine::Renderer>(object->GetComponent(game::TypeOf<TavixEngine::Renderer>()));
    ASSERT_TRUE(TavixEngine::Alive(renderer));
    auto* toggle = AddScriptOf<game::AnimatedRendererToggle>(object);
    toggle->Start();
    RunFrame();
    EXPECT_FALSE(renderer->get_enabled()) << "idle: hidden";

    toggle->Play();
    EXPECT_TRUE(renderer->get_enabled()) << "shown at once";
    EXPECT_TRUE(animation->get_isPlaying());
    RunFrames(3);
    EXPECT_TRUE(animation->get_isPlaying());
    EXPECT_TRUE(renderer->get_enabled()) << "shown while the clip plays";
    // This fixture's loop does not advance legacy clips, so the clip's end is made by stopping it.
    animation->Stop();
    EXPECT_TRUE(renderer->get_enabled());
    RunFrame();
    EXPECT_FALSE(renderer->get_enabled()) << "hidden in the first frame after the clip";
    RunFrame();
    EXPECT_FALSE(renderer->get_enabled()) << "and every idle frame";
    // A second play shows it again at once.
    toggle->Play();
    EXPECT_TRUE(renderer->get_enabled());
}

TEST_F(RendererToggleTest, WithoutAnAnimationPlayAndTheIdleCheckRaiseAndLeaveTheRenderer)
{
    game::sp2dSprite* sprite = NewSprite(NewCollection({Quad({})}), 0, "still");
    auto* object = game::AsClass<TavixEngine::GameObject>(sprite->GetGameObject());
    auto* renderer = game::AsClass<TavixEngine::Renderer>(object->GetComponent(game::TypeOf<TavixEngine::Renderer>()));
    auto* toggle = AddScriptOf<game::AnimatedRendererToggle>(object);
    toggle->Start();
    renderer->set_enabled(false);
    EXPECT_EQ(RaisedKind([&] { toggle->Play(); }), "null");
    EXPECT_FALSE(renderer->get_enabled());
    renderer->set_enabled(true);
    EXPECT_EQ(RaisedKind([&] { toggle->HideWhenIdle(); }), "null");
    EXPECT_TRUE(renderer->get_enabled());
}

} // namespace
