// TouchScreenKeyboardIPhone: keyboard records, their forwards to the shell, and the natives of the script class.
#include "platform_ios/TouchScreenKeyboardIPhone.h"

#include "scripting/ScriptingRuntime.h"
#include "scripting/script/TouchScreenKeyboardBindings.h"

#include "core/RequiredHook.h"

#include <cstring>

namespace
{
// Gives script keyboard objects a native record of display options and passes their requests to
// one shared table of shell function pointers. The property natives that take an object first read
// the record pointer out of it, and a null pointer there ends the request before the shell is
// asked. The record supplies options only when the keyboard is shown; text, active, done and
// canceled answers are fetched from the shell on each call. Table entries start as null and are
// looked up through Required, so an unset one is reported and skipped.
OnScreenKeyboardShellCalls s_ShellCalls;

// The script object keeps its record right after the runtime's 16-byte object header.
constexpr size_t kHandleOffset = 16;

// Copies the pointer's bytes out of the object's raw memory, so no typed view of that memory is
// needed. A null object reads like one whose record is gone, which lets callers make a single
// test.
TouchScreenKeyboardIPhone* ReadRecord(ravlex::Object* self)
{
    TouchScreenKeyboardIPhone* record = nullptr;
    if (self != nullptr)
        std::memcpy(&record, reinterpret_cast<const unsigned char*>(self) + kHandleOffset, sizeof(record));
    return record;
}

// Does not test self. Both callers have ruled out null before: Destroy by finding a record, the
// constructor helper by its own check.
void WriteRecord(ravlex::Object* self, TouchScreenKeyboardIPhone* record)
{
    std::memcpy(reinterpret_cast<unsigned char*>(self) + kHandleOffset, &record, sizeof(record));
    if (record != nullptr)
        ScriptingNoteBlockOwnedByScriptObject(record);
}

// The call, or null after the unset hook was reported.
template <class Call>
Call Required(Call call, const char* name)
{
    // The report does not replace the result: null still goes back, so callers must test it before
    // calling.
    if (call == nullptr)
        ReportUnsetRequiredHook(name);
    return call;
}

// False means either that the shell said no or that the entry is unset; the caller cannot tell
// which.
bool AskShell(bool (*call)(), const char* name)
{
    auto ask = Required(call, name);
    return ask != nullptr && ask();
}

void ShowWithShell(const TouchScreenKeyboardIPhone& record, const char* utf8Text)
{
    // The shell gets pointers into the caller's text and the record's placeholder, which this
    // function keeps no copy of.
    if (auto show = Required(s_ShellCalls.show, "onScreenKeyboard.show"))
        show(record.keyboardType, record.autocorrection, record.multiline, record.secure, record.alert,
             utf8Text != nullptr ? utf8Text : "", record.placeholder.c_str());
}
} // namespace

void SetOnScreenKeyboardShellCalls(const OnScreenKeyboardShellCalls& calls)
{
    // The whole table is replaced, so an entry that is null in the new one also drops the call
    // installed earlier.
    s_ShellCalls = calls;
}

const OnScreenKeyboardShellCalls& GetOnScreenKeyboardShellCalls()
{
    return s_ShellCalls;
}

TouchScreenKeyboardIPhone* CreateOnScreenKeyboard(int32_t keyboardType, bool autocorrection, bool multiline,
                                                  bool secure, bool alert, const char* utf8Text,
                                                  const char* utf8Placeholder)
{
    auto* record = new TouchScreenKeyboardIPhone;
    record->keyboardType = keyboardType;
    // A std::string must not be built from a null pointer, so null becomes the empty placeholder.
    record->placeholder = utf8Placeholder != nullptr ? utf8Placeholder : "";
    record->autocorrection = autocorrection;
    record->multiline = multiline;
    record->secure = secure;
    record->alert = alert;
    // The record is returned whether or not a show call is installed, so having one does not prove
    // that a keyboard appeared.
    ShowWithShell(*record, utf8Text);
    return record;
}

void DestroyOnScreenKeyboardRecord(TouchScreenKeyboardIPhone* record)
{
    // Frees the options only; a keyboard that is on screen is not told to hide.
    delete record;
}

std::string GetOnScreenKeyboardText()
{
    auto getText = Required(s_ShellCalls.getText, "onScreenKeyboard.getText");
    return getText != nullptr ? getText() : std::string();
}

void SetOnScreenKeyboardText(const char* utf8Text)
{
    if (auto setText = Required(s_ShellCalls.setText, "onScreenKeyboard.setText"))
        setText(utf8Text != nullptr ? utf8Text : "");
}

void SetOnScreenKeyboardInputHidden(bool hidden)
{
    if (auto setInputHidden = Required(s_ShellCalls.setInputHidden, "onScreenKeyboard.setInputHidden"))
        setInputHidden(hidden);
}

bool IsOnScreenKeyboardActive()
{
    return AskShell(s_ShellCalls.isActive, "onScreenKeyboard.isActive");
}

void SetOnScreenKeyboardActive(const TouchScreenKeyboardIPhone& record, bool active)
{
    if (active)
        ShowWithShell(record, "");
    else
        HideOnScreenKeyboard();
}

bool IsOnScreenKeyboardDone()
{
    return AskShell(s_ShellCalls.isDone, "onScreenKeyboard.isDone");
}

bool WasOnScreenKeyboardCanceled()
{
    return AskShell(s_ShellCalls.wasCanceled, "onScreenKeyboard.wasCanceled");
}

void HideOnScreenKeyboard()
{
    if (auto hide = Required(s_ShellCalls.hide, "onScreenKeyboard.hide"))
        hide();
}

namespace TouchScreenKeyboardBindings {

void TouchScreenKeyboard_Destroy(ravlex::Object* self)
{
    TouchScreenKeyboardIPhone* record = ReadRecord(self);
    if (record == nullptr)
        return;
    // The slot is cleared before the record is freed, so the object does not point at freed memory
    // and a second Destroy finds null and returns.
    WriteRecord(self, nullptr);
    DestroyOnScreenKeyboardRecord(record);
}

void TouchScreenKeyboard_InternalConstructorHelper(
    ravlex::Object* self, TavixEngine::TouchScreenKeyboard_InternalConstructorHelperArguments* arguments,
    ravlex::String* text, ravlex::String* placeholder)
{
    if (self == nullptr || arguments == nullptr)
        return;
    // A second construction of one object replaces its record rather than leaking the first.
    TouchScreenKeyboard_Destroy(self);
    // Named strings keep the converted bytes alive while the call below uses their raw pointers.
    const std::string utf8Text = ravlex::StringToUtf8(text);
    const std::string utf8Placeholder = ravlex::StringToUtf8(placeholder);
    WriteRecord(self, CreateOnScreenKeyboard(arguments->keyboardType, arguments->autocorrection != 0,
                                             arguments->multiline != 0, arguments->secure != 0,
                                             arguments->alert != 0, utf8Text.c_str(), utf8Placeholder.c_str()));
}

ravlex::String* TouchScreenKeyboard_get_text(ravlex::Object* self)
{
    if (ReadRecord(self) == nullptr)
        return ravlex::StringEmpty();
    return ravlex::StringNew(GetOnScreenKeyboardText().c_str());
}

void TouchScreenKeyboard_set_text(ravlex::Object* self, ravlex::String* text)
{
    // The temporary UTF-8 string lives until the end of this full statement, so its pointer stays
    // valid during the call.
    if (ReadRecord(self) != nullptr)
        SetOnScreenKeyboardText(ravlex::StringToUtf8(text).c_str());
}

void TouchScreenKeyboard_set_hideInput(bool hide)
{
    // Needs no object or record, so it reaches the shell even before a keyboard has been
    // constructed.
    SetOnScreenKeyboardInputHidden(hide);
}

bool TouchScreenKeyboard_get_active(ravlex::Object* self)
{
    return ReadRecord(self) != nullptr && IsOnScreenKeyboardActive();
}

void TouchScreenKeyboard_set_active(ravlex::Object* self, bool active)
{
    if (const TouchScreenKeyboardIPhone* record = ReadRecord(self))
        SetOnScreenKeyboardActive(*record, active);
}

bool TouchScreenKeyboard_get_done(ravlex::Object* self)
{
    return ReadRecord(self) != nullptr && IsOnScreenKeyboardDone();
}

bool TouchScreenKeyboard_get_wasCanceled(ravlex::Object* self)
{
    return ReadRecord(self) != nullptr && WasOnScreenKeyboardCanceled();
}

} // namespace TouchScreenKeyboardBindings

RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_TOUCH_SCREEN_KEYBOARD_CALLS, TouchScreenKeyboardBindings,
                                RegisterTouchScreenKeyboardCalls)

void RegisterTouchScreenKeyboardScriptBindings()
{
    RegisterTouchScreenKeyboardCalls();
}
