// SceneRenderLoop: hands the camera's current cull to its render loop.
#include "render/SceneRenderLoop.h"

#include "gfx/GfxDeviceSelection.h"
#include "render/Camera.h"
#include "render/Culling.h"
#include "render/RenderLoop.h"

void RenderSceneRenderers(Camera& camera, const CullResults& cull)
{
    // Only what the camera's cull found visible is drawn: frustum, layers, layer distances, LOD and removals are
    // decided there.
    if (!IsGfxDevicePresent())
        return;
    camera.GetRenderLoop().Run(camera.GetRenderingPath(), cull);
}
