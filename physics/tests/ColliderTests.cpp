// ColliderTests: the three primitive colliders and physic materials: stored forms, where a shape attaches and how it
// follows enabling, re-parenting, layers and bodies, the scaled sizes, CCD skeletons and bounds, the error texts,
// and the materials the shapes name.
#include "physics/Collider.h"

#include <cmath>
#include <limits>
#include <string>

#include "kits/physics/Actor.h"
#include "kits/physics/CcdSkeleton.h"
#include "kits/physics/Material.h"
#include "kits/physics/Scene.h"
#include "kits/physics/Sdk.h"
#include "kits/physics/Shape.h"
#include "object/tests/StoredFormSupport.h"
#include "serialize/JSONFieldReader.h"
#include "serialize/JSONValue.h"
#include "physics/BoxCollider.h"
#include "physics/CapsuleCollider.h"
#include "physics/PhysicMaterial.h"
#include "physics/SphereCollider.h"
#include "physics/WheelCollider.h"
#include "physics/tests/PhysicsTestSupport.h"
#include "tests/support/LogCapture.h"

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
const char* const kIllegal =
    "This collider has some illegal parameters. Choose 'Reset' in the component popup menu to fix it.";
const char* const kNoActor = "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?";
const char* const kNonFinite = "Invalid parameter because it was infinity or nan.";

// Compares component by component. A tolerance of 0 demands equal values, though 0 and -0 still
// match, and a NaN component fails at whatever tolerance is given.
void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

Vector3f ToVector(physkit::Vec3 v)
{
    return Vector3f(v.x, v.y, v.z);
}

// The collider prefix of a stored form: unattached owner, no material, the trigger and enabled bytes.
StoredBytes ColliderPart(bool trigger, bool enabled)
{
    StoredBytes b;
    // A null reference takes two zero ints, so the prefix opens with four of them before the
    // flags.
    b.Int(0).Int(0);                                            // m_GameObject
    b.Int(0).Int(0);                                            // m_Material
    // The alignment comes once, after both flag bytes, not after each. The fields of the concrete
    // shape are appended behind it.
    b.Byte(trigger ? 1 : 0).Byte(enabled ? 1 : 0).Align();      // m_IsTrigger, m_Enabled
    return b;
}

// The helpers go straight through GetShape() without a check, so a test must first know that the
// collider has a shape. A disabled, deactivated or refused collider has none, and calling them on
// it would dereference null.
class ColliderTest : public PhysicsTest
{
protected:
    physkit::Actor& ActorOf(Collider* collider) { return collider->GetShape()->getActor(); }
    Vector3f LocalPosition(Collider* collider) { return ToVector(collider->GetShape()->getLocalPose().t); }
    Vector3f WorldPosition(Collider* collider) { return ToVector(collider->GetShape()->getGlobalPose().t); }
    Transform* TransformOf(GameObject* gameObject) { return gameObject->FindTransform(); }
};

TEST_F(ColliderTest, StoredFormsAreByteExactAndReadBack)
{
    auto* box = Create<BoxCollider>(ClassIDs::BoxCollider);
    // A constructed box has a zero size and centre; reset gives the defaults.
    {
        // Without a call to Reset the box is already enabled and not a trigger, while its six
        // floats are still 0.
        StoredBytes expected = ColliderPart(false, true);
        expected.Float(0).Float(0).Float(0).Float(0).Float(0).Float(0);
        EXPECT_EQ(WriteStoredForm(*box), expected.bytes);
    }
    struct StoredCase
    {
        const char* name;
        Object* object;
        StoredBytes bytes;
    };
    // Both flags are the opposite of a constructed collider's, so a read that skipped them would
    // show up when the bytes are written again.
    StoredBytes boxBytes = ColliderPart(true, false);
    boxBytes.Float(2).Float(4).Float(6).Float(0.5f).Float(-1).Float(0.25f);   // m_Size, m_Center
    StoredBytes sphereBytes = ColliderPart(false, true);
    sphereBytes.Float(1.5f).Float(0).Float(2).Float(-3);                       // m_Radius, m_Center
    StoredBytes capsuleBytes = ColliderPart(true, true);
    capsuleBytes.Float(0.25f).Float(3).Int(2).Float(1).Float(0).Float(-1);     // radius, height, direction, centre
    // A material is not a collider: its form has no collider prefix and begins with the name.
    StoredBytes materialBytes;
    materialBytes.String("Ice");                                               // m_Name
    materialBytes.Float(0.05f).Float(0.1f).Float(0.75f);                       // frictions, bounciness
    materialBytes.Int(1).Int(3);                                               // frictionCombine, bounceCombine
    materialBytes.Float(0).Float(2).Float(0);                                  // frictionDirection2
    materialBytes.Float(0.2f).Float(0.3f);                                     // dynamic and static friction 2
    // The order of the rows matters, since the casts after the loop pick the capsule and the
    // material by index 2 and 3.
    const StoredCase cases[] = {
        {"box", Create<BoxCollider>(ClassIDs::BoxCollider), boxBytes},
        {"sphere", Create<SphereCollider>(ClassIDs::SphereCollider), sphereBytes},
        {"capsule", Create<CapsuleCollider>(ClassIDs::CapsuleCollider), capsuleBytes},
        {"material", Create<PhysicMaterial>(ClassIDs::PhysicMaterial), materialBytes},
    };
    for (const StoredCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The read must consume exactly the bytes given. A smaller count would mean a field was
        // left unread, a larger one that the layout expects more than is stored.
        ASSERT_EQ(ReadStoredForm(*c.object, c.bytes.bytes), c.bytes.bytes.size());
        EXPECT_EQ(WriteStoredForm(*c.object), c.bytes.bytes);
    }
    auto* capsule = static_cast<CapsuleCollider*>(cases[2].object);
    // The round trip alone would also pass if reading and writing swapped the same two fields.
    // Looking at members with distinct values shows that the bytes landed in the right ones.
    EXPECT_EQ(capsule->GetDirection(), 2);
    EXPECT_EQ(capsule->GetHeight(), 3.0f);
    auto* material = static_cast<PhysicMaterial*>(cases[3].object);
    EXPECT_EQ(material->bounciness, 0.75f);
    EXPECT_EQ(material->bounceCombine, 3);
    EXPECT_EQ(std::string(material->GetName()), "Ice");
}

TEST_F(ColliderTest, AttachmentFollowsBodiesParentsAndEnabling)
{
    // A collider on the body's object, and one on a child, join the body's actor; the child with its pose relative
    // to the body, the centre included.
    GameObject* parent = MakeGameObject("Parent", Vector3f(1, 2, 3));
    Rigidbody* body = AddBody(parent);
    auto* own = AddCollider<BoxCollider>(parent);
    // The child starts at the parent's world position and is then given a local offset, which puts
    // it at (1.5, 1, 3) in the world.
    GameObject* child = MakeGameObject("Child", Vector3f(1, 2, 3), TransformOf(parent));
    TransformOf(child)->SetLocalPosition(Vector3f(0.5f, -1, 0));
    auto* childBox = AddCollider<BoxCollider>(child);
    childBox->SetCenter(Vector3f(0, 0, 2));
    ASSERT_NE(own->GetShape(), nullptr);
    ASSERT_NE(childBox->GetShape(), nullptr);
    EXPECT_EQ(&ActorOf(own), body->GetActor());
    EXPECT_EQ(&ActorOf(childBox), body->GetActor());
    EXPECT_EQ(own->GetAttachedRigidbody(), body);
    ExpectNear(LocalPosition(own), Vector3f(0, 0, 0));
    // The child's offset (0.5, -1, 0) plus the centre (0, 0, 2), both seen from the body's object.
    ExpectNear(LocalPosition(childBox), Vector3f(0.5f, -1, 2));

    // Under an object without a body the child's shape becomes a static actor of its own.
    GameObject* plain = MakeGameObject("Plain", Vector3f(-4, 0, 0));
    // The world pose is kept, so moving under an object at x = -4 must not shift the shape,
    // although the actor that holds it changes.
    TransformOf(child)->SetParent(TransformOf(plain), kSetParentKeepWorldPose);
    ASSERT_NE(childBox->GetShape(), nullptr);
    EXPECT_EQ(childBox->GetAttachedRigidbody(), nullptr);
    // One shape in the actor shows that the child has left the body's actor, which it shared with
    // the parent's box.
    EXPECT_EQ(ActorOf(childBox).getNbShapes(), 1u);
    // Parent (1, 2, 3), offset (0.5, -1, 0) and centre (0, 0, 2) add up to (1.5, 1, 5).
    ExpectNear(WorldPosition(childBox), Vector3f(1.5f, 1, 5));

    // Released with re-creation, a body's colliders go to the next active body up, or become static.
    GameObject* top = MakeGameObject("Top", Vector3f(0, 0, 0));
    Rigidbody* topBody = AddBody(top);
    TransformOf(parent)->SetParent(TransformOf(top), kSetParentKeepWorldPose);
    TransformOf(child)->SetParent(TransformOf(parent), kSetParentKeepWorldPose);
    // There are now two bodies above the child, on the parent and on the top object. The nearer
    // one wins.
    EXPECT_EQ(childBox->GetAttachedRigidbody(), body);
    // The Rigidbody component stays on its object; it is the actor that goes. That is enough for
    // the search upwards to pass over it and reach the top body.
    body->ReleaseActor(true);
    EXPECT_EQ(own->GetAttachedRigidbody(), topBody);
    EXPECT_EQ(childBox->GetAttachedRigidbody(), topBody);
    // The top object sits at the origin without rotation, so the pose relative to its body has the
    // same numbers as the world pose checked earlier.
    ExpectNear(LocalPosition(childBox), Vector3f(1.5f, 1, 5));
    GameObject* lone = MakeGameObject("Lone", Vector3f(7, 0, 0));
    Rigidbody* loneBody = AddBody(lone);
    auto* loneBox = AddCollider<BoxCollider>(lone);
    EXPECT_EQ(loneBox->GetAttachedRigidbody(), loneBody);
    // No other body lies above this object, so here the same call has to leave a static shape in
    // the same place.
    loneBody->ReleaseActor(true);
    ASSERT_NE(loneBox->GetShape(), nullptr);
    EXPECT_EQ(loneBox->GetAttachedRigidbody(), nullptr);
    ExpectNear(WorldPosition(loneBox), Vector3f(7, 0, 0));

    // Enabling to the same value changes nothing; disabling releases; enabling builds a new shape.
    const physkit::Shape* before = own->GetShape();
    own->ChangeEnabled(true);
    // The same pointer shows that the shape was not released and built again.
    EXPECT_EQ(own->GetShape(), before);
    own->ChangeEnabled(false);
    EXPECT_EQ(own->GetShape(), nullptr);
    own->ChangeEnabled(true);
    // Only a non-null shape is asked for. The new one may be given the address of the released
    // one, so comparing pointers would prove nothing.
    EXPECT_NE(own->GetShape(), nullptr);

    // Deactivating the object releases the shape (a static one with its actor); activating builds it again.
    const uint32_t actors = GetPhysicsScene()->getNbActors();
    // The body's actor was already released above, so the static actor of the box is the one thing
    // this object has in the scene, and the count falls by exactly one.
    lone->Deactivate(kDeactivateNormal);
    EXPECT_EQ(loneBox->GetShape(), nullptr);
    EXPECT_EQ(GetPhysicsScene()->getNbActors(), actors - 1);
    lone->Activate();
    EXPECT_NE(loneBox->GetShape(), nullptr);
    // Activation also brings back the body's actor, so the box that was static before is attached
    // to the body again.
    EXPECT_EQ(loneBox->GetAttachedRigidbody(), loneBody);
}

TEST_F(ColliderTest, TriggersLayersAndContactGroups)
{
    // The expected flag is the inverse of the setting: a trigger is hidden from raycasts when rays
    // are not meant to hit triggers.
    struct TriggerCase
    {
        const char* name;
        bool raycastsHitTriggers;
        bool hidden;
    };
    const TriggerCase cases[] = {{"rays hit triggers", true, false}, {"rays miss triggers", false, true}};
    for (const TriggerCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        StoredBytes settings;
        // The reset keeps the setting of the previous row from carrying over. The description then
        // names a single field, and it is read before the collider is added.
        manager->Reset();
        ReadDescription(*manager, std::string("{\"m_RaycastsHitTriggers\": ") + (c.raycastsHitTriggers ? "true" : "false") +
                                      "}");
        GameObject* gameObject = MakeGameObject("Body", Vector3f(0, 0, 0));
        Rigidbody* body = AddBody(gameObject);
        body->SetMass(3.0f);
        auto* trigger = AddCollider<SphereCollider>(gameObject, true);
        // The trigger sits well away from the origin, so if it counted towards the mass, the
        // centre of mass would be pulled along X.
        trigger->SetCenter(Vector3f(4, 0, 0));
        ASSERT_NE(trigger->GetShape(), nullptr);
        EXPECT_TRUE(trigger->GetShape()->isTrigger());
        EXPECT_EQ(trigger->GetShape()->getFlag(physkit::kShapeDisableRaycasting), c.hidden);
        // A trigger adds no mass: the body keeps its own mass at the origin.
        EXPECT_EQ(body->GetActor()->getMass(), 3.0f);
        ExpectNear(ToVector(body->GetActor()->getCMassLocalPosition()), Vector3f(0, 0, 0));
        auto* solid = AddCollider<BoxCollider>(gameObject);
        solid->SetCenter(Vector3f(0, -2, 0));
        // The solid box is the one shape that counts, so the centre of mass moves to its centre. X
        // stays 0 although the trigger is still at x = 4.
        ExpectNear(ToVector(body->GetActor()->getCMassLocalPosition()), Vector3f(0, -2, 0));
    }

    GameObject* wall = MakeGameObject("Wall", Vector3f(0, 0, 0));
    auto* box = AddCollider<BoxCollider>(wall);
    EXPECT_EQ(box->GetShape()->getGroup(), 0u);
    wall->SetLayer(9);
    // The shape's group is the layer number itself, and it follows a layer change made while the
    // shape is live.
    EXPECT_EQ(box->GetShape()->getGroup(), 9u);
    // A static actor's contact group follows its game object's event mask.
    EXPECT_EQ(ActorOf(box).getGroup(), 0u);
    // The actor's group is derived from the mask and is not the mask itself: no listener gives 0,
    // mask 2 gives 1 and mask 3 gives 2.
    ProbeComponent* listener = AddListener(wall, 2);
    EXPECT_EQ(ActorOf(box).getGroup(), 1u);
    // The mask is changed directly on the component, so the game object has to be told to gather
    // it again before the actor's group is checked.
    listener->eventMask = 3;
    wall->UpdateEventMask();
    EXPECT_EQ(ActorOf(box).getGroup(), 2u);
}

TEST_F(ColliderTest, ScaledDimensions)
{
    // A half extent is |size * scale| / 2 per axis. For the first row that is |2 * -1| / 2 = 1, 4
    // * 0.5 / 2 = 1 and 6 * 2 / 2 = 6. Negative sizes and scales lose their sign, and a zero size
    // stays 0 with no lower limit.
    struct BoxCase
    {
        Vector3f size;
        Vector3f scale;
        Vector3f halfExtents;
    };
    const BoxCase boxes[] = {
        {{2, 4, 6}, {-1, 0.5f, 2}, {1, 1, 6}},
        {{1, 1, 1}, {3, 3, 3}, {1.5f, 1.5f, 1.5f}},
        {{0, 2, -2}, {1, -1, 1}, {0, 1, 1}},
    };
    for (const BoxCase& c : boxes)
        ExpectNear(BoxCollider::HalfExtentsForScale(c.size, c.scale), c.halfExtents, 0.0f);

    // The radius is multiplied by the largest absolute scale of the three axes: 0.5 * 3 = 1.5, and
    // 0.5 * |-4| = 2. A zero result is raised to 1e-5.
    struct SphereCase
    {
        float radius;
        Vector3f scale;
        float expected;
    };
    const SphereCase spheres[] = {{0.5f, {1, 3, 2}, 1.5f}, {0.0f, {1, 1, 1}, 1e-5f}, {0.5f, {-4, 1, 1}, 2.0f}};
    for (const SphereCase& c : spheres)
        EXPECT_EQ(SphereCollider::RadiusForScale(c.radius, c.scale), c.expected);

    // The collider's height includes the two round ends, while the kit's height is the distance
    // between their centres. The last row gives 3 * |-2| - 2 * 0.5 = 5. In the third the radius
    // grows to 0.5 * 4 = 2, so 3 - 4 is negative and the height is held at 1e-5.
    struct CapsuleCase
    {
        float radius;
        float height;
        Vector3f scale;
        float kitRadius;
        float kitHeight;
    };
    const CapsuleCase capsules[] = {
        {0.5f, 1.0f, {1, 1, 1}, 0.5f, 1e-5f},   // the ends touch
        {0.5f, 3.0f, {1, 1, 1}, 0.5f, 2.0f},
        {0.5f, 3.0f, {4, 1, 1}, 2.0f, 1e-5f},   // the radius follows X and Z, the height Y
        {0.5f, 3.0f, {1, -2, -1}, 0.5f, 5.0f},
    };
    for (const CapsuleCase& c : capsules)
    {
        // Both start at 0, a value no row expects, so an output that was not written fails the
        // check.
        float radius = 0.0f;
        float height = 0.0f;
        CapsuleCollider::DimensionsForScale(c.radius, c.height, c.scale, radius, height);
        EXPECT_EQ(radius, c.kitRadius);
        EXPECT_EQ(height, c.kitHeight);
    }

    // The live shapes take the same numbers from the transform's scale.
    GameObject* scaled = MakeGameObject("Scaled", Vector3f(0, 0, 0));
    TransformOf(scaled)->SetLocalScale(Vector3f(-1, 0.5f, 2));
    auto* box = AddCollider<BoxCollider>(scaled);
    box->SetSize(Vector3f(2, 4, 6));
    // The same size and scale as the first row of the box table, now read back from the kit's
    // shape.
    ExpectNear(ToVector(box->GetShape()->isBox()->getDimensions()), Vector3f(1, 1, 6), 0.0f);
    // A scale change pushes new dimensions into the same shape.
    const physkit::Shape* shape = box->GetShape();
    TransformOf(scaled)->SetLocalScale(Vector3f(1, 1, 1));
    EXPECT_EQ(box->GetShape(), shape);
    // With the scale back at 1 the half extents are simply half of (2, 4, 6). The size itself was
    // not altered by the earlier scale.
    ExpectNear(ToVector(box->GetShape()->isBox()->getDimensions()), Vector3f(1, 2, 3), 0.0f);
}

TEST_F(ColliderTest, CapsuleDirectionsTurnTheKitCapsule)
{
    struct DirectionCase
    {
        int32_t direction;
        Vector3f axis;   // where the kit's Y axis ends up
    };
    // Directions 0 and 1 turn the kit's Y axis to the negative axis, direction 2 to the positive
    // one. The signs do not alter a capsule's outline, but they fix which rotation is used. A
    // direction outside 0 to 2, here 7, behaves like 1.
    const DirectionCase cases[] = {{0, {-1, 0, 0}}, {1, {0, -1, 0}}, {2, {0, 0, 1}}, {7, {0, -1, 0}}};
    for (const DirectionCase& c : cases)
    {
        SCOPED_TRACE(c.direction);
        GameObject* gameObject = MakeGameObject("Capsule", Vector3f(1, 0, 0));
        auto* capsule = Create<CapsuleCollider>(ClassIDs::CapsuleCollider);
        // The reset supplies the fields the description leaves out, among them the radius of 0.5
        // that the bounds below rely on.
        capsule->Reset();
        const std::string description = "{\"m_Direction\": " + std::to_string(c.direction) +
                                        ", \"m_Height\": 3, \"m_Center\": {\"x\": 0, \"y\": 1, \"z\": 0}}";
        // An empty string means the description was read without an error. It is read before the
        // capsule joins the object, so the first shape is already built with this direction.
        ASSERT_EQ(ReadDescription(*capsule, description), "");
        gameObject->AddComponentInternal(capsule);
        ASSERT_NE(capsule->GetShape(), nullptr);
        const physkit::Pose pose = capsule->GetShape()->getGlobalPose();
        ExpectNear(ToVector(physkit::Multiply(pose.M, physkit::Vec3{0, 1, 0})), c.axis);
        // Object position (1, 0, 0) plus centre (0, 1, 0). The centre is taken in the object's
        // axes and is not turned with the capsule's direction.
        ExpectNear(ToVector(pose.t), Vector3f(1, 1, 0));
        // Bounds: the two hemisphere centres 2 apart along the axis, grown by the radius.
        const AABB bounds = capsule->GetWorldBounds();
        ExpectNear(bounds.m_Center, Vector3f(1, 1, 0));
        // Height 3 less two radii of 0.5 leaves 2 between the centres, so the half length is 1 on
        // the axis. For direction 0 the extent is (1.5, 0.5, 0.5).
        ExpectNear(bounds.m_Extent, Vector3f(std::fabs(c.axis.x), std::fabs(c.axis.y), std::fabs(c.axis.z)) +
                                        Vector3f(0.5f, 0.5f, 0.5f));
    }
}

TEST_F(ColliderTest, CentreChangesWorldBoundsAndResetWithoutRendererBounds)
{
    GameObject* gameObject = MakeGameObject("Body", Vector3f(0, 3, 0));
    Rigidbody* body = AddBody(gameObject);
    auto* box = AddCollider<BoxCollider>(gameObject);
    box->SetSize(Vector3f(2, 1, 1));
    const physkit::Shape* shape = box->GetShape();
    // A centre change re-places the shape in the body and moves the body's centre of mass with it.
    box->SetCenter(Vector3f(1, 0, -0.5f));
    // The shape is moved in place, not rebuilt.
    EXPECT_EQ(box->GetShape(), shape);
    ExpectNear(LocalPosition(box), Vector3f(1, 0, -0.5f));
    ExpectNear(ToVector(body->GetActor()->getCMassLocalPosition()), Vector3f(1, 0, -0.5f));
    const AABB boxBounds = box->GetWorldBounds();
    // Object position (0, 3, 0) plus centre (1, 0, -0.5); the extent below is half of the size (2,
    // 1, 1).
    ExpectNear(boxBounds.m_Center, Vector3f(1, 3, -0.5f), 1e-3f);
    ExpectNear(boxBounds.m_Extent, Vector3f(1, 0.5f, 0.5f), 1e-3f);

    GameObject* ball = MakeGameObject("Ball", Vector3f(-2, 0, 1));
    TransformOf(ball)->SetLocalScale(Vector3f(1, 2, 1));
    auto* sphere = AddCollider<SphereCollider>(ball);
    sphere->SetCenter(Vector3f(0, 1, 0));
    const AABB sphereBounds = sphere->GetWorldBounds();
    // The centre is scaled like the object: (0, 1, 0) becomes (0, 2, 0), added to (-2, 0, 1). The
    // radius takes the largest scale, 0.5 * 2 = 1, so the extent is 1 on all three axes.
    ExpectNear(sphereBounds.m_Center, Vector3f(-2, 2, 1));
    ExpectNear(sphereBounds.m_Extent, Vector3f(1, 1, 1));
    // Without a shape the bounds are the transform's position.
    sphere->ChangeEnabled(false);
    ExpectNear(sphere->GetWorldBounds().m_Center, Vector3f(-2, 0, 1));
    ExpectNear(sphere->GetWorldBounds().m_Extent, Vector3f(0, 0, 0));

    // No renderer and no mesh: reset from siblings gives the plain defaults, through the setters.
    box->ResetFromSiblings();
    EXPECT_EQ(box->GetSize().x, 1.0f);
    ExpectNear(box->GetCenter(), Vector3f(0, 0, 0));
    // The kit's shape has the new half extents too, which shows that the reset reached the live
    // shape and did not just store the fields.
    ExpectNear(ToVector(box->GetShape()->isBox()->getDimensions()), Vector3f(0.5f, 0.5f, 0.5f), 0.0f);
    auto* capsule = AddCollider<CapsuleCollider>(ball);
    // The radius is first moved off its default so that the reset has something to undo.
    capsule->SetRadius(2.0f);
    capsule->ResetFromSiblings();
    EXPECT_EQ(capsule->GetRadius(), 0.5f);
    EXPECT_EQ(capsule->GetHeight(), 1.0f);
}

TEST_F(ColliderTest, CcdSkeletonsAreTheFixedMeshes)
{
    const CcdSkeletonMesh box = BoxCollider::MakeCCDSkeletonMesh(Vector3f(2, 4, 6), 0.5f);
    ASSERT_EQ(box.pointCount, 8u);
    // The index encodes the corner: bit 2 set means negative X, bit 1 positive Y and bit 0
    // positive Z. Point 6 is binary 110 and so (-1, 2, -3).
    const Vector3f boxPoints[8] = {{1, -2, -3},  {1, -2, 3},  {1, 2, -3},  {1, 2, 3},
                                   {-1, -2, -3}, {-1, -2, 3}, {-1, 2, -3}, {-1, 2, 3}};
    for (uint32_t i = 0; i < 8; ++i)
        ExpectNear(box.points[i], boxPoints[i], 0.0f);
    // Two triangles for each of the six faces; the first pair uses points 0 to 3, the face at
    // positive X. The order inside a triangle is compared as well, which fixes the winding.
    const uint32_t boxTriangles[12][3] = {{0, 1, 3}, {0, 3, 2}, {3, 7, 6}, {3, 6, 2}, {1, 5, 7}, {1, 7, 3},
                                          {4, 6, 7}, {4, 7, 5}, {1, 0, 4}, {5, 1, 4}, {4, 0, 2}, {4, 2, 6}};
    // The counts are asserted before the loops, which run to the expected numbers and would
    // otherwise look at entries that were not filled.
    ASSERT_EQ(box.triangleCount, 12u);
    for (uint32_t i = 0; i < 12; ++i)
        for (uint32_t j = 0; j < 3; ++j)
            EXPECT_EQ(box.triangles[i][j], boxTriangles[i][j]);

    const CcdSkeletonMesh sphere = SphereCollider::MakeCCDSkeletonMesh(3.0f, 0.5f);
    // An octahedron at 3 * 0.5 = 1.5 from the centre: point 0 is the bottom, points 1 to 4 form
    // the ring in the XZ plane and point 5 is the top. Four triangles meet at each pole.
    const Vector3f spherePoints[6] = {{0, -1.5f, 0}, {-1.5f, 0, 0}, {0, 0, -1.5f}, {1.5f, 0, 0}, {0, 0, 1.5f},
                                      {0, 1.5f, 0}};
    const uint32_t sphereTriangles[8][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1},
                                            {5, 2, 1}, {5, 3, 2}, {5, 4, 3}, {5, 1, 4}};
    ASSERT_EQ(sphere.pointCount, 6u);
    ASSERT_EQ(sphere.triangleCount, 8u);
    for (uint32_t i = 0; i < 6; ++i)
        ExpectNear(sphere.points[i], spherePoints[i], 0.0f);
    for (uint32_t i = 0; i < 8; ++i)
        for (uint32_t j = 0; j < 3; ++j)
            EXPECT_EQ(sphere.triangles[i][j], sphereTriangles[i][j]);

    // a = f r = 0.25, b = f height = 1.
    const CcdSkeletonMesh capsule = CapsuleCollider::MakeCCDSkeletonMesh(0.5f, 2.0f, 0.5f);
    const float a = 0.25f;
    const float b = 1.0f;
    // Point 0 is the bottom pole at -1.25, points 1 to 4 the ring at y = -1, points 5 to 8 the
    // ring at y = 1 and point 9 the top pole at 1.25.
    const Vector3f capsulePoints[10] = {{0, -a - b, 0}, {-a, -b, 0}, {0, -b, -a}, {a, -b, 0}, {0, -b, a},
                                        {-a, b, 0},     {0, b, -a},  {a, b, 0},   {0, b, a},  {0, a + b, 0}};
    // Four triangles close the bottom, eight run between the two rings, two per side, and four
    // close the top.
    const uint32_t capsuleTriangles[16][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}, {1, 5, 6}, {1, 6, 2},
                                              {2, 6, 7}, {2, 7, 3}, {3, 7, 8}, {3, 8, 4}, {4, 8, 5}, {4, 5, 1},
                                              {9, 6, 5}, {9, 7, 6}, {9, 8, 7}, {9, 5, 8}};
    ASSERT_EQ(capsule.pointCount, 10u);
    ASSERT_EQ(capsule.triangleCount, 16u);
    for (uint32_t i = 0; i < 10; ++i)
        ExpectNear(capsule.points[i], capsulePoints[i], 0.0f);
    for (uint32_t i = 0; i < 16; ++i)
        for (uint32_t j = 0; j < 3; ++j)
            EXPECT_EQ(capsule.triangles[i][j], capsuleTriangles[i][j]);

    // A continuous body gives its shapes a skeleton, and the dynamic mode also the dynamic-dynamic flag.
    GameObject* gameObject = MakeGameObject("Fast", Vector3f(0, 0, 0));
    Rigidbody* body = AddBody(gameObject);
    auto* collider = AddCollider<BoxCollider>(gameObject);
    EXPECT_EQ(collider->GetShape()->getCCDSkeleton(), nullptr);
    // The mode is changed after the collider was added, so the skeleton has to reach a shape that
    // already exists.
    body->SetCollisionDetectionMode(2);
    ASSERT_NE(collider->GetShape()->getCCDSkeleton(), nullptr);
    EXPECT_EQ(collider->GetShape()->getCCDSkeleton()->vertexCount(), 8u);
    EXPECT_TRUE(collider->GetShape()->getFlag(physkit::kShapeDynamicDynamicCcd));
    const uint32_t skeletons = GetPhysicsSDK()->getNbCCDSkeletons();
    // After this the collider has no shape to ask, so the count in the SDK shows that its skeleton
    // was freed along with the shape.
    collider->ChangeEnabled(false);
    EXPECT_EQ(GetPhysicsSDK()->getNbCCDSkeletons(), skeletons - 1);
}

TEST_F(ColliderTest, BadInputGivesTheErrorsAndNoShape)
{
    struct BadCase
    {
        const char* name;
        Vector3f position;
        Vector3f size;
        Vector3f center;
        Vector3f scale;
        bool withBody;
        const char* message;
    };
    // The message depends on which value is bad. A position or centre that is not finite gives
    // kNonFinite, a size or scale gives kIllegal, and rows with and without a body appear for
    // both.
    const BadCase cases[] = {
        {"NaN position on a body", {kNaN, 0, 0}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, true, kNonFinite},
        {"infinite centre on a body", {0, 0, 0}, {1, 1, 1}, {0, kInf, 0}, {1, 1, 1}, true, kNonFinite},
        {"NaN centre, static", {0, 0, 0}, {1, 1, 1}, {kNaN, 0, 0}, {1, 1, 1}, false, kNonFinite},
        {"infinite size", {0, 0, 0}, {1, kInf, 1}, {0, 0, 0}, {1, 1, 1}, false, kIllegal},
        {"NaN size on a body", {0, 0, 0}, {kNaN, 1, 1}, {0, 0, 0}, {1, 1, 1}, true, kIllegal},
        {"NaN scale", {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {1, kNaN, 1}, false, kIllegal},
    };
    for (const BadCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Counted before the object is made, so a body's own actor is part of the difference
        // checked at the end.
        const uint32_t actors = GetPhysicsScene()->getNbActors();
        GameObject* gameObject = MakeGameObject("Bad", Vector3f(0, 0, 0));
        TransformOf(gameObject)->SetLocalScale(c.scale);
        if (c.withBody)
            AddBody(gameObject);
        auto* box = Create<BoxCollider>(ClassIDs::BoxCollider);
        box->Reset();
        // The bad values are set while the box belongs to no object, so the first attempt to build
        // a shape already meets them.
        box->SetSize(c.size);
        box->SetCenter(c.center);
        LogCapture log;
        // The position is set after the body was added, so the body's actor was made at the finite
        // origin and the bad position concerns the collider alone.
        TransformOf(gameObject)->SetLocalPosition(c.position);
        gameObject->AddComponentInternal(box);
        EXPECT_EQ(box->GetShape(), nullptr);
        EXPECT_EQ(log.Count(c.message), 1) << log.All();
        // The one actor that may be added is the body's. A refused static collider must not leave
        // an empty actor behind.
        EXPECT_EQ(GetPhysicsScene()->getNbActors(), actors + (c.withBody ? 1u : 0u));
    }
    // A sphere whose scale is not finite is refused too, while a zero radius still builds.
    GameObject* gameObject = MakeGameObject("Ball", Vector3f(0, 0, 0));
    auto* sphere = Create<SphereCollider>(ClassIDs::SphereCollider);
    // Zero is finite, so it is accepted and raised to the 1e-5 minimum.
    sphere->SetRadius(0.0f);
    gameObject->AddComponentInternal(sphere);
    ASSERT_NE(sphere->GetShape(), nullptr);
    EXPECT_EQ(sphere->GetShape()->isSphere()->getRadius(), 1e-5f);
    {
        LogCapture log;
        TransformOf(gameObject)->SetLocalScale(Vector3f(kInf, 1, 1));
        sphere->RebuildShape();
        EXPECT_EQ(sphere->GetShape(), nullptr);
        // The count covers the scale change as well as the explicit rebuild, and comes to one
        // message in total.
        EXPECT_EQ(log.Count(kIllegal), 1) << log.All();
    }

    // A scene that refuses the static actor.
    GameObject* refused = MakeGameObject("Refused", Vector3f(0, 0, 0));
    auto* box = Create<BoxCollider>(ClassIDs::BoxCollider);
    box->Reset();
    LogCapture log;
    // The refusal is a switch in the kit, not in this scene or collider. It is turned off right
    // after the attempt and before the checks, so that later tests can create actors again.
    physkit::setActorCreationRefused(true);
    refused->AddComponentInternal(box);
    physkit::setActorCreationRefused(false);
    EXPECT_EQ(box->GetShape(), nullptr);
    EXPECT_EQ(log.Count(kNoActor), 1) << log.All();
}

TEST_F(ColliderTest, MaterialsSetTheKitMaterialsTheShapesName)
{
    // Restitution is the bounciness held to 0 to 1. The friction direction is normalised, (3, 0,
    // 4) / 5 = (0.6, 0, 0.8), and makes the material anisotropic. The short one in the first row,
    // about 0.07 long, counts as no direction and gives a zero vector.
    struct MaterialCase
    {
        const char* name;
        float bounciness;
        Vector3f direction;
        float restitution;
        bool anisotropic;
        Vector3f kitDirection;
    };
    const MaterialCase cases[] = {
        {"bounce below 0", -0.5f, {0, 0.05f, 0.05f}, 0.0f, false, {0, 0, 0}},
        {"bounce above 1", 1.7f, {0, 2, 0}, 1.0f, true, {0, 1, 0}},
        {"in range", 0.25f, {3, 0, 4}, 0.25f, true, {0.6f, 0, 0.8f}},
    };
    for (const MaterialCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* material = Create<PhysicMaterial>(ClassIDs::PhysicMaterial);
        material->Reset();
        material->bounciness = c.bounciness;
        material->frictionDirection2 = c.direction;
        // The fields are written directly, so the kit's material does not take them until the
        // material is finished by this call.
        material->OnAfterLoad(0);
        ASSERT_NE(material->GetKitMaterial(), nullptr);
        const physkit::MaterialDesc& desc = material->GetKitMaterial()->desc();
        EXPECT_EQ(desc.restitution, c.restitution);
        EXPECT_EQ((desc.flags & physkit::kMaterialAnisotropic) != 0, c.anisotropic);
        ExpectNear(ToVector(desc.dirOfAnisotropy), c.kitDirection);
        // None of the rows sets the friction, so this is the value Reset left.
        EXPECT_EQ(desc.dynamicFriction, 0.4f);
    }

    auto* ice = Create<PhysicMaterial>(ClassIDs::PhysicMaterial);
    ice->Reset();
    ice->SetName("Ice");
    ice->dynamicFriction = 0.05f;
    ice->OnAfterLoad(0);
    GameObject* floor = MakeGameObject("Floor", Vector3f(0, 0, 0));
    auto* withMaterial = AddCollider<BoxCollider>(floor);
    // The collider already has its shape here, so the assignment must change the material index of
    // a live shape.
    withMaterial->AssignMaterial(PPtr<PhysicMaterial>(ice));
    auto* plain = AddCollider<SphereCollider>(floor);
    EXPECT_EQ(withMaterial->GetShape()->getMaterial(), ice->GetKitIndex());
    // A collider without a material uses index 0, the scene's default material, even beside one on
    // the same object that names its own.
    EXPECT_EQ(plain->GetShape()->getMaterial(), 0u);

    // Finished again, the material changes the live shapes at once: they name it by index.
    ice->dynamicFriction = 0.02f;
    ice->OnAfterLoad(0);
    EXPECT_EQ(GetPhysicsScene()->getMaterialFromIndex(withMaterial->GetShape()->getMaterial())->desc().dynamicFriction,
              0.02f);

    // As the manager's default material it changes every collider without one.
    auto* rubber = Create<PhysicMaterial>(ClassIDs::PhysicMaterial);
    rubber->Reset();
    rubber->bounciness = 0.9f;
    rubber->OnAfterLoad(0);
    manager->SetDefaultMaterial(PPtr<PhysicMaterial>(rubber));
    // The plain collider's material is looked up again through its shape, and now gives the
    // default material's restitution.
    EXPECT_EQ(GetPhysicsScene()->getMaterialFromIndex(plain->GetShape()->getMaterial())->desc().restitution, 0.9f);
    rubber->bounciness = 0.3f;
    rubber->OnAfterLoad(0);
    // The manager's default keeps following the material: finishing it again also updates index 0.
    EXPECT_EQ(GetPhysicsScene()->getMaterialFromIndex(0)->desc().restitution, 0.3f);
    manager->SetDefaultMaterial(PPtr<PhysicMaterial>());
    // An empty reference puts the built-in restitution of 0 back at index 0, so nothing of the
    // former default remains.
    EXPECT_EQ(GetPhysicsScene()->getMaterialFromIndex(0)->desc().restitution, 0.0f);

    // A main-scene rebuild re-creates each material; the next shapes use the new index.
    floor->Deactivate(kDeactivateNormal);
    // The rebuild needs a scene without actors, so this must hold before the next steps mean
    // anything.
    ASSERT_EQ(GetPhysicsScene()->getNbActors(), 0u);
    const uint32_t materialsBefore = GetPhysicsScene()->getNbMaterials();
    PhysicsManager::RecreateSceneIfEmpty();
    // An unchanged count shows that materials were carried over one for one, none lost and none
    // added twice.
    EXPECT_EQ(GetPhysicsScene()->getNbMaterials(), materialsBefore);
    ASSERT_NE(ice->GetKitMaterial(), nullptr);
    // The kit's material now belongs to the new scene. Kit pointers and indices taken before a
    // rebuild must be fetched again, as done here.
    EXPECT_EQ(&ice->GetKitMaterial()->getScene(), GetPhysicsScene());
    EXPECT_EQ(ice->GetKitMaterial()->desc().dynamicFriction, 0.02f);
    floor->Activate();
    // The shape is built anew on activation and takes the index the material has now, not one
    // remembered from the former scene.
    EXPECT_EQ(withMaterial->GetShape()->getMaterial(), ice->GetKitIndex());
}

TEST_F(ColliderTest, AColliderThatTakesNoMaterialRefusesOneAndStoresNone)
{
    auto* collider = Create<WheelCollider>(ClassIDs::WheelCollider);
    collider->Reset();
    // The bytes from before the assignment serve as the reference, so the last check needs no
    // knowledge of the wheel's own layout.
    const std::vector<uint8_t> before = WriteStoredForm(*collider);
    auto* material = Create<PhysicMaterial>(ClassIDs::PhysicMaterial);
    LogCapture log;
    collider->AssignMaterial(PPtr<PhysicMaterial>(material));
    EXPECT_EQ(log.Count("Setting the Material property is not supported for Colliders of type WheelCollider."), 1)
        << log.All();
    // The reference is kept all the same, but the stored form has no material field.
    EXPECT_EQ(collider->GetMaterialReference().GetInstanceID(), material->GetInstanceID());
    EXPECT_EQ(WriteStoredForm(*collider), before);
}

TEST_F(ColliderTest, FileWithTheOldBounceNameLoadsIntoBounciness)
{
    auto* material = Create<PhysicMaterial>(ClassIDs::PhysicMaterial);
    material->Reset();
    JSONValue fields;
    std::string error;
    // One old field name and one current name are mixed on purpose: the renaming must not disturb
    // the others. Both numbers are exact in binary, so they can be compared for equality.
    ASSERT_TRUE(ParseJSON(R"({"bouncyness": 0.625, "dynamicFriction": 0.125})", fields, error)) << error;
    JSONFieldReader reader(fields, nullptr);
    // Renames are looked up under a class name, so it has to be given before the material reads
    // its fields.
    reader.SetRenamedFieldsClass("PhysicMaterial");
    material->SerializeReadJSON(reader);
    ASSERT_TRUE(reader.Ok()) << reader.GetError();
    EXPECT_EQ(material->bounciness, 0.625f);
    EXPECT_EQ(material->dynamicFriction, 0.125f);
}
} // namespace
