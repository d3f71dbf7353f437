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
