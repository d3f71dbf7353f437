// TavixEngine.Event over its native record and the GUI state, and the GUIClip, GUIUtility and GUI rows over the
// frame state: the empty event, Use, the type filters, equality and hash, released events, PopEvent, the master
// event, a current record freed while current, the copy buffer, and runaway or non-finite script input.
#include "player/tests/script/GUIFrameScriptFixture.h"

#include "core/CopyBuffer.h"
#include "scripting/script/Color.h"
#include "scripting/script/EngineRecords.h"
#include "scripting/script/EventBindings.h"
#include "scripting/script/GUIStateBindings.h"
#include "scripting/script/Rect.h"
#include "scripting/script/Vector2.h"
#include "tests/support/LogCapture.h"
#include "text_gui/bindings/TextGUIScriptBindings.h"
#include "text_gui/gui/GUIEventRecord.h"
#include "text_gui/gui/GUIFrameState.h"
#include "text_gui/gui/InputEventQueue.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {
// The tests call the rows as plain functions, such as GUIClip_Pop and GUIUtility_GetControlID,
// with no script class in between.
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_EVENT_CALLS)
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_GUI_CLIP_CALLS)
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_GUI_UTILITY_CALLS)
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_GUI_STATE_CALLS)

using ScriptEvent = TavixEngine::Event;

// Each event that a test gets from Make or NewEvent is kept in a list, and TearDown releases its
// native record.
class GUIEventScriptApiTest : public GUIFrameScriptTest
{
protected:

    // A test may already have finalized an event itself. The second call here does no harm,
    // because Finalize leaves m_Ptr null and then has nothing to free.
    void TearDown() override
    {
        // The collector would finalize them some time later; the records go now, so none outlives the test.
        for (ScriptEvent* event : made)
            event->Finalize();
        // Finalize can change the GUI frame state when the event's record is the current one, so
        // the events go before the base fixture is torn down.
        GUIFrameScriptTest::TearDown();
    }

    // Gives the native record itself, so a write through the reference shows at once in the script
    // getters. The event must still own its record: after Finalize m_Ptr is null and must not be
    // dereferenced.
    static GUIEventRecord& Record(ScriptEvent* event) { return *static_cast<GUIEventRecord*>(event->m_Ptr); }

    ScriptEvent* Make()
    {
        // New runs the constructor, which gives the event its native record; ObjectNew alone would
        // leave m_Ptr null.
        made.push_back(ravlex::New<ScriptEvent>());
        return made.back();
    }

    // The key code is cut to 16 bits: 65000 is kept whole, while 65536 would turn into 0.
    ScriptEvent* NewEvent(int32_t type, Vector2f position = Vector2f(), int32_t keyCode = 0, int32_t modifiers = 0)
    {
        ScriptEvent* event = Make();
        GUIEventRecord& record = Record(event);
        record.type = type;
        record.mousePosition = position;
        record.keyCode = static_cast<uint16_t>(keyCode);
        record.modifiers = modifiers;
        return event;
    }

    // The pointer (5, 5) inside the root clip, or outside a pushed clip far away.
    static void PointerInside(bool inside)
    {
        // The root clip contains (5, 5). The pushed clip covers 100 to 110 on both axes, so the
        // same point misses it. A call with true also replaces what an earlier call with false set
        // up, which the hot control test relies on.
        GUIFrameState& state = *GetGUIFrameState();
        GUIEventRecord probe;
        probe.type = kGUIEventPointerDown;
        probe.mousePosition = Vector2f(5, 5);
        state.GetClipState().Begin(probe);
        if (!inside)
            state.GetClipState().Push(probe, Rectf(100, 100, 10, 10), {}, {}, false);
    }

    std::vector<ScriptEvent*> made;  // held on the test's own stack frame too, so the collector keeps them
};

TEST_F(GUIEventScriptApiTest, ANewEventIsEmptyAndUseConsumesIt)
{
    ScriptEvent* event = Make();
    ASSERT_NE(event->m_Ptr, nullptr);
    EXPECT_EQ(event->get_rawType(), kGUIEventIgnored);
    EXPECT_EQ(event->get_mousePosition().x, 0.0f);
    EXPECT_EQ(event->get_delta().y, 0.0f);
    EXPECT_EQ(event->get_modifiers(), 0);
    EXPECT_EQ(event->get_character(), 0);
    EXPECT_EQ(event->get_keyCode(), 0);
    EXPECT_EQ(ravlex::StringToUtf8(event->get_commandName()), "");

    // 65000 does not fit a signed 16-bit number and would read back as -536, so this shows that
    // the key code is widened without a sign. The character 0xE9 does the same for a value above
    // 127.
    ScriptEvent* press = NewEvent(kGUIEventKeyPress, Vector2f(), 65000);
    Record(press).character = 0xE9;
    Record(press).SetCommandName("Duplicate");
    EXPECT_EQ(press->get_keyCode(), 65000);
    EXPECT_EQ(press->get_character(), 0xE9);
    EXPECT_EQ(ravlex::StringToUtf8(press->get_commandName()), "Duplicate");
    // Use rewrites the type in the record, so the raw type changes as well as the filtered one.
    press->Use();
    EXPECT_EQ(press->get_rawType(), kGUIEventConsumed);
    EXPECT_EQ(press->get_type(), kGUIEventConsumed);
}

TEST_F(GUIEventScriptApiTest, ADisabledGUIHidesAPressFromTheTypeAndEveryControlButNotTheDrawing)
{
    // The pointer is inside the clip, so the hiding below comes from the disabled state and not
    // from the clip.
    PointerInside(true);
    GetGUIFrameState()->m_Enabled = 0;
    ScriptEvent* press = NewEvent(kGUIEventPointerDown, Vector2f(5, 5));
    ScriptEvent* draw = NewEvent(kGUIEventDraw);
    // With 0 no control is hot; with 5 the first control asked is the hot one. Being hot does not
    // bring the press back while the GUI is disabled.
    for (int32_t hot : {0, 5})
    {
        SCOPED_TRACE(hot);
        GetGUISharedState().hotControl = hot;
        EXPECT_EQ(press->get_type(), kGUIEventIgnored);
        EXPECT_EQ(press->GetTypeForControl(5), kGUIEventIgnored);
        EXPECT_EQ(press->GetTypeForControl(6), kGUIEventIgnored);
        EXPECT_EQ(draw->get_type(), kGUIEventDraw);
        EXPECT_EQ(draw->GetTypeForControl(6), kGUIEventDraw);
    }
    // The raw type skips the filters, so the press is still in the record and only its reading was
    // hidden.
    EXPECT_EQ(press->get_rawType(), kGUIEventPointerDown);
}

TEST_F(GUIEventScriptApiTest, WhileAControlIsHotADragReachesOnlyItAndAKeyAlsoTheKeyboardControl)
{
    // The pointer has to be outside the clip here, since inside it the drag would also reach
    // controls that are not hot.
    PointerInside(false);
    GetGUISharedState().hotControl = 5;
    GetGUIFrameState()->m_KeyboardControl = 6;
    ScriptEvent* drag = NewEvent(kGUIEventPointerDrag, Vector2f(5, 5));
    ScriptEvent* key = NewEvent(kGUIEventKeyPress);
    EXPECT_EQ(drag->GetTypeForControl(5), kGUIEventPointerDrag);
    EXPECT_EQ(drag->GetTypeForControl(6), kGUIEventIgnored);
    // Control 6 gets the key because it has the keyboard, although control 5 is hot; control 7 is
    // neither and gets nothing.
    EXPECT_EQ(key->GetTypeForControl(6), kGUIEventKeyPress);
    EXPECT_EQ(key->GetTypeForControl(7), kGUIEventIgnored);
    // With the pointer inside the clip the drag reaches everyone.
    PointerInside(true);
    // Control 5 is still hot, so the clip alone makes the difference for control 6.
    EXPECT_EQ(drag->GetTypeForControl(6), kGUIEventPointerDrag);
}

TEST_F(GUIEventScriptApiTest, EqualityAndHashGoByKeyOrPosition)
{
    PointerInside(true);
    struct Case
    {
        const char* name;
        ScriptEvent* a;
        ScriptEvent* b;
        bool same;
    };
    // Around 20 a float moves in steps of about 1.9e-6, so 20.000001f is stored one step above 20.
    // A much smaller offset would round to 20 itself and no longer test the tolerance.
    const Case cases[] = {
        {"same key", NewEvent(kGUIEventKeyPress, Vector2f(1, 2), 13), NewEvent(kGUIEventKeyPress, Vector2f(9, 9), 13),
         true},
        {"other key code", NewEvent(kGUIEventKeyPress, {}, 13), NewEvent(kGUIEventKeyPress, {}, 14), false},
        {"other modifiers", NewEvent(kGUIEventKeyPress, {}, 13, 1), NewEvent(kGUIEventKeyPress, {}, 13, 2), false},
        {"key press and release", NewEvent(kGUIEventKeyPress, {}, 13), NewEvent(kGUIEventKeyRelease, {}, 13), false},
        // Squared distance 1e-12 is below the tolerance, 1e-8 is not.
        {"pointer within tolerance", NewEvent(kGUIEventPointerDrag, Vector2f(10, 20)),
         NewEvent(kGUIEventPointerDrag, Vector2f(10, 20.000001f)), true},
        {"pointer apart", NewEvent(kGUIEventPointerDrag, Vector2f(10, 20)),
         NewEvent(kGUIEventPointerDrag, Vector2f(10.0001f, 20)), false},
        {"pointer and key", NewEvent(kGUIEventPointerDrag, {}, 13), NewEvent(kGUIEventKeyPress, {}, 13), false},
        {"draw events are never the same", NewEvent(kGUIEventDraw), NewEvent(kGUIEventDraw), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Asking both ways checks that the answer does not depend on the order, and ObjectEquals
        // must reach the same comparison through the runtime.
        EXPECT_EQ(c.a->SameAs(c.b), c.same);
        EXPECT_EQ(c.b->SameAs(c.a), c.same);
        EXPECT_EQ(ravlex::ObjectEquals(c.a, c.b), c.same);
    }
    ScriptEvent* key = NewEvent(kGUIEventKeyPress, {}, 13);
    EXPECT_TRUE(key->SameAs(key));
    EXPECT_FALSE(key->SameAs(nullptr));
    // An object of another class must be turned down by its class before any of it is read as an
    // event.
    EXPECT_FALSE(key->SameAs(ravlex::StringNew("event")));

    // A key event hashes to its key code times 37, with the modifiers set as bits: 13 * 37 is 481,
    // and 481 | 2 is 483.
    EXPECT_EQ(key->Hash(), 13 * 37);
    EXPECT_EQ(ravlex::ObjectGetHashCode(key), 481);
    EXPECT_EQ(NewEvent(kGUIEventKeyPress, {}, 13, 2)->Hash(), (13 * 37) | 2);
    const Vector2f position(3.5f, -7.25f);
    // The sum is done on unsigned numbers because the product can pass 32 bits: unsigned values
    // wrap, while signed overflow is undefined. The cast to int32_t comes last.
    const uint32_t bits = std::bit_cast<uint32_t>(position.x) ^ (std::bit_cast<uint32_t>(position.y) << 2);
    EXPECT_EQ(NewEvent(kGUIEventPointerDrag, position, 0, 4)->Hash(), static_cast<int32_t>((bits * 37u) | 4u));
    // With neither key nor position to mix in, 37 remains. Draw events therefore share a hash
    // though they never compare equal, which a hash allows.
    EXPECT_EQ(NewEvent(kGUIEventDraw)->Hash(), 37);
}

TEST_F(GUIEventScriptApiTest, TheTextFormNamesTheKindAndItsFields)
{
    PointerInside(true);
    // A character of zero is left out of the text; the next case sets 'a' and gets "character 97".
    EXPECT_EQ(ravlex::StringToUtf8(NewEvent(kGUIEventKeyPress, {}, 13, 2)->Describe()),
              "Event KeyPress modifiers 2 key code 13");
    ScriptEvent* typed = NewEvent(kGUIEventKeyPress, {}, 97);
    Record(typed).character = 'a';
    EXPECT_EQ(ravlex::StringToUtf8(typed->Describe()), "Event KeyPress character 97 modifiers 0 key code 97");
    EXPECT_EQ(ravlex::StringToUtf8(NewEvent(kGUIEventPointerDrag, Vector2f(1.5f, 2))->Describe()),
              "Event PointerDrag at (1.5, 2.0) modifiers 0");
    // A command prints its name but no modifiers, and the layout pass below is just its kind,
    // without the "Event" prefix.
    ScriptEvent* command = NewEvent(kGUIEventCommandRun);
    Record(command).SetCommandName("Copy");
    EXPECT_EQ(ravlex::StringToUtf8(command->Describe()), "Event CommandRun command Copy");
    EXPECT_EQ(ravlex::StringToUtf8(NewEvent(kGUIEventLayoutPass)->Describe()), "LayoutPass");
}

TEST_F(GUIEventScriptApiTest, AReleasedEventRaisesGetRef)
{
    ScriptEvent* event = NewEvent(kGUIEventKeyPress);
    event->Finalize();
    EXPECT_EQ(event->m_Ptr, nullptr);
    event->Finalize();  // nothing left to free
    // ObjectNew allocates without running the constructor, so m_Ptr is null from the start. The
    // object is not in the list of made events and has no record to free.
    ScriptEvent* unconstructed = static_cast<ScriptEvent*>(ravlex::ObjectNew(ravlex::ClassOf<ScriptEvent>()));
    for (ScriptEvent* released : {event, unconstructed})
    {
        EXPECT_EQ(RaisedMessage([&] { released->get_rawType(); }), "GetRef");
        EXPECT_EQ(RaisedMessage([&] { released->get_type(); }), "GetRef");
        EXPECT_EQ(RaisedMessage([&] { released->GetTypeForControl(1); }), "GetRef");
        EXPECT_EQ(RaisedMessage([&] { released->get_mousePosition(); }), "GetRef");
        EXPECT_EQ(RaisedMessage([&] { released->get_delta(); }), "GetRef");
        EXPECT_EQ(RaisedMessage([&] { released->get_modifiers(); }), "GetRef");
        EXPECT_EQ(RaisedMessage([&] { released->get_character(); }), "GetRef");
        EXPECT_EQ(RaisedMessage([&] { released->get_commandName(); }), "GetRef");
        EXPECT_EQ(RaisedMessage([&] { released->get_keyCode(); }), "GetRef");
        EXPECT_EQ(RaisedMessage([&] { released->Use(); }), "GetRef");
        // The test queues nothing, so the event is checked before an empty queue could simply
        // answer false.
        EXPECT_EQ(RaisedMessage([&] { ScriptEvent::PopEvent(released); }), "GetRef");
    }
    EXPECT_EQ(RaisedMessage([] { ScriptEvent::PopEvent(nullptr); }), "GetRef");
}

TEST_F(GUIEventScriptApiTest, PopEventFillsTheEventFromTheFrontOfTheQueue)
{
    GUIEventRecord first;
    first.type = kGUIEventPointerDown;
    first.mousePosition = Vector2f(12, 34);
    first.button = 1;
    first.SetCommandName("First");
    GUIEventRecord second;
    // This record gets no command name, so the empty name read after the second pop proves that
    // "First" was overwritten and not left behind.
    second.type = kGUIEventKeyPress;
    second.character = kGUICharacterTab;
    GetInputEventQueue()->Add(first);
    GetInputEventQueue()->Add(second);

    ScriptEvent* event = Make();
    ASSERT_TRUE(ScriptEvent::PopEvent(event));
    EXPECT_EQ(event->get_rawType(), kGUIEventPointerDown);
    EXPECT_EQ(event->get_mousePosition().x, 12.0f);
    EXPECT_EQ(event->get_mousePosition().y, 34.0f);
    EXPECT_EQ(ravlex::StringToUtf8(event->get_commandName()), "First");
    ASSERT_TRUE(ScriptEvent::PopEvent(event));
    EXPECT_EQ(event->get_rawType(), kGUIEventKeyPress);
    EXPECT_EQ(event->get_character(), kGUICharacterTab);
    EXPECT_EQ(ravlex::StringToUtf8(event->get_commandName()), "");
    // On an empty queue the call answers false and leaves the event as the last successful pop
    // filled it.
    EXPECT_FALSE(ScriptEvent::PopEvent(event));
    EXPECT_EQ(event->get_rawType(), kGUIEventKeyPress);
    EXPECT_EQ(GetInputEventQueue()->Count(), 0);
}

TEST_F(GUIEventScriptApiTest, TheMasterEventReadsWhatTheGUIMakesCurrent)
{
    ScriptEvent::Internal_MakeMasterEventCurrent();
    ScriptEvent* master = ScriptEvent::get_current();
    ASSERT_NE(master, nullptr);
    // The two addresses are equal: the frame state now works directly on the master event's
    // record.
    EXPECT_EQ(&GetGUIFrameState()->GetCurrentEvent(), master->m_Ptr);
    GUIEventRecord press;
    press.type = kGUIEventPointerUp;
    press.mousePosition = Vector2f(40, 2);
    // SetEvent copies the press into the current record and does not switch to another one, so the
    // master event reads the new values without being touched.
    GetGUIFrameState()->SetEvent(press);
    EXPECT_EQ(master->get_rawType(), kGUIEventPointerUp);
    EXPECT_EQ(master->get_mousePosition().x, 40.0f);
    // Making it current again must reuse the same object, or a script holding the earlier event
    // would stop seeing updates.
    ScriptEvent::Internal_MakeMasterEventCurrent();
    EXPECT_EQ(ScriptEvent::get_current(), master);
}

TEST_F(GUIEventScriptApiTest, ACurrentRecordFreedByItsEventIsNoLongerUsed)
{
    GUIFrameState& state = *GetGUIFrameState();
    // Taken before the switch, so that the address of the state's own record can be compared after
    // the event is gone.
    GUIEventRecord* own = &state.GetCurrentEvent();
    ScriptEvent* event = NewEvent(kGUIEventPointerDown);
    Event_Internal_SetNativeEvent(event->m_Ptr);
    EXPECT_EQ(&state.GetCurrentEvent(), event->m_Ptr);
    // The state holds a plain pointer to this record. Finalize has to set it back to the state's
    // own record, or the next read would touch freed memory.
    event->Finalize();
    EXPECT_EQ(&state.GetCurrentEvent(), own);
    // Reading and writing the current event now touches only the state's own record.
    GUIEventRecord draw;
    draw.type = kGUIEventDraw;
    state.GetCurrentEvent() = draw;
    // Both rows run with the state's own record current, and its type must still be the draw event
    // afterwards.
    EXPECT_GT(GUIUtility_GetControlID(3, kGUIFocusPassive), 0);
    GUIClip_Pop();
    EXPECT_EQ(own->Type(), kGUIEventDraw);
}

TEST_F(GUIEventScriptApiTest, TheUtilityAndGUIRowsReadAndWriteTheFrameState)
{
    GUIFrameState& state = *GetGUIFrameState();
    const int32_t first = GUIUtility_GetControlID(1, kGUIFocusKeyboard);
    TavixEngine::Rect rect{0, 0, 4, 4};
    // The call with a rectangle takes its number from the same sequence as the one without, hence
    // exactly one more.
    EXPECT_EQ(GUIUtility_INTERNAL_CALL_Internal_GetNextControlID2(1, kGUIFocusKeyboard, &rect), first + 1);
    GUIUtility_Internal_SetHotControl(42);
    EXPECT_EQ(GUIUtility_Internal_GetHotControl(), 42);
    // The hot control lives in the shared state, whereas the keyboard control below lives in the
    // frame state.
    EXPECT_EQ(GetGUISharedState().hotControl, 42);
    GUIUtility_set_keyboardControl(17);
    EXPECT_EQ(GUIUtility_get_keyboardControl(), 17);
    EXPECT_EQ(state.m_KeyboardControl, 17);
    GUIUtility_set_mouseUsed(true);
    EXPECT_EQ(state.m_MouseUsed, 1);
    EXPECT_TRUE(GUIUtility_get_mouseUsed());
    GUIUtility_set_mouseUsed(false);
    EXPECT_EQ(state.m_MouseUsed, 0);
    GUIObjectState object;
    // BeginOnGUI raises the depth to 1 and EndOnGUI must follow to bring it back down.
    state.BeginOnGUI(object);
    EXPECT_EQ(GUIUtility_Internal_GetGUIDepth(), 1);
    state.EndOnGUI();

    TavixEngine::Color background{0.25f, 0.5f, 0.75f, 1.0f};
    TavixEngine::Color content{1.0f, 0.0f, 0.5f, 0.25f};
    GUI_INTERNAL_set_backgroundColor(&background);
    GUI_INTERNAL_set_contentColor(&content);
    EXPECT_EQ(state.m_BackgroundColor, ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(state.m_ContentColor, ColorRGBAf(1.0f, 0.0f, 0.5f, 0.25f));
    GUI_set_changed(true);
    EXPECT_EQ(state.m_Changed, 1);
    // Written straight into the state, so the getter is tested without its setter.
    state.m_Enabled = 0;
    EXPECT_FALSE(GUI_get_enabled());
    GUI_Internal_SetTooltip(ravlex::StringNew("tip"));
}

TEST_F(GUIEventScriptApiTest, TheCopyBufferHoldsLargeTextAndNoLoneSurrogate)
{
    // 10485760 ASCII letters take one byte each in the buffer and one UTF-16 unit each in the
    // string, so both lengths must equal the same number.
    const std::string large(10 * 1024 * 1024, 'x');
    GUIUtility_set_systemCopyBuffer(ravlex::StringNew(large.c_str()));
    EXPECT_EQ(GetCopyBuffer().size(), large.size());
    EXPECT_EQ(GUIUtility_get_systemCopyBuffer()->Length(), static_cast<int32_t>(large.size()));

    // The high surrogate is followed by 'b' and the low one has no high before it, so each becomes
    // U+FFFD, three bytes in UTF-8. Four units give 1 + 3 + 1 + 3 = 8 bytes.
    const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC01};
    GUIUtility_set_systemCopyBuffer(ravlex::StringNewUtf16(lone, 4));
    // The literal is split before the b because b is a hex digit and would otherwise be read as
    // part of the \xBD escape.
    EXPECT_EQ(GetCopyBuffer(), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
    // A proper pair is one character, U+1F600, and becomes four bytes that convert back to the
    // same two units.
    const char16_t pair[] = {0xD83D, 0xDE00};
    GUIUtility_set_systemCopyBuffer(ravlex::StringNewUtf16(pair, 2));
    EXPECT_EQ(GetCopyBuffer(), "\xF0\x9F\x98\x80");
    EXPECT_TRUE(ravlex::StringEquals(GUIUtility_get_systemCopyBuffer(), ravlex::StringNewUtf16(pair, 2)));
    GUIUtility_set_systemCopyBuffer(nullptr);
    EXPECT_EQ(GetCopyBuffer(), "");
}

TEST_F(GUIEventScriptApiTest, ARunawayScriptAndNonFiniteClipsAreRefusedOrCut)
{
    LogCapture log;
    GUIFrameState& state = *GetGUIFrameState();
    GUIEventRecord draw;
    draw.type = kGUIEventDraw;
    state.SetEvent(draw);
    state.GetClipState().Begin(state.GetCurrentEvent());
    TavixEngine::Vector2 zero{0, 0};
    // Begin has already put the root clip on the stack, so kMaxDepth - 1 pushes fit and each later
    // one is logged: with 4096 that is 4095 accepted and 15905 refused.
    for (int32_t i = 0; i < 20000; ++i)
    {
        TavixEngine::Rect rect{1, 1, 1e30f, std::numeric_limits<float>::quiet_NaN()};
        GUIClip_INTERNAL_CALL_Push(&rect, &zero, &zero, (i & 1) != 0);
    }
    EXPECT_EQ(state.GetClipState().GetDepth(), GUIClipState::kMaxDepth);
    EXPECT_EQ(log.Count("GUIClip pushing beyond a depth of 4096 entries not allowed."),
              20000 - (GUIClipState::kMaxDepth - 1));

    // No result is expected for this point; the call only has to cope with an infinity and a value
    // close to the largest float.
    TavixEngine::Vector2 point{std::numeric_limits<float>::infinity(), 3e38f};
    GUIClip_INTERNAL_CALL_Unclip_Vector2(&point);
    TavixEngine::Matrix4x4 matrix = GUIClip_GetMatrix();
    EXPECT_EQ(matrix.e00, 1.0f);
    matrix.e11 = std::numeric_limits<float>::quiet_NaN();
    GUIClip_INTERNAL_CALL_SetMatrix(&matrix);
    // The NaN is taken out again so that the second refusal is due to the zero in e22 alone, which
    // leaves the matrix without an inverse.
    matrix.e11 = 1.0f;
    matrix.e22 = 0.0f;
    GUIClip_INTERNAL_CALL_SetMatrix(&matrix);
    EXPECT_EQ(log.Count("Ignoring invalid matrix assinged to GUI.matrix"), 2);
    // Refused matrices must leave the old one in place, so both entries still read 1.
    EXPECT_EQ(GUIClip_GetMatrix().e11, 1.0f);
    EXPECT_EQ(GUIClip_GetMatrix().e22, 1.0f);

    // Thousands of clips are still open, yet End reports them once and not per clip.
    state.GetClipState().End(state.GetCurrentEvent());
    EXPECT_EQ(log.Count("You are pushing more GUIClips than you are popping"), 1);
    // The depth of 1 shows that none of the leftover clips carries over into the next Begin.
    state.GetClipState().Begin(state.GetCurrentEvent());
    EXPECT_EQ(state.GetClipState().GetDepth(), 1);
    state.GetClipState().End(state.GetCurrentEvent());
}
} // namespace
