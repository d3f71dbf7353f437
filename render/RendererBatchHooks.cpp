// RendererBatchHooks: the batcher's view of a renderer; its opaque pointers are BaseRenderers.
#include "render/RendererBatchHooks.h"

#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/RenderBatcher.h"
#include "render/BaseRenderer.h"

namespace
{
uint8_t RendererBatchKind(void* renderer)
{
    return static_cast<BaseRenderer*>(renderer)->GetRendererKind();
}

// Only particle systems draw meshes per particle, and none exists in this layer.
int32_t RendererParticleRenderMode(void*)
{
    return 0;
}

// A renderer drawn on its own: the batcher set its matrix; its inverse scale goes with it.
void RenderOneRenderer(void* renderer, int32_t subMesh, const VertexChannelBindings& pass)
{
    auto* drawn = static_cast<BaseRenderer*>(renderer);
    if (IsGfxDevicePresent())
        GetMainGfxDevice().SetInverseScale(drawn->GetInverseScale());
    drawn->Render(subMesh, pass);
}
} // namespace

void InstallRendererBatchHooks()
{
    RenderBatcherHooks hooks = GetRenderBatcherHooks();
    if (hooks.kindOf == nullptr)
        hooks.kindOf = &RendererBatchKind;
    if (hooks.particleRenderMode == nullptr)
        hooks.particleRenderMode = &RendererParticleRenderMode;
    if (hooks.drawRenderer == nullptr)
        hooks.drawRenderer = &RenderOneRenderer;
    SetRenderBatcherHooks(hooks);
}
