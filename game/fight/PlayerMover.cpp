// PlayerMover: walks the fighter over the arena from the movement control of the player's control scheme, at full or
// slow speed with sliding along the arena's edges and optional smoothing, keeps it inside the arena in whole units,
// picks the idle and walking clips and alternates the footsteps.
#include "game/fight/PlayerMover.h"

#include "game/fight/Abilities.h"
#include "game/fight/MovementControls.h"
#include "game/fight/PlayerFighter.h"
#include "game/fight/PlayerLookups.h"
#include "game/fight/PlayerMarkers.h"
#include "game/names/FightNames.h"
#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/DepthSortItem.h"
#include "game/services/SettingsManager.h"
#include "game/sprites/sp2dAnimatedSprite.h"
#include "game/sprites/sp2dSpriteAnimation.h"

#include "scripting/script/Audio.h"
#include "scripting/script/Collision.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Resources.h"
#include "scripting/script/Time.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace game {

using namespace player_lookups;

namespace {

// The fighter's feet lie this far below its position, for the depth sort.
constexpr int32_t kMoverGroundOffset = -34;
constexpr float kFootstepVolume = 0.5f;
// An input of at most this much along an axis gets no boost along an edge.
constexpr float kEdgeSlideInput = 0.2f;
// Taken off once a call and not scaled by the frame time, and also the size under which a step
// counts as standing still.
constexpr float kGlideDecay = 0.1f;
constexpr TavixEngine::Vector2 kNormalSpeed{230, 150};
// 70 percent of the normal speed on both axes: 230 * 0.7 = 161 and 150 * 0.7 = 105.
constexpr TavixEngine::Vector2 kSlowSpeed{161, 105};

float Sign(float value)
{
    return value > 0 ? 1.0f : value < 0 ? -1.0f : 0.0f;
}

// One axis of the smoothed step: half the new step added to the last, within the axis's speed, 0.1 toward zero.
float GlideStep(float last, float step, float limit)
{
    // With a limit of 4.6 and full input from rest, the steps run 2.3 - 0.1 = 2.2, then 4.4, then
    // 4.5, where the clamp holds them. After release each call takes off 0.1 until the step is 0.
    // A limit of 0 ends the glide at once.
    float m = last + step / 2;
    m = std::clamp(m, -limit, limit);
    if (m > 0)
        m -= kGlideDecay;
    else if (m < 0)
        m += kGlideDecay;
    // Catches a value the decay has carried past zero, such as 0.05 turned into -0.05, which would
    // otherwise leave the fighter creeping.
    if (std::fabs(m) < kGlideDecay)
        m = 0;
    return m;
}

// Empty without a sprite or a clip.
std::string CurrentClipName(sp2dAnimatedSprite* sprite)
{
    if (!TavixEngine::Alive(sprite))
        return {};
    sp2dClipRecord* clip = sprite->ActiveClip();
    return clip != nullptr && clip->clipName != nullptr ? ravlex::StringToUtf8(clip->clipName) : std::string();
}

bool ClipIsOneOf(const std::string& clip, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char* name) { return clip == name; });
}

void PlayOnSprite(sp2dAnimatedSprite* sprite, const char* clip)
{
    if (TavixEngine::Alive(sprite))
        sprite->PlayClipNamed(ravlex::StringNew(clip));
}

// Null for a type outside 0-2, which ApplyControlScheme takes as the sign to keep the current
// control.
const char* ControlPrefabPath(int32_t type)
{
    switch (type) {
    case 0: return names::ControlPrefab0;
    case 1: return names::ControlPrefab1;
    case 2: return names::ControlPrefab2;
    default: return nullptr;
    }
}

} // namespace

// Looks up the partners once. The ones not found stay null and are tested where they are used. The
// control and the arena are not set here: they come through ApplyControlScheme and SetBounds.
void PlayerMover::Start()
{
    TavixEngine::GameObject* own = ObjectOf(this);
    gear = ComponentNamed<PlayerGear>(names::GearObjectName);
    player = ComponentOn<PlayerFighter>(own);
    TavixEngine::Transform* spriteChild = TransformOf(this)->Find(ravlex::StringNew(names::kFighterSpriteObjectName));
    sprite = TavixEngine::Alive(spriteChild)
                 ? ComponentOn<sp2dAnimatedSprite>(AsClass<TavixEngine::GameObject>(spriteChild->GetGameObject()))
                 : nullptr;
    SetGroundOffset();
    abilities = ComponentNamed<AbilityManager>(names::kGameFlowObjectName);
    footsteps = ComponentOn<TavixEngine::AudioSource>(own);
    if (TavixEngine::Alive(footsteps))
        footsteps->set_volume(kFootstepVolume);
    stepSoundA = AsClass<TavixEngine::AudioClip>(TavixEngine::Resources::LoadAnyType(ravlex::StringNew(names::StepSoundA)));
    stepSoundB = AsClass<TavixEngine::AudioClip>(TavixEngine::Resources::LoadAnyType(ravlex::StringNew(names::StepSoundB)));
}

void PlayerMover::Update()
{
    if (paused)
        return;
    SetGroundOffset();
    // An object without its fighter has no one to move.
    const bool alive = TavixEngine::Alive(player) && player->IsAlive();
    // An ended clip gives way to the idle one before Move reads the current clip, since Move
    // starts the walking clips only from idle or walking, or while an ability runs.
    if (alive && TavixEngine::Alive(sprite) && !sprite->get_IsAnimating())
        sprite->PlayClipNamed(ravlex::StringNew(names::IdleClip));
    if (!alive)
        return;
    // Without a control (its prefab missing) the fighter stands, and the arena still holds it.
    const TavixEngine::Vector2 d = TavixEngine::Alive(control) ? control->GetDirection() : TavixEngine::Vector2{0, 0};
    // Written only on frames that reach this point, so GetMoveVector keeps the last direction
    // while the mover is paused or the fighter is dead.
    moveVector = d;
    Move(d.x, d.y);
}

// x and y are the input direction, not a distance. With x at 0.5, a frame of 0.02 seconds and a
// speed of 230, the step is 2.3 units.
void PlayerMover::Move(float x, float y)
{
    const float dt = TavixEngine::Time::get_deltaTime();
    TavixEngine::Transform* transform = TransformOf(this);
    TavixEngine::Vector2 v{speed.x * x * dt, speed.y * y * dt};

    // The arena: without one the fighter walks free.
    const bool hasArena = TavixEngine::Alive(bounds);
    float left = 0, right = 0, bottom = 0, top = 0;
    if (hasArena) {
        const TavixEngine::Vector3 at = TransformOf(bounds)->GetPosition();
        const TavixEngine::Vector3 centre = bounds->get_center();
        const TavixEngine::Vector3 size = bounds->get_size();
        // The box's centre is an offset from its object: an object at 0 with centre 10 and size
        // 400 spans -190 to 210.
        left = at.x + centre.x - size.x / 2;
        right = at.x + centre.x + size.x / 2;
        bottom = at.y + centre.y - size.y / 2;
        top = at.y + centre.y + size.y / 2;
        const TavixEngine::Vector3 p = transform->GetPosition();
        // At an edge, input along it counts as full input, so a diagonal push does not slow the
        // slide: in a 0.02 second frame an x of 0.5 gives 4.6 units instead of 2.3.
        if ((p.y >= top || p.y <= bottom) && std::fabs(x) > kEdgeSlideInput)
            v.x = dt * Sign(x) * speed.x;
        if ((p.x >= right || p.x <= left) && std::fabs(y) > kEdgeSlideInput)
            v.y = dt * Sign(y) * speed.y;
    }

    // Comes after the edge boost, so the boosted step is smoothed too. Any other style, or none,
    // clears the stored step, and smoothing taken up later starts from rest.
    if (moveStyle != nullptr && ravlex::StringToUtf8(moveStyle) == names::VariantThreeValue) {
        v.x = GlideStep(smoothedVelocity.x, v.x, dt * speed.x);
        v.y = GlideStep(smoothedVelocity.y, v.y, dt * speed.y);
        smoothedVelocity = v;
    } else {
        smoothedVelocity = {0, 0};
    }

    const std::string clip = CurrentClipName(sprite);
    Ability* active = TavixEngine::Alive(abilities) ? abilities->GetActive() : nullptr;
    const bool abilityRunning = active != nullptr && active->running;
    // In mode 0 the fighter moves only inside this block, so another clip, such as an attack,
    // holds it in place unless an ability is running.
    if (ClipIsOneOf(clip, {names::IdleClip, names::WalkForwardClip, names::WalkBackClip}) || abilityRunning) {
        // Right or up wins over left or down: a step of (-3, 1) plays the forward clip. A clip
        // already playing is not started again, which would hold it on its first frames.
        if (v.x > 0 || v.y > 0) {
            if (clip != names::WalkForwardClip)
                PlayOnSprite(sprite, names::WalkForwardClip);
        } else if (v.x < 0 || v.y < 0) {
            if (clip != names::WalkBackClip)
                PlayOnSprite(sprite, names::WalkBackClip);
        }
        if (moveMode == 0)
            transform->MoveByLocal({v.x, v.y, 0});
    }
    if (moveMode == 2) {
        // The name is read again because the block above may have changed the clip. Only this
        // frame's step is halved; the smoothed step was stored before and keeps its full size.
        if (ClipIsOneOf(CurrentClipName(sprite), {names::AttackClip0, names::AttackClip1, names::AttackClip2}))
            v = {v.x / 2, v.y / 2};
        transform->MoveByLocal({v.x, v.y, 0});
    } else if (moveMode == 1) {
        transform->MoveByLocal({v.x, v.y, 0});
    }

    // The first call only switches the clamp on, so a starting position outside the arena survives
    // that step.
    if (clampActive) {
        if (hasArena) {
            TavixEngine::Vector3 p = transform->GetPosition();
            p.x = std::min(p.x, right);
            p.x = std::max(p.x, left);
            p.y = std::min(p.y, top);
            p.y = std::max(p.y, bottom);
            // Drops the fraction toward zero: 12.7 becomes 12 and -12.7 becomes -12.
            p.x = std::trunc(p.x);
            p.y = std::trunc(p.y);
            transform->SetPosition(p);
        }
    } else {
        clampActive = true;
    }

    // Judged by the step asked for, not the distance covered, so pushing against an edge still
    // sounds footsteps.
    const bool moving = v.x != 0 || v.y != 0;
    if (moving && TavixEngine::Alive(footsteps) && !footsteps->get_isPlaying()) {
        // Sound B follows anything but itself, so it comes first unless the source already holds
        // it. The wait for the last sound to end keeps steps from overlapping.
        footsteps->set_clip(footsteps->get_clip() == stepSoundB ? stepSoundA : stepSoundB);
        footsteps->Play();
    }
    // Only the walking clips are cut short; others play to their end. With smoothing, this waits
    // until the glide has run out.
    if (!moving && ClipIsOneOf(CurrentClipName(sprite), {names::WalkForwardClip, names::WalkBackClip}))
        PlayOnSprite(sprite, names::IdleClip);
}

// Swaps the control for the one of the settings' scheme. A control already of that kind is kept
// rather than rebuilt; null settings raise NullReferenceException.
void PlayerMover::ApplyControlScheme(SettingsRecord* settings)
{
    const int32_t type = ravlex::NullCheck(settings)->controlScheme;
    if (TavixEngine::Alive(control) && control->GetKind() == type)
        return;
    const char* path = ControlPrefabPath(type);
    if (path == nullptr) {
        // No prefab for the type: the current control stays.
        TavixEngine::Debug::LogInfo(
            ravlex::StringNew((std::string(names::kMsgUnknownControlType) + std::to_string(type)).c_str()));
        return;
    }
    if (TavixEngine::Alive(controlObject))
        TavixEngine::Object::Destroy(controlObject, 0.0f);
    // The old control is given up before the new prefab is loaded, so a missing prefab leaves none
    // and Update feeds a zero direction.
    controlObject = nullptr;
    control = nullptr;
    auto* prefab = AsClass<TavixEngine::GameObject>(TavixEngine::Resources::LoadAnyType(ravlex::StringNew(path)));
    if (!TavixEngine::Alive(prefab)) {
        TavixEngine::Debug::LogInfo(
            ravlex::StringNew((std::string(names::kMsgControlPrefabMissing) + path).c_str()));
        return;
    }
    // The joystick's option is set on the prefab itself, ahead of the cloning.
    if (type == 1) {
        auto* joystick = ComponentOn<FloatingJoystick>(prefab);
        if (TavixEngine::Alive(joystick))
            joystick->SetFloating(settings->schemeOption);
    }
    controlObject = AsClass<TavixEngine::GameObject>(TavixEngine::Object::InstantiateClone(prefab));
    // The holder must exist and be active to be found by name; otherwise Need raises.
    TavixEngine::GameObject* holder = TavixEngine::GameObject::Find(ravlex::StringNew(names::kTouchControlsObjectName));
    TransformOfObject(controlObject)->AssignParent(TransformOfObject(Need(holder)));
    control = ComponentOn<MovementControl>(controlObject);
}

void PlayerMover::SetGroundOffset()
{
    auto* depth = ComponentOn<DepthSortItem>(ObjectOf(this));
    if (TavixEngine::Alive(depth))
        depth->SetKeyValue(kMoverGroundOffset);
}

// The box is read afresh in each Move, so a moved or resized arena counts from the next step. Null
// lifts the limits.
void PlayerMover::SetBounds(TavixEngine::BoxCollider* collider)
{
    bounds = collider;
}

// Stops Update and holds the sprite's clip. Move does not test the flag, so a direct call still
// moves the fighter.
void PlayerMover::Pause()
{
    paused = true;
    if (TavixEngine::Alive(sprite))
        sprite->HoldAnimation();
}

void PlayerMover::Resume()
{
    paused = false;
    if (TavixEngine::Alive(sprite))
        sprite->ContinueAnimation();
}

void PlayerMover::SetNormalSpeed()
{
    speed = kNormalSpeed;
}

void PlayerMover::SetSlowSpeed()
{
    speed = kSlowSpeed;
}

// Update goes on running with steps of zero, so a walking clip falls back to idle. SetNormalSpeed
// or SetSlowSpeed gets the fighter moving again.
void PlayerMover::StopMoving()
{
    speed = {0, 0};
}

// Compared by text in each Move, so a change takes effect with the next step.
void PlayerMover::SetMoveStyle(ravlex::String* style)
{
    moveStyle = style;
    TavixEngine::Debug::LogInfo(ravlex::StringConcat(ravlex::StringNew(names::MoveStyleLogPrefix), style));
}

// The height is the depth item's sort key rather than the position's y. Unlike SetGroundOffset,
// this raises when the depth item is missing, and also when the fighter is.
TavixEngine::Vector2 PlayerMover::GetFootPosition()
{
    const float x = TransformOf(this)->GetPosition().x;
    return {x, Need(ComponentOn<DepthSortItem>(ObjectOf(Need(player))))->GetSortKey()};
}

TavixEngine::Vector2 PlayerMover::GetMoveVector()
{
    return moveVector;
}

} // namespace game

// The lists are kept by hand, so a new field or method has to be added here to be registered.
// SetGroundOffset, private to the class, is not listed.
RAVLEX_DEFINE_CLASS(game::PlayerMover, "Assembly-CSharp.dll", "TavixGame", "PlayerMover")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(sprite, bounds, speed, player, moveStyle, gear, control, controlObject, moveMode, paused,
                  smoothedVelocity, moveVector, abilities, footsteps, stepSoundA, stepSoundB, clampActive);
    RAVLEX_METHODS(Start, Update, Move, ApplyControlScheme, SetBounds, Pause, Resume, SetNormalSpeed, SetSlowSpeed,
                   StopMoving, SetMoveStyle, GetFootPosition, GetMoveVector);
}
