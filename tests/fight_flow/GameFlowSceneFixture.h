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
// The abilities' three gears give 3 shots, 5 seconds and a strength of 2.5; the ability boost multiplies by 1.5.
const char* const kItems = R"({"continue":{"currency":"gems","levels":[{"level_price":3},{"level_price":5}]},)"
                           R"("capacity":{"levels":[{"value":4}]},"gear_first":{"levels":[{"value":3}]},)"
                           R"("gear_second":{"levels":[{"value":5}]},"gear_third":{"levels":[{"value":2.5}]},)"
                           R"("boost_ability":{"value":1.5}})";

// The player's attack frames: a table per attack clip of the fixture's player, of as many frames as its clip.
const char* const kTestAttackFramesXml =
    "<attack_frames>"
    "<attack><frame x='0' y='0' width='0' height='0' live='false'/><frame x='20' y='30' width='24' height='20' live='false'/>"
    "<!-- a comment between frames --><frame x='44' y='36' width='40' height='22' live='true'/>"
    "<frame x='56' y='38' width='50' height='24' live='true'/><frame x='30' y='34' width='30' height='20' live='false'/>"
    "<frame x='10' y='30' width='16' height='18' live='false'/></attack>"
    "<attack><frame x='0' y='0' width='0' height='0' live='false'/><frame x='16' y='28' width='22' height='28' live='false'/>"
    "<frame x='30' y='50' width='36' height='44' live='true'/><frame x='40' y='68' width='42' height='54' live='true'/>"
    "<frame x='36' y='76' width='38' height='46.5' live='true'/><frame x='24' y='58' width='28' height='34' live='false'/>"
    "<frame x='6' y='38' width='16' height='22' live='false'/></attack>"
    "<attack><frame x='0' y='0' width='0' height='0' live='false'/><frame x='28' y='26' width='32' height='16' live='false'/>"
    "<frame x='50' y='12' width='58' height='18.5' live='true'/><frame x='62' y='8' width='66' height='16' live='true'/>"
    "<frame x='34' y='14' width='38' height='14' live='false'/></attack>"
    "</attack_frames>";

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
            ListText(names::AttackFramesResource, kTestAttackFramesXml);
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
        OpenPlayerArena();
        return flowManager;
    }

    // The fixture's spawn zones are unit boxes at the origin: the player's mover, which keeps the fighter inside the
    // selected one, walks it instead in a box wider than any test's screen, so the tests place the fighter freely.
    void OpenPlayerArena()
    {
        TavixEngine::GameObject* arena = ScriptObject("PlayerArena");
        auto* box = AddComponent(static_cast<::GameObject*>(arena->m_CachedPtr), ClassIDs::BoxCollider);
        auto* collider = Wrap<TavixEngine::BoxCollider>(box);
        collider->set_size({100000, 100000, 1});
        collider->set_enabled(false);
        auto* mover = game::AsClass<game::PlayerMover>(ObjectOf(fighter)->GetComponent(game::TypeOf<game::PlayerMover>()));
        mover->SetBounds(collider);
    }

    bool Scheduled(const char* method) { return flowManager->IsInvoking(S(method)); }
    // The live objects of that name.
    int32_t CountNamed(const char* name)
    {
        auto* all = static_cast<ravlex::ArrayOf<ravlex::Object*>*>(
            TavixEngine::Object::FindObjectsOfType(game::TypeOf<TavixEngine::GameObject>()));
        int32_t count = 0;
        for (int32_t i = 0; i < all->Length(); ++i)
            if (U8(static_cast<TavixEngine::GameObject*>((*all)[i])->get_name()) == name)
                ++count;
        return count;
    }

    bool listed = false;
};

} // namespace
