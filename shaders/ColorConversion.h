// ColorConversion: one colour channel between gamma (sRGB) and linear space, as materials and per-draw
// property blocks store colours for linear rendering. Values above 1 (HDR colours) follow the plain power.
#pragma once

float GammaToLinear(float value);
float LinearToGamma(float value);
