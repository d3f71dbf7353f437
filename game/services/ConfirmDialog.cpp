// ConfirmDialog: showing, the buttons' cameras and the three answers.
#include "game/services/ConfirmDialog.h"

#include "game/names/MenuNames.h"
#include "game/services/GameServices.h"
#include "game/services/SceneLoader.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dButton.h"
#include "game/sprites/sp2dCamera.h"
#include "game/sprites/sp2dTextMesh.h"

#include "scripting/script/Camera.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Resources.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"

namespace game {

namespace {

// Raises a null reference when the holder is null or carries no text mesh.
void ShowText(TavixEngine::GameObject* holder, ravlex::String* text)
{
    auto* mesh = AsClass<sp2dTextMesh>(ravlex::NullCheck(holder)->GetComponent(TypeOf<sp2dTextMesh>()));
    // A null text shows as empty: the mesh cannot lay out a null one, and a dialog stopped there would show no
    // button to close it by.
    ravlex::NullCheck(mesh)->ChangeText(ravlex::StringConcat(text, nullptr));
    mesh->RebuildMesh();
}

} // namespace

// None of the three show methods activates the dialog's own object, so a dialog hidden by Close
// has to be activated by whoever holds it.
void ConfirmDialog::ShowMessage(ravlex::String* title, ravlex::String* message)
{
    BindButtonCameras();
    CentreOnActiveCamera();
    // This form resets the flag, while the other two leave it as it was. A caller that wants this
    // message destroyed on closing must set the flag after this call, not before.
    destroyOnClose = false;
    SetTexts(title, message);
    ShowButtons(true);
}

void ConfirmDialog::ShowMessageWithCallback(ravlex::String* title, ravlex::String* message,
                                            DialogCallback* okHandler)
{
    BindButtonCameras();
    CentreOnActiveCamera();
    // May be null: Answer skips a null handler, and the button then only closes the dialog with
    // its sound.
    onOk = okHandler;
    SetTexts(title, message);
    ShowButtons(true);
}

void ConfirmDialog::ShowTwoButtons(ravlex::String* title, ravlex::String* message, DialogCallback* confirmHandler,
                                   DialogCallback* cancelHandler)
{
    BindButtonCameras();
    CentreOnActiveCamera();
    // Both handlers are replaced, even by null, so none from an earlier question on the same
    // dialog can run.
    onConfirm = confirmHandler;
    onCancel = cancelHandler;
    SetTexts(title, message);
    ShowButtons(false);
}

void ConfirmDialog::ShowButtons(bool single)
{
    // The question's buttons switch cancel first, as the message's switch OK first.
    if (single)
    {
        // The wanted button is switched on before the others go off, so a raise over a missing
        // confirm or cancel button still leaves OK active.
        ravlex::NullCheck(okButton)->SetActive(true);
        ravlex::NullCheck(confirmButton)->SetActive(false);
        ravlex::NullCheck(cancelButton)->SetActive(false);
    }
    else
    {
        ravlex::NullCheck(cancelButton)->SetActive(true);
        ravlex::NullCheck(confirmButton)->SetActive(true);
        ravlex::NullCheck(okButton)->SetActive(false);
    }
}

void ConfirmDialog::SetTexts(ravlex::String* title, ravlex::String* message)
{
    ShowText(titleText, title);
    ShowText(messageText, message);
}

void ConfirmDialog::BindButtonCameras()
{
    // Looked up on every show, because a dialog that is kept and reused may meet another active
    // camera than last time. A null result is stored in the buttons as well.
    TavixEngine::Camera* camera = SceneLoader::FindActiveCamera();
    auto* buttons = static_cast<ravlex::ArrayOf<TavixEngine::Component*>*>(
        GetComponentsInChildrenOfType(TypeOf<sp2dButton>()));
    for (int32_t i = 0; i < buttons->Length(); ++i)
        static_cast<sp2dButton*>((*buttons)[i])->viewCamera = camera;
}

void ConfirmDialog::CentreOnActiveCamera()
{
    TavixEngine::Camera* camera = SceneLoader::FindActiveCamera();
    // Without an active orthographic camera the dialog stays where it is.
    if (!TavixEngine::Alive(camera) || !camera->get_orthographic())
        return;
    // An orthographic camera shows its own place in the middle; the toolkit's camera publishes what it shows as
    // extents from its place instead.
    TavixEngine::Vector3 middle = ravlex::NullCheck(AsClass<TavixEngine::Transform>(camera->GetTransform()))->GetPosition();
    auto* toolkit = AsClass<sp2dCamera>(camera->GetComponent(TypeOf<sp2dCamera>()));
    if (TavixEngine::Alive(toolkit))
    {
        // The extents are offsets from the camera, so their middle is added to its place. With a
        // left edge of -2 and a width of 10 the offset is 3, and a camera at x 5 gives 8; extents
        // from -5 with width 10 add nothing.
        const TavixEngine::Rect extents = toolkit->ScreenExtents();
        middle.x += extents.m_XMin + extents.m_Width / 2;
        middle.y += extents.m_YMin + extents.m_Height / 2;
    }
    auto* transform = ravlex::NullCheck(AsClass<TavixEngine::Transform>(GetTransform()));
    const TavixEngine::Vector3 position = transform->GetPosition();
    // Only x and y move. The dialog keeps its own z, so a depth given through SetDepth survives
    // later shows.
    transform->SetPosition({middle.x, middle.y, position.z});
}

void ConfirmDialog::SetDepth(float z)
{
    auto* transform = ravlex::NullCheck(AsClass<TavixEngine::Transform>(GetTransform()));
    TavixEngine::Vector3 position = transform->GetPosition();
    position.z = z;
    transform->SetPosition(position);
}

// A dialog that is kept is only deactivated, so its texts and handlers remain until the next show
// replaces them.
void ConfirmDialog::Close()
{
    auto* object = static_cast<TavixEngine::GameObject*>(GetGameObject());
    if (destroyOnClose)
        TavixEngine::Object::DestroyWithoutDelay(object);
    else
        ravlex::NullCheck(object)->SetActive(false);
}

// The handler runs before the sound, so a handler that raises also prevents the click. A null
// handler still gets the sound.
void ConfirmDialog::Answer(DialogCallback* callback)
{
    if (callback != nullptr)
        callback->Invoke();
    GameServices::Instance()->GetSoundPlayer()->PlaySound(ravlex::StringNew(names::ClickSoundName), false, 1.0f,
                                                          1.0f);
}

void ConfirmDialog::OnConfirm()
{
    // Closing comes before the handler, which may show this same dialog again; the other way
    // round, Close would hide what the handler had just opened. The other two answers keep the
    // same order.
    Close();
    Answer(onConfirm);
}

void ConfirmDialog::OnCancel()
{
    Close();
    Answer(onCancel);
}

void ConfirmDialog::OnOk()
{
    Close();
    Answer(onOk);
}

// Gives the caller a new copy on each call, with no texts, handlers or buttons set; one of the
// show methods on its dialog component has to follow.
TavixEngine::GameObject* ConfirmDialog::FreshCopy()
{
    TavixEngine::Object* source = TavixEngine::Resources::LoadAnyType(ravlex::StringNew(names::MessagePopupResource));
    // Tested before cloning, so a missing resource raises a null reference and makes no copy.
    if (!TavixEngine::Alive(source))
        ravlex::NullCheck<ravlex::Object>(nullptr);
    // The resource is loaded without a type, so its kind is known only from this cast, which
    // answers null instead of raising.
    auto* copy = static_cast<TavixEngine::GameObject*>(
        ravlex::IsInstance(TavixEngine::Object::InstantiateClone(source), ravlex::ClassOf<TavixEngine::GameObject>()));
    if (copy == nullptr) // raw null test: the cast's answer for a copy of another kind
        ravlex::Raise<ravlex::InvalidCastException>("Specified cast is not valid.");
    return copy;
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::ConfirmDialog, "Assembly-CSharp.dll", "TavixGame", "ConfirmDialog")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(okButton, confirmButton, cancelButton, titleText, messageText, onConfirm, onCancel, onOk,
                  destroyOnClose);
    RAVLEX_METHODS(Start, ShowMessage, ShowMessageWithCallback, ShowTwoButtons, SetDestroyOnClose, SetTexts,
                   BindButtonCameras, CentreOnActiveCamera, SetDepth, OnConfirm, OnCancel, OnOk);
}
