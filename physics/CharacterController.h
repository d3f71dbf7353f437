// CharacterController: a collider that moves its game object as an upright capsule through the kit's capsule
// controller, sliding along walls and climbing steps and slopes up to its limits; it tells the game object's scripts
// what each move touched with "OnControllerColliderHit" and takes root motion from an animator.
#pragma once

#include "core/Vector3.h"
#include "physics/Collider.h"

namespace physkit
{
class CapsuleController;
struct CapsuleControllerDesc;
} // namespace physkit

struct RootMotionMessageData;

class CharacterController : public Collider
{
    using Super = Collider;

public:
    static constexpr int32_t kClassID = ClassIDs::CharacterController;
    static constexpr uint32_t kCollidedSides = 0x1;
    static constexpr uint32_t kCollidedAbove = 0x2;
    static constexpr uint32_t kCollidedBelow = 0x4;

    CharacterController(MemoryLabel label, ObjectCreationMode mode);
    ~CharacterController() override;

    void OnAfterLoad(int32_t mode) override;
    void Reset() override;
    void ResetFromSiblings() override;
    int32_t GetClassID() const override { return ClassIDs::CharacterController; }
    DECLARE_OBJECT_SERIALIZE()

    static void RegisterClass();
    static void InitializeClass();
    // The one kit controller manager and hit report all controllers share; made and dropped with the physics.
    static void CreateControllerManager();
    static void DestroyControllerManager();

    // [Collider]
    bool AcceptsMaterial() const override { return false; }
    void ChangeIsTrigger(bool trigger) override;
    AABB GetWorldBounds() override;
    void BuildShape(Rigidbody* excluded) override;
    void RefreshShapeScale() override;
    void ReleasePhysicsShape() override;
    void HandleTransformChange(uint32_t changeMask) override;

    // Moves by the displacement; answers the collision flags (0 without a controller).
    uint32_t Move(const Vector3f& motion);
    bool IsGrounded() const { return (m_CollisionFlags & kCollidedBelow) != 0; }
    uint32_t GetCollisionFlags() const { return m_CollisionFlags; }
    void ApplyRootMotion(RootMotionMessageData& motion);

    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    void SetHeight(float height);
    float GetHeight() const { return m_Height; }
    void SetSlopeLimit(float degrees) { m_SlopeLimit = degrees; }
    float GetSlopeLimit() const { return m_SlopeLimit; }
    void SetStepOffset(float offset) { m_StepOffset = offset; }
    float GetStepOffset() const { return m_StepOffset; }
    void SetSkinWidth(float width) { m_SkinWidth = width; }
    float GetSkinWidth() const { return m_SkinWidth; }
    void SetMinMoveDistance(float distance) { m_MinMoveDistance = distance; }
    float GetMinMoveDistance() const { return m_MinMoveDistance; }
    void SetCenter(const Vector3f& center) { m_Center = center; }
    const Vector3f& GetCenter() const { return m_Center; }
    float GetVerticalSpeed() const { return m_VerticalSpeed; }
    physkit::CapsuleController* GetKitController() const { return m_Controller; }

    // The kit radius and height (the cylinder between the hemisphere centres) for the local sizes and a scale.
    static void CapsuleForScale(float radius, float height, const Vector3f& scale, float& outRadius,
                                float& outHeight);
    void GetScaledCapsule(float& outRadius, float& outHeight);
    // The kit's slope limit: the cosine of the angle, 0 when negative.
    static float SlopeLimitCosine(float degrees);
    // The kit description this controller would be created from.
    physkit::CapsuleControllerDesc MakeDescription();

private:
    void PushScaledSize();
    Vector3f WorldCentre();

    float m_Height = 2.0f;
    float m_Radius = 0.3f;
    float m_SlopeLimit = 45.0f;
    float m_StepOffset = 0.3f;
    float m_SkinWidth = 0.08f;
    float m_MinMoveDistance = 0.0f;
    Vector3f m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    physkit::CapsuleController* m_Controller = nullptr;  // owned through the manager
    bool m_DetectCollisions = true;
    float m_VerticalSpeed = 0.0f;
    uint32_t m_CollisionFlags = 0;
};
