// ConfirmDialogFixture: the confirm dialog on code-built objects in the player loop, with the services started: its
// object with the three buttons and the two text meshes, and the text a mesh shows.
#pragma once

#include "tests/services/FrameFixture.h"
#include "tests/sprites/TextSceneFixture.h"

#include "game/services/ConfirmDialog.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dTextMesh.h"

#include <string>

class ConfirmDialogScene : public TextMeshScene<FrameServicesTest>
{
protected:
    void SetUp() override
    {
        TextMeshScene<FrameServicesTest>::SetUp();
        font = NewFont();
        game::GameServices::Instance()->Initialize();
    }

    // The dialog's object (kept in `object`) with its three buttons and two text objects.
    game::ConfirmDialog* NewDialog(const char* name = "dialog")
    {
        object = ScriptObject(name);
        auto* dialog = AddScriptOf<game::ConfirmDialog>(object);
        dialog->okButton = ScriptObject("ok", object);
        dialog->confirmButton = ScriptObject("confirm", object);
        dialog->cancelButton = ScriptObject("cancel", object);
        dialog->titleText = TextObject("title");
        dialog->messageText = TextObject("message");
        return dialog;
    }
    TavixEngine::GameObject* TextObject(const char* name)
    {
        game::sp2dTextMesh* mesh = NewText(font, "", {}, name);
        auto* holder = static_cast<TavixEngine::GameObject*>(mesh->GetGameObject());
        TransformOf(holder)->SetParent(TransformOf(object), true);
        return holder;
    }
    static std::string TextOf(TavixEngine::GameObject* holder)
    {
        auto* mesh = game::AsClass<game::sp2dTextMesh>(holder->GetComponent(game::TypeOf<game::sp2dTextMesh>()));
        return ravlex::StringToUtf8(mesh->settings->text);
    }

    game::sp2dFontData* font = nullptr;
    TavixEngine::GameObject* object = nullptr;
};
