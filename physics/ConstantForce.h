// ConstantForce: pushes its game object's rigid body with fixed world and body-relative forces and torques every
// fixed step, while it is enabled and active.
#pragma once

#include <cstdint>

#include "core/Vector3.h"
#include "object/Behaviour.h"
#include "serialize/SerializeObject.h"

class ConstantForce : public Behaviour
{
    using Super = Behaviour;

public:
    static constexpr int32_t kClassID = ClassIDs::ConstantForce;

    ConstantForce(MemoryLabel label, ObjectCreationMode mode);
    ~ConstantForce() override;
    void Reset() override;
    int32_t GetClassID() const override { return ClassIDs::ConstantForce; }
    DECLARE_OBJECT_SERIALIZE()
    // A stored force or torque component that is not finite becomes 0, with one line: the kit would refuse the
    // whole push at every fixed step.
    void OnAfterLoad(int32_t mode) override;

    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    static void RegisterClass();

    Vector3f m_Force = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_RelativeForce = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_Torque = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_RelativeTorque = Vector3f(0.0f, 0.0f, 0.0f);

private:
    BehaviourListNode fixedUpdateNode;
};
