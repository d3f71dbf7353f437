// Plane: the operations and registration of the plane.
#include "scripting/script/Plane.h"

#include "scripting/script/Mathf.h"
#include "scripting/script/MathValueConventions.h"
#include "scripting/script/Ray.h"

namespace TavixEngine {

void Plane::Construct(Vector3 normal, Vector3 point)
{
    m_Normal = Vector3::NormalizedOf(normal);
    // Must follow the normalisation, since it uses the stored normal. Normal (0, 2, 0) through
    // point (0, 3, 0) stores (0, 1, 0) and -3; the raw normal would give -6.
    m_Distance = -Vector3::DotProduct(m_Normal, point);
}

Vector3 Plane::GetNormal() const { return m_Normal; }
float Plane::GetDistance() const { return m_Distance; }

bool Plane::CastRay(Ray ray, float& enter) const
{
    const Vector3 d = ray.m_Direction, o = ray.m_Origin, n = m_Normal;
    const float along = (d.x * n.x + d.y * n.y) + d.z * n.z;
    // Keeps a zero or nearly zero value from becoming the divisor below.
    if (Mathf::NearlyEqual(along, 0.0f))
    {
        enter = 0.0f;
        return false;
    }
    // With that plane, a ray from (0, 10, 0) along (0, -1, 0) gives (-10 + 3) / -1 = 7. Pointing
    // up instead gives -7, which stays in enter although the result is false.
    enter = (-((n.y * o.y + n.x * o.x) + n.z * o.z) - m_Distance) / along;
    return enter > 0.0f;
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::Plane, "TavixEngine.dll", "TavixEngine", "Plane")
{
    using T = TavixEngine::Plane;
    b.Flags(TavixEngine::MathValue::TypeFlags());
    b.Field("m_Normal", &T::m_Normal, ravlex::FieldAttributes::Private);
    b.Field("m_Distance", &T::m_Distance, ravlex::FieldAttributes::Private);
    b.Method("Construct", &T::Construct);
    b.Method("GetNormal", &T::GetNormal);
    b.Method("GetDistance", &T::GetDistance);
    b.Method("CastRay", &T::CastRay);
}
