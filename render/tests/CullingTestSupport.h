// CullingTestSupport: the renderer test world with the texture classes cameras need, a LOD group manager, the
// "OnWillRenderObject" message recorded per renderer, and renderers and cameras placed in space.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "object/Transform.h"
#include "render/Camera.h"
#include "render/CameraRegistry.h"
#include "render/Culling.h"
#include "render/LODGroupManager.h"
#include "render/tests/RendererTestSupport.h"
#include "textures/TextureClasses.h"

class CullingTestBase : public RendererTestBase
{
protected:
    void SetUp() override
    {
        RendererTestBase::SetUp();
        CreateLODGroupManager();
        GetCameraRegistry().SetWindowRect(Rectf(0.0f, 0.0f, 800.0f, 600.0f));
        willRender().clear();
        onWillRender() = nullptr;
        ForgetCameraCulls();
        SetCameraCullRecording(true);
    }
    void RegisterExtraClasses() override { HandOverTextureClassCallbacks(); }
    void RegisterExtraMessageHandlers() override
    {
        RegisterMessageHandler(ClassIDs::MeshRenderer, kOnWillRenderObjectMessage, &RecordWillRender, 0);
    }
    void TearDown() override
    {
        onWillRender() = nullptr;
        RendererTestBase::TearDown();
        DestroyLODGroupManager();
        SetCameraCullRecording(false);
        ForgetCameraCulls();
    }

public:
    // "OnWillRenderObject" calls by game object name, in order; the action runs inside the call.
    static std::vector<std::string>& willRender()
    {
        static std::vector<std::string> calls;
        return calls;
    }
    static std::function<void(RecordingRenderer&)>& onWillRender()
    {
        static std::function<void(RecordingRenderer&)> action;
        return action;
    }
    static void RecordWillRender(Object* receiver, int32_t, MessageData&)
    {
        auto* renderer = static_cast<RecordingRenderer*>(receiver);
        willRender().push_back(renderer->GetGameObjectPtr()->GetName());
        if (onWillRender())
            onWillRender()(*renderer);
    }
    // The game object asks for "OnWillRenderObject" (a script component would set the event bit).
    static void WantWillRender(Renderer& renderer)
    {
        GetCullingScene().SetWantsWillRenderObject(renderer.GetSceneHandle(), true);
    }

    // A unit box renderer at the position on the layer, registered in the scene.
    static RecordingRenderer* RendererAt(const char* name, const Vector3f& position, uint32_t layer = 0)
    {
        RecordingRenderer* renderer = NewRenderer(name);
        renderer->box = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
        GameObject& gameObject = *renderer->GetGameObjectPtr();
        gameObject.SetLayer(layer);
        gameObject.FindTransform()->SetLocalPosition(position);
        renderer->MarkBoundsDirty();
        FlushRendererUpdates();
        return renderer;
    }

    // An enabled camera at the position looking down +z, in the registry.
    static Camera* CameraAt(const Vector3f& position, float depth = 0.0f)
    {
        GameObject* gameObject = CreateGameObjectWithComponents("Camera", {"Transform", "Camera"});
        gameObject->FindTransform()->SetLocalPosition(position);
        auto* camera = static_cast<Camera*>(gameObject->FindComponentOfExactClass(ClassIDs::Camera));
        camera->SetDepth(depth);
        camera->SetEnabled(true);
        return camera;
    }

    static std::vector<int32_t> Visible(const CullResults& results, int32_t list)
    {
        const VisibleIndexList& visible = results.visible[list];
        return {visible.indices, visible.indices + visible.count};
    }
    static std::vector<std::string> VisibleNames(Camera& camera)
    {
        std::vector<std::string> names;
        if (const CameraCullRecord* record = GetLastCameraCull(camera.GetInstanceID()))
            for (InstanceID id : record->visibleRenderers)
                if (auto* renderer = static_cast<Renderer*>(FindLoadedObject(id)))
                    names.push_back(renderer->GetGameObjectPtr()->GetName());
        return names;
    }
};
