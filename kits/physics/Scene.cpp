// Scene: the Bullet world, its tables, stepping, and the reports made from diffing each step's touching pairs.
#include "kits/physics/Scene.h"

#include "kits/physics/Actor.h"
#include "kits/physics/BulletBridge.h"
#include "kits/physics/CcdSkeleton.h"
#include "kits/physics/Cloth.h"
#include "kits/physics/Joint.h"
#include "kits/physics/Reports.h"
#include "kits/physics/Sdk.h"
#include "kits/physics/Shape.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <BulletSoftBody/btDefaultSoftBodySolver.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>

namespace physkit
{
namespace
{
// One flag for the whole process, not one per scene: while it is set, createActor fails in every
// scene. Actors that already exist are not touched.
bool gActorCreationRefused = false;

// Pairs of actors reach the narrow phase only when some group of one collides with some group of the other.
class GroupFilter : public btOverlapFilterCallback
{
public:
    explicit GroupFilter(const Scene& scene) : m_Scene(&scene) {}

    // Bullet asks this before it keeps an overlapping pair, and the answer replaces its own group
    // and mask test. The answer is for whole objects, so a pair that passes may still hold shapes
    // whose groups do not collide.
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override
    {
        const auto* object0 = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
        const auto* object1 = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
        // A cloth's soft body carries its one group in its user index; an actor's groups are its shapes'.
        auto groupsOf = [](const btCollisionObject* object) -> uint32_t {
            // The mask keeps the shift below 32, where shifting a 32-bit value is still defined: a
            // user index of 33 would count as group 1.
            if (object->getInternalType() == btCollisionObject::CO_SOFT_BODY)
                return 1u << (uint32_t(object->getUserIndex()) & 31u);
            const auto* actor = static_cast<const Actor*>(object->getUserPointer());
            return actor != nullptr ? actor->groupMask() : 0u;
        };
        uint32_t groups = groupsOf(object0);
        const uint32_t other = groupsOf(object1);
        // An object without any group gives the table nothing to judge by. The pair is let through
        // here, since the loops below would find no match and refuse it.
        if (groups == 0 || other == 0)
            return true;
        while (groups != 0)
        {
            // Takes the lowest set bit and then clears it, so 0b0110 gives group 1 and leaves
            // 0b0100. The loop conditions keep zero away from __builtin_ctz, whose result is
            // undefined for it.
            const int group = __builtin_ctz(groups);
            groups &= groups - 1;
            // Tries the groups of the other side for this one group. Masks 0b0101 and 0b0010 test
            // the pairs (0,1) and (2,1), and the first that collides settles the answer.
            for (uint32_t rest = other; rest != 0; rest &= rest - 1)
                if (m_Scene->groupsCollide(group, __builtin_ctz(rest)))
                    return true;
        }
        return false;
    }

private:
    const Scene* m_Scene;
};

constexpr float kSmallestStep = 1.2e-7f;  // Bullet's fuzzy zero: a shorter step integrates nothing
} // namespace

// The first failing check wins, so outField names one member even when several are wrong, and it
// receives null when the description is valid. The timing limits must stay equal to those in
// setTiming, which build feeds with these same values.
bool SceneDesc::IsValid(const char** outField) const
{
    const char* field = nullptr;
    if (!IsFinite(gravity))
        field = "SceneDesc.gravity";
    else if (!IsFinite(maxTimestep) || maxTimestep <= 0.0f)
        field = "SceneDesc.maxTimestep";
    else if (maxIter < 1 || maxIter > 1024)
        field = "SceneDesc.maxIter";
    else if (timeStepMethod != kTimestepFixed && timeStepMethod != kTimestepVariable)
        field = "SceneDesc.timeStepMethod";
    if (outField != nullptr)
        *outField = field;
    return field == nullptr;
}

// All bits set means every group collides with every group until setGroupCollisionFlag clears
// some. The state and the Bullet world do not exist until build has run.
Scene::Scene(Sdk& sdk) : m_Sdk(&sdk)
{
    for (uint32_t& row : m_GroupTable)
        row = 0xFFFFFFFFu;
}

// Makes the parts before the world that works with them, then applies the description through the
// scene's own setters. Those come late because setGravity writes to the world.
bool Scene::build(const SceneDesc& desc)
{
    m_State = KitNew<SceneState>();
    SceneState& state = *m_State;
    state.configuration = new btSoftBodyRigidBodyCollisionConfiguration();
    state.softSolver = new btDefaultSoftBodySolver();
    state.dispatcher = new btCollisionDispatcher(state.configuration);
    state.broadphase = new btDbvtBroadphase();
    state.solver = new btSequentialImpulseConstraintSolver();
    state.world = new KitWorld(*this, state);
    // The filter goes in while the world is still empty, so no pair can enter the cache
    // unfiltered.
    state.filter = new GroupFilter(*this);
    state.world->getPairCache()->setOverlapFilterCallback(state.filter);
    state.world->getDispatchInfo().m_useContinuous = true;
    // Resting bodies keep their bounds; the kit updates them itself wherever it moves a body.
    state.world->setForceUpdateAllAabbs(false);
    // Overlap is always resolved by moving the bodies apart, never by pushing them apart with velocity: a bounce is
    // the restitution's alone.
    state.world->getSolverInfo().m_splitImpulse = 1;
    // Penetration is negative for overlapping shapes, and Bullet uses the split impulse only at or
    // below this threshold. With 0, an overlap of 0.01 (penetration -0.01) qualifies; with -0.04
    // it would be resolved through velocity and add bounce.
    state.world->getSolverInfo().m_splitImpulsePenetrationThreshold = 0.0f;
    userData = desc.userData;
    m_ContactReport = desc.userContactReport;
    m_TriggerReport = desc.userTriggerReport;
    setGravity(desc.gravity);
    setTiming(desc.maxTimestep, desc.maxIter, desc.timeStepMethod);
    // The default material: no friction, no bounce, until the user loads its own values.
    state.materials.push_back(KitNew<Material>(*this, uint16_t(0), MaterialDesc{}));
    return true;
}

Scene::~Scene()
{
    // The state is null when build never ran, and then there is nothing to tear down.
    if (m_State == nullptr)
        return;
    SceneState& state = *m_State;
    // Joints go before the actors they connect, so no joint is left pointing at a deleted body.
    for (Joint* joint : state.joints)
        KitDelete(joint);
    state.joints.clear();
    for (Cloth* cloth : state.cloths)
    {
        // The world keeps plain pointers to its bodies, so each one is taken out before its owner
        // is deleted. The actors below follow the same rule.
        state.world->removeSoftBody(cloth->softBody());
        KitDelete(cloth);
    }
    state.cloths.clear();
    for (Actor* actor : state.actors)
    {
        state.world->removeRigidBody(actor->body());
        KitDelete(actor);
    }
    state.actors.clear();
    for (Material* material : state.materials)
        KitDelete(material);
    // The world goes before the filter, solvers, broadphase and dispatcher, because its destructor
    // still uses the broadphase and dispatcher to drop remaining proxies. The configuration
    // outlives the dispatcher that was built from it.
    delete state.world;
    delete state.filter;
    delete state.solver;
    delete state.softSolver;
    delete state.broadphase;
    delete state.dispatcher;
    delete state.configuration;
    KitDelete(m_State);
}

void Scene::setGravity(Vec3 gravity)
{
    if (!IsFinite(gravity))
    {
        m_Sdk->error(ErrorCode::InvalidParameter, __FILE__, __LINE__, "setGravity: invalid gravity");
        return;
    }
    m_Gravity = gravity;
    m_State->world->setGravity(ToBullet(gravity));
}

// Takes all three values or none: one bad value reports an error and leaves the earlier timing in
// force.
void Scene::setTiming(float maxTimestep, uint32_t maxIter, int32_t method)
{
    if (!IsFinite(maxTimestep) || maxTimestep <= 0.0f || maxIter < 1 || maxIter > 1024 ||
        (method != kTimestepFixed && method != kTimestepVariable))
    {
        m_Sdk->error(ErrorCode::InvalidParameter, __FILE__, __LINE__, "setTiming: invalid timing");
        return;
    }
    m_MaxTimestep = maxTimestep;
    m_MaxIter = maxIter;
    m_Method = method;
    // Time saved up under the old step length is dropped. Otherwise 0.015 s left over from a long
    // step would run three extra steps after a change to 0.005.
    m_Accumulator = 0.0f;
}

void Scene::getTiming(float& maxTimestep, uint32_t& maxIter, int32_t& method) const
{
    maxTimestep = m_MaxTimestep;
    maxIter = m_MaxIter;
    method = m_Method;
}

uint32_t Scene::getNbActors() const
{
    return static_cast<uint32_t>(m_State->actors.size());
}

// The array belongs to the scene. Creating an actor can move it and releasing one shifts the
// entries, so a caller that does either while looping must fetch it again.
Actor* const* Scene::getActors() const
{
    return m_State->actors.data();
}

// All checks run before anything is made, so a refused call leaves the scene unchanged and uses up
// no actor id.
Actor* Scene::createActor(const ActorDesc& desc)
{
    if (gActorCreationRefused)
    {
        m_Sdk->error(ErrorCode::OutOfMemory, __FILE__, __LINE__, "createActor: the scene refuses new actors");
        return nullptr;
    }
    const char* field = nullptr;
    if (!desc.IsValid(&field))
    {
        m_Sdk->error(ErrorCode::InvalidParameter, __FILE__, __LINE__, "createActor: invalid actor description (%s)",
                     field);
        return nullptr;
    }
    // Material indices are checked here because only the scene knows its materials. An index whose
    // material was released fails as well, since its slot is null.
    for (uint32_t i = 0; i < desc.shapeCount; ++i)
        if (getMaterialFromIndex(desc.shapes[i]->materialIndex) == nullptr)
        {
            m_Sdk->error(ErrorCode::InvalidParameter, __FILE__, __LINE__,
                         "createActor: invalid actor description (ShapeDesc.materialIndex)");
            return nullptr;
        }
    // Ids rise with creation and are not handed out twice within a scene, which gives reports
    // their stable order.
    Actor* actor = KitNew<Actor>(*this, m_NextActorId++);
    actor->build(desc);
    // The actor is built first because adding the body can make Bullet look for pairs at once, and
    // GroupFilter then reads the actor's group mask.
    m_State->world->addRigidBody(actor->body());
    m_State->actors.push_back(actor);
    return actor;
}

// Clears every place that refers to the actor, then takes its body out of the world and deletes it
// last, since the steps before still read its shapes, group and body.
void Scene::releaseActor(Actor& actor)
{
    SceneState& state = *m_State;
    auto found = std::find(state.actors.begin(), state.actors.end(), &actor);
    if (found == state.actors.end())
    {
        m_Sdk->error(ErrorCode::InvalidOperation, __FILE__, __LINE__, "releaseActor: the actor is not in this scene");
        return;
    }
    // Its joints go first: a joint never outlives one of its actors.
    for (size_t i = 0; i < state.joints.size();)
    {
        Joint* joint = state.joints[i];
        if (!joint->involves(actor))
        {
            ++i;
            continue;
        }
        // The user is told while the joint still exists, because releaseJoint deletes it.
        if (m_Notify != nullptr)
            m_Notify->onJointReleased(*joint);
        releaseJoint(*joint);
        i = 0;  // the notify may have released others
    }
    // Has to come before the shapes are released: shapeReleased moves their records out of the
    // touching list that this call searches.
    wakeTouching(actor);
    // Its shapes' pairs end at the next step: the other side hears it, with this actor (and its shapes) null.
    for (uint32_t i = 0; i < actor.getNbShapes(); ++i)
        shapeReleased(*actor.getShapes()[i]);
    // Covers the pairs just ended above and also those of shapes released earlier, which wait in
    // the same list.
    for (TouchRecord& ended : state.releasedEnds)
        for (int side = 0; side < 2; ++side)
            if (ended.actors[side] == &actor)
            {
                // The group is copied while the actor is still there, so the ended pair keeps a
                // group after its pointer becomes null.
                ended.releasedGroups[side] = actor.getGroup();
                ended.actors[side] = nullptr;
            }
    // A finished contact report that names this actor is marked instead of erased, so the other
    // entries keep their positions.
    for (PendingContact& pending : state.pendingContacts)
        if (pending.actors[0] == &actor || pending.actors[1] == &actor)
            pending.dropped = true;
    for (Cloth* cloth : state.cloths)
        cloth->actorReleased(actor);
    state.world->removeRigidBody(actor.body());
    state.actors.erase(found);
    KitDelete(&actor);
}

// The type tag alone decides which description the reference is cast to, so a caller must pass an
// object that really is of the type it names.
Joint* Scene::createJoint(const JointDesc& desc)
{
    const char* field = nullptr;
    bool valid = false;
    if (desc.type == kJointRevolute)
        valid = static_cast<const RevoluteJointDesc&>(desc).IsValid(&field);
    else if (desc.type == kJointDistance)
        valid = static_cast<const DistanceJointDesc&>(desc).IsValid(&field);
    else if (desc.type == kJointD6)
        valid = static_cast<const D6JointDesc&>(desc).IsValid(&field);
    else
        field = "type";
    // A null actor passes this test; an actor of another scene is refused. The loop ends at the
    // first failure, so field keeps naming its cause.
    for (int i = 0; valid && i < 2; ++i)
        if (desc.actor[i] != nullptr && &desc.actor[i]->getScene() != this)
            valid = false, field = "actor";
    if (!valid)
    {
        m_Sdk->error(ErrorCode::InvalidParameter, __FILE__, __LINE__, "createJoint: invalid joint description (%s)",
                     field != nullptr ? field : "?");
        return nullptr;
    }
    Joint* joint = KitNew<Joint>(*this);
    joint->build(desc, &desc);
    m_State->joints.push_back(joint);
    return joint;
}

void Scene::releaseJoint(Joint& joint)
{
    SceneState& state = *m_State;
    auto found = std::find(state.joints.begin(), state.joints.end(), &joint);
    if (found == state.joints.end())
    {
        m_Sdk->error(ErrorCode::InvalidOperation, __FILE__, __LINE__, "releaseJoint: the joint is not in this scene");
        return;
    }
    // The two lists run in parallel, with one value for each broken joint, so both lose the same
    // index. After an erase the next entry has moved into place i, which is why i does not
    // advance.
    for (size_t i = 0; i < state.pendingBreaks.size();)
        if (state.pendingBreaks[i] == &joint)
        {
            state.pendingBreaks.erase(state.pendingBreaks.begin() + long(i));
            state.pendingBreakValues.erase(state.pendingBreakValues.begin() + long(i));
        }
        else
            ++i;
    state.joints.erase(found);
    KitDelete(&joint);
}

uint32_t Scene::getNbJoints() const
{
    return static_cast<uint32_t>(m_State->joints.size());
}

Joint* const* Scene::getJoints() const
{
    return m_State->joints.data();
}

// A sleeping body is not simulated, so a box asleep on a floor that is removed would stay in the
// air unless woken. Static neighbours are left out.
void Scene::wakeTouching(const Actor& actor)
{
    for (const TouchRecord& record : m_State->touching)
        for (int side = 0; side < 2; ++side)
            if (record.actors[side] == &actor && record.actors[1 - side]->isDynamic())
                record.actors[1 - side]->wake(kDefaultWakeCounter);
}

void Scene::shapesChanged()
{
    for (Cloth* cloth : m_State->cloths)
        cloth->shapesChanged();
}

// Removes the shape from each list that may hold its pointer: touching pairs, ended pairs, current
// pairs and waiting reports. It must run while the shape still belongs to its actor, whose body is
// needed for the last step.
void Scene::shapeReleased(Shape& shape)
{
    SceneState& state = *m_State;
    shapesChanged();
    // Pairs the shape touched end at the next step, with the shape marked deleted.
    auto& touching = state.touching;
    for (auto it = touching.begin(); it != touching.end();)
    {
        // Side is the shape's place in the pair, or -1 when the pair does not involve it.
        const int side = it->shapes[0] == &shape ? 0 : it->shapes[1] == &shape ? 1 : -1;
        if (side < 0)
        {
            ++it;
            continue;
        }
        // The record is copied before the erase destroys it. The manifold pointer is cleared
        // because cleaning the body's cached pairs below gives the manifold back to Bullet.
        TouchRecord ended = *it;
        ended.shapes[side] = nullptr;
        ended.deleted[side] = true;
        ended.manifold = nullptr;
        if (ended.actors[1 - side]->isDynamic())
            ended.actors[1 - side]->wake(kDefaultWakeCounter);
        state.releasedEnds.push_back(ended);
        it = touching.erase(it);
    }
    // Matters when both shapes of a pair are released between two steps: the first release stored
    // the record with its own side null, and the second finds its side here.
    for (TouchRecord& ended : state.releasedEnds)
        for (int side = 0; side < 2; ++side)
            if (ended.shapes[side] == &shape)
            {
                ended.shapes[side] = nullptr;
                ended.deleted[side] = true;
            }
    state.current.erase(std::remove_if(state.current.begin(), state.current.end(),
                                       [&shape](const TouchRecord& record) {
                                           return record.shapes[0] == &shape || record.shapes[1] == &shape;
                                       }),
                        state.current.end());
    // Reports already gathered but not yet delivered get the same marks, so a user sees a null
    // shape with deleted set and not a stale pointer.
    for (ContactShapePair& pair : state.pendingShapePairs)
        for (int side = 0; side < 2; ++side)
            if (pair.shapes[side] == &shape)
            {
                pair.shapes[side] = nullptr;
                pair.deleted[side] = true;
            }
    for (PendingTrigger& pending : state.pendingTriggers)
    {
        // onTrigger takes the trigger shape by reference, so without it the report cannot be made
        // and is dropped. The other shape is passed as a pointer and may be null.
        if (pending.triggerShape == &shape)
            pending.dropped = true;
        if (pending.otherShape == &shape)
            pending.otherShape = nullptr;
    }
    // The pairs Bullet cached for the body hold the child's index; they are found again next step.
    if (btBroadphaseProxy* proxy = shape.getActor().body()->getBroadphaseHandle())
        state.world->getPairCache()->cleanProxyFromPairs(proxy, state.dispatcher);
}

// Bullet asks the filter when it finds a pair, not on every step, so the proxy is made anew to
// have the pairs judged again. A body outside the world has no proxy and needs nothing.
void Scene::groupFiltersChanged(Actor& actor)
{
    if (actor.body()->getBroadphaseHandle() != nullptr)
        m_State->world->refreshBroadphaseProxy(actor.body());
}

void Scene::setGroupCollisionFlag(uint16_t group1, uint16_t group2, bool collide)
{
    if (group1 >= kGroupCount || group2 >= kGroupCount)
    {
        m_Sdk->error(ErrorCode::InvalidParameter, __FILE__, __LINE__, "setGroupCollisionFlag: invalid group");
        return;
    }
    const uint32_t before1 = m_GroupTable[group1];
    const uint32_t before2 = m_GroupTable[group2];
    // Both rows are written to keep the table symmetric: turning off groups 1 and 3 clears bit 3
    // of row 1 and bit 1 of row 3. Each row has 32 bits, so kGroupCount must not exceed 32.
    m_GroupTable[group1] = collide ? (m_GroupTable[group1] | (1u << group2)) : (m_GroupTable[group1] & ~(1u << group2));
    m_GroupTable[group2] = collide ? (m_GroupTable[group2] | (1u << group1)) : (m_GroupTable[group2] & ~(1u << group1));
    // Setting a flag to the value it already has must not wake the whole scene.
    if (before1 == m_GroupTable[group1] && before2 == m_GroupTable[group2])
        return;
    // Every pair is filtered again, and every body wakes to meet the new rules.
    for (Actor* actor : m_State->actors)
    {
        groupFiltersChanged(*actor);
        if (actor->isDynamic())
            actor->wake(kDefaultWakeCounter);
    }
}

// A group out of range answers false without an error, unlike the setter.
bool Scene::getGroupCollisionFlag(uint16_t group1, uint16_t group2) const
{
    if (group1 >= kGroupCount || group2 >= kGroupCount)
        return false;
    return groupsCollide(group1, group2);
}

void Scene::setActorGroupPairFlags(uint16_t group1, uint16_t group2, uint32_t flags)
{
    // The smaller group is stored first, so (5, 2) and (2, 5) share one entry. The getter orders
    // its arguments in the same way and must keep doing so.
    const uint16_t low = std::min(group1, group2);
    const uint16_t high = std::max(group1, group2);
    // Bits other than the three notify flags are dropped: 15 is stored as 14.
    flags &= kNotifyOnStartTouch | kNotifyOnEndTouch | kNotifyOnTouch;
    KitVector<PairFlagEntry>& entries = m_State->pairFlags;
    for (PairFlagEntry& entry : entries)
        if (entry.group1 == low && entry.group2 == high)
        {
            // Flags of 0 keep the entry, which reads the same as having none, since the getter
            // answers 0 for an unknown pair.
            entry.flags = flags;
            return;
        }
    entries.push_back({low, high, flags});
}

uint32_t Scene::getActorGroupPairFlags(uint16_t group1, uint16_t group2) const
{
    const uint16_t low = std::min(group1, group2);
    const uint16_t high = std::max(group1, group2);
    for (const PairFlagEntry& entry : m_State->pairFlags)
        if (entry.group1 == low && entry.group2 == high)
            return entry.flags;
    return 0;
}

Material* Scene::createMaterial(const MaterialDesc& desc)
{
    const char* field = nullptr;
    if (!desc.IsValid(&field))
    {
        m_Sdk->error(ErrorCode::InvalidParameter, __FILE__, __LINE__,
                     "createMaterial: invalid material description (%s)", field);
        return nullptr;
    }
    KitVector<Material*>& materials = m_State->materials;
    // Takes the lowest free index from 1 up, as 0 is the default material. With slots {default,
    // null, C} the new material gets index 1; with no gap, index equals the size and it is
    // appended.
    size_t index = 1;
    while (index < materials.size() && materials[index] != nullptr)
        ++index;
    if (index >= kInvalidMaterialIndex)
    {
        m_Sdk->error(ErrorCode::InvalidOperation, __FILE__, __LINE__, "createMaterial: no material index is free");
        return nullptr;
    }
    Material* material = KitNew<Material>(*this, static_cast<uint16_t>(index), desc);
    if (index == materials.size())
        materials.push_back(material);
    else
        materials[index] = material;
    return material;
}

void Scene::releaseMaterial(Material& material)
{
    // The default material stays for the scene's whole life. Comparing the pointer also refuses a
    // material that belongs to another scene but has an index in use here.
    if (material.getMaterialIndex() == 0 || getMaterialFromIndex(material.getMaterialIndex()) != &material)
    {
        m_Sdk->error(ErrorCode::InvalidOperation, __FILE__, __LINE__,
                     "releaseMaterial: the default material cannot be released");
        return;
    }
    // The slot is emptied, not erased, so the other materials keep their indices. createMaterial
    // may fill it again, and an index kept from before then names the new material.
    m_State->materials[material.getMaterialIndex()] = nullptr;
    KitDelete(&material);
}

Material* Scene::getMaterialFromIndex(uint16_t index) const
{
    return index < m_State->materials.size() ? m_State->materials[index] : nullptr;
}

// Counts only filled slots, so {default, null, C} gives 2 although the highest index is 2. The
// count is therefore no upper bound for a loop over indices.
uint32_t Scene::getNbMaterials() const
{
    uint32_t count = 0;
    for (const Material* material : m_State->materials)
        count += material != nullptr ? 1 : 0;
    return count;
}

// Turns the elapsed time into calls of step: a single one for the variable method, or whole steps
// of m_MaxTimestep for the fixed one.
void Scene::simulate(float elapsedSeconds)
{
    if (!IsFinite(elapsedSeconds) || elapsedSeconds < 0.0f)
    {
        m_Sdk->error(ErrorCode::InvalidParameter, __FILE__, __LINE__, "simulate: invalid elapsed time");
        return;
    }
    SceneState& state = *m_State;
    // The waiting reports refer to one another by position, so these lists are emptied together.
    // Reports of an earlier call that were not fetched are lost here.
    state.pendingContacts.clear();
    state.pendingShapePairs.clear();
    state.pendingPatches.clear();
    state.pendingPoints.clear();
    state.pendingTriggers.clear();
    // The variable method takes the elapsed time as one step, without cutting it to m_MaxTimestep.
    // A time too short to integrate also goes straight to step and is not added to the
    // accumulator.
    if (m_Method == kTimestepVariable || elapsedSeconds < kSmallestStep)
    {
        step(elapsedSeconds);
    }
    else
    {
        m_Accumulator += elapsedSeconds;
        uint32_t steps = 0;
        // With a step of 0.5, an elapsed 1.25 runs two steps and keeps 0.25. Another 1.25 makes
        // 1.5 and runs three, so no time is lost while m_MaxIter allows enough steps.
        while (m_Accumulator >= m_MaxTimestep && steps < m_MaxIter)
        {
            step(m_MaxTimestep);
            m_Accumulator -= m_MaxTimestep;
            ++steps;
        }
        // At the step limit at most one step of unspent time is kept, so slow frames cannot pile
        // up an ever longer backlog. With a limit of 2 and a step of 0.5, an elapsed 5 leaves 4,
        // which is cut to 0.5.
        if (steps == m_MaxIter)
            m_Accumulator = std::min(m_Accumulator, m_MaxTimestep);
        // When too little time has gathered, a step of zero length is made, so every valid call
        // steps at least once.
        if (steps == 0)
            step(0.0f);
    }
    // Set only after a valid call; a bad elapsed time returns earlier and leaves it as it was.
    m_Pending = true;
}
// The setting holds for all scenes until this is called again with false.
void setActorCreationRefused(bool refused)
{
    gActorCreationRefused = refused;
}
} // namespace physkit
