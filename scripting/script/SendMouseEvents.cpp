// SendMouseEvents: script code over the Input and GameObject script API.
#include "scripting/script/SendMouseEvents.h"

#include "scripting/script/Input.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

namespace TavixEngine {

bool MouseHitRecord::IsSet() const
{
    return Object::InequalityOperator(m_Target, nullptr) && Object::InequalityOperator(m_Camera, nullptr);
}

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

void SendMouseEvents::InitializeStatics()
{
    if (s_PreviousHits != nullptr)
        return;
    s_PreviousHits = ravlex::NewArray<MouseHitRecord>(kSlotCount);
    s_PressedHits = ravlex::NewArray<MouseHitRecord>(kSlotCount);
    s_FrameHits = ravlex::NewArray<MouseHitRecord>(kSlotCount);
}

void SendMouseEvents::DoSendMouseEvents(int32_t mouseUsed, int32_t skipRenderTextureCameras)
{
    InitializeStatics();
    for (MouseHitRecord& hit : *s_FrameHits)
        hit = MouseHitRecord{};
    // Hits come from the cameras' GUI layers and physics ray casts under the mouse, and none is tested when the
    // GUI used the mouse or (with the skip flag) through a camera drawing into a texture. Neither GUI layers nor
    // physics ray casts exist yet, so the frame's hits stay empty: objects under the mouse get their exit, and a
    // press still gets its drag and release.
    (void)mouseUsed;
    (void)skipRenderTextureCameras;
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
        if (pressed.IsSet())
            pressed.SendMessageToTarget(MouseMessage::kDrag);
    }
    else if (pressed.IsSet())
    {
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
    b.Method("InitializeStatics", &T::InitializeStatics);
    b.Method("DoSendMouseEvents", &T::DoSendMouseEvents);
    b.Method("SendEventsForSlot", &T::SendEventsForSlot);
}
