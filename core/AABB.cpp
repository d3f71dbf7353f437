// AABB and MinMaxAABB: corners, containment, growth, union and transforms.
#include "core/AABB.h"

#include "core/Matrix3x3.h"
#include "core/Matrix4x4.h"
#include "core/Quaternion.h"

#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// Converts boxes between centre-and-extent form and min/max form, grows and merges them, and
// carries them through matrices or rotations. Growth and corner folding go through the min/max
// form, since a new point then needs just a minimum and a maximum, and ToAABB converts back. The
// transforms either rotate the extent through absolute matrix entries or fold the eight
// transformed corners.
constexpr float kAABBInfinity = std::numeric_limits<float>::infinity();

// Exact comparison is intended: infinity is a marker here, and one finite axis is enough to fail
// the test.
bool AABBAllEqual(const Vector3f& v, float value) { return v.x == value && v.y == value && v.z == value; }

// Extent of the rotated box: the absolute upper 3x3 times the extent.
template <class Matrix>
Vector3f AABBRotatedExtent(const Matrix& m, const Vector3f& extent)
{
    // Absolute values pick the corner that reaches furthest along each output axis. A quarter turn
    // about z has rows (0,-1,0), (1,0,0), (0,0,1), so extent (1,2,3) becomes (2,1,3).
    Vector3f result;
    for (int row = 0; row < 3; ++row)
        result[row] = std::fabs(m.Get(row, 0)) * extent.x + std::fabs(m.Get(row, 1)) * extent.y +
                      std::fabs(m.Get(row, 2)) * extent.z;
    return result;
}
}

void AABB::GetCorners(Vector3f outCorners[8]) const
{
    for (int i = 0; i < 8; ++i)
        outCorners[i] = {m_Center.x + ((i & 1) ? m_Extent.x : -m_Extent.x),
                         m_Center.y + ((i & 2) ? m_Extent.y : -m_Extent.y),
                         m_Center.z + ((i & 4) ? m_Extent.z : -m_Extent.z)};
}

bool AABB::Contains(const Vector3f& point) const
{
    for (int axis = 0; axis < 3; ++axis)
        if (point[axis] < m_Center[axis] - m_Extent[axis] || point[axis] > m_Center[axis] + m_Extent[axis])
            return false;
    return true;
}

void AABB::Encapsulate(const Vector3f& point)
{
    // A point outside moves both centre and extent, so the box is rebuilt from its corners. With
    // centre 0 and extent 1 on x, adding x = 3 gives -1..3, hence centre 1 and extent 2.
    MinMaxAABB bounds(GetMin(), GetMax());
    bounds.Encapsulate(point);
    *this = bounds.ToAABB();
}

bool MinMaxAABB::IsEmpty() const
{
    return AABBAllEqual(m_Min, kAABBInfinity) || AABBAllEqual(m_Max, -kAABBInfinity);
}

void MinMaxAABB::Encapsulate(const Vector3f& point)
{
    // The infinite start values lose to any finite coordinate, so the first point becomes both
    // corners of an empty box.
    m_Min = MinVector(m_Min, point);
    m_Max = MaxVector(m_Max, point);
}

void MinMaxAABB::GetCorners(Vector3f outCorners[8]) const
{
    for (int i = 0; i < 8; ++i)
    {
        // The low two bits walk around the rectangle instead of counting in binary: i = 2 gives
        // (+,+) and i = 3 gives (-,+).
        const int xy = i & 3;
        const bool maxX = xy == 1 || xy == 2;
        const bool maxY = xy >= 2;
        outCorners[i] = {maxX ? m_Max.x : m_Min.x, maxY ? m_Max.y : m_Min.y, i >= 4 ? m_Max.z : m_Min.z};
    }
}

float SqrDistancePointAABB(const Vector3f& point, const AABB& box)
{
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float low = box.m_Center[axis] - box.m_Extent[axis];
        const float high = box.m_Center[axis] + box.m_Extent[axis];
        // Stays zero while the point lies within the slab on this axis, so a point inside or on a
        // face yields 0. For a box of centre 0 and extent 1, point (3,0,-2) gives 4 + 0 + 1 = 5.
        float beyond = 0.0f;
        if (point[axis] < low)
            beyond = low - point[axis];
        else if (point[axis] > high)
            beyond = point[axis] - high;
        sum += beyond * beyond;
    }
    return sum;
}

MinMaxAABB UnionMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b)
{
    MinMaxAABB result;
    // An empty input is skipped whole, so a box with one corner still infinite adds nothing from
    // its other corner. Two empty inputs return the empty default.
    if (!AABBAllEqual(a.m_Min, kAABBInfinity) && !AABBAllEqual(a.m_Max, -kAABBInfinity))
        result = a;
    if (!AABBAllEqual(b.m_Min, kAABBInfinity) && !AABBAllEqual(b.m_Max, -kAABBInfinity))
    {
        result.m_Min = MinVector(result.m_Min, b.m_Min);
        result.m_Max = MaxVector(result.m_Max, b.m_Max);
    }
    return result;
}

AABB TransformAABB(const AABB& box, const Matrix4x4f& m)
{
    // Translation affects the centre alone; the extent is a size and takes only the upper 3x3.
    return AABB(m.MultiplyPoint3(box.m_Center), AABBRotatedExtent(m, box.m_Extent));
}

AABB TransformAABBByCorners(const AABB& box, const Matrix4x4f& m)
{
#if defined(__SSE2__)
    // Four lanes per corner, each lane summed in MultiplyPoint3's order and folded in corner order, so the box is
    // the scalar walk's to the bit: minps(corner, lowest) keeps lowest on a tie and on a NaN corner, as
    // std::fmin(lowest, corner) does, lowest never being NaN (likewise for the maximum).
    const __m128 column0 = _mm_loadu_ps(m.m_Data + 0), column1 = _mm_loadu_ps(m.m_Data + 4);
    const __m128 column2 = _mm_loadu_ps(m.m_Data + 8), column3 = _mm_loadu_ps(m.m_Data + 12);
    // Adding the negated extent repeats the arithmetic of GetCorners.
    const Vector3f low = box.m_Center + -box.m_Extent, high = box.m_Center + box.m_Extent;
    // Each corner uses the low or high value per axis, so six products serve all eight corners.
    const __m128 xTerms[2] = {_mm_mul_ps(column0, _mm_set1_ps(low.x)), _mm_mul_ps(column0, _mm_set1_ps(high.x))};
    const __m128 yTerms[2] = {_mm_mul_ps(column1, _mm_set1_ps(low.y)), _mm_mul_ps(column1, _mm_set1_ps(high.y))};
    const __m128 zTerms[2] = {_mm_mul_ps(column2, _mm_set1_ps(low.z)), _mm_mul_ps(column2, _mm_set1_ps(high.z))};
    __m128 lowest = _mm_set1_ps(kAABBInfinity), highest = _mm_set1_ps(-kAABBInfinity);
    for (int i = 0; i < 8; ++i)
    {
        // Index bits choose as in GetCorners: i = 5 takes high x, low y and high z.
        const __m128 corner =
            _mm_add_ps(_mm_add_ps(_mm_add_ps(xTerms[i & 1], yTerms[(i >> 1) & 1]), zTerms[i >> 2]), column3);
        lowest = _mm_min_ps(corner, lowest);
        highest = _mm_max_ps(corner, highest);
    }
    float lowLanes[4], highLanes[4];
    _mm_storeu_ps(lowLanes, lowest);
    _mm_storeu_ps(highLanes, highest);
    // The fourth lane is dropped; only x, y and z bound the box.
    MinMaxAABB bounds(Vector3f(lowLanes[0], lowLanes[1], lowLanes[2]),
                      Vector3f(highLanes[0], highLanes[1], highLanes[2]));
    return bounds.ToAABB();
#else
    Vector3f corners[8];
    box.GetCorners(corners);
    MinMaxAABB bounds;
    for (const Vector3f& corner : corners)
        bounds.Encapsulate(m.MultiplyPoint3(corner));
    return bounds.ToAABB();
#endif
}

AABB TransformAABBByPositionRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation)
{
    Matrix3x3f r;
    QuaternionToMatrix3x3(rotation, r);
    return AABB(r.MultiplyVector3(box.m_Center) + position, AABBRotatedExtent(r, box.m_Extent));
}

AABB InverseTransformAABBByPositionRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation)
{
    Matrix3x3f r;
    // The conjugate is the inverse rotation only for a unit quaternion.
    QuaternionToMatrix3x3(Conjugate(rotation), r);
    // The position comes off before rotating, undoing the rotate-then-translate order of
    // TransformAABBByPositionRotation.
    return AABB(r.MultiplyVector3(box.m_Center - position), AABBRotatedExtent(r, box.m_Extent));
}
