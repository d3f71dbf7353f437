// sp2dUIScaleTweenItem: the down and up handlers and the tween coroutine on the UI clock.
#include "game/sprites/sp2dUIScaleTweenItem.h"

#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/UIClock.h"
#include "game/sprites/UIWidgetEvents.h"

#include "scripting/script/GameObject.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"

namespace game {

namespace {

// The casts are unchecked; the target is the component that OnEnable passes as this.
void TweenItemDown(ravlex::Object* target) { static_cast<sp2dUIScaleTweenItem*>(target)->OnDown(); }
void TweenItemUp(ravlex::Object* target) { static_cast<sp2dUIScaleTweenItem*>(target)->OnUp(); }

} // namespace

TavixEngine::Transform* sp2dUIScaleTweenItem::OwnTransform()
{
    return ravlex::NullCheck(AsClass<TavixEngine::Transform>(GetTransform()));
}

// Takes the object's scale at wake as the resting scale, replacing any saved upScale.
void sp2dUIScaleTweenItem::Awake()
{
    upScale = OwnTransform()->GetLocalScale();
}

// The up handler is added only for a holdable item; otherwise ScaleTween starts the way back
// itself.
void sp2dUIScaleTweenItem::OnEnable()
{
    SubscribeItemStates(this, true, useReleaseForUp, &TweenItemDown, holdable ? &TweenItemUp : nullptr, nullptr,
                        nullptr);
    // Deactivating the object can stop a tween midway with the flag still set, and TweenTo would
    // then never start another.
    tweening = false;
    elapsed = 0.0f;
    OwnTransform()->SetLocalScale(upScale);
}

// Repeats OnEnable's arguments, so holdable must be the same at both for the up handler to come
// off.
void sp2dUIScaleTweenItem::OnDisable()
{
    SubscribeItemStates(this, false, useReleaseForUp, &TweenItemDown, holdable ? &TweenItemUp : nullptr, nullptr,
                        nullptr);
}

void sp2dUIScaleTweenItem::OnDown()
{
    if (duration <= 0.0f)
    {
        OwnTransform()->SetLocalScale(downScale);
        return;
    }
    // Each press starts from the full up scale, even when the item was still on its way back.
    OwnTransform()->SetLocalScale(upScale);
    TweenTo(downScale);
}

void sp2dUIScaleTweenItem::OnUp()
{
    if (duration <= 0.0f)
    {
        OwnTransform()->SetLocalScale(upScale);
        return;
    }
    // Starts from wherever the scale is now, so an early release turns back without a jump.
    TweenTo(upScale);
}

// Keeps to one coroutine: a running one reads the new start and target on its next step.
void sp2dUIScaleTweenItem::TweenTo(TavixEngine::Vector3 target)
{
    targetScale = target;
    startScale = OwnTransform()->GetLocalScale();
    if (!tweening)
        StartCoroutine_Auto(ScaleTween());
    // Callers come here only with a positive duration, so the coroutine yields before it can clear
    // the flag, and setting it after the start is not too late.
    tweening = true;
}

// With a duration of 0.1 and frames of 0.04 it shows fractions 0, 0.4 and 0.8, then leaves the
// loop at 0.12.
ravlex::Iterator sp2dUIScaleTweenItem::ScaleTween()
{
    elapsed = 0.0f;
    while (elapsed < duration)
    {
        OwnTransform()->SetLocalScale(TavixEngine::Vector3::Interpolate(startScale, targetScale, elapsed / duration));
        co_yield nullptr;
        elapsed += UIClock::DeltaTime();
    }
    // The loop stops short of fraction 1, so the target is set exactly here.
    OwnTransform()->SetLocalScale(targetScale);
    // Cleared before the TweenTo below, which would otherwise start no coroutine for the way back.
    tweening = false;
    // Back up once: a tween that has just reached the up scale does not start another.
    if (holdable || TavixEngine::Vector3::Equal(targetScale, upScale))
        co_return;
    // Tested again because duration may have changed while the tween ran.
    if (duration <= 0.0f)
        OwnTransform()->SetLocalScale(upScale);
    else
        TweenTo(upScale);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::sp2dUIScaleTweenItem, "Assembly-CSharp.dll", "Game", "sp2dUIScaleTweenItem")
{
    b.Parent<game::sp2dUIBaseItemControl>();
    RAVLEX_FIELDS(upScale, downScale, duration, holdable, useReleaseForUp, tweening, targetScale, startScale,
                  elapsed);
    RAVLEX_METHODS(GetUseReleaseForUp, SetUseReleaseForUp, OnDown, OnUp);
}
