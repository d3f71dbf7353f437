// StatRow: one of the three slot items a roster entry levels, in the lobby's roster panel: the item's icon, the
// current, previous and next levels' costs and the lower and raise buttons, which spend and refund the points
// budget; each press is announced so that the lobby redraws every row.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace game {

struct JsonValueNode;
struct LoadoutBudget;

struct StatRow : TavixEngine::MonoBehaviour {
    StatRow() = default;
    RAVLEX_STAMP_CONSTRUCTOR(StatRow, TavixEngine::MonoBehaviour)

    // An achievement step per press of the raise button.
    static constexpr float kRaiseProgress = 100.0f;

    JsonValueNode* config = nullptr;   // the items document
    int32_t entryIndex = 0;            // the roster entry whose levels are shown
    ravlex::String* itemName = nullptr;
    LoadoutBudget* pool = nullptr;     // on the points pool's object
    bool buttonsEnabled = true;        // while false Raise and Lower do nothing

    void Setup(int32_t entry, ravlex::String* item);
    void SetEntryIndex(int32_t entry);
    void Show(int32_t entry, ravlex::String* item);
    // The buttons' messages.
    void Raise();
    void Lower();
    // The sound, the budget's raise or lower, then the announcement the lobby redraws on.
    void Press(bool raise);
    void SetButtonsEnabled(bool value) { buttonsEnabled = value; }
    // The engine message with nothing to do.
    void Update() {}
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::StatRow)
