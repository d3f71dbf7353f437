// ControllerProbe: moves through CharacterController.Move and reads isGrounded, as a game's walking script does.
#include "tests/e2e/scripts/ControllerProbe.h"

#include "scripting/script/Debug.h"
#include "scripting/script/Transform.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <cstring>

namespace e2e_scripts {

namespace {

// The decimal form of the float's bits: 0.5f is 0x3F000000 and becomes "1056964608". It also keeps
// 0.0f, "0", apart from -0.0f, "2147483648".
ravlex::String* Bits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return ravlex::Int64ToString(static_cast<int64_t>(bits));
}

} // namespace

// Makes one move a step until m_AtWall is set. The move that sets it is still logged, and it is
// the last line of this kind.
void ControllerProbe::FixedUpdate()
{
    if (m_AtWall)
        return;
    auto* controller = static_cast<TavixEngine::CharacterController*>(ravlex::NullCheck(m_Controller));
    TavixEngine::Vector3 motion;
    // Both fields are distances for one step and are not scaled by time. m_Fall is given as a
    // positive number, so 0.1 moves the controller 0.1 down.
    motion.x = m_Forward;
    motion.y = -m_Fall;
    motion.z = 0.0f;
    const int32_t flags = controller->Move(motion);
    // Read after Move, so that the answer belongs to this step's move.
    const bool grounded = controller->get_isGrounded();
    // The flags are a mask, so the bit is tested rather than the whole value: 5 sets m_AtWall, 4
    // does not.
    m_AtWall = (flags & 1) != 0;
    auto* transform = static_cast<TavixEngine::Transform*>(ravlex::NullCheck(GetTransform()));
    const TavixEngine::Vector3 at = transform->GetPosition();
    TavixEngine::Debug::Log(ravlex::StringConcat(
        {ravlex::StringNew("Controller: "), ravlex::Int32ToString(m_Steps), ravlex::StringNew(grounded ? " 1 " : " 0 "),
         ravlex::Int32ToString(flags), ravlex::StringNew(" "), Bits(at.x), ravlex::StringNew(" "), Bits(at.y)}));
    // Raised after Move, so a hit heard while Move runs has the same number as that move's line
    // and stands before it in the log.
    ++m_Steps;
}

void ControllerProbe::OnControllerColliderHit(TavixEngine::ControllerColliderHit* hit)
{
    ravlex::NullCheck(hit);
    TavixEngine::Collider* collider = hit->get_collider();
    const TavixEngine::Vector3 normal = hit->get_normal();
    ravlex::String* name = TavixEngine::Alive(collider) ? collider->get_name() : ravlex::StringNew("null");
    TavixEngine::CharacterController* own = hit->get_controller();
    ravlex::String* line = ravlex::StringConcat(
        {ravlex::StringNew("ControllerHit: "), ravlex::Int32ToString(m_Steps), ravlex::StringNew(" "), name,
         ravlex::StringNew(own == m_Controller ? " own " : " other "), Bits(normal.x), ravlex::StringNew(" "),
         Bits(normal.y), ravlex::StringNew(" "), Bits(normal.z), ravlex::StringNew(" "), Bits(hit->get_moveLength())});
    TavixEngine::Debug::Log(line);
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::ControllerProbe, "Assembly-CSharp.dll", "E2E", "ControllerProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Controller, m_Forward, m_Fall, m_Steps, m_AtWall);
    b.Method("FixedUpdate", &e2e_scripts::ControllerProbe::FixedUpdate);
    b.Method("OnControllerColliderHit", &e2e_scripts::ControllerProbe::OnControllerColliderHit);
}
