// GUIWindowBindings: GUI windows and the flag-driven style draw, over the frame state of the running GUI event.
// Without the GUI frame state a registration answers the rect it was given, a rect query the empty rect, and
// nothing is drawn.
#include "text_gui/bindings/TextGUIScriptBindings.h"

#include "text_gui/bindings/GUIBindingRects.h"

#include "core/GUIStyle.h"
#include "scripting/script/GUIContent.h"
#include "scripting/script/GUIWindowBindings.h"
#include "text_gui/gui/GUIFrameState.h"
#include "text_gui/gui/GUIStyleDrawing.h"
#include "text_gui/gui/GUIWindowState.h"
#include "text_gui/text/UTF16String.h"

namespace GUIWindowBindings {

// Passes the window and style-draw calls of scripts on to GUIWindowState and GUIStyleDraw, turning
// script rects and contents into native ones on the way in and native rects back into script ones
// on the way out. The frame state is fetched anew in each call and not kept between calls. The
// window id ties the calls together: the id given to DoWindow is the one by which a window's rect
// is later queried or moved.
TavixEngine::Rect GUI_INTERNAL_CALL_DoWindow(int32_t id, TavixEngine::Rect* rect, ravlex::Object* function,
                                             TavixEngine::GUIContent* title, ravlex::Object* style,
                                             ravlex::Object* skin, bool forceRect)
{
    GUIFrameState* state = GetGUIFrameState();
    const Rectf given = ToRect(rect);
    const Rectf placed = state != nullptr ? GUIWindowState::DoWindow(*state, id, given, function,
                                                                     GetNativeGUIContent(title), style, skin, forceRect)
                                          : given;
    return MakeScriptRect(placed.x, placed.y, placed.width, placed.height);
}

TavixEngine::Rect GUILayoutUtility_Internal_GetWindowRect(int32_t id)
{
    GUIFrameState* state = GetGUIFrameState();
    const Rectf r = state != nullptr ? GUIWindowState::GetWindowRect(*state, id) : Rectf();
    return MakeScriptRect(r.x, r.y, r.width, r.height);
}

void GUILayoutUtility_INTERNAL_CALL_Internal_MoveWindow(int32_t id, TavixEngine::Rect* rect)
{
    GUIFrameState* state = GetGUIFrameState();
    // A null rect leaves the window where it is, so a move has no effect unless both the frame
    // state and the rect are there.
    if (state != nullptr && rect != nullptr)
        GUIWindowState::MoveWindow(*state, id, ToRect(rect));
}

void GUIStyle_Internal_Draw(TavixEngine::GUIContent* content, TavixEngine::Internal_DrawArguments* arguments)
{
    GUIFrameState* state = GetGUIFrameState();
    // The target is tested here because it is dereferenced as the native style below; the tests
    // run left to right, so arguments is known to be non-null before its target is read.
    if (state == nullptr || arguments == nullptr || arguments->target == nullptr)
        return;
    // The flags arrive as integers, and any nonzero value counts as set.
    GUIStyleDraw(*state, *static_cast<const ::GUIStyle*>(arguments->target), ToRect(&arguments->position),
                 GetNativeGUIContent(content), arguments->isHover != 0, arguments->isActive != 0, arguments->on != 0,
                 arguments->hasKeyboardFocus != 0);
}

} // namespace GUIWindowBindings

RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_GUI_WINDOW_CALLS, GUIWindowBindings, RegisterGUIWindowBindings)
