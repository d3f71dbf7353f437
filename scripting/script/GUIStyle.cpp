// GUIStyle, GUIStyleState and RectOffset: the script-side forwards to the native style records, and the caches
// each wrapper keeps of them.
#include "scripting/script/WrappedValues.h"

#include "scripting/script/Debug.h"
#include "scripting/script/GUIContent.h"
#include "scripting/script/GUISkinBindings.h"
#include "scripting/script/GUIStyleBindings.h"
#include "scripting/script/GUIWindowBindings.h"
#include "scripting/script/Rect.h"
#include "scripting/script/Texture.h"
#include "scripting/script/WrappedValueBindings.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <cmath>
#include <string>

namespace TavixEngine {

namespace {
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_GUI_STYLE_CALLS)
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_GUI_SKIN_CALLS)
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_WRAPPED_VALUE_CALLS)

// A wrapper whose record is gone (finalized, or never made) must not reach the native side.
template <class T>
T* Ref(T* wrapper)
{
    if (wrapper == nullptr || wrapper->m_Ptr == nullptr)
        ravlex::Raise<ravlex::NullReferenceException>("GetRef");
    return wrapper;
}

GUIStyle* s_EmptyStyle = nullptr;

#define TAVIX_GUI_STYLE_FLAGGED_DRAW_CALL(X)                                                                        \
    X(GUIStyle_Internal_Draw,                                                                                       \
      "TavixEngine.GUIStyle::Internal_Draw(TavixEngine.GUIContent,TavixEngine.Internal_DrawArguments&)",            \
      void(GUIContent*, Internal_DrawArguments*))
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_GUI_STYLE_FLAGGED_DRAW_CALL)
} // namespace

RectOffset::RectOffset(int32_t left, int32_t right, int32_t top, int32_t bottom) : RectOffset()
{
    set_left(left);
    set_right(right);
    set_top(top);
    set_bottom(bottom);
}

RectOffset::RectOffset(GUIStyle* sourceStyle, void* record) : m_Ptr(record), m_SourceStyle(sourceStyle) {}

int32_t RectOffset::get_left() { return RectOffset_get_left(Ref(this)); }
void RectOffset::set_left(int32_t value) { RectOffset_set_left(Ref(this), value); }
int32_t RectOffset::get_right() { return RectOffset_get_right(Ref(this)); }
void RectOffset::set_right(int32_t value) { RectOffset_set_right(Ref(this), value); }
int32_t RectOffset::get_top() { return RectOffset_get_top(Ref(this)); }
void RectOffset::set_top(int32_t value) { RectOffset_set_top(Ref(this), value); }
int32_t RectOffset::get_bottom() { return RectOffset_get_bottom(Ref(this)); }
void RectOffset::set_bottom(int32_t value) { RectOffset_set_bottom(Ref(this), value); }
int32_t RectOffset::get_horizontal() { return RectOffset_get_horizontal(Ref(this)); }
int32_t RectOffset::get_vertical() { return RectOffset_get_vertical(Ref(this)); }
Rect RectOffset::Add(Rect rect) { return RectOffset_INTERNAL_CALL_Add(Ref(this), &rect); }
Rect RectOffset::Remove(Rect rect) { return RectOffset_INTERNAL_CALL_Remove(Ref(this), &rect); }

ravlex::String* RectOffset::Describe()
{
    const std::string text = "RectOffset (l:" + std::to_string(get_left()) + " r:" + std::to_string(get_right()) +
                             " t:" + std::to_string(get_top()) + " b:" + std::to_string(get_bottom()) + ")";
    return ravlex::StringNew(text.c_str());
}

GUIStyleState::GUIStyleState()
{
    GUIStyleState_Init(this);
}

GUIStyleState::GUIStyleState(GUIStyle* sourceStyle, void* record) : m_Ptr(record), m_SourceStyle(sourceStyle)
{
    RefreshBackground();
}

void GUIStyleState::Finalize()
{
    // A state of a style leaves the record to the style.
    if (m_SourceStyle == nullptr)
        GUIStyleState_Cleanup(this);
}

void GUIStyleState::set_background(Texture2D* value)
{
    GUIStyleState_SetBackgroundInternal(Ref(this), value);
    m_Background = value;
}

void GUIStyleState::RefreshBackground()
{
    m_Background = static_cast<Texture2D*>(GUIStyleState_GetBackgroundInternal(Ref(this)));
}

void GUIStyleState::set_textColor(Color value)
{
    GUIStyleState_INTERNAL_set_textColor(Ref(this), &value);
}

void GUIStyle::Finalize()
{
    // Wrappers of the record's states and offsets that are finalized in the same round, or brought back by a
    // finalizer, read nothing once the record is freed: they lose their pointer first.
    for (GUIStyleState* state : {m_Normal, m_Hover, m_Active, m_Focused, m_OnNormal, m_OnHover, m_OnActive, m_OnFocused})
        if (state != nullptr && state->m_SourceStyle == this)
            state->m_Ptr = nullptr;
    for (RectOffset* offset : {m_Border, m_Padding, m_Margin})
        if (offset != nullptr && offset->m_SourceStyle == this)
            offset->m_Ptr = nullptr;
    GUIStyle_Cleanup(this);
}

GUIStyle* GUIStyle::get_none()
{
    if (s_EmptyStyle == nullptr)
        s_EmptyStyle = ravlex::New<GUIStyle>();
    return s_EmptyStyle;
}

ravlex::String* GUIStyle::get_name() { return GUIStyle_get_name(Ref(this)); }
void GUIStyle::set_name(ravlex::String* value) { GUIStyle_set_name(Ref(this), value); }

void GUIStyle::set_font(Font* value)
{
    GUIStyle_SetFontInternal(Ref(this), value);
    m_FontInternal = value;
}

void GUIStyle::RefreshFont()
{
    m_FontInternal = static_cast<Font*>(GUIStyle_GetFontInternal(Ref(this)));
}

GUIStyleState* GUIStyle::StateAt(int32_t index)
{
    GUIStyleState** caches[] = {&m_Normal,   &m_Hover,   &m_Active,   &m_Focused,
                                &m_OnNormal, &m_OnHover, &m_OnActive, &m_OnFocused};
    GUIStyleState*& cache = *caches[index];
    if (cache == nullptr)
        cache = ravlex::New<GUIStyleState>(this, GUIStyle_GetStyleStatePtr(Ref(this), index));
    return cache;
}

RectOffset* GUIStyle::OffsetAt(RectOffset*& cache, int32_t index)
{
    if (cache == nullptr)
        cache = ravlex::New<RectOffset>(this, GUIStyle_GetRectOffsetPtr(Ref(this), index));
    return cache;
}

RectOffset* GUIStyle::get_border() { return OffsetAt(m_Border, 0); }
RectOffset* GUIStyle::get_margin() { return OffsetAt(m_Margin, 1); }
RectOffset* GUIStyle::get_padding() { return OffsetAt(m_Padding, 2); }

void GUIStyle::set_margin(RectOffset* value)
{
    ravlex::NullCheck(value);
    GUIStyle_AssignRectOffset(Ref(this), 1, Ref(value)->m_Ptr);
}

int32_t GUIStyle::get_imagePosition() { return GUIStyle_get_imagePosition(Ref(this)); }
void GUIStyle::set_alignment(int32_t value) { GUIStyle_set_alignment(Ref(this), value); }
bool GUIStyle::get_wordWrap() { return GUIStyle_get_wordWrap(Ref(this)); }
void GUIStyle::set_wordWrap(bool value) { GUIStyle_set_wordWrap(Ref(this), value); }
void GUIStyle::set_contentOffset(Vector2 value) { GUIStyle_INTERNAL_set_contentOffset(Ref(this), &value); }
float GUIStyle::get_fixedWidth() { return GUIStyle_get_fixedWidth(Ref(this)); }
float GUIStyle::get_fixedHeight() { return GUIStyle_get_fixedHeight(Ref(this)); }
void GUIStyle::set_fixedHeight(float value) { GUIStyle_set_fixedHeight(Ref(this), value); }
bool GUIStyle::get_stretchWidth() { return GUIStyle_get_stretchWidth(Ref(this)); }
void GUIStyle::set_stretchWidth(bool value) { GUIStyle_set_stretchWidth(Ref(this), value); }
bool GUIStyle::get_stretchHeight() { return GUIStyle_get_stretchHeight(Ref(this)); }
void GUIStyle::set_stretchHeight(bool value) { GUIStyle_set_stretchHeight(Ref(this), value); }
void GUIStyle::set_fontStyle(int32_t value) { GUIStyle_set_fontStyle(Ref(this), value); }

float GUIStyle::get_lineHeight()
{
    return std::round(GUIStyle_Internal_GetLineHeight(Ref(this)->m_Ptr));
}

void GUIStyle::DrawForControl(Rect position, GUIContent* content, int32_t controlID, bool on)
{
    if (content == nullptr)
    {
        Debug::Internal_Log(2, ravlex::StringNew("Style draw with a null content: use GUIContent.none"), nullptr);
        return;
    }
    GUIStyle_INTERNAL_CALL_Internal_Draw2(Ref(this)->m_Ptr, &position, content, controlID, on);
}

void GUIStyle::DrawWithFlags(Rect position, GUIContent* content, bool isHover, bool isActive, bool on,
                             bool hasKeyboardFocus)
{
    Internal_DrawArguments arguments{Ref(this)->m_Ptr, position, isHover ? 1 : 0, isActive ? 1 : 0, on ? 1 : 0,
                                     hasKeyboardFocus ? 1 : 0};
    GUIStyle_Internal_Draw(content, &arguments);
}

Vector2 GUIStyle::CalcSize(GUIContent* content)
{
    Vector2 size;
    GUIStyle_Internal_CalcSize(Ref(this)->m_Ptr, content, &size);
    return size;
}

float GUIStyle::CalcHeight(GUIContent* content, float width)
{
    return GUIStyle_Internal_CalcHeight(Ref(this)->m_Ptr, content, width);
}

void GUIStyle::CalcMinMaxWidth(GUIContent* content, float* minWidth, float* maxWidth)
{
    GUIStyle_Internal_CalcMinMaxWidth(Ref(this)->m_Ptr, content, minWidth, maxWidth);
}

Vector2 GUIStyle::GetCursorPixelPosition(Rect position, GUIContent* content, int32_t cursorStringIndex)
{
    Vector2 out;
    GUIStyle_INTERNAL_CALL_Internal_GetCursorPixelPosition(Ref(this)->m_Ptr, &position, content, cursorStringIndex,
                                                           &out);
    return out;
}

void GUIStyle::SetDefaultFont(Font* font)
{
    GUIStyle_SetDefaultFont(font);
}

ravlex::String* GUIStyle::Describe()
{
    const std::string text = "GUIStyle '" + ravlex::StringToUtf8(get_name()) + "'";
    return ravlex::StringNew(text.c_str());
}

} // namespace TavixEngine
