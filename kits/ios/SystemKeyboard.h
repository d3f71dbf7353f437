// SystemKeyboard: the on-screen keyboard that slides up for the first-responder text input and types into it.
//
// Showing: "UIKeyboardWillChangeFrameNotification" and "UIKeyboardWillShowNotification" at once, then after the slide (0.25 s on the run loop's clock)
// "UIKeyboardDidShowNotification" and "UIKeyboardDidChangeFrameNotification". Hiding: "...WillChangeFrame..." and
// "...WillHide..." at once, then "...DidHide..." and "...DidChangeFrame..." with the frame below the window. Each carries the
// begin and end frames (window coordinates) under "UIKeyboardFrameBeginUserInfoKey" and
// "UIKeyboardFrameEndUserInfoKey" as arrays of four reals (x, y, width, height) and the slide's duration under
// "UIKeyboardAnimationDurationUserInfoKey". The keys come from a queue (tests, a timed script) or from the
// host window's text input; they reach the input that is attached when they are delivered, typed text one
// character at a time, as keys are pressed.
#pragma once

#include "kits/ios/Geometry.h"
#include "kits/ios/Value.h"

#include <cstdint>
#include <string>

namespace ioskit
{
class TextInput;

extern const char* const kKeyboardWillShowNotification;
extern const char* const kKeyboardDidShowNotification;
extern const char* const kKeyboardWillHideNotification;
extern const char* const kKeyboardDidHideNotification;
extern const char* const kKeyboardWillChangeFrameNotification;
extern const char* const kKeyboardDidChangeFrameNotification;
extern const char* const kKeyboardFrameBeginUserInfoKey;
extern const char* const kKeyboardFrameEndUserInfoKey;
extern const char* const kKeyboardAnimationDurationUserInfoKey;

Value RectToValue(const Rect& rect);
// False when the value is no array of four numbers.
bool RectFromValue(const Value* value, Rect& outRect);

class SystemKeyboard
{
public:
    static constexpr double kSlideSeconds = 0.25;

    static SystemKeyboard& Main();

    bool IsVisible() const { return m_Input != nullptr; }
    TextInput* Input() const { return m_Input; }
    // The keyboard's frame in the key window's coordinates; empty while hidden.
    Rect Frame() const;

    // Called by text inputs as they become or stop being first responder.
    void Attach(TextInput* input);
    void Detach(TextInput* input);
    // The interface turned: a visible keyboard takes the new width and height and reports its new frame.
    void InterfaceDidRotate();

    // Key presses, delivered in order on the main run loop; any thread.
    void Type(const std::string& utf8);
    void PressReturn();
    void PressBackspace();

    void Reset();

private:
    enum class KeyKind
    {
        Text,
        Return,
        Backspace,
    };
    void Queue(KeyKind kind, std::string text);
    Rect OnScreenFrame() const;
    Rect OffScreenFrame() const;
    void PostFrameChange(const char* name, const Rect& begin, const Rect& end);

    TextInput* m_Input = nullptr;  // borrowed; inputs detach before they go
    uint64_t m_Generation = 0;     // bumps on every show and hide, so a late slide-end post of an old one is dropped
};
}
