// LevelRewardsFuzz: reads arbitrary bytes as a rank and an account level (the first two bytes, each less 128) and an
// items document (the rest, as UTF-8), and runs the level results' two reward filters on a screen built from code:
// level mode's over the document's entries, then the slot values' with their row and entry look-ups. Every level
// reward must be an entry of the document that asks for the rank, every slot reward must carry a kind of 0-2, at most
// three a slot value; nothing may raise but a script exception.
#include "game/menus/LevelResultsScreen.h"
#include "game/menus/RewardPopup.h"
#include "game/names/ServiceNames.h"
#include "game/services/JsonValueNode.h"
#include "game/services/JsonValueParser.h"

#include "kits/ravlex/Encoding.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/InternalCall.h"

#include <cstdint>
#include <cstdlib>

namespace {
// The screen is built without an engine: its behaviour's constructor has no engine object to make.
void NoEngineObject(ravlex::Object*) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        ravlex::RegisterInternalCall<void(ravlex::Object*)>("TavixEngine.MonoBehaviour::.ctor()", &NoEngineObject);
        return true;
    }();
    (void)registered;
    if (size < 2)
        return 0;
    const int32_t rank = static_cast<int32_t>(data[0]) - 128;
    const int32_t level = static_cast<int32_t>(data[1]) - 128;
    ravlex::String* text = ravlex::StringNewUtf16(ravlex::DecodeUtf8(data + 2, size - 2));
    auto* screen = ravlex::New<game::LevelResultsScreen>();
    int32_t levelRewards = 0;
    try {
        screen->itemConfig = game::JsonValueParser::Parse(text);
        screen->AddLevelRewards(rank);
        levelRewards = screen->rewards->Count();
        for (int32_t i = 0; i < levelRewards; ++i)
        {
            game::JsonValueNode* reward = screen->rewards->get_Item(i);
            game::JsonValueNode* asked = reward->GetByKey(ravlex::StringNew(game::names::kRequiredRank));
            if (asked == nullptr || asked->GetInt() != rank)
                std::abort();
        }
        screen->accountLevelIndex = level;
        screen->AddSlotRewards();
    } catch (const ravlex::ScriptException&) {
        return 0;
    }
    const int32_t slotRewards = screen->rewards->Count() - levelRewards;
    // Eight slot values, three kinds each.
    if (slotRewards < 0 || slotRewards > 24)
        std::abort();
    for (int32_t i = levelRewards; i < screen->rewards->Count(); ++i)
    {
        ravlex::String* kind = game::RewardPopup::TextForm(
            screen->rewards->get_Item(i)->GetByKey(ravlex::StringNew(game::names::EntryKindKey)));
        if (!ravlex::StringEquals(kind, ravlex::StringNew("0")) && !ravlex::StringEquals(kind, ravlex::StringNew("1")) &&
            !ravlex::StringEquals(kind, ravlex::StringNew("2")))
            std::abort();
    }
    return 0;
}
