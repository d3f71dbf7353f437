// PhysicsModule: the 3D physics module as the core and the other modules reach it: the IPhysics object and the
// module's class registration.
#pragma once

#include "core/IPhysics.h"

class PhysicsModule : public IPhysics
{
public:
    void SetBodyState(Rigidbody& body, const BodyState& state) override;
    void GetBodyState(Rigidbody& body, BodyState& state) override;
    Vector3f GetVelocity(Rigidbody& body) override;
    Vector3f GetGravity() override;
    void SetCapsuleHeight(CapsuleCollider& collider, float height) override;
    void* ConvertCollision(const CollisionRecord& record) override;
    int32_t GetColliderMaterial(Collider& collider) override;
};

// The module's registrar: hands its class registration to the module table (object/ModuleRegistration.h).
void RegisterPhysicsModule();
