// Reports: what a step tells the scene's user about touching shapes: contact reports per pair of actors and trigger
// reports per pair of shapes. All reports of a step are made inside fetchResults, in an order that depends only on
// the order actors and shapes were created (actor ids, then shape ids), never on addresses.
//
// Touching is decided per pair of shapes, by diffing the pairs Bullet finds touching (nearer than parameter 1) in a
// step with those of the step before. A pair of two sleeping bodies (or a sleeping body and a static one) keeps the
// state it had when they fell asleep.
#pragma once

#include "kits/physics/PhysMath.h"

#include <cstdint>

namespace physkit
{
class Actor;
class Shape;

enum ContactPairFlag : uint32_t
{
    kNotifyOnStartTouch = 2,
    kNotifyOnEndTouch = 4,
    kNotifyOnTouch = 8,  // every step the pair touches, the first included
};

enum TriggerStatus : uint32_t
{
    kTriggerOnEnter = 1,
    kTriggerOnLeave = 2,
    kTriggerOnStay = 4,
};

struct ContactPoint
{
    Vec3 position;             // midway between the two surfaces
    float separation = 0.0f;   // negative when the shapes overlap
    float normalImpulse = 0.0f;  // on actor 0 along the patch normal, over the step
};

struct ContactPatch
{
    Vec3 normal;  // unit, from actor 1 towards actor 0
    uint32_t firstPoint = 0;
    uint32_t pointCount = 0;
};

// shapes[i] belongs to actors[i]; a shape released since the last step is null with deleted[i] set.
struct ContactShapePair
{
    Shape* shapes[2] = {nullptr, nullptr};
    bool deleted[2] = {false, false};
    uint32_t firstPatch = 0;
    uint32_t patchCount = 0;
};

// Actor 0 is the one created first. Forces are the step's impulses on actor 0 divided by the step's length. An
// actor released since the last step is null: its pairs end with that step, and only the other side is there.
struct ContactPair
{
    Actor* actors[2] = {nullptr, nullptr};
    Vec3 sumNormalForce;
    Vec3 sumFrictionForce;
    const ContactShapePair* shapePairs = nullptr;
    uint32_t shapePairCount = 0;
    const ContactPatch* patches = nullptr;  // indexed by ContactShapePair::firstPatch
    const ContactPoint* points = nullptr;   // indexed by ContactPatch::firstPoint
};

class ContactReport
{
public:
    virtual ~ContactReport() = default;
    // events: the ContactPairFlag bits of this step that the actor groups' pair flags ask for.
    virtual void onContactNotify(const ContactPair& pair, uint32_t events) = 0;
};

class TriggerReport
{
public:
    virtual ~TriggerReport() = default;
    // status: one TriggerStatus, reported when the trigger shape's flags ask for it. otherShape is null when it was
    // released since the last step (its pairs then leave). Of two touching triggers, the one of the actor created
    // first reports.
    virtual void onTrigger(Shape& triggerShape, Shape* otherShape, uint32_t status) = 0;
};
} // namespace physkit
