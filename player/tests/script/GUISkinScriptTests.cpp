// The script-side GUI styles, skins and utility over the real native records and GUI state: cached state and
// offset wrappers, margin assignment, the skin's style table and its lookups, the error style, the default font,
// the GUI pass check, the exit signal, the state registry, scaling about a pivot and the end of a pass.
#include "player/tests/script/GUIFrameScriptFixture.h"

#include "core/GUIStyle.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/script/EngineRecords.h"
#include "scripting/script/Font.h"
#include "scripting/script/GUIContent.h"
#include "scripting/script/GUILayoutUtility.h"
#include "scripting/script/GUISkin.h"
#include "scripting/script/GUIUtility.h"
#include "scripting/script/WrappedValues.h"
#include "scripting/tests/RaisedText.h"
#include "tests/support/LogCapture.h"
#include "text_gui/bindings/TextGUIScriptBindings.h"
#include "text_gui/fonts/Font.h"
#include "text_gui/gui/GUIEventRecord.h"
#include "text_gui/gui/GUIFrameState.h"
#include "text_gui/gui/GUIStyleDrawing.h"
#include "text_gui/gui/InputEventQueue.h"

#include "kits/ravlex/Corlib.h"
#include "kits/ravlex/Reflection.h"
#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <string>

namespace gui_skin_test {

// Derives from the exit signal: not the signal itself.
struct DerivedSignal : TavixEngine::GUIExitSignal {};
// Two unrelated empty types. The registry test needs classes that differ in identity alone, so
// that a changed answer can come from nothing but the type asked for.
struct FirstState : ravlex::Object {};
struct SecondState : ravlex::Object {};

} // namespace gui_skin_test

RAVLEX_DECLARE_CLASS(gui_skin_test::DerivedSignal)
RAVLEX_DEFINE_CLASS(gui_skin_test::DerivedSignal, "Assembly-CSharp.dll", "Game", "GUISkinTestDerivedSignal")
{
    // The parent registered here matches the C++ base. It makes the class a real subclass for the
    // runtime too, so the exit-signal test can tell an exact class match from an is-a match.
    b.Parent<TavixEngine::GUIExitSignal>();
}
RAVLEX_DECLARE_CLASS(gui_skin_test::FirstState)
RAVLEX_DEFINE_CLASS(gui_skin_test::FirstState, "Assembly-CSharp.dll", "Game", "GUISkinTestFirstState") {}
RAVLEX_DECLARE_CLASS(gui_skin_test::SecondState)
RAVLEX_DEFINE_CLASS(gui_skin_test::SecondState, "Assembly-CSharp.dll", "Game", "GUISkinTestSecondState") {}

namespace {
using TavixEngine::GUISkin;
using TavixEngine::GUIUtility;
using ScriptStyle = TavixEngine::GUIStyle;
using ScriptRect = TavixEngine::Rect;

// The active skin and the default GUI font are static state that outlives a single test. The
// fixture clears the skin at both ends and the font on the way out, so a skin made current in one
// test is not seen by the next.
class GUISkinScriptTest : public GUIFrameScriptTest
{
protected:
    void SetUp() override
    {
        GUIFrameScriptTest::SetUp();
        GUISkin::s_ActiveSkin = nullptr;
    }

    void TearDown() override
    {
        // Both references go before the base teardown runs, so neither still names an object of
        // this test by then.
        GUISkin::s_ActiveSkin = nullptr;
        SetDefaultGUIFont(nullptr);
        GUIFrameScriptTest::TearDown();
    }

    GUISkin* MakeSkin(const char* name)
    {
        // A skin is a script component. It is added here without a game object, and the name goes
        // on the native component; the missing-style test looks for that name in the log.
        MonoBehaviour* component = AddScript(nullptr, ravlex::ClassOf<GUISkin>());
        component->SetName(name);
        return static_cast<GUISkin*>(component->GetInstance());
    }

    // The script object holds its record as an untyped pointer. The reference lives as long as
    // that record, so it must not be used after the style's Finalize.
    static ::GUIStyle& Native(ScriptStyle* style) { return *static_cast<::GUIStyle*>(style->m_Ptr); }

    static ScriptStyle* NamedStyle(const char* name)
    {
        ScriptStyle* style = ravlex::New<ScriptStyle>();
        style->set_name(ravlex::StringNew(name));
        return style;
    }
};

TEST_F(GUISkinScriptTest, StateAndOffsetWrappersAreMadeOnceAndAssignedMarginsAreCopies)
{
    ScriptStyle* style = ravlex::New<ScriptStyle>();
    TavixEngine::RectOffset* padding = style->get_padding();
    // Pointer equality is the point: a script that keeps the padding object and one that asks for
    // it again edit the same offset.
    EXPECT_EQ(style->get_padding(), padding);
    EXPECT_EQ(style->get_normal(), style->get_normal());
    EXPECT_NE(style->get_normal(), style->get_hover());
    // The wrapper's pointer is the address of entry 7 inside the style's own state array, so a
    // state wrapper is a view and holds no copy.
    EXPECT_EQ(style->get_onFocused()->m_Ptr, &Native(style).m_States[7]);
    padding->set_left(7);
    // The setter wrote straight into the style's record; nothing has to be stored back.
    EXPECT_EQ(Native(style).m_Padding.m_Left, 7);

    // The margin wrapper is fetched before the assignment. That way the test can show that
    // set_margin fills the existing offset and does not swap in the assigned object.
    TavixEngine::RectOffset* margin = style->get_margin();
    TavixEngine::RectOffset* assigned = ravlex::New<TavixEngine::RectOffset>(1, 2, 3, 4);
    style->set_margin(assigned);
    EXPECT_EQ(style->get_margin(), margin);
    // The four sides are joined as text, so one comparison checks the values and their order: left
    // 1, right 2, top 3, bottom 4. Swapped sides would give another string.
    EXPECT_EQ((std::to_string(margin->get_left()) + std::to_string(margin->get_right()) +
               std::to_string(margin->get_top()) + std::to_string(margin->get_bottom())),
              "1234");
    // Finalizing the assigned offset frees its own record only.
    assigned->Finalize();
    EXPECT_EQ(assigned->m_Ptr, nullptr);
    // The margin still reads 4 after the assigned record is freed, which it could not do reliably
    // if the style had kept that record's address.
    EXPECT_EQ(margin->get_bottom(), 4);
    // Horizontal is left plus right: 1 + 2 = 3.
    EXPECT_EQ(margin->get_horizontal(), 3);
    // A null argument raises the runtime's ordinary null-reference text. A wrapper that has lost
    // its record raises the shorter "GetRef" text, so the two causes stay distinguishable.
    EXPECT_EQ(RaisedText([&] { style->set_margin(nullptr); }),
              "System.NullReferenceException: Object reference not set to an instance of an object");
    style->Finalize();
}

TEST_F(GUISkinScriptTest, AddThenRemoveGivesTheRectangleBack)
{
    struct Case
    {
        int32_t left, right, top, bottom;
        ScriptRect rect;
    };
    // The first case grows (10, 20, 30, 40) to (9, 17, 33, 47). The second has a negative left
    // side, which moves the edge inward: x becomes -7.5 + 5 = -2.5 and the width 12 + 4 = 16. The
    // values are exact in binary floating point, so the checks can use plain equality.
    const Case cases[] = {
        {1, 2, 3, 4, {10, 20, 30, 40}},
        {-5, 9, 0, 13, {-7.5f, 3.25f, 12, 2}},
        {0, 0, 0, 0, {1, 2, 3, 4}},
    };
    for (const Case& c : cases)
    {
        TavixEngine::RectOffset* offset = ravlex::New<TavixEngine::RectOffset>(c.left, c.right, c.top, c.bottom);
        const ScriptRect grown = offset->Add(c.rect);
        EXPECT_EQ(grown.m_XMin, c.rect.m_XMin - static_cast<float>(c.left));
        EXPECT_EQ(grown.m_YMin, c.rect.m_YMin - static_cast<float>(c.top));
        EXPECT_EQ(grown.m_Width, c.rect.m_Width + static_cast<float>(c.left + c.right));
        EXPECT_EQ(grown.m_Height, c.rect.m_Height + static_cast<float>(c.top + c.bottom));
        // Remove has to be the exact inverse of Add: in the first case x goes 9 + 1 = 10 and the
        // width 33 - 3 = 30.
        const ScriptRect back = offset->Remove(grown);
        EXPECT_EQ(back.m_XMin, c.rect.m_XMin);
        EXPECT_EQ(back.m_YMin, c.rect.m_YMin);
        EXPECT_EQ(back.m_Width, c.rect.m_Width);
        EXPECT_EQ(back.m_Height, c.rect.m_Height);
        offset->Finalize();
    }
}

TEST_F(GUISkinScriptTest, AStyleFinalizedWhileItsWrappersAreHeldLeavesThemWithoutARecord)
{
    ScriptStyle* style = ravlex::New<ScriptStyle>();
    // Both wrappers are fetched while the style still has its record, since the test is about
    // wrappers that outlive it.
    TavixEngine::RectOffset* border = style->get_border();
    TavixEngine::GUIStyleState* active = style->get_active();
    style->Finalize();
    // The record is gone: every use raises instead of reading freed memory.
    EXPECT_EQ(RaisedText([&] { border->get_left(); }), "System.NullReferenceException: GetRef");
    EXPECT_EQ(RaisedText([&] { active->set_textColor(TavixEngine::Color{1, 1, 1, 1}); }),
              "System.NullReferenceException: GetRef");
    // The style itself answers a lost record the same way as its wrappers do.
    EXPECT_EQ(RaisedText([&] { style->get_fixedWidth(); }), "System.NullReferenceException: GetRef");
    // Their own finalizers leave the style's record alone.
    border->Finalize();
    active->Finalize();
    // A stand-alone state owns a record of its own: no background, black text.
    TavixEngine::GUIStyleState* own = ravlex::New<TavixEngine::GUIStyleState>();
    // An assertion and not an expectation, because the next line dereferences the pointer.
    ASSERT_NE(own->m_Ptr, nullptr);
    // This reference ends with own->Finalize() below; from there on only the pointer itself is
    // checked.
    const ::GUIStyleState& record = *static_cast<::GUIStyleState*>(own->m_Ptr);
    EXPECT_EQ(record.m_Background, 0);
    EXPECT_EQ(record.m_TextColor.a, 1.0f);
    EXPECT_EQ(record.m_TextColor.r, 0.0f);
    own->Finalize();
    EXPECT_EQ(own->m_Ptr, nullptr);
}

TEST_F(GUISkinScriptTest, TheTableEntersTheSlotsInItsOrderAndCustomStylesReplaceSlotsOfTheirName)
{
    GUISkin* skin = MakeSkin("Table Skin");
    // One style in the text-field slot (5) and the window slot (7): the text field is entered after the window.
    ScriptStyle* shared = ravlex::New<ScriptStyle>();
    skin->SetSlot(5, shared);
    skin->SetSlot(7, shared);
    // Entering a slot writes the slot's name into its style, so a style in two slots keeps the
    // name written last. Window goes first and text field second, although 5 is below 7: the table
    // follows its own order and not the slot numbers.
    EXPECT_EQ(ravlex::StringToUtf8(shared->get_name()), "textfield");
    // The test never filled slot 2, yet it holds a style that carries its slot name.
    EXPECT_EQ(ravlex::StringToUtf8(skin->GetSlot(2)->get_name()), "button");
    // The table keeps its entry under the slot name even though the style's own name has since
    // become "textfield". The upper case shows that lookups ignore case.
    EXPECT_EQ(skin->FindStyleByName(ravlex::StringNew("WINDOW")), shared);

    // The odd capitals check that a custom style takes over the "button" entry without matching
    // its case.
    ScriptStyle* custom = NamedStyle("BuTTon");
    ScriptStyle* extra = NamedStyle("Banner");
    auto* customs = ravlex::NewArray<ScriptStyle*>(3);
    customs->Elements()[0] = custom;
    customs->Elements()[2] = extra;  // the null element between is skipped
    skin->set_customStyles(customs);
    // The custom style now answers for the slot name, in place of the slot's own style.
    EXPECT_EQ(skin->FindStyleByName(ravlex::StringNew("button")), custom);
    EXPECT_EQ(skin->FindStyleByName(ravlex::StringNew("banner")), extra);
    // Twenty slot names (the shared style under two of them, the custom button under "button") and one new name.
    EXPECT_EQ(skin->EnumerateStyles()->Length(), GUISkin::kSlotCount + 1);
    // The plain lookup answers null for an unknown name. Falling back to the error style is the
    // job of GetStyleOrError, tested next.
    EXPECT_EQ(skin->FindStyleByName(ravlex::StringNew("nothing")), nullptr);
}

TEST_F(GUISkinScriptTest, AMissingStyleWarnsAndAnswersTheRedStretchingErrorStyle)
{
    GUISkin* skin = MakeSkin("Lookup Skin");
    // The capture starts after the skin is made, so the counts cover the lookup and not the setup.
    LogCapture log;
    ScriptStyle* error = skin->GetStyleOrError(ravlex::StringNew("Missing Style"));
    // Equality with a second ErrorStyle() call also shows that the error style is one shared
    // object.
    EXPECT_EQ(error, GUISkin::ErrorStyle());
    EXPECT_EQ(log.Count("Missing Style"), 1);
    // The warning names the skin as well as the style, so a user can tell which skin lacks it.
    EXPECT_EQ(log.Count("Lookup Skin"), 1);
    EXPECT_TRUE(Native(error).m_StretchHeight);
    const ColorRGBAf& text = Native(error).m_States[0].m_TextColor;
    EXPECT_EQ(text.r, 1.0f);
    EXPECT_EQ(text.g, 0.0f);
    EXPECT_EQ(text.b, 0.0f);
    EXPECT_EQ(text.a, 1.0f);

    // Without a current skin a name turns into the error style after an error.
    LogCapture noSkin;
    // SetUp left no active skin, so there is no table to search. The message still names the style
    // that was asked for.
    EXPECT_EQ(GUISkin::StyleFromName(ravlex::StringNew("label")), GUISkin::ErrorStyle());
    EXPECT_EQ(noSkin.Count("label"), 1);
    skin->MakeSkinCurrent();
    // Once the skin is current the same static call resolves through its table, again without
    // regard to case, and answers the slot's own style.
    EXPECT_EQ(GUISkin::StyleFromName(ravlex::StringNew("Label")), skin->get_label());
}

TEST_F(GUISkinScriptTest, TheActiveSkinsFontBecomesTheDefaultFont)
{
    auto* font = Create<::Font>(ClassIDs::Font);
    auto* scriptFont = static_cast<TavixEngine::Font*>(GetOrCreateScriptingObject(font));
    auto* other = Create<::Font>(ClassIDs::Font);
    ::GUIStyle plain;
    GUISkin* idle = MakeSkin("Idle Skin");
    idle->set_font(static_cast<TavixEngine::Font*>(GetOrCreateScriptingObject(other)));
    // The plain style names no font, so GetStyleFont falls back to the default font. That makes it
    // the probe for the default throughout this test.
    EXPECT_NE(GetStyleFont(plain), other);  // not the active skin: the default font stays

    GUISkin* skin = MakeSkin("Font Skin");
    skin->MakeSkinCurrent();
    // Here the skin is current first and gets its font afterwards, so set_font itself has to
    // update the default.
    skin->set_font(scriptFont);
    EXPECT_EQ(skin->get_font(), scriptFont);
    EXPECT_EQ(GetStyleFont(plain), font);
    // The other order: this skin got its font while idle, so making it current has to update the
    // default.
    idle->MakeSkinCurrent();
    EXPECT_EQ(GetStyleFont(plain), other);
}

TEST_F(GUISkinScriptTest, TheGUIPassCheckRaisesOnlyAtDepthZero)
{
    // Depth is 0 here because no GUI pass has been entered.
    EXPECT_EQ(RaisedText([] { GUIUtility::RequireGUIPass(); }),
              "System.ArgumentException: You can only call GUI functions from inside OnGUI.");
    // Depth 2 stands for a nested pass; the check must accept more than a depth of exactly 1.
    GetGUIFrameState()->m_GUIDepth = 2;
    EXPECT_EQ(RaisedText([] { GUIUtility::RequireGUIPass(); }), "nothing raised");
    // No pass runs that would bring the depth down, so the test puts it back itself.
    GetGUIFrameState()->m_GUIDepth = 0;
}

TEST_F(GUISkinScriptTest, OnlyTheExitSignalItselfOrAsInnerExceptionEndsAPassQuietly)
{
    auto* signal = ravlex::New<TavixEngine::GUIExitSignal>();
    struct Case
    {
        const char* name;
        ravlex::Exception* exception;
        bool absorbed;
    };
    // The derived class fails both on its own and as an inner exception, so the match is on the
    // exact class and not on inheritance. Null is a valid argument and counts as not absorbed.
    const Case cases[] = {
        {"the signal", signal, true},
        {"wrapping the signal", ravlex::NewException<ravlex::InvalidOperationException>("outer", signal), true},
        {"a derived class", ravlex::New<gui_skin_test::DerivedSignal>(), false},
        {"wrapping a derived class",
         ravlex::NewException<ravlex::InvalidOperationException>("outer", ravlex::New<gui_skin_test::DerivedSignal>()),
         false},
        {"another exception", ravlex::NewException<ravlex::ArgumentException>("plain"), false},
        {"null", nullptr, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The answer tells the caller whether the exception was consumed; false leaves it to be
        // handled as an ordinary error.
        EXPECT_EQ(GUIUtility::EndGUIFromException(c.exception), c.absorbed);
    }
}

TEST_F(GUISkinScriptTest, TheStateRegistryKeepsAnObjectPerIDUntilAnotherTypeIsAsked)
{
    // The registry is keyed with System.Type objects, as a script would pass them, and not with
    // class pointers.
    ravlex::Object* first = ravlex::ClassGetSystemType(ravlex::ClassOf<gui_skin_test::FirstState>());
    ravlex::Object* second = ravlex::ClassGetSystemType(ravlex::ClassOf<gui_skin_test::SecondState>());
    ravlex::Object* a = GUIUtility::StateForControl(first, 41);
    EXPECT_EQ(a->GetClass(), ravlex::ClassOf<gui_skin_test::FirstState>());
    EXPECT_EQ(GUIUtility::StateForControl(first, 41), a);
    // The same type under another ID gets an object of its own.
    EXPECT_NE(GUIUtility::StateForControl(first, 42), a);
    // An ID holds one object. Asking for ID 41 with the second type replaces the first object, and
    // its state is lost.
    ravlex::Object* b = GUIUtility::StateForControl(second, 41);
    EXPECT_EQ(b->GetClass(), ravlex::ClassOf<gui_skin_test::SecondState>());
    ravlex::Object* again = GUIUtility::StateForControl(first, 41);
    // Going back to the first type makes a new object; the earlier one is not remembered.
    EXPECT_NE(again, a);
    EXPECT_EQ(GUIUtility::StateForControl(first, 41), again);
}

TEST_F(GUISkinScriptTest, ScalingAboutAPivotKeepsThePivotAndGoesThroughTheClip)
{
    GUIFrameState& state = *GetGUIFrameState();
    GUIEventRecord event;
    event.type = kGUIEventDraw;
    state.SetEvent(event);
    // The clip stack is opened for the stored event before any GUIClip call, because the pivot is
    // converted through the clip. SetEvent must come first, since Begin takes the state's current
    // event.
    state.GetClipState().Begin(state.GetCurrentEvent());
    // Map a point of unclipped GUI space through the matrix.
    auto apply = [](const TavixEngine::Matrix4x4& m, float x, float y) {
        // The fourth component is 1, so the matrix's translation applies. The cast below cuts off
        // fractions, which is why the points are chosen to land on whole numbers.
        const TavixEngine::Vector4 p = TavixEngine::Matrix4x4::MultiplyVector4(m, TavixEngine::Vector4{x, y, 0, 1});
        return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
    };
    GUIUtility::ScaleAroundPivot(TavixEngine::Vector2{2, 2}, TavixEngine::Vector2{100, 50});
    TavixEngine::Matrix4x4 m = TavixEngine::GUIClip::GetMatrix();
    EXPECT_EQ(apply(m, 100, 50), "100,50");
    // Distances from the pivot double: x = 100 + 2 * (110 - 100) = 120. For the next check y = 50
    // + 2 * (47 - 50) = 44.
    EXPECT_EQ(apply(m, 110, 50), "120,50");
    EXPECT_EQ(apply(m, 100, 47), "100,44");

    // Inside a clip at (30, 20) the pivot (10, 5) is (40, 25) unclipped; scale (3, 1) about it.
    TavixEngine::GUIClip::SetMatrix(TavixEngine::Matrix4x4::GetIdentity());
    TavixEngine::GUIClip::Push(ScriptRect{30, 20, 200, 100}, TavixEngine::Vector2{0, 0}, TavixEngine::Vector2{0, 0},
                               false);
    GUIUtility::ScaleAroundPivot(TavixEngine::Vector2{3, 1}, TavixEngine::Vector2{10, 5});
    m = TavixEngine::GUIClip::GetMatrix();
    // Taken as unclipped, the pivot (10, 5) would have sent x = 40 to 10 + 3 * 30 = 100. That it
    // stays put shows the clip's offset was added first.
    EXPECT_EQ(apply(m, 40, 25), "40,25");
    // x = 40 + 3 * (42 - 40) = 46, while the factor 1 leaves y at 29.
    EXPECT_EQ(apply(m, 42, 29), "46,29");
    TavixEngine::GUIClip::Pop();
}

TEST_F(GUISkinScriptTest, EndingADrawingPassSelectsTheOwnersLayoutAndClearsTheScratchContents)
{
    GUIFrameState& state = *GetGUIFrameState();
    GUIEventRecord event;
    event.type = kGUIEventDraw;
    state.SetEvent(event);
    TavixEngine::Event::Internal_MakeMasterEventCurrent();
    GUIUtility::s_OwnerInstanceID = 9001;
    TavixEngine::AutoLayoutState* owner = TavixEngine::GUILayoutUtility::SelectLayoutState(9001, false);
    // The window's state is selected last on purpose: it is the current one when EndGUI runs, so
    // finding the owner's state afterwards proves that EndGUI switched back.
    TavixEngine::AutoLayoutState* window = TavixEngine::GUILayoutUtility::SelectLayoutState(9001, true);
    // The same ID has separate states for the window and the non-window case. Were they one, the
    // checks below would prove nothing.
    ASSERT_NE(owner, window);
    TavixEngine::GUIContent::ScratchFromText(ravlex::StringNew("left over"));
    TavixEngine::GUIContent::scratchTextImage()->text = ravlex::StringNew("also");

    GUIUtility::EndGUI(1);
    TavixEngine::AutoLayoutState* current = TavixEngine::GUILayoutUtility::Current();
    // The three parts are compared and not the state's address, so the check holds whether Current
    // is the stored state or shares its parts.
    EXPECT_EQ(current->topLevel, owner->topLevel);
    EXPECT_EQ(current->groupStack, owner->groupStack);
    EXPECT_EQ(current->freeAreas, owner->freeAreas);
    // The scratch contents are shared between GUI calls; text left in them would carry over into a
    // later pass.
    EXPECT_EQ(TavixEngine::GUIContent::scratchText()->text, nullptr);
    EXPECT_EQ(TavixEngine::GUIContent::scratchTextImage()->text, nullptr);
    // A drawing pass lays nothing out and starts no fresh tree: the stored root is the one selected before.
    EXPECT_EQ(TavixEngine::GUILayoutUtility::StoredState(9001, false)->topLevel, owner->topLevel);
}

} // namespace
