// ShadowBlur: the screen-space blur of collected directional shadows for soft-shadowed lights.
#include "render/ShadowBlur.h"

#include <algorithm>

#include "core/ColorRGBA.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "render/CameraRegistry.h"
#include "render/InternalMaterial.h"
#include "render/PrePassRenderLoop.h"
#include "render/RenderHelpers.h"
#include "shaders/FastPropertyName.h"
#include "shaders/Material.h"
#include "shaders/PropertySheet.h"
#include "shaders/Shader.h"
#include "shaders/ShaderRunTime.h"
#include "textures/RenderBufferManager.h"
#include "textures/RenderTexture.h"

namespace
{
// Softens collected screen-space shadows by drawing them into a temporary texture with a material
// that receives eight scaled tap offsets. BlurScreenSpaceShadows picks the material, whose choice
// also scales the radius, then turns the radius from texels into texture coordinates and draws one
// quad. On success the input texture goes back to the pool and the new one is returned; on an
// early exit the input itself is returned, still unreleased. Callers must therefore go on with the
// returned texture only.
constexpr ShadowBlurTap kTaps[kShadowBlurTapCount] = {
    {-0.957152f, -0.387798f}, {-0.799006f, 0.953368f}, {0.940856f, 0.726248f},  {0.59923f, -0.8810998f},
    {-0.288248f, -0.8555254f}, {0.038728f, 0.890072f}, {0.9541f, -0.130284f},   {-0.455428f, 0.317178f},
};
// Parallel to kTaps: entry i names the property that receives tap i, so the two must keep the same
// order.
const char* const kOffsetNames[kShadowBlurTapCount] = {"_BlurOffsets0", "_BlurOffsets1", "_BlurOffsets2",
                                                        "_BlurOffsets3", "_BlurOffsets4", "_BlurOffsets5",
                                                        "_BlurOffsets6", "_BlurOffsets7"};

// Kept for the process, looked up again by instance ID on each use.
struct BlurMaterials
{
    InstanceID plain = 0;
    InstanceID rotated = 0;
};
BlurMaterials& Materials()
{
    static BlurMaterials materials;
    return materials;
}

} // namespace

// Both materials are looked up on each call, and the rotated one wins only if its shader is
// supported. The factor is set even when the result is null.
Material* GetShadowBlurMaterial(float& outFactor)
{
    Material* plain = GetInternalMaterial(Materials().plain, kShadowBlurShaderName, kShadowBlurShaderFile);
    Material* rotated =
        GetInternalMaterial(Materials().rotated, kShadowBlurRotatedShaderName, kShadowBlurRotatedShaderFile);
    const Shader* rotatedShader = rotated != nullptr ? rotated->GetShader() : nullptr;
    if (rotatedShader != nullptr && rotatedShader->IsSupported())
    {
        outFactor = 0.8f;
        return rotated;
    }
    outFactor = 1.0f;
    return plain;
}

const ShadowBlurTap* GetShadowBlurTaps()
{
    return kTaps;
}

// At 800 x 600 the area is 1.25 x 1.25 = 1.5625, so softness 4 with factor 0.8 gives a radius of
// 5. At 1280 x 960 the area of 4 is clamped to 2, and below 640 x 480 it stays at 1.
float ScreenShadowBlurRadius(float softness, float shaderFactor, float viewportWidth, float viewportHeight)
{
    const float area = (viewportWidth * 0.0015625f) * (viewportHeight * 0.0020833334f);
    return softness * shaderFactor * std::clamp(area, 1.0f, 2.0f);
}

RenderTexture* BlurScreenSpaceShadows(RenderTexture* collected, float farClip, float softness, float softnessFade)
{
    if (collected == nullptr || !IsGfxDevicePresent())
        return collected;
    float factor = 1.0f;
    Material* material = GetShadowBlurMaterial(factor);
    // No plain blur shader: the shadows stay hard rather than vanish.
    if (material == nullptr)
        return collected;
    GfxDevice& device = GetMainGfxDevice();
    // Both values are divided by the far distance, which must not be zero. With farClip 100 and
    // softnessFade 1 they are 0.002 and 0.04.
    if (Shadekiln::PropertySheet* globals = Shadekiln::GetGlobalProperties())
        globals->SetVectorComponents(FastPropertyName("tavix_ShadowBlurParams"), 0.2f / farClip,
                                     4.0f * softnessFade / farClip, 0.0f, 0.0f);
    collected->SetFilterMode(0);

    TempRenderTexturePool& pool = GetTempRenderTexturePool();
    RenderTexture* blurred = GetCameraSizedTemporary(kRTFormatARGB32, kRTDepthNone, false);
    if (blurred == nullptr)
        return collected;
    RenderTexture::SetActive(blurred, 0, -1, 12);
    // Wireframe would draw the quad as lines and leave most of the target unfilled, so it is off
    // for the blur and put back afterwards.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);

    // The target's own size serves as the viewport when there is no camera registry.
    GfxRectInt viewport{0, 0, blurred->GetPixelWidth(), blurred->GetPixelHeight()};
    if (const CameraRegistry* cameras = GetCameraRegistryPtr())
        viewport = cameras->GetCurrentViewport();
    const float radius = ScreenShadowBlurRadius(softness, factor, static_cast<float>(viewport.width),
                                                static_cast<float>(viewport.height));
    // Converts texels of the collected texture to texture coordinates: a radius of 2 at width 1280
    // is 0.0015625 across. The lower bound of 1 avoids dividing by zero.
    const float texelWidth = 1.0f / static_cast<float>(std::max(1, collected->GetPixelWidth()));
    const float texelHeight = 1.0f / static_cast<float>(std::max(1, collected->GetPixelHeight()));
    for (int i = 0; i < kShadowBlurTapCount; ++i)
        material->SetColor(FastPropertyName(kOffsetNames[i]),
                           ColorRGBAf(radius * texelWidth * kTaps[i].x, radius * texelHeight * kTaps[i].y, 0.0f, 0.0f));
    material->SetTexture(FastPropertyName("_MainTex"), PPtr<Texture>(collected->GetInstanceID()));
    // Comes after the offsets and the texture are set, so that the pass is applied with this
    // blur's values.
    material->SetPass(0);
    {
        DeviceMatrixScope matrices(device);
        const float clear[4] = {1.0f, 0.0f, 1.0f, 0.0f};
        device.Clear(kGfxClearColor, clear, 1.0f, 0);
        LoadPixelOrtho(false, device, -1.0f, 100.0f);
        device.ImmediateBegin(kGfxImmediateQuads);
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const auto& corner : corners)
        {
            // Set before its vertex, since in immediate mode a vertex takes the coordinates
            // current when it is issued.
            device.ImmediateTexCoordAll(corner[0], corner[1], 0.0f);
            device.ImmediateVertex(corner[0], corner[1], 0.0f);
        }
        device.ImmediateEnd();
    }
    device.SetWireframe(wireframe);
    // Only after the draw, which still samples this texture. Once released, the pool may hand it
    // out again.
    pool.Release(collected);
    return blurred;
}
