// InputBindings: the engine's implementations of TavixEngine.Input's internal calls, over the player's input
// manager and touch table.
#include "scripting/InputBindings.h"

#include "scripting/ScriptBindings.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingRuntime.h"
#include "scripting/script/Input.h"
#include "scripting/script/InputBindings.h"

#include "core/RequiredHook.h"

#include <string>

namespace {

// Starts with every hook null. It is a plain global without a lock, so it must not be replaced
// while an input call is running on another thread.
ScriptInputSource gScriptInputSource;

// Guards each use of a hook. It is a template because the hooks have different signatures; the
// name serves only the report, which is made again on each call that meets the unset hook.
template <class Hook>
bool HasInputHook(Hook hook, const char* hookName)
{
    if (hook != nullptr)
        return true;
    ReportUnsetRequiredHook(hookName);
    return false;
}

// The key code of a mouse button, or -1 for a button whose code lies outside the key state (which would
// otherwise be read past its end).
int32_t MouseButtonKeyCode(int32_t button)
{
    // Added in 64 bits because a script may pass any number: 323 + 2147483647 does not fit in 32
    // bits, and signed overflow is undefined.
    const int64_t code = int64_t{kScriptMouseButton0KeyCode} + button;
    // Button 1 gives code 324. Button 246 gives 569, the last valid code, while 247 gives 570 and
    // answers -1.
    return code >= 0 && code < kScriptKeyCodeCount ? static_cast<int32_t>(code) : -1;
}

bool TestMouseButton(bool (*test)(int32_t), const char* hookName, int32_t button)
{
    const int32_t code = MouseButtonKeyCode(button);
    // The order matters: a button out of range answers false without reporting a hook, and the
    // hook is called only after both checks pass.
    return code >= 0 && HasInputHook(test, hookName) && test(code);
}

// An unset hook gives an empty script string and not null, so scripts can read its length at once.
ravlex::String* NewScriptText(const std::string& (*read)(), const char* hookName)
{
    if (!HasInputHook(read, hookName))
        return ScriptingStringNewWithLength("", 0);
    const std::string& text = read();
    // The hook returns a reference to text owned by the player, so it is turned into a script
    // string straight away; the explicit length keeps any zero characters inside it.
    return ScriptingStringNewWithLength(text.data(), text.size());
}

} // namespace

void SetScriptInputSource(const ScriptInputSource& source)
{
    // Copies the function pointers, so the caller's struct need not outlive the call. Hooks left
    // null in the new source are unset even if the old one had them.
    gScriptInputSource = source;
}

namespace InputBindings {

float Input_GetAxis(ravlex::String* name)
{
    if (!HasInputHook(gScriptInputSource.getAxis, "script input source: getAxis"))
        return 0.0f;
    // The hook receives a view of text converted for this call alone and must not keep it after
    // returning.
    return gScriptInputSource.getAxis(ScriptStringToStdStringB(name));
}

float Input_GetAxisRaw(ravlex::String* name)
{
    if (!HasInputHook(gScriptInputSource.getAxisRaw, "script input source: getAxisRaw"))
        return 0.0f;
    return gScriptInputSource.getAxisRaw(ScriptStringToStdStringB(name));
}

bool Input_GetButton(ravlex::String* name)
{
    return HasInputHook(gScriptInputSource.getButton, "script input source: getButton") &&
           gScriptInputSource.getButton(ScriptStringToStdStringB(name));
}

bool Input_GetButtonDown(ravlex::String* name)
{
    return HasInputHook(gScriptInputSource.getButtonDown, "script input source: getButtonDown") &&
           gScriptInputSource.getButtonDown(ScriptStringToStdStringB(name));
}

bool Input_GetMouseButton(int32_t button)
{
    // A press and release within one frame still reads as held in that frame.
    return TestMouseButton(gScriptInputSource.isKeyPressed, "script input source: isKeyPressed", button) ||
           TestMouseButton(gScriptInputSource.isKeyDown, "script input source: isKeyDown", button);
}

// Tests the press alone, so it does not stay true while the button is held, as GetMouseButton
// does.
bool Input_GetMouseButtonDown(int32_t button)
{
    return TestMouseButton(gScriptInputSource.isKeyDown, "script input source: isKeyDown", button);
}

bool Input_GetMouseButtonUp(int32_t button)
{
    return TestMouseButton(gScriptInputSource.isKeyUp, "script input source: isKeyUp", button);
}

void Input_INTERNAL_get_mousePosition(TavixEngine::Vector3* out)
{
    // Zeroed first because the result is written even when the hook is unset; the script then
    // reads (0, 0, 0). The third component is 0 in either case.
    float x = 0.0f, y = 0.0f;
    if (HasInputHook(gScriptInputSource.getMousePosition, "script input source: getMousePosition"))
        gScriptInputSource.getMousePosition(x, y);
    *out = TavixEngine::Vector3{x, y, 0.0f};
}

void Input_INTERNAL_get_mouseScrollDelta(TavixEngine::Vector3* out)
{
    float x = 0.0f, y = 0.0f;
    if (HasInputHook(gScriptInputSource.getMouseScrollDelta, "script input source: getMouseScrollDelta"))
        gScriptInputSource.getMouseScrollDelta(x, y);
    *out = TavixEngine::Vector3{x, y, 0.0f};
}

ravlex::String* Input_get_inputString()
{
    return NewScriptText(gScriptInputSource.getInputString, "script input source: getInputString");
}

int32_t Input_get_touchCount()
{
    if (!HasInputHook(gScriptInputSource.getFrameTouchCount, "script input source: getFrameTouchCount"))
        return 0;
    return static_cast<int32_t>(gScriptInputSource.getFrameTouchCount());
}

TavixEngine::TouchPoint Input_GetTouch(int32_t index)
{
    TavixEngine::TouchPoint touch;
    // With two touches, indices 0 and 1 pass. The test for negatives also keeps the cast below
    // from turning -1 into a huge index. An unset count hook counts as 0 touches, so any index
    // raises.
    if (index < 0 || index >= Input_get_touchCount())
        RaiseTavixException("Index out of bounds.");
    // Count and touch come from separate hooks, so an index within the count can still be refused.
    // That raises as well, instead of handing the script an unfilled record.
    if (!HasInputHook(gScriptInputSource.getFrameTouch, "script input source: getFrameTouch") ||
        !gScriptInputSource.getFrameTouch(static_cast<uint32_t>(index), touch))
        RaiseTavixException("Internal error.");
    return touch;
}

bool Input_get_multiTouchEnabled()
{
    return HasInputHook(gScriptInputSource.getMultiTouchEnabled, "script input source: getMultiTouchEnabled") &&
           gScriptInputSource.getMultiTouchEnabled();
}

void Input_set_multiTouchEnabled(int32_t enabled)
{
    // The flag arrives from the script as an integer; any nonzero value switches multi-touch on.
    if (HasInputHook(gScriptInputSource.setMultiTouchEnabled, "script input source: setMultiTouchEnabled"))
        gScriptInputSource.setMultiTouchEnabled(enabled != 0);
}

void Input_set_imeCompositionMode(int32_t mode)
{
    if (HasInputHook(gScriptInputSource.setIMECompositionMode, "script input source: setIMECompositionMode"))
        gScriptInputSource.setIMECompositionMode(mode);
}

ravlex::String* Input_get_compositionString()
{
    return NewScriptText(gScriptInputSource.getCompositionString, "script input source: getCompositionString");
}

void Input_INTERNAL_set_compositionCursorPos(TavixEngine::Vector2* position)
{
    // The script's position is read only when the hook is set.
    if (HasInputHook(gScriptInputSource.setCompositionCursorPos, "script input source: setCompositionCursorPos"))
        gScriptInputSource.setCompositionCursorPos(position->x, position->y);
}

} // namespace InputBindings

RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_INPUT_CALLS, InputBindings, RegisterInputBindings)
