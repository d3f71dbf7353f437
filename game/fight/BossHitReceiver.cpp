// BossHitReceiver: what reaches the boss: returned units, the player's strike and the powers' hit boxes, each
// checked against the boss's height window, counted, scored, turned into damage and the combo count, and sounded.
#include "game/fight/BossHitReceiver.h"

#include "game/fight/Abilities.h"
#include "game/fight/FightController.h"
#include "game/fight/FightEffects.h"
#include "game/fight/FightEnums.h"
#include "game/fight/FightTutorial.h"
#include "game/fight/GameFlowManager.h"
#include "game/fight/LevelProgress.h"
#include "game/fight/PickupSpawner.h"
#include "game/fight/ContactNames.h"
#include "game/fight/PlayerLookups.h"
#include "game/fight/SegmentCounters.h"
#include "game/fight/SpawnValueCarrier.h"
#include "game/names/FightNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/DepthSortItem.h"
#include "game/services/FightTracker.h"
#include "game/services/GameServices.h"
#include "game/services/ObjectPool.h"
#include "game/services/PrefsStore.h"
#include "game/services/SoundPlayer.h"

#include "scripting/script/Collision.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Random.h"
#include "scripting/script/Time.h"
#include "scripting/script/Transform.h"

#include <string>
#include <string_view>

namespace game {

using namespace player_lookups;
using namespace contact_names;

namespace {

ravlex::String* HitText(const char* text)
{
    return ravlex::StringNew(text);
}

TavixEngine::GameObject* ContactObject(TavixEngine::Collider* other)
{
    return ObjectOf(other);
}

// The kind of the power in use, -1 when none is.
int32_t ActiveKind(AbilityManager* launcher)
{
    Ability* active = Need(launcher)->GetActive();
    return active != nullptr ? active->kindId : -1;
}

} // namespace

void BossHitReceiver::Start()
{
    TavixEngine::GameObject* flow = TavixEngine::GameObject::Find(HitText(names::kGameFlowObjectName));
    gameFlow = ComponentOn<GameFlowManager>(flow);
    fightController = ComponentNamed<FightController>(names::kBossObjectName);
    soundPlayer = GameServices::Instance()->GetSoundPlayer();
    reactionSpawner = ComponentOn<PickupSpawner>(flow);
    powerLauncher = ComponentOn<AbilityManager>(flow);
    tutorial = ComponentOn<FightTutorial>(flow);
    playerDepth = ComponentNamed<DepthSortItem>(names::kPlayerObjectName);
    comboDisplay = ComponentNamed<ComboPopup>(names::kComboDisplayObjectName);
    prefs = GameServices::Instance()->GetOrCreateManager<PrefsStore>();
    // The effects gather round the boss unless the scene names another anchor.
    if (!TavixEngine::Alive(effectAnchor))
        effectAnchor = TransformOf(this);
    ObjectOf(Need(comboDisplay))->SetActive(false);
    defenceFactor = Need(fightController)->defenceFactor;
}

void BossHitReceiver::Update()
{
    UpdateComboDisplay();
}

void BossHitReceiver::OnTriggerEnter(TavixEngine::Collider* other)
{
    // Returned units and large hits, the player's own strike and the powers' hit boxes; nothing else hurts the boss.
    const std::string name = NameOf(ContactObject(other));
    if (Has(name, names::kHitNameA) || Has(name, names::kHitNameB) || name == names::kHitNameExempt ||
        Has(name, names::kPowerNamePart))
        HandleHit(other);
}

void BossHitReceiver::OnTriggerExit(TavixEngine::Collider* other)
{
    // A contact whose shape was released leaves without its collider (the power then re-arms by ResetKindOneHit).
    if (TavixEngine::Alive(other) && Has(NameOf(ContactObject(other)), names::kPowerNamePart))
        kindOneHitSeen = false;
}

void BossHitReceiver::HandleHit(TavixEngine::Collider* other)
{
    TavixEngine::GameObject* hit = ContactObject(other);
    const std::string name = NameOf(hit);
    // 1. The gates.
    if (!hitsEnabled && name == names::kHitNameExempt)
        return;
    ravlex::String* tag = other->get_tag();
    if (tag == nullptr || ravlex::StringToUtf8(tag) != names::kProjectileTag)
        return;
    // 2. The height window: the player's strike and the strike power are measured from the player, anything else
    // from itself.
    const float b = Has(name, names::kHitNameExempt) || Has(name, names::kHitNameStun)
                        ? Need(playerDepth)->GetSortKey()
                        : Need(ComponentOn<DepthSortItem>(hit))->GetSortKey();
    const float c = Need(ComponentOn<DepthSortItem>(ObjectOf(this)))->GetSortKey();
    if (!InBossHitWindow(c, b, Has(name, names::kHitNameB)))
        return;
    // 3. The counter; the player's own hits also count in the segment and for the tutorial.
    const int32_t counter = BossHitCounter(name, ActiveKind(powerLauncher), kindOneHitSeen);
    if (!Has(name, names::kHitNameA) && !Has(name, names::kHitNameB) && !Has(name, names::kPowerNamePart)) {
        segment_counters::Add(Need(gameFlow)->CurrentSegment(), segment_counters::kOtherBossHits);
        if (!Need(prefs)->GetBool(HitText(names::kPrefTutorialDone)))
            Need(tutorial)->NotifyContactA();
    }
    // 4. Counted and scored.
    Need(Need(gameFlow)->GetLevelProgress())->AddStat(static_cast<StatKind>(counter), 1);
    gameFlow->AddScore(100);
    // 5. Every other combo hit may drop a pickup.
    const bool removed = Has(name, names::kHitNameRemove) || Has(name, names::kHitNameA);
    if (comboCount % 2 == 0 && !removed)
        Need(reactionSpawner)->MaybeSpawnOnHit();
    // 6. What hit is taken away, or the combo grows. The carrier is read before a returned unit goes back to its
    // pool, which leaves it as it was.
    auto* value = ComponentOn<SpawnValueCarrier>(hit);
    if (removed) {
        SpawnHitEffect();
        if (Has(name, names::kHitNameA))
            ObjectPool::Despawn(hit);
        else
            TavixEngine::Object::Destroy(hit, 0.0f);
    } else {
        comboCount += 1;
        ShowCombo(comboCount);
        lastComboTime = TavixEngine::Time::get_time();
    }
    // 7. The damage through the boss's defence.
    const float damage = Need(value)->GetFloatValue() / defenceFactor;
    Need(fightController)->TakeDamage(damage);
    fightController->FlashHurt();
    if (FightItemRecord* segment = gameFlow->CurrentSegment())
        segment->damageTotal += damage;
    // 8. The strike power stuns for its strength where the phase allows it.
    if (name == names::kHitNameStun && ActiveKind(powerLauncher) == 2) {
        auto* strike = ravlex::NullCheck(dynamic_cast<StrikeAbility*>(powerLauncher->GetActive()));
        fightController->Stun(strike->GetStrength());
        if (!prefs->GetBool(HitText(names::kPrefTutorialDone)))
            Need(tutorial)->NotifyContactB();
    }
    // 9. The hit's pay.
    gameFlow->AddToBalance(value->GetIntValue());
    // 10. The sound.
    const char* sound = powerLauncher->IsBoosted() ? names::kSoundHitPower
                        : TavixEngine::Random::RandomRangeInt(0, 2) == 0 ? names::kSoundHitA
                                                                         : names::kSoundHitB;
    Need(soundPlayer)->PlaySoundAtAnchor(HitText(sound), false, 1.0f);
}

void BossHitReceiver::ShowCombo(int32_t count)
{
    if (count == 1)
        Need(comboDisplay)->Show();
    Need(comboDisplay)->SetCount(count);
}

void BossHitReceiver::UpdateComboDisplay()
{
    if (!TavixEngine::Alive(comboDisplay) || !ObjectOf(comboDisplay)->get_activeSelf())
        return;
    if (TavixEngine::Time::get_time() - lastComboTime > 1.0f && comboCount != 0) {
        comboCount = 0;
        comboDisplay->Hide();
    }
}

namespace {

void PlaceEffect(TavixEngine::GameObject* prefab, TavixEngine::Transform* anchor, float ownZ)
{
    TavixEngine::GameObject* effect = ObjectPool::Spawn(prefab);
    // A pool at its limit gives no effect this time.
    if (!TavixEngine::Alive(effect))
        return;
    const TavixEngine::Vector3 at = Need(anchor)->GetPosition();
    const float r1 = TavixEngine::Random::get_value();
    const float r2 = TavixEngine::Random::get_value();
    TransformOfObject(effect)->SetPosition({at.x + 50 * r1, at.y + 50 * r2, ownZ - 150});
}

} // namespace

void BossHitReceiver::SpawnHitEffect()
{
    PlaceEffect(hitEffectPrefab, effectAnchor, TransformOf(this)->GetPosition().z);
}

void BossHitReceiver::SpawnSecondEffect()
{
    PlaceEffect(secondEffectPrefab, effectAnchor, TransformOf(this)->GetPosition().z);
}

bool InBossHitWindow(float own, float reference, bool large)
{
    return own > reference - (large ? 50.0f : 25.0f) && own < reference + (large ? 90.0f : 40.0f);
}

int32_t BossHitCounter(const std::string& name, int32_t activeKind, bool& kindOneSeen)
{
    if (Has(name, names::kHitNameA))
        return 1;
    if (Has(name, names::kHitNameB))
        return 2;
    if (!Has(name, names::kPowerNamePart))
        return 0;
    if (activeKind == 1 && !kindOneSeen) {
        kindOneSeen = true;
        return 3;
    }
    return activeKind == 2 ? 4 : 0;
}

PickupSpawner* BossHitReceiver::GetReactionSpawner() { return reactionSpawner; }
int32_t BossHitReceiver::GetComboCount() { return comboCount; }
bool BossHitReceiver::GetHitsEnabled() { return hitsEnabled; }
void BossHitReceiver::SetHitsEnabled(bool enabled) { hitsEnabled = enabled; }
void BossHitReceiver::ResetKindOneHit() { kindOneHitSeen = false; }

} // namespace game

RAVLEX_DEFINE_CLASS(game::BossHitReceiver, "Assembly-CSharp.dll", "TavixGame", "BossHitReceiver")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(comboCount, lastComboTime, kindOneHitSeen, hitEffectPrefab, secondEffectPrefab, effectAnchor,
                  gameFlow, fightController, soundPlayer, reactionSpawner, powerLauncher, tutorial, playerDepth,
                  comboDisplay, prefs, hitsEnabled, defenceFactor);
    RAVLEX_METHODS(Start, Update, OnTriggerEnter, OnTriggerExit, HandleHit, ShowCombo, UpdateComboDisplay,
                   SpawnHitEffect, SpawnSecondEffect, GetReactionSpawner, GetComboCount, GetHitsEnabled,
                   SetHitsEnabled, ResetKindOneHit);
}
