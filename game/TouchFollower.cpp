// TouchFollower: the game's example of touch input.
#include "game/TouchFollower.h"

#include "scripting/script/Input.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/ClassBuilder.h"

namespace game {

void TouchFollower::Update()
{
    // A destroyed camera is not followed: its script object outlives it.
    if (!TavixEngine::Alive(m_Camera) || TavixEngine::Input::get_touchCount() == 0)
        return;
    const TavixEngine::TouchPoint touch = TavixEngine::Input::GetTouch(0);
    auto* self = static_cast<TavixEngine::Transform*>(ravlex::NullCheck(GetTransform()));
    auto* eye = static_cast<TavixEngine::Transform*>(ravlex::NullCheck(m_Camera->GetTransform()));
    const TavixEngine::Vector3 position = self->GetPosition();
    // The screen point's depth is the distance along the camera's view axis, so the object keeps its own.
    const TavixEngine::Vector3 forward = eye->GetForwardAxis();
    const TavixEngine::Vector3 eyePosition = eye->GetPosition();
    const float depth = (position.x - eyePosition.x) * forward.x + (position.y - eyePosition.y) * forward.y +
                        (position.z - eyePosition.z) * forward.z;
    self->SetPosition(m_Camera->ScreenToWorldPoint(TavixEngine::Vector3{touch.m_Position.x, touch.m_Position.y, depth}));
    ++m_Moves;
}

} // namespace game

// Update registers by itself: it is a message method.
RAVLEX_DEFINE_CLASS(game::TouchFollower, "Assembly-CSharp.dll", "Game", "TouchFollower")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Camera, m_Moves);
}
