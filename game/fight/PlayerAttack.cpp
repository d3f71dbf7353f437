// PlayerAttack: the frame tables, the three attacks and the hit box that follows their frames; AttackHitTrigger and
// ShotProjectile: clearing the boss's units in their lane.
#include "game/fight/PlayerAttack.h"

#include "game/fight/Abilities.h"
#include "game/fight/AttackFrameTables.h"
#include "game/fight/BossUnit.h"
#include "game/fight/FightController.h"
#include "game/fight/PlayerFighter.h"
#include "game/fight/PlayerLookups.h"
#include "game/fight/SpawnValueCarrier.h"
#include "game/names/FightNames.h"
#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/DepthSortItem.h"
#include "game/services/GameServices.h"
#include "game/services/ItemCatalog.h"
#include "game/services/ObjectPool.h"
#include "game/services/PrefsStore.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dAnimatedSprite.h"
#include "game/sprites/sp2dSpriteAnimation.h"
#include "game/sprites/sp2dSpriteAnimator.h"

#include "scripting/script/Collision.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Material.h"
#include "scripting/script/Random.h"
#include "scripting/script/Resources.h"
#include "scripting/script/Time.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/Xml.h"

#include <string>

namespace game {

using namespace player_lookups;

// Helpers named apart: the build joins several of the folder's files into one unit.
namespace {

// Plays one of three attack clips and keeps a single box collider in step with the frames. Start
// loads a table of box positions, sizes and on/off flags per attack type, then binds the sprite's
// animation event; from then on each event runs through AttackOnFrame into OnAttackFrame, which
// looks up the clip's type and the frame's entry and sets the box from them. Attack itself only
// starts the clip and a sound. The attack's trigger and the flying shot share no state, but both
// hand what they touch to ClearUnitInLane, which compares sort keys, despawns the unit and reports
// to the fight controller.
ravlex::String* AttackText(const char* text)
{
    return ravlex::StringNew(text);
}







TavixEngine::BoxCollider* AttackBoxOf(TavixEngine::GameObject* hitBox)
{
    return Need(AsClass<TavixEngine::BoxCollider>(Need(hitBox)->get_collider()));
}

// The attack type a clip plays; -1 for a clip of no attack.
int32_t AttackTypeOfClip(ravlex::String* clipName)
{
    // A null name is read as empty text, so the comparison below works on content and has no
    // pointer to trip over.
    const std::string name = clipName != nullptr ? ravlex::StringToUtf8(clipName) : std::string();
    // The position in this array is the attack type, so the order must match the array in Attack:
    // type 1 starts AttackClip1 there, and the same name leads back to 1 and to frameTables[1]
    // here.
    const char* clips[] = {names::AttackClip0, names::AttackClip1, names::AttackClip2};
    for (int32_t type = 0; type < kAttackTypeCount; ++type)
        if (name == clips[type])
            return type;
    return -1;
}

void AttackLogRefusal(const std::string& reason)
{
    TavixEngine::Debug::LogAsError(ravlex::StringConcat({AttackText("PlayerAttack: "),
                                                         AttackText(names::AttackFramesResource), AttackText(": "),
                                                         AttackText(reason.c_str())}));
}

// Falls back to a fixed word when the exception carries no object or no message, so the log line
// can still be built.
std::string AttackReasonOf(const ravlex::ScriptException& error)
{
    ravlex::String* message = error.Get() != nullptr ? error.Get()->m_message : nullptr;
    return message != nullptr ? ravlex::StringToUtf8(message) : std::string("unreadable");
}

// Bridges the plain callback to the member method. The cast is unchecked and holds because Start
// creates the handler with a PlayerAttack as its target.
void AttackOnFrame(ravlex::Object* target, sp2dAnimatedSprite* sprite, sp2dClipRecord* clip, sp2dFrameRecord* frame,
                   int32_t frameIndex)
{
    static_cast<PlayerAttack*>(target)->OnAttackFrame(sprite, clip, frame, frameIndex);
}

// The lane test the attack's trigger and the shot share: a launched unit of the boss whose sort key lies strictly
// within half the lane's width of the reference's is despawned, an effect is placed, and the controller hears of it
// unless its name says otherwise. Answers the unit's object when it was cleared.
bool ClearUnitInLane(TavixEngine::Collider* other, DepthSortItem* reference, float halfWidth,
                     TavixEngine::GameObject* hitEffectPrefab, TavixEngine::Vector3 effectAt, FightController* controller)
{
    TavixEngine::GameObject* unitObject = ObjectOf(Need(other));
    ravlex::String* tag = Need(other)->get_tag();
    // The null test has to come first, since the tag is converted to text right after it.
    if (tag == nullptr || ravlex::StringToUtf8(tag) != names::kUnitTag)
        return false;
    const float b = Need(reference)->GetSortKey();
    const float c = Need(ComponentOn<DepthSortItem>(unitObject))->GetSortKey();
    // Both bounds are strict. With a reference key of 100 and a half width of 20, a unit at 81 or
    // 119 is in the lane, while one at exactly 80 or 120 is not.
    if (!(b - halfWidth < c && c < b + halfWidth))
        return false;
    BossUnit* unit = Need(ComponentOn<BossUnit>(unitObject));
    // A unit that is still idle has not been launched, so touching it neither despawns it nor
    // places an effect.
    if (unit->idle)
        return false;
    // Read before the pool takes the unit back.
    const int32_t group = unit->groupNumber;
    const int32_t serial = unit->serial;
    ravlex::String* name = unitObject->get_name();
    // A unit without a name counts as reported; an index below 0 means the mark does not occur in
    // the name. The mark silences only the controller: the unit is despawned and the effect shown
    // either way.
    const bool reported =
        name == nullptr || ravlex::StringIndexOf(name, AttackText(names::NoReportNameMark)) < 0;
    ObjectPool::Despawn(unitObject);
    TavixEngine::GameObject* effect = Need(ObjectPool::Spawn(Need(hitEffectPrefab)));
    TransformOfObject(effect)->SetPosition(effectAt);
    if (reported)
        Need(controller)->ComboHit(group, serial);
    // Means that the unit was cleared, including one whose name kept it from being reported.
    return true;
}

} // namespace

// [PlayerAttack]

void PlayerAttack::Start()
{
    // The tables come before the handler is bound below, because OnAttackFrame reads them at the
    // first animation event.
    LoadAttackFrames();
    sprite = ComponentOn<sp2dAnimatedSprite>(ChildOrNamed(this, names::PlayerSpriteObjectName));
    Need(sprite)->onAnimationEvent = sp2dAnimationEventHandler::Create(this, &AttackOnFrame);
    player = ComponentOn<PlayerFighter>(ObjectOf(this));
    hitBoxObject = ChildOrNamed(this, names::kHitNameExempt);
    abilities = ComponentOn<AbilityManager>(TavixEngine::GameObject::Find(AttackText(names::kGameFlowObjectName)));
    soundPlayer = GameServices::Instance()->GetSoundPlayer();
}

void PlayerAttack::LoadAttackFrames()
{
    // Every slot gets its own table before anything can fail, since the early returns below leave
    // the array as it stands and OnAttackFrame indexes it for all three types.
    frameTables = ravlex::NewArray<AttackFrameTable>(kAttackTypeCount);
    for (int32_t type = 0; type < kAttackTypeCount; ++type)
        (*frameTables)[type] = NewAttackFrameTable();
    // A document that cannot be read leaves the attacks it spoils without frames: they play with the box off.
    auto* asset = static_cast<TavixEngine::TextAsset*>(ravlex::IsInstance(
        TavixEngine::Resources::LoadAnyType(AttackText(names::AttackFramesResource)),
        ravlex::ClassOf<TavixEngine::TextAsset>()));
    if (!TavixEngine::Alive(asset)) {
        AttackLogRefusal("the document is missing; every attack plays with its hit box off.");
        return;
    }
    ravlex::XmlNode* root = nullptr;
    // Parsing and fetching the root share one try, so a script exception from either ends in the
    // same logged refusal with the empty tables kept.
    try {
        auto* xml = ravlex::New<ravlex::XmlDocument>();
        xml->LoadXml(asset->get_text());
        root = ravlex::NullCheck(xml->DocumentElement());
    } catch (const ravlex::ScriptException& error) {
        AttackLogRefusal("the document does not parse (" + AttackReasonOf(error) +
                         "); every attack plays with its hit box off.");
        return;
    }
    ravlex::XmlNodeList* attacks = root->ChildNodes();
    std::string refused;
    // Elements are matched by position, not by name: child 0 is attack type 0. With two children,
    // types 0 and 1 are read and type 2 is noted as missing.
    for (int32_t type = 0; type < kAttackTypeCount; ++type) {
        if (type >= attacks->Count()) {
            refused += " attack " + std::to_string(type) + " is missing;";
            continue;
        }
        // The try sits inside the loop so that one bad frame costs one attack. The slot is
        // assigned after the reader returns, so a raise leaves the empty table in place and the
        // next type is still read.
        try {
            (*frameTables)[type] = ReadAttackFrameTable(attacks->Item(type));
        } catch (const ravlex::ScriptException& error) {
            refused += " attack " + std::to_string(type) + " has a frame that does not read (" +
                       AttackReasonOf(error) + ");";
        }
    }
    if (attacks->Count() > kAttackTypeCount)
        refused += " " + std::to_string(attacks->Count()) + " attack elements, past the third no clip plays;";
    // The problems are gathered into one log entry. Each piece starts with a space, and substr(1)
    // drops the first because the log prefix already ends in one.
    if (!refused.empty())
        AttackLogRefusal(refused.substr(1) + " those attacks play with their hit box off.");
}

// A dead or stunned fighter ignores the request. Otherwise a ready ability takes precedence over
// the swing: when it begins, neither clip nor attack sound is played.
void PlayerAttack::Attack(int32_t type)
{
    PlayerFighter* fighter = Need(player);
    if (!fighter->IsAlive() || !fighter->CanAct())
        return;
    AbilityManager* manager = Need(abilities);
    if (manager->BeginActiveIfReady())
        return;
    sp2dAnimatedSprite* animated = Need(sprite);
    animated->StopAnimation();
    const char* clips[] = {names::AttackClip0, names::AttackClip1, names::AttackClip2};
    // A type outside 0 to 2 must not index the array; it starts no clip, while the sound below is
    // still chosen and played.
    if (type >= 0 && type < kAttackTypeCount)
        animated->PlayClipNamed(AttackText(clips[type]));
    const char* sound = nullptr;
    // While an ability runs for the gear the sound is fixed; otherwise a draw of 0 picks the first
    // sound and any other draw the second.
    if (manager->IsAbilityRunningForGear())
        sound = names::AbilityAttackSound;
    else
        sound = TavixEngine::Random::RandomRangeInt(0, 2) == 0 ? names::EffectSoundName1 : names::AttackSound2;
    Need(soundPlayer)->PlaySoundAtAnchor(AttackText(sound), false, 1.0f);
}

void PlayerAttack::OnAttackFrame(sp2dAnimatedSprite*, sp2dClipRecord* clip, sp2dFrameRecord*, int32_t frameIndex)
{
    TavixEngine::BoxCollider* box = AttackBoxOf(hitBoxObject);
    const int32_t type = AttackTypeOfClip(clip != nullptr ? clip->clipName : nullptr);
    // Any other clip, such as the hurt or stun clip, switches the box off, so a swing cut short
    // cannot go on hitting.
    if (type < 0) {
        box->set_enabled(false);
        return;
    }
    const AttackFrameTable& table = (*ravlex::NullCheck(frameTables))[type];
    // The bound is taken from offsets alone, yet sizes and live are read with the same index, so
    // the three lists must be equally long. With 6 entries, frames 0 to 5 are used and frame 6
    // turns the box off.
    if (frameIndex < 0 || frameIndex >= table.offsets->Count()) {
        // The clip has more frames than its table: the box must not stay live where the last frame left it.
        box->set_enabled(false);
        TavixEngine::Debug::LogAsError(AttackText(
            (std::string("PlayerAttack: the clip ") + ravlex::StringToUtf8(clip->clipName) + " raised frame " +
             std::to_string(frameIndex) + " past its " + std::to_string(table.offsets->Count()) +
             " frames in the table; the hit box is off.").c_str()));
        return;
    }
    const TavixEngine::Vector2 offset = table.offsets->get_Item(frameIndex);
    const TavixEngine::Vector2 size = table.sizes->get_Item(frameIndex);
    const TavixEngine::Vector3 at = TransformOf(Need(player))->GetPosition();
    // The offset is added to the player's world position, so the box follows a player who moves
    // during the swing: player at (100, 50) and offset (30, 10) give (130, 60). The player's own z
    // is kept.
    TransformOfObject(hitBoxObject)->SetPosition({offset.x + at.x, offset.y + at.y, at.z});
    box->set_size({size.x, size.y, 500});
    // Set last, so a box that was off comes on already in this frame's place and size.
    box->set_enabled(table.live->get_Item(frameIndex));
}

// PlayerFighter::TakeHit calls this when a hit gets past the shield, ending the swing's reach at
// once. Nothing has to be restored: the next attack frame sets position, size and state again.
void PlayerAttack::ResetHitBox()
{
    TransformOfObject(hitBoxObject)->SetPosition({0, 0, 0});
    TavixEngine::BoxCollider* box = AttackBoxOf(hitBoxObject);
    box->set_size({0, 0, 0});
    box->set_enabled(false);
}

// Unlike Attack, this does not ask whether the fighter is alive or can act; a caller that cares
// must check first.
bool PlayerAttack::BeginAbilityIfReady()
{
    return Need(abilities)->BeginActiveIfReady();
}

void PlayerAttack::StopAbility()
{
    // With no active ability there is nothing to stop, and the call does nothing.
    if (Ability* active = Need(abilities)->GetActive(); active != nullptr)
        active->Stop();
}

// Null when the animator has no active clip, so callers must test the result.
ravlex::String* PlayerAttack::GetCurrentClipName()
{
    sp2dClipRecord* clip = Need(sprite)->get_Animator()->get_activeClip();
    return clip != nullptr ? clip->clipName : nullptr;
}

TavixEngine::Vector3 PlayerAttack::GetHitBoxPosition()
{
    return TransformOfObject(hitBoxObject)->GetPosition();
}

void PlayerAttack::SetEnabled(bool value)
{
    enabled = value;
}

// [AttackHitTrigger]

void AttackHitTrigger::OnTriggerEnter(TavixEngine::Collider* other)
{
    const TavixEngine::Vector3 box = Need(attack)->GetHitBoxPosition();
    // The lane is judged by the player's depth, not by the box, with 20 to either side. The effect
    // goes 62 to the right of the box: a box at x 130 puts it at 192.
    ClearUnitInLane(other, playerDepth, 20, hitEffectPrefab, {box.x + 62, box.y, box.z}, fightController);
}

// [ShotProjectile]

void ShotProjectile::Start()
{
    sprite = ComponentOn<sp2dAnimatedSprite>(ObjectOf(this));
    speed = 300;
    PrefsStore* prefs = Need(GameServices::Instance()->GetOrCreateManager<PrefsStore>());
    // The boost changes the baseDamage field itself, before the rank stat is applied below. With
    // 15, a boost stat of 1.2 and a rank stat of 2, the carrier receives 15 * 1.2 * 2 = 36.
    if (prefs->GetSlotFlag(AttackText(names::kPrefBoostSlots), AttackText(names::kSlotName4)))
        baseDamage *= Need(GameServices::Instance()->GetOrCreateManager<ItemCatalog>())
                          ->GetStatValue(AttackText(names::kSlotName4));
    PlayerFighter* fighter = Need(
        ComponentOn<PlayerFighter>(TavixEngine::GameObject::Find(AttackText(names::kPlayerObjectName))));
    Need(ComponentOn<SpawnValueCarrier>(ObjectOf(this)))
        ->SetFloatValue(baseDamage * fighter->GetRankStat(AttackText(names::kItemUpgradeA)));
    fightController =
        ComponentOn<FightController>(TavixEngine::GameObject::Find(AttackText(names::kBossObjectName)));
}

void ShotProjectile::Update()
{
    Need(ComponentOn<DepthSortItem>(ObjectOf(this)))->SetKeyValue(-35);
    TavixEngine::Transform* own = TransformOf(this);
    // Scaling by the frame time keeps the speed per second: 300 over a frame of 0.02 seconds moves
    // the shot 6 units.
    own->MoveByLocal({speed * TavixEngine::Time::get_deltaTime(), 0, 0});
    // The limit is tested on the world position after the step, so a shot that clears nothing
    // still ends here.
    if (own->GetPosition().x > 550)
        TavixEngine::Object::Destroy(ObjectOf(this), 0.0f);
}

void ShotProjectile::OnTriggerEnter(TavixEngine::Collider* other)
{
    // The shot's own sort key is the reference, and half of a laneWidth of 40 gives the same 20 as
    // the attack's trigger. The answer is not used: the shot is not destroyed on a hit and flies
    // on to meet further units.
    ClearUnitInLane(other, ComponentOn<DepthSortItem>(ObjectOf(this)), laneWidth / 2, hitEffectPrefab,
                    TransformOf(this)->GetPosition(), fightController);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::AttackFrameTable, "Assembly-CSharp.dll", "TavixGame", "AttackFrameTable")
{
    RAVLEX_FIELDS(offsets, sizes, live);
}

// These lists name members of the struct, so a rename in the header has to be repeated here.
RAVLEX_DEFINE_CLASS(game::PlayerAttack, "Assembly-CSharp.dll", "TavixGame", "PlayerAttack")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(enabled, sprite, hitBoxObject, frameTables, player, soundPlayer, abilities);
    RAVLEX_METHODS(Start, LoadAttackFrames, Attack, OnAttackFrame, ResetHitBox, BeginAbilityIfReady, StopAbility,
                   GetCurrentClipName, GetHitBoxPosition, SetEnabled);
}

RAVLEX_DEFINE_CLASS(game::AttackHitTrigger, "Assembly-CSharp.dll", "TavixGame", "AttackHitTrigger")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(hitEffectPrefab, fightController, attack, playerDepth);
    RAVLEX_METHODS(OnTriggerEnter);
}

RAVLEX_DEFINE_CLASS(game::ShotProjectile, "Assembly-CSharp.dll", "TavixGame", "ShotProjectile")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(hitEffectPrefab, sprite, speed, laneWidth, baseDamage, fightController);
    RAVLEX_METHODS(Start, Update, OnTriggerEnter);
}
