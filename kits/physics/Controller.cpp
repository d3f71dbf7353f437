// Controller: the capsule controller's three sweep-and-slide passes, its hit reports and the manager's list.
#include "kits/physics/Controller.h"

#include "kits/physics/Actor.h"
#include "kits/physics/Queries.h"
#include "kits/physics/Scene.h"
#include "kits/physics/Sdk.h"
#include "kits/physics/Shape.h"

#include <cmath>
#include <new>

namespace physkit
{
namespace
{
// Each sweep writes into a stack array of this size. Hits that are skipped, such as those on the
// capsule's own actor, take up slots as well.
constexpr uint32_t kMaxSweepHits = 16;
// Below this a motion is no motion, and a cosine below this is a touch the motion runs along.
constexpr float kTinyMotion = 1e-7f;
constexpr float kTinyCos = 1e-4f;
// How far past a touched edge the step test looks down onto the surface.
constexpr float kStepProbeInset = 0.01f;

bool IsFiniteNumber(double v) { return std::isfinite(v); }
bool IsFinite(const ExtendedVec3& v) { return IsFiniteNumber(v.x) && IsFiniteNumber(v.y) && IsFiniteNumber(v.z); }

// Scene sweeps and actor poses take floats, so the double position is narrowed here at the point
// of use and stays the value that moves accumulate into.
Vec3 ToFloat(const ExtendedVec3& v) { return {float(v.x), float(v.y), float(v.z)}; }

// The float displacement is added to a double, so small steps far from the origin still count: at
// x = 100000000, floats lie 8 apart and would swallow a step of 0.01, while the double keeps it.
void Add(ExtendedVec3& v, Vec3 d)
{
    v.x += d.x;
    v.y += d.y;
    v.z += d.z;
}

bool NonNegative(float v) { return std::isfinite(v) && v >= 0.0f; }
bool Positive(float v) { return std::isfinite(v) && v > 0.0f; }
} // namespace

// The tests form one chain, so the first field that fails is the one named. outField may be null;
// otherwise it receives the name as a string literal, or null when the description is valid.
bool CapsuleControllerDesc::IsValid(const char** outField) const
{
    const char* field = nullptr;
    if (!IsFinite(position))
        field = "position";
    else if (!NonNegative(slopeLimit))
        field = "slopeLimit";
    else if (!NonNegative(skinWidth))
        field = "skinWidth";
    else if (!NonNegative(stepOffset))
        field = "stepOffset";
    else if (!Positive(radius))
        field = "radius";
    else if (!Positive(height))
        field = "height";
    else if (!physkit::IsFinite(upDirection))
        field = "upDirection";
    if (outField != nullptr)
        *outField = field;
    return field == nullptr;
}

// The description's values are copied without a check, and the actor is not moved.
// createController has validated the description and placed the actor at the same position
// beforehand.
CapsuleController::CapsuleController(ControllerManager& manager, Scene& scene, Actor& actor,
                                     const CapsuleControllerDesc& desc)
    : m_Manager(&manager),
      m_Scene(&scene),
      m_Actor(&actor),
      m_Position(desc.position),
      m_Radius(desc.radius),
      m_Height(desc.height),
      m_SlopeLimit(desc.slopeLimit),
      m_SkinWidth(desc.skinWidth),
      m_StepOffset(desc.stepOffset),
      m_Callback(desc.callback)
{
    userData = desc.userData;
}

// No sweep is made, so the capsule may land inside other shapes. A refused position leaves both
// m_Position and the actor as they were.
bool CapsuleController::setPosition(const ExtendedVec3& position)
{
    if (!IsFinite(position))
    {
        m_Scene->getSdk().error(ErrorCode::InvalidParameter, __FILE__, __LINE__,
                                "Controller::setPosition: position is not finite");
        return false;
    }
    m_Position = position;
    placeActor();
    return true;
}

// An offset that is negative or not finite is ignored without a report and the old one stays. Zero
// is accepted and means that horizontal moves run without the lift.
void CapsuleController::setStepOffset(float offset)
{
    if (NonNegative(offset))
        m_StepOffset = offset;
}

// The radius lives in two places: m_Radius shapes the controller's own sweeps, the actor's capsule
// is what the scene holds. Both must change together, or the controller would collide with a
// different size than others see.
bool CapsuleController::setRadius(float radius)
{
    if (!Positive(radius))
    {
        m_Scene->getSdk().error(ErrorCode::InvalidParameter, __FILE__, __LINE__,
                                "CapsuleController::setRadius: radius must be above 0");
        return false;
    }
    m_Radius = radius;
    if (CapsuleShape* capsule = m_Actor->getNbShapes() > 0 ? m_Actor->getShapes()[0]->isCapsule() : nullptr)
        capsule->setRadius(radius);
    return true;
}

// The centre stays where it is, so the foot moves. With radius 0.5, going from height 1 to 2
// lowers the bottom from 1.0 to 1.5 below the centre.
bool CapsuleController::setHeight(float height)
{
    if (!Positive(height))
    {
        m_Scene->getSdk().error(ErrorCode::InvalidParameter, __FILE__, __LINE__,
                                "CapsuleController::setHeight: height must be above 0");
        return false;
    }
    m_Height = height;
    if (CapsuleShape* capsule = m_Actor->getNbShapes() > 0 ? m_Actor->getShapes()[0]->isCapsule() : nullptr)
        capsule->setHeight(height);
    return true;
}

// Brings the actor to m_Position; setPosition and move call it after each change so that the two
// agree.
void CapsuleController::placeActor()
{
    m_Actor->setGlobalPosition(ToFloat(m_Position));
}

// A shape is recorded once per move with the point and normal of its first touch. After
// kMaxTouched different shapes further ones go unrecorded, though they still stop the motion.
void CapsuleController::noteTouch(Shape& shape, Vec3 point, Vec3 normal)
{
    for (uint32_t i = 0; i < m_TouchedCount; ++i)
        if (m_Touched[i].shape == &shape)
            return;
    if (m_TouchedCount < kMaxTouched)
        m_Touched[m_TouchedCount++] = {&shape, point, normal};
}

// Advances position in place: sweep, move up to the touch, turn what is left of the motion along
// the surface, sweep again. In the result, touches, upward and wall build up over the sweeps,
// while walkable describes the last touch alone.
CapsuleController::PassResult CapsuleController::sweepAndSlide(ExtendedVec3& position, Vec3 motion, Pass pass,
                                                               uint32_t groups)
{
    PassResult result;
    for (uint32_t iteration = 0; iteration < kMaxSlideIterations; ++iteration)
    {
        const float length = Length(motion);
        // Written as a negated comparison so that a NaN length ends the loop too.
        if (!(length > kTinyMotion))
            break;
        const Vec3 dir = motion * (1.0f / length);
        // Swept one skin further, so a surface already within the skin counts as touched.
        const float reach = length + m_SkinWidth;
        const Vec3 centre = ToFloat(position);
        // m_Height is the distance between the hemisphere centres, so half of it goes up and half
        // down; the radius comes on top.
        const Vec3 half = {0.0f, m_Height * 0.5f, 0.0f};
        const Capsule capsule = {centre - half, centre + half, m_Radius};
        SweepHit hits[kMaxSweepHits];
        const uint32_t count = m_Scene->linearCapsuleSweep(capsule, dir * reach,
                                                           kSweepStatics | kSweepDynamics | kSweepAllHits,
                                                           kMaxSweepHits, hits, groups);
        const SweepHit* touch = nullptr;
        float travel = length;
        float cosine = 0.0f;
        for (uint32_t i = 0; i < count && touch == nullptr; ++i)
        {
            const SweepHit& hit = hits[i];
            // The controller's own capsule sits where the sweep starts and would otherwise block
            // every move at once.
            if (hit.shape == nullptr || &hit.shape->getActor() == m_Actor)
                continue;
            // Positive when the motion runs into the surface: 1 head on, towards 0 as it grazes.
            // The test below also keeps the division by it from blowing up.
            cosine = -Dot(dir, hit.normal);
            if (cosine < kTinyCos)
                continue;  // moving along or away from it
            // hit.t is a fraction of the swept reach. With length 1 and skin 0.1 the reach is 1.1,
            // so a head-on hit at t = 0.5 lies 0.55 away and the capsule stops at 0.45. At cosine
            // 0.5 the skin costs 0.2 of the path, giving 0.35.
            const float stop = hit.t * reach - m_SkinWidth / cosine;
            if (stop >= length)
                break;  // nearest first: nothing closer can follow
            touch = &hit;
            // A negative stop means the capsule is already nearer than the skin. It then stays in
            // place rather than being pushed back, and the touch still counts.
            travel = stop > 0.0f ? stop : 0.0f;
        }
        // Done before the test for a touch, because a sweep that meets nothing must still cover
        // its full length.
        Add(position, dir * travel);
        if (touch == nullptr)
            break;
        ++result.touches;
        const Vec3 normal = touch->normal;
        noteTouch(*touch->shape, touch->point, normal);
        // On the way down of a lifted move, an edge no higher above the foot than the step offset is a step: it
        // carries the capsule like ground, so the rounded bottom can ride up onto it.
        const bool stepEdge = pass == Pass::Down && m_StepFootValid && normal.y > kTinyCos &&
                              double(touch->point.y) - m_StepFootY <= double(m_StepOffset) + 1e-4 &&
                              isStepEdge(*touch->shape, touch->point, centre);
        // The test for an upward normal matters when the slope limit is 0: without it a vertical
        // wall, whose normal.y is 0, would count as walkable. At 0.707 a normal.y of 0.8 is
        // walkable and 0.5 is not, unless it is a step edge.
        const bool walkable = (normal.y >= m_SlopeLimit && normal.y > 0.0f) || stepEdge;
        result.walkable = walkable;
        result.upward = result.upward || normal.y > kTinyCos;
        result.wall = result.wall || !walkable;
        // The remaining motion is dropped here. For the down pass this keeps a capsule that stands
        // on a walkable slope from creeping downhill under a downward move.
        if (pass == Pass::Up || (pass == Pass::Down && walkable))
            break;
        Vec3 slide = normal;
        if (pass == Pass::Side && !walkable)
        {
            // Too steep to walk on: it stops the motion like a wall.
            slide.y = 0.0f;
            const float flat = Length(slide);
            // A surface facing almost straight down has no horizontal direction to slide along, so
            // the pass ends.
            if (!(flat > kTinyCos))
                break;
            slide = slide * (1.0f / flat);
        }
        // Takes away the part of the remainder that points into the surface. A remainder (1, 0, 0)
        // against the normal (-0.6, 0, 0.8) has into = -0.6 and becomes (0.64, 0, 0.48), shorter
        // but along the wall.
        Vec3 rest = dir * (length - travel);
        const float into = Dot(rest, slide);
        if (into < 0.0f)
            rest = rest - slide * into;
        // In the side pass height may be gained only by sliding up a walkable surface. Any
        // downward part is cleared, since descending is the down pass's work.
        if (pass == Pass::Side)
            rest.y = rest.y > 0.0f && walkable ? rest.y : 0.0f;
        motion = rest;
    }
    return result;
}

bool CapsuleController::isStepEdge(const Shape& shape, Vec3 point, Vec3 centre) const
{
    // Just past the touch, away from the capsule's axis, the shape's surface seen from above must be walkable: the
    // top of a step is, the face of a steep slope is not.
    Vec3 away = {point.x - centre.x, 0.0f, point.z - centre.z};
    const float length = Length(away);
    if (length > kTinyMotion)
        away = away * (1.0f / length);
    // The ray starts this far above the touch and ends as far below it: 0.5 each way for a step
    // offset of 0.5. Taking the larger of the two values keeps the ray from shrinking to nothing
    // when the step offset is small.
    const float probe = m_StepOffset > m_SkinWidth ? m_StepOffset : m_SkinWidth;
    Ray ray;
    ray.orig = point + away * kStepProbeInset + Vec3{0.0f, probe, 0.0f};
    ray.dir = {0.0f, -1.0f, 0.0f};
    RaycastHit hit;
    // The group mask lets everything through because the sweep has already chosen the shape. A hit
    // at distance 0 is not taken as a step's top.
    return RaycastShape(shape, ray, 2.0f * probe, 0xFFFFFFFFu, hit) && hit.distance > 0.0f &&
           hit.worldNormal.y >= m_SlopeLimit;
}

// Works on a copy of m_Position and leaves the member alone, so move can run it a second time from
// the same start. The touches it notes do go into shared state and must be cleared between runs.
uint32_t CapsuleController::moveOnce(Vec3 d, uint32_t groups, float lift, ExtendedVec3& outPosition, bool& outRedo)
{
    uint32_t flags = 0;
    outRedo = false;
    ExtendedVec3 position = m_Position;
    const double startY = position.y;
    const float rise = d.y > 0.0f ? d.y : 0.0f;
    if (rise + lift > 0.0f)
    {
        if (sweepAndSlide(position, {0.0f, rise + lift, 0.0f}, Pass::Up, groups).touches > 0)
            flags |= kCollisionUp;
    }
    // Height gained beyond the wanted rise. With d.y = 0.1, lift 0.5 and a ceiling after 0.3, the
    // lift achieved is 0.2, and that is what the down pass takes back. If the ceiling cuts into
    // the rise itself the value is negative and counts as 0.
    const float lifted = float(position.y - startY) - rise;
    const float liftDone = lifted > 0.0f ? lifted : 0.0f;
    const Vec3 side = {d.x, 0.0f, d.z};
    if (Length(side) > kTinyMotion)
    {
        const PassResult result = sweepAndSlide(position, side, Pass::Side, groups);
        if (result.wall)
            flags |= kCollisionSides;
        if (result.walkable)
            flags |= kCollisionDown;
    }
    // Undoes the lift and adds the wanted fall in one motion: d.y = -0.2 after a lift of 0.5
    // sweeps down 0.7.
    const float drop = (d.y < 0.0f ? d.y : 0.0f) - liftDone;
    if (drop < 0.0f)
    {
        // These two fields pass the starting foot height to sweepAndSlide. For centre y 2, height
        // 1 and radius 0.5 the foot is at 1, so with a step offset of 0.5 touches up to 1.5 can be
        // step edges. The flag is cleared right after the sweep.
        m_StepFootValid = lift > 0.0f;
        m_StepFootY = startY - double(m_Height) * 0.5 - double(m_Radius);
        const PassResult result = sweepAndSlide(position, {0.0f, drop, 0.0f}, Pass::Down, groups);
        if (result.upward)
            flags |= kCollisionDown;
        m_StepFootValid = false;
        if (lift > 0.0f && result.wall)
            outRedo = true;
    }
    // Both tests for a redo ask for a lift, so the second run, made with lift 0, cannot ask for
    // another.
    if (lift > 0.0f && position.y - startY > double(rise) + double(m_StepOffset) + 1e-4)
        outRedo = true;
    outPosition = position;
    return flags;
}

// Runs the passes, commits the position, then reports the touches. The flags come from the run
// whose position was kept.
uint32_t CapsuleController::move(Vec3 d, uint32_t activeGroups, float minDist, float sharpness)
{
    (void)sharpness;
    if (!physkit::IsFinite(d))
        return 0;
    const float length = Length(d);
    if (length < minDist || !(length > 0.0f))
        return 0;
    // With collision off the displacement is added as it is: nothing is swept, no flags are set
    // and no hits are reported.
    if (!m_Collision)
    {
        Add(m_Position, d);
        placeActor();
        return 0;
    }
    m_TouchedCount = 0;
    // A purely vertical move gets no lift, so falling or jumping in place does not start with an
    // upward sweep by the step offset.
    const bool horizontal = Length(Vec3{d.x, 0.0f, d.z}) > kTinyMotion;
    ExtendedVec3 position;
    bool redo = false;
    uint32_t flags = moveOnce(d, activeGroups, horizontal ? m_StepOffset : 0.0f, position, redo);
    if (redo)
    {
        // Touches of the abandoned lifted run are forgotten, so the callback hears only of shapes
        // met on the path actually taken.
        m_TouchedCount = 0;
        flags = moveOnce(d, activeGroups, 0.0f, position, redo);
    }
    if (IsFinite(position))
    {
        m_Position = position;
        placeActor();
    }
    // Reports come after the position is stored and the actor placed, so a callback that asks for
    // the position gets the new one. The actions it returns are not used.
    if (m_Callback != nullptr)
    {
        const Vec3 dir = d * (1.0f / length);
        for (uint32_t i = 0; i < m_TouchedCount; ++i)
        {
            const Touch& touched = m_Touched[i];
            // The lookup covers this manager's controllers; an actor that belongs to none of them
            // is reported as an ordinary shape.
            if (Controller* other = m_Manager->findControllerOfActor(touched.shape->getActor()))
            {
                ControllersHit hit;
                hit.controller = this;
                hit.other = other;
                m_Callback->onControllerHit(hit);
                continue;
            }
            ControllerShapeHit hit;
            hit.controller = this;
            hit.shape = touched.shape;
            hit.worldPos = {touched.point.x, touched.point.y, touched.point.z};
            hit.worldNormal = touched.normal;
            hit.dir = dir;
            hit.length = length;
            m_Callback->onShapeHit(hit);
        }
    }
    return flags;
}

ControllerManager::ControllerManager(ControllerAllocator& allocator) : m_Allocator(&allocator) {}

// The controllers go first, because releasing them walks the array that is freed after.
ControllerManager::~ControllerManager()
{
    purgeControllers();
    m_Allocator->free(m_Controllers);
}

// The list slot, the actor and the memory are obtained in that order, and each failure returns
// null after giving back what would otherwise be left over.
Controller* ControllerManager::createController(Scene& scene, const CapsuleControllerDesc& desc)
{
    const char* field = nullptr;
    if (!desc.IsValid(&field))
    {
        scene.getSdk().error(ErrorCode::InvalidParameter, __FILE__, __LINE__,
                             "ControllerManager::createController: CapsuleControllerDesc.%s is not valid", field);
        return nullptr;
    }
    // The list grows before anything else is made (8, 16, 32 and so on), so adding the finished
    // controller at the end cannot fail. If realloc fails, the old array and capacity stay in use.
    if (m_Count == m_Capacity)
    {
        const uint32_t capacity = m_Capacity == 0 ? 8 : m_Capacity * 2;
        void* grown = m_Allocator->realloc(m_Controllers, capacity * sizeof(Controller*));
        if (grown == nullptr)
            return nullptr;
        m_Controllers = static_cast<Controller**>(grown);
        m_Capacity = capacity;
    }
    BodyDesc body;
    body.mass = 1.0f;
    // Kinematic, so the actor goes where placeActor puts it instead of being driven by forces.
    body.flags |= kBodyKinematic;
    CapsuleShapeDesc shape;
    shape.radius = desc.radius;
    shape.height = desc.height;
    const ShapeDesc* shapes[] = {&shape};
    ActorDesc actorDesc;
    actorDesc.globalPose.t = ToFloat(desc.position);
    actorDesc.body = &body;
    actorDesc.shapes = shapes;
    actorDesc.shapeCount = 1;
    Actor* actor = scene.createActor(actorDesc);
    if (actor == nullptr)
        return nullptr;
    void* memory = m_Allocator->mallocDEBUG(sizeof(CapsuleController), __FILE__, __LINE__);
    if (memory == nullptr)
    {
        scene.releaseActor(*actor);
        return nullptr;
    }
    // Built in place in the allocator's memory, which is why releaseController calls the
    // destructor by hand and then frees the block.
    auto* controller = new (memory) CapsuleController(*this, scene, *actor, desc);
    m_Controllers[m_Count++] = controller;
    return controller;
}

// Closes the gap by shifting, so the others keep their order while indices after the released one
// drop by one. A controller that is not in this list is left alone.
void ControllerManager::releaseController(Controller& controller)
{
    for (uint32_t i = 0; i < m_Count; ++i)
    {
        if (m_Controllers[i] != &controller)
            continue;
        for (uint32_t j = i + 1; j < m_Count; ++j)
            m_Controllers[j - 1] = m_Controllers[j];
        --m_Count;
        // The cast holds because createController alone fills the list, and with nothing but
        // CapsuleController objects.
        auto& capsule = static_cast<CapsuleController&>(controller);
        capsule.m_Scene->releaseActor(*capsule.m_Actor);
        capsule.~CapsuleController();
        m_Allocator->free(&capsule);
        return;
    }
}

Controller* ControllerManager::findControllerOfActor(const Actor& actor) const
{
    for (uint32_t i = 0; i < m_Count; ++i)
        if (m_Controllers[i]->getActor() == &actor)
            return m_Controllers[i];
    return nullptr;
}

// Releasing from the end means no entries have to shift, and each release lowers m_Count until the
// loop ends.
void ControllerManager::purgeControllers()
{
    while (m_Count > 0)
        releaseController(*m_Controllers[m_Count - 1]);
}
} // namespace physkit
