// AnimationSceneFixture: the script scene fixture with the animation module's classes, a renderer class, and a
// game clock the tests set by hand.
#pragma once

#include <functional>
#include <vector>

#include "animation/AnimationModule.h"
#include "animation/clips/AnimationClip.h"
#include "animation/legacy/Animation.h"
#include "animation/legacy/LegacyAnimationManager.h"
#include "animation/legacy/AnimationPlayerHooks.h"
#include "object/ModuleRegistration.h"
#include "render/MeshRenderer.h"
#include "render/Mesh.h"
#include "render/Renderer.h"
#include "render/SkinnedMeshRenderer.h"
#include "scripting/MonoScript.h"
#include "scripting/TextAsset.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"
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

// A legacy clip of one float curve keyed at 0 and at its length, with events calling F.
struct AnimationTestClipDesc
{
    const char* name = "Clip";
    float length = 1.0f;              // a float curve keyed at 0 and here gives the range [0, length]
    int32_t wrapMode = 0;
    std::vector<float> eventTimes;    // each event calls F with its number (1, 2, ...) as the float argument
    int32_t animationType = AnimationClip::kLegacyType;
    int firstEventNumber = 1;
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

    AnimationClip* MakeClip(const char* name, int32_t wrapMode = 0, const std::vector<float>& eventTimes = {},
                            float length = 1.0f, int32_t animationType = AnimationClip::kLegacyType,
                            int firstEventNumber = 1)
    {
        const AnimationTestClipDesc desc{name, length, wrapMode, eventTimes, animationType, firstEventNumber};
        auto* clip = Create<AnimationClip>(ClassIDs::AnimationClip);
        clip->SetName(desc.name);
        clip->SetWrapMode(desc.wrapMode);
        clip->SetAnimationType(desc.animationType);
        FloatCurve curve;
        curve.attribute = "m_Value";
        curve.curve.AddKey(Keyframe(0.0f, 0.0f));
        curve.curve.AddKey(Keyframe(desc.length, 1.0f));
        clip->GetFloatCurves().push_back(curve);
        int n = desc.firstEventNumber - 1;
        for (float time : desc.eventTimes)
        {
            AnimationEvent event;
            event.time = time;
            event.functionName = "F";
            event.floatParameter = static_cast<float>(++n);
            clip->GetEvents().push_back(event);
        }
        clip->OnAfterLoad(0);
        return clip;
    }

    // An enabled component added to the game object with the clips (the first is the default); adding it wakes
    // it as activation does.
    Animation* MakeAnimation(::GameObject* gameObject, const std::vector<AnimationClip*>& clips,
                             bool playAutomatically = false, const std::function<void(Animation&)>& configure = {})
    {
        auto* animation = Create<Animation>(ClassIDs::Animation);
        std::vector<PPtr<AnimationClip>> references;
        for (AnimationClip* clip : clips)
            references.emplace_back(clip);
        animation->SetClips(references);
        if (!clips.empty())
            animation->SetDefaultClip(clips.front());
        animation->SetPlayAutomatically(playAutomatically);
        animation->SetEnabledFromStorage(true);
        if (configure)
            configure(*animation);
        gameObject->AddComponentInternal(animation);
        return animation;
    }

    // A script asset of a class in the game's assembly, with its class found.
    MonoScript* MakeScript(const char* className)
    {
        auto* script = Create<MonoScript>(ClassIDs::MonoScript);
        script->Init("", className, "Game", "Assembly-CSharp.dll", false);
        script->OnAfterLoad(0);   // finds its class
        return script;
    }
    // An enabled script component running the script; it makes its instance when the script's class exists.
    MonoBehaviour* AddScriptComponent(::GameObject* gameObject, MonoScript* script)
    {
        auto* component = Create<MonoBehaviour>(ClassIDs::MonoBehaviour);
        component->SetEnabledFromStorage(true);
        gameObject->AddComponentInternal(component);
        component->SetScript(script->GetInstanceID());
        return component;
    }
    // The asset and renderer classes that script fields and curve bindings reach, handed over as themselves.
    static void HandOverAssetClasses(std::vector<int32_t>& classes)
    {
        SetCoreClassCallbacks(ClassIDs::TextAsset, {&TextAsset::RegisterClass, nullptr, nullptr, nullptr});
        SetCoreClassCallbacks(ClassIDs::Shader, {&Shader::RegisterClass, nullptr, nullptr, nullptr});
        SetCoreClassCallbacks(ClassIDs::Material, {&Material::RegisterClass, nullptr, nullptr, nullptr});
        SetCoreClassCallbacks(ClassIDs::Mesh, {&Mesh::RegisterClass, nullptr, nullptr, nullptr});
        SetCoreClassCallbacks(ClassIDs::SkinnedMeshRenderer,
                              {&SkinnedMeshRenderer::RegisterClass, nullptr, nullptr, nullptr});
        for (int32_t classID :
             {ClassIDs::TextAsset, ClassIDs::Shader, ClassIDs::Material, ClassIDs::Mesh, ClassIDs::SkinnedMeshRenderer})
            classes.push_back(classID);
    }

    // The manager's frame (or fixed-step) pass at the time.
    static void Frame(double now, bool fixedStep = false)
    {
        AnimationTestClock::now = now;
        AnimationTestClock::inFixedStep = fixedStep;
        LegacyAnimationManager::Update();
    }
};
