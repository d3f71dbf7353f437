// PickupSpawner: a category to a pooled pickup, the random one from the 212-ticket chooser, the rare one from a bag
// of three and the premium one at most once a fight while the player has premium drops left.
#include "game/fight/PickupSpawner.h"

#include "game/fight/GameFlowManager.h"
#include "game/fight/PickupItem.h"
#include "game/fight/WeightedChooser.h"
#include "game/names/FightNames.h"
#include "game/services/GameServices.h"
#include "game/services/ObjectPool.h"
#include "game/services/PrefsStore.h"
#include "game/services/ShuffleBag.h"
#include "game/sprites/ScriptClassCast.h"

#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Random.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

namespace game {

namespace {

// Turns a category from 0 to 7 into a pickup taken from the object pool, and holds the rules for
// when one drops. Start must run first, because it finds the flow manager and builds the bag and
// the chooser that the other methods draw from. The premium routes share the stored count of drops
// left and two flags that nothing here resets; collecting a premium pickup lowers the count and
// closes the chance route.
PrefsStore* SpawnerPrefs()
{
    return ravlex::NullCheck(GameServices::Instance()->GetOrCreateManager<PrefsStore>());
}

int32_t PremiumDropsLeft()
{
    return SpawnerPrefs()->GetInt(ravlex::StringNew(names::kPrefPremiumDrops));
}

} // namespace

void PickupSpawner::Start()
{
    TavixEngine::GameObject* flowObject = TavixEngine::GameObject::Find(ravlex::StringNew(names::kGameFlowObjectName));
    gameFlow = AsClass<GameFlowManager>(ravlex::NullCheck(flowObject)->GetComponent(TypeOf<GameFlowManager>()));
    // Kept as the baseline for MaybeSpawnRarePickup, which measures how far the stored count has
    // fallen since this moment.
    premiumDropsAtStart = PremiumDropsLeft();
    rareBag = ravlex::New<ShuffleBag>(3);
    chooser = ravlex::New<WeightedChooser>(1, 200.0f, 2.0f, 2.0f, 1.0f, 3.0f, 4.0f, 0.0f);
}

PickupItem* PickupSpawner::Spawn(int32_t category)
{
    TavixEngine::GameObject* prefab = nullptr;
    switch (category) {
    case 0:
        prefab = TavixEngine::Random::get_value() < 0.5f ? prefabCategory0A : prefabCategory0B;
        break;
    case 1: prefab = prefabCategory1; break;
    case 2: prefab = prefabCategory2; break;
    case 3: prefab = prefabCategory3; break;
    case 4: prefab = prefabCategory4; break;
    case 5: prefab = prefabCategory5; break;
    case 6: prefab = prefabCategory6; break;
    case 7: prefab = prefabCategory7; break;
    default:
        // A draw of no category (threshold weights summing below 1, as a downloaded document may hold) drops
        // nothing rather than a pickup without sprite, label or effect.
        TavixEngine::Debug::Log(ravlex::StringNew(names::kMsgUnknownPickupCategory));
        // Callers that use the result must allow for null.
        return nullptr;
    }
    // An empty slot raises the pool's null reference here, where the scene lacks the prefab.
    TavixEngine::GameObject* instance = ObjectPool::Spawn(prefab);
    return AsClass<PickupItem>(ravlex::NullCheck(instance)->GetComponent(TypeOf<PickupItem>()));
}

PickupItem* PickupSpawner::SpawnRandomPickup()
{
    return Spawn(ravlex::NullCheck(chooser)->Next());
}

void PickupSpawner::MaybeSpawnOnHit()
{
    // Three hits in four go on to drop something; a non-zero mode then limits the drop to category
    // 0.
    if (!(TavixEngine::Random::get_value() < 0.75f))
        return;
    if (ravlex::NullCheck(gameFlow)->GetMode() != 0)
        Spawn(0);
    else
        SpawnRandomPickup();
}

void PickupSpawner::MaybeSpawnRarePickup()
{
    const int32_t left = PremiumDropsLeft();
    // With 10 drops at the start, the bag is still drawn at 5 left (10 - 5 = 5) but no longer at
    // 4. Returning before the draw leaves the bag untouched.
    if (left <= 0 || premiumDropsAtStart - left > 5)
        return;
    if (ravlex::NullCheck(rareBag)->Next() == 2) {
        Spawn(7);
        // This route never reads the flag, so it can spawn again; setting it stops
        // MaybeSpawnPremiumByChance.
        premiumSpawned = true;
    }
}

void PickupSpawner::MaybeSpawnPremiumByChance()
{
    if (premiumCollected || premiumSpawned)
        return;
    if (PremiumDropsLeft() < 1)
        return;
    if (TavixEngine::Random::get_value() < 0.25f) {
        Spawn(7);
        premiumSpawned = true;
    }
}

void PickupSpawner::OnPremiumCollected()
{
    premiumCollected = true;
    // The count is read afresh and premiumDropsAtStart stays as it was, so the difference between
    // them grows by one with each collection.
    SpawnerPrefs()->SetValue(ravlex::StringNew(names::kPrefPremiumDrops), ravlex::BoxValue(PremiumDropsLeft() - 1));
}

void PickupSpawner::SpawnTimeBonus(float seconds)
{
    // Fractions are dropped twice: 59.9 seconds become 59, then 2 pickups. Below 20 seconds, or
    // for a negative time, the loop does not run.
    const int32_t count = static_cast<int32_t>(seconds) / 20;
    for (int32_t i = 0; i < count; ++i)
        Spawn(0);
}

int32_t PickupSpawner::CategoryToPickupKind(int32_t category)
{
    // Indexed by category: 1 gives kind 2 and 7 gives kind 10. Entry 0 is not read, since category
    // 0 is split at random between kinds 0 and 1 first.
    static constexpr int32_t kKinds[] = {0, 2, 3, 4, 5, 6, 7, 10};
    if (category == 0)
        return TavixEngine::Random::get_value() >= 0.5f ? 1 : 0;
    if (category >= 1 && category <= 7)
        return kKinds[category];
    TavixEngine::Debug::Log(ravlex::StringNew(names::kMsgUnknownPickupCategory));
    return kPickupKindNone;
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::PickupSpawner, "Assembly-CSharp.dll", "TavixGame", "PickupSpawner")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(gameFlow, prefabCategory0A, prefabCategory0B, prefabCategory1, prefabCategory2, prefabCategory3,
                  prefabCategory4, prefabCategory5, prefabCategory6, prefabCategory7, premiumCollected, premiumSpawned,
                  premiumDropsAtStart, rareBag, chooser);
    RAVLEX_METHODS(Start, Spawn, SpawnRandomPickup, MaybeSpawnOnHit, MaybeSpawnRarePickup, MaybeSpawnPremiumByChance,
                   OnPremiumCollected, SpawnTimeBonus, CategoryToPickupKind);
}
