// PhysicsManagerTests: the stored settings byte for byte, how reading them reaches the kit, the layer matrix, the
// scenes, and start-up on a device without the kit.
#include "physics/PhysicsManager.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/IPhysics.h"
#include "core/ModuleInterfaces.h"
#include "core/PlatformTime.h"
#include "kits/physics/Scene.h"
#include "kits/physics/Sdk.h"
#include "object/GlobalCallbacks.h"
#include "object/tests/StoredFormSupport.h"
#include "physics/tests/PhysicsTestSupport.h"
#include "serialize/FieldRenames.h"
#include "tests/support/LogCapture.h"

namespace
{
// A matrix row is one layer's bit mask, with bit n for layer n, so this value lets a layer collide
// with all 32 layers.
constexpr uint32_t kAll = 0xFFFFFFFFu;

// The stored settings in their order: gravity, default material, the five kit settings, solver iterations, ray
// casts hit triggers (then alignment), the layer matrix (count, rows).
StoredBytes SettingsBytes(float gravityY, float bounce, float sleep, float sleepAngular, float maxAngular,
                          float penetration, int32_t solver, bool hitTriggers, const std::vector<uint32_t>& rows)
{
    // Fields are appended in exactly the order the manager stores them. The tests compare whole
    // byte arrays, so a field added to or moved in the stored form must be added or moved here
    // too.
    StoredBytes b;
    b.Float(0.0f).Float(gravityY).Float(0.0f);     // m_Gravity
    b.Int(0).Int(0);                               // m_DefaultMaterial: file ID, path ID
    b.Float(bounce);                               // m_BounceThreshold
    b.Float(sleep).Float(sleepAngular);            // m_SleepVelocity, m_SleepAngularVelocity
    b.Float(maxAngular).Float(penetration);        // m_MaxAngularVelocity, m_MinPenetrationForPenalty
    b.Int(solver);                                 // m_SolverIterationCount
    // The bool takes one byte, so padding has to follow it or the matrix count and all rows after
    // it would sit at the wrong offset.
    b.Byte(hitTriggers ? 1 : 0).Align();           // m_RaycastsHitTriggers
    // The count comes from the rows passed in, not from a fixed 32, which lets a test build a
    // matrix that is too short.
    b.Int(static_cast<int32_t>(rows.size()));      // m_LayerCollisionMatrix
    for (uint32_t row : rows)
        b.Int(static_cast<int32_t>(row));
    return b;
}

std::vector<uint32_t> AllOnes(size_t count)
{
    return std::vector<uint32_t>(count, kAll);
}

// Tests that run with the kit present. The kit is reached through one global SDK, so reading
// settings into any manager, not just the fixture's own, changes what Parameter() returns.
class PhysicsManagerTest : public PhysicsTest
{
protected:
    // Makes another manager beside the fixture's one, so that values found in it after a read can
    // only be defaults or come from the bytes.
    PhysicsManager* NewManager()
    {
        return Create<PhysicsManager>(ClassIDs::PhysicsManager);
    }
    // The SDK pointer is used without a null check, so this is only for tests in which the kit has
    // started.
    float Parameter(int32_t number) const { return GetPhysicsSDK()->getParameter(number); }
};

TEST_F(PhysicsManagerTest, DefaultsAndTheirStoredFormAreByteExact)
{
    // The class ID is written as a literal so that renumbering the ClassIDs constant makes this
    // fail instead of passing along with it.
    EXPECT_EQ(ClassRegistry::FindClassIDByName("PhysicsManager"), 55);
    EXPECT_TRUE(IsDerivedFrom(ClassIDs::PhysicsManager, ClassIDs::GlobalGameManager));
    EXPECT_EQ(GetManagerContext().GetManagerClassID(kPhysicsManagerSlot), 55);
    EXPECT_EQ(manager->GetGravity(), Vector3f(0.0f, -9.81f, 0.0f));
    EXPECT_EQ(manager->GetSolverIterationCount(), 6);
    EXPECT_TRUE(manager->GetRaycastsHitTriggers());
    EXPECT_EQ(manager->GetLayerCollisionMatrix(), AllOnes(32));
    // The kit's own values until settings are read; the contact offset is the manager's.
    EXPECT_FLOAT_EQ(Parameter(physkit::kParamBounceThreshold), -2.0f);
    EXPECT_FLOAT_EQ(Parameter(physkit::kParamContactOffset), 0.01f);
    EXPECT_FLOAT_EQ(Parameter(physkit::kParamContinuousCollision), 1.0f);
    EXPECT_FLOAT_EQ(Parameter(physkit::kParamJointSpringSolver), 0.0f);

    // The threshold is stored with the opposite sign to the kit's, 2 for -2. The sleep velocities
    // are stored as roots of the squares the kit holds. The roots are computed here because 0.15f
    // and 0.14f might differ from them in the last bit, and the comparison is byte for byte.
    const StoredBytes expected = SettingsBytes(-9.81f, 2.0f, std::sqrt(0.0225f), std::sqrt(0.0196f), 7.0f, 0.01f, 6,
                                               true, AllOnes(32));
    EXPECT_EQ(WriteStoredForm(*manager), expected.bytes);

    // Each line searched for gives name, type, byte size and flags. Gravity is 12 bytes for three
    // floats, the material reference 8 for two ints, and -1 marks a size that varies.
    const std::string tree = DumpStoredTypeTree(*manager);
    for (const char* line : {"  m_Gravity Vector3f 12 0x200800\n", "  m_DefaultMaterial PPtr<PhysicMaterial> 8 0x800\n",
                             "  m_BounceThreshold float 4 0x0\n", "  m_SolverIterationCount int 4 0x0\n",
                             "  m_RaycastsHitTriggers bool 1 0x4000\n"})
        EXPECT_NE(tree.find(line), std::string::npos) << line << "\n" << tree;
    // Both lines are matched as one string, so the Array entry must come directly below its
    // vector.
    EXPECT_NE(tree.find("  m_LayerCollisionMatrix vector -1 0x1\n    Array Array -1 0x1 array\n"), std::string::npos)
        << tree;
}

TEST_F(PhysicsManagerTest, MatrixWithHolesIsStoredAsItIsAndReadsBackToTheSameBytes)
{
    // The rows are deliberately not symmetric: row 0 lacks bit 31 while row 31 has bit 0, and row
    // 9 keeps bit 5 while row 5 lacks bit 9. Any mirroring or clean-up in the manager would change
    // the bytes.
    std::vector<uint32_t> rows = AllOnes(32);
    rows[0] = 0x0000FFFFu;
    rows[5] = ~(1u << 9);
    rows[31] = 0x80000001u;
    manager->SetLayerCollisionMatrix(rows);
    const StoredBytes expected = SettingsBytes(-9.81f, 2.0f, std::sqrt(0.0225f), std::sqrt(0.0196f), 7.0f, 0.01f, 6,
                                               true, rows);
    const std::vector<uint8_t> written = WriteStoredForm(*manager);
    ASSERT_EQ(written, expected.bytes);

    PhysicsManager* copy = NewManager();
    // The read returns how many bytes it used. Equality with the full size shows that no field was
    // skipped or left over.
    ASSERT_EQ(ReadStoredForm(*copy, written), written.size());
    EXPECT_EQ(copy->GetLayerCollisionMatrix(), rows);
    EXPECT_EQ(WriteStoredForm(*copy), written);
}

TEST_F(PhysicsManagerTest, ReadingAppliesEachKitSettingAsItIsRead)
{
    // The fields up to solver are what is stored, and the expect fields are what the kit or the
    // manager should hold afterwards. Maximum angular velocity and penetration have no expect
    // field because they reach the kit unchanged.
    struct ReadCase
    {
        const char* name;
        float bounce, sleep, sleepAngular, maxAngular, penetration;
        int32_t solver;
        float expectBounce, expectSleep, expectSleepAngular;
        int32_t expectSolver;
        int expectRefusals;
    };
    // In the first case 2 becomes -2, and the sleep values are squared: 0.3 to 0.09 and 0.5 to
    // 0.25. Solver iterations are clamped to 1 through 100, so 0 gives 1 and 500 gives 100, with
    // no refusal logged.
    const ReadCase cases[] = {
        {"plain values", 2.0f, 0.3f, 0.5f, 9.0f, 0.02f, 20, -2.0f, 0.09f, 0.25f, 20, 0},
        {"solver iterations below the range", 1.0f, 0.15f, 0.14f, 7.0f, 0.01f, 0, -1.0f, 0.0225f, 0.0196f, 1, 0},
        {"solver iterations above the range", 1.0f, 0.15f, 0.14f, 7.0f, 0.01f, 500, -1.0f, 0.0225f, 0.0196f, 100, 0},
        // A negative threshold would be a positive kit value: refused, and the value read before stays.
        {"negative bounce threshold", -1.0f, 0.15f, 0.14f, 7.0f, 0.01f, 6, -2.0f, 0.0225f, 0.0196f, 6, 1},
    };
    for (const ReadCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The kit outlives each case, and the one before the last leaves the threshold at -1.
        // Setting it back gives the refused case a known value to fall back to.
        GetPhysicsSDK()->setParameter(physkit::kParamBounceThreshold, -2.0f);
        PhysicsManager* read = NewManager();
        // Gravity of -3 and a false trigger setting both differ from the defaults, so the checks
        // below can only pass if they were really read.
        const StoredBytes stored = SettingsBytes(-3.0f, c.bounce, c.sleep, c.sleepAngular, c.maxAngular, c.penetration,
                                                 c.solver, false, AllOnes(32));
        LogCapture log;
        ASSERT_EQ(ReadStoredForm(*read, stored.bytes), stored.bytes.size());
        EXPECT_EQ(log.Count("setParameter: parameter value out of range."), c.expectRefusals);
        EXPECT_FLOAT_EQ(Parameter(physkit::kParamBounceThreshold), c.expectBounce);
        EXPECT_FLOAT_EQ(Parameter(physkit::kParamSleepLinearVelocitySq), c.expectSleep);
        EXPECT_FLOAT_EQ(Parameter(physkit::kParamSleepAngularVelocitySq), c.expectSleepAngular);
        EXPECT_FLOAT_EQ(Parameter(physkit::kParamMaxAngularVelocity), c.maxAngular);
        EXPECT_FLOAT_EQ(Parameter(physkit::kParamContactOffset), c.penetration);
        EXPECT_EQ(read->GetSolverIterationCount(), c.expectSolver);
        EXPECT_FALSE(read->GetRaycastsHitTriggers());
        EXPECT_EQ(read->GetGravity(), Vector3f(0.0f, -3.0f, 0.0f));
    }
}

TEST_F(PhysicsManagerTest, TheOldBounceThresholdNameReadsAsTheCurrentOne)
{
    // The lookup goes from the current field name to the set of older names still accepted for it.
    const auto* names = GetFieldRenames("PhysicsManager", "m_BounceThreshold");
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->count("m_BounceTreshold"), 1u);
    JSONValue fields;
    std::string error;
    ASSERT_TRUE(ParseJSON(R"({"m_BounceTreshold": 3.5, "m_SolverIterationCount": 9})", fields, error)) << error;
    JSONFieldReader reader(fields, nullptr);
    // Renames are registered per class, so the reader has to know the class before the read
    // starts.
    reader.SetRenamedFieldsClass("PhysicsManager");
    manager->SerializeReadJSON(reader);
    ASSERT_TRUE(reader.Ok()) << reader.GetError();
    // The value found under the old name takes the same path as a current one, including the
    // change of sign: 3.5 becomes -3.5.
    EXPECT_FLOAT_EQ(Parameter(physkit::kParamBounceThreshold), -3.5f);
    EXPECT_EQ(manager->GetSolverIterationCount(), 9);
    // Fields the description leaves out keep their values, the kit's ones too.
    EXPECT_FLOAT_EQ(Parameter(physkit::kParamMaxAngularVelocity), 7.0f);
}

TEST_F(PhysicsManagerTest, OnlyTheUpperTriangleOfTheLayerMatrixIsApplied)
{
    std::vector<uint32_t> rows = AllOnes(32);
    rows[5] = ~(1u << 9);   // row 5 keeps 5 and 9 apart, whatever row 9 says
    rows[12] = ~(1u << 3);  // row 12 would part 12 and 3, but it is below the diagonal there
    // For a pair of layers the row of the lower number decides. Bit 12 of row 3 is set, so 3 and
    // 12 collide although row 12 says otherwise.
    rows[3] = kAll;
    manager->SetLayerCollisionMatrix(rows);
    physkit::Scene* scene = GetPhysicsScene();
    ASSERT_NE(scene, nullptr);
    // Both orders are asked because one bit in row 5 must part the pair in either direction.
    EXPECT_FALSE(scene->getGroupCollisionFlag(5, 9));
    EXPECT_FALSE(scene->getGroupCollisionFlag(9, 5));
    EXPECT_TRUE(scene->getGroupCollisionFlag(3, 12));
    EXPECT_TRUE(scene->getGroupCollisionFlag(12, 3));
    EXPECT_TRUE(scene->getGroupCollisionFlag(5, 5));
    EXPECT_TRUE(scene->getGroupCollisionFlag(3, 3));  // the scene's own 3-3 exception is undone by the matrix
}

TEST_F(PhysicsManagerTest, ShortStoredMatrixReadsAsItsRowsThenRowsOfAllOnes)
{
    // Three rows of one bit each: layers 0, 1 and 2 keep only the bit for themselves.
    const std::vector<uint32_t> stored = {0x1u, 0x2u, 0x4u};
    const StoredBytes bytes = SettingsBytes(-9.81f, 2.0f, 0.15f, 0.14f, 7.0f, 0.01f, 6, true, stored);
    PhysicsManager* read = NewManager();
    ASSERT_EQ(ReadStoredForm(*read, bytes.bytes), bytes.bytes.size());
    // The matrix in memory has 32 rows however few were stored, and rows 3 to 31 are filled so
    // that those layers collide with everything.
    std::vector<uint32_t> expected = AllOnes(32);
    expected[0] = 0x1u;
    expected[1] = 0x2u;
    expected[2] = 0x4u;
    EXPECT_EQ(read->GetLayerCollisionMatrix(), expected);
}

TEST_F(PhysicsManagerTest, ResetKeepsRowsAndTheTriggerAndMaterialSettings)
{
    std::vector<uint32_t> rows = AllOnes(32);
    rows[7] = 0x12345678u;
    manager->SetLayerCollisionMatrix(rows);
    // Gravity, penetration, solver iterations and the trigger setting all differ from their
    // defaults here, which makes it visible which of them Reset() puts back and which it leaves.
    const StoredBytes stored = SettingsBytes(-1.0f, 2.0f, 0.15f, 0.14f, 7.0f, 0.5f, 40, false, rows);
    ASSERT_EQ(ReadStoredForm(*manager, stored.bytes), stored.bytes.size());
    manager->Reset();
    EXPECT_EQ(manager->GetGravity(), Vector3f(0.0f, -9.81f, 0.0f));
    EXPECT_EQ(manager->GetSolverIterationCount(), 6);
    EXPECT_FLOAT_EQ(Parameter(physkit::kParamContactOffset), 0.01f);
    EXPECT_EQ(manager->GetLayerCollisionMatrix(), rows);
    EXPECT_FALSE(manager->GetRaycastsHitTriggers());
}

TEST_F(PhysicsManagerTest, StartUpMakesTheScenesAndFillsTheFrameHooksAndTheInterface)
{
    ASSERT_NE(GetPhysicsSDK(), nullptr);
    physkit::Scene* scene = GetPhysicsScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(GetInactiveBodyScene(), nullptr);
    EXPECT_NE(GetInactiveBodyScene(), scene);
    EXPECT_EQ(GetPhysicsSDK()->getNbScenes(), 2u);
    const int32_t cpus = QueryCpuCount();
    // One slot on a single CPU, otherwise four per CPU up to 32: 4 CPUs give 16, and 8 or more
    // give 32.
    EXPECT_EQ(GetClothSceneSlotCount(), cpus < 2 ? 1 : std::min(4 * cpus, 32));
    // The outputs start at values other than the expected ones, so a getTiming() that left them
    // alone would not pass.
    float maxStep = 0.0f;
    uint32_t iterations = 0;
    int32_t method = -1;
    scene->getTiming(maxStep, iterations, method);
    EXPECT_FLOAT_EQ(maxStep, 1.0f);
    EXPECT_EQ(method, physkit::kTimestepVariable);
    EXPECT_EQ(scene->getActorGroupPairFlags(0, 0), 0u);
    EXPECT_EQ(scene->getActorGroupPairFlags(0, 1), 6u);
    EXPECT_EQ(scene->getActorGroupPairFlags(1, 2), 14u);
    EXPECT_EQ(scene->getActorGroupPairFlags(2, 0), 14u);
    EXPECT_EQ(scene->getNbMaterials(), 3u);
    EXPECT_FLOAT_EQ(scene->getMaterialFromIndex(0)->desc().dynamicFriction, 0.6f);
    EXPECT_EQ(scene->getMaterialFromIndex(2)->desc().flags, 16u);

    // The list records the entry count at each setting of the frame hooks, so start-up adds 4 and
    // the shutdown below adds 0.
    EXPECT_EQ(gPhysicsTestFrameEntriesSet, std::vector<int32_t>{4});
    IPhysics* physics = GetPhysicsInterface();
    ASSERT_NE(physics, nullptr);
    // Three different components are used so that swapped axes would show. The value set on the
    // manager has to be visible through the interface and in the live scene.
    manager->SetGravity(Vector3f(1.0f, -2.0f, 3.0f));
    EXPECT_EQ(physics->GetGravity(), Vector3f(1.0f, -2.0f, 3.0f));
    EXPECT_FLOAT_EQ(scene->getGravity().z, 3.0f);

    // Shutdown empties the entries and the slot.
    StopEngine();
    EXPECT_EQ(gPhysicsTestFrameEntriesSet, (std::vector<int32_t>{4, 0}));
    EXPECT_EQ(GetPhysicsInterface(), nullptr);
    EXPECT_EQ(GetPhysicsSDK(), nullptr);
    // Brings the engine back up for the fixture. The scene pointer taken above belongs to the kit
    // that was shut down and must not be used from here on.
    StartEngine();
}

TEST_F(PhysicsManagerTest, KitReportsReachTheLogWithTheKitsFileAndLine)
{
    LogCapture log;
    // The parameter is a squared velocity, so a negative value is out of range and makes the kit
    // report.
    GetPhysicsSDK()->setParameter(physkit::kParamSleepLinearVelocitySq, -1.0f);
    ASSERT_EQ(log.Count("setParameter: parameter value out of range."), 1) << log.All();
    EXPECT_NE(log.All().find("kits/physics/Sdk.cpp"), std::string::npos) << log.All();
}

TEST_F(PhysicsManagerTest, TheMainSceneIsRebuiltAfterALevelUnloadOnlyWhenEmpty)
{
    manager->SetGravity(Vector3f(0.0f, -4.0f, 0.0f));
    physkit::Scene* scene = GetPhysicsScene();
    // The mark identifies the scene better than its address would, since a rebuilt scene could be
    // allocated where the old one was. A new scene has null user data.
    int marker = 0;
    scene->userData = &marker;
    GameObject* ball = MakeGameObject("Ball", Vector3f(0, 1, 0));
    AddBody(ball);
    ASSERT_EQ(scene->getNbActors(), 1u);
    // With one actor in the scene the callback must leave it alone, so the mark is still there.
    GetGlobalCallbackLists()[kAfterPreviousLevelUnloadedCallbacks].Invoke();
    EXPECT_EQ(GetPhysicsScene()->userData, &marker);

    // Only the body component is deleted, and that alone takes its actor out of the scene; the
    // game object stays.
    DeleteObjectNow(ball->FindComponentOfExactClass(ClassIDs::Rigidbody));
    ASSERT_EQ(scene->getNbActors(), 0u);
    physkit::Scene* inactive = GetInactiveBodyScene();
    // The scene is now empty and gets replaced, so the old pointer is no longer valid and each
    // check below fetches the scene again.
    GetGlobalCallbackLists()[kAfterPreviousLevelUnloadedCallbacks].Invoke();
    ASSERT_NE(GetPhysicsScene(), nullptr);
    EXPECT_EQ(GetPhysicsScene()->userData, nullptr);
    EXPECT_EQ(GetInactiveBodyScene(), inactive);
    EXPECT_EQ(GetPhysicsSDK()->getNbScenes(), 2u);
    // The new scene has the manager's settings again.
    EXPECT_FLOAT_EQ(GetPhysicsScene()->getGravity().y, -4.0f);
}

// Runs the engine with SDK creation refused, to show that the manager, bodies and interface can
// still be used when there is no kit and no scene.
class RefusedKitTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        // Both the refusal and the log capture must be in place before the base SetUp(), because
        // start-up is when the SDK is requested and the failure logged.
        physkit::setSdkCreationRefused(true);
        capture = std::make_unique<LogCapture>();
        PhysicsTest::SetUp();
    }
    void TearDown() override
    {
        PhysicsTest::TearDown();
        // The refusal is global to the kit and would otherwise carry over into later tests. It is
        // lifted only after the base teardown is done.
        physkit::setSdkCreationRefused(false);
    }
    std::unique_ptr<LogCapture> capture;
};

TEST_F(RefusedKitTest, StartUpSaysSoAndEveryHookAndOperationReturnsAtOnce)
{
    EXPECT_EQ(capture->Count("Couldn't load physics"), 1) << capture->All();
    EXPECT_EQ(GetPhysicsSDK(), nullptr);
    EXPECT_EQ(GetPhysicsScene(), nullptr);
    EXPECT_EQ(GetInactiveBodyScene(), nullptr);
    // The module and the hooks are there; they do nothing.
    EXPECT_EQ(gPhysicsTestFrameEntriesSet, std::vector<int32_t>{4});
    ASSERT_NE(GetPhysicsInterface(), nullptr);

    GameObject* ball = MakeGameObject("Ball", Vector3f(0, 5, 0));
    // An interpolated body gives Interpolate() below something to work on, even though no actor
    // was made for it.
    Rigidbody* body = AddBody(ball, Rigidbody::kInterpolate);
    EXPECT_EQ(body->GetActor(), nullptr);
    manager->RestoreBodyPoses();
    Step(3);
    manager->Interpolate();
    manager->SimulateZeroTime();
    PhysicsManager::RecreateSceneIfEmpty();
    // The ball is still at height 5 after three steps, so nothing simulated it.
    EXPECT_EQ(ball->FindTransform()->GetWorldPosition(), Vector3f(0, 5, 0));
    EXPECT_EQ(GetPhysicsInterface()->GetVelocity(*body), Vector3f(0, 0, 0));
    // The mass is kept by the component itself and reads back without an actor.
    body->SetMass(3.0f);
    EXPECT_FLOAT_EQ(body->GetMass(), 3.0f);

    // Without the kit the settings it keeps are written as their defaults, and reading drops them.
    const StoredBytes expected = SettingsBytes(-9.81f, 2.0f, 0.15f, 0.14f, 7.0f, 1.0f, 6, true, AllOnes(32));
    // With no kit to ask, the sleep values are the plain 0.15 and 0.14, not computed roots, and
    // the penetration is 1.0, not the 0.01 found when the kit is running.
    EXPECT_EQ(WriteStoredForm(*manager), expected.bytes);
    // 50 lies within the accepted range of 1 to 100, so finding 6 afterwards means the value was
    // dropped, not clamped.
    const StoredBytes stored = SettingsBytes(-9.81f, 2.0f, 0.15f, 0.14f, 7.0f, 1.0f, 50, true, AllOnes(32));
    // Dropped settings must still be consumed from the stream, or the trigger setting and the
    // matrix after them would be read from the wrong place.
    ASSERT_EQ(ReadStoredForm(*manager, stored.bytes), stored.bytes.size());
    EXPECT_EQ(manager->GetSolverIterationCount(), 6);
}
} // namespace
