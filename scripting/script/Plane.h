// Plane: the script API's plane, the points p with dot(normal, p) + distance = 0. Every operation is script code
// and none allocates.
#pragma once

#include "scripting/script/Vector3.h"

#include "kits/ravlex/ClassBuilder.h"

namespace TavixEngine {

struct Ray;

// The stored field names are the script class's own.
struct Plane {
    Vector3 m_Normal;
    float m_Distance = 0;

    // The normal is stored normalised (length at most 1e-5 gives the zero vector, and every ray is then parallel);
    // the distance is -dot(stored normal, point).
    void Construct(Vector3 normal, Vector3 point);
    Vector3 GetNormal() const;
    float GetDistance() const;
    // A ray parallel to the plane (by Mathf.NearlyEqual) gives enter 0 and false; otherwise enter is the distance
    // along the ray, and the result whether it is positive: a plane behind the origin or through it gives false.
    bool CastRay(Ray ray, float& enter) const;
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::Plane)
