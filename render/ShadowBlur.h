// ShadowBlur: softens a directional light's collected screen-space shadows with an eight-tap disc kernel.
#pragma once

class Material;
class RenderTexture;

// The kernel's taps on the unit disc, in the order of "_BlurOffsets0" to "_BlurOffsets7".
struct ShadowBlurTap
{
    float x;
    float y;
};
constexpr int kShadowBlurTapCount = 8;
const ShadowBlurTap* GetShadowBlurTaps();

// The blur radius in texels: softness x the shader's factor x the viewport's area relative to 640 x 480, clamped
// to [1, 2].
float ScreenShadowBlurRadius(float softness, float shaderFactor, float viewportWidth, float viewportHeight);

constexpr const char* kShadowBlurShaderName = "Hidden/Shadow-ScreenBlur";
constexpr const char* kShadowBlurShaderFile = "Shadow-ScreenBlur.shader";
constexpr const char* kShadowBlurRotatedShaderName = "Hidden/Shadow-ScreenBlurRotated";
constexpr const char* kShadowBlurRotatedShaderFile = "Shadow-ScreenBlurRotated.shader";

// The blur's material: the rotated one when its shader is there and runs on this device (radius factor 0.8),
// else the plain one (factor 1); null without the plain shader either. Both are made once and kept.
Material* GetShadowBlurMaterial(float& outRadiusFactor);

// Blurs collected into a new temporary texture of the camera's pixel size without depth, which the caller
// releases; collected goes back to the pool. Without the plain blur shader the collected texture is handed back
// unblurred.
RenderTexture* BlurScreenSpaceShadows(RenderTexture* collected, float farClip, float softness, float softnessFade);
