// GUIButtonProbe: the two buttons and their click lines.
#include "tests/e2e/scripts/GUIButtonProbe.h"

#include "scripting/script/Debug.h"
#include "scripting/script/GUI.h"
#include "scripting/script/GUIContent.h"
#include "scripting/script/WrappedValues.h"

namespace e2e_scripts {

// Each button call both draws its button and returns whether it was clicked. The two tests stand
// apart, with no else, so the second button is drawn even when the first reports a click.
void GUIButtonProbe::OnGUI()
{
    // This form takes a GUIContent, so the label is wrapped first, while ButtonText below takes
    // the string itself.
    if (TavixEngine::GUI::ButtonContent(m_Rect, TavixEngine::GUIContent::ScratchFromText(m_Label), m_Style))
        TavixEngine::Debug::Log(ravlex::StringNew("GUIButton: styled click"));
    if (TavixEngine::GUI::ButtonText(m_SkinRect, m_Label))
        TavixEngine::Debug::Log(ravlex::StringNew("GUIButton: skin click"));
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::GUIButtonProbe, "Assembly-CSharp.dll", "E2E", "GUIButtonProbe")
{
    using T = e2e_scripts::GUIButtonProbe;
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_Rect", &T::m_Rect);
    b.Field("m_SkinRect", &T::m_SkinRect);
    b.Field("m_Style", &T::m_Style);
    b.Field("m_Label", &T::m_Label);
    b.Method("OnGUI", &T::OnGUI);
}
