// Vector3f: robust normalisation and orthonormal frames.
#include "core/Vector3.h"

#include <cmath>

namespace
{
// Components this small are treated as zero so that they cannot decide the scale.
constexpr float kVector3RobustZero = 1e-5f;
constexpr float kVector3OrthoEpsilon = 1e-5f;
}

Vector3f NormalizeRobust(const Vector3f& v, float& outInverseLength)
{
    float c[3] = {v.x, v.y, v.z};
    for (float& component : c)
        if (std::fabs(component) < kVector3RobustZero)
            component = 0.0f;

    int largest = 0;
    if (std::fabs(c[1]) > std::fabs(c[0]))
        largest = 1;
    if (std::fabs(c[2]) > std::fabs(c[largest]))
        largest = 2;
    const float largestAbs = std::fabs(c[largest]);
    // Nothing is left to scale by, so the result is the y axis, and the inverse length of 0 tells
    // callers so.
    if (largestAbs == 0.0f)
    {
        outInverseLength = 0.0f;
        return {0.0f, 1.0f, 0.0f};
    }

    const int other0 = (largest + 1) % 3;
    const int other1 = (largest + 2) % 3;
    // Dividing by the largest component first keeps the squares in range, where squaring 1e30
    // would overflow a float.
    const float u = c[other0] / largestAbs;
    const float w = c[other1] / largestAbs;
    // For (0, 3, 4), w is 0.75 and l is 1 / 1.25 = 0.8, giving (0, 0.6, 0.8) and an inverse length
    // of 0.8 / 4 = 0.2.
    const float l = static_cast<float>(1.0 / std::sqrt(static_cast<double>(u * u + w * w + 1.0f)));
    float out[3];
    out[largest] = c[largest] < 0.0f ? -l : l;
    out[other0] = u * l;
    out[other1] = w * l;
    outInverseLength = l / largestAbs;
    return {out[0], out[1], out[2]};
}

// Needs a unit n: the chosen pair of components then has squares summing to about 0.5 or more, so
// the root is never zero. (0, 0, 1) gives (0, -1, 0).
Vector3f OrthoNormalVector(const Vector3f& n)
{
    if (std::fabs(n.z) > 0.70710677f)
    {
        const float k = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
        return {0.0f, -n.z * k, n.y * k};
    }
    const float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
    return {-n.y * k, n.x * k, 0.0f};
}

void OrthoNormalize(Vector3f& inOutNormal, Vector3f& inOutTangent)
{
    const float normalLength = Magnitude(inOutNormal);
    if (normalLength > kVector3OrthoEpsilon)
        inOutNormal = inOutNormal / normalLength;
    else
        inOutNormal = {1.0f, 0.0f, 0.0f};

    // Removes the tangent's part along the normal, which works only once the normal has unit
    // length.
    inOutTangent -= inOutNormal * Dot(inOutNormal, inOutTangent);
    const float tangentLength = Magnitude(inOutTangent);
    // A tangent that was zero or parallel to the normal has no direction left, so any
    // perpendicular is taken.
    if (tangentLength < kVector3OrthoEpsilon)
        inOutTangent = OrthoNormalVector(inOutNormal);
    else
        inOutTangent = inOutTangent / tangentLength;
}
