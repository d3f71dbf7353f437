// SceneStep: one Bullet step of a scene, the diff of its touching pairs against the step before, and the delivery
// of the reports it made.
#include "kits/physics/Scene.h"

#include "kits/physics/Actor.h"
#include "kits/physics/BulletBridge.h"
#include "kits/physics/CcdSkeleton.h"
#include "kits/physics/Joint.h"
#include "kits/physics/Reports.h"
#include "kits/physics/Sdk.h"
#include "kits/physics/Shape.h"

#include <algorithm>

namespace physkit
{
namespace
{
// Used twice: step runs the solver only from this dt upwards, and buildReports divides by the
// step's length only from it, so a zero step gives zero forces instead of infinite ones.
constexpr float kSmallestStep = 1.2e-7f;
// Cosine of about 2.6 degrees. Contact points whose normals differ by less than that share a
// patch.
constexpr float kSamePatchCosine = 0.999f;

// Binary search, so the list must be sorted by TouchOrder. lower_bound only gives the first record
// not less than the one sought, hence the SameShapes test on it.
bool Contains(const KitVector<TouchRecord>& sorted, const TouchRecord& record)
{
    auto found = std::lower_bound(sorted.begin(), sorted.end(), record, TouchOrder{});
    return found != sorted.end() && SameShapes(*found, record);
}

// Whether sorted, from `from` on, holds a record of the record's pair of actors with that trigger flag; from is
// moved to where that pair's records begin, so asking for pairs in order walks the list once.
bool HasActorPair(const KitVector<TouchRecord>& sorted, KitVector<TouchRecord>::const_iterator& from,
                  const TouchRecord& record, bool trigger)
{
    // Scene shape ids start at 1, so a copy with both ids 0 sorts ahead of the pair's real records
    // and the search lands on the first of them.
    TouchRecord first = record;
    first.shapeIds[0] = 0;
    first.shapeIds[1] = 0;
    // The search starts at the old position and never goes back. Callers must ask for pairs in
    // ascending order, or an earlier pair is missed.
    from = std::lower_bound(from, sorted.end(), first, TouchOrder{});
    for (auto it = from; it != sorted.end() && SameActors(*it, record); ++it)
        if (it->trigger == trigger)
            return true;
    return false;
}

// Sorts the records unless they already stand in strictly increasing order, which any sort would keep as it is.
void SortUnlessInStrictOrder(KitVector<TouchRecord>& records)
{
    // Equal neighbours count as out of order too, so a list with duplicates is still sorted.
    const auto notBefore = [](const TouchRecord& a, const TouchRecord& b) { return !TouchLess(a, b); };
    if (std::adjacent_find(records.begin(), records.end(), notBefore) != records.end())
        std::sort(records.begin(), records.end(), TouchOrder{});
}

// Gives 0 when no shape of the actor has a skeleton, which step uses to leave the body's
// continuous collision off.
float LargestSweepRadius(const Actor& actor)
{
    float radius = 0.0f;
    for (uint32_t i = 0; i < actor.getNbShapes(); ++i)
        if (const CcdSkeleton* skeleton = actor.getShapes()[i]->getCCDSkeleton())
            radius = std::max(radius, skeleton->sweepRadius());
    return radius;
}
} // namespace

// Settings and beforeStep calls must come before the Bullet step, and afterStep calls after it.
// buildReports comes last and appends to the pending lists, so several steps run before one
// fetchResults deliver their reports together, oldest first.
void Scene::step(float dt)
{
    SceneState& state = *m_State;
    btContactSolverInfo& info = state.world->getSolverInfo();
    // Bullet wants a positive speed here, hence the sign change: a parameter of -2 gives a
    // threshold of 2.
    info.m_restitutionVelocityThreshold = -m_Sdk->getParameter(kParamBounceThreshold);
    bool anisotropic = false;
    // The material list can hold null entries, so the pointer is tested before its flags.
    for (const Material* material : state.materials)
        anisotropic = anisotropic || (material != nullptr && (material->desc().flags & kMaterialAnisotropic) != 0);
    // The mode is rebuilt from scratch in every step, so the friction bits set below vanish once
    // no anisotropic material is left.
    info.m_solverMode = SOLVER_USE_WARMSTARTING | SOLVER_SIMD;
    // One anisotropic material switches the whole world. Caching makes Bullet use friction
    // directions already stored in a contact point, and the second direction lets friction differ
    // along two axes.
    if (anisotropic)
        info.m_solverMode |= SOLVER_ENABLE_FRICTION_DIRECTION_CACHING | SOLVER_USE_2_FRICTION_DIRECTIONS;

    const bool continuous = m_Sdk->getParameter(kParamContinuousCollision) > 0.0f;
    // Bullet reads a motion threshold of 0 as continuous collision switched off, so a parameter of
    // 0 is raised to a tiny positive value.
    const float motionThreshold = std::max(m_Sdk->getParameter(kParamCcdMotionThreshold), 1e-6f);
    uint32_t iterations = 1;
    for (Actor* actor : state.actors)
    {
        if (!actor->isDynamic())
            continue;
        // The world has a single iteration count, so the most demanding awake dynamic actor sets
        // it for all. With 4, 8 and a sleeping 30 the step uses 8; with nobody awake it uses 1.
        if (!actor->isSleeping())
            iterations = std::max(iterations, actor->getSolverIterationCount());
        actor->beforeStep(dt);
        // Kinematic actors get radius 0. Both values are written in every step, so turning the
        // parameter off also clears what an earlier step set.
        const float radius = continuous && !actor->isKinematic() ? LargestSweepRadius(*actor) : 0.0f;
        actor->body()->setCcdMotionThreshold(radius > 0.0f ? motionThreshold : 0.0f);
        actor->body()->setCcdSweptSphereRadius(radius);
    }
    info.m_numIterations = static_cast<int>(iterations);
    // Kept for buildReports, which turns impulses into forces with it.
    state.stepSeconds = dt;
    for (Joint* joint : state.joints)
        joint->beforeStep(dt);

    if (dt >= kSmallestStep)
    {
        state.world->stepSimulation(dt, 0, dt);
    }
    else
    {
        // No Bullet step runs on this path, so detection and the gathering of contacts are called
        // directly. buildReports then works as it does after a real step.
        state.world->performDiscreteCollisionDetection();
        state.world->gatherContacts();
    }
    for (Joint* joint : state.joints)
    {
        // A negative value means the joint held; zero or more is the value handed to onJointBreak.
        const float breakValue = joint->afterStep(dt);
        if (breakValue >= 0.0f)
        {
            // The joint is only queued here, because releasing it would change the list being
            // walked and the user is asked first, in fetchResults. The two lists run in parallel
            // and must change together.
            state.pendingBreaks.push_back(joint);
            state.pendingBreakValues.push_back(breakValue);
        }
        else
        {
            joint->project();
        }
    }
    for (Actor* actor : state.actors)
        actor->afterStep(dt);
    buildReports();
}

// Compares current, the pairs found by this step, with touching, those of the step before, and
// adds releasedEnds, the pairs that ended because a shape was released. The differences become
// pending contact and trigger reports, then current replaces touching for the next step.
void Scene::buildReports()
{
    SceneState& state = *m_State;
    KitVector<TouchRecord>& current = state.current;
    // Sorting brings records of the same two shapes together, which unique needs in order to drop
    // repeats.
    std::sort(current.begin(), current.end(), TouchOrder{});
    current.erase(std::unique(current.begin(), current.end(), SameShapes), current.end());

    // From here on current holds each pair once, in order, as the last step's touching does: membership is found
    // by walking both lists together rather than by a search per record.
    // Bullet does not look at pairs of two resting bodies: they keep what they had.
    const size_t found = current.size();
    {
        // By index: the records kept are appended to current, which may move it.
        size_t walk = 0;
        for (const TouchRecord& previous : state.touching)
        {
            // Both actors are used without a null test, so touching must hold no record of a
            // released actor.
            if (previous.actors[0]->body()->isActive() || previous.actors[1]->body()->isActive())
                continue;
            // The walk stops at found, since the records appended behind it are not in order yet.
            while (walk < found && TouchLess(current[walk], previous))
                ++walk;
            if (walk < found && SameShapes(current[walk], previous))
                continue;
            TouchRecord kept = previous;
            // Only the fact of touching is carried over. A kept pair is therefore reported with
            // its shapes but without patches or points.
            kept.manifold = nullptr;
            current.push_back(kept);
        }
    }
    if (current.size() != found)
        std::sort(current.begin(), current.end(), TouchOrder{});

    KitVector<TouchRecord>& ended = state.ended;
    // Released pairs are put in by hand because the walk below sees only what is still in
    // touching.
    ended.assign(state.releasedEnds.begin(), state.releasedEnds.end());
    {
        size_t walk = 0;
        for (const TouchRecord& previous : state.touching)
        {
            while (walk < current.size() && TouchLess(current[walk], previous))
                ++walk;
            if (walk == current.size() || !SameShapes(current[walk], previous))
                ended.push_back(previous);
        }
    }
    SortUnlessInStrictOrder(ended);
    KitVector<TouchRecord>& previousAll = state.previousAll;
    previousAll.assign(state.touching.begin(), state.touching.end());
    // Pairs ended by a release did touch before. Without them here, was would be false below and
    // their end report would be lost.
    previousAll.insert(previousAll.end(), state.releasedEnds.begin(), state.releasedEnds.end());
    SortUnlessInStrictOrder(previousAll);

    // Contact reports, one per pair of actors, in actor-id order.
    const float inverseStep = state.stepSeconds >= kSmallestStep ? 1.0f / state.stepSeconds : 0.0f;
    // c and e walk the two sorted lists together. One turn of the loop takes all records of one
    // actor pair from both, so it always moves on.
    size_t c = 0, e = 0;
    auto previousFrom = previousAll.cbegin();
    while (c < current.size() || e < ended.size())
    {
        const bool takeCurrent =
            e >= ended.size() || (c < current.size() && !TouchLess(ended[e], current[c]));
        const TouchRecord& lead = takeCurrent ? current[c] : ended[e];
        const size_t cBegin = c, eBegin = e;
        while (c < current.size() && SameActors(current[c], lead))
            ++c;
        while (e < ended.size() && SameActors(ended[e], lead))
            ++e;
        bool now = false;
        // Trigger records do not count as contact, so actors that meet only through a trigger get
        // no contact report.
        for (size_t i = cBegin; i < c; ++i)
            now = now || !current[i].trigger;
        // Asked per actor pair, not per shape pair: if two actors touch with two shape pairs and
        // one ends, now and was are both true and no end is reported.
        const bool was = HasActorPair(previousAll, previousFrom, lead, false);
        if (!now && !was)
            continue;
        // A pair touching for two steps and then parting gives touch with start, then touch alone,
        // then end alone.
        uint32_t events = (now ? uint32_t(kNotifyOnTouch) : 0u) | (now && !was ? uint32_t(kNotifyOnStartTouch) : 0u) |
                          (!now && was ? uint32_t(kNotifyOnEndTouch) : 0u);
        const auto groupOf = [&lead](int side) {
            // A released actor is null in the record, so its group comes from the copy saved
            // there.
            return lead.actors[side] != nullptr ? lead.actors[side]->getGroup() : lead.releasedGroups[side];
        };
        // Pair flags are 0 until set, so pairs of groups nobody asked about stop here, before any
        // point is copied.
        events &= getActorGroupPairFlags(groupOf(0), groupOf(1));
        // A pair both of whose actors were released has nobody left to tell.
        if (events == 0 || (lead.actors[0] == nullptr && lead.actors[1] == nullptr))
            continue;
        PendingContact pending;
        pending.actors[0] = lead.actors[0];
        pending.actors[1] = lead.actors[1];
        pending.events = events;
        // Positions are stored as indices because the lists can still grow and move. fetchResults
        // makes the pointers.
        pending.firstShapePair = static_cast<uint32_t>(state.pendingShapePairs.size());
        if (now)
        {
            for (size_t i = cBegin; i < c; ++i)
            {
                const TouchRecord& record = current[i];
                if (record.trigger)
                    continue;
                ContactShapePair pair;
                pair.shapes[0] = record.shapes[0];
                pair.shapes[1] = record.shapes[1];
                pair.firstPatch = static_cast<uint32_t>(state.pendingPatches.size());
                const btPersistentManifold* manifold = record.manifold;
                // When the record holds the pair in the opposite order to the manifold, normal and
                // friction are both turned round to match the record's order.
                const float sign = record.swapped ? -1.0f : 1.0f;
                for (int p = 0; manifold != nullptr && p < manifold->getNumContacts(); ++p)
                {
                    const btManifoldPoint& point = manifold->getContactPoint(p);
                    const Vec3 normal = FromBullet(point.m_normalWorldOnB * sign);
                    // The patchCount test must come first: with no patch of its own yet, back()
                    // would be another pair's patch or an empty list. Only the latest patch is
                    // compared, so normals going A, B, A make three patches.
                    if (pair.patchCount == 0 || Dot(state.pendingPatches.back().normal, normal) < kSamePatchCosine)
                    {
                        ContactPatch patch;
                        patch.normal = normal;
                        patch.firstPoint = static_cast<uint32_t>(state.pendingPoints.size());
                        state.pendingPatches.push_back(patch);
                        ++pair.patchCount;
                    }
                    ContactPoint contact;
                    // Bullet keeps one point on either surface; the report gives the middle. The
                    // distance below is negative where the shapes penetrate.
                    contact.position = FromBullet((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f);
                    contact.separation = point.getDistance();
                    contact.normalImpulse = point.m_appliedImpulse;
                    state.pendingPoints.push_back(contact);
                    ++state.pendingPatches.back().pointCount;
                    // Impulse over time is force: an impulse of 0.5 in a step of 1/60 s adds 30
                    // along the normal.
                    pending.sumNormalForce = pending.sumNormalForce + normal * (point.m_appliedImpulse * inverseStep);
                    const btVector3 friction = point.m_lateralFrictionDir1 * point.m_appliedImpulseLateral1 +
                                               point.m_lateralFrictionDir2 * point.m_appliedImpulseLateral2;
                    pending.sumFrictionForce = pending.sumFrictionForce + FromBullet(friction * (sign * inverseStep));
                }
                state.pendingShapePairs.push_back(pair);
                ++pending.shapePairCount;
            }
        }
        else
        {
            // An end report names the shape pairs that parted, with no patches. The deleted flags
            // are passed on so that the receiver can tell which shapes are gone.
            for (size_t i = eBegin; i < e; ++i)
            {
                if (ended[i].trigger)
                    continue;
                ContactShapePair pair;
                for (int side = 0; side < 2; ++side)
                {
                    pair.shapes[side] = ended[i].shapes[side];
                    pair.deleted[side] = ended[i].deleted[side];
                }
                state.pendingShapePairs.push_back(pair);
                ++pending.shapePairCount;
            }
        }
        state.pendingContacts.push_back(pending);
    }

    // Trigger reports, one per pair of shapes, in the same order.
    auto report = [&state](const TouchRecord& record, uint32_t status) {
        int side = -1;
        // Counting down lets side 0 win when both shapes are triggers, so such a pair gives one
        // report at most.
        for (int s = 1; s >= 0; --s)
            if (record.shapes[s] != nullptr && record.shapes[s]->isTrigger())
                side = s;
        // The status values double as shape flags: a trigger hears only of the events whose bit it
        // carries.
        if (side < 0 || (record.shapes[side]->getFlags() & status) == 0)
            return;
        state.pendingTriggers.push_back({record.shapes[side], record.shapes[1 - side], status, false});
    };
    c = 0;
    e = 0;
    while (c < current.size() || e < ended.size())
    {
        // For equal records the ended one is taken first, so a leave is queued ahead of whatever
        // current has for the same shapes.
        const bool takeCurrent = e >= ended.size() || (c < current.size() && TouchLess(current[c], ended[e]));
        const TouchRecord& record = takeCurrent ? current[c++] : ended[e++];
        if (!record.trigger)
            continue;
        if (takeCurrent)
            report(record, Contains(previousAll, record) ? kTriggerOnStay : kTriggerOnEnter);
        else
            report(record, kTriggerOnLeave);
    }

    // The sorted order is carried over with the copy, and the next step's walks depend on it.
    // Manifolds belong to Bullet and may not outlive this step, so their pointers are cleared.
    state.touching.assign(current.begin(), current.end());
    for (TouchRecord& record : state.touching)
        record.manifold = nullptr;
    current.clear();
    // Cleared so that the end of a released pair is reported by one step only.
    state.releasedEnds.clear();
}

bool Scene::fetchResults(bool block)
{
    (void)block;  // the step is done inside simulate
    if (!m_Pending)
        return false;
    // Cleared before any callback runs, so a callback that calls fetchResults itself gets false
    // instead of a second delivery.
    m_Pending = false;
    SceneState& state = *m_State;
    if (m_ContactReport != nullptr)
    {
        for (size_t i = 0; i < state.pendingContacts.size(); ++i)
        {
            const PendingContact& pending = state.pendingContacts[i];
            // Read just before delivery, so a report dropped during an earlier callback is not
            // delivered.
            if (pending.dropped)
                continue;
            ContactPair pair;
            pair.actors[0] = pending.actors[0];
            pair.actors[1] = pending.actors[1];
            pair.sumNormalForce = pending.sumNormalForce;
            pair.sumFrictionForce = pending.sumFrictionForce;
            // The lists are complete by now, so pointers can be taken. They hold only during the
            // callback, as the lists are cleared below.
            pair.shapePairs = state.pendingShapePairs.data() + pending.firstShapePair;
            pair.shapePairCount = pending.shapePairCount;
            // The start of the whole list, not of this pair's part: firstPatch and firstPoint
            // count from there.
            pair.patches = state.pendingPatches.data();
            pair.points = state.pendingPoints.data();
            m_ContactReport->onContactNotify(pair, pending.events);
        }
    }
    if (m_TriggerReport != nullptr)
    {
        for (size_t i = 0; i < state.pendingTriggers.size(); ++i)
        {
            const PendingTrigger& pending = state.pendingTriggers[i];
            if (!pending.dropped)
                m_TriggerReport->onTrigger(*pending.triggerShape, pending.otherShape, pending.status);
        }
    }
    // Broken joints last; a notify that releases a joint takes it off this list too.
    while (!state.pendingBreaks.empty())
    {
        Joint* joint = state.pendingBreaks.front();
        const float value = state.pendingBreakValues.front();
        // The entry leaves both lists before the notify runs, since the notify may change them.
        // Reading from the front again on every turn keeps the loop valid.
        state.pendingBreaks.erase(state.pendingBreaks.begin());
        state.pendingBreakValues.erase(state.pendingBreakValues.begin());
        // With no notify set a broken joint is released; otherwise the answer decides, and false
        // keeps the joint in the scene.
        if (m_Notify == nullptr || m_Notify->onJointBreak(value, *joint))
        {
            auto found = std::find(state.joints.begin(), state.joints.end(), joint);
            // The notify may have released the joint already. The search compares addresses only
            // and so never reads a joint that is gone.
            if (found != state.joints.end())
                releaseJoint(*joint);
        }
    }
    // Emptied even when no report object was set, so undelivered results do not carry over to the
    // next fetch.
    state.pendingContacts.clear();
    state.pendingShapePairs.clear();
    state.pendingPatches.clear();
    state.pendingPoints.clear();
    state.pendingTriggers.clear();
    return true;
}

void Scene::flushCaches()
{
    SceneState& state = *m_State;
    // Results still waiting for fetchResults are left alone.
    if (!m_Pending)
    {
        state.pendingContacts = {};
        state.pendingShapePairs = {};
        state.pendingPatches = {};
        state.pendingPoints = {};
        state.pendingTriggers = {};
    }
    // Ends not yet turned into reports are given up here. The touching list stays, so the next
    // step still compares against the right pairs.
    state.releasedEnds = {};
    state.current = {};
    state.ended = {};
    state.previousAll = {};
}
} // namespace physkit
