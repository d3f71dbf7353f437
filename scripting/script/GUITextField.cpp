// GUI text fields: the field's state found by its control ID, the on-screen keyboard a press inside opens, what
// the keyboard typed taken back on drawing, and masked drawing. There is no key handling of the field's own.
#include "scripting/script/GUI.h"

#include "scripting/script/EditableTextState.h"
#include "scripting/script/EngineRecords.h"
#include "scripting/script/GUIContent.h"
#include "scripting/script/GUIEventKind.h"
#include "scripting/script/GUISkin.h"
#include "scripting/script/GUIUtility.h"
#include "scripting/script/TouchScreenKeyboard.h"
#include "scripting/script/WrappedValues.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Reflection.h"
#include "kits/ravlex/String.h"

#include <string>

namespace TavixEngine {

namespace {
using namespace GUIEventKind;

int32_t PlainType()
{
    return ravlex::NullCheck(Event::get_current())->get_type();
}

EditableTextState* TextStateOf(int32_t controlID)
{
    return static_cast<EditableTextState*>(GUIUtility::StateForControl(
        ravlex::ClassGetSystemType(ravlex::ClassOf<EditableTextState>()), controlID));
}

// The content's text cut to its first maxLength units when a limit of 0 or more is passed.
void CutToLimit(GUIContent* content, int32_t maxLength)
{
    ravlex::String* text = content->text;
    if (maxLength >= 0 && text != nullptr && text->Length() > maxLength)
        content->text = ravlex::StringSubstring(text, 0, maxLength);
}

ravlex::String* RunTextField(Rect position, ravlex::String* text, int32_t maxLength)
{
    GUIContent* content = GUIContent::ScratchFromText(text);
    const int32_t id = GUIUtility::GetControlIDFocusInRect(FocusType::kKeyboardFocus, position);
    GUIStyle* style = ravlex::NullCheck(GUI::Get().currentSkin)->get_textField();
    GUI::EditTextField(position, id, content, false, maxLength, style, nullptr, 0);
    return content->text;
}
} // namespace

ravlex::String* GUI::TextFieldText(Rect position, ravlex::String* text)
{
    return RunTextField(position, text, -1);
}

ravlex::String* GUI::TextFieldLimited(Rect position, ravlex::String* text, int32_t maxLength)
{
    return RunTextField(position, text, maxLength);
}

void GUI::EditTextField(Rect position, int32_t id, GUIContent* content, bool multiline, int32_t maxLength,
                        GUIStyle* style, ravlex::String* maskText, char16_t maskChar)
{
    ravlex::NullCheck(content);
    CutToLimit(content, maxLength);
    GUIUtility::RequireGUIPass();
    EditableTextState* state = TextStateOf(id);
    ravlex::NullCheck(state->content)->text = content->text;
    state->StoreBackup();
    state->position = position;
    state->style = style;
    state->multiline = multiline;
    state->controlID = id;
    state->SyncFocusAndClamp();
    if (id == GUIUtility::get_keyboardControl() && PlainType() != kLayoutPass)
        state->RecomputeScrollIfDirty();
    HandleTextFieldTouch(position, id, content, multiline, maxLength, style, maskText, maskChar, state);
}

void GUI::HandleTextFieldTouch(Rect position, int32_t id, GUIContent* content, bool multiline, int32_t maxLength,
                               GUIStyle* style, ravlex::String* maskText, char16_t maskChar,
                               EditableTextState* state)
{
    Event* event = ravlex::NullCheck(Event::get_current());
    const int32_t type = event->get_type();
    if (type == kPointerDown)
    {
        if (!position.ContainsPoint(event->get_mousePosition()))
            return;
        GUIUtility::set_hotControl(id);
        Statics& statics = Get();
        // The field that owned the keyboard lets go of it; the keyboard itself stays open for the new owner.
        if (statics.touchTextFieldID != -1 && statics.touchTextFieldID != id)
            TextStateOf(statics.touchTextFieldID)->touchKeyboard = nullptr;
        statics.touchTextFieldID = id;
        if (GUIUtility::get_keyboardControl() != id)
            GUIUtility::set_keyboardControl(id);
        state->touchKeyboard = TouchScreenKeyboard::OpenFull(maskText != nullptr ? maskText : content->text, 0, true,
                                                             multiline, maskText != nullptr, false,
                                                             ravlex::StringEmpty());
        event->Use();
        return;
    }
    if (type != kDraw)
        return;
    if (TouchScreenKeyboard* keyboard = state->touchKeyboard)
    {
        content->text = keyboard->get_text();
        CutToLimit(content, maxLength);
        if (keyboard->get_done())
        {
            state->touchKeyboard = nullptr;
            set_changed(true);
        }
    }
    ravlex::String* shown = content->text;
    if (maskText != nullptr)
        content->text = MaskedFieldText(shown, maskChar);
    ravlex::NullCheck(style)->DrawForControl(position, content, id, false);
    content->text = shown;
}

ravlex::String* GUI::MaskedFieldText(ravlex::String* text, char16_t maskChar)
{
    const int32_t type = PlainType();
    if (type != kDraw && type != kPointerDown)
        return text;
    const int32_t units = ravlex::NullCheck(text)->Length();
    return ravlex::StringNewUtf16(std::u16string(static_cast<size_t>(units), maskChar));
}

} // namespace TavixEngine
