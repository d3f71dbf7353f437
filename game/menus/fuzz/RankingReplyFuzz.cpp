// RankingReplyFuzz: reads arbitrary bytes as a ranking reply and, after a first zero byte, a ladder document (both as
// UTF-8) into the ranking the panel builds its rows from and the ladder's tier rows, and derives each row's and tier
// row's arguments as the panel passes them. Every entry must come out with a kinds list, the tier rows must stand
// 35 apart from the top (70 below the own one) in the array's order from its end, and nothing may raise but a script
// exception.
#include "game/menus/RankingPanel.h"
#include "game/services/BackendRecords.h"
#include "game/services/JsonValueNode.h"
#include "game/services/JsonValueParser.h"

#include "kits/ravlex/Encoding.h"
#include "kits/ravlex/Exception.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t replySize = zero != nullptr ? static_cast<size_t>(zero - data) : size;
    ravlex::String* text = ravlex::StringNewUtf16(ravlex::DecodeUtf8(data, replySize));
    game::RecordPageData* ranking = nullptr;
    std::vector<game::RankingPanel::TierPlace> places;
    float markerShift = 0;
    try {
        ranking = game::RankingPanel::ParseRanking(text);
        if (zero != nullptr)
        {
            ravlex::String* document = ravlex::StringNewUtf16(ravlex::DecodeUtf8(zero + 1, size - replySize - 1));
            game::JsonValueNode* config = game::JsonValueParser::Parse(document);
            game::JsonValueNode* tiers = game::RankingPanel::LadderTiers(config, ravlex::StringNew("standings"));
            places = game::RankingPanel::PlaceTiers(tiers, ranking->numberB, markerShift);
            float expected = game::RankingPanel::kTierStep * static_cast<float>(places.size()) -
                             game::RankingPanel::kTierTopOffset;
            int32_t index = static_cast<int32_t>(places.size());
            for (const game::RankingPanel::TierPlace& place : places)
            {
                if (place.index != --index || place.y != expected)
                    std::abort();
                expected -= (place.own ? 2 : 1) * game::RankingPanel::kTierStep;
                if (game::RankingPanel::TierName(tiers, place.index) != nullptr)
                    markerShift += 1;
            }
        }
    } catch (const ravlex::ScriptException&) {
        return 0;
    }
    if (ranking == nullptr || ranking->items == nullptr)
        std::abort();
    int64_t checksum = ranking->numberA ^ ranking->numberB ^ static_cast<int64_t>(markerShift);
    for (int32_t i = 0; i < ranking->items->Count(); ++i)
    {
        game::PageItemData* entry = ranking->items->get_Item(i);
        if (entry == nullptr || entry->texts == nullptr)
            std::abort();
        // The standings row's and the rivals row's arguments; a kind past the list's end is none.
        const bool positive = entry->numberC > 0;
        const bool nonNegative = entry->numberC >= 0;
        for (int32_t k = 0; k < 3; ++k)
            checksum += k < entry->texts->Count() && entry->texts->get_Item(k) != nullptr ? 1 : 0;
        checksum += (positive ? 1 : 0) + (nonNegative ? 2 : 0) + entry->numberA + entry->numberE +
                    (entry->flag ? 4 : 0) + (entry->textB != nullptr ? 8 : 0) + (entry->textC != nullptr ? 16 : 0);
    }
    // Kept, so the derived arguments are computed.
    static volatile int64_t sink = 0;
    sink = checksum;
    return 0;
}
