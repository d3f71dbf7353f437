// Ray: the script API's half-line origin + t * direction for t >= 0, passed to the engine as six consecutive floats
// (the engine's Ray). Every operation is script code; only the text form allocates.
#pragma once

#include "scripting/script/Vector3.h"

#include "kits/ravlex/ClassBuilder.h"

namespace ravlex {
struct String;
}

namespace TavixEngine {

// The stored field names are the script class's own.
struct Ray {
    Vector3 m_Origin;
    Vector3 m_Direction;

    // The direction is stored normalised; one of length at most 1e-5 becomes the zero vector.
    void Construct(Vector3 origin, Vector3 direction);
    Vector3 GetOrigin() const;
    Vector3 GetDirection() const;
    // origin + direction * t
    Vector3 PointAt(float t) const;
    ravlex::String* Format() const;
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::Ray)
