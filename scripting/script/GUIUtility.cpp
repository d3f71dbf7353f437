// GUIUtility and GUIClip: the forwards to the native GUI state, the GUI pass check and the begin and end of a pass.
#include "scripting/script/GUIUtility.h"

#include "scripting/script/GUI.h"
#include "scripting/script/GUIContent.h"
#include "scripting/script/GUIEventKind.h"
#include "scripting/script/GUILayoutUtility.h"
#include "scripting/script/GUISkin.h"
#include "scripting/script/GUISkinBindings.h"
#include "scripting/script/GUIStateBindings.h"
#include "scripting/script/EngineRecords.h"
#include "scripting/script/Quaternion.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/Corlib.h"
#include "kits/ravlex/Dictionary.h"
#include "kits/ravlex/Reflection.h"
#include "kits/ravlex/String.h"

namespace TavixEngine {

namespace {
// Carries each GUI call from script-side code to the native GUI state, which holds the control
// IDs, the hot and keyboard control, the clip stack and the matrix. What is kept here is the skin
// mode and owner ID of the running pass and a table of state objects by control ID. A pass runs
// from BeginGUI, which stores mode and owner and resets skin and layout, to EndGUI, or to
// EndGUIFromException when an exit signal cut it short. Both ways out end in the native exit call.
// DefaultSkin and EndGUI read what BeginGUI stored, so they depend on its having run first.
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_GUI_CLIP_CALLS)
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_GUI_UTILITY_CALLS)
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_GUI_SKIN_CALLS)

using GUIEventKind::kLayoutPass;

// Null until the first StateForControl call. It holds one object per control ID, whatever type was
// asked for last.
ravlex::Dictionary<int32_t, ravlex::Object*>* s_ControlStates = nullptr;  // static data, which the collector scans
} // namespace

// Read by DefaultSkin on each call, so a new mode takes effect as soon as BeginGUI stores it.
int32_t GUIUtility::s_SkinMode = 0;
// EndGUI reads this to find its way back to the owner's layout state.
int32_t GUIUtility::s_OwnerInstanceID = 0;

int32_t GUIUtility::GetControlID(int32_t hint, int32_t focusType) { return GUIUtility_GetControlID(hint, focusType); }
int32_t GUIUtility::GetControlIDFocus(int32_t focusType) { return GetControlID(0, focusType); }

int32_t GUIUtility::GetControlIDInRect(int32_t hint, int32_t focusType, Rect rect)
{
    // The native side takes the rect by address. That address is of the by-value parameter, so the
    // caller's rect stays as it was.
    return GUIUtility_INTERNAL_CALL_Internal_GetNextControlID2(hint, focusType, &rect);
}

int32_t GUIUtility::GetControlIDFocusInRect(int32_t focusType, Rect rect) { return GetControlIDInRect(0, focusType, rect); }
int32_t GUIUtility::get_hotControl() { return GUIUtility_Internal_GetHotControl(); }
void GUIUtility::set_hotControl(int32_t value) { GUIUtility_Internal_SetHotControl(value); }
int32_t GUIUtility::get_keyboardControl() { return GUIUtility_get_keyboardControl(); }
void GUIUtility::set_keyboardControl(int32_t value) { GUIUtility_set_keyboardControl(value); }
bool GUIUtility::get_mouseUsed() { return GUIUtility_get_mouseUsed(); }
void GUIUtility::set_mouseUsed(bool value) { GUIUtility_set_mouseUsed(value); }
ravlex::String* GUIUtility::get_systemCopyBuffer() { return GUIUtility_get_systemCopyBuffer(); }
void GUIUtility::set_systemCopyBuffer(ravlex::String* value) { GUIUtility_set_systemCopyBuffer(value); }
int32_t GUIUtility::GetGUIDepth() { return GUIUtility_Internal_GetGUIDepth(); }

void GUIUtility::RequireGUIPass()
{
    // A depth of 1 or more means a pass is open. At 0 the call falls through and raises.
    if (GetGUIDepth() > 0)
        return;
    ravlex::Raise<ravlex::ArgumentException>("You can only call GUI functions from inside OnGUI.");
}

GUISkin* GUIUtility::DefaultSkin()
{
    return static_cast<GUISkin*>(GUIUtility_Internal_GetDefaultSkin(s_SkinMode));
}

ravlex::Object* GUIUtility::StateForControl(ravlex::Object* type, int32_t controlID)
{
    // Checked before the table is touched, so a null type raises without creating or changing an
    // entry.
    ravlex::NullCheck(type);
    if (s_ControlStates == nullptr)
        s_ControlStates = ravlex::New<ravlex::Dictionary<int32_t, ravlex::Object*>>();
    ravlex::Object* state = nullptr;
    // The class must match exactly, and an object of a derived class does not count. If ID 7 holds
    // an A and a B is asked for, a new B takes its place, and a later request for A under 7 gets a
    // fresh A without the earlier values.
    if (s_ControlStates->TryGetValue(controlID, state) && state != nullptr &&
        state->GetClass() == ravlex::ClassFromSystemType(type))
        return state;
    // Created before it is stored, so if creation raises, the table still holds the previous
    // entry.
    state = ravlex::Activator::CreateInstance(static_cast<ravlex::SystemType*>(type));
    // set_Item overwrites an existing key, which the type mismatch case needs.
    s_ControlStates->set_Item(controlID, state);
    return state;
}

void GUIUtility::BeginGUI(int32_t skinMode, int32_t ownerInstanceID, int32_t useLayout)
{
    // Mode and owner are stored before anything else, so a DefaultSkin call made during the steps
    // below already sees the new mode.
    s_SkinMode = skinMode;
    s_OwnerInstanceID = ownerInstanceID;
    GUI::SetSkin(nullptr);
    // Regions a script left open in an earlier pass are not this pass's: their clips went with that pass.
    if (GUI::Get().scrollRegionStack != nullptr)
        GUI::Get().scrollRegionStack->Clear();
    // With useLayout 0 neither the owner's layout state is selected nor a layout frame begun.
    if (useLayout != 0)
    {
        GUILayoutUtility::SelectLayoutState(ownerInstanceID, false);
        GUILayoutUtility::BeginLayoutFrame(ownerInstanceID);
    }
    // Cleared last, so a change flag raised earlier does not show up as a change made in this
    // pass.
    GUI::set_changed(false);
}

void GUIUtility::EndGUI(int32_t layoutType)
{
    // The native exit runs last whatever the steps before it raise.
    try
    {
        Event* current = Event::get_current();
        // Layout is worked out only on the layout event. With no current event the step is skipped
        // rather than raising.
        if (current != nullptr && current->get_type() == kLayoutPass)
        {
            // 1 and 2 pick the two ways of laying out the screen. Any other value, such as 0, lays
            // out nothing.
            if (layoutType == 1)
                GUILayoutUtility::LayoutScreen();
            else if (layoutType == 2)
                GUILayoutUtility::LayoutScreenFullSize();
        }
        // GUI::CallWindowDelegate selects a window's layout state and does not switch back, so the
        // owner's is selected again here.
        GUILayoutUtility::SelectLayoutState(s_OwnerInstanceID, false);
        GUIContent::ClearScratch();
    }
    catch (...)
    {
        // The rethrow keeps the exception going to the caller after the native exit, and the
        // normal path below is then not reached.
        GUIUtility_Internal_ExitGUI();
        throw;
    }
    GUIUtility_Internal_ExitGUI();
}

bool GUIUtility::EndGUIFromException(ravlex::Exception* exception)
{
    if (exception == nullptr)
        return false;
    ravlex::Class* signal = ravlex::ClassOf<GUIExitSignal>();
    // A signal counts when raised directly or wrapped once in another exception. One wrapped twice
    // is not found, and neither is a class derived from the signal.
    const bool isSignal = exception->GetClass() == signal ||
                          (exception->m_innerException != nullptr && exception->m_innerException->GetClass() == signal);
    if (!isSignal)
        return false;
    // Runs only for the signal. For other exceptions the method returns false and leaves the
    // native state to the caller.
    GUIUtility_Internal_ExitGUI();
    return true;
}

void GUIUtility::ScaleAroundPivot(Vector2 scale, Vector2 pivot)
{
    const Matrix4x4 m = GUIClip::GetMatrix();
    // The pivot arrives in clip space while the matrix works in unclipped coordinates, so it is
    // converted first.
    const Vector2 p = GUIClip::UnclipPoint(pivot);
    const Quaternion identity = Quaternion::GetIdentity();
    const Matrix4x4 there = Matrix4x4::TRS(Vector3{p.x, p.y, 0}, identity, Vector3{scale.x, scale.y, 1});
    const Matrix4x4 back = Matrix4x4::TRS(Vector3{-p.x, -p.y, 0}, identity, Vector3{1, 1, 1});
    // The old matrix applies first, then the shift of the pivot to the origin, the scale and the
    // shift back. With pivot (100, 50) and scale (2, 2), the point (110, 50) goes to (10, 0), (20,
    // 0) and then (120, 50), while the pivot itself stays put.
    GUIClip::SetMatrix(Matrix4x4::Multiply(Matrix4x4::Multiply(there, back), m));
}

void GUIClip::Push(Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset)
{
    GUIClip_INTERNAL_CALL_Push(&screenRect, &scrollOffset, &renderOffset, resetOffset);
}

void GUIClip::Pop() { GUIClip_Pop(); }
Matrix4x4 GUIClip::GetMatrix() { return GUIClip_GetMatrix(); }
void GUIClip::SetMatrix(Matrix4x4 matrix) { GUIClip_INTERNAL_CALL_SetMatrix(&matrix); }

Vector2 GUIClip::UnclipPoint(Vector2 point)
{
    // The native call writes its result over the point it is given, here the local copy, which is
    // then returned.
    GUIClip_INTERNAL_CALL_Unclip_Vector2(&point);
    return point;
}

} // namespace TavixEngine

using namespace TavixEngine;

RAVLEX_DEFINE_CLASS(GUIExitSignal, "TavixEngine.dll", "TavixEngine", "GUIExitSignal")
{
    b.Parent<ravlex::Exception>().Flags(ravlex::TypeAttributes::Public);
}
RAVLEX_DEFINE_CLASS(GUIUtility, "TavixEngine.dll", "TavixEngine", "GUIUtility")
{
    // The native GUI finds the three pass methods by name, so renaming one here breaks the link
    // without a compile error.
    RAVLEX_METHOD(BeginGUI);
    RAVLEX_METHOD(EndGUI);
    RAVLEX_METHOD(EndGUIFromException);
    RAVLEX_METHOD(GetControlID);
    RAVLEX_METHOD(RequireGUIPass);
    RAVLEX_METHOD(DefaultSkin);
    RAVLEX_METHOD(StateForControl);
    RAVLEX_METHOD(ScaleAroundPivot);
}
RAVLEX_DEFINE_CLASS(GUIClip, "TavixEngine.dll", "TavixEngine", "GUIClip")
{
    RAVLEX_METHOD(Push);
    RAVLEX_METHOD(Pop);
    RAVLEX_METHOD(UnclipPoint);
}
