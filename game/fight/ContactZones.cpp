// ContactZones: the fight's contacts resolved: the player's strike zone, the player's body, the miss zone and the
// boss's extra object.
#include "game/fight/ContactZones.h"

#include "game/fight/DropAttack.h"
#include "game/fight/BossUnit.h"
#include "game/fight/FightController.h"
#include "game/fight/FightEnums.h"
#include "game/fight/FightTutorial.h"
#include "game/fight/GameFlowManager.h"
#include "game/fight/LevelProgress.h"
#include "game/fight/PickupItem.h"
#include "game/fight/PlayerAttack.h"
#include "game/fight/PlayerFighter.h"
#include "game/fight/ContactNames.h"
#include "game/fight/PlayerLookups.h"
#include "game/fight/SegmentCounters.h"
#include "game/fight/SpawnValueCarrier.h"
#include "game/fight/WalkingAttack.h"
#include "game/names/FightNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/DepthSortItem.h"
#include "game/services/GameServices.h"
#include "game/services/ObjectPool.h"
#include "game/services/PrefsStore.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/sp2dAnimatedSprite.h"
#include "game/sprites/sp2dTextMesh.h"

#include "scripting/script/Animation.h"
#include "scripting/script/Collision.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Random.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Time.h"
#include "scripting/script/Transform.h"

#include <string>
#include <string_view>

namespace game {

using namespace player_lookups;
using namespace contact_names;

namespace {

ravlex::String* ZoneText(const char* text)
{
    return ravlex::StringNew(text);
}

// The depth tests in this file compare these keys, not world positions. The object must carry a
// DepthSortItem.
float SortKeyOf(TavixEngine::GameObject* object)
{
    return Need(ComponentOn<DepthSortItem>(object))->GetSortKey();
}

// Looked up by object name at each call, which serves the hit receiver and the miss zone, as
// neither keeps a field for it.
GameFlowManager* Flow()
{
    return Need(ComponentNamed<GameFlowManager>(names::kGameFlowObjectName));
}

// Can be null; the hit receiver tests for that before it adds to a segment's damage.
FightItemRecord* Segment()
{
    return Flow()->CurrentSegment();
}

// Adds one to the statistic of that number. Kill passes 5, 6, 7, 9 or 10, the hit receiver 11, 12
// or 14; the numbers must stay in step with StatKind.
void AddStat(int32_t number)
{
    Need(Flow()->GetLevelProgress())->AddStat(static_cast<StatKind>(number), 1);
}

// An effect from its pool (or a new copy) at the position; none when the pool is at its limit.
void SpawnEffectAt(TavixEngine::GameObject* prefab, TavixEngine::Vector3 at)
{
    TavixEngine::GameObject* effect = ObjectPool::Spawn(prefab);
    if (TavixEngine::Alive(effect))
        TransformOfObject(effect)->SetPosition(at);
}

// A landed drop attack still resting and not yet struck: a strike sends it back rather than killing it.
bool IsRestingDrop(DropAttack* drop)
{
    // Once struck, a drop fails this test, so a further strike falls through to the loot branch
    // and kills it.
    return TavixEngine::Alive(drop) && drop->IsShowingRestClip() && !drop->IsStruck();
}

bool TutorialDone(PrefsStore* prefs)
{
    return Need(prefs)->GetBool(ZoneText(names::kPrefTutorialDone));
}

} // namespace

// ---- PlayerStrikeZone ----

void PlayerStrikeZone::Start()
{
    player = TavixEngine::GameObject::Find(ZoneText(names::kPlayerObjectName));
    gameFlow = ComponentNamed<GameFlowManager>(names::kGameFlowObjectName);
    boss = ComponentNamed<FightController>(names::kBossObjectName);
    prefs = GameServices::Instance()->GetOrCreateManager<PrefsStore>();
    analytics = GameServices::Instance()->GetOrCreateManager<AnalyticsEvents>();
}

// True when the two sort keys differ by less than half the width, the edge excluded: with a width
// of 40, a difference of 19 is in reach and 20 is not.
bool PlayerStrikeZone::IsAligned(TavixEngine::Collider* other)
{
    const float difference = SortKeyOf(ObjectOf(other)) - SortKeyOf(player);
    return (difference < 0 ? -difference : difference) < catchWidth / 2;
}

void PlayerStrikeZone::OnTriggerEnter(TavixEngine::Collider* other)
{
    TavixEngine::GameObject* object = ObjectOf(other);
    // Name and tag are copied here because a kill returns the object to its pool, while the
    // counters at the end still need the name.
    const std::string name = NameOf(object);
    const std::string tag = TagOf(other);
    // 1. A breakable pickup's part takes the hit; nothing else that is no unit.
    if (tag != names::kUnitTag && tag != names::kLooseUnitTag) {
        if (Has(name, names::kPartName)) {
                // The part only carries the collider; the PickupItem sits on its parent. Pickups
                // skip the depth test and the tutorial count.
                TavixEngine::Transform* parent = TransformOfObject(object)->GetParent();
            Need(ComponentOn<PickupItem>(ObjectOf(Need(parent))))->TakeHit();
        }
        // Everything below requires a BossUnit, so contacts without one of the two unit tags must
        // leave here.
        return;
    }
    // 2. Units not yet launched or out of reach pass.
    BossUnit* unit = Need(ComponentOn<BossUnit>(object));
    // An idle unit has not been launched yet, so touching it must neither kill it nor tick a combo
    // icon.
    if (unit->IsIdle() || !IsAligned(other))
        return;
    // 3. The tutorial counts struck units.
    if (!TutorialDone(prefs))
        Need(ComponentOn<FightTutorial>(ObjectOf(Need(gameFlow))))->OnRightZoneHit();
    // 4. By the unit's name.
    if (Has(name, names::kHitNameA)) {
        // Sent back instead of killed, so the combo hit and the pay that Kill would give are
        // handled here. This test comes first: a name that also holds a later branch's word still
        // ends here.
        Need(ComponentOn<ReturnableWalker>(object))->SendBack();
        Need(boss)->ComboHit(unit->groupNumber, unit->serial);
        gameFlow->AddToBalance(Need(ComponentOn<SpawnValueCarrier>(object))->GetIntValue());
    } else if (Has(name, names::kDropAttackName) && IsRestingDrop(ComponentOn<DropAttack>(object))) {
        // Sending a resting drop back gives no pay, score or combo hit at this point.
        ComponentOn<DropAttack>(object)->OnStruck();
    } else if (Has(name, names::kLootUnitA) || Has(name, names::kDropAttackName) || Has(name, names::kLootUnitB)) {
        // The loot has to drop before Kill, which hands the unit back to its pool.
        unit->DropLoot();
        Kill(object);
    } else if (Has(name, names::kPeriodicPoolName)) {
        // These units die only while the player's current clip is AttackClip2; with any other
        // clip, or none, the strike leaves them alive.
        ravlex::String* clip = Need(ComponentOn<PlayerAttack>(player))->GetCurrentClipName();
        if (clip != nullptr && ravlex::StringToUtf8(clip) == names::AttackClip2)
            Kill(object);
    }
    // 5. The segment's unit counters.
    if (Has(name, names::kCueKindMarker))
        segment_counters::Add(Segment(), segment_counters::kFirstUnitStrikes);
    // Separate from the counter above, so a name holding both words adds to both. The counters
    // also run for strikes that killed nothing.
    if (Has(name, names::kCounterNameB))
        segment_counters::Add(Segment(), segment_counters::kSecondUnitStrikes);
}

// Ends a struck unit: pool, pay, effect, 200 points, statistic and combo report. The name and the
// pay are read first, before the object goes back to its pool.
void PlayerStrikeZone::Kill(TavixEngine::GameObject* unitObject)
{
    const std::string name = NameOf(unitObject);
    BossUnit* unit = Need(ComponentOn<BossUnit>(unitObject));
    const int32_t pay = Need(ComponentOn<SpawnValueCarrier>(unitObject))->GetIntValue();
    ObjectPool::Despawn(unitObject);
    Need(gameFlow)->AddToBalance(pay);
    // Each kill steps the zone towards the camera, so the next effect draws over the last.
    TavixEngine::Transform* own = TransformOf(this);
    // The step is taken along the zone's own z axis and the steps add up: ten kills move it 5
    // units.
    own->SetPosition(TavixEngine::Vector3::Add(own->GetPosition(), own->TransformDirection({0, 0, -0.5f})));
    SpawnEffectAt(effectPrefab, own->GetPosition());
    gameFlow->AddScore(200);
    int32_t stat = 0;
    // The first match wins. A name with the first loot word and one of the two extra words is not
    // counted as 6 but goes on to the tests below.
    if (Has(name, names::kLootUnitA) && !Has(name, names::kLootUnitExtraA) && !Has(name, names::kLootUnitExtraB))
        stat = 6;
    else if (Has(name, names::kDropAttackName))
        stat = 5;
    else if (Has(name, names::kLootUnitB))
        stat = 7;
    else if (Has(name, names::kStatNameC))
        stat = 10;
    else if (Has(name, names::kStatNameD))
        stat = 9;
    // 0 means that no name matched, and then no statistic is added.
    if (stat != 0)
        AddStat(stat);
    // Periodic pool units are left out of the combo report, though they still pay and score.
    if (!Has(name, names::kPeriodicPoolName))
        Need(boss)->ComboHit(unit->groupNumber, unit->serial);
}

// ---- PlayerHitReceiver ----

void PlayerHitReceiver::Start()
{
    player = TavixEngine::GameObject::Find(ZoneText(names::kPlayerObjectName));
    boss = ComponentNamed<FightController>(names::kBossObjectName);
    soundPlayer = GameServices::Instance()->GetSoundPlayer();
    analytics = GameServices::Instance()->GetOrCreateManager<AnalyticsEvents>();
}

// Filters a contact by tag, name, launch state and depth before anything is charged to the player.
// The steps after the damage are independent tests, so one contact can set off several of them.
void PlayerHitReceiver::OnTriggerEnter(TavixEngine::Collider* other)
{
    TavixEngine::GameObject* object = ObjectOf(other);
    const std::string name = NameOf(object);
    // 1. What never hurts the player.
    const std::string tag = TagOf(other);
    if (tag == names::kIgnoredHitTag || tag == names::kProjectileTag)
        return;
    // Direction names are compared whole, unlike the word searches below, so a longer name that
    // merely contains one is not ignored.
    for (const char* button : names::kDirectionNames)
        if (name == button)
            return;
    // The unit may be missing, as some hurting contacts are not units; only a present, idle one is
    // turned away.
    BossUnit* unit = ComponentOn<BossUnit>(object);
    if (TavixEngine::Alive(unit) && unit->IsIdle())
        return;
    // 2. Only what hurts.
    const bool melee = Has(name, names::kHitNameC);
    const bool dropUnit = Has(name, names::kDropAttackName);
    const bool wide = Has(name, names::kHitNameWide);
    const bool strike = Has(name, names::kStrikeTargetObjectName);
    const bool push = Has(name, names::kPushNameA) || Has(name, names::kPushNameB);
    if (!melee && !dropUnit && !wide && !strike && !push)
        return;
    // 3. At the player's depth: the boss's strike and block by the boss's depth.
    const float p = SortKeyOf(player);
    // The strike and the block are measured by the boss's key instead of their own objects' keys.
    const float q = strike || Has(name, names::kBlockObjectName)
                        ? SortKeyOf(ObjectOf(Need(boss)))
                        : SortKeyOf(object);
    // The strike's width takes precedence over the wide one, and that over the normal one.
    const float width = strike ? widthStrike : wide ? widthWide : widthNormal;
    // Both edges are excluded: with the player's key at 100 and a width of 60, the other key must
    // lie between 70 and 130.
    if (!(p - width / 2 < q && q < p + width / 2))
        return;
    // 4. The damage, with a knock-back for melee units and the boss's strike.
    GameFlowManager* flow = Flow();
    // Read for every contact that gets this far, pushes included, so each hurting object needs a
    // SpawnValueCarrier.
    const float damage = Need(ComponentOn<SpawnValueCarrier>(object))->GetFloatValue();
    flow->DamagePlayer(melee || strike, damage, -30);
    // 5. A melee or drop unit is spent on the player: its effect, back to its pool, a miss for the combo row.
    if (melee || dropUnit) {
        // The effect appears at the receiver's place, not at the unit's.
        SpawnEffectAt(effectPrefab, TransformOf(this)->GetPosition());
        // Here the unit is required: an object with a melee or drop name must carry a BossUnit.
        BossUnit* spent = Need(unit);
        ObjectPool::Despawn(object);
        Need(boss)->ComboMiss(spent->groupNumber, spent->serial);
    }
    // 6. Pushes.
    if (push)
        Need(ComponentOn<PlayerFighter>(player))->KnockBack(-90);
    // 7. The statistics; the boss's strike counts once until it has left the player.
    if (Has(name, names::kStatNameA))
        AddStat(11);
    if (Has(name, names::kDropWordB))
        AddStat(14);
    // Only the statistic and the spoiled mark are held to once; the damage above applies at each
    // entry. ClearStrikeSeen opens the latch again when the strike leaves.
    if (strike && !firstStrikeSeen) {
        AddStat(12);
        flow->MarkPursuitSpoiled();
        firstStrikeSeen = true;
    }
    // 8. The segment.
    if (melee) {
        // The damage total needs a segment and grows for melee units only; drop units raise just
        // their own counter below.
        FightItemRecord* segment = flow->CurrentSegment();
        if (segment != nullptr)
            segment->damageTotal += damage;
        segment_counters::Add(segment, segment_counters::kPlayerHits);
    }
    if (dropUnit)
        segment_counters::Add(flow->CurrentSegment(), segment_counters::kDropHits);
}

void PlayerHitReceiver::OnTriggerExit(TavixEngine::Collider* other)
{
    // A contact whose shape was released leaves without its collider: nothing tells what it was.
    if (TavixEngine::Alive(other))
        ClearStrikeSeen(other);
}

// Contacts other than the boss's strike must not reset the flag, or the strike could be counted
// again while still touching the player.
void PlayerHitReceiver::ClearStrikeSeen(TavixEngine::Collider* other)
{
    if (Has(NameOf(ObjectOf(other)), names::kStrikeTargetObjectName))
        firstStrikeSeen = false;
}

// ---- MissZone ----

void MissZone::Start()
{
    boss = ComponentNamed<FightController>(names::kBossObjectName);
}

// Takes units that got past the player out of play. A unit never seen on screen passes through
// untouched and stays alive.
void MissZone::OnTriggerEnter(TavixEngine::Collider* other)
{
    TavixEngine::GameObject* object = ObjectOf(other);
    BossUnit* unit = ComponentOn<BossUnit>(object);
    // Only a unit the player could see got past the player.
    if (!TavixEngine::Alive(unit) || !unit->seen)
        return;
    auto* walker = ComponentOn<ReturnableWalker>(object);
    // A returned walker was already reported as a combo hit when it was struck, so reporting a
    // miss as well would fail the row. It needs the walker's name, the component and the flag
    // together.
    const bool sentBack = Has(NameOf(object), names::kWalkerName) && TavixEngine::Alive(walker) && walker->returned;
    if (!sentBack)
        Need(boss)->ComboMiss(unit->groupNumber, unit->serial);
    ObjectPool::Despawn(object);
    // Several zones can share this class; only the one whose object has exactly this name adds to
    // the segment's misses.
    if (NameOf(ObjectOf(this)) == names::kMissZoneCountedName)
        segment_counters::Add(Segment(), segment_counters::kMisses);
}

// The running total is kept in counter and the label is written from it, so a counter at 8 shows
// 12 after AddFour. The mesh is rebuilt after the text change.
void MissZone::AddToCounter(int32_t amount)
{
    Need(animation)->PlayNamed(ZoneText(names::kMissZoneClip));
    counter += amount;
    Need(label)->ChangeText(ZoneText(std::to_string(counter).c_str()));
    label->RebuildMesh();
}

void MissZone::AddFour()
{
    AddToCounter(4);
}

// ---- ExtraObject ----

namespace {

// The cast relies on Update having passed an ExtraObject as the handler's target. The sprite and
// the number are not used.
void ExtraLandingDone(ravlex::Object* target, sp2dAnimatedSprite*, int32_t)
{
    static_cast<ExtraObject*>(target)->ShowRest();
}

} // namespace

// Chooses where the object falls from and where it lands. The rest picture stays hidden until
// ShowRest.
void ExtraObject::Start()
{
    TavixEngine::GameObject* bossObject = TavixEngine::GameObject::Find(ZoneText(names::kBossObjectName));
    boss = ComponentOn<FightController>(bossObject);
    bossDepth = ComponentOn<DepthSortItem>(bossObject);
    restSprite = RendererOf(ChildOrNamed(this, names::kExtraRestChild));
    landSprite = ComponentOn<sp2dAnimatedSprite>(ChildOrNamed(this, names::kExtraLandChild));
    fallSprite = ComponentOn<sp2dAnimatedSprite>(ChildOrNamed(this, names::kExtraFallChild));
    Need(restSprite)->set_enabled(false);
    TavixEngine::Transform* own = TransformOf(this);
    const float offsetX = Flow()->GetScreenOffset().x;
    // Raises the start by up to 60 units, so the length of the fall varies.
    const float dropY = 60 * TavixEngine::Random::get_value();
    own->SetPosition(TavixEngine::Vector3::Add(own->GetPosition(), {offsetX, dropY, 0}));
    // Truncated to a whole number from 190 to 220: a draw of 0.5 gives 205. The sort key is then
    // fixed at 205 - 70 = 135, so the depth does not change during the fall.
    landingY = static_cast<int32_t>(30 * TavixEngine::Random::get_value() + 190);
    Need(ComponentOn<DepthSortItem>(ObjectOf(this)))->SetFixedKey(true, static_cast<float>(landingY - 70));
}

void ExtraObject::Update()
{
    if (landed)
        return;
    fallTime += TavixEngine::Time::get_deltaTime();
    TavixEngine::Transform* own = TransformOf(this);
    own->SetPosition(TavixEngine::Vector3::Add(
        own->GetPosition(), own->TransformDirection({0, -0.5f * gravity * fallTime * fallTime, 0})));
    if (own->GetPosition().y < static_cast<float>(landingY)) {
        // Stops the fall for good, so the landing is handled once.
        landed = true;
        // Set before the landing clip is played, so that its end reaches ShowRest.
        Need(fallSprite)->onCompleted = sp2dAnimationCompletedHandler::Create(this, &ExtraLandingDone);
        fallSprite->PlayClipNamed(ZoneText(names::kExtraLandClip));
    }
}

// The window around the boss's key can be lopsided: with the boss at 100, 20 below and 40 above,
// this object's key must lie strictly between 80 and 140.
bool ExtraObject::IsAligned()
{
    const float a = Need(bossDepth)->GetSortKey();
    const float b = Need(ComponentOn<DepthSortItem>(ObjectOf(this)))->GetSortKey();
    return a - widthBelow < b && b < a + widthAbove;
}

// Only the boss's strike object, by its exact name, counts, and only if it enters after the
// landing and at a matching depth.
void ExtraObject::OnTriggerEnter(TavixEngine::Collider* other)
{
    if (NameOf(ObjectOf(other)) != names::kStrikeTargetObjectName || !landed || !IsAligned())
        return;
    // A boss already stunned is left alone, so a second contact does not restart the clip or the
    // removal.
    if (Need(boss)->stunned)
        return;
    // The clip is requested while stunned is still false; this order matters because the call
    // depends on the boss not being stunned.
    boss->PlayUnlessStunned(ZoneText(names::kExtraHitBossClip));
    boss->stunned = true;
    boss->StopSecondAnimation();
    boss->StopFollower();
    boss->RemoveExtraOnContact();
}

void ExtraObject::Finish()
{
    // Switched off first, so no new contact can stun the boss while the object is on its way out.
    Need(AsClass<TavixEngine::Collider>(get_collider()))->set_enabled(false);
    // A repeated call while the clip runs ends here and schedules no second renewal.
    if (Need(landSprite)->get_IsAnimating())
        return;
    landSprite->PlayDefaultClip();
    // The clip's time just after it starts: 0, so the renewal runs at the next check of the delayed calls.
    Invoke(ZoneText(names::kExtraAfterFinish), landSprite->ClipSeconds());
}

// Replaces this object: the boss is asked for the next one. DestroySelf removes it without a
// successor.
void ExtraObject::DestroyAndRenew()
{
    TavixEngine::Object::Destroy(ObjectOf(this), 0.0f);
    Need(boss)->CreateExtraObject();
}

void ExtraObject::DestroySelf()
{
    TavixEngine::Object::Destroy(ObjectOf(this), 0.0f);
}

// Swaps the two pictures together so that the fall sprite is not left drawn over the rest sprite.
void ExtraObject::ShowRest()
{
    Need(restSprite)->set_enabled(true);
    Need(RendererOf(ObjectOf(Need(fallSprite))))->set_enabled(false);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::PlayerStrikeZone, "Assembly-CSharp.dll", "TavixGame", "PlayerStrikeZone")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(player, gameFlow, boss, catchWidth, effectPrefab, prefs, analytics);
    RAVLEX_METHODS(Start, OnTriggerEnter, IsAligned, Kill);
}

RAVLEX_DEFINE_CLASS(game::PlayerHitReceiver, "Assembly-CSharp.dll", "TavixGame", "PlayerHitReceiver")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(player, widthNormal, widthStrike, widthWide, firstStrikeSeen, effectPrefab, boss, soundPlayer,
                  analytics);
    RAVLEX_METHODS(Start, OnTriggerEnter, OnTriggerExit, ClearStrikeSeen);
}

RAVLEX_DEFINE_CLASS(game::MissZone, "Assembly-CSharp.dll", "TavixGame", "MissZone")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(animation, label, counter, boss);
    RAVLEX_METHODS(Start, OnTriggerEnter, AddToCounter, AddFour);
}

RAVLEX_DEFINE_CLASS(game::ExtraObject, "Assembly-CSharp.dll", "TavixGame", "ExtraObject")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(boss, bossDepth, widthAbove, widthBelow, restSprite, landSprite, fallSprite, landed, landingY,
                  gravity, fallTime);
    // Finish schedules its follow-up by method name, so a method reached that way has to stay in
    // this list.
    RAVLEX_METHODS(Start, Update, OnTriggerEnter, IsAligned, Finish, DestroyAndRenew, DestroySelf, ShowRest);
}
