// GUILayoutUtility: the layout states of behaviours and windows and the frame protocol that the GUI pass and the
// window calls run around a script's GUI code: a state per ID, the current state, the stack of open groups.
#pragma once

#include "scripting/script/Rect.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Dictionary.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/Stack.h"

#include <cstdint>

namespace TavixEngine {

struct GUIStyle;

// A group of the recorded tree: its entries in call order and the replay cursor.
struct AutoLayoutGroup : ravlex::Object {
    ravlex::List<ravlex::Object*>* entries = nullptr;
    int32_t cursor = 0;
    bool isVertical = true;
    bool resetCoords = false;
    bool isWindow = false;
    int32_t windowID = -1;
    GUIStyle* style = nullptr;
    Rect rect;

    AutoLayoutGroup();
    RAVLEX_STAMP_CONSTRUCTOR(AutoLayoutGroup, ravlex::Object)
    void Add(ravlex::Object* entry) { entries->Add(entry); }
    // The next recorded entry; past the last one an ArgumentException names the cursor, the count and the event.
    ravlex::Object* GetNext();
    void ResetCursor() { cursor = 0; }
};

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
    static void BeginWindowLayout(int32_t windowID, GUIStyle* style, ravlex::Array* options);
    static AutoLayoutGroup* EndGroup();
    // Lay the recorded root out against the screen; an empty root has nothing to place.
    static void LayoutScreen();
    static void LayoutScreenFullSize();
    // The state all layout calls work on.
    static AutoLayoutState* Current();
    // The state stored under the ID, or null.
    static AutoLayoutState* StoredState(int32_t id, bool isWindow);
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::AutoLayoutGroup)
RAVLEX_DECLARE_CLASS(TavixEngine::AutoLayoutState)
RAVLEX_DECLARE_CLASS(TavixEngine::GUILayoutUtility)
