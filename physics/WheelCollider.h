// WheelCollider: a vehicle wheel on the body above it: the kit's ray-cast wheel shape with a sprung suspension and
// two tyre friction curves. It takes no material, is never a trigger and builds nothing without a body.
#pragma once

#include "physics/Collider.h"
#include "physics/Joint.h"

struct WheelFrictionCurve
{
    float extremumSlip = 1.0f;
    float extremumValue = 0.02f;
    float asymptoteSlip = 2.0f;
    float asymptoteValue = 0.01f;
    float stiffnessFactor = 1000000.0f;
    static const char* GetTypeString() { return "WheelFrictionCurve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    bool operator==(const WheelFrictionCurve& other) const = default;
};

class WheelCollider : public Collider
{
    using Super = Collider;

public:
    static constexpr int32_t kClassID = ClassIDs::WheelCollider;
    static constexpr float kMinSize = 1e-5f;
    static constexpr float kMinMass = 1e-5f;
    static constexpr float kWakeCounter = 0.39999998f;

    WheelCollider(MemoryLabel label, ObjectCreationMode mode) : Collider(label, mode) {}

    void OnAfterLoad(int32_t mode) override;
    void Reset() override;
    void ResetFromSiblings() override;
    int32_t GetClassID() const override { return ClassIDs::WheelCollider; }
    DECLARE_OBJECT_SERIALIZE()

    static void RegisterClass();

    bool AcceptsMaterial() const override { return false; }
    void BuildShape(Rigidbody* excluded) override;
    void RefreshShapeScale() override;
    void HandleTransformChange(uint32_t changeMask) override;
    physkit::Pose ComputeWorldShapePose() override;
    bool SitsAtTransformOrigin() const override { return false; }

    void SetCenter(const Vector3f& center);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    void SetSuspensionDistance(float distance);
    float GetSuspensionDistance() const { return m_SuspensionDistance; }
    void SetSuspensionSpring(const Tavix::JointSpring& spring);
    const Tavix::JointSpring& GetSuspensionSpring() const { return m_SuspensionSpring; }
    void SetForwardFriction(const WheelFrictionCurve& curve);
    const WheelFrictionCurve& GetForwardFriction() const { return m_ForwardFriction; }
    void SetSidewaysFriction(const WheelFrictionCurve& curve);
    const WheelFrictionCurve& GetSidewaysFriction() const { return m_SidewaysFriction; }
    void SetMass(float mass);
    float GetMass() const { return m_Mass; }

    // |size x the Y scale|, at least kMinSize; the X and Z scale never matter. NaN stays NaN for the kit to refuse.
    static float ScaledSize(float size, const Vector3f& scale);
    float GetScaledRadius() const;
    float GetScaledSuspensionDistance() const;
    // 1 / mass, or 100000 for a mass below kMinMass (a stored 0 read from data).
    static float InverseMass(float mass);

private:
    void WakeBody();
    Vector3f WorldScale() const;
    template <class T, class Push>
    void Update(T& field, const T& value, bool same, Push push);

    Vector3f m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    float m_Radius = 0.0f;
    float m_SuspensionDistance = 0.0f;
    Tavix::JointSpring m_SuspensionSpring;
    float m_Mass = 0.0f;
    WheelFrictionCurve m_ForwardFriction;
    WheelFrictionCurve m_SidewaysFriction;
};
