// AnimationSceneFixture: the script scene fixture with the animation module's classes, a renderer class, and a
// game clock the tests set by hand.
#pragma once

#include <vector>

#include "animation/AnimationModule.h"
#include "animation/legacy/AnimationPlayerHooks.h"
#include "object/ModuleRegistration.h"
#include "render/MeshRenderer.h"
#include "render/Renderer.h"
#include "scripting/tests/ScriptSceneFixture.h"

// The clock and frame slots the player would give.
struct AnimationTestClock
{
    static inline double now = 0.0;
    static inline bool inFixedStep = false;
    static inline LegacyAnimationUpdateHook installed = nullptr;
    static inline int installCalls = 0;

    static void Install()
    {
        now = 0.0;
        inFixedStep = false;
        installed = nullptr;
        installCalls = 0;
        AnimationPlayerHooks hooks;
        hooks.curTime = [] { return now; };
        hooks.inFixedStep = [] { return inFixedStep; };
        hooks.installLegacyAnimationUpdate = [](LegacyAnimationUpdateHook update) {
            installed = update;
            ++installCalls;
        };
        SetAnimationPlayerHooks(hooks);
    }
};

class AnimationSceneTest : public ScriptSceneTest
{
protected:
    void SetUp() override
    {
        AnimationTestClock::Install();
        SetModuleRegistrar(kAnimationModule, &RegisterAnimationModule);
        ScriptSceneTest::SetUp();
    }
    void TearDown() override
    {
        ScriptSceneTest::TearDown();
        ResetModuleRegistration();
        SetAnimationPlayerHooks({});
    }
    std::vector<int32_t> HandOverExtraClasses() override
    {
        // Renderers register as themselves: visibility culling listens to their events.
        SetCoreClassCallbacks(ClassIDs::Renderer, {&Renderer::RegisterClass, nullptr, nullptr, nullptr});
        SetCoreClassCallbacks(ClassIDs::MeshRenderer, {&MeshRenderer::RegisterClass, nullptr, nullptr, nullptr});
        return {ClassIDs::Motion, ClassIDs::AnimationClip, ClassIDs::Animation, ClassIDs::Renderer,
                ClassIDs::MeshRenderer};
    }
};
