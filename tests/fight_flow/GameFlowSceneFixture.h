// GameFlowSceneTest: the fight flow's scene fixture of the game-flow tests: the services with the progress
// document, the rank table and the items, the session's flags, and a scene started by one frame.
#pragma once

#include "tests/services/FrameFixture.h"
#include "tests/fight_flow/FightFlowScene.h"
#include "tests/sprites/TextSceneFixture.h"

#include "game/names/ServiceNames.h"
#include "game/services/GameServices.h"
#include "game/services/PrefsStore.h"
#include "game/services/SessionStore.h"

#include "scripting/TextAsset.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/String.h"

#include <string>

namespace {

namespace names = game::names;

ravlex::String* S(const char* text)
{
    return ravlex::StringNew(text);
}

std::string U8(ravlex::String* text)
{
    return text != nullptr ? ravlex::StringToUtf8(text) : "<null>";
}

// Points needed: 10, 20, 40, then the last rank. Continues cost 3, then 5.
const char* const kRanks = R"([{"points_needed":10,"value":1},{"points_needed":20,"value":2},)"
                           R"({"points_needed":40,"value":3},{"points_needed":0,"value":4}])";
const char* const kItems = R"({"continue":{"currency":"gems","levels":[{"level_price":3},{"level_price":5}]},)"
                           R"("capacity":{"levels":[{"value":4}]}})";

struct Progress {
    bool tutorialDone = true;
    int32_t gems = 0;
    int32_t coins = 0;
    int32_t rank = 0;
    int32_t points = 0;
};

class GameFlowSceneTest : public FightFlowScene<TextMeshScene<FrameServicesTest>>
{
protected:
    // The services with the progress document, the rank table and the items; the session's flags as given.
    void Services(const Progress& p)
    {
        // Listed once: the resources answer a path with its first entry.
        if (!listed) {
            const std::string folder = std::string(names::kConfigFolder) + "/";
            ListText(folder + names::kConfigDefaultPrefs,
                     std::string("{\"version\":1,\"") + names::kPrefBoostSlots +
                         "\":[\"False\",\"False\",\"False\",\"False\",\"False\"]}");
            ListText(folder + names::kConfigRankTable, kRanks);
            ListText(folder + names::kConfigItems, kItems);
            ListFightSounds();
            listed = true;
        }
        game::GameServices::Instance()->Initialize();
        game::PrefsStore* store = Prefs();
        store->SetValue(S(names::kPrefTutorialDone), ravlex::BoxValue(p.tutorialDone));
        store->SetValue(S(names::kPrefPremiumCurrency), ravlex::BoxValue(p.gems));
        store->SetValue(S(names::kPrefCommonCurrency), ravlex::BoxValue(p.coins));
        store->SetValue(S(names::kPrefRank), ravlex::BoxValue(p.rank));
        store->SetValue(S(names::kPrefRankPoints), ravlex::BoxValue(p.points));
        for (const char* slot : {names::kSlotName0, names::kSlotName1, names::kSlotName3, names::kSlotName4})
            store->SetSlotValue(S(names::kPrefBoostSlots), S(slot), ravlex::BoxValue(true));
    }
    game::PrefsStore* Prefs() { return game::GameServices::Instance()->GetOrCreateManager<game::PrefsStore>(); }
    game::SessionStore* Session() { return game::GameServices::Instance()->GetOrCreateManager<game::SessionStore>(); }

    // One frame runs the flow's start and its first update.
    game::GameFlowManager* StartedScene(const Progress& p, int32_t levelNumber = 0)
    {
        Services(p);
        Scene(levelNumber);
        RunFrame();
        return flowManager;
    }

    bool Scheduled(const char* method) { return flowManager->IsInvoking(S(method)); }

    bool listed = false;
};

} // namespace
