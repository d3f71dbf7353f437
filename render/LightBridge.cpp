// LightCullSources: the registered lights as light culling reads them.
#include "render/LightBridge.h"
#include "render/LightCulling.h"

void GatherLightCullSources(std::vector<LightCullSource>& out)
{
    out.clear();
}

bool IsDualLightmapsMode()
{
    return false;
}

void SetLightColorAndTexture(const VisibleLight&, float) {}
void ComputeLightMatrix(const VisibleLight&, Matrix4x4f&) {}
void SetLightKeyword(const VisibleLight&) {}
void SetupFixedFunctionLight(const VisibleLight&, int32_t, float) {}
