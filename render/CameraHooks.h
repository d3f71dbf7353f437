// CameraHooks: what the layers below ask of the current camera (render-texture sizes and the back-buffer viewport,
// the view of immediate drawing, grab passes), and the render steps a camera takes until the full render sequence
// exists.
#pragma once

#include <cstdint>

#include "render/CameraRegistry.h"

// Sets the viewport and matrices up, activates the target texture, clears as the camera's flags ask and calls
// the "OnRenderObject" behaviours. Culling has nothing to do while no renderer is culled per camera.
class CameraSetupAndClearSteps : public CameraRenderSteps
{
public:
    void Cull(Camera& camera) override;
    void Render(Camera& camera, uint32_t renderFlags) override;
    void RenderStereo(Camera& camera, uint32_t renderFlags) override;
};

// Installed with the registry, removed before it goes.
void InstallCameraHooks(CameraRegistry& registry);
void RemoveCameraHooks(CameraRegistry& registry);
