// GUIUtility and GUIClip: control IDs, hot and keyboard control, per-control state objects, the GUI pass check, the
// default skin, the begin and end of every GUI pass, and the clip stack and GUI matrix.
#pragma once

#include "scripting/script/Matrix4x4.h"
#include "scripting/script/Rect.h"
#include "scripting/script/Vector2.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Exception.h"

#include <cstdint>

namespace TavixEngine {

struct GUISkin;

// Ends a GUI pass early; EndGUIFromException recognises exactly this class.
struct GUIExitSignal : ravlex::Exception {
    GUIExitSignal() = default;
    RAVLEX_STAMP_CONSTRUCTOR(GUIExitSignal, ravlex::Exception)
};

struct GUIUtility : ravlex::Object {
    // Handed in by BeginGUI and kept until the next one.
    static int32_t s_SkinMode;
    static int32_t s_OwnerInstanceID;

    static int32_t GetControlID(int32_t hint, int32_t focusType);
    static int32_t GetControlIDFocus(int32_t focusType);
    static int32_t GetControlIDInRect(int32_t hint, int32_t focusType, Rect rect);
    static int32_t GetControlIDFocusInRect(int32_t focusType, Rect rect);
    static int32_t get_hotControl();
    static void set_hotControl(int32_t value);
    static int32_t get_keyboardControl();
    static void set_keyboardControl(int32_t value);
    static bool get_mouseUsed();
    static void set_mouseUsed(bool value);
    static ravlex::String* get_systemCopyBuffer();
    static void set_systemCopyBuffer(ravlex::String* value);
    static int32_t GetGUIDepth();
    // Raises ArgumentException outside OnGUI and window functions.
    static void RequireGUIPass();
    static GUISkin* DefaultSkin();
    // The object stored under the ID when it is exactly of the type; otherwise a new one of the type, stored there.
    static ravlex::Object* StateForControl(ravlex::Object* type, int32_t controlID);

    // Invoked by name by the native GUI around every OnGUI call.
    static void BeginGUI(int32_t skinMode, int32_t ownerInstanceID, int32_t useLayout);
    static void EndGUI(int32_t layoutType);
    static bool EndGUIFromException(ravlex::Exception* exception);

    // The GUI matrix scaled about the pivot, given in the current clip space.
    static void ScaleAroundPivot(Vector2 scale, Vector2 pivot);
};

struct GUIClip : ravlex::Object {
    static void Push(Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset);
    static void Pop();
    static Matrix4x4 GetMatrix();
    static void SetMatrix(Matrix4x4 matrix);
    // The point in unclipped GUI coordinates.
    static Vector2 UnclipPoint(Vector2 point);
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::GUIExitSignal)
RAVLEX_DECLARE_CLASS(TavixEngine::GUIUtility)
RAVLEX_DECLARE_CLASS(TavixEngine::GUIClip)
