// GUIWindowProbe: the button and the window go through the generated internal-call wrappers, as the script-side
// GUI calls them.
#include "tests/e2e/scripts/GUIWindowProbe.h"

#include "scripting/script/Debug.h"
#include "scripting/script/GUIContent.h"
#include "scripting/script/GUIStyleBindings.h"
#include "scripting/script/GUIWindowBindings.h"
#include "scripting/script/Rect.h"

#include "kits/ravlex/Delegate.h"
#include "kits/ravlex/String.h"

namespace e2e_scripts {
namespace {
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_GUI_CONTROL_CALLS)
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_GUI_WINDOW_CALLS)

// The window holds no controls: its background is all it shows.
void WindowFunction(ravlex::Object*, int32_t) {}
} // namespace

void GUIWindowProbe::OnGUI()
{
    if (m_ButtonStyle == nullptr || m_WindowStyle == nullptr)
    {
        TavixEngine::Debug::Log(ravlex::StringNew("GUIWindow: no styles"));
        return;
    }
    auto* content = ravlex::New<TavixEngine::GUIContent>();
    TavixEngine::Rect button{m_ButtonX, m_ButtonY, m_ButtonWidth, m_ButtonHeight};
    if (GUI_INTERNAL_CALL_DoButton(&button, content, m_ButtonStyle->m_Ptr))
        TavixEngine::Debug::Log(ravlex::StringNew("GUIWindow: click"));
    TavixEngine::Rect window{m_WindowX, m_WindowY, m_WindowWidth, m_WindowHeight};
    auto* function = ravlex::DelegateOf<void(int32_t)>::Create(this, &WindowFunction);
    GUI_INTERNAL_CALL_DoWindow(m_WindowID, &window, function, content, m_WindowStyle, nullptr, false);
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
    b.Method("OnGUI", &T::OnGUI);
}
