// Joint: the component that ties its game object's rigid body to a connected body, or to the world, through one
// kit joint; HingeJoint, FixedJoint and SpringJoint choose the kit joint's kind. The joint is built, updated in place
// or replaced as the component loads and activates, released when it deactivates or goes, and forgotten when the
// kit breaks it or releases it with an actor (the next build then makes a new one).
#pragma once

#include <cstdint>

#include "core/Vector3.h"
#include "object/Component.h"
#include "object/PPtr.h"
#include "serialize/SerializeObject.h"

class Rigidbody;
class Transform;

namespace physkit
{
class Joint;
struct JointDesc;
struct D6JointDesc;
} // namespace physkit

namespace Tavix
{
class Joint : public Component
{
    using Super = Component;

public:
    static constexpr int32_t kClassID = ClassIDs::Joint;
    static constexpr float kShortestAxis = 1e-5f;

    Joint(MemoryLabel label, ObjectCreationMode mode);
    ~Joint() override;
    int32_t GetClassID() const override { return ClassIDs::Joint; }
    void OnAfterLoad(int32_t mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(int32_t operation) override;
    static void RegisterClass();

    void SetAxis(const Vector3f& axis);
    void SetAnchor(const Vector3f& anchor);
    void SetConnectedAnchor(const Vector3f& anchor);
    void SetAutoConfigureConnectedAnchor(bool autoConfigure);
    virtual void SetEnableCollision(bool enable);
    virtual void CalculateWorldFrame(Vector3f& outAnchor, Vector3f& outAxis, Vector3f& outNormal);
    virtual void CreateOrUpdateJoint() = 0;
    virtual void ApplyFrames(uint32_t mask) = 0;

    void ReleaseJoint();
    Vector3f UpdateConnectedAnchor(bool autoConfigure);
    void ComputeLocalFrames(physkit::JointDesc& desc, uint32_t mask);
    // False when the game object has no Rigidbody (nothing is built then). framesComputed tells whether this call
    // wrote the frames from the component (else they are the live joint's, read back).
    bool FillJointDesc(physkit::JointDesc& desc, int slot);
    bool framesComputed = false;

    physkit::Joint* GetKitJoint() const { return kitJoint; }
    // The kit broke the joint or released it with an actor: it is gone.
    void ForgetKitJoint() { kitJoint = nullptr; }

    bool m_AutoConfigureConnectedAnchor = true;
    Vector3f m_Anchor = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_ConnectedAnchor = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_Axis = Vector3f(1.0f, 0.0f, 0.0f);
    float m_BreakForce;
    float m_BreakTorque;
    bool m_EnableCollision = false;
    PPtr<Rigidbody> m_ConnectedBody;

protected:
    template <class TransferFunction>
    void TransferHead(TransferFunction& transfer, bool frames, bool axis);
    template <class TransferFunction>
    void TransferTail(TransferFunction& transfer);
    // The shared create-or-update sequence with the class's own settings.
    template <class Desc, class Own>
    void BuildKitJoint(Own writeOwn);
    template <class Desc, class Adjust>
    void ReapplyLive(Adjust adjust);
    // Steps on a live joint: its settings read back, adjusted by the class (adjust), then the frames or the flag.
    template <class Desc, class Adjust>
    void ApplyFramesAs(uint32_t mask, Adjust adjust);
    template <class Desc, class Adjust>
    void SetEnableCollisionAs(bool enable, Adjust adjust);
    // The axis and a second axis orthonormalised, then the world anchor and the two axes turned by the Transform
    // (unless given in world space).
    void WorldFrameFrom(const Vector3f& second, bool worldSpace, Vector3f& outAnchor, Vector3f& outAxis,
                        Vector3f& outNormal);
    Rigidbody* FindOwnBody() const;
    Transform* ConnectedTransform() const;

    physkit::Joint* kitJoint = nullptr;
    bool framesSet = false;
};

struct JointSpring
{
    float spring = 0.0f;
    float damper = 0.0f;
    float targetPosition = 0.0f;  // degrees
    static const char* GetTypeString() { return "JointSpring"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct JointMotor
{
    float targetVelocity = 0.0f;  // degrees per second
    float force = 0.0f;
    int32_t freeSpin = 0;
    static const char* GetTypeString() { return "JointMotor"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The two hardness words are not stored: they stay 0.
struct JointLimits
{
    float min = 0.0f;
    float minBounce = 0.0f;
    float minHardness = 0.0f;
    float max = 0.0f;
    float maxBounce = 0.0f;
    float maxHardness = 0.0f;
    static const char* GetTypeString() { return "JointLimits"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class HingeJoint : public Joint
{
    using Super = Joint;

public:
    static constexpr int32_t kClassID = ClassIDs::HingeJoint;
    HingeJoint(MemoryLabel label, ObjectCreationMode mode);
    int32_t GetClassID() const override { return ClassIDs::HingeJoint; }
    DECLARE_OBJECT_SERIALIZE()
    static void RegisterClass();

    void SetEnableCollision(bool enable) override;
    void CreateOrUpdateJoint() override;
    void ApplyFrames(uint32_t mask) override;

    JointLimits m_Limits;
    JointSpring m_Spring;
    JointMotor m_Motor;
    bool m_UseLimits = false;
    bool m_UseMotor = false;
    bool m_UseSpring = false;
};

class FixedJoint : public Joint
{
    using Super = Joint;

public:
    static constexpr int32_t kClassID = ClassIDs::FixedJoint;
    FixedJoint(MemoryLabel label, ObjectCreationMode mode);
    int32_t GetClassID() const override { return ClassIDs::FixedJoint; }
    DECLARE_OBJECT_SERIALIZE()
    static void RegisterClass();

    void SetEnableCollision(bool enable) override;
    void CreateOrUpdateJoint() override;
    void ApplyFrames(uint32_t mask) override;
};

class SpringJoint : public Joint
{
    using Super = Joint;

public:
    static constexpr int32_t kClassID = ClassIDs::SpringJoint;
    SpringJoint(MemoryLabel label, ObjectCreationMode mode);
    int32_t GetClassID() const override { return ClassIDs::SpringJoint; }
    void Reset() override;
    DECLARE_OBJECT_SERIALIZE()
    static void RegisterClass();

    void SetEnableCollision(bool enable) override;
    void CreateOrUpdateJoint() override;
    void ApplyFrames(uint32_t mask) override;

    float m_MinDistance = 0.0f;
    float m_MaxDistance = 0.0f;
    float m_Spring = 0.0f;
    float m_Damper = 0.0f;
};

struct SoftJointLimit
{
    float limit = 0.0f;
    float bounciness = 0.0f;
    float spring = 0.0f;
    float damper = 0.0f;
    static const char* GetTypeString() { return "SoftJointLimit"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct JointDrive
{
    int32_t mode = 0;
    float positionSpring = 0.0f;
    float positionDamper = 0.0f;
    float maximumForce = 3.4028235e38f;
    static const char* GetTypeString() { return "JointDrive"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// A ball-and-socket joint for ragdoll limbs: linear motions locked, twist and two swings within soft limits.
class CharacterJoint : public Joint
{
    using Super = Joint;

public:
    static constexpr int32_t kClassID = ClassIDs::CharacterJoint;
    CharacterJoint(MemoryLabel label, ObjectCreationMode mode);
    int32_t GetClassID() const override { return ClassIDs::CharacterJoint; }
    void CheckConsistency() override;
    void Reset() override;
    DECLARE_OBJECT_SERIALIZE()
    static void RegisterClass();

    void SetEnableCollision(bool enable) override;
    void CalculateWorldFrame(Vector3f& outAnchor, Vector3f& outAxis, Vector3f& outNormal) override;
    void CreateOrUpdateJoint() override;
    void ApplyFrames(uint32_t mask) override;
    virtual void SetSwingAxis(const Vector3f& axis);
    void RecordReferenceRotation(const Quaternionf& worldRotation);
    void ApplyTargetRotation();

    uint8_t rotationDriveMode = 0;
    Quaternionf referenceRotation = Quaternionf::Identity();
    Vector3f targetAngularVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf frameRotation = Quaternionf::Identity();
    Vector3f m_SwingAxis = Vector3f(0.0f, 1.0f, 0.0f);
    float rotationDriveSpring = 0.0f;
    float rotationDriveDamper = 0.0f;
    float rotationDriveMaximumForce = 0.0f;
    SoftJointLimit m_LowTwistLimit;
    SoftJointLimit m_HighTwistLimit;
    SoftJointLimit m_Swing1Limit;
    SoftJointLimit m_Swing2Limit;
};

// Every motion of the kit's six-degree joint, its limits, drives, targets and projection, field by field.
class ConfigurableJoint : public Joint
{
    using Super = Joint;

public:
    static constexpr int32_t kClassID = ClassIDs::ConfigurableJoint;
    ConfigurableJoint(MemoryLabel label, ObjectCreationMode mode);
    int32_t GetClassID() const override { return ClassIDs::ConfigurableJoint; }
    void Reset() override;
    DECLARE_OBJECT_SERIALIZE()
    static void RegisterClass();

    void SetEnableCollision(bool enable) override;
    void CalculateWorldFrame(Vector3f& outAnchor, Vector3f& outAxis, Vector3f& outNormal) override;
    void CreateOrUpdateJoint() override;
    void ApplyFrames(uint32_t mask) override;
    virtual void SetSecondaryAxis(const Vector3f& axis);
    void FillD6Desc(physkit::D6JointDesc& desc) const;
    void CreateFromDesc(physkit::D6JointDesc& desc);

    int32_t m_XMotion = 2, m_YMotion = 2, m_ZMotion = 2;
    int32_t m_AngularXMotion = 2, m_AngularYMotion = 2, m_AngularZMotion = 2;
    SoftJointLimit m_LinearLimit;
    SoftJointLimit m_LowAngularXLimit, m_HighAngularXLimit;
    SoftJointLimit m_AngularYLimit, m_AngularZLimit;
    JointDrive m_XDrive, m_YDrive, m_ZDrive;
    JointDrive m_AngularYZDrive, m_AngularXDrive, m_SlerpDrive;
    int32_t m_ProjectionMode = 0;
    float m_ProjectionDistance = 0.1f;
    float m_ProjectionAngle = 5.0f;
    int32_t m_RotationDriveMode = 0;
    bool m_ConfiguredInWorldSpace = false;
    bool m_SwapBodies = false;
    Vector3f m_TargetPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf m_TargetRotation = Quaternionf::Identity();
    Vector3f m_TargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_TargetAngularVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_SecondaryAxis = Vector3f(0.0f, 0.0f, 0.0f);
};

// Degrees to radians as the joints convert them: degrees / 360 x 2 x pi in single precision.
inline float JointRadians(float degrees)
{
    return degrees / 360.0f * 2.0f * 3.1415927f;
}
} // namespace Tavix
