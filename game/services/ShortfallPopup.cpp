// ShortfallPopup: the dialog closes itself on either answer; the confirm's handler finds the popup again by its
// instance, which the answer may have destroyed.
#include "game/services/ShortfallPopup.h"

#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/ConfirmDialog.h"
#include "game/services/GameServices.h"
#include "game/services/ObjectHelpers.h"
#include "game/services/SceneLoader.h"
#include "game/sprites/ScriptClassCast.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Object.h"
#include "scripting/script/Resources.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

namespace game {

namespace {

// Shows a currency shortage as a two-button dialog and routes its confirm to the shop. Open clones
// the prefab and hands the clone to Setup, which fills root and so has to run before SetDepth.
// Confirm leads to OpenShop, which loads the shop scene or, when the shop object is already there,
// calls the opener kept here. That opener is static, so one registration serves every popup.
ShortfallPopup::ShopOpener s_ShopOpener = nullptr;

// How far in front of a popup that sits in front of the screen the shop opens.
constexpr float kShopDepthOffset = 60.0f;

TavixEngine::Transform* TransformOfObject(TavixEngine::GameObject* object)
{
    return static_cast<TavixEngine::Transform*>(RequireAlive(object)->get_transform());
}

}  // namespace

void ShortfallPopup::SetShopOpener(ShopOpener opener)
{
    s_ShopOpener = opener;
}

void ShortfallPopup::Setup(ravlex::String* currency)
{
    root = AsClass<TavixEngine::GameObject>(GetGameObject());
    auto* dialog = AsClass<ConfirmDialog>(root->GetComponent(TypeOf<ConfirmDialog>()));
    // Only the common currency's text picks the common title; any other text, an unknown one
    // included, gets the premium title.
    const bool common = ravlex::StringEquals(currency, ravlex::StringNew(names::kPrefCommonCurrency));
    // The callbacks run after Setup has returned, so they capture the pointer by value and ask
    // Alive before using it instead of counting on the popup still being there.
    ShortfallPopup* popup = this;
    RequireAlive(dialog)->ShowTwoButtons(
        ravlex::StringNew(common ? names::kShortfallTitleCommon : names::kShortfallTitlePremium),
        ravlex::StringNew(names::kShortfallBody), ConfirmDialog::DialogCallback::Bind([popup] {
            if (TavixEngine::Alive(popup))
                popup->OpenShop();
        }),
        ConfirmDialog::DialogCallback::Bind([popup] {
            if (TavixEngine::Alive(popup))
                popup->Dismiss();
        }));
}

void ShortfallPopup::SetDepth(float z)
{
    // The position is read first and written back whole, so x and y stay as they are and only z
    // changes.
    TavixEngine::Transform* transform = TransformOfObject(root);
    TavixEngine::Vector3 position = transform->GetPosition();
    position.z = z;
    transform->SetPosition(position);
}

void ShortfallPopup::OpenShop()
{
    // Takes the object from the component rather than from root, so this does not depend on Setup.
    const float z = TransformOfObject(AsClass<TavixEngine::GameObject>(GetGameObject()))->GetPosition().z;
    // A popup at z -100 gives -160, one at -1 gives -61; at 0 or 25 the depth is 0.
    const float depth = z < 0.0f ? z - kShopDepthOffset : 0.0f;
    TavixEngine::GameObject* shop = TavixEngine::GameObject::Find(ravlex::StringNew(names::kShopObjectName));
    if (!TavixEngine::Alive(shop)) {
        // An additive load happens at the next frame, so there is no shop object yet to hand to
        // the opener, and the method returns. The depth travels with the request and is used when
        // the loaded scene is adopted.
        RequireAlive(GameServices::Instance()->GetSceneLoader())
            ->LoadScene(ravlex::StringNew(names::kShopScene), static_cast<int32_t>(SceneLoadMode::Additive), nullptr,
                        depth);
        return;
    }
    if (s_ShopOpener != nullptr)
        s_ShopOpener(shop);
}

void ShortfallPopup::Open(ravlex::String* currency)
{
    // Each stage is checked before the next one uses it: the prefab, its clone, then the popup
    // component on the clone. SetDepth is not called here, so the popup stays at the depth it was
    // cloned with.
    TavixEngine::Object* prefab = TavixEngine::Resources::LoadAnyType(ravlex::StringNew(names::kPopupPrefabName));
    auto* copy = AsClass<TavixEngine::GameObject>(TavixEngine::Object::InstantiateClone(RequireAlive(prefab)));
    auto* popup = AsClass<ShortfallPopup>(RequireAlive(copy)->GetComponent(TypeOf<ShortfallPopup>()));
    RequireAlive(popup)->Setup(currency);
}

}  // namespace game

RAVLEX_DEFINE_CLASS(game::ShortfallPopup, "Assembly-CSharp.dll", "TavixGame", "ShortfallPopup")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(root);
    RAVLEX_METHODS(Setup, SetDepth, OpenShop, Dismiss, Open);
}
