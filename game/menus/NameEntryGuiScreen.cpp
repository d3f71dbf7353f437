// NameEntryGuiScreen: the stretched GUI field, the buttons' visibility and the submit.
#include "game/menus/NameEntryGuiScreen.h"

#include "game/menus/AccountCreation.h"
#include "game/menus/NameEntryScreen.h"
#include "scripting/script/GUI.h"
#include "scripting/script/Matrix4x4.h"
#include "scripting/script/Quaternion.h"
#include "scripting/script/Rect.h"
#include "scripting/script/Renderer.h"

namespace game {

// Draws the name field in layout units, keeps the typed text in nameText, and uses it for the
// button and hint state in Update and for the request in Submit. The length rule, the sending and
// the reply handling are functions shared with NameEntryScreen. The reply returns through the
// static OnAccountCreated, with the screen as its target.
void NameEntryGuiScreen::Update()
{
    ShowNameLengthState(nameText != nullptr ? nameText->Length() : 0, submitButton, shortNameHint);
}

TavixEngine::Matrix4x4 NameEntryGuiScreen::LayoutMatrix(int32_t screenWidth, int32_t screenHeight)
{
    // Each axis has its own factor: a 960 x 640 screen gives 2 and 2, so the field at 50, 80 is
    // drawn at 100, 160 with a size of 400 x 40.
    const TavixEngine::Vector3 scale{static_cast<float>(screenWidth) / kLayoutWidth,
                                     static_cast<float>(screenHeight) / kLayoutHeight, 1.0f};
    return TavixEngine::Matrix4x4::TRS({0, 0, 0}, TavixEngine::Quaternion::GetIdentity(), scale);
}

TavixEngine::Rect NameEntryGuiScreen::FieldRect()
{
    TavixEngine::Rect field;
    field.Set(kFieldX, kFieldY, kFieldWidth, kFieldHeight);
    return field;
}

void NameEntryGuiScreen::OnGUI()
{
    // Set before the field is drawn, because the matrix applies to the controls that follow it.
    TavixEngine::GUI::set_matrix(LayoutMatrix(TavixEngine::Screen::get_width(), TavixEngine::Screen::get_height()));
    nameText = TavixEngine::GUI::TextFieldLimited(FieldRect(), nameText, account_creation::kMaxNameLength);
}

void NameEntryGuiScreen::Submit()
{
    SubmitTypedName(nameText, this, &NameEntryGuiScreen::OnAccountCreated);
}

void NameEntryGuiScreen::OnAccountCreated(ravlex::Object* target, int32_t status, BackendReply* reply)
{
    // The screen may be destroyed before the reply arrives; the reply is then ignored.
    if (TavixEngine::Alive(static_cast<NameEntryGuiScreen*>(target)))
        HandleTypedNameCreated(status, reply);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::NameEntryGuiScreen, "Assembly-CSharp.dll", "TavixGame", "NameEntryGuiScreen")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(submitButton, shortNameHint, nameText);
    RAVLEX_METHODS(Start, Update, OnGUI, Submit, OnAccountCreated);
}
