// RewardPopup: the icon table, the variant marks, the texts and the close event.
#include "game/menus/RewardPopup.h"

#include "game/menus/PanelParts.h"
#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/EventHub.h"
#include "game/services/JsonValueNode.h"

namespace game {

namespace pp = panel_parts;

// A linear search by text content, so two rows with the same item name would leave the later one
// unreachable.
ravlex::String* RewardPopup::IconFor(ravlex::String* itemName)
{
    // First match wins, in this order.
    static const char* const icons[][2] = {
        {names::GearItemB, names::GearBSpriteName},          {names::GearItemC, names::GearCSpriteName},
        {names::BoostItemA, names::ShopItemASprite},         {names::RewardBoostItemB, names::ShopItemBSprite},
        {names::BoostItemC, names::ShopItemCSprite},         {names::BoostItemD, names::ShopItemDSprite},
        {names::AbilityBoostItem, names::AbilityBoostSprite}, {names::SlotRewardName1, names::SlotValueSprite1},
        {names::SlotRewardName2, names::SlotValueSprite2},   {names::SlotRewardName3, names::SlotValueSprite3},
        {names::SlotRewardName4, names::SlotValueSprite4},   {names::SlotRewardName6, names::SlotValueSprite6},
        {names::SlotRewardName7, names::SlotValueSprite7},   {names::SlotRewardName5, names::SlotValueSprite5},
        {names::SlotRewardName8, names::SlotValueSprite8},   {names::SlotRewardName9, names::SlotValueSprite9},
    };
    for (const auto& row : icons)
        if (ravlex::StringEquals(itemName, pp::Text(row[0])))
            return pp::Text(row[1]);
    return ravlex::StringEmpty();
}

// Containers are tested for before the leaf's value is read, and a leaf whose text is null also
// gives the empty text, so callers never get null.
ravlex::String* RewardPopup::TextForm(JsonValueNode* node)
{
    if (!JsonValueNode::Exists(node))
        return ravlex::StringEmpty();
    if (node->AsObject() != nullptr || node->AsArray() != nullptr)
        return node->ToString();
    ravlex::String* text = node->GetText();
    return text != nullptr ? text : ravlex::StringEmpty();
}

// Fills the icon and texts from the reward's fields, then shows the popup and plays its sound. A
// null reward stops at the check before anything on the popup has changed.
void RewardPopup::Show(JsonValueNode* reward)
{
    JsonValueNode* shown = ravlex::NullCheck(reward);
    ravlex::String* sprite = IconFor(JsonValueNode::ToText(shown->GetByKey(pp::Text(names::ItemNameField))));
    // Marks are only switched on: a later reward of another variant leaves the earlier mark shown.
    JsonValueNode* kind = shown->GetByKey(pp::Text(names::EntryKindKey));
    // A null kind node counts as variant 0 and so switches on the first mark, while a kind such as
    // 3 switches on none.
    switch (kind != nullptr ? kind->GetInt() : 0)
    {
    case 0:
        RequireAlive(variantMark0)->SetActive(true);
        break;
    case 1:
        RequireAlive(variantMark1)->SetActive(true);
        break;
    case 2:
        RequireAlive(variantMark2)->SetActive(true);
        break;
    default:
        break;
    }
    // The sprite is chosen by index, looked up from the name IconFor gave; for an item outside the
    // table that name is the empty text.
    auto* icon = pp::ComponentOf<sp2dBaseSprite>(iconSprite);
    icon->SelectSpriteIndex(icon->LookupSpriteIndex(sprite));
    // Both texts are written on every call, so a reward without one of these fields clears what
    // the previous reward left there.
    pp::SetMeshText(titleText, TextForm(shown->GetByKey(pp::Text(names::ItemLockedTextField))));
    pp::SetMeshText(descriptionText, TextForm(shown->GetByKey(pp::Text(names::ItemDisplayNameField))));
    // Activation follows the filling: an error above, such as a destroyed text object, leaves the
    // popup as hidden or shown as it was.
    RequireAlive(static_cast<TavixEngine::GameObject*>(GetGameObject()))->SetActive(true);
    SoundPlayer* player = pp::Services()->GetSoundPlayer();
    player->PlayClipAt(player->FindClip(pp::Text(names::RewardPopupSoundName)),
                       AsClass<TavixEngine::Transform>(GetTransform()), false, 1.0f, 1.0f);
}

// The object is only deactivated, so the same popup can be shown again for the next reward.
void RewardPopup::Close()
{
    RequireAlive(static_cast<TavixEngine::GameObject*>(GetGameObject()))->SetActive(false);
    // Raised after the hiding: a listener that answers by calling Show at once keeps its popup
    // visible, whereas the opposite order would hide it again.
    EventHub::Raise(pp::Text(names::RewardPopupClosedEvent));
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::RewardPopup, "Assembly-CSharp.dll", "TavixGame", "RewardPopup")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(iconSprite, titleText, descriptionText, variantMark0, variantMark1, variantMark2);
    RAVLEX_METHODS(IconFor, TextForm, Show, Close, Update);
}
