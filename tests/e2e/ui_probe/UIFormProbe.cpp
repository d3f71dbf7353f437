// UIFormProbe: the form's text changes, selections and editing states, logged.
#include "tests/e2e/ui_probe/UIFormProbe.h"

#include "game/sprites/sp2dUIDropDownMenu.h"
#include "game/sprites/sp2dUITextInput.h"

#include "scripting/script/Debug.h"
#include "scripting/script/Time.h"

#include "kits/ravlex/String.h"

#include <cmath>

namespace e2e_scripts {

namespace {

// A handler is made from a target and a plain function, so this function stands between the two
// and passes the call on to the method. The cast is unchecked and relies on Awake handing over
// this as the target.
void ProbeNameChanged(ravlex::Object* target, game::sp2dUITextInput* field)
{
    static_cast<UIFormProbe*>(target)->NameChanged(field);
}

void ProbePassChanged(ravlex::Object* target, game::sp2dUITextInput* field)
{
    static_cast<UIFormProbe*>(target)->PassChanged(field);
}

void ProbeSelectionShown(ravlex::Object* target) { static_cast<UIFormProbe*>(target)->SelectionShown(); }

} // namespace

int32_t UIFormProbe::Frame()
{
    // Turns the clock into a frame number by rounding to the nearest: with 0.02 seconds per frame,
    // 0.0599 gives 2.995 and so 3, where cutting off would give 2. m_FrameSeconds must not be 0.
    return static_cast<int32_t>(std::lround(TavixEngine::Time::get_unscaledTime() / m_FrameSeconds));
}

void UIFormProbe::Log(const char* what, ravlex::String* detail)
{
    TavixEngine::Debug::Log(ravlex::StringConcat({ravlex::StringNew("UIForm: "), ravlex::Int32ToString(Frame()),
                                                  ravlex::StringNew(" "), ravlex::StringNew(what),
                                                  ravlex::StringNew(" "), detail}));
}

// Each control is optional: one that is not alive gets no handler, and the rest of the form is
// still logged.
void UIFormProbe::Awake()
{
    if (TavixEngine::Alive(m_Name))
        m_Name->AddTextChangedHandlers(game::sp2dUITextInputHandler::Create(this, &ProbeNameChanged));
    if (TavixEngine::Alive(m_Pass))
        m_Pass->AddTextChangedHandlers(game::sp2dUITextInputHandler::Create(this, &ProbePassChanged));
    if (TavixEngine::Alive(m_Menu))
        m_Menu->AddSelectionChangedHandlers(ravlex::Action::Create(this, &ProbeSelectionShown));
}

void UIFormProbe::Update()
{
    // A missing field counts as not selected, so it reads as idle.
    const bool name = TavixEngine::Alive(m_Name) && m_Name->GetSelected();
    const bool pass = TavixEngine::Alive(m_Pass) && m_Pass->GetSelected();
    // Only a change of state is logged, not the state in every frame.
    if (name != nameEditing)
        Log("name", ravlex::StringNew(name ? "editing" : "idle"));
    if (pass != passEditing)
        Log("pass", ravlex::StringNew(pass ? "editing" : "idle"));
    // Stored after both comparisons, to be the previous state for the next update.
    nameEditing = name;
    passEditing = pass;
}

void UIFormProbe::NameChanged(game::sp2dUITextInput* field)
{
    // A notification that leaves the text as it was last logged is dropped, so repeated ones give
    // a single line.
    if (ravlex::StringEquals(field->GetText(), lastName))
        return;
    lastName = field->GetText();
    Log("name text", lastName);
}

void UIFormProbe::PassChanged(game::sp2dUITextInput* field)
{
    // The same filter as for the name, with its own last text, so the two fields don't hide each
    // other's changes.
    if (ravlex::StringEquals(field->GetText(), lastPass))
        return;
    lastPass = field->GetText();
    Log("pass text", lastPass);
}

void UIFormProbe::SelectionShown()
{
    // Every notification is logged, even for the same entry again. The menu needs no check here
    // because Awake subscribes only when it is alive.
    Log("selected", ravlex::StringConcat({ravlex::Int32ToString(m_Menu->GetSelectedIndex()), ravlex::StringNew(" "),
                                          m_Menu->SelectedText()}));
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::UIFormProbe, "Assembly-CSharp.dll", "E2E", "UIFormProbe")
{
    using ravlex::FieldAttributes::NotSerialized;
    using ravlex::FieldAttributes::Public;
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Name, m_Pass, m_Menu, m_FrameSeconds);
    // Public but not serialized: this is running state that is not to be loaded with the four
    // fields above.
    RAVLEX_FIELD(lastName, Public | NotSerialized);
    RAVLEX_FIELD(lastPass, Public | NotSerialized);
    RAVLEX_FIELD(nameEditing, Public | NotSerialized);
    RAVLEX_FIELD(passEditing, Public | NotSerialized);
    RAVLEX_METHODS(NameChanged, PassChanged, SelectionShown);
}
