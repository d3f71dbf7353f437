// Shape: one child of an actor's compound: box, sphere or capsule, with its own local pose, group, material, flags,
// user data and optional CCD skeleton. Collision margins never change a shape's geometry: a box's margin is at most
// its smallest half extent, so thin and zero-size boxes collide where they are.
#pragma once

#include "kits/physics/KitMemory.h"
#include "kits/physics/PhysMath.h"

#include <cstdint>

class btCollisionShape;

namespace physkit
{
class Actor;
class CcdSkeleton;
class BoxShape;
class SphereShape;
class CapsuleShape;
class ConvexShape;
class TriangleMeshShape;
class WheelShape;
class ConvexMesh;
class TriangleMesh;
struct Ray;
struct RaycastHit;

enum class ShapeType : int32_t
{
    Box = 0,
    Sphere = 1,
    Capsule = 2,
    Convex = 3,
    TriangleMesh = 4,
    Wheel = 5,  // kits/physics/Wheel.h
};

enum ShapeFlag : uint32_t
{
    kShapeTriggerOnEnter = 1,
    kShapeTriggerOnLeave = 2,
    kShapeTriggerOnStay = 4,
    kShapeTriggerEnable = 7,          // any of the three makes the shape a trigger: it pushes and weighs nothing
    kShapeDisableRaycasting = 0x40,   // hidden from ray casts
    kShapeDynamicDynamicCcd = 0x2000, // the actor's CCD sweep also stops at dynamic bodies, not only static ones
    kShapeMassless = 0x10000,         // left out of the mass computed from the shapes
};

constexpr uint32_t kGroupCount = 32;

struct ShapeDesc
{
    Pose localPose;            // in the actor's frame
    uint32_t shapeFlags = 0;
    uint16_t group = 0;        // 0..31
    uint16_t materialIndex = 0;
    float density = 1.0f;      // > 0; relative weight of the shape in the mass computed from the shapes
    void* userData = nullptr;
    CcdSkeleton* ccdSkeleton = nullptr;

    ShapeType type() const { return m_Type; }
    bool IsValid(const char** outField = nullptr) const;

protected:
    explicit ShapeDesc(ShapeType type) : m_Type(type) {}

private:
    ShapeType m_Type;
};

struct BoxShapeDesc : ShapeDesc
{
    Vec3 dimensions = {1.0f, 1.0f, 1.0f};  // half extents, each >= 0
    BoxShapeDesc() : ShapeDesc(ShapeType::Box) {}
    bool IsValid(const char** outField = nullptr) const;
};

struct SphereShapeDesc : ShapeDesc
{
    float radius = 1.0f;  // > 0
    SphereShapeDesc() : ShapeDesc(ShapeType::Sphere) {}
    bool IsValid(const char** outField = nullptr) const;
};

enum CapsuleShapeFlag : uint32_t
{
    // The capsule stands for a sphere moving along its axis from the -Y end to the +Y end: its contact with a solid
    // is where the sphere first touches it on that path, pushed out by the part of the path beyond the touch.
    kCapsuleSweptShape = 1,
};

// Along the shape's Y axis; height is the length of the cylinder between the two hemisphere centres.
struct CapsuleShapeDesc : ShapeDesc
{
    float radius = 1.0f;  // > 0
    float height = 1.0f;  // > 0
    uint32_t capsuleFlags = 0;  // CapsuleShapeFlag bits
    CapsuleShapeDesc() : ShapeDesc(ShapeType::Capsule) {}
    bool IsValid(const char** outField = nullptr) const;
};

// A cooked convex hull (kits/physics/Cooking.h) in the shape's frame; shapes share the mesh.
struct ConvexShapeDesc : ShapeDesc
{
    ConvexMesh* meshData = nullptr;  // required
    uint32_t meshFlags = 0;          // MeshShapeFlag bits, kept and read back
    ConvexShapeDesc() : ShapeDesc(ShapeType::Convex) {}
    bool IsValid(const char** outField = nullptr) const;
};

// A cooked triangle mesh in the shape's frame: only static and kinematic actors take one (a dynamic actor's
// createShape refuses it, naming TriangleMeshShapeDesc). It has no volume: it adds nothing to a body's mass.
struct TriangleMeshShapeDesc : ShapeDesc
{
    TriangleMesh* meshData = nullptr;  // required
    uint32_t meshFlags = 0;            // MeshShapeFlag bits, kept and read back
    TriangleMeshShapeDesc() : ShapeDesc(ShapeType::TriangleMesh) {}
    bool IsValid(const char** outField = nullptr) const;
};

// The type-specific check of any shape description.
bool IsValidShapeDesc(const ShapeDesc& desc, const char** outField = nullptr);

class Shape
{
public:
    ShapeType getType() const { return m_Type; }
    Actor& getActor() const { return *m_Actor; }
    uint32_t id() const { return m_Id; }  // unique in its scene, in creation order

    BoxShape* isBox();  // null when the shape is of another type
    SphereShape* isSphere();
    CapsuleShape* isCapsule();
    ConvexShape* isConvexMesh();
    TriangleMeshShape* isTriangleMesh();
    WheelShape* isWheel();

    Pose getLocalPose() const { return m_LocalPose; }
    void setLocalPose(const Pose& pose);
    void setLocalPosition(Vec3 position);
    void setLocalOrientation(const Mat33& orientation);
    Pose getGlobalPose() const;
    void setGlobalPose(const Pose& pose);  // sets the local pose that gives it under the actor's current pose
    Vec3 getGlobalPosition() const { return getGlobalPose().t; }

    uint16_t getGroup() const { return m_Group; }
    void setGroup(uint16_t group);  // 0..31
    uint16_t getMaterial() const { return m_Material; }
    void setMaterial(uint16_t materialIndex);  // an index a material of the scene has
    uint32_t getFlags() const { return m_Flags; }
    bool getFlag(uint32_t flag) const { return (m_Flags & flag) == flag; }
    void setFlag(uint32_t flag, bool value);
    bool isTrigger() const { return (m_Flags & kShapeTriggerEnable) != 0; }
    float getDensity() const { return m_Density; }

    void* userData = nullptr;

    CcdSkeleton* getCCDSkeleton() const { return m_Skeleton; }
    void setCCDSkeleton(CcdSkeleton* skeleton);  // null removes it

    void getWorldBounds(Bounds3& bounds) const;
    // The ray test of this shape alone (kits/physics/Queries.h); group and ray-cast flag are not looked at.
    bool raycast(const Ray& ray, float maxDistance, uint32_t hintFlags, RaycastHit& hit, bool firstHit) const;

    // Kit-internal.
    btCollisionShape* bulletShape() const { return m_BulletShape; }

protected:
    PHYSKIT_KIT_ALLOCATED;
    friend class Actor;
    Shape(Actor& actor, const ShapeDesc& desc, uint32_t id, btCollisionShape* bulletShape);
    ~Shape();
    void geometryChanged();
    // The fields every description has, as the shape holds them now.
    void saveCommonToDesc(ShapeDesc& desc) const;

    Actor* m_Actor;
    ShapeType m_Type;
    uint32_t m_Id;
    Pose m_LocalPose;
    uint32_t m_Flags;
    uint16_t m_Group;
    uint16_t m_Material;
    float m_Density;
    CcdSkeleton* m_Skeleton = nullptr;
    btCollisionShape* m_BulletShape;
};

class BoxShape : public Shape
{
public:
    Vec3 getDimensions() const { return m_Dimensions; }
    void setDimensions(Vec3 halfExtents);  // each >= 0 and finite

private:
    PHYSKIT_KIT_ALLOCATED;
    friend class Actor;
    BoxShape(Actor& actor, const BoxShapeDesc& desc, uint32_t id, btCollisionShape* bulletShape);
    Vec3 m_Dimensions;
};

class SphereShape : public Shape
{
public:
    float getRadius() const { return m_Radius; }
    void setRadius(float radius);  // > 0 and finite

private:
    PHYSKIT_KIT_ALLOCATED;
    friend class Actor;
    SphereShape(Actor& actor, const SphereShapeDesc& desc, uint32_t id, btCollisionShape* bulletShape);
    float m_Radius;
};

class CapsuleShape : public Shape
{
public:
    float getRadius() const { return m_Radius; }
    float getHeight() const { return m_Height; }
    void setRadius(float radius);  // > 0 and finite
    void setHeight(float height);  // > 0 and finite
    void setDimensions(float radius, float height);
    uint32_t getCapsuleFlags() const { return m_CapsuleFlags; }
    bool isSwept() const { return (m_CapsuleFlags & kCapsuleSweptShape) != 0; }
    // The world ends of the axis: the -Y end first (where a swept capsule's sphere starts).
    void getWorldAxis(Vec3& start, Vec3& end) const;

private:
    PHYSKIT_KIT_ALLOCATED;
    friend class Actor;
    CapsuleShape(Actor& actor, const CapsuleShapeDesc& desc, uint32_t id, btCollisionShape* bulletShape);
    float m_Radius;
    float m_Height;
    uint32_t m_CapsuleFlags;
};
class ConvexShape : public Shape
{
public:
    ConvexMesh& getConvexMesh() const { return *m_Mesh; }
    uint32_t getMeshFlags() const { return m_MeshFlags; }
    // The description the shape was made from, read back.
    void saveToDesc(ConvexShapeDesc& desc) const;

private:
    PHYSKIT_KIT_ALLOCATED;
    friend class Actor;
    ConvexShape(Actor& actor, const ConvexShapeDesc& desc, uint32_t id, btCollisionShape* bulletShape);
    ~ConvexShape();
    ConvexMesh* m_Mesh;
    uint32_t m_MeshFlags;
};

class TriangleMeshShape : public Shape
{
public:
    TriangleMesh& getTriangleMesh() const { return *m_Mesh; }
    uint32_t getMeshFlags() const { return m_MeshFlags; }
    void saveToDesc(TriangleMeshShapeDesc& desc) const;

private:
    PHYSKIT_KIT_ALLOCATED;
    friend class Actor;
    TriangleMeshShape(Actor& actor, const TriangleMeshShapeDesc& desc, uint32_t id, btCollisionShape* bulletShape);
    ~TriangleMeshShape();
    TriangleMesh* m_Mesh;
    uint32_t m_MeshFlags;
};

// Kit-internal: the Bullet shapes of the mesh shapes.
btCollisionShape* MakeConvexBulletShape(const ConvexMesh& mesh);
btCollisionShape* MakeTriangleMeshBulletShape(const TriangleMesh& mesh);
} // namespace physkit
