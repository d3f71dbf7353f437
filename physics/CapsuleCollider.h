// CapsuleCollider: a capsule of m_Radius and end-to-end m_Height around m_Center, lying along the local axis
// m_Direction names (0 X, 1 Y, 2 Z); its radius scales with the X and Z scale and its height with the Y scale.
#pragma once

#include "core/Quaternion.h"
#include "physics/Collider.h"

class CapsuleCollider : public Collider
{
    using Super = Collider;

public:
    static constexpr int32_t kClassID = ClassIDs::CapsuleCollider;
    static constexpr float kMinDimension = 1e-5f;

    CapsuleCollider(MemoryLabel label, ObjectCreationMode mode) : Collider(label, mode) {}

    void OnAfterLoad(int32_t mode) override;
    void Reset() override;
    void ResetFromSiblings() override;
    int32_t GetClassID() const override { return ClassIDs::CapsuleCollider; }
    DECLARE_OBJECT_SERIALIZE()

    static void RegisterClass();

    AABB GetWorldBounds() override;
    void BuildShape(Rigidbody* excluded) override;
    void RefreshShapeScale() override;
    void HandleTransformChange(uint32_t changeMask) override;
    // The centre point, and the world rotation turned so that the kit's Y-axis capsule lies along the direction.
    physkit::Pose ComputeWorldShapePose() override;
    bool SitsAtTransformOrigin() const override { return false; }
    physkit::CcdSkeleton* BuildCCDSkeleton(float factor) override;

    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    void SetHeight(float height);
    float GetHeight() const { return m_Height; }
    void SetCenter(const Vector3f& center);
    const Vector3f& GetCenter() const { return m_Center; }
    int32_t GetDirection() const { return m_Direction; }
    // The kit radius and the kit height (the cylinder between the two hemisphere centres).
    void GetScaledDimensions(float& outRadius, float& outHeight);
    static void DimensionsForScale(float radius, float height, const Vector3f& scale, float& outRadius,
                                   float& outHeight);
    // The quarter or half turn that takes the kit's Y axis onto the direction (Y for any other value).
    static Quaternionf DirectionTurn(int32_t direction);
    static CcdSkeletonMesh MakeCCDSkeletonMesh(float scaledRadius, float scaledHeight, float factor);

private:
    // The scaled radius, height or both into the live shape, then the body's mass and the CCD skeleton.
    void PushDimensions(bool radius, bool height);

    float m_Radius = 0.0f;
    float m_Height = 0.0f;
    int32_t m_Direction = 1;
    Vector3f m_Center = Vector3f(0.0f, 0.0f, 0.0f);
};
