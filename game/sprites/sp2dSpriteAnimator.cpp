// sp2dSpriteAnimator: the clip player.
#include "game/sprites/sp2dSpriteAnimator.h"

#include "game/names/SpriteNames.h"
#include "game/sprites/sp2dBaseSprite.h"
#include "game/sprites/sp2dSpriteCollectionData.h"

#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Random.h"
#include "scripting/script/Time.h"

#include "kits/ravlex/Corlib.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"

#include <cmath>
#include <limits>

namespace game {

namespace {

// A float to an integer as the script runtime converts: toward zero; NaN and values out of range give the
// smallest integer, as the machine's conversion does.
int32_t TruncateToInt(float value)
{
    // The negated test also catches NaN, for which both comparisons are false. As a float the
    // lower bound rounds to -2147483648, so that exact value takes this branch too and still gets
    // the right result.
    if (!(value > -2147483649.0f && value < 2147483648.0f))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

ravlex::String* Text(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

void LogError(ravlex::String* message)
{
    TavixEngine::Debug::LogAsError(message);
}

bool IsMode(int32_t mode, ClipPlayMode wanted)
{
    return mode == static_cast<int32_t>(wanted);
}

// The place in a back-and-forth walk of n frames after t steps. One frame has no way back: it stays at 0.
int32_t BackAndForthIndex(int32_t t, int32_t n)
{
    // The two end frames are shown once per round trip. With n = 4 the period is 6, and t = 0 .. 6
    // gives 0, 1, 2, 3, 2, 1, 0; at t = 4 the result is 6 - 4 = 2.
    const int32_t period = 2 * n - 2;
    // A single frame makes the period zero, which must not reach the remainder below.
    if (period == 0)
        return 0;
    const int32_t r = ravlex::IntegerRemainder(t, period);
    return r < n ? r : period - r;
}

} // namespace

// Shared by all animators. Advance combines it with each animator's own playState, so a global
// pause leaves the individual states unchanged.
int32_t sp2dSpriteAnimator::globalPlayState = 0;

sp2dBaseSprite* sp2dSpriteAnimator::AnimatedSprite()
{
    // The lookup runs on first use and again whenever the cached sprite is no longer alive. A
    // failed lookup is not remembered, so each later call searches and logs again.
    if (!TavixEngine::Alive(spriteCache))
    {
        TavixEngine::Component* found =
            GetComponent(ravlex::ClassGetTypeObject(ravlex::ClassOf<sp2dBaseSprite>()));
        spriteCache = static_cast<sp2dBaseSprite*>(ravlex::IsInstance(found, ravlex::ClassOf<sp2dBaseSprite>()));
        if (!TavixEngine::Alive(spriteCache))
            LogError(Text(names::NoAnimatedSpriteError));
    }
    return spriteCache;
}

void sp2dSpriteAnimator::ApplySpriteFrame(sp2dSpriteCollectionData* collection, int32_t spriteIndex)
{
    // Without a sprite AnimatedSprite has already logged its error, and the null check then
    // raises.
    ravlex::NullCheck(AnimatedSprite())->SelectCollectionAndSprite(collection, spriteIndex);
}

sp2dClipRecord* sp2dSpriteAnimator::ClipAtIndex(int32_t id)
{
    // Goes through ClipById, so a missing library, an id out of range and a clip without frames
    // all give null.
    return TavixEngine::Alive(animationLibrary) ? animationLibrary->ClipById(id) : nullptr;
}

sp2dClipRecord* sp2dSpriteAnimator::FindClipQuiet(ravlex::String* name)
{
    return TavixEngine::Alive(animationLibrary) ? animationLibrary->FindClipByName(name) : nullptr;
}

int32_t sp2dSpriteAnimator::FindClipIndex(ravlex::String* name)
{
    // -1 stands both for no library and for no clip of that name.
    return TavixEngine::Alive(animationLibrary) ? animationLibrary->ClipIndexByName(name) : -1;
}

void sp2dSpriteAnimator::LogMissingClip(const char* prefix, ravlex::String* name)
{
    LogError(ravlex::StringConcat({Text(prefix), name, Text(names::AnimatorErrorSuffix)}));
}

// The logging counterpart of FindClipQuiet: a missing library and a missing name each get their
// own message, and both return null.
sp2dClipRecord* sp2dSpriteAnimator::FindClip(ravlex::String* name)
{
    if (!TavixEngine::Alive(animationLibrary))
    {
        LogError(Text(names::NoAnimationLibraryError));
        return nullptr;
    }
    sp2dClipRecord* clip = animationLibrary->FindClipByName(name);
    if (clip == nullptr)
        LogMissingClip(names::ClipNotFoundPrefix, name);
    return clip;
}

bool sp2dSpriteAnimator::IsPlayingClipNamed(ravlex::String* name)
{
    // Compares names, not objects, so another clip of the same name counts as playing.
    // IsPlayingClip compares the object itself.
    return get_IsRunning() && activeClip != nullptr && ravlex::StringEquals(activeClip->clipName, name);
}

float sp2dSpriteAnimator::get_ClipSeconds()
{
    // Frames divided by frames per second: position 15 at 30 fps is 0.5 seconds. clipPosition is
    // not wrapped as a clip repeats, so the result covers all passes. A rate that is not positive
    // falls back to the clip's own, which needs an active clip.
    return clipPosition / (activeFps > 0 ? activeFps : ravlex::NullCheck(activeClip)->framesPerSecond);
}

void sp2dSpriteAnimator::set_CurrentFps(float value)
{
    // Ignored without an active clip, since there is no rate to fall back on. Zero or a negative
    // value restores the clip's own rate.
    if (activeClip != nullptr)
        activeFps = value > 0 ? value : activeClip->framesPerSecond;
}

int32_t sp2dSpriteAnimator::get_CurrentFrameIndex()
{
    // Worked out from the running position, not from lastFrameShown, so it follows the clock even
    // when ShowFrame has put up another frame.
    const int32_t t = TruncateToInt(clipPosition);
    sp2dClipRecord* clip = ravlex::NullCheck(activeClip);
    const int32_t n = clip->FrameCount();
    const int32_t mode = clip->playMode;
    if (IsMode(mode, ClipPlayMode::RepeatTail))
    {
        const int32_t from = clip->loopFromFrame;
        // The head plays once, then only the tail wraps. With n = 6 and from = 2, t = 7 gives 2 +
        // 5 % 4 = 3. loopFromFrame must be below the frame count, since n - from is the divisor.
        return t < from ? t : from + ravlex::IntegerRemainder(t - from, n - from);
    }
    if (IsMode(mode, ClipPlayMode::PlayOnce))
        return t < n ? t : n;
    if (IsMode(mode, ClipPlayMode::BackAndForth))
        return BackAndForthIndex(t, n);
    if (!IsMode(mode, ClipPlayMode::Repeat) && !IsMode(mode, ClipPlayMode::RandomStartRepeat))
        LogError(Text(names::UnknownPlayModeError));
    return ravlex::IntegerRemainder(t, n);
}

void sp2dSpriteAnimator::ReportFrameError(int32_t frame)
{
    LogError(ravlex::StringConcat(
        {Text(names::FrameErrorPrefix), ravlex::Int32ToString(frame), Text(names::AnimatorErrorSuffix)}));
}

void sp2dSpriteAnimator::StartClip(sp2dClipRecord* clip, float startSeconds, float fpsOverride)
{
    if (clip == nullptr)
    {
        LogError(Text(names::NullClipError));
        // activeClip is left as it was, so the finish callback receives the clip that was active
        // before this call, or null.
        FinishClip();
        Halt();
        return;
    }
    const float fps = fpsOverride > 0 ? fpsOverride : clip->framesPerSecond;
    // Starting the running clip again from 0 changes only its rate and keeps its position, so
    // calling this every update does not restart it. To restart from the first frame, call Halt
    // beforehand.
    if (startSeconds == 0 && get_IsRunning() && activeClip == clip)
    {
        activeFps = fps;
        return;
    }
    // Only the playing bit is set. A held animator stays held: it shows the starting frame but
    // does not move until Continue. State, clip and rate are set before any frame is shown,
    // because the frame's event handler can read them.
    playState |= kPlaying;
    activeClip = clip;
    activeFps = fps;
    const int32_t mode = clip->playMode;
    if (IsMode(mode, ClipPlayMode::FirstFrameOnly) || clip->frameList == nullptr)
    {
        PlaceAtClipTime(clip, 0);
        Halt();
        return;
    }
    const int32_t count = clip->frameList->Length();
    if (IsMode(mode, ClipPlayMode::RandomStill) || IsMode(mode, ClipPlayMode::RandomStartRepeat))
    {
        // Random modes ignore startSeconds; the chosen whole frame number is used as the position.
        PlaceAtClipTime(clip, static_cast<float>(TavixEngine::Random::RandomRangeInt(0, count)));
        if (IsMode(mode, ClipPlayMode::RandomStill))
        {
            // Forgets the frame, so a later ShowFrame of the same index applies it again instead
            // of being skipped as already shown.
            lastFrameShown = -1;
            Halt();
        }
        return;
    }
    const float position = fps * startSeconds;
    if (IsMode(mode, ClipPlayMode::PlayOnce) && position >= fps * static_cast<float>(count))
    {
        PlaceAtClipTime(clip, static_cast<float>(count - 1));
        Halt();
        return;
    }
    PlaceAtClipTime(clip, position);
}

void sp2dSpriteAnimator::StartClipNamedAt(ravlex::String* name, float startSeconds)
{
    sp2dClipRecord* clip = TavixEngine::Alive(animationLibrary) ? animationLibrary->FindClipByName(name) : nullptr;
    if (clip == nullptr)
    {
        LogMissingClip(names::ClipCannotStartPrefix, name);
        // Returns before StartClip, so a missing name leaves the current clip playing and raises
        // no finish callback, unlike StartClipNamed.
        return;
    }
    StartClipAt(clip, startSeconds);
}

void sp2dSpriteAnimator::StartClipFromFrame(sp2dClipRecord* clip, int32_t frame)
{
    // A thousandth of a frame in, so the truncated position is the frame itself.
    StartClipAt(clip, (static_cast<float>(frame) + 0.001f) / ravlex::NullCheck(clip)->framesPerSecond);
}

void sp2dSpriteAnimator::HaltAndShowFirstFrame()
{
    if (activeClip != nullptr)
    {
        // Applies the frame directly: no event is raised, and clipPosition and lastFrameShown keep
        // their values.
        sp2dFrameRecord* first = ravlex::NullCheck(activeClip->FrameAt(0));
        ApplySpriteFrame(first->frameCollection, first->frameSpriteIndex);
    }
    Halt();
}

void sp2dSpriteAnimator::PlaceAtClipTime(sp2dClipRecord* clip, float position)
{
    clipPosition = position;
    const int32_t t = TruncateToInt(position);
    const int32_t n = clip->FrameCount();
    // An empty clip has no valid divisor, so the raw number goes on to FrameAt, which raises.
    // Otherwise a position past the end wraps: 7 in a clip of 5 frames shows frame 2.
    const int32_t index = n == 0 ? t : ravlex::IntegerRemainder(t, n);
    sp2dFrameRecord* frame = ravlex::NullCheck(clip->FrameAt(index));
    ApplySpriteFrame(frame->frameCollection, frame->frameSpriteIndex);
    // The starting frame raises its event here, because the walks in Advance begin one step after
    // lastFrameShown and would leave it out.
    if (frame->raisesEvent && onFrameEvent != nullptr)
        onFrameEvent->Invoke(this, clip, index);
    lastFrameShown = index;
}

void sp2dSpriteAnimator::ShowFrameIndex(int32_t index)
{
    // Most updates fall within the frame already on show, and the sprite is not touched again for
    // those.
    if (index == lastFrameShown)
        return;
    sp2dFrameRecord* frame = ravlex::NullCheck(ravlex::NullCheck(activeClip)->FrameAt(index));
    ApplySpriteFrame(frame->frameCollection, frame->frameSpriteIndex);
    lastFrameShown = index;
}

// Raises events for the frames after from up to and including to: from 2 to 5 covers 3, 4 and 5.
// Leaving out the start keeps a frame from raising twice across two updates.
void sp2dSpriteAnimator::RaiseFrameEvents(int32_t from, int32_t to, int32_t step)
{
    if (onFrameEvent == nullptr || from == to)
        return;
    // Callers walk toward the target; a step away from it would never arrive, so it is turned round.
    if ((to - from) * step < 0)
        step = -step;
    for (int32_t k = from + step; step > 0 ? k <= to : k >= to; k += step)
    {
        // Read again on each pass, since a handler may have started another clip; the callback
        // gets the clip active at that moment.
        sp2dClipRecord* clip = activeClip;
        if (ravlex::NullCheck(ravlex::NullCheck(clip)->FrameAt(k))->raisesEvent)
            onFrameEvent->Invoke(this, clip, k);
    }
}

void sp2dSpriteAnimator::FinishClip()
{
    // Cleared before the callback, so a clip started by the handler keeps the lastFrameShown it
    // sets for itself.
    lastFrameShown = -1;
    if (onClipFinished != nullptr)
        onClipFinished->Invoke(this, activeClip);
}

void sp2dSpriteAnimator::Advance(float seconds)
{
    // Runs only when the playing bit stands alone. Playing while held, here or globally, gives 1 |
    // 2 = 3 and returns with the position kept, so playback later resumes from the same place.
    if ((playState | globalPlayState) != kPlaying)
        return;
    clipPosition += activeFps * seconds;
    sp2dClipRecord* clip = ravlex::NullCheck(activeClip);
    // Must be read before ShowFrameIndex overwrites it, as it marks where the event walk begins.
    const int32_t prev = lastFrameShown;
    const int32_t n = clip->FrameCount();
    const int32_t t = TruncateToInt(clipPosition);
    const int32_t mode = clip->playMode;
    if (IsMode(mode, ClipPlayMode::Repeat) || IsMode(mode, ClipPlayMode::RandomStartRepeat))
    {
        const int32_t i = ravlex::IntegerRemainder(t, n);
        ShowFrameIndex(i);
        // A smaller index means the clip wrapped. With n = 5, prev = 3 and i = 1, the first walk
        // raises frame 4 and the second raises 0 and 1; starting at -1 is what includes frame 0.
        if (i < prev)
        {
            RaiseFrameEvents(prev, n - 1, 1);
            RaiseFrameEvents(-1, i, 1);
        }
        else
        {
            RaiseFrameEvents(prev, i, 1);
        }
    }
    else if (IsMode(mode, ClipPlayMode::RepeatTail))
    {
        const int32_t from = clip->loopFromFrame;
        if (t < from)
        {
            ShowFrameIndex(t);
            RaiseFrameEvents(prev, t, 1);
            return;
        }
        const int32_t i = from + ravlex::IntegerRemainder(t - from, n - from);
        ShowFrameIndex(i);
        // Coming from the head, the walk crosses into the tail without a wrap: prev = 0, from = 2
        // and i = 3 raise 1, then 2 and 3.
        if (prev < from)
        {
            RaiseFrameEvents(prev, from - 1, 1);
            RaiseFrameEvents(from - 1, i, 1);
        }
        else if (i >= prev)
        {
            RaiseFrameEvents(prev, i, 1);
        }
        else
        {
            // The tail wrapped, so the second walk starts at from - 1 and head frames are not
            // raised again. With n = 6, from = 2, prev = 4 and i = 3, it raises 5, then 2 and 3.
            RaiseFrameEvents(prev, n - 1, 1);
            RaiseFrameEvents(from - 1, i, 1);
        }
    }
    else if (IsMode(mode, ClipPlayMode::PlayOnce))
    {
        if (t < n)
        {
            ShowFrameIndex(t);
            RaiseFrameEvents(prev, t, 1);
            return;
        }
        // A long step can jump past the end, so the last frame is shown explicitly. With n = 4,
        // prev = 1 and t = 6, frame 3 is shown and 2 and 3 raise their events before the finish.
        ShowFrameIndex(n - 1);
        // Halting comes before the callbacks, so a clip started from the finish handler is not
        // stopped afterwards.
        Halt();
        RaiseFrameEvents(prev, n - 1, 1);
        FinishClip();
    }
    else if (IsMode(mode, ClipPlayMode::BackAndForth))
    {
        // The events walk from the frame shown before toward the new one, whichever way the clip travels.
        const int32_t i = BackAndForthIndex(t, n);
        ShowFrameIndex(i);
        RaiseFrameEvents(prev, i, i < prev ? -1 : 1);
    }
}

void sp2dSpriteAnimator::ShowFrame(int32_t frame, bool raiseEvent)
{
    // Without an active clip the default one is adopted, and stays active after the call. The play
    // state and clipPosition are not changed, so a running animator carries on from its own time.
    if (activeClip == nullptr)
        activeClip = get_DefaultClip();
    if (activeClip == nullptr)
        return;
    const int32_t n = activeClip->FrameCount();
    const int32_t i = n == 0 ? frame : ravlex::IntegerRemainder(frame, n);
    ShowFrameIndex(i);
    // The walk from i - 1 to i covers exactly one frame, and it raises even when that frame was
    // already on show. A negative frame number raises nothing.
    if (raiseEvent && n > 0 && frame >= 0)
        RaiseFrameEvents(i - 1, i, 1);
}

// The object must already carry a sprite, or applying the first frame raises. clipIndex chooses
// only the picture shown: nothing is started, and defaultClipIndex keeps its value.
sp2dSpriteAnimator* sp2dSpriteAnimator::AttachAnimator(TavixEngine::GameObject* object, sp2dSpriteAnimation* library,
                                                       int32_t clipIndex)
{
    TavixEngine::Component* added = ravlex::NullCheck(object)->AddComponentOfType(
        ravlex::ClassGetTypeObject(ravlex::ClassOf<sp2dSpriteAnimator>()));
    auto* animator = static_cast<sp2dSpriteAnimator*>(
        ravlex::NullCheck(ravlex::IsInstance(added, ravlex::ClassOf<sp2dSpriteAnimator>())));
    animator->animationLibrary = library;
    sp2dClipRecord* clip = (*ravlex::NullCheck(ravlex::NullCheck(library)->clipList))[clipIndex];
    sp2dFrameRecord* first = ravlex::NullCheck(ravlex::NullCheck(clip)->FrameAt(0));
    animator->ApplySpriteFrame(first->frameCollection, first->frameSpriteIndex);
    return animator;
}

void sp2dSpriteAnimator::Awake()
{
    // AnimatedSprite has logged the error by now; disabling the component keeps Update from
    // running without a sprite.
    if (!TavixEngine::Alive(AnimatedSprite()))
        set_enabled(false);
}

void sp2dSpriteAnimator::Start()
{
    // A default index that gives no clip passes null on, so StartClip logs an error and raises the
    // finish callback.
    if (autoPlay)
        StartClipDefault(get_DefaultClip());
}

void sp2dSpriteAnimator::Update()
{
    Advance(TavixEngine::Time::get_deltaTime());
}

} // namespace game

namespace ravlex {
Class* ClassDecl<game::sp2dClipFinishedHandler>::Get()
{
    return BuildClass<game::sp2dClipFinishedHandler>("Assembly-CSharp.dll", "Game", "sp2dClipFinishedHandler",
                                                     &game::sp2dClipFinishedHandler::Describe);
}
Class* ClassDecl<game::sp2dFrameEventHandler>::Get()
{
    return BuildClass<game::sp2dFrameEventHandler>("Assembly-CSharp.dll", "Game", "sp2dFrameEventHandler",
                                                   &game::sp2dFrameEventHandler::Describe);
}
} // namespace ravlex

namespace {
// The callback types register with the other classes of the library, not only on first use.
const ravlex::ClassAutoRegister kClipFinishedRegistration(&ravlex::ClassDecl<game::sp2dClipFinishedHandler>::Get);
const ravlex::ClassAutoRegister kFrameEventRegistration(&ravlex::ClassDecl<game::sp2dFrameEventHandler>::Get);
} // namespace

RAVLEX_DEFINE_CLASS(game::sp2dSpriteAnimator, "Assembly-CSharp.dll", "Game", "sp2dSpriteAnimator")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(animationLibrary, defaultClipIndex, autoPlay, activeClip, clipPosition, activeFps, lastFrameShown,
                  onClipFinished, onFrameEvent, playState, spriteCache);
    // Registered by address, apart from the instance fields, because one value serves all
    // animators.
    b.StaticField("globalPlayState", &game::sp2dSpriteAnimator::globalPlayState);
    RAVLEX_VIRTUAL_METHOD(AnimatedSprite);
    RAVLEX_VIRTUAL_METHOD(ApplySpriteFrame);
    RAVLEX_METHODS(get_AllPaused, set_AllPaused, get_IsHeld, set_IsHeld, get_DefaultClip, ClipAtIndex, FindClipQuiet,
                   FindClipIndex, FindClip, get_IsRunning, IsPlayingClip, IsPlayingClipNamed, get_ClipSeconds,
                   get_CurrentFps, set_CurrentFps, get_CurrentFrameIndex, ReportFrameError, StartClip, StartClipAt,
                   StartClipDefault, StartDefaultClip, StartClipNamed, StartClipNamedAt, StartClipFromFrame,
                   StartClipNamedFromFrame, Halt, HaltAndShowFirstFrame, Hold, Continue, Advance, AttachAnimator);
}
