// GUIEventDispatcher: OnGUI calls for every event of the frame.
#include "text_gui/gui/GUIEventDispatcher.h"

#include "core/MemoryManager.h"
#include "core/UserAuthorization.h"
#include "object/IntrusiveList.h"
#include "object/Object.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/MonoScriptCache.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/ScriptingManager.h"
#include "text_gui/gui/GUIFrameState.h"
#include "text_gui/gui/GUIWindowState.h"
#include "text_gui/gui/InputEventQueue.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"

#include <algorithm>
#include <initializer_list>

// A behaviour's GUI state: its control-ID list.
struct MonoBehaviourGUIState
{
    // The frame state is handed this member's address during OnGUI, so it must not outlive the
    // struct unnoticed; DeleteBehaviourGUIState sees to that.
    GUIObjectState objectState;
};

namespace
{
GUIEventDispatcher* s_Dispatcher = nullptr;

void DeleteBehaviourGUIState(MonoBehaviourGUIState* state)
{
    // A behaviour destroyed inside its own OnGUI: the frame state stops using its list.
    if (GUIFrameState* frame = GetGUIFrameState())
        frame->ForgetObjectState(&state->objectState);
    TAVIX_DELETE(state, kMemManager);
}

bool DefaultRunOnGUI(Behaviour& object, bool layout, int32_t skinMode)
{
    // The unchecked cast relies on the object being a MonoBehaviour; DefaultFindObject, which
    // starts from a bare ID, checks the type instead.
    return RunOnGUI(static_cast<MonoBehaviour&>(object), layout, skinMode);
}

bool DefaultUsesGUILayout(Behaviour& object)
{
    return static_cast<MonoBehaviour&>(object).UsesGUILayout();
}

int32_t DefaultInstanceIDOf(Behaviour& object)
{
    return object.GetInstanceID();
}

GUIObjectState* DefaultGetObjectState(Behaviour& object)
{
    return &GetGUIObjectState(static_cast<MonoBehaviour&>(object));
}

Behaviour* DefaultAuthorizationDialog()
{
    return GetUserAuthorizationDialog();
}

Behaviour* DefaultFindObject(int32_t instanceID)
{
    return dynamic_cast<MonoBehaviour*>(FindLoadedObject(instanceID));
}

// A GUIUtility method with arguments; the exception it raised, or null. Nothing while the script side has none.
ScriptingExceptionPtr InvokeGUIUtility(const ScriptingMethod& method, std::initializer_list<int32_t> arguments,
                                       int32_t contextInstanceID)
{
    // A null result here looks the same as success, so RunOnGUI carries on to OnGUI when there is
    // no BeginGUI method.
    if (method.IsEmpty())
        return nullptr;
    ScriptingInvocation invocation(method);
    for (int32_t argument : arguments)
        invocation.AddInt(argument);
    invocation.contextInstanceID = contextInstanceID;
    // Logging stays off because RunOnGUI must first offer the exception to EndGUIFromException,
    // which may absorb it.
    invocation.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    invocation.InvokeReportingException(&exception);
    return exception;
}

}

bool EndGUIFromException(ScriptingExceptionPtr exception, int32_t contextInstanceID)
{
    static ScriptingMethod method = [] {
        ScriptingInvocation lookup("TavixEngine.dll", "TavixEngine", "GUIUtility", "EndGUIFromException");
        return lookup.method;
    }();
    if (method.IsEmpty())
        return false;
    ScriptingInvocation invocation(method);
    invocation.AddObject(exception);
    invocation.contextInstanceID = contextInstanceID;
    invocation.logException = false;
    ScriptingExceptionPtr nested = nullptr;
    ScriptingObjectPtr answer = invocation.InvokeReportingException(&nested);
    // If the handler itself throws or returns nothing, the exception counts as not absorbed, and
    // RunOnGUI then logs the original one. The null test must precede the unboxing.
    return nested == nullptr && answer != nullptr && *static_cast<const bool*>(ravlex::UnboxUnchecked(answer));
}

GUIDispatchCalls DefaultGUIDispatchCalls()
{
    // isCursorLocked is not set here and stays null, which DispatchEvent reads as a cursor that is
    // never locked.
    GUIDispatchCalls calls;
    calls.runOnGUI = &DefaultRunOnGUI;
    calls.usesGUILayout = &DefaultUsesGUILayout;
    calls.instanceIDOf = &DefaultInstanceIDOf;
    calls.getObjectState = &DefaultGetObjectState;
    calls.authorizationDialog = &DefaultAuthorizationDialog;
    calls.findObject = &DefaultFindObject;
    return calls;
}

GUIObjectState& GetGUIObjectState(MonoBehaviour& behaviour)
{
    if (behaviour.GetGUIState() == nullptr)
    {
        // The deleter is registered before the first state is attached, so no behaviour can hold a
        // state that nothing knows how to free.
        SetMonoBehaviourGUIStateDeleter(&DeleteBehaviourGUIState);
        behaviour.SetGUIState(TAVIX_NEW(MonoBehaviourGUIState, kMemManager)());
    }
    return behaviour.GetGUIState()->objectState;
}

bool RunOnGUI(MonoBehaviour& behaviour, bool layout, int32_t skinMode)
{
    GUIFrameState* state = GetGUIFrameState();
    if (state == nullptr || behaviour.GetInstance() == nullptr || behaviour.GetMethod(kScriptSlotOnGUI).IsEmpty())
        return false;
    // The ID is read before the start methods run, because afterwards the reference may be
    // dangling and the ID is the only way to find the object again.
    const int32_t instanceID = behaviour.GetInstanceID();
    behaviour.RunStartOnce();
    // The start methods may have destroyed the behaviour or dropped its script.
    MonoBehaviour* alive = dynamic_cast<MonoBehaviour*>(FindLoadedObject(instanceID));
    if (alive == nullptr || alive->GetInstance() == nullptr)
        return false;
    // Method and target are fetched before any GUI script code runs, so alive need not be touched
    // after OnGUI, which may destroy the behaviour.
    const ScriptingMethod onGUI = alive->GetMethod(kScriptSlotOnGUI);
    ScriptingObjectPtr target = alive->GetInstance();

    // The clip stack opens before the frame state, and the normal exit closes them in reverse
    // order.
    state->GetClipState().Begin(state->GetCurrentEvent());
    state->BeginOnGUI(GetGUIObjectState(*alive));

    ScriptingManager* scripting = GetScriptingManagerIfExists();
    const ScriptingMethod beginGUI = scripting != nullptr ? scripting->GetCommonClasses().beginGUI : kEmptyScriptingMethod;
    const ScriptingMethod endGUI = scripting != nullptr ? scripting->GetCommonClasses().endGUI : kEmptyScriptingMethod;
    ScriptingExceptionPtr exception = InvokeGUIUtility(beginGUI, {skinMode, instanceID, layout ? 1 : 0}, instanceID);
    if (exception == nullptr)
    {
        ScriptingInvocationNoArgs call(onGUI);
        call.target = target;
        call.contextInstanceID = instanceID;
        call.logException = false;
        call.InvokeReportingException(&exception);
    }
    // EndGUI runs only if both BeginGUI and OnGUI came through; after an exception
    // EndGUIFromException takes its place.
    if (exception == nullptr)
        exception = InvokeGUIUtility(endGUI, {layout ? 1 : 0}, instanceID);

    if (exception != nullptr)
    {
        const bool absorbed = EndGUIFromException(exception, instanceID);
        // An exception can leave clips pushed but not popped, so the stack is emptied with Clear
        // rather than End, whose balance check expects matching pairs.
        state->GetClipState().Clear();
        state->EndOnGUI();
        // An absorbed exception still reports whether the event was used, while a logged one
        // reports false whatever the event's type.
        if (absorbed)
            return state->GetCurrentEvent().Type() == kGUIEventConsumed;
        LogScriptingException(exception, instanceID, "");
        return false;
    }
    state->EndOnGUI();
    state->GetClipState().End(state->GetCurrentEvent());
    return state->GetCurrentEvent().Type() == kGUIEventConsumed;
}

GUIEventDispatcher::GUIEventDispatcher() : m_Calls(DefaultGUIDispatchCalls())
{
    // An empty list is a head that points to itself, which is the test DispatchEvent makes.
    InitListHead(m_OnGUIList);
}

GUIEventDispatcher::~GUIEventDispatcher()
{
    // The nodes are detached rather than freed, so none is left pointing at a head that is about
    // to vanish.
    DetachAllListNodes(m_OnGUIList);
    GUIWindowState::Delete(m_WindowState);
}

void GUIEventDispatcher::AddGUIObject(BehaviourListNode& node)
{
    // Unlinking first means that adding a node already in this list moves it to the tail instead
    // of corrupting the links.
    UnlinkListNode(node);
    AppendListNode(m_OnGUIList, node);
}

void GUIEventDispatcher::ProcessInputEvents()
{
    InputEventQueue* queue = GetInputEventQueue();
    if (queue == nullptr)
        return;
    // The newest event is saved before dispatching, when scripts may still change the queue. It
    // may be a pointer move, so Repaint gets the latest pointer position although moves are not
    // dispatched. With an empty queue the previous event stays.
    if (queue->Count() > 0)
        m_LastInputEvent = queue->Get(queue->Count() - 1);
    // Used events are remembered by serial, not index: a script may pop events while they are dispatched.
    std::vector<uint64_t> used;
    // Count is read again on each round because a script can shorten the queue during
    // DispatchEvent.
    for (int32_t i = 0; i < queue->Count(); ++i)
    {
        GUIEventRecord event = queue->Get(i);
        const uint64_t serial = queue->SerialAt(i);
        if (event.Type() == kGUIEventPointerMove)
            continue;
        DispatchEvent(event, true);
        if (event.Type() == kGUIEventConsumed)
            used.push_back(serial);
    }
    for (auto serial = used.rbegin(); serial != used.rend(); ++serial)
    {
        // The index is looked up for each serial, since every removal can shift the others. A
        // negative index means the event has already left the queue.
        const int32_t index = queue->IndexOfSerial(*serial);
        if (index >= 0)
            queue->RemoveAt(index);
    }
}

void GUIEventDispatcher::Repaint()
{
    // Working on a copy keeps the saved input event's own type intact.
    GUIEventRecord event = m_LastInputEvent;
    event.type = kGUIEventDraw;
    DispatchEvent(event, false);
}

void GUIEventDispatcher::LoadKeyboardState(GUIFrameState& state)
{
    state.m_KeyboardControl = m_KeyboardControl;
    state.m_FocusVisible = m_FocusVisible;
    state.m_WindowState = m_WindowState;
    // The window state has one holder at a time. Clearing the pointer here completes the move into
    // the frame state, and SaveKeyboardState moves it back, so every exit of DispatchEvent after
    // loading must save.
    m_WindowState = nullptr;
}

void GUIEventDispatcher::SaveKeyboardState(GUIFrameState& state)
{
    m_KeyboardControl = state.m_KeyboardControl;
    m_FocusVisible = state.m_FocusVisible;
    m_WindowState = state.m_WindowState;
    state.m_WindowState = nullptr;
}

bool GUIEventDispatcher::CallEntry(const DepthEntry& entry)
{
    // An object destroyed since the layout pass is skipped and counts as not having used the
    // event.
    Behaviour* object = m_Calls.findObject(entry.instanceID);
    return object != nullptr && m_Calls.runOnGUI(*object, true, 0);
}

void GUIEventDispatcher::DispatchEvent(GUIEventRecord& event, bool isInput)
{
    GUIFrameState* state = GetGUIFrameState();
    if (state == nullptr)
        return;
    state->SetEvent(event);
    LoadKeyboardState(*state);

    Behaviour* dialog = m_Calls.authorizationDialog != nullptr ? m_Calls.authorizationDialog() : nullptr;
    // With no object and no dialog there is nobody to call, yet the state loaded above must still
    // be handed back before returning.
    if (m_OnGUIList.next == &m_OnGUIList && dialog == nullptr)
    {
        m_MouseUsedByGUI = 0;
        SaveKeyboardState(*state);
        return;
    }
    // Only the frame state's copy is moved; the caller's event keeps its position, as just the
    // type is copied back at the end.
    if (m_Calls.isCursorLocked != nullptr && m_Calls.isCursorLocked())
        state->GetCurrentEvent().mousePosition = Vector2f(-10000.0f, -10000.0f);

    // The type is kept here because the layout pass overwrites it in the current event, and the
    // later passes need the real one.
    const int32_t incomingType = state->GetCurrentEvent().Type();
    int32_t tabDirection = 0;
    const uint16_t character = state->GetCurrentEvent().character;
    // The direction is 1 for forward and -1 for backward; 0 means this event does not move the
    // focus. The modifier decides the direction, not which of the two characters arrived.
    if (incomingType == kGUIEventKeyPress && (character == kGUICharacterTab || character == kGUICharacterBackTab))
        tabDirection = (state->GetCurrentEvent().modifiers & kGUIModifierReverseTab) != 0 ? -1 : 1;

    // Objects without layout are called at once, in list order; layout objects wait for the layout pass.
    bool eventUsed = false;
    std::vector<int32_t> layoutObjects;
    // A pending dialog replaces the whole list, so no listed object gets this event.
    if (dialog != nullptr)
        layoutObjects.push_back(m_Calls.instanceIDOf(*dialog));
    else
    {
        // The list waits on a local head and goes back node by node before each call, so an object that
        // unlinks or destroys itself (or another) leaves both lists whole.
        BehaviourListNode waiting;
        InitListHead(waiting);
        MoveListNodes(m_OnGUIList, waiting);
        while (waiting.next != &waiting)
        {
            // Taking the first node and appending it to the main list keeps the original order. An
            // object added during a call goes to the main list, not the waiting one, and so is
            // first called for the next event.
            BehaviourListNode& node = *waiting.next;
            UnlinkListNode(node);
            AppendListNode(m_OnGUIList, node);
            Behaviour& object = *node.owner;
            // Layout objects are collected even after the event was used, so their layout pass
            // still runs; objects without layout are skipped from then on.
            if (m_Calls.usesGUILayout(object))
                layoutObjects.push_back(m_Calls.instanceIDOf(object));
            else if (!eventUsed)
                eventUsed = m_Calls.runOnGUI(object, false, 0);
        }
    }

    m_DepthList.clear();
    if (!layoutObjects.empty())
    {
        state->GetCurrentEvent().type = kGUIEventLayoutPass;
        GUIWindowState::LeadingPass(*state, true);
        for (int32_t instanceID : layoutObjects)
        {
            Behaviour* object = m_Calls.findObject(instanceID);
            if (object == nullptr)
                continue;
            m_Calls.runOnGUI(*object, true, 0);
            // The depth is read straight after the call because the next object's call can change
            // it. An object that destroyed itself still gets an entry, which CallEntry later
            // skips.
            m_DepthList.push_back(DepthEntry{state->m_Depth, instanceID});
        }
        // Windows no script registered in this pass go; the rest are laid out.
        state->GetClipState().Begin(state->GetCurrentEvent());
        GUIWindowState::TrailingPass(*state);
        state->GetClipState().End(state->GetCurrentEvent());
        // Stability keeps list order among equal depths: A, B, C with depths 1, 0, 1 become B, A,
        // C.
        std::stable_sort(m_DepthList.begin(), m_DepthList.end(),
                         [](const DepthEntry& a, const DepthEntry& b) { return a.depth < b.depth; });
        state->GetCurrentEvent().type = incomingType;
    }

    if (isInput)
    {
        // Starting from the stored flag and only adding to it below lets a mouse press or release
        // used by the GUI stay recorded through later input events, until the next repaint clears
        // it.
        state->m_MouseUsed = m_MouseUsedByGUI;
        // The windows take the event before the first entry of depth 1 or more (or the last entry).
        bool windowsRan = false;
        const size_t count = m_DepthList.size();
        for (size_t i = 0; i < count && !eventUsed; ++i)
        {
            const DepthEntry entry = m_DepthList[i];
            // With depths 0, 0, 1, 2 the windows come in at the third entry; with 0, 0 they come
            // in at the last one. If an earlier entry uses the event, the loop ends and the
            // windows never see it.
            const bool windowsHere = !windowsRan && (i + 1 == count || entry.depth >= 1);
            if (windowsHere)
            {
                GUIWindowState::LeadingPass(*state, true);
                windowsRan = true;
            }
            eventUsed = CallEntry(entry);
            if (windowsHere)
                GUIWindowState::TrailingPass(*state);
        }
        // A press that nothing used takes the keyboard focus away from whichever control had it.
        if (incomingType == kGUIEventPointerDown && !eventUsed)
            state->m_KeyboardControl = 0;
        if (incomingType == kGUIEventPointerDown || incomingType == kGUIEventPointerUp)
            state->m_MouseUsed |= eventUsed ? 1 : 0;
    }
    else
    {
        // Both copies are cleared: the member for the next input events, and the state's because
        // it is written back to the member at the end.
        state->m_MouseUsed = 0;
        m_MouseUsedByGUI = 0;
        GUIWindowState::LeadingPass(*state, true);
        // Back to front; the windows draw once, in front of every entry of depth 1 or more.
        bool windowsDrawn = false;
        // The index is unsigned, so it is tested before being decremented; the body sees size - 1
        // down to 0. Drawing runs opposite to input, so the entry drawn last is the first to be
        // offered an event.
        for (size_t i = m_DepthList.size(); i-- > 0;)
        {
            CallEntry(m_DepthList[i]);
            // With depths 0, 0, 1, 2 the entries of depth 2 and 1 are drawn, then the windows,
            // then the two of depth 0 over them. If every depth is 1 or more, the windows follow
            // the last entry drawn.
            if (!windowsDrawn && (i == 0 || m_DepthList[i - 1].depth < 1))
            {
                state->GetClipState().Begin(state->GetCurrentEvent());
                GUIWindowState::TrailingPass(*state);
                state->GetClipState().End(state->GetCurrentEvent());
                windowsDrawn = true;
            }
        }
    }

    // A Tab that a script used itself does not move the focus.
    if (tabDirection != 0 && !eventUsed && !m_DepthList.empty())
    {
        std::vector<GUIObjectState*> lists;
        // A focused window keeps Tab among its own controls; otherwise the lists of the layout
        // objects are searched together in depth order. Objects without layout are not in the
        // depth list and take no part.
        if (GUIWindow* focused = GUIWindowState::GetFocusedWindow(*state))
            lists.push_back(&focused->objectState);
        else
            for (const DepthEntry& entry : m_DepthList)
                if (Behaviour* object = m_Calls.findObject(entry.instanceID))
                    if (GUIObjectState* list = m_Calls.getObjectState(*object))
                        lists.push_back(list);
        state->m_KeyboardControl = FindNextKeyboardControl(lists, tabDirection > 0);
    }

    // The windows must be back in the member before the next step, because m_WindowState is null
    // while the event runs.
    SaveKeyboardState(*state);
    // The windows' script handles live for one event.
    if (m_WindowState != nullptr)
        m_WindowState->ReleaseHandles();
    m_MouseUsedByGUI = state->m_MouseUsed != 0 ? 1 : 0;
    // The type is all the caller gets back; ProcessInputEvents compares it with kGUIEventConsumed
    // to decide which events to remove.
    event.type = state->GetCurrentEvent().type;
}

GUIEventDispatcher* GetGUIEventDispatcher()
{
    return s_Dispatcher;
}

void CreateGUIEventDispatcher()
{
    if (s_Dispatcher != nullptr)
        return;
    s_Dispatcher = TAVIX_NEW(GUIEventDispatcher, kMemManager)();
    CreateGUIFrameState();
    // The current heads are read, changed in one field and written back, so the other lists' heads
    // are kept.
    MonoBehaviourListHeads heads = GetMonoBehaviourListHeads();
    heads.guiBehaviours = &s_Dispatcher->GetOnGUIList();
    SetMonoBehaviourListHeads(heads);
}

void DestroyGUIEventDispatcher()
{
    if (s_Dispatcher == nullptr)
        return;
    DestroyGUIFrameState();
    MonoBehaviourListHeads heads = GetMonoBehaviourListHeads();
    // The list head is a member of the dispatcher, so the shared pointer to it is cleared before
    // the dispatcher is deleted.
    heads.guiBehaviours = nullptr;
    SetMonoBehaviourListHeads(heads);
    TAVIX_DELETE(s_Dispatcher, kMemManager);
    s_Dispatcher = nullptr;
}

void ProcessGUIInputEvents()
{
    if (s_Dispatcher != nullptr)
        s_Dispatcher->ProcessInputEvents();
}

void RepaintGUI()
{
    if (s_Dispatcher != nullptr)
        s_Dispatcher->Repaint();
}

bool GUIUsedMouseThisFrame()
{
    // Without a dispatcher the answer is false.
    return s_Dispatcher != nullptr && s_Dispatcher->GetMouseUsedByGUI();
}
