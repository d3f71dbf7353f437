// GUIStateBindings: the engine's implementations of the internal calls of TavixEngine.GUIClip,
// TavixEngine.GUIUtility and TavixEngine.GUI over the GUI frame state of the running GUI call. Without a frame
// state (before the GUI managers exist) reads answer zero and writes do nothing.
#include "text_gui/bindings/TextGUIScriptBindings.h"

#include "core/CopyBuffer.h"
#include "scripting/script/Color.h"
#include "scripting/script/GUIStateBindings.h"
#include "scripting/script/Rect.h"
#include "scripting/script/Vector2.h"
#include "text_gui/gui/GUIFrameState.h"

#include "kits/ravlex/String.h"

#include <cstring>
#include <string>

static_assert(sizeof(TavixEngine::Matrix4x4) == sizeof(Matrix4x4f));

namespace {

Rectf ToRect(const TavixEngine::Rect& rect)
{
    return Rectf(rect.m_XMin, rect.m_YMin, rect.m_Width, rect.m_Height);
}

Vector2f ToVector(const TavixEngine::Vector2& v)
{
    return Vector2f(v.x, v.y);
}

// UTF-8 of a script string; an unpaired surrogate becomes U+FFFD, so the copy buffer always holds valid text.
std::string ToValidUtf8(const ravlex::String* text)
{
    std::string out;
    if (text == nullptr)
        return out;
    const std::u16string_view units = text->View();
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i)
    {
        uint32_t unit = units[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
        {
            unit = 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
            ++i;
        }
        else if (high || low)
            unit = 0xFFFD;
        ravlex::AppendUtf8(out, unit);
    }
    return out;
}

} // namespace

namespace GUIClipBindings {

void GUIClip_INTERNAL_CALL_Push(TavixEngine::Rect* rect, TavixEngine::Vector2* scrollOffset,
                                TavixEngine::Vector2* renderOffset, bool resetOffset)
{
    if (GUIFrameState* state = GetGUIFrameState())
        state->GetClipState().Push(state->GetCurrentEvent(), ToRect(*rect), ToVector(*scrollOffset),
                                   ToVector(*renderOffset), resetOffset);
}

void GUIClip_Pop()
{
    if (GUIFrameState* state = GetGUIFrameState())
        state->GetClipState().Pop(state->GetCurrentEvent());
}

void GUIClip_INTERNAL_CALL_Unclip_Vector2(TavixEngine::Vector2* point)
{
    const GUIFrameState* state = GetGUIFrameState();
    Vector2f result;
    if (state != nullptr)
        result = const_cast<GUIFrameState*>(state)->GetClipState().Unclip(ToVector(*point));
    *point = TavixEngine::Vector2{result.x, result.y};
}

TavixEngine::Matrix4x4 GUIClip_GetMatrix()
{
    Matrix4x4f matrix;
    if (GUIFrameState* state = GetGUIFrameState())
        matrix = state->GetClipState().GetMatrix();
    TavixEngine::Matrix4x4 out;
    std::memcpy(&out, matrix.m_Data, sizeof(out));
    return out;
}

void GUIClip_INTERNAL_CALL_SetMatrix(TavixEngine::Matrix4x4* matrix)
{
    GUIFrameState* state = GetGUIFrameState();
    if (state == nullptr)
        return;
    Matrix4x4f native;
    std::memcpy(native.m_Data, matrix, sizeof(native.m_Data));
    state->GetClipState().SetMatrix(state->GetCurrentEvent(), native);
}

} // namespace GUIClipBindings

namespace GUIUtilityBindings {

int32_t GUIUtility_GetControlID(int32_t hint, int32_t focusType)
{
    GUIFrameState* state = GetGUIFrameState();
    // Outside the GUI managers' lifetime IDs still come from the shared counter.
    return state != nullptr ? state->GetControlID(hint, focusType) : GetGUISharedState().nextControlID++;
}

int32_t GUIUtility_INTERNAL_CALL_Internal_GetNextControlID2(int32_t hint, int32_t focusType, TavixEngine::Rect* rect)
{
    GUIFrameState* state = GetGUIFrameState();
    return state != nullptr ? state->GetControlIDWithRect(hint, focusType, ToRect(*rect))
                            : GetGUISharedState().nextControlID++;
}

int32_t GUIUtility_Internal_GetHotControl()
{
    return GetGUISharedState().hotControl;
}

void GUIUtility_Internal_SetHotControl(int32_t controlID)
{
    GetGUISharedState().hotControl = controlID;
}

int32_t GUIUtility_get_keyboardControl()
{
    const GUIFrameState* state = GetGUIFrameState();
    return state != nullptr ? state->m_KeyboardControl : 0;
}

void GUIUtility_set_keyboardControl(int32_t controlID)
{
    if (GUIFrameState* state = GetGUIFrameState())
        state->m_KeyboardControl = controlID;
}

ravlex::String* GUIUtility_get_systemCopyBuffer()
{
    return ravlex::StringNew(GetCopyBuffer().c_str());
}

void GUIUtility_set_systemCopyBuffer(ravlex::String* text)
{
    SetCopyBuffer(ToValidUtf8(text));
}

int32_t GUIUtility_Internal_GetGUIDepth()
{
    const GUIFrameState* state = GetGUIFrameState();
    return state != nullptr ? state->m_GUIDepth : 0;
}

bool GUIUtility_get_mouseUsed()
{
    const GUIFrameState* state = GetGUIFrameState();
    return state != nullptr && state->m_MouseUsed != 0;
}

void GUIUtility_set_mouseUsed(bool used)
{
    if (GUIFrameState* state = GetGUIFrameState())
        state->m_MouseUsed = used ? 1 : 0;
}

} // namespace GUIUtilityBindings

namespace GUIStateBindings {

void GUI_INTERNAL_set_backgroundColor(TavixEngine::Color* color)
{
    if (GUIFrameState* state = GetGUIFrameState())
        state->m_BackgroundColor = ColorRGBAf(color->r, color->g, color->b, color->a);
}

void GUI_INTERNAL_set_contentColor(TavixEngine::Color* color)
{
    if (GUIFrameState* state = GetGUIFrameState())
        state->m_ContentColor = ColorRGBAf(color->r, color->g, color->b, color->a);
}

void GUI_set_changed(bool changed)
{
    if (GUIFrameState* state = GetGUIFrameState())
        state->m_Changed = changed ? 1 : 0;
}

bool GUI_get_enabled()
{
    const GUIFrameState* state = GetGUIFrameState();
    return state == nullptr || state->m_Enabled != 0;
}

// Tooltips are not shown on this platform.
void GUI_Internal_SetTooltip(ravlex::String*) {}

} // namespace GUIStateBindings

RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_GUI_CLIP_CALLS, GUIClipBindings, RegisterGUIClipBindings)
RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_GUI_UTILITY_CALLS, GUIUtilityBindings, RegisterGUIUtilityBindings)
RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_GUI_STATE_CALLS, GUIStateBindings, RegisterGUIStateBindings)
