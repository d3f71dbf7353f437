// CharacterControllerTests: the controller component on a small level: moves, flags and the transform, the layer
// mask, hit messages and a receiver that ends the move, the scaled capsule and bounds, teleporting, root motion,
// the trigger refusal, bad sizes from data and the stored form.
#include "physics/CharacterController.h"

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "kits/physics/Controller.h"
#include "object/Object.h"
#include "object/tests/StoredFormSupport.h"
#include "physics/BoxCollider.h"
#include "physics/tests/PhysicsTestSupport.h"
#include "tests/support/LogCapture.h"

namespace
{
// Fed to Move as a refused motion and to SetRadius as a bad size.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// The reset controller: radius 0.3, height 2, skin 0.08: its centre rests 1 + 0.08 above what it stands on.
constexpr float kRadius = 0.3f;
// Equals the skin width that Reset stores, the last float of the first row in the stored form
// test. If that default changes, the resting positions here shift with it.
constexpr float kSkin = 0.08f;
constexpr float kRest = 1.0f + kSkin;
// The wall of Level is centred on x = 3 and is 1 thick, so its near face is 3 - 0.5. A reset
// controller pushed against it stops with its centre at 2.5 - 0.3 - 0.08 = 2.12.
constexpr float kWallFace = 2.5f;

// Compares each axis on its own. A NaN in any axis fails, because its difference is never within
// the tolerance, and a tolerance of 0 demands exact equality.
void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// One message as the handler heard it. The receiver is kept by name rather than by pointer, so an
// entry stays readable whatever happens to the object later.
struct HeardHit
{
    std::string receiver;
    int kind;
};
// Global, because the message handler is a plain function with no access to the fixture.
std::vector<HeardHit> gHeardHits;
// Optional extra step that a test runs from inside a hit message, while Move is still under way.
// Empty means record only.
std::function<void(Object&)> gOnHit;

// Records the hit before calling gOnHit, so a callback that disables the controller still leaves
// its own message counted.
void RecordControllerHit(Object* receiver, int32_t, MessageData& data)
{
    gHeardHits.push_back({PhysicsTestNameOf(static_cast<Component*>(receiver)), data.kind});
    if (gOnHit)
        gOnHit(*receiver);
}

class CharacterControllerTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        // Both globals outlive a test, so they are emptied before the base set-up, and no earlier
        // test's hits or callback can leak in.
        gHeardHits.clear();
        gOnHit = nullptr;
        PhysicsTest::SetUp();
    }
    void TearDown() override
    {
        // The callback may hold references to locals of the test body, which are gone by now. It
        // is dropped before the base tear-down so that no message sent there can reach it.
        gOnHit = nullptr;
        PhysicsTest::TearDown();
    }
    void RegisterExtraClasses() override
    {
        // The handler is bound to one class and one message, so an object without a component of
        // that class has no receiver. AddListener supplies one in the tests that need it.
        RegisterMessageHandler(ClassIDs::MeshFilter, kOnControllerColliderHitMessage, &RecordControllerHit,
                               kMessageParameterControllerHit);
    }

public:
    // The position is the centre of the box and the size is its full edge lengths, not half
    // extents.
    BoxCollider* Box(const char* name, const Vector3f& position, const Vector3f& size)
    {
        auto* box = AddCollider<BoxCollider>(MakeGameObject(name, position));
        box->SetSize(size);
        return box;
    }
    // Floor with its top at y = 0 and a wall whose face is at x = 2.5.
    void Level()
    {
        // Centre -0.5 plus half of height 1 puts the top at 0.
        Box("Floor", Vector3f(0, -0.5f, 0), Vector3f(100, 1, 100));
        // Spans x 2.5 to 3.5, y -1 to 3 and z -2 to 2, so a controller moving along x at z = 0
        // cannot slip over or around it.
        Box("Wall", Vector3f(3, 1, 0), Vector3f(1, 4, 4));
    }
    CharacterController* Controller(GameObject* gameObject) { return AddCollider<CharacterController>(gameObject); }
    Vector3f PositionOf(GameObject* gameObject) { return gameObject->FindTransform()->GetWorldPosition(); }
    // Reads the centre from the kit itself, not from the transform, so that a test can tell when
    // the two disagree. The kit controller is dereferenced, so it must have been built.
    Vector3f KitPosition(const CharacterController& controller)
    {
        const physkit::ExtendedVec3& p = controller.GetKitController()->getPosition();
        return Vector3f(float(p.x), float(p.y), float(p.z));
    }
};

TEST_F(CharacterControllerTest, MovesSetTheFlagsAndPlaceTheTransformByItsCentre)
{
    Level();
    // The centre sits 0.5 above the transform, so a transform placed at the kit's centre would be off by 0.5.
    GameObject* player = MakeGameObject("Player", Vector3f(0, 3, 0));
    CharacterController* controller = Controller(player);
    controller->SetCenter(Vector3f(0, 0.5f, 0));
    controller->OnAfterLoad(0);
    ASSERT_NE(controller->GetKitController(), nullptr);
    ExpectNear(KitPosition(*controller), Vector3f(0, 3.5f, 0), 1e-5f);

    // From a centre at 3.5 the fall of 10 is cut short by the floor. The centre rests at 1.08, and
    // the transform, 0.5 lower, at 0.58.
    EXPECT_EQ(controller->Move(Vector3f(0, -10, 0)), CharacterController::kCollidedBelow);
    EXPECT_TRUE(controller->IsGrounded());
    ExpectNear(PositionOf(player), Vector3f(0, kRest - 0.5f, 0), 0.005f);

    // The slight downward part may add the floor to the result, so only the side bit is compared,
    // while the stored flags must equal the whole returned value.
    const uint32_t flags = controller->Move(Vector3f(5, -0.1f, 0));
    EXPECT_EQ(flags & CharacterController::kCollidedSides, CharacterController::kCollidedSides);
    EXPECT_EQ(controller->GetCollisionFlags(), flags);
    ExpectNear(PositionOf(player), Vector3f(kWallFace - kRadius - kSkin, kRest - 0.5f, 0), 0.005f);

    // Moves that are refused do not move it and leave no NaN behind.
    for (const Vector3f& bad : {Vector3f(kNaN, 0, 0), Vector3f(0, kInf, 0), Vector3f(0, 0, -kInf)})
    {
        EXPECT_EQ(controller->Move(bad), 0u);
        ExpectNear(PositionOf(player), Vector3f(kWallFace - kRadius - kSkin, kRest - 0.5f, 0), 0.005f);
    }
    // A move far beyond the level ends against the wall, without a hang.
    controller->Move(Vector3f(1e6f, 0, 0));
    ExpectNear(PositionOf(player), Vector3f(kWallFace - kRadius - kSkin, kRest - 0.5f, 0), 0.005f);
}

TEST_F(CharacterControllerTest, AMoveShorterThanTheMinimumIsSkipped)
{
    Level();
    GameObject* player = MakeGameObject("Player", Vector3f(0, kRest, 0));
    CharacterController* controller = Controller(player);
    controller->SetMinMoveDistance(0.1f);
    // The length counts: 0.06 and 0.0799 give about 0.0999, just under the limit of 0.1. The
    // second move, 0.6 and 0.8, has length 1 and goes through in full.
    EXPECT_EQ(controller->Move(Vector3f(0.06f, 0, 0.08f - 1e-4f)), 0u);
    ExpectNear(PositionOf(player), Vector3f(0, kRest, 0), 1e-6f);
    controller->Move(Vector3f(0.6f, 0, 0.8f));
    ExpectNear(PositionOf(player), Vector3f(0.6f, kRest, 0.8f), 1e-4f);
}

TEST_F(CharacterControllerTest, ALayerWhoseMatrixRowIsZeroPassesThroughEverything)
{
    Level();
    GameObject* ghost = MakeGameObject("Ghost", Vector3f(0, kRest, 0));
    ghost->SetLayer(9);
    CharacterController* controller = Controller(ghost);
    std::vector<uint32_t> rows(32, 0xFFFFFFFFu);
    // Only the controller's own row is cleared; the rows passed for the other layers still have
    // the bit for layer 9 set.
    rows[9] = 0;
    manager->SetLayerCollisionMatrix(rows);
    EXPECT_EQ(controller->Move(Vector3f(5, -2, 0)), 0u);
    // The end point lies beyond the wall's far side at 3.5 and below the floor, at y = -0.92, so
    // both were crossed without being touched.
    ExpectNear(PositionOf(ghost), Vector3f(5, kRest - 2, 0), 1e-4f);
    EXPECT_FALSE(controller->IsGrounded());
}

TEST_F(CharacterControllerTest, EachTouchedShapeIsOneMessageOnlyForObjectsWithAReceiver)
{
    Level();
    GameObject* player = MakeGameObject("Player", Vector3f(0, kRest, 0));
    CharacterController* controller = Controller(player);
    // No receiver: nothing heard, and nothing kept for a later move.
    controller->Move(Vector3f(5, -0.1f, 0));
    EXPECT_TRUE(gHeardHits.empty());
    ProbeComponent* probe = AddListener(player, 0);
    probe->tag = "probe";
    // A hit kept from the move without a receiver would be delivered here, since this move makes
    // none of its own.
    controller->Move(Vector3f(0, 0.05f, 0));  // touches nothing
    EXPECT_TRUE(gHeardHits.empty());
    // Away from the wall and back into it: the wall and the floor, each once.
    controller->Move(Vector3f(-1, 0, 0));
    // Whatever the move away from the wall reported is not under test.
    gHeardHits.clear();
    // The controller is still about 0.05 above its rest after the small rise, so 0.1 down reaches
    // the floor, and 3 along x reaches the wall from 1.12.
    controller->Move(Vector3f(3, -0.1f, 0));
    ASSERT_EQ(gHeardHits.size(), 2u);
    for (const HeardHit& hit : gHeardHits)
    {
        EXPECT_EQ(hit.receiver, "Player");
        EXPECT_EQ(hit.kind, kMessageParameterControllerHit);
    }
}

TEST_F(CharacterControllerTest, AReceiverThatDisablesTheControllerEndsTheMoveAtOnce)
{
    Level();
    GameObject* player = MakeGameObject("Player", Vector3f(0, kRest, 0));
    CharacterController* controller = Controller(player);
    AddListener(player, 0);
    // Leaves a known value in the stored flags, which the interrupted move below must not
    // overwrite. The landing is itself heard, hence the clear that follows.
    EXPECT_EQ(controller->Move(Vector3f(0, -0.5f, 0)), CharacterController::kCollidedBelow);
    gHeardHits.clear();
    bool forbiddenDuringMessage = false;
    // The callback finds the controller by ID, so it does not depend on the pointer still being
    // valid when the message arrives.
    const InstanceID id = controller->GetInstanceID();
    gOnHit = [&](Object&) {
        forbiddenDuringMessage = IsImmediateDestroyForbidden();
        if (auto* found = static_cast<CharacterController*>(FindLoadedObject(id)))
            found->ChangeEnabled(false);
    };
    const Vector3f before = PositionOf(player);
    ASSERT_FALSE(IsImmediateDestroyForbidden());
    const uint32_t flags = controller->Move(Vector3f(5, -0.1f, 0));
    // The caller still gets the flags of the interrupted move, although GetCollisionFlags keeps
    // those of the landing.
    EXPECT_NE(flags & CharacterController::kCollidedSides, 0u);
    // One message of the two touches; the flags of the move are not stored and the transform stays.
    EXPECT_EQ(gHeardHits.size(), 1u);
    // Immediate destruction is forbidden while the message runs and allowed again once Move
    // returns, even though the move ended early.
    EXPECT_TRUE(forbiddenDuringMessage);
    EXPECT_FALSE(IsImmediateDestroyForbidden());
    EXPECT_EQ(controller->GetCollisionFlags(), CharacterController::kCollidedBelow);
    ExpectNear(PositionOf(player), before, 0.0f);
    // Disabling released the kit controller, so a further Move has nothing to push and returns 0.
    EXPECT_EQ(controller->GetKitController(), nullptr);
    EXPECT_EQ(controller->Move(Vector3f(1, 0, 0)), 0u);
}

TEST_F(CharacterControllerTest, TheScaledCapsuleAndWorldBounds)
{
    struct Case
    {
        float radius, height;
        Vector3f scale;
    };
    const Case cases[] = {
        {0.3f, 2.0f, Vector3f(1, 1, 1)},
        {0.3f, 2.0f, Vector3f(2, 2, 2)},
        {0.3f, 2.0f, Vector3f(3, 1, -0.5f)},   // radius from the larger of |x| and |z|
        {0.4f, 1.0f, Vector3f(1, -3, 1)},      // height from |y|
        {2.0f, 1.0f, Vector3f(1, 1, 1)},       // radius above half the height
    };
    for (const Case& c : cases)
    {
        const float r = c.radius * std::max(std::fabs(c.scale.x), std::fabs(c.scale.z));
        // The height handed to the kit is only the straight part between the two end spheres, kept
        // at 1e-5 or more. Scale (3, 1, -0.5) gives radius 0.9 and 2 - 1.8 = 0.2; radius 2 with
        // height 1 would give -3 and is raised to 1e-5.
        const float h = std::max(std::fabs(c.height * c.scale.y) - 2.0f * r, 1e-5f);
        float radius = 0, height = 0;
        CharacterController::CapsuleForScale(c.radius, c.height, c.scale, radius, height);
        EXPECT_FLOAT_EQ(radius, r);
        EXPECT_FLOAT_EQ(height, h);
    }
    // Scale 2 doubles radius and full height.
    float r1 = 0, h1 = 0, r2 = 0, h2 = 0;
    CharacterController::CapsuleForScale(0.3f, 2.0f, Vector3f(1, 1, 1), r1, h1);
    CharacterController::CapsuleForScale(0.3f, 2.0f, Vector3f(2, 2, 2), r2, h2);
    EXPECT_FLOAT_EQ(r2, 2 * r1);
    // The straight part alone does not have to double, but the full height does: 2.8 + 1.2 is
    // twice 1.4 + 0.6.
    EXPECT_FLOAT_EQ(h2 + 2 * r2, 2 * (h1 + 2 * r1));

    // Turned a quarter about Z, scaled 2, centre off the origin: bounds stay along world Y around the world centre.
    GameObject* player = MakeGameObject("Player", Vector3f(1, 5, -2));
    Transform* transform = player->FindTransform();
    transform->SetLocalScale(Vector3f(2, 2, 2));
    transform->SetLocalRotation(Quaternionf(0, 0, 0.70710677f, 0.70710677f));
    CharacterController* controller = Controller(player);
    controller->SetCenter(Vector3f(0, 1, 0));
    controller->OnAfterLoad(0);
    ASSERT_NE(controller->GetKitController(), nullptr);
    EXPECT_FLOAT_EQ(controller->GetKitController()->getRadius(), r2);
    EXPECT_FLOAT_EQ(controller->GetKitController()->getHeight(), h2);
    // Local +Y turned onto world -X, doubled.
    const Vector3f centre(1 - 2, 5, -2);
    const AABB bounds = controller->GetWorldBounds();
    ExpectNear(bounds.m_Center, centre, 1e-4f);
    // The capsule ignores the quarter turn: 1.4 + 0.6 = 2 along world Y and 0.6 on the other two
    // axes. Only the centre follows the rotation.
    ExpectNear(bounds.m_Extent, Vector3f(r2, h2 * 0.5f + r2, r2), 1e-4f);
    // The setters push the scaled sizes.
    controller->SetRadius(0.25f);
    controller->SetHeight(3.0f);
    EXPECT_FLOAT_EQ(controller->GetKitController()->getRadius(), 0.5f);
    // Height 3 at scale 2 is 6 in full, less twice the new scaled radius of 0.5.
    EXPECT_FLOAT_EQ(controller->GetKitController()->getHeight(), 6.0f - 1.0f);
}

TEST_F(CharacterControllerTest, TeleportingMovesTheControllerAndClearsTheFallButTurningDoesNot)
{
    GameObject* player = MakeGameObject("Player", Vector3f(0, 10, 0));
    CharacterController* controller = Controller(player);
    controller->SetCenter(Vector3f(0, 0.5f, 0));
    controller->OnAfterLoad(0);
    // With no level below, one step of full gravity leaves a downward speed for the teleport to
    // clear.
    RootMotionMessageData motion;
    motion.gravityWeight = 1;
    controller->ApplyRootMotion(motion);
    ASSERT_LT(controller->GetVerticalSpeed(), 0.0f);
    const Vector3f kitBefore = KitPosition(*controller);
    // Turning alone would swing the offset centre sideways, yet the kit controller stays where it
    // was until the position changes.
    player->FindTransform()->SetLocalRotation(Quaternionf(0, 0, 0.70710677f, 0.70710677f));
    ExpectNear(KitPosition(*controller), kitBefore, 1e-6f);
    EXPECT_LT(controller->GetVerticalSpeed(), 0.0f);
    player->FindTransform()->SetWorldPosition(Vector3f(4, 7, 1));
    // The turned centre: local +Y is world -X now.
    ExpectNear(KitPosition(*controller), Vector3f(4 - 0.5f, 7, 1), 1e-5f);
    EXPECT_EQ(controller->GetVerticalSpeed(), 0.0f);
}

TEST_F(CharacterControllerTest, RootMotionFollowsTheGravityWeight)
{
    const float g = manager->GetGravity().y;
    const float dt = GetPhysicsDeltaTime();
    ASSERT_GT(dt, 0.0f);
    const Vector3f delta(0.1f, 0.2f, -0.05f);
    // A turn of 45 degrees about Y, so only the y and w parts need checking afterwards.
    const Quaternionf turn(0, 0.38268343f, 0, 0.9238795f);
    float x = 0.0f;
    for (float w : {0.0f, 0.5f, 1.0f, 2.0f})
    {
        SCOPED_TRACE(w);
        // Apart from the controllers of the rows before.
        x += 5.0f;
        // A new controller for each weight starts without vertical speed, so one step must give
        // exactly dt * g.
        GameObject* player = MakeGameObject("Player", Vector3f(x, 10, 0));
        CharacterController* controller = Controller(player);
        RootMotionMessageData motion;
        motion.deltaPosition = delta;
        motion.rotation = turn;
        motion.gravityWeight = w;
        MessageData data;
        data.kind = kMessageParameterAnimatorMove;
        data.pointerValue = &motion;
        // Sent as a message rather than by calling ApplyRootMotion, so the route from message to
        // component is covered too. The record lives on the stack and is read back right after the
        // call.
        player->DispatchMessageToComponents(kOnAnimatorMoveBuiltinMessage, data);
        const float weight = std::min(w, 1.0f);
        const float speed = dt * g;
        // The weight blends gravity's step with the animation's own vertical motion. Weight 0.5
        // takes half of each, so 0.1 of the 0.2 in delta; weight 2 counts as 1 and drops delta's
        // y. The x and z parts pass unchanged.
        const float y = dt * speed * weight + delta.y * (1 - weight);
        ExpectNear(PositionOf(player), Vector3f(x + delta.x, 10 + y, delta.z), 1e-5f);
        // The speed gains dt * g at every weight, even at 0, where gravity does not move the
        // transform.
        EXPECT_FLOAT_EQ(controller->GetVerticalSpeed(), speed);
        EXPECT_EQ(motion.handled, 1);
        const Quaternionf rotation = player->FindTransform()->GetWorldRotation();
        EXPECT_NEAR(rotation.y, turn.y, 1e-5f);
        EXPECT_NEAR(rotation.w, turn.w, 1e-5f);
    }
    // A disabled controller leaves the record alone.
    GameObject* idle = MakeGameObject("Idle", Vector3f(-5, 10, 0));
    CharacterController* controller = Controller(idle);
    controller->ChangeEnabled(false);
    RootMotionMessageData motion;
    motion.deltaPosition = delta;
    controller->ApplyRootMotion(motion);
    EXPECT_EQ(motion.handled, 0);
    ExpectNear(PositionOf(idle), Vector3f(-5, 10, 0), 0.0f);
}

TEST_F(CharacterControllerTest, LandingClearsAFallButNotARise)
{
    Level();
    // The gap of 0.001 must stay smaller than the fall of a single step, or the controller would
    // not reach the floor in one call.
    GameObject* player = MakeGameObject("Player", Vector3f(0, kRest + 0.001f, 0));
    CharacterController* controller = Controller(player);
    RootMotionMessageData motion;
    motion.gravityWeight = 1;
    controller->ApplyRootMotion(motion);  // falls onto the floor
    EXPECT_TRUE(controller->IsGrounded());
    EXPECT_EQ(controller->GetVerticalSpeed(), 0.0f);
}

TEST_F(CharacterControllerTest, TheTriggerRequestIsRefusedWithTheText)
{
    GameObject* player = MakeGameObject("Player", Vector3f(0, 0, 0));
    CharacterController* controller = Controller(player);
    LogCapture log;
    controller->ChangeIsTrigger(true);
    EXPECT_EQ(log.Count("A Character Controller cannot be a trigger."), 1) << log.All();
    EXPECT_FALSE(controller->IsTrigger());
    controller->ChangeIsTrigger(false);
    // Still one in total: asking for false is no error and logs nothing.
    EXPECT_EQ(log.Count("A Character Controller cannot be a trigger."), 1);
    EXPECT_NE(controller->GetKitController(), nullptr);
}

TEST_F(CharacterControllerTest, StoredFormIsByteExactAndBadSizesLeaveNoController)
{
    // Created without a game object, so the owner reference is written as two zeros.
    auto* controller = Create<CharacterController>(ClassIDs::CharacterController);
    controller->Reset();
    StoredBytes expected;
    expected.Int(0).Int(0);                                               // m_GameObject
    expected.Float(2).Float(0.3f).Float(45).Float(0.3f).Float(0.08f);    // height, radius, slope, step, skin
    expected.Float(0);                                                    // m_MinMoveDistance
    expected.Float(0).Float(0).Float(0);                                  // m_Center
    EXPECT_EQ(WriteStoredForm(*controller), expected.bytes);

    // Every float differs from its default and from the others, so a field that is skipped or
    // swapped shows up in the bytes written back.
    StoredBytes read;
    read.Int(0).Int(0).Float(1.5f).Float(0.4f).Float(30).Float(0.2f).Float(0.01f).Float(0.003f);
    read.Float(0.5f).Float(-1).Float(2);
    // The count of bytes consumed must match, so the reader neither stops short nor runs past the
    // last field.
    ASSERT_EQ(ReadStoredForm(*controller, read.bytes), read.bytes.size());
    EXPECT_EQ(WriteStoredForm(*controller), read.bytes);
    EXPECT_EQ(controller->GetHeight(), 1.5f);
    EXPECT_EQ(controller->GetRadius(), 0.4f);
    EXPECT_EQ(controller->GetSlopeLimit(), 30.0f);
    EXPECT_EQ(controller->GetMinMoveDistance(), 0.003f);
    EXPECT_EQ(controller->GetCenter().y, -1.0f);
    EXPECT_FLOAT_EQ(CharacterController::SlopeLimitCosine(45), 0.70710677f);
    // The cosine of 100 degrees is negative, about -0.17; limits beyond 90 give 0 instead.
    EXPECT_EQ(CharacterController::SlopeLimitCosine(100), 0.0f);

    struct Bad
    {
        const char* name;
        // Applied through the public setters, which must accept the bad value without a kit
        // controller to pass it to.
        std::function<void(CharacterController&)> spoil;
    };
    const Bad cases[] = {
        {"zero radius", [](CharacterController& c) { c.SetRadius(0); }},
        {"negative radius", [](CharacterController& c) { c.SetRadius(-1); }},
        {"zero height", [](CharacterController& c) { c.SetHeight(0); }},
        {"negative height", [](CharacterController& c) { c.SetHeight(-2); }},
        {"negative slope limit", [](CharacterController& c) { c.SetSlopeLimit(-5); }},
        {"negative step offset", [](CharacterController& c) { c.SetStepOffset(-0.1f); }},
        {"negative skin width", [](CharacterController& c) { c.SetSkinWidth(-0.01f); }},
        {"NaN radius", [](CharacterController& c) { c.SetRadius(kNaN); }},
    };
    for (const Bad& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Made inactive, so that no kit controller is built from the good default sizes before the
        // bad one is set.
        GameObject* player = MakeGameObject("Player", Vector3f(0, 0, 0), nullptr, false);
        auto* bad = Controller(player);
        c.spoil(*bad);
        player->Activate();
        // Activation and loading are both given the chance to build; neither may do so with a bad
        // size.
        bad->OnAfterLoad(0);
        EXPECT_EQ(bad->GetKitController(), nullptr);
        EXPECT_EQ(bad->GetShape(), nullptr);
        // Move must cope with a controller that never got built and report no collision.
        EXPECT_EQ(bad->Move(Vector3f(1, 0, 0)), 0u);
    }
}
} // namespace
