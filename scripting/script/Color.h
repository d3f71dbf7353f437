// Color: the script API's float colour (red, green, blue, alpha), laid out as the engine's ColorRGBA. 0 to 1 is
// the displayable range; nothing here clamps a channel. Only the text form allocates.
#pragma once

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace ravlex {
struct String;
}

namespace TavixEngine {

struct Vector4;

struct Color {
    float r = 0, g = 0, b = 0, a = 0;

    void Construct(float newR, float newG, float newB, float newA);
    // Alpha becomes 1.
    void ConstructOpaque(float newR, float newG, float newB);

    static Color GetRed();
    static Color GetWhite();
    static Color GetBlack();
    // (1, 235/255, 4/255, 1)
    static Color GetYellow();
    static Color GetClear();

    // t clamped to [0, 1]; every channel, alpha included, (b - a) * t + a.
    static Color Interpolate(Color from, Color to, float t);
    // All four channels, alpha included, times d.
    static Color MultiplyScalar(Color c, float d);
    // The tolerance operators of Vector4 over the four channels.
    static bool Equal(Color lhs, Color rhs);
    static bool NotEqual(Color lhs, Color rhs);
    static Vector4 ToVector4(Color c);

    bool EqualsObject(ravlex::Object* other) const;
    // Vector4's hash of (r, g, b, a).
    int32_t Hash() const;
    ravlex::String* Format() const;
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::Color)
