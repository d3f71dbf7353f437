// CollisionMeshData: a mesh's triangles taken out for physics (strips made into lists, positions welded) and cooked
// into the kit's triangle-mesh or convex-mesh data.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Vector3.h"

class Mesh;
class MemoryStream;
struct Matrix4x4f;

// Transform kind bit: the matrix mirrors, so a triangle mesh's winding is reversed.
constexpr int32_t kCollisionTransformMirrors = 4;

// Appends one sub-mesh's triangles (a strip made into a list: degenerate triangles dropped, every second one
// turned); false with the error when the index is not below the sub-mesh count or the topology is no triangles.
bool AppendSubMeshTriangles(const Mesh& mesh, uint32_t subMesh, std::vector<uint16_t>& triangles);
// The welded positions, the triangle list over them and, for each vertex of the mesh, the welded vertex it became.
// False without vertices (no message), for a mesh not kept readable, or a sub-mesh that is no triangles.
bool ExtractCollisionData(const Mesh& mesh, std::vector<Vector3f>& outVertices, std::vector<uint16_t>& outIndices,
                          std::vector<int32_t>& outRemap);
// Merges positions whose three coordinates have the same bits (so -0 and 0 stay apart), keeping the first of each
// in order; fills the remap and rewrites the indices.
void WeldBitIdentical(std::vector<Vector3f>& vertices, std::vector<uint16_t>& indices, std::vector<int32_t>& outRemap);
// Extracts, transforms by the matrix unless transformKind is 0, and cooks into the stream.
bool CookCollisionMesh(const Mesh& mesh, bool convex, const Matrix4x4f& matrix, int32_t transformKind,
                       MemoryStream& stream);

// How many cookings ran on the main thread and on others since the process started (a loading-thread cooking shows
// as the second).
struct CollisionCookingCounts
{
    uint64_t mainThread = 0;
    uint64_t otherThreads = 0;
};
CollisionCookingCounts GetCollisionCookingCounts();
