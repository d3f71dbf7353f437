// BouncingBomb: held by the boss until thrown to the left at a drawn speed; it falls under a strong gravity, bounces
// on the floor line below the boss three times, settles and explodes after its fuse (the damage only strictly within
// 50 units of the player's foot), and goes back to its pool so a pool with a limit keeps its bombs.
#include "game/fight/BouncingBomb.h"

#include "game/fight/FightController.h"
#include "game/fight/PlayerMover.h"
#include "game/fight/UnitKindParts.h"
#include "game/names/FightNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/DepthSortItem.h"
#include "game/services/ObjectPool.h"
#include "game/sprites/sp2dAnimatedSprite.h"

#include "scripting/script/Collision.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Random.h"
#include "scripting/script/Time.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/String.h"

#include <cmath>
#include <string>

namespace game {

namespace {

// The throw speed is 45 plus a drawn share of 75 units per second: a draw of 0.4 gives 45 + 30 =
// 75, which Setup stores as -75 so the bomb flies left.
constexpr float kBombSlowestThrow = 45.0f;
constexpr float kBombThrowRange = 75.0f;
constexpr float kBombThrowRise = 70.0f;
// The floor is this far above the boss's ground reference.
constexpr float kBombFloorAboveReference = 30.0f;
constexpr float kBombFuseSeconds = 3.0f;
constexpr float kBombStepScale = 1.1f;
constexpr int32_t kBombBounces = 3;
constexpr float kBombDetachSeconds = 0.2f;
// Detach subtracts this from the floor to get the sort key and Update adds it back to place the
// shadow, so both uses have to share one value.
constexpr float kBombFloorToKey = 15.0f;
// In units per second squared: the throw's rise of 70 is used up after 0.07 seconds.
constexpr float kBombGravity = 1000.0f;
// The sign turns the fall into a rise and the size keeps 80 percent of the speed: landing at -500
// leaves at +400.
constexpr float kBombBounceFactor = -0.8f;
// Above this vertical speed either way the bomb shows its fast spin.
constexpr float kBombFastSpin = 100.0f;
constexpr float kBombStrikeRadius = 50.0f;
const TavixEngine::Vector3 kBombExplosionOffset{4, 22, 0};

using unit_parts::Own;

void ShowBombFrame(sp2dAnimatedSprite* sprite, const char* frame)
{
    player_lookups::Need(sprite)->SelectSpriteIndex(sprite->LookupSpriteIndex(ravlex::StringNew(frame)));
}

// Keeps the marker on the matching frame of the main sprite. The marker may be absent, the main
// sprite may not.
void ShowBombFrames(BouncingBomb* bomb, const char* frame, const char* markerFrame)
{
    ShowBombFrame(bomb->sprite, frame);
    if (TavixEngine::Alive(bomb->markerSprite))
        ShowBombFrame(bomb->markerSprite, markerFrame);
}

} // namespace

// Puts back the state a former flight has used up (landed, speeds, fuse, bounces), because a
// pooled bomb keeps its fields between uses.
void BouncingBomb::Setup()
{
    auto* sprites = static_cast<ravlex::ArrayOf<TavixEngine::Component*>*>(
        GetComponentsInChildrenOfType(TypeOf<sp2dAnimatedSprite>()));
    for (int32_t i = 0; i < sprites->Length(); ++i) {
        auto* child = AsClass<sp2dAnimatedSprite>((*sprites)[i]);
        const std::string name = unit_parts::NameOf(child);
        if (name == names::kMainSpriteChildName)
            sprite = child;
        else if (name == names::kShadowChildName)
            shadow = child;
        else if (name == names::kMarkerChildName)
            markerSprite = child;
    }
    landed = false;
    velocityX = -(kBombSlowestThrow + kBombThrowRange * TavixEngine::Random::get_value());
    velocityY = kBombThrowRise;
    // The floor is read once per setup, so a later change of the boss's reference does not move it
    // under a flying bomb.
    groundY = unit_parts::BossController()->GetGroundReference() + kBombFloorAboveReference;
    fuse = kBombFuseSeconds;
    stepScaleX = kBombStepScale;
    stepScaleY = kBombStepScale;
    bouncesLeft = kBombBounces;
    // A bomb taken from its pool again is held again, its box off until it settles.
    waiting = true;
    Own<TavixEngine::BoxCollider>(this)->set_enabled(false);
    playerControls = unit_parts::OnNamed<PlayerMover>(names::kPlayerObjectName);
    // No depth is applied while the bomb is held; Detach turns it on once the key is fixed.
    Own<DepthSortItem>(this)->SetApplyDepth(false);
}

// Clearing waiting lets Update move the bomb at once, while it stays a child of its holder for
// another 0.2 seconds. The delayed method is found by name, so the name constant has to match a
// registered method.
void BouncingBomb::Launch()
{
    Invoke(ravlex::StringNew(names::kBombDetachMethod), kBombDetachSeconds);
    waiting = false;
}

void BouncingBomb::Detach()
{
    player_lookups::TransformOf(this)->AssignParent(nullptr);
    DepthSortItem* depth = Own<DepthSortItem>(this);
    // The key comes from the floor line, not from the bomb's height, so bouncing does not change
    // its drawing order. A floor at 130.6 gives trunc(115.6) = 115. It is fixed before depth is
    // applied, so the first applied depth already uses it.
    depth->SetFixedKey(true, std::trunc(groundY - kBombFloorToKey));
    depth->SetApplyDepth(true);
}

void BouncingBomb::Pause()
{
    paused = true;
    player_lookups::Need(sprite)->HoldAnimation();
}

void BouncingBomb::Resume()
{
    paused = false;
    player_lookups::Need(sprite)->ContinueAnimation();
}

void BouncingBomb::Update()
{
    // This return comes before both the motion and the fuse, so a pause stops the two together.
    if (paused || waiting)
        return;
    const float frameSeconds = TavixEngine::Time::get_deltaTime();
    TavixEngine::Transform* transform = player_lookups::TransformOf(this);
    // The fuse burns only after settling, so the time from launch to explosion is the flight plus
    // 3 seconds. A fuse of exactly 0 waits one more frame.
    if (landed) {
        fuse -= frameSeconds;
        if (fuse >= 0)
            return;
        // The damage is measured from the sprite child, while the effect below is placed from the
        // bomb's own transform plus the offset.
        const TavixEngine::Vector3 at = player_lookups::TransformOf(player_lookups::Need(sprite))->GetPosition();
        unit_parts::StrikePlayerWithin(this, player_lookups::Need(playerControls)->GetFootPosition(), at,
                                       kBombStrikeRadius);
        const TavixEngine::Vector3 own = transform->GetPosition();
        unit_parts::PlaceEffect(explosionPrefab, {own.x + kBombExplosionOffset.x, own.y + kBombExplosionOffset.y,
                                                  own.z + kBombExplosionOffset.z});
        // An exploded bomb is a miss for its combo group whether or not it reached the player. The
        // report goes out before the bomb returns to its pool.
        BossUnit* unit = Own<BossUnit>(this);
        unit_parts::BossController()->ComboMiss(unit->GetGroupNumber(), unit->GetSerial());
        ObjectPool::Despawn(player_lookups::ObjectOf(this));
        return;
    }
    // The speed changes before the step is taken: in a 0.02 second frame the first 70 becomes 50,
    // and the bomb rises 1.1 * 0.02 * 50 = 1.1 units.
    velocityY += -kBombGravity * frameSeconds;
    transform->MoveByLocal({stepScaleX * frameSeconds * velocityX, stepScaleY * frameSeconds * velocityY, 0});
    TavixEngine::Vector3 position = transform->GetPosition();
    if (position.y < groundY) {
        ShowBombFrames(this, names::kBombBounceFrame, names::kBombMarkerBounceFrame);
        // Put back on the line before the next step; left below it, the bomb could still be under
        // the floor next frame and use up another bounce.
        position.y = groundY;
        transform->SetPosition(position);
        velocityY = kBombBounceFactor * velocityY;
        bouncesLeft -= 1;
        // The count goes 3, 2, 1, 0, so the third contact settles the bomb. The settle clips start
        // after the bounce frame was selected and so replace it, and landed keeps later frames out
        // of the motion code.
        if (bouncesLeft == 0) {
            player_lookups::Need(sprite)->PlayClipNamed(ravlex::StringNew(names::kBombSettleClip));
            if (TavixEngine::Alive(markerSprite))
                markerSprite->PlayClipNamed(ravlex::StringNew(names::kBombMarkerSettleClip));
            landed = true;
            Own<TavixEngine::BoxCollider>(this)->set_enabled(true);
        }
    } else if (velocityY < -kBombFastSpin || velocityY > kBombFastSpin) {
        ShowBombFrames(this, names::kBombFastFrame, names::kBombMarkerFastFrame);
    } else {
        // Speeds from -100 to 100 inclusive come here. A throw starts at 70, so the bomb begins
        // with the slow frame and passes -100 after about 0.17 seconds if it has not met the
        // floor.
        ShowBombFrames(this, names::kBombSlowFrame, names::kBombMarkerSlowFrame);
    }
    // The shadow follows the sprite's x but takes its y from the sort key, so once the key is
    // fixed it stays near the floor while the bomb rises and falls.
    const TavixEngine::Vector3 spriteAt = player_lookups::TransformOf(sprite)->GetPosition();
    player_lookups::TransformOf(player_lookups::Need(shadow))
        ->SetPosition({spriteAt.x, Own<DepthSortItem>(this)->GetSortKey() + kBombFloorToKey, spriteAt.z - 1});
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::BouncingBomb, "Assembly-CSharp.dll", "TavixGame", "BouncingBomb")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(sprite, shadow, markerSprite, landed, velocityX, velocityY, groundY, fuse, stepScaleX, stepScaleY,
                  bouncesLeft, explosionPrefab, paused, waiting, playerControls);
    RAVLEX_METHODS(Setup, Launch, Detach, Pause, Resume, Update);
}
