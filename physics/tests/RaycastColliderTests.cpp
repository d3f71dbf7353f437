// RaycastColliderTests: the thin capsule of a ray-cast collider: its radius, its height from the scaled length, the
// segment's pose, the mass it does not add, a pose that is not finite, and the stored form.
#include "physics/RaycastCollider.h"

#include <cmath>
#include <limits>

#include "kits/physics/Actor.h"
#include "kits/physics/Shape.h"
#include "core/Ray.h"
#include "object/tests/StoredFormSupport.h"
#include "physics/RaycastHit.h"
#include "physics/tests/PhysicsTestSupport.h"
#include "tests/support/LogCapture.h"

namespace
{
// Puts a ray-cast collider on a game object and reads back the physkit capsule made for it,
// comparing its size, pose and effect on a body with values worked out by hand. Segment gives the
// collider its settings and then attaches it, which is when the shape is built. Tests that need a
// scale, a rotation or a body therefore set those up on the game object before they call Segment.
// The stored form is checked on a collider that is attached to nothing.
constexpr float kTol = 1e-5f;
// Searched for in the captured log, so it has to match the logged text.
const char* const kNonFinite = "Invalid parameter because it was infinity or nan.";

class RaycastColliderTest : public PhysicsTest
{
protected:
    // Length, centre and trigger flag are set before the collider joins the game object, so the
    // shape made at that moment already has them. The game object has to be active for a shape to
    // be built, which MakeGameObject sees to by default.
    RaycastCollider* Segment(GameObject* gameObject, float length, const Vector3f& centre, bool trigger = false)
    {
        auto* collider = Create<RaycastCollider>(ClassIDs::RaycastCollider);
        collider->Reset();
        collider->SetLength(length);
        collider->SetCenter(centre);
        collider->ChangeIsTrigger(trigger);
        gameObject->AddComponentInternal(collider);
        return collider;
    }

    static Transform& TransformOf(GameObject* gameObject)
    {
        // The result is dereferenced without a check, which holds for objects from MakeGameObject
        // because it gives each one a transform.
        return *static_cast<Transform*>(gameObject->FindComponentDerivedFrom(ClassIDs::Transform));
    }
};

TEST_F(RaycastColliderTest, RadiusFollowsTheTriggerFlagAndHeightTheScaledLength)
{
    struct Row
    {
        const char* name;
        float length;
        float scaleY;
        bool trigger;
        float radius;
        float height;
    };
    // The radius depends on the trigger flag alone. The height is the absolute value of length
    // times y scale, so 1.5 * -2 gives 3 and -0.75 gives 0.75, while a length of 0 gives 1e-5
    // instead of a capsule without height.
    const Row rows[] = {
        {"solid", 1.5f, 1.0f, false, 1e-5f, 1.5f},
        {"trigger", 1.5f, 1.0f, true, 0.05f, 1.5f},
        {"scaled by -2 on y", 1.5f, -2.0f, false, 1e-5f, 3.0f},
        {"negative length", -0.75f, 1.0f, false, 1e-5f, 0.75f},
        {"length 0", 0.0f, 1.0f, false, 1e-5f, 1e-5f},
    };
    float x = 0.0f;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Each row moves 10 units further along x, because the segments of earlier rows stay in
        // the scene until the test ends.
        GameObject* gameObject = MakeGameObject("Segment", Vector3f(x += 10.0f, 0.0f, 0.0f));
        TransformOf(gameObject).SetLocalScale(Vector3f(3.0f, row.scaleY, 0.5f));  // only y counts
        RaycastCollider* collider = Segment(gameObject, row.length, Vector3f(0.0f, 0.0f, 0.0f), row.trigger);
        ASSERT_NE(collider->GetShape(), nullptr);
        // Gives null for a shape of another kind, hence the assertion before the capsule is used.
        physkit::CapsuleShape* capsule = collider->GetShape()->isCapsule();
        ASSERT_NE(capsule, nullptr);
        // Compared relative to the value: an absolute tolerance such as kTol is as large as the
        // solid radius itself.
        EXPECT_FLOAT_EQ(capsule->getRadius(), row.radius);
        EXPECT_FLOAT_EQ(capsule->getHeight(), row.height);
        EXPECT_TRUE(capsule->isSwept()) << "it meets the ground like a ray from its top";
    }
}

TEST_F(RaycastColliderTest, TheSegmentHangsHalfItsLengthBelowTheCentreTurnedAboutX)
{
    GameObject* gameObject = MakeGameObject("Wheel", Vector3f(1.0f, 2.0f, 3.0f));
    // Sine and cosine of 45 degrees, half of the quarter turn, as the quaternion needs them.
    const float h = std::sqrt(0.5f);
    TransformOf(gameObject).SetWorldRotation(Quaternionf(0.0f, 0.0f, h, h));  // a quarter turn about z
    RaycastCollider* collider = Segment(gameObject, 2.0f, Vector3f(0.5f, 1.0f, 0.0f));
    ASSERT_NE(collider->GetShape(), nullptr);
    const physkit::Pose pose = collider->GetShape()->getGlobalPose();
    // Local (0.5, 1 - 2 / 2, 0) turned by the quarter turn about z: (0, 0.5, 0), from (1, 2, 3).
    EXPECT_NEAR(pose.t.x, 1.0f, kTol);
    EXPECT_NEAR(pose.t.y, 2.5f, kTol);
    EXPECT_NEAR(pose.t.z, 3.0f, kTol);
    // The quarter turn about z after the half turn about x.
    const float expected[3][3] = {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}};
    // The middle column is where the capsule's own y axis ends up: (1, 0, 0). The segment
    // therefore lies along world x, reaching 1 unit to each side of its centre.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(pose.M.m[r][c], expected[r][c], kTol) << r << "," << c;

    // A ray along world x at the segment's height meets the thin capsule where the segment lies.
    RaycastHit hit;
    EXPECT_TRUE(collider->Raycast(Ray(Vector3f(-5.0f, 2.5f, 3.0f), Vector3f(1.0f, 0.0f, 0.0f)), 100.0f, hit));
    // The centre's x of 1, less half the length of 2, less the radius of the rounded end.
    EXPECT_NEAR(hit.point.x, 1.0f - 1.0f - 1e-5f, 1e-4f) << "the capsule runs from x = 0 to 2";
}

TEST_F(RaycastColliderTest, AddsNoMassToItsBody)
{
    GameObject* gameObject = MakeGameObject("Car", Vector3f(0.0f, 5.0f, 0.0f));
    // The body is added before the collider so that the segment attaches to it.
    Rigidbody* body = AddBody(gameObject);
    body->SetMass(3.0f);
    Segment(gameObject, 1.0f, Vector3f(0.0f, 0.0f, 0.0f));
    ASSERT_NE(body->GetActor(), nullptr);
    EXPECT_FLOAT_EQ(body->GetActor()->getMass(), 3.0f);
    const physkit::Vec3 inertia = body->GetActor()->getMassSpaceInertiaTensor();
    // A thin capsule carrying the mass of 3 would have almost no inertia about its own axis, so 1
    // on all three axes shows that the shape was left out.
    EXPECT_FLOAT_EQ(inertia.x, 1.0f);
    EXPECT_FLOAT_EQ(inertia.y, 1.0f);
    EXPECT_FLOAT_EQ(inertia.z, 1.0f);
}

TEST_F(RaycastColliderTest, APoseThatIsNotFiniteIsRefusedAndTheShapeStaysPut)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The refusal has to hold both for a collider without a body and for one carried by a
    // kinematic body.
    for (bool onBody : {false, true})
    {
        SCOPED_TRACE(onBody ? "on a body" : "static");
        GameObject* gameObject = MakeGameObject("Segment", Vector3f(onBody ? 10.0f : 0.0f, 0.0f, 0.0f));
        if (onBody)
            AddBody(gameObject)->SetKinematic(true);
        RaycastCollider* collider = Segment(gameObject, 1.0f, Vector3f(0.0f, 0.0f, 0.0f));
        ASSERT_NE(collider->GetShape(), nullptr);
        const physkit::Pose before = collider->GetShape()->getGlobalPose();
        // Started after the setup, so only what SetCenter logs is counted.
        LogCapture log;
        collider->SetCenter(Vector3f(0.0f, nan, 0.0f));
        EXPECT_GE(log.Count(kNonFinite), 1) << log.All();
        const physkit::Pose after = collider->GetShape()->getGlobalPose();
        // Equality also catches a NaN that got through, since NaN compares unequal to everything.
        EXPECT_EQ(after.t.x, before.t.x);
        EXPECT_EQ(after.t.y, before.t.y);
    }
}

TEST_F(RaycastColliderTest, StoredFormIsByteExact)
{
    auto* collider = Create<RaycastCollider>(ClassIDs::RaycastCollider);
    collider->Reset();
    collider->SetCenter(Vector3f(0.25f, -1.0f, 2.0f));
    collider->SetLength(0.75f);
    // The collider has neither a game object nor a material, so both references are stored as
    // zeros. The two flag bytes are padded so that the floats after them start aligned.
    StoredBytes expected;
    expected.Int(0).Int(0);                 // m_GameObject
    expected.Int(0).Int(0);                 // m_Material
    expected.Byte(0).Byte(1).Align();       // m_IsTrigger, m_Enabled
    expected.Float(0.25f).Float(-1.0f).Float(2.0f).Float(0.75f);  // m_Center, m_Length
    EXPECT_EQ(WriteStoredForm(*collider), expected.bytes);

    auto* read = Create<RaycastCollider>(ClassIDs::RaycastCollider);
    // The number of bytes read has to equal the number written, or a field was missed or read with
    // the wrong size.
    ASSERT_EQ(ReadStoredForm(*read, expected.bytes), expected.bytes.size());
    EXPECT_EQ(read->GetLength(), 0.75f);
    EXPECT_EQ(read->GetCenter().z, 2.0f);
    const std::string tree = DumpStoredTypeTree(*collider);
    for (const char* line : {"  m_Center Vector3f 12 0x800\n", "  m_Length float 4 0x800\n"})
        EXPECT_NE(tree.find(line), std::string::npos) << line << "\n" << tree;
}
} // namespace
