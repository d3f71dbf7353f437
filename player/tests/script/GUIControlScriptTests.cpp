// The script-side GUI controls driven by scripted event sequences through the real GUI dispatcher and native GUI
// state: hold button, box, button grid, the skin of the pass, the GUI pass check, and bad input that must raise
// (logged by the dispatcher) without leaving anything behind.
#include "player/tests/script/GUIDispatcherScriptFixture.h"
#include "player/tests/script/RenderComponentScriptFixture.h"

#include "core/GUIStyle.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/script/EngineRecords.h"
#include "scripting/script/GUI.h"
#include "scripting/script/GUIContent.h"
#include "scripting/script/GUISkin.h"
#include "scripting/script/GUIWindowBindings.h"
#include "scripting/script/GUIUtility.h"
#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/WrappedValues.h"
#include "scripting/tests/RaisedText.h"
#include "tests/support/LogCapture.h"
#include "text_gui/bindings/TextGUIScriptBindings.h"
#include "text_gui/gui/GUIEventDispatcher.h"
#include "text_gui/gui/GUIEventRecord.h"
#include "text_gui/gui/GUIFrameState.h"
#include "text_gui/gui/GUIStyleDrawing.h"
#include "text_gui/gui/InputEventQueue.h"
#include "text_gui/text/UTF16String.h"

#include "kits/ravlex/InternalCall.h"
#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace gui_control_test {

// What the panel's OnGUI does on every event.
inline std::function<void()> gScene;

struct Panel : TavixEngine::MonoBehaviour {
    void OnGUI()
    {
        if (gScene)
            gScene();
    }
};

// Every flagged style draw of the pass: the cell, the flags and the content's text.
struct Drawn
{
    float x, y, width, height;
    bool hover, active, on;
    std::string text;
};
inline std::vector<Drawn> gDrawn;

void RecordingDraw(TavixEngine::GUIContent* content, TavixEngine::Internal_DrawArguments* arguments)
{
    const TavixEngine::Rect& r = arguments->position;
    gDrawn.push_back({r.m_XMin, r.m_YMin, r.m_Width, r.m_Height, arguments->isHover != 0, arguments->isActive != 0,
                      arguments->on != 0, content != nullptr ? ravlex::StringToUtf8(content->text) : "null"});
    // The native draw itself, so the pass runs the real drawing as well.
    if (GUIFrameState* state = GetGUIFrameState())
        GUIStyleDraw(*state, *static_cast<::GUIStyle*>(arguments->target),
                     Rectf(r.m_XMin, r.m_YMin, r.m_Width, r.m_Height), GetNativeGUIContent(content),
                     arguments->isHover != 0, arguments->isActive != 0, arguments->on != 0,
                     arguments->hasKeyboardFocus != 0);
}

} // namespace gui_control_test

RAVLEX_DECLARE_CLASS(gui_control_test::Panel)
RAVLEX_DEFINE_CLASS(gui_control_test::Panel, "Assembly-CSharp.dll", "Game", "GUIControlPanel")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_METHOD(OnGUI);
}

namespace {
using gui_control_test::gDrawn;
using gui_control_test::gScene;
using TavixEngine::GUI;
using TavixEngine::GUIContent;
using ScriptRect = TavixEngine::Rect;
using ScriptStyle = TavixEngine::GUIStyle;

class GUIControlScriptTest : public RenderComponentScriptTest
{
protected:
    void SetUp() override
    {
        RenderComponentScriptTest::SetUp();
        RegisterTextGUIScriptBindings();
        ravlex::ScriptRuntimeAddInternalCall(
            "TavixEngine.GUIStyle::Internal_Draw",
            reinterpret_cast<const void*>(&gui_control_test::RecordingDraw),
            ravlex::InternalCallTypeTag<void(TavixEngine::GUIContent*, TavixEngine::Internal_DrawArguments*)>());
        CreateInputEventQueue();
        CreateGUIEventDispatcher();
        gScene = nullptr;
        gDrawn.clear();
        GetGUISharedState().hotControl = 0;
        ::GameObject* gameObject = MakeGameObject("Panel");
        AddScript(gameObject, ravlex::ClassOf<gui_control_test::Panel>());
        style = ravlex::New<ScriptStyle>();
    }

    void TearDown() override
    {
        gScene = nullptr;
        if (TavixEngine::Event* master = TavixEngine::Event::s_MasterEvent)
            master->Finalize();
        TavixEngine::Event::s_MasterEvent = nullptr;
        TavixEngine::Event::s_Current = nullptr;
        TavixEngine::GUISkin::s_ActiveSkin = nullptr;
        GUI::Get().currentSkin = nullptr;
        GetGUISharedState().hotControl = 0;
        DestroyGUIEventDispatcher();
        ClearInputEventQueue();
        RenderComponentScriptTest::TearDown();
    }

    static void Input(int32_t type, float x, float y) { SendGUIPointerEvent(type, x, y); }

    static void Draw()
    {
        gDrawn.clear();
        GetGUIEventDispatcher()->Repaint();
    }

    static int32_t CurrentType() { return TavixEngine::Event::get_current()->get_type(); }

    static ravlex::ArrayOf<GUIContent*>* Contents(int32_t count)
    {
        auto* contents = ravlex::NewArray<GUIContent*>(count);
        for (int32_t i = 0; i < count; ++i)
            contents->Elements()[i] = ravlex::New<GUIContent>(ravlex::StringNew(std::to_string(i).c_str()));
        return contents;
    }

    static ::GUIStyle& Native(ScriptStyle* s) { return *static_cast<::GUIStyle*>(s->m_Ptr); }

    ScriptStyle* style = nullptr;
};

TEST_F(GUIControlScriptTest, AHoldButtonIsTrueWhileHeldInsideAndOnTheReleaseInsideOnly)
{
    const ScriptRect rect{20, 30, 40, 10};
    std::vector<std::string> results;  // "type:result" of every non-layout call
    gScene = [&] {
        const bool held = GUI::HoldButton(rect, GUIContent::none(), style, 2);
        if (CurrentType() != kGUIEventLayoutPass)
            results.push_back(std::to_string(CurrentType()) + ":" + (held ? "1" : "0"));
    };
    Input(kGUIEventPointerDown, 21, 31);
    EXPECT_NE(GetGUISharedState().hotControl, 0);
    Draw();
    Draw();
    Input(kGUIEventPointerUp, 59, 39);
    EXPECT_EQ(GetGUISharedState().hotControl, 0);
    Draw();
    // The press and the release were consumed: the panel saw them as used events.
    EXPECT_EQ(results, (std::vector<std::string>{"12:0", "7:1", "7:1", "12:1", "7:0"}));

    results.clear();
    Input(kGUIEventPointerDown, 25, 35);
    Input(kGUIEventPointerUp, 60, 35);  // just past the right edge
    EXPECT_EQ(results, (std::vector<std::string>{"12:0", "12:0"}));
    EXPECT_EQ(GetGUISharedState().hotControl, 0);
}

TEST_F(GUIControlScriptTest, ABoxNeverTakesAPressSoTheButtonBehindItGetsIt)
{
    const ScriptRect rect{10, 10, 50, 30};
    int32_t clicks = 0;
    gScene = [&] {
        GUI::BoxContent(rect, GUIContent::none(), style);
        if (GUI::ButtonContent(rect, GUIContent::none(), style))
            ++clicks;
    };
    Input(kGUIEventPointerDown, 30, 20);
    EXPECT_NE(GetGUISharedState().hotControl, 0);
    Input(kGUIEventPointerUp, 31, 21);
    EXPECT_EQ(clicks, 1);
}

TEST_F(GUIControlScriptTest, TheChangedFlagReadsBackWhatTheNativeStateHoldsAndEveryCallStartsCleared)
{
    // The button at (10, 20) 60 x 30; a script control's change comes through set_changed.
    const ScriptRect rect{10, 20, 60, 30};
    bool markNext = false;
    int32_t calls = 0;
    int32_t setAtStart = 0;
    std::vector<std::string> seen;  // "type:changed:native" after the button, of every non-layout call
    gScene = [&] {
        ++calls;
        if (GUI::get_changed())
            ++setAtStart;
        GUI::ButtonContent(rect, GUIContent::none(), style);
        if (markNext && CurrentType() == kGUIEventDraw)
            GUI::set_changed(true);
        if (CurrentType() != kGUIEventLayoutPass)
            seen.push_back(std::to_string(CurrentType()) + ":" + (GUI::get_changed() ? "1" : "0") + ":" +
                           (GetGUIFrameState()->m_Changed != 0 ? "1" : "0"));
    };
    Input(kGUIEventPointerDown, 12, 22);
    Input(kGUIEventPointerUp, 68, 48);  // inside, near the far corner: a click
    markNext = true;
    Draw();
    markNext = false;
    Draw();
    // The press and the release are consumed by the button; only the release clicks.
    EXPECT_EQ(seen, (std::vector<std::string>{"12:0:0", "12:1:1", "7:1:1", "7:0:0"}));
    EXPECT_GT(calls, 4);
    EXPECT_EQ(setAtStart, 0);

    // A release outside the button after a press inside changes nothing.
    seen.clear();
    Input(kGUIEventPointerDown, 12, 22);
    Input(kGUIEventPointerUp, 70, 22);  // just past the right edge
    EXPECT_EQ(seen, (std::vector<std::string>{"12:0:0", "12:0:0"}));
}

TEST_F(GUIControlScriptTest, AWindowFunctionStartsWithTheChangedFlagClearedAsTheNativeSideDoes)
{
    // The panel changes something; its window's function runs later, in a call of its own. What the function
    // reads at its start on the drawing pass: "changed:native".
    std::vector<std::string> seen;
    std::vector<std::string>* record = &seen;
    gScene = [record] {
        GUI::set_changed(true);
        GUI::WindowText(3, ScriptRect{10, 10, 100, 60}, TavixEngine::WindowFunction::Bind([record](int32_t) {
                            if (CurrentType() == kGUIEventDraw)
                                record->push_back(std::string(GUI::get_changed() ? "1" : "0") + ":" +
                                                  (GetGUIFrameState()->m_Changed != 0 ? "1" : "0"));
                        }),
                        ravlex::StringNew("w"));
    };
    Draw();
    EXPECT_EQ(seen, (std::vector<std::string>{"0:0"}));
}

TEST_F(GUIControlScriptTest, AGridLaysItsCellsOutRowByRowWithTheLastRowPartlyFilled)
{
    // 5 contents in 2 columns: 3 rows. Margins 4 to the right, 6 to the left (gap max(4, 6) = 6), 2 above and 3
    // below (row gap 3): width (106 - 6) / 2 = 50, height (66 - 3 * 2) / 3 = 20.
    Native(style).m_Margin = ::RectOffset{6, 4, 2, 3};
    const ScriptRect rect{10, 20, 106, 66};
    gScene = [&] { GUI::RunButtonGrid(rect, 1, Contents(5), 2, style, style, style, style); };
    Draw();
    ASSERT_EQ(gDrawn.size(), 5u);
    struct Cell
    {
        float x, y;
    };
    // Drawn in a clip of the grid's rectangle: local coordinates. The selected cell (1) comes last.
    const Cell expected[] = {{0, 0}, {0, 23}, {56, 23}, {0, 46}, {56, 0}};
    const char* texts[] = {"0", "2", "3", "4", "1"};
    for (size_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(gDrawn[i].x, expected[i].x);
        EXPECT_EQ(gDrawn[i].y, expected[i].y);
        EXPECT_EQ(gDrawn[i].width, 50.0f);
        EXPECT_EQ(gDrawn[i].height, 20.0f);
        EXPECT_EQ(gDrawn[i].text, texts[i]);
        EXPECT_EQ(gDrawn[i].on, i == 4);
    }
}

TEST_F(GUIControlScriptTest, APressInAGapMakesTheGridHotAndTheReleaseSelectsTheNearestCell)
{
    // Two cells of width (100 - 10) / 2 = 45 with a gap of 10: cell 0 spans x 0 to 45, cell 1 55 to 100.
    Native(style).m_Margin = ::RectOffset{10, 10, 0, 0};
    const ScriptRect rect{0, 0, 100, 20};
    int32_t selected = 0;
    std::vector<int32_t> changed;
    gScene = [&] {
        GetGUIFrameState()->m_Changed = 0;
        selected = GUI::RunButtonGrid(rect, selected, Contents(2), 2, style, style, style, style);
        if (CurrentType() == kGUIEventConsumed)
            changed.push_back(GetGUIFrameState()->m_Changed);
    };
    Input(kGUIEventPointerDown, 50, 10);  // in the gap
    EXPECT_NE(GetGUISharedState().hotControl, 0);
    Input(kGUIEventPointerUp, 53, 10);  // nearer to cell 1
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(GetGUISharedState().hotControl, 0);
    // Releasing on the selected cell again still reports a change.
    Input(kGUIEventPointerDown, 80, 10);
    Input(kGUIEventPointerUp, 81, 10);
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(changed, (std::vector<int32_t>{0, 1, 0, 1}));
    // A press outside the grid's rectangle does nothing.
    Input(kGUIEventPointerDown, 120, 10);
    EXPECT_EQ(GetGUISharedState().hotControl, 0);
}

TEST_F(GUIControlScriptTest, AFixedWidthSetsEveryCellAndAnOutOfRangeSelectionDrawsNoneSelected)
{
    Native(style).m_FixedWidth = 30;
    const ScriptRect rect{5, 5, 200, 40};
    int32_t answer = 0;
    for (int32_t selection : {-1, 3, 7})
    {
        SCOPED_TRACE(selection);
        gScene = [&] { answer = GUI::RunButtonGrid(rect, selection, Contents(3), 3, style, style, style, style); };
        Draw();
        ASSERT_EQ(gDrawn.size(), 3u);
        for (const gui_control_test::Drawn& cell : gDrawn)
        {
            EXPECT_EQ(cell.width, 30.0f);
            EXPECT_FALSE(cell.on);
        }
        EXPECT_EQ(gDrawn[1].x, 30.0f);
        EXPECT_EQ(answer, selection);
    }
}

TEST_F(GUIControlScriptTest, AGridWithoutColumnsWarnsAndOneWithoutContentsIsSilent)
{
    LogCapture log;
    std::vector<int32_t> answers;
    gScene = [&] {
        answers.push_back(GUI::RunButtonGrid(ScriptRect{0, 0, 10, 10}, 4, Contents(3), 0, style, style, style, style));
        answers.push_back(GUI::RunButtonGrid(ScriptRect{0, 0, 10, 10}, 5, Contents(0), 0, style, style, style, style));
    };
    Draw();
    EXPECT_EQ(answers, (std::vector<int32_t>{4, 5, 4, 5}));
    EXPECT_EQ(log.Count("at least one column"), 2);  // the layout pass and the drawing pass
    EXPECT_TRUE(gDrawn.empty());
}

TEST_F(GUIControlScriptTest, TheSkinOfThePassIsTheDefaultSkinAfterSettingNull)
{
    std::vector<TavixEngine::GUISkin*> seen;
    gScene = [&] {
        GUI::SetSkin(nullptr);
        seen.push_back(GUI::GetSkin());
    };
    Draw();
    ASSERT_EQ(seen.size(), 2u);
    ASSERT_NE(seen[0], nullptr);
    EXPECT_EQ(seen[0], TavixEngine::GUIUtility::DefaultSkin());
    EXPECT_EQ(seen[1], seen[0]);
    EXPECT_EQ(TavixEngine::GUISkin::s_ActiveSkin, seen[0]);
    EXPECT_EQ(ravlex::StringToUtf8(seen[0]->get_button()->get_name()), "button");
}

TEST_F(GUIControlScriptTest, ControlsThatCheckTheGUIPassRaiseOutsideItLabelsAndButtonsDoNot)
{
    const std::string refused = "System.ArgumentException: You can only call GUI functions from inside OnGUI.";
    const ScriptRect rect{0, 0, 10, 10};
    TavixEngine::Event::Internal_MakeMasterEventCurrent();
    EXPECT_EQ(RaisedText([&] { GUI::BoxContent(rect, GUIContent::none(), style); }), refused);
    EXPECT_EQ(RaisedText([&] { GUI::HoldButton(rect, GUIContent::none(), style, 2); }), refused);
    EXPECT_EQ(RaisedText([&] { GUI::RunButtonGrid(rect, 0, Contents(2), 1, style, style, style, style); }), refused);
    EXPECT_EQ(RaisedText([] { GUI::GetSkin(); }), refused);
    EXPECT_EQ(RaisedText([] { GUI::SetSkin(nullptr); }), refused);
    EXPECT_EQ(RaisedText([&] { GUI::LabelContent(rect, GUIContent::none(), style); }), "nothing raised");
    EXPECT_EQ(RaisedText([&] { GUI::ButtonContent(rect, GUIContent::none(), style); }), "nothing raised");
}

TEST_F(GUIControlScriptTest, NullStylesContentsAndHugeGridsRaiseOrRunWithoutLeavingAnythingBehind)
{
    LogCapture log;
    const ScriptRect rect{0, 0, 100, 100};
    int32_t step = 0;
    gScene = [&] {
        switch (step)
        {
        case 0: GUI::BoxContent(rect, GUIContent::none(), nullptr); break;  // fails on the drawing pass only
        case 1: GUI::RunButtonGrid(rect, 0, nullptr, 2, style, style, style, style); break;
        case 2: GUI::LabelContent(rect, GUIContent::none(), nullptr); break;
        default: GUI::RunButtonGrid(rect, 9999, Contents(10000), 7, style, style, style, style); break;
        }
    };
    const char* nullText = "Object reference not set to an instance of an object";
    Draw();
    EXPECT_EQ(log.Count(nullText), 1);
    step = 1;
    Draw();
    EXPECT_EQ(log.Count(nullText), 3);
    step = 2;
    Draw();
    EXPECT_EQ(log.Count(nullText), 5);
    step = 3;
    Draw();
    EXPECT_EQ(gDrawn.size(), 10000u);
    EXPECT_TRUE(gDrawn.back().on);
    Input(kGUIEventPointerDown, 50, 99);
    Input(kGUIEventPointerUp, 50, 99);
    EXPECT_EQ(log.Count(nullText), 5);
    EXPECT_EQ(GetGUIFrameState()->m_GUIDepth, 0);
    EXPECT_EQ(GetGUIFrameState()->GetClipState().GetDepth(), 0);
}

} // namespace
