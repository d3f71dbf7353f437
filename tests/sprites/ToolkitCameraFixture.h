// ToolkitCameraFixture: toolkit cameras on engine cameras over a window of a chosen size, the platform code the
// camera reads set per test, and rules made from plain numbers.
#pragma once

#include "tests/sprites/SpriteSceneFixture.h"

#include "game/sprites/sp2dCamera.h"
#include "game/sprites/sp2dResolutionRule.h"

#include "scripting/ApplicationScriptHooks.h"
#include "scripting/script/Camera.h"

#include "render/Camera.h"
#include "render/CameraRegistry.h"

#include <initializer_list>

namespace camera_test {

struct RuleDesc {
    int32_t matchWidth = -1, matchHeight = -1;
    int32_t scaleMode = 0;
    int32_t placement = 1;
    float fixedScale = 1.0f;
    float offsetX = 0, offsetY = 0;
};

inline int32_t g_platform = 8;
inline int32_t PlatformCode() { return g_platform; }

} // namespace camera_test

class ToolkitCameraTest : public SpriteSceneTest
{
protected:
    void SetUp() override
    {
        SpriteSceneTest::SetUp();
        savedHooks = GetApplicationScriptHooks();
        ApplicationScriptHooks hooks = savedHooks;
        hooks.getRuntimePlatform = &camera_test::PlatformCode;
        SetApplicationScriptHooks(hooks);
        camera_test::g_platform = 8;
        game::sp2dCamera::s_instance = nullptr;
    }

    void TearDown() override
    {
        game::sp2dCamera::s_instance = nullptr;
        SetApplicationScriptHooks(savedHooks);
        SpriteSceneTest::TearDown();
    }

    static void SetScreen(float width, float height)
    {
        GetCameraRegistry().SetWindowRect(Rectf(0.0f, 0.0f, width, height));
    }

    static game::sp2dResolutionRule* Rule(const camera_test::RuleDesc& d)
    {
        auto* rule = ravlex::New<game::sp2dResolutionRule>();
        rule->matchWidth = d.matchWidth;
        rule->matchHeight = d.matchHeight;
        rule->scaleMode = d.scaleMode;
        rule->placement = d.placement;
        rule->fixedScale = d.fixedScale;
        rule->fixedOffset = {d.offsetX, d.offsetY};
        return rule;
    }

    static ravlex::ArrayOf<game::sp2dResolutionRule*>* Rules(std::initializer_list<game::sp2dResolutionRule*> rules)
    {
        return ArrayOfValues<game::sp2dResolutionRule*>(std::vector<game::sp2dResolutionRule*>(rules));
    }

    // An enabled orthographic engine camera with a toolkit camera beside it. Awake, the object is active and the
    // engine wakes the component as it is added; asleep, the object is inactive and the test wakes it by hand.
    game::sp2dCamera* NewToolkitCamera(const char* name = "camera", bool withEngineCamera = true, bool awake = true)
    {
        ::GameObject* object = MakeGameObject(name, nullptr, awake);
        if (withEngineCamera)
        {
            auto* camera = static_cast<::Camera*>(AddComponent(object, ClassIDs::Camera));
            camera->Reset();
            camera->SetOrthographic(true);
            camera->SetEnabled(true);
        }
        auto* toolkit =
            static_cast<game::sp2dCamera*>(AddScript(object, ravlex::ClassOf<game::sp2dCamera>())->GetInstance());
        return toolkit;
    }

    // A plain engine camera of its own, for the measured screen of a clipping camera.
    TavixEngine::Camera* NewEngineCamera(const char* name)
    {
        ::GameObject* object = MakeGameObject(name);
        auto* camera = static_cast<::Camera*>(AddComponent(object, ClassIDs::Camera));
        camera->Reset();
        camera->SetOrthographic(true);
        camera->SetEnabled(true);
        return Wrap<TavixEngine::Camera>(camera);
    }

    static ::Camera& Native(TavixEngine::Camera* camera) { return *static_cast<::Camera*>(camera->m_CachedPtr); }

    ApplicationScriptHooks savedHooks;
};
