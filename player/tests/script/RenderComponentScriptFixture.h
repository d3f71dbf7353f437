// RenderComponentScriptFixture: a script scene with the render stack's engine classes (cameras, renderers, mesh
// filters, materials, render textures, lights), their script bindings and the camera registry on a 1024 x 768 window.
#pragma once

#include "render/Camera.h"
#include "render/CameraRegistry.h"
#include "render/RenderScriptBindings.h"
#include "scripting/ScriptBindings.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/tests/ScriptSceneFixture.h"

#include "gfx/GfxDeviceSelection.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/RecordingGfxDevice.h"
#include "player/EngineRegistration.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <functional>
#include <memory>
#include <string>

// SetUp works from the bottom up: capability defaults, script scene, recording device, script
// bindings, window rectangle. Tests that derive from this class and override SetUp or TearDown
// must call these versions.
class RenderComponentScriptTest : public ScriptSceneTest
{
protected:
    std::vector<int32_t> HandOverExtraClasses() override
    {
        HandOverPlayerClassCallbacks();
        return {ClassIDs::Mesh,          ClassIDs::Texture,    ClassIDs::Texture2D,      ClassIDs::RenderTexture,
                ClassIDs::Material,      ClassIDs::Shader,     ClassIDs::Sprite,         ClassIDs::SparseTexture,
                ClassIDs::Cubemap,       ClassIDs::Texture3D,  ClassIDs::Renderer,       ClassIDs::MeshRenderer,
                ClassIDs::MeshFilter,    ClassIDs::SpriteRenderer, ClassIDs::Camera,     ClassIDs::GraphicsSettings,
                ClassIDs::Light};
    }

    void SetUp() override
    {
        // Filled in before the base class builds the scene, so that the set-up already runs with
        // initialised capabilities.
        InitGraphicsCapsDefaults(GetGraphicsCaps());
        ScriptSceneTest::SetUp();
        device = std::make_unique<RecordingGfxDevice>();
        // The global gets a plain pointer; the fixture keeps the ownership.
        SetMainGfxDevice(device.get());
        RegisterAllInternalCalls();
        RegisterRenderScriptBindings();
        GetCameraRegistry().SetWindowRect(Rectf(0.0f, 0.0f, 1024.0f, 768.0f));
    }

    void TearDown() override
    {
        // The scene goes while the device is still current. The global pointer is then cleared
        // before the device is destroyed, so it never dangles.
        ScriptSceneTest::TearDown();
        SetMainGfxDevice(nullptr);
        device.reset();
    }

    // The message of the script exception the call raised, "<nothing>" when it raised none.
    static std::string RaisedMessage(const std::function<void()>& call)
    {
        // Only script exceptions are turned into text; any other exception passes through to the
        // test. An exception without a message gives "", which is distinct from "<nothing>".
        try
        {
            call();
        }
        catch (const ravlex::ScriptException& raised)
        {
            return raised.Get()->m_message != nullptr ? ravlex::StringToUtf8(raised.Get()->m_message) : "";
        }
        return "<nothing>";
    }

    // The cast is unchecked: T must be the script class that belongs to the object's engine class.
    template <class T>
    static T* Wrap(Object* object)
    {
        return static_cast<T*>(GetOrCreateScriptingObject(object));
    }

    // Owned here, while the main device global points to it between SetUp and TearDown.
    std::unique_ptr<RecordingGfxDevice> device;
};
