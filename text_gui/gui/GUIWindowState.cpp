// GUIWindowState: GUI windows, their focus order and the two passes the dispatcher runs around its scripts.
#include "text_gui/gui/GUIWindowState.h"

#include "core/GUIStyle.h"
#include "core/MemoryManager.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingRuntime.h"
#include "scripting/script/WrappedValues.h"
#include "text_gui/gui/GUIEventDispatcher.h"
#include "text_gui/gui/GUIEventRecord.h"
#include "text_gui/gui/GUIStyleDrawing.h"

#include <algorithm>

namespace
{
// Keeps GUI windows by ID from one event to the next and calls their script functions in the right
// order. DoWindow only records a window with its look and script handles; the functions run later.
// A layout event marks windows as not shown, lets the scripts register them again, then drops the
// rest and calls the others. LeadingPass hands an input event to one window, using the handles
// kept since layout, and TrailingPass draws on draw events and then frees the handles. The list is
// sorted front to back, so the first window hit is the topmost.
ScriptingExceptionPtr DefaultCallWindowFunction(const GUIWindowFunctionCall& call)
{
    ScriptingManager* scripting = GetScriptingManagerIfExists();
    if (scripting == nullptr || scripting->GetCommonClasses().callWindowDelegate.IsEmpty())
        return nullptr;
    ScriptingInvocation invocation(scripting->GetCommonClasses().callWindowDelegate);
    // The arguments are positional, so their order has to match the parameters of the script
    // method.
    invocation.AddObject(call.function);
    invocation.AddInt(call.id);
    invocation.AddObject(call.skin);
    invocation.AddInt(call.forceRect);
    invocation.AddFloat(call.width);
    invocation.AddFloat(call.height);
    invocation.AddObject(call.style);
    // The exception is handed back and not logged here, because GUIWindow::Call first asks whether
    // it merely ends the GUI.
    invocation.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    invocation.InvokeReportingException(&exception);
    return exception;
}

// True means the exception is dealt with, and GUIWindow::Call then does not log it.
bool DefaultEndGUIFromException(ScriptingExceptionPtr exception)
{
    return EndGUIFromException(exception, 0);
}

void DefaultLogException(ScriptingExceptionPtr exception)
{
    LogScriptingException(exception, 0, "");
}

const GUIStyle* DefaultNativeStyleOf(ScriptingObjectPtr style)
{
    // The script object wraps the native style. A null result makes GUIWindow::Call skip the
    // window's frame but still run its function.
    return style != nullptr ? static_cast<const GUIStyle*>(static_cast<TavixEngine::GUIStyle*>(style)->m_Ptr) : nullptr;
}

// The table is filled with the defaults on first use. GUIWindow::Call uses its entries without a
// null check, so a replacement table has to set all of them.
GUIWindowCalls& Calls()
{
    static GUIWindowCalls calls = DefaultGUIWindowCalls();
    return calls;
}

bool Contains(const Rectf& rect, const Vector2f& p)
{
    // Left and lower limits belong to the rectangle, the upper ones do not: for x 0 and width 100,
    // 99.5 is inside and 100 is not. Two windows side by side never both claim the pointer, and an
    // empty rectangle contains nothing.
    return rect.x <= p.x && p.x < rect.x + rect.width && rect.y <= p.y && p.y < rect.y + rect.height;
}

ScriptingGCHandle HandleTo(ScriptingObjectPtr object)
{
    // A handle of 0 stands for no object throughout, and TargetOf turns it back into null.
    return object != nullptr ? ScriptingGCHandleNew(object) : 0;
}

ScriptingObjectPtr TargetOf(ScriptingGCHandle handle)
{
    return handle != 0 ? ScriptingGCHandleGetTarget(handle) : nullptr;
}

void FreeHandle(ScriptingGCHandle& handle)
{
    if (handle != 0)
        ScriptingGCHandleFree(handle);
    // Cleared so that releasing twice frees once, and so that the passes see a window without a
    // function.
    handle = 0;
}

// The frame state's colours, enabled flag and GUI matrix, put back after a pass.
struct SavedFrameLook
{
    explicit SavedFrameLook(GUIFrameState& state)
        : matrix(state.GetClipState().GetMatrix()), color(state.m_Color), backgroundColor(state.m_BackgroundColor),
          contentColor(state.m_ContentColor), enabled(state.m_Enabled)
    {
    }
    void Restore(GUIFrameState& state) const
    {
        // The matrix is set through the clip state together with the event, because the event's
        // pointer position depends on it.
        state.GetClipState().SetMatrix(state.GetCurrentEvent(), matrix);
        state.m_Color = color;
        state.m_BackgroundColor = backgroundColor;
        state.m_ContentColor = contentColor;
        state.m_Enabled = enabled;
    }
    Matrix4x4f matrix;
    ColorRGBAf color;
    ColorRGBAf backgroundColor;
    ColorRGBAf contentColor;
    int32_t enabled;
};
}

GUIWindowCalls DefaultGUIWindowCalls()
{
    GUIWindowCalls calls;
    calls.callWindowFunction = &DefaultCallWindowFunction;
    calls.endGUIFromException = &DefaultEndGUIFromException;
    calls.logException = &DefaultLogException;
    calls.nativeStyleOf = &DefaultNativeStyleOf;
    return calls;
}

void SetGUIWindowCalls(const GUIWindowCalls& calls)
{
    Calls() = calls;
}

void GUIWindow::ReleaseHandles()
{
    FreeHandle(function);
    FreeHandle(skin);
    FreeHandle(style);
}

// Runs one window as a GUI of its own: its recorded look, clip area and control state are put in
// place, the script function is called, and the nested state is taken down again. Colours, enabled
// flag and matrix are left changed; the passes restore them through SavedFrameLook.
void GUIWindow::Call(GUIWindowState& windows, GUIFrameState& state)
{
    state.m_Color = color;
    state.m_BackgroundColor = backgroundColor;
    state.m_ContentColor = contentColor;
    state.m_Enabled = enabled;
    GUIEventRecord& event = state.GetCurrentEvent();
    state.GetClipState().SetMatrix(event, matrix);
    windows.m_CurrentWindow = this;

    const bool isDraw = event.Type() == kGUIEventDraw;
    // Tested only after the window's matrix is set, since the rectangle is expressed in that
    // matrix's space.
    const bool pointerInside = Contains(rect, event.mousePosition);
    if (isDraw && pointerInside)
        state.m_MouseUsed = 1;
    const bool focused = windows.m_FocusedWindow == id;
    const int32_t focusVisible = state.m_FocusVisible;
    // Keyboard focus shows only inside the focused window. The old value is put back at the end
    // for the windows that follow.
    state.m_FocusVisible = focusVisible != 0 && focused ? 1 : 0;

    const GUIWindowCalls& calls = Calls();
    ScriptingObjectPtr styleObject = TargetOf(style);
    // The frame is drawn before the clip area is pushed, so it uses the same coordinates as the
    // window's rectangle.
    if (isDraw && styleObject != nullptr)
        if (const GUIStyle* native = calls.nativeStyleOf(styleObject))
            GUIStyleDraw(state, *native, rect, title, pointerInside, false, focused, false);

    state.GetClipState().Push(event, rect, Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), false);
    // Controls in the window use the window's own state, so the surrounding state is kept here and
    // put back afterwards.
    GUIObjectState* kept = state.GetCurrentObjectState();
    state.BeginOnGUI(objectState);

    GUIWindowFunctionCall call;
    call.function = TargetOf(function);
    call.id = id;
    call.skin = TargetOf(skin);
    call.forceRect = forceRect;
    call.width = rect.width;
    call.height = rect.height;
    call.style = styleObject;
    // The window function may register, move or drop windows: nothing of this window is read after it.
    GUIWindowState* const owner = &windows;
    // Both outcomes of an exception continue below, so the clip area and object state are taken
    // down even when the script fails.
    if (ScriptingExceptionPtr exception = calls.callWindowFunction(call))
        if (!calls.endGUIFromException(exception))
            calls.logException(exception);

    // Undone in the reverse order of the setup: the window's GUI, the object state, then the clip
    // area.
    state.EndOnGUI();
    state.SetCurrentObjectState(kept);
    state.GetClipState().Pop(state.GetCurrentEvent());
    owner->m_CurrentWindow = nullptr;
    state.m_FocusVisible = focusVisible;
}

GUIWindowState::~GUIWindowState()
{
    for (auto& window : m_Windows)
        window->ReleaseHandles();
}

void GUIWindowState::Delete(GUIWindowState* windows)
{
    // Counterpart of the TAVIX_NEW in DoWindow, so both must name the same memory label.
    if (windows != nullptr)
        TAVIX_DELETE(windows, kMemManager);
}

// The result stays valid while the list grows or is sorted, because the list holds pointers to the
// windows. It ends when DestroyWindowAt removes the window.
GUIWindow* GUIWindowState::Find(int32_t id) const
{
    for (const auto& window : m_Windows)
        if (window->id == id)
            return window.get();
    return nullptr;
}

Rectf GUIWindowState::DoWindow(GUIFrameState& state, int32_t id, const Rectf& rect, ScriptingObjectPtr function,
                               const GUIContent& title, ScriptingObjectPtr style, ScriptingObjectPtr skin,
                               bool forceRect)
{
    // The window state is made by the first window, so a GUI without windows has none and the
    // other methods accept null.
    if (state.m_WindowState == nullptr)
        state.m_WindowState = TAVIX_NEW(GUIWindowState, kMemManager)();
    GUIWindowState& windows = *state.m_WindowState;
    GUIWindow* window = windows.Find(id);
    if (window == nullptr)
    {
        windows.m_Windows.push_back(std::make_unique<GUIWindow>());
        window = windows.m_Windows.back().get();
        window->id = id;
        windows.m_NeedsSort = 1;
    }
    // A rectangle set by MoveWindow wins over the script's once. If the window was moved to x 50
    // and the script still passes x 10, this call returns x 50; the next one takes the script's
    // value, so a script keeps the move by passing back what it got.
    if (window->moved)
        window->moved = 0;
    else
        window->rect = rect;
    window->title.text.Copy(title.text);
    window->title.tooltip.Copy(title.tooltip);
    window->title.image = title.image;
    // Handles still held from an earlier registration are freed before new ones overwrite them, or
    // they would leak.
    window->ReleaseHandles();
    window->style = HandleTo(style);
    window->function = HandleTo(function);
    window->skin = HandleTo(skin);
    // Saves the window from removal in the trailing pass of a layout event.
    window->shown = 1;
    // The look is copied now because the function runs later, when the script may have changed
    // colours or matrix.
    window->enabled = state.m_Enabled;
    window->color = state.m_Color;
    window->backgroundColor = state.m_BackgroundColor;
    window->contentColor = state.m_ContentColor;
    window->matrix = state.GetClipState().GetMatrix();
    window->forceRect = forceRect ? 1 : 0;
    return window->rect;
}

Rectf GUIWindowState::GetWindowRect(GUIFrameState& state, int32_t id)
{
    const GUIWindow* window = state.m_WindowState != nullptr ? state.m_WindowState->Find(id) : nullptr;
    return window != nullptr ? window->rect : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

void GUIWindowState::MoveWindow(GUIFrameState& state, int32_t id, const Rectf& rect)
{
    GUIWindow* window = state.m_WindowState != nullptr ? state.m_WindowState->Find(id) : nullptr;
    if (window == nullptr)
        return;
    const Rectf& r = window->rect;
    // An unchanged rectangle must not set the flag, as it would make DoWindow ignore the script's
    // next rectangle.
    if (r.x != rect.x || r.y != rect.y || r.width != rect.width || r.height != rect.height)
    {
        window->rect = rect;
        window->moved = 1;
    }
}

GUIWindow* GUIWindowState::WindowUnderPointer(GUIFrameState& state) const
{
    // Works on a copy, so trying each window's matrix does not alter the pointer position of the
    // real event.
    GUIEventRecord probe = state.GetCurrentEvent();
    for (const auto& window : m_Windows)
    {
        state.GetClipState().SetMatrix(probe, window->matrix);
        if (Contains(window->rect, probe.mousePosition))
            return window.get();
    }
    return nullptr;
}

void GUIWindowState::SortIfNeeded()
{
    if (!m_NeedsSort)
        return;
    std::sort(m_Windows.begin(), m_Windows.end(),
              [](const std::unique_ptr<GUIWindow>& a, const std::unique_ptr<GUIWindow>& b) { return a->order < b->order; });
    // Renumbered from 0 without gaps, which lets an order of -1 bring a window to the front. With
    // orders 0, 1, 2 and the third window set to -1, the new sequence is third, first, second,
    // numbered 0, 1, 2 again.
    for (size_t i = 0; i < m_Windows.size(); ++i)
        m_Windows[i]->order = static_cast<int32_t>(i);
    m_NeedsSort = 0;
}

void GUIWindowState::LeadingPass(GUIFrameState& state, bool clip)
{
    GUIWindowState* windows = state.m_WindowState;
    if (windows == nullptr)
        return;
    const SavedFrameLook saved(state);
    if (clip)
        state.GetClipState().Begin(state.GetCurrentEvent());
    windows->SortIfNeeded();

    GUIWindow* target = nullptr;
    switch (state.GetCurrentEvent().Type())
    {
    case kGUIEventPointerDown:
        // Focus is dropped first, so a press outside the windows leaves none focused.
        windows->m_FocusedWindow = -1;
        target = windows->WindowUnderPointer(state);
        if (target != nullptr)
        {
            target->order = -1;
            windows->m_FocusedWindow = target->id;
            windows->m_NeedsSort = 1;
            windows->SortIfNeeded();
        }
        break;
    case kGUIEventPointerUp:
    case kGUIEventPointerMove:
    case kGUIEventPointerDrag:
        // While a control is hot, for example during a drag, the focused window keeps receiving
        // the pointer even when it has left that window.
        target = state.GetSharedState().hotControl != 0 ? windows->Find(windows->m_FocusedWindow)
                                                         : windows->WindowUnderPointer(state);
        break;
    case kGUIEventWheelScroll:
    case kGUIEventPointerPositioned9:
    case kGUIEventPointerPositioned10:
    case kGUIEventWindowPositioned15:
        target = windows->WindowUnderPointer(state);
        break;
    case kGUIEventDraw:
        // Only whether controls outside the windows may show their hover look; the windows draw afterwards.
        state.GetSharedState().hoverAllowed = windows->WindowUnderPointer(state) == nullptr ? 1 : 0;
        return;
    case kGUIEventLayoutPass:
        // No window is called here: DoWindow must first mark those still in use, and the trailing
        // pass then does the layout.
        for (auto& window : windows->m_Windows)
            window->shown = 0;
        break;
    case kGUIEventKeyPress:
    case kGUIEventKeyRelease:
    case kGUIEventIgnored:
    case kGUIEventConsumed:
    case kGUIEventCommandQuery:
    case kGUIEventCommandRun:
        // These events have no useful pointer position, so they go to the focused window, or to
        // none.
        target = windows->Find(windows->m_FocusedWindow);
        break;
    default:
        break;
    }
    // The function handle is 0 once handles were released and the script has not registered the
    // window again.
    if (target != nullptr && target->function != 0)
        target->Call(*windows, state);
    saved.Restore(state);
    if (clip)
        state.GetClipState().End(state.GetCurrentEvent());
}

void GUIWindowState::DestroyWindowAt(GUIFrameState& state, size_t index)
{
    GUIWindow& window = *m_Windows[index];
    window.ReleaseHandles();
    // The object state is part of the window, so the frame state has to let go of it before the
    // erase frees the memory.
    state.ForgetObjectState(&window.objectState);
    m_Windows.erase(m_Windows.begin() + static_cast<std::ptrdiff_t>(index));
    m_NeedsSort = 1;
}

void GUIWindowState::TrailingPass(GUIFrameState& state)
{
    GUIWindowState* windows = state.m_WindowState;
    if (windows == nullptr)
        return;
    const SavedFrameLook saved(state);
    const int32_t type = state.GetCurrentEvent().Type();
    // Window functions may register new windows (the vector grows) but the window state itself stays: it is
    // freed only with the dispatcher. Windows are looked up by ID before each call.
    std::vector<int32_t> order;
    if (type == kGUIEventDraw)
    {
        GUIWindow* under = windows->WindowUnderPointer(state);
        const int32_t underID = under != nullptr ? under->id : 0;
        // Kept apart from the ID because 0 can be a real window's ID and so cannot mean that no
        // window was hit.
        const bool anyUnder = under != nullptr;
        // Back to front, so that nearer windows paint over those behind them.
        for (auto it = windows->m_Windows.rbegin(); it != windows->m_Windows.rend(); ++it)
            order.push_back((*it)->id);
        for (int32_t id : order)
            if (GUIWindow* window = windows->Find(id))
            {
                // Where windows overlap, only the topmost one under the pointer may show its hover
                // look.
                state.GetSharedState().hoverAllowed = anyUnder && window->id == underID ? 1 : 0;
                if (window->function != 0)
                    window->Call(*windows, state);
            }
        state.GetSharedState().hoverAllowed = 1;
    }
    else if (type == kGUIEventLayoutPass)
    {
        // Counts down so that an erase does not shift entries still to be visited. With three
        // windows i takes 2, 1, 0, and the test before the decrement ends the loop without
        // wrapping below zero.
        for (size_t i = windows->m_Windows.size(); i-- > 0;)
            if (!windows->m_Windows[i]->shown)
                windows->DestroyWindowAt(state, i);
        // The focused window may have just been destroyed, and a later window with the same ID
        // must not inherit its focus.
        if (windows->Find(windows->m_FocusedWindow) == nullptr)
            windows->m_FocusedWindow = -1;
        windows->SortIfNeeded();
        for (const auto& window : windows->m_Windows)
            order.push_back(window->id);
        for (int32_t id : order)
            if (GUIWindow* window = windows->Find(id))
                if (window->function != 0)
                    window->Call(*windows, state);
    }
    saved.Restore(state);
    // After layout the handles stay, because the leading pass of the next event calls the
    // functions before the scripts register them again. After other events they go, so that script
    // objects are not kept alive.
    if (type != kGUIEventLayoutPass)
        windows->ReleaseHandles();
}

GUIWindow* GUIWindowState::GetFocusedWindow(GUIFrameState& state)
{
    // Null without any window, without focus, or when the focused ID no longer belongs to a
    // window.
    return state.m_WindowState != nullptr ? state.m_WindowState->Find(state.m_WindowState->m_FocusedWindow) : nullptr;
}

void GUIWindowState::ReleaseHandles()
{
    // The windows themselves stay, with position, order and control state. Without a function they
    // are skipped by both passes until DoWindow registers them again.
    for (auto& window : m_Windows)
        window->ReleaseHandles();
}
