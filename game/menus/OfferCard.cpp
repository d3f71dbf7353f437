// OfferCard: the card's looks, its press and release, and the purchase's two answers.
#include "game/menus/OfferCard.h"

#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/ConfirmDialog.h"
#include "game/services/EventHub.h"
#include "game/services/GameServices.h"
#include "game/services/ItemCatalog.h"
#include "game/services/MovementProbe.h"
#include "game/services/OnlineManager.h"
#include "game/services/PrefsStore.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dBaseSprite.h"
#include "game/sprites/sp2dTextMesh.h"
#include "game/sprites/sp2dUIItem.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"

namespace game {

namespace {

// Shows one offer and turns a tap on it into a purchase. Start finds the list and the catalogue
// and wires the button to the card, and Setup stores the item and currency that a later release
// reads. A press and its release go to the same movement probe on the list root, and the release
// goes on only if the probe reports the list still. The catalogue then answers through one of two
// static thunks, which lead to OnBought or OnBuyFailed.
ravlex::String* CardText(const char* text)
{
    return ravlex::StringNew(text);
}

// A null text matches no name, so an offer without a name or kind falls through the comparisons
// instead of failing.
bool CardTextIs(ravlex::String* text, const char* name)
{
    return text != nullptr && ravlex::StringEquals(text, CardText(name));  // raw null test: a text
}

// A price that is none (an entry without one) shows as the empty text: a text mesh cannot lay out none.
void ShowCardText(TavixEngine::GameObject* holder, ravlex::String* text)
{
    if (text == nullptr)  // raw null test: a text
        text = ravlex::StringEmpty();
    auto* mesh = AsClass<sp2dTextMesh>(ravlex::NullCheck(holder)->GetComponent(TypeOf<sp2dTextMesh>()));
    ravlex::NullCheck(mesh)->ChangeText(text);
    mesh->RebuildMesh();
}

// Sprites are selected by index, so the name is first looked up in the sprite's own collection.
void ShowIcon(TavixEngine::GameObject* holder, ravlex::String* icon)
{
    auto* sprite = AsClass<sp2dBaseSprite>(ravlex::NullCheck(holder)->GetComponent(TypeOf<sp2dBaseSprite>()));
    ravlex::NullCheck(sprite)->SelectSpriteIndex(sprite->LookupSpriteIndex(icon));
}

void SetCardActive(TavixEngine::GameObject* object, bool active)
{
    ravlex::NullCheck(object)->SetActive(active);
}

// The card's list root's probe; a list root without one is the null reference the engine logs.
MovementProbe* ListProbe(TavixEngine::GameObject* listRoot)
{
    auto* probe = AsClass<MovementProbe>(ravlex::NullCheck(listRoot)->GetComponent(TypeOf<MovementProbe>()));
    return ravlex::NullCheck(probe);
}

// One row of the table IconFor searches: an item name and the sprite that stands for it.
struct OfferIcon {
    const char* name;
    const char* sprite;
};
constexpr OfferIcon kOfferIcons[] = {
    {names::OfferName1, names::OfferSprite1}, {names::OfferName2, names::OfferSprite2},
    {names::OfferName3, names::OfferSprite3}, {names::OfferName4, names::OfferSprite4},
    {names::OfferName5, names::OfferSprite5}, {names::OfferName6, names::OfferSprite6},
    {names::OfferName7, names::OfferSprite7}, {names::OfferName8, names::OfferSprite8},
    {names::OfferName9, names::OfferSprite9}, {names::OfferName10, names::OfferSprite10},
};

} // namespace

// Goes through the table in order and takes the first equal name. Unknown and null names end at
// the empty name, which Setup still hands to the sprite lookup.
const char* OfferCard::IconFor(ravlex::String* name)
{
    for (const OfferIcon& icon : kOfferIcons)
    {
        if (CardTextIs(name, icon.name))
            return icon.sprite;
    }
    return "";
}

ravlex::String* OfferCard::AmountText(int32_t amount)
{
    // The test is strict and the division drops the remainder: 1000000 shows all its digits,
    // 1000001 shows 1 with the suffix, and 2999999 shows 2 with the suffix.
    if (amount > kMillion)
        return ravlex::StringConcat(ravlex::Int32ToString(amount / kMillion), CardText(names::MillionSuffix));
    return ravlex::Int32ToString(amount);
}

void OfferCard::Start()
{
    auto* own = AsClass<TavixEngine::Transform>(GetTransform());
    // The card must sit exactly two levels below the list root, as the probe is looked up there; a
    // missing level is the null-reference error.
    TavixEngine::Transform* grandparent = ravlex::NullCheck(ravlex::NullCheck(own->GetParent())->GetParent());
    listRoot = static_cast<TavixEngine::GameObject*>(grandparent->GetGameObject());
    GameServices* services = GameServices::Instance();
    services->GetOrCreateManager<PrefsStore>();
    itemCatalog = services->GetOrCreateManager<ItemCatalog>();
    auto* item = AsClass<sp2dUIItem>(ravlex::NullCheck(buttonObject)->GetComponent(TypeOf<sp2dUIItem>()));
    // The UI item reports by method name to its message target, so the two texts below must name
    // the card's press and release methods.
    ravlex::NullCheck(item)->messageTarget = static_cast<TavixEngine::GameObject*>(GetGameObject());
    item->releaseMessage = CardText(names::OfferReleaseMethodName);
    item->downMessage = CardText(names::OfferPressMethodName);
}

void OfferCard::Setup(ravlex::String* kind, ravlex::String* name, ravlex::String*, ravlex::String*, int32_t amount,
                      ravlex::String* shownPrice, float)
{
    // Kept for later: OnRelease buys by itemName and decides by currencyKind, so a card must be
    // set up before it can be tapped.
    itemName = name;
    currencyKind = kind;
    priceText = shownPrice;
    ravlex::String* icon = CardText(IconFor(name));
    ShowIcon(iconA, icon);
    ShowIcon(iconB, icon);
    // Both branches set the same six objects, so setting a card up again with the other currency
    // leaves nothing of the first look. A kind that is neither leaves them as they are, while
    // icons and amount are still filled in.
    if (CardTextIs(kind, names::kPrefCommonCurrency))
    {
        SetCardActive(spareLookB, false);
        SetCardActive(spareLookA, false);
        SetCardActive(premiumMark, false);
        SetCardActive(premiumPriceText, false);
        SetCardActive(softMark, true);
        SetCardActive(softPriceText, true);
        ShowCardText(softPriceText, priceText);
    }
    else if (CardTextIs(kind, names::kPrefPremiumCurrency))
    {
        SetCardActive(softMark, false);
        SetCardActive(softPriceText, false);
        SetCardActive(spareLookB, false);
        SetCardActive(spareLookA, false);
        SetCardActive(premiumMark, true);
        SetCardActive(premiumPriceText, true);
        ShowCardText(premiumPriceText, priceText);
    }
    ShowCardText(amountText, AmountText(amount));
}

void OfferCard::OnPress()
{
    TavixEngine::Debug::Log(CardText(names::OfferPressLog));
    // Goes to the probe that OnRelease asks, so a press comes before the question whether the list
    // stood still.
    ListProbe(listRoot)->LogPosition();
}

void OfferCard::OnRelease()
{
    const bool still = ListProbe(listRoot)->IsStill();
    TavixEngine::Debug::Log(ravlex::BooleanToString(still));
    // A release while the list moved ends a drag, not a tap, and must not buy.
    if (!still)
        return;
    if (CardTextIs(currencyKind, names::kPrefCommonCurrency))
        ravlex::NullCheck(itemCatalog)
            ->TryBuyWithCallbacks(itemName, CatalogCallback::Create(this, &OfferCard::BoughtThunk),
                                  CatalogCallback::Create(nullptr, &OfferCard::BuyFailedThunk));
}

void OfferCard::OnBought()
{
    TavixEngine::GameObject* copy = ConfirmDialog::FreshCopy();
    auto* copyTransform = AsClass<TavixEngine::Transform>(copy->get_transform());
    const TavixEngine::Vector3 at = copyTransform->GetPosition();
    // The dialog keeps its own x and y but takes its depth from the card: with the card at z -2 it
    // goes to -3, one unit in front.
    const float z = AsClass<TavixEngine::Transform>(GetTransform())->GetPosition().z;
    copyTransform->SetPosition({at.x, at.y, z - 1.0f});
    auto* dialog = AsClass<ConfirmDialog>(copy->GetComponent(TypeOf<ConfirmDialog>()));
    ravlex::NullCheck(dialog)->ShowMessage(CardText(names::PurchaseDoneTitle), CardText(names::OfferBoughtText));
    EventHub::Raise(CardText(names::PurchaseMadeEvent));
    GameServices::Instance()->GetSoundPlayer()->PlaySound(CardText(names::PurchaseSoundName), false, 1.0f, 1.0f);
}

void OfferCard::OnBuyFailed()
{
    // Through the manager, which switches the popup's object on first: an earlier OK left it hidden, and a message
    // on a hidden popup would tell the player nothing.
    OnlineManager* manager = GameServices::Instance()->GetOrCreateManager<OnlineManager>();
    // Fetched and checked before the message is shown, since its close behaviour is changed
    // afterwards.
    ConfirmDialog* popup = ravlex::NullCheck(manager->GetPopup());
    manager->ShowMessage(CardText(names::ErrorTitleText), CardText(names::kPopupDefaultText));
    // This popup belongs to the manager and is used again, so closing it must not destroy it,
    // unlike the fresh copy OnBought makes.
    popup->SetDestroyOnClose(false);
}

// Text that is no number and values out of range, such as 3000000000, both give 0, so a caller
// cannot tell them from a real 0.
int32_t OfferCard::ParseCount(ravlex::String* text)
{
    int32_t value = 0;
    if (text == nullptr || !ravlex::Int32TryParse(text, value))  // raw null test: a text
        return 0;
    return value;
}

// The card can be destroyed while the purchase is under way; the dialog, the event and the sound
// are then skipped.
void OfferCard::BoughtThunk(ravlex::Object* target)
{
    auto* self = static_cast<OfferCard*>(target);
    if (TavixEngine::Alive(self))
        self->OnBought();
}

// Created with a null target, because the failure message uses nothing of the card and is shown
// even when the card is gone.
void OfferCard::BuyFailedThunk(ravlex::Object*)
{
    OnBuyFailed();
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::OfferCard, "Assembly-CSharp.dll", "TavixGame", "OfferCard")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(itemName, currencyKind, priceText, premiumMark, premiumPriceText, softMark, softPriceText,
                  spareLookA, spareLookB, amountText, iconA, iconB, buttonObject, listRoot, itemCatalog);
    RAVLEX_METHODS(Start, Setup, OnPress, OnRelease, OnBought, OnBuyFailed, ParseCount, AmountText, BoughtThunk,
                   BuyFailedThunk);
}
