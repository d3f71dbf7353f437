// AnimatedRendererToggle: the renderer follows the animation's playing state.
#include "game/services/AnimatedRendererToggle.h"

#include "game/services/SiblingLookup.h"

#include "scripting/script/Animation.h"
#include "scripting/script/Renderer.h"

namespace game {

// The animation is looked up once here and kept in the field, which HideWhenIdle and Play then
// read.
void AnimatedRendererToggle::Start()
{
    animation = AsClass<TavixEngine::Animation>(GetComponent(TypeOf<TavixEngine::Animation>()));
}

void AnimatedRendererToggle::HideWhenIdle()
{
    // The renderer is looked up only on idle frames, so an object without one raises nothing here
    // while its clip plays.
    if (!RequireCached(animation)->get_isPlaying())
        RequireSibling<TavixEngine::Renderer>(this)->set_enabled(false);
}

void AnimatedRendererToggle::Play()
{
    // The animation is checked before the renderer is touched, so a missing one raises with the
    // renderer left as it was.
    TavixEngine::Animation* playing = RequireCached(animation);
    RequireSibling<TavixEngine::Renderer>(this)->set_enabled(true);
    playing->PlayDefaultAnimation(0);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::AnimatedRendererToggle, "Assembly-CSharp.dll", "TavixGame", "AnimatedRendererToggle")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(animation);
    RAVLEX_METHODS(Start, Update, HideWhenIdle, Play);
}
