// StatRow: the redraw from the budget's three cost nodes (previous, current, next), where a missing level is a
// placeholder node; the third item has its own lower and raise buttons and cannot-afford mark and a variant icon
// chosen by its current level's value.
#include "game/menus/StatRow.h"

#include "game/menus/PanelParts.h"
#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/AchievementReporter.h"
#include "game/services/ConfigStore.h"
#include "game/services/EventHub.h"
#include "game/services/JsonValueNode.h"
#include "game/services/JsonValueParser.h"
#include "game/services/LoadoutBudget.h"

#include "kits/ravlex/Exception.h"

namespace game {

namespace stat_row_parts {

using panel_parts::Text;

// Draws one item's row from its cost nodes and turns button presses into budget changes. Setup has
// to come first, since it finds the budget that Show and Press use; it ends by calling Show.
// SetEntryIndex calls Show again for another roster entry with the same item. Raise and Lower both
// go through Press, which changes the budget and raises an event but does not redraw the row, so a
// listener has to call back into it.
bool Is(ravlex::String* text, const char* name)
{
    return ravlex::StringEquals(text, Text(name));
}

void Activate(TavixEngine::Component* row, const char* child, bool active)
{
    panel_parts::ChildPart(row, child)->SetActive(active);
}

// Prints the price as the document's own text, without turning it into a number first.
void PriceText(TavixEngine::Component* row, const char* child, JsonValueNode* level)
{
    panel_parts::SetMeshText(panel_parts::ChildPart(row, child),
                             JsonValueNode::ToText(level->GetByKey(Text(names::kItemPrice))));
}

void PlayPurchase()
{
    panel_parts::Services()->GetSoundPlayer()->PlaySound(Text(names::PurchaseSoundName), false, 1.0f, 1.0f);
}

} // namespace stat_row_parts

namespace srp = stat_row_parts;
namespace pp = panel_parts;

void StatRow::Setup(int32_t entry, ravlex::String* item)
{
    config = JsonValueParser::Parse(
        ravlex::NullCheck(pp::Services()->GetConfigStore())->GetText(srp::Text(names::kConfigItems)));
    // Has to be set before Show, which asks the budget for the cost nodes.
    pool = pp::ComponentOf<LoadoutBudget>(TavixEngine::GameObject::Find(srp::Text(names::PointsPoolObjectName)));
    Show(entry, item);
}

// Moves the row to another roster entry and keeps the item of the last Setup or Show.
void StatRow::SetEntryIndex(int32_t entry)
{
    entryIndex = entry;
    Show(entry, itemName);
}

void StatRow::Show(int32_t entry, ravlex::String* item)
{
    entryIndex = entry;
    itemName = item;
    // The positions are fixed: 0 is the previous level, 1 the current and 2 the next. They are
    // read without a length test, so the budget has to return three nodes.
    ravlex::ArrayOf<JsonValueNode*>* levels = RequireAlive(pool)->GetStatCostNodes(item);
    JsonValueNode* previous = (*levels)[0];
    JsonValueNode* current = (*levels)[1];
    JsonValueNode* next = (*levels)[2];
    const bool third = srp::Is(item, names::SlotItemCName);

    // Stays null for an unknown item, or for a third-item value that matches no variant; no icon
    // is switched on then.
    const char* icon = nullptr;
    if (srp::Is(item, names::SlotItemBName))
        icon = names::ItemBIconChild;
    else if (srp::Is(item, names::SlotItemAName))
        icon = names::ItemAIconChild;
    else if (third)
    {
        // All variants are hidden first. Otherwise, when a level change moves from one variant to
        // another, the old icon would stay on beside the new one.
        for (const char* variant : {names::VariantOneIconChild, names::VariantTwoIconChild, names::VariantThreeIconChild})
            pp::ShowChild(this, variant, false);
        ravlex::String* value = JsonValueNode::ToText(current->GetByKey(srp::Text(names::kLevelValue)));
        if (srp::Is(value, names::VariantOneValue))
            icon = names::VariantOneIconChild;
        else if (srp::Is(value, names::VariantTwoValue))
            icon = names::VariantTwoIconChild;
        else if (srp::Is(value, names::VariantThreeValue))
            icon = names::VariantThreeIconChild;
    }
    if (icon != nullptr)
        pp::ShowChild(this, icon, true);

    srp::PriceText(this, names::CurrentPriceTextChild, current);

    if (JsonValueNode::Exists(previous))
    {
        pp::ShowChild(this, names::PreviousPriceTextChild, true);
        srp::PriceText(this, names::PreviousPriceTextChild, previous);
        // Both lower buttons go off before the fitting one goes on, so a row reused for another
        // item does not keep the earlier item's button.
        srp::Activate(this, names::DownButtonChild, false);
        srp::Activate(this, names::ItemCDownButtonChild, false);
        pp::ShowChild(this, names::NoPreviousMarkChild, false);
        srp::Activate(this, third ? names::ItemCDownButtonChild : names::DownButtonChild, true);
    }
    else
    {
        pp::ShowChild(this, names::PreviousPriceTextChild, false);
        srp::Activate(this, names::DownButtonChild, false);
        pp::ShowChild(this, names::NoPreviousMarkChild, true);
        srp::Activate(this, names::ItemCDownButtonChild, false);
    }

    if (!JsonValueNode::Exists(next))
    {
        // The top level: the third item's raise button and mark keep what they showed.
        pp::ShowChild(this, names::NextPriceTextChild, false);
        srp::Activate(this, names::UpButtonChild, false);
        pp::ShowChild(this, names::MaxLevelMarkChild, true);
        // Leaves before the price comparison, which needs a real next level.
        return;
    }
    pp::ShowChild(this, names::NextPriceTextChild, true);
    srp::PriceText(this, names::NextPriceTextChild, next);
    const int32_t cost = next->GetByKey(srp::Text(names::kItemPrice))->GetInt();
    const float remaining = pool->GetPoints();
    // Having exactly the price is enough: 20 points left allow a cost of 20, while 19.5 do not.
    if (remaining < static_cast<float>(cost))
    {
        // Both raise buttons go off here, and third picks which of the two cannot-afford marks
        // explains it.
        srp::Activate(this, names::UpButtonChild, false);
        pp::ShowChild(this, names::CannotAffordMarkChild, !third);
        srp::Activate(this, names::ItemCUpButtonChild, false);
        pp::ShowChild(this, names::ItemCCannotAffordMarkChild, third);
    }
    else
    {
        // The same flag drives both buttons in opposite directions, so exactly one of them is on.
        srp::Activate(this, names::UpButtonChild, !third);
        srp::Activate(this, names::ItemCUpButtonChild, third);
        pp::ShowChild(this, names::CannotAffordMarkChild, false);
        pp::ShowChild(this, names::ItemCCannotAffordMarkChild, false);
    }
    // Clears the mark that an earlier draw at the top level may have left.
    pp::ShowChild(this, names::MaxLevelMarkChild, false);
}

// The flag is tested ahead of everything, so a disabled row makes no sound and reports no
// progress.
void StatRow::Raise()
{
    if (!buttonsEnabled)
        return;
    Press(true);
    // Counted on every press, also when the budget refused the raise.
    pp::Services()->GetOrCreateManager<AchievementReporter>()->AddProgress(srp::Text(names::UpgradeAchievementId),
                                                                         kRaiseProgress);
}

// Lowering reports no achievement progress.
void StatRow::Lower()
{
    if (buttonsEnabled)
        Press(false);
}

// The sound plays before the budget is asked, so it is heard whatever the budget decides.
void StatRow::Press(bool raise)
{
    srp::PlayPurchase();
    LoadoutBudget* budget = RequireAlive(pool);
    if (raise)
        budget->UpgradeStat(entryIndex, itemName);
    else
        budget->DowngradeStat(entryIndex, itemName);
    // Raised last, so that a redraw reads the levels and points after the change. It carries the
    // roster entry, not the item, and goes out even if the budget changed nothing.
    EventHub::Raise(srp::Text(names::StatSelectEvent), entryIndex);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::StatRow, "Assembly-CSharp.dll", "TavixGame", "StatRow")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(config, entryIndex, itemName, pool, buttonsEnabled);
    RAVLEX_METHODS(Setup, SetEntryIndex, Show, Raise, Lower, Press, SetButtonsEnabled, Update);
}
