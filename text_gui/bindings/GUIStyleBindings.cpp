// GUIStyleBindings: the engine's implementations of the GUIStyle, RectOffset and native control calls over the
// native style records the script wrappers own. A wrapper without a record reads zero and writes nothing.
#include "text_gui/bindings/TextGUIScriptBindings.h"

#include "text_gui/bindings/GUIBindingRects.h"

#include "core/GUIStyle.h"
#include "object/ClassIDs.h"
#include "scripting/ScriptingObjectConversions.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/script/Color.h"
#include "scripting/script/GUIStyleBindings.h"
#include "scripting/script/Rect.h"
#include "scripting/script/Vector2.h"
#include "scripting/script/WrappedValues.h"
#include "text_gui/fonts/Font.h"
#include "text_gui/gui/GUIFrameState.h"
#include "text_gui/gui/GUIStyleDrawing.h"
#include "text_gui/text/UTF16String.h"
#include "textures/Texture2D.h"

#include "kits/ravlex/String.h"

namespace {

::GUIStyle* StyleOf(ravlex::Object* self)
{
    auto* wrapper = static_cast<TavixEngine::GUIStyle*>(self);
    return wrapper != nullptr ? static_cast<::GUIStyle*>(wrapper->m_Ptr) : nullptr;
}

::RectOffset* OffsetOf(ravlex::Object* self)
{
    auto* wrapper = static_cast<TavixEngine::RectOffset*>(self);
    return wrapper != nullptr ? static_cast<::RectOffset*>(wrapper->m_Ptr) : nullptr;
}

::RectOffset* OffsetAt(::GUIStyle& style, int32_t index)
{
    switch (index)
    {
    case 0: return &style.m_Border;
    case 1: return &style.m_Margin;
    case 2: return &style.m_Padding;
    case 3: return &style.m_Overflow;
    default: return nullptr;
    }
}

::GUIStyleState* StateOf(ravlex::Object* self)
{
    auto* wrapper = static_cast<TavixEngine::GUIStyleState*>(self);
    return wrapper != nullptr ? static_cast<::GUIStyleState*>(wrapper->m_Ptr) : nullptr;
}

} // namespace

namespace GUIControlBindings {

void GUI_INTERNAL_CALL_DoLabel(TavixEngine::Rect* rect, TavixEngine::GUIContent* content, void* style)
{
    GUIFrameState* state = GetGUIFrameState();
    if (state == nullptr || style == nullptr)
        return;
    GUIDoLabel(*state, ToRect(rect), GetNativeGUIContent(content), *static_cast<::GUIStyle*>(style));
}

bool GUI_INTERNAL_CALL_DoButton(TavixEngine::Rect* rect, TavixEngine::GUIContent* content, void* style)
{
    GUIFrameState* state = GetGUIFrameState();
    if (state == nullptr || style == nullptr)
        return false;
    return GUIDoButton(*state, ToRect(rect), GetNativeGUIContent(content), *static_cast<::GUIStyle*>(style));
}

} // namespace GUIControlBindings

namespace GUIStyleBindings {

void* GUIStyle_GetStyleStatePtr(ravlex::Object* self, int32_t index)
{
    ::GUIStyle* style = StyleOf(self);
    if (style == nullptr || index < 0 || index >= ::GUIStyle::kStateCount)
        return nullptr;
    return &style->m_States[index];
}

void* GUIStyle_GetRectOffsetPtr(ravlex::Object* self, int32_t index)
{
    ::GUIStyle* style = StyleOf(self);
    return style != nullptr ? OffsetAt(*style, index) : nullptr;
}

void GUIStyle_AssignRectOffset(ravlex::Object* self, int32_t index, void* source)
{
    ::GUIStyle* style = StyleOf(self);
    if (style == nullptr || source == nullptr)
        return;
    if (::RectOffset* target = OffsetAt(*style, index))
        *target = *static_cast<const ::RectOffset*>(source);
}

ravlex::String* GUIStyle_get_name(ravlex::Object* self)
{
    ::GUIStyle* style = StyleOf(self);
    return style != nullptr ? ravlex::StringNewWithLength(style->m_Name.data(), style->m_Name.size())
                            : ravlex::StringEmpty();
}

void GUIStyle_set_name(ravlex::Object* self, ravlex::String* name)
{
    if (::GUIStyle* style = StyleOf(self))
        style->m_Name = ravlex::StringToUtf8(name);
}

int32_t GUIStyle_get_imagePosition(ravlex::Object* self)
{
    ::GUIStyle* style = StyleOf(self);
    return style != nullptr ? style->m_ImagePosition : 0;
}

void GUIStyle_set_alignment(ravlex::Object* self, int32_t alignment)
{
    if (::GUIStyle* style = StyleOf(self))
        style->m_Alignment = alignment;
}

bool GUIStyle_get_wordWrap(ravlex::Object* self)
{
    ::GUIStyle* style = StyleOf(self);
    return style != nullptr && style->m_WordWrap;
}

void GUIStyle_set_wordWrap(ravlex::Object* self, bool value)
{
    if (::GUIStyle* style = StyleOf(self))
        style->m_WordWrap = value;
}

void GUIStyle_INTERNAL_set_contentOffset(ravlex::Object* self, TavixEngine::Vector2* offset)
{
    ::GUIStyle* style = StyleOf(self);
    if (style != nullptr && offset != nullptr)
        style->m_ContentOffset = Vector2f(offset->x, offset->y);
}

float GUIStyle_get_fixedWidth(ravlex::Object* self)
{
    ::GUIStyle* style = StyleOf(self);
    return style != nullptr ? style->m_FixedWidth : 0.0f;
}

float GUIStyle_get_fixedHeight(ravlex::Object* self)
{
    ::GUIStyle* style = StyleOf(self);
    return style != nullptr ? style->m_FixedHeight : 0.0f;
}

void GUIStyle_set_fixedHeight(ravlex::Object* self, float value)
{
    if (::GUIStyle* style = StyleOf(self))
        style->m_FixedHeight = value;
}

bool GUIStyle_get_stretchWidth(ravlex::Object* self)
{
    ::GUIStyle* style = StyleOf(self);
    return style != nullptr && style->m_StretchWidth;
}

void GUIStyle_set_stretchWidth(ravlex::Object* self, bool value)
{
    if (::GUIStyle* style = StyleOf(self))
        style->m_StretchWidth = value;
}

bool GUIStyle_get_stretchHeight(ravlex::Object* self)
{
    ::GUIStyle* style = StyleOf(self);
    return style != nullptr && style->m_StretchHeight;
}

void GUIStyle_set_stretchHeight(ravlex::Object* self, bool value)
{
    if (::GUIStyle* style = StyleOf(self))
        style->m_StretchHeight = value;
}

float GUIStyle_Internal_GetLineHeight(void* style)
{
    return style != nullptr ? GUIStyleGetLineHeight(*static_cast<::GUIStyle*>(style)) : 0.0f;
}

void GUIStyle_set_fontStyle(ravlex::Object* self, int32_t value)
{
    if (::GUIStyle* style = StyleOf(self))
        style->m_FontStyle = value;
}

void GUIStyle_SetDefaultFont(ravlex::Object* font)
{
    SetDefaultGUIFont(static_cast<Font*>(ScriptingObjectToClassID(font, ClassIDs::Font)));
}

void GUIStyle_Internal_CalcSize(void* style, TavixEngine::GUIContent* content, TavixEngine::Vector2* out)
{
    if (out == nullptr)
        return;
    const Vector2f size =
        style != nullptr ? GUIStyleCalcSize(*static_cast<::GUIStyle*>(style), GetNativeGUIContent(content)) : Vector2f();
    out->x = size.x;
    out->y = size.y;
}

float GUIStyle_Internal_CalcHeight(void* style, TavixEngine::GUIContent* content, float width)
{
    return style != nullptr ? GUIStyleCalcHeight(*static_cast<::GUIStyle*>(style), GetNativeGUIContent(content), width)
                            : 0.0f;
}

void GUIStyle_Internal_CalcMinMaxWidth(void* style, TavixEngine::GUIContent* content, float* outMin, float* outMax)
{
    const Vector2f range = style != nullptr
                               ? GUIStyleCalcMinMaxWidth(*static_cast<::GUIStyle*>(style), GetNativeGUIContent(content))
                               : Vector2f();
    if (outMin != nullptr)
        *outMin = range.x;
    if (outMax != nullptr)
        *outMax = range.y;
}

void GUIStyle_INTERNAL_CALL_Internal_Draw2(void* style, TavixEngine::Rect* rect, TavixEngine::GUIContent* content,
                                           int32_t controlID, bool on)
{
    GUIFrameState* state = GetGUIFrameState();
    if (state == nullptr || style == nullptr)
        return;
    GUIStyleDrawWithControlID(*state, *static_cast<::GUIStyle*>(style), ToRect(rect), GetNativeGUIContent(content),
                              controlID, on);
}

void GUIStyle_SetFontInternal(ravlex::Object* self, ravlex::Object* font)
{
    if (::GUIStyle* style = StyleOf(self))
    {
        Object* native = ScriptingObjectToClassID(font, ClassIDs::Font);
        style->m_Font = native != nullptr ? native->GetInstanceID() : 0;
    }
}

ravlex::Object* GUIStyle_GetFontInternal(ravlex::Object* self)
{
    ::GUIStyle* style = StyleOf(self);
    Font* font = style != nullptr ? PPtr<Font>(style->m_Font).Resolve() : nullptr;
    return font != nullptr ? GetOrCreateScriptingObject(font) : nullptr;
}

void GUIStyle_INTERNAL_CALL_Internal_GetCursorPixelPosition(void* style, TavixEngine::Rect* rect,
                                                            TavixEngine::GUIContent* content, int32_t index,
                                                            TavixEngine::Vector2* out)
{
    if (out == nullptr)
        return;
    const Vector2f p = style != nullptr ? GUIStyleGetCursorPixelPosition(*static_cast<::GUIStyle*>(style), ToRect(rect),
                                                                         GetNativeGUIContent(content), index)
                                        : Vector2f();
    out->x = p.x;
    out->y = p.y;
}

void GUIStyleState_SetBackgroundInternal(ravlex::Object* self, ravlex::Object* texture)
{
    if (::GUIStyleState* state = StateOf(self))
    {
        Object* native = ScriptingObjectToClassID(texture, ClassIDs::Texture2D);
        state->m_Background = native != nullptr ? native->GetInstanceID() : 0;
    }
}

ravlex::Object* GUIStyleState_GetBackgroundInternal(ravlex::Object* self)
{
    ::GUIStyleState* state = StateOf(self);
    Texture2D* texture = state != nullptr ? PPtr<Texture2D>(state->m_Background).Resolve() : nullptr;
    return texture != nullptr ? GetOrCreateScriptingObject(texture) : nullptr;
}

void GUIStyleState_INTERNAL_set_textColor(ravlex::Object* self, TavixEngine::Color* color)
{
    ::GUIStyleState* state = StateOf(self);
    if (state != nullptr && color != nullptr)
        state->m_TextColor = ColorRGBAf(color->r, color->g, color->b, color->a);
}

int32_t RectOffset_get_left(ravlex::Object* self)
{
    const ::RectOffset* offset = OffsetOf(self);
    return offset != nullptr ? offset->m_Left : 0;
}

void RectOffset_set_left(ravlex::Object* self, int32_t value)
{
    if (::RectOffset* offset = OffsetOf(self))
        offset->m_Left = value;
}

int32_t RectOffset_get_right(ravlex::Object* self)
{
    const ::RectOffset* offset = OffsetOf(self);
    return offset != nullptr ? offset->m_Right : 0;
}

void RectOffset_set_right(ravlex::Object* self, int32_t value)
{
    if (::RectOffset* offset = OffsetOf(self))
        offset->m_Right = value;
}

int32_t RectOffset_get_top(ravlex::Object* self)
{
    const ::RectOffset* offset = OffsetOf(self);
    return offset != nullptr ? offset->m_Top : 0;
}

void RectOffset_set_top(ravlex::Object* self, int32_t value)
{
    if (::RectOffset* offset = OffsetOf(self))
        offset->m_Top = value;
}

int32_t RectOffset_get_bottom(ravlex::Object* self)
{
    const ::RectOffset* offset = OffsetOf(self);
    return offset != nullptr ? offset->m_Bottom : 0;
}

void RectOffset_set_bottom(ravlex::Object* self, int32_t value)
{
    if (::RectOffset* offset = OffsetOf(self))
        offset->m_Bottom = value;
}

TavixEngine::Rect RectOffset_INTERNAL_CALL_Add(ravlex::Object* self, TavixEngine::Rect* rect)
{
    const ::RectOffset* o = OffsetOf(self);
    const Rectf r = ToRect(rect);
    if (o == nullptr)
        return MakeScriptRect(r.x, r.y, r.width, r.height);
    return MakeScriptRect(r.x - static_cast<float>(o->m_Left), r.y - static_cast<float>(o->m_Top),
                          r.width + static_cast<float>(o->m_Left) + static_cast<float>(o->m_Right),
                          r.height + static_cast<float>(o->m_Top) + static_cast<float>(o->m_Bottom));
}

TavixEngine::Rect RectOffset_INTERNAL_CALL_Remove(ravlex::Object* self, TavixEngine::Rect* rect)
{
    const ::RectOffset* o = OffsetOf(self);
    const Rectf r = ToRect(rect);
    if (o == nullptr)
        return MakeScriptRect(r.x, r.y, r.width, r.height);
    return MakeScriptRect(r.x + static_cast<float>(o->m_Left), r.y + static_cast<float>(o->m_Top),
                          r.width - static_cast<float>(o->m_Left) - static_cast<float>(o->m_Right),
                          r.height - static_cast<float>(o->m_Top) - static_cast<float>(o->m_Bottom));
}

int32_t RectOffset_get_horizontal(ravlex::Object* self)
{
    const ::RectOffset* offset = OffsetOf(self);
    return offset != nullptr ? offset->m_Left + offset->m_Right : 0;
}

int32_t RectOffset_get_vertical(ravlex::Object* self)
{
    const ::RectOffset* offset = OffsetOf(self);
    return offset != nullptr ? offset->m_Top + offset->m_Bottom : 0;
}

} // namespace GUIStyleBindings

RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_GUI_CONTROL_CALLS, GUIControlBindings, RegisterGUIControlBindings)
RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_GUI_STYLE_CALLS, GUIStyleBindings, RegisterGUIStyleBindings)
