// SendMouseEvents: script code over the Input and GameObject script API.
#include "scripting/script/SendMouseEvents.h"

#include "scripting/script/Camera.h"
#include "scripting/script/GUIElement.h"
#include "scripting/script/Input.h"
#include "scripting/script/Mathf.h"
#include "scripting/script/Physics.h"
#include "scripting/script/Rect.h"
#include "scripting/script/Texture.h"

#include "kits/ravlex/Corlib.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <cmath>
#include <limits>

namespace TavixEngine {

// Turns the mouse position and button 0 into messages for the game objects under the pointer.
// DoSendMouseEvents handles one frame: it empties the frame hits, tests the GUI layer and the 3D
// colliders through each accepted camera, with later cameras overwriting earlier ones, then hands
// each slot to SendEventsForSlot. That method compares the frame's hit with the pressed and
// previous hits kept in static arrays, so it expects one call per slot and frame.
bool MouseHitRecord::IsSet() const
{
    return Object::InequalityOperator(m_Target, nullptr) && Object::InequalityOperator(m_Camera, nullptr);
}

// Two empty records are the same, so a pointer that stays over nothing causes no enter or exit.
bool MouseHitRecord::SameAs(MouseHitRecord a, MouseHitRecord b)
{
    return Object::EqualityOperator(a.m_Target, b.m_Target) && Object::EqualityOperator(a.m_Camera, b.m_Camera);
}

void MouseHitRecord::SendMessageToTarget(const char* message) const
{
    ravlex::NullCheck(m_Target)->SendMessage(ravlex::StringNew(message), nullptr,
                                             static_cast<int32_t>(SendMessageOptions::DontRequireReceiver));
}

ravlex::ArrayOf<MouseHitRecord>* SendMouseEvents::s_PreviousHits = nullptr;
ravlex::ArrayOf<MouseHitRecord>* SendMouseEvents::s_PressedHits = nullptr;
ravlex::ArrayOf<MouseHitRecord>* SendMouseEvents::s_FrameHits = nullptr;
ravlex::ArrayOf<Camera*>* SendMouseEvents::s_Cameras = nullptr;

void SendMouseEvents::InitializeStatics()
{
    // One array stands for the three, as they are created together here.
    if (s_PreviousHits != nullptr)
        return;
    s_PreviousHits = ravlex::NewArray<MouseHitRecord>(kSlotCount);
    s_PressedHits = ravlex::NewArray<MouseHitRecord>(kSlotCount);
    s_FrameHits = ravlex::NewArray<MouseHitRecord>(kSlotCount);
}

namespace {
constexpr int32_t kGUISlot = 0;
constexpr int32_t kColliderSlot = 1;
constexpr int32_t kIgnoreRaycastLayerBit = 4;
constexpr int32_t kClearSolidColor = 1;
constexpr int32_t kClearDepth = 2;

bool Contains(const Rect& rect, const Vector3& point)
{
    // The far edges are outside: with x 0 and width 100, 99.5 is in and 100 is not, so two views
    // side by side do not both claim the shared edge.
    return point.x >= rect.m_XMin && point.x < rect.m_XMin + rect.m_Width && point.y >= rect.m_YMin &&
           point.y < rect.m_YMin + rect.m_Height;
}

// The 3D colliders under the mouse through one camera: the nearest hit's body (or collider) game object.
void HitTestColliders(Camera* camera, Vector3 mouse, MouseHitRecord& slot)
{
    const Ray ray = camera->ScreenPointToRay(mouse);
    const float dz = ray.m_Direction.z;
    // Turns the clip depth into a length along the ray: far 1000, near 0 and dz 0.5 give 2000,
    // searched to 2001. fabs covers a ray towards negative z, and a dz near zero takes infinity
    // instead of dividing by it.
    const float distance = Mathf::NearlyEqual(0.0f, dz)
                               ? std::numeric_limits<float>::infinity()
                               : std::fabs((camera->get_farClipPlane() - camera->get_nearClipPlane()) / dz);
    // A layer must be drawn by the camera, be in its event mask and not be the excluded one.
    const int32_t mask = camera->get_cullingMask() & camera->get_eventMask() & ~kIgnoreRaycastLayerBit;
    RaycastHit hit;
    if (Physics::RaycastOriginDirectionHitDistanceMask(ray.m_Origin, ray.m_Direction, &hit, distance + 1.0f, mask))
    {
        Rigidbody* body = hit.get_rigidbody();
        // A body wins over its collider, so several colliders on one body count as one target.
        Component* owner = Object::InequalityOperator(body, nullptr) ? static_cast<Component*>(body)
                                                                     : static_cast<Component*>(hit.get_collider());
        slot.m_Target = static_cast<GameObject*>(ravlex::NullCheck(owner)->GetGameObject());
        slot.m_Camera = camera;
        return;
    }
    const int32_t clearFlags = camera->get_clearFlags();
    // On a miss, these two clear modes drop what an earlier camera found; with other modes that
    // hit stays.
    if (clearFlags == kClearSolidColor || clearFlags == kClearDepth)
        slot = MouseHitRecord{};
}

// The GUI element under the mouse through the camera's GUI layer; a camera without one leaves the slot as it was.
void HitTestGUILayer(Camera* camera, Vector3 mouse, MouseHitRecord& slot)
{
    auto* layer = static_cast<GUILayer*>(camera->GetComponent(ravlex::ClassGetTypeObject(ravlex::ClassOf<GUILayer>())));
    if (Object::EqualityOperator(layer, nullptr))
        return;
    GUIElement* element = layer->HitTest(mouse);
    if (Object::EqualityOperator(element, nullptr))
    {
        // A layer with nothing under the mouse also removes the GUI hit of an earlier camera.
        slot = MouseHitRecord{};
        return;
    }
    slot.m_Target = static_cast<GameObject*>(element->GetGameObject());
    slot.m_Camera = camera;
}
} // namespace

void SendMouseEvents::DoSendMouseEvents(int32_t mouseUsed, int32_t skipRenderTextureCameras)
{
    InitializeStatics();
    const Vector3 mouse = Input::GetMousePosition();
    const int32_t cameraCount = Camera::get_allCamerasCount();
    if (s_Cameras == nullptr || static_cast<int32_t>(s_Cameras->Length()) != cameraCount)
        s_Cameras = ravlex::NewArray<Camera*>(cameraCount);
    const int32_t visited = Camera::GetAllCameras(s_Cameras);
    // Needed each frame, since a camera may leave a slot untouched and last frame's hit would then
    // pass as new.
    for (MouseHitRecord& hit : *s_FrameHits)
        hit = MouseHitRecord{};
    // The 2D slot joins with 2D physics; the GUI elements and the 3D colliders are tested here.
    if (mouseUsed == 0 && visited != 0)
    {
        // When the GUI used the mouse this loop is skipped, and the empty hits still lead to exits
        // and releases below.
        for (int32_t i = 0; i < visited; ++i)
        {
            Camera* camera = (*s_Cameras)[i];
            if (TavixEngine::Object::EqualityOperator(camera, nullptr))
                continue;
            if (skipRenderTextureCameras != 0 &&
                TavixEngine::Object::InequalityOperator(camera->get_targetTexture(), nullptr))
                continue;
            if (!Contains(camera->GetPixelRect(), mouse))
                continue;
            HitTestGUILayer(camera, mouse, (*s_FrameHits)[kGUISlot]);
            // Comes after the GUI test, so a camera without event layers still reports GUI
            // elements.
            if (camera->get_eventMask() == 0)
                continue;
            HitTestColliders(camera, mouse, (*s_FrameHits)[kColliderSlot]);
        }
    }
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
        SendEventsForSlot(slot, (*s_FrameHits)[slot]);
}

void SendMouseEvents::SendEventsForSlot(int32_t slot, MouseHitRecord hit)
{
    InitializeStatics();
    const bool down = Input::GetMouseButtonDown(0);
    const bool held = Input::GetMouseButton(0);
    MouseHitRecord& pressed = (*s_PressedHits)[slot];
    if (down)
    {
        if (hit.IsSet())
        {
            pressed = hit;
            pressed.SendMessageToTarget(MouseMessage::kPress);
        }
    }
    else if (held)
    {
        // The drag goes to the object pressed on, even when the pointer has moved off it.
        if (pressed.IsSet())
            pressed.SendMessageToTarget(MouseMessage::kDrag);
    }
    else if (pressed.IsSet())
    {
        // A click needs the same target and camera as the press. The record is emptied last
        // because both messages read it.
        if (MouseHitRecord::SameAs(hit, pressed))
            pressed.SendMessageToTarget(MouseMessage::kClick);
        pressed.SendMessageToTarget(MouseMessage::kRelease);
        pressed = MouseHitRecord{};
    }

    MouseHitRecord& previous = (*s_PreviousHits)[slot];
    if (MouseHitRecord::SameAs(hit, previous))
    {
        if (hit.IsSet())
            hit.SendMessageToTarget(MouseMessage::kOver);
    }
    else
    {
        // Moving from one object to another sends exit to the first, then enter and over to the
        // second in the same frame; the next frame sends just over.
        if (previous.IsSet())
            previous.SendMessageToTarget(MouseMessage::kExit);
        if (hit.IsSet())
        {
            hit.SendMessageToTarget(MouseMessage::kEnter);
            hit.SendMessageToTarget(MouseMessage::kOver);
        }
    }
    previous = hit;
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::MouseHitRecord, "TavixEngine.dll", "TavixEngine", "MouseHitRecord")
{
    using T = TavixEngine::MouseHitRecord;
    b.Field("m_Target", &T::m_Target);
    b.Field("m_Camera", &T::m_Camera);
    b.Method("IsSet", &T::IsSet);
    b.Method("SameAs", &T::SameAs);
}

RAVLEX_DEFINE_CLASS(TavixEngine::SendMouseEvents, "TavixEngine.dll", "TavixEngine", "SendMouseEvents")
{
    using T = TavixEngine::SendMouseEvents;
    constexpr uint16_t kPrivateStatic = ravlex::FieldAttributes::Private;
    b.StaticField("s_PreviousHits", &T::s_PreviousHits, kPrivateStatic);
    b.StaticField("s_PressedHits", &T::s_PressedHits, kPrivateStatic);
    b.StaticField("s_FrameHits", &T::s_FrameHits, kPrivateStatic);
    b.StaticField("s_Cameras", &T::s_Cameras, kPrivateStatic);
    b.Method("InitializeStatics", &T::InitializeStatics);
    b.Method("DoSendMouseEvents", &T::DoSendMouseEvents);
    b.Method("SendEventsForSlot", &T::SendEventsForSlot);
}
