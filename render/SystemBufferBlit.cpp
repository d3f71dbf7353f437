// SystemBufferBlit: the off-screen target drawn over the screen through the blit shader's pass.
#include "render/SystemBufferBlit.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/DynamicVBO.h"
#include "core/Matrix4x4.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/VertexChannelBindings.h"
#include "shaders/FastPropertyName.h"
#include "shaders/IntShader.h"
#include "shaders/PropertySheet.h"
#include "textures/LowerResBlitTexture.h"

namespace
{
// Draws a texture over the whole current target with the blit shader's first pass. The GL entry
// point only points the shared lower-resolution texture at the given name and size, then hands
// over to the second function, which does the drawing. That one makes its checks and fills the
// quad before it changes device state, so its early returns have nothing to undo. Afterwards it
// saves the state, clears, draws and restores.
constexpr const char* kBlitShaderName = "Hidden/BlitCopy";

// One quad over clip space, position and first uv per vertex.
bool WriteFullTargetQuad(DynamicVBO& dynamic)
{
    // Five floats per vertex: x, y, z, u, v. The corners run around the edge as quads need, and
    // (-1, -1) takes uv (0, 0), so v grows upwards with y.
    static const float kVertices[] = {-1, -1, 0, 0, 0, 1, -1, 0, 1, 0, 1, 1, 0, 1, 1, -1, 1, 0, 0, 1};
    // The copy below relies on these two channels being packed as 3 + 2 floats, 20 bytes a vertex
    // and 80 in all.
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
    void* vertices = nullptr;
    if (!dynamic.GetChunk(channels, 4, 0, kDynamicQuads, &vertices, nullptr) || vertices == nullptr)
    {
        dynamic.ReleaseChunk(0, 0);
        return false;
    }
    memcpy(vertices, kVertices, sizeof(kVertices));
    dynamic.ReleaseChunk(4, 0);
    return true;
}
} // namespace

bool BlitOffscreenTextureToSystemBufferGLES(uint32_t glTexture, uint32_t targetWidth, uint32_t targetHeight,
                                            uint32_t systemWidth, uint32_t systemHeight)
{
    if (!IsGfxDevicePresent())
        return false;
    // Must come before the draw, which fetches this same shared texture itself.
    GetLowerResBlitTexture().SetTarget(glTexture, targetWidth, targetHeight, false);
    return BlitLowerResTextureToSystemBuffer(systemWidth, systemHeight);
}

bool BlitLowerResTextureToSystemBuffer(uint32_t systemWidth, uint32_t systemHeight)
{
    if (!IsGfxDevicePresent())
        return false;
    std::vector<std::string> dependencies;
    const Shadekiln::IntShader* shader = Shadekiln::FindShaderForDependency(kBlitShaderName, dependencies, true);
    // The count is tested before the active subshader is asked for, and the empty test is what
    // allows passes[0] below.
    if (shader == nullptr || shader->GetSubShaderCount() == 0 || shader->GetActiveSubShader().passes.empty())
        return false;
    GfxDevice& device = GetMainGfxDevice();
    DynamicVBO* dynamic = device.GetDynamicVBO();
    if (dynamic == nullptr || !WriteFullTargetQuad(*dynamic))
        return false;

    LowerResBlitTexture& texture = GetLowerResBlitTexture();

    const GfxRectInt viewport = device.GetViewport();
    const Matrix4x4f world = device.GetWorldMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();
    const bool scissor = device.IsScissorEnabled();
    const GfxRectInt scissorRect = device.GetScissorRect();
    // An enabled scissor would limit both the clear and the quad to its rectangle.
    if (scissor)
        device.DisableScissor();
    device.SetViewport(GfxRectInt{0, 0, static_cast<int32_t>(systemWidth), static_cast<int32_t>(systemHeight)});
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Only the colour flag is passed, so the depth and stencil values have no effect.
    device.Clear(kGfxClearColor, black, 1.0f, 0);
    const Matrix4x4f identity;
    // The quad is already in clip space, so all three matrices must leave it unchanged.
    device.SetProjectionMatrix(identity);
    device.SetViewMatrix(identity);
    device.SetWorldMatrix(identity);

    auto* sheet = new Shadekiln::PropertySheet();
    sheet->SetTexture(FastPropertyName("_MainTex"), &texture);
    // Null means there are no bindings to draw with: the draw is skipped, the state is still
    // restored and the result is false, though the target has been cleared by then.
    const VertexChannelBindings* channels = shader->GetActiveSubShader().passes[0]->ApplyPass(0, sheet, nullptr);
    if (channels != nullptr)
        dynamic->DrawChunk(*channels);
    sheet->Release();

    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    device.SetViewport(viewport);
    if (scissor)
        device.SetScissorRect(scissorRect);
    return channels != nullptr;
}
