// CollisionMeshData: extraction from the mesh and the kit's cooking descriptions.
#include "physics/CollisionMeshData.h"

#include <atomic>
#include <cstring>
#include <string>
#include <unordered_map>

#include "core/Log.h"
#include "core/Matrix4x4.h"
#include "core/ThreadID.h"
#include "kits/physics/Cooking.h"
#include "physics/MemoryStream.h"
#include "render/Mesh.h"
#include "render/TriangleStrips.h"

namespace
{
// Turns a mesh into cooked physics data: the sub-meshes are gathered into one triangle list,
// identical positions are welded, the optional matrix is applied, and the kit writes its result to
// the caller's stream. A failing stage returns false and ends the run. The two counters are the
// only state shared between calls; they are atomic because cooking may run on several threads at
// once.
std::atomic<uint64_t> g_MainThreadCookings{0};
std::atomic<uint64_t> g_OtherThreadCookings{0};

// Comparing bits and not floats keeps equality consistent with the hash. It also lets identical
// NaN patterns merge, whereas a NaN compared as a float never equals itself.
struct PositionBits
{
    uint32_t bits[3];
    bool operator==(const PositionBits& other) const { return std::memcmp(bits, other.bits, sizeof(bits)) == 0; }
};

struct PositionBitsHash
{
    size_t operator()(const PositionBits& p) const
    {
        // A collision between different positions only costs time, since the equality operator
        // still tells them apart.
        return (size_t(p.bits[0]) * 73856093u) ^ (size_t(p.bits[1]) * 19349663u) ^ (size_t(p.bits[2]) * 83492791u);
    }
};

// The triangle count is used only in the text for oversized meshes.
void ReportCookingRefusal(const Mesh& mesh, physkit::CookingError error, size_t triangleCount)
{
    std::string message = std::string("Collision mesh '") + mesh.GetName() + "' couldn't be cooked: " +
                          physkit::CookingErrorText(error);
    if (error == physkit::CookingError::TooManyTriangles)
        message += " (" + std::to_string(triangleCount) + ", at most " + std::to_string(physkit::kMaxCookedTriangles) +
                   ")";
    ErrorStringObject(message.c_str(), mesh.GetInstanceID());
}
} // namespace

bool AppendSubMeshTriangles(const Mesh& mesh, uint32_t subMesh, std::vector<uint16_t>& triangles)
{
    const uint16_t* indices = mesh.GetSubMeshIndexPointer(subMesh);
    const bool inRange = subMesh < mesh.GetSubMeshCount();
    // The range stays null for a bad index, and the test below stops before reading it. Its end is
    // computed in 64 bits: a first byte of 4294967290 plus 6 two-byte indices would wrap to 6 in
    // 32 bits and pass the check.
    const SubMesh* range = inRange ? &mesh.GetSubMesh(subMesh) : nullptr;
    // A range past the stored indices counts as out of bounds too: nothing beyond the buffer is read.
    if (!inRange || (range->indexCount != 0 &&
                     (indices == nullptr ||
                      uint64_t(range->firstByte) + uint64_t(range->indexCount) * 2 > mesh.GetIndexBuffer().size())))
    {
        ErrorString("Failed getting triangles. Submesh index is out of bounds.");
        return false;
    }
    if (range->topology == kMeshTopologyTriangles)
    {
        triangles.insert(triangles.end(), indices, indices + range->indexCount);
        return true;
    }
    if (range->topology == kMeshTopologyTriangleStrip)
    {
        // Earlier sub-meshes already occupy the front of the list, so the strip is written behind
        // them, through a pointer taken after the resize because growing may move the storage.
        // With 9 indices present, a 4-index strip without degenerate triangles adds 2 triangles
        // and the list ends at 15.
        const size_t at = triangles.size();
        triangles.resize(at + size_t(CountStripTriangles(indices, range->indexCount)) * 3);
        StripToTriangles(indices, range->indexCount, triangles.data() + at);
        return true;
    }
    // Triangles appended by earlier sub-meshes stay in the list on this failure, so its contents
    // are partial.
    ErrorString("Failed to extract collision data: non-triangle mesh.");
    return false;
}

// Vertices A, B, A, C become A, B, C with the remap 0, 1, 0, 2, and a triangle 2, 1, 3 becomes 0,
// 1, 2. Compacting in place works because the write position never passes the read position.
// Triangles that collapse through welding are not removed here.
void WeldBitIdentical(std::vector<Vector3f>& vertices, std::vector<uint16_t>& indices, std::vector<int32_t>& outRemap)
{
    std::unordered_map<PositionBits, int32_t, PositionBitsHash> kept;
    kept.reserve(vertices.size());
    outRemap.assign(vertices.size(), 0);
    int32_t keptCount = 0;
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        PositionBits key;
        // Copies x, y and z in one go, which relies on the three floats lying next to each other.
        std::memcpy(key.bits, &vertices[i].x, sizeof(key.bits));
        // For a known position emplace leaves the map alone and returns the existing entry, so
        // duplicates map to the first occurrence.
        const auto [found, inserted] = kept.emplace(key, keptCount);
        if (inserted)
            vertices[keptCount++] = vertices[i];
        outRemap[i] = found->second;
    }
    // Without duplicates the remap is the identity and the indices are already right.
    if (static_cast<size_t>(keptCount) == vertices.size())
        return;
    vertices.resize(keptCount);
    // An index past the vertices is left as it is. A welded index is never larger than the
    // original one, so the cast cannot cut it off.
    for (uint16_t& index : indices)
        if (index < outRemap.size())
            index = static_cast<uint16_t>(outRemap[index]);
}

// Welding waits until every sub-mesh is appended, because it rewrites the whole index list. After
// a false return the output vectors may be partly filled.
bool ExtractCollisionData(const Mesh& mesh, std::vector<Vector3f>& outVertices, std::vector<uint16_t>& outIndices,
                          std::vector<int32_t>& outRemap)
{
    if (mesh.GetVertexCount() == 0)
        return false;
    if (!mesh.GetIsReadable())
    {
        ErrorStringObject("CollisionMeshData couldn't be created because the mesh has been marked as non-accessible",
                          mesh.GetInstanceID());
        return false;
    }
    outVertices.resize(mesh.GetVertexCount());
    mesh.CopyVertices(outVertices.data());
    outIndices.clear();
    for (uint32_t subMesh = 0; subMesh < mesh.GetSubMeshCount(); ++subMesh)
        if (!AppendSubMeshTriangles(mesh, subMesh, outIndices))
            return false;
    WeldBitIdentical(outVertices, outIndices, outRemap);
    return true;
}

// The two values are loaded separately, so a cooking that starts in between can show in one and
// not the other.
CollisionCookingCounts GetCollisionCookingCounts()
{
    CollisionCookingCounts counts;
    counts.mainThread = g_MainThreadCookings.load(std::memory_order_relaxed);
    counts.otherThreads = g_OtherThreadCookings.load(std::memory_order_relaxed);
    return counts;
}

// The attempt is counted before extraction, so meshes that turn out to be empty, unreadable or
// refused count too.
bool CookCollisionMesh(const Mesh& mesh, bool convex, const Matrix4x4f& matrix, int32_t transformKind,
                       MemoryStream& stream)
{
    (IsMainThread() ? g_MainThreadCookings : g_OtherThreadCookings).fetch_add(1, std::memory_order_relaxed);
    std::vector<Vector3f> vertices;
    std::vector<uint16_t> indices;
    std::vector<int32_t> remap;
    if (!ExtractCollisionData(mesh, vertices, indices, remap))
        return false;
    // Welding has already happened, so positions that only the matrix makes equal, for example by
    // a zero scale on one axis, stay separate.
    if (transformKind != 0)
        for (Vector3f& v : vertices)
            v = matrix.MultiplyPoint3(v);
    // The kit takes no single triangle: the same one twice.
    if (indices.size() == 3)
        indices.insert(indices.end(), {indices[0], indices[1], indices[2]});
    physkit::CookingError error = physkit::CookingError::None;
    bool cooked = false;
    // The convex description takes points only: the triangle list plays no part, so vertices that
    // no triangle uses count as well, and a mirroring matrix needs no winding flag.
    if (convex)
    {
        physkit::ConvexMeshDesc desc;
        desc.numVertices = static_cast<uint32_t>(vertices.size());
        desc.pointStrideBytes = 12;
        desc.points = vertices.data();
        desc.flags = physkit::kConvexComputeConvex;
        cooked = physkit::cookConvexMesh(desc, stream, &error);
    }
    else
    {
        physkit::TriangleMeshDesc desc;
        desc.numVertices = static_cast<uint32_t>(vertices.size());
        desc.numTriangles = static_cast<uint32_t>(indices.size() / 3);
        desc.pointStrideBytes = 12;
        // Three 16-bit indices per triangle make 6 bytes, which matches the index flag set below.
        desc.triangleStrideBytes = 6;
        desc.points = vertices.data();
        desc.triangles = indices.data();
        // Mirrored positions turn each triangle's winding round, and the flip flag compensates
        // without rewriting the indices.
        desc.flags = physkit::kMesh16BitIndices |
                     ((transformKind & kCollisionTransformMirrors) != 0 ? physkit::kMeshFlipNormals : 0u);
        desc.heightFieldVerticalAxis = 255;
        desc.convexEdgeThreshold = 0.001f;
        cooked = physkit::cookTriangleMesh(desc, stream, &error);
    }
    // Bad points and oversized meshes are named; an empty or flat mesh simply has no shape.
    if (!cooked && (error == physkit::CookingError::NonFinitePoint || error == physkit::CookingError::TooManyTriangles))
        ReportCookingRefusal(mesh, error, indices.size() / 3);
    return cooked;
}
