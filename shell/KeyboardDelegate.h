// KeyboardDelegate: the engine's on-screen keyboard: one native text input (a field in a toolbar, or a text
// view with a toolbar accessory) above the system keyboard, polled by the engine through plain functions.
#pragma once

#include "kits/ios/Geometry.h"
#include "kits/ios/NotificationCenter.h"
#include "kits/ios/TextInput.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ioskit
{
class Toolbar;
class View;
}

// One request to show the keyboard; traits carry platform values.
struct KeyboardShowParam
{
    const char* text = nullptr;  // UTF-8; null for none
    const char* placeholder = nullptr;
    int64_t keyboardType = 0;
    int64_t autocorrectionType = 0;  // 0 default, 1 none
    int64_t keyboardAppearance = 0;  // 0 default, 1 alert
    bool multiline = false;
    bool secure = false;
};

class KeyboardDelegate : public ioskit::TextInputDelegate, public std::enable_shared_from_this<KeyboardDelegate>
{
public:
    // Creates the delegate; a second call reports an assertion and keeps the first.
    static void Initialize();
    // The delegate, created on first use.
    static KeyboardDelegate& Instance();
    // Null until one was created.
    static KeyboardDelegate* Existing();
    // Around an interface rotation: the input hides and comes back afterwards.
    static void StartReorientation();
    static void FinishReorientation();
    // Drops the delegate (the host is torn down); the next Instance makes a new one.
    static void Shutdown();

    KeyboardDelegate();
    ~KeyboardDelegate() override;
    KeyboardDelegate(const KeyboardDelegate&) = delete;
    KeyboardDelegate& operator=(const KeyboardDelegate&) = delete;

    void Show(const KeyboardShowParam& param);
    void ShowUI();
    void HideUI();
    void Hide();

    bool TextFieldShouldReturn(ioskit::TextField& field) override;
    void TextInputDone();
    void TextInputCancel();

    void KeyboardDidShow(const ioskit::Notification& notification);
    void KeyboardWillHide(const ioskit::Notification& notification);
    void KeyboardDidChangeFrame(const ioskit::Notification& notification);
    void SystemHideKeyboard();
    void PositionInput(const ioskit::Rect& keyboard, double x, double y);
    void UpdateInputHidden();
    void ShouldHideInput(bool hide);

    // The keyboard's area in root-view coordinates, with the input over it while that shows.
    ioskit::Rect QueryArea() const;
    bool Active() const { return m_Active; }
    bool Done() const { return m_Done; }
    bool Canceled() const { return m_Canceled; }
    std::string GetText() const;
    void SetText(const std::string& text);
    void SetTextWorkaround(ioskit::TextInput& editor, const std::string& text);

    ioskit::TextView& GetTextView() const { return *m_TextView; }
    ioskit::TextField& GetTextField() const { return *m_TextField; }
    ioskit::Toolbar& GetViewToolbar() const { return *m_ViewToolbar; }
    ioskit::Toolbar& GetFieldToolbar() const { return *m_FieldToolbar; }
    ioskit::TextInput* GetInputView() const { return m_InputView; }
    ioskit::View* GetEditView() const { return m_EditView; }
    bool IsInputHidden() const { return m_InputHidden; }
    bool IsRotating() const { return m_Rotating; }
    bool IsMultiline() const { return m_Multiline; }

private:
    std::shared_ptr<ioskit::TextView> m_TextView;      // multi-line editor
    std::shared_ptr<ioskit::TextField> m_TextField;    // single-line editor
    ioskit::TextInput* m_InputView = nullptr;          // the editor in use, one of the two
    ioskit::View* m_EditView = nullptr;                // added to the root view while editing: one of the toolbars
    std::shared_ptr<ioskit::Toolbar> m_ViewToolbar;    // Done and Cancel; the text view's accessory
    std::shared_ptr<ioskit::Toolbar> m_FieldToolbar;   // the text field, Done and Cancel
    ioskit::Rect m_Area;                               // root-view coordinates; zero while hidden
    std::string m_InitialText;
    int64_t m_KeyboardType = 0;
    bool m_Multiline = false;
    bool m_InputHidden = false;
    bool m_Active = false;
    bool m_Done = false;
    bool m_Canceled = false;
    bool m_Rotating = false;
    ioskit::ObserverHandle m_DidShowObserver;
    ioskit::ObserverHandle m_WillHideObserver;
    ioskit::ObserverHandle m_DidChangeFrameObserver;
};

// The engine's keyboard calls. keyboardType is the engine's 0-8.
void KeyboardShow(int32_t keyboardType, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
                  const char* placeholder);
void KeyboardHide();
void KeyboardSetText(const char* text);
std::string KeyboardGetText();
bool KeyboardIsActive();
bool KeyboardIsDone();
bool KeyboardWasCanceled();
void KeyboardSetInputHidden(bool hidden);
