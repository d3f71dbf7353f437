// JointProbe: positions and break values go to the log as the bits of their floats, which lose nothing.
#include "tests/e2e/scripts/JointProbe.h"

#include "scripting/script/Debug.h"
#include "scripting/script/Transform.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <cstring>

namespace e2e_scripts {

namespace {

// Logs a body's position at every fixed step, and a joint's break, with the floats written as
// whole numbers. Bits copies the 32 bits of a float into an unsigned integer and widens it to 64
// bits, so the printed number is never negative: 1.0f gives 1065353216 and -1.0f gives 3212836864.
// FixedUpdate and OnJointBreak share m_Steps, which only FixedUpdate advances.
ravlex::String* Bits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return ravlex::Int64ToString(static_cast<int64_t>(bits));
}

} // namespace

void JointProbe::FixedUpdate()
{
    auto* transform = static_cast<TavixEngine::Transform*>(ravlex::NullCheck(GetTransform()));
    const TavixEngine::Vector3 position = transform->GetPosition();
    TavixEngine::Debug::Log(ravlex::StringConcat({ravlex::StringNew("Joint: "), get_name(),
                                                  ravlex::StringNew(" fixed "), ravlex::Int32ToString(m_Steps),
                                                  ravlex::StringNew(" "), Bits(position.x), ravlex::StringNew(" "),
                                                  Bits(position.y)}));
    // The count goes up after the line is logged, so the first line carries 0; a break that
    // arrives after three fixed updates is logged with 3.
    ++m_Steps;
}

void JointProbe::OnJointBreak(float breakForce)
{
    TavixEngine::Debug::Log(ravlex::StringConcat({ravlex::StringNew("Joint: "), get_name(),
                                                  ravlex::StringNew(" OnJointBreak "), ravlex::Int32ToString(m_Steps),
                                                  ravlex::StringNew(" "), Bits(breakForce)}));
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::JointProbe, "Assembly-CSharp.dll", "E2E", "JointProbe")
{
    using T = e2e_scripts::JointProbe;
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_Steps", &T::m_Steps, ravlex::FieldAttributes::Private);
    b.Method("FixedUpdate", &T::FixedUpdate);
    b.Method("OnJointBreak", &T::OnJointBreak);
}
