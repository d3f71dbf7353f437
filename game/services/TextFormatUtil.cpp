// TextFormatUtil: the left padding.
#include "game/services/TextFormatUtil.h"

#include "game/names/ServiceNames.h"

#include "kits/ravlex/Exception.h"

#include <string>

namespace game {

// Pads by whole copies of the pad text, so width sets how many copies go in front: a 3-unit text
// at width 5 gets two, whatever the pad's own length.
ravlex::String* TextFormatUtil::PadLeft(ravlex::String* text, int32_t width)
{
    const int32_t count = width - ravlex::NullCheck(text)->Length();
    // A text already at the width comes back as the same object.
    if (count < 1)
        return text;
    const std::u16string pad = ravlex::Utf8ToUtf16(names::kPadText);
    std::u16string padded;
    padded.reserve(pad.size() * static_cast<size_t>(count) + static_cast<size_t>(text->Length()));
    for (int32_t i = 0; i < count; ++i)
        padded += pad;
    padded += text->View();
    return ravlex::StringNewUtf16(padded);
}

ravlex::String* TextFormatUtil::PadLeftNumber(int32_t value, int32_t width)
{
    return PadLeft(ravlex::Int32ToString(value), width);
}

} // namespace game
