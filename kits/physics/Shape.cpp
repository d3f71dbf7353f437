// Shape: description checks, the Bullet child shapes and the per-shape settings.
#include "kits/physics/Shape.h"

#include "kits/physics/Actor.h"
#include "kits/physics/BulletBridge.h"
#include "kits/physics/CcdSkeleton.h"
#include "kits/physics/Cooking.h"
#include "kits/physics/Scene.h"
#include "kits/physics/Sdk.h"
#include "kits/physics/Wheel.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>

namespace physkit
{
namespace
{
// Upper limit of a box's collision margin; thinner boxes get a smaller one.
constexpr float kBoxMargin = 0.04f;

// Goes through the owning actor and its scene, so the shape must already belong to an actor.
Sdk& SdkOf(const Shape& shape)
{
    return shape.getActor().getScene().getSdk();
}

// Produces messages such as "setRadius: invalid radius". Setters call it before they change
// anything, so a refused value leaves the shape as it was.
bool Refuse(const Shape& shape, const char* operation, const char* argument)
{
    SdkOf(shape).error(ErrorCode::InvalidParameter, __FILE__, __LINE__, "%s: invalid %s", operation, argument);
    return false;
}

// Rejects NaN and infinities as well as zero and negative values.
bool IsPositiveFinite(float v)
{
    return IsFinite(v) && v > 0.0f;
}
} // namespace

// Bullet's box keeps its half extents without the margin and adds the margin back, so the outer
// size stays as asked. Half extents (1, 0.5, 0.02) give margin 0.02 and stored extents (0.98,
// 0.48, 0). Limiting the margin to the smallest extent keeps the stored ones from going negative.
void KitBoxShape::resize(Vec3 halfExtents)
{
    const float smallest = std::min({halfExtents.x, halfExtents.y, halfExtents.z});
    const float margin = std::min(kBoxMargin, smallest);
    m_collisionMargin = margin;
    m_implicitShapeDimensions = ToBullet(halfExtents) - btVector3(margin, margin, margin);
}

// The capsule lies along Y, and height is the distance between the cap centres. Radius 0.5 and
// height 2 store a half height of 1, for a total length of 3. The radius doubles as the collision
// margin.
void KitCapsuleShape::resize(float radius, float height)
{
    m_implicitShapeDimensions = btVector3(radius, 0.5f * height, radius);
    m_collisionMargin = radius;
}

// Names the first failing field, or writes null to outField when all pass. The material index is
// compared with the invalid marker alone; whether the scene has that material is not tested here.
bool ShapeDesc::IsValid(const char** outField) const
{
    const char* field = nullptr;
    if (!IsFinite(localPose) || !IsRotation(localPose.M))
        field = "ShapeDesc.localPose";
    else if (group >= kGroupCount)
        field = "ShapeDesc.group";
    else if (materialIndex == kInvalidMaterialIndex)
        field = "ShapeDesc.materialIndex";
    else if (!IsPositiveFinite(density))
        field = "ShapeDesc.density";
    if (outField != nullptr)
        *outField = field;
    return field == nullptr;
}

// The common fields are checked first and leave their own field name in outField when they fail.
// Half extents of 0 are accepted here, unlike a sphere's or capsule's sizes.
bool BoxShapeDesc::IsValid(const char** outField) const
{
    if (!ShapeDesc::IsValid(outField))
        return false;
    const bool ok = IsFinite(dimensions) && dimensions.x >= 0.0f && dimensions.y >= 0.0f && dimensions.z >= 0.0f;
    if (outField != nullptr)
        *outField = ok ? nullptr : "BoxShapeDesc.dimensions";
    return ok;
}

bool SphereShapeDesc::IsValid(const char** outField) const
{
    if (!ShapeDesc::IsValid(outField))
        return false;
    const bool ok = IsPositiveFinite(radius);
    if (outField != nullptr)
        *outField = ok ? nullptr : "SphereShapeDesc.radius";
    return ok;
}

bool CapsuleShapeDesc::IsValid(const char** outField) const
{
    if (!ShapeDesc::IsValid(outField))
        return false;
    // The first bad field wins, so a bad radius hides a bad height. Any flag bit other than
    // kCapsuleSweptShape is refused.
    const char* field = !IsPositiveFinite(radius) ? "CapsuleShapeDesc.radius"
                        : !IsPositiveFinite(height) ? "CapsuleShapeDesc.height"
                        : (capsuleFlags & ~uint32_t(kCapsuleSweptShape)) != 0 ? "CapsuleShapeDesc.capsuleFlags"
                                                    : nullptr;
    if (outField != nullptr)
        *outField = field;
    return field == nullptr;
}

// A missing mesh has to be caught here, because ConvexShape's constructor raises the mesh's
// reference count without a null test.
bool ConvexShapeDesc::IsValid(const char** outField) const
{
    if (!ShapeDesc::IsValid(outField))
        return false;
    const bool ok = meshData != nullptr;
    if (outField != nullptr)
        *outField = ok ? nullptr : "ConvexShapeDesc.meshData";
    return ok;
}

bool TriangleMeshShapeDesc::IsValid(const char** outField) const
{
    if (!ShapeDesc::IsValid(outField))
        return false;
    const bool ok = meshData != nullptr;
    if (outField != nullptr)
        *outField = ok ? nullptr : "TriangleMeshShapeDesc.meshData";
    return ok;
}

// Lets code that holds a plain ShapeDesc run the check of its concrete type. The casts rely on
// type() matching the real class of the object.
bool IsValidShapeDesc(const ShapeDesc& desc, const char** outField)
{
    switch (desc.type())
    {
    case ShapeType::Box:
        return static_cast<const BoxShapeDesc&>(desc).IsValid(outField);
    case ShapeType::Sphere:
        return static_cast<const SphereShapeDesc&>(desc).IsValid(outField);
    case ShapeType::Capsule:
        return static_cast<const CapsuleShapeDesc&>(desc).IsValid(outField);
    case ShapeType::Convex:
        return static_cast<const ConvexShapeDesc&>(desc).IsValid(outField);
    case ShapeType::TriangleMesh:
        return static_cast<const TriangleMeshShapeDesc&>(desc).IsValid(outField);
    case ShapeType::Wheel:
        return static_cast<const WheelShapeDesc&>(desc).IsValid(outField);
    }
    // Reached when type() returns a value outside the cases above.
    if (outField != nullptr)
        *outField = "ShapeDesc.type";
    return false;
}

// Takes ownership of bulletShape, which the destructor deletes.
Shape::Shape(Actor& actor, const ShapeDesc& desc, uint32_t id, btCollisionShape* bulletShape)
    : userData(desc.userData), m_Actor(&actor), m_Type(desc.type()), m_Id(id), m_LocalPose(desc.localPose),
      m_Flags(desc.shapeFlags), m_Group(desc.group), m_Material(desc.materialIndex), m_Density(desc.density),
      m_BulletShape(bulletShape)
{
    // ChildPairCollides reads this pointer to get from a Bullet child shape back to its group and
    // scene.
    m_BulletShape->setUserPointer(this);
    // Uses the setter so that the skeleton counts this shape as a user.
    setCCDSkeleton(desc.ccdSkeleton);
}

// Gives up the skeleton reference, without which releaseCCDSkeleton would keep refusing. For
// convex and triangle mesh shapes the derived destructor has already dropped the mesh reference by
// now.
Shape::~Shape()
{
    if (m_Skeleton != nullptr)
        --m_Skeleton->m_References;
    delete m_BulletShape;
}

// This and the casts below give null for any other type. They trust m_Type, taken from the
// description at construction, so each description type must be paired with its matching shape
// class.
BoxShape* Shape::isBox()
{
    return m_Type == ShapeType::Box ? static_cast<BoxShape*>(this) : nullptr;
}

SphereShape* Shape::isSphere()
{
    return m_Type == ShapeType::Sphere ? static_cast<SphereShape*>(this) : nullptr;
}

CapsuleShape* Shape::isCapsule()
{
    return m_Type == ShapeType::Capsule ? static_cast<CapsuleShape*>(this) : nullptr;
}

ConvexShape* Shape::isConvexMesh()
{
    return m_Type == ShapeType::Convex ? static_cast<ConvexShape*>(this) : nullptr;
}

TriangleMeshShape* Shape::isTriangleMesh()
{
    return m_Type == ShapeType::TriangleMesh ? static_cast<TriangleMeshShape*>(this) : nullptr;
}

WheelShape* Shape::isWheel()
{
    return m_Type == ShapeType::Wheel ? static_cast<WheelShape*>(this) : nullptr;
}

void Shape::setLocalPose(const Pose& pose)
{
    if (!IsFinite(pose) || !IsRotation(pose.M))
    {
        Refuse(*this, "setLocalPose", "pose");
        return;
    }
    // The pose is stored before the actor is told, as shapeChanged is not handed the new value.
    m_LocalPose = pose;
    m_Actor->shapeChanged();
}

// Passes through setLocalPose, so the same check and actor notice apply; the orientation is kept.
void Shape::setLocalPosition(Vec3 position)
{
    setLocalPose(WithPosition(m_LocalPose, position));
}

void Shape::setLocalOrientation(const Mat33& orientation)
{
    setLocalPose(WithOrientation(m_LocalPose, orientation));
}

// Worked out on each call from the actor's current pose. With an unrotated actor at (10,0,0), a
// local position of (0,1,0) gives (10,1,0).
Pose Shape::getGlobalPose() const
{
    return Multiply(m_Actor->getGlobalPose(), m_LocalPose);
}

// Moves the shape within its actor; the actor itself stays put. With an unrotated actor at
// (10,0,0), asking for (12,0,0) stores a local position of (2,0,0). Checking here first makes a
// bad argument get reported under this method's name.
void Shape::setGlobalPose(const Pose& pose)
{
    if (!IsFinite(pose) || !IsRotation(pose.M))
    {
        Refuse(*this, "setGlobalPose", "pose");
        return;
    }
    setLocalPose(Multiply(Inverse(m_Actor->getGlobalPose()), pose));
}

void Shape::setGroup(uint16_t group)
{
    if (group >= kGroupCount)
    {
        Refuse(*this, "setGroup", "group");
        return;
    }
    m_Group = group;
    // m_Group must be written before these two calls, since neither receives the new group.
    m_Actor->updateGroupMask();
    m_Actor->getScene().groupFiltersChanged(*m_Actor);
}

void Shape::setMaterial(uint16_t materialIndex)
{
    // The index has to name a material that this scene knows, a stricter test than the one in
    // ShapeDesc::IsValid.
    if (m_Actor->getScene().getMaterialFromIndex(materialIndex) == nullptr)
    {
        Refuse(*this, "setMaterial", "material index");
        return;
    }
    m_Material = materialIndex;
}

// Sets or clears the given bits and leaves the others alone. The trigger state is noted beforehand
// so that the scene refreshes its filters just when that state flips.
void Shape::setFlag(uint32_t flag, bool value)
{
    const bool wasTrigger = isTrigger();
    m_Flags = value ? (m_Flags | flag) : (m_Flags & ~flag);
    if (wasTrigger != isTrigger())
        m_Actor->getScene().groupFiltersChanged(*m_Actor);
}

void Shape::setCCDSkeleton(CcdSkeleton* skeleton)
{
    // The new skeleton is counted before the old one is let go, so setting the same skeleton again
    // goes from 1 to 2 and back to 1 without touching 0. Null detaches the current skeleton.
    if (skeleton != nullptr)
        ++skeleton->m_References;
    if (m_Skeleton != nullptr)
        --m_Skeleton->m_References;
    m_Skeleton = skeleton;
}

// The box is aligned to the world axes, so a rotated shape can get bounds larger than its own
// dimensions.
void Shape::getWorldBounds(Bounds3& bounds) const
{
    btVector3 minimum, maximum;
    m_BulletShape->getAabb(ToBullet(getGlobalPose()), minimum, maximum);
    bounds.min = FromBullet(minimum);
    bounds.max = FromBullet(maximum);
}

// Fills the fields shared by all shape types. The skeleton's reference count is not raised, so the
// description does not keep it alive.
void Shape::saveCommonToDesc(ShapeDesc& desc) const
{
    desc.localPose = m_LocalPose;
    desc.shapeFlags = m_Flags;
    desc.group = m_Group;
    desc.materialIndex = m_Material;
    desc.density = m_Density;
    desc.userData = userData;
    desc.ccdSkeleton = m_Skeleton;
}

// A new size is announced to the actor and the scene, whereas setLocalPose tells the actor alone.
void Shape::geometryChanged()
{
    m_Actor->shapeChanged();
    m_Actor->getScene().shapesChanged();
}

// Records the half extents without calling resize, so bulletShape must arrive already built to the
// description's size.
BoxShape::BoxShape(Actor& actor, const BoxShapeDesc& desc, uint32_t id, btCollisionShape* bulletShape)
    : Shape(actor, desc, id, bulletShape), m_Dimensions(desc.dimensions)
{
}

void BoxShape::setDimensions(Vec3 halfExtents)
{
    if (!IsFinite(halfExtents) || halfExtents.x < 0.0f || halfExtents.y < 0.0f || halfExtents.z < 0.0f)
    {
        Refuse(*this, "setDimensions", "half extents");
        return;
    }
    m_Dimensions = halfExtents;
    // The cast requires that the Bullet shape was created as a KitBoxShape. It is resized in
    // place, so pointers to it stay good.
    static_cast<KitBoxShape*>(m_BulletShape)->resize(halfExtents);
    geometryChanged();
}

SphereShape::SphereShape(Actor& actor, const SphereShapeDesc& desc, uint32_t id, btCollisionShape* bulletShape)
    : Shape(actor, desc, id, bulletShape), m_Radius(desc.radius)
{
}

void SphereShape::setRadius(float radius)
{
    if (!IsPositiveFinite(radius))
    {
        Refuse(*this, "setRadius", "radius");
        return;
    }
    m_Radius = radius;
    static_cast<btSphereShape*>(m_BulletShape)->setUnscaledRadius(radius);
    geometryChanged();
}

CapsuleShape::CapsuleShape(Actor& actor, const CapsuleShapeDesc& desc, uint32_t id, btCollisionShape* bulletShape)
    : Shape(actor, desc, id, bulletShape), m_Radius(desc.radius), m_Height(desc.height),
      m_CapsuleFlags(desc.capsuleFlags)
{
}

// These are the centres of the two caps, not the tips: height 2 gives local points at y -1 and 1,
// and the radius reaches beyond them.
void CapsuleShape::getWorldAxis(Vec3& start, Vec3& end) const
{
    const Pose pose = getGlobalPose();
    start = Transform(pose, Vec3{0.0f, -0.5f * m_Height, 0.0f});
    end = Transform(pose, Vec3{0.0f, 0.5f * m_Height, 0.0f});
}

// Goes through setDimensions with the current height, because resize needs both values.
void CapsuleShape::setRadius(float radius)
{
    setDimensions(radius, m_Height);
}

void CapsuleShape::setHeight(float height)
{
    setDimensions(m_Radius, height);
}

void CapsuleShape::setDimensions(float radius, float height)
{
    if (!IsPositiveFinite(radius) || !IsPositiveFinite(height))
    {
        // When both values are bad, the report names the radius.
        Refuse(*this, "setDimensions", !IsPositiveFinite(radius) ? "radius" : "height");
        return;
    }
    m_Radius = radius;
    m_Height = height;
    static_cast<KitCapsuleShape*>(m_BulletShape)->resize(radius, height);
    geometryChanged();
}
namespace
{
// Largest distance by which a convex hull is shrunk, and so its largest margin.
constexpr float kHullMargin = 0.04f;
} // namespace

btCollisionShape* MakeConvexBulletShape(const ConvexMesh& mesh)
{
    // The hull is shrunk by the margin Bullet adds back, so the collision surface stays where the hull is (its
    // edges rounded by the margin).
    btConvexHullComputer shrunk;
    // The last argument limits the shrink to a quarter of the hull's inner radius: at inner radius
    // 0.1 the margin becomes 0.025 instead of 0.04. The return value is the shrink actually
    // applied.
    const float margin = shrunk.compute(&mesh.getPoints()[0].x, static_cast<int>(sizeof(Vec3)),
                                        static_cast<int>(mesh.getNbPoints()), kHullMargin, 0.25f);
    auto* shape = new btConvexHullShape();
    // Fewer than four vertices cannot enclose a volume. In that case, or when nothing was shrunk,
    // the mesh's original points are used with margin 0, which also leaves the surface in place.
    const bool useShrunk = margin > 0.0f && shrunk.vertices.size() >= 4;
    if (useShrunk)
        for (int i = 0; i < shrunk.vertices.size(); ++i)
            shape->addPoint(shrunk.vertices[i], false);
    else
        for (uint32_t i = 0; i < mesh.getNbPoints(); ++i)
            shape->addPoint(ToBullet(mesh.getPoints()[i]), false);
    // The points were added with bounds updates switched off, so the bounds are computed once
    // here.
    shape->recalcLocalAabb();
    shape->setMargin(useShrunk ? margin : 0.0f);
    return shape;
}

btCollisionShape* MakeTriangleMeshBulletShape(const TriangleMesh& mesh)
{
    // Every shape shares the mesh's tree; the shape never frees it.
    const Bounds3& bounds = mesh.getLocalBounds();
    // The final false stops Bullet from building a tree of its own; the mesh's ready-made one is
    // attached next. The shape reads the mesh's data and tree, so the mesh must outlive it.
    auto* shape = new btBvhTriangleMeshShape(mesh.meshInterface(), true, ToBullet(bounds.min), ToBullet(bounds.max),
                                             false);
    shape->setOptimizedBvh(mesh.treeShape()->getOptimizedBvh());
    return shape;
}

ConvexShape::ConvexShape(Actor& actor, const ConvexShapeDesc& desc, uint32_t id, btCollisionShape* bulletShape)
    : Shape(actor, desc, id, bulletShape), m_Mesh(desc.meshData), m_MeshFlags(desc.meshFlags)
{
    // Counted for as long as this shape lives; the destructor takes it back.
    ++m_Mesh->m_References;
}

ConvexShape::~ConvexShape()
{
    --m_Mesh->m_References;
}

// Together with the common part this fills the mesh pointer and flags. The mesh gains no reference
// from it.
void ConvexShape::saveToDesc(ConvexShapeDesc& desc) const
{
    saveCommonToDesc(desc);
    desc.meshData = m_Mesh;
    desc.meshFlags = m_MeshFlags;
}

TriangleMeshShape::TriangleMeshShape(Actor& actor, const TriangleMeshShapeDesc& desc, uint32_t id,
                                     btCollisionShape* bulletShape)
    : Shape(actor, desc, id, bulletShape), m_Mesh(desc.meshData), m_MeshFlags(desc.meshFlags)
{
    // Keeps the mesh counted as in use while the Bullet shape reads its triangles and tree.
    ++m_Mesh->m_References;
}

TriangleMeshShape::~TriangleMeshShape()
{
    --m_Mesh->m_References;
}

void TriangleMeshShape::saveToDesc(TriangleMeshShapeDesc& desc) const
{
    saveCommonToDesc(desc);
    desc.meshData = m_Mesh;
    desc.meshFlags = m_MeshFlags;
}
} // namespace physkit
