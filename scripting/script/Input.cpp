// Input: each call forwards to the engine through the bindings table.
#include "scripting/script/Input.h"

#include "scripting/script/InputBindings.h"
#include "scripting/script/MathValueConventions.h"

namespace TavixEngine {

namespace {
// Puts a thin script-facing layer over the engine's input calls. The wrappers made here carry the
// names, indexes and flags across; most members return the result directly, while the vector
// getters lend a local for the engine to fill. GetAllTouches is the one member that combines
// calls, reading the count and then each touch. No state is kept on this side, and the two
// registrations below publish TouchPoint and Input to scripts.
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_INPUT_CALLS)
} // namespace

float Input::GetAxis(ravlex::String* name) { return Input_GetAxis(name); }
float Input::GetAxisRaw(ravlex::String* name) { return Input_GetAxisRaw(name); }
bool Input::GetButton(ravlex::String* name) { return Input_GetButton(name); }
bool Input::GetButtonDown(ravlex::String* name) { return Input_GetButtonDown(name); }
bool Input::GetMouseButton(int32_t button) { return Input_GetMouseButton(button); }
bool Input::GetMouseButtonDown(int32_t button) { return Input_GetMouseButtonDown(button); }
bool Input::GetMouseButtonUp(int32_t button) { return Input_GetMouseButtonUp(button); }

Vector3 Input::GetMousePosition()
{
    // The call returns void and delivers its result through the address, so the local must exist
    // first and is returned by value afterwards.
    Vector3 position;
    Input_INTERNAL_get_mousePosition(&position);
    return position;
}

Vector3 Input::GetMouseScrollDelta()
{
    Vector3 delta;
    Input_INTERNAL_get_mouseScrollDelta(&delta);
    return delta;
}

ravlex::String* Input::get_inputString() { return Input_get_inputString(); }
int32_t Input::get_touchCount() { return Input_get_touchCount(); }
TouchPoint Input::GetTouch(int32_t index) { return Input_GetTouch(index); }

// Builds a new array on each call, so a caller may change the result without touching another
// caller's. With no touches the loop does not run and the array has length 0.
ravlex::ArrayOf<TouchPoint>* Input::GetAllTouches()
{
    // The count is read once and serves as both array length and loop bound. With a count of 3 the
    // loop asks for 0, 1 and 2, the whole range GetTouch accepts; asking for 3 would raise its
    // exception.
    const int32_t count = get_touchCount();
    ravlex::ArrayOf<TouchPoint>* touches = ravlex::NewArray<TouchPoint>(count);
    for (int32_t i = 0; i < count; ++i)
        (*touches)[i] = GetTouch(i);
    return touches;
}

bool Input::get_multiTouchEnabled() { return Input_get_multiTouchEnabled(); }
// The binding takes an int32_t for this flag, unlike the bool results of the getters, so the value
// is spelled out as 1 or 0.
void Input::set_multiTouchEnabled(bool enabled) { Input_set_multiTouchEnabled(enabled ? 1 : 0); }
void Input::set_imeCompositionMode(int32_t mode) { Input_set_imeCompositionMode(mode); }
ravlex::String* Input::get_compositionString() { return Input_get_compositionString(); }

void Input::SetCompositionCursorPos(Vector2 position)
{
    // The engine receives the address of this copy, which ends with the function.
    Vector2 local = position;
    Input_INTERNAL_set_compositionCursorPos(&local);
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::TouchPoint, "TavixEngine.dll", "TavixEngine", "TouchPoint")
{
    using T = TavixEngine::TouchPoint;
    b.Flags(TavixEngine::MathValue::TypeFlags());
    // All seven fields are registered in declaration order, including the raw position, time delta
    // and tap count, which have no getter among the methods below.
    b.Field("m_FingerId", &T::m_FingerId);
    b.Field("m_Position", &T::m_Position);
    b.Field("m_RawPosition", &T::m_RawPosition);
    b.Field("m_PositionDelta", &T::m_PositionDelta);
    b.Field("m_TimeDelta", &T::m_TimeDelta);
    b.Field("m_TapCount", &T::m_TapCount);
    b.Field("m_Phase", &T::m_Phase);
    b.Method("GetId", &T::GetId);
    b.Method("GetPosition", &T::GetPosition);
    b.Method("GetPositionDelta", &T::GetPositionDelta);
    b.Method("GetPhase", &T::GetPhase);
}

RAVLEX_DEFINE_CLASS(TavixEngine::Input, "TavixEngine.dll", "TavixEngine", "Input")
{
    using TavixEngine::Input;
    b.Method("GetAxis", &Input::GetAxis);
    b.Method("GetAxisRaw", &Input::GetAxisRaw);
    b.Method("GetButton", &Input::GetButton);
    b.Method("GetButtonDown", &Input::GetButtonDown);
    b.Method("GetMouseButton", &Input::GetMouseButton);
    b.Method("GetMouseButtonDown", &Input::GetMouseButtonDown);
    b.Method("GetMouseButtonUp", &Input::GetMouseButtonUp);
    b.Method("GetMousePosition", &Input::GetMousePosition);
    b.Method("GetMouseScrollDelta", &Input::GetMouseScrollDelta);
    b.Method("get_inputString", &Input::get_inputString);
    b.Method("get_touchCount", &Input::get_touchCount);
    b.Method("GetTouch", &Input::GetTouch);
    b.Method("GetAllTouches", &Input::GetAllTouches);
    b.Method("get_multiTouchEnabled", &Input::get_multiTouchEnabled);
    b.Method("set_multiTouchEnabled", &Input::set_multiTouchEnabled);
    b.Method("set_imeCompositionMode", &Input::set_imeCompositionMode);
    b.Method("get_compositionString", &Input::get_compositionString);
    b.Method("SetCompositionCursorPos", &Input::SetCompositionCursorPos);
    // This and the next method answer with constants from the header and make no engine call.
    b.Method("IsMouseAvailable", &Input::IsMouseAvailable);
    b.Method("IsTouchAvailable", &Input::IsTouchAvailable);
}
