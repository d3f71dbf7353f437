// CameraHooks: what the layers below ask of the current camera (render-texture sizes and the back-buffer viewport,
// the view of immediate drawing, grab passes), and the render steps a camera takes until the full render sequence
// exists.
#pragma once

#include <cstdint>

#include "render/CameraRegistry.h"

// Culls the scene for the camera, sets the viewport and matrices up, activates the target texture, clears as the
// camera's flags ask and calls the "OnRenderObject" behaviours, all from the results of the camera's one cull.
class CameraSetupAndClearSteps : public CameraRenderSteps
{
public:
    // The scene's static order and occlusion query follow the scene settings' data.
    void BeforeOnscreenCamera() override;
    void Cull(Camera& camera, CullResults& results) override;
    void AfterOnscreenCamera() override;
    void Render(Camera& camera, CullResults& results, uint32_t renderFlags) override;
    void RenderStereo(Camera& camera, uint32_t renderFlags) override;
};

// The clock a camera's render publishes to shaders; unset, time stands still (all zero).
struct CameraTimeValues
{
    float timeSinceLevelLoad = 0.0f;
    float deltaTime = 0.0f;
    float smoothDeltaTime = 0.0f;
};
using CameraTimeQuery = CameraTimeValues (*)();
void SetCameraTimeQuery(CameraTimeQuery query);

// The game object's GUI layer drawing after an enabled camera's render; unset until the GUI layer exists.
using CameraGUILayerStep = void (*)(Camera& camera);
void SetCameraGUILayerStep(CameraGUILayerStep step);

class GfxDevice;
// "_Time", "_SinTime", "_CosTime", "_PiTime" and "tavix_DeltaTime" (frame times clamped to [0.005, 0.2], so
// their inverses stay finite).
void SetCameraTimeParameters(GfxDevice& device, const CameraTimeValues& time);

// Installed with the registry, removed before it goes.
void InstallCameraHooks(CameraRegistry& registry);
void RemoveCameraHooks(CameraRegistry& registry);
