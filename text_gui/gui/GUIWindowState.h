// GUIWindowState: the movable windows scripts open from OnGUI. A registration only records the window for the
// event; its function runs later, from the dispatcher, in front of the scripts behind it for input and after them
// for drawing. Keeps the focus order, sends each event to the window it belongs to and drops windows no script
// registered in the last layout pass. Main thread only.
#pragma once

#include "core/ColorRGBA.h"
#include "core/Matrix4x4.h"
#include "core/Rect.h"
#include "scripting/ScriptingTypes.h"
#include "text_gui/gui/GUIFrameState.h"
#include "text_gui/text/UTF16String.h"

#include <cstdint>
#include <memory>
#include <vector>

struct GUIStyle;

// What a window's function is called with; the objects are the targets of the window's handles.
struct GUIWindowFunctionCall
{
    ScriptingObjectPtr function = nullptr;
    int32_t id = 0;
    ScriptingObjectPtr skin = nullptr;
    int32_t forceRect = 0;
    float width = 0.0f;
    float height = 0.0f;
    ScriptingObjectPtr style = nullptr;
};

// How windows reach the script side: the defaults call GUI.CallWindowDelegate and GUIUtility.EndGUIFromException
// and log through the engine; tests record instead.
struct GUIWindowCalls
{
    // The exception the window function raised, or null.
    ScriptingExceptionPtr (*callWindowFunction)(const GUIWindowFunctionCall& call) = nullptr;
    // Whether the script side absorbed the exception.
    bool (*endGUIFromException)(ScriptingExceptionPtr exception) = nullptr;
    void (*logException)(ScriptingExceptionPtr exception) = nullptr;
    // The native style record of a script style, or null.
    const GUIStyle* (*nativeStyleOf)(ScriptingObjectPtr style) = nullptr;
};
GUIWindowCalls DefaultGUIWindowCalls();
void SetGUIWindowCalls(const GUIWindowCalls& calls);

class GUIWindowState;

struct GUIWindow
{
    int32_t id = 0;
    GUIObjectState objectState;
    Rectf rect;
    int32_t order = -1;  // -1 comes to the front at the next sort
    GUIContent title;
    uint8_t shown = 0;
    uint8_t moved = 0;  // MoveWindow's rect wins over the next registration's
    uint8_t forceRect = 0;
    // Kept for the current event only.
    ScriptingGCHandle function = 0;
    ScriptingGCHandle skin = 0;
    ScriptingGCHandle style = 0;
    ColorRGBAf color{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBAf backgroundColor{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBAf contentColor{1.0f, 1.0f, 1.0f, 1.0f};
    Matrix4x4f matrix;
    int32_t enabled = 1;

    void ReleaseHandles();
    // Runs the window's function (drawing its background first on draw events) with its registration's state.
    void Call(GUIWindowState& windows, GUIFrameState& state);
};

class GUIWindowState
{
public:
    GUIWindowState() = default;
    ~GUIWindowState();
    GUIWindowState(const GUIWindowState&) = delete;
    GUIWindowState& operator=(const GUIWindowState&) = delete;

    // Registers or refreshes the window for this event; its rect (a pending move wins once).
    static Rectf DoWindow(GUIFrameState& state, int32_t id, const Rectf& rect, ScriptingObjectPtr function,
                          const GUIContent& title, ScriptingObjectPtr style, ScriptingObjectPtr skin, bool forceRect);
    // (0, 0, 0, 0) when there is no such window.
    static Rectf GetWindowRect(GUIFrameState& state, int32_t id);
    static void MoveWindow(GUIFrameState& state, int32_t id, const Rectf& rect);
    // Gives the event to the window it belongs to before the scripts behind the windows run.
    static void LeadingPass(GUIFrameState& state, bool clip);
    // Draws the windows back to front, or drops the unregistered ones and lays out the rest.
    static void TrailingPass(GUIFrameState& state);
    static GUIWindow* GetFocusedWindow(GUIFrameState& state);
    // Frees the window state kept between events.
    static void Delete(GUIWindowState* windows);

    void ReleaseHandles();

    const std::vector<std::unique_ptr<GUIWindow>>& GetWindows() const { return m_Windows; }
    int32_t GetFocusedWindowID() const { return m_FocusedWindow; }
    GUIWindow* GetCurrentWindow() const { return m_CurrentWindow; }

private:
    friend struct GUIWindow;

    GUIWindow* Find(int32_t id) const;
    GUIWindow* WindowUnderPointer(GUIFrameState& state) const;
    void SortIfNeeded();
    void DestroyWindowAt(GUIFrameState& state, size_t index);

    std::vector<std::unique_ptr<GUIWindow>> m_Windows;  // index 0 is the front-most window
    int32_t m_FocusedWindow = -1;
    uint8_t m_NeedsSort = 0;
    GUIWindow* m_CurrentWindow = nullptr;
};
