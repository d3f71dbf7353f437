// ContactMessages: the kit's reports queued as records during the step, and their dispatch after it.
#include "physics/ContactMessages.h"

#include "kits/physics/Actor.h"
#include "kits/physics/Shape.h"
#include "object/BuiltinMessages.h"
#include "object/ClassRegistry.h"
#include "object/Component.h"
#include "object/DestroyObject.h"
#include "object/GameObject.h"
#include "physics/Joint.h"
#include "object/Object.h"
#include "physics/Collider.h"
#include "physics/PhysicsPose.h"
#include "physics/Rigidbody.h"

namespace
{
// Collects the kit's trigger, contact and joint reports as records and later sends them as
// messages to game objects. The callbacks only append to shared queues, plus detaching a joint
// from its kit object; ProcessQueuedMessages then handles triggers, collisions and broken joints
// in that order and empties each queue. All collision records share one list of contact points.
// Colliders and bodies are kept as raw pointers, so immediate destruction is forbidden during
// dispatch, while joints are kept by instance ID.
Collider* OwnerOf(const physkit::Shape* shape)
{
    return shape != nullptr ? static_cast<Collider*>(shape->userData) : nullptr;
}

// One collider stands for the whole actor, null if it has no shapes. On an actor with several
// shapes it need not be the one that touched; the contact points carry the exact colliders.
Collider* FirstShapeOwner(const physkit::Actor& actor)
{
    return actor.getNbShapes() != 0 ? OwnerOf(actor.getShapes()[0]) : nullptr;
}

// A static actor counts as standing still and is not asked for a velocity.
physkit::Vec3 DynamicVelocity(const physkit::Actor& actor)
{
    return actor.isDynamic() ? actor.getLinearVelocity() : physkit::Vec3{0.0f, 0.0f, 0.0f};
}

// The collider's attached body, or the collider itself for a static one.
Component* BodyOrCollider(Collider& collider)
{
    if (Rigidbody* body = collider.GetAttachedRigidbody())
        return body;
    return &collider;
}

void SendCollider(Component& receiver, const MessageIdentifier& message, Collider* argument)
{
    MessageData data = MessageData::FromObject(argument, ClassIDs::Collider);
    receiver.DispatchMessageToGameObject(message, data);
}

// Take a trigger T without a body and a collider C on a child of body R. T's object hears about C
// and R's object hears about T; C's own object hears about T only if C is a trigger too. The
// comparisons of game objects keep an object from getting the same message twice when collider and
// body sit together.
void DispatchTrigger(const TriggerRecord& record)
{
    // Any status other than enter or leave is sent as stay.
    const MessageIdentifier& message = record.status == physkit::kTriggerOnEnter   ? kOnTriggerEnterMessage
                                       : record.status == physkit::kTriggerOnLeave ? kOnTriggerExitMessage
                                                                                   : kOnTriggerStayMessage;
    Collider* trigger = record.triggerCollider;
    Collider* other = record.otherCollider;
    if (trigger == nullptr)
        return;
    Component* triggerBody = BodyOrCollider(*trigger);
    if (other == nullptr)
    {
        // The other shape was released since the step before: only the trigger hears that it left.
        SendCollider(*trigger, message, nullptr);
        return;
    }
    // Both receivers are settled before the first message of the pair goes out, so a handler that
    // changes an attachment does not redirect the remaining ones.
    Component* otherBody = BodyOrCollider(*other);
    SendCollider(*trigger, message, other);
    SendCollider(*otherBody, message, trigger);
    if (otherBody->GetGameObjectPtr() != other->GetGameObjectPtr() && other->IsTrigger())
        SendCollider(*other, message, trigger);
    // The trigger's body is told as well when it sits on another object, without the trigger
    // condition used for the other side.
    if (triggerBody->GetGameObjectPtr() != trigger->GetGameObjectPtr())
        SendCollider(*triggerBody, message, other);
}

// One record may carry several event bits. With started and ongoing both set, each side gets enter
// first, then each side gets stay.
void DispatchCollision(CollisionRecord& record)
{
    struct EventMessage
    {
        int32_t event;
        const MessageIdentifier* message;
    };
    const EventMessage events[] = {{CollisionRecord::kStarted, &kOnCollisionEnterMessage},
                                   {CollisionRecord::kEnded, &kOnCollisionExitMessage},
                                   {CollisionRecord::kOngoing, &kOnCollisionStayMessage}};
    for (const EventMessage& event : events)
    {
        if ((record.events & event.event) == 0)
            continue;
        for (uint8_t side = 0; side < 2; ++side)
        {
            // Must be set before the dispatch: both sides receive the same record, and
            // ConvertCollisionForScript reads this byte to choose the point of view.
            record.flipped = side;
            // A side without a rigid body is reached through its actor's first collider.
            Component* receiver = record.bodies[side] != nullptr ? static_cast<Component*>(record.bodies[side])
                                                                 : record.colliders[side];
            if (receiver == nullptr)
                continue;
            MessageData data;
            data.kind = kMessageParameterCollision;
            // The message carries the address of the queued record, not a copy, so it holds only
            // until the collision queue is cleared.
            data.pointerValue = &record;
            receiver->DispatchMessageToGameObject(*event.message, data);
        }
    }
}

void DispatchBrokenJoint(const BrokenJointRecord& record)
{
    // The lookup by ID gives null for a joint destroyed since the break, and the record is then
    // dropped.
    Object* object = FindLoadedObject(record.jointInstanceID);
    auto* joint = object != nullptr && IsDerivedFrom(object->GetClassID(), ClassIDs::Component)
                      ? static_cast<Component*>(object)
                      : nullptr;
    if (joint == nullptr)
        return;
    GameObject* gameObject = joint->GetGameObjectPtr();
    // An inactive object gets no message, but its joint is still destroyed below.
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
    {
        MessageData data = MessageData::FromFloat(record.breakValue);
        gameObject->DispatchMessageToComponents(kOnJointBreakMessage, data);
    }
    // The message may have destroyed the joint: it is looked up again.
    object = FindLoadedObject(record.jointInstanceID);
    joint = object != nullptr && IsDerivedFrom(object->GetClassID(), ClassIDs::Component)
                ? static_cast<Component*>(object)
                : nullptr;
    if (joint == nullptr || joint->GetGameObjectPtr() == nullptr)
        return;
    // The ban is lifted for this one destruction and restored at once, because further records may
    // follow.
    SetImmediateDestroyForbidden(false);
    DestroyObjectWithChecks(joint, true);
    SetImmediateDestroyForbidden(true);
}
} // namespace

void TriggerMessage::onTrigger(physkit::Shape& triggerShape, physkit::Shape* otherShape, uint32_t status)
{
    TriggerRecord record;
    record.status = status;
    record.triggerCollider = OwnerOf(&triggerShape);
    record.otherCollider = OwnerOf(otherShape);
    queues->triggers.push_back(record);
}

// Flattens the kit's nested report of shape pairs, patches and points into one record plus a run
// of entries in the shared point list.
void ContactMessage::onContactNotify(const physkit::ContactPair& pair, uint32_t events)
{
    CollisionRecord record;
    record.events = static_cast<int32_t>(events);
    for (int side = 0; side < 2; ++side)
    {
        const physkit::Actor* actor = pair.actors[side];
        if (actor == nullptr)
            continue;
        record.bodies[side] = static_cast<Rigidbody*>(actor->userData);
        record.colliders[side] = FirstShapeOwner(*actor);
    }
    record.normalForce = FromKitVector(pair.sumNormalForce);
    record.frictionForce = FromKitVector(pair.sumFrictionForce);
    const physkit::Vec3 velocity0 = pair.actors[0] != nullptr ? DynamicVelocity(*pair.actors[0]) : physkit::Vec3{};
    const physkit::Vec3 velocity1 = pair.actors[1] != nullptr ? DynamicVelocity(*pair.actors[1]) : physkit::Vec3{};
    // Side 0 minus side 1 is the convention that ConvertCollisionForScript relies on for its sign.
    // A body moving at 5 against a static side 1 gives 5.
    record.relativeVelocity = FromKitVector(velocity0 - velocity1);
    // An index is stored because the list may move its storage while it grows;
    // ProcessQueuedMessages turns it into an address later.
    record.firstContact = static_cast<uint32_t>(queues->contactPoints.size());
    for (uint32_t i = 0; i < pair.shapePairCount; ++i)
    {
        const physkit::ContactShapePair& shapes = pair.shapePairs[i];
        ContactPointRecord point;
        // The deleted flag is tested first, since OwnerOf would read the user data of a shape that
        // is gone.
        point.thisCollider = shapes.deleted[0] ? nullptr : OwnerOf(shapes.shapes[0]);
        point.otherCollider = shapes.deleted[1] ? nullptr : OwnerOf(shapes.shapes[1]);
        for (uint32_t p = 0; p < shapes.patchCount; ++p)
        {
            const physkit::ContactPatch& patch = pair.patches[shapes.firstPatch + p];
            // The normal belongs to the patch, so it is set once and copied with each of the
            // patch's points. Patches of 4 and 1 points add 5 entries.
            point.normal = FromKitVector(patch.normal);
            for (uint32_t k = 0; k < patch.pointCount; ++k)
            {
                point.point = FromKitVector(pair.points[patch.firstPoint + k].position);
                queues->contactPoints.push_back(point);
            }
        }
    }
    // The count is the growth of the shared list: from 12 entries to 17 gives 5. A report without
    // points gives 0.
    record.contactCount = static_cast<uint32_t>(queues->contactPoints.size()) - record.firstContact;
    queues->collisions.push_back(record);
}

bool BrokenJointMessage::onJointBreak(float breakValue, Object* owner)
{
    BrokenJointRecord record;
    record.breakValue = breakValue;
    record.jointInstanceID = owner != nullptr ? owner->GetInstanceID() : 0;
    queues->brokenJoints.push_back(record);
    return true;
}

bool BrokenJointMessage::onJointBreak(float breakValue, physkit::Joint& joint)
{
    auto* owner = static_cast<Tavix::Joint*>(joint.userData);
    // The owner drops its kit joint during the callback, while the message and the component's
    // destruction wait for the queue.
    if (owner != nullptr)
        owner->ForgetKitJoint();
    return onJointBreak(breakValue, owner);
}

// A release is not a break: the owner forgets its kit joint, but nothing is queued, so no message
// follows and the component stays.
void BrokenJointMessage::onJointReleased(physkit::Joint& joint)
{
    if (auto* owner = static_cast<Tavix::Joint*>(joint.userData))
        owner->ForgetKitJoint();
}

// Call this after the step, once the callbacks have stopped adding contact points, as the
// addresses taken below would not survive a reallocation.
void ProcessQueuedMessages(PhysicsMessageQueues& queues)
{
    SetImmediateDestroyForbidden(true);
    // The point list no longer grows: each record can take its points' address.
    for (CollisionRecord& record : queues.collisions)
        record.contacts = record.contactCount != 0 ? &queues.contactPoints[record.firstContact] : nullptr;
    for (const TriggerRecord& record : queues.triggers)
        DispatchTrigger(record);
    queues.triggers.clear();
    for (CollisionRecord& record : queues.collisions)
        DispatchCollision(record);
    queues.collisions.clear();
    // The points can go only now, because the collision records pointed into this list throughout
    // their dispatch.
    queues.contactPoints.clear();
    for (const BrokenJointRecord& record : queues.brokenJoints)
        DispatchBrokenJoint(record);
    queues.brokenJoints.clear();
    SetImmediateDestroyForbidden(false);
}
