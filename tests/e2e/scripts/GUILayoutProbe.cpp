// GUILayoutProbe: laid-out window, slider and scroll area in the probe's own skin.
#include "tests/e2e/scripts/GUILayoutProbe.h"

#include "scripting/script/Debug.h"
#include "scripting/script/GUI.h"
#include "scripting/script/GUIAutoLayout.h"
#include "scripting/script/GUIEventKind.h"
#include "scripting/script/GUISkin.h"
#include "scripting/script/GUIUtility.h"

#include "kits/ravlex/String.h"

#include <initializer_list>

namespace e2e_scripts {
namespace {
// Each OnGUI pass sets the stored skin, then runs the window, the slider and the scroll area in
// that order. The window rectangle, slider value and scroll position live in fields: each is
// passed in, and the value that comes back is stored for the next pass. The slider and the scroll
// position are compared with their fields before that store, so a change is logged once, in the
// pass that made it. WindowFunction gets no pointer to the probe and reports only through Log.
void Log(std::initializer_list<const ravlex::String*> parts)
{
    TavixEngine::Debug::Log(ravlex::StringConcat(parts));
}

void WindowFunction(int32_t)
{
    using TavixEngine::GUIAutoLayout;
    GUIAutoLayout::ButtonText(ravlex::StringNew("A"), nullptr);
    // A's result is dropped above, so only a click on B reaches the log.
    if (GUIAutoLayout::ButtonText(ravlex::StringNew("B"), nullptr))
        Log({ravlex::StringNew("GUILayout: click B")});
}
} // namespace

void GUILayoutProbe::OnGUI()
{
    using namespace TavixEngine;
    // GetSlot below reads from the skin, so a pass without a live one draws nothing; the line is
    // logged again on each such pass.
    if (!Alive(m_Skin))
    {
        Log({ravlex::StringNew("GUILayout: no skin")});
        return;
    }
    GUI::SetSkin(m_Skin);
    m_WindowRect = GUIAutoLayout::AutoWindow(m_WindowID, m_WindowRect,
                                             WindowFunction::Bind([](int32_t id) { e2e_scripts::WindowFunction(id); }),
                                             ravlex::StringNew(""), nullptr);

    // The ID is requested on every pass that draws, outside any condition, so the sequence of
    // requests stays the same from pass to pass.
    const int32_t sliderID = GUIUtility::GetControlID(GUI::KindHint(u"probe slider"), FocusType::kNoFocus);
    const float value = GUI::SliderControl(m_SliderRect, m_SliderValue, 0, m_SliderStart, m_SliderEnd,
                                           m_Skin->GetSlot(8), m_Skin->GetSlot(9), true, sliderID);
    // The comparison is exact, so even the smallest step logs: with 0.25 stored and 0.5 returned,
    // the line shows 0.5 and the next pass starts from 0.5.
    if (value != m_SliderValue)
        Log({ravlex::StringNew("GUILayout: slider "), ravlex::SingleToString(value)});
    m_SliderValue = value;

    GUIAutoLayout::BeginFixedArea(m_AreaRect);
    const Vector2 scroll = GUIAutoLayout::BeginScrollArea(m_Scroll, nullptr);
    for (const char* label : {"1", "2", "3", "4"})
        GUIAutoLayout::ButtonText(ravlex::StringNew(label), nullptr);
    // The areas are nested, so the inner scroll area has to end before the fixed area around it.
    GUIAutoLayout::EndScrollArea();
    GUIAutoLayout::EndFixedArea();
    // m_Scroll still holds the position passed to BeginScrollArea; storing the new one earlier
    // would hide every change.
    if (scroll.x != m_Scroll.x || scroll.y != m_Scroll.y)
        Log({ravlex::StringNew("GUILayout: scroll "), ravlex::SingleToString(scroll.x), ravlex::StringNew(" "),
             ravlex::SingleToString(scroll.y)});
    m_Scroll = scroll;
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::GUILayoutProbe, "Assembly-CSharp.dll", "E2E", "GUILayoutProbe")
{
    using T = e2e_scripts::GUILayoutProbe;
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_Skin", &T::m_Skin, ravlex::FieldAttributes::Public);
    b.Field("m_WindowID", &T::m_WindowID, ravlex::FieldAttributes::Public);
    b.Field("m_WindowRect", &T::m_WindowRect, ravlex::FieldAttributes::Public);
    b.Field("m_SliderRect", &T::m_SliderRect, ravlex::FieldAttributes::Public);
    b.Field("m_SliderStart", &T::m_SliderStart, ravlex::FieldAttributes::Public);
    b.Field("m_SliderEnd", &T::m_SliderEnd, ravlex::FieldAttributes::Public);
    b.Field("m_SliderValue", &T::m_SliderValue, ravlex::FieldAttributes::Public);
    b.Field("m_AreaRect", &T::m_AreaRect, ravlex::FieldAttributes::Public);
    b.Field("m_Scroll", &T::m_Scroll, ravlex::FieldAttributes::Public);
    b.Method("OnGUI", &T::OnGUI);
}
