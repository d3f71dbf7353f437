// SimpleCharacterMover: the controller mode's velocity and the walk toward the target.
#include "game/services/SimpleCharacterMover.h"

#include "game/names/ServiceNames.h"
#include "game/services/SiblingLookup.h"

#include "scripting/script/Camera.h"
#include "scripting/script/Collision.h"
#include "scripting/script/Input.h"
#include "scripting/script/Time.h"
#include "scripting/script/Transform.h"

#include <cmath>

namespace game {

namespace {

// Moves its object once per Update in one of two ways, chosen by useController. Without the
// controller it turns to the target and steps forward along its own z axis. With it, moveDirection
// is rebuilt from the input axes on the ground and carried from frame to frame in the air.
// Gravity, the move and the mouse turn follow in that order.
float MoverAxis(const char* name)
{
    return TavixEngine::Input::GetAxis(ravlex::StringNew(name));
}

TavixEngine::Transform* MoverTransform(TavixEngine::Component* component)
{
    return ravlex::NullCheck(AsClass<TavixEngine::Transform>(component->GetTransform()));
}

} // namespace

void SimpleCharacterMover::Update()
{
    TavixEngine::Transform* transform = MoverTransform(this);
    const float delta = TavixEngine::Time::get_deltaTime();
    if (!useController)
    {
        const TavixEngine::Vector3 at = transform->GetPosition();
        const float dx = target.x - at.x, dy = target.y - at.y, dz = target.z - at.z;
        // With stopDistance 1 the object still steps at distance 1.1 and stands still at exactly
        // 1.
        if (std::sqrt(dx * dx + dy * dy + dz * dz) > stopDistance)
        {
            // The turn has to come first, because the step below goes along the object's local z.
            transform->LookAtPointUp(target);
            transform->MoveByLocal(TavixEngine::Vector3{0, 0, speed * delta});
        }
        return;
    }
    auto* controller = RequireSibling<TavixEngine::CharacterController>(this);
    // In the air the axes are not read, so a jump keeps the horizontal velocity it started with.
    if (controller->get_isGrounded())
    {
        const TavixEngine::Vector3 local{MoverAxis(names::kAxisHorizontal), 0, MoverAxis(names::kAxisVertical)};
        const TavixEngine::Vector3 world = transform->TransformDirection(local);
        moveDirection = TavixEngine::Vector3{world.x * speed, world.y * speed, world.z * speed};
        // Set after the scaling by speed, so the jump replaces the vertical part instead of adding
        // to it.
        if (TavixEngine::Input::GetButton(ravlex::StringNew(names::kButtonJump)))
            moveDirection.y = jumpSpeed;
    }
    // Delta enters twice, once for the velocity and once for the distance. At jump speed 8,
    // gravity 20 and a delta of 0.1, y becomes 6 and the object rises 0.6; the next frame gives 4
    // and 0.4.
    moveDirection.y -= gravity * delta;
    controller->Move(TavixEngine::Vector3{moveDirection.x * delta, moveDirection.y * delta, moveDirection.z * delta});
    if (TavixEngine::Input::GetMouseButton(1))
    {
        // The object takes the sideways turn and the main camera the tilt. An axis value of 0.4
        // turns by 2 degrees.
        transform->RotateByEulerLocal(TavixEngine::Vector3{0, kMouseTurnDegrees * MoverAxis(names::kAxisMouseX), 0});
        TavixEngine::Camera* camera = TavixEngine::Camera::get_main();
        if (TavixEngine::Alive(camera))
            MoverTransform(camera)->RotateByEulerLocal(
                TavixEngine::Vector3{-kMouseTurnDegrees * MoverAxis(names::kAxisMouseY), 0, 0});
    }
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::SimpleCharacterMover, "Assembly-CSharp.dll", "TavixGame", "SimpleCharacterMover")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(useController, speed, jumpSpeed, gravity, target, stopDistance, moveDirection);
    RAVLEX_METHODS(Update);
}
