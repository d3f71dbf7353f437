// LoadoutBudget: the points a player profile's stat levels and item slots cost,
// from the items document, spent and refunded while the player edits the
// profile's entries; every change of the points is announced on the event hub.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace game {

struct JsonValueNode;
struct PlayerProfileData;
struct ProfileEntryData;

struct LoadoutBudget : TavixEngine::MonoBehaviour {
    LoadoutBudget() = default;
    RAVLEX_STAMP_CONSTRUCTOR(LoadoutBudget, TavixEngine::MonoBehaviour)

    JsonValueNode* config = nullptr;
    PlayerProfileData* profile = nullptr;
    float maxPoints = 120.0f;
    float points = 120.0f;
    int32_t entryIndex = 0;
    ravlex::String* pendingItem = nullptr;
    int32_t pendingLevel = 0;
    int32_t pendingSlotNumber = 0;
    int32_t pendingCost = 0;
    int32_t pendingValueIndex = 0;

    // Reads the items document through the services' configuration store.
    void Init(PlayerProfileData* edited);
    // The same from the document's text.
    void InitFromDocument(PlayerProfileData* edited, ravlex::String* itemsDocument);
    void SpendStatLevel(ravlex::String* stat, int32_t level);
    void RefundStatLevel(ravlex::String* stat);
    void UpgradeStat(int32_t entry, ravlex::String* stat);
    void DowngradeStat(int32_t entry, ravlex::String* stat);
    void ResetStat(int32_t entry, ravlex::String* stat);
    void ClearSlot(int32_t entry, int32_t valueIndex);
    void ClearEntry(int32_t entry);
    void ResetAll();
    void SetPendingItem(ravlex::String* item, int32_t level, int32_t slotNumber, int32_t valueIndex);
    void PlacePendingItem(ravlex::String* item, int32_t itemLevel, int32_t cost, int32_t entry);
    int32_t GetStatLevel(ravlex::String* stat);
    int32_t GetStatLevelCount(ravlex::String* stat);
    bool CanAffordStatLevel(ravlex::String* stat, int32_t level);
    bool CanAffordPending(int32_t cost)
    {
        return points + static_cast<float>(pendingCost) >= static_cast<float>(cost);
    }
    // The cost nodes of the selected entry's level - 1, level and level + 1.
    ravlex::ArrayOf<JsonValueNode*>* GetStatCostNodes(ravlex::String* stat);
    void RefreshBudget();
    void AnnouncePoints();
    bool IsPending(ravlex::String* item, int32_t level);

    void SetEntryIndex(int32_t index) { entryIndex = index; }
    int32_t GetPendingSlotNumber() { return pendingSlotNumber; }
    float GetPoints() { return points; }
    int32_t GetPendingCost() { return pendingCost; }
    float GetMaxPoints() { return maxPoints; }

    int32_t StatCost(ravlex::String* stat, int32_t level);
    int32_t ItemCost(ravlex::String* item, int32_t level);
    int32_t BudgetOf(int64_t budgetLevel);
    ProfileEntryData* Entry();
    // Adds delta to the entry stat the name stands for; false for a name of no
    // entry stat.
    bool ShiftEntryStat(ravlex::String* stat, int64_t delta, bool toZero);
    void LogPoints();
};

}  // namespace game

RAVLEX_DECLARE_CLASS(game::LoadoutBudget)
