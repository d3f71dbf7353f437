// AnimationHelpers: the pauses, the counting pause, the pooled effect and the animation watcher.
#include "game/menus/AnimationHelpers.h"

#include "game/fight/FightTutorial.h"
#include "game/fight/PlayerLookups.h"
#include "game/names/ServiceNames.h"

#include "game/names/MenuNames.h"
#include "game/services/ObjectHelpers.h"
#include "game/services/ObjectPool.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dAnimatedSprite.h"
#include "game/sprites/sp2dTextMesh.h"

#include "scripting/script/Animation.h"
#include "scripting/script/Application.h"
#include "scripting/script/GameObject.h"

#include "kits/ravlex/Exception.h"

#include <string>

namespace game {

namespace {

// Reacts to animations on scene objects: clip events pause them, and per-frame checks notice when
// they end. The pause types set the speed of their own object's animation to 0, and
// CountedAnimationPause can later set it back to 1 or leave the scene. EffectAutoDespawn looks up
// its parts in Init, is restarted by the pool's spawn callback, and in Update gives up its object
// once the effect is over. AnimationWatcher only disables itself. The registrations at the end
// expose these methods by name.
TavixEngine::Animation* OwnAnimation(TavixEngine::Component* component)
{
    return AsClass<TavixEngine::Animation>(component->get_animation());
}

} // namespace

// Speed 0 holds the clip where it is rather than stopping it, so setting the speed to 1 again
// continues from the same point.
void AnimationPauseA::PauseAnimation() { SetAnimationSpeed(OwnAnimation(this), 0.0f); }
void AnimationPauseB::PauseAnimation() { SetAnimationSpeed(OwnAnimation(this), 0.0f); }
void AnimationPauseC::PauseAnimation() { SetAnimationSpeed(OwnAnimation(this), 0.0f); }
void AnimationPauseD::PauseAnimation() { SetAnimationSpeed(OwnAnimation(this), 0.0f); }

void OverlayAnimationEvents::PauseTutorialOverlay()
{
    // This component holds no reference to the tutorial, so it is looked up through the game-flow
    // object's name at each event.
    player_lookups::Need(player_lookups::ComponentNamed<FightTutorial>(names::kGameFlowObjectName))->PauseOverlay();
}

void CountedAnimationPause::PauseAndCount()
{
    SetAnimationSpeed(OwnAnimation(this), 0.0f);
    // Raised before the text is built, so the first pause shows 1. The same counter later decides
    // in ResumeOrLeave whether the scene is left.
    ++pauseCount;
    auto* mesh = AsClass<sp2dTextMesh>(ravlex::NullCheck(textObject)->GetComponent(TypeOf<sp2dTextMesh>()));
    ravlex::NullCheck(mesh)->ChangeText(
        ravlex::StringNew((std::to_string(pauseCount) + names::CountSuffixText).c_str()));
    mesh->RebuildMesh();
}

// The comparison is strict: after the fifth pause the clip still resumes at normal speed, and
// after the sixth the next scene is loaded. The clip then stays paused while the scene changes.
void CountedAnimationPause::ResumeOrLeave()
{
    if (pauseCount > kPausesBeforeLeaving)
        TavixEngine::Application::LoadLevelByName(ravlex::StringNew(names::ScoreResultsNextScene));
    else
        SetAnimationSpeed(OwnAnimation(this), 1.0f);
}

// The sprite decides how the effect lives. With one, the object must also carry a PooledObject, or
// the null check raises, and its spawn callback is pointed at Restart. Without one no callback is
// set and no pool component is needed. Sprite and animation may sit on a child, but the sound is
// looked up on this object itself.
void EffectAutoDespawn::Init()
{
    sprite = AsClass<sp2dAnimatedSprite>(GetComponentInChildrenOfType(TypeOf<sp2dAnimatedSprite>()));
    animation = AsClass<TavixEngine::Animation>(GetComponentInChildrenOfType(TypeOf<TavixEngine::Animation>()));
    if (TavixEngine::Alive(sprite))
    {
        auto* pooled = AsClass<PooledObject>(GetComponent(TypeOf<PooledObject>()));
        ravlex::NullCheck(pooled)->onSpawned = PooledObjectCallback::Create(this, &Spawned);
    }
    spawnSound = AsClass<ClipPlayer>(GetComponent(TypeOf<ClipPlayer>()));
}

void EffectAutoDespawn::Spawned(ravlex::Object* target, PooledObject*)
{
    static_cast<EffectAutoDespawn*>(target)->Restart();
}

// A pooled object comes back with its last clip finished, so the default clip has to be started
// again; otherwise Update would find it idle and despawn it at once. The sound is optional.
void EffectAutoDespawn::Restart()
{
    if (TavixEngine::Alive(sprite))
        sprite->PlayDefaultClip();
    if (TavixEngine::Alive(spawnSound))
        spawnSound->Play();
}

// The sprite takes precedence: when it is alive, the legacy animation is not consulted. A sprite
// effect goes back to the pool for reuse, while an effect with just a legacy animation is
// destroyed. With neither, the object stays until something else removes it.
void EffectAutoDespawn::Update()
{
    auto* object = static_cast<TavixEngine::GameObject*>(GetGameObject());
    if (TavixEngine::Alive(sprite))
    {
        if (!sprite->get_IsAnimating())
            ObjectPool::Despawn(object);
    }
    else if (TavixEngine::Alive(animation))
    {
        if (!animation->get_isPlaying())
            TavixEngine::Object::DestroyWithoutDelay(object);
    }
}

void AnimationWatcher::Init()
{
    animation = OwnAnimation(this);
}

void AnimationWatcher::Update()
{
    // Disabling the component ends its own per-frame updates, so the check does not run again
    // unless something enables it.
    if (!ravlex::NullCheck(animation)->get_isPlaying())
        set_enabled(false);
}

} // namespace game

// The one argument gives both the C++ type and the registered name, so the two cannot drift apart.
// A new pause type needs a line here and its declarations in the header.
#define GAME_DEFINE_ANIMATION_PAUSE(NAME)                                                                              \
    RAVLEX_DEFINE_CLASS(game::NAME, "Assembly-CSharp.dll", "TavixGame", #NAME)                                         \
    {                                                                                                                  \
        b.Parent<TavixEngine::MonoBehaviour>();                                                                        \
        RAVLEX_METHODS(Start, Update, PauseAnimation);                                                                 \
    }
GAME_DEFINE_ANIMATION_PAUSE(AnimationPauseA)
GAME_DEFINE_ANIMATION_PAUSE(AnimationPauseB)
GAME_DEFINE_ANIMATION_PAUSE(AnimationPauseC)
GAME_DEFINE_ANIMATION_PAUSE(AnimationPauseD)

RAVLEX_DEFINE_CLASS(game::OverlayAnimationEvents, "Assembly-CSharp.dll", "TavixGame", "OverlayAnimationEvents")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_METHODS(Start, Update, PauseTutorialOverlay);
}

RAVLEX_DEFINE_CLASS(game::CountedAnimationPause, "Assembly-CSharp.dll", "TavixGame", "CountedAnimationPause")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(textObject, pauseCount);
    RAVLEX_METHODS(Start, Update, PauseAndCount, ResumeOrLeave);
}

RAVLEX_DEFINE_CLASS(game::EffectAutoDespawn, "Assembly-CSharp.dll", "TavixGame", "EffectAutoDespawn")
{
    using I = game::EffectAutoDespawn;
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(sprite, animation, spawnSound);
    // Awake, so the spawn callback is in place before the pool's first spawn calls it.
    b.Method("Awake", &I::Init);
    RAVLEX_METHODS(Init, Restart, Update);
}

RAVLEX_DEFINE_CLASS(game::AnimationWatcher, "Assembly-CSharp.dll", "TavixGame", "AnimationWatcher")
{
    using I = game::AnimationWatcher;
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(animation);
    // Start runs before the first Update, so the animation has been looked up by the time Update
    // null-checks it.
    b.Method("Start", &I::Init);
    RAVLEX_METHODS(Init, Update);
}
