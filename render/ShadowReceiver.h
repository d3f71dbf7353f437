// ShadowReceiver: the constants an object receiving one light's shadows reads: the map and its matrix, the light's
// position and range for a cube map, the fade of the shadows towards the shadow distance and the soft taps.
#pragma once

class Camera;
class GfxDevice;
class RenderTexture;
struct Matrix4x4f;
struct VisibleLight;

// "_World2Shadow", "_ShadowMapTexture", "_LightPositionRange" (point lights), "tavix_LightmapFade",
// "_LightShadowData" (its fade cleared with noFade, as dual lightmaps in forward fade to the baked shadows
// instead), "tavix_ShadowFadeCenterAndType" and "_ShadowOffsets0" to "3".
void SetupShadowReceiver(Camera& camera, const VisibleLight& light, RenderTexture& map,
                         const Matrix4x4f& worldToShadow, bool noFade);
// "_ShadowOffsets0" to "3": half a texel of the texture each way, the taps of soft shadow filtering.
void SetShadowTexelOffsets(GfxDevice& device, const RenderTexture& texture);
