// PelkWebTextFieldFuzz: the input is a page's "native-text-field" value. Each line that parses as a JSON object
// is applied to one field as an update, in order; the field's frame stays finite with sizes of at least 0, its
// colours within 0 to 1, its selection inside its text, and the length rule and the info payload answer for any
// text it ends with.
#include "publisher_sdk/PelkWebTextField.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
void CheckColor(const ioskit::Color& color)
{
    for (const float part : {color.red, color.green, color.blue, color.alpha})
        if (!(part >= 0.0f && part <= 1.0f))
            std::abort();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    pelk::PelkWebTextField field;
    for (size_t start = 0; start <= input.size();)
    {
        const size_t end = std::min(input.find('\n', start), input.size());
        const pelk::PelkUtils::Json update =
            pelk::PelkUtils::Json::parse(input.substr(start, end - start), nullptr, false);
        if (update.is_object())
            field.handleUpdateMessage(update);
        start = end + 1;
    }
    const ioskit::Rect frame = field.Frame();
    if (!std::isfinite(frame.origin.x) || !std::isfinite(frame.origin.y) || !(frame.size.width >= 0.0) ||
        !(frame.size.height >= 0.0))
        std::abort();
    CheckColor(field.BackgroundColor());
    CheckColor(field.TextColor());
    CheckColor(field.BorderColor());
    if (!std::isfinite(field.FontSize()) || !std::isfinite(field.BorderWidth()) || !std::isfinite(field.CornerRadius()))
        std::abort();
    const ioskit::TextRange selection = field.SelectedRange();
    if (selection.begin > selection.end || selection.end > field.Text().size())
        std::abort();
    const pelk::PelkUtils::Json info = field.infoPayload();
    if (info["selection_start"].get<size_t>() + info["selection_length"].get<size_t>() >
        ioskit::TextPositionsOfBytes(field.Text(), field.Text().size()))
        std::abort();
    field.shouldChangeCharactersInRange(ioskit::TextRange{0, field.Text().size()}, "z");
    field.shouldChangeCharactersInRange(selection, "\n");
    return 0;
}
