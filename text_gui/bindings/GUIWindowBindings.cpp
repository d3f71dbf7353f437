// GUIWindowBindings: GUI windows and the flag-driven style draw, over the frame state of the running GUI event.
// Outside a GUI event the window calls answer an empty rect and draw nothing.
#include "text_gui/bindings/TextGUIScriptBindings.h"

#include "core/GUIStyle.h"
#include "scripting/script/GUIContent.h"
#include "scripting/script/GUIWindowBindings.h"
#include "text_gui/gui/GUIFrameState.h"
#include "text_gui/gui/GUIStyleDrawing.h"
#include "text_gui/gui/GUIWindowState.h"
#include "text_gui/text/UTF16String.h"

namespace {

TavixEngine::Rect ToScriptRect(const Rectf& r)
{
    TavixEngine::Rect out;
    out.m_XMin = r.x;
    out.m_YMin = r.y;
    out.m_Width = r.width;
    out.m_Height = r.height;
    return out;
}

Rectf ToNativeRect(const TavixEngine::Rect* rect)
{
    return rect != nullptr ? Rectf(rect->m_XMin, rect->m_YMin, rect->m_Width, rect->m_Height) : Rectf();
}

} // namespace

namespace GUIWindowBindings {

TavixEngine::Rect GUI_INTERNAL_CALL_DoWindow(int32_t id, TavixEngine::Rect* rect, ravlex::Object* function,
                                             TavixEngine::GUIContent* title, ravlex::Object* style,
                                             ravlex::Object* skin, bool forceRect)
{
    GUIFrameState* state = GetGUIFrameState();
    if (state == nullptr)
        return ToScriptRect(ToNativeRect(rect));
    const Rectf placed = GUIWindowState::DoWindow(*state, id, ToNativeRect(rect), function, GetNativeGUIContent(title),
                                                  style, skin, forceRect);
    return ToScriptRect(placed);
}

TavixEngine::Rect GUILayoutUtility_Internal_GetWindowRect(int32_t id)
{
    GUIFrameState* state = GetGUIFrameState();
    return ToScriptRect(state != nullptr ? GUIWindowState::GetWindowRect(*state, id) : Rectf());
}

void GUILayoutUtility_INTERNAL_CALL_Internal_MoveWindow(int32_t id, TavixEngine::Rect* rect)
{
    GUIFrameState* state = GetGUIFrameState();
    if (state != nullptr && rect != nullptr)
        GUIWindowState::MoveWindow(*state, id, ToNativeRect(rect));
}

void GUIStyle_Internal_Draw(TavixEngine::GUIContent* content, TavixEngine::Internal_DrawArguments* arguments)
{
    GUIFrameState* state = GetGUIFrameState();
    if (state == nullptr || arguments == nullptr || arguments->target == nullptr)
        return;
    GUIStyleDraw(*state, *static_cast<const ::GUIStyle*>(arguments->target), ToNativeRect(&arguments->position),
                 GetNativeGUIContent(content), arguments->isHover != 0, arguments->isActive != 0, arguments->on != 0,
                 arguments->hasKeyboardFocus != 0);
}

} // namespace GUIWindowBindings

RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_GUI_WINDOW_CALLS, GUIWindowBindings, RegisterGUIWindowBindings)
