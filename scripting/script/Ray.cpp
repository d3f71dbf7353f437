// Ray: the operations and registration of the half-line.
#include "scripting/script/Ray.h"

#include "scripting/script/MathValueConventions.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/String.h"

namespace TavixEngine {

// Stores an origin and a normalised direction, which lets PointAt treat t as a distance: origin
// (1, 0, 0) with direction (0, 0, 5) keeps (0, 0, 1), and PointAt(2) is (1, 0, 2). Without a
// usable direction, PointAt returns the origin for a finite t.
void Ray::Construct(Vector3 origin, Vector3 direction)
{
    m_Origin = origin;
    m_Direction = direction.GetNormalized();
}

Vector3 Ray::GetOrigin() const { return m_Origin; }
Vector3 Ray::GetDirection() const { return m_Direction; }
Vector3 Ray::PointAt(float t) const { return Vector3::Add(m_Origin, Vector3::MultiplyScalar(m_Direction, t)); }

ravlex::String* Ray::Format() const
{
    // Both vectors are boxed to be passed as objects, so one call allocates two boxes besides the
    // text.
    return MathValue::FormatObjects("Origin: {0}, Dir: {1}",
                                    {ravlex::BoxValue(m_Origin), ravlex::BoxValue(m_Direction)});
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::Ray, "TavixEngine.dll", "TavixEngine", "Ray")
{
    using T = TavixEngine::Ray;
    b.Flags(TavixEngine::MathValue::TypeFlags());
    // Private to scripts, which keeps them from storing a direction that skipped Construct's
    // normalising.
    b.Field("m_Origin", &T::m_Origin, ravlex::FieldAttributes::Private);
    b.Field("m_Direction", &T::m_Direction, ravlex::FieldAttributes::Private);
    b.Method("Construct", &T::Construct);
    b.Method("GetOrigin", &T::GetOrigin);
    b.Method("GetDirection", &T::GetDirection);
    b.Method("PointAt", &T::PointAt);
    b.Method("Format", &T::Format);
    b.VirtualMethod("ToString", &T::Format);
}
