// LoadoutBudget: a stat level's cost is the whole cost of holding that level,
// so a change of level refunds the current one and spends the new one.
#include "game/services/LoadoutBudget.h"

#include "game/names/ServiceNames.h"
#include "game/services/BackendRecords.h"
#include "game/services/ConfigStore.h"
#include "game/services/EventHub.h"
#include "game/services/GameServices.h"
#include "game/services/JsonValueNode.h"
#include "scripting/script/Debug.h"

#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"

#include <algorithm>

namespace game {

namespace {

// Keeps a running balance of points against a profile's stat levels and slot items, with prices
// looked up in the parsed items document. InitFromDocument must run first, since it sets the
// config and profile that the price lookups read and rebuilds the balance from the stored entries.
// Upgrades and downgrades select an entry, refund the current level, pay for the new one and only
// then change the stored level. Item placement takes two steps, SetPendingItem and then
// PlacePendingItem, which share the pending fields. UI listeners follow through events raised on
// the hub.
ravlex::String* BudgetName(const char* text)
{
    return ravlex::StringNew(text);
}

// Matches a part of the name, so a longer stat name that includes a known one still counts. A null
// stat matches nothing.
bool Contains(ravlex::String* stat, const char* part)
{
    return stat != nullptr && ravlex::StringIndexOf(stat, BudgetName(part)) >= 0;  // raw null test: a text
}

bool Is(ravlex::String* stat, const char* name)
{
    return ravlex::StringEquals(stat, BudgetName(name));
}

ravlex::String* PointsText(float points, float budget)
{
    return ravlex::StringConcat(
        {ravlex::SingleToString(points), BudgetName(names::kPathSeparator), ravlex::SingleToString(budget)});
}

}  // namespace

void LoadoutBudget::Init(PlayerProfileData* edited)
{
    InitFromDocument(edited, GameServices::Instance()->GetConfigStore()->GetText(BudgetName(names::kConfigItems)));
}

void LoadoutBudget::InitFromDocument(PlayerProfileData* edited, ravlex::String* itemsDocument)
{
    profile = edited;
    // The document must be parsed before the next line, because BudgetOf reads config.
    config = JsonValueNode::Parse(itemsDocument);
    maxPoints = points = static_cast<float>(BudgetOf(profile->level4));
    ravlex::List<ProfileEntryData*>* entries = profile->entries;
    for (int32_t i = 0; i < entries->Count(); ++i) {
        ProfileEntryData* entry = entries->get_Item(i);
        // Stats are paid before the entry's items. A stat that costs more than what is left is not
        // deducted, while an item cost stops the balance at zero: with 120 points, stats of 10, 20
        // and 30 leave 60, and an item of 70 then leaves 0.
        SpendStatLevel(BudgetName(names::kItemGroupPause), static_cast<int32_t>(entry->valueA));
        SpendStatLevel(BudgetName(names::kItemStepCount), static_cast<int32_t>(entry->valueB));
        SpendStatLevel(BudgetName(names::kItemPhaseParam), static_cast<int32_t>(entry->valueC));
        ravlex::List<NamedValueData*>* slots = entry->values;
        for (int32_t s = 0; s < slots->Count(); ++s) {
            NamedValueData* slot = slots->get_Item(s);
            points =
                std::max(points - static_cast<float>(ItemCost(slot->name, static_cast<int32_t>(slot->value))), 0.0f);
        }
    }
    AnnouncePoints();
}

// Stat prices sit in an array indexed by level, so level 0 has a price of its own.
int32_t LoadoutBudget::StatCost(ravlex::String* stat, int32_t level)
{
    return config->GetByKey(stat)
        ->GetByKey(BudgetName(names::kCfgLevels))
        ->GetAt(level)
        ->GetByKey(BudgetName(names::kItemPrice))
        ->GetInt();
}

int32_t LoadoutBudget::ItemCost(ravlex::String* item, int32_t level)
{
    // Item levels are keyed by text, a prefix followed by the decimal level, unlike the stat
    // levels, which are array positions.
    ravlex::String* levelKey =
        ravlex::StringConcat(BudgetName(names::kItemLevelPrefix), ravlex::Int32ToString(level, nullptr));
    return config->GetByKey(BudgetName(names::kCfgItems))
        ->GetByKey(BudgetName(names::kCfgItemTiers))
        ->GetAt(static_cast<int32_t>(profile->level1))
        ->GetByKey(item)
        ->GetByKey(levelKey)
        ->GetByKey(BudgetName(names::kItemPrice))
        ->GetInt();
}

int32_t LoadoutBudget::BudgetOf(int64_t budgetLevel)
{
    return config->GetByKey(BudgetName(names::kCfgBudget))
        ->GetByKey(BudgetName(names::kCfgLevels))
        ->GetAt(static_cast<int32_t>(budgetLevel))
        ->GetByKey(BudgetName(names::kLevelValue))
        ->GetInt();
}

ProfileEntryData* LoadoutBudget::Entry()
{
    return profile->entries->get_Item(entryIndex);
}

// Pays the whole cost of the level or nothing, so this deduction cannot take the balance below
// zero. The points are announced in both cases.
void LoadoutBudget::SpendStatLevel(ravlex::String* stat, int32_t level)
{
    const float cost = static_cast<float>(StatCost(stat, level));
    if (points >= cost)
        points -= cost;
    AnnouncePoints();
}

// Prices the level stored at this moment, so it must run before ShiftEntryStat changes it. The cap
// keeps a refund from lifting the balance above the budget. Nothing is announced here.
void LoadoutBudget::RefundStatLevel(ravlex::String* stat)
{
    points = std::min(points + static_cast<float>(StatCost(stat, GetStatLevel(stat))), maxPoints);
}

// The first matching part decides, so the order of the tests matters for a name that includes
// several. The first three read the selected entry and need a valid entryIndex; the others read
// the profile itself. An unknown or null name gives 0.
int32_t LoadoutBudget::GetStatLevel(ravlex::String* stat)
{
    if (Contains(stat, names::kItemGroupPause))
        return static_cast<int32_t>(Entry()->valueA);
    if (Contains(stat, names::kItemStepCount))
        return static_cast<int32_t>(Entry()->valueB);
    if (Contains(stat, names::kItemPhaseParam))
        return static_cast<int32_t>(Entry()->valueC);
    if (Contains(stat, names::kStatLevel3))
        return static_cast<int32_t>(profile->level3);
    if (Contains(stat, names::kStatLevel2))
        return static_cast<int32_t>(profile->level2);
    if (Contains(stat, names::kLevelNumber))
        return static_cast<int32_t>(profile->level1);
    if (Contains(stat, names::kStatLevel4))
        return static_cast<int32_t>(profile->level4);
    if (Contains(stat, names::kFieldNumberB))
        return static_cast<int32_t>(profile->value5);
    return 0;
}

int32_t LoadoutBudget::GetStatLevelCount(ravlex::String* stat)
{
    return config->GetByKey(stat)->GetByKey(BudgetName(names::kCfgLevels))->Count();
}

// Counts the current level's cost as already returned. With 5 points left, a current level costing
// 20 and a wanted one costing 24, 25 covers 24 and the answer is true.
bool LoadoutBudget::CanAffordStatLevel(ravlex::String* stat, int32_t level)
{
    return points + static_cast<float>(StatCost(stat, GetStatLevel(stat))) >=
           static_cast<float>(StatCost(stat, level));
}

bool LoadoutBudget::ShiftEntryStat(ravlex::String* stat, int64_t delta, bool toZero)
{
    ProfileEntryData* entry = Entry();
    // Points at the matching 64-bit field of the entry, so one assignment serves all three stats.
    // With toZero set, delta is ignored.
    int64_t* value = nullptr;
    if (Contains(stat, names::kItemGroupPause))
        value = &entry->valueA;
    else if (Contains(stat, names::kItemStepCount))
        value = &entry->valueB;
    else if (Contains(stat, names::kItemPhaseParam))
        value = &entry->valueC;
    else
        return false;
    *value = toZero ? 0 : *value + delta;
    return true;
}

void LoadoutBudget::LogPoints()
{
    TavixEngine::Debug::Log(ravlex::StringConcat(BudgetName(names::kLogPoints), PointsText(points, maxPoints)));
}

void LoadoutBudget::UpgradeStat(int32_t entry, ravlex::String* stat)
{
    // Selecting the entry comes first, because GetStatLevel, the refund and the shift all work on
    // entryIndex. The selection stays after the call.
    entryIndex = entry;
    const int32_t level = GetStatLevel(stat);
    // Levels count from 0, so with five levels the highest is 4 and an upgrade from there is only
    // logged.
    if (level + 1 < GetStatLevelCount(stat) && CanAffordStatLevel(stat, level + 1)) {
        // Refund, spend, then shift: the refund needs the old level still stored. With 5 points,
        // an old cost of 20 and a new cost of 24, the balance goes to 25 and then to 1.
        RefundStatLevel(stat);
        SpendStatLevel(stat, level + 1);
        ShiftEntryStat(stat, 1, false);
        LogPoints();
        return;
    }
    TavixEngine::Debug::Log(ravlex::StringConcat(BudgetName(names::kLogNoUpgrade), ravlex::Int32ToString(level, nullptr)));
}

void LoadoutBudget::DowngradeStat(int32_t entry, ravlex::String* stat)
{
    entryIndex = entry;
    const int32_t level = GetStatLevel(stat);
    // Level 0 is the floor; a call there changes no level or points and only writes a log line,
    // which ClearEntry relies on.
    if (level > 0) {
        RefundStatLevel(stat);
        SpendStatLevel(stat, level - 1);
        ShiftEntryStat(stat, -1, false);
        LogPoints();
        return;
    }
    TavixEngine::Debug::Log(
        ravlex::StringConcat(BudgetName(names::kLogNoDowngrade), ravlex::Int32ToString(level, nullptr)));
}

// Goes straight to level 0 from whatever level is stored, paying that level's own price after the
// refund. Unlike the upgrade and downgrade, it neither logs nor announces the points.
void LoadoutBudget::ResetStat(int32_t entry, ravlex::String* stat)
{
    entryIndex = entry;
    RefundStatLevel(stat);
    const float cost = static_cast<float>(StatCost(stat, 0));
    if (points >= cost)
        points -= cost;
    ShiftEntryStat(stat, 0, true);
}

// Changes only the slot's record; the point balance is left as it was.
void LoadoutBudget::ClearSlot(int32_t entry, int32_t valueIndex)
{
    NamedValueData* slot = profile->entries->get_Item(entry)->values->get_Item(valueIndex);
    slot->name = BudgetName(names::kEmptyItemName);
    slot->value = 0;
}

void LoadoutBudget::ClearEntry(int32_t entry)
{
    // Slots 0 to 3 are addressed by index, so the entry's value list must hold at least four.
    for (int32_t i = 0; i < 4; ++i)
        ClearSlot(entry, i);
    const char* const order[] = {names::kItemGroupPause, names::kItemStepCount, names::kItemPhaseParam};
    // Each round lowers the three stats by one level, so two rounds bring a stat from level 2 to
    // 0. A stat already at 0 passes through unchanged.
    for (int32_t round = 0; round < 2; ++round)
        for (const char* stat : order)
            DowngradeStat(entry, BudgetName(stat));
    EventHub::Raise(BudgetName(names::kEvtEntryChanged), entry);
}

void LoadoutBudget::ResetAll()
{
    // Covers entries 0 to 2, which must exist, and leaves entryIndex at 2, as each downgrade
    // selects its entry.
    for (int32_t i = 0; i < 3; ++i)
        ClearEntry(i);
    // Sets the full budget outright instead of relying on the refunds, since clearing the slots
    // returns no points.
    points = maxPoints;
    AnnouncePoints();
}

void LoadoutBudget::SetPendingItem(ravlex::String* item, int32_t level, int32_t slotNumber, int32_t valueIndex)
{
    pendingItem = item;
    pendingLevel = level;
    pendingSlotNumber = slotNumber;
    pendingValueIndex = valueIndex;
    // The price is fixed now and used later as the amount to give back, so a change of the
    // profile's level1 in between does not alter it.
    pendingCost = ItemCost(item, level);
}

void LoadoutBudget::PlacePendingItem(ravlex::String* item, int32_t itemLevel, int32_t cost, int32_t entry)
{
    // Returns the pending cost, capped at the budget, then takes the new one: with 50 of 120
    // points, a pending cost of 20 and a new cost of 30, 40 remain. The new cost is not checked
    // here; CanAffordPending makes that comparison for the caller.
    points = std::min(points + static_cast<float>(pendingCost), maxPoints) - static_cast<float>(cost);
    NamedValueData* slot = profile->entries->get_Item(entry)->values->get_Item(pendingValueIndex);
    slot->name = item;
    slot->value = itemLevel;
    // The event carries the slot number saved by SetPendingItem, not the entry argument.
    EventHub::Raise(BudgetName(names::kEvtEntryChanged), pendingSlotNumber);
    AnnouncePoints();
}

ravlex::ArrayOf<JsonValueNode*>* LoadoutBudget::GetStatCostNodes(ravlex::String* stat)
{
    int32_t level = 0;
    // A profile without the selected entry reads as an entry at its first levels, so a panel over an empty
    // roster draws instead of stopping at an index error.
    ProfileEntryData* entry =
        entryIndex >= 0 && entryIndex < profile->entries->Count() ? Entry() : nullptr;  // raw null test: a record
    // These tests need the exact name, unlike GetStatLevel. Any other name, or no entry, keeps
    // level 0.
    if (entry != nullptr && Is(stat, names::kItemGroupPause))
        level = static_cast<int32_t>(entry->valueA);
    else if (entry != nullptr && Is(stat, names::kItemStepCount))
        level = static_cast<int32_t>(entry->valueB);
    else if (entry != nullptr && Is(stat, names::kItemPhaseParam))
        level = static_cast<int32_t>(entry->valueC);
    JsonValueNode* levels = config->GetByKey(stat)->GetByKey(BudgetName(names::kCfgLevels));
    // The current level is always the middle node: level 2 gives the nodes of levels 1, 2 and 3.
    auto* nodes = ravlex::NewArray<JsonValueNode*>(3);
    for (int32_t i = 0; i < 3; ++i)
        (*nodes)[i] = levels->GetAt(level - 1 + i);
    return nodes;
}

void LoadoutBudget::RefreshBudget()
{
    const float budget = static_cast<float>(BudgetOf(profile->level4));
    // Moves the balance by the change in budget, so the points already spent stay the same: 50 of
    // 120 becomes 80 of 150, with 70 spent in both. maxPoints must still hold the old budget here.
    points += budget - maxPoints;
    maxPoints = budget;
    AnnouncePoints();
}

// Sends the balance both as text and as a fraction of the budget, so 60 of 120 gives 0.5.
void LoadoutBudget::AnnouncePoints()
{
    EventHub::Raise(BudgetName(names::kEvtPointsChanged), PointsText(points, maxPoints), points / maxPoints);
}

// Both the item and its level must match, so another level of the same item is not pending.
bool LoadoutBudget::IsPending(ravlex::String* item, int32_t level)
{
    return ravlex::StringEquals(item, pendingItem) && level == pendingLevel;
}

}  // namespace game

RAVLEX_DEFINE_CLASS(game::LoadoutBudget, "Assembly-CSharp.dll", "TavixGame", "LoadoutBudget")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    // The lists name members directly, so a renamed or removed field or method must be changed
    // here too.
    RAVLEX_FIELDS(config, profile, maxPoints, points, entryIndex, pendingItem, pendingLevel, pendingSlotNumber,
                  pendingCost, pendingValueIndex);
    RAVLEX_METHODS(Init, InitFromDocument, SpendStatLevel, RefundStatLevel, UpgradeStat, DowngradeStat, ResetStat,
                   ClearSlot, ClearEntry, ResetAll, SetPendingItem, PlacePendingItem, GetStatLevel, GetStatLevelCount,
                   CanAffordStatLevel, CanAffordPending, GetStatCostNodes, RefreshBudget, AnnouncePoints, IsPending,
                   SetEntryIndex, GetPendingSlotNumber, GetPoints, GetPendingCost);
}
