// Cooking: triangle meshes and convex hulls turned into the kit's cooked bytes, and the meshes and height fields the
// SDK makes from them.
//
// Cooked format (the kit's own; every value little-endian):
//   "TVXK" (4 bytes), format version (uint32, kCookedFormatVersion), kind (uint32: 1 triangle mesh, 2 convex mesh),
//   then for a triangle mesh: flags (uint32, kMeshFlipNormals is already applied), point count (uint32), triangle
//   count (uint32), the points (3 float32 each), the triangles (3 uint32 each), the face count of the source
//   (uint32) and, when degenerate triangles were dropped, one uint32 per kept triangle giving its source face
//   (otherwise none);
//   for a convex mesh: point count (uint32), the hull's points (3 float32 each).
// The reader takes the bytes as outside input: every count is checked against the bytes left before anything is
// sized, every index against the point count and every point for being finite; a convex mesh's hull is computed
// again from its points.
//
// Cooking behaviour:
// - Triangle meshes: triangles with two equal indices or no area are dropped; kMeshFlipNormals reverses the winding.
//   A triangle mesh is cut into parts of at most kTrianglesPerPart triangles, each its own piece of Bullet's
//   quantized tree, so face numbers never overflow the tree's triangle field; more than kMaxCookedTriangles
//   triangles are refused. A ray hit reports the source face number and (u, v): the impact is
//   (1 - u - v) p0 + u p1 + v p2 of that face's points in their stored order.
// - Smooth sphere collisions (kMeshSmoothSphereCollisions on a shape): kept and read back; the kit's sphere contacts
//   are already taken with each triangle's closest point, so the flag changes no contact.
// - Convex meshes: with kConvexComputeConvex the hull of the points is computed (Bullet's hull computer); a hull is
//   kept to kMaxConvexVertices vertices (when it has more, the hull of the ones farthest from the centre is taken).
//   Points that are all coincident, collinear or coplanar make no hull: cooking fails.
// - Any point that is not finite fails cooking (kCookingNonFinitePoint).
// Cooking touches nothing but its description and its stream: it may run on any thread while scenes step.
#pragma once

#include "kits/physics/KitMemory.h"
#include "kits/physics/PhysMath.h"

#include <cstdint>

class btTriangleIndexVertexArray;
class btBvhTriangleMeshShape;

namespace physkit
{
// The byte stream cooked data goes through; values in the machine's byte order. Reads past the end give 0.
class Stream
{
public:
    virtual ~Stream() = default;
    virtual uint8_t readByte() = 0;
    virtual uint16_t readWord() = 0;
    virtual uint32_t readDword() = 0;
    virtual float readFloat() = 0;
    virtual double readDouble() = 0;
    // Nothing is copied when fewer than count bytes are left.
    virtual void readBuffer(void* destination, uint32_t count) = 0;
    virtual void storeByte(uint8_t value) = 0;
    virtual void storeWord(uint16_t value) = 0;
    virtual void storeDword(uint32_t value) = 0;
    virtual void storeFloat(float value) = 0;
    virtual void storeDouble(double value) = 0;
    virtual void storeBuffer(const void* source, uint32_t count) = 0;
    // The bytes a read can still take.
    virtual uint64_t bytesLeft() const = 0;
};

constexpr uint32_t kCookedFormatVersion = 1;
constexpr uint32_t kTrianglesPerPart = 1u << 21;     // Bullet's quantized tree numbers 2^21 triangles per part
constexpr uint32_t kMaxCookedTriangles = 1u << 24;   // 8 parts
constexpr uint32_t kMaxConvexVertices = 256;

enum MeshFlag : uint32_t
{
    kMeshFlipNormals = 1,       // the description's winding is reversed
    kMesh16BitIndices = 2,      // triangles are uint16 (else uint32)
};

enum MeshShapeFlag : uint32_t
{
    kMeshSmoothSphereCollisions = 1,
};

struct TriangleMeshDesc
{
    uint32_t numVertices = 0;
    uint32_t numTriangles = 0;
    uint32_t pointStrideBytes = 12;
    uint32_t triangleStrideBytes = 12;
    const void* points = nullptr;
    const void* triangles = nullptr;
    uint32_t flags = 0;                    // MeshFlag bits
    uint8_t heightFieldVerticalAxis = 255; // 255: not a height field; kept for the caller
    float convexEdgeThreshold = 0.001f;    // kept for the caller
};

enum ConvexFlag : uint32_t
{
    kConvexFlipNormals = 1,
    kConvex16BitIndices = 2,
    kConvexComputeConvex = 4,  // the hull is computed from the points; without it the points must be a hull already
};

struct ConvexMeshDesc
{
    uint32_t numVertices = 0;
    uint32_t pointStrideBytes = 12;
    const void* points = nullptr;
    uint32_t flags = 0;  // ConvexFlag bits
};

enum class CookingError : int32_t
{
    None = 0,
    InvalidDescription = 1,   // null arrays, strides too small, an index past the points
    NonFinitePoint = 2,
    TooManyTriangles = 3,
    NoHull = 4,               // coincident, collinear or coplanar points
    NoTriangles = 5,          // every triangle was degenerate
};
const char* CookingErrorText(CookingError error);

// Both answer false (with the reason when asked) and leave the stream as it was on failure.
bool cookTriangleMesh(const TriangleMeshDesc& desc, Stream& stream, CookingError* outError = nullptr);
bool cookConvexMesh(const ConvexMeshDesc& desc, Stream& stream, CookingError* outError = nullptr);

// A cooked triangle mesh; shared by every shape made from it.
class TriangleMesh
{
public:
    uint32_t getNbPoints() const { return static_cast<uint32_t>(m_Points.size()); }
    uint32_t getNbTriangles() const { return static_cast<uint32_t>(m_Triangles.size() / 3); }
    const Vec3* getPoints() const { return m_Points.data(); }
    const uint32_t* getTriangles() const { return m_Triangles.data(); }
    uint32_t getNbParts() const { return m_PartCount; }
    // The source face of a stored triangle.
    uint32_t sourceFace(uint32_t triangle) const { return m_Faces.empty() ? triangle : m_Faces[triangle]; }
    uint32_t getReferenceCount() const { return m_References; }
    const Bounds3& getLocalBounds() const { return m_Bounds; }

    // Kit-internal.
    btTriangleIndexVertexArray* meshInterface() const { return m_Interface; }
    btBvhTriangleMeshShape* treeShape() const { return m_Tree; }
    uint32_t m_References = 0;
    TriangleMesh* m_Next = nullptr;

private:
    PHYSKIT_KIT_ALLOCATED;
    friend class Sdk;
    TriangleMesh() = default;
    ~TriangleMesh();
    void buildTree();

    KitVector<Vec3> m_Points;
    KitVector<uint32_t> m_Triangles;
    KitVector<uint32_t> m_Faces;
    uint32_t m_PartCount = 0;
    Bounds3 m_Bounds;
    btTriangleIndexVertexArray* m_Interface = nullptr;
    btBvhTriangleMeshShape* m_Tree = nullptr;  // owns the tree every shape shares
};

// A cooked convex hull: its points, its faces as planes (outward unit normal n and d with n.p + d = 0 on the face)
// and each face's points in order around it.
class ConvexMesh
{
public:
    uint32_t getNbPoints() const { return static_cast<uint32_t>(m_Points.size()); }
    const Vec3* getPoints() const { return m_Points.data(); }
    uint32_t getNbFaces() const { return static_cast<uint32_t>(m_FaceStarts.size()) - 1; }
    Vec3 faceNormal(uint32_t face) const { return m_Planes[face].normal; }
    float facePlaneD(uint32_t face) const { return m_Planes[face].d; }
    // The points of a face, in order around it, as indices into the points.
    const uint32_t* facePoints(uint32_t face, uint32_t& count) const;
    float getVolume() const { return m_Volume; }
    Vec3 getCentroid() const { return m_Centroid; }
    // About the centroid, per unit mass, in the mesh's frame (diagonal part).
    Vec3 getInertiaPerMass() const { return m_Inertia; }
    uint32_t getReferenceCount() const { return m_References; }

    // Kit-internal.
    uint32_t m_References = 0;
    ConvexMesh* m_Next = nullptr;
    struct Plane
    {
        Vec3 normal;
        float d = 0.0f;
    };

private:
    PHYSKIT_KIT_ALLOCATED;
    friend class Sdk;
    ConvexMesh() = default;
    ~ConvexMesh() = default;
    bool build(const Vec3* points, uint32_t count);

    KitVector<Vec3> m_Points;
    KitVector<Plane> m_Planes;
    KitVector<uint32_t> m_FacePoints;
    KitVector<uint32_t> m_FaceStarts;
    float m_Volume = 0.0f;
    Vec3 m_Centroid;
    Vec3 m_Inertia;
};

// One height-field sample: the height and two material indices, the tessellation bit in the top bit of the second.
struct HeightFieldSample
{
    int16_t height = 0;
    uint8_t materialIndex0 = 0;
    uint8_t materialIndex1 = 0;  // bit 7: the cell's diagonal runs the other way
};

struct HeightFieldDesc
{
    uint32_t nbRows = 0;               // >= 2
    uint32_t nbColumns = 0;            // >= 2
    const void* samples = nullptr;     // row after row, HeightFieldSample
    uint32_t sampleStride = 4;         // >= 4
    float verticalExtent = 0.0f;       // finite
    float thickness = 0.0f;            // finite
    float convexEdgeThreshold = 0.0f;  // finite, >= 0
    uint32_t flags = 0;                // kept and read back
};

class HeightField
{
public:
    uint32_t getNbRows() const { return m_Rows; }
    uint32_t getNbColumns() const { return m_Columns; }
    int16_t getHeight(uint32_t row, uint32_t column) const { return m_Samples[row * m_Columns + column].height; }
    const HeightFieldSample& getSample(uint32_t row, uint32_t column) const { return m_Samples[row * m_Columns + column]; }
    float getVerticalExtent() const { return m_VerticalExtent; }
    float getThickness() const { return m_Thickness; }
    float getConvexEdgeThreshold() const { return m_ConvexEdgeThreshold; }
    uint32_t getFlags() const { return m_Flags; }
    uint32_t getReferenceCount() const { return m_References; }

    uint32_t m_References = 0;
    HeightField* m_Next = nullptr;

private:
    PHYSKIT_KIT_ALLOCATED;
    friend class Sdk;
    HeightField() = default;
    ~HeightField() = default;

    KitVector<HeightFieldSample> m_Samples;
    uint32_t m_Rows = 0;
    uint32_t m_Columns = 0;
    float m_VerticalExtent = 0.0f;
    float m_Thickness = 0.0f;
    float m_ConvexEdgeThreshold = 0.0f;
    uint32_t m_Flags = 0;
};
} // namespace physkit
