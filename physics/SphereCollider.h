// SphereCollider: a sphere of m_Radius around m_Center, scaled by the largest axis of the transform's scale.
#pragma once

#include "physics/Collider.h"

class SphereCollider : public Collider
{
    using Super = Collider;

public:
    static constexpr int32_t kClassID = ClassIDs::SphereCollider;
    static constexpr float kMinRadius = 1e-5f;

    SphereCollider(MemoryLabel label, ObjectCreationMode mode) : Collider(label, mode) {}

    void OnAfterLoad(int32_t mode) override;
    void Reset() override;
    void ResetFromSiblings() override;
    int32_t GetClassID() const override { return ClassIDs::SphereCollider; }
    DECLARE_OBJECT_SERIALIZE()

    static void RegisterClass();

    AABB GetWorldBounds() override;
    void BuildShape(Rigidbody* excluded) override;
    void RefreshShapeScale() override;
    void HandleTransformChange(uint32_t changeMask) override;
    physkit::Pose ComputeWorldShapePose() override;
    bool SitsAtTransformOrigin() const override { return false; }
    physkit::CcdSkeleton* BuildCCDSkeleton(float factor) override;

    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    void SetCenter(const Vector3f& center);
    const Vector3f& GetCenter() const { return m_Center; }
    float GetScaledRadius();
    // abs(radius x the largest absolute scale), at least kMinRadius; NaN stays NaN, so the kit refuses it.
    static float RadiusForScale(float radius, const Vector3f& scale);
    static CcdSkeletonMesh MakeCCDSkeletonMesh(float scaledRadius, float factor);

private:
    void PushRadius();

    float m_Radius = 0.0f;
    Vector3f m_Center = Vector3f(0.0f, 0.0f, 0.0f);
};
