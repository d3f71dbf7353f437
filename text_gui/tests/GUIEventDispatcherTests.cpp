// Tests of GUIEventDispatcher over a recording script side: who is called for which event and in which order,
// the layout pass, depth order for input and drawing, the authorization dialog, used events leaving the queue,
// objects leaving the list during their call, keyboard focus, Tab cycling and the mouse-used flag.
#include "text_gui/gui/GUIEventDispatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "object/IntrusiveList.h"
#include "text_gui/gui/GUIFrameState.h"
#include "text_gui/gui/InputEventQueue.h"

namespace
{
// A stand-in script object: the dispatcher sees it only through the calls below.
struct MockObject
{
    std::string name;
    int32_t instanceID = 0;
    bool layout = true;
    int32_t depth = 1;                  // what the object's call leaves as the frame state's depth
    std::vector<int32_t> usesTypes;     // event types it uses (outside the layout pass)
    std::vector<int32_t> focusControls; // focus types of the controls it asks for in every call
    std::function<void(MockObject&)> during;  // runs inside its call
    BehaviourListNode node;
    GUIObjectState state;
    std::vector<int32_t> ids;  // the control IDs of its last call
    bool gone = false;
};

std::vector<std::string> gCalls;  // "name type layout"
std::map<int32_t, MockObject*> gObjects;
MockObject* gDialog = nullptr;
std::vector<Vector2f> gPositions;  // the pointer of every call
std::vector<int32_t> gKeyboardAtCall;

MockObject& Mock(Behaviour& object)
{
    return *reinterpret_cast<MockObject*>(&object);
}

bool MockRunOnGUI(Behaviour& object, bool layout, int32_t)
{
    MockObject& mock = Mock(object);
    GUIFrameState& state = *GetGUIFrameState();
    GUIEventRecord& event = state.GetCurrentEvent();
    gCalls.push_back(mock.name + " " + std::to_string(event.Type()) + " " + (layout ? "1" : "0"));
    gPositions.push_back(event.mousePosition);
    gKeyboardAtCall.push_back(state.m_KeyboardControl);
    state.BeginOnGUI(mock.state);
    state.m_Depth = mock.depth;
    mock.ids.clear();
    for (size_t i = 0; i < mock.focusControls.size(); ++i)
        mock.ids.push_back(state.GetControlID(static_cast<int32_t>(1000 + i), mock.focusControls[i]));
    if (mock.during)
        mock.during(mock);
    for (int32_t type : mock.usesTypes)
        if (event.Type() == type && event.Type() != kGUIEventLayoutPass)
            event.type = kGUIEventConsumed;
    state.EndOnGUI();
    return state.GetCurrentEvent().Type() == kGUIEventConsumed;
}

GUIDispatchCalls MockCalls()
{
    GUIDispatchCalls calls;
    calls.runOnGUI = &MockRunOnGUI;
    calls.usesGUILayout = [](Behaviour& object) { return Mock(object).layout; };
    calls.instanceIDOf = [](Behaviour& object) { return Mock(object).instanceID; };
    calls.getObjectState = [](Behaviour& object) { return &Mock(object).state; };
    calls.authorizationDialog = []() -> Behaviour* { return reinterpret_cast<Behaviour*>(gDialog); };
    calls.findObject = [](int32_t id) -> Behaviour* {
        auto found = gObjects.find(id);
        return found != gObjects.end() && !found->second->gone ? reinterpret_cast<Behaviour*>(found->second)
                                                                 : nullptr;
    };
    return calls;
}

GUIEventRecord Event(int32_t type, Vector2f position = Vector2f(), uint16_t character = 0, int32_t modifiers = 0)
{
    GUIEventRecord event;
    event.type = type;
    event.mousePosition = position;
    event.character = character;
    event.modifiers = modifiers;
    return event;
}

class GUIEventDispatcherTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gCalls.clear();
        gObjects.clear();
        gPositions.clear();
        gKeyboardAtCall.clear();
        gDialog = nullptr;
        CreateInputEventQueue();
        ClearInputEventQueue();
        CreateGUIEventDispatcher();
        dispatcher = GetGUIEventDispatcher();
        dispatcher->SetCalls(MockCalls());
    }
    void TearDown() override
    {
        DestroyGUIEventDispatcher();
        ClearInputEventQueue();
        GetGUISharedState().hotControl = 0;
    }

    MockObject& Add(const char* name, bool layout, int32_t depth = 1)
    {
        auto object = std::make_unique<MockObject>();
        object->name = name;
        object->instanceID = static_cast<int32_t>(objects.size()) + 100;
        object->layout = layout;
        object->depth = depth;
        object->node.owner = reinterpret_cast<Behaviour*>(object.get());
        gObjects[object->instanceID] = object.get();
        dispatcher->AddGUIObject(object->node);
        objects.push_back(std::move(object));
        return *objects.back();
    }

    void Queue(std::initializer_list<GUIEventRecord> events)
    {
        for (const GUIEventRecord& event : events)
            GetInputEventQueue()->Add(event);
    }

    std::vector<int32_t> QueuedTypes()
    {
        std::vector<int32_t> types;
        for (int32_t i = 0; i < GetInputEventQueue()->Count(); ++i)
            types.push_back(GetInputEventQueue()->Get(i).Type());
        return types;
    }

    using Calls = std::vector<std::string>;
    GUIEventDispatcher* dispatcher = nullptr;
    std::vector<std::unique_ptr<MockObject>> objects;
};

TEST_F(GUIEventDispatcherTest, WithoutObjectsNothingIsDispatchedAndTheQueueKeepsItsEvents)
{
    // A used press first sets the flag, through an object that then leaves.
    MockObject& user = Add("U", false);
    user.usesTypes = {kGUIEventPointerDown};
    Queue({Event(kGUIEventPointerDown)});
    dispatcher->ProcessInputEvents();
    EXPECT_TRUE(dispatcher->GetMouseUsedByGUI());
    UnlinkListNode(user.node);
    gCalls.clear();

    Queue({Event(kGUIEventPointerUp), Event(kGUIEventKeyPress)});
    dispatcher->ProcessInputEvents();
    dispatcher->Repaint();
    EXPECT_EQ(gCalls, Calls{});
    EXPECT_FALSE(dispatcher->GetMouseUsedByGUI());
    EXPECT_EQ(QueuedTypes(), (std::vector<int32_t>{kGUIEventPointerUp, kGUIEventKeyPress}));
}

TEST_F(GUIEventDispatcherTest, MovesAreNeverDispatchedAndTheDrawEventCarriesTheNewestInput)
{
    Add("A", false);
    dispatcher->Repaint();
    Queue({Event(kGUIEventPointerMove, Vector2f(1, 2)), Event(kGUIEventPointerDown, Vector2f(5, 6)),
           Event(kGUIEventPointerMove, Vector2f(7, 8))});
    dispatcher->ProcessInputEvents();
    dispatcher->Repaint();
    EXPECT_EQ(gCalls, (Calls{"A 7 0", "A 0 0", "A 7 0"}));
    // The first draw is the empty event; the second carries the last queued event's position, a move's too.
    ASSERT_EQ(gPositions.size(), 3u);
    EXPECT_EQ(gPositions[0], Vector2f());
    EXPECT_EQ(gPositions[1], Vector2f(5, 6));
    EXPECT_EQ(gPositions[2], Vector2f(7, 8));
}

TEST_F(GUIEventDispatcherTest, ObjectsWithoutLayoutComeFirstAndAnInputEventStopsAtTheFirstUser)
{
    Add("A", false);
    Add("L", true);
    MockObject& b = Add("B", false);
    b.usesTypes = {kGUIEventPointerDown};
    Add("C", false);
    Queue({Event(kGUIEventPointerDown)});
    dispatcher->ProcessInputEvents();
    EXPECT_EQ(gCalls, (Calls{"A 0 0", "B 0 0", "L 8 1"}));
    gCalls.clear();
    dispatcher->Repaint();
    EXPECT_EQ(gCalls, (Calls{"A 7 0", "B 7 0", "C 7 0", "L 8 1", "L 7 1"}));
}

TEST_F(GUIEventDispatcherTest, LayoutObjectsTakeInputFromTheLowestDepthAndDrawFromTheHighest)
{
    Add("Deep", true, 5);
    Add("Front", true, -2);
    Add("Mid", true, 3);
    Add("EqualA", true, 3);
    Queue({Event(kGUIEventPointerDown)});
    dispatcher->ProcessInputEvents();
    EXPECT_EQ(gCalls, (Calls{"Deep 8 1", "Front 8 1", "Mid 8 1", "EqualA 8 1", "Front 0 1", "Mid 0 1",
                             "EqualA 0 1", "Deep 0 1"}));
    gCalls.clear();
    dispatcher->Repaint();
    // Equal depths are drawn in the opposite order of their input.
    EXPECT_EQ(gCalls, (Calls{"Deep 8 1", "Front 8 1", "Mid 8 1", "EqualA 8 1", "Deep 7 1", "EqualA 7 1",
                             "Mid 7 1", "Front 7 1"}));
}

TEST_F(GUIEventDispatcherTest, APendingAuthorizationCallsOnlyTheDialog)
{
    Add("A", false);
    Add("L", true);
    MockObject dialog;
    dialog.name = "Dialog";
    dialog.instanceID = 900;
    gObjects[900] = &dialog;
    gDialog = &dialog;
    Queue({Event(kGUIEventPointerDown)});
    dispatcher->ProcessInputEvents();
    dispatcher->Repaint();
    EXPECT_EQ(gCalls, (Calls{"Dialog 8 1", "Dialog 0 1", "Dialog 8 1", "Dialog 7 1"}));
}

TEST_F(GUIEventDispatcherTest, UsedEventsLeaveTheQueueWhereverTheyAre)
{
    MockObject& l = Add("L", true);
    l.usesTypes = {kGUIEventPointerDrag, kGUIEventPointerUp};
    Queue({Event(kGUIEventPointerDown), Event(kGUIEventPointerDrag), Event(kGUIEventPointerUp)});
    dispatcher->ProcessInputEvents();
    EXPECT_EQ(QueuedTypes(), (std::vector<int32_t>{kGUIEventPointerDown}));

    ClearInputEventQueue();
    l.usesTypes = {kGUIEventPointerDown, kGUIEventKeyPress};
    Queue({Event(kGUIEventPointerDown), Event(kGUIEventPointerDrag), Event(kGUIEventKeyPress),
           Event(kGUIEventPointerUp)});
    dispatcher->ProcessInputEvents();
    EXPECT_EQ(QueuedTypes(), (std::vector<int32_t>{kGUIEventPointerDrag, kGUIEventPointerUp}));
}

TEST_F(GUIEventDispatcherTest, PoppingDuringTheWalkRemovesEachUsedEventOnce)
{
    // On the drag the object pops the queue's front (the press, already dispatched); it uses the release.
    MockObject& l = Add("L", true);
    l.usesTypes = {kGUIEventPointerUp};
    l.during = [](MockObject&) {
        GUIEventRecord& event = GetGUIFrameState()->GetCurrentEvent();
        GUIEventRecord popped;
        if (event.Type() == kGUIEventPointerDrag)
            GetInputEventQueue()->PopFront(popped);
    };
    Queue({Event(kGUIEventPointerDown), Event(kGUIEventPointerDrag), Event(kGUIEventKeyPress),
           Event(kGUIEventPointerUp)});
    dispatcher->ProcessInputEvents();
    // The pop shifted the rest forward: the key press was passed over, the release used and removed.
    EXPECT_EQ(QueuedTypes(), (std::vector<int32_t>{kGUIEventPointerDrag, kGUIEventKeyPress}));

    // An object that empties the queue while it runs: nothing is removed twice, no index is out of range.
    ClearInputEventQueue();
    l.usesTypes = {kGUIEventPointerDown};
    l.during = [](MockObject&) {
        if (GetGUIFrameState()->GetCurrentEvent().Type() == kGUIEventPointerDown)
            ClearInputEventQueue();
    };
    Queue({Event(kGUIEventPointerDown), Event(kGUIEventPointerUp)});
    dispatcher->ProcessInputEvents();
    EXPECT_EQ(GetInputEventQueue()->Count(), 0);
}

TEST_F(GUIEventDispatcherTest, AnObjectLeavingTheListDuringItsCallDoesNotStopTheWalk)
{
    MockObject& a = Add("A", false);
    MockObject& b = Add("B", false);
    Add("C", false);
    Add("L", true);
    a.during = [](MockObject& self) { UnlinkListNode(self.node); };
    // B destroys itself: it leaves the list and can no longer be found.
    b.during = [](MockObject& self) {
        UnlinkListNode(self.node);
        self.gone = true;
    };
    dispatcher->Repaint();
    EXPECT_EQ(gCalls, (Calls{"A 7 0", "B 7 0", "C 7 0", "L 8 1", "L 7 1"}));
    gCalls.clear();
    dispatcher->Repaint();
    EXPECT_EQ(gCalls, (Calls{"C 7 0", "L 8 1", "L 7 1"}));

    // A layout object gone between its layout pass and its input call is passed over.
    MockObject& vanishing = Add("V", true);
    vanishing.during = [](MockObject& self) { self.gone = true; };
    gCalls.clear();
    Queue({Event(kGUIEventPointerUp)});
    dispatcher->ProcessInputEvents();
    EXPECT_EQ(gCalls, (Calls{"C 1 0", "L 8 1", "V 8 1", "L 1 1"}));
}

TEST_F(GUIEventDispatcherTest, APressNobodyUsesClearsFocusAndAUsedPressOrReleaseMarksTheMouse)
{
    MockObject& l = Add("L", true);
    l.during = [](MockObject&) {
        GUIFrameState& state = *GetGUIFrameState();
        if (state.GetCurrentEvent().Type() == kGUIEventKeyPress)
            state.m_KeyboardControl = 77;
    };
    Queue({Event(kGUIEventKeyPress), Event(kGUIEventPointerDrag)});
    dispatcher->ProcessInputEvents();
    // The focus set in the key event reached the next event.
    EXPECT_EQ(gKeyboardAtCall.back(), 77);
    EXPECT_FALSE(dispatcher->GetMouseUsedByGUI());

    ClearInputEventQueue();
    Queue({Event(kGUIEventPointerDown), Event(kGUIEventPointerDrag)});
    dispatcher->ProcessInputEvents();
    EXPECT_EQ(gKeyboardAtCall.back(), 0);

    struct Case
    {
        int32_t type;
        bool used;
        bool expectMouseUsed;
    };
    for (const Case& c : {Case{kGUIEventPointerDown, true, true}, Case{kGUIEventPointerUp, true, true},
                          Case{kGUIEventPointerDrag, true, false}, Case{kGUIEventPointerDown, false, false}})
    {
        SCOPED_TRACE(testing::Message() << c.type << " used " << c.used);
        dispatcher->Repaint();  // the draw event clears the flag
        ClearInputEventQueue();
        l.usesTypes = c.used ? std::vector<int32_t>{c.type} : std::vector<int32_t>{};
        Queue({Event(c.type)});
        dispatcher->ProcessInputEvents();
        EXPECT_EQ(dispatcher->GetMouseUsedByGUI(), c.expectMouseUsed);
        EXPECT_EQ(GUIUsedMouseThisFrame(), c.expectMouseUsed);
    }
}

TEST_F(GUIEventDispatcherTest, TabWrapsFromTheLastControlToTheFirstAndBackTabRunsBackwards)
{
    MockObject& first = Add("First", true, 1);
    MockObject& second = Add("Second", true, 2);
    first.focusControls = {kGUIFocusKeyboard, kGUIFocusPassive, kGUIFocusKeyboard};
    second.focusControls = {kGUIFocusKeyboard, kGUIFocusKeyboard};
    dispatcher->Repaint();
    const std::vector<int32_t> a = first.ids;
    const std::vector<int32_t> b = second.ids;
    auto keyboardAfter = [&](uint16_t character, int32_t modifiers, int32_t focused) {
        // The focus lives in the dispatcher between events: the key event's layout pass moves it in.
        auto pending = std::make_shared<bool>(true);
        first.during = [focused, pending](MockObject&) {
            if (*pending && GetGUIFrameState()->GetCurrentEvent().Type() == kGUIEventLayoutPass)
                GetGUIFrameState()->m_KeyboardControl = focused;
            *pending = false;
        };
        ClearInputEventQueue();
        Queue({Event(kGUIEventKeyPress, Vector2f(), character, modifiers), Event(kGUIEventPointerDrag)});
        dispatcher->ProcessInputEvents();
        return gKeyboardAtCall.back();
    };
    EXPECT_EQ(keyboardAfter(kGUICharacterTab, 0, b[1]), a[0]);
    EXPECT_EQ(keyboardAfter(kGUICharacterTab, 0, a[2]), b[0]);
    EXPECT_EQ(keyboardAfter(kGUICharacterTab, 0, a[0]), a[2]);
    EXPECT_EQ(keyboardAfter(kGUICharacterBackTab, kGUIModifierReverseTab, a[0]), b[1]);
    EXPECT_EQ(keyboardAfter(kGUICharacterTab, kGUIModifierReverseTab, b[0]), a[2]);
    // A key that is no Tab leaves the focus alone.
    EXPECT_EQ(keyboardAfter(kGUICharacterSpace, 0, b[0]), b[0]);
}
}

// Windows over the same recording script side: an object's OnGUI registers windows; their functions record
// "W<id> <type>" into the same call list, with the pointer local to the window.
#include "text_gui/gui/GUIWindowState.h"

#include "scripting/ScriptingRuntime.h"
#include "scripting/script/GUIContent.h"

namespace
{
struct RegisteredWindow
{
    int32_t id = 0;
    Rectf rect;
};

std::vector<RegisteredWindow> gRegistered;               // what the registering object asks for in every call
std::map<int32_t, Vector2f> gWindowPointer;         // the local pointer of each window's last call
std::map<int32_t, int32_t> gWindowHover;            // hover-allowed inside each window's last draw call
std::map<int32_t, bool> gWindowHandleAlive;         // the function reached the window function
std::vector<int32_t> gThrowing;                     // windows whose function raises
bool gAbsorb = false;
int32_t gLogged = 0;
std::vector<int32_t> gObjectHoverAtDraw;            // hover-allowed when the object draws
ScriptingObjectPtr gFunction = nullptr;
std::vector<int32_t> gWindowFocusable;              // windows whose function asks for one focusable control
std::map<int32_t, int32_t> gWindowControl;          // that control's ID

ScriptingExceptionPtr MockWindowFunction(const GUIWindowFunctionCall& call)
{
    GUIFrameState& state = *GetGUIFrameState();
    const GUIEventRecord& event = state.GetCurrentEvent();
    gCalls.push_back("W" + std::to_string(call.id) + " " + std::to_string(event.Type()));
    gWindowPointer[call.id] = event.mousePosition;
    gWindowHandleAlive[call.id] = call.function == gFunction;
    if (event.Type() == kGUIEventDraw)
        gWindowHover[call.id] = state.GetSharedState().hoverAllowed;
    for (int32_t id : gWindowFocusable)
        if (id == call.id)
            gWindowControl[call.id] = state.GetControlID(2000, kGUIFocusKeyboard);
    for (int32_t id : gThrowing)
        if (id == call.id)
            return reinterpret_cast<ScriptingExceptionPtr>(&gThrowing);  // never dereferenced by the hooks
    return nullptr;
}

class GUIWindowTest : public GUIEventDispatcherTest
{
protected:
    void SetUp() override
    {
        GUIEventDispatcherTest::SetUp();
        gRegistered.clear();
        gWindowPointer.clear();
        gWindowHover.clear();
        gWindowHandleAlive.clear();
        gThrowing.clear();
        gObjectHoverAtDraw.clear();
        gWindowFocusable.clear();
        gWindowControl.clear();
        gAbsorb = false;
        gLogged = 0;
        gFunction = ravlex::New<TavixEngine::GUIContent>();
        functionRoot = ScriptingGCHandleNew(gFunction);
        GUIWindowCalls calls;
        calls.callWindowFunction = &MockWindowFunction;
        calls.endGUIFromException = [](ScriptingExceptionPtr) { return gAbsorb; };
        calls.logException = [](ScriptingExceptionPtr) { ++gLogged; };
        calls.nativeStyleOf = [](ScriptingObjectPtr) -> const GUIStyle* { return nullptr; };
        SetGUIWindowCalls(calls);
        MockObject& host = Add("Host", true, 1);
        host.during = [](MockObject&) {
            GUIFrameState& state = *GetGUIFrameState();
            if (state.GetCurrentEvent().Type() == kGUIEventDraw)
                gObjectHoverAtDraw.push_back(state.GetSharedState().hoverAllowed);
            GUIContent title;
            for (const RegisteredWindow& window : gRegistered)
                GUIWindowState::DoWindow(state, window.id, window.rect, gFunction, title, nullptr, nullptr, false);
        };
    }
    void TearDown() override
    {
        GUIEventDispatcherTest::TearDown();
        SetGUIWindowCalls(DefaultGUIWindowCalls());
        ScriptingGCHandleFree(functionRoot);
        GetGUISharedState().hoverAllowed = 1;
    }

    // Window IDs front to back.
    std::vector<int32_t> FrontToBack()
    {
        std::vector<int32_t> ids;
        if (GUIWindowState* windows = dispatcher->GetWindowState())
            for (const auto& window : windows->GetWindows())
                ids.push_back(window->id);
        return ids;
    }
    int32_t Focused()
    {
        GUIWindowState* windows = dispatcher->GetWindowState();
        return windows != nullptr ? windows->GetFocusedWindowID() : -1;
    }
    // The window calls of one input event, without the layout passes.
    Calls WindowCallsOf(const GUIEventRecord& event)
    {
        gCalls.clear();
        ClearInputEventQueue();
        Queue({event});
        dispatcher->ProcessInputEvents();
        Calls windowCalls;
        for (const std::string& call : gCalls)
            if (call[0] == 'W' && call.substr(call.size() - 2) != " 8")
                windowCalls.push_back(call);
        return windowCalls;
    }
    // Window 1 first, then window 2 on top of it, overlapping its lower right part.
    void OpenTwoOverlappingWindows()
    {
        gRegistered = {{1, Rectf(10, 10, 100, 100)}};
        dispatcher->Repaint();
        gRegistered = {{1, Rectf(10, 10, 100, 100)}, {2, Rectf(60, 60, 100, 100)}};
        dispatcher->Repaint();
        ASSERT_EQ(FrontToBack(), (std::vector<int32_t>{2, 1}));
    }

    ScriptingGCHandle functionRoot = 0;
};

TEST_F(GUIWindowTest, PressesGoToTheFrontWindowUnderThePointerAndBringItForward)
{
    OpenTwoOverlappingWindows();
    struct Case
    {
        Vector2f press;
        Calls calls;        // window calls of the press
        int32_t focused;
        std::vector<int32_t> order;
        Vector2f local;     // the pointer inside the called window, relative to its corner
    };
    const Case cases[] = {
        {Vector2f(80, 80), {"W2 0"}, 2, {2, 1}, Vector2f(80 - 60, 80 - 60)},     // overlap: the front one
        {Vector2f(20, 30), {"W1 0"}, 1, {1, 2}, Vector2f(20 - 10, 30 - 10)},     // window 1's visible part
        {Vector2f(80, 80), {"W1 0"}, 1, {1, 2}, Vector2f(80 - 10, 80 - 10)},     // overlap: now window 1
        {Vector2f(150, 150), {"W2 0"}, 2, {2, 1}, Vector2f(150 - 60, 150 - 60)}, // window 2 only
        {Vector2f(300, 20), {}, -1, {2, 1}, Vector2f()},                         // outside both: no focus
    };
    for (const Case& c : cases)
    {
        gWindowPointer.clear();
        EXPECT_EQ(WindowCallsOf(Event(kGUIEventPointerDown, c.press)), c.calls) << c.press.x << "," << c.press.y;
        EXPECT_EQ(Focused(), c.focused) << c.press.x << "," << c.press.y;
        EXPECT_EQ(FrontToBack(), c.order) << c.press.x << "," << c.press.y;
        if (c.focused != -1)
        {
            EXPECT_FLOAT_EQ(gWindowPointer[c.focused].x, c.local.x);
            EXPECT_FLOAT_EQ(gWindowPointer[c.focused].y, c.local.y);
        }
    }
}

TEST_F(GUIWindowTest, KeysGoOnlyToTheFocusedWindowAndDragsStayWithTheHotControl)
{
    OpenTwoOverlappingWindows();
    EXPECT_EQ(WindowCallsOf(Event(kGUIEventKeyPress, Vector2f(80, 80), 'a')), Calls{});
    WindowCallsOf(Event(kGUIEventPointerDown, Vector2f(20, 20)));
    EXPECT_EQ(WindowCallsOf(Event(kGUIEventKeyPress, Vector2f(150, 150), 'a')), Calls{"W1 4"});
    EXPECT_EQ(WindowCallsOf(Event(kGUIEventKeyRelease, Vector2f(150, 150), 'a')), Calls{"W1 5"});
    // Drags without a hot control follow the pointer; with one they stay with the focused window.
    EXPECT_EQ(WindowCallsOf(Event(kGUIEventPointerDrag, Vector2f(150, 150))), Calls{"W2 3"});
    GetGUISharedState().hotControl = 77;
    EXPECT_EQ(WindowCallsOf(Event(kGUIEventPointerDrag, Vector2f(150, 150))), Calls{"W1 3"});
    EXPECT_EQ(WindowCallsOf(Event(kGUIEventPointerUp, Vector2f(150, 150))), Calls{"W1 1"});
    GetGUISharedState().hotControl = 0;
}

TEST_F(GUIWindowTest, TabWithAFocusedWindowWalksOnlyThatWindowsControls)
{
    OpenTwoOverlappingWindows();
    gWindowFocusable = {1};
    objects[0]->focusControls = {kGUIFocusKeyboard};
    dispatcher->Repaint();
    ASSERT_EQ(objects[0]->ids.size(), 1u);
    const int32_t hostControl = objects[0]->ids[0];
    const int32_t windowControl = gWindowControl[1];
    ASSERT_NE(windowControl, hostControl);
    auto focusAfterTab = [&]() {
        ClearInputEventQueue();
        Queue({Event(kGUIEventKeyPress, Vector2f(), kGUICharacterTab), Event(kGUIEventPointerDrag)});
        dispatcher->ProcessInputEvents();
        return gKeyboardAtCall.back();
    };
    WindowCallsOf(Event(kGUIEventPointerDown, Vector2f(20, 20)));
    ASSERT_EQ(Focused(), 1);
    EXPECT_EQ(focusAfterTab(), windowControl);
    WindowCallsOf(Event(kGUIEventPointerDown, Vector2f(300, 300)));
    ASSERT_EQ(Focused(), -1);
    EXPECT_EQ(focusAfterTab(), hostControl);
}

TEST_F(GUIWindowTest, AWindowNoScriptRegistersIsGoneAfterTheLayoutPassWithItsFocus)
{
    OpenTwoOverlappingWindows();
    WindowCallsOf(Event(kGUIEventPointerDown, Vector2f(20, 20)));
    ASSERT_EQ(Focused(), 1);
    gRegistered = {{2, Rectf(60, 60, 100, 100)}};
    gCalls.clear();
    dispatcher->Repaint();
    EXPECT_EQ(FrontToBack(), (std::vector<int32_t>{2}));
    EXPECT_EQ(Focused(), -1);
    // The layout pass laid out the remaining window only.
    EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "W1 8"), 0);
    gRegistered.clear();
    dispatcher->Repaint();
    EXPECT_TRUE(FrontToBack().empty());
}

TEST_F(GUIWindowTest, WindowsDrawBackToFrontInFrontOfTheScriptAndTakeTheHoverLook)
{
    OpenTwoOverlappingWindows();
    struct Case
    {
        Vector2f pointer;
        bool mouseUsed;
        int32_t objectHover;
        int32_t hover1, hover2;
    };
    const Case cases[] = {
        {Vector2f(80, 80), true, 0, 0, 1},    // over both: window 2 is in front
        {Vector2f(20, 20), true, 0, 1, 0},    // over window 1 only
        {Vector2f(300, 300), false, 1, 0, 0}, // over none: hover stays allowed outside the windows
    };
    for (const Case& c : cases)
    {
        // The draw event carries the newest input event's pointer.
        WindowCallsOf(Event(kGUIEventPointerDrag, c.pointer));
        gCalls.clear();
        gObjectHoverAtDraw.clear();
        dispatcher->Repaint();
        Calls draws;
        for (const std::string& call : gCalls)
            if (call.substr(call.size() - 2) == " 7" || call == "Host 7 1")
                draws.push_back(call);
        EXPECT_EQ(draws, (Calls{"Host 7 1", "W1 7", "W2 7"})) << c.pointer.x;
        EXPECT_EQ(dispatcher->GetMouseUsedByGUI(), c.mouseUsed) << c.pointer.x;
        ASSERT_EQ(gObjectHoverAtDraw.size(), 1u);
        EXPECT_EQ(gObjectHoverAtDraw[0], c.objectHover) << c.pointer.x;
        EXPECT_EQ(gWindowHover[1], c.hover1) << c.pointer.x;
        EXPECT_EQ(gWindowHover[2], c.hover2) << c.pointer.x;
        EXPECT_EQ(GetGUISharedState().hoverAllowed, 1);
    }
}

TEST_F(GUIWindowTest, AThrowingWindowIsLoggedUnlessAbsorbedAndTheNextWindowStillRuns)
{
    OpenTwoOverlappingWindows();
    gThrowing = {1};
    for (bool absorb : {false, true})
    {
        gAbsorb = absorb;
        gLogged = 0;
        gCalls.clear();
        dispatcher->Repaint();
        // Layout calls front to back, draw calls back to front: window 1 throws in each.
        EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "W2 8"), 1);
        EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "W2 7"), 1);
        EXPECT_EQ(gLogged, absorb ? 0 : 2);
        EXPECT_EQ(GetGUIFrameState()->GetClipState().GetDepth(), 0);
    }
}

TEST_F(GUIWindowTest, HandlesLiveForOneEventOnly)
{
    OpenTwoOverlappingWindows();
    WindowCallsOf(Event(kGUIEventPointerDown, Vector2f(80, 80)));
    EXPECT_TRUE(gWindowHandleAlive[2]);
    for (const auto& window : dispatcher->GetWindowState()->GetWindows())
        EXPECT_EQ(window->function + window->skin + window->style, 0u) << window->id;
    dispatcher->Repaint();
    EXPECT_TRUE(gWindowHandleAlive[1] && gWindowHandleAlive[2]);
    for (const auto& window : dispatcher->GetWindowState()->GetWindows())
        EXPECT_EQ(window->function + window->skin + window->style, 0u) << window->id;
}

TEST_F(GUIWindowTest, MoveWindowWinsOnceOverTheNextRegistration)
{
    GUIFrameState& state = *GetGUIFrameState();
    GUIContent title;
    const Rectf old(10, 20, 30, 40);
    const Rectf moved(50, 60, 70, 80);
    // No windows at all: moving does nothing and every rect is empty.
    GUIWindowState::MoveWindow(state, 3, moved);
    EXPECT_EQ(GUIWindowState::GetWindowRect(state, 3), Rectf(0, 0, 0, 0));
    EXPECT_EQ(GUIWindowState::DoWindow(state, 3, old, nullptr, title, nullptr, nullptr, false), old);
    EXPECT_EQ(GUIWindowState::GetWindowRect(state, 4), Rectf(0, 0, 0, 0));
    GUIWindowState::MoveWindow(state, 3, moved);
    EXPECT_EQ(GUIWindowState::GetWindowRect(state, 3), moved);
    EXPECT_EQ(GUIWindowState::DoWindow(state, 3, old, nullptr, title, nullptr, nullptr, false), moved);
    EXPECT_EQ(GUIWindowState::DoWindow(state, 3, old, nullptr, title, nullptr, nullptr, false), old);
    // Moving to the rect it has marks nothing: the next registration's rect is taken.
    GUIWindowState::MoveWindow(state, 3, old);
    EXPECT_EQ(GUIWindowState::DoWindow(state, 3, moved, nullptr, title, nullptr, nullptr, false), moved);
    // One ID registered twice keeps one window with the later rect and the later title.
    title.text.FromUTF8("Later");
    GUIWindowState::DoWindow(state, 3, old, gFunction, title, nullptr, nullptr, true);
    ASSERT_EQ(state.m_WindowState->GetWindows().size(), 1u);
    const GUIWindow& window = *state.m_WindowState->GetWindows()[0];
    EXPECT_EQ(window.rect, old);
    EXPECT_EQ(window.title.text.length, 5);
    EXPECT_EQ(window.forceRect, 1);
    EXPECT_NE(window.function, 0u);
    GUIWindowState::Delete(state.m_WindowState);
    state.m_WindowState = nullptr;
}
}
