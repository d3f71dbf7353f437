// GUIFrameState: the native state every immediate-mode GUI call reads and writes while one script's OnGUI runs:
// the current event, colours and flags, the clip stack, keyboard focus, the hot control and the running script's
// control-ID list. GUISharedState holds the process-wide counters. Main thread only.
#pragma once

#include "core/ColorRGBA.h"
#include "core/LabeledArray.h"
#include "text_gui/gui/GUIClipState.h"
#include "text_gui/text/UTF16String.h"

#include <cstdint>
#include <vector>

struct GUIEventRecord;
class GUIWindowState;

// Focus types of control-ID requests: 0 and 2 are not keyboard-focusable, 1 and everything above 2 are.
enum GUIFocusType : int32_t
{
    kGUIFocusPlatform = 0,
    kGUIFocusKeyboard = 1,
    kGUIFocusPassive = 2,
};
bool IsKeyboardFocusable(int32_t focusType);

struct GUISharedState
{
    int32_t nextControlID = 1;  // control IDs are never reused
    int32_t hotControl = 0;     // the control that owns the mouse; 0 none
    uint8_t hoverAllowed = 1;
};
// Made on first use and kept for the process.
GUISharedState& GetGUISharedState();

struct GUIControlRecord
{
    int32_t hint = 0;
    int32_t controlID = 0;
};

// One script object's (or window's) control IDs, and the keyboard-focus summary of its last key-down pass.
struct GUIObjectState
{
    enum ScanState : int32_t
    {
        kBeforeFocused = 1,
        kJustAfterFocused = 2,
        kAfterNext = 3,
    };
    int32_t scanState = kBeforeFocused;
    int32_t first = -1;     // first focusable control of the pass
    int32_t last = -1;      // last focusable control of the pass
    int32_t previous = -1;  // focusable control just before the focused one
    int32_t next = -1;      // focusable control just after the focused one
    uint8_t hasFocus = 0;   // the focused control belongs to this object
    LabeledArray<GUIControlRecord> controls;  // every ID ever obtained, in call order
    int32_t cursor = 0;                        // where the next lookup starts

    // Back to the start of a call; the control list stays.
    void ResetForCall();
};

class GUIFrameState
{
public:
    GUIFrameState();
    ~GUIFrameState();
    GUIFrameState(const GUIFrameState&) = delete;
    GUIFrameState& operator=(const GUIFrameState&) = delete;

    // Copies the event into the current record (after the script side made its master event current).
    void SetEvent(const GUIEventRecord& event);
    // Makes a record owned elsewhere (a script event's) the current event.
    void SetCurrentEvent(GUIEventRecord* event);
    // Stops using a record that is about to be freed: back to the frame state's own record.
    void ForgetEvent(const GUIEventRecord* event);
    GUIEventRecord& GetCurrentEvent() { return *m_CurrentEvent; }

    // Stops using an object's control-ID list that is about to be freed.
    void ForgetObjectState(const GUIObjectState* objectState);

    void BeginOnGUI(GUIObjectState& objectState);
    void EndOnGUI();

    int32_t GetControlID(int32_t hint, int32_t focusType);
    int32_t GetControlIDWithRect(int32_t hint, int32_t focusType, const Rectf& rect);

    // The type as scripts and controls may see it.
    int32_t GetEventType(const GUIEventRecord& event) const;
    int32_t GetEventTypeForControl(const GUIEventRecord& event, int32_t controlID) const;

    GUIClipState& GetClipState() { return m_ClipState; }
    GUISharedState& GetSharedState() { return *m_Shared; }
    GUIObjectState* GetCurrentObjectState() const { return m_ObjectState; }
    // Back to a list kept around a nested call (a window's function inside a script's pass).
    void SetCurrentObjectState(GUIObjectState* objectState) { m_ObjectState = objectState; }

    int32_t m_KeyboardControl = 0;  // control with keyboard focus; 0 none
    GUIWindowState* m_WindowState = nullptr;
    ColorRGBAf m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBAf m_BackgroundColor{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBAf m_ContentColor{1.0f, 1.0f, 1.0f, 1.0f};
    int32_t m_Enabled = 1;
    int32_t m_Changed = 0;
    int32_t m_Depth = 0;  // ordering depth of the running script; 1 at the start of every call
    int32_t m_FocusVisible = 1;
    int32_t m_MouseUsed = 0;  // the GUI used the mouse in this frame's input
    int32_t m_GUIDepth = 0;   // nesting of GUI calls
    // The tooltips of the control under the mouse and of the one with keyboard focus, as last drawn.
    UTF16String m_MouseTooltip;
    UTF16String m_KeyboardTooltip;

private:
    GUIObjectState* m_ObjectState = nullptr;
    GUIClipState m_ClipState;
    GUISharedState* m_Shared = nullptr;
    GUIEventRecord* m_OwnEvent = nullptr;      // owned
    GUIEventRecord* m_CurrentEvent = nullptr;  // m_OwnEvent or a script event's record
};

// The frame state of the GUI dispatcher: null before CreateGUIFrameState and after DestroyGUIFrameState.
GUIFrameState* GetGUIFrameState();
void CreateGUIFrameState();
void DestroyGUIFrameState();

// The control to focus on Tab (forward) or back-tab over the lists in front-to-back order; 0 when none has one.
int32_t FindNextKeyboardControl(const std::vector<GUIObjectState*>& lists, bool forward);
