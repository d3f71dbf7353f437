// RankingReplyFuzz: reads arbitrary bytes as a ranking reply, as UTF-8, into the ranking the panel builds its rows
// from, and derives each row's arguments as the panel passes them. Every entry must come out with a kinds list, and
// nothing may raise but a script exception.
#include "game/menus/RankingPanel.h"
#include "game/services/BackendRecords.h"

#include "kits/ravlex/Encoding.h"
#include "kits/ravlex/Exception.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ravlex::String* text = ravlex::StringNewUtf16(ravlex::DecodeUtf8(data, size));
    game::RecordPageData* ranking = nullptr;
    try {
        ranking = game::RankingPanel::ParseRanking(text);
    } catch (const ravlex::ScriptException&) {
        return 0;
    }
    if (ranking == nullptr || ranking->items == nullptr)
        std::abort();
    int64_t checksum = ranking->numberA ^ ranking->numberB;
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
