// ShadowKeywords: the seven shadow keywords and the rule that picks them for a light, whether the device can draw
// shadows (and soft ones), and the cascade parameters the receivers read.
#pragma once

#include <cstdint>

struct Matrix4x4f;
struct FastPropertyName;

// Registers the seven keywords in their order and interns "_ShadowProjectionParams"; repeated calls do nothing.
void InitShadowKeywords();
// "SHADOWS_OFF" on, the six others off.
void SetNoShadowKeywords();
// The keywords for drawing the casters or receivers of one light (0 spot, 1 directional, 2 point; shadow type
// 0 none, 1 hard, 2 soft); screenPass: the receivers read collected screen-space shadows.
void SetShadowKeywords(int32_t lightType, int32_t shadowType, bool screenPass, bool softAllowed);

bool DeviceSupportsShadows();
bool SoftShadowsEnabled();

// Splits 1-3 of the world-to-shadow matrices (split 0 is the receivers' own), the split distances and spheres.
void SetCascadedShadowParameters(const Matrix4x4f worldToShadow[4], const float splitDistances[5],
                                 const float splitSpheres[4][4]);

FastPropertyName GetShadowProjectionParamsName();
