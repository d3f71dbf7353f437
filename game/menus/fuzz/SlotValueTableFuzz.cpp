// SlotValueTableFuzz: reads arbitrary bytes as an items document and a profile (the first two bytes, little-endian,
// are the document's length; the rest after it is the profile's JSON, read through the reply's record mapping), and
// runs the selection panel's card look-ups for the nine slot values in the three kinds (the card's info and the
// first offering level), the roster slot icon's cost and the loadout report over them. A card's info must name a
// value (its own or the no-value name), count no negative holders and give an unlock level of at least 1; the report
// holds three records per entry and one per named value; nothing may raise but a script exception.
#include "game/menus/LoadoutReport.h"
#include "game/menus/RosterEntry.h"
#include "game/menus/SlotValueCard.h"
#include "game/names/MenuNames.h"
#include "game/services/BackendRecords.h"
#include "game/services/BackendReply.h"
#include "game/services/JsonValueNode.h"
#include "game/services/JsonValueParser.h"

#include "kits/ravlex/Encoding.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/List.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

ravlex::String* Utf8(const uint8_t* data, size_t size)
{
    return ravlex::StringNewUtf16(ravlex::DecodeUtf8(data, size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace names = game::names;
    if (size < 2)
        return 0;
    const size_t split = std::min<size_t>(size - 2, static_cast<size_t>(data[0]) | static_cast<size_t>(data[1]) << 8);
    ravlex::String* documentText = Utf8(data + 2, split);
    const std::string profileText(reinterpret_cast<const char*>(data + 2 + split), size - 2 - split);
    const char* const values[] = {names::SlotValueName1, names::SlotValueName2, names::SlotValueName3,
                                  names::SlotValueName4, names::SlotValueName5, names::SlotValueName6,
                                  names::SlotValueName7, names::SlotValueName8, names::SlotValueName9};
    try {
        game::JsonValueNode* config = game::JsonValueParser::Parse(documentText);
        auto* reply = game::BackendReply::Create(
            ravlex::StringNewUtf16(ravlex::DecodeUtf8(
                reinterpret_cast<const uint8_t*>(("{\"error\":false,\"data\":" + profileText + "}").data()),
                profileText.size() + 23)));
        game::PlayerProfileData* profile = reply->GetData<game::PlayerProfileData*>();
        for (const char* value : values)
            for (int32_t kind = 0; kind < 3; ++kind)
            {
                ravlex::String* name = ravlex::StringNew(value);
                try {
                    game::SlotValueCardInfo* info = game::SlotValueCard::BuildInfoFrom(config, profile, name, kind);
                    if (info == nullptr || info->displayName == nullptr || info->usedCount < 0 || info->unlockLevel < 1)
                        std::abort();
                    if (game::SlotValueCard::FindUnlockLevelIn(config, name, kind) < 1)
                        std::abort();
                } catch (const ravlex::ScriptException&) {
                }
                try {
                    (void)game::RosterSlotIcon::CostOf(config, profile, name, kind);
                } catch (const ravlex::ScriptException&) {
                }
            }
        auto* report = ravlex::New<game::LoadoutReport>(config);
        ravlex::List<game::AnalyticsProperties*>* records = report->Build(profile);
        int32_t expected = 0;
        for (int32_t i = 0; i < profile->entries->Count(); ++i)
            expected += 3 + profile->entries->get_Item(i)->values->Count();
        if (records->Count() != expected)
            std::abort();
    } catch (const ravlex::ScriptException&) {
        return 0;
    }
    return 0;
}
