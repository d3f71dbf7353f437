// ClothTests: the cloth components' parameters with their clamps and messages, the random acceleration, pausing,
// the simulation mesh, a sheet hanging and tearing in the main scene, bad meshes and the stored forms.
#include <cmath>
#include <limits>
#include <string>

#include "kits/physics/Cloth.h"
#include "kits/physics/Scene.h"
#include "kits/physics/Sdk.h"
#include "object/GlobalCallbacks.h"
#include "object/tests/StoredFormSupport.h"
#include "physics/tests/ClothTestSupport.h"
#include "tests/support/LogCapture.h"

namespace
{
// None of the three texts contains another, so counting one in the log never counts a second one
// along with it.
const char* const kGreaterThanZero = "value must be greater than 0";
const char* const kAtLeastZero = "value must be greater than or equal to 0";
const char* const kAtMostOne = "value must be smaller than or equal to 1";
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

using Tavix::InteractiveCloth;

// Adds a helper for a cloth that is built and live. Tests that look at the mesh buffers alone make
// their component by hand and call SetupMeshData themselves.
class ClothComponentTest : public ClothTest
{
protected:
    // Each call replaces the fixture's sheet, so sheet describes the cloth made last.
    InteractiveCloth* LiveCloth(const ClothSheetOptions& options = {})
    {
        GameObject* gameObject = MakeGameObject("Cloth", Vector3f(0.0f, 3.0f, 0.0f));
        InteractiveCloth* cloth = AddCloth(gameObject, MakeSheet(options));
        return cloth;
    }
};

// Each setter's clamp, message and the value the kit receives, on a live cloth.
TEST_F(ClothComponentTest, SettersClampReportAndPassOnTheirValues)
{
    // One row drives one setter. The pointer to member reads the stored field back, and the two
    // lambdas capture nothing, which lets them convert to plain function pointers.
    struct Case
    {
        const char* name;
        void (*set)(InteractiveCloth&, float);
        float input;
        float Tavix::InteractiveCloth::*field;
        float stored;
        const char* message;  // null: none
        float (*kit)(const physkit::Cloth&);
        float kitValue;
    };
    // The kit's value is not always the stored one. Thickness 0 is stored and reported, yet the
    // kit stays at 0.2. Bending and pressure at 0 show up as a cleared flag, so those rows read
    // the flag. An attachment tear factor above 0 reaches the kit raised by one, 0.5 as 1.5, while
    // a stored 0 leaves 1.5 there and not 1.
    const Case cases[] = {
        {"thickness 0", [](InteractiveCloth& c, float v) { c.SetThickness(v); }, 0.0f, &InteractiveCloth::m_Thickness, 0.0f, kGreaterThanZero,
         [](const physkit::Cloth& k) { return k.getThickness(); }, 0.2f},  // the kit keeps its value: 0 is refused
        {"thickness 0.05", [](InteractiveCloth& c, float v) { c.SetThickness(v); }, 0.05f, &InteractiveCloth::m_Thickness, 0.05f, nullptr,
         [](const physkit::Cloth& k) { return k.getSelfCollisionThickness(); }, 0.05f},
        {"stretching 0", [](InteractiveCloth& c, float v) { c.SetStretchingStiffness(v); }, 0.0f, &InteractiveCloth::m_StretchingStiffness, 0.0f,
         kGreaterThanZero, [](const physkit::Cloth& k) { return k.getStretchingStiffness(); }, 1.0f},
        {"stretching 1.5", [](InteractiveCloth& c, float v) { c.SetStretchingStiffness(v); }, 1.5f, &InteractiveCloth::m_StretchingStiffness, 1.0f,
         kAtMostOne, [](const physkit::Cloth& k) { return k.getStretchingStiffness(); }, 1.0f},
        {"stretching 0.25", [](InteractiveCloth& c, float v) { c.SetStretchingStiffness(v); }, 0.25f, &InteractiveCloth::m_StretchingStiffness, 0.25f,
         nullptr, [](const physkit::Cloth& k) { return k.getStretchingStiffness(); }, 0.25f},
        {"bending -1", [](InteractiveCloth& c, float v) { c.SetBendingStiffness(v); }, -1.0f, &InteractiveCloth::m_BendingStiffness, 0.0f, kAtLeastZero,
         [](const physkit::Cloth& k) { return float(k.getFlags() & physkit::kClothBending); }, 0.0f},
        {"bending 0.6", [](InteractiveCloth& c, float v) { c.SetBendingStiffness(v); }, 0.6f, &InteractiveCloth::m_BendingStiffness, 0.6f, nullptr,
         [](const physkit::Cloth& k) { return k.getBendingStiffness(); }, 0.6f},
        {"damping 2", [](InteractiveCloth& c, float v) { c.SetDamping(v); }, 2.0f, &InteractiveCloth::m_Damping, 1.0f, kAtMostOne,
         [](const physkit::Cloth& k) { return k.getDampingCoefficient(); }, 1.0f},
        {"friction -0.5", [](InteractiveCloth& c, float v) { c.SetFriction(v); }, -0.5f, &InteractiveCloth::m_Friction, 0.0f, kAtLeastZero,
         [](const physkit::Cloth& k) { return k.getFriction(); }, 0.0f},
        {"friction 3", [](InteractiveCloth& c, float v) { c.SetFriction(v); }, 3.0f, &InteractiveCloth::m_Friction, 1.0f, kAtMostOne,
         [](const physkit::Cloth& k) { return k.getFriction(); }, 1.0f},
        {"pressure -2", [](InteractiveCloth& c, float v) { c.SetPressure(v); }, -2.0f, &InteractiveCloth::m_Pressure, 0.0f, kAtLeastZero,
         [](const physkit::Cloth& k) { return float(k.getFlags() & physkit::kClothPressure); }, 0.0f},
        {"pressure 1.5", [](InteractiveCloth& c, float v) { c.SetPressure(v); }, 1.5f, &InteractiveCloth::m_Pressure, 1.5f, nullptr,
         [](const physkit::Cloth& k) { return k.getPressure() * float(k.getFlags() & physkit::kClothPressure); },
         1.5f},
        {"collision response 0.7", [](InteractiveCloth& c, float v) { c.SetCollisionResponse(v); }, 0.7f, &InteractiveCloth::m_CollisionResponse, 0.7f,
         nullptr,
         [](const physkit::Cloth& k) {
             // Brings bit 9 of the flags down to 0 or 1, so the product is 0.7 only if the
             // coefficient was passed on and its flag is set as well.
             return k.getCollisionResponseCoefficient() * float((k.getFlags() >> 9) & 1u);
         },
         0.7f},
        {"attachment tear 0.5", [](InteractiveCloth& c, float v) { c.SetAttachmentTearFactor(v); }, 0.5f, &InteractiveCloth::m_AttachmentTearFactor, 0.5f,
         nullptr, [](const physkit::Cloth& k) { return k.getAttachmentTearFactor(); }, 1.5f},
        {"attachment tear -1", [](InteractiveCloth& c, float v) { c.SetAttachmentTearFactor(v); }, -1.0f, &InteractiveCloth::m_AttachmentTearFactor, 0.0f,
         kAtLeastZero, [](const physkit::Cloth& k) { return k.getAttachmentTearFactor(); }, 1.5f},
        {"attachment response 4", [](InteractiveCloth& c, float v) { c.SetAttachmentResponse(v); }, 4.0f, &InteractiveCloth::m_AttachmentResponse, 1.0f,
         kAtMostOne, [](const physkit::Cloth& k) { return k.getAttachmentResponseCoefficient(); }, 1.0f},
    };
    for (const Case& c : cases)
    {
        // A new cloth for each row, so every setter starts from the default values and not from
        // what the row before left behind.
        InteractiveCloth* cloth = LiveCloth();
        ASSERT_NE(cloth->GetKitCloth(), nullptr) << c.name;
        FixedSteps(1);  // the build's wake request is used up
        // Taken before the call, and against the clamped value rather than the input. Stretching
        // 1.5 is clamped to 1, which the field holds already: it is reported, but nothing changes
        // and no wake is asked for.
        const bool changes = cloth->*c.field != c.stored;
        // Capturing starts after the build, so only lines logged by the setter are counted.
        LogCapture log;
        c.set(*cloth, c.input);
        EXPECT_EQ(cloth->*c.field, c.stored) << c.name;
        // Checks all three texts for each row: the expected one must appear exactly once and the
        // others not at all.
        for (const char* text : {kGreaterThanZero, kAtLeastZero, kAtMostOne})
            EXPECT_EQ(log.Count(text), c.message != nullptr && std::string(text) == c.message ? 1 : 0)
                << c.name << ": " << log.All();
        EXPECT_FLOAT_EQ(c.kit(*cloth->GetKitCloth()), c.kitValue) << c.name;
        EXPECT_EQ(cloth->HasWakeRequest(), changes) << c.name << ": only a changed value asks the cloth to wake";
    }
}

TEST_F(ClothComponentTest, StoredValuesOutOfRangeAreReplacedAndReportedAtEveryLoad)
{
    // Started before the cloth is added, because the stored values are checked while the component
    // joins the object.
    LogCapture log;
    GameObject* gameObject = MakeGameObject("Cloth", Vector3f(0.0f, 3.0f, 0.0f));
    // Writes the fields directly and so bypasses the setters' clamps, as stored data would.
    InteractiveCloth* cloth = AddCloth(gameObject, MakeSheet(), [](InteractiveCloth& c) {
        c.m_StretchingStiffness = 1.5f;
        c.m_Friction = -1.0f;
    });
    EXPECT_EQ(log.Count(kAtMostOne), 1) << log.All();
    EXPECT_EQ(log.Count(kAtLeastZero), 1) << log.All();
    ASSERT_NE(cloth->GetKitCloth(), nullptr) << "built from the replaced values";
    // The kit cloth was made after the replacement, so it shows the clamped 1 and 0, not 1.5 and
    // -1.
    EXPECT_FLOAT_EQ(cloth->GetKitCloth()->getStretchingStiffness(), 1.0f);
    EXPECT_FLOAT_EQ(cloth->GetKitCloth()->getFriction(), 0.0f);
    // A stored value out of range again is reported again at the next load.
    cloth->m_StretchingStiffness = 7.0f;
    // Runs the load step again by hand. The capture is still the same one, so the expected count
    // goes from 1 to 2.
    cloth->OnAfterLoad(0);
    EXPECT_EQ(log.Count(kAtMostOne), 2) << log.All();
}

TEST_F(ClothComponentTest, AFloatCountsAsChangedUnlessEqualAndNaNAlwaysDoes)
{
    InteractiveCloth* cloth = LiveCloth();
    FixedSteps(1);  // clears the wake request of the build
    ASSERT_FALSE(cloth->HasWakeRequest());
    // Passing the stored value back must not wake the cloth; otherwise a script that sets the same
    // damping every frame would keep it from ever sleeping.
    cloth->SetDamping(cloth->m_Damping);
    EXPECT_FALSE(cloth->HasWakeRequest()) << "the same value is no change";
    // NaN compares unequal to everything, itself included, so a comparison with != sees a change
    // at every load.
    cloth->m_RandomAcceleration.y = kNaN;
    cloth->OnAfterLoad(0);
    EXPECT_TRUE(cloth->HasWakeRequest());
    FixedSteps(1);
    // The NaN is taken out again before the friction setter is tried.
    cloth->m_RandomAcceleration.y = 0.0f;
    LogCapture log;
    cloth->SetFriction(kNaN);
    EXPECT_TRUE(cloth->HasWakeRequest()) << "NaN never equals the stored value";
    cloth->SetFriction(kNaN);
    EXPECT_TRUE(cloth->HasWakeRequest());
}

TEST_F(ClothComponentTest, TearingSwitchedRebuildsAndATearFactorReachesTheKitRaisedByOne)
{
    InteractiveCloth* cloth = LiveCloth();
    // The default sheet has 5 x 5 = 25 vertices and no duplicates, so 25 is also the welded count.
    const size_t welded = sheet.weldedCount;
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    EXPECT_EQ(cloth->simulatedPositions.size(), welded) << "no tearing: room for the welded vertices only";
    EXPECT_EQ(cloth->GetKitCloth()->getFlags() & physkit::kClothTearable, 0u);
    // The cooked mesh and the cloth carry separate flags: the mesh allows tearing even while this
    // cloth does not use it.
    EXPECT_NE(cloth->GetKitCloth()->getClothMesh()->getFlags() & physkit::kClothMeshTearable, 0u)
        << "cooked tearable all the same";
    // Going from 0 to a positive factor needs larger receive buffers, 50 positions and 192 indices
    // instead of 25 and 96, so the cloth has to be built again.
    cloth->SetTearFactor(0.5f);
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    EXPECT_EQ(cloth->simulatedPositions.size(), 2 * welded) << "rebuilt with room to tear";
    EXPECT_EQ(cloth->simulatedIndices.size(), 2 * sheet.indices.size());
    EXPECT_EQ(cloth->parentIndices.size(), 2 * welded);
    EXPECT_NE(cloth->GetKitCloth()->getFlags() & physkit::kClothTearable, 0u);
    // The component counts the stretch beyond rest length and the kit the whole ratio, so 0.5
    // becomes 1.5 and, further down, 0.8 becomes 1.8.
    EXPECT_FLOAT_EQ(cloth->GetKitCloth()->getTearFactor(), 1.5f);
    // Still tearing: the factor only.
    cloth->simulatedPositions[0].x = 123.0f;  // a rebuild would set the buffers up again
    cloth->SetTearFactor(0.8f);
    EXPECT_FLOAT_EQ(cloth->GetKitCloth()->getTearFactor(), 1.8f);
    EXPECT_EQ(cloth->simulatedPositions[0].x, 123.0f);
    // Back at 0 the room for torn vertices is given up, which again takes a rebuild.
    cloth->SetTearFactor(0.0f);
    EXPECT_EQ(cloth->simulatedPositions.size(), welded);
}

TEST_F(ClothComponentTest, ADensityTheLiveClothDoesNotHaveRebuildsIt)
{
    InteractiveCloth* cloth = LiveCloth();
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    // The rebuild may replace the kit cloth, so the pointer is fetched anew after the call and not
    // kept from before.
    cloth->SetDensity(2.5f);
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    EXPECT_FLOAT_EQ(cloth->GetKitCloth()->getDensity(), 2.5f);
    LogCapture log;
    // The zero is reported but still stored, and the rebuild with it fails. The component lives on
    // without a kit cloth, so callers have to expect null from GetKitCloth.
    cloth->SetDensity(0.0f);
    EXPECT_EQ(log.Count(kGreaterThanZero), 1) << log.All();
    EXPECT_EQ(cloth->m_Density, 0.0f);
    EXPECT_EQ(cloth->GetKitCloth(), nullptr) << "the kit refuses a cloth of density 0";
}

// The xorshift128 state, its seeding and its first draws, worked out from the seeding rule.
TEST_F(ClothComponentTest, ClothRandomSeedsStepsAndStartsAgainAfterALevelChange)
{
    Tavix::ReseedClothRandom();
    // Each word is the one before times 1812433253 plus 1, in unsigned arithmetic that wraps at
    // 2^32. From x = 1 follows y = 1812433254; z and w have already wrapped.
    uint32_t x = 1u, y = 1812433253u * x + 1u, z = 1812433253u * y + 1u, w = 1812433253u * z + 1u;
    const ScriptRandomState seeded = Tavix::GetClothRandomState();
    EXPECT_EQ(seeded.x, 1u);
    EXPECT_EQ(seeded.y, 1812433254u);
    EXPECT_EQ(seeded.z, z);
    EXPECT_EQ(seeded.w, w);
    // Kept as a list, because the first value is needed again for the restart at the end.
    std::vector<uint32_t> expected;
    for (int i = 0; i < 4; ++i)
    {
        // One xorshift step: t mixes the oldest word, the other three move down one place, and the
        // new w is both the last state word and the number drawn. The order matters, since t must
        // be taken before x is overwritten.
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        expected.push_back(w);
    }
    for (uint32_t value : expected)
        EXPECT_EQ(Tavix::DrawClothRandom(), value);
    // The level-change list starts the sequence again.
    GetGlobalCallbackLists()[kAfterLevelLoadedCallbacks].Invoke();
    EXPECT_EQ(Tavix::DrawClothRandom(), expected[0]);
}

TEST_F(ClothComponentTest, TheRandomAccelerationFollowsItsFormulaAndZeroGivesTheExternalOne)
{
    InteractiveCloth* cloth = LiveCloth();
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    cloth->m_ExternalAcceleration = Vector3f(0.3f, -1.7f, 2.9f);
    // Repeated over several steps and compared exactly: with a random range of zero, nothing may
    // disturb even the last bit of the external acceleration.
    for (int i = 0; i < 5; ++i)
    {
        FixedSteps(1);
        const physkit::Vec3 a = cloth->GetKitCloth()->getExternalAcceleration();
        EXPECT_EQ(a.x, 0.3f);
        EXPECT_EQ(a.y, -1.7f);
        EXPECT_EQ(a.z, 2.9f);
    }
    cloth->m_RandomAcceleration = Vector3f(2.0f, 0.0f, -4.0f);
    // The state is copied before the update, so the test can repeat the draws without touching the
    // shared generator.
    const ScriptRandomState before = Tavix::GetClothRandomState();
    // Runs the behaviours without a physics step, since the acceleration is handed to the kit in
    // this half of the fixed step.
    FixedBehaviourManager::Instance()->Update();
    // The same three draws from the same state.
    uint32_t x = before.x, y = before.y, z = before.z, w = before.w;
    // One draw per axis in the order x, y, z. The y axis uses up its draw although its range is 0,
    // which is why z is checked against u[2] and not u[1].
    float u[3];
    for (float& value : u)
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        // Keeps the low 23 bits and scales them by about 2^-23, so 0 gives 0 and the largest
        // value, 8388607, gives about 1.
        value = float(w & 0x7FFFFFu) * 1.1920930e-7f;
    }
    const physkit::Vec3 a = cloth->GetKitCloth()->getExternalAcceleration();
    // The random part runs from +2 at u = 0 to -2 at u = 1. For u = 0.25 it is 1.5 - 0.5 = 1,
    // which makes x 1.3. The negative range on z only swaps the two ends.
    EXPECT_FLOAT_EQ(a.x, 0.3f + 2.0f * (1.0f - u[0]) - 2.0f * u[0]);
    EXPECT_FLOAT_EQ(a.y, -1.7f);
    EXPECT_FLOAT_EQ(a.z, 2.9f - 4.0f * (1.0f - u[2]) + 4.0f * u[2]);
}

TEST_F(ClothComponentTest, DisablingPausesEnablingWakesAndALoadedDisabledClothWakesWhenEnabled)
{
    InteractiveCloth* cloth = LiveCloth();
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    EXPECT_EQ(cloth->GetPauseCount(), 0);
    // Disabling counts as one pause request, so it adds up with the requests made through
    // AddPauseRequest.
    cloth->SetEnabled(false);
    EXPECT_EQ(cloth->GetPauseCount(), 1);
    EXPECT_TRUE(cloth->GetKitCloth()->isSleeping());
    EXPECT_TRUE(cloth->IsSleptByPause());
    // Both flags are masked and compared together: a paused cloth has to be static and free of
    // collision at once, and after enabling both must be gone.
    EXPECT_EQ(cloth->GetKitCloth()->getFlags() & (physkit::kClothStatic | physkit::kClothDisableCollision),
              uint32_t(physkit::kClothStatic | physkit::kClothDisableCollision));
    cloth->SetEnabled(true);
    EXPECT_EQ(cloth->GetPauseCount(), 0);
    EXPECT_FALSE(cloth->GetKitCloth()->isSleeping());
    EXPECT_EQ(cloth->GetKitCloth()->getFlags() & (physkit::kClothStatic | physkit::kClothDisableCollision), 0u);
    // Another pause in force keeps it asleep when enabled.
    cloth->SetEnabled(false);
    // The count goes 1 for disabled, 2 with this request, 1 after enabling and 0 once the request
    // is withdrawn. The cloth wakes only at 0.
    cloth->AddPauseRequest(true);
    cloth->SetEnabled(true);
    EXPECT_TRUE(cloth->GetKitCloth()->isSleeping());
    cloth->AddPauseRequest(false);
    EXPECT_FALSE(cloth->GetKitCloth()->isSleeping());

    // Loaded disabled: it sleeps, and enabling it wakes it.
    GameObject* other = MakeGameObject("Disabled", Vector3f(5.0f, 3.0f, 0.0f));
    // The flag is set before the component is added, so the cloth is built disabled and never goes
    // through SetEnabled(false). The pause has to come from the build itself.
    InteractiveCloth* disabled =
        AddCloth(other, MakeSheet(), [](InteractiveCloth& c) { c.SetEnabledFromStorage(false); });
    ASSERT_NE(disabled->GetKitCloth(), nullptr);
    EXPECT_EQ(disabled->GetPauseCount(), 1);
    EXPECT_TRUE(disabled->GetKitCloth()->isSleeping());
    disabled->SetEnabled(true);
    EXPECT_EQ(disabled->GetPauseCount(), 0);
    EXPECT_FALSE(disabled->GetKitCloth()->isSleeping());
    // A cleared sleep flag alone does not prove that the cloth moves, so a few steps are run and a
    // vertex must have dropped below its starting height of 3.
    FixedSteps(3);
    EXPECT_LT(disabled->simulatedPositions[0].y, 3.0f) << "it falls once enabled";
}

TEST_F(ClothComponentTest, DeactivationReleasesAndActivationBuildsAgain)
{
    InteractiveCloth* cloth = LiveCloth();
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    EXPECT_EQ(GetPhysicsScene()->getNbCloths(), 1u);
    cloth->GetGameObjectPtr()->SetSelfActive(false);
    // Deactivation gives up the kit cloth, unlike disabling, which keeps it and puts it to sleep.
    EXPECT_EQ(cloth->GetKitCloth(), nullptr);
    EXPECT_EQ(GetPhysicsScene()->getNbCloths(), 0u);
    // The cooked mesh belongs to the SDK and not to the scene, so it has to be released separately
    // or each round of deactivation would leave one behind.
    EXPECT_EQ(GetPhysicsSDK()->getNbClothMeshes(), 0u);
    EXPECT_EQ(cloth->simulatedVertexCount, 0u);
    // Activation builds everything again from the mesh, so a pointer to the earlier kit cloth must
    // not be used after this.
    cloth->GetGameObjectPtr()->SetSelfActive(true);
    EXPECT_NE(cloth->GetKitCloth(), nullptr);
    EXPECT_EQ(GetPhysicsScene()->getNbCloths(), 1u);
}

// [Simulation mesh] ----------------------------------------------------------------------------------------------

TEST_F(ClothComponentTest, DuplicatesThatDifferOnlyInPlaceWeldAndKeepNoRemap)
{
    ClothSheetOptions options;
    options.duplicateRows = true;
    InteractiveCloth* cloth = LiveCloth(options);
    const uint32_t meshVertices = uint32_t(sheet.points.size());
    // Guards the test itself: rows 1 to 3 each bring 5 duplicates, so the mesh has 25 + 15 = 40
    // vertices against 25 welded ones.
    ASSERT_GT(meshVertices, sheet.weldedCount);
    EXPECT_EQ(cloth->simulatedVertexCount, sheet.weldedCount);
    EXPECT_TRUE(cloth->vertexRemap.empty());
    // Without a remap the renderer reads the simulated arrays directly, so the current pointers
    // lead there and the render arrays stay empty.
    EXPECT_EQ(cloth->currentPositions, &cloth->simulatedPositions);
    EXPECT_EQ(cloth->currentIndices, &cloth->simulatedIndices);
    EXPECT_TRUE(cloth->renderPositions.empty());
    EXPECT_EQ(cloth->renderVertexCount, sheet.weldedCount);
}

TEST_F(ClothComponentTest, ATextureSeamKeepsTheRemapAndSeparateRenderArrays)
{
    ClothSheetOptions options;
    options.duplicateRows = true;
    // Shifts the duplicates' uv by 0.5, so they can no longer share a render vertex with the
    // originals: 40 render vertices over 25 simulated ones.
    options.seamUv = true;
    InteractiveCloth* cloth = LiveCloth(options);
    const uint32_t meshVertices = uint32_t(sheet.points.size());
    EXPECT_EQ(cloth->simulatedVertexCount, sheet.weldedCount);
    ASSERT_EQ(cloth->vertexRemap.size(), meshVertices);
    EXPECT_EQ(cloth->currentPositions, &cloth->renderPositions);
    EXPECT_EQ(cloth->renderVertexCount, meshVertices);
    EXPECT_EQ(cloth->renderPositions.size(), meshVertices) << "tear multiplier 1: no room beyond the mesh";
    // The render channels count render vertices: as long as the render positions, not the welded ones.
    EXPECT_EQ(cloth->uv.size(), meshVertices);
    // The uv must stay in mesh order. Vertices 5 and 25 lie at the same point, but their u is 0
    // and 0.5.
    for (uint32_t i = 0; i < meshVertices; ++i)
        EXPECT_EQ(cloth->uv[i].x, sheet.uv[i].x) << i;
    EXPECT_EQ(cloth->renderIndexCount, sheet.indices.size());
    // The render triangles are the mesh's own, the simulated ones run over the welded vertices.
    for (size_t i = 0; i < sheet.indices.size(); ++i)
    {
        EXPECT_EQ(cloth->renderIndices[i], sheet.indices[i]);
        // The remap leads from render vertex to simulated vertex, so each simulated index is the
        // remap's entry for the mesh index.
        EXPECT_EQ(cloth->simulatedIndices[i], cloth->vertexRemap[sheet.indices[i]]);
    }
    // Each duplicate shows its welded vertex once the results are processed.
    cloth->ProcessNewVertices();
    for (uint32_t i = 0; i < meshVertices; ++i)
        EXPECT_EQ(cloth->renderPositions[i].z, cloth->simulatedPositions[cloth->vertexRemap[i]].z) << i;
}

TEST_F(ClothComponentTest, ReceiveBufferCapacitiesFollowTheTearMultiplierUpToSixteenBitIndices)
{
    GameObject* gameObject = MakeGameObject("Sheet", Vector3f(0.0f, 0.0f, 0.0f), nullptr, false);
    auto* cloth = Create<InteractiveCloth>(ClassIDs::InteractiveCloth);
    cloth->Reset();
    cloth->m_Mesh = PPtr<Mesh>(MakeSheet());
    gameObject->AddComponentInternal(cloth);
    const size_t welded = sheet.weldedCount, indices = sheet.indices.size();
    struct Case
    {
        uint32_t multiplier;
        size_t vertices, indexRoom, parents;
    };
    // With 25 welded vertices and 96 indices, multiplier 1 gives room for exactly those and no
    // parent array, while 2 gives 50, 192 and 50 parents. Both run on the same component, so a
    // second setup must resize what the first one left.
    for (const Case& c : {Case{1, welded, indices, 0}, Case{2, 2 * welded, 2 * indices, 2 * welded}})
    {
        ASSERT_TRUE(cloth->SetupMeshData(false, false, c.multiplier));
        EXPECT_EQ(cloth->simulatedPositions.size(), c.vertices) << c.multiplier;
        EXPECT_EQ(cloth->simulatedNormals.size(), c.vertices) << c.multiplier;
        EXPECT_EQ(cloth->simulatedIndices.size(), c.indexRoom) << c.multiplier;
        EXPECT_EQ(cloth->parentIndices.size(), c.parents) << c.multiplier;
        EXPECT_EQ(cloth->uv.size(), c.vertices) << c.multiplier;
        // The room grows with the multiplier, but the reported count stays at the vertices that
        // really exist before any tear.
        EXPECT_EQ(cloth->reportedVertexCount, welded);
    }
    // 40000 welded vertices (a fan of thin triangles): doubled they would pass what 16-bit indices address.
    ClothSheetData big;
    // A grid 200 wide and 200 deep. All 40000 points differ, so none weld and the full number
    // reaches the capacity calculation.
    for (uint32_t i = 0; i < 40000; ++i)
        big.points.push_back(Vector3f(float(i % 200), 0.0f, float(i / 200)));
    // Triangles (0, i, i + 1) for i from 1 to 39998. The largest index is 39999, so the casts to
    // 16 bits lose nothing.
    for (uint32_t i = 1; i + 1 < 40000; ++i)
        big.indices.insert(big.indices.end(), {uint16_t(0), uint16_t(i), uint16_t(i + 1)});
    ClothSheetOptions plain;
    // The big sheet fills in only points and indices, so the normals and uv must not be passed to
    // the mesh.
    plain.normals = plain.uv = false;
    cloth->m_Mesh = PPtr<Mesh>(MakeMesh(big, plain));
    LogCapture log;
    ASSERT_TRUE(cloth->SetupMeshData(false, false, 2));
    // Twice 40000 is 80000, so the positions and the parent array both stop at the limit instead.
    EXPECT_EQ(cloth->simulatedPositions.size(), Tavix::kMaxClothVertices);
    EXPECT_EQ(cloth->parentIndices.size(), Tavix::kMaxClothVertices);
}

TEST_F(ClothComponentTest, AMeshWithoutNormalsWarnsAndStartsWithZeroNormals)
{
    GameObject* gameObject = MakeGameObject("Sheet", Vector3f(0.0f, 0.0f, 0.0f), nullptr, false);
    auto* cloth = Create<InteractiveCloth>(ClassIDs::InteractiveCloth);
    cloth->Reset();
    ClothSheetOptions options;
    options.normals = false;
    cloth->m_Mesh = PPtr<Mesh>(MakeSheet(options));
    gameObject->AddComponentInternal(cloth);
    LogCapture log;
    // Missing normals are reported but do not fail the setup, which still returns true.
    ASSERT_TRUE(cloth->SetupMeshData(false, false, 1));
    EXPECT_EQ(log.Count("Cloth simulation requires normals!"), 1) << log.All();
    // No normals are worked out from the triangles at this stage; the buffer has its full length
    // and holds zeros.
    for (const Vector3f& n : cloth->simulatedNormals)
        EXPECT_EQ(n, Vector3f(0.0f, 0.0f, 0.0f));
}

TEST_F(ClothComponentTest, TransformToWorldMovesPositionsAndTurnsNormalsAndTangents)
{
    // A quarter turn about z (x goes to y, y to -x), then a move to (2, 5, -1).
    GameObject* gameObject = MakeGameObject("Sheet", Vector3f(2.0f, 5.0f, -1.0f), nullptr, false);
    const float half = std::sqrt(0.5f);
    // With this pose a point p goes to (2 - p.y, 5 + p.x, -1 + p.z), so the corner (1, 0, 1) goes
    // to (2, 6, 0).
    gameObject->FindTransform()->SetWorldRotation(Quaternionf(0.0f, 0.0f, half, half));
    auto* cloth = Create<InteractiveCloth>(ClassIDs::InteractiveCloth);
    cloth->Reset();
    ClothSheetOptions options;
    options.tangents = true;
    cloth->m_Mesh = PPtr<Mesh>(MakeSheet(options));
    gameObject->AddComponentInternal(cloth);
    // The first argument asks for world space. Normals and tangents must be turned but not moved,
    // or the offset (2, 5, -1) would show up in them.
    ASSERT_TRUE(cloth->SetupMeshData(true, false, 1));
    for (uint32_t i = 0; i < sheet.weldedCount; ++i)
    {
        const Vector3f p = sheet.points[i];
        EXPECT_NEAR(cloth->simulatedPositions[i].x, 2.0f - p.y, 1e-5f) << i;
        EXPECT_NEAR(cloth->simulatedPositions[i].y, 5.0f + p.x, 1e-5f) << i;
        EXPECT_NEAR(cloth->simulatedPositions[i].z, -1.0f + p.z, 1e-5f) << i;
        // Up (+y) turns to -x; the tangent +x turns to +y and keeps its w.
        EXPECT_NEAR(cloth->simulatedNormals[i].x, -1.0f, 1e-5f) << i;
        EXPECT_NEAR(cloth->simulatedNormals[i].y, 0.0f, 1e-5f) << i;
        EXPECT_NEAR(cloth->tangents[i].y, 1.0f, 1e-5f) << i;
        EXPECT_NEAR(cloth->tangents[i].x, 0.0f, 1e-5f) << i;
        // The w of a tangent is a sign for the bitangent and not a coordinate, so it must come
        // through the rotation unchanged.
        EXPECT_EQ(cloth->tangents[i].w, -1.0f) << i;
    }
}

TEST_F(ClothComponentTest, ATornVertexTakesItsParentsRenderValues)
{
    GameObject* gameObject = MakeGameObject("Sheet", Vector3f(0.0f, 0.0f, 0.0f), nullptr, false);
    auto* cloth = Create<InteractiveCloth>(ClassIDs::InteractiveCloth);
    cloth->Reset();
    ClothSheetOptions options;
    options.colors = options.tangents = true;
    cloth->m_Mesh = PPtr<Mesh>(MakeSheet(options));
    gameObject->AddComponentInternal(cloth);
    // Multiplier 2 is needed here: without it there is no parent array to write to and no room
    // past the welded vertices.
    ASSERT_TRUE(cloth->SetupMeshData(false, false, 2));
    const uint32_t s = cloth->simulatedVertexCount;
    // As the kit reports two torn vertices: s from vertex 7, s + 1 from vertex 3.
    cloth->parentIndices[s] = 7;
    cloth->parentIndices[s + 1] = 3;
    // A reported count above the simulated one is how new vertices are announced. Here it goes
    // from 25 to 27, so entries 25 and 26 are taken as new.
    cloth->reportedVertexCount = s + 2;
    cloth->ProcessNewVertices();
    EXPECT_EQ(cloth->simulatedVertexCount, s + 2);
    EXPECT_EQ(cloth->renderVertexCount, s + 2);
    for (auto [made, parent] : {std::pair<uint32_t, uint32_t>{s, 7}, {s + 1, 3}})
    {
        // Vertex 7 is column 2 of row 1 with uv (0.5, 0.25), so the torn vertex 25 must get just
        // that. The kit supplies positions and normals only, and without the copy the new vertex
        // would show stale uv, colour and tangent.
        EXPECT_EQ(cloth->uv[made].x, sheet.uv[parent].x);
        EXPECT_EQ(cloth->uv[made].y, sheet.uv[parent].y);
        EXPECT_EQ(cloth->colors[made], sheet.colors[parent]);
        EXPECT_EQ(cloth->tangents[made].x, sheet.tangents[parent].x);
    }
}

TEST_F(ClothComponentTest, NewTrianglesOfATornSeamedClothMapToRenderVertices)
{
    GameObject* gameObject = MakeGameObject("Sheet", Vector3f(0.0f, 0.0f, 0.0f), nullptr, false);
    auto* cloth = Create<InteractiveCloth>(ClassIDs::InteractiveCloth);
    cloth->Reset();
    ClothSheetOptions options;
    options.duplicateRows = options.seamUv = true;
    cloth->m_Mesh = PPtr<Mesh>(MakeSheet(options));
    gameObject->AddComponentInternal(cloth);
    ASSERT_TRUE(cloth->SetupMeshData(false, false, 2));
    const uint32_t s = cloth->simulatedVertexCount;
    // The sizes here are s = 25 simulated vertices, b = 40 render vertices and 96 indices in use.
    const uint32_t b = uint32_t(cloth->vertexRemap.size());
    const uint32_t oldIndices = cloth->simulatedIndexCount;
    // Welded vertex 6 (row 1) is shown first by render vertex 6; a torn vertex s from it, in a new triangle.
    cloth->parentIndices[s] = 6;
    cloth->reportedVertexCount = s + 1;
    // Written straight after the indices in use, inside the room that multiplier 2 reserved. The
    // triangle takes effect only through the reported count set below, 99 instead of 96.
    cloth->simulatedIndices[oldIndices] = 0;
    cloth->simulatedIndices[oldIndices + 1] = 6;
    cloth->simulatedIndices[oldIndices + 2] = uint16_t(s);
    cloth->reportedIndexCount = oldIndices + 3;
    cloth->ProcessNewVertices();
    EXPECT_EQ(cloth->vertexRemap.size(), b + 1);
    // The torn vertex gets a render vertex of its own at the end: entry 40 of the remap leads to
    // simulated vertex 25.
    EXPECT_EQ(cloth->vertexRemap[b], s);
    ASSERT_EQ(cloth->renderIndexCount, sheet.indices.size() + 3);
    // The triangle (0, 6, 25) over simulated vertices becomes (0, 6, 40) over render vertices.
    // Copying the indices unmapped would draw render vertex 25, which belongs to the seam.
    EXPECT_EQ(cloth->renderIndices[sheet.indices.size()], 0);
    EXPECT_EQ(cloth->renderIndices[sheet.indices.size() + 1], 6);
    // Render vertices 6 and 26 both show welded vertex 6, with u 0.25 and 0.75. The first of them
    // is the one taken, so the new vertex gets 0.25.
    EXPECT_EQ(cloth->renderIndices[sheet.indices.size() + 2], b);
    // The new render vertex takes the uv of the render vertex that shows its parent.
    EXPECT_EQ(cloth->uv[b].x, sheet.uv[6].x);
}

// [In the scene] -------------------------------------------------------------------------------------------------

TEST_F(ClothComponentTest, ASheetPinnedAlongAnEdgeHangsItsLengthBelowThePin)
{
    manager->SetGravity(Vector3f(0.0f, -9.81f, 0.0f));
    // At 60 steps a second the 300 steps below are five seconds, in which the swinging has to die
    // down.
    gPhysicsTestClock.fixedDeltaTime = 1.0f / 60.0f;
    // The pin: a static box around the sheet's z = 0 edge at height 4.
    GameObject* pin = MakeGameObject("Pin", Vector3f(1.0f, 4.0f, 0.0f));
    auto* box = AddCollider<BoxCollider>(pin);
    // The box reaches only 0.03 to either side of z = 0, and the rows of the sheet are 2 / 8 =
    // 0.25 apart, so just the first row lies inside it.
    box->SetSize(Vector3f(3.0f, 0.1f, 0.06f));
    // A disabled collider around the far edge has no shape: its entry is skipped.
    GameObject* off = MakeGameObject("Off", Vector3f(1.0f, 4.0f, 2.0f));
    auto* offBox = AddCollider<BoxCollider>(off);
    offBox->SetSize(Vector3f(3.0f, 0.1f, 0.06f));
    offBox->ChangeEnabled(false);
    ClothSheetOptions options;
    options.cells = 8;
    options.size = 2.0f;
    GameObject* gameObject = MakeGameObject("Cloth", Vector3f(0.0f, 4.0f, 0.0f));
    // The colliders are made before the cloth and listed before it is added, since the attachments
    // are made while the cloth is built.
    InteractiveCloth* cloth = AddCloth(gameObject, MakeSheet(options), [box, offBox](InteractiveCloth& c) {
        c.m_Thickness = 0.02f;
        c.m_Damping = 0.05f;
        // The two flags are two-way interaction and tearable, in that order.
        c.m_AttachedColliders.push_back({PPtr<Collider>(box), false, false});
        c.m_AttachedColliders.push_back({PPtr<Collider>(), true, true});  // a null entry is skipped
        c.m_AttachedColliders.push_back({PPtr<Collider>(offBox), false, false});
    });
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    // One row of 8 + 1 = 9 vertices. A larger number would mean that the disabled box at the far
    // edge had been attached too.
    EXPECT_EQ(cloth->GetKitCloth()->getNbAttachedVertices(), options.cells + 1);
    FixedSteps(300);
    const uint32_t side = options.cells + 1;
    for (uint32_t i = 0; i < side; ++i)
    {
        EXPECT_NEAR(cloth->simulatedPositions[i].y, 4.0f, 1e-4f);
        // The last row starts at index 8 * 9 = 72. Pinned at height 4 with a length of 2 it must
        // hang at 2, give or take 0.1 for stretch and leftover motion.
        EXPECT_NEAR(cloth->simulatedPositions[(side - 1) * side + i].y, 4.0f - options.size, 0.05f * options.size)
            << i;
    }
}

TEST_F(ClothComponentTest, ASheetPulledApartTearsAndKeepsItsPressureOff)
{
    // Without gravity, the pull of the two boxes is what stretches the sheet.
    manager->SetGravity(Vector3f(0.0f, 0.0f, 0.0f));
    gPhysicsTestClock.fixedDeltaTime = 1.0f / 60.0f;
    auto kinematicBox = [&](const char* name, float x) {
        GameObject* holder = MakeGameObject(name, Vector3f(x, 0.0f, 0.5f));
        auto* box = AddCollider<BoxCollider>(holder);
        // With z from -0.2 to 1.2 the box covers a whole edge of the sheet, but its width of 0.1
        // takes in only the edge column, as the columns are 0.25 apart.
        box->SetSize(Vector3f(0.1f, 0.2f, 1.4f));
        Rigidbody* body = AddBody(holder);
        // Kinematic, so the box follows MovePosition and the cloth cannot pull it back.
        body->SetKinematic(true);
        return std::make_pair(box, body);
    };
    auto [leftBox, left] = kinematicBox("Left", 0.0f);
    auto [rightBox, right] = kinematicBox("Right", 1.0f);
    // Lambdas capture variables, not structured bindings, on every compiler the project builds with.
    const PPtr<Collider> leftCollider(leftBox);
    const PPtr<Collider> rightCollider(rightBox);
    GameObject* gameObject = MakeGameObject("Cloth", Vector3f(0.0f, 0.0f, 0.0f));
    InteractiveCloth* cloth = AddCloth(gameObject, MakeSheet(), [&](InteractiveCloth& c) {
        c.m_Thickness = 0.02f;
        // The kit receives this as 1.3. The room for torn vertices also depends on it, so it must
        // be set before the build.
        c.m_TearFactor = 0.3f;
        c.m_Pressure = 1.0f;
        c.m_AttachedColliders.push_back({leftCollider, false, false});
        c.m_AttachedColliders.push_back({rightCollider, false, false});
    });
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    const uint32_t before = cloth->simulatedVertexCount;
    // Each pass moves both boxes another 0.02 apart from the sheet, so its width is 1 + 0.04 * i:
    // 1.32 at i = 8 and 3.4 at i = 60. The loop ends at the first tear.
    for (int i = 1; i <= 60 && !cloth->IsTorn(); ++i)
    {
        left->MovePosition(Vector3f(-0.02f * float(i), 0.0f, 0.5f));
        right->MovePosition(Vector3f(1.0f + 0.02f * float(i), 0.0f, 0.5f));
        FixedSteps(1);
        // The kit writes torn vertices into these buffers, so a count above their size would mean
        // a write past the end.
        ASSERT_LE(cloth->reportedVertexCount, cloth->simulatedPositions.size());
    }
    FixedSteps(1);
    ASSERT_TRUE(cloth->IsTorn());
    EXPECT_GT(cloth->reportedVertexCount, before);
    EXPECT_EQ(cloth->GetKitCloth()->getFlags() & physkit::kClothPressure, 0u);
    // Each new vertex must name one of the vertices from before the pull as its parent, since the
    // render values are copied from there.
    for (uint32_t i = before; i < cloth->reportedVertexCount; ++i)
        EXPECT_LT(cloth->parentIndices[i], before);
    cloth->SetPressure(2.0f);
    EXPECT_EQ(cloth->GetKitCloth()->getFlags() & physkit::kClothPressure, 0u) << "a torn cloth keeps pressure off";
}

// [Bad input] ----------------------------------------------------------------------------------------------------

TEST_F(ClothComponentTest, BadMeshesGiveNoClothWithTheirTexts)
{
    struct Case
    {
        const char* name;
        const char* message;  // null: no line at all
    };
    const std::vector<Vector3f> points = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    // The name doubles as the kind of mesh to make, so the table needs only names and texts, and a
    // new case needs a branch here.
    auto make = [&](const char* name) -> Mesh* {
        auto* mesh = Create<Mesh>(ClassIDs::Mesh);
        mesh->SetName(name);
        const std::string kind = name;
        if (kind == "empty")
        {
            mesh->SetSubMeshCount(1, false);
            return mesh;
        }
        mesh->SetVertices(points.data(), points.size());
        mesh->SetSubMeshCount(1, false);
        const std::vector<uint16_t> triangles = {0, 2, 1, 1, 2, 3};
        if (kind == "lines")
            mesh->SetIndices(triangles.data(), 4, 0, kMeshTopologyLines, kMeshIndices16Bit);
        else if (kind != "no triangles")
            mesh->SetIndices(triangles.data(), 6, 0, kMeshTopologyTriangles, kMeshIndices16Bit);
        // Marked last, once the vertices and triangles are in, so that being unreadable is the
        // mesh's one defect.
        if (kind == "hidden")
            mesh->m_IsReadable = false;
        return mesh;
    };
    const Case cases[] = {
        {"empty", nullptr},
        {"lines", "Failed to extract collision data: non-triangle mesh."},
        {"hidden", "CollisionMeshData couldn't be created because the mesh has been marked as non-accessible"},
        {"no triangles", "Failed cooking cloth"},
    };
    for (const Case& c : cases)
    {
        Mesh* mesh = make(c.name);
        // Started after the mesh is made, so that lines from filling it do not count, and before
        // the cloth is added, when the build fails.
        LogCapture log;
        GameObject* gameObject = MakeGameObject(c.name, Vector3f(0.0f, 0.0f, 0.0f));
        InteractiveCloth* cloth = AddCloth(gameObject, mesh);
        EXPECT_EQ(cloth->GetKitCloth(), nullptr) << c.name;
        if (c.message == nullptr)
        {
            // A mesh without any vertices is passed over in silence, so the whole log must be
            // empty.
            EXPECT_TRUE(log.Lines().empty()) << c.name << ": " << log.All();
        }
        else
        {
            EXPECT_TRUE(log.Contains(c.message)) << c.name << ": " << log.All();
        }
    }
    // A build that fails halfway must leave nothing behind, neither a cloth in the scene nor a
    // cooked mesh in the SDK.
    EXPECT_EQ(GetPhysicsScene()->getNbCloths(), 0u);
    EXPECT_EQ(GetPhysicsSDK()->getNbClothMeshes(), 0u);
    // Without a mesh: no cloth, no word.
    LogCapture log;
    InteractiveCloth* none = AddCloth(MakeGameObject("None", Vector3f(0, 0, 0)), nullptr);
    EXPECT_EQ(none->GetKitCloth(), nullptr);
    EXPECT_TRUE(log.Lines().empty()) << log.All();
}

TEST_F(ClothComponentTest, NonFiniteParametersLeaveNoNaNVertex)
{
    InteractiveCloth* cloth = LiveCloth();
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    LogCapture log;
    // Comparisons with NaN are false, so a clamp written as "if below, if above" lets it through.
    // The simulation has to withstand such values.
    cloth->SetThickness(kNaN);
    cloth->SetFriction(kNaN);
    cloth->SetAttachmentResponse(std::numeric_limits<float>::infinity());
    // Written to the field directly, with no setter to check it, so the NaN stays there until the
    // steps below use it.
    cloth->m_ExternalAcceleration = Vector3f(kNaN, 0.0f, 0.0f);
    FixedSteps(10);
    // Asks for some report without fixing its text.
    EXPECT_FALSE(log.Lines().empty());
    for (uint32_t i = 0; i < cloth->reportedVertexCount; ++i)
    {
        EXPECT_TRUE(std::isfinite(cloth->simulatedPositions[i].x) && std::isfinite(cloth->simulatedPositions[i].y) &&
                    std::isfinite(cloth->simulatedPositions[i].z))
            << i;
    }
}

// [Stored forms] -------------------------------------------------------------------------------------------------

TEST_F(ClothComponentTest, InteractiveClothStoredFormIsByteExact)
{
    auto* cloth = Create<InteractiveCloth>(ClassIDs::InteractiveCloth);
    cloth->Reset();
    cloth->SetEnabledFromStorage(true);
    // The fields get values that differ from their neighbours where it matters, so that two
    // swapped fields change the bytes. They are written directly and no load follows, which is why
    // a collision response of 4 is stored as it is.
    cloth->m_BendingStiffness = 0.25f;
    cloth->m_UseGravity = false;
    cloth->m_SelfCollision = true;
    cloth->m_ExternalAcceleration = Vector3f(1.0f, 2.0f, 3.0f);
    cloth->m_RandomAcceleration = Vector3f(-1.0f, 0.0f, 0.5f);
    cloth->m_Friction = 0.75f;
    cloth->m_Density = 2.0f;
    cloth->m_Pressure = 3.0f;
    cloth->m_CollisionResponse = 4.0f;
    cloth->m_TearFactor = 5.0f;
    cloth->m_AttachmentTearFactor = 6.0f;
    cloth->m_AttachmentResponse = 0.125f;
    cloth->m_AttachedColliders.push_back({PPtr<Collider>(), true, false});
    cloth->m_AttachedColliders.push_back({PPtr<Collider>(), false, true});
    StoredBytes expected;
    expected.Int(0).Int(0).Byte(1).Align();            // m_GameObject, m_Enabled
    // Stretching 1, damping 0 and thickness 0.2 are not assigned above; they are the values that
    // Reset leaves.
    expected.Float(0.25f).Float(1.0f).Float(0.0f).Float(0.2f);  // bending, stretching, damping, thickness
    expected.Byte(0).Byte(1).Align();                  // gravity off, self-collision on
    expected.Float(1.0f).Float(2.0f).Float(3.0f).Float(-1.0f).Float(0.0f).Float(0.5f);
    expected.Int(0).Int(0);                            // m_Mesh
    // Friction, density, pressure, collision response, attachment tear factor, attachment response, tear factor.
    expected.Float(0.75f).Float(2.0f).Float(3.0f).Float(4.0f).Float(6.0f).Float(0.125f).Float(5.0f);
    // The element count comes first. Each attachment then takes 8 bytes for the reference and 2
    // for its flags, so the two take 20.
    expected.Int(2);
    expected.Int(0).Int(0).Byte(1).Byte(0);            // no alignment between the elements
    expected.Int(0).Int(0).Byte(0).Byte(1);
    EXPECT_EQ(WriteStoredForm(*cloth), expected.bytes);

    auto* read = Create<InteractiveCloth>(ClassIDs::InteractiveCloth);
    ASSERT_EQ(ReadStoredForm(*read, expected.bytes), expected.bytes.size());
    EXPECT_EQ(read->m_TearFactor, 5.0f);
    EXPECT_EQ(read->m_AttachmentTearFactor, 6.0f);
    ASSERT_EQ(read->m_AttachedColliders.size(), 2u);
    EXPECT_TRUE(read->m_AttachedColliders[0].m_TwoWayInteraction);
    EXPECT_TRUE(read->m_AttachedColliders[1].m_Tearable);
    // Writing back what was read must give the same bytes, which also covers the fields not
    // checked one by one.
    EXPECT_EQ(WriteStoredForm(*read), expected.bytes);
    // The type tree describes the layout by name, so the field and element type names are part of
    // the stored form as well.
    const std::string tree = DumpStoredTypeTree(*cloth);
    EXPECT_NE(tree.find("m_AttachedColliders vector"), std::string::npos) << tree;
    EXPECT_NE(tree.find("data ClothAttachment"), std::string::npos) << tree;

    // An attachment count beyond the bytes left is refused, not sized.
    StoredBytes lying = expected;
    // Cutting off the 20 bytes of the two attachments leaves their count as the last four bytes.
    lying.bytes.resize(lying.bytes.size() - 20);
    // The count becomes FF FF FF 0F, which is 268435455 in little-endian order, with no element
    // bytes behind it. Sizing the vector by it would ask for gigabytes.
    lying.bytes[lying.bytes.size() - 4] = 0xFF;
    lying.bytes[lying.bytes.size() - 3] = 0xFF;
    lying.bytes[lying.bytes.size() - 2] = 0xFF;
    lying.bytes[lying.bytes.size() - 1] = 0x0F;
    auto* refused = Create<InteractiveCloth>(ClassIDs::InteractiveCloth);
    LogCapture log;
    ReadStoredForm(*refused, lying.bytes);
    // The bound leaves open whether the reader stops with no element or with a single one; what
    // counts is that the size does not follow the stored number.
    EXPECT_LE(refused->m_AttachedColliders.size(), 1u);
}
} // namespace
