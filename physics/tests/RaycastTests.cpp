// RaycastTests: the main scene's ray casts through the physics manager, a collider's own ray test, and the module
// interface's one-hit cast and batched segments (filters, order, the candidate limit, worker threads).
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/IRaycast.h"
#include "core/JobScheduler.h"
#include "core/LabeledArray.h"
#include "core/ModuleInterfaces.h"
#include "core/Ray.h"
#include "physics/BoxCollider.h"
#include "physics/CapsuleCollider.h"
#include "physics/RaycastHit.h"
#include "physics/SphereCollider.h"
#include "physics/tests/PhysicsTestSupport.h"

namespace
{
// Places boxes, a sphere and a capsule at known spots and compares what rays and segments report
// with hits worked out by hand. The first tests ask the physics manager or a single collider
// directly. Those built on InterfaceTest go through GetRaycastInterface, whose results name
// objects by instance id instead of by pointer. Most rays come from Down, which makes the expected
// distance 10 minus the height of the surface. Segment batches fill an array supplied by the
// caller and return how many entries are valid.
constexpr float kTol = 1e-4f;
constexpr float kInf = std::numeric_limits<float>::infinity();
// -5 has every bit set except bit 2, so a shape on layer 2, whose bit is 4, is filtered out.
constexpr uint32_t kDefaultMask = static_cast<uint32_t>(-5);  // every layer but "Ignore Raycast"

void ExpectNear(const Vector3f& actual, const Vector3f& expected)
{
    EXPECT_NEAR(actual.x, expected.x, kTol);
    EXPECT_NEAR(actual.y, expected.y, kTol);
    EXPECT_NEAR(actual.z, expected.z, kTol);
}

// The ray starts at y = 10 with a direction of length 1, so a surface at height h is hit at
// distance 10 - h. The top of a box 1 high at the origin gives 9.5.
Ray Down(float x, float z) { return Ray(Vector3f(x, 10.0f, z), Vector3f(0.0f, -1.0f, 0.0f)); }

class RaycastTest : public PhysicsTest
{
protected:
    // The layer and the trigger flag are in place before the collider is attached and its shape is
    // made, while the size is set afterwards on the existing collider. The trigger test relies on
    // this, because the flag and the manager's setting have to meet at the moment the shape is
    // made.
    BoxCollider* Box(const char* name, const Vector3f& position, const Vector3f& size, uint32_t layer = 0,
                     bool trigger = false)
    {
        GameObject* gameObject = MakeGameObject(name, position);
        gameObject->SetLayer(layer);
        auto* box = AddCollider<BoxCollider>(gameObject, trigger);
        box->SetSize(size);
        return box;
    }

    static std::string NameOf(const Collider* collider) { return PhysicsTestNameOf(collider); }
};

TEST_F(RaycastTest, SceneRaysFindTheAnalyticHitAndHonourDistanceAndMask)
{
    // Its top is at y = 0.5, 9.5 below the start of the rays. A length of 9.51 just reaches it and
    // 9.4 does not.
    Box("Floor", Vector3f(0, 0, 0), Vector3f(2, 1, 2));
    Box("Ignored", Vector3f(5, 0, 0), Vector3f(1, 1, 1), 2);
    Box("Layer3", Vector3f(-5, 0, 0), Vector3f(1, 1, 1), 3);
    auto* sphere = AddCollider<SphereCollider>(MakeGameObject("Ball", Vector3f(0, 0, 10)));
    sphere->SetRadius(1.0f);
    auto* capsule = AddCollider<CapsuleCollider>(MakeGameObject("Pill", Vector3f(-10, 0, 0)));  // along y
    capsule->SetRadius(0.5f);
    capsule->SetHeight(3.0f);  // end to end: the straight part runs from y = -1 to 1

    struct Row
    {
        const char* name;
        Ray ray;
        float distance;
        uint32_t mask;
        const char* collider;  // null: no hit
        Vector3f point;
        Vector3f normal;
        float hitDistance;
    };
    // On the unit sphere a ray 0.6 off centre meets height sqrt(1 - 0.36) = 0.8, hence distance
    // 9.2 and normal (0.6, 0.8, 0). The capsule's top is half its height of 3 above its centre, at
    // 1.5, and its side is one radius out, at x = -9.5. A negative length and an origin that is
    // not finite count as plain misses.
    const Row rows[] = {
        {"infinite distance", Down(0.3f, 0.2f), kInf, kDefaultMask, "Floor", {0.3f, 0.5f, 0.2f}, {0, 1, 0}, 9.5f},
        {"just long enough", Down(0.3f, 0.2f), 9.51f, kDefaultMask, "Floor", {0.3f, 0.5f, 0.2f}, {0, 1, 0}, 9.5f},
        {"short of the box", Down(0.3f, 0.2f), 9.4f, kDefaultMask, nullptr, {}, {}, 0},
        {"layer 2 under the default mask", Down(5, 0), kInf, kDefaultMask, nullptr, {}, {}, 0},
        {"layer 2 under every layer", Down(5, 0), kInf, 0xFFFFFFFFu, "Ignored", {5, 0.5f, 0}, {0, 1, 0}, 9.5f},
        {"mask 0", Down(0.3f, 0.2f), kInf, 0, nullptr, {}, {}, 0},
        {"mask of layer 3 only", Down(-5, 0), kInf, 1u << 3, "Layer3", {-5, 0.5f, 0}, {0, 1, 0}, 9.5f},
        {"mask of layer 3 only, other box", Down(0.3f, 0.2f), kInf, 1u << 3, nullptr, {}, {}, 0},
        {"box side", Ray(Vector3f(-3, 0.25f, 0.5f), Vector3f(1, 0, 0)), kInf, kDefaultMask, "Floor",
         {-1, 0.25f, 0.5f}, {-1, 0, 0}, 2.0f},
        {"sphere off centre", Down(0.6f, 10), kInf, kDefaultMask, "Ball", {0.6f, 0.8f, 10}, {0.6f, 0.8f, 0}, 9.2f},
        {"capsule top", Down(-10, 0), kInf, kDefaultMask, "Pill", {-10, 1.5f, 0}, {0, 1, 0}, 8.5f},
        {"capsule side", Ray(Vector3f(-7, 0.2f, 0.0f), Vector3f(-1, 0, 0)), kInf, kDefaultMask, "Pill",
         {-9.5f, 0.2f, 0}, {1, 0, 0}, 2.5f},
        {"negative distance", Down(0.3f, 0.2f), -1.0f, kDefaultMask, nullptr, {}, {}, 0},
        {"NaN origin", Ray(Vector3f(std::nanf(""), 10, 0), Vector3f(0, -1, 0)), kInf, kDefaultMask, nullptr, {}, {},
         0},
        {"infinite origin", Ray(Vector3f(0, kInf, 0), Vector3f(0, -1, 0)), kInf, kDefaultMask, nullptr, {}, {}, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        RaycastHit hit;
        // The manager takes the mask before the distance, while a collider's own Raycast takes the
        // distance and no mask.
        const bool found = manager->Raycast(row.ray, hit, row.mask, row.distance);
        EXPECT_EQ(manager->RaycastTest(row.ray, row.mask, row.distance), row.collider != nullptr);
        // No row's ray passes through more than one matching shape, so the list holds one hit
        // exactly when the other two queries succeed.
        EXPECT_EQ(manager->RaycastAll(row.ray, row.mask, row.distance).Size(), row.collider != nullptr ? 1u : 0u);
        ASSERT_EQ(found, row.collider != nullptr);
        // After a miss there is nothing in the hit to compare.
        if (!found)
            continue;
        EXPECT_EQ(NameOf(hit.collider), row.collider);
        ExpectNear(hit.point, row.point);
        ExpectNear(hit.normal, row.normal);
        EXPECT_NEAR(hit.distance, row.hitDistance, kTol);
        // Most rows cast to infinity, and that length must not leak into the hit: infinity times a
        // zero component of the direction would be NaN.
        EXPECT_TRUE(std::isfinite(hit.point.x) && std::isfinite(hit.normal.y));
    }
}

TEST_F(RaycastTest, RaycastAllThroughStackedBoxesGivesEveryHitInCreationOrder)
{
    Box("Middle", Vector3f(20, 2, 0), Vector3f(1, 1, 1));
    Box("Bottom", Vector3f(20, 0, 0), Vector3f(1, 1, 1));
    Box("Top", Vector3f(20, 4, 0), Vector3f(1, 1, 1));
    // Kept as a reference to the manager's own list, so these hits have to be checked before the
    // next RaycastAll changes it.
    const LabeledArray<RaycastHit>& hits = manager->RaycastAll(Down(20.1f, 0.2f), kDefaultMask, kInf);
    ASSERT_EQ(hits.Size(), 3u);
    const char* names[] = {"Middle", "Bottom", "Top"};
    // The tops are at 2.5, 0.5 and 4.5, which gives 7.5, 9.5 and 5.5. The order is not by
    // distance, so a caller who wants the nearest hit has to search for it.
    const float distances[] = {10.0f - 2.5f, 10.0f - 0.5f, 10.0f - 4.5f};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(NameOf(hits[i].collider), names[i]);
        EXPECT_NEAR(hits[i].distance, distances[i], kTol);
    }
    // The list is reused: a cast that misses empties it.
    EXPECT_EQ(manager->RaycastAll(Down(50, 0), kDefaultMask, kInf).Size(), 0u);
}

TEST_F(RaycastTest, TriggersAreHitAsTheSettingWasWhenTheirShapeWasMade)
{
    manager->SetRaycastsHitTriggers(true);
    Box("Seen", Vector3f(30, 0, 0), Vector3f(1, 1, 1), 0, true);
    // Changing the setting does not touch shapes that already exist: "Seen" keeps what it was made
    // with.
    manager->SetRaycastsHitTriggers(false);
    Box("Hidden", Vector3f(35, 0, 0), Vector3f(1, 1, 1), 0, true);
    BoxCollider* solid = Box("Solid", Vector3f(40, 0, 0), Vector3f(1, 1, 1));
    // Changing the flag makes the collider take up the setting as it is now, which is off, so it
    // goes from a solid that rays hit to a trigger that they miss.
    solid->ChangeIsTrigger(true);  // turned into a trigger while the setting is off
    // Switched on again before the casts, so the misses below can only come from what the shapes
    // took up earlier.
    manager->SetRaycastsHitTriggers(true);

    RaycastHit hit;
    ASSERT_TRUE(manager->Raycast(Down(30, 0), hit, kDefaultMask, kInf));
    EXPECT_EQ(NameOf(hit.collider), "Seen");
    EXPECT_FALSE(manager->Raycast(Down(35, 0), hit, kDefaultMask, kInf));
    EXPECT_FALSE(manager->Raycast(Down(40, 0), hit, kDefaultMask, kInf));
}

TEST_F(RaycastTest, ColliderRaycastTestsOnlyItsOwnShape)
{
    Box("Front", Vector3f(0, 3, 0), Vector3f(1, 1, 1));
    BoxCollider* back = Box("Back", Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    RaycastHit hit;
    // "Front" has its top at 3.5 and lies in the way of this ray, yet the hit is on "Back" at 9.5,
    // because the other shapes of the scene are not looked at.
    ASSERT_TRUE(back->Raycast(Down(0.25f, 0.0f), kInf, hit));
    EXPECT_EQ(hit.collider, back);
    EXPECT_NEAR(hit.distance, 9.5f, kTol);
    ExpectNear(hit.point, Vector3f(0.25f, 0.5f, 0.0f));
    // The surface is 9.5 away, beyond the length of 9.
    EXPECT_FALSE(back->Raycast(Down(0.25f, 0.0f), 9.0f, hit));
    EXPECT_FALSE(back->Raycast(Down(3.0f, 0.0f), kInf, hit));
}

class InterfaceTest : public RaycastTest
{
protected:
    IRaycast& Cast()
    {
        // The null check is an EXPECT because gtest's fatal assertions return without a value,
        // which a function returning a reference does not allow.
        IRaycast* cast = GetRaycastInterface();
        EXPECT_NE(cast, nullptr);
        return *cast;
    }

    static IRaycast::Segment Seg(const Vector3f& start, const Vector3f& end)
    {
        IRaycast::Segment segment;
        segment.userWord = 0xABCD;
        segment.start = start;
        segment.end = end;
        return segment;
    }
};

TEST_F(InterfaceTest, OneHitCastNamesTheColliderAndItsBody)
{
    BoxCollider* alone = Box("Alone", Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    GameObject* bodyObject = MakeGameObject("Body", Vector3f(10, 0, 0));
    Rigidbody* body = AddBody(bodyObject);
    // The child has no body of its own, so its collider attaches to the one on its parent. That
    // body has to exist before the collider is added.
    GameObject* child = MakeGameObject("Child", Vector3f(10, 2, 0), static_cast<Transform*>(bodyObject->FindComponentDerivedFrom(ClassIDs::Transform)));
    auto* childBox = AddCollider<BoxCollider>(child);
    ASSERT_EQ(childBox->GetAttachedRigidbody(), body);

    IRaycast::Hit hit;
    ASSERT_TRUE(Cast().Raycast(Down(0.2f, 0.1f), kDefaultMask, hit, kInf));
    EXPECT_EQ(hit.colliderInstanceID, alone->GetInstanceID());
    // For a collider without a body the body id repeats the collider's own id, so a caller cannot
    // take it for a Rigidbody without checking.
    EXPECT_EQ(hit.bodyInstanceID, alone->GetInstanceID());
    ExpectNear(hit.point, Vector3f(0.2f, 0.5f, 0.1f));
    ExpectNear(hit.normal, Vector3f(0, 1, 0));

    ASSERT_TRUE(Cast().Raycast(Down(10.2f, 0.1f), kDefaultMask, hit, kInf));
    EXPECT_EQ(hit.colliderInstanceID, childBox->GetInstanceID());
    // Here the two ids differ: the box is on the child, the body on its parent.
    EXPECT_EQ(hit.bodyInstanceID, body->GetInstanceID());
    ExpectNear(hit.point, Vector3f(10.2f, 2.5f, 0.1f));
    EXPECT_FALSE(Cast().Raycast(Down(10.2f, 0.1f), 0, hit, kInf));
}

TEST_F(InterfaceTest, SegmentsKeepTheNearestSolidHitInSegmentOrder)
{
    // "Lower" covers y from -0.5 to 0.5 and "Upper" from 1.5 to 2.5, so a segment coming down from
    // 5 meets "Upper" first.
    BoxCollider* lower = Box("Lower", Vector3f(0, 0, 0), Vector3f(2, 1, 2));
    BoxCollider* upper = Box("Upper", Vector3f(0, 2, 0), Vector3f(2, 1, 2));
    Box("Trigger", Vector3f(6, 0, 0), Vector3f(2, 2, 2), 0, true);
    BoxCollider* behindTrigger = Box("BehindTrigger", Vector3f(6, -3, 0), Vector3f(2, 1, 2));
    const float nan = std::nanf("");

    LabeledArray<IRaycast::Segment> segments;
    segments.PushBack(Seg(Vector3f(0.1f, 0.5f, 0), Vector3f(0.1f, 0.5f, 0)));        // 0: zero length, inside a box
    segments.PushBack(Seg(Vector3f(0.5f, 0.0f, 0.3f), Vector3f(0.5f, 5.0f, 0.3f)));  // 1: up from inside Lower
    segments.PushBack(Seg(Vector3f(0.5f, 5.0f, 0.3f), Vector3f(0.5f, -5.0f, 0.3f))); // 2: down through both
    segments.PushBack(Seg(Vector3f(30, 5, 0), Vector3f(30, -5, 0)));                  // 3: meets no box
    segments.PushBack(Seg(Vector3f(nan, 5, 0), Vector3f(0, -5, 0)));                  // 4: not finite
    segments.PushBack(Seg(Vector3f(6.5f, 5, 0), Vector3f(6.5f, -5, 0)));              // 5: trigger, then a box
    segments.PushBack(Seg(Vector3f(6.5f, 5, 0), Vector3f(6.5f, 0, 0)));               // 6: trigger only
    segments.PushBack(Seg(Vector3f(0.5f, 5.0f, 0.3f), Vector3f(0.5f, 3.6f, 0.3f)));  // 7: stops short of Upper

    // Each segment yields at most one hit, so one entry per segment is enough room for any
    // outcome.
    std::vector<IRaycast::SegmentHit> results(segments.Size());
    // The hits are packed at the front of the array with no gaps for misses. Segments 1, 2 and 5
    // fill entries 0, 1 and 2, and segmentIndex is the way back to the segment.
    ASSERT_EQ(Cast().IntersectSegments(segments, results.data(), kDefaultMask, false), 3);
    EXPECT_EQ(results[0].segmentIndex, 1);
    EXPECT_EQ(results[0].hit.colliderInstanceID, lower->GetInstanceID());  // starts inside: hit where it starts
    ExpectNear(results[0].hit.point, Vector3f(0.5f, 0.0f, 0.3f));
    EXPECT_EQ(results[1].segmentIndex, 2);
    EXPECT_EQ(results[1].hit.colliderInstanceID, upper->GetInstanceID());
    ExpectNear(results[1].hit.point, Vector3f(0.5f, 2.5f, 0.3f));
    ExpectNear(results[1].hit.normal, Vector3f(0, 1, 0));
    EXPECT_EQ(results[1].hit.bodyInstanceID, upper->GetInstanceID());
    // The trigger lies in front of this box but does not stop the segment. Segment 6 ends inside
    // the trigger and so has no entry at all.
    EXPECT_EQ(results[2].segmentIndex, 5);
    EXPECT_EQ(results[2].hit.colliderInstanceID, behindTrigger->GetInstanceID());
    // The box is 1 high and centred at y = -3, so its top is at -2.5.
    ExpectNear(results[2].hit.point, Vector3f(6.5f, -2.5f, 0));

    EXPECT_EQ(Cast().IntersectSegments(segments, results.data(), 0, false), 0) << "mask 0 lets no shape in";
}

TEST_F(InterfaceTest, SegmentsStaticOnlyLeavesBodiesOut)
{
    GameObject* bodyObject = MakeGameObject("Body", Vector3f(0, 0, 0));
    // A kinematic body does not move by itself but is still a body, so its box does not count as
    // static.
    AddBody(bodyObject)->SetKinematic(true);
    AddCollider<BoxCollider>(bodyObject);
    LabeledArray<IRaycast::Segment> segments;
    segments.PushBack(Seg(Vector3f(0.1f, 5, 0), Vector3f(0.1f, -5, 0)));
    IRaycast::SegmentHit result;
    // The last argument limits the search to shapes without a body. The same call with false finds
    // the box.
    EXPECT_EQ(Cast().IntersectSegments(segments, &result, kDefaultMask, true), 0);
    ASSERT_EQ(Cast().IntersectSegments(segments, &result, kDefaultMask, false), 1);
    EXPECT_NEAR(result.hit.point.y, 0.5f, kTol);
}

TEST_F(InterfaceTest, SegmentsTestOnlyTheFirst256ShapesTheKitReports)
{
    // Boxes in a row along x; the kit reports them in creation order.
    std::vector<BoxCollider*> boxes;
    // Box i covers x from 2i - 0.5 to 2i + 0.5, so 20.1 falls in box 10 and 530.1 in box 265.
    for (int i = 0; i < 300; ++i)
        boxes.push_back(Box("Row", Vector3f(float(i) * 2.0f, 0, 0), Vector3f(1, 1, 1)));
    LabeledArray<IRaycast::Segment> segments;
    // The box around these starts at box 10, so the kit's first 256 are boxes 10 to 265.
    segments.PushBack(Seg(Vector3f(20.1f, 5, 0), Vector3f(20.1f, -5, 0)));    // box 10
    segments.PushBack(Seg(Vector3f(530.1f, 5, 0), Vector3f(530.1f, -5, 0)));  // box 265, the last tested
    segments.PushBack(Seg(Vector3f(532.1f, 5, 0), Vector3f(532.1f, -5, 0)));  // box 266, beyond the limit
    segments.PushBack(Seg(Vector3f(580.1f, 5, 0), Vector3f(580.1f, -5, 0)));  // box 290
    std::vector<IRaycast::SegmentHit> results(segments.Size());
    // One box around all four segments gathers the candidates. It touches boxes 10 to 290, which
    // is 281 shapes, and those after the first 256 are dropped. The last two segments therefore
    // find nothing although each passes through a box.
    ASSERT_EQ(Cast().IntersectSegments(segments, results.data(), kDefaultMask, false), 2);
    EXPECT_EQ(results[0].hit.colliderInstanceID, boxes[10]->GetInstanceID());
    EXPECT_EQ(results[1].hit.colliderInstanceID, boxes[265]->GetInstanceID());
    EXPECT_EQ(results[1].segmentIndex, 1);

    // Alone, a segment beyond the first 256 boxes is found: only the shared candidate box limited it.
    LabeledArray<IRaycast::Segment> alone;
    // The same segment to box 290 that was missed in the batch. Whether a segment is found can
    // thus depend on the others it is cast with.
    alone.PushBack(segments[3]);
    ASSERT_EQ(Cast().IntersectSegments(alone, results.data(), kDefaultMask, false), 1);
    EXPECT_EQ(results[0].hit.colliderInstanceID, boxes[290]->GetInstanceID());
}

TEST_F(InterfaceTest, WorkerThreadsCastBatchesAtOnce)
{
    // The boxes are 2 wide and 2 apart, so they form an unbroken row from x = -1 to 39. Twenty of
    // them stay far below the limit of 256 candidates.
    for (int i = 0; i < 20; ++i)
        Box("Row", Vector3f(float(i) * 2.0f, 0, 0), Vector3f(2, 1, 1));
    LabeledArray<IRaycast::Segment> segments;
    // The offset of 0.25 keeps the segments off the shared faces at odd x, so each one that hits
    // meets a single box.
    for (int i = 0; i < 40; ++i)
        segments.PushBack(Seg(Vector3f(float(i) + 0.25f, 3, 0), Vector3f(float(i) + 0.25f, -3, 0)));
    // Box k spans x from 2k - 1 to 2k + 1: every segment but the last (x = 39.25) hits.
    struct Batch
    {
        IRaycast* cast = nullptr;
        const LabeledArray<IRaycast::Segment>* segments = nullptr;
        // Each job writes to its own results and count, so the jobs share only the segments and
        // the scene, which they read.
        std::vector<IRaycast::SegmentHit> results;
        int count = 0;
    };
    // The jobs hold pointers to these batches and to the segments, so both have to stay alive and
    // in place until the group is done.
    Batch batches[4];
    JobScheduler scheduler(4, 1, -1);
    // The count matches the number of batches submitted below.
    const int32_t group = scheduler.BeginGroup(4);
    for (Batch& batch : batches)
    {
        // The interface is looked up here on the submitting thread, and the jobs only use the
        // pointer.
        batch.cast = &Cast();
        batch.segments = &segments;
        // Sized before the job is submitted, so the worker never has to grow the array.
        batch.results.resize(segments.Size());
        ASSERT_TRUE(scheduler.SubmitJob(
            group,
            [](void* data) -> void* {
                auto& job = *static_cast<Batch*>(data);
                // Repeating the cast makes it likelier that the four jobs overlap. Each round
                // writes over the last, so the checks see the final one.
                for (int round = 0; round < 20; ++round)
                    job.count = job.cast->IntersectSegments(*job.segments, job.results.data(), kDefaultMask, false);
                return nullptr;
            },
            &batch, nullptr));
    }
    // Nothing in a batch may be read before this returns, since a worker could still be writing to
    // it.
    scheduler.WaitForGroup(group);
    int counts[4] = {};
    std::vector<IRaycast::SegmentHit> results[4];
    for (int t = 0; t < 4; ++t)
    {
        counts[t] = batches[t].count;
        results[t] = batches[t].results;
    }
    for (int t = 0; t < 4; ++t)
    {
        // Stops the test on a wrong count before the loop reads 39 entries.
        ASSERT_EQ(counts[t], 39);
        for (int i = 0; i < 39; ++i)
        {
            // Segments 0 to 38 all hit, so nothing is skipped and the entry number equals the
            // segment number.
            EXPECT_EQ(results[t][i].segmentIndex, i);
            EXPECT_NEAR(results[t][i].hit.point.y, 0.5f, kTol);
        }
    }
}
} // namespace
