// ButtonProbe: log lines "ButtonProbe: <what> at <game time>".
#include "tests/e2e/sprite_probe/ButtonProbe.h"

#include "game/sprites/sp2dButton.h"

#include "scripting/script/Debug.h"
#include "scripting/script/Time.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/String.h"

namespace e2e_scripts {

namespace {

// Logs what one button reports in two ways: its events, through the handlers Start adds, and its
// message, through OnButtonPressed. Both end in LogAt and use the same game clock, so their order
// and times can be compared line by line.
void LogAt(const char* what)
{
    TavixEngine::Debug::Log(ravlex::StringConcat({ravlex::StringNew("ButtonProbe: "), ravlex::StringNew(what),
                                                  ravlex::StringNew(" at "),
                                                  ravlex::SingleToString(TavixEngine::Time::get_time())}));
}

} // namespace

void ButtonProbe::Start()
{
    // Without a live button no handlers are added, but the message can still be logged.
    if (!TavixEngine::Alive(m_Button))
        return;
    // The handlers capture nothing and ignore the button they are given, so they do not depend on
    // the probe.
    m_Button->AddDownHandler(game::sp2dButtonHandler::Bind([](game::sp2dButton*) { LogAt("down"); }));
    m_Button->AddUpHandler(game::sp2dButtonHandler::Bind([](game::sp2dButton*) { LogAt("up"); }));
    m_Button->AddPressedHandler(game::sp2dButtonHandler::Bind([](game::sp2dButton*) { LogAt("pressed"); }));
}

void ButtonProbe::OnButtonPressed()
{
    LogAt("message");
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::ButtonProbe, "Assembly-CSharp.dll", "E2E", "ButtonProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Button);
    RAVLEX_METHODS(OnButtonPressed);
}
