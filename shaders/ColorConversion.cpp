// ColorConversion: the sRGB transfer curve and its inverse.
#include "shaders/ColorConversion.h"

#include <cmath>

float GammaToLinear(float value)
{
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    return std::pow(value, 2.4f);
}

float LinearToGamma(float value)
{
    if (value <= 0.0f)
        return 0.0f;
    if (value <= 0.0031308f)
        return value * 12.92f;
    // This exponent, not 1 / 2.4: stored colours were converted back with it.
    const float raised = std::pow(value, 0.41666f);
    if (value <= 1.0f)
        return raised * 1.055f - 0.055f;
    return raised;
}
