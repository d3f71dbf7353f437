// GUIFrameState: the native state of the running GUI call, control IDs and keyboard focus.
#include "text_gui/gui/GUIFrameState.h"

#include "core/MemoryManager.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/ScriptingManager.h"
#include "text_gui/gui/GUIEventRecord.h"

namespace
{
// Not released by DestroyGUIFrameState, so control IDs keep counting up when a later frame state
// is created.
GUISharedState* s_SharedState = nullptr;
GUIFrameState* s_FrameState = nullptr;

// The types GetEventType hides while the mouse is outside the clip. Move and drag are not among
// them and pass through there.
bool IsPointerPassType(int32_t type)
{
    return type == kGUIEventPointerDown || type == kGUIEventPointerUp || type == kGUIEventPointerPositioned9 ||
           type == kGUIEventPointerPositioned10;
}

// The script side binds its master event to the current record before the copy.
void MakeMasterEventCurrent()
{
    ScriptingManager* scripting = GetScriptingManagerIfExists();
    if (scripting == nullptr || scripting->GetCommonClasses().makeMasterEventCurrent.IsEmpty())
        return;
    ScriptingInvocation invocation(scripting->GetCommonClasses().makeMasterEventCurrent);
    // The exception is not examined here, so SetEvent goes on to copy its event whether or not the
    // script call failed.
    ScriptingExceptionPtr exception = nullptr;
    invocation.InvokeReportingException(&exception);
}
}

bool IsKeyboardFocusable(int32_t focusType)
{
    // The unsigned cast puts negative values in the focusable range: -1 becomes 4294967295, which
    // is above kGUIFocusPassive.
    const uint32_t type = static_cast<uint32_t>(focusType);
    return type == kGUIFocusKeyboard || type > kGUIFocusPassive;
}

GUISharedState& GetGUISharedState()
{
    if (s_SharedState == nullptr)
        s_SharedState = TAVIX_NEW(GUISharedState, kMemManager)();
    return *s_SharedState;
}

// With the cursor back at 0, a pass that asks for the same hints in the same order gets the same
// IDs as the pass before.
void GUIObjectState::ResetForCall()
{
    scanState = kBeforeFocused;
    first = -1;
    last = -1;
    previous = -1;
    next = -1;
    hasFocus = 0;
    cursor = 0;
}

// m_CurrentEvent is initialised from m_OwnEvent, so it must stay declared after it. From here on
// it always points at a record, which lets the other methods dereference it unchecked.
GUIFrameState::GUIFrameState()
    : m_Shared(&GetGUISharedState()), m_OwnEvent(NewGUIEventRecord()), m_CurrentEvent(m_OwnEvent)
{
}

GUIFrameState::~GUIFrameState()
{
    // A record bound through SetCurrentEvent belongs to someone else and is not freed here.
    DeleteGUIEventRecord(m_OwnEvent);
}

void GUIFrameState::SetEvent(const GUIEventRecord& event)
{
    MakeMasterEventCurrent();
    // The copy goes through a temporary: event may be the current record itself.
    const GUIEventRecord copy = event;
    *m_CurrentEvent = copy;
}

void GUIFrameState::SetCurrentEvent(GUIEventRecord* event)
{
    m_CurrentEvent = event != nullptr ? event : m_OwnEvent;
}

void GUIFrameState::ForgetEvent(const GUIEventRecord* event)
{
    if (event != nullptr && m_CurrentEvent == event)
        m_CurrentEvent = m_OwnEvent;
}

void GUIFrameState::ForgetObjectState(const GUIObjectState* objectState)
{
    if (objectState != nullptr && m_ObjectState == objectState)
        m_ObjectState = nullptr;
}

// Colours, flags and depth start afresh for each call; keyboard focus, tooltips and the window
// state carry over. Pair it with EndOnGUI to keep m_GUIDepth balanced.
void GUIFrameState::BeginOnGUI(GUIObjectState& objectState)
{
    m_ObjectState = &objectState;
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_BackgroundColor = m_Color;
    m_ContentColor = m_Color;
    m_Enabled = 1;
    m_Changed = 0;
    m_Depth = 1;
    objectState.ResetForCall();
    ++m_GUIDepth;
}

void GUIFrameState::EndOnGUI()
{
    // The list is cleared, not set back to an outer one. A caller that nests GUI calls has to save
    // its list and return it with SetCurrentObjectState.
    m_ObjectState = nullptr;
    --m_GUIDepth;
}

int32_t GUIFrameState::GetControlID(int32_t hint, int32_t focusType)
{
    // Outside an OnGUI call there is no list to remember the control in, so each request uses up a
    // new ID.
    if (m_ObjectState == nullptr)
        return m_Shared->nextControlID++;
    const GUIEventRecord& event = *m_CurrentEvent;
    // Once an event is consumed, the remaining controls of the pass get -1, and neither the cursor
    // nor the focus summary moves.
    if (event.Type() == kGUIEventConsumed)
        return -1;

    GUIObjectState& state = *m_ObjectState;
    int32_t id = 0;
    const int32_t count = static_cast<int32_t>(state.controls.Size());
    // The search runs forward from the last match, so repeated hints give different controls. With
    // hints A, B, A holding IDs 1, 2, 3, two requests for A return 1 and then 3; a request for B
    // after that finds nothing and gets a new ID.
    for (int32_t i = state.cursor; i < count; ++i)
    {
        if (state.controls[i].hint != hint)
            continue;
        state.cursor = i + 1;
        id = state.controls[i].controlID;
        break;
    }
    // Zero can mean "not found" because nextControlID starts at 1. The new record goes at the end
    // and the cursor behind it, so later requests in this pass append as well.
    if (id == 0)
    {
        id = m_Shared->nextControlID++;
        state.controls.PushBack(GUIControlRecord{hint, id});
        state.cursor = static_cast<int32_t>(state.controls.Size());
    }

    // Key presses alone build the summary that FindNextKeyboardControl reads. With focusable
    // controls 5, 6, 7 and focus on 6, the pass leaves first 5, previous 5, next 7 and last 7.
    if (event.Type() == kGUIEventKeyPress && m_Enabled == 1 && IsKeyboardFocusable(focusType))
    {
        if (state.scanState == GUIObjectState::kJustAfterFocused)
        {
            state.next = id;
            state.scanState = GUIObjectState::kAfterNext;
        }
        else if (state.scanState == GUIObjectState::kBeforeFocused)
        {
            if (state.first == -1)
                state.first = id;
            // Without a match, previous simply trails the latest control. That does no harm, as it
            // is read only from a list whose hasFocus is set.
            if (id == m_KeyboardControl)
            {
                state.scanState = GUIObjectState::kJustAfterFocused;
                state.hasFocus = 1;
            }
            else
                state.previous = id;
        }
        state.last = id;
    }
    return id;
}

int32_t GUIFrameState::GetControlIDWithRect(int32_t hint, int32_t focusType, const Rectf&)
{
    // The rectangle plays no part in matching: moving a control does not change its ID.
    return GetControlID(hint, focusType);
}

int32_t GUIFrameState::GetEventType(const GUIEventRecord& event) const
{
    const int32_t type = event.Type();
    // A disabled GUI still draws and lays out, and still sees that an event was consumed; other
    // types read as ignored.
    if (m_Enabled == 0)
        return type == kGUIEventDraw || type == kGUIEventLayoutPass || type == kGUIEventConsumed ? type
                                                                                                   : kGUIEventIgnored;
    if (IsPointerPassType(type) && !m_ClipState.IsMouseInside())
        return kGUIEventIgnored;
    return type;
}

int32_t GUIFrameState::GetEventTypeForControl(const GUIEventRecord& event, int32_t controlID) const
{
    const int32_t hot = m_Shared->hotControl;
    if (hot == 0)
        return GetEventType(event);
    const int32_t type = event.Type();
    // While some control is hot, draw, layout and every higher type pass unfiltered, even with the
    // GUI disabled.
    if (type >= kGUIEventDraw)
        return type;
    if (m_Enabled == 0)
        return kGUIEventIgnored;
    const bool inside = m_ClipState.IsMouseInside();
    // Keys and scrolling reach the hot control and the focused one even when the mouse is outside
    // the clip; pointer types reach just the hot one there.
    if (type == kGUIEventKeyPress || type == kGUIEventKeyRelease || type == kGUIEventWheelScroll)
        return inside || controlID == hot || controlID == m_KeyboardControl ? type : kGUIEventIgnored;
    // Types 0 to 3, and anything below 0 a script may have stored.
    return inside || controlID == hot ? type : kGUIEventIgnored;
}

GUIFrameState* GetGUIFrameState()
{
    return s_FrameState;
}

void CreateGUIFrameState()
{
    if (s_FrameState == nullptr)
        s_FrameState = TAVIX_NEW(GUIFrameState, kMemManager)();
}

void DestroyGUIFrameState()
{
    if (s_FrameState != nullptr)
        TAVIX_DELETE(s_FrameState, kMemManager);
    s_FrameState = nullptr;
}

int32_t FindNextKeyboardControl(const std::vector<GUIObjectState*>& lists, bool forward)
{
    const int32_t count = static_cast<int32_t>(lists.size());
    if (count == 0)
        return 0;
    int32_t focused = -1;
    for (int32_t i = 0; i < count; ++i)
        if (lists[i]->hasFocus)
        {
            focused = i;
            break;
        }
    if (forward)
    {
        // Stay within the focused list while it has a following control; the search of the other
        // lists starts after that.
        if (focused >= 0 && lists[focused]->next != -1)
            return lists[focused]->next;
        // From the list after the focused one (list 0 without one), every list once, the focused one last.
        const int32_t start = focused >= 0 ? (focused + 1) % count : 0;
        for (int32_t step = 0; step < count; ++step)
        {
            const GUIObjectState* list = lists[(start + step) % count];
            if (list->first != -1)
                return list->first;
        }
        // Zero matches the "none" value of m_KeyboardControl.
        return 0;
    }
    if (focused >= 0 && lists[focused]->previous != -1)
        return lists[focused]->previous;
    // Backwards from the list before the focused one, wrapping round: with 3 lists and focus in
    // list 0, the order is 2, 1, 0.
    const int32_t start = focused >= 0 ? (focused - 1 + count) % count : count - 1;
    for (int32_t step = 0; step < count; ++step)
    {
        // Adding count keeps the index from going negative: start 0 and step 2 give (0 - 2 + 3) %
        // 3 = 1.
        const GUIObjectState* list = lists[(start - step + count) % count];
        if (list->last != -1)
            return list->last;
    }
    return 0;
}
