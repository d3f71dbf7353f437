// GUI groups and windows: a clip space of its own, and the window calls with the function the native windows run.
#include "scripting/script/GUI.h"

#include "scripting/script/EngineRecords.h"
#include "scripting/script/GUIContent.h"
#include "scripting/script/GUIEventKind.h"
#include "scripting/script/GUILayoutUtility.h"
#include "scripting/script/GUISkin.h"
#include "scripting/script/GUIUtility.h"
#include "scripting/script/GUIWindowBindings.h"
#include "scripting/script/WrappedValues.h"

#include "kits/ravlex/Exception.h"

namespace TavixEngine {

namespace {
// Opens and closes GUI groups and runs GUI windows. A group takes a control ID, draws or claims
// the mouse in the enclosing space, then pushes a clip that CloseGroup pops, so the two must be
// paired. The window calls hand rect, function, content and style to the native side and return
// the rect it answers with. CallWindowDelegate is the way back: it selects the window's layout
// state, swaps in the skin, invokes the function and restores the skin.
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_GUI_WINDOW_CALLS)

bool Contains(const Rect& rect, Vector2 point)
{
    // Left and top edges are inside, right and bottom are not. With m_XMin 10 and m_Width 20, x 10
    // is in and 30 is out, so two rects side by side never both claim a point. A zero or negative
    // size contains nothing.
    return point.x >= rect.m_XMin && point.x < rect.m_XMin + rect.m_Width && point.y >= rect.m_YMin &&
           point.y < rect.m_YMin + rect.m_Height;
}

int32_t CurrentType()
{
    return ravlex::NullCheck(Event::get_current())->get_type();
}
} // namespace

void GUI::OpenGroup(Rect position, GUIContent* content, GUIStyle* style)
{
    GUIUtility::RequireGUIPass();
    // The ID is taken before the event is looked at, so a group uses one on every event, drawn or
    // not.
    const int32_t id = GUIUtility::GetControlID(Get().groupHint, FocusType::kNoFocus);
    // Compared by pointer with the shared empty content and style. Only a group with neither skips
    // drawing and mouse handling, so the mouse passes through it.
    if (content != GUIContent::none() || style != GUIStyle::get_none())
    {
        Event* event = ravlex::NullCheck(Event::get_current());
        if (event->get_type() == GUIEventKind::kDraw)
            ravlex::NullCheck(style)->DrawForControl(position, content, id, false);
        else if (Contains(position, event->get_mousePosition()))
            GUIUtility::set_mouseUsed(true);
    }
    const Vector2 zero{0, 0};
    // Pushed last, because the draw and the mouse test above use a position in the enclosing clip
    // space.
    GUIClip::Push(position, zero, zero, false);
}

void GUI::CloseGroup()
{
    GUIClip::Pop();
}

Rect GUI::WindowText(int32_t id, Rect clientRect, WindowFunction* function, ravlex::String* text)
{
    // The window style comes from the skin current at the time of the call, and a missing skin
    // raises.
    return WindowContent(id, clientRect, function, GUIContent::ScratchFromText(text),
                         ravlex::NullCheck(GetSkin())->get_window());
}

Rect GUI::WindowContent(int32_t id, Rect clientRect, WindowFunction* function, GUIContent* content, GUIStyle* style)
{
    return GUI_INTERNAL_CALL_DoWindow(id, &clientRect, function, content, style, GetSkin(), true);
}

void GUI::CallWindowDelegate(WindowFunction* function, int32_t id, GUISkin* skin, int32_t forceRect, float width,
                             float height, GUIStyle* style)
{
    // Must come before the layout calls below, which then work on this window's state and not the
    // owner's.
    GUILayoutUtility::SelectLayoutState(id, true);
    GUISkin* saved = GetSkin();
    if (CurrentType() == GUIEventKind::kLayoutPass)
    {
        AutoLayoutOptions* options = nullptr;
        if (forceRect != 0)
        {
            // The native size is turned into two fixed options: width 200 and height 100 give a
            // fixed width of 200 and a fixed height of 100. With forceRect 0 the options stay
            // null.
            options = ravlex::NewArray<AutoLayoutOption*>(2);
            options->Elements()[0] = ravlex::New<AutoLayoutOption>(AutoLayoutOptionKind::kFixedWidth,
                                                                   ravlex::BoxValue(width));
            options->Elements()[1] = ravlex::New<AutoLayoutOption>(AutoLayoutOptionKind::kFixedHeight,
                                                                   ravlex::BoxValue(height));
        }
        GUILayoutUtility::BeginWindowLayout(id, style, options);
    }
    SetSkin(skin);
    // The native side starts the window's call with the changed flag cleared.
    Get().changed = false;
    // A combined delegate runs its functions in combine order.
    ravlex::NullCheck(function)->Invoke(id);
    // The event type is read again, since the function may have changed the current event while it
    // ran.
    if (CurrentType() == GUIEventKind::kLayoutPass)
        GUILayoutUtility::LayoutScreen();
    SetSkin(saved);
}

} // namespace TavixEngine

namespace ravlex {
Class* ClassDecl<TavixEngine::WindowFunction>::Get()
{
    return BuildClass<TavixEngine::WindowFunction>("TavixEngine.dll", "TavixEngine", "WindowFunction",
                                                   &TavixEngine::WindowFunction::Describe);
}
} // namespace ravlex

namespace {
// The delegate type registers with the other classes of the library, not only on first use.
const ravlex::ClassAutoRegister kWindowFunctionRegistration(&ravlex::ClassDecl<TavixEngine::WindowFunction>::Get);
} // namespace
