// RaycastCollider: a collider reduced to a line segment along its local y axis: a kit capsule of almost no radius
// whose length is the collider's, hanging half its length below its centre. It adds no mass to its body.
#pragma once

#include <cstdint>

#include "core/Vector3.h"
#include "physics/Collider.h"
#include "serialize/SerializeObject.h"

class RaycastCollider : public Collider
{
    using Super = Collider;

public:
    static constexpr int32_t kClassID = ClassIDs::RaycastCollider;
    static constexpr float kMinLength = 1e-5f;
    static constexpr float kSolidRadius = 1e-5f;
    static constexpr float kTriggerRadius = 0.05f;

    RaycastCollider(MemoryLabel label, ObjectCreationMode mode) : Collider(label, mode) {}

    void OnAfterLoad(int32_t mode) override;
    void Reset() override;
    void ResetFromSiblings() override;
    int32_t GetClassID() const override { return ClassIDs::RaycastCollider; }
    DECLARE_OBJECT_SERIALIZE()

    static void RegisterClass();

    void BuildShape(Rigidbody* excluded) override;
    void RefreshShapeScale() override;
    void HandleTransformChange(uint32_t changeMask) override;
    // Half the length below the centre, turned half a turn about the local x axis.
    physkit::Pose ComputeWorldShapePose() override;
    bool SitsAtTransformOrigin() const override { return false; }

    void SetLength(float length);
    float GetLength() const { return m_Length; }
    void SetCenter(const Vector3f& center);
    const Vector3f& GetCenter() const { return m_Center; }
    // |length x the world scale's y|, at least kMinLength.
    float GetScaledLength();
    static float LengthForScale(float length, float scaleY);

private:
    Vector3f m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    float m_Length = 1.0f;
};
