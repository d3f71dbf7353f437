// Collider: the abstract component that owns one kit shape and keeps it in step with its game object: on the actor
// of the nearest active rigid body at or above it, or on a static actor of its own; placed from the transform, with
// the trigger flag, the layer as its group, the physic material's index and the contact-report level.
#pragma once

#include <cstdint>

#include "core/AABB.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "object/Component.h"
#include "object/PPtr.h"
#include "physics/PhysicsManager.h"
#include "serialize/SerializeObject.h"

namespace physkit
{
class CcdSkeleton;
class Shape;
struct Pose;
struct ShapeDesc;
} // namespace physkit

// The closed triangle mesh of a CCD skeleton, in the shape's own space; the largest primitive has 10 points and 16
// triangles.
struct CcdSkeletonMesh
{
    static constexpr uint32_t kMaxPoints = 10;
    static constexpr uint32_t kMaxTriangles = 16;
    Vector3f points[kMaxPoints];
    uint32_t triangles[kMaxTriangles][3] = {};
    uint32_t pointCount = 0;
    uint32_t triangleCount = 0;
};

class PhysicMaterial;
class Rigidbody;
class Transform;
struct Ray;
struct RaycastHit;

// "OnTransformChanged" mask bit 31: the collider moved its own centre.
constexpr uint32_t kColliderOwnChange = 0x80000000u;

class Collider : public Component
{
    using Super = Component;

public:
    static constexpr int32_t kClassID = ClassIDs::Collider;

    Collider(MemoryLabel label, ObjectCreationMode mode);
    ~Collider() override;

    void OnAfterLoad(int32_t mode) override;
    int32_t GetClassID() const override { return ClassIDs::Collider; }
    void OnEventMaskChanged(uint32_t gameObjectEventMask) override;
    void Deactivate(int32_t operation) override;
    DECLARE_OBJECT_SERIALIZE()

    static void RegisterClass();
    static void InitializeClass();

    // [Operations the concrete colliders fill in or override]
    virtual void ChangeEnabled(bool enabled);
    virtual bool AcceptsMaterial() const { return true; }
    virtual void ChangeIsTrigger(bool trigger);
    virtual AABB GetWorldBounds();
    // Each concrete collider releases its old shape, fills its kit description and commits it.
    virtual void BuildShape(Rigidbody* excluded) { (void)excluded; }
    virtual void RefreshShapeScale() {}
    virtual void ReleasePhysicsShape();
    virtual void RebuildShape();
    // The shape's pose relative to the body's transform; false with the error when it is not finite.
    bool ComputeLocalPoseInBody(Transform& own, Transform& body, physkit::Pose& outPose);
    virtual void HandleTransformChange(uint32_t changeMask);
    // The static actor's shape to its world pose; a pose that is not finite is refused with the error.
    void PlaceStaticShape();
    // The shape's world pose: the transform's position and rotation here; the primitives place it around their
    // centre point (and the capsule turns it onto its direction).
    virtual physkit::Pose ComputeWorldShapePose();
    // True while the shape sits at the transform's own origin, so a collider on the body's object needs no pose.
    virtual bool SitsAtTransformOrigin() const { return true; }
    // A closed mesh in the shape's space for the kit's swept test; null for a collider without one.
    virtual physkit::CcdSkeleton* BuildCCDSkeleton(float factor) { (void)factor; return nullptr; }

    // [Shared steps]
    Rigidbody* GetAttachedRigidbody() const;
    physkit::Shape* EnsureShape();
    void RecreateExcludingBody(Rigidbody* body);
    void RecreateIfActive();
    void AssignMaterial(PPtr<PhysicMaterial> material);
    PPtr<PhysicMaterial> GetMaterialReference() const { return m_Material; }
    // The kit index of the material: 0 without one or when it does not resolve.
    uint16_t GetMaterialIndex() const;
    void RefreshBodyMass();
    void RebuildCCDSkeleton();
    // Takes a filled kit description to a live shape (trigger flags, body, material, group, actor).
    void CommitShapeDescription(physkit::ShapeDesc& desc, bool applyMaterial, Rigidbody* excluded);
    Rigidbody* FindBodyForAttachment(Rigidbody* excluded);
    void ApplyLayerGroup();
    void ApplyContactReportGroup(uint32_t gameObjectEventMask);

    // The ray against this collider's own shape only, whatever lies in front; an infinite distance reaches as far as
    // a float does. False without a shape.
    bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const;

    physkit::Shape* GetShape() const { return shape; }
    bool GetEnabled() const { return m_Enabled; }
    bool IsTrigger() const { return m_IsTrigger; }
    // Forgets the shape without touching the kit: its actor went with the scene, or with the body that released it.
    void ForgetShape() { shape = nullptr; }

protected:
    // True when the game object resolves, is active in the hierarchy and the collider is enabled.
    bool ShouldHaveShape() const;
    Transform* GetTransform() const;
    // The kit skeleton of the mesh; null (with the kit's report) when the kit refuses it.
    static physkit::CcdSkeleton* CreateCCDSkeleton(const CcdSkeletonMesh& mesh);
    // Re-places a live shape after a transform change, with the mass refresh a body needs.
    void ReplaceShape(uint32_t changeMask);
    // The primitives' transform change: re-attachment on a new parent, re-placing, and new dimensions on a scale
    // change.
    void HandlePrimitiveTransformChange(uint32_t changeMask);
    // The world pose of a shape around a local centre point, turned by the rotation after the transform's own.
    physkit::Pose ComputeCentredWorldPose(const Vector3f& localCentre, const Quaternionf& turn);

    physkit::Shape* shape = nullptr;    // owned; its user data is this collider
    PPtr<PhysicMaterial> m_Material;
    bool m_IsTrigger = false;
    bool m_Enabled = true;
};

// The larger of two sizes; a NaN wins, so that a size computed from it stays NaN and the kit refuses the shape.
inline float MaxKeepingNaN(float a, float b)
{
    return a != a ? a : (b != b ? b : (a < b ? b : a));
}
