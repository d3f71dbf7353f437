// WalkingAttack: the walk out of the boss (attached to its spawn point until it has walked 40 units, then free and
// depth-sorted) and across the floor; the walker the player sends back at the boss, the one that steers toward the
// player's height and the one that bobs.
#include "game/fight/WalkingAttack.h"

#include "game/fight/BossUnit.h"
#include "game/fight/FightController.h"
#include "game/fight/FightEnums.h"
#include "game/fight/GameFlowManager.h"
#include "game/fight/LevelProgress.h"
#include "game/fight/SpawnValueCarrier.h"
#include "game/names/FightNames.h"
#include "game/services/DepthSortItem.h"
#include "game/services/GameServices.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dAnimatedSprite.h"
#include "game/sprites/sp2dSprite.h"

#include "scripting/script/Collision.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Quaternion.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Time.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <cmath>
#include <string>

namespace game {

namespace {

// The sort key of a walker once it has left the boss.
constexpr float kWalkerReleasedSortKey = -35.0f;
// The statistic a sent-back walker counts.
constexpr StatKind kWalkerReturnStat = StatKind::Stat8;

// A missing component, or one that is not a C, raises here, so callers use the answer without a
// test of their own.
template <class C>
C* WalkerOwn(TavixEngine::Component* component)
{
    return ravlex::NullCheck(AsClass<C>(component->GetComponent(TypeOf<C>())));
}

TavixEngine::Transform* WalkerTransform(TavixEngine::Component* component)
{
    return ravlex::NullCheck(AsClass<TavixEngine::Transform>(component->GetTransform()));
}

TavixEngine::Transform* WalkerTransformOf(TavixEngine::GameObject* object)
{
    return ravlex::NullCheck(AsClass<TavixEngine::Transform>(ravlex::NullCheck(object)->get_transform()));
}

TavixEngine::Transform* WalkerTransformOf(TavixEngine::Component* component)
{
    return ravlex::NullCheck(AsClass<TavixEngine::Transform>(ravlex::NullCheck(component)->GetTransform()));
}

void SetWalkerRenderer(TavixEngine::Component* component, bool enabled)
{
    ravlex::NullCheck(AsClass<TavixEngine::Renderer>(ravlex::NullCheck(component)->get_renderer()))
        ->set_enabled(enabled);
}

// Alive decides here rather than a plain null test; the null handed to NullCheck then raises like
// any other missing reference, so callers get a live object.
TavixEngine::GameObject* WalkerNamedObject(const char* name)
{
    TavixEngine::GameObject* object = TavixEngine::GameObject::Find(ravlex::StringNew(name));
    if (!TavixEngine::Alive(object))
        ravlex::NullCheck<TavixEngine::GameObject>(nullptr);
    return object;
}

// Needs unit and boss, which WalkingAttack::Init sets, so no stat can be read before it has run.
// The unit's kind and tier take part in the lookup, so the same stat name may give walkers of
// different tiers different values.
float WalkerTableValue(WalkingAttack* walker, const char* stat)
{
    BossUnit* unit = ravlex::NullCheck(walker->unit);
    return ravlex::NullCheck(walker->boss)->GetTableValue(unit->kind, unit->tier, ravlex::StringNew(stat));
}

// Collects the animated sprites on each call instead of using the sprite field, so an animated
// shadow or other part is held and continued together with the walking sprite.
void HoldWalkerChildren(WalkingAttack* walker, bool hold)
{
    auto* sprites = static_cast<ravlex::ArrayOf<TavixEngine::Component*>*>(
        walker->GetComponentsInChildrenOfType(TypeOf<sp2dAnimatedSprite>()));
    for (int32_t i = 0; i < sprites->Length(); ++i) {
        auto* sprite = AsClass<sp2dAnimatedSprite>((*sprites)[i]);
        if (hold)
            sprite->HoldAnimation();
        else
            sprite->ContinueAnimation();
    }
}

// The handler hands back a plain object pointer; the cast holds because SendBack, which creates
// the handler, passes the walker itself as the target.
void WalkerReturnClipDone(ravlex::Object* target, sp2dAnimatedSprite* clipSprite, int32_t)
{
    static_cast<ReturnableWalker*>(target)->OnReturnClipDone(clipSprite);
}

// The walking sprite (an animated one) and the shadow among the child sprites, by name.
void FindWalkerChildren(WalkingAttack* walker)
{
    auto* sprites = static_cast<ravlex::ArrayOf<TavixEngine::Component*>*>(
        walker->GetComponentsInChildrenOfType(TypeOf<sp2dSprite>()));
    for (int32_t i = 0; i < sprites->Length(); ++i) {
        auto* child = AsClass<sp2dSprite>((*sprites)[i]);
        const std::string name = ravlex::StringToUtf8(child->get_name());
        // A name that matches no child leaves its field as it was, so on a new walker it stays
        // null and the first checked use raises. When two children share a name, the later one
        // wins.
        if (name == names::kWalkerSpriteChildName)
            walker->sprite =
                static_cast<sp2dAnimatedSprite*>(ravlex::CastClass(child, ravlex::ClassOf<sp2dAnimatedSprite>()));
        else if (name == names::kWalkerShadowChildName)
            walker->shadow = child;
    }
}

} // namespace

// The children are found first because hiding the shadow needs them, and unit and boss must be set
// before a derived Init reads the stat table.
void WalkingAttack::Init()
{
    FindWalkerChildren(this);
    unit = WalkerOwn<BossUnit>(this);
    boss = ravlex::NullCheck(
        AsClass<FightController>(WalkerNamedObject(names::kBossObjectName)->GetComponent(TypeOf<FightController>())));
    // Depth stays off while the walker hangs on its spawn point; Walk turns it on at the release.
    WalkerOwn<DepthSortItem>(this)->SetApplyDepth(false);
    if (boss->IsAttackPhaseCurrent())
        SetWalkerRenderer(shadow, false);
}

void WalkingAttack::Launch()
{
    ravlex::NullCheck(sprite)->PlayDefaultClip();
    SetWalkerRenderer(shadow, true);
    // This value starts the walk: with speed still 0, Walk adds nothing to walked and moves
    // nothing.
    speed = WalkerTableValue(this, names::kStatSpeed);
    WalkerOwn<DepthSortItem>(this)->Register();
}

// Zeroing walked sends the next launch through the attached stretch and the release again. The
// parent dropped at the release is not set again here.
void WalkingAttack::Deactivate()
{
    walked = 0;
    speed = 0;
    if (ravlex::NullCheck(boss)->IsAttackPhaseCurrent())
        SetWalkerRenderer(shadow, false);
    WalkerOwn<DepthSortItem>(this)->SetApplyDepth(false);
}

// Walk may still be called during a pause; with speed 0 it leaves walked as it is, so the way to
// the release is not lost. Pause and Resume must alternate, since a second Pause would save the 0.
void WalkingAttack::Pause()
{
    savedSpeed = speed;
    speed = 0;
    HoldWalkerChildren(this, true);
}

void WalkingAttack::Resume()
{
    speed = savedSpeed;
    HoldWalkerChildren(this, false);
}

// False means the walker's step was made here, true that the caller owes this frame's move. At
// speed 60 and 0.02 seconds a frame the step is 1.2: walked goes from 39.5 to 40.7, the release
// runs in that frame, and the caller moves from the next frame on.
bool WalkingAttack::Walk(bool showShadowAtRelease, bool& releasedNow)
{
    releasedNow = false;
    const float frameSeconds = TavixEngine::Time::get_deltaTime();
    TavixEngine::Transform* transform = WalkerTransform(this);
    if (walked < kReleaseDistance) {
        const float step = speed * frameSeconds;
        walked += step;
        if (walked >= kReleaseDistance) {
            transform->AssignParent(nullptr);
            DepthSortItem* depth = WalkerOwn<DepthSortItem>(this);
            // The sorter places its items as one is added: the walker takes its sorted depth from that walk only when
            // it already applies depth, else it stands at the spawn's depth until another item comes or goes.
            depth->SetApplyDepth(true);
            depth->SetFixedKey(false, kWalkerReleasedSortKey);
            if (showShadowAtRelease)
                SetWalkerRenderer(shadow, true);
            releasedNow = true;
        }
        // The crossing frame's step is whole: the walker is not put back on the mark.
        transform->MoveByLocal({-step, 0, 0});
        // Also the answer on the crossing frame, whose step has just been made: with true the
        // caller would move a second time.
        return false;
    }
    // The key is a whole number, so the cast loses nothing; a key of -35.5 would be cut to -35.
    WalkerOwn<DepthSortItem>(this)->SetKeyValue(static_cast<int32_t>(kWalkerReleasedSortKey));
    return true;
}

// Not virtual: each derived kind declares its own Update, which hides this one and calls Walk
// itself, so a change made here does not reach them.
void WalkingAttack::Update()
{
    bool releasedNow = false;
    if (Walk(true, releasedNow))
        WalkerTransform(this)->MoveByLocal({-speed * TavixEngine::Time::get_deltaTime(), 0, 0});
}

void ReturnableWalker::Start() { soundPlayer = GameServices::Instance()->GetSoundPlayer(); }

void ReturnableWalker::Init()
{
    WalkingAttack::Init();
    // The carrier takes the outward damage on every Init, which also replaces the return damage an
    // earlier SendBack left in it.
    WalkerOwn<SpawnValueCarrier>(this)->SetFloatValue(WalkerTableValue(this, names::kStatDamage));
    returnDamage = WalkerTableValue(this, names::kStatReturnDamage);
    returnSpeed = WalkerTableValue(this, names::kStatReturnSpeed);
}

// Undoes the tag, the flag, the clip and the handler that SendBack changed; the speed is already
// zeroed by the base.
void ReturnableWalker::Deactivate()
{
    WalkingAttack::Deactivate();
    set_tag(ravlex::StringNew(names::kUnitTag));
    returned = false;
    ravlex::NullCheck(sprite)->PlayClipNamed(ravlex::StringNew(names::kWalkerMoveClip));
    // A return clip cut short must not call back into a walker that has been taken back.
    sprite->onCompleted = nullptr;
}

void ReturnableWalker::Update()
{
    bool releasedNow = false;
    if (Walk(false, releasedNow))
        WalkerTransform(this)->MoveByLocal({-speed * TavixEngine::Time::get_deltaTime(), 0, 0});
}

void ReturnableWalker::SendBack()
{
    // Without this guard a second call would count the statistic, spawn the effect and play the
    // sound again for the same walker.
    if (returned)
        return;
    // Speed counts leftward, so the negative value sends the walker right: a returnSpeed of 60
    // gives +1.2 on x in a frame of 0.02 seconds.
    speed = -returnSpeed;
    returned = true;
    set_tag(ravlex::StringNew(names::kProjectileTag));
    WalkerOwn<SpawnValueCarrier>(this)->SetFloatValue(returnDamage);
    TavixEngine::Transform* transform = WalkerTransform(this);
    TavixEngine::Object::InstantiateAtValues(ravlex::NullCheck(returnEffectPrefab), transform->GetPosition(),
                                             TavixEngine::Quaternion::GetIdentity());
    auto* flow = ravlex::NullCheck(AsClass<GameFlowManager>(
        WalkerNamedObject(names::kGameFlowObjectName)->GetComponent(TypeOf<GameFlowManager>())));
    ravlex::NullCheck(flow->GetLevelProgress())->AddStat(kWalkerReturnStat, 1);
    ravlex::NullCheck(soundPlayer)
        ->PlaySoundAt(ravlex::StringNew(names::kWalkerReturnSound), transform, false, 1.0f, 1.0f);
    ravlex::NullCheck(sprite)->PlayClipNamed(ravlex::StringNew(names::kWalkerReturnClip));
    sprite->onCompleted = sp2dAnimationCompletedHandler::Create(this, &WalkerReturnClipDone);
}

// Ends the one-time return clip. The handler is dropped so that the move clip's own completion
// does not lead here again.
void ReturnableWalker::OnReturnClipDone(sp2dAnimatedSprite*)
{
    ravlex::NullCheck(sprite)->PlayClipNamed(ravlex::StringNew(names::kWalkerMoveClip));
    sprite->onCompleted = nullptr;
}

void HomingWalker::Init()
{
    WalkingAttack::Init();
    verticalSpeed = WalkerTableValue(this, names::kStatVerticalSpeed);
    // Looked up again on each Init; without a live player object this raises, so Update can rely
    // on a target having been found.
    target = WalkerNamedObject(names::kPlayerObjectName);
}

void HomingWalker::Update()
{
    bool releasedNow = false;
    if (!Walk(false, releasedNow))
        return;
    const float frameSeconds = TavixEngine::Time::get_deltaTime();
    TavixEngine::Transform* transform = WalkerTransform(this);
    const float y = transform->GetPosition().y;
    const float targetY = WalkerTransformOf(target)->GetPosition().y;
    // Stays 0 at equal heights. The step is not shortened to the gap: at verticalSpeed 5 and 0.02
    // seconds it is 0.1, so a gap of 0.04 is passed by 0.06 and the next frame steers back.
    float dy = 0;
    if (y > targetY)
        dy = -verticalSpeed * frameSeconds;
    else if (y < targetY)
        dy = verticalSpeed * frameSeconds;
    transform->MoveByLocal({-speed * frameSeconds, dy, 0});
}

void BobbingWalker::Start()
{
    // Divides the seconds inside the sine, so a full cycle takes 2 pi times this value: 0.5 gives
    // about 3.14 seconds.
    bobPeriod = WalkerTableValue(this, names::kStatBobPeriod);
    // Bounds the lift of one frame, not the height of the bob: with 0.2 the sprite moves at most
    // 0.2 in a frame.
    bobAmplitude = WalkerTableValue(this, names::kStatBobAmplitude);
    box = WalkerOwn<TavixEngine::BoxCollider>(this);
    // The pool may start the copy before its first initialisation.
    if (!TavixEngine::Alive(sprite))
        FindWalkerChildren(this);
    // Must be taken before the first lift, since Deactivate uses it to undo the whole running sum.
    spriteHome = WalkerTransformOf(ravlex::NullCheck(sprite))->GetLocalPosition();
}

void BobbingWalker::Deactivate()
{
    WalkingAttack::Deactivate();
    bobStart = 0;
    // Taken back before its first frame (a clearing in the frame it was placed): it has not bobbed, and its start,
    // which finds the box and the sprite's home, has not run.
    if (!TavixEngine::Alive(box))
        return;
    // The lifts add up in the sprite and the box, so without this reset the next walk would begin
    // at the height where this one ended.
    WalkerTransformOf(ravlex::NullCheck(sprite))->SetLocalPosition(spriteHome);
    ravlex::NullCheck(box)->set_center({0, 0, 0});
}

void BobbingWalker::Update()
{
    bool releasedNow = false;
    const bool released = Walk(false, releasedNow);
    // The sine is measured from the release, so each bob begins near 0 and rises first for
    // positive stats. The first lift comes a frame later, as Walk still answers false here.
    if (releasedNow)
        bobStart = TavixEngine::Time::get_time();
    if (!released)
        return;
    const float frameSeconds = TavixEngine::Time::get_deltaTime();
    WalkerTransform(this)->MoveByLocal({-speed * frameSeconds, 0, 0});
    // Relative each frame: the bob's height is the running sum of these terms.
    const float lift = std::sin((TavixEngine::Time::get_time() - bobStart) / bobPeriod) * bobAmplitude;
    WalkerTransformOf(sprite)->MoveByLocal({0, lift, 0});
    // The box takes the same lift as the sprite, so the hit area follows the drawn walker while
    // the walker's own transform keeps its height.
    TavixEngine::BoxCollider* collider = ravlex::NullCheck(box);
    TavixEngine::Vector3 centre = collider->get_center();
    centre.y += lift;
    collider->set_center(centre);
}

} // namespace game

// Init and Deactivate are registered as virtual, matching the header. The kinds below register
// just their own overrides: HomingWalker keeps this Deactivate and BobbingWalker this Init.
RAVLEX_DEFINE_CLASS(game::WalkingAttack, "Assembly-CSharp.dll", "TavixGame", "WalkingAttack")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(speed, savedSpeed, walked, unit, boss, sprite, shadow);
    RAVLEX_METHODS(Launch, Pause, Resume, Update);
    RAVLEX_VIRTUAL_METHOD(Init);
    RAVLEX_VIRTUAL_METHOD(Deactivate);
}

RAVLEX_DEFINE_CLASS(game::ReturnableWalker, "Assembly-CSharp.dll", "TavixGame", "ReturnableWalker")
{
    b.Parent<game::WalkingAttack>();
    RAVLEX_FIELDS(soundPlayer, returned, returnEffectPrefab, returnSpeed, returnDamage);
    RAVLEX_METHODS(Start, Update, SendBack, OnReturnClipDone);
    RAVLEX_VIRTUAL_METHOD(Init);
    RAVLEX_VIRTUAL_METHOD(Deactivate);
}

RAVLEX_DEFINE_CLASS(game::HomingWalker, "Assembly-CSharp.dll", "TavixGame", "HomingWalker")
{
    b.Parent<game::WalkingAttack>();
    RAVLEX_FIELDS(target, verticalSpeed);
    RAVLEX_METHODS(Update);
    RAVLEX_VIRTUAL_METHOD(Init);
}

RAVLEX_DEFINE_CLASS(game::BobbingWalker, "Assembly-CSharp.dll", "TavixGame", "BobbingWalker")
{
    b.Parent<game::WalkingAttack>();
    RAVLEX_FIELDS(bobStart, bobPeriod, bobAmplitude, box, spriteHome);
    RAVLEX_METHODS(Start, Update);
    RAVLEX_VIRTUAL_METHOD(Deactivate);
}
