// TextFormatUtil: texts filled on the left to a width with the pad text.
#pragma once

#include "kits/ravlex/String.h"

#include <cstdint>

namespace game {

class TextFormatUtil
{
public:
    // kPadText put in front (width - length) times, computed once; nothing when that is below 1.
    static ravlex::String* PadLeft(ravlex::String* text, int32_t width);
    // PadLeft of the value's decimal text.
    static ravlex::String* PadLeftNumber(int32_t value, int32_t width);
};

} // namespace game
