// MeshRayProbe: a test script component that casts, in Start, a ray straight down from m_Origin and logs the hit's
// collider, triangle and barycentric coordinates ("MeshRay: hit NAME face F u BITS v BITS distance BITS", the floats
// as their bits), or "MeshRay: hit nothing".
#pragma once

#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/ClassBuilder.h"

namespace e2e_scripts {

struct MeshRayProbe : TavixEngine::MonoBehaviour {
    TavixEngine::Vector3 m_Origin;

    void Start();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::MeshRayProbe)
