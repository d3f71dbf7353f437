// ThrownObject: the object of the boss's throw: it follows the boss's anchor, opens by its clip (collider off), takes
// part once the boss enables its collider, and closes by the same clip played backwards; the clip's close event puts
// it back in its pool only once it is closing. Its first three parts show the tier's sprites.
#include "game/fight/ThrownObject.h"

#include "game/fight/BossUnit.h"
#include "game/fight/FightController.h"
#include "game/fight/UnitKindParts.h"
#include "game/names/FightNames.h"
#include "game/services/DepthSortItem.h"
#include "game/services/GameServices.h"
#include "game/services/ObjectPool.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/sp2dBaseSprite.h"

#include "scripting/script/Animation.h"
#include "scripting/script/Collision.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

namespace game {

namespace {

constexpr int32_t kThrownPartCount = 4;
// The parts whose sprites follow the tier; the last keeps its own.
constexpr int32_t kThrownTieredParts = 3;
constexpr int32_t kThrownSortKey = -35;
constexpr float kThrownSoundVolume = 1.0f;

const char* const kThrownPartNames[kThrownPartCount] = {names::kThrownPartName1, names::kThrownPartName2,
                                                        names::kThrownPartName3, names::kThrownPartName4};
const char* const kThrownPartPrefixes[kThrownTieredParts] = {names::kThrownPartPrefix1, names::kThrownPartPrefix2,
                                                             names::kThrownPartPrefix3};
// Tiers and tiered parts share one constant because there are three of each: the suffix is picked
// by tier, the prefix by part.
const char* const kThrownTierSuffixes[kThrownTieredParts] = {names::kThrownTierSuffix0, names::kThrownTierSuffix1,
                                                             names::kThrownTierSuffix2};

// The state is shared by opening and closing: both set its speed and time before they play the
// clip, so neither may rely on what the other left behind.
TavixEngine::AnimationState* OpenState(ThrownObject* thrown)
{
    return ravlex::NullCheck(
        player_lookups::Need(thrown->animation)->GetState(ravlex::StringNew(names::kThrownOpenClip)));
}

// The index is not checked here, so callers keep it within 0 to 3. It raises before the first
// OnSpawned, which creates the array.
TavixEngine::GameObject* ThrownPart(ThrownObject* thrown, int32_t index)
{
    return player_lookups::Need(ravlex::NullCheck(thrown->parts)->Elements()[index]);
}

void ShowThrownParts(ThrownObject* thrown)
{
    for (int32_t i = 0; i < kThrownPartCount; ++i)
        player_lookups::Need(player_lookups::RendererOf(ThrownPart(thrown, i)))->set_enabled(true);
}

} // namespace

void ThrownObject::Awake()
{
    soundPlayer = GameServices::Instance()->GetSoundPlayer();
    boss = unit_parts::BossController();
    collider = unit_parts::Own<TavixEngine::BoxCollider>(this);
    animation = unit_parts::Own<TavixEngine::Animation>(this);
    // Read before anything plays the clip, so it is the untouched start time. OnSpawned puts it
    // back each time, because Finish moves the state to the clip's end.
    openStartTime = OpenState(this)->get_time();
}

void ThrownObject::OnSpawned()
{
    unit_parts::Own<BossUnit>(this)->idle = false;
    parts = ravlex::NewArray<TavixEngine::GameObject*>(kThrownPartCount);
    // Looked up again at each spawn, by name and across the scene. The array has to be filled
    // before the parts are shown and before the sound, which plays at part 0.
    for (int32_t i = 0; i < kThrownPartCount; ++i)
        parts->Elements()[i] = TavixEngine::GameObject::Find(ravlex::StringNew(kThrownPartNames[i]));
    ShowThrownParts(this);
    TavixEngine::AnimationState* open = OpenState(this);
    // Undoes the backward speed that Finish leaves on the state; a reused object would otherwise
    // try to open in reverse.
    open->set_speed(1);
    open->set_time(openStartTime);
    animation->PlayNamed(ravlex::StringNew(names::kThrownOpenClip));
    player_lookups::Need(soundPlayer)
        ->PlaySoundWithVolume(ravlex::StringNew(names::kThrownObjectSound),
                              player_lookups::TransformOfObject(ThrownPart(this, 0)), kThrownSoundVolume);
    // Off again for each use, since the previous one may have ended with the collider on;
    // EnableCollider switches it on later.
    player_lookups::Need(collider)->set_enabled(false);
    unit_parts::Own<DepthSortItem>(this)->RegisterAgain();
}

void ThrownObject::Update()
{
    // The pause stops the following only; the clip's state is not touched here.
    if (!paused)
        FollowAnchor();
}

void ThrownObject::FollowAnchor()
{
    unit_parts::Own<DepthSortItem>(this)->SetKeyValue(kThrownSortKey);
    TavixEngine::GameObject* anchor = TavixEngine::GameObject::Find(ravlex::StringNew(names::kThrownAnchorName));
    const TavixEngine::Vector3 at = player_lookups::TransformOfObject(anchor)->GetPosition();
    TavixEngine::Transform* transform = player_lookups::TransformOf(this);
    // Takes x and y from the anchor and keeps its own z: an anchor at (10, 20, 5) puts an object
    // with z 7 at (10, 20, 7).
    transform->SetPosition({at.x, at.y, transform->GetPosition().z});
}

void ThrownObject::EnableCollider() { player_lookups::Need(collider)->set_enabled(true); }

void ThrownObject::Finish()
{
    TavixEngine::AnimationState* open = OpenState(this);
    open->set_speed(-1);
    open->set_time(open->get_length());
    animation->PlayNamed(ravlex::StringNew(names::kThrownOpenClip));
    // Lets the next close event through; until this is set, OnCloseEvent ignores the event when
    // the clip passes it while opening.
    closing = true;
}

void ThrownObject::OnCloseEvent()
{
    if (!closing)
        return;
    ObjectPool::Despawn(player_lookups::ObjectOf(this));
    // Tells the boss that the throw is over, and only after a real close, as the early return
    // above skips this too.
    player_lookups::Need(boss)->PlayThrowEnd();
}

void ThrownObject::SetTier(int32_t tier)
{
    // Only 0, 1 and 2 are tiers; any other value keeps the sprites shown and never reaches the
    // suffix array.
    if (tier < 0 || tier >= kThrownTieredParts)
        return;
    ApplyTierSprites(ravlex::StringNew(kThrownTierSuffixes[tier]));
}

// Each sprite name is the part's prefix followed by the tier's suffix, so all three parts change
// to the same tier together. Needs the parts that OnSpawned finds.
void ThrownObject::ApplyTierSprites(ravlex::String* suffix)
{
    for (int32_t i = 0; i < kThrownTieredParts; ++i) {
        auto* sprite = player_lookups::Need(player_lookups::ComponentOn<sp2dBaseSprite>(ThrownPart(this, i)));
        sprite->SelectSpriteByName(ravlex::StringConcat(ravlex::StringNew(kThrownPartPrefixes[i]), suffix));
    }
}

void ThrownObject::SetPaused(bool value) { paused = value; }

void ThrownObject::OnDespawned()
{
    // Cleared for the next use: left set, the event passed during the next opening would put the
    // object away at once.
    closing = false;
    ShowThrownParts(this);
}

} // namespace game
RAVLEX_DEFINE_CLASS(game::ThrownObject, "Assembly-CSharp.dll", "TavixGame", "ThrownObject")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(soundPlayer, animation, collider, boss, closing, paused, parts, openStartTime);
    RAVLEX_METHODS(Awake, OnSpawned, Update, FollowAnchor, EnableCollider, Finish, OnCloseEvent, SetTier, ApplyTierSprites, SetPaused, OnDespawned);
}
