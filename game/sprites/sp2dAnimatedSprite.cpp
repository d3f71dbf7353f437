// sp2dAnimatedSprite: the older animated sprite, forwarding to its object's animator.
#include "game/sprites/sp2dAnimatedSprite.h"

#include "game/sprites/sp2dSpriteCollectionData.h"

#include "scripting/script/GameObject.h"

#include "kits/ravlex/Corlib.h"
#include "kits/ravlex/Exception.h"

namespace game {

namespace {

// Plays animations through a separate animator component, which holds the clip, the time and the
// playing state. The forwarding methods reach it through get_Animator, which finds or makes it by
// way of EnsureAnimator, so even a getter can add a component to the object. In the other
// direction, ConnectAnimator puts two static handlers on the animator while the sprite is enabled;
// they turn its callbacks into onCompleted and onAnimationEvent, and DisconnectAnimator takes them
// off again.
template <class T>
T* AsComponent(TavixEngine::Component* found)
{
    return static_cast<T*>(ravlex::IsInstance(found, ravlex::ClassOf<T>()));
}

} // namespace

void sp2dAnimatedSprite::EnsureAnimator()
{
    // Tests for a live object and not just for null, so a cached animator that has been destroyed
    // is looked up or made again.
    if (TavixEngine::Alive(animatorCache))
        return;
    // An animator already on the object is preferred, and it keeps its own library, default clip
    // and auto-play setting.
    animatorCache = AsComponent<sp2dSpriteAnimator>(
        GetComponent(ravlex::ClassGetTypeObject(ravlex::ClassOf<sp2dSpriteAnimator>())));
    if (TavixEngine::Alive(animatorCache))
        return;
    auto* object = static_cast<TavixEngine::GameObject*>(ravlex::NullCheck(GetGameObject()));
    animatorCache = ravlex::NullCheck(AsComponent<sp2dSpriteAnimator>(
        object->AddComponentOfType(ravlex::ClassGetTypeObject(ravlex::ClassOf<sp2dSpriteAnimator>()))));
    // Reached only for an animator made just above. Later changes to the legacy fields do not
    // reach it; set_Library and set_DefaultClipIndex write to the animator directly.
    animatorCache->animationLibrary = legacyLibrary;
    animatorCache->defaultClipIndex = legacyClipIndex;
    animatorCache->autoPlay = legacyAutoPlay;
}

// The result is not null: EnsureAnimator either leaves a live animator in the cache or raises. The
// forwarding methods rely on this and use it without a check.
sp2dSpriteAnimator* sp2dAnimatedSprite::get_Animator()
{
    EnsureAnimator();
    return animatorCache;
}

sp2dSpriteAnimation* sp2dAnimatedSprite::get_Library()
{
    return get_Animator()->animationLibrary;
}

void sp2dAnimatedSprite::set_Library(sp2dSpriteAnimation* value)
{
    get_Animator()->animationLibrary = value;
}

int32_t sp2dAnimatedSprite::get_DefaultClipIndex()
{
    return get_Animator()->defaultClipIndex;
}

void sp2dAnimatedSprite::set_DefaultClipIndex(int32_t value)
{
    get_Animator()->defaultClipIndex = value;
}

bool sp2dAnimatedSprite::get_IsHeld()
{
    return get_Animator()->get_IsHeld();
}

void sp2dAnimatedSprite::set_IsHeld(bool value)
{
    get_Animator()->set_IsHeld(value);
}

void sp2dAnimatedSprite::PlayDefaultClip()
{
    // Without a default clip nothing is started and whatever is playing goes on. The cache can be
    // used directly below because get_Animator has just filled it.
    sp2dClipRecord* clip = get_Animator()->get_DefaultClip();
    if (clip != nullptr)
        animatorCache->StartClipDefault(clip);
}

void sp2dAnimatedSprite::PlayDefaultClipAt(float startSeconds)
{
    sp2dClipRecord* clip = get_Animator()->get_DefaultClip();
    if (clip != nullptr)
        animatorCache->StartClipAt(clip, startSeconds);
}

// Follows the same rule as PlayDefaultClip, but starts from a frame number instead of a time in
// seconds.
void sp2dAnimatedSprite::PlayDefaultClipFromFrame(int32_t frame)
{
    sp2dClipRecord* clip = get_Animator()->get_DefaultClip();
    if (clip != nullptr)
        animatorCache->StartClipFromFrame(clip, frame);
}

void sp2dAnimatedSprite::PlayClipNamed(ravlex::String* name)
{
    sp2dSpriteAnimator* animator = get_Animator();
    // The lookup result is handed on without a test, unlike the default clip above, so a name that
    // is not found is left to the animator to deal with.
    animator->StartClipDefault(animator->FindClip(name));
}

void sp2dAnimatedSprite::PlayClipNamedFromFrame(ravlex::String* name, int32_t frame)
{
    sp2dSpriteAnimator* animator = get_Animator();
    animator->StartClipFromFrame(animator->FindClip(name), frame);
}

void sp2dAnimatedSprite::PlayClipNamedAt(ravlex::String* name, float startSeconds)
{
    // Here the animator does the lookup by name itself, so FindClip is not called first.
    get_Animator()->StartClipNamedAt(name, startSeconds);
}

void sp2dAnimatedSprite::PlayClipAt(sp2dClipRecord* clip, float startSeconds)
{
    get_Animator()->StartClipAt(clip, startSeconds);
}

void sp2dAnimatedSprite::PlayClipFull(sp2dClipRecord* clip, float startSeconds, float fpsOverride)
{
    get_Animator()->StartClip(clip, startSeconds, fpsOverride);
}

sp2dClipRecord* sp2dAnimatedSprite::ActiveClip()
{
    return get_Animator()->activeClip;
}

float sp2dAnimatedSprite::ClipSeconds()
{
    return get_Animator()->get_ClipSeconds();
}

float sp2dAnimatedSprite::get_CurrentFps()
{
    return get_Animator()->get_CurrentFps();
}

void sp2dAnimatedSprite::set_CurrentFps(float value)
{
    get_Animator()->set_CurrentFps(value);
}

void sp2dAnimatedSprite::StopAnimation()
{
    get_Animator()->Halt();
}

void sp2dAnimatedSprite::StopAndShowFirstFrame()
{
    get_Animator()->HaltAndShowFirstFrame();
}

bool sp2dAnimatedSprite::get_IsAnimating()
{
    return get_Animator()->get_IsRunning();
}

bool sp2dAnimatedSprite::IsPlayingClip(sp2dClipRecord* clip)
{
    return get_Animator()->IsPlayingClip(clip);
}

int32_t sp2dAnimatedSprite::ClipIndexByName(ravlex::String* name)
{
    return get_Animator()->FindClipIndex(name);
}

sp2dClipRecord* sp2dAnimatedSprite::ClipByName(ravlex::String* name)
{
    // Uses another lookup than PlayClipNamed, which goes through FindClip.
    return get_Animator()->FindClipQuiet(name);
}

void sp2dAnimatedSprite::HoldAnimation()
{
    get_Animator()->Hold();
}

void sp2dAnimatedSprite::ContinueAnimation()
{
    get_Animator()->Continue();
}

void sp2dAnimatedSprite::ShowFrameNumber(int32_t frame, bool raiseEvent)
{
    get_Animator()->ShowFrame(frame, raiseEvent);
}

void sp2dAnimatedSprite::AdvanceBy(float seconds)
{
    get_Animator()->Advance(seconds);
}

void sp2dAnimatedSprite::SetFrame(int32_t frame)
{
    // Stopping comes first so that the clip does not run on from the frame shown next. The
    // one-argument ShowFrameNumber asks for events, so setting a frame can also reach
    // onAnimationEvent.
    StopAnimation();
    ShowFrameNumber(frame);
}

// The handlers are assigned, not added, so they replace whatever the animator held before. They
// are static functions that get this sprite back as their target.
void sp2dAnimatedSprite::ConnectAnimator()
{
    EnsureAnimator();
    animatorCache->onClipFinished = sp2dClipFinishedHandler::Create(this, &sp2dAnimatedSprite::ClipFinished);
    animatorCache->onFrameEvent = sp2dFrameEventHandler::Create(this, &sp2dAnimatedSprite::FrameEvent);
}

void sp2dAnimatedSprite::DisconnectAnimator()
{
    // Makes sure the cache can be written to, even if the animator was destroyed while the sprite
    // was enabled. Both slots are then emptied, whoever filled them.
    EnsureAnimator();
    animatorCache->onClipFinished = nullptr;
    animatorCache->onFrameEvent = nullptr;
}

void sp2dAnimatedSprite::ClipFinished(ravlex::Object* target, sp2dSpriteAnimator* animator, sp2dClipRecord* clip)
{
    auto* self = static_cast<sp2dAnimatedSprite*>(target);
    // With no listener the method ends before the animator is touched or the clip is searched for.
    if (self->onCompleted == nullptr)
        return;
    sp2dSpriteAnimation* library = ravlex::NullCheck(animator)->animationLibrary;
    // The older callback reports an index where the animator reports a clip, so the clip is looked
    // up in the animator's library, not in legacyLibrary. A missing or destroyed library gives -1
    // too.
    const int32_t index = TavixEngine::Alive(library) ? library->ClipIndexOf(clip) : -1;
    self->onCompleted->Invoke(self, index);
}

void sp2dAnimatedSprite::FrameEvent(ravlex::Object* target, sp2dSpriteAnimator*, sp2dClipRecord* clip, int32_t index)
{
    auto* self = static_cast<sp2dAnimatedSprite*>(target);
    if (self->onAnimationEvent == nullptr)
        return;
    // The frame record is read from the clip by the index the animator passed, so that index must
    // lie within the clip's frame list. The listener gets both the record and the index.
    self->onAnimationEvent->Invoke(self, clip, (*ravlex::NullCheck(ravlex::NullCheck(clip)->frameList))[index], index);
}

// Adds the component to the object and gives it a picture at once. The library, the clip at
// clipIndex and its first frame must all exist; a null among them raises.
sp2dAnimatedSprite* sp2dAnimatedSprite::AddAnimatedSprite(TavixEngine::GameObject* object, sp2dSpriteAnimation* library,
                                                          int32_t clipIndex)
{
    auto* sprite = ravlex::NullCheck(AsComponent<sp2dAnimatedSprite>(ravlex::NullCheck(object)->AddComponentOfType(
        ravlex::ClassGetTypeObject(ravlex::ClassOf<sp2dAnimatedSprite>()))));
    sp2dClipRecord* clip = (*ravlex::NullCheck(ravlex::NullCheck(library)->clipList))[clipIndex];
    sp2dFrameRecord* first = ravlex::NullCheck(ravlex::NullCheck(clip)->FrameAt(0));
    // Shows the clip's first frame as a still image; no clip is started here.
    sprite->SelectCollectionAndSprite(first->frameCollection, first->frameSpriteIndex);
    sprite->legacyLibrary = library;
    return sprite;
}

void sp2dAnimatedSprite::Awake()
{
    // The base sprite is set up first; then the animator is found or made, so it does not have to
    // wait for the first animation call.
    sp2dSprite::Awake();
    PrepareAnimator();
}

} // namespace game

namespace ravlex {
// The two callback types are delegates, so their classes are built here from their own Describe
// function and not with the macro used for the sprite.
Class* ClassDecl<game::sp2dAnimationCompletedHandler>::Get()
{
    return BuildClass<game::sp2dAnimationCompletedHandler>("Assembly-CSharp.dll", "Game",
                                                           "sp2dAnimationCompletedHandler",
                                                           &game::sp2dAnimationCompletedHandler::Describe);
}
Class* ClassDecl<game::sp2dAnimationEventHandler>::Get()
{
    return BuildClass<game::sp2dAnimationEventHandler>("Assembly-CSharp.dll", "Game", "sp2dAnimationEventHandler",
                                                       &game::sp2dAnimationEventHandler::Describe);
}
} // namespace ravlex

namespace {
// The callback types register with the other classes of the library, not only on first use.
const ravlex::ClassAutoRegister kCompletedRegistration(&ravlex::ClassDecl<game::sp2dAnimationCompletedHandler>::Get);
const ravlex::ClassAutoRegister kAnimationEventRegistration(&ravlex::ClassDecl<game::sp2dAnimationEventHandler>::Get);
} // namespace

RAVLEX_DEFINE_CLASS(game::sp2dAnimatedSprite, "Assembly-CSharp.dll", "Game", "sp2dAnimatedSprite")
{
    // Names the base class, so the list below holds just the fields this class adds.
    b.Parent<game::sp2dSprite>();
    RAVLEX_FIELDS(animatorCache, legacyLibrary, legacyClipIndex, legacyAutoPlay, legacyFlag, onCompleted,
                  onAnimationEvent);
    RAVLEX_METHODS(EnsureAnimator, get_Animator, get_Library, set_Library, get_DefaultClipIndex, set_DefaultClipIndex,
                   get_AllPaused, set_AllPaused, get_IsHeld, set_IsHeld, get_LegacyFlag, PlayDefaultClip,
                   PlayDefaultClipAt, PlayDefaultClipFromFrame, PlayClipNamed, PlayClipNamedFromFrame, PlayClipNamedAt,
                   PlayClipAt, PlayClipFull, ActiveClip, ClipSeconds, get_CurrentFps, set_CurrentFps, StopAnimation,
                   StopAndShowFirstFrame, get_IsAnimating, get_Animating, IsPlayingClip, ClipIndexByName, ClipByName,
                   get_DefaultFps, HoldAnimation, ContinueAnimation, AdvanceBy, SetFrame, ConnectAnimator,
                   DisconnectAnimator, PrepareAnimator, AddAnimatedSprite);
}
