// EffectDrawFixture: a camera 10 behind the origin looking along +z in a 200 x 100 window, on a recording device
// with a memory dynamic buffer and a clock of 0.1 s frames, for the effects drawn after or among the scene (flares,
// halos); shaders are published by name through the script mapper as the player finds them.
#pragma once

#include <string>

#include "core/ModuleInterfaces.h"
#include "core/TextureFormat.h"
#include "object/AddComponent.h"
#include "render/Camera.h"
#include "render/CameraHooks.h"
#include "render/CameraRegistry.h"
#include "render/Culling.h"
#include "render/tests/RenderSceneFixture.h"
#include "shaders/ScriptMapper.h"
#include "textures/Texture2D.h"
#include "textures/TextureClasses.h"

inline void HandOverEffectDrawClasses()
{
    HandOverTextureClassCallbacks();
    SetCoreClassCallbacks(ClassIDs::ScriptMapper, {&ScriptMapper::RegisterClass, nullptr, nullptr, nullptr});
}

inline CameraTimeValues EffectDrawFrameTime()
{
    CameraTimeValues time;
    time.deltaTime = 0.1f;
    return time;
}

class EffectDrawFixture : public RenderSceneFixture
{
protected:
    EffectDrawFixture() { extraClasses = &HandOverEffectDrawClasses; }
    void SetUp() override
    {
        RenderSceneFixture::SetUp();
        GetManagerContext().InitializeClassIDs();
        if (GetCameraRegistryPtr() == nullptr)
        {
            CreateCameraRegistry();
            ownsRegistry = true;
        }
        // A wide window: x and y of the viewport do not mirror each other.
        GetCameraRegistry().SetWindowRect(Rectf(0, 0, 200, 100));
        GameObject* eye = CreateGameObjectWithComponents("Eye", {"Transform", "Camera"});
        eye->FindTransform()->SetLocalPosition(Vector3f(0, 0, -10));
        camera = static_cast<Camera*>(eye->FindComponentOfExactClass(ClassIDs::Camera));
        camera->SetEnabled(true);
        camera->SetCullingMask(0xFFFFFFFFu);
        SetCameraTimeQuery(&EffectDrawFrameTime);
    }
    void TearDown() override
    {
        SetCameraTimeQuery(nullptr);
        SetRaycastInterface(nullptr);
        GetManagerContext().SetManager(kScriptMapperSlot, nullptr);
        GetManagerContext().SetManager(kRenderSettingsSlot, nullptr);
        GetManagerContext().SetManager(kHaloManagerSlot, nullptr);
        if (ownsRegistry)
            DestroyCameraRegistry();
        RenderSceneFixture::TearDown();
    }

    static Texture2D* NewTexture(int32_t width, int32_t height)
    {
        auto* texture = static_cast<Texture2D*>(
            Object::CreateFromClassID(ClassIDs::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
        EXPECT_TRUE(texture->Reinitialize(width, height, kTexFormatRGBA32, 0, 1, 0));
        return texture;
    }
    // A one-pass shader under that name in the script mapper.
    Shader* PublishShader(const std::string& name)
    {
        return PublishShaderText(name, "Shader \"" + name +
                                           "\" { SubShader { Pass { ZWrite Off Program \"vp\" { SubProgram \"gles \" { "
                                           "\"!!GLES\nvoid main() {}\n\" } } } } }");
    }
    // One render of the camera through its render steps.
    void RenderCamera(Shader* replacement = nullptr)
    {
        CameraSetupAndClearSteps steps;
        CullResults results;
        steps.Cull(*camera, results);
        results.replacementShader = replacement;
        steps.Render(*camera, results, kCameraRenderSetupViewport);
    }

    Camera* camera = nullptr;
    bool ownsRegistry = false;
};
