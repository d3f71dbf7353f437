// RatePrompt: the dialog's answer may destroy the prompt's object with it, so the handlers find the prompt again by
// its instance before they touch it.
#include "game/services/RatePrompt.h"

#include "game/names/ServiceNames.h"
#include "game/services/ConfirmDialog.h"
#include "game/services/GameServices.h"
#include "game/services/ItemCatalog.h"
#include "game/services/ObjectHelpers.h"
#include "game/services/PrefsStore.h"
#include "game/sprites/ScriptClassCast.h"
#include "scripting/script/Application.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Object.h"
#include "scripting/script/PlayerPrefs.h"
#include "scripting/script/Resources.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/String.h"

namespace game {

namespace {

// Shows a rating question in a copy of a popup prefab and acts on the answer. Start builds the
// copy, configures it while it is inactive and then shows it with two callbacks. The rate callback
// leads to OnRate, which records the answer, requests the reward and opens the page, while the
// later callback changes no stored state. Both callbacks hold a plain pointer to the prompt, so
// they check that it is alive before calling it.
ravlex::String* PromptText(const char* text)
{
    return ravlex::StringNew(text);
}

}  // namespace

void RatePrompt::Start()
{
    TavixEngine::Object* prefab = TavixEngine::Resources::LoadAnyType(PromptText(names::kPopupPrefabName));
    dialogObject = AsClass<TavixEngine::GameObject>(TavixEngine::Object::InstantiateClone(RequireAlive(prefab)));
    // The copy stays inactive until it has its parent and its close behaviour, so the player does
    // not see a half-prepared popup.
    RequireAlive(dialogObject)->SetActive(false);
    auto* own = AsClass<TavixEngine::Transform>(GetTransform());
    AsClass<TavixEngine::Transform>(dialogObject->get_transform())->SetParent(RequireAlive(own), true);
    dialog = AsClass<ConfirmDialog>(dialogObject->GetComponent(TypeOf<ConfirmDialog>()));
    // Set before the question is shown, so either answer finds the dialog already told to destroy
    // itself.
    RequireAlive(dialog)->SetDestroyOnClose(true);
    dialogObject->SetActive(true);
    // The callbacks capture a local pointer and test it with Alive before any member call, because
    // the answer can arrive after the prompt's object is gone.
    RatePrompt* prompt = this;
    dialog->ShowTwoButtons(PromptText(names::kRateTitle), PromptText(names::kRateText),
                           ConfirmDialog::DialogCallback::Bind([prompt] {
                               if (TavixEngine::Alive(prompt))
                                   prompt->OnRate();
                           }),
                           ConfirmDialog::DialogCallback::Bind([prompt] {
                               if (TavixEngine::Alive(prompt))
                                   prompt->OnLater();
                           }));
}

void RatePrompt::OnRate()
{
    // From here on only the services and locals are used, not the prompt's own dialog fields,
    // which may refer to a destroyed popup.
    GameServices* services = GameServices::Instance();
    PrefsStore* store = RequireAlive(services->GetOrCreateManager<PrefsStore>());
    // SetValue saves at once, so the rated mark is already stored when the reward is requested and
    // the page opens.
    store->SetValue(PromptText(names::kPrefRated), ravlex::BoxValue(true));
    RequireAlive(services->GetOrCreateManager<ItemCatalog>())->TryBuy(PromptText(names::kRateRewardItem));
    // The pending mark is cleared only after the reward call; if that call raises, the mark keeps
    // its stored value.
    store->SetValue(PromptText(names::kPrefRatePending), ravlex::BoxValue(false));
    // The rating page is a setting, so a build for another store opens its own.
    TavixEngine::Application::OpenURL(
        TavixEngine::PlayerPrefs::GetString(PromptText(names::kRateUrl), PromptText(names::kRateUrlDefault)));
}

}  // namespace game

RAVLEX_DEFINE_CLASS(game::RatePrompt, "Assembly-CSharp.dll", "TavixGame", "RatePrompt")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(dialogObject, dialog);
    RAVLEX_METHODS(Start, OnRate, OnLater);
}
