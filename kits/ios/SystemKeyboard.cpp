// SystemKeyboard: the on-screen keyboard that slides up for the first-responder text input and types into it.
#include "kits/ios/SystemKeyboard.h"

#include "kits/ios/Device.h"
#include "kits/ios/NotificationCenter.h"
#include "kits/ios/RunLoop.h"
#include "kits/ios/TextInput.h"
#include "kits/ios/TouchScriptRecorder.h"
#include "kits/ios/Window.h"

namespace ioskit
{
const char* const kKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
const char* const kKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
const char* const kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
const char* const kKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
const char* const kKeyboardWillChangeFrameNotification = "UIKeyboardWillChangeFrameNotification";
const char* const kKeyboardDidChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";
const char* const kKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
const char* const kKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
const char* const kKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";

namespace
{
// Keyboard heights in points: phone portrait and landscape, pad portrait and landscape.
double SystemKeyboardHeight(bool landscape)
{
    if (Device::Current().UserInterfaceIdiom() == DeviceIdiom::Pad)
        return landscape ? 352.0 : 264.0;
    return landscape ? 162.0 : 216.0;
}

Size SystemKeyboardWindowSize()
{
    const Window* window = Window::KeyWindow();
    return window != nullptr ? window->Bounds().size : Size{};
}

bool SystemKeyboardLandscape()
{
    const Window* window = Window::KeyWindow();
    return window != nullptr && IsLandscape(window->GetInterfaceOrientation());
}
}

Value RectToValue(const Rect& rect)
{
    return Value::Array({Value::Double(rect.origin.x), Value::Double(rect.origin.y), Value::Double(rect.size.width),
                         Value::Double(rect.size.height)});
}

bool RectFromValue(const Value* value, Rect& outRect)
{
    if (value == nullptr || !value->IsArray() || value->ArrayValue().size() != 4)
        return false;
    const Value::ArrayType& items = value->ArrayValue();
    for (const Value& item : items)
    {
        if (!item.IsNumber())
            return false;
    }
    outRect = MakeRect(items[0].DoubleValue(), items[1].DoubleValue(), items[2].DoubleValue(), items[3].DoubleValue());
    return true;
}

SystemKeyboard& SystemKeyboard::Main()
{
    static SystemKeyboard keyboard;
    return keyboard;
}

Rect SystemKeyboard::Frame() const
{
    return IsVisible() ? OnScreenFrame() : Rect{};
}

Rect SystemKeyboard::OnScreenFrame() const
{
    const Size window = SystemKeyboardWindowSize();
    const double height = SystemKeyboardHeight(SystemKeyboardLandscape());
    return MakeRect(0.0, window.height - height, window.width, height);
}

Rect SystemKeyboard::OffScreenFrame() const
{
    const Size window = SystemKeyboardWindowSize();
    return MakeRect(0.0, window.height, window.width, SystemKeyboardHeight(SystemKeyboardLandscape()));
}

void SystemKeyboard::PostFrameChange(const char* name, const Rect& begin, const Rect& end)
{
    Value::DictionaryType info;
    info[kKeyboardFrameBeginUserInfoKey] = RectToValue(begin);
    info[kKeyboardFrameEndUserInfoKey] = RectToValue(end);
    info[kKeyboardAnimationDurationUserInfoKey] = Value::Double(kSlideSeconds);
    NotificationCenter::Default().Post(name, nullptr, Value::Dictionary(std::move(info)));
}

void SystemKeyboard::Attach(TextInput* input)
{
    if (input == nullptr || input == m_Input)
        return;
    const bool wasVisible = IsVisible();
    m_Input = input;
    if (wasVisible)
        return;  // another input takes the keyboard that is already up
    const uint64_t generation = ++m_Generation;
    const Rect begin = OffScreenFrame();
    const Rect end = OnScreenFrame();
    PostFrameChange(kKeyboardWillChangeFrameNotification, begin, end);
    PostFrameChange(kKeyboardWillShowNotification, begin, end);
    RunLoop::Main().PerformAfterDelay(kSlideSeconds, [this, generation, begin, end] {
        if (generation != m_Generation)
            return;
        PostFrameChange(kKeyboardDidShowNotification, begin, end);
        PostFrameChange(kKeyboardDidChangeFrameNotification, begin, end);
    });
}

void SystemKeyboard::Detach(TextInput* input)
{
    if (input == nullptr || input != m_Input)
        return;
    const Rect begin = OnScreenFrame();
    const Rect end = OffScreenFrame();
    m_Input = nullptr;
    const uint64_t generation = ++m_Generation;
    PostFrameChange(kKeyboardWillChangeFrameNotification, begin, end);
    PostFrameChange(kKeyboardWillHideNotification, begin, end);
    RunLoop::Main().PerformAfterDelay(kSlideSeconds, [this, generation, begin, end] {
        if (generation != m_Generation)
            return;
        PostFrameChange(kKeyboardDidHideNotification, begin, end);
        PostFrameChange(kKeyboardDidChangeFrameNotification, begin, end);
    });
}

void SystemKeyboard::InterfaceDidRotate()
{
    if (!IsVisible())
        return;
    const Rect frame = OnScreenFrame();
    PostFrameChange(kKeyboardDidChangeFrameNotification, frame, frame);
}

void SystemKeyboard::Type(const std::string& utf8)
{
    if (TouchScriptRecorder* recorder = ActiveTouchScriptRecorder())
        recorder->RecordTyped(utf8);
    Queue(KeyKind::Text, utf8);
}

void SystemKeyboard::PressReturn()
{
    if (TouchScriptRecorder* recorder = ActiveTouchScriptRecorder())
        recorder->RecordReturn();
    Queue(KeyKind::Return, {});
}

void SystemKeyboard::PressBackspace()
{
    Queue(KeyKind::Backspace, {});
}

void SystemKeyboard::Queue(KeyKind kind, std::string text)
{
    RunLoop::Main().DispatchAsync([this, kind, text = std::move(text)] {
        // A key with no input to take it goes nowhere, as on a device with the keyboard down.
        TextInput* input = m_Input;
        if (input == nullptr)
            return;
        switch (kind)
        {
        case KeyKind::Text:
            // One key per character: an input that refuses one still takes the next.
            for (size_t at = 0; at < text.size();)
            {
                size_t next = at + 1;
                while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80)
                    ++next;
                // A key may move the keyboard to another input or take it down.
                if (m_Input == nullptr)
                    break;
                m_Input->InsertText(text.substr(at, next - at));
                at = next;
            }
            break;
        case KeyKind::Return: input->InsertReturn(); break;
        case KeyKind::Backspace: input->DeleteBackward(); break;
        }
    });
}

void SystemKeyboard::Reset()
{
    if (m_Input != nullptr)
        m_Input->ResignFirstResponder();
    m_Input = nullptr;
    ++m_Generation;
}
}
