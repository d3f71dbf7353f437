// GUIWindowProbe: the button and the window go through the generated internal-call wrappers, as the script-side
// GUI calls them.
#include "tests/e2e/scripts/GUIWindowProbe.h"

#include "scripting/script/Debug.h"
#include "scripting/script/EngineRecords.h"
#include "scripting/script/GUI.h"
#include "scripting/script/GUIContent.h"
#include "scripting/script/GUIStateBindings.h"
#include "scripting/script/GUIStyleBindings.h"
#include "scripting/script/GUIWindowBindings.h"
#include "scripting/script/Rect.h"

#include "kits/ravlex/Delegate.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"

namespace e2e_scripts {
namespace {
// Draws a button, a window, a clipped panel, a label and a sample in its hover look through the
// wrapper functions these macros provide. OnGUI stops unless all five styles are set, then makes
// its calls in a fixed order, with the clip pushed and popped around the panel alone.
// WindowFunction is not called from here directly: OnGUI hands it over as a delegate with the
// probe as target, and it reaches the probe's fields through that pointer. Two flags that are set
// once and not cleared, m_SizeLogged and m_WindowRan, hold the size line and the window line to
// one each per component.
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_GUI_CONTROL_CALLS)
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_GUI_WINDOW_CALLS)
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_GUI_CLIP_CALLS)
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_GUI_STYLE_CALLS)

constexpr int32_t kDrawEvent = 7;

// The window holds no controls: its background is all it shows. Its first drawing call logs the ID it was given.
void WindowFunction(ravlex::Object* target, int32_t id)
{
    // The target is the object OnGUI gives to Create, which is this component; the cast is
    // unchecked, so any other caller must pass a GUIWindowProbe too.
    auto* probe = static_cast<GUIWindowProbe*>(target);
    TavixEngine::Event* current = TavixEngine::Event::get_current();
    // Calls for other event kinds return before the flag is touched, so an earlier layout or input
    // call does not use up the one line.
    if (probe->m_WindowRan || current == nullptr || current->get_rawType() != kDrawEvent)
        return;
    probe->m_WindowRan = true;
    TavixEngine::Debug::Log(
        ravlex::StringConcat({ravlex::StringNew("GUIWindow: window function ran for "), ravlex::Int32ToString(id)}));
}
} // namespace

void GUIWindowProbe::OnGUI()
{
    // The styles' m_Ptr is read further down, so they are checked together first. One missing
    // style stops the whole pass, the button and window included, and the line repeats on every
    // such pass.
    if (m_ButtonStyle == nullptr || m_WindowStyle == nullptr || m_PanelStyle == nullptr || m_LabelStyle == nullptr ||
        m_HoverStyle == nullptr)
    {
        TavixEngine::Debug::Log(ravlex::StringNew("GUIWindow: no styles"));
        return;
    }
    // This content is left empty and shared by the button, the window, the panel and the hover
    // sample, so they show only what their styles draw.
    auto* content = ravlex::New<TavixEngine::GUIContent>();
    TavixEngine::Rect button{m_ButtonX, m_ButtonY, m_ButtonWidth, m_ButtonHeight};
    if (GUI_INTERNAL_CALL_DoButton(&button, content, m_ButtonStyle->m_Ptr))
        TavixEngine::Debug::Log(ravlex::StringNew("GUIWindow: click"));
    // The rectangle is built from the fields on every pass and nothing is written back to them, so
    // a moved position would not be remembered.
    TavixEngine::Rect window{m_WindowX, m_WindowY, m_WindowWidth, m_WindowHeight};
    auto* function = TavixEngine::WindowFunction::Create(this, &WindowFunction);
    // This call takes the style object itself, while the button and label calls take the style's
    // m_Ptr.
    GUI_INTERNAL_CALL_DoWindow(m_WindowID, &window, function, content, m_WindowStyle, nullptr, false);

    TavixEngine::Rect clip{m_ClipX, m_ClipY, m_ClipWidth, m_ClipHeight};
    TavixEngine::Vector2 none{0.0f, 0.0f};
    // Both offsets are zero, so the clip only cuts and does not shift its content.
    GUIClip_INTERNAL_CALL_Push(&clip, &none, &none, false);
    TavixEngine::Rect panel{m_PanelX, m_PanelY, m_PanelWidth, m_PanelHeight};
    GUI_INTERNAL_CALL_DoLabel(&panel, content, m_PanelStyle->m_Ptr);
    // The pop has to come before the label below, or the clip would apply to the label as well.
    // Nothing between push and pop returns early, which keeps the two balanced.
    GUIClip_Pop();

    auto* text = ravlex::New<TavixEngine::GUIContent>(m_LabelText);
    TavixEngine::Rect label{m_LabelX, m_LabelY, m_LabelWidth, m_LabelHeight};
    GUI_INTERNAL_CALL_DoLabel(&label, text, m_LabelStyle->m_Ptr);
    TavixEngine::Event* current = TavixEngine::Event::get_current();
    // The hover sample is painted straight from its arguments and is no control, so it is drawn
    // only when the current event is the drawing one.
    if (current != nullptr && current->get_rawType() == kDrawEvent)
    {
        TavixEngine::Internal_DrawArguments hovered;
        hovered.target = m_HoverStyle->m_Ptr;
        hovered.position = TavixEngine::Rect{m_HoverX, m_HoverY, m_HoverWidth, m_HoverHeight};
        // Hover is set by hand, so the style's hover look appears wherever the pointer is.
        hovered.isHover = 1;
        GUIStyle_Internal_Draw(content, &hovered);
    }
    // The event is tested along with the flag, so passes of other kinds before the first drawing
    // leave the measurement still to be done.
    if (!m_SizeLogged && current != nullptr && current->get_rawType() == kDrawEvent)
    {
        m_SizeLogged = true;
        TavixEngine::Vector2 size{};
        // Only the style and the text go in; m_LabelWidth and m_LabelHeight have no part in the
        // result. A size of 42 by 16 is logged as "label size 42 16".
        GUIStyle_Internal_CalcSize(m_LabelStyle->m_Ptr, text, &size);
        TavixEngine::Debug::Log(ravlex::StringConcat(
            {ravlex::StringNew("GUIWindow: label size "), ravlex::SingleToString(size.x, nullptr),
             ravlex::StringNew(" "), ravlex::SingleToString(size.y, nullptr)}));
    }
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::GUIWindowProbe, "Assembly-CSharp.dll", "E2E", "GUIWindowProbe")
{
    using T = e2e_scripts::GUIWindowProbe;
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_ButtonStyle", &T::m_ButtonStyle, ravlex::FieldAttributes::Public);
    b.Field("m_WindowStyle", &T::m_WindowStyle, ravlex::FieldAttributes::Public);
    b.Field("m_ButtonX", &T::m_ButtonX, ravlex::FieldAttributes::Public);
    b.Field("m_ButtonY", &T::m_ButtonY, ravlex::FieldAttributes::Public);
    b.Field("m_ButtonWidth", &T::m_ButtonWidth, ravlex::FieldAttributes::Public);
    b.Field("m_ButtonHeight", &T::m_ButtonHeight, ravlex::FieldAttributes::Public);
    b.Field("m_WindowX", &T::m_WindowX, ravlex::FieldAttributes::Public);
    b.Field("m_WindowY", &T::m_WindowY, ravlex::FieldAttributes::Public);
    b.Field("m_WindowWidth", &T::m_WindowWidth, ravlex::FieldAttributes::Public);
    b.Field("m_WindowHeight", &T::m_WindowHeight, ravlex::FieldAttributes::Public);
    b.Field("m_WindowID", &T::m_WindowID, ravlex::FieldAttributes::Public);
    b.Field("m_PanelStyle", &T::m_PanelStyle, ravlex::FieldAttributes::Public);
    b.Field("m_ClipX", &T::m_ClipX, ravlex::FieldAttributes::Public);
    b.Field("m_ClipY", &T::m_ClipY, ravlex::FieldAttributes::Public);
    b.Field("m_ClipWidth", &T::m_ClipWidth, ravlex::FieldAttributes::Public);
    b.Field("m_ClipHeight", &T::m_ClipHeight, ravlex::FieldAttributes::Public);
    b.Field("m_PanelX", &T::m_PanelX, ravlex::FieldAttributes::Public);
    b.Field("m_PanelY", &T::m_PanelY, ravlex::FieldAttributes::Public);
    b.Field("m_PanelWidth", &T::m_PanelWidth, ravlex::FieldAttributes::Public);
    b.Field("m_PanelHeight", &T::m_PanelHeight, ravlex::FieldAttributes::Public);
    b.Field("m_LabelStyle", &T::m_LabelStyle, ravlex::FieldAttributes::Public);
    b.Field("m_LabelText", &T::m_LabelText, ravlex::FieldAttributes::Public);
    b.Field("m_LabelX", &T::m_LabelX, ravlex::FieldAttributes::Public);
    b.Field("m_LabelY", &T::m_LabelY, ravlex::FieldAttributes::Public);
    b.Field("m_LabelWidth", &T::m_LabelWidth, ravlex::FieldAttributes::Public);
    b.Field("m_LabelHeight", &T::m_LabelHeight, ravlex::FieldAttributes::Public);
    // The two flags are state that changes while the component runs and are registered as Private;
    // the code only reads the other fields.
    b.Field("m_SizeLogged", &T::m_SizeLogged, ravlex::FieldAttributes::Private);
    b.Field("m_WindowRan", &T::m_WindowRan, ravlex::FieldAttributes::Private);
    b.Field("m_HoverStyle", &T::m_HoverStyle, ravlex::FieldAttributes::Public);
    b.Field("m_HoverX", &T::m_HoverX, ravlex::FieldAttributes::Public);
    b.Field("m_HoverY", &T::m_HoverY, ravlex::FieldAttributes::Public);
    b.Field("m_HoverWidth", &T::m_HoverWidth, ravlex::FieldAttributes::Public);
    b.Field("m_HoverHeight", &T::m_HoverHeight, ravlex::FieldAttributes::Public);
    b.Method("OnGUI", &T::OnGUI);
}
