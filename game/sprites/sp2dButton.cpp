// sp2dButton: start-up, the press test and the press, scale and wait routines of the older button.
#include "game/sprites/sp2dButton.h"

#include "game/names/SpriteNames.h"
#include "game/sprites/sp2dBaseSprite.h"
#include "game/sprites/sp2dCamera.h"

#include "scripting/script/Audio.h"
#include "scripting/script/Camera.h"
#include "scripting/script/Collision.h"
#include "scripting/script/Coroutine.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Input.h"
#include "scripting/script/Mathf.h"
#include "scripting/script/Physics.h"
#include "scripting/script/Ray.h"
#include "scripting/script/Time.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <limits>

namespace game {

namespace {

// How far a press ray looks for the button's own collider.
constexpr float kPressReach = 1e8f;
// Another collider blocks a press only when it is hit at least this much nearer than the button.
constexpr float kBlockingMargin = 0.01f;
// Half the depth of the box collider start-up adds when the object has no collider.
constexpr float kAddedColliderExtentZ = 0.2f;

// Gives null when the object is null or of another class. Callers that cannot go on without the
// part wrap the result in NullCheck; the others test it with Alive.
template <class C>
C* AsButtonPart(ravlex::Object* object)
{
    return static_cast<C*>(ravlex::IsInstance(object, ravlex::ClassOf<C>()));
}

// Adds a component of the class to the button's game object.
template <class C>
C* AddToButton(sp2dButton* button)
{
    auto* object = AsButtonPart<TavixEngine::GameObject>(ravlex::NullCheck(button->GetGameObject()));
    return AsButtonPart<C>(
        ravlex::NullCheck(object)->AddComponentOfType(ravlex::ClassGetTypeObject(ravlex::ClassOf<C>())));
}

// Combining makes a new delegate and leaves the old one unchanged, so the result has to be stored
// back through the reference to the event field.
void AddHandler(sp2dButtonHandler*& event, sp2dButtonHandler* handler)
{
    event = static_cast<sp2dButtonHandler*>(ravlex::DelegateCombine(event, handler));
}

// Removing the last handler leaves the event null, which is why Raise tests for null.
void RemoveHandler(sp2dButtonHandler*& event, sp2dButtonHandler* handler)
{
    event = static_cast<sp2dButtonHandler*>(ravlex::DelegateRemove(event, handler));
}

// The nearest camera on this transform or one above it.
TavixEngine::Camera* CameraUpTheHierarchy(TavixEngine::Transform* transform)
{
    // Starts with the button's own transform and climbs until a camera is found; the parent of the
    // topmost transform is null and ends the loop.
    for (; TavixEngine::Alive(transform); transform = transform->GetParent())
        if (auto* camera = AsButtonPart<TavixEngine::Camera>(transform->get_camera()); TavixEngine::Alive(camera))
            return camera;
    return nullptr;
}

} // namespace

// The pressed sprite starts with the same name as the up sprite, so a completed press shows the up
// picture unless another name is given.
sp2dButton::sp2dButton()
    : downSpriteName(ravlex::StringNew(names::DefaultDownSpriteName)),
      upSpriteName(ravlex::StringNew(names::DefaultUpSpriteName)),
      pressedSpriteName(ravlex::StringNew(names::DefaultUpSpriteName)), messageName(ravlex::StringNew(""))
{
}

void sp2dButton::AddPressedHandler(sp2dButtonHandler* handler) { AddHandler(pressedEvent, handler); }
void sp2dButton::RemovePressedHandler(sp2dButtonHandler* handler) { RemoveHandler(pressedEvent, handler); }
void sp2dButton::AddAutoFireHandler(sp2dButtonHandler* handler) { AddHandler(autoFireEvent, handler); }
void sp2dButton::RemoveAutoFireHandler(sp2dButtonHandler* handler) { RemoveHandler(autoFireEvent, handler); }
void sp2dButton::AddDownHandler(sp2dButtonHandler* handler) { AddHandler(downEvent, handler); }
void sp2dButton::RemoveDownHandler(sp2dButtonHandler* handler) { RemoveHandler(downEvent, handler); }
void sp2dButton::AddUpHandler(sp2dButtonHandler* handler) { AddHandler(upEvent, handler); }
void sp2dButton::RemoveUpHandler(sp2dButtonHandler* handler) { RemoveHandler(upEvent, handler); }

void sp2dButton::Start()
{
    // An assigned camera is kept. Otherwise the first one found is taken: up the hierarchy, then
    // the toolkit camera, then the main camera. Parents come first so that a button placed under a
    // particular camera is tested through that one.
    if (!TavixEngine::Alive(viewCamera))
    {
        viewCamera = CameraUpTheHierarchy(OwnTransform());
        if (!TavixEngine::Alive(viewCamera) && TavixEngine::Alive(sp2dCamera::s_instance))
            viewCamera = sp2dCamera::s_instance->engineCamera;
        if (!TavixEngine::Alive(viewCamera))
            viewCamera = TavixEngine::Camera::get_main();
    }
    sprite = AsButtonPart<sp2dBaseSprite>(
        GetComponent(ravlex::ClassGetTypeObject(ravlex::ClassOf<sp2dBaseSprite>())));
    if (TavixEngine::Alive(sprite))
        UpdateSpriteIndices();
    if (!TavixEngine::Alive(AsButtonPart<TavixEngine::Collider>(get_collider())))
    {
        // The press test casts a ray at the button's own collider, so without one it could never
        // be pressed. The added box keeps its x and y extents and gets 0.2 to either side in z,
        // 0.4 in all.
        auto* box = ravlex::NullCheck(AddToButton<TavixEngine::BoxCollider>(this));
        const TavixEngine::Vector3 extents = box->get_extents();
        box->set_extents({extents.x, extents.y, kAddedColliderExtentZ});
    }
    const bool hasSound =
        TavixEngine::Alive(downSound) || TavixEngine::Alive(upSound) || TavixEngine::Alive(pressedSound);
    // PlaySound needs a source on the object. One is added only when at least one clip is
    // assigned, and it is kept from playing by itself because clips are started one at a time.
    if (hasSound && !TavixEngine::Alive(AsButtonPart<TavixEngine::AudioSource>(get_audio())))
        ravlex::NullCheck(AddToButton<TavixEngine::AudioSource>(this))->set_playOnAwake(false);
}

void sp2dButton::Update()
{
    using TavixEngine::Input;
    // PressRoutine holds this flag from start to finish, so a second finger or click cannot start
    // another press meanwhile.
    if (buttonDown)
        return;
    if (Input::get_multiTouchEnabled())
    {
        const int32_t count = Input::get_touchCount();
        for (int32_t i = 0; i < count; ++i)
        {
            const TavixEngine::TouchPoint touch = Input::GetTouch(i);
            if (touch.m_Phase != TavixEngine::Began)
                continue;
            if (PressLandsOn({touch.m_Position.x, touch.m_Position.y, 0.0f}))
            {
                // The finger's id is passed on rather than its position in the touch list, because
                // that position can change as other fingers come and go.
                StartCoroutine_Auto(PressRoutine(touch.m_FingerId));
                return;
            }
        }
        // With multi-touch on, the mouse is not read at all; ReadPointer makes the same choice
        // while the press lasts.
        return;
    }
    if (Input::GetMouseButtonDown(0) && PressLandsOn(Input::GetMousePosition()))
        StartCoroutine_Auto(PressRoutine(-1));
}

// Turns the three names into indices once, so that a press does no lookups. After a name is
// changed this has to run again for the change to show.
void sp2dButton::UpdateSpriteIndices()
{
    sp2dBaseSprite* shown = ravlex::NullCheck(sprite);
    auto lookup = [shown](ravlex::String* name) {
        // An empty or null name gives -1, which ShowSprite takes as no change. A name the
        // collection lacks gives 0, the fallback of LookupSpriteIndex, and so shows the first
        // record.
        return name != nullptr && name->Length() > 0 ? shown->LookupSpriteIndex(name) : -1;
    };
    downSpriteIndex = lookup(downSpriteName);
    upSpriteIndex = lookup(upSpriteName);
    pressedSpriteIndex = lookup(pressedSpriteName);
}

void sp2dButton::PlaySound(TavixEngine::AudioClip* clip)
{
    auto* source = AsButtonPart<TavixEngine::AudioSource>(get_audio());
    if (TavixEngine::Alive(source) && TavixEngine::Alive(clip))
        source->PlayOneShot(clip, 1.0f);
}

// Runs one press from touch to release, a step a frame: down, then hold with the pointer inside or
// outside, then either a completed press or a quiet end.
ravlex::Iterator sp2dButton::PressRoutine(int32_t fingerId)
{
    buttonDown = true;
    bool wasOver = true;
    // Taken before any scaling. Each later change is a factor of this value, so repeated entering
    // and leaving does not let the size drift.
    const TavixEngine::Vector3 baseScale = OwnTransform()->GetLocalScale();
    if (TavixEngine::Coroutine* scaling = StartScale(baseScale, 1.0f, targetScale))
        co_yield scaling;
    Announce(downSound, downSpriteIndex, downEvent);

    TavixEngine::Vector3 pointer{};
    while (ReadPointer(fingerId, &pointer))
    {
        float distance = 0.0f;
        // Only the button's own collider is tested here, with no limit on distance, so an object
        // that moves in front during the press does not count as leaving.
        const bool over = HitsOwnCollider(pointer, std::numeric_limits<float>::infinity(), &distance);
        if (wasOver && !over)
        {
            if (TavixEngine::Coroutine* scaling = StartScale(baseScale, targetScale, 1.0f))
                co_yield scaling;
            Announce(upSound, upSpriteIndex, upEvent);
            wasOver = false;
        }
        else if (!wasOver && over)
        {
            if (TavixEngine::Coroutine* scaling = StartScale(baseScale, 1.0f, targetScale))
                co_yield scaling;
            Announce(downSound, downSpriteIndex, downEvent);
            wasOver = true;
            // Auto-fire is raised on re-entry and on every later pass with the pointer inside,
            // hence about once a frame for as long as the button is held.
            Raise(autoFireEvent);
        }
        else if (wasOver)
        {
            Raise(autoFireEvent);
        }
        co_yield nullptr;
    }

    // Released outside the button: the up sound, sprite and event were already given when the
    // pointer left, so only the flag is cleared and no press is reported.
    if (!wasOver)
    {
        buttonDown = false;
        co_return;
    }
    if (TavixEngine::Coroutine* scaling = StartScale(baseScale, targetScale, 1.0f))
        co_yield scaling;
    // The pressed sound and sprite take the place of the up ones here; listeners still get the up
    // event, just before the pressed event.
    PlaySound(pressedSound);
    ShowSprite(pressedSpriteIndex);
    if (TavixEngine::Alive(targetObject))
        targetObject->SendMessage(messageName, nullptr,
                                  static_cast<int32_t>(TavixEngine::SendMessageOptions::RequireReceiver));
    Raise(upEvent);
    Raise(pressedEvent);
    // The message or a handler above may have switched the object off, and a coroutine cannot be
    // started on an inactive object. The wait is then skipped, and the up sprite and the flag are
    // restored at once.
    auto* object = AsButtonPart<TavixEngine::GameObject>(GetGameObject());
    if (ravlex::NullCheck(object)->get_activeInHierarchy())
        if (TavixEngine::Coroutine* waiting = StartCoroutine_Auto(WaitRealtime(pressedWaitTime)))
            co_yield waiting;
    ShowSprite(upSpriteIndex);
    buttonDown = false;
}

// Uses real time, so the effect also runs while the game's time scale is 0.
ravlex::Iterator sp2dButton::ScaleRoutine(TavixEngine::Vector3 baseScale, float startFactor, float endFactor)
{
    using TavixEngine::Vector3;
    const float startedAt = TavixEngine::Time::get_realtimeSinceStartup();
    float elapsed = 0.0f;
    while (elapsed < scaleTime)
    {
        // With scaleTime 0.1 and factors 1 to 1.1, an elapsed time of 0.05 gives t = 0.5 and a
        // factor of 1.05.
        const float t = TavixEngine::Mathf::ClampToUnit(elapsed / scaleTime);
        OwnTransform()->SetLocalScale(Vector3::MultiplyScalar(baseScale, startFactor + (endFactor - startFactor) * t));
        co_yield nullptr;
        elapsed = TavixEngine::Time::get_realtimeSinceStartup() - startedAt;
    }
    // The loop ends without drawing t = 1, so the exact end size is set here. A scaleTime of 0
    // skips the loop and comes straight to this line.
    OwnTransform()->SetLocalScale(Vector3::MultiplyScalar(baseScale, endFactor));
}

// A wait of zero or less ends without giving up a frame.
ravlex::Iterator sp2dButton::WaitRealtime(float seconds)
{
    const float startedAt = TavixEngine::Time::get_realtimeSinceStartup();
    while (TavixEngine::Time::get_realtimeSinceStartup() - startedAt < seconds)
        co_yield nullptr;
}

// Casts against this one collider and ignores everything else in the scene. The distance is
// written only on a hit.
bool sp2dButton::HitsOwnCollider(TavixEngine::Vector3 screenPoint, float maxDistance, float* outDistance)
{
    const TavixEngine::Ray ray = ravlex::NullCheck(viewCamera)->ScreenPointToRay(screenPoint);
    auto* collider = AsButtonPart<TavixEngine::Collider>(get_collider());
    if (!TavixEngine::Alive(collider))
        return false;
    TavixEngine::RaycastHit hit;
    if (!collider->Raycast(ray, &hit, maxDistance))
        return false;
    *outDistance = hit.m_Distance;
    return true;
}

bool sp2dButton::PressLandsOn(TavixEngine::Vector3 screenPoint)
{
    float distance = 0.0f;
    if (!HitsOwnCollider(screenPoint, kPressReach, &distance))
        return false;
    const TavixEngine::Ray ray = viewCamera->ScreenPointToRay(screenPoint);
    // The general ray would also meet the button's own collider, so it stops 0.01 short of it. For
    // a button hit at 10, something at 9.5 blocks the press and something at 9.995 does not.
    return !TavixEngine::Physics::RaycastRayDistance(ray, distance - kBlockingMargin);
}

// Returns whether the pointer is still held, and writes its position only while a tracked finger
// is down or, in mouse mode, on every call. The finger id plays no part in mouse mode.
bool sp2dButton::ReadPointer(int32_t fingerId, TavixEngine::Vector3* outPointer)
{
    using TavixEngine::Input;
    if (!Input::get_multiTouchEnabled())
    {
        *outPointer = Input::GetMousePosition();
        return Input::GetMouseButton(0);
    }
    bool found = false;
    const int32_t count = Input::get_touchCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const TavixEngine::TouchPoint touch = Input::GetTouch(i);
        if (touch.m_FingerId != fingerId)
            continue;
        // A lifted or cancelled finger counts as not found, which ends the hold loop; the press is
        // then judged by where the pointer was on the pass before.
        if (touch.m_Phase == TavixEngine::Ended || touch.m_Phase == TavixEngine::Canceled)
            break;
        *outPointer = {touch.m_Position.x, touch.m_Position.y, 0.0f};
        found = true;
    }
    return found;
}

// The test for -1 comes before the null check, so a button without a sprite component can pass
// through here as long as its indices are -1.
void sp2dButton::ShowSprite(int32_t index)
{
    if (index != -1)
        ravlex::NullCheck(sprite)->SelectSpriteIndex(index);
}

// The handler comes in by value, and delegates do not change once made, so one that adds or
// removes handlers while it runs affects only later raises.
void sp2dButton::Raise(sp2dButtonHandler* handler)
{
    if (handler != nullptr)
        handler->Invoke(this);
}

TavixEngine::Transform* sp2dButton::OwnTransform()
{
    return ravlex::NullCheck(AsButtonPart<TavixEngine::Transform>(GetTransform()));
}

void sp2dButton::Announce(TavixEngine::AudioClip* sound, int32_t spriteIndex, sp2dButtonHandler* event)
{
    PlaySound(sound);
    ShowSprite(spriteIndex);
    Raise(event);
}

// Null tells the caller there is nothing to wait for. With a target scale of 1 the press therefore
// goes on in the same frame, and the transform is never written.
TavixEngine::Coroutine* sp2dButton::StartScale(TavixEngine::Vector3 baseScale, float startFactor, float endFactor)
{
    if (targetScale == 1.0f)
        return nullptr;
    return StartCoroutine_Auto(ScaleRoutine(baseScale, startFactor, endFactor));
}

} // namespace game

namespace ravlex {
Class* ClassDecl<game::sp2dButtonHandler>::Get()
{
    return BuildClass<game::sp2dButtonHandler>("Assembly-CSharp.dll", "Game", "sp2dButtonHandler",
                                               &game::sp2dButtonHandler::Describe);
}
} // namespace ravlex

namespace {
// The handler type registers with the other classes of the library, not only on first use.
const ravlex::ClassAutoRegister kButtonHandlerRegistration(&ravlex::ClassDecl<game::sp2dButtonHandler>::Get);
} // namespace

RAVLEX_DEFINE_CLASS(game::sp2dButton, "Assembly-CSharp.dll", "Game", "sp2dButton")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(viewCamera, downSpriteName, upSpriteName, pressedSpriteName, downSpriteIndex, upSpriteIndex,
                  pressedSpriteIndex, downSound, upSound, pressedSound, targetObject, messageName, sprite, buttonDown,
                  targetScale, scaleTime, pressedWaitTime, pressedEvent, autoFireEvent, downEvent, upEvent);
    RAVLEX_METHODS(AddPressedHandler, RemovePressedHandler, AddAutoFireHandler, RemoveAutoFireHandler, AddDownHandler,
                   RemoveDownHandler, AddUpHandler, RemoveUpHandler, UpdateSpriteIndices, PlaySound);
}
