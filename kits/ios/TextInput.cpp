// TextInput: editable text views (single-line field, multi-line view) that type through the system keyboard.
#include "kits/ios/TextInput.h"

#include "kits/ios/NotificationCenter.h"
#include "kits/ios/SystemKeyboard.h"
#include "kits/ios/Touch.h"

#include <algorithm>

namespace ioskit
{
const char* const kTextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";

namespace
{
// The families the stand-in device has, beside its system font's.
constexpr const char* kDeviceFontFamilies[] = {"Helvetica Neue", "Helvetica", "Arial", "Courier", "Courier New",
                                               "Georgia", "Times New Roman", "Verdana"};

bool TextInputIsContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

size_t TextInputCharacterStart(const std::string& text, size_t offset)
{
    offset = std::min(offset, text.size());
    while (offset > 0 && offset < text.size() && TextInputIsContinuationByte(text[offset]))
        --offset;
    return offset;
}
}

size_t TextPositionsOfBytes(const std::string& utf8, size_t bytes)
{
    bytes = std::min(bytes, utf8.size());
    size_t positions = 0;
    for (size_t i = 0; i < bytes; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if ((c & 0xC0) == 0x80)
            continue;
        // A four-byte sequence is a character beyond the basic plane: two positions.
        positions += c >= 0xF0 ? 2 : 1;
    }
    return positions;
}

TextInput::~TextInput()
{
    if (IsFirstResponder())
        SystemKeyboard::Main().Detach(this);
}

void TextInput::SetText(std::string text)
{
    m_Text = std::move(text);
    m_Selection = TextRange{m_Text.size(), m_Text.size()};
}

std::string TextInput::DisplayedText() const
{
    if (!m_SecureTextEntry)
        return m_Text;
    std::string bullets;
    for (const char c : m_Text)
    {
        if (!TextInputIsContinuationByte(c))
            bullets += "\xE2\x80\xA2";
    }
    return bullets;
}

void TextInput::SetSelectedRange(TextRange range)
{
    const size_t begin = TextInputCharacterStart(m_Text, std::min(range.begin, range.end));
    size_t end = std::min(std::max(range.begin, range.end), m_Text.size());
    while (end < m_Text.size() && TextInputIsContinuationByte(m_Text[end]))
        ++end;
    m_Selection = TextRange{begin, end};
    SelectionDidChange();
}

void TextInput::InsertText(const std::string& text)
{
    if (m_Delegate != nullptr && !m_Delegate->ShouldChangeText(*this, m_Selection, text))
        return;
    m_Text.replace(m_Selection.begin, m_Selection.end - m_Selection.begin, text);
    const size_t caret = m_Selection.begin + text.size();
    m_Selection = TextRange{caret, caret};
    TextChangedByTyping();
}

void TextInput::TextChangedByTyping()
{
    if (m_Delegate != nullptr)
        m_Delegate->TextDidChange(*this);
}

void TextInput::DeleteBackward()
{
    TextRange range = m_Selection;
    if (range.begin == range.end)
    {
        if (range.begin == 0)
            return;
        size_t start = range.begin - 1;
        while (start > 0 && TextInputIsContinuationByte(m_Text[start]))
            --start;
        range.begin = start;
    }
    if (m_Delegate != nullptr && !m_Delegate->ShouldChangeText(*this, range, ""))
        return;
    m_Text.erase(range.begin, range.end - range.begin);
    m_Selection = TextRange{range.begin, range.begin};
    TextChangedByTyping();
}

void TextInput::TouchesEnded(const TouchSet& touches, const Event&)
{
    if (!touches.empty() && PointInside(touches.front()->LocationInView(this)))
        BecomeFirstResponder();
}

void TextInput::DidBecomeFirstResponder()
{
    SystemKeyboard::Main().Attach(this);
    if (m_Delegate != nullptr)
        m_Delegate->TextInputDidBeginEditing(*this);
}

void TextInput::DidResignFirstResponder()
{
    // Handing over to another text input: that one takes the keyboard as it is.
    if (dynamic_cast<TextInput*>(View::FirstResponder()) != nullptr)
        return;
    SystemKeyboard::Main().Detach(this);
}

void TextField::InsertReturn()
{
    if (Delegate() != nullptr)
        Delegate()->TextFieldShouldReturn(*this);
}

void TextField::TextChangedByTyping()
{
    TextInput::TextChangedByTyping();
    NotificationCenter::Default().Post(kTextFieldTextDidChangeNotification, this);
}

const char* TextField::SystemFontFamily()
{
    return "Helvetica";
}

bool TextField::HasFontFamily(const std::string& family)
{
    return family == SystemFontFamily() ||
           std::find(std::begin(kDeviceFontFamilies), std::end(kDeviceFontFamilies), family) != std::end(kDeviceFontFamilies);
}

void TextField::SetFont(const std::string& family, double points)
{
    m_FontName = HasFontFamily(family) ? family : SystemFontFamily();
    SetFontSize(points);
}
}
