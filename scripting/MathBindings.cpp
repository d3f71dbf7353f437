// MathBindings: the engine's implementations of the internal calls of TavixEngine.Quaternion, Matrix4x4 and Bounds,
// on the engine's own math. The script math value types cross the script boundary unchanged, so an internal call
// reads the script's copy as the engine's type and hands an engine result back as the script's record. The checks
// at the end keep each script layout identical to its engine type: size and every field's offset.
#include "scripting/ScriptBindings.h"
#include "scripting/script/MathBindings.h"
#include "scripting/script/MathValueTypes.h"

#include "core/AABB.h"
#include "core/ColorRGBA.h"
#include "core/Intersection.h"
#include "core/Matrix4x4.h"
#include "core/Quaternion.h"
#include "core/Ray.h"
#include "core/Rect.h"
#include "core/Vector2.h"
#include "core/Vector3.h"
#include "core/Vector4.h"

#include <bit>
#include <cstddef>

namespace {

namespace Script = TavixEngine;

// A value read as the type of the other side; the layout checks below make every pair used here identical.
template <class To, class From>
To SameLayout(const From& value)
{
    static_assert(sizeof(To) == sizeof(From));
    return std::bit_cast<To>(value);
}

// Below this length a rotation has no direction to convert.
constexpr float kEulerMinimumLength = 1e-5f;
constexpr float kIdentityTolerance = 1e-5f;

} // namespace

namespace MathBindings {

Script::Quaternion Quaternion_INTERNAL_CALL_Inverse(Script::Quaternion* rotation)
{
    return SameLayout<Script::Quaternion>(Conjugate(SameLayout<Quaternionf>(*rotation)));
}

Script::Vector3 Quaternion_INTERNAL_CALL_Internal_ToEulerRad(Script::Quaternion* rotation)
{
    Quaternionf q = SameLayout<Quaternionf>(*rotation);
    const float length = Magnitude(q);
    q = length < kEulerMinimumLength ? Quaternionf::Identity() : q / length;
    return SameLayout<Script::Vector3>(QuaternionToEuler(q));
}

Script::Quaternion Quaternion_INTERNAL_CALL_Internal_FromEulerRad(Script::Vector3* radians)
{
    return SameLayout<Script::Quaternion>(EulerToQuaternion(SameLayout<Vector3f>(*radians)));
}

Script::Matrix4x4 Matrix4x4_INTERNAL_CALL_Inverse(Script::Matrix4x4* matrix)
{
    Matrix4x4f inverse;
    Matrix4x4f::InvertGeneral(SameLayout<Matrix4x4f>(*matrix), inverse);
    return SameLayout<Script::Matrix4x4>(inverse);
}

Script::Matrix4x4 Matrix4x4_INTERNAL_CALL_Transpose(Script::Matrix4x4* matrix)
{
    Matrix4x4f m = SameLayout<Matrix4x4f>(*matrix);
    m.Transpose();
    return SameLayout<Script::Matrix4x4>(m);
}

// Input and output may be the same script record: the input is read whole before the output is written.
bool Matrix4x4_INTERNAL_CALL_Invert(Script::Matrix4x4* input, Script::Matrix4x4* output)
{
    Matrix4x4f inverse;
    const bool inverted = Matrix4x4f::InvertGeneral(SameLayout<Matrix4x4f>(*input), inverse);
    *output = SameLayout<Script::Matrix4x4>(inverse);
    return inverted;
}

bool Matrix4x4_get_isIdentity(Script::Matrix4x4* matrix)
{
    return SameLayout<Matrix4x4f>(*matrix).IsIdentity(kIdentityTolerance);
}

Script::Matrix4x4 Matrix4x4_INTERNAL_CALL_TRS(Script::Vector3* translation, Script::Quaternion* rotation,
                                              Script::Vector3* scale)
{
    Matrix4x4f m;
    m.SetTRS(SameLayout<Vector3f>(*translation), SameLayout<Quaternionf>(*rotation), SameLayout<Vector3f>(*scale));
    return SameLayout<Script::Matrix4x4>(m);
}

Script::Matrix4x4 Matrix4x4_Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    Matrix4x4f m;
    m.SetOrtho(left, right, bottom, top, zNear, zFar);
    return SameLayout<Script::Matrix4x4>(m);
}

Script::Matrix4x4 Matrix4x4_Perspective(float fieldOfViewDegrees, float aspect, float zNear, float zFar)
{
    Matrix4x4f m;
    m.SetPerspective(fieldOfViewDegrees, aspect, zNear, zFar);
    return SameLayout<Script::Matrix4x4>(m);
}

bool Bounds_INTERNAL_CALL_Internal_Contains(Script::Bounds* box, Script::Vector3* point)
{
    return SameLayout<AABB>(*box).Contains(SameLayout<Vector3f>(*point));
}

float Bounds_INTERNAL_CALL_Internal_SqrDistance(Script::Bounds* box, Script::Vector3* point)
{
    return SqrDistancePointAABB(SameLayout<Vector3f>(*point), SameLayout<AABB>(*box));
}

// The distance is written on a hit only.
bool Bounds_INTERNAL_CALL_Internal_IntersectRay(Script::Ray* ray, Script::Bounds* box, float* distance)
{
    return IntersectRayAABB(SameLayout<Ray>(*ray), SameLayout<AABB>(*box), *distance);
}

} // namespace MathBindings

RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_MATH_CALLS, MathBindings, RegisterMathBindings)

namespace {

#define TAVIX_SAME_FIELD(ScriptType, scriptField, EngineType, engineField) \
    static_assert(offsetof(Script::ScriptType, scriptField) == offsetof(EngineType, engineField), \
                  #ScriptType "::" #scriptField " sits where " #EngineType "::" #engineField " does")

static_assert(sizeof(Script::Vector2) == sizeof(Vector2f));
TAVIX_SAME_FIELD(Vector2, x, Vector2f, x);
TAVIX_SAME_FIELD(Vector2, y, Vector2f, y);

static_assert(sizeof(Script::Vector3) == sizeof(Vector3f));
TAVIX_SAME_FIELD(Vector3, x, Vector3f, x);
TAVIX_SAME_FIELD(Vector3, y, Vector3f, y);
TAVIX_SAME_FIELD(Vector3, z, Vector3f, z);

static_assert(sizeof(Script::Vector4) == sizeof(Vector4f));
TAVIX_SAME_FIELD(Vector4, x, Vector4f, x);
TAVIX_SAME_FIELD(Vector4, y, Vector4f, y);
TAVIX_SAME_FIELD(Vector4, z, Vector4f, z);
TAVIX_SAME_FIELD(Vector4, w, Vector4f, w);

static_assert(sizeof(Script::Quaternion) == sizeof(Quaternionf));
TAVIX_SAME_FIELD(Quaternion, x, Quaternionf, x);
TAVIX_SAME_FIELD(Quaternion, y, Quaternionf, y);
TAVIX_SAME_FIELD(Quaternion, z, Quaternionf, z);
TAVIX_SAME_FIELD(Quaternion, w, Quaternionf, w);

static_assert(sizeof(Script::Color) == sizeof(ColorRGBAf));
TAVIX_SAME_FIELD(Color, r, ColorRGBAf, r);
TAVIX_SAME_FIELD(Color, g, ColorRGBAf, g);
TAVIX_SAME_FIELD(Color, b, ColorRGBAf, b);
TAVIX_SAME_FIELD(Color, a, ColorRGBAf, a);

static_assert(sizeof(Script::Color32) == sizeof(PackedColorRGBA));
TAVIX_SAME_FIELD(Color32, r, PackedColorRGBA, r);
TAVIX_SAME_FIELD(Color32, g, PackedColorRGBA, g);
TAVIX_SAME_FIELD(Color32, b, PackedColorRGBA, b);
TAVIX_SAME_FIELD(Color32, a, PackedColorRGBA, a);

static_assert(sizeof(Script::Rect) == sizeof(Rectf));
TAVIX_SAME_FIELD(Rect, m_XMin, Rectf, x);
TAVIX_SAME_FIELD(Rect, m_YMin, Rectf, y);
TAVIX_SAME_FIELD(Rect, m_Width, Rectf, width);
TAVIX_SAME_FIELD(Rect, m_Height, Rectf, height);

static_assert(sizeof(Script::Matrix4x4) == sizeof(Matrix4x4f));
TAVIX_SAME_FIELD(Matrix4x4, e00, Matrix4x4f, m_Data[0]);
TAVIX_SAME_FIELD(Matrix4x4, e30, Matrix4x4f, m_Data[3]);
TAVIX_SAME_FIELD(Matrix4x4, e01, Matrix4x4f, m_Data[4]);
TAVIX_SAME_FIELD(Matrix4x4, e23, Matrix4x4f, m_Data[14]);
TAVIX_SAME_FIELD(Matrix4x4, e33, Matrix4x4f, m_Data[15]);

static_assert(sizeof(Script::Bounds) == sizeof(AABB));
TAVIX_SAME_FIELD(Bounds, m_Center, AABB, m_Center);
TAVIX_SAME_FIELD(Bounds, m_Extents, AABB, m_Extent);

static_assert(sizeof(Script::Ray) == sizeof(Ray));
TAVIX_SAME_FIELD(Ray, m_Origin, Ray, origin);
TAVIX_SAME_FIELD(Ray, m_Direction, Ray, direction);

#undef TAVIX_SAME_FIELD

} // namespace
