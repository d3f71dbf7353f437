// KeyboardDelegate: the engine's on-screen keyboard: one native text input (a field in a toolbar, or a text
// view with a toolbar accessory) above the system keyboard, polled by the engine through plain functions.
#include "shell/KeyboardDelegate.h"

#include "core/Log.h"
#include "kits/ios/Application.h"
#include "kits/ios/RunLoop.h"
#include "kits/ios/Screen.h"
#include "kits/ios/SystemKeyboard.h"
#include "kits/ios/Toolbar.h"
#include "player/iPhoneUtilities.h"
#include "shell/DeviceInfo.h"
#include "shell/EngineCalls.h"

namespace
{
// Keeps one shared delegate that owns a single-line and a multi-line editor and follows the system
// keyboard through notifications. Show picks an editor and defers ShowUI, which focuses it with
// its bar still hidden; the keyboard notifications then lead to PositionInput, which places the
// input and lets UpdateInputHidden reveal it. Hide marks the edit done, while SystemHideKeyboard
// works out whether it is still active. The engine polls these flags and the text through the free
// functions at the end. The wish to hide the input lives outside the delegate, so it can be set
// before one exists.
std::shared_ptr<KeyboardDelegate> s_KeyboardDelegate;
int s_LiveKeyboardDelegates = 0;
// The engine's wish to hide the input, and whether it changed since it was last applied.
bool s_KeyboardHideInputWish = false;
bool s_KeyboardHideInputWishChanged = false;

constexpr double kKeyboardToolbarHeight = 48.0;
constexpr double kKeyboardFieldHeight = 30.0;
constexpr double kKeyboardFieldMargin = 154.0;  // room for Done and Cancel beside the field
// Keyboard types whose input may be hidden: 0, 1, 2, 3 and 7.
constexpr uint32_t kKeyboardHideableTypes = 143;

bool KeyboardEndFrame(const ioskit::Notification& notification, ioskit::Rect& outFrame)
{
    return ioskit::RectFromValue(notification.userInfo.Find(ioskit::kKeyboardFrameEndUserInfoKey), outFrame);
}

// From the window's coordinates to the root view's.
ioskit::Rect KeyboardRectInRootView(const ioskit::Rect& rect)
{
    // The null view stands for window coordinates. Without a root view the rectangle passes
    // through unconverted.
    const std::shared_ptr<ioskit::View> root = GetShellRootView();
    return root != nullptr ? root->ConvertRectFromView(rect, nullptr) : rect;
}

double KeyboardRootViewHeight()
{
    const std::shared_ptr<ioskit::View> root = GetShellRootView();
    return root != nullptr ? root->Bounds().size.height : ioskit::Screen::Main().Bounds().size.height;
}
}

void KeyboardDelegate::Initialize()
{
    // Instance may already have made the delegate, so an Initialize that comes after it lands here
    // too.
    if (s_KeyboardDelegate != nullptr)
    {
        WriteLogEntry("[KeyboardDelegate Initialize] called after creating keyboard", 0, __FILE__, __LINE__,
                      kLogModeAssert, 0, 0);
        return;
    }
    s_KeyboardDelegate = std::make_shared<KeyboardDelegate>();
}

KeyboardDelegate& KeyboardDelegate::Instance()
{
    if (s_KeyboardDelegate == nullptr)
        s_KeyboardDelegate = std::make_shared<KeyboardDelegate>();
    return *s_KeyboardDelegate;
}

KeyboardDelegate* KeyboardDelegate::Existing()
{
    return s_KeyboardDelegate.get();
}

void KeyboardDelegate::StartReorientation()
{
    // Only an active input is put away. HideUI is used instead of Hide so that m_Done stays as it
    // was and the engine does not take a rotation for the end of the edit.
    if (s_KeyboardDelegate == nullptr || !s_KeyboardDelegate->m_Active)
        return;
    s_KeyboardDelegate->HideUI();
    s_KeyboardDelegate->m_Rotating = true;
}

void KeyboardDelegate::FinishReorientation()
{
    // This asks m_Rotating and not m_Active, because hiding the keyboard for the rotation can have
    // cleared m_Active through SystemHideKeyboard.
    if (s_KeyboardDelegate == nullptr || !s_KeyboardDelegate->m_Rotating)
        return;
    s_KeyboardDelegate->ShowUI();
    s_KeyboardDelegate->m_Rotating = false;
}

void KeyboardDelegate::Shutdown()
{
    // The bar is taken out of the root view before the delegate that owns it is released.
    if (s_KeyboardDelegate != nullptr)
        s_KeyboardDelegate->HideUI();
    s_KeyboardDelegate.reset();
    // The wish is static and would outlive the delegate, so it is cleared for the next one to
    // start without it.
    s_KeyboardHideInputWish = false;
    s_KeyboardHideInputWishChanged = false;
}

KeyboardDelegate::KeyboardDelegate()
{
    // The post-increment tests the old count: the first instance sees 0, a second sees 1 and is
    // reported, yet is still constructed. The destructor takes the count down again.
    if (s_LiveKeyboardDelegates++ > 0)
        WriteLogEntry("You can have only one instance of KeyboardDelegate", 0, __FILE__, __LINE__, kLogModeAssert, 0, 0);

    m_ViewToolbar = std::make_shared<ioskit::Toolbar>(ioskit::MakeRect(0.0, 0.0, 0.0, kKeyboardToolbarHeight));

    m_TextView = std::make_shared<ioskit::TextView>();
    m_TextView->SetDelegate(this);
    m_TextView->SetFontSize(18.0);
    m_TextView->SetHidden(true);
    m_TextView->SetInputAccessoryView(m_ViewToolbar);

    m_FieldToolbar = std::make_shared<ioskit::Toolbar>();
    m_FieldToolbar->SetHidden(true);
    if (const auto setTouchProcessing = GetEngineCalls().setViewTouchProcessing)
        setTouchProcessing(m_FieldToolbar.get(), 0);

    m_TextField = std::make_shared<ioskit::TextField>(ioskit::MakeRect(0.0, 0.0, 0.0, kKeyboardFieldHeight));
    m_TextField->SetDelegate(this);
    m_TextField->SetBorderStyle(3);
    m_TextField->SetFontSize(20.0);
    m_TextField->SetClearButtonMode(1);

    // The toolbars belong to this delegate, so their actions may hold it by address.
    using ioskit::BarButtonItem;
    using ioskit::BarButtonSystemItem;
    // Both bars route to the same two methods, so Done and Cancel behave alike for either editor.
    m_ViewToolbar->SetItems({BarButtonItem::System(BarButtonSystemItem::Done, [this] { TextInputDone(); }),
                             BarButtonItem::System(BarButtonSystemItem::Cancel, [this] { TextInputCancel(); })});
    m_FieldToolbar->SetItems({BarButtonItem::Custom(m_TextField),
                              BarButtonItem::System(BarButtonSystemItem::Done, [this] { TextInputDone(); }),
                              BarButtonItem::System(BarButtonSystemItem::Cancel, [this] { TextInputCancel(); })});

    ioskit::NotificationCenter& center = ioskit::NotificationCenter::Default();
    // The callbacks capture the raw this pointer, so the handles are kept for the destructor,
    // which must remove the observers before the object goes.
    m_DidShowObserver = center.AddObserver(ioskit::kKeyboardDidShowNotification, nullptr,
                                           [this](const ioskit::Notification& n) { KeyboardDidShow(n); });
    m_WillHideObserver = center.AddObserver(ioskit::kKeyboardWillHideNotification, nullptr,
                                            [this](const ioskit::Notification& n) { KeyboardWillHide(n); });
    m_DidChangeFrameObserver = center.AddObserver(ioskit::kKeyboardDidChangeFrameNotification, nullptr,
                                                  [this](const ioskit::Notification& n) { KeyboardDidChangeFrame(n); });
}

KeyboardDelegate::~KeyboardDelegate()
{
    ioskit::NotificationCenter& center = ioskit::NotificationCenter::Default();
    center.RemoveObserver(m_DidShowObserver);
    center.RemoveObserver(m_WillHideObserver);
    center.RemoveObserver(m_DidChangeFrameObserver);
    m_TextView->SetDelegate(nullptr);
    m_TextField->SetDelegate(nullptr);
    --s_LiveKeyboardDelegates;
}

void KeyboardDelegate::Show(const KeyboardShowParam& param)
{
    // An edit still running is ended first, while m_InputView and m_EditView still point at its
    // views. The m_Done that Hide sets is cleared again below.
    if (m_Active)
        Hide();

    // The text is copied, so the caller's pointer need not outlive the call, and GetText can
    // return it after a cancel.
    m_InitialText = param.text != nullptr ? param.text : "";
    m_Multiline = param.multiline;
    m_KeyboardType = param.keyboardType;

    ioskit::TextInput* editor = nullptr;
    if (m_Multiline)
    {
        editor = m_TextView.get();
        m_EditView = m_ViewToolbar.get();
    }
    else
    {
        m_TextField->SetPlaceholder(param.placeholder != nullptr ? param.placeholder : "");
        editor = m_TextField.get();
        m_EditView = m_FieldToolbar.get();
    }
    editor->SetText(m_InitialText);
    editor->SetKeyboardType(static_cast<ioskit::KeyboardType>(param.keyboardType));
    editor->SetAutocorrectionType(param.autocorrectionType);
    editor->SetSecureTextEntry(param.secure);
    editor->SetKeyboardAppearance(param.keyboardAppearance);
    // This is a plain pointer into an editor the delegate owns, so it stays valid as long as the
    // delegate does.
    m_InputView = editor;

    // This reads m_KeyboardType, so it has to follow the assignment above.
    ShouldHideInput(s_KeyboardHideInputWish);
    m_Done = false;
    m_Canceled = false;
    // The flag is raised before anything is on screen, so an engine that polls right after
    // KeyboardShow already sees an active keyboard.
    m_Active = true;

    // The input shows on a later run-loop turn; a delegate gone by then shows nothing.
    std::weak_ptr<KeyboardDelegate> weak = weak_from_this();
    ioskit::RunLoop::Main().DispatchAsync([weak] {
        if (const std::shared_ptr<KeyboardDelegate> delegate = weak.lock())
            delegate->ShowUI();
    });
}

void KeyboardDelegate::ShowUI()
{
    if (m_EditView == nullptr || m_InputView == nullptr)
        return;
    // The bar stays hidden until a keyboard notification brings the frame it must sit on;
    // UpdateInputHidden then decides whether it shows.
    m_EditView->SetHidden(true);
    if (const std::shared_ptr<ioskit::View> root = GetShellRootView())
        root->AddSubview(m_EditView->shared_from_this());
    m_InputView->BecomeFirstResponder();
}

void KeyboardDelegate::HideUI()
{
    if (m_InputView != nullptr)
        m_InputView->ResignFirstResponder();
    if (m_EditView != nullptr)
    {
        m_EditView->RemoveFromSuperview();
        m_EditView->SetHidden(true);
    }
}

void KeyboardDelegate::Hide()
{
    // m_Active is not touched here. It falls when the keyboard's own notification reaches
    // SystemHideKeyboard and the editor has lost focus.
    HideUI();
    m_Done = true;
}

bool KeyboardDelegate::TextFieldShouldReturn(ioskit::TextField&)
{
    // The return key ends the edit as the Done button does: m_Done is set and m_Canceled stays
    // false.
    Hide();
    return true;
}

void KeyboardDelegate::TextInputDone()
{
    Hide();
}

void KeyboardDelegate::TextInputCancel()
{
    // After a cancel both m_Canceled and m_Done are true, so the engine has to ask for the cancel
    // separately.
    m_Canceled = true;
    Hide();
}

void KeyboardDelegate::KeyboardDidShow(const ioskit::Notification& notification)
{
    ioskit::Rect frame;
    // Without an editor no Show has happened yet, so there is nothing of this delegate's to place.
    if (notification.userInfo.IsNull() || m_InputView == nullptr || !KeyboardEndFrame(notification, frame))
        return;
    const ioskit::Rect area = KeyboardRectInRootView(frame);
    PositionInput(area, area.origin.x, area.origin.y);
    m_Active = true;
}

void KeyboardDelegate::KeyboardWillHide(const ioskit::Notification&)
{
    SystemHideKeyboard();
}

void KeyboardDelegate::KeyboardDidChangeFrame(const ioskit::Notification& notification)
{
    m_Active = true;
    ioskit::Rect frame;
    if (!KeyboardEndFrame(notification, frame))
        return;
    const ioskit::Rect area = KeyboardRectInRootView(frame);
    // A keyboard that slid below the root view's bottom edge is gone.
    if (area.MinY() >= KeyboardRootViewHeight())
        SystemHideKeyboard();
    else
        PositionInput(area, area.origin.x, area.origin.y);
}

void KeyboardDelegate::SystemHideKeyboard()
{
    // Focus decides: if the editor is still first responder, the edit counts as active although
    // the keyboard is gone. m_Done keeps its value.
    m_Active = m_InputView != nullptr && m_InputView->IsFirstResponder();
    if (m_EditView != nullptr)
        m_EditView->SetHidden(true);
    m_Area = ioskit::Rect{};
}

void KeyboardDelegate::PositionInput(const ioskit::Rect& keyboard, double x, double y)
{
    if (m_Multiline)
    {
        // The text view's bottom edge rests on the keyboard's top: with the keyboard at y 500 and
        // a DPI of 326 the height is 75 and the view starts at 425.
        const double height = GetDeviceDPI() > 300.0f ? 75.0 : 100.0;
        m_TextView->SetFrame(ioskit::MakeRect(0.0, y - height, keyboard.size.width, height));
    }
    else
    {
        const ioskit::Application* application = ioskit::Application::Shared();
        // The cast drops any fraction of the height, and no application counts as no status bar.
        const double statusBarHeight =
            application != nullptr ? static_cast<double>(static_cast<uint32_t>(application->StatusBarFrame().size.height)) : 0.0;
        // With y 500 and a status bar of 20, the toolbar's top is 500 - 48 - 20 = 432.
        m_FieldToolbar->SetFrame(
            ioskit::MakeRect(0.0, y - kKeyboardToolbarHeight - statusBarHeight, keyboard.size.width, kKeyboardToolbarHeight));
        ioskit::Rect field = m_TextField->Frame();
        // A keyboard 320 wide leaves 320 - 154 = 166 for the field. Its origin and height are
        // kept.
        field.size.width = keyboard.size.width - kKeyboardFieldMargin;
        m_TextField->SetFrame(field);
    }
    m_Area = ioskit::MakeRect(x, y, keyboard.size.width, keyboard.size.height);
    UpdateInputHidden();
}

void KeyboardDelegate::UpdateInputHidden()
{
    // A changed wish is applied once and then marked as taken; later calls reuse m_InputHidden.
    if (s_KeyboardHideInputWishChanged)
    {
        ShouldHideInput(s_KeyboardHideInputWish);
        s_KeyboardHideInputWishChanged = false;
    }
    m_TextField->SetReturnKeyType(m_InputHidden ? ioskit::ReturnKeyType::Done : ioskit::ReturnKeyType::Default);
    // During a rotation the views keep the hidden state HideUI gave them, whatever the keyboard
    // reports.
    if (m_Rotating)
        return;
    if (m_Multiline)
        m_ViewToolbar->SetHidden(m_InputHidden);
    if (m_EditView != nullptr)
        m_EditView->SetHidden(m_InputHidden);
}

void KeyboardDelegate::ShouldHideInput(bool hide)
{
    // The range test comes first because a shift by a negative or too large amount is undefined.
    // Type 7 gives 143 >> 7 = 1, so it is hideable; type 4 gives 143 >> 4 = 8, whose lowest bit is
    // 0, so it is not.
    const bool hideable = m_KeyboardType >= 0 && m_KeyboardType < 8 && ((kKeyboardHideableTypes >> m_KeyboardType) & 1u) != 0;
    m_InputHidden = hide && hideable;
}

ioskit::Rect KeyboardDelegate::QueryArea() const
{
    if (m_EditView == nullptr || m_EditView->IsHidden())
        return m_Area;
    // A keyboard at y 500, 300 high, with a bar at 452, 48 high, yields one area from 452 with
    // height 348.
    return ioskit::RectUnion(m_Area, m_EditView->Frame());
}

std::string KeyboardDelegate::GetText() const
{
    // A cancel gives back the text Show was called with, whatever was typed or set since. Before
    // the first Show that text is empty.
    if (m_Canceled || m_InputView == nullptr)
        return m_InitialText;
    return m_InputView->Text();
}

void KeyboardDelegate::SetText(const std::string& text)
{
    // Text set before the first Show is dropped, not kept for it.
    if (m_InputView == nullptr)
        return;
    // In this version range the text is first typed over the whole selection; SetText below still
    // runs on every version.
    if (IsOSVersionInRange("7.0", "8.0"))
        SetTextWorkaround(*m_InputView, text);
    m_InputView->SetText(text);
}

void KeyboardDelegate::SetTextWorkaround(ioskit::TextInput& editor, const std::string& text)
{
    editor.SelectAll();
    editor.InsertText(text);
}

void KeyboardShow(int32_t keyboardType, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
                  const char* placeholder)
{
    KeyboardShowParam param;
    param.text = text;
    param.placeholder = placeholder;
    // Engine types 0-7 are the platform's; 8 has no platform keyboard of its own.
    param.keyboardType = keyboardType >= 0 && keyboardType <= 7 ? keyboardType : 0;
    param.autocorrectionType = autocorrection ? 0 : 1;
    param.keyboardAppearance = alert ? 1 : 0;
    param.multiline = multiline;
    param.secure = secure;
    KeyboardDelegate::Instance().Show(param);
}

void KeyboardHide()
{
    // Existing is used so that hiding or polling never builds the delegate and its views just to
    // find nothing there.
    if (KeyboardDelegate* delegate = KeyboardDelegate::Existing())
        delegate->Hide();
}

void KeyboardSetText(const char* text)
{
    KeyboardDelegate::Instance().SetText(text != nullptr ? text : "");
}

std::string KeyboardGetText()
{
    return KeyboardDelegate::Instance().GetText();
}

bool KeyboardIsActive()
{
    const KeyboardDelegate* delegate = KeyboardDelegate::Existing();
    return delegate != nullptr && delegate->Active();
}

bool KeyboardIsDone()
{
    const KeyboardDelegate* delegate = KeyboardDelegate::Existing();
    return delegate != nullptr && delegate->Done();
}

bool KeyboardWasCanceled()
{
    const KeyboardDelegate* delegate = KeyboardDelegate::Existing();
    return delegate != nullptr && delegate->Canceled();
}

void KeyboardSetInputHidden(bool hidden)
{
    // Both statics are set before the delegate is told, since UpdateInputHidden reads them. With
    // no active keyboard the wish simply waits for the next Show.
    s_KeyboardHideInputWish = hidden;
    s_KeyboardHideInputWishChanged = true;
    KeyboardDelegate* delegate = KeyboardDelegate::Existing();
    if (delegate != nullptr && delegate->Active())
        delegate->UpdateInputHidden();
}
