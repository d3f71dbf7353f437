// BoxCollider: a box of m_Size around m_Center in the transform's local space, scaled into the kit's half extents.
#pragma once

#include "physics/Collider.h"

class BoxCollider : public Collider
{
    using Super = Collider;

public:
    static constexpr int32_t kClassID = ClassIDs::BoxCollider;

    BoxCollider(MemoryLabel label, ObjectCreationMode mode) : Collider(label, mode) {}

    void OnAfterLoad(int32_t mode) override;
    void Reset() override;
    void ResetFromSiblings() override;
    int32_t GetClassID() const override { return ClassIDs::BoxCollider; }
    DECLARE_OBJECT_SERIALIZE()

    static void RegisterClass();

    void BuildShape(Rigidbody* excluded) override;
    void RefreshShapeScale() override;
    void HandleTransformChange(uint32_t changeMask) override;
    physkit::Pose ComputeWorldShapePose() override;
    bool SitsAtTransformOrigin() const override { return false; }
    physkit::CcdSkeleton* BuildCCDSkeleton(float factor) override;

    void SetSize(const Vector3f& size);
    const Vector3f& GetSize() const { return m_Size; }
    void SetCenter(const Vector3f& center);
    const Vector3f& GetCenter() const { return m_Center; }
    // abs(size x scale) / 2 per axis, with no lower bound.
    Vector3f GetScaledHalfExtents();
    static Vector3f HalfExtentsForScale(const Vector3f& size, const Vector3f& scale);
    static CcdSkeletonMesh MakeCCDSkeletonMesh(const Vector3f& halfExtents, float factor);

private:
    void PushHalfExtents();

    Vector3f m_Size = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_Center = Vector3f(0.0f, 0.0f, 0.0f);  // a point in the transform's local space
};
