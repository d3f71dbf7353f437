// TextInput: editable text views (single-line field, multi-line view) that type through the system keyboard.
//
// Text is UTF-8; the selection is a byte range on character boundaries. Becoming first responder shows
// the system keyboard for the view; resigning hides it. Typed text replaces the selection.
#pragma once

#include "kits/ios/View.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ioskit
{
class TextField;
class TextInput;

// Keyboard types, return keys and the other traits use the platform's numbers.
enum class KeyboardType : int64_t
{
    Default = 0,
    ASCIICapable = 1,
    NumbersAndPunctuation = 2,
    URL = 3,
    NumberPad = 4,
    PhonePad = 5,
    NamePhonePad = 6,
    EmailAddress = 7,
};

enum class ReturnKeyType : int64_t
{
    Default = 0,
    Send = 7,
    Done = 9,
};

// Posted with the field as its object each time typing changes a text field's text.
extern const char* const kTextFieldTextDidChangeNotification;

struct TextRange
{
    size_t begin = 0;  // bytes
    size_t end = 0;
    bool operator==(const TextRange&) const = default;
};

class TextInputDelegate
{
public:
    virtual ~TextInputDelegate() = default;
    // Return was pressed in a single-line field; the field does nothing else with it.
    virtual bool TextFieldShouldReturn(TextField&) { return true; }
    virtual void TextDidChange(TextInput&) {}
    // Asked before typing replaces the range (bytes) with the text (empty: a deletion); false refuses the key.
    virtual bool ShouldChangeText(TextInput&, TextRange /*range*/, const std::string& /*replacement*/) { return true; }
    // The input became first responder.
    virtual void TextInputDidBeginEditing(TextInput&) {}
};


// Text positions as the platform counts them (UTF-16 code units) of the first `bytes` bytes of a UTF-8 text.
size_t TextPositionsOfBytes(const std::string& utf8, size_t bytes);

class TextInput : public View
{
public:
    using View::View;
    ~TextInput() override;

    const std::string& Text() const { return m_Text; }
    // Puts the caret at the end.
    void SetText(std::string text);
    TextInputDelegate* Delegate() const { return m_Delegate; }
    void SetDelegate(TextInputDelegate* delegate) { m_Delegate = delegate; }  // borrowed

    KeyboardType GetKeyboardType() const { return m_KeyboardType; }
    void SetKeyboardType(KeyboardType type) { m_KeyboardType = type; }
    int64_t AutocorrectionType() const { return m_AutocorrectionType; }  // 0 default, 1 no, 2 yes
    void SetAutocorrectionType(int64_t type) { m_AutocorrectionType = type; }
    int64_t KeyboardAppearance() const { return m_KeyboardAppearance; }  // 0 default, 1 dark (alert)
    void SetKeyboardAppearance(int64_t appearance) { m_KeyboardAppearance = appearance; }
    bool IsSecureTextEntry() const { return m_SecureTextEntry; }
    void SetSecureTextEntry(bool secure) { m_SecureTextEntry = secure; }
    ReturnKeyType GetReturnKeyType() const { return m_ReturnKeyType; }
    void SetReturnKeyType(ReturnKeyType type) { m_ReturnKeyType = type; }
    double FontSize() const { return m_FontSize; }
    void SetFontSize(double points) { m_FontSize = points; }
    // Shown above the keyboard while this input is first responder; not part of the view tree otherwise.
    const std::shared_ptr<View>& InputAccessoryView() const { return m_InputAccessoryView; }
    void SetInputAccessoryView(std::shared_ptr<View> view) { m_InputAccessoryView = std::move(view); }
    // What the screen shows: the text, or one bullet per character for secure entry.
    std::string DisplayedText() const;

    // Editing. Ranges are clamped to the text and widened to character boundaries.
    TextRange SelectedRange() const { return m_Selection; }
    // Moving the selection (not typing) calls SelectionDidChange.
    void SetSelectedRange(TextRange range);
    void SelectAll() { SetSelectedRange(TextRange{0, m_Text.size()}); }
    void InsertText(const std::string& text);
    void DeleteBackward();
    // The keyboard's return key.
    virtual void InsertReturn() = 0;

    // Also while hidden or outside a window: the keyboard types into it all the same.
    bool CanBecomeFirstResponder() const override { return true; }
    // The input takes its touches; one that ends inside it makes it first responder, as a tap does on the device.
    void TouchesBegan(const TouchSet&, const Event&) override {}
    void TouchesMoved(const TouchSet&, const Event&) override {}
    void TouchesEnded(const TouchSet& touches, const Event& event) override;
    void TouchesCancelled(const TouchSet&, const Event&) override {}

protected:
    void DidBecomeFirstResponder() override;
    void DidResignFirstResponder() override;
    virtual void SelectionDidChange() {}
    // Typing changed the text: the delegate hears of it.
    virtual void TextChangedByTyping();

private:
    std::string m_Text;
    TextRange m_Selection;
    TextInputDelegate* m_Delegate = nullptr;
    KeyboardType m_KeyboardType = KeyboardType::Default;
    int64_t m_AutocorrectionType = 0;
    int64_t m_KeyboardAppearance = 0;
    bool m_SecureTextEntry = false;
    ReturnKeyType m_ReturnKeyType = ReturnKeyType::Default;
    double m_FontSize = 17.0;
    std::shared_ptr<View> m_InputAccessoryView;
};

class TextField : public TextInput
{
public:
    using TextInput::TextInput;
    const std::string& Placeholder() const { return m_Placeholder; }
    void SetPlaceholder(std::string placeholder) { m_Placeholder = std::move(placeholder); }
    int64_t BorderStyle() const { return m_BorderStyle; }  // 3: rounded rectangle
    void SetBorderStyle(int64_t style) { m_BorderStyle = style; }
    int64_t ClearButtonMode() const { return m_ClearButtonMode; }  // 1: while editing
    void SetClearButtonMode(int64_t mode) { m_ClearButtonMode = mode; }
    int64_t ContentVerticalAlignment() const { return m_ContentVerticalAlignment; }  // 0: centre
    void SetContentVerticalAlignment(int64_t alignment) { m_ContentVerticalAlignment = alignment; }
    const Color& TextColor() const { return m_TextColor; }
    void SetTextColor(const Color& color) { m_TextColor = color; }
    // The font asked for by name; a family the device lacks gives the system font (FontName() answers what is
    // used).
    void SetFont(const std::string& family, double points);
    const std::string& FontName() const { return m_FontName; }
    // Asks the delegate; a single line takes no line feed.
    void InsertReturn() override;

    // The family the device's system font belongs to, and the families it has beside it.
    static const char* SystemFontFamily();
    static bool HasFontFamily(const std::string& family);

protected:
    void TextChangedByTyping() override;

private:
    std::string m_Placeholder;
    int64_t m_BorderStyle = 0;
    int64_t m_ClearButtonMode = 0;
    int64_t m_ContentVerticalAlignment = 0;
    Color m_TextColor{0.0f, 0.0f, 0.0f, 1.0f};
    std::string m_FontName = SystemFontFamily();
};

class TextView : public TextInput
{
public:
    using TextInput::TextInput;
    void InsertReturn() override { InsertText("\n"); }
};
}
