// Drifter: the game's example of a script that moves its object every frame.
#include "game/Drifter.h"

#include "scripting/script/Transform.h"

#include "kits/ravlex/ClassBuilder.h"

namespace game {

DriftAxis DriftStep(DriftAxis axis, float extent)
{
    if (extent <= 0)
        return axis;
    float next = axis.position + axis.velocity;
    // A velocity longer than the box bounces more than once: reflect until it is inside.
    for (int bounce = 0; bounce < 8 && (next > extent || next < -extent); ++bounce)
    {
        next = next > extent ? 2 * extent - next : -2 * extent - next;
        axis.velocity = -axis.velocity;
    }
    axis.position = next > extent ? extent : (next < -extent ? -extent : next);
    return axis;
}

void Drifter::Update()
{
    auto* self = static_cast<TavixEngine::Transform*>(ravlex::NullCheck(GetTransform()));
    TavixEngine::Vector3 position = self->GetPosition();
    const DriftAxis x = DriftStep({position.x, m_Velocity.x}, m_Extent.x);
    const DriftAxis y = DriftStep({position.y, m_Velocity.y}, m_Extent.y);
    const DriftAxis z = DriftStep({position.z, m_Velocity.z}, m_Extent.z);
    position = TavixEngine::Vector3{x.position, y.position, z.position};
    m_Velocity = TavixEngine::Vector3{x.velocity, y.velocity, z.velocity};
    self->SetPosition(position);
    ++m_Steps;
}

} // namespace game

// Update registers by itself: it is a message method.
RAVLEX_DEFINE_CLASS(game::Drifter, "Assembly-CSharp.dll", "Game", "Drifter")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Velocity, m_Extent, m_Steps);
}
