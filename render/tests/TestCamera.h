// TestCamera: draws renderers as a camera will, for tests until cameras exist: the view and projection go to the
// device, then for each renderer its world matrix, each material's first pass, and the renderer itself.
#pragma once

#include "core/Matrix4x4.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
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

    int Render(const IntermediateRendererList& list) const
    {
        Begin();
        int drawn = 0;
        for (const SceneNode& node : list.GetNodes())
            drawn += RenderRenderer(*node.renderer);
        return drawn;
    }
};
