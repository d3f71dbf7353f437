// CameraHooks: the current-camera queries of render textures and immediate drawing, and the set-up-and-clear
// render steps.
#include "render/CameraHooks.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "gfx/BuiltinShaderParams.h"
#include "gfx/GfxDeviceSelection.h"
#include "object/BuiltinMessages.h"
#include "object/GameObject.h"
#include "object/MessageHandler.h"
#include "shaders/Shader.h"
#include "object/ClassRegistry.h"
#include "render/Camera.h"
#include "render/Culling.h"
#include "render/CullingScene.h"
#include "render/Flare.h"
#include "render/FlareManager.h"
#include "render/ImageFilters.h"
#include "render/ImmediateDrawing.h"
#include "render/RenderHelpers.h"
#include "render/RenderLoop.h"
#include "render/SceneRenderLoop.h"
#include "scripting/MonoBehaviour.h"
#include "shaders/FastPropertyName.h"
#include "shaders/PassApply.h"
#include "shaders/PropertySheet.h"
#include "shaders/ShaderRunTime.h"
#include "shaders/TextureSlot.h"
#include "textures/RenderBufferManager.h"
#include "textures/RenderTexture.h"

namespace
{
// The registry is given this object's address, so it lives at file level and outlasts the install
// and remove calls.
CameraSetupAndClearSteps gSetupAndClearSteps;

bool HasEnabledFlareLayer(Camera& camera)
{
    GameObject* owner = camera.GetGameObjectPtr();
    // The lookup is by exact class, which is what makes the cast to FlareLayer below valid.
    Component* layer = owner != nullptr ? owner->FindComponentOfExactClass(ClassIDs::FlareLayer) : nullptr;
    return layer != nullptr && static_cast<FlareLayer*>(layer)->GetEnabled();
}

bool CameraHooksCurrentPixelSize(int32_t& outWidth, int32_t& outHeight)
{
    CameraRegistry* registry = GetCameraRegistryPtr();
    Camera* camera = registry != nullptr ? registry->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return false;
    // Width and height are taken from the rounded rectangle, not rounded by themselves, so they
    // match the pixels of a viewport set from the same rectangle.
    const GfxRectInt pixels = RoundRectToPixelRect(camera->GetPixelRect(true));
    outWidth = pixels.width;
    outHeight = pixels.height;
    return true;
}

bool CameraHooksBackBufferViewport(GfxRectInt& outRect)
{
    CameraRegistry* registry = GetCameraRegistryPtr();
    if (registry == nullptr)
        return false;
    const Rectf& window = registry->GetWindowRect();
    // While the cameras draw, the back buffer is the current camera's viewport: what a camera blits or a filter
    // writes onto the screen ends in its own rect. Outside camera rendering it is the whole window.
    outRect = registry->IsRendering() ? registry->GetCurrentViewport() : RoundRectToPixelRect(window);
    // Flipped after the rounding and against the full window height, even for a smaller camera
    // viewport, because the rectangle is placed relative to the window. Without a device it stays
    // unflipped.
    if (IsGfxDevicePresent())
        FlipRectToDeviceY(GetMainGfxDevice(), static_cast<int32_t>(window.height), outRect);
    return true;
}

RenderTexture* CameraHooksFindRenderTexture(int32_t instanceID)
{
    return RenderTexture::FindByID(instanceID);
}

Camera* CameraHooksCurrentCamera()
{
    CameraRegistry* registry = GetCameraRegistryPtr();
    return registry != nullptr ? registry->GetCurrentCamera() : nullptr;
}

// What a grab pass asks of the current camera and the temporary render textures. Textures cross by instance ID.
class CameraGrabPassHost : public Shadekiln::GrabPassHost
{
public:
    bool HasCurrentCamera() override { return CameraHooksCurrentCamera() != nullptr; }
    bool GetActiveRenderTextureSize(int32_t& outWidth, int32_t& outHeight) override
    {
        // Without an active texture the caller's sizes are left alone, so they are meaningful only
        // after a true result.
        RenderTexture* active = RenderTexture::GetActive();
        if (active == nullptr)
            return false;
        outWidth = active->GetWidth();
        outHeight = active->GetHeight();
        return true;
    }
    void GetCameraPixelRect(float outRect[4]) override
    {
        Camera* camera = CameraHooksCurrentCamera();
        // No camera gives a default rectangle, so the four outputs are written in either case.
        const Rectf pixels = camera != nullptr ? camera->GetPixelRect() : Rectf();
        outRect[0] = pixels.x;
        outRect[1] = pixels.y;
        outRect[2] = pixels.width;
        outRect[3] = pixels.height;
    }
    bool IsCameraHDR() override
    {
        Camera* camera = CameraHooksCurrentCamera();
        return camera != nullptr && camera->GetHDR();
    }
    // The whole intermediate while the camera renders into one, else its pixel rectangle.
    void GetCameraRenderRect(int32_t outRect[4]) override
    {
        Camera* camera = CameraHooksCurrentCamera();
        const GfxRectInt pixels = RoundRectToPixelRect(camera != nullptr ? camera->GetRenderRectangle() : Rectf());
        outRect[0] = pixels.x;
        outRect[1] = pixels.y;
        outRect[2] = pixels.width;
        outRect[3] = pixels.height;
    }
    void GetCameraProjectionMatrix(float outMatrix[16]) override
    {
        Camera* camera = CameraHooksCurrentCamera();
        // The caller always receives a full matrix: the identity stands in when no camera is
        // current.
        Matrix4x4f projection;
        projection.SetIdentity();
        if (camera != nullptr)
            projection = camera->GetProjectionMatrix();
        for (int i = 0; i < 16; ++i)
            outMatrix[i] = projection[i];
    }
    // OpenGL ES targets start at the bottom row.
    int32_t GetRenderTargetOrientation() override
    {
        return IsGfxDevicePresent() && GetMainGfxDevice().UsesGLCoordinateConvention() ? 1 : 0;
    }
    int32_t GetTemporaryRenderTexture(int32_t width, int32_t height, int32_t depthFormat, int32_t format,
                                      int32_t flags, int32_t colorSpace, int32_t antiAliasing) override
    {
        TempRenderTextureDesc desc;
        desc.width = width;
        desc.height = height;
        desc.depthFormat = depthFormat;
        desc.format = format;
        desc.flags = static_cast<uint32_t>(flags);
        desc.readWrite = colorSpace;
        desc.antiAliasing = antiAliasing;
        RenderTexture* texture = GetTempRenderTexturePool().Get(desc);
        // A failed request becomes ID 0, which the caller has to test for. The other methods look
        // the ID up again on each use and do nothing for a texture that no longer exists.
        return texture != nullptr ? texture->GetInstanceID() : 0;
    }
    void ReleaseTemporaryRenderTexture(int32_t texture) override
    {
        // Asks for the pool only if it exists, so a release late in shutdown does nothing.
        if (TempRenderTexturePool* pool = GetTempRenderTexturePoolIfExists())
            pool->Release(CameraHooksFindRenderTexture(texture));
    }
    void GrabPixels(int32_t texture, const int32_t rect[4]) override
    {
        if (RenderTexture* target = CameraHooksFindRenderTexture(texture))
            target->GrabPixels(rect[0], rect[1], rect[2], rect[3]);
    }
    void SetTexelSizeYSign(int32_t texture, int32_t positive) override
    {
        // The leading :: is needed: without it the name would resolve to this method and not to
        // the free function that takes the texture.
        if (RenderTexture* target = CameraHooksFindRenderTexture(texture))
            ::SetTexelSizeYSign(*target, positive != 0);
    }
    void SetFilterMode(int32_t texture, int32_t filterMode) override
    {
        if (RenderTexture* target = CameraHooksFindRenderTexture(texture))
            target->SetFilterMode(filterMode);
    }
    Shadekiln::TextureSlot* SetGlobalTextureWithIdentityMatrix(int32_t propertyIndex, int32_t texture) override
    {
        RenderTexture* target = CameraHooksFindRenderTexture(texture);
        Shadekiln::PropertySheet* globals = Shadekiln::GetGlobalProperties();
        // Null tells the caller that nothing was bound, either because the texture is gone or
        // because there is no global sheet.
        if (target == nullptr || globals == nullptr)
            return nullptr;
        Shadekiln::TextureSlot* slot = globals->SetTexture(FastPropertyName(propertyIndex), target);
        if (slot != nullptr)
        {
            // The slot may carry a matrix from an earlier texture under the same property;
            // resetting it keeps the new texture from being sampled through that one.
            Matrix4x4f identity;
            slot->SetMatrix(identity.SetIdentity().m_Data);
        }
        return slot;
    }
};

CameraGrabPassHost gGrabPassHost;
CameraTimeQuery gTimeQuery = nullptr;
CameraGUILayerStep gGUILayerStep = nullptr;

void SendToCameraObject(Camera& camera, const MessageIdentifier& message)
{
    if (GameObject* gameObject = camera.GetGameObjectPtr())
    {
        MessageData data;
        gameObject->DispatchMessageToComponents(message, data);
    }
}

void SetBuiltinVector(GfxDevice& device, const char* name, float x, float y, float z, float w)
{
    // A name the device doesn't know is skipped without an error, so the index is used only after
    // a successful lookup.
    int32_t index = -1;
    if (FindBuiltinVectorParam(name, index))
        device.GetBuiltinParamValues().SetVector(index, x, y, z, w);
}

// Script behaviours' "OnRenderImage" as filters of the camera on their game object.
void RenderImageThroughBehaviour(Object* owner, RenderTexture* source, RenderTexture* destination)
{
    // The filter stores an ID, so by the time it runs the owner may be gone. The class is checked
    // before the cast because the owner comes as a plain object.
    if (owner != nullptr && IsDerivedFrom(owner->GetClassID(), ClassIDs::MonoBehaviour))
        static_cast<MonoBehaviour*>(owner)->RenderImageCallback(source, destination);
}

void AddBehaviourImageFilter(Component& camera, MonoBehaviour& behaviour, bool transformsToLDR, bool afterOpaque)
{
    ImageFilter filter;
    // The behaviour's ID and the render function together identify the filter;
    // RemoveBehaviourImageFilter passes the same pair, so both places must change together.
    filter.object = behaviour.GetInstanceID();
    filter.renderFunction = &RenderImageThroughBehaviour;
    filter.transformsToLDR = transformsToLDR;
    filter.afterOpaque = afterOpaque;
    // The component is cast unchecked: callers must pass a camera.
    static_cast<Camera&>(camera).AddImageFilter(filter);
}

void RemoveBehaviourImageFilter(Component& camera, MonoBehaviour& behaviour)
{
    static_cast<Camera&>(camera).RemoveImageFilter(behaviour.GetInstanceID(), &RenderImageThroughBehaviour);
}

bool CameraHooksCurrentView(Matrix4x4f& outWorldToCamera)
{
    CameraRegistry* registry = GetCameraRegistryPtr();
    Camera* camera = registry != nullptr ? registry->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return false;
    outWorldToCamera = camera->GetWorldToCameraMatrix();
    return true;
}
} // namespace

void SetCameraTimeQuery(CameraTimeQuery query)
{
    gTimeQuery = query;
}

void SetCameraGUILayerStep(CameraGUILayerStep step)
{
    gGUILayerStep = step;
}

void SetCameraTimeParameters(GfxDevice& device, const CameraTimeValues& time)
{
    const float t = time.timeSinceLevelLoad;
    // At 20 seconds the four values are 1, 20, 40 and 60.
    SetBuiltinVector(device, "_Time", t / 20.0f, t, t * 2.0f, t * 3.0f);
    SetBuiltinVector(device, "_SinTime", std::sin(t / 8.0f), std::sin(t / 4.0f), std::sin(t / 2.0f), std::sin(t));
    SetBuiltinVector(device, "_CosTime", std::cos(t / 8.0f), std::cos(t / 4.0f), std::cos(t / 2.0f), std::cos(t));
    const float pi = 3.14159265358979f;
    // The remainder keeps each value below pi however long the level runs: at t = 4 the first is
    // about 0.858 and the second, from 8, about 1.717.
    SetBuiltinVector(device, "_PiTime", std::fmod(t, pi), std::fmod(2.0f * t, pi), std::fmod(3.0f * t, pi),
                     std::fmod(4.0f * t, pi));
    // The clamp bounds the reciprocals as well. A paused frame with a delta of 0 counts as 0.005
    // and gives 200; a one-second hitch counts as 0.2 and gives 5.
    const float dt = std::clamp(time.deltaTime, 0.005f, 0.2f);
    const float sdt = std::clamp(time.smoothDeltaTime, 0.005f, 0.2f);
    SetBuiltinVector(device, "tavix_DeltaTime", dt, 1.0f / dt, sdt, 1.0f / sdt);
}

void CameraSetupAndClearSteps::Cull(Camera& camera, CullResults& results)
{
    // A second cull of the same camera is refused while one is running. The results stay as the
    // caller passed them in, and Render does nothing unless they are marked as culled.
    if (camera.cullingNow)
    {
        WriteLogEntry("Recursive culling with the same camera is not possible.", 0, __FILE__, __LINE__,
                      kLogModeError, camera.GetInstanceID(), 0);
        return;
    }
    if (!camera.IsValidToRender())
        return;
    // Taken before the message goes out, as the reference may no longer be valid once scripts have
    // run.
    const InstanceID id = camera.GetInstanceID();
    SendToCameraObject(camera, kOnPreCullMessage);
    // The callbacks may have disabled or destroyed the camera or its game object.
    Camera* culled = FindCamera(id);
    GameObject* owner = culled != nullptr ? culled->GetGameObjectPtr() : nullptr;
    // A camera that its own callback switched off is not culled, so the Render that follows has
    // nothing marked as culled and returns.
    if (owner == nullptr || !owner->IsActiveInHierarchy() || !culled->GetEnabled())
        return;
    culled->cullingNow = true;
    CullCameraForRender(*culled, results);
    // Looked up once more before the flag is cleared, so that a camera destroyed during the cull
    // is not written to.
    if (Camera* after = FindCamera(id))
        after->cullingNow = false;
}

void CameraSetupAndClearSteps::BeforeOnscreenCamera()
{
    // The scene is brought up to date before the camera culls against it.
    if (CullingScene* scene = GetCullingScenePtr())
        scene->RebuildIfNeeded();
}

void CameraSetupAndClearSteps::AfterOnscreenCamera()
{
    // Renderers disabled or destroyed during the camera's callbacks leave the scene now.
    if (CullingScene* scene = GetCullingScenePtr())
        scene->ProcessPendingRemovals();
}

void CameraSetupAndClearSteps::Render(Camera& camera, CullResults& results, uint32_t renderFlags)
{
    // The reasons for refusing a render are tested before any state changes, so these returns need
    // no clean-up and do not call FinishCameraRender.
    if (!camera.IsValidToRender() || !results.culled)
        return;
    // Catches a script that renders this camera from one of its own callbacks. Letting it through
    // would replace the target and temporaries that the outer render is still using.
    if (camera.renderingNow)
    {
        WriteLogEntry("Attempting to render from a camera that is currently rendering. Create a copy of the camera "
                      "(Camear.CopyFrom) if you wish to do this.",
                      0, __FILE__, __LINE__, kLogModeScriptWarning, camera.GetInstanceID(), 0);
        return;
    }
    const InstanceID id = camera.GetInstanceID();
    if (!IsGfxDevicePresent())
    {
        // Nothing can be drawn without a device, but the render is still reported as finished so
        // that whoever waits on it can go on.
        FinishCameraRender(id);
        return;
    }
    camera.renderingNow = true;
    // Sampled once, so the velocity, the shader time values and the flares work from the same
    // moment. With no query installed the default values are used.
    const CameraTimeValues time = gTimeQuery != nullptr ? gTimeQuery() : CameraTimeValues();
    camera.UpdateVelocity(time.deltaTime);
    CameraRegistry* registry = GetCameraRegistryPtr();
    // Set before the first draw and callback, because the grab pass, the size queries and
    // Camera.current all ask the registry which camera is rendering.
    if (registry != nullptr)
        registry->SetCurrentCameraID(id);
    RenderTexture* target = camera.GetTargetTexture();
    // Remembered by ID: a script may change or destroy the target during the render, yet the
    // filters and the restoring step below must refer to the one it started with.
    const InstanceID targetID = target != nullptr ? target->GetInstanceID() : 0;
    // Comes before SetupRender, since drawing the depth textures changes the active target and
    // transforms, which the set-up then establishes for the camera's own lists.
    camera.UpdateDepthTextures(results);
    camera.SetupRender(renderFlags | kCameraRenderPrepareImageFilters);
    // Follows the set-up and precedes the pre-render message, so that drawing done from that
    // callback already sees this frame's time.
    SetCameraTimeParameters(GetMainGfxDevice(), time);
    const bool callbacks = (renderFlags & kCameraRenderNoCallbacks) == 0;
    if (callbacks)
        SendToCameraObject(camera, kOnPreRenderMessage);
    // Scripts may destroy the camera, its renderers and lights from every callback: the camera is looked up again
    // after each of them, and what the cull selected forgets what is gone before anything reads it.
    DropDestroyedCullObjects(results);
    Camera* rendered = FindCamera(id);
    if (rendered != nullptr)
    {
        // The opaque list's loop clears before its first draw.
        RenderSceneRenderers(*rendered, results);
        // The lookup runs only when callbacks are on; otherwise the pointer from before the
        // scene's draws is left as it was, and it is refreshed below before its next use.
        if (callbacks && (rendered = FindCamera(id)) != nullptr)
            SendToCameraObject(*rendered, kOnPostRenderMessage);
        DropDestroyedCullObjects(results);
    }
    GetMainGfxDevice().SetTransformFlags(0, false);
    Shader::ResetQueuedShaders();
    rendered = FindCamera(id);
    // A standalone render goes on for a disabled camera. A normal one stops here if a callback
    // disabled the camera, skipping flares, render-object callbacks and the final filters, while
    // the clean-up below still runs.
    const bool standalone = (renderFlags & kCameraRenderStandalone) != 0;
    if (rendered != nullptr && (standalone || rendered->GetEnabled()))
    {
        // Flares draw after the scene, for cameras with an enabled flare layer, unless a replacement shader
        // renders the camera.
        if (results.replacementShader == nullptr && HasEnabledFlareLayer(*rendered))
        {
            GetFlareManager().RenderFlares(time.deltaTime);
            DropDestroyedCullObjects(results);
            rendered = FindCamera(id);
        }
        // The registry pointer was fetched once at the start, but the camera is tested again
        // because drawing flares may have been the last step it survived.
        if (registry != nullptr && rendered != nullptr)
        {
            registry->InvokeOnRenderObject();
            DropDestroyedCullObjects(results);
        }
        // The final image filters write the camera's image into its target.
        if ((rendered = FindCamera(id)) != nullptr)
            rendered->GetRenderLoop().RenderImageFilters(RenderTexture::FindByID(targetID), false);
        DropDestroyedCullObjects(results);
    }
    // Leaves no texture bound for whatever draws after this camera; when nothing is bound the call
    // is skipped.
    if (GetMainGfxDevice().GetActiveRenderTextureID(0) != 0)
        RenderTexture::SetActive(nullptr, 0, -1, 0);
    rendered = FindCamera(id);
    if (rendered != nullptr)
    {
        // Puts back the target that the render began with, undoing the redirection into a filter
        // intermediate.
        rendered->SetCurrentTargetTexture(targetID);
        // Cleared before the GUI step, so that step meets a camera that no longer counts as
        // rendering.
        rendered->renderingNow = false;
        // Layers are drawn after the filters have written the final image, so the filters don't
        // affect them. Renders without callbacks leave them out.
        if (gGUILayerStep != nullptr && callbacks && (standalone || rendered->GetEnabled()))
            gGUILayerStep(*rendered);
    }
    // Grab textures, filter intermediates and held temporaries live for one camera's render.
    if ((rendered = FindCamera(id)) != nullptr)
    {
        rendered->GetRenderLoop().ReleaseTempTextures();
        rendered->ReleaseTemporaryTextures();
    }
    else
        Shadekiln::ReleaseGrabTextures();
    // Takes the ID and not the camera, so it works for one destroyed on the way. It stays last,
    // after the temporaries have been returned.
    FinishCameraRender(id);
}

void CameraSetupAndClearSteps::RenderStereo(Camera& camera, uint32_t renderFlags)
{
    // Both eyes see the same view until stereo output exists; the cull of the render is its own.
    const InstanceID id = camera.GetInstanceID();
    // A fresh result set: if Cull refuses or a callback disables the camera, it stays unmarked and
    // Render returns at its first check.
    CullResults results;
    Cull(camera, results);
    // The pre-cull callback may have destroyed the camera, so the reference passed in is not used
    // again after the cull.
    if (Camera* culled = FindCamera(id))
        Render(*culled, results, renderFlags);
}

void InstallCameraHooks(CameraRegistry& registry)
{
    // The registry and the query setters receive addresses of file-level objects and functions, so
    // nothing here is owned or freed. The time query and the GUI layer step are not part of this;
    // they have their own setters.
    registry.SetRenderSteps(&gSetupAndClearSteps);
    RenderTextureCameraQueries queries;
    queries.currentCameraPixelSize = &CameraHooksCurrentPixelSize;
    queries.backBufferViewport = &CameraHooksBackBufferViewport;
    SetRenderTextureCameraQueries(queries);
    SetCurrentCameraViewQuery(&CameraHooksCurrentView);
    Shadekiln::SetGrabPassHost(&gGrabPassHost);
    MonoBehaviourImageEffectHooks imageEffects;
    imageEffects.addImageFilter = &AddBehaviourImageFilter;
    imageEffects.removeImageFilter = &RemoveBehaviourImageFilter;
    SetMonoBehaviourImageEffectHooks(imageEffects);
}

// Undoes each registration of InstallCameraHooks with null or an empty record. A hook added there
// needs its counterpart here, or its callback would stay reachable after removal. The time query
// and GUI step keep their values.
void RemoveCameraHooks(CameraRegistry& registry)
{
    registry.SetRenderSteps(nullptr);
    SetRenderTextureCameraQueries(RenderTextureCameraQueries());
    SetCurrentCameraViewQuery(nullptr);
    Shadekiln::SetGrabPassHost(nullptr);
    SetMonoBehaviourImageEffectHooks(MonoBehaviourImageEffectHooks());
}
