// PassApply: the process-wide state a pass's set-up for drawing reads: the render settings' fog mode, the stencil
// application flag and the grab textures, with the hooks through which the camera and render-texture subsystems
// answer a grab pass.
#pragma once

#include <cstdint>

namespace Shadekiln
{
class TextureSlot;

// The render settings' fog mode (0 when fog is off), which a pass with fog mode -1 takes. Unset: 0.
using RenderSettingsFogModeQuery = int32_t (*)();
void SetRenderSettingsFogModeQuery(RenderSettingsFogModeQuery query);
int32_t GetRenderSettingsFogMode();

// True at start; the deferred lighting loop clears it while it owns the stencil buffer. While false, passes
// leave the stencil state alone.
void SetApplyStencilState(bool apply);
bool GetApplyStencilState();

// What a grab pass needs from the camera and the render textures. Textures are named by instance ID (0: none),
// so nothing here holds an object across a call that may destroy it.
class GrabPassHost
{
public:
    virtual ~GrabPassHost() = default;
    virtual bool HasCurrentCamera() = 0;
    // The active render texture's size; false when the back buffer is the target.
    virtual bool GetActiveRenderTextureSize(int32_t& outWidth, int32_t& outHeight) = 0;
    // The current camera's pixel rectangle (x, y, width, height).
    virtual void GetCameraPixelRect(float outRect[4]) = 0;
    virtual bool IsCameraHDR() = 0;
    // The camera's render rectangle rounded to pixels (x, y, width, height): its intermediate target's full size
    // when it renders into one, else its pixel rectangle.
    virtual void GetCameraRenderRect(int32_t outRect[4]) = 0;
    // Column-major.
    virtual void GetCameraProjectionMatrix(float outMatrix[16]) = 0;
    // 0 or 1: how the device orients render targets, which decides the grab matrix's y sign when the projection
    // is not flipped.
    virtual int32_t GetRenderTargetOrientation() = 0;
    virtual int32_t GetTemporaryRenderTexture(int32_t width, int32_t height, int32_t depthFormat, int32_t format,
                                              int32_t flags, int32_t colorSpace, int32_t antiAliasing) = 0;
    virtual void ReleaseTemporaryRenderTexture(int32_t texture) = 0;
    // Copies the rectangle of the current colour target into the texture.
    virtual void GrabPixels(int32_t texture, const int32_t rect[4]) = 0;
    virtual void SetTexelSizeYSign(int32_t texture, int32_t positive) = 0;
    virtual void SetFilterMode(int32_t texture, int32_t filterMode) = 0;
    // Binds the texture to the global property with an identity matrix and answers the slot; none on failure.
    virtual TextureSlot* SetGlobalTextureWithIdentityMatrix(int32_t propertyIndex, int32_t texture) = 0;
};
// Unset (or none): grab passes see no camera and bind nothing.
void SetGrabPassHost(GrabPassHost* host);
GrabPassHost* GetGrabPassHost();

// The unnamed and every named grab texture go back to the temporary pool; the list empties. The camera calls it
// at the end of each render.
void ReleaseGrabTextures();
// Drops every grab texture without releasing it: the pool's textures were already destroyed (level unload).
void ForgetGrabTextures();
// The unnamed grab texture (0: none) and the number of named ones, for inspection.
int32_t GetUnnamedGrabTexture();
int32_t GetNamedGrabTextureCount();
} // namespace Shadekiln
