// ConfirmDialog: the game's one message box: a title, a message and either OK or confirm and cancel. A press closes
// the dialog (hides or destroys its object) before its callback runs, so the callback may show it again.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Delegate.h"
#include "kits/ravlex/String.h"

namespace TavixEngine {
struct GameObject;
}

namespace game {

struct ConfirmDialogCallbackKind {};

struct ConfirmDialog : TavixEngine::MonoBehaviour {
    ConfirmDialog() = default;
    RAVLEX_STAMP_CONSTRUCTOR(ConfirmDialog, TavixEngine::MonoBehaviour)

    // Combined handlers run in combine order.
    using DialogCallback = ravlex::DelegateOf<void(), ConfirmDialogCallbackKind>;

    TavixEngine::GameObject* okButton = nullptr;
    TavixEngine::GameObject* confirmButton = nullptr;
    TavixEngine::GameObject* cancelButton = nullptr;
    TavixEngine::GameObject* titleText = nullptr;    // carries the title's text mesh
    TavixEngine::GameObject* messageText = nullptr;  // carries the message's text mesh
    DialogCallback* onConfirm = nullptr;
    DialogCallback* onCancel = nullptr;
    DialogCallback* onOk = nullptr;
    bool destroyOnClose = false;

    void Start() {}

    // A fresh copy of the game's message box from the resources (MessagePopupResource), as made: a missing
    // resource raises NullReferenceException, a copy that is no game object InvalidCastException.
    static TavixEngine::GameObject* FreshCopy();

    // A message with OK; hides on close again.
    void ShowMessage(ravlex::String* title, ravlex::String* message);
    // A message whose OK calls the handler; the close mode is kept.
    void ShowMessageWithCallback(ravlex::String* title, ravlex::String* message, DialogCallback* okHandler);
    // A question with confirm and cancel; the close mode is kept.
    void ShowTwoButtons(ravlex::String* title, ravlex::String* message, DialogCallback* confirmHandler,
                        DialogCallback* cancelHandler);
    // Callers set it after showing: true destroys the object on a press instead of hiding it.
    void SetDestroyOnClose(bool flag) { destroyOnClose = flag; }
    void SetTexts(ravlex::String* title, ravlex::String* message);
    // Every button of the dialog reacts through the scene's active camera, whichever scene shows it.
    void BindButtonCameras();
    // The dialog stands in the middle of what the scene's active camera shows (the scenes are laid out on design
    // screens of different sizes, and one place would put it off some of them), its depth kept.
    void CentreOnActiveCamera();
    void SetDepth(float z);

    void OnConfirm();
    void OnCancel();
    void OnOk();

private:
    void ShowButtons(bool single);
    void Close();
    static void Answer(DialogCallback* callback);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::ConfirmDialog)
