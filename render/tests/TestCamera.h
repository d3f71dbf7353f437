// TestCamera: draws renderers as a camera will, for tests until cameras exist: the view and projection go to the
// device, then for each renderer its world matrix, each material's first pass, and the renderer itself.
#pragma once

#include <vector>

#include "core/Matrix4x4.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/RenderBatcher.h"
#include "render/BaseRenderer.h"
#include "render/CullingScene.h"
#include "shaders/Material.h"

struct TestCamera
{
    Matrix4x4f view;
    Matrix4x4f projection;

    void Begin() const
    {
        GfxDevice& device = GetMainGfxDevice();
        device.SetViewMatrix(view);
        device.SetProjectionMatrix(projection);
    }

    // Returns the number of material slots drawn.
    int RenderRenderer(BaseRenderer& renderer) const
    {
        GfxDevice& device = GetMainGfxDevice();
        AABB bounds;
        renderer.GetWorldAABB(bounds);
        device.SetWorldMatrixAndType(renderer.GetWorldMatrix(), renderer.GetTransformKind() & 3);
        device.SetInverseScale(renderer.GetInverseScale());
        int drawn = 0;
        for (int32_t slot = 0; slot < renderer.GetMaterialCount(); ++slot)
        {
            Material* material = renderer.GetMaterial(slot).Resolve();
            if (material == nullptr)
                continue;
            const VertexChannelBindings* channels = material->SetPass(0);
            if (channels == nullptr)
                continue;
            renderer.Render(renderer.GetSubsetIndex(slot), *channels);
            ++drawn;
        }
        return drawn;
    }

    // The renderers with the material's first pass applied once, handed to RenderBatcher as one run, as the
    // camera's scene loop hands a run of one material over.
    void RenderBatched(const std::vector<BaseRenderer*>& renderers, Material& material) const
    {
        Begin();
        const VertexChannelBindings* channels = material.SetPass(0);
        if (channels == nullptr)
            return;
        RenderBatcher batcher;
        for (BaseRenderer* renderer : renderers)
        {
            renderer->GetWorldAABB();
            batcher.Add(renderer, renderer->GetSubsetIndex(0), channels, renderer->GetWorldMatrix(),
                        renderer->GetTransformKind());
        }
        batcher.Flush();
    }

    int Render(const IntermediateRendererList& list) const
    {
        Begin();
        int drawn = 0;
        for (const SceneNode& node : list.GetNodes())
            drawn += RenderRenderer(*node.renderer);
        return drawn;
    }
};
