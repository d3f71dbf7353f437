// ControllerTests: the capsule controller's flags, climbing, skin gap and hit reports on small hand-built levels,
// worked out from the geometry and the move law in kits/physics/Controller.h.
#include "kits/physics/Controller.h"
#include "kits/physics/tests/PhysicsTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>

namespace physkit::test
{
namespace
{
constexpr float kRadius = 0.3f;
constexpr float kHeight = 1.0f;  // between the hemisphere centres
constexpr float kSkin = 0.02f;
constexpr float kStep = 0.35f;
constexpr float kPi = 3.14159265f;
// Centre height of a capsule resting the skin above a surface at height 0.
constexpr float kRest = kHeight * 0.5f + kRadius + kSkin;
// The slope limit is handed over as a cosine, so a steeper slope has the smaller value. This one
// is about 0.643: the 30 degree ramp (0.866) lies on the climbable side of it and the 60 degree
// ramp (0.5) on the other.
const float kSlope50 = std::cos(50.0f / 180.0f * kPi);

// Counts the blocks handed out and not yet freed, so that the fixture's TearDown can check that
// the manager gave everything back. Each path that creates or frees a block has to keep live in
// step, or that check loses its meaning.
class HeapControllerAllocator : public ControllerAllocator
{
public:
    void* malloc(size_t size) override { return count(std::malloc(size)); }
    void* mallocDEBUG(size_t size, const char*, int) override { return count(std::malloc(size)); }
    void* realloc(void* memory, size_t size) override
    {
        // With a null block realloc acts as malloc, so a new block is counted. Resizing an
        // existing block leaves the count as it is: one block before, one after.
        if (memory == nullptr)
            return count(std::realloc(memory, size));
        return std::realloc(memory, size);
    }
    void free(void* memory) override
    {
        // Freeing null is allowed and must not lower the count, since no block was counted for it.
        if (memory != nullptr)
            --live;
        std::free(memory);
    }
    long live = 0;

private:
    void* count(void* memory)
    {
        // A failed allocation returns null and will not be matched by a counted free, so it is
        // left out.
        if (memory != nullptr)
            ++live;
        return memory;
    }
};

// A copy of one shape hit, taken during the callback so that tests can read it after move() has
// returned.
struct RecordedHit
{
    Shape* shape;
    Vec3 point;
    Vec3 normal;
    Vec3 dir;
    float length;
};

// Files shape hits and controller hits in two separate lists, each in the order of the calls.
// Nothing here empties them, so a test that checks their size counts every move made since the
// fixture was set up.
class RecordingHitReport : public UserControllerHitReport
{
public:
    ControllerAction onShapeHit(const ControllerShapeHit& hit) override
    {
        shapes.push_back({hit.shape,
                          {float(hit.worldPos.x), float(hit.worldPos.y), float(hit.worldPos.z)},
                          hit.worldNormal,
                          hit.dir,
                          hit.length});
        return kActionNone;
    }
    ControllerAction onControllerHit(const ControllersHit& hit) override
    {
        controllers.push_back(hit.other);
        return kActionNone;
    }
    std::vector<RecordedHit> shapes;
    std::vector<Controller*> controllers;
};

class Controllers : public PhysicsTest
{
protected:
    void SetUp() override
    {
        // The base class goes first because the floor box below is built in its scene.
        PhysicsTest::SetUp();
        manager = std::make_unique<ControllerManager>(heap);
        // Floor: top face at y = 0.
        floor = StaticBox({0.0f, -0.5f, 0.0f}, {50.0f, 0.5f, 50.0f})->getShapes()[0];
    }
    void TearDown() override
    {
        // The manager is destroyed before the count is read, since until then it may still hold
        // blocks from heap. It also goes before the base class tears down, while the scene its
        // controllers were made in is still there.
        manager.reset();
        EXPECT_EQ(heap.live, 0);
        PhysicsTest::TearDown();
    }

public:
    // Makes a controller of the standard size that reports to hits. A refused description gives
    // null, which the cast keeps, so callers check the result. These helpers are public because
    // the level builders reach the fixture through a Controllers&, and a test class derived from
    // it may not use protected members that way.
    CapsuleController* Make(Vec3 centre, float slopeLimit = kSlope50)
    {
        CapsuleControllerDesc desc;
        desc.position = {centre.x, centre.y, centre.z};
        desc.radius = kRadius;
        desc.height = kHeight;
        desc.skinWidth = kSkin;
        desc.stepOffset = kStep;
        desc.slopeLimit = slopeLimit;
        desc.callback = &hits;
        return static_cast<CapsuleController*>(manager->createController(*scene, desc));
    }
    // A ramp whose top face rises at the angle from its foot at (foot, 0, 0) towards +x, length 3 along the slope.
    Shape* Ramp(float degrees, float foot)
    {
        const float a = degrees / 180.0f * kPi;
        BoxShapeDesc box;
        box.dimensions = {1.5f, 0.5f, 2.0f};
        const ShapeDesc* shapes[] = {&box};
        ActorDesc actor;
        // The middle of the top face lies 1.5, half the box's length, up the slope from the foot.
        // The box's centre is then half a thickness below it along the normal. For 60 degrees with
        // the foot at 1: top centre (1.75, 1.299), normal (-0.866, 0.5), box centre (2.183,
        // 1.049).
        const Vec3 topCentre = {foot + 1.5f * std::cos(a), 1.5f * std::sin(a), 0.0f};
        const Vec3 normal = {-std::sin(a), std::cos(a), 0.0f};
        actor.globalPose.t = topCentre - normal * 0.5f;
        const float c = std::cos(a), s = std::sin(a);
        // The columns of M are the box's turned axes: the first points up the slope, the second is
        // the normal used above. Both must come from the same angle, or the top face no longer
        // passes through the foot.
        actor.globalPose.M.m[0][0] = c;
        actor.globalPose.M.m[0][1] = -s;
        actor.globalPose.M.m[1][0] = s;
        actor.globalPose.M.m[1][1] = c;
        actor.shapes = shapes;
        actor.shapeCount = 1;
        return scene->createActor(actor)->getShapes()[0];
    }
    // Runs body on a scene of its own with the floor, then puts the fixture's scene back.
    void WithFreshLevel(const std::function<void()>& body)
    {
        // The helpers build in whatever scene points at, so swapping the member redirects them to
        // the new level. A failed ASSERT inside body returns from body alone, so the release and
        // the restore below still run.
        Scene* kept = scene;
        Shape* keptFloor = floor;
        scene = MakeScene();
        ASSERT_NE(scene, nullptr);
        floor = StaticBox({0.0f, -0.5f, 0.0f}, {50.0f, 0.5f, 50.0f})->getShapes()[0];
        body();
        sdk->releaseScene(*scene);
        scene = kept;
        floor = keptFloor;
    }
    Vec3 Centre(const Controller& controller) const
    {
        const ExtendedVec3 p = controller.getPosition();
        return {float(p.x), float(p.y), float(p.z)};
    }

    // Declared before manager, because members are destroyed in reverse order and the manager must
    // not outlive the allocator it uses.
    HeapControllerAllocator heap;
    std::unique_ptr<ControllerManager> manager;
    RecordingHitReport hits;
    Shape* floor = nullptr;
};

struct LevelCase
{
    const char* name;
    // Left null for a level with nothing but the floor.
    std::function<void(Controllers&)> build;  // what stands on the floor
    Vec3 start;
    Vec3 move;
    int repeat;
    uint32_t groups;
    uint32_t wantedFlags;  // of the last move: these bits set...
    uint32_t absentFlags;  // ...and these clear
    Vec3 expected;         // the final centre; a NaN part is not checked
    float tolerance;
};

TEST_F(Controllers, LevelTableOfFlagsClimbsAndSkinGaps)
{
    const float nan = std::nanf("");
    const float wallFace = 2.0f;
    const float stepFace = 1.0f;
    auto wall = [](Controllers& t) { t.StaticBox({2.5f, 1.0f, 0.0f}, {0.5f, 2.0f, 2.0f}); };
    auto ceiling = [](Controllers& t) { t.StaticBox({0.0f, 2.5f, 0.0f}, {5.0f, 0.5f, 5.0f}); };
    auto step = [](float height) {
        // The box is centred at half its height, so it stands on the floor with its top at height
        // and its near face at x = 3 - 2 = 1. The height is captured by value because the returned
        // lambda outlives this call.
        return [height](Controllers& t) { t.StaticBox({3.0f, height * 0.5f, 0.0f}, {2.0f, height * 0.5f, 2.0f}); };
    };
    // Thirty of these add up to 3 along x, enough to reach well past a face at x = 1. The small
    // downward part presses the capsule onto the ground in every move, so the last one can report
    // kCollisionDown.
    const Vec3 walk = {0.1f, -0.05f, 0.0f};
    // With kRest = 0.82, the wall stops the centre at 2 - 0.3 - 0.02 = 1.68 and the ceiling at 2 -
    // 0.5 - 0.3 - 0.02 = 1.18. The step offset of 0.35 lies between the two step heights, so the
    // 0.2 step lifts the centre to 1.02 and the 0.5 step blocks it at x = 0.68. The empty mask
    // ignores the floor too: y ends at 0.82 - 1 = -0.18, with a tight tolerance as no contact is
    // involved.
    const LevelCase cases[] = {
        {"fall onto the floor", nullptr, {0.3f, 2.0f, 0.4f}, {0.0f, -5.0f, 0.0f}, 1, ~0u, kCollisionDown,
         kCollisionSides | kCollisionUp, {0.3f, kRest, 0.4f}, 0.005f},
        {"walk into the wall", wall, {0.0f, kRest, 0.0f}, {5.0f, 0.0f, 0.0f}, 1, ~0u, kCollisionSides, kCollisionUp,
         {wallFace - kRadius - kSkin, kRest, 0.0f}, 0.005f},
        {"jump into the ceiling", ceiling, {0.0f, kRest, 0.0f}, {0.0f, 3.0f, 0.0f}, 1, ~0u, kCollisionUp,
         kCollisionSides | kCollisionDown, {0.0f, 2.0f - kHeight * 0.5f - kRadius - kSkin, 0.0f}, 0.005f},
        {"0.2 step is climbed", step(0.2f), {0.0f, kRest, 0.0f}, walk, 30, ~0u, kCollisionDown, kCollisionSides,
         {nan, 0.2f + kRest, 0.0f}, 0.005f},
        {"0.5 step is not", step(0.5f), {0.0f, kRest, 0.0f}, walk, 30, ~0u, kCollisionSides | kCollisionDown, 0,
         {stepFace - kRadius - kSkin, kRest, 0.0f}, 0.005f},
        {"60 degree ramp is not climbed", [](Controllers& t) { t.Ramp(60.0f, 1.0f); }, {0.0f, kRest, 0.0f}, walk, 30,
         ~0u, kCollisionSides | kCollisionDown, 0, {nan, kRest, 0.0f}, 0.005f},
        {"empty group mask passes the wall", wall, {0.0f, kRest, 0.0f}, {5.0f, -1.0f, 0.0f}, 1, 0u, 0,
         kCollisionSides | kCollisionDown | kCollisionUp, {5.0f, kRest - 1.0f, 0.0f}, 1e-5f},
        {"a huge move ends at the wall", wall, {0.0f, kRest, 0.0f}, {1e6f, 0.0f, 0.0f}, 1, ~0u, kCollisionSides, 0,
         {wallFace - kRadius - kSkin, kRest, 0.0f}, 0.005f},
    };
    for (const LevelCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        WithFreshLevel([&] {
            if (c.build)
                c.build(*this);
            CapsuleController* controller = Make(c.start);
            ASSERT_NE(controller, nullptr);
            uint32_t flags = 0;
            // Each move overwrites flags, so the checks see the state at the end of the walk and
            // not contacts met on the way.
            for (int i = 0; i < c.repeat; ++i)
                flags = controller->move(c.move, c.groups, 0.0f);
            EXPECT_EQ(flags & c.wantedFlags, c.wantedFlags) << "flags " << flags;
            EXPECT_EQ(flags & c.absentFlags, 0u) << "flags " << flags;
            const Vec3 at = Centre(*controller);
            // Cases whose final x depends on how the climb went leave it NaN; y and z are compared
            // in every case.
            if (!std::isnan(c.expected.x))
            {
                EXPECT_NEAR(at.x, c.expected.x, c.tolerance);
            }
            EXPECT_NEAR(at.y, c.expected.y, c.tolerance);
            EXPECT_NEAR(at.z, c.expected.z, c.tolerance);
            // The manager is shared by all levels while the scene is released as soon as this
            // lambda returns, so the controller has to go first.
            manager->releaseController(*controller);
        });
    }
}

TEST_F(Controllers, ThirtyDegreeRampIsClimbedKeepingTheSkinOffTheSlope)
{
    const float a = 30.0f / 180.0f * kPi;
    Ramp(30.0f, 1.0f);
    CapsuleController* controller = Make({0.0f, kRest, 0.0f});
    ASSERT_NE(controller, nullptr);
    uint32_t flags = 0;
    // Twenty moves ask for 2 along x from 0, with the foot of the ramp at x = 1, so the walk ends
    // on the slope and short of its top at about x = 3.6.
    for (int i = 0; i < 20; ++i)
        flags = controller->move({0.1f, -0.05f, 0.0f}, ~0u, 0.0f);
    const Vec3 at = Centre(*controller);
    // Well beyond what the step offset alone could lift it, still on the ramp's length.
    EXPECT_GT(at.y, kRest + 0.5f);
    EXPECT_LT(at.x, 1.0f + 3.0f * std::cos(a));
    EXPECT_NE(flags & kCollisionDown, 0u);
    // A slope within the limit counts as ground, not as a side.
    EXPECT_EQ(flags & kCollisionSides, 0u);
    // The lower hemisphere's centre sits radius plus skin off the slope's plane through the foot.
    const Vec3 normal = {-std::sin(a), std::cos(a), 0.0f};
    // Subtracting the foot's x of 1 puts the origin on the slope's plane, so the dot product with
    // the normal is the distance from that plane: 0.3 + 0.02 = 0.32.
    const Vec3 lowerCentre = {at.x - 1.0f, at.y - kHeight * 0.5f, at.z};
    EXPECT_NEAR(Dot(lowerCentre, normal), kRadius + kSkin, 0.005f);
}

TEST_F(Controllers, SkippedAndRefusedMovesLeaveThePositionAlone)
{
    CapsuleController* controller = Make({0.0f, kRest, 0.0f});
    ASSERT_NE(controller, nullptr);
    const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        Vec3 move;
        float minDist;
    };
    const Case cases[] = {
        {{0.004f, 0.0f, 0.003f}, 0.01f},  // length 0.005, below the minimum distance
        {{nan, 0.0f, 0.0f}, 0.0f},
        {{0.0f, -inf, 0.0f}, 0.0f},
        {{0.0f, 0.0f, 0.0f}, 0.0f},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(controller->move(c.move, ~0u, c.minDist), 0u);
        const ExtendedVec3 p = controller->getPosition();
        // Compared exactly, without a tolerance: a refused move must not even rewrite the position
        // with a rounded value.
        EXPECT_EQ(p.x, 0.0);
        EXPECT_EQ(p.y, double(kRest));
        EXPECT_EQ(p.z, 0.0);
    }
    EXPECT_TRUE(hits.shapes.empty());
    // At the minimum distance itself it moves.
    controller->move({0.006f, 0.0f, 0.008f}, ~0u, 0.01f);
    // The move's length is the root of 0.006² + 0.008², which is 0.01, the same as the minimum
    // passed in.
    EXPECT_NEAR(Centre(*controller).x, 0.006f, 1e-5f);
    EXPECT_NEAR(Centre(*controller).z, 0.008f, 1e-5f);
}

TEST_F(Controllers, EveryTouchedShapeIsReportedOnceInOrderWithTheWholeMove)
{
    Shape* wall = StaticBox({2.5f, 1.0f, 0.0f}, {0.5f, 2.0f, 2.0f})->getShapes()[0];
    CapsuleController* controller = Make({1.0f, 1.5f, 0.0f});
    ASSERT_NE(controller, nullptr);
    const Vec3 move = {2.0f, -1.0f, 0.0f};
    const uint32_t flags = controller->move(move, ~0u, 0.0f);
    EXPECT_EQ(flags & (kCollisionSides | kCollisionDown), kCollisionSides | kCollisionDown);
    // An ASSERT, since the lines below index both entries.
    ASSERT_EQ(hits.shapes.size(), 2u);
    const float length = std::sqrt(5.0f);
    // The side pass meets the wall before the down pass meets the floor.
    EXPECT_EQ(hits.shapes[0].shape, wall);
    EXPECT_EQ(hits.shapes[1].shape, floor);
    EXPECT_NEAR(hits.shapes[0].normal.x, -1.0f, 1e-4f);
    EXPECT_NEAR(hits.shapes[0].point.x, 2.0f, 1e-3f);
    EXPECT_NEAR(hits.shapes[1].normal.y, 1.0f, 1e-4f);
    EXPECT_NEAR(hits.shapes[1].point.y, 0.0f, 1e-3f);
    for (const RecordedHit& hit : hits.shapes)
    {
        // Length and direction describe the move as it was asked for, (2, -1, 0) with length
        // 2.236, and not the part handled by the pass that met the shape. Both hits therefore
        // carry the same values.
        EXPECT_NEAR(hit.length, length, 1e-5f);
        EXPECT_NEAR(hit.dir.x, 2.0f / length, 1e-5f);
        EXPECT_NEAR(hit.dir.y, -1.0f / length, 1e-5f);
    }
    EXPECT_NEAR(Centre(*controller).x, 2.0f - kRadius - kSkin, 0.005f);
    EXPECT_NEAR(Centre(*controller).y, kRest, 0.005f);
}

TEST_F(Controllers, AnotherControllerIsReportedAsAControllerNotAShape)
{
    CapsuleController* mover = Make({0.0f, kRest, 0.0f});
    CapsuleController* standing = Make({2.0f, kRest, 0.0f});
    ASSERT_TRUE(mover && standing);
    mover->move({3.0f, 0.0f, 0.0f}, ~0u, 0.0f);
    ASSERT_EQ(hits.controllers.size(), 1u);
    EXPECT_EQ(hits.controllers[0], standing);
    // The standing controller has an actor of its own in the scene; touching it must not show up
    // as a shape hit as well.
    for (const RecordedHit& hit : hits.shapes)
        EXPECT_NE(&hit.shape->getActor(), standing->getActor());
    // Two radii and the skin apart.
    EXPECT_NEAR(Centre(*mover).x, 2.0f - 2.0f * kRadius - kSkin, 0.005f);
}

TEST_F(Controllers, TheDescriptionCheckRefusesBadSizesAndLeavesNoController)
{
    const float nan = std::nanf("");
    struct Case
    {
        const char* field;
        std::function<void(CapsuleControllerDesc&)> spoil;
    };
    const Case cases[] = {
        {"slopeLimit", [](CapsuleControllerDesc& d) { d.slopeLimit = -0.1f; }},
        {"stepOffset", [](CapsuleControllerDesc& d) { d.stepOffset = -0.01f; }},
        {"skinWidth", [](CapsuleControllerDesc& d) { d.skinWidth = -0.01f; }},
        {"radius", [](CapsuleControllerDesc& d) { d.radius = 0.0f; }},
        {"radius", [](CapsuleControllerDesc& d) { d.radius = -1.0f; }},
        {"height", [](CapsuleControllerDesc& d) { d.height = 0.0f; }},
        {"height", [nan](CapsuleControllerDesc& d) { d.height = nan; }},
        {"position", [nan](CapsuleControllerDesc& d) { d.position.y = nan; }},
    };
    // Taken before the refused attempts, to show that none of them leaves an actor behind in the
    // scene.
    const uint32_t actorsBefore = scene->getNbActors();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.field);
        CapsuleControllerDesc desc;
        desc.radius = kRadius;
        desc.height = kHeight;
        c.spoil(desc);
        const char* field = nullptr;
        EXPECT_FALSE(desc.IsValid(&field));
        EXPECT_STREQ(field, c.field);
        // Emptied for each case so that the count of exactly one error belongs to this attempt.
        errors.errors.clear();
        EXPECT_EQ(manager->createController(*scene, desc), nullptr);
        ASSERT_EQ(errors.errors.size(), 1u);
        EXPECT_NE(errors.errors[0].message.find(c.field), std::string::npos) << errors.errors[0].message;
    }
    EXPECT_EQ(manager->getNbControllers(), 0u);
    EXPECT_EQ(scene->getNbActors(), actorsBefore);
    // Zero slope, step and skin are allowed.
    CapsuleControllerDesc zero;
    zero.radius = kRadius;
    zero.height = kHeight;
    zero.slopeLimit = 0.0f;
    zero.stepOffset = 0.0f;
    zero.skinWidth = 0.0f;
    // Not released here: TearDown destroys the manager with this controller still in it and then
    // expects no live blocks.
    EXPECT_NE(manager->createController(*scene, zero), nullptr);
    EXPECT_EQ(manager->getNbControllers(), 1u);
}

TEST_F(Controllers, ResizingAndTeleportingReachTheActorsCapsule)
{
    CapsuleController* controller = Make({1.0f, 2.0f, 3.0f});
    ASSERT_NE(controller, nullptr);
    // Fetched once, before the resizing, so the reads below show that the setters change this very
    // shape and do not put a new one in its place.
    CapsuleShape* capsule = controller->getActor()->getShapes()[0]->isCapsule();
    ASSERT_NE(capsule, nullptr);
    EXPECT_TRUE(controller->setRadius(0.7f));
    EXPECT_TRUE(controller->setHeight(1.9f));
    // A refused size leaves the earlier one standing: the radius read next is still 0.7. The
    // refused NaN position below likewise leaves the actor at (4, 5, -6).
    EXPECT_FALSE(controller->setRadius(0.0f));
    EXPECT_FLOAT_EQ(capsule->getRadius(), 0.7f);
    EXPECT_FLOAT_EQ(capsule->getHeight(), 1.9f);
    EXPECT_TRUE(controller->setPosition({4.0, 5.0, -6.0}));
    EXPECT_FALSE(controller->setPosition({std::nan(""), 0.0, 0.0}));
    const Vec3 at = controller->getActor()->getGlobalPosition();
    EXPECT_FLOAT_EQ(at.x, 4.0f);
    EXPECT_FLOAT_EQ(at.y, 5.0f);
    EXPECT_FLOAT_EQ(at.z, -6.0f);
}
} // namespace
} // namespace physkit::test
