// Rigidbody: the component that makes its game object a simulated body. It owns one kit actor with a dynamic
// body, pushes its transform into the actor when the transform moves, receives the simulated pose back from the
// manager's fixed step, takes part in interpolation, and parks its actor in the inactive-body scene while its game
// object is inactive.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "object/Component.h"
#include "physics/PhysicsManager.h"
#include "serialize/SerializeObject.h"

namespace physkit
{
class Actor;
} // namespace physkit

// The animator's root motion, handed by address with "OnAnimatorMoveBuiltin" (message argument type 100006).
struct RootMotionMessageData
{
    Vector3f deltaPosition;                           // world-space root displacement of this evaluation
    Quaternionf rotation = Quaternionf::Identity();   // the root's new world rotation
    float gravityWeight = 0.0f;
    int32_t handled = 0;                              // a receiver that moved the object sets it to 1
};

class Rigidbody : public Component
{
    using Super = Component;

public:
    static constexpr int32_t kClassID = ClassIDs::Rigidbody;
    static constexpr float kMinMass = 1e-7f;
    static constexpr uint32_t kConstraintMask = 0x7E;
    // A wake counter just under the kit's default, so a woken body may fall asleep one step earlier.
    static constexpr float kWakeCounter = 0.39999998f;

    enum Interpolation : uint8_t
    {
        kInterpolateNone = 0,
        kInterpolate = 1,
        kExtrapolate = 2,
    };

    Rigidbody(MemoryLabel label, ObjectCreationMode mode);
    // Releases the actor without re-attaching colliders.
    ~Rigidbody() override;

    void OnAfterLoad(int32_t mode) override;
    void CheckConsistency() override;
    void Reset() override;
    int32_t GetClassID() const override { return ClassIDs::Rigidbody; }
    void OnEventMaskChanged(uint32_t gameObjectEventMask) override;
    void Deactivate(int32_t operation) override;
    DECLARE_OBJECT_SERIALIZE()

    static void RegisterClass();
    static void InitializeClass();

    // [Actor]
    // Creates the actor, or moves it (with its state) between the main and the inactive-body scene.
    void Create(bool active);
    void ReleaseActor(bool reattach);
    physkit::Actor* GetActor() const { return actor; }
    bool IsInMainScene() const { return actor != nullptr && inMainScene != 0; }
    void PushTransformToActor();

    // [Settings] Each stores the value and applies it to the actor when there is one.
    void SetMass(float mass);
    float GetMass() const;
    void UpdateMassProperties();
    void SetCenterOfMass(const Vector3f& localPosition);
    bool HasAutomaticMass() const { return automaticMass != 0; }
    void SetDrag(float drag);
    void SetAngularDrag(float drag);
    void SetKinematic(bool kinematic);
    bool IsKinematic() const { return m_IsKinematic; }
    void SetUseGravity(bool useGravity);
    bool GetUseGravity() const { return m_UseGravity; }
    void SetConstraints(int32_t constraints);
    int32_t GetConstraints() const { return m_Constraints; }
    // A new mode rebuilds every collider shape on the actor: modes 1 and 2 give shapes a CCD skeleton.
    void SetCollisionDetectionMode(int32_t mode);
    int32_t GetCollisionDetectionMode() const { return m_CollisionDetection; }
    void SetInterpolation(uint8_t mode);
    uint8_t GetInterpolation() const { return m_Interpolate; }
    float GetStoredMass() const { return m_Mass; }
    float GetStoredDrag() const { return m_Drag; }
    float GetStoredAngularDrag() const { return m_AngularDrag; }

    // [State] Zero (or identity) without an actor.
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    Vector3f GetVelocity() const;
    Vector3f GetAngularVelocity() const;
    void SetVelocity(const Vector3f& velocity);
    void SetAngularVelocity(const Vector3f& velocity);
    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    void MovePosition(const Vector3f& position);
    void MoveRotation(const Quaternionf& rotation);
    void AddForce(const Vector3f& force, int32_t mode);
    // The relative forms take the vector in the body's own frame; a kinematic body ignores all four.
    void AddRelativeForce(const Vector3f& force, int32_t mode);
    void AddTorque(const Vector3f& torque, int32_t mode);
    void AddRelativeTorque(const Vector3f& torque, int32_t mode);
    bool IsSleeping() const;
    void WakeUp();

    // [Step] The fixed step reads these.
    bool HasKinematicPose() const { return kinematicPose != 0; }
    InterpolationNode* GetInterpolationNode() const { return interpolationNode; }
    RigidbodyOrderNode& GetOrderNode() { return orderNode; }

    // [Messages]
    void OnTransformChanged(int32_t changeMask);
    void OnAnimatorMoveBuiltin(RootMotionMessageData& motion);

private:
    // Kinematic: placed and moved there, following the transform no more; simulated: placed, and not interpolated
    // until the next step.
    template <class Place, class Move>
    void Teleport(const Place& place, const Move& move);
    void UpdateInterpolationNode();
    void ApplyEventMaskGroup(uint32_t gameObjectEventMask);
    // The instance IDs of the colliders whose shapes are on the actor, in shape order.
    void CollectAttachedColliders(std::vector<InstanceID>& outColliderIDs) const;

    RigidbodyOrderNode orderNode;
    physkit::Actor* actor = nullptr;                // the kit actor; its user data is this body
    float m_Mass = 1.0f;
    float m_Drag = 0.0f;
    float m_AngularDrag = 0.05f;
    uint8_t inMainScene = 0;                        // 1 in the main scene, 0 in the inactive-body scene
    uint8_t automaticMass = 1;                      // centre of mass and inertia from the shapes
    bool m_UseGravity = true;
    bool m_IsKinematic = false;
    int32_t m_Constraints = 0;                      // frozen axes: bits 0x02..0x40
    int32_t m_CollisionDetection = 0;               // requested: 0 discrete, 1 continuous, 2 continuous dynamic
    int32_t appliedCollisionDetection = 0;
    uint8_t m_Interpolate = kInterpolateNone;
    int32_t kinematicPose = 0;                      // 1: the actor follows the transform; not written back
    InterpolationNode* interpolationNode = nullptr; // owned while the actor interpolates in the main scene
};
