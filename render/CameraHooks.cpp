// CameraHooks: the current-camera queries of render textures and immediate drawing, and the set-up-and-clear
// render steps.
#include "render/CameraHooks.h"

#include "gfx/GfxDeviceSelection.h"
#include "render/Camera.h"
#include "render/ImmediateDrawing.h"
#include "render/RenderHelpers.h"
#include "textures/RenderTexture.h"

namespace
{
CameraSetupAndClearSteps gSetupAndClearSteps;

bool CameraHooksCurrentPixelSize(int32_t& outWidth, int32_t& outHeight)
{
    CameraRegistry* registry = GetCameraRegistryPtr();
    Camera* camera = registry != nullptr ? registry->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return false;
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
    outRect = RoundRectToPixelRect(window);
    if (IsGfxDevicePresent())
        FlipRectToDeviceY(GetMainGfxDevice(), static_cast<int32_t>(window.height), outRect);
    return true;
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

void CameraSetupAndClearSteps::Cull(Camera&)
{
}

void CameraSetupAndClearSteps::Render(Camera& camera, uint32_t renderFlags)
{
    if (!IsGfxDevicePresent())
        return;
    RenderTexture* target = camera.GetTargetTexture();
    RenderTexture::SetActive(target, 0, -1, 0);
    camera.SetCurrentTargetTexture(target != nullptr ? target->GetInstanceID() : 0);
    if ((renderFlags & kCameraRenderSetupViewport) != 0)
        camera.SetupRender();
    camera.Clear();
    if (CameraRegistry* registry = GetCameraRegistryPtr())
        registry->InvokeOnRenderObject();
    camera.SetCurrentTargetTexture(0);
    if (target != nullptr)
        RenderTexture::SetActive(nullptr, 0, -1, 0);
}

void CameraSetupAndClearSteps::RenderStereo(Camera& camera, uint32_t renderFlags)
{
    Render(camera, renderFlags);
}

void InstallCameraHooks(CameraRegistry& registry)
{
    registry.SetRenderSteps(&gSetupAndClearSteps);
    RenderTextureCameraQueries queries;
    queries.currentCameraPixelSize = &CameraHooksCurrentPixelSize;
    queries.backBufferViewport = &CameraHooksBackBufferViewport;
    SetRenderTextureCameraQueries(queries);
    SetCurrentCameraViewQuery(&CameraHooksCurrentView);
}

void RemoveCameraHooks(CameraRegistry& registry)
{
    registry.SetRenderSteps(nullptr);
    SetRenderTextureCameraQueries(RenderTextureCameraQueries());
    SetCurrentCameraViewQuery(nullptr);
}
