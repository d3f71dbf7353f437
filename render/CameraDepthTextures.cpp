// CameraDepthTextures: the camera's depth and depth-normals textures, drawn with the depth shaders as a
// replacement before the camera's lists, and given back to the pool after the render.
#include "render/Camera.h"

#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GraphicsCaps.h"
#include "persistence/QualitySettings.h"
#include "render/Culling.h"
#include "render/InternalMaterial.h"
#include "render/PrePassRenderLoop.h"
#include "render/ReplacementRendering.h"
#include "shaders/FastPropertyName.h"
#include "shaders/PropertySheet.h"
#include "shaders/Shader.h"
#include "shaders/ShaderKeywords.h"
#include "shaders/ShaderRunTime.h"
#include "textures/RenderBufferManager.h"
#include "textures/RenderTexture.h"

// Bit 1 asks for the depth texture and bit 2 for depth-normals. Deferred lighting drops bit 2,
// then decides bit 1 by itself: mode 3 becomes 0 when depth textures carry stencil and 1 when they
// don't, and mode 0 also becomes 1 in the latter case.
int32_t DepthTextureModeForPath(int32_t mode, int32_t renderingPath, bool depthTexturesCarryStencil)
{
    if (renderingPath != kCameraRenderingPathDeferredLighting)
        return mode;
    mode &= ~2;
    return depthTexturesCarryStencil ? (mode & ~1) : (mode | 1);
}

namespace
{
void SetSoftParticlesKeyword(bool on)
{
    // The index is looked up on the first call and kept for the life of the program.
    static const int32_t keyword = GetShaderKeywordIndex("SOFTPARTICLES_ON");
    const ShaderKeywordSet bit = AddShaderKeywordIndex(0, keyword);
    const ShaderKeywordSet active = GetActiveShaderKeywords();
    // Only this one bit changes; the other active keywords are carried over, so the call can be
    // made at any point of the frame's set-up.
    SetActiveShaderKeywords(on ? (active | bit) : (active & ~bit));
}

void ReleaseSlot(InstanceID& slot)
{
    // The pool may already be gone at shutdown. The slot is zeroed either way, so a returned
    // texture is not handed out again through this camera.
    if (TempRenderTexturePool* pool = GetTempRenderTexturePoolIfExists())
        pool->Release(RenderTexture::FindByID(slot));
    slot = 0;
}

// False when nothing was drawn: no texture from the pool or no usable shader.
bool RenderDepthTexture(Camera& camera, const CullResults& cull, InstanceID& slot, int32_t format,
                        const char* shaderName, const char* shaderFile, const float clearColor[4],
                        const char* propertyName)
{
    // The shader is checked before the slot is touched, so an unusable shader leaves the texture
    // of an earlier call in place.
    Shader* shader = FindInternalShader(shaderName, shaderFile);
    if (shader == nullptr || !shader->IsSupported())
        return false;
    // The old texture goes back first, which lets the pool serve the new request without the
    // camera holding two at once.
    ReleaseSlot(slot);
    RenderTexture* texture = GetCameraSizedTemporary(format, kRTDepth16, true);
    if (texture == nullptr)
        return false;
    // Stored before drawing, so that ReleaseTemporaryTextures can return the texture whatever
    // happens later in the render.
    slot = texture->GetInstanceID();
    // The texture must be active before the clear and the draws, since both act on the current
    // target. It is still active on return, and the caller deals with that.
    RenderTexture::SetActive(texture, 0, -1, 0);
    GfxDevice& device = GetMainGfxDevice();
    device.Clear(kGfxClearAll, clearColor, 1.0f, 0);
    camera.SetupRender(0);
    RenderNodesWithReplacement(cull.visibleNodes.Data(), cull.visibleNodes.Size(), *shader, "RenderType");
    device.SetTransformFlags(0, false);
    // Published under its global name once it has been drawn, for the shaders of the camera's own
    // lists to sample.
    if (Shadekiln::PropertySheet* globals = Shadekiln::GetGlobalProperties())
        globals->SetTexture(FastPropertyName(propertyName), texture);
    return true;
}
} // namespace

void Camera::UpdateDepthTextures(const CullResults& cull)
{
    const QualitySettings* quality = FindQualitySettings();
    const bool softParticles = quality != nullptr && quality->GetCurrent().softParticles;
    const int32_t path = GetRenderingPath();
    // Runs ahead of the early returns so that a keyword left on by the previous camera is switched
    // off. Deferred lighting gets it from the quality setting alone; other paths must also have
    // the depth bit, which is tested below.
    SetSoftParticlesKeyword(softParticles && path == kCameraRenderingPathDeferredLighting);
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t mode = DepthTextureModeForPath(depthTextureMode, path, caps.hasDepthStencilTexture);
    if (mode == 0 || caps.shaderLevel < 20 || !RenderTexture::IsSupported() ||
        !caps.renderTextureFormatSupported[kRTFormatDepth] || !IsGfxDevicePresent())
        return;
    if ((mode & 1) != 0 && softParticles)
        SetSoftParticlesKeyword(true);
    if (!IsValidToRender())
        return;
    // Either texture is enough to set this, because drawing one of them has already moved the
    // active target away from the camera's.
    bool rendered = false;
    if ((mode & 1) != 0)
    {
        const float white[4] = {1, 1, 1, 1};
        rendered |= RenderDepthTexture(*this, cull, depthTexture, kRTFormatDepth, kDepthTextureShaderName,
                                       kDepthTextureShaderFile, white, "_CameraDepthTexture");
    }
    if ((mode & 2) != 0)
    {
        const float flat[4] = {0.5f, 0.5f, 1, 1};
        rendered |= RenderDepthTexture(*this, cull, depthNormalsTexture, kRTFormatDefault,
                                       kDepthNormalsTextureShaderName, kDepthNormalsTextureShaderFile, flat,
                                       "_CameraDepthNormalsTexture");
    }
    // On the two OpenGL ES renderers the camera's target is made active again here; with nothing
    // drawn the target was not changed and needs no restoring.
    const int32_t renderer = GetMainGfxDevice().GetRenderer();
    if (rendered && (renderer == kGfxRendererGLES20 || renderer == kGfxRendererGLES30))
        SetActiveTarget();
}

void Camera::ReleaseTemporaryTextures()
{
    ReleaseSlot(depthTexture);
    ReleaseSlot(depthNormalsTexture);
}
