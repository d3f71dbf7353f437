// UITapProbe: the message log and the switches at chosen frames.
#include "tests/e2e/ui_probe/UITapProbe.h"

#include "game/sprites/UIClock.h"
#include "game/sprites/sp2dUIAudioManager.h"
#include "game/sprites/sp2dUIManager.h"
#include "game/sprites/sp2dUIScrollbar.h"

#include "scripting/script/Camera.h"
#include "scripting/script/Debug.h"
#include "scripting/script/Time.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"

#include <cmath>

namespace e2e_scripts {

namespace {

ravlex::String* Text(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

} // namespace

int32_t UITapProbe::Frame()
{
    // Rounds to the nearest number because the clock may read just under a multiple: at 0.05 a
    // time of 0.0999 gives 1.998 and so frame 2, where truncation would give 1. Unscaled time
    // keeps the count going once Update has set the time scale to 0. m_FrameSeconds must not be
    // zero.
    return static_cast<int32_t>(std::lround(TavixEngine::Time::get_unscaledTime() / m_FrameSeconds));
}

void UITapProbe::Heard(const char* method)
{
    TavixEngine::Debug::Log(
        ravlex::StringConcat({Text("UITap: "), ravlex::Int32ToString(Frame()), Text(" "), Text(method)}));
}

void UITapProbe::ReportAudioManagers()
{
    // First, so that a scene without one gets its manager made here.
    game::sp2dUIAudioManager* current = game::sp2dUIAudioManager::Current();
    auto* found = static_cast<ravlex::ArrayOf<ravlex::Object*>*>(TavixEngine::Object::FindObjectsOfType(
        ravlex::ClassGetTypeObject(ravlex::ClassOf<game::sp2dUIAudioManager>())));
    int32_t live = 0;
    for (int32_t i = 0; found != nullptr && i < found->Length(); ++i)
    {
        auto* manager = static_cast<game::sp2dUIAudioManager*>(
            ravlex::IsInstance((*found)[i], ravlex::ClassOf<game::sp2dUIAudioManager>()));
        // A disabled manager is left out of the count, so the log line can name a holder that its
        // number does not include. Alive stands first, so get_enabled is not called on a null or
        // destroyed manager.
        live += TavixEngine::Alive(manager) && manager->get_enabled() ? 1 : 0;
    }
    ravlex::String* holder =
        TavixEngine::Alive(current) ? ravlex::NullCheck(current->GetGameObject())->get_name() : Text("none");
    TavixEngine::Debug::Log(ravlex::StringConcat(
        {Text("UITap: audio managers "), ravlex::Int32ToString(live), Text(", current on "), holder}));
}

void UITapProbe::Update()
{
    const int32_t frame = Frame();
    // The number comes from the time, so a step fires only when an update rounds to exactly its
    // frame; the run has to advance by m_FrameSeconds per update for each to happen once.
    if (frame == 2)
        ReportAudioManagers();
    // The test above 0 is what makes 0 mean never, since an early update can itself be numbered 0.
    if (m_MultiTouchFrame > 0 && frame == m_MultiTouchFrame && TavixEngine::Alive(m_Manager))
    {
        m_Manager->SetMultiTouchMode(true);
        Heard("multi-touch");
    }
    if (m_DestroyCameraFrame > 0 && frame == m_DestroyCameraFrame && TavixEngine::Alive(m_Manager))
    {
        TavixEngine::Object::DestroyImmediate(m_Manager->GetPickCamera(), false);
        Heard("camera-destroyed");
    }
    if (m_PauseFrame > 0 && frame == m_PauseFrame)
    {
        TavixEngine::Time::set_timeScale(0);
        Heard("paused");
    }
    // The R format writes enough digits to read the same float back.
    if (TavixEngine::Alive(m_Scrollbar))
        TavixEngine::Debug::Log(ravlex::StringConcat(
            {Text("UITap: "), ravlex::Int32ToString(frame), Text(" scrollbar "),
             ravlex::SingleToString(m_Scrollbar->GetValue(), Text("R")), Text(" at "),
             ravlex::SingleToString(TavixEngine::Time::get_realtimeSinceStartup(), Text("R"))}));
    // Strictly later than the pause: with m_PauseFrame 10 the first clock line is that of frame
    // 11.
    if (m_PauseFrame > 0 && frame > m_PauseFrame)
        TavixEngine::Debug::Log(ravlex::StringConcat({Text("UITap: "), ravlex::Int32ToString(frame), Text(" clock "),
                                                      ravlex::SingleToString(game::UIClock::DeltaTime())}));
}

// Pastes item and event into the method's name and joins their strings into the same text: A and
// Down give ADown(), which calls Heard("ADown").
#define UI_TAP_PROBE_METHOD(item, event) \
    void UITapProbe::item##event() { Heard(#item #event); }
#define UI_TAP_PROBE_ITEM(item)                                                                                        \
    UI_TAP_PROBE_METHOD(item, Down) UI_TAP_PROBE_METHOD(item, Up) UI_TAP_PROBE_METHOD(item, Click)                    \
    UI_TAP_PROBE_METHOD(item, Release)
UI_TAP_PROBE_ITEM(A)
UI_TAP_PROBE_ITEM(B)
UI_TAP_PROBE_ITEM(C)
UI_TAP_PROBE_ITEM(P)
UI_TAP_PROBE_ITEM(M)
UI_TAP_PROBE_ITEM(N)
UI_TAP_PROBE_ITEM(F)
#undef UI_TAP_PROBE_ITEM
#undef UI_TAP_PROBE_METHOD

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::UITapProbe, "Assembly-CSharp.dll", "E2E", "UITapProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Manager, m_FrameSeconds, m_MultiTouchFrame, m_PauseFrame, m_DestroyCameraFrame, m_Scrollbar);
    // Written out by hand, seven items times four events: a new item needs its four names here as
    // well as an entry in the list above and in the header's.
    RAVLEX_METHODS(ADown, AUp, AClick, ARelease, BDown, BUp, BClick, BRelease, CDown, CUp, CClick, CRelease, PDown,
                   PUp, PClick, PRelease, MDown, MUp, MClick, MRelease, NDown, NUp, NClick, NRelease, FDown, FUp,
                   FClick, FRelease);
}
