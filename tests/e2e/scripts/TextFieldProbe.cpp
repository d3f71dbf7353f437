// TextFieldProbe: the plain field through the skin's text field, the masked one through the field's full form.
#include "tests/e2e/scripts/TextFieldProbe.h"

#include "scripting/script/Debug.h"
#include "scripting/script/EditableTextState.h"
#include "scripting/script/EngineRecords.h"
#include "scripting/script/GUI.h"
#include "scripting/script/GUIContent.h"
#include "scripting/script/GUIEventKind.h"
#include "scripting/script/GUISkin.h"
#include "scripting/script/GUIUtility.h"

#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/Reflection.h"
#include "kits/ravlex/String.h"

namespace e2e_scripts {

// Draws both fields on every GUI event and logs their state only on drawing events. The first
// field's result goes back into m_First and so carries over to the next call, while m_Secret is
// only filled when null and never takes the edited text. The changed flag and the keyboard state
// are captured between the two fields, because the masked field's call could alter what they
// report.
void TextFieldProbe::OnGUI()
{
    using TavixEngine::GUI;
    using TavixEngine::GUIUtility;
    // A string left unset is null, so both fields get an empty text before the first GUI call uses
    // them.
    if (m_First == nullptr)
        m_First = ravlex::StringEmpty();
    if (m_Secret == nullptr)
        m_Secret = ravlex::StringEmpty();
    m_First = GUI::TextFieldText(m_FirstRect, m_First);
    // Read before the masked field, which would set it only for its own change.
    const bool firstChanged = GUI::get_changed();
    // Only the first field is tapped, so the keyboard's owner is the first field once there is one.
    const int32_t owner = GUI::Get().touchTextFieldID;
    // An owner of -1 means no field has the on-screen keyboard, and the test stops there without
    // looking up any state. The cast relies on the lookup being made with the same type.
    const bool held = owner != -1 && static_cast<TavixEngine::EditableTextState*>(
                                         GUIUtility::StateForControl(
                                             ravlex::ClassGetSystemType(
                                                 ravlex::ClassOf<TavixEngine::EditableTextState>()),
                                             owner))
                                             ->touchKeyboard != nullptr;

    auto* content = ravlex::New<TavixEngine::GUIContent>(m_Secret);
    const int32_t secondID =
        GUIUtility::GetControlIDFocusInRect(TavixEngine::FocusType::kKeyboardFocus, m_SecondRect);
    GUI::EditTextField(m_SecondRect, secondID, content, false, -1, GUI::GetSkin()->get_textField(), m_Secret, u'*');
    // The field edits the content object, so the clear text is read from it after the call.
    ravlex::String* clear = content->text;

    TavixEngine::Event* current = TavixEngine::Event::get_current();
    // The return stands after both fields, so input events still reach them; m_Draws therefore
    // counts drawing passes, not calls of OnGUI.
    if (current == nullptr || current->get_type() != TavixEngine::GUIEventKind::kDraw)
        return;
    ++m_Draws;
    // The keyboard control and the touch owner are read here, after both fields, unlike "changed"
    // and "held".
    TavixEngine::Debug::Log(ravlex::StringConcat(
        {ravlex::StringNew("TextField: draw "), ravlex::Int32ToString(m_Draws, nullptr), ravlex::StringNew(" first '"),
         m_First, ravlex::StringNew("' second '"), clear, ravlex::StringNew("' keyboard "),
         ravlex::Int32ToString(GUIUtility::get_keyboardControl(), nullptr), ravlex::StringNew(" touch "),
         ravlex::Int32ToString(GUI::Get().touchTextFieldID, nullptr), ravlex::StringNew(" second id "),
         ravlex::Int32ToString(secondID, nullptr), ravlex::StringNew(" changed "),
         ravlex::Int32ToString(firstChanged ? 1 : 0, nullptr), ravlex::StringNew(" held "),
         ravlex::Int32ToString(held ? 1 : 0, nullptr)}));
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::TextFieldProbe, "Assembly-CSharp.dll", "E2E", "TextFieldProbe")
{
    using T = e2e_scripts::TextFieldProbe;
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_FirstRect", &T::m_FirstRect);
    b.Field("m_SecondRect", &T::m_SecondRect);
    b.Field("m_First", &T::m_First);
    b.Field("m_Secret", &T::m_Secret);
    b.Field("m_Draws", &T::m_Draws);
    b.Method("OnGUI", &T::OnGUI);
}
