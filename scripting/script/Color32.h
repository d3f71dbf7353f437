// Color32: the script API's packed colour, one byte per channel; as a 32-bit word r is the lowest byte and a the
// highest. The form vertex colours take.
#pragma once

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace ravlex {
struct String;
}

namespace TavixEngine {

struct Color;

struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 0;

    void Construct(uint8_t newR, uint8_t newG, uint8_t newB, uint8_t newA);
    // Per channel: below 0 (or NaN) gives 0, above 1 gives 255, anything else v * 255 truncated toward zero.
    static Color32 FromColor(Color c);
    // Each channel divided by 255 in single precision.
    static Color ToColor(Color32 c);
    ravlex::String* Format() const;
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::Color32)
