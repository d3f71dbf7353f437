// PelkWebTextField: the page's update keys, the info payload, the submit and the length rule.
#include "publisher_sdk/PelkWebTextField.h"

#include "publisher_sdk/PelkLog.h"
#include "publisher_sdk/PelkTexts.h"
#include "publisher_sdk/PelkWebView.h"

#include <algorithm>
#include <limits>

namespace pelk
{
using PelkUtils::Json;

namespace
{
// A page's integer as a 32-bit one, held at the bounds.
int32_t Int32Of(const Json& value, int32_t fallback)
{
    // Clamped while still 64 bits wide, because narrowing first would wrap: 3000000000 becomes
    // 2147483647 instead of a negative number.
    return static_cast<int32_t>(std::clamp<int64_t>(PelkUtils::integerOf(value, fallback),
                                                    std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// The pointer leads into the object passed in, so it is good only while that object lives
// unchanged. Null covers both a missing key and a value that is no object.
const Json* Member(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found != object.end() ? &*found : nullptr;
}

// Accepts the forms a page may send for a flag: a boolean, any number other than zero, or exactly
// the text "true". The texts "1" and "TRUE", null, arrays and objects are false.
bool TruthOf(const Json& value)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return PelkUtils::realOf(value, 0.0) != 0.0;
    return value.is_string() && value.get<std::string>() == "true";
}
}

PelkWebTextField::PelkWebTextField(const ioskit::Rect& frame) : ioskit::TextField(frame)
{
    SetBorderStyle(0);
    SetBackgroundColor(ioskit::Color{});
    SetAutocorrectionType(0);
    SetKeyboardType(ioskit::KeyboardType::Default);
    SetReturnKeyType(ioskit::ReturnKeyType::Send);
    SetClearButtonMode(1);
    SetContentVerticalAlignment(0);
}

ioskit::Color PelkWebTextField::colorOfInteger(int64_t value)
{
    // Each shift brings one channel to the low eight bits: 0xFF8000 gives red 255/255 = 1.0, green
    // 128/255 = about 0.5 and blue 0. Bits above the lowest 24 are ignored, so an alpha byte has
    // no effect.
    return ioskit::Color{static_cast<float>((value >> 16) & 255) / 255.0f, static_cast<float>((value >> 8) & 255) / 255.0f,
                         static_cast<float>(value & 255) / 255.0f, 1.0f};
}

void PelkWebTextField::applyStyle(const Json& style)
{
    // A style is not merged with the previous one: a missing border_style means "none" and takes
    // an earlier border away. A text other than "none" or "round" matches neither branch and
    // leaves the border as it was.
    const Json borderStyle = PelkUtils::stringValue(&style, "border_style", Json("none"));
    const std::string border = borderStyle.get<std::string>();
    if (border == "none")
    {
        SetBorderStyle(0);
        SetBorderWidth(0.0);
    }
    else if (border == "round")
    {
        SetBorderWidth(PelkUtils::realOf(PelkUtils::numberValue(&style, "border_width", Json()), kDefaultBorderWidth));
        SetCornerRadius(PelkUtils::realOf(PelkUtils::numberValue(&style, "border_radius", Json()), kDefaultBorderRadius));
        SetBorderColor(colorOfInteger(PelkUtils::integerOf(PelkUtils::numberValue(&style, "border_color", Json()), 0)));
        SetBorderStyle(kRoundedRectBorderStyle);
    }
    const Json background = PelkUtils::numberValue(&style, "background_color", Json());
    // Null has to be told apart from 0: a missing background is clear, while the number 0 is
    // opaque black. The font colour below has no such case, so when missing it becomes black.
    SetBackgroundColor(background.is_null() ? ioskit::Color{} : colorOfInteger(PelkUtils::integerOf(background, 0)));
    const Json family = PelkUtils::stringValue(&style, "font_family", Json(kDefaultFontFamily));
    SetFont(family.get<std::string>(),
            PelkUtils::realOf(PelkUtils::numberValue(&style, "font_size", Json()), kDefaultFontSize));
    SetTextColor(colorOfInteger(PelkUtils::integerOf(PelkUtils::numberValue(&style, "font_color", Json()), 0)));
}

void PelkWebTextField::handleUpdateMessage(const Json& update)
{
    PELK_DEBUG("Native chat textarea message: %s", PelkUtils::toJSONString(update).value_or(kNullText).c_str());
    if (const Json* visible = Member(update, "visible"))
    {
        const bool shown = TruthOf(*visible);
        // Focus is given up before the field is hidden, so that a hidden field does not keep
        // receiving the keyboard's input.
        if (!shown)
            ResignFirstResponder();
        SetHidden(!shown);
    }
    if (const Json* bounds = Member(update, "bounds"); bounds != nullptr && bounds->is_object())
    {
        // Missing parts become 0 and do not keep their earlier value, so bounds holding only "x":
        // 10 give an empty frame at (10, 0). The page has to send all four.
        const auto part = [bounds](const char* key) { return Int32Of(PelkUtils::numberValue(bounds, key, Json()), 0); };
        // A negative size is no size.
        SetFrame(ioskit::MakeRect(part("x"), part("y"), std::max(0, part("w")), std::max(0, part("h"))));
    }
    if (const Json* style = Member(update, "style"); style != nullptr && style->is_object())
        applyStyle(*style);
    // Set directly, without asking shouldChangeCharactersInRange(), so the page's own text may
    // exceed the limit, including a max_length in the same message.
    if (const Json* value = Member(update, "value"); value != nullptr && value->is_string())
        SetText(value->get<std::string>());
    if (const Json* placeholder = Member(update, "placeholder"); placeholder != nullptr && placeholder->is_string())
        SetPlaceholder(placeholder->get<std::string>());
    // The present limit is the fallback, so a number that cannot be read as an integer changes
    // nothing.
    if (const Json* maxLength = Member(update, "max_length"); maxLength != nullptr && maxLength->is_number())
        m_MaxLength = Int32Of(*maxLength, m_MaxLength);
    if (const Json* sendButton = Member(update, "native_send_button"))
        m_SupportNativeSendButton = TruthOf(*sendButton);
}

Json PelkWebTextField::infoPayload() const
{
    const ioskit::TextRange selection = SelectedRange();
    // The selection comes in bytes, but the page counts UTF-16 units. With "é!" in UTF-8 and the
    // "!" selected, bytes 2 to 3 become positions 1 to 2: start 1, length 1.
    const size_t start = ioskit::TextPositionsOfBytes(Text(), selection.begin);
    const size_t end = ioskit::TextPositionsOfBytes(Text(), selection.end);
    Json payload = Json::object();
    payload["value"] = Text();
    payload["visible"] = IsHidden() ? 0 : 1;
    payload["selection_start"] = start;
    payload["selection_length"] = end - start;
    return payload;
}

void PelkWebTextField::sendSubmitMessage(PelkWebView* webView)
{
    if (webView == nullptr)
        return;
    // Built afresh at each submit, so the page gets the text and selection of this moment together
    // with the submit mark.
    Json payload = infoPayload();
    payload["submit"] = true;
    webView->sendApiMessage("native-text-field", payload);
}

bool PelkWebTextField::textFieldShouldReturn(PelkWebView* webView)
{
    sendSubmitMessage(webView);
    return false;
}

bool PelkWebTextField::shouldChangeCharactersInRange(ioskit::TextRange range, const std::string& replacement) const
{
    // A line break always goes through (the return key submits), and so does a deletion, even of a text the page set
    // longer than the limit.
    if (replacement.find('\n') != std::string::npos || (replacement.empty() && range.end > range.begin))
        return true;
    const std::string& text = Text();
    // Lengths are signed so the subtraction below cannot wrap around.
    const int64_t length = static_cast<int64_t>(ioskit::TextPositionsOfBytes(text, text.size()));
    const int64_t rangeLength = static_cast<int64_t>(ioskit::TextPositionsOfBytes(text, range.end)) -
                                static_cast<int64_t>(ioskit::TextPositionsOfBytes(text, range.begin));
    const int64_t replacementLength =
        static_cast<int64_t>(ioskit::TextPositionsOfBytes(replacement, replacement.size()));
    // With a limit of 5 and the text "hello", replacing "e" by "a" gives 5 - 1 + 1 = 5 and passes,
    // while adding "!" gives 6 and is refused. The limit starts at 0, so until the page sends
    // max_length, typing into an empty field is refused too.
    return length - rangeLength + replacementLength <= m_MaxLength;
}

void PelkWebTextField::SelectionDidChange()
{
    // The cast yields null when there is no delegate or it does not also implement
    // PelkWebTextFieldDelegate; the change then goes unreported.
    if (auto* delegate = dynamic_cast<PelkWebTextFieldDelegate*>(Delegate()))
        delegate->textFieldDidChangeSelection(*this);
}
}
