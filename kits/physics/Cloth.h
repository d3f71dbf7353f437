// Cloth: sheets of triangles simulated as Bullet soft bodies inside a scene, colliding with its shapes, attached to
// them, holding pressure and tearing; the results are written into the caller's receive buffers after every step.
//
// Cooked cloth mesh (the kit's own format, little-endian): "TVXK", format version (uint32, kCookedFormatVersion),
// kind 3 (uint32), flags (uint32: kClothMeshTearable kept), point count (uint32), triangle count (uint32), the
// points (3 float32 each), the triangles (3 uint32 each). The reader checks every count against the bytes left,
// every index against the point count and every point for being finite.
//
// The laws the engine computes from:
// - Mass: a vertex weighs density x one third of the area of the rest triangles around it (a vertex in no triangle
//   weighs density x 1e-4 so it is never fixed).
// - Stretching: every triangle edge is a link with stiffness stretchingStiffness (0..1] that keeps its rest length.
// - Bending: with kClothBending, every edge shared by two triangles adds a link between the two opposite vertices,
//   of stiffness bendingStiffness; without it there is no bending resistance.
// - Damping: with kClothDamping, each step keeps (1 - dampingCoefficient) of every vertex's velocity relative to the
//   cloth's mean.
// - Gravity (kClothGravity) and externalAcceleration act on every vertex of an awake cloth.
// - Pressure: with kClothPressure on a closed mesh (every edge between two triangles; an open or flattened one holds
//   no pressure), every vertex is pushed along its normal by
//   pressure x kPressureScale x its area / the enclosed volume, so a pressure above 0 inflates the cloth.
// - Friction: the contact friction with shapes, 0..1.
// - Collisions: vertices keep thickness away from the scene's shapes whose groups the scene lets meet the cloth's
//   collisionGroup (fixed at creation); with kClothCollisionTwoway a dynamic body
//   takes collisionResponseCoefficient of the push back (0 keeps the body as it would be without the cloth).
// - Attachment: attachToShape fixes every vertex inside the shape (or within thickness of its surface) to the shape
//   at its current place. kAttachmentTwoway lets a dynamic body feel attachmentResponseCoefficient of the cloth's
//   pull; kAttachmentTearable lets the attachment of a vertex break when one of its links is stretched beyond
//   attachmentTearFactor x its rest length.
// - Tearing (kClothTearable): after a step, a link stretched beyond tearFactor x its rest length splits one of its
//   vertices: a new vertex is appended with the old vertex's position, velocity and mass (its parent index is the old
//   vertex), the triangles around the old vertex on the far side of the link's midplane take the new vertex, and
//   the links are made again from the triangles. Tearing stops for the step (and for good, once full) when the
//   vertex or index buffer has no room left.
// - Sleep: a cloth whose vertices all move slower than sleepLinearVelocity falls asleep once its wake counter has
//   run out; wakeUp(counter) keeps it awake for counter seconds of simulated time; a sleeping cloth does not move.
// - Skinned constraints (setConstrainPositions, setConstrainNormals, setConstrainCoefficients): once a cloth has
//   coefficients and constraint positions, every step ends by projecting each vertex i onto its constraint, with
//   target p, unit normal n (zero when no normals were given) and coefficients (d, b, r, s):
//   - Collision sphere: when s > 0, a vertex inside the sphere of radius r centred at p - n x (s + r) is moved
//     radially to its surface (the sphere stands behind the skin and keeps the cloth off the body).
//   - Maximum distance, applied last so it always holds: with b clamped to [-1, 1], the vertex is held within
//     d x (1 - |b|) of the centre p + n x (b x d); a vertex further away is moved onto that sphere along the line
//     to its centre, and the part of its velocity that points outwards is removed. Since |b x d| + d x (1 - |b|)
//     is d, every vertex ends the step within d of its target; a vertex with d = 0 sits exactly on it.
//   setPositions places every vertex at the given position with zero velocity.
// After every step of the scene the kit writes the positions, normals, triangle indices and parent indices (each
// vertex's own index for vertices that were not torn off) into the mesh data and their counts through its
// addresses, for every cloth that was awake in the step (and once when the cloth is made).
#pragma once

#include "kits/physics/KitMemory.h"
#include "kits/physics/PhysMath.h"

#include <cstdint>

class btSoftBody;
struct btSoftBodyWorldInfo;

namespace physkit
{
class Stream;
class Scene;
class Shape;
class Actor;
enum class CookingError : int32_t;

constexpr float kPressureScale = 100.0f;

enum ClothMeshFlag : uint32_t
{
    kClothMesh16BitIndices = 2,
    kClothMeshTearable = 256,
};

struct ClothMeshDesc
{
    uint32_t numVertices = 0;
    uint32_t numTriangles = 0;
    uint32_t pointStrideBytes = 12;
    uint32_t triangleStrideBytes = 12;
    const void* points = nullptr;
    const void* triangles = nullptr;
    uint32_t flags = 0;  // ClothMeshFlag bits
};

// False (with the reason) and the stream untouched on failure: no vertices or no triangles, null arrays, strides
// too small, an index past the points, a point that is not finite.
bool cookClothMesh(const ClothMeshDesc& desc, Stream& stream, CookingError* outError = nullptr);

class ClothMesh
{
public:
    uint32_t getNbPoints() const { return static_cast<uint32_t>(m_Points.size()); }
    uint32_t getNbTriangles() const { return static_cast<uint32_t>(m_Triangles.size() / 3); }
    const Vec3* getPoints() const { return m_Points.data(); }
    const uint32_t* getTriangles() const { return m_Triangles.data(); }
    uint32_t getFlags() const { return m_Flags; }
    uint32_t getReferenceCount() const { return m_References; }

    // Kit-internal.
    uint32_t m_References = 0;
    ClothMesh* m_Next = nullptr;

private:
    PHYSKIT_KIT_ALLOCATED;
    friend class Sdk;
    ClothMesh() = default;
    ~ClothMesh() = default;
    bool read(Stream& stream);

    KitVector<Vec3> m_Points;
    KitVector<uint32_t> m_Triangles;
    uint32_t m_Flags = 0;
};

// Per-vertex limits of a skinned cloth around its constraint positions (16 bytes, the order of the stored form).
struct ConstrainCoefficients
{
    float maxDistance = 0.0f;            // >= 0
    float maxDistanceBias = 0.0f;        // moves the allowed sphere along the normal; clamped to [-1, 1]
    float collisionSphereRadius = 0.0f;  // >= 0
    float collisionSphereDistance = 0.0f;
};
static_assert(sizeof(ConstrainCoefficients) == 16, "coefficients are passed as 16-byte records");

enum ClothFlag : uint32_t
{
    kClothPressure = 0x1,
    kClothStatic = 0x2,            // kept and read back
    kClothDisableCollision = 0x4,  // kept and read back
    kClothSelfCollision = 0x8,
    kClothGravity = 0x20,
    kClothBending = 0x40,
    kClothDamping = 0x100,
    kClothCollisionTwoway = 0x200,
    kClothTearable = 0x1000,
};

enum ClothAttachmentFlag : uint32_t
{
    kAttachmentTwoway = 1,
    kAttachmentTearable = 2,
};

enum MeshDataFlag : uint32_t
{
    kMeshData16BitIndices = 1,
};

// Where the kit writes a cloth's results. Buffers may be null (not written); counts are written when their address
// is set.
struct MeshData
{
    void* verticesPosBegin = nullptr;
    void* verticesNormalBegin = nullptr;
    uint32_t verticesPosByteStride = 12;
    uint32_t verticesNormalByteStride = 12;
    uint32_t maxVertices = 0;
    uint32_t* numVerticesPtr = nullptr;
    void* indicesBegin = nullptr;
    uint32_t indicesByteStride = 4;
    uint32_t maxIndices = 0;
    uint32_t* numIndicesPtr = nullptr;
    void* parentIndicesBegin = nullptr;
    uint32_t parentIndicesByteStride = 4;
    uint32_t maxParentIndices = 0;
    uint32_t* numParentIndicesPtr = nullptr;
    uint32_t flags = 0;  // MeshDataFlag bits
};

struct ClothDesc
{
    ClothMesh* clothMesh = nullptr;
    Pose globalPose;  // places the mesh's points
    float thickness = 0.01f;                  // > 0
    float selfCollisionThickness = 0.2f;      // >= 0
    float density = 1.0f;                     // > 0
    float bendingStiffness = 1.0f;            // 0..1
    float stretchingStiffness = 1.0f;         // (0, 1]
    float dampingCoefficient = 0.5f;          // 0..1
    float friction = 0.5f;                    // 0..1
    float pressure = 1.0f;                    // >= 0
    float tearFactor = 1.5f;                  // > 1
    float collisionResponseCoefficient = 0.2f;  // >= 0
    float attachmentResponseCoefficient = 0.2f; // 0..1
    float attachmentTearFactor = 1.5f;        // > 1
    uint32_t solverIterations = 5;            // >= 1
    Vec3 externalAcceleration;
    float wakeUpCounter = 0.4f;               // >= 0
    float sleepLinearVelocity = 0.01f;        // >= 0
    uint16_t collisionGroup = 0;              // 0..31
    uint32_t flags = kClothGravity;           // ClothFlag bits
    MeshData meshData;
    void* userData = nullptr;

    bool IsValid(const char** outField = nullptr) const;
};

class Cloth
{
public:
    Scene& getScene() const { return *m_Scene; }
    ClothMesh* getClothMesh() const { return m_Mesh; }
    void* userData = nullptr;

    // Refused values (outside the ranges of ClothDesc, not finite) are reported and the old value stays.
    void setThickness(float thickness);
    float getThickness() const { return m_Thickness; }
    void setSelfCollisionThickness(float thickness);
    float getSelfCollisionThickness() const { return m_SelfCollisionThickness; }
    float getDensity() const { return m_Density; }
    void setBendingStiffness(float stiffness);
    float getBendingStiffness() const { return m_BendingStiffness; }
    void setStretchingStiffness(float stiffness);
    float getStretchingStiffness() const { return m_StretchingStiffness; }
    void setDampingCoefficient(float damping);
    float getDampingCoefficient() const { return m_Damping; }
    void setFriction(float friction);
    float getFriction() const { return m_Friction; }
    void setPressure(float pressure);
    float getPressure() const { return m_Pressure; }
    void setTearFactor(float factor);
    float getTearFactor() const { return m_TearFactor; }
    void setCollisionResponseCoefficient(float coefficient);
    float getCollisionResponseCoefficient() const { return m_CollisionResponse; }
    void setAttachmentResponseCoefficient(float coefficient);
    float getAttachmentResponseCoefficient() const { return m_AttachmentResponse; }
    void setAttachmentTearFactor(float factor);
    float getAttachmentTearFactor() const { return m_AttachmentTearFactor; }
    void setExternalAcceleration(Vec3 acceleration);
    Vec3 getExternalAcceleration() const { return m_ExternalAcceleration; }
    void setFlags(uint32_t flags);
    uint32_t getFlags() const { return m_Flags; }
    uint16_t getGroup() const { return m_Group; }

    // Fixes the vertices inside the shape (ClothAttachmentFlag bits); the number of vertices attached.
    uint32_t attachToShape(const Shape& shape, uint32_t attachmentFlags);
    uint32_t getNbAttachedVertices() const;

    // Skinned constraints, one record per vertex of the cloth (count must be getNbVertices()). Positions and normals
    // are read strideBytes apart (at least 12). A wrong count, a null array, a value that is not finite or a negative
    // distance or radius is refused with a message and the cloth keeps what it had; false then.
    bool setConstrainPositions(const void* positions, uint32_t count, uint32_t strideBytes = 12);
    bool setConstrainNormals(const void* normals, uint32_t count, uint32_t strideBytes = 12);
    bool setConstrainCoefficients(const ConstrainCoefficients* coefficients, uint32_t count);
    bool setPositions(const void* positions, uint32_t count, uint32_t strideBytes = 12);
    bool hasConstraints() const;
    ConstrainCoefficients getConstrainCoefficient(uint32_t vertex) const;
    Vec3 getConstrainPosition(uint32_t vertex) const;

    void wakeUp(float wakeCounter = 0.4f);
    void putToSleep();
    bool isSleeping() const { return m_Sleeping; }
    float getWakeCounter() const { return m_WakeCounter; }

    // Vertices and triangles of the simulation now (torn vertices included): what the scenes balance cloth work by.
    uint32_t getNbElements() const;
    uint32_t getNbVertices() const;
    Vec3 getPosition(uint32_t vertex) const;
    // The enclosed volume of the triangles (closed meshes).
    float getVolume() const;

    // Kit-internal: the scene steps its cloths through these.
    btSoftBody* softBody() const { return m_Body; }
    void beforeStep(float dt);
    void solve(float dt);
    void afterStep(float dt);
    void actorReleased(const Actor& actor);
    // The distance fields the vertices meet shapes through are kept per shape: a resized or released shape's go.
    void shapesChanged();

private:
    PHYSKIT_KIT_ALLOCATED;
    friend class Scene;
    Cloth(Scene& scene, ClothMesh& mesh);
    ~Cloth();
    bool build(const ClothDesc& desc);
    void rebuildLinks();
    void updateMaterials();
    bool tear();
    void breakAttachments();
    struct Attachment;
    void release(const Attachment& attachment);
    void writeResults();
    bool refuse(const char* operation, float value) const;
    bool readVectors(const char* operation, const void* data, uint32_t count, uint32_t strideBytes,
                     KitVector<Vec3>& out) const;
    void projectOntoConstraints();

    Scene* m_Scene;
    ClothMesh* m_Mesh;
    btSoftBody* m_Body = nullptr;
    btSoftBodyWorldInfo* m_WorldInfo = nullptr;
    KitVector<Vec3> m_RestPositions;
    KitVector<uint32_t> m_Parents;
    KitVector<float> m_Masses;
    KitVector<Attachment>* m_Attachments = nullptr;
    KitVector<Vec3> m_ConstrainPositions;
    KitVector<Vec3> m_ConstrainNormals;
    KitVector<ConstrainCoefficients> m_Coefficients;
    MeshData m_MeshData;
    float m_Thickness = 0.01f;
    float m_SelfCollisionThickness = 0.2f;
    float m_Density = 1.0f;
    float m_BendingStiffness = 1.0f;
    float m_StretchingStiffness = 1.0f;
    float m_Damping = 0.5f;
    float m_Friction = 0.5f;
    float m_Pressure = 1.0f;
    float m_TearFactor = 1.5f;
    float m_CollisionResponse = 0.2f;
    float m_AttachmentResponse = 0.2f;
    float m_AttachmentTearFactor = 1.5f;
    Vec3 m_ExternalAcceleration;
    float m_WakeCounter = 0.4f;
    float m_SleepVelocity = 0.01f;
    uint32_t m_Flags = kClothGravity;
    uint16_t m_Group = 0;
    bool m_Sleeping = false;
    bool m_Full = false;
    bool m_Closed = false;
};
} // namespace physkit
