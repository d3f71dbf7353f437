// HeaderWidget: the balances, the gained amounts, the purchase event's handler and the wallet button.
#include "game/menus/HeaderWidget.h"

#include "game/fight/SharedOverlays.h"
#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/EventHub.h"
#include "game/services/GameServices.h"
#include "game/services/ItemCatalog.h"
#include "game/services/OnlineManager.h"
#include "game/services/PrefsStore.h"
#include "game/services/SceneLoader.h"
#include "game/services/SessionStore.h"
#include "game/services/SoundPlayer.h"
#include "game/services/TextFormatUtil.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dButton.h"
#include "game/sprites/sp2dCamera.h"
#include "game/sprites/sp2dCameraAnchor.h"
#include "game/sprites/sp2dTextMesh.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"

#include <string>

namespace game {

namespace {

ravlex::String* HeaderText(const char* text)
{
    return ravlex::StringNew(text);
}

// The new text is set first and the mesh rebuilt from it after; keep that order, or the rebuild
// would work from the old text.
void HeaderShow(sp2dTextMesh* mesh, ravlex::String* text)
{
    ravlex::NullCheck(mesh)->ChangeText(text);
    mesh->RebuildMesh();
}

// The holder must exist, but a holder without a text mesh gives null here, which HeaderShow's
// check then catches.
sp2dTextMesh* HeaderMesh(TavixEngine::GameObject* holder)
{
    return AsClass<sp2dTextMesh>(ravlex::NullCheck(holder)->GetComponent(TypeOf<sp2dTextMesh>()));
}

// Takes 64 bits because the premium balance is held as one; a narrower parameter would cut large
// values.
ravlex::String* HeaderDecimal(int64_t value)
{
    return ravlex::StringNew(std::to_string(value).c_str());
}

// One gained amount: hidden at zero or below, else its first text mesh shows the prefixed, padded value.
void ShowHeaderAmount(TavixEngine::GameObject* amount, int32_t value, int32_t width)
{
    if (value <= 0)
    {
        ravlex::NullCheck(amount)->SetActive(false);
        return;
    }
    ravlex::NullCheck(amount)->SetActive(true);
    auto* mesh = AsClass<sp2dTextMesh>(amount->GetComponentInChildrenOfType(TypeOf<sp2dTextMesh>()));
    // The value is padded before the prefix goes on, so the width counts the number alone and the
    // shown text is longer by the prefix.
    HeaderShow(mesh, ravlex::StringConcat(HeaderText(names::AmountPrefixText), TextFormatUtil::PadLeftNumber(value, width)));
}

// The store counts as ready only under a boolean true: a missing key (no screen has said so yet) or a value of
// another type is not ready.
bool WalletStoreReady()
{
    SessionStore* store = GameServices::Instance()->GetOrCreateManager<SessionStore>();
    ravlex::String* key = HeaderText(names::StoreReadyFlagKey);
    // Asked before the value is read, since the key may not have been stored yet.
    if (!store->Contains(key))
        return false;
    ravlex::Object* value = store->GetValue(key);
    // The class is compared before unboxing, because a box of another type must not be read as a
    // bool.
    return value != nullptr && value->GetClass() == ravlex::ClassOf<bool>() &&
           ravlex::UnboxValue<bool>(value);
}

} // namespace

// Has to run before Setup, RefreshTexts or a purchase event, since these use the catalogue and the
// preferences without a check.
void HeaderWidget::Awake()
{
    GameServices* services = GameServices::Instance();
    itemCatalog = services->GetOrCreateManager<ItemCatalog>();
    prefs = services->GetOrCreateManager<PrefsStore>();
    EventHub::AddHandler(HeaderText(names::PurchaseMadeEvent), EventCallback::Create(this, &HeaderWidget::RefreshOnEvent));
    // The amounts are looked up first and hidden after. The kept references are what lets
    // SetupWithAmounts turn them on again.
    secondAmount = TavixEngine::GameObject::Find(HeaderText(names::HeaderSecondAmountName));
    firstAmount = TavixEngine::GameObject::Find(HeaderText(names::HeaderFirstAmountName));
    // A scene may come without the gained amounts. The plain Setup does not touch them, while
    // SetupWithAmounts needs both.
    if (TavixEngine::Alive(secondAmount))
        secondAmount->SetActive(false);
    if (TavixEngine::Alive(firstAmount))
        firstAmount->SetActive(false);
}

void HeaderWidget::OnDestroy()
{
    // A scene load forgets the name before the widget goes, and removing from a forgotten name raises.
    ravlex::String* event = HeaderText(names::PurchaseMadeEvent);
    // Built from the same target and method as in Awake, since the callback itself is not kept.
    if (EventHub::Table()->ContainsKey(event))
        EventHub::RemoveHandler(event, EventCallback::Create(this, &HeaderWidget::RefreshOnEvent));
}

void HeaderWidget::RefreshOnEvent(ravlex::Object* target)
{
    auto* self = static_cast<HeaderWidget*>(target);
    // The purchase event may still reach a widget that has been destroyed; its text meshes must
    // not be touched then.
    if (TavixEngine::Alive(self))
        self->RefreshTexts();
}

// Places the header by its camera anchor, then picks the source of the premium balance. With the
// catalogue as source the buy button is hidden too; passing false later does not bring it back.
void HeaderWidget::Setup(bool useCatalog, float anchorX, float anchorY)
{
    auto* anchor = AsClass<sp2dCameraAnchor>(GetComponent(TypeOf<sp2dCameraAnchor>()));
    ravlex::NullCheck(anchor)->offset = {anchorX, anchorY};
    useCatalogBalance = useCatalog;
    if (!useCatalogBalance)
    {
        RefreshTexts();
        return;
    }
    // Must come before RefreshTexts, which reads the balance the catalogue holds. A refresh after
    // a purchase does not ask for this load again.
    itemCatalog->LoadPremiumBalance();
    auto* own = AsClass<TavixEngine::Transform>(GetTransform());
    TavixEngine::Transform* button = ravlex::NullCheck(own->Find(HeaderText(names::HeaderBuyButtonChild)));
    static_cast<TavixEngine::GameObject*>(button->GetGameObject())->SetActive(false);
    RefreshTexts();
}

// Fills the two gained amounts, then sets the header up with the preferences as the premium
// source, so the buy button is left as it is.
void HeaderWidget::SetupWithAmounts(int32_t firstValue, int32_t secondValue, int32_t, float anchorX, float anchorY)
{
    ShowHeaderAmount(firstAmount, firstValue, kFirstAmountDigits);
    ShowHeaderAmount(secondAmount, secondValue, kSecondAmountDigits);
    Setup(false, anchorX, anchorY);
}

// Reads both balances afresh on each call and pads them to fixed widths, so the columns keep their
// place: a premium balance of 57 is filled up to 4 characters. The soft balance comes from the
// preferences in either mode.
void HeaderWidget::RefreshTexts()
{
    HeaderShow(HeaderMesh(softText), PadLeft(HeaderDecimal(prefs->GetInt(HeaderText(names::kPrefCommonCurrency))), kSoftDigits));
    const int64_t premium =
        useCatalogBalance ? itemCatalog->GetPremiumBalance() : prefs->GetInt(HeaderText(names::kPrefPremiumCurrency));
    HeaderShow(HeaderMesh(premiumText), PadLeft(HeaderDecimal(premium), kPremiumDigits));
}

// The click sounds first, whichever way the call ends. Then either the wallet is loaded over the
// present scene or the connection error is shown.
void HeaderWidget::OpenWallet()
{
    GameServices* services = GameServices::Instance();
    services->GetSoundPlayer()->PlaySound(HeaderText(names::ClickSoundName), false, 1.0f, 1.0f);
    // The widget's own depth among its parent's objects: the menu makes it a child of its camera, 20 in front of
    // it, so the world depth (the camera's, -100, plus 20) would put the wallet behind the camera, out of sight.
    const float z = AsClass<TavixEngine::Transform>(GetTransform())->GetLocalPosition().z;
    // A local z of -10 puts the wallet at -70; a z of 0 or more, such as 20, puts it at 0.
    const float depth = z < 0 ? z - kWalletDepthBehind : 0.0f;
    // The network is asked first, so without one the session's store flag is not read.
    if (OnlineManager::IsNetworkAvailable() && WalletStoreReady())
    {
        // The overlay goes up before the load is asked for, so it covers the wait.
        services->GetOrCreateManager<LoadingOverlay>()->Show();
        // Additive loading keeps the present screen in place under the wallet.
        services->GetSceneLoader()->LoadScene(HeaderText(names::WalletScreenName),
                                              static_cast<int32_t>(SceneLoadMode::Additive), nullptr, depth);
        return;
    }
    services->GetOrCreateManager<OnlineManager>()->ShowConnectionError();
}

// Switches the button component alone, so the button's object stays active. Setup with the
// catalogue, by contrast, turns the whole object off.
void HeaderWidget::SetBuyButtonEnabled(bool flag)
{
    auto* own = AsClass<TavixEngine::Transform>(GetTransform());
    TavixEngine::Transform* child = ravlex::NullCheck(own->Find(HeaderText(names::HeaderBuyButtonChild)));
    auto* button = AsClass<sp2dButton>(child->GetComponent(TypeOf<sp2dButton>()));
    ravlex::NullCheck(button)->set_enabled(flag);
}

ravlex::String* HeaderWidget::PadLeft(ravlex::String* text, int32_t width)
{
    return TextFormatUtil::PadLeft(text, width);
}

// The component must carry an anchor. The camera is whichever one the search finds first, so a
// scene with several toolkit cameras needs care.
sp2dCameraAnchor* HeaderWidget::BindAnchorCamera(TavixEngine::Component* component)
{
    auto* anchor = AsClass<sp2dCameraAnchor>(ravlex::NullCheck(component)->GetComponent(TypeOf<sp2dCameraAnchor>()));
    ravlex::NullCheck(anchor)->toolkitCamera =
        AsClass<sp2dCamera>(TavixEngine::Object::FindFirstObjectOfType(TypeOf<sp2dCamera>()));
    return anchor;
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::HeaderWidget, "Assembly-CSharp.dll", "TavixGame", "HeaderWidget")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(itemCatalog, prefs, softText, premiumText, useCatalogBalance, secondAmount, firstAmount);
    RAVLEX_METHODS(Awake, OnDestroy, Setup, SetupWithAmounts, RefreshTexts, OpenWallet, SetBuyButtonEnabled, PadLeft,
                   BindAnchorCamera, RefreshOnEvent);
}
