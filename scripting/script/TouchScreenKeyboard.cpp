// TouchScreenKeyboard: the script-side forms of opening the keyboard; everything else forwards to the engine.
#include "scripting/script/TouchScreenKeyboard.h"

#include "scripting/script/Application.h"
#include "scripting/script/TouchScreenKeyboardBindings.h"

namespace TavixEngine {

namespace {
// Opens the on-screen keyboard for scripts and passes later reads and writes to the engine. The
// shorter Open forms fill in the options they lack and end in OpenFull, which creates the object;
// its constructor then asks the engine to show the keyboard. From there the instance methods pass
// the object itself, and the engine finds its record through m_Ptr. Destroy and the finalizer
// share one release path.
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_TOUCH_SCREEN_KEYBOARD_CALLS)
} // namespace

TouchScreenKeyboard::TouchScreenKeyboard(ravlex::String* text, int32_t keyboardType, bool autocorrection,
                                         bool multiline, bool secure, bool alert, ravlex::String* placeholder)
{
    // The options travel in one local record, so its address holds only for the length of the
    // helper call. The two strings go beside the record as arguments of their own.
    TouchScreenKeyboard_InternalConstructorHelperArguments arguments;
    arguments.keyboardType = keyboardType;
    // The record holds 32-bit integers, so the flags are written out as exactly 0 or 1:
    // autocorrection true with the rest false gives 1, 0, 0, 0.
    arguments.autocorrection = autocorrection ? 1 : 0;
    arguments.multiline = multiline ? 1 : 0;
    arguments.secure = secure ? 1 : 0;
    arguments.alert = alert ? 1 : 0;
    TouchScreenKeyboard_InternalConstructorHelper(this, &arguments, text, placeholder);
}

TouchScreenKeyboard* TouchScreenKeyboard::OpenFull(ravlex::String* text, int32_t keyboardType, bool autocorrection,
                                                   bool multiline, bool secure, bool alert,
                                                   ravlex::String* placeholder)
{
    // Creating the object is what shows the keyboard, with no platform test on the way; a caller
    // that needs one asks IsSupportedPlatform first. No reference is kept here, so a script that
    // drops the result leaves the record to the finalizer.
    return ravlex::New<TouchScreenKeyboard>(text, keyboardType, autocorrection, multiline, secure, alert,
                                            placeholder);
}

TouchScreenKeyboard* TouchScreenKeyboard::OpenWithAlertFlag(ravlex::String* text, int32_t keyboardType,
                                                            bool autocorrection, bool multiline, bool secure,
                                                            bool alert)
{
    return OpenFull(text, keyboardType, autocorrection, multiline, secure, alert, ravlex::StringEmpty());
}

TouchScreenKeyboard* TouchScreenKeyboard::OpenWithDefaults(ravlex::String* text, int32_t keyboardType,
                                                           bool autocorrection, bool multiline, bool secure)
{
    return OpenFull(text, keyboardType, autocorrection, multiline, secure, false, ravlex::StringEmpty());
}

TouchScreenKeyboard* TouchScreenKeyboard::OpenNotSecure(ravlex::String* text, int32_t keyboardType,
                                                        bool autocorrection, bool multiline)
{
    // Both false values are positional: the first is secure, the second alert.
    return OpenFull(text, keyboardType, autocorrection, multiline, false, false, ravlex::StringEmpty());
}

bool TouchScreenKeyboard::IsSupportedPlatform()
{
    // The listed numbers share one result: 8 gives true, 9 falls to default and gives false.
    switch (Application::get_platform())
    {
    case 8:
    case 11:
    case 21:
    case 22:
    case 23:
        return true;
    default:
        return false;
    }
}

ravlex::String* TouchScreenKeyboard::get_text() { return TouchScreenKeyboard_get_text(this); }
void TouchScreenKeyboard::set_text(ravlex::String* text) { TouchScreenKeyboard_set_text(this, text); }
// Static, so no object is passed and the setting belongs to no single keyboard object.
void TouchScreenKeyboard::set_hideInput(bool hide) { TouchScreenKeyboard_set_hideInput(hide); }
bool TouchScreenKeyboard::get_active() { return TouchScreenKeyboard_get_active(this); }
void TouchScreenKeyboard::set_active(bool active) { TouchScreenKeyboard_set_active(this, active); }
bool TouchScreenKeyboard::get_done() { return TouchScreenKeyboard_get_done(this); }
bool TouchScreenKeyboard::get_wasCanceled() { return TouchScreenKeyboard_get_wasCanceled(this); }
void TouchScreenKeyboard::Destroy() { TouchScreenKeyboard_Destroy(this); }

// Runs safely after an explicit Destroy, because the record is freed once and m_Ptr is null from
// then on.
void TouchScreenKeyboard::Finalize()
{
    // System.Object has no finalizer of its own, so nothing is left undone when Destroy raises.
    Destroy();
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::TouchScreenKeyboard, "TavixEngine.dll", "TavixEngine", "TouchScreenKeyboard")
{
    using TavixEngine::TouchScreenKeyboard;
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Sealed);
    RAVLEX_NATIVE_POINTER_FIELD(m_Ptr);
    b.Constructor<ravlex::String*, int32_t, bool, bool, bool, bool, ravlex::String*>();
    RAVLEX_METHODS(OpenFull, OpenWithAlertFlag, OpenWithDefaults, OpenNotSecure, IsSupportedPlatform, get_text,
                   set_text, set_hideInput, get_active, set_active, get_done, get_wasCanceled);
    // Private in the script metadata although public in C++, so script code is not offered it as a
    // public method.
    b.Method("Destroy", &TouchScreenKeyboard::Destroy, ravlex::MethodAttributes::Private);
    b.VirtualMethod("Finalize", &TouchScreenKeyboard::Finalize, ravlex::MethodAttributes::Family);
}

// The engine reads the record right after the runtime's 16-byte header.
RAVLEX_STATIC_ASSERT_OFFSET(TavixEngine::TouchScreenKeyboard, m_Ptr, 16)
