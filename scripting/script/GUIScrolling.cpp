// GUIScrolling: the slider, scroll bars with their step buttons, and scroll regions.
#include "scripting/script/GUIScrolling.h"

#include "scripting/script/EngineRecords.h"
#include "scripting/script/GUI.h"
#include "scripting/script/GUIContent.h"
#include "scripting/script/GUIEventKind.h"
#include "scripting/script/GUILayoutEntries.h"
#include "scripting/script/GUISkin.h"
#include "scripting/script/GUISkinBindings.h"
#include "scripting/script/GUIUtility.h"
#include "scripting/script/WrappedValues.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Reflection.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/SystemMath.h"

#include <algorithm>
#include <cmath>

namespace TavixEngine {

namespace {
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_GUI_SKIN_CALLS)

using namespace GUIEventKind;
constexpr int64_t kFirstStepDelay = 250 * ravlex::TimeSpan::kTicksPerMillisecond;
constexpr int64_t kStepRepeat = 30 * ravlex::TimeSpan::kTicksPerMillisecond;
constexpr float kMinPickExtent = 12.0f;
constexpr float kWheelFactor = 20.0f;


bool Contains(const Rect& rect, Vector2 point)
{
    return point.x >= rect.m_XMin && point.x < rect.m_XMin + rect.m_Width && point.y >= rect.m_YMin &&
           point.y < rect.m_YMin + rect.m_Height;
}

Event* CurrentEvent()
{
    return ravlex::NullCheck(Event::get_current());
}

int32_t PlainType()
{
    return CurrentEvent()->get_type();
}

ravlex::Stack<ScrollRegionState*>* RegionStack()
{
    GUI::Statics& statics = GUI::Get();
    if (statics.scrollRegionStack == nullptr)
        statics.scrollRegionStack = ravlex::New<ravlex::Stack<ScrollRegionState*>>();
    return statics.scrollRegionStack;
}

template <class T>
T* StateOf(int32_t controlID)
{
    return static_cast<T*>(
        GUIUtility::StateForControl(ravlex::ClassGetSystemType(ravlex::ClassOf<T>()), controlID));
}

// One slider call: the arguments and the rules that handle the current event.
struct SliderInteraction {
    Rect rect;
    float value;
    float size;
    float start;
    float end;
    GUIStyle* troughStyle;
    GUIStyle* thumbStyle;
    bool horizontal;
    int32_t controlID;

    bool IsEmpty() const { return start == end; }
    float LowestValue() const { return std::min(start, end); }
    float HighestValue() const { return std::max(start, end) - size; }
    float ClampValue(float v) const { return ClampLowFirst(v, LowestValue(), HighestValue()); }
    float ClampedValue() const { return ClampValue(value); }
    float RectStart() const { return horizontal ? rect.m_XMin : rect.m_YMin; }
    float RectLength() const { return horizontal ? rect.m_Width : rect.m_Height; }
    float ThumbExtent() const
    {
        RectOffset* padding = thumbStyle->get_padding();
        if (horizontal)
            return thumbStyle->get_fixedWidth() != 0 ? thumbStyle->get_fixedWidth()
                                                     : static_cast<float>(padding->get_horizontal());
        return thumbStyle->get_fixedHeight() != 0 ? thumbStyle->get_fixedHeight()
                                                  : static_cast<float>(padding->get_vertical());
    }
    // The trough's usable length: its length less its padding and the thumb.
    float UsableLength() const
    {
        RectOffset* padding = troughStyle->get_padding();
        const float pad = static_cast<float>(horizontal ? padding->get_horizontal() : padding->get_vertical());
        return RectLength() - pad - ThumbExtent();
    }
    float PixelsPerUnit() const { return UsableLength() / (end - start); }
    // A trough with no usable length (or a NaN one) maps no pointer movement to a value.
    bool CanMapPointer() const { return UsableLength() > 0; }
    Vector2 Pointer() const { return CurrentEvent()->get_mousePosition(); }
    float PointerOffset() const
    {
        const Vector2 p = Pointer();
        return (horizontal ? p.x : p.y) - RectStart();
    }
    Rect ThumbRect() const
    {
        const float p = PixelsPerUnit();
        const float c = ClampedValue();
        const float extent = ThumbExtent();
        RectOffset* pad = troughStyle->get_padding();
        const bool forward = start < end;
        const float along = forward ? p * (c - start) : p * (c + size - start);
        const float length = forward ? p * size + extent : extent - p * size;
        if (horizontal)
            return Rect{along + rect.m_XMin + static_cast<float>(pad->get_left()),
                        rect.m_YMin + static_cast<float>(pad->get_top()), length,
                        rect.m_Height - static_cast<float>(pad->get_top()) - static_cast<float>(pad->get_bottom())};
        return Rect{rect.m_XMin + static_cast<float>(pad->get_left()),
                    along + rect.m_YMin + static_cast<float>(pad->get_top()),
                    rect.m_Width - static_cast<float>(pad->get_left()) - static_cast<float>(pad->get_right()), length};
    }
    Rect ThumbPickRect() const
    {
        Rect r = ThumbRect();
        if (r.m_Width < kMinPickExtent)
        {
            r.m_XMin -= (kMinPickExtent - r.m_Width) * 0.5f;
            r.m_Width = kMinPickExtent;
        }
        if (r.m_Height < kMinPickExtent)
        {
            r.m_YMin -= (kMinPickExtent - r.m_Height) * 0.5f;
            r.m_Height = kMinPickExtent;
        }
        return r;
    }
    int32_t PressSide() const
    {
        const Vector2 p = Pointer();
        const Rect thumb = ThumbRect();
        return (horizontal ? p.x > thumb.m_XMin : p.y > thumb.m_YMin) ? 1 : -1;
    }
    float PageBoundary() const
    {
        const Rect thumb = ThumbRect();
        return (horizontal ? thumb.m_XMin + thumb.m_Width : thumb.m_YMin + thumb.m_Height) - RectStart();
    }
    float PageStepValue() const
    {
        const float step = (start > end ? -1.0f : 1.0f) * size * 0.9f;
        return PointerOffset() > PageBoundary() ? ClampValue(value + step) : ClampValue(value - step);
    }
    float ValueAtPointer() const
    {
        const Rect thumb = ThumbRect();
        const float thumbLength = horizontal ? thumb.m_Width : thumb.m_Height;
        return start + (PointerOffset() - thumbLength * 0.5f) / PixelsPerUnit() - size * 0.5f;
    }
    SliderDragState* DragState() const { return StateOf<SliderDragState>(controlID); }
    void BeginDrag(float v) const
    {
        SliderDragState* drag = DragState();
        drag->startOffset = PointerOffset();
        drag->startValue = v;
        drag->dragging = true;
    }
    bool SupportsPaging() const { return size != 0 && GUI::get_usePageScrollbars(); }

    float Handle() const
    {
        if (troughStyle == nullptr || thumbStyle == nullptr)
            return value;
        switch (CurrentEvent()->GetTypeForControl(controlID))
        {
        case kPointerDown:
            return OnPress();
        case kPointerUp:
            return OnRelease();
        case kPointerDrag:
            return OnDrag();
        case kDraw:
            return OnDraw();
        default:
            return value;
        }
    }

    float OnPress() const
    {
        if (!Contains(rect, Pointer()) || IsEmpty())
            return value;
        GUI::Get().troughPressSide = 0;
        GUIUtility::set_hotControl(controlID);
        CurrentEvent()->Use();
        if (Contains(ThumbPickRect(), Pointer()))
        {
            BeginDrag(ClampedValue());
            return value;
        }
        // Without a usable length a trough press cannot say where the pointer is in values.
        if (!CanMapPointer())
            return value;
        GUI::set_changed(true);
        if (!SupportsPaging())
        {
            const float v = ValueAtPointer();
            BeginDrag(v);
            return ClampValue(v);
        }
        DragState()->dragging = false;
        GUI::Get().nextStepTime = GUI::NowTicks() + kFirstStepDelay;
        GUI::Get().troughPressSide = PressSide();
        return PageStepValue();
    }

    float OnDrag() const
    {
        SliderDragState* drag = DragState();
        if (GUIUtility::get_hotControl() != controlID || !drag->dragging)
            return value;
        GUI::set_changed(true);
        CurrentEvent()->Use();
        if (!CanMapPointer())
            return value;
        return ClampValue(drag->startValue + (PointerOffset() - drag->startOffset) / PixelsPerUnit());
    }

    float OnRelease() const
    {
        if (GUIUtility::get_hotControl() == controlID)
        {
            CurrentEvent()->Use();
            GUIUtility::set_hotControl(0);
        }
        return value;
    }

    float OnDraw() const
    {
        troughStyle->DrawForControl(rect, GUIContent::none(), controlID, false);
        if (!IsEmpty())
            thumbStyle->DrawForControl(ThumbRect(), GUIContent::none(), controlID, false);
        if (GUIUtility::get_hotControl() != controlID || !Contains(rect, Pointer()) || IsEmpty())
            return value;
        if (Contains(ThumbRect(), Pointer()))
        {
            if (GUI::Get().troughPressSide != 0)
                GUIUtility::set_hotControl(0);
            return value;
        }
        GUI_InternalRepaintEditorWindow();
        if (GUI::NowTicks() < GUI::Get().nextStepTime)
            return value;
        if (PressSide() != GUI::Get().troughPressSide)
            return value;
        GUI::Get().nextStepTime = GUI::NowTicks() + kStepRepeat;
        if (SupportsPaging())
        {
            DragState()->dragging = false;
            GUI::set_changed(true);
            return PageStepValue();
        }
        return ClampedValue();
    }
};

// Three control IDs in the order a bar and its two step buttons take them.
void TakeBarIDs()
{
    GUI::Statics& statics = GUI::Get();
    GUIUtility::GetControlID(statics.barHint, FocusType::kNoFocus);
    GUIUtility::GetControlID(statics.holdButtonHint, FocusType::kNoFocus);
    GUIUtility::GetControlID(statics.holdButtonHint, FocusType::kNoFocus);
}

GUIStyle* DerivedStyle(GUIStyle* bar, const char* suffix)
{
    GUISkin* skin = ravlex::NullCheck(GUI::GetSkin());
    return skin->GetStyleOrError(ravlex::StringConcat(ravlex::NullCheck(bar)->get_name(), ravlex::StringNew(suffix)));
}
} // namespace

float GUI::SliderControl(Rect position, float value, float size, float start, float end, GUIStyle* troughStyle,
                         GUIStyle* thumbStyle, bool horizontal, int32_t controlID)
{
    GUIUtility::RequireGUIPass();
    const SliderInteraction slider{position,   value,      size,       start,    end,
                                   troughStyle, thumbStyle, horizontal, controlID};
    return slider.Handle();
}

Vector2 GUI::OpenScrollRegion(Rect position, Vector2 scrollOffset, Rect contentRect, bool alwaysHorizontal,
                              bool alwaysVertical, GUIStyle* horizontalStyle, GUIStyle* verticalStyle,
                              GUIStyle* background)
{
    GUIUtility::RequireGUIPass();
    const int32_t id = GUIUtility::GetControlID(Get().scrollRegionHint, FocusType::kNoFocus);
    ScrollRegionState* state = StateOf<ScrollRegionState>(id);
    if (state->pendingApply)
    {
        scrollOffset = state->scrollOffset;
        state->pendingApply = false;
    }
    state->outerRect = position;
    state->scrollOffset = scrollOffset;
    state->contentRect = contentRect;
    state->visibleArea = contentRect;
    state->visibleArea.m_Width = position.m_Width;
    state->visibleArea.m_Height = position.m_Height;
    RegionStack()->Push(state);
    Rect clip = position;
    const int32_t type = PlainType();
    if (type == kLayoutPass)
    {
        TakeBarIDs();
        TakeBarIDs();
    }
    else if (type != kConsumed)
    {
        GUIStyle* none = GUIStyle::get_none();
        bool needH = alwaysHorizontal;
        bool needV = alwaysVertical;
        auto makeRoomForHorizontal = [&] {
            ravlex::NullCheck(horizontalStyle);
            const float room = horizontalStyle->get_fixedHeight() +
                               static_cast<float>(horizontalStyle->get_margin()->get_top());
            state->visibleArea.m_Height = position.m_Height - room;
            clip.m_Height -= room;
            needH = true;
        };
        if (needH || contentRect.m_Width > clip.m_Width)
            makeRoomForHorizontal();
        if (needV || contentRect.m_Height > clip.m_Height)
        {
            ravlex::NullCheck(verticalStyle);
            const float room =
                verticalStyle->get_fixedWidth() + static_cast<float>(verticalStyle->get_margin()->get_left());
            state->visibleArea.m_Width = position.m_Width - room;
            clip.m_Width -= room;
            needV = true;
            if (!needH && contentRect.m_Width > clip.m_Width)
                makeRoomForHorizontal();
        }
        Event* event = CurrentEvent();
        if (type == kDraw && ravlex::NullCheck(background) != none)
            background->DrawWithFlags(position, GUIContent::none(), Contains(position, event->get_mousePosition()),
                                      false, needH && needV, false);
        ravlex::NullCheck(horizontalStyle);
        if (needH && horizontalStyle != none)
        {
            const float barHeight = horizontalStyle->get_fixedHeight();
            scrollOffset.x = HorizontalBar(Rect{position.m_XMin, position.m_YMin + position.m_Height - barHeight,
                                                clip.m_Width, barHeight},
                                           scrollOffset.x, clip.m_Width, 0, contentRect.m_Width, horizontalStyle);
        }
        else
        {
            TakeBarIDs();
            scrollOffset.x = horizontalStyle != none
                                 ? 0.0f
                                 : ClampLowFirst(scrollOffset.x, 0, std::max(contentRect.m_Width - position.m_Width, 0.0f));
        }
        ravlex::NullCheck(verticalStyle);
        if (needV && verticalStyle != none)
        {
            scrollOffset.y = VerticalBar(
                Rect{clip.m_XMin + clip.m_Width + static_cast<float>(verticalStyle->get_margin()->get_left()),
                     clip.m_YMin, verticalStyle->get_fixedWidth(), clip.m_Height},
                scrollOffset.y, clip.m_Height, 0, contentRect.m_Height, verticalStyle);
        }
        else
        {
            TakeBarIDs();
            scrollOffset.y = verticalStyle != none
                                 ? 0.0f
                                 : ClampLowFirst(scrollOffset.y, 0, std::max(contentRect.m_Height - position.m_Height, 0.0f));
        }
    }
    const Vector2 scroll{std::round(-scrollOffset.x - contentRect.m_XMin),
                         std::round(-scrollOffset.y - contentRect.m_YMin)};
    GUIClip::Push(clip, scroll, Vector2{0, 0}, false);
    return scrollOffset;
}

void GUI::CloseScrollRegion(bool handleWheel)
{
    ravlex::Stack<ScrollRegionState*>* stack = RegionStack();
    ScrollRegionState* state = stack->Peek();
    GUIUtility::RequireGUIPass();
    GUIClip::Pop();
    stack->Pop();
    if (!handleWheel)
        return;
    Event* event = CurrentEvent();
    if (event->get_type() != kWheelScroll || !Contains(state->outerRect, event->get_mousePosition()))
        return;
    const Vector2 d = event->get_delta();
    state->scrollOffset.x = ClampLowFirst(state->scrollOffset.x + d.x * kWheelFactor, 0,
                                  state->contentRect.m_Width - state->visibleArea.m_Width);
    state->scrollOffset.y = ClampLowFirst(state->scrollOffset.y + d.y * kWheelFactor, 0,
                                  state->contentRect.m_Height - state->visibleArea.m_Height);
    state->pendingApply = true;
    event->Use();
}

float GUI::HorizontalBar(Rect position, float value, float size, float leftValue, float rightValue, GUIStyle* style)
{
    return ScrollBarControl(position, value, size, leftValue, rightValue, style, DerivedStyle(style, "thumb"),
                            DerivedStyle(style, "left"), DerivedStyle(style, "right"), true);
}

float GUI::VerticalBar(Rect position, float value, float size, float topValue, float bottomValue, GUIStyle* style)
{
    return ScrollBarControl(position, value, size, topValue, bottomValue, style, DerivedStyle(style, "thumb"),
                            DerivedStyle(style, "up"), DerivedStyle(style, "down"), false);
}

float GUI::ScrollBarControl(Rect position, float value, float size, float start, float end, GUIStyle* troughStyle,
                            GUIStyle* thumbStyle, GUIStyle* decreaseStyle, GUIStyle* increaseStyle, bool horizontal)
{
    GUIUtility::RequireGUIPass();
    const int32_t id = GUIUtility::GetControlIDInRect(Get().barHint, FocusType::kNoFocus, position);
    ravlex::NullCheck(decreaseStyle);
    ravlex::NullCheck(increaseStyle);
    Rect trough;
    Rect decrease;
    Rect increase;
    if (horizontal)
    {
        const float dec = decreaseStyle->get_fixedWidth();
        const float inc = increaseStyle->get_fixedWidth();
        trough = Rect{position.m_XMin + dec, position.m_YMin, position.m_Width - dec - inc, position.m_Height};
        decrease = Rect{position.m_XMin, position.m_YMin, dec, position.m_Height};
        increase = Rect{position.m_XMin + position.m_Width - inc, position.m_YMin, inc, position.m_Height};
    }
    else
    {
        const float dec = decreaseStyle->get_fixedHeight();
        const float inc = increaseStyle->get_fixedHeight();
        trough = Rect{position.m_XMin, position.m_YMin + dec, position.m_Width, position.m_Height - dec - inc};
        decrease = Rect{position.m_XMin, position.m_YMin, position.m_Width, dec};
        increase = Rect{position.m_XMin, position.m_YMin + position.m_Height - inc, position.m_Width, inc};
    }
    value = SliderControl(trough, value, size, start, end, troughStyle, thumbStyle, horizontal, id);
    const bool wasRelease = PlainType() == kPointerUp;
    const float sign = start < end ? 1.0f : -1.0f;
    if (ScrollStepButton(id, decrease, decreaseStyle))
        value -= Get().stepButtonDistance * sign;
    if (ScrollStepButton(id, increase, increaseStyle))
        value += Get().stepButtonDistance * sign;
    if (wasRelease && PlainType() == kConsumed)
        Get().lastStepBarID = 0;
    return start < end ? ClampLowFirst(value, start, end - size) : ClampLowFirst(value, end, start - size);
}

bool GUI::ScrollStepButton(int32_t barID, Rect position, GUIStyle* style)
{
    if (!HoldButton(position, GUIContent::none(), style, FocusType::kNoFocus))
        return false;
    Statics& statics = Get();
    const bool first = statics.lastStepBarID != barID;
    statics.lastStepBarID = barID;
    const int64_t now = NowTicks();
    bool result = false;
    if (first)
    {
        statics.nextStepTime = now + kFirstStepDelay;
        result = true;
    }
    else if (now >= statics.nextStepTime)
    {
        statics.nextStepTime = now + kStepRepeat;
        result = true;
    }
    if (PlainType() == kDraw)
        GUI_InternalRepaintEditorWindow();
    return result;
}

} // namespace TavixEngine

using namespace TavixEngine;

RAVLEX_DEFINE_CLASS(SliderDragState, "TavixEngine.dll", "TavixEngine", "SliderDragState")
{
    RAVLEX_FIELDS(startOffset, startValue, dragging);
}
RAVLEX_DEFINE_CLASS(ScrollRegionState, "TavixEngine.dll", "TavixEngine", "ScrollRegionState")
{
    RAVLEX_FIELDS(outerRect, visibleArea, contentRect, scrollOffset, pendingApply);
}
