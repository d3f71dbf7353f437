// UpgradeCard: the item's levels and cap, the price state, the two views, the pip row and the purchase; the
// numbered reveal sound of the effect.
#include "game/menus/UpgradeCard.h"

#include "game/menus/PanelParts.h"
#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/BackendRecords.h"
#include "game/services/ConfigStore.h"
#include "game/services/ConfirmDialog.h"
#include "game/services/EventHub.h"
#include "game/services/GameServices.h"
#include "game/services/ItemCatalog.h"
#include "game/services/JsonValueNode.h"
#include "game/services/JsonValueParser.h"
#include "game/services/PrefsStore.h"
#include "game/services/SoundPlayer.h"
#include "game/services/TextFormatUtil.h"
#include "scripting/script/Animation.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"

#include <cstring>

namespace game {

namespace upgrade_card_parts {

using panel_parts::Text;

// Shows one upgradeable item with its price, state marks and pip row, and buys its next level.
// Awake parses the document and prepares the pip offsets and slots, so it has to run before Setup.
// Setup stores its arguments, takes level and cap from the player's own data or from a given
// profile, and redraws; Refresh and a successful purchase lead back to it. An own item's purchase
// ends in callbacks, the other kind is answered at once. PlayEffectDelayed prepares the sound
// number, and PlayEffect starts the animation later.
TavixEngine::Transform* OwnTransform(TavixEngine::Component* component)
{
    return ravlex::NullCheck(AsClass<TavixEngine::Transform>(component->GetTransform()));
}

TavixEngine::Transform* TransformOf(TavixEngine::GameObject* object)
{
    return ravlex::NullCheck(AsClass<TavixEngine::Transform>(RequireAlive(object)->get_transform()));
}

// Null matches no name and is tested before the conversion. The comparison is by content, on the
// UTF-8 text.
bool Is(ravlex::String* text, const char* name)
{
    return text != nullptr && ravlex::StringToUtf8(text) == name;
}

} // namespace upgrade_card_parts

namespace ucp = upgrade_card_parts;

void UpgradeCard::Awake()
{
    GameServices* services = panel_parts::Services();
    catalog = services->GetOrCreateManager<ItemCatalog>();
    itemConfig = JsonValueParser::Parse(
        ravlex::NullCheck(services->GetConfigStore())->GetText(ucp::Text(names::kConfigItems)));
    pipOffsets = ravlex::New<ravlex::Dictionary<int32_t, int32_t>>();
    // Offsets are evenly spaced: pip 0 sits at the base and pip 2 two steps further. Setup looks
    // them up by pip index.
    for (int32_t i = 0; i < kPipCount; ++i)
        pipOffsets->Add(i, kPipOffsetBase + kPipStep * i);
    pips = ravlex::NewArray<TavixEngine::GameObject*>(kPipCount);
}

// own decides where the numbers come from. The profile is needed only when own is false; for an
// own item it may be null.
void UpgradeCard::Setup(ravlex::String* item, bool controls, bool own, PlayerProfileData* shownProfile)
{
    itemName = item;
    showControls = controls;
    ownItem = own;
    profile = shownProfile;

    int32_t cap = 0;
    if (ownItem)
    {
        // The player's own level is stored under the item's name, and its cap follows the player's
        // current rank.
        level = panel_parts::Services()->GetOrCreateManager<PrefsStore>()->GetInt(item);
        cap = RequireAlive(catalog)->GetMaxLevelForCurrentRank(item);
    }
    else
    {
        PlayerProfileData* shown = ravlex::NullCheck(profile);
        // Only the profile's three upgradeable items carry a level; any other keeps the card's last one.
        if (ucp::Is(item, names::kItemStrike))
            level = static_cast<int32_t>(shown->level3);
        else if (ucp::Is(item, names::kItemDefence))
            level = static_cast<int32_t>(shown->level2);
        else if (ucp::Is(item, names::kCfgBudget))
            level = static_cast<int32_t>(shown->level4);
        // Here the cap follows the rank of the shown profile, not that of the player looking at
        // it.
        cap = RequireAlive(catalog)->GetMaxLevelForRank(item, static_cast<int32_t>(shown->level1));
    }
    levelCap = cap;

    JsonValueNode* record = ravlex::NullCheck(itemConfig)->GetByKey(item);
    // The level is the index of the price row, so it has to be settled before this line.
    price = record->GetByKey(ucp::Text(names::kCfgLevels))->GetAt(level)->GetByKey(ucp::Text(names::kLevelPrice))->GetFloat();

    TavixEngine::Transform* ownTransform = ucp::OwnTransform(this);
    panel_parts::SetMeshText(panel_parts::ChildPart(this, names::CardTitleName),
                             JsonValueNode::ToText(ravlex::NullCheck(itemConfig)->GetByKey(item)->GetByKey(
                                 ucp::Text(names::ItemLockedTextField))));
    panel_parts::ChildPart(this, names::HiddenChildName)->SetActive(false);

    bool top = false;
    bool buyable = false;
    bool capped = false;
    // The order of the tests matters. Above kTopLevel the maximum mark wins whatever the cap is;
    // below the cap the price and buy button show; otherwise the cap text and lock do. While not
    // above kTopLevel, level 3 with cap 5 can be bought and level 5 with cap 5 is capped.
    if (level > kTopLevel)
    {
        panel_parts::ChildPart(this, names::CardPriceIconName)->SetActive(false);
        panel_parts::ChildPart(this, names::CardPriceTextName)->SetActive(false);
        top = true;
    }
    else if (level < levelCap)
    {
        panel_parts::SetMeshText(panel_parts::ChildPart(this, names::CardPriceTextName),
                                 PadLeft(ravlex::SingleToString(price), kPriceWidth));
        buyable = true;
    }
    else
    {
        panel_parts::SetMeshText(panel_parts::ChildPart(this, names::CardPriceTextName), ucp::Text(names::CardCapText));
        capped = true;
    }
    // All three are set on each setup, true or false, so a mark from an earlier state does not
    // stay on.
    panel_parts::ChildPart(this, names::CardBuyButtonName)->SetActive(buyable);
    panel_parts::ChildPart(this, names::LockMarkName)->SetActive(capped);
    panel_parts::ChildPart(this, names::CardMaxMarkName)->SetActive(top);

    if (showControls)
    {
        panel_parts::ChildPart(this, names::CardAltViewAName)->SetActive(false);
        panel_parts::ChildPart(this, names::CardAltViewBName)->SetActive(false);
    }
    else
    {
        // Takes back what the state block above may have switched on, so it has to run after it.
        for (const char* hidden : {names::CardPriceTextName, names::CardBuyButtonName, names::LockMarkName,
                                   names::CardMaxMarkName, names::CardPriceIconName, names::HiddenChildName})
            panel_parts::ChildPart(this, hidden)->SetActive(false);
        panel_parts::ChildPart(this, names::CardAltViewAName)->SetActive(true);
        panel_parts::ChildPart(this, names::CardAltViewBName)->SetActive(true);
        RequireAlive(effectObject)->SetActive(true);
    }

    // The row is made again each time, so a card always shows the pips of its last setup.
    ravlex::ArrayOf<TavixEngine::GameObject*>* slots = ravlex::NullCheck(pips);
    for (int32_t i = 0; i < kPipCount; ++i)
    {
        // An empty slot, or a pip that is already destroyed, is not alive and is passed over.
        // Without this loop, each setup would stack another row on top of the old one.
        if (TavixEngine::Alive((*slots)[i]))
            TavixEngine::Object::DestroyWithoutDelay((*slots)[i]);
        (*slots)[i] = nullptr;
    }
    const TavixEngine::Vector3 at = ownTransform->GetPosition();
    TavixEngine::Quaternion rotation = TavixEngine::Quaternion::GetIdentity();
    for (int32_t i = 0; i < kPipCount; ++i)
    {
        // A world position: the card's own place plus the pip's offset and the row's shift, so the
        // row starts from where the card stands at this moment.
        TavixEngine::Vector3 position{at.x + static_cast<float>(pipOffsets->get_Item(i) + kPipRowX),
                                      at.y + static_cast<float>(kPipRowY), at.z};
        auto* pip = AsClass<TavixEngine::GameObject>(
            TavixEngine::Object::InstantiateAt(RequireAlive(pipPrefab), &position, &rotation));
        TavixEngine::Transform* pipTransform = ucp::TransformOf(pip);
        // Attached after being placed, so that from then on the pip moves with the card.
        pipTransform->AssignParent(ownTransform);
        (*slots)[i] = pip;
        // With level 2 and cap 4, pips 0 and 1 are filled, 2 and 3 are open, and later ones show
        // neither.
        panel_parts::ChildPart(pipTransform, names::PipFilledName)->SetActive(i < level);
        panel_parts::ChildPart(pipTransform, names::PipOpenName)->SetActive(i >= level && i < levelCap);
    }
}

// Only suits an own item, because Setup null-checks the profile when own is false.
void UpgradeCard::SetupWithoutProfile(ravlex::String* item, bool controls, bool own)
{
    Setup(item, controls, own, nullptr);
}

// Reads the level and cap again for the stored item. For an own item no profile is needed, since
// its level comes from the preferences.
void UpgradeCard::Refresh()
{
    Setup(itemName, showControls, ownItem, nullptr);
}

// The target is the card that Buy handed to the callback, which is what makes the cast valid. The
// card may be destroyed before the answer comes; the call is then dropped.
void UpgradeCard::RefreshOnCallback(ravlex::Object* target)
{
    auto* card = static_cast<UpgradeCard*>(target);
    if (TavixEngine::Alive(card))
        card->Refresh();
}

void UpgradeCard::ShowBuyFailedOnCallback(ravlex::Object* target)
{
    auto* card = static_cast<UpgradeCard*>(target);
    if (TavixEngine::Alive(card))
        card->ShowBuyFailed();
}

void UpgradeCard::Buy()
{
    if (!buyEnabled)
        return;
    ItemCatalog* shop = RequireAlive(catalog);
    if (ownItem)
    {
        // Nothing is redrawn here: the card changes only when the catalogue calls back, with a
        // refresh on success or the error dialog on failure.
        shop->TryBuyWithCallbacks(itemName, CatalogCallback::Create(this, &UpgradeCard::RefreshOnCallback),
                                  CatalogCallback::Create(this, &UpgradeCard::ShowBuyFailedOnCallback));
        return;
    }
    // The catalogue itself answers a lack of currency.
    if (!shop->TryBuy(itemName))
        return;
    // This path has no callbacks, so the announcement, sound and redraw are done here, and only
    // after the purchase went through.
    EventHub::Raise(ucp::Text(names::ItemUpgradedEvent), itemName);
    panel_parts::Services()->GetSoundPlayer()->PlaySound(ucp::Text(names::PurchaseSoundName), false, 1.0f, 1.0f);
    // Passes the stored profile on, which Refresh would not do and this kind of card needs.
    Setup(itemName, showControls, ownItem, profile);
}

void UpgradeCard::ShowBuyFailed()
{
    ConfirmDialog* dialog = RequireAlive(panel_parts::Online()->GetPopup());
    dialog->ShowMessage(ucp::Text(names::ErrorTitleText), ucp::Text(names::kPopupDefaultText));
    // Keeps the dialog object after it is closed, so the same popup can be shown again.
    dialog->SetDestroyOnClose(false);
}

// The number is set at once and the effect starts later, so a second call before then also changes
// the number for the effect still waiting.
void UpgradeCard::PlayEffectDelayed(int32_t number, float delaySeconds)
{
    panel_parts::ComponentOf<NumberedSoundPlayer>(effectObject)->SetNumber(number);
    Invoke(ucp::Text(names::PlayEffectMethodName), delaySeconds);
}

void UpgradeCard::PlayEffect()
{
    TavixEngine::Transform* parent = ravlex::NullCheck(ucp::TransformOf(effectObject)->GetParent());
    // The parent is switched on first, because an animation under an inactive object does not
    // play.
    static_cast<TavixEngine::GameObject*>(parent->GetGameObject())->SetActive(true);
    panel_parts::ComponentOf<TavixEngine::Animation>(effectObject)->Play();
}

ravlex::String* UpgradeCard::PadLeft(ravlex::String* text, int32_t width)
{
    return TextFormatUtil::PadLeft(text, width);
}

// The sound's name is the prefix, the number and the suffix, so number 3 puts "3" between the two.
// It is played at the parent's transform.
void NumberedSoundPlayer::PlayNumberedSound()
{
    ravlex::String* name = ravlex::StringConcat(
        {ucp::Text(names::RevealSoundPrefix), ravlex::Int32ToString(number), ucp::Text(names::RevealSoundSuffix)});
    TavixEngine::Transform* parent = ucp::OwnTransform(this)->GetParent();
    panel_parts::Services()->GetSoundPlayer()->PlaySoundAt(name, parent, false, 1.0f, 1.0f);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::UpgradeCard, "Assembly-CSharp.dll", "TavixGame", "UpgradeCard")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(itemConfig, catalog, level, levelCap, price, itemName, showControls, ownItem, buyEnabled,
                  effectObject, pipPrefab, pips, profile, pipOffsets);
    // PlayEffect is started by its name through Invoke, so its entry here has to match that name.
    RAVLEX_METHODS(Awake, Setup, SetupWithoutProfile, Refresh, Buy, ShowBuyFailed, SetBuyEnabled, PlayEffectDelayed,
                   PlayEffect, PadLeft, Start, Update, RefreshOnCallback, ShowBuyFailedOnCallback);
}

RAVLEX_DEFINE_CLASS(game::NumberedSoundPlayer, "Assembly-CSharp.dll", "TavixGame", "NumberedSoundPlayer")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(number);
    RAVLEX_METHODS(SetNumber, PlayNumberedSound, Start, Update);
}
