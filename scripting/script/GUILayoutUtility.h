// GUILayoutUtility: the layout states of behaviours and windows and the frame protocol that the GUI pass and the
// window calls run around a script's GUI code: a state per ID, the current state, the stack of open groups.
#pragma once

#include "scripting/script/GUILayoutEntries.h"
#include "scripting/script/Rect.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Dictionary.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/Stack.h"

#include <cstdint>

namespace TavixEngine {

struct GUIContent;
struct GUIStyle;

struct AutoLayoutState : ravlex::Object {
    AutoLayoutGroup* topLevel = nullptr;
    ravlex::Stack<AutoLayoutGroup*>* groupStack = nullptr;
    AutoLayoutGroup* freeAreas = nullptr;

    // A fresh root pushed on the stack, and fresh free areas.
    AutoLayoutState();
    // With no objects: the shared current state points at a stored state's.
    explicit AutoLayoutState(bool empty);
    RAVLEX_STAMP_CONSTRUCTOR(AutoLayoutState, ravlex::Object)
};

struct GUILayoutUtility : ravlex::Object {
    static AutoLayoutState* SelectLayoutState(int32_t id, bool isWindow);
    static void BeginLayoutFrame(int32_t id);
    static void BeginWindowLayout(int32_t windowID, GUIStyle* style, AutoLayoutOptions* options);
    // Opens a group of that kind (AutoLayoutGroup or AutoLayoutScrollGroup): recorded on the layout pass and on
    // consumed events, taken back from the current group otherwise.
    static AutoLayoutGroup* BeginGroupOfKind(GUIStyle* style, AutoLayoutOptions* options, ravlex::Class* kind);
    // As BeginGroupOfKind, in the free areas and without options.
    static AutoLayoutGroup* BeginAreaOfKind(GUIStyle* style, ravlex::Class* kind);
    static AutoLayoutGroup* CreateGroupOfKind(ravlex::Class* kind);
    static AutoLayoutGroup* EndGroup();
    static Rect GetLayoutRect(GUIContent* content, GUIStyle* style, AutoLayoutOptions* options);
    static Rect GetLayoutRectSized(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style,
                                   AutoLayoutOptions* options);
    // The layout passes after a recording: the current group against the screen or its window, then the free areas.
    static void LayoutScreen();
    static void LayoutScreenFullSize();
    static void LayoutFreeGroups(AutoLayoutGroup* group);
    static void LayoutSingleGroup(AutoLayoutGroup* group);
    // The one style of every space entry: a fresh style that does not stretch in width.
    static GUIStyle* SpaceStyle();
    static Rect DummyRect() { return Rect{0, 0, 1, 1}; }
    // Groups open at once in one layout; deeper nesting raises an ArgumentException naming the bound.
    static constexpr int32_t kMaxGroupDepth = 1000;
    // The state all layout calls work on.
    static AutoLayoutState* Current();
    // The state stored under the ID, or null.
    static AutoLayoutState* StoredState(int32_t id, bool isWindow);
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::AutoLayoutState)
RAVLEX_DECLARE_CLASS(TavixEngine::GUILayoutUtility)
