// CcdSkeleton: the closed triangle mesh a shape carries for continuous collision detection; the kit sweeps a sphere
// of the skeleton's largest point distance from the shape's origin (see Sdk.h, parameter 8).
#pragma once

#include "kits/physics/KitMemory.h"
#include "kits/physics/PhysMath.h"

#include <cstdint>

namespace physkit
{
class Sdk;
void releaseSdk(Sdk& sdk);

struct CcdSkeletonDesc
{
    uint32_t numVertices = 0;
    uint32_t numTriangles = 0;
    uint32_t pointStrideBytes = 12;     // at least 12
    uint32_t triangleStrideBytes = 12;  // at least 12; three uint32 indices
    const void* points = nullptr;       // numVertices float triples
    const void* triangles = nullptr;

    bool IsValid(const char** outField = nullptr) const;  // also checks every index against numVertices
};

class CcdSkeleton
{
public:
    float sweepRadius() const { return m_SweepRadius; }
    uint32_t vertexCount() const { return m_VertexCount; }
    uint32_t triangleCount() const { return m_TriangleCount; }
    uint32_t referenceCount() const { return m_References; }

private:
    PHYSKIT_KIT_ALLOCATED;
    friend class Sdk;
    friend class Shape;
    friend void releaseSdk(Sdk&);
    CcdSkeleton() = default;

    float m_SweepRadius = 0.0f;
    uint32_t m_VertexCount = 0;
    uint32_t m_TriangleCount = 0;
    uint32_t m_References = 0;  // shapes that carry it
    CcdSkeleton* m_Next = nullptr;
    CcdSkeleton* m_Previous = nullptr;
};
} // namespace physkit
