// ConstantForce: the fixed-step push of the game object's rigid body.
#include "physics/ConstantForce.h"

#include <cmath>

#include "core/FormatString.h"
#include "core/Log.h"
#include "object/BehaviourManager.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "physics/Rigidbody.h"
#include "serialize/Transfer.h"

namespace
{
// Applies four stored vectors, a force and a torque in world space and one of each relative to the
// body, to the rigid body on the same game object at each fixed step. AddToManager links the
// component into the fixed-step list; RemoveFromManager or the destructor unlinks it. Values are
// cleaned of non-finite components after loading, before the steps use them.
constexpr int32_t kConstantForceExecutionOrder = -1;
constexpr int32_t kForceModeForce = 0;
} // namespace

ConstantForce::ConstantForce(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode), fixedUpdateNode(this)
{
    SetEnabledFromStorage(true);
}

ConstantForce::~ConstantForce()
{
    // The node is a member of this object, so a list that still linked it would point into freed
    // memory.
    fixedUpdateNode.Unlink();
}

void ConstantForce::Reset()
{
    Super::Reset();
    m_Force = m_RelativeForce = m_Torque = m_RelativeTorque = Vector3f(0.0f, 0.0f, 0.0f);
}

template <class TransferFunction>
void ConstantForce::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Force, "m_Force");
    transfer.Transfer(m_RelativeForce, "m_RelativeForce");
    transfer.Transfer(m_Torque, "m_Torque");
    transfer.Transfer(m_RelativeTorque, "m_RelativeTorque");
}

IMPLEMENT_OBJECT_SERIALIZE(ConstantForce)

void ConstantForce::OnAfterLoad(int32_t mode)
{
    Super::OnAfterLoad(mode);
    // Gathers the result over all twelve components so that one message covers them. Only the bad
    // ones change: a force of (NaN, 5, infinity) becomes (0, 5, 0).
    bool repaired = false;
    for (Vector3f* value : {&m_Force, &m_RelativeForce, &m_Torque, &m_RelativeTorque})
        for (float* component : {&value->x, &value->y, &value->z})
            if (!std::isfinite(*component))
            {
                *component = 0.0f;
                repaired = true;
            }
    if (repaired)
        ErrorStringObject(FormatString("The ConstantForce of '%s' holds a force or torque that is not finite; its "
                                       "components that are not finite are 0",
                                       GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetName() : "")
                              .c_str(),
                          GetInstanceID());
}

void ConstantForce::FixedUpdate()
{
    // The body is looked up afresh at each step and not cached, so adding or removing one takes
    // effect at the next step. The first component whose class is or derives from Rigidbody is
    // taken.
    Rigidbody* body = nullptr;
    if (GameObject* gameObject = GetGameObjectPtr())
    {
        for (int32_t i = 0; i < gameObject->GetComponentCount() && body == nullptr; ++i)
            if (IsDerivedFrom(gameObject->GetComponentClassIDAtIndex(i), ClassIDs::Rigidbody))
                body = static_cast<Rigidbody*>(gameObject->GetComponentAtIndex(i));
    }
    if (body == nullptr)
    {
        // The component stays in the list after this, so the message repeats at each fixed step
        // until a body is present.
        ErrorStringObject("ConstantForce requires a Rigidbody component, but non is present.", GetInstanceID());
        return;
    }
    body->AddForce(m_Force, kForceModeForce);
    body->AddRelativeForce(m_RelativeForce, kForceModeForce);
    body->AddTorque(m_Torque, kForceModeForce);
    body->AddRelativeTorque(m_RelativeTorque, kForceModeForce);
}

void ConstantForce::AddToManager()
{
    if (FixedBehaviourManager* manager = FixedBehaviourManager::Instance())
        manager->InsertBehaviour(fixedUpdateNode, kConstantForceExecutionOrder);
}

void ConstantForce::RemoveFromManager()
{
    // Without a manager there is nothing to leave, and the destructor's Unlink does not go through
    // the manager either.
    if (FixedBehaviourManager* manager = FixedBehaviourManager::Instance())
        manager->RemoveBehaviour(fixedUpdateNode);
}

void ConstantForce::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::ConstantForce, sizeof(ConstantForce), &ProduceObject<ConstantForce>);
}
