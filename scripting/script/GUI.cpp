// GUI: the skin of the pass, the class-wide state and the controls that are script code (box, hold button, button
// grid); label and button are native.
#include "scripting/script/GUI.h"

#include "scripting/script/Debug.h"
#include "scripting/script/EditableTextState.h"
#include "scripting/script/EngineRecords.h"
#include "scripting/script/GUIContent.h"
#include "scripting/script/GUIEventKind.h"
#include "scripting/script/GUISkin.h"
#include "scripting/script/GUISkinBindings.h"
#include "scripting/script/GUIStateBindings.h"
#include "scripting/script/GUIStyleBindings.h"
#include "scripting/script/GUIUtility.h"
#include "scripting/script/Mathf.h"
#include "scripting/script/Object.h"
#include "scripting/script/WrappedValues.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/SystemMath.h"

#include <algorithm>
#include <cmath>

namespace TavixEngine {

namespace {
// Runs immediate-mode controls: one call handles the current event for one control and answers at
// once. The text versions wrap their string in scratch content, choose a style and forward to the
// content versions. Box, hold button and grid then take a control ID and act on the event type. A
// press makes a control hot through GUIUtility, and only the hot control accepts the release that
// follows. Skin, changed flag and ID hints live in one Statics record reached through Get().
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_GUI_CONTROL_CALLS)
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_GUI_STATE_CALLS)
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_GUI_SKIN_CALLS)

using namespace GUIEventKind;
constexpr int32_t kFocusPlatform = FocusType::kPlatformFocus;
constexpr int32_t kFocusNone = FocusType::kNoFocus;
// Compared with a squared distance, which saves a square root. A point 3000 units away gives
// 9,000,000 and is accepted; one 3200 away gives 10,240,000 and is not.
constexpr float kNearestLimit = 10000000.0f;

GUI::Statics s_Statics;  // static data, which the collector scans
// Tells Get() whether the hints and the start time were filled in.
bool s_StaticsReady = false;

// Raises when there is no current event, so callers can use the result unchecked.
Event* CurrentEvent()
{
    return ravlex::NullCheck(Event::get_current());
}

// The left and top edges belong to the rectangle, the right and bottom ones do not. With x 10 and
// width 20, 10 is inside and 30 is outside, so two touching cells never both claim a point. A
// rectangle of zero width or height holds nothing.
bool Contains(const Rect& rect, Vector2 point)
{
    return point.x >= rect.m_XMin && point.x < rect.m_XMin + rect.m_Width && point.y >= rect.m_YMin &&
           point.y < rect.m_YMin + rect.m_Height;
}

// Raises on a null style before its m_Ptr is read for a native call.
void* NativeStyle(GUIStyle* style)
{
    return ravlex::NullCheck(style)->m_Ptr;
}

// Raises while no skin is set. Unlike GetSkin it does not check for a running GUI pass.
GUISkin* CurrentSkinOrRaise()
{
    return ravlex::NullCheck(GUI::Get().currentSkin);
}

// v rounded to the nearest integer, halves away from zero.
float Nearest(float v)
{
    return std::round(v);
}
} // namespace

// Computed in unsigned arithmetic, where wrapping is defined; signed overflow would not be. "AB"
// gives 31 * 65 + 66 = 2081. The name must be non-null and end in a zero unit.
int32_t GUI::KindHint(const char16_t* name)
{
    uint32_t h = 0;
    for (const char16_t* unit = name; *unit != 0; ++unit)
        h = 31u * h + static_cast<uint32_t>(*unit);
    return static_cast<int32_t>(h);
}

// Fills the record on the first call and returns the same one afterwards. Go through this rather
// than s_Statics, or the hints may still be 0.
GUI::Statics& GUI::Get()
{
    if (!s_StaticsReady)
    {
        s_StaticsReady = true;
        s_Statics.boxHint = KindHint(u"GUI box");
        s_Statics.holdButtonHint = KindHint(u"GUI hold button");
        s_Statics.spareHint = KindHint(u"GUI spare control");
        s_Statics.gridHint = KindHint(u"GUI button grid");
        s_Statics.barHint = KindHint(u"GUI scroll bar");
        s_Statics.groupHint = KindHint(u"GUI group");
        s_Statics.scrollRegionHint = KindHint(u"GUI scroll region");
        // Starts at the present time, so the first comparison with the clock has a real moment to
        // work with.
        s_Statics.nextStepTime = NowTicks();
    }
    return s_Statics;
}

int64_t GUI::NowTicks()
{
    return ravlex::DateTime::UtcNow().Ticks();
}

GUISkin* GUI::GetSkin()
{
    GUIUtility::RequireGUIPass();
    return Get().currentSkin;
}

void GUI::SetSkin(GUISkin* skin)
{
    GUIUtility::RequireGUIPass();
    // A skin that is not alive is replaced by the default one, so passing null selects the default
    // skin.
    if (!Alive(skin))
        skin = GUIUtility::DefaultSkin();
    // Raises if the default skin is missing too, before the current skin is touched.
    ravlex::NullCheck(skin);
    Get().currentSkin = skin;
    skin->MakeSkinCurrent();
}

void GUI::SetBackgroundColor(Color color) { GUI_INTERNAL_set_backgroundColor(&color); }
void GUI::SetContentColor(Color color) { GUI_INTERNAL_set_contentColor(&color); }
// Writes both the managed copy and the native flag, because get_changed reads only the copy.
void GUI::set_changed(bool value)
{
    Get().changed = value;
    GUI_set_changed(value);
}

bool GUI::get_changed() { return Get().changed; }
bool GUI::get_enabled() { return GUI_get_enabled(); }
void GUI::SetTooltip(ravlex::String* tooltip) { GUI_Internal_SetTooltip(tooltip); }
Matrix4x4 GUI::get_matrix() { return GUIClip::GetMatrix(); }
void GUI::set_matrix(Matrix4x4 matrix) { GUIClip::SetMatrix(matrix); }
bool GUI::get_usePageScrollbars() { return GUI_get_usePageScrollbars(); }

void GUI::LabelText(Rect position, ravlex::String* text)
{
    LabelContent(position, GUIContent::ScratchFromText(text), CurrentSkinOrRaise()->get_label());
}

void GUI::LabelTextStyled(Rect position, ravlex::String* text, GUIStyle* style)
{
    LabelContent(position, GUIContent::ScratchFromText(text), style);
}

// A null style raises here; the content is handed to the native call unchecked.
void GUI::LabelContent(Rect position, GUIContent* content, GUIStyle* style)
{
    GUI_INTERNAL_CALL_DoLabel(&position, content, NativeStyle(style));
}

void GUI::BoxText(Rect position, ravlex::String* text)
{
    BoxContent(position, GUIContent::ScratchFromText(text), CurrentSkinOrRaise()->get_box());
}

void GUI::BoxTextStyled(Rect position, ravlex::String* text, GUIStyle* style)
{
    BoxContent(position, GUIContent::ScratchFromText(text), style);
}

void GUI::BoxContent(Rect position, GUIContent* content, GUIStyle* style)
{
    GUIUtility::RequireGUIPass();
    // Taken on every event, not just when drawing, so that the number of IDs requested does not
    // depend on the event type.
    const int32_t id = GUIUtility::GetControlID(Get().boxHint, kFocusNone);
    // A box only draws: it never takes the pointer nor consumes an event.
    if (CurrentEvent()->get_type() == kDraw)
        ravlex::NullCheck(style)->DrawForControl(position, content, id, false);
}

bool GUI::ButtonText(Rect position, ravlex::String* text)
{
    return ButtonContent(position, GUIContent::ScratchFromText(text), CurrentSkinOrRaise()->get_button());
}

bool GUI::ButtonContent(Rect position, GUIContent* content, GUIStyle* style)
{
    // The native button sets the native changed flag itself when it answers true.
    const bool clicked = GUI_INTERNAL_CALL_DoButton(&position, content, NativeStyle(style));
    // Only the managed copy is left to update, so set_changed is not needed here.
    if (clicked)
        Get().changed = true;
    return clicked;
}

// Answers true on draw events while it is held with the pointer inside, and once more on a release
// inside. A press itself answers false. Dragging out while holding gives false, and coming back
// gives true again, because the control stays hot until the release.
bool GUI::HoldButton(Rect position, GUIContent* content, GUIStyle* style, int32_t focusType)
{
    GUIUtility::RequireGUIPass();
    const int32_t id = GUIUtility::GetControlIDInRect(Get().holdButtonHint, focusType, position);
    Event* event = CurrentEvent();
    switch (event->GetTypeForControl(id))
    {
    case kPointerDown:
        if (Contains(position, event->get_mousePosition()))
        {
            GUIUtility::set_hotControl(id);
            event->Use();
        }
        return false;
    case kPointerUp:
        // A release that belongs to another control is left unconsumed for that control.
        if (GUIUtility::get_hotControl() != id)
            return false;
        // Cleared even when the release falls outside, otherwise the button would stay held.
        GUIUtility::set_hotControl(0);
        event->Use();
        return Contains(position, event->get_mousePosition());
    case kDraw:
        ravlex::NullCheck(style)->DrawForControl(position, content, id, false);
        return GUIUtility::get_hotControl() == id && Contains(position, event->get_mousePosition());
    default:
        return false;
    }
}

// The null style makes ChoiceGrid use the skin's button style.
int32_t GUI::ChoiceGridTexts(Rect position, int32_t selected, ravlex::ArrayOf<ravlex::String*>* texts, int32_t columns)
{
    return ChoiceGrid(position, selected, GUIContent::ArrayFromTexts(texts), columns, nullptr);
}

int32_t GUI::ChoiceGrid(Rect position, int32_t selected, ravlex::ArrayOf<GUIContent*>* contents, int32_t columns,
                        GUIStyle* style)
{
    if (style == nullptr)
        style = CurrentSkinOrRaise()->get_button();
    // One style fills all four roles, so the first, middle and last cells look alike.
    return RunButtonGrid(position, selected, contents, columns, style, style, style, style);
}

// Returns the selection after this event. It differs from selected only on a release that ends a
// press in this grid; every other path hands selected back, so the caller has to keep the result.
int32_t GUI::RunButtonGrid(Rect position, int32_t selected, ravlex::ArrayOf<GUIContent*>* contents, int32_t columns,
                           GUIStyle* style, GUIStyle* first, GUIStyle* middle, GUIStyle* last)
{
    GUIUtility::RequireGUIPass();
    const int32_t count = ravlex::NullCheck(contents)->Length();
    if (count == 0)
        return selected;
    // Stops here because the row count and the cell width below divide by columns.
    if (columns < 1)
    {
        Debug::Internal_Log(1, ravlex::StringNew("A button grid needs at least one column"), nullptr);
        return selected;
    }
    const int32_t id = GUIUtility::GetControlIDInRect(Get().gridHint, kFocusPlatform, position);
    // Rounds up: 7 cells in 3 columns give 2 full rows plus 1 for the remainder, so 3.
    const int32_t rows = count / columns + (count % columns != 0 ? 1 : 0);
    ravlex::NullCheck(style);
    const int32_t horizontalSpacing = GridSpacingTotal(columns, first, middle, last);
    // One gap between two rows, as wide as the larger of the top and bottom margins; a single row
    // has none.
    const int32_t verticalSpacing =
        std::max(style->get_margin()->get_top(), style->get_margin()->get_bottom()) * (rows - 1);
    // The gaps come off first and the rest is shared evenly: width 300 with 6 of spacing in 3
    // columns gives 98 each.
    float cellWidth = (position.m_Width - static_cast<float>(horizontalSpacing)) / static_cast<float>(columns);
    float cellHeight = (position.m_Height - static_cast<float>(verticalSpacing)) / static_cast<float>(rows);
    // A fixed size of the style replaces the shared one, so the cells may then fall short of the
    // rectangle or reach past it.
    if (style->get_fixedWidth() != 0.0f)
        cellWidth = style->get_fixedWidth();
    if (style->get_fixedHeight() != 0.0f)
        cellHeight = style->get_fixedHeight();

    Event* event = CurrentEvent();
    // Read before the switch, so the cases compare against the control that was hot when the event
    // came in.
    const int32_t hot = GUIUtility::get_hotControl();
    switch (event->GetTypeForControl(id))
    {
    case kPointerDown:
        if (Contains(position, event->get_mousePosition()))
        {
            ravlex::ArrayOf<Rect>* cells =
                GridCellRects(position, count, columns, cellWidth, cellHeight, style, first, middle, last, false);
            // Searches for the nearest cell, so a press in the gap between two cells still counts.
            if (GridCellAt(cells, event->get_mousePosition(), true) != -1)
            {
                GUIUtility::set_hotControl(id);
                event->Use();
            }
        }
        return selected;
    case kPointerDrag:
        // Consumed while the grid is held; the selection does not follow the pointer until the
        // release.
        if (hot == id)
            event->Use();
        return selected;
    case kPointerUp:
    {
        if (hot != id)
            return selected;
        GUIUtility::set_hotControl(0);
        event->Use();
        ravlex::ArrayOf<Rect>* cells =
            GridCellRects(position, count, columns, cellWidth, cellHeight, style, first, middle, last, false);
        // The pointer may have left the grid by now; the nearest cell is chosen then. GridCellAt
        // gives -1 if even that one is beyond its limit.
        const int32_t chosen = GridCellAt(cells, event->get_mousePosition(), true);
        // Raised for each release the grid accepts, also when the chosen cell was already
        // selected.
        set_changed(true);
        return chosen;
    }
    case kDraw:
    {
        const Vector2 zero{0, 0};
        // Moves drawing into the grid's own space, which is why the cells are laid out again from
        // 0,0 and the pointer is read after this call. The Pop below must be reached before
        // returning.
        GUIClip::Push(position, zero, zero, false);
        const Rect local{0, 0, position.m_Width, position.m_Height};
        ravlex::ArrayOf<Rect>* cells =
            GridCellRects(local, count, columns, cellWidth, cellHeight, style, first, middle, last, false);
        const Vector2 pointer = event->get_mousePosition();
        // Without a press the pointer must be right over a cell; during one the nearest cell
        // lights up, matching what a release would choose.
        const int32_t hover = GridCellAt(cells, pointer, hot == id);
        // Combined with the old value, so a control that already claimed the pointer is not
        // overruled.
        GUIUtility::set_mouseUsed(GUIUtility::get_mouseUsed() || Contains(local, pointer));
        const bool enabled = get_enabled();
        GUIStyle* selectedStyle = nullptr;
        for (int32_t i = 0; i < count; ++i)
        {
            GUIStyle* cellStyle = count == 1 ? style : i == count - 1 ? last : i == 0 ? first : middle;
            if (i == selected)
            {
                // Put off until the loop is done, so the selected cell is drawn over its
                // neighbours.
                selectedStyle = cellStyle;
                continue;
            }
            // No hover look while another control is hot. A disabled grid shows it only if it is
            // hot itself.
            const bool isHover = i == hover && (enabled || hot == id) && (hot == id || hot == 0);
            ravlex::NullCheck(cellStyle)->DrawWithFlags(cells->Elements()[i], contents->Elements()[i], isHover,
                                                        hot == id && enabled, false, false);
        }
        // A selected value outside the range, such as -1, means no cell is highlighted;
        // selectedStyle is still null in that case.
        if (selected >= 0 && selected < count)
        {
            const bool isHover = selected == hover && (enabled || hot == id) && (hot == id || hot == 0);
            ravlex::NullCheck(selectedStyle)->DrawWithFlags(cells->Elements()[selected], contents->Elements()[selected],
                                                            isHover, hot == id, true, false);
        }
        if (hover >= 0)
        {
            GUIContent* hovered = contents->Elements()[hover];
            // A hovered cell without content sets a null tooltip.
            SetTooltip(hovered != nullptr ? hovered->tooltip : nullptr);
        }
        GUIClip::Pop();
        return selected;
    }
    default:
        return selected;
    }
}

// Neighbouring margins overlap, so the larger one counts, not the sum. For 4 columns with a first
// right margin of 2, middle margins of 4 and a last left margin of 6, that is 4 + 4 * 1 + 6 = 14
// for three gaps.
int32_t GUI::GridSpacingTotal(int32_t columns, GUIStyle* first, GUIStyle* middle, GUIStyle* last)
{
    if (columns < 2)
        return 0;
    // Two columns have no middle cell, so its margins are left out.
    if (columns == 2)
        return std::max(first->get_margin()->get_right(), last->get_margin()->get_left());
    RectOffset* inner = middle->get_margin();
    return std::max(first->get_margin()->get_right(), inner->get_left()) +
           std::max(inner->get_left(), inner->get_right()) * (columns - 3) +
           std::max(inner->get_right(), last->get_margin()->get_left());
}

// Lays the cells out row by row from the top left into a new array in index order. x and y stay
// unrounded between cells, so rounding errors do not add up along a row.
ravlex::ArrayOf<Rect>* GUI::GridCellRects(Rect position, int32_t count, int32_t columns, float cellWidth,
                                          float cellHeight, GUIStyle* style, GUIStyle* first, GUIStyle* middle,
                                          GUIStyle* last, bool withMargins)
{
    ravlex::ArrayOf<Rect>* cells = ravlex::NewArray<Rect>(count);
    const float left = position.m_XMin;
    float x = left;
    float y = position.m_YMin;
    int32_t column = 0;
    const int32_t rowGap = std::max(style->get_margin()->get_top(), style->get_margin()->get_bottom());
    for (int32_t i = 0; i < count; ++i)
    {
        // Chosen by position in the whole list, not in the row: only cell 0 gets the first style
        // and only the final cell the last.
        GUIStyle* cellStyle = count < 2 ? style : i == 0 ? first : i == count - 1 ? last : middle;
        Rect cell{x, y, cellWidth, cellHeight};
        if (withMargins)
            cell = cellStyle->get_margin()->Add(cell);
        // Rounds both edges instead of the width, so cells that touch keep a common edge. From x
        // 10.4 with width 20.3 the edges become 10 and 31, giving width 21.
        const float right = Nearest(cell.m_XMin + cell.m_Width);
        cell.m_XMin = Nearest(cell.m_XMin);
        cell.m_Width = right - cell.m_XMin;
        cells->Elements()[i] = cell;
        GUIStyle* next = i == count - 2 ? last : middle;
        const int32_t gap = std::max(cellStyle->get_margin()->get_right(), next->get_margin()->get_left());
        // The column counter wraps after the last column; x returns to the left edge and y moves
        // down one row.
        if (++column < columns)
            x += cellWidth + static_cast<float>(gap);
        else
        {
            column = 0;
            x = left;
            y += cellHeight + static_cast<float>(rowGap);
        }
    }
    return cells;
}

// Cells that hold the point win, the lowest index first; distance is only measured when none does.
int32_t GUI::GridCellAt(ravlex::ArrayOf<Rect>* cells, Vector2 point, bool nearest)
{
    const int32_t count = cells->Length();
    for (int32_t i = 0; i < count; ++i)
        if (Contains(cells->Elements()[i], point))
            return i;
    if (!nearest)
        return -1;
    float best = kNearestLimit;
    int32_t index = -1;
    for (int32_t i = 0; i < count; ++i)
    {
        const Rect& cell = cells->Elements()[i];
        // Clamping gives the closest point of the cell. For a cell from 0 to 10 and a point at 14,
        // cx is 10 and the distance along x is 4.
        const float cx = std::max(cell.m_XMin, std::min(point.x, cell.m_XMin + cell.m_Width));
        const float cy = std::max(cell.m_YMin, std::min(point.y, cell.m_YMin + cell.m_Height));
        const float d = (point.x - cx) * (point.x - cx) + (point.y - cy) * (point.y - cy);
        // Strictly less, so of two equally near cells the earlier one stays.
        if (d < best)
        {
            best = d;
            index = i;
        }
    }
    return index;
}

} // namespace TavixEngine

using namespace TavixEngine;

// The lists leave out RunButtonGrid, the grid helpers and accessors such as get_changed, which C++
// code calls directly.
RAVLEX_DEFINE_CLASS(GUI, "TavixEngine.dll", "TavixEngine", "GUI")
{
    RAVLEX_METHODS(GetSkin, SetSkin, LabelText, LabelTextStyled, LabelContent, BoxText, BoxTextStyled, BoxContent,
                   ButtonText, ButtonContent, HoldButton, ChoiceGridTexts, ChoiceGrid);
    RAVLEX_METHODS(TextFieldText, TextFieldLimited, EditTextField, HandleTextFieldTouch, MaskedFieldText);
    RAVLEX_METHODS(OpenGroup, CloseGroup, WindowText, WindowContent, CallWindowDelegate);
    RAVLEX_METHODS(SliderControl, OpenScrollRegion, CloseScrollRegion, HorizontalBar, VerticalBar, ScrollBarControl,
                   ScrollStepButton);
}
