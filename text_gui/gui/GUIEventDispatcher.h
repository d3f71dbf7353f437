// GUIEventDispatcher: calls every script object with an OnGUI method once per queued input event (after a layout
// pass) and once per rendered view for drawing, in the order their depth gives; removes the events they use,
// moves keyboard focus on Tab and tells the mouse-event sender when the GUI took the mouse. Main thread only.
#pragma once

#include "object/Behaviour.h"
#include "text_gui/gui/GUIEventRecord.h"

#include <cstdint>
#include <vector>

namespace ravlex { struct Exception; }

class GUIFrameState;
class GUIWindowState;
class MonoBehaviour;
struct GUIObjectState;

// How the dispatcher reaches its objects: the defaults work on MonoBehaviour; tests record calls instead.
struct GUIDispatchCalls
{
    // The per-object call; whether the object used the event.
    bool (*runOnGUI)(Behaviour& object, bool layout, int32_t skinMode) = nullptr;
    bool (*usesGUILayout)(Behaviour& object) = nullptr;
    int32_t (*instanceIDOf)(Behaviour& object) = nullptr;
    GUIObjectState* (*getObjectState)(Behaviour& object) = nullptr;
    // The object of a pending user-authorization dialog, or null.
    Behaviour* (*authorizationDialog)() = nullptr;
    // The object of an instance ID, or null once it is gone.
    Behaviour* (*findObject)(int32_t instanceID) = nullptr;
    // Whether the screen locks the cursor (events then point nowhere); null: never.
    bool (*isCursorLocked)() = nullptr;
};
GUIDispatchCalls DefaultGUIDispatchCalls();

// The per-object call: start methods once, the clip stack and frame state begun, GUIUtility.BeginGUI, OnGUI,
// GUIUtility.EndGUI, all ended again; an exception ends them through GUIUtility.EndGUIFromException and is logged
// with the object's instance ID unless that absorbs it. Whether the current event then reads used.
bool RunOnGUI(MonoBehaviour& behaviour, bool layout, int32_t skinMode);
// The behaviour's control-ID list, made on first use and freed with the behaviour.
GUIObjectState& GetGUIObjectState(MonoBehaviour& behaviour);

class GUIEventDispatcher
{
public:
    GUIEventDispatcher();
    ~GUIEventDispatcher();
    GUIEventDispatcher(const GUIEventDispatcher&) = delete;
    GUIEventDispatcher& operator=(const GUIEventDispatcher&) = delete;

    // Links the node at the tail of the OnGUI list (leaving any list it was in).
    void AddGUIObject(BehaviourListNode& node);
    BehaviourListNode& GetOnGUIList() { return m_OnGUIList; }

    // Every queued input event but pointer moves; the used ones leave the queue.
    void ProcessInputEvents();
    // The draw event, carrying the fields of the newest input event.
    void Repaint();
    // One event; on return its type is the dispatched copy's final type (12 when used).
    void DispatchEvent(GUIEventRecord& event, bool isInput);

    bool GetMouseUsedByGUI() const { return m_MouseUsedByGUI != 0; }
    void SetCalls(const GUIDispatchCalls& calls) { m_Calls = calls; }
    // The windows kept between events; null before the first window and during an event.
    GUIWindowState* GetWindowState() const { return m_WindowState; }

private:
    struct DepthEntry
    {
        int32_t depth = 0;
        int32_t instanceID = 0;  // looked up again before every call: any call may destroy anything
    };

    void LoadKeyboardState(GUIFrameState& state);
    void SaveKeyboardState(GUIFrameState& state);
    bool CallEntry(const DepthEntry& entry);

    BehaviourListNode m_OnGUIList;  // sentinel head
    uint8_t m_MouseUsedByGUI = 0;
    std::vector<DepthEntry> m_DepthList;  // layout-using objects of the current event, by ascending depth
    GUIEventRecord m_LastInputEvent;
    // Focus kept between events; inside the frame state during one.
    int32_t m_KeyboardControl = 0;
    int32_t m_FocusVisible = 1;
    GUIWindowState* m_WindowState = nullptr;
    GUIDispatchCalls m_Calls;
};

// Made as the engine's last start-up step, with the GUI frame state; gone at shutdown.
GUIEventDispatcher* GetGUIEventDispatcher();
void CreateGUIEventDispatcher();
void DestroyGUIEventDispatcher();
// GUIUtility.EndGUIFromException: whether the script side absorbed the exception (false without the method).
bool EndGUIFromException(ravlex::Exception* exception, int32_t contextInstanceID);

// The player's frame calls.
void ProcessGUIInputEvents();
void RepaintGUI();
bool GUIUsedMouseThisFrame();
