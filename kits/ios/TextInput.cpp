// TextInput: editable text views (single-line field, multi-line view) that type through the system keyboard.
#include "kits/ios/TextInput.h"

#include "kits/ios/SystemKeyboard.h"

#include <algorithm>

namespace ioskit
{
namespace
{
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
}

void TextInput::InsertText(const std::string& text)
{
    m_Text.replace(m_Selection.begin, m_Selection.end - m_Selection.begin, text);
    const size_t caret = m_Selection.begin + text.size();
    m_Selection = TextRange{caret, caret};
    if (m_Delegate != nullptr)
        m_Delegate->TextDidChange(*this);
}

void TextInput::DeleteBackward()
{
    if (m_Selection.begin == m_Selection.end)
    {
        if (m_Selection.begin == 0)
            return;
        size_t start = m_Selection.begin - 1;
        while (start > 0 && TextInputIsContinuationByte(m_Text[start]))
            --start;
        m_Selection.begin = start;
    }
    InsertText("");
}

void TextInput::DidBecomeFirstResponder()
{
    SystemKeyboard::Main().Attach(this);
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
}
