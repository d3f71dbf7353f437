// The laid-out GUI calls, windows, sliders, scroll regions and scroll bars driven by scripted event sequences
// through the real GUI dispatcher, native GUI state and default skin, on a test clock. Expected rectangles and
// values are worked out in the comments from the layout, slider and scroll rules.
#include "player/tests/script/RenderComponentScriptFixture.h"

#include "core/GUIStyle.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/script/EngineRecords.h"
#include "scripting/script/GUI.h"
#include "scripting/script/GUIAutoLayout.h"
#include "scripting/script/GUIContent.h"
#include "scripting/script/GUILayoutUtility.h"
#include "scripting/script/GUISkin.h"
#include "scripting/script/GUIUtility.h"
#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/WrappedValues.h"
#include "scripting/tests/RaisedText.h"
#include "tests/support/LogCapture.h"
#include "text_gui/bindings/TextGUIScriptBindings.h"
#include "text_gui/gui/GUIEventDispatcher.h"
#include "text_gui/gui/GUIEventRecord.h"
#include "text_gui/gui/GUIFrameState.h"
#include "text_gui/gui/InputEventQueue.h"

#include "kits/ravlex/InternalCall.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/SystemMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace gui_layout_test {

inline std::function<void()> gScene;

struct Panel : TavixEngine::MonoBehaviour {
    void OnGUI()
    {
        if (gScene)
            gScene();
    }
};

// The script runtime's wall clock, in ticks, as the test sets it.
inline int64_t gNow = 0;
inline int64_t Now()
{
    return gNow;
}

// The screen the root is laid out against.
constexpr int32_t kScreenWidth = 320;
constexpr int32_t kScreenHeight = 200;
inline int32_t ScreenWidth()
{
    return kScreenWidth;
}
inline int32_t ScreenHeight()
{
    return kScreenHeight;
}

} // namespace gui_layout_test

RAVLEX_DECLARE_CLASS(gui_layout_test::Panel)
RAVLEX_DEFINE_CLASS(gui_layout_test::Panel, "Assembly-CSharp.dll", "Game", "GUILayoutPanel")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_METHOD(OnGUI);
}

namespace {
using gui_layout_test::gNow;
using gui_layout_test::gScene;
using namespace TavixEngine;
using ScriptStyle = TavixEngine::GUIStyle;
using ScriptContent = TavixEngine::GUIContent;
constexpr int64_t kMs = ravlex::TimeSpan::kTicksPerMillisecond;

class GUIAutoLayoutTest : public RenderComponentScriptTest
{
protected:
    void SetUp() override
    {
        RenderComponentScriptTest::SetUp();
        RegisterTextGUIScriptBindings();
        ravlex::ScriptRuntimeAddInternalCall("TavixEngine.Screen::get_width()",
                                             reinterpret_cast<const void*>(&gui_layout_test::ScreenWidth),
                                             ravlex::InternalCallTypeTag<int32_t()>());
        ravlex::ScriptRuntimeAddInternalCall("TavixEngine.Screen::get_height()",
                                             reinterpret_cast<const void*>(&gui_layout_test::ScreenHeight),
                                             ravlex::InternalCallTypeTag<int32_t()>());
        CreateInputEventQueue();
        CreateGUIEventDispatcher();
        gScene = nullptr;
        gNow = 640000000000000000;
        ravlex::SetUtcNowTicksSource(&gui_layout_test::Now);
        GetGUISharedState().hotControl = 0;
        GUI::Get().lastStepBarID = 0;
        GUI::Get().troughPressSide = 0;
        GUI::Get().scrollRegionStack = nullptr;
        ::GameObject* gameObject = MakeGameObject("Panel");
        AddScript(gameObject, ravlex::ClassOf<gui_layout_test::Panel>());
    }

    void TearDown() override
    {
        gScene = nullptr;
        ravlex::SetUtcNowTicksSource(nullptr);
        if (Event* master = Event::s_MasterEvent)
            master->Finalize();
        Event::s_MasterEvent = nullptr;
        Event::s_Current = nullptr;
        GUISkin::s_ActiveSkin = nullptr;
        GUI::Get().currentSkin = nullptr;
        GetGUISharedState().hotControl = 0;
        DestroyGUIEventDispatcher();
        ClearInputEventQueue();
        RenderComponentScriptTest::TearDown();
    }

    static void Input(int32_t type, float x, float y, Vector2f delta = Vector2f(0, 0))
    {
        GUIEventRecord event;
        event.type = type;
        event.mousePosition = Vector2f(x, y);
        event.delta = delta;
        event.button = 0;
        GetInputEventQueue()->Add(event);
        GetGUIEventDispatcher()->ProcessInputEvents();
        ClearInputEventQueue();
    }
    static void Draw() { GetGUIEventDispatcher()->Repaint(); }
    static int32_t Type() { return Event::get_current()->get_type(); }
    static bool Drawing() { return Type() == kGUIEventDraw; }

    static ScriptStyle* Style(float fixedWidth, float fixedHeight, bool stretchWidth = false)
    {
        auto* style = ravlex::New<ScriptStyle>();
        ::GUIStyle& native = *static_cast<::GUIStyle*>(style->m_Ptr);
        native.m_FixedWidth = fixedWidth;
        native.m_FixedHeight = fixedHeight;
        native.m_StretchWidth = stretchWidth;
        return style;
    }
    static AutoLayoutOptions* Size(float width, float height)
    {
        auto* options = ravlex::NewArray<AutoLayoutOption*>(2);
        options->Elements()[0] = GUIAutoLayout::FixedWidthOption(width);
        options->Elements()[1] = GUIAutoLayout::FixedHeightOption(height);
        return options;
    }
    static void ExpectRect(const Rect& r, float x, float y, float width, float height)
    {
        EXPECT_EQ(r.m_XMin, x);
        EXPECT_EQ(r.m_YMin, y);
        EXPECT_EQ(r.m_Width, width);
        EXPECT_EQ(r.m_Height, height);
    }
    static int32_t ClipDepth() { return GetGUIFrameState()->GetClipState().GetDepth(); }
};

TEST_F(GUIAutoLayoutTest, TheLayoutPassAnswersTheDummyRectAndAFixedAreaKeepsItsSizeOnReplay)
{
    ScriptStyle* wide = Style(200, 30);
    std::vector<Rect> layoutRects;
    std::vector<Rect> drawRects;
    AutoLayoutGroup* area = nullptr;
    gScene = [&] {
        GUIAutoLayout::BeginFixedArea(Rect{10, 20, 50, 40});
        const Rect a = GUILayoutUtility::GetLayoutRect(ScriptContent::none(), wide, nullptr);
        const Rect b = GUILayoutUtility::GetLayoutRectSized(5, 5, 6, 6, wide, nullptr);
        area = GUILayoutUtility::Current()->topLevel;
        GUIAutoLayout::EndFixedArea();
        (Type() == kGUIEventLayoutPass ? layoutRects : drawRects).insert(
            (Type() == kGUIEventLayoutPass ? layoutRects : drawRects).end(), {a, b});
    };
    Draw();
    ASSERT_EQ(layoutRects.size(), 2u);
    for (const Rect& r : layoutRects)
        ExpectRect(r, 0, 0, 1, 1);
    // The area is 50 x 40 at (10, 20) although its content asks for 200: its size is its minimum and maximum.
    ExpectRect(area->rect, 10, 20, 50, 40);
    ASSERT_EQ(drawRects.size(), 2u);
    // Inside it, relative to its corner: the 200 x 30 entry, then the 5 x 6 one below it.
    ExpectRect(drawRects[0], 0, 0, 200, 30);
    ExpectRect(drawRects[1], 0, 30, 5, 6);
    EXPECT_EQ(ClipDepth(), 0);
}

TEST_F(GUIAutoLayoutTest, AConsumedEventAnswersTheDummyRectAndEndingAFixedAreaThenPopsNothing)
{
    ScriptStyle* style = Style(20, 20);
    std::vector<std::string> seen;
    gScene = [&] {
        GUI::HoldButton(Rect{0, 0, 100, 100}, ScriptContent::none(), style, 2);  // takes the press
        if (Type() != kGUIEventConsumed)
            return;
        const int32_t groups = GUILayoutUtility::Current()->groupStack->Count();
        const int32_t clips = ClipDepth();
        GUIAutoLayout::BeginFixedArea(Rect{5, 5, 30, 30});
        const Rect r = GUILayoutUtility::GetLayoutRect(ScriptContent::none(), style, nullptr);
        GUIAutoLayout::EndFixedArea();
        seen.push_back(std::to_string(r.m_XMin) + "," + std::to_string(r.m_Width) + " groups +" +
                       std::to_string(GUILayoutUtility::Current()->groupStack->Count() - groups) + " clips +" +
                       std::to_string(ClipDepth() - clips));
    };
    LogCapture log;
    Input(kGUIEventPointerDown, 10, 10);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "0.000000,1.000000 groups +1 clips +1");
    EXPECT_EQ(log.Count("more GUIClips"), 0);  // a consumed event's pass is not checked for balance
    // The next pass starts from an empty clip stack.
    gScene = nullptr;
    Draw();
    EXPECT_EQ(ClipDepth(), 0);
}

TEST_F(GUIAutoLayoutTest, ReplayErrorsNameWhatDiffersAndAnOpenRowIsLaidOutAlone)
{
    ScriptStyle* style = Style(20, 10);
    std::string extra;
    gScene = [&] {
        GUILayoutUtility::GetLayoutRect(ScriptContent::none(), style, nullptr);
        if (Drawing())
            extra = RaisedText([&] { GUILayoutUtility::GetLayoutRect(ScriptContent::none(), style, nullptr); });
    };
    Draw();
    EXPECT_EQ(extra, "System.ArgumentException: Getting control 1's position in a group with only 1 controls when "
                     "doing 7");

    AutoLayoutGroup* root = nullptr;
    AutoLayoutGroup* row = nullptr;
    gScene = [&] {
        if (Type() == kGUIEventLayoutPass)
            root = GUILayoutUtility::Current()->topLevel;
        GUILayoutUtility::GetLayoutRectSized(30, 30, 10, 10, style, nullptr);
        GUIAutoLayout::BeginRow(nullptr);
        row = GUILayoutUtility::Current()->topLevel;
        GUILayoutUtility::GetLayoutRectSized(15, 15, 8, 8, style, nullptr);
    };
    Draw();
    ASSERT_NE(root, nullptr);
    // Only the open row is laid out, at the origin; the root and its first entry keep their empty rects.
    ExpectRect(root->rect, 0, 0, 0, 0);
    ExpectRect(root->entries->get_Item(0)->rect, 0, 0, 0, 0);
    // At the origin, as wide and high as it asks (less than the screen).
    ExpectRect(row->rect, 0, 0, 15, 8);

    std::string ended;
    gScene = [&] { ended = RaisedText([] { GUIAutoLayout::EndRow(); }); };
    Draw();
    EXPECT_EQ(ended, "System.InvalidOperationException: Stack empty.");
}

TEST_F(GUIAutoLayoutTest, AWindowNarrowerThanItsContentIsLaidOutAtTheMinimumAndMovedThere)
{
    Rect window{10, 12, 20, 20};
    Rect button{};
    Rect* placed = &button;
    gScene = [&] {
        window = GUIAutoLayout::AutoWindow(5, window, WindowFunction::Bind([placed](int32_t) {
                                               const Rect r = GUILayoutUtility::GetLayoutRectSized(
                                                   80, 80, 20, 20, GUI::GetSkin()->get_button(), nullptr);
                                               if (Event::get_current()->get_type() == kGUIEventDraw)
                                                   *placed = r;
                                           }),
                                           ravlex::StringNew("w"), nullptr);
    };
    Draw();
    Draw();
    GUISkin* skin = GUIUtility::DefaultSkin();
    TavixEngine::RectOffset* padding = skin->get_window()->get_padding();
    TavixEngine::RectOffset* margin = skin->get_button()->get_margin();
    const float left = static_cast<float>(std::max(padding->get_left(), margin->get_left()));
    const float right = static_cast<float>(std::max(padding->get_right(), margin->get_right()));
    const float top = static_cast<float>(std::max(padding->get_top(), margin->get_top()));
    const float bottom = static_cast<float>(std::max(padding->get_bottom(), margin->get_bottom()));
    // The 80 x 20 content and the window's padding (or the button's margin where larger) make the minimum, which
    // wins over the 20 x 20 asked for; the native window was moved to it and answers it.
    ExpectRect(window, 10, 12, 80 + left + right, 20 + top + bottom);
    // The content sits inside the window's own space at the padding.
    ExpectRect(button, left, top, 80, 20);
}

struct SliderStep
{
    int32_t type;   // an input event type, or kGUIEventDraw for a drawing pass
    float x;        // the pointer
    int64_t atMs;   // the clock
    float value;    // the value after the step
    bool hot;       // the slider holds the hot control after the step
};

struct SliderCase
{
    const char* name;
    float troughWidth, thumbWidth, size, start, end, value;
    std::vector<SliderStep> steps;
};

TEST_F(GUIAutoLayoutTest, SlidersDragJumpAndPageOnAFixedClock)
{
    constexpr int32_t D = kGUIEventPointerDown, M = kGUIEventPointerDrag, U = kGUIEventPointerUp, P = kGUIEventDraw;
    const SliderCase cases[] = {
        // 110 wide, thumb 10: (110 - 10) / 100 = 1 unit per pixel; the thumb of 20 spans x 30..40. A press on it
        // starts a drag at offset 25; the pointer at 50 (offset 40) gives 20 + 15; back at 35 gives 20 again.
        {"drag on the thumb", 110, 10, 0, 0, 100, 20,
         {{D, 35, 0, 20, true}, {M, 50, 0, 35, true}, {M, 35, 0, 20, true}, {U, 35, 0, 20, false}}},
        // Off the thumb at offset 55: the centre comes under the pointer, 55 - 5 = 50, and the drag goes on.
        {"jump under the pointer", 110, 10, 0, 0, 100, 20,
         {{D, 65, 0, 50, true}, {M, 70, 0, 55, true}, {M, 500, 0, 100, true}, {U, 70, 0, 100, false}}},
        // Size 10: thumb 20 long at x 10..30. Pressing at offset 90 pages by 9; the drawing pass before 250 ms
        // does not; then one page per 30 ms until the thumb (x 10 + v .. 30 + v) covers 100 at v = 72, which ends
        // the press.
        {"paging", 110, 10, 10, 0, 100, 0,
         {{D, 100, 0, 9, true}, {P, 100, 100, 9, true}, {P, 100, 250, 18, true}, {P, 100, 260, 18, true},
          {P, 100, 280, 27, true}, {P, 100, 310, 36, true}, {P, 100, 340, 45, true}, {P, 100, 370, 54, true},
          {P, 100, 400, 63, true}, {P, 100, 430, 72, true}, {P, 100, 460, 72, false}}},
        // From 100 to 0 at value 90: the thumb is at x 10..30 and a press after it pages toward 0.
        {"reversed range", 110, 10, 10, 100, 0, 90, {{D, 100, 0, 81, true}, {U, 100, 0, 81, false}}},
        // A thumb 4 wide at x 60..64 is picked up 4 to its left (the 12-wide pick rect spans 56..68): no jump.
        {"narrow thumb picked", 104, 4, 0, 0, 100, 50, {{D, 57, 0, 50, true}, {M, 67, 0, 60, true}}},
        // Just outside the pick rect the thumb jumps: 45 - 2 = 43.
        {"narrow thumb missed", 104, 4, 0, 0, 100, 50, {{D, 55, 0, 43, true}}},
        // Equal ends: presses are ignored.
        {"empty range", 110, 10, 0, 5, 5, 5, {{D, 60, 0, 5, false}, {P, 60, 0, 5, false}}},
        // A trough no longer than its thumb maps no movement: the value stays (no division by zero).
        {"no usable length", 10, 10, 0, 0, 100, 20, {{D, 15, 0, 20, true}, {M, 18, 0, 20, true}}},
        // Shorter than its thumb: still no movement rather than a reversed one.
        {"negative usable length", 6, 10, 0, 0, 100, 20, {{D, 14, 0, 20, true}, {M, 40, 0, 20, true}}},
    };
    for (const SliderCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        GetGUISharedState().hotControl = 0;
        ScriptStyle* trough = Style(0, 0);
        ScriptStyle* thumb = Style(c.thumbWidth, 0);
        float value = c.value;
        int32_t id = 0;
        gScene = [&] {
            id = GUIUtility::GetControlID(12345, 2);
            value = GUI::SliderControl(Rect{10, 0, c.troughWidth, 20}, value, c.size, c.start, c.end, trough, thumb,
                                       true, id);
        };
        for (const SliderStep& step : c.steps)
        {
            SCOPED_TRACE(step.atMs);
            gNow = 640000000000000000 + step.atMs * kMs;
            // A drawing pass has the pointer of the last input.
            if (step.type == kGUIEventDraw)
                Draw();
            else
                Input(step.type, step.x, 10);
            EXPECT_EQ(value, step.value);
            EXPECT_EQ(GetGUISharedState().hotControl == id && id != 0, step.hot);
            EXPECT_GE(value, std::min(c.start, c.end));
            EXPECT_LE(value, std::max(c.start, c.end) - c.size);
        }
    }
}

TEST_F(GUIAutoLayoutTest, SlidersWithNaNEndsOrNullStylesLeaveTheValueAndRaiseNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    float value = 3;
    std::string raised;
    gScene = [&] {
        raised = RaisedText([&] {
            value = GUI::SliderControl(Rect{0, 0, 100, 20}, value, 0, nan, nan, Style(0, 0), Style(10, 0), true, 7);
            value = GUI::SliderControl(Rect{0, 0, 100, 20}, value, 0, 0, 10, nullptr, nullptr, true, 8);
        });
    };
    Input(kGUIEventPointerDown, 50, 10);
    Draw();
    EXPECT_EQ(raised, "nothing raised");
}

TEST_F(GUIAutoLayoutTest, RegionsWhoseContentFitsAnswerNoOffsetWithRealBarsAndAClampedOneWithEmptyBars)
{
    GUISkin* skin = GUIUtility::DefaultSkin();
    ScriptStyle* none = ScriptStyle::get_none();
    struct Case
    {
        const char* name;
        Rect content;
        bool emptyBars;
        float x, y;
    };
    const Case cases[] = {
        {"fits, real bars", Rect{0, 0, 50, 50}, false, 0, 0},
        {"fits, empty bars", Rect{0, 0, 50, 50}, true, 0, 0},
        // Clamped to 0 .. content - region: 150 - 100 = 50 and 130 - 100 = 30.
        {"larger, empty bars", Rect{0, 0, 150, 130}, true, 30, 30},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Vector2> answers;
        gScene = [&] {
            const Vector2 offset = GUI::OpenScrollRegion(
                Rect{0, 0, 100, 100}, Vector2{30, 40}, c.content, false, false,
                c.emptyBars ? none : skin->get_horizontalScrollbar(), c.emptyBars ? none : skin->get_verticalScrollbar(),
                none);
            GUI::CloseScrollRegion(false);
            if (Type() != kGUIEventLayoutPass)
                answers.push_back(offset);
        };
        Draw();
        Input(kGUIEventPointerDown, 50, 50);
        Input(kGUIEventPointerUp, 50, 50);
        ASSERT_EQ(answers.size(), 3u);
        for (const Vector2& offset : answers)
        {
            EXPECT_EQ(offset.x, c.x);
            EXPECT_EQ(offset.y, c.y);
        }
    }
}

TEST_F(GUIAutoLayoutTest, ARegionTakesTheSameControlIDsOnTheLayoutPassAsWithBothBarsShown)
{
    GUISkin* skin = GUIUtility::DefaultSkin();
    for (const Rect content : {Rect{0, 0, 300, 300}, Rect{0, 0, 10, 10}})
    {
        std::vector<int32_t> next;  // the ID after the region, per pass
        gScene = [&] {
            GUI::OpenScrollRegion(Rect{0, 0, 100, 100}, Vector2{0, 0}, content, false, false,
                                  skin->get_horizontalScrollbar(), skin->get_verticalScrollbar(),
                                  ScriptStyle::get_none());
            GUI::CloseScrollRegion(false);
            next.push_back(GUIUtility::GetControlID(777, 2));
        };
        Draw();
        ASSERT_EQ(next.size(), 2u);
        EXPECT_EQ(next[0], next[1]);
    }
}

TEST_F(GUIAutoLayoutTest, TheWheelOverARegionMovesItsStoredOffsetWhichTheNextOpenAnswers)
{
    GUISkin* skin = GUIUtility::DefaultSkin();
    Vector2 offset{0, 0};
    std::vector<int32_t> afterClose;
    gScene = [&] {
        offset = GUI::OpenScrollRegion(Rect{0, 0, 100, 100}, offset, Rect{0, 0, 80, 300}, false, false,
                                       skin->get_horizontalScrollbar(), skin->get_verticalScrollbar(),
                                       ScriptStyle::get_none());
        GUI::CloseScrollRegion(true);
        afterClose.push_back(Type());
    };
    Input(kGUIEventWheelScroll, 50, 50, Vector2f(0, 3));
    // Layout pass, then the wheel, which the region used.
    EXPECT_EQ(afterClose, (std::vector<int32_t>{kGUIEventLayoutPass, kGUIEventConsumed}));
    Draw();
    // 3 x 20 = 60, within 0 .. 300 - 100; the content is narrower than the region, so no horizontal offset.
    EXPECT_EQ(offset.x, 0.0f);
    EXPECT_EQ(offset.y, 60.0f);
    // Outside the region the wheel is left alone.
    afterClose.clear();
    Input(kGUIEventWheelScroll, 150, 50, Vector2f(0, 3));
    EXPECT_EQ(afterClose, (std::vector<int32_t>{kGUIEventLayoutPass, kGUIEventWheelScroll}));
    Draw();
    EXPECT_EQ(offset.y, 60.0f);

    std::string unopened;
    int32_t clips = -1;
    gScene = [&] {
        const int32_t before = ClipDepth();
        unopened = RaisedText([] { GUI::CloseScrollRegion(true); });
        clips = ClipDepth() - before;
    };
    Draw();
    EXPECT_EQ(unopened, "System.InvalidOperationException: Stack empty.");
    EXPECT_EQ(clips, 0);
}

TEST_F(GUIAutoLayoutTest, BarsClampToStartToEndLessSizeInEitherDirection)
{
    GUISkin* skin = GUIUtility::DefaultSkin();
    std::vector<float> values;
    gScene = [&] {
        if (!Drawing())
            return;
        values = {GUI::HorizontalBar(Rect{0, 0, 100, 15}, 95, 10, 0, 100, skin->get_horizontalScrollbar()),
                  GUI::HorizontalBar(Rect{0, 0, 100, 15}, -5, 10, 0, 100, skin->get_horizontalScrollbar()),
                  GUI::VerticalBar(Rect{0, 0, 15, 100}, -5, 10, 100, 0, skin->get_verticalScrollbar()),
                  GUI::VerticalBar(Rect{0, 0, 15, 100}, 95, 10, 100, 0, skin->get_verticalScrollbar())};
    };
    LogCapture log;
    Draw();
    EXPECT_EQ(values, (std::vector<float>{90, 0, 0, 90}));
    // The thumb and button styles are the skin's, found by the bars' names.
    EXPECT_EQ(log.Count("Unable to find style"), 0);

    // A bar style whose derived names the skin lacks warns once per lookup and still answers a clamped value.
    ScriptStyle* unnamed = Style(0, 12);
    unnamed->set_name(ravlex::StringNew("nobar"));
    gScene = [&] {
        if (Drawing())
            values = {GUI::HorizontalBar(Rect{0, 0, 100, 12}, 95, 10, 0, 100, unnamed)};
    };
    Draw();
    EXPECT_EQ(values, (std::vector<float>{90}));
    for (const char* name : {"'nobarthumb'", "'nobarleft'", "'nobarright'"})
        EXPECT_EQ(log.Count(name), 1) << name;
}

TEST_F(GUIAutoLayoutTest, AHeldStepButtonStepsAtOnceThenAfter250MsThenAtMostEvery30Ms)
{
    ScriptStyle* trough = Style(0, 0);
    ScriptStyle* thumb = Style(10, 0);
    ScriptStyle* button = Style(10, 0);
    float value = 50;
    gScene = [&] {
        value = GUI::ScrollBarControl(Rect{0, 0, 120, 15}, value, 10, 0, 100, trough, thumb, button, button, true);
    };
    auto at = [](int64_t ms) { gNow = 640000000000000000 + ms * kMs; };
    at(0);
    Input(kGUIEventPointerDown, 5, 5);  // on the decrease button
    EXPECT_EQ(value, 50.0f);
    const struct
    {
        int64_t ms;
        float value;
    } draws[] = {{0, 40}, {100, 40}, {250, 30}, {260, 30}, {279, 30}, {280, 20}, {330, 10}};
    for (const auto& d : draws)
    {
        SCOPED_TRACE(d.ms);
        at(d.ms);
        Draw();
        EXPECT_EQ(value, d.value);
    }
    // The release over the button steps once more when the time allows, and ends the bar's steps.
    at(400);
    Input(kGUIEventPointerUp, 5, 5);
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(GUI::Get().lastStepBarID, 0);
}

TEST_F(GUIAutoLayoutTest, DeepNestingAndRegionsLeftOpenReportAndLeaveTheNextFrameClean)
{
    LogCapture log;
    std::string nested;
    gScene = [&] {
        const bool recording = Type() == kGUIEventLayoutPass;
        const std::string raised = RaisedText([] {
            for (int32_t i = 0; i < 100000; ++i)
                GUIAutoLayout::BeginRow(nullptr);
        });
        if (recording)
            nested = raised;
    };
    Draw();
    EXPECT_EQ(nested, "System.ArgumentException: GUI layout groups nest deeper than " +
                          std::to_string(GUILayoutUtility::kMaxGroupDepth) + " levels");

    GUISkin* skin = GUIUtility::DefaultSkin();
    gScene = [&] {
        for (int32_t i = 0; i < 10000; ++i)
            GUI::OpenScrollRegion(Rect{0, 0, 100, 100}, Vector2{0, 0}, Rect{0, 0, 50, 50}, false, false,
                                  skin->get_horizontalScrollbar(), skin->get_verticalScrollbar(),
                                  ScriptStyle::get_none());
    };
    Draw();
    EXPECT_GT(log.Count("GUIClip pushing beyond a depth"), 0);
    EXPECT_GT(log.Count("more GUIClips than you are popping"), 0);

    // A clean frame: a balanced row and region run without errors and nothing of the earlier frames is left.
    int32_t regions = -1;
    Rect row{};
    gScene = [&] {
        regions = GUI::Get().scrollRegionStack->Count();
        GUIAutoLayout::BeginRow(nullptr);
        const Rect r = GUILayoutUtility::GetLayoutRectSized(10, 10, 10, 10, Style(0, 0), nullptr);
        GUIAutoLayout::EndRow();
        if (Drawing())
            row = r;
    };
    const int32_t errors = log.Count("GUI");
    Draw();
    EXPECT_EQ(regions, 0);
    ExpectRect(row, 0, 0, 10, 10);
    EXPECT_EQ(log.Count("GUI"), errors);
    EXPECT_EQ(ClipDepth(), 0);
}

} // namespace
