// MeshRayProbe: the hit's floats go to the log as their bits, which lose nothing.
#include "tests/e2e/scripts/MeshRayProbe.h"

#include "scripting/script/Debug.h"
#include "scripting/script/Physics.h"

#include "kits/ravlex/String.h"

#include <cstring>

namespace e2e_scripts {

namespace {

// Casts one ray down from the stored origin and logs what it hit, in a form that allows an exact
// comparison. Bits gives each float as the decimal value of its bit pattern, so no rounding enters
// the log.
ravlex::String* Bits(float value)
{
    uint32_t bits = 0;
    // Copying the bytes reads the pattern without converting the value: 1.0 gives 1065353216. The
    // widening to 64 bits keeps negative floats from printing as negative numbers, so -1.0 gives
    // 3212836864.
    std::memcpy(&bits, &value, sizeof(bits));
    return ravlex::Int64ToString(static_cast<int64_t>(bits));
}

} // namespace

void MeshRayProbe::Start()
{
    TavixEngine::Vector3 down;
    down.x = 0.0f;
    down.y = -1.0f;
    down.z = 0.0f;
    TavixEngine::RaycastHit hit;
    // The hit is read only after the cast reports one.
    if (!TavixEngine::Physics::RaycastOriginDirectionHit(m_Origin, down, &hit))
    {
        TavixEngine::Debug::Log(ravlex::StringNew("MeshRay: hit nothing"));
        return;
    }
    TavixEngine::Collider* collider = hit.get_collider();
    TavixEngine::Debug::Log(ravlex::StringConcat(
        {ravlex::StringNew("MeshRay: hit "),
         TavixEngine::Alive(collider) ? collider->get_name() : ravlex::StringNew("null"), ravlex::StringNew(" face "),
         ravlex::Int64ToString(static_cast<int64_t>(hit.m_FaceID)), ravlex::StringNew(" u "), Bits(hit.m_UV.x),
         ravlex::StringNew(" v "), Bits(hit.m_UV.y), ravlex::StringNew(" distance "), Bits(hit.get_distance())}));
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::MeshRayProbe, "Assembly-CSharp.dll", "E2E", "MeshRayProbe")
{
    using T = e2e_scripts::MeshRayProbe;
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_Origin", &T::m_Origin);
    b.Method("Start", &T::Start);
}
