// ShadowReceiver: one light's receiver constants for the draws that read its shadow map.
#include "render/ShadowReceiver.h"

#include <cstring>

#include "core/Matrix4x4.h"
#include "gfx/BuiltinShaderParams.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "persistence/QualitySettings.h"
#include "render/Camera.h"
#include "render/Light.h"
#include "render/LightCulling.h"
#include "render/RenderHelpers.h"
#include "render/ShadowFade.h"
#include "shaders/FastPropertyName.h"
#include "shaders/PropertySheet.h"
#include "shaders/ShaderRunTime.h"
#include "textures/RenderTexture.h"

// Fills the built-in shader values in the device for one light. Anything drawn afterwards reads
// these values until the next call, so this runs before the receivers of each light are drawn.
void SetupShadowReceiver(Camera& camera, const VisibleLight& light, RenderTexture& map,
                         const Matrix4x4f& worldToShadow, bool noFade)
{
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetMainGfxDevice();
    BuiltinShaderParamValues& params = device.GetBuiltinParamValues();
    // The matrix goes straight into the device's built-in parameter block as raw floats; the
    // remaining vectors are set by name.
    std::memcpy(params.Matrix(kBuiltinMatrixWorld2Shadow), worldToShadow.m_Data, sizeof(worldToShadow.m_Data));
    // Looked up each time: the name table starts again with the shader run-time.
    if (Shadekiln::PropertySheet* globals = Shadekiln::GetGlobalProperties())
        globals->SetTexture(FastPropertyName("_ShadowMapTexture"), &map);
    if (light.type == kLightPoint)
    {
        const Vector3f position = light.source.Position();
        // w holds the inverse of the range, so a light of range 10 stores 0.1 and a shader can
        // scale a distance by multiplying.
        SetBuiltinVectorByName(device, "_LightPositionRange", position.x, position.y, position.z,
                               1.0f / light.source.range);
    }

    const QualitySettings* quality = FindQualitySettings();
    // Without quality settings the distance falls back to 0 and the projection to 1.
    const float shadowDistance = quality != nullptr ? quality->GetCurrent().shadowDistance : 0.0f;
    const int32_t projection = quality != nullptr ? quality->GetCurrent().shadowProjection : 1;
    float data[4];
    float fade[4];
    CalculateLightShadowFade(MakeShadowFadeView(camera, shadowDistance, projection), light.source.shadowStrength,
                             data, fade);
    SetBuiltinVectorByName(device, "tavix_LightmapFade", data[0], data[1], data[2], data[3]);
    // noFade clears only z and w, so the strength terms in x and y stay; the lightmap fade above
    // keeps all four values either way.
    SetBuiltinVectorByName(device, "_LightShadowData", data[0], data[1], noFade ? 0.0f : data[2],
                           noFade ? 0.0f : data[3]);
    SetBuiltinVectorByName(device, "tavix_ShadowFadeCenterAndType", fade[0], fade[1], fade[2], fade[3]);

    SetShadowTexelOffsets(device, map);
}

void SetShadowTexelOffsets(GfxDevice& device, const RenderTexture& texture)
{
    // Half a texel in texture coordinates: a map 1024 wide gives h = 0.5 / 1024, about 0.00049.
    // The four vectors below are the corners (-h,-v), (h,-v), (-h,v) and (h,v) around the sampled
    // point.
    const float h = 0.5f / static_cast<float>(texture.GetWidth());
    const float v = 0.5f / static_cast<float>(texture.GetHeight());
    SetBuiltinVectorByName(device, "_ShadowOffsets0", -h, -v, 0, 0);
    SetBuiltinVectorByName(device, "_ShadowOffsets1", h, -v, 0, 0);
    SetBuiltinVectorByName(device, "_ShadowOffsets2", -h, v, 0, 0);
    SetBuiltinVectorByName(device, "_ShadowOffsets3", h, v, 0, 0);
}
