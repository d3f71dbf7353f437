// SpriteAnimationProbe: the animation level's log of frames, frame events and finishes, and its three taps.
#include "tests/e2e/anim_probe/SpriteAnimationProbe.h"

#include "game/sprites/sp2dAnimatedSprite.h"
#include "game/sprites/sp2dSpriteAnimation.h"
#include "game/sprites/sp2dSpriteAnimator.h"

#include "scripting/script/Debug.h"
#include "scripting/script/Input.h"
#include "scripting/script/Time.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <bit>

namespace e2e_scripts {

namespace {

ravlex::String* Text(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

ravlex::String* Number(int32_t value)
{
    return ravlex::Int32ToString(value);
}

} // namespace

// Returns quietly for a null or destroyed animator, which lets the second one be left out. The
// handlers are assigned, not added, so they replace any set before.
void SpriteAnimationProbe::Listen(game::sp2dSpriteAnimator* animator)
{
    if (!TavixEngine::Alive(animator))
        return;
    animator->onFrameEvent = game::sp2dFrameEventHandler::Create(this, &SpriteAnimationProbe::AnimatorEvent);
    animator->onClipFinished = game::sp2dClipFinishedHandler::Create(this, &SpriteAnimationProbe::AnimatorFinished);
}

void SpriteAnimationProbe::Awake()
{
    // The animated sprite has handler types of its own, with other arguments than an animator's,
    // so it cannot go through Listen.
    if (TavixEngine::Alive(m_Animated))
    {
        m_Animated->onAnimationEvent =
            game::sp2dAnimationEventHandler::Create(this, &SpriteAnimationProbe::SpriteEvent);
        m_Animated->onCompleted =
            game::sp2dAnimationCompletedHandler::Create(this, &SpriteAnimationProbe::SpriteCompleted);
    }
    Listen(m_Animator);
    Listen(m_Second);
}

void SpriteAnimationProbe::LateUpdate()
{
    // A tap's call may raise (a damaged library): the frame is counted all the same, so the next frame's lines
    // keep their numbers.
    struct CountOnExit {
        int32_t& count;
        ~CountOnExit() { count += 1; }
    } counted{frameNumber};
    // The delta time's bits as well, so the test sums exactly what the animators summed.
    const float seconds = TavixEngine::Time::get_deltaTime();
    // A delta time of 0.5 has the bits 0x3F000000 and is logged as 1056964608, ahead of its
    // readable form.
    TavixEngine::Debug::Log(ravlex::StringConcat({Text("AnimFrame: "), Number(frameNumber), Text(" "),
                                                  Number(std::bit_cast<int32_t>(seconds)), Text(" "),
                                                  ravlex::SingleToString(seconds)}));
    for (int32_t i = 0; i < TavixEngine::Input::get_touchCount(); ++i)
    {
        // A finger held down is in this phase for its first frame only, so it counts as one tap.
        // Two fingers landing in the same frame count as two, and both actions run in this pass.
        if (TavixEngine::Input::GetTouch(i).m_Phase != TavixEngine::Began)
            continue;
        // Counted and logged before the action, so a call that raises still leaves its tap line
        // and the next tap moves on to the next action.
        tapCount += 1;
        TavixEngine::Debug::Log(
            ravlex::StringConcat({Text("AnimTap: "), Number(frameNumber), Text(" "), Number(tapCount)}));
        // Pausing and resuming are static settings, needing no sprite. Taps after the third are
        // logged and do nothing else.
        if (tapCount == 1)
            ravlex::NullCheck(m_Animated)->PlayClipNamed(m_TapClip);
        else if (tapCount == 2)
            game::sp2dAnimatedSprite::set_AllPaused(true);
        else if (tapCount == 3)
            game::sp2dAnimatedSprite::set_AllPaused(false);
    }
}

// Both kinds of event end here, so their lines share one format: frame number, name, clip, index,
// then the frame's text, integer and number. A null frame or clip raises instead of logging a
// partial line.
void SpriteAnimationProbe::LogEvent(ravlex::String* who, game::sp2dClipRecord* clip, game::sp2dFrameRecord* frame,
                                    int32_t index)
{
    ravlex::NullCheck(frame);
    TavixEngine::Debug::Log(ravlex::StringConcat(
        {Text("AnimEvent: "), Number(frameNumber), Text(" "), who, Text(" "), ravlex::NullCheck(clip)->clipName,
         Text(" "), Number(index), Text(" "), frame->eventText, Text(" "), Number(frame->eventInteger), Text(" "),
         ravlex::SingleToString(frame->eventNumber)}));
}

// The callbacks are static; target is the probe that Awake passed to Create, which is why the cast
// holds.
void SpriteAnimationProbe::SpriteEvent(ravlex::Object* target, game::sp2dAnimatedSprite* sprite,
                                       game::sp2dClipRecord* clip, game::sp2dFrameRecord* frame, int32_t index)
{
    static_cast<SpriteAnimationProbe*>(target)->LogEvent(ravlex::NullCheck(sprite)->get_name(), clip, frame, index);
}

// The sprite reports its finished clip by index, so this line ends in a number where an animator's
// ends in a clip name.
void SpriteAnimationProbe::SpriteCompleted(ravlex::Object* target, game::sp2dAnimatedSprite* sprite, int32_t clipIndex)
{
    auto* self = static_cast<SpriteAnimationProbe*>(target);
    TavixEngine::Debug::Log(ravlex::StringConcat({Text("AnimDone: "), Number(self->frameNumber), Text(" "),
                                                  ravlex::NullCheck(sprite)->get_name(), Text(" "),
                                                  Number(clipIndex)}));
}

// An animator passes only the index, so the frame is looked up in the clip before the shared
// logging.
void SpriteAnimationProbe::AnimatorEvent(ravlex::Object* target, game::sp2dSpriteAnimator* animator,
                                         game::sp2dClipRecord* clip, int32_t index)
{
    static_cast<SpriteAnimationProbe*>(target)->LogEvent(ravlex::NullCheck(animator)->get_name(), clip,
                                                         ravlex::NullCheck(clip)->FrameAt(index), index);
}

void SpriteAnimationProbe::AnimatorFinished(ravlex::Object* target, game::sp2dSpriteAnimator* animator,
                                            game::sp2dClipRecord* clip)
{
    auto* self = static_cast<SpriteAnimationProbe*>(target);
    // Here a null clip is accepted and logged as "(none)", unlike in the event lines, where it
    // raises.
    TavixEngine::Debug::Log(ravlex::StringConcat(
        {Text("AnimDone: "), Number(self->frameNumber), Text(" "), ravlex::NullCheck(animator)->get_name(), Text(" "),
         clip != nullptr ? clip->clipName : Text("(none)")}));
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::SpriteAnimationProbe, "Assembly-CSharp.dll", "E2E", "SpriteAnimationProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Animated, m_Animator, m_Second, m_TapClip);
    // The two counters are registered as private although the struct leaves them public, which
    // sets them apart from the four fields above.
    RAVLEX_FIELD(frameNumber, ravlex::FieldAttributes::Private);
    RAVLEX_FIELD(tapCount, ravlex::FieldAttributes::Private);
}
