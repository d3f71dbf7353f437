// LoadoutReport: what every roster entry of a backend profile carries, as analytics records: the three slot items'
// levels with their prices, then each named value with its price from the slot value table; and the match id the
// lobby's report goes out with.
#pragma once

#include "game/services/AnalyticsEvents.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace game {

struct JsonValueNode;
struct PlayerProfileData;

struct LoadoutReport : ravlex::Object {
    LoadoutReport();
    // Over a parsed items document of the caller's.
    explicit LoadoutReport(JsonValueNode* config);
    RAVLEX_STAMP_CONSTRUCTOR(LoadoutReport, ravlex::Object)

    ravlex::List<AnalyticsProperties*>* records = nullptr;
    JsonValueNode* itemConfig = nullptr;  // the items document, parsed

    ravlex::List<AnalyticsProperties*>* Build(PlayerProfileData* profile);
    void AddRecord(ravlex::String* kind, ravlex::String* valueText, int32_t index, int32_t price);
    // The price member of the item's level entry; a missing member reads 0.
    int32_t Price(ravlex::String* item, int64_t level);
    // The signed-in account's session digest, the join text and the local time's ticks.
    static ravlex::String* MakeMatchId();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::LoadoutReport)
