// LightBridge: what light culling and the lit passes ask of the Light component: its values for culling and its
// own shader constants, keyword and fixed-function light.
#pragma once

#include <cstdint>

class Light;
struct Matrix4x4f;
struct VisibleLight;

// The light's component looked up by instance ID: null once a script destroyed it (or the cull dropped it), and
// the calls below then do nothing.
Light* FindVisibleLightObject(const VisibleLight& light);

// "_LightColor0" (final colour x fade) and "_LightTexture0".
void SetLightColorAndTexture(const VisibleLight& light, float fade);
// "_LightMatrix0" for the light's texture mode.
void ComputeLightMatrix(const VisibleLight& light, Matrix4x4f& outMatrix);
// The light-type keyword ("SPOT", "DIRECTIONAL", "POINT", ...) in the global keyword set.
void SetLightKeyword(const VisibleLight& light);
// Device light `index` from the light, its colour times the fade.
void SetupFixedFunctionLight(const VisibleLight& light, int32_t index, float fade);
