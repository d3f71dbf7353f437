// ContactMessages: what the kit reports while it steps the main scene (contacts, triggers, broken joints), copied
// into plain records by the notification objects, and turned into the engine's messages after the step.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Vector3.h"
#include "kits/physics/Joint.h"
#include "kits/physics/Reports.h"
#include "object/ObjectDefs.h"

class Collider;
class Object;
class Rigidbody;

struct ContactPointRecord
{
    Collider* thisCollider = nullptr;   // owner of the point's first shape; null when the kit reports it deleted
    Collider* otherCollider = nullptr;  // owner of the second shape; null when deleted
    Vector3f point;
    Vector3f normal;                    // the normal of the point's patch, from side 1 towards side 0
};

// The argument of the collision messages (message data type 100004).
struct CollisionRecord
{
    enum Event : int32_t
    {
        kStarted = 2,
        kEnded = 4,
        kOngoing = 8,
    };

    int32_t events = 0;
    uint8_t flipped = 0;                // 0 while sent to side 0, 1 while sent to side 1
    Rigidbody* bodies[2] = {nullptr, nullptr};      // each actor's owner; null for a static actor
    Collider* colliders[2] = {nullptr, nullptr};    // owner of each actor's first shape; null without shapes
    Vector3f normalForce;
    Vector3f frictionForce;
    Vector3f relativeVelocity;          // actor 0's linear velocity minus actor 1's; a static actor counts 0
    // The record's points, in stream order, inside the queue's shared point list; set once the step is done.
    const ContactPointRecord* contacts = nullptr;
    uint32_t contactCount = 0;
    uint32_t firstContact = 0;          // index of the first point in the shared list while the step fills it
};

struct TriggerRecord
{
    uint32_t status = 0;                // 1 entered, 2 left, any other value stays
    Collider* triggerCollider = nullptr;
    Collider* otherCollider = nullptr;  // null when its shape was released
};

struct BrokenJointRecord
{
    float breakValue = 0.0f;
    InstanceID jointInstanceID = 0;     // 0 when the kit joint had no owner
};

// The three queues the notification objects fill during a step; emptied by the dispatch that follows it. Their
// buffers are kept, so a step in the steady state allocates nothing.
struct PhysicsMessageQueues
{
    std::vector<TriggerRecord> triggers;
    std::vector<CollisionRecord> collisions;
    std::vector<ContactPointRecord> contactPoints;
    std::vector<BrokenJointRecord> brokenJoints;
};

class TriggerMessage : public physkit::TriggerReport
{
public:
    explicit TriggerMessage(PhysicsMessageQueues& queues) : queues(&queues) {}
    void onTrigger(physkit::Shape& triggerShape, physkit::Shape* otherShape, uint32_t status) override;

private:
    PhysicsMessageQueues* queues;
};

class ContactMessage : public physkit::ContactReport
{
public:
    explicit ContactMessage(PhysicsMessageQueues& queues) : queues(&queues) {}
    void onContactNotify(const physkit::ContactPair& pair, uint32_t events) override;

private:
    PhysicsMessageQueues* queues;
};

// The joint-break report: the joint component forgets its kit joint (the kit deletes it) and a record is queued.
// A kit joint released with one of its actors is forgotten by its component likewise.
class BrokenJointMessage : public physkit::UserNotify
{
public:
    explicit BrokenJointMessage(PhysicsMessageQueues& queues) : queues(&queues) {}
    // The owner is the joint component, or null when the kit joint had none. Answers true: the kit deletes it.
    bool onJointBreak(float breakValue, Object* owner);
    bool onJointBreak(float breakValue, physkit::Joint& joint) override;
    void onJointReleased(physkit::Joint& joint) override;

private:
    PhysicsMessageQueues* queues;
};

// Sends the queued records as "OnTrigger...", "OnCollision..." and "OnJointBreak" messages, with immediate
// destruction forbidden throughout, then empties every queue.
void ProcessQueuedMessages(PhysicsMessageQueues& queues);
