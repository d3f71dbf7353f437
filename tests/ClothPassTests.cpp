// Skinned cloth as tavix-player runs it: the engine's physics module is the physics interface and its manager fills
// the frame's cloth hook. A SkinnedCloth links its skinned mesh renderer, which the main skinning pass then leaves to
// the cloth pass; the cloth pass hands the cloth the skin relative to the root's position (world orientation), the
// cloth scenes are stepped on the job workers, and the results, turned into the root's frame, reach the renderer's
// vertex buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "core/JobScheduler.h"
#include "core/ModuleInterfaces.h"
#include "core/PlatformTime.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GfxDeviceStats.h"
#include "gfx/RecordingGfxDevice.h"
#include "gfx/RecordingVBO.h"
#include "kits/physics/Cloth.h"
#include "kits/physics/Cooking.h"
#include "kits/physics/Scene.h"
#include "kits/physics/Sdk.h"
#include "object/AddComponent.h"
#include "object/BehaviourManager.h"
#include "object/DestroyObject.h"
#include "object/GameObject.h"
#include "object/ManagerContext.h"
#include "object/Transform.h"
#include "physics/MemoryStream.h"
#include "physics/PhysicsHooks.h"
#include "physics/PhysicsManager.h"
#include "physics/PhysicsModule.h"
#include "physics/SkinnedCloth.h"
#include "player/EngineRegistration.h"
#include "player/FrameHooks.h"
#include "player/PlayerModuleCalls.h"
#include "render/Mesh.h"
#include "render/SkinnedMeshRenderer.h"
#include "tests/FirstLevelTest.h"
#include "tests/support/LogCapture.h"

using Tavix::ClothConstrainCoefficients;
using Tavix::SkinnedCloth;

namespace
{
constexpr float kTolerance = 1e-5f;

struct ClothPassClock
{
    float fixedDeltaTime = 0.02f;
    float deltaTime = 0.02f;
};
ClothPassClock gClothPassClock;

void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

Vector3f ToVector(physkit::Vec3 v)
{
    return Vector3f(v.x, v.y, v.z);
}

Vector3f ReadVector(const uint8_t* bytes, size_t vertex, size_t stride, size_t offset = 0)
{
    Vector3f p;
    std::memcpy(&p, bytes + vertex * stride + offset, sizeof(p));
    return p;
}

struct MeshShape
{
    std::vector<Vector3f> vertices;
    std::vector<int32_t> triangles;
    Vector3f normal = Vector3f(0, 1, 0);
    std::vector<Vector2f> uv;  // empty: none
    bool tangents = false;     // (1, 0, 0, -1) on every vertex
};

// A horizontal unit quad: row z = 0 (vertices 0, 1) and row z = 1 (vertices 2, 3), wound to face up.
MeshShape HorizontalQuad()
{
    return {{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}, {0, 2, 1, 1, 2, 3}, Vector3f(0, 1, 0), {}, false};
}

// The engine as the player has it (its classes and module calls), on a device that makes buffers, with a physics
// manager in its slot and a clock the test sets.
class ClothPassTest : public FirstLevelTest
{
protected:
    ClothPassTest() : FirstLevelTest(TAVIX_FIXTURE_DATA "/skinned") {}
    void SetUp() override
    {
        FirstLevelTest::SetUp();
        RecordingGfxCapabilities capabilities;
        capabilities.makesBuffers = true;
        SetMainGfxDevice(nullptr);
        device = std::make_unique<RecordingGfxDevice>(capabilities);
        SetMainGfxDevice(device.get());
        SetPlayerModuleCalls({});
        InstallPlayerModuleCalls();
        gClothPassClock = ClothPassClock{};
        savedHooks = GetPhysicsPlayerHooks();
        PhysicsPlayerHooks hooks = savedHooks;
        hooks.time.fixedDeltaTime = [] { return gClothPassClock.fixedDeltaTime; };
        hooks.time.deltaTime = [] { return gClothPassClock.deltaTime; };
        hooks.time.invDeltaTime = [] { return 1.0f / gClothPassClock.deltaTime; };
        SetPhysicsPlayerHooks(hooks);
        // The player installs its module calls before the classes start; here they came after, so the physics
        // classes start again to fill their frame hooks as the player has them.
        PhysicsManager::CleanupClass();
        PhysicsManager::InitializeClass();
        manager = static_cast<PhysicsManager*>(
            Object::CreateFromClassID(ClassIDs::PhysicsManager, 0, kMemBaseObject, kCreateObjectDefault));
        GetManagerContext().SetManager(kPhysicsManagerSlot, manager);
        manager->Reset();
        manager->OnAfterLoad(0);
        if (GetJobScheduler() == nullptr)
        {
            CreateJobScheduler();
            ownScheduler = true;
        }
    }
    void TearDown() override
    {
        for (InstanceID made : madeObjects)
            if (Object* object = FindLoadedObject(made); object != nullptr && object->GetClassID() == ClassIDs::GameObject)
                DestroyGameObjectHierarchy(*static_cast<GameObject*>(object));
        madeObjects.clear();
        DeleteObjectNow(manager);
        GetManagerContext().SetManager(kPhysicsManagerSlot, nullptr);
        SetPhysicsPlayerHooks(savedHooks);
        SetCpuCountOverride(0);
        if (ownScheduler)
            DestroyJobScheduler();
        ClearFrameHooks();
        FirstLevelTest::TearDown();
    }

    Mesh* MakeMesh(const MeshShape& shape)
    {
        auto* mesh =
            static_cast<Mesh*>(Object::CreateFromClassID(ClassIDs::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        const size_t count = shape.vertices.size();
        mesh->SetVertices(shape.vertices.data(), count);
        const std::vector<Vector3f> normals(count, shape.normal);
        mesh->SetNormals(normals.data(), count);
        if (!shape.uv.empty())
            mesh->SetUv(0, shape.uv.data(), count);
        if (shape.tangents)
        {
            const std::vector<Vector4f> tangents(count, Vector4f(1, 0, 0, -1));
            mesh->SetTangents(tangents.data(), count);
        }
        mesh->SetTriangles(shape.triangles.data(), static_cast<uint32_t>(shape.triangles.size()), 0);
        mesh->m_Skin.resize(count);
        for (BoneInfluence& influence : mesh->m_Skin)
            influence.weight[0] = 1.0f;
        mesh->m_BindPose.assign(1, Matrix4x4f());
        return mesh;
    }

    // A renderer whose root bone (bone 0, identity bind pose) sits at the place; seen, so it is on the list.
    SkinnedMeshRenderer* NewRenderer(const char* name, Mesh* mesh, const Vector3f& rootPosition,
                                     const Quaternionf& rootRotation = Quaternionf::Identity())
    {
        GameObject* rootObject = CreateGameObjectWithComponents("Root", {"Transform"});
        madeObjects.push_back(rootObject->GetInstanceID());
        Transform* root = rootObject->FindTransform();
        root->SetLocalPosition(rootPosition);
        root->SetLocalRotation(rootRotation);
        GameObject* gameObject = CreateGameObjectWithComponents(name, {"Transform", "SkinnedMeshRenderer"});
        madeObjects.push_back(gameObject->GetInstanceID());
        auto* renderer =
            static_cast<SkinnedMeshRenderer*>(gameObject->FindComponentOfExactClass(ClassIDs::SkinnedMeshRenderer));
        renderer->SetQuality(1);
        renderer->SetMesh(PPtr<Mesh>(mesh));
        SkinnedMeshRenderer::BoneArray bones;
        bones.push_back(PPtr<Transform>(root));
        renderer->SetBones(bones);
        renderer->SetRootBone(PPtr<Transform>(root));
        renderer->BecameVisible();
        return renderer;
    }

    // A skinned cloth with these stored coefficients, added as a loaded one would be: it builds on arrival.
    SkinnedCloth* AddCloth(GameObject& gameObject, const std::vector<ClothConstrainCoefficients>& coefficients = {},
                           float damping = 0.0f)
    {
        auto* cloth = static_cast<SkinnedCloth*>(
            Object::CreateFromClassID(ClassIDs::SkinnedCloth, 0, kMemBaseObject, kCreateObjectDefault));
        cloth->Reset();
        cloth->m_Coefficients = coefficients;
        cloth->m_Damping = damping;
        gameObject.AddComponentInternal(cloth);
        return cloth;
    }

    std::vector<ClothConstrainCoefficients> MaxDistances(std::initializer_list<float> distances)
    {
        std::vector<ClothConstrainCoefficients> out;
        for (float d : distances)
            out.push_back({d, 0.0f, 0.5f, 0.0f});
        return out;
    }

    // One player frame's share: the late behaviours, then the cloth hook.
    void Frame()
    {
        LateBehaviourManager::Instance()->IntegratePending();
        LateBehaviourManager::Instance()->Update();
        CallFrameHook(kFrameHookClothUpdate);
    }

    // A kit cloth of a sheet of cells x cells quads straight in a cloth scene (no component): a load of the scene.
    physkit::Cloth* AddKitCloth(physkit::Scene& scene, uint32_t cells)
    {
        std::vector<Vector3f> points;
        std::vector<uint16_t> triangles;
        for (uint32_t j = 0; j <= cells; ++j)
            for (uint32_t i = 0; i <= cells; ++i)
                points.push_back(Vector3f(float(i), 0.0f, float(j)));
        for (uint32_t j = 0; j < cells; ++j)
            for (uint32_t i = 0; i < cells; ++i)
            {
                const uint16_t a = uint16_t(j * (cells + 1) + i), b = uint16_t(a + 1), c = uint16_t(a + cells + 1),
                               d = uint16_t(c + 1);
                triangles.insert(triangles.end(), {a, c, b, b, c, d});
            }
        physkit::ClothMeshDesc meshDesc;
        meshDesc.numVertices = uint32_t(points.size());
        meshDesc.numTriangles = uint32_t(triangles.size() / 3);
        meshDesc.points = points.data();
        meshDesc.triangles = triangles.data();
        meshDesc.triangleStrideBytes = 6;
        meshDesc.flags = physkit::kClothMesh16BitIndices;
        MemoryStream stream(nullptr, 0);
        if (!physkit::cookClothMesh(meshDesc, stream))
            return nullptr;
        physkit::ClothDesc desc;
        desc.clothMesh = GetPhysicsSDK()->createClothMesh(stream);
        return desc.clothMesh != nullptr ? scene.createCloth(desc) : nullptr;
    }

    PhysicsManager* manager = nullptr;
    PhysicsPlayerHooks savedHooks;
    bool ownScheduler = false;
    std::vector<InstanceID> madeObjects;  // by ID: a test may destroy them first
};
} // namespace

TEST_F(ClothPassTest, TheEnginesPhysicsModuleStepsSkinnedClothInTheFrameHook)
{
    EXPECT_NE(dynamic_cast<PhysicsModule*>(GetPhysicsInterface()), nullptr);
    ASSERT_NE(GetFrameHook(kFrameHookClothUpdate), nullptr);

    // The frame's cloth hook runs the cloth pass, the player's skinning call the main pass: each takes its own.
    SkinnedMeshRenderer* plain = NewRenderer("Body", MakeMesh(HorizontalQuad()), Vector3f(2, 3, 0));
    SkinnedMeshRenderer* caped = NewRenderer("Cape", MakeMesh(HorizontalQuad()), Vector3f(-1, 0, 4));
    SkinnedCloth* cloth = AddCloth(*caped->GetGameObjectPtr());
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    EXPECT_EQ(caped->GetCloth(), cloth);
    EXPECT_EQ(plain->GetCloth(), nullptr);
    Frame();
    EXPECT_FALSE(cloth->HasSkinnedBuffers());  // written back and forgotten
    EXPECT_NE(caped->GetVertexBuffer(), nullptr);
    EXPECT_EQ(plain->GetVertexBuffer(), nullptr);
    EXPECT_EQ(GetRunningClothJobCount(), 0);

    ASSERT_NE(GetPlayerModuleCalls().updateAllSkinning, nullptr);
    device->GetFrameStats().ResetCounters();
    GetPlayerModuleCalls().updateAllSkinning();
    EXPECT_EQ(device->GetFrameStats().cpuSkinnedMeshes, 1);
    EXPECT_NE(plain->GetVertexBuffer(), nullptr);
}

TEST_F(ClothPassTest, TheSkinIsHandedOverRelativeToTheRootAndWrittenBackInTheRootsFrame)
{
    // The root at (2, 3, 0), turned 90 degrees about z or about x. The skin arrives turned by the root and relative
    // to its position; a maximum distance of 0 holds every vertex on it, so after the turn back the drawn vertices
    // are the mesh's own, the tangent (1, 0, 0) is the mesh's with its w, and the normal the kit computes for the
    // triangle (perpendicular to it in the world) is the mesh plane's normal (0, 0, +-1) in the root's frame.
    MeshShape shape{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, Vector3f(0, 0, 1), {}, true};
    const float half = std::sqrt(0.5f);
    struct Case
    {
        const char* what;
        Quaternionf rotation;
        Vector3f (*turn)(const Vector3f&);
    } const cases[] = {
        {"about z", Quaternionf{0, 0, half, half}, [](const Vector3f& v) { return Vector3f(-v.y, v.x, v.z); }},
        {"about x", Quaternionf{half, 0, 0, half}, [](const Vector3f& v) { return Vector3f(v.x, -v.z, v.y); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SkinnedMeshRenderer* renderer = NewRenderer("Cape", MakeMesh(shape), Vector3f(2, 3, 0), c.rotation);
        SkinnedCloth* cloth = AddCloth(*renderer->GetGameObjectPtr(), MaxDistances({0, 0, 0}));
        ASSERT_NE(cloth->GetKitCloth(), nullptr);

        std::vector<SkinnedMeshRenderer*> skinned;
        SkinnedMeshRenderer::UpdateAllSkinning(false, &skinned);
        EXPECT_EQ(skinned, std::vector<SkinnedMeshRenderer*>{renderer});
        ASSERT_TRUE(cloth->HasSkinnedBuffers());
        for (uint32_t i = 0; i < 3; ++i)
            ExpectNear(ToVector(cloth->GetKitCloth()->getConstrainPosition(i)), c.turn(shape.vertices[i]), kTolerance,
                       "constraint target");
        cloth->WriteBackSkinnedBuffers();

        for (int frame = 0; frame < 3; ++frame)
        {
            Frame();
            const auto& output = renderer->GetCPUOutput();
            const size_t stride = output.size() / 3;
            ASSERT_GE(stride, 40u);  // position, normal, tangent
            for (size_t i = 0; i < 3; ++i)
            {
                ExpectNear(ReadVector(output.data(), i, stride), shape.vertices[i], kTolerance, "drawn position");
                ExpectNear(ReadVector(output.data(), i, stride, 24), Vector3f(1, 0, 0), kTolerance, "drawn tangent");
                float w = 0.0f;
                std::memcpy(&w, output.data() + i * stride + 36, sizeof(w));
                EXPECT_EQ(w, -1.0f);
                const Vector3f normal = ReadVector(output.data(), i, stride, 12);
                EXPECT_NEAR(std::fabs(normal.z), 1.0f, kTolerance) << "normal";
                EXPECT_NEAR(normal.y, 0.0f, kTolerance) << "normal";
            }
        }
        DestroyGameObjectHierarchy(*renderer->GetGameObjectPtr());
    }
}

TEST_F(ClothPassTest, TheFreeRowHangsWithinItsMaximumDistanceAndThePinnedRowStaysOnTheSkin)
{
    // Row z = 0 pinned (maximum distance 0), row z = 1 free up to d = 0.3. Held by its links (rest length 1) to the
    // pinned row, a free vertex comes to rest where the circle of radius 1 about its pinned neighbour meets the
    // sphere of radius d about its target: z = 1 - d^2 / 2, y = -sqrt(1 - z^2).
    const float d = 0.3f;
    const float restZ = 1.0f - d * d / 2.0f, restY = -std::sqrt(1.0f - restZ * restZ);
    const Vector3f rootPosition(1, 2, -3);
    const MeshShape shape = HorizontalQuad();
    SkinnedMeshRenderer* renderer = NewRenderer("Cape", MakeMesh(shape), rootPosition);
    SkinnedCloth* cloth = AddCloth(*renderer->GetGameObjectPtr(), MaxDistances({0, 0, d, d}), 0.2f);
    physkit::Cloth* kit = cloth->GetKitCloth();
    ASSERT_NE(kit, nullptr);
    for (int frame = 0; frame < 200; ++frame)
    {
        Frame();
        for (uint32_t i = 0; i < kit->getNbVertices(); ++i)
        {
            const Vector3f at = ToVector(kit->getPosition(i)), target = ToVector(kit->getConstrainPosition(i));
            ASSERT_LE(Magnitude(at - target), kit->getConstrainCoefficient(i).maxDistance + kTolerance)
                << "vertex " << i << " frame " << frame;
            if (kit->getConstrainCoefficient(i).maxDistance == 0.0f)
            {
                ASSERT_EQ(at.x, target.x);
                ASSERT_EQ(at.y, target.y);
                ASSERT_EQ(at.z, target.z);
            }
        }
    }
    EXPECT_EQ(cloth->GetCoefficientWeight(), 1.0f);
    const auto& output = renderer->GetCPUOutput();
    const size_t stride = output.size() / 4;
    for (size_t i = 0; i < 4; ++i)
    {
        const Vector3f drawn = ReadVector(output.data(), i, stride);
        if (i < 2)
            ExpectNear(drawn, shape.vertices[i], kTolerance, "pinned vertex");
        else
            ExpectNear(drawn, Vector3f(shape.vertices[i].x, restY, restZ), 0.02f, "free vertex");
    }
    // The vertex buffer holds the cloth's result.
    auto* vbo = static_cast<RecordingVBO*>(renderer->GetVertexBuffer());
    ASSERT_NE(vbo, nullptr);
    ASSERT_GE(vbo->vertexBytes.size(), output.size());
    EXPECT_EQ(std::memcmp(vbo->vertexBytes.data() + vbo->GetStream(0).offset, output.data(), output.size()), 0);
}

TEST_F(ClothPassTest, StoredCoefficientsAreFittedToTheSimulatedVertices)
{
    const ClothConstrainCoefficients kept{0.2f, 0.1f, 0.3f, 0.4f};
    const ClothConstrainCoefficients fresh{0.05f, 0.0f, 0.5f, 0.0f};
    // The seam mesh's second row repeats the first row's positions with another uv: 6 mesh vertices, 4 welded.
    MeshShape seam{{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {0, 0, 1}, {1, 0, 1}},
                  {0, 2, 1, 1, 2, 3, 4, 2, 3},
                  Vector3f(0, 1, 0),
                  {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0.5f, 1}, {0.75f, 1}},
                  false};
    struct Case
    {
        const char* what;
        bool seamed;
        size_t stored;
        uint32_t simulated;
    } const cases[] = {
        {"none stored", false, 0, 4},
        {"fewer stored", false, 1, 4},
        {"more stored", false, 7, 4},
        {"a seamed mesh counts welded vertices", true, 2, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SkinnedMeshRenderer* renderer =
            NewRenderer("Cape", MakeMesh(c.seamed ? seam : HorizontalQuad()), Vector3f(0, 0, 0));
        SkinnedCloth* cloth = AddCloth(*renderer->GetGameObjectPtr(), std::vector<ClothConstrainCoefficients>(c.stored, kept));
        ASSERT_NE(cloth->GetKitCloth(), nullptr);
        ASSERT_EQ(cloth->simulatedVertexCount, c.simulated);
        ASSERT_EQ(cloth->m_Coefficients.size(), c.simulated);
        for (size_t i = 0; i < c.simulated; ++i)
        {
            const ClothConstrainCoefficients& expected = i < c.stored ? kept : fresh;
            const ClothConstrainCoefficients& got = cloth->m_Coefficients[i];
            EXPECT_EQ(got.maxDistance, expected.maxDistance) << i;
            EXPECT_EQ(got.maxDistanceBias, expected.maxDistanceBias) << i;
            EXPECT_EQ(got.collisionSphereRadius, expected.collisionSphereRadius) << i;
            EXPECT_EQ(got.collisionSphereDistance, expected.collisionSphereDistance) << i;
        }
        DestroyGameObjectHierarchy(*renderer->GetGameObjectPtr());
    }
}

TEST_F(ClothPassTest, ATextureSeamDrivesBothDuplicatesFromOneSimulatedVertex)
{
    MeshShape seam{{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {0, 0, 1}, {1, 0, 1}},
                  {0, 2, 1, 1, 2, 3, 4, 2, 3},
                  Vector3f(0, 1, 0),
                  {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0.5f, 1}, {0.75f, 1}},
                  false};
    SkinnedMeshRenderer* renderer = NewRenderer("Cape", MakeMesh(seam), Vector3f(0, 1, 0));
    SkinnedCloth* cloth = AddCloth(*renderer->GetGameObjectPtr(), MaxDistances({0, 0, 0.4f, 0.4f}));
    ASSERT_EQ(cloth->simulatedVertexCount, 4u);
    ASSERT_EQ(cloth->vertexRemap.size(), 6u);
    EXPECT_EQ(cloth->vertexRemap[4], cloth->vertexRemap[2]);
    EXPECT_EQ(cloth->vertexRemap[5], cloth->vertexRemap[3]);
    for (int frame = 0; frame < 30; ++frame)
        Frame();
    const auto& output = renderer->GetCPUOutput();
    const size_t stride = output.size() / 6;
    for (size_t pair : {2u, 3u})
    {
        const Vector3f a = ReadVector(output.data(), pair, stride), b = ReadVector(output.data(), pair + 2, stride);
        EXPECT_LT(a.y, -0.1f) << "the free row fell";
        EXPECT_EQ(std::memcmp(&a, &b, sizeof(a)), 0) << pair;
    }
}

TEST_F(ClothPassTest, MaximumDistancesFadeInOverTheBlendTimeAndAFadeToZeroDisables)
{
    gClothPassClock.deltaTime = 0.03f;
    SkinnedMeshRenderer* renderer = NewRenderer("Cape", MakeMesh(HorizontalQuad()), Vector3f(0, 0, 0));
    SkinnedCloth* cloth = AddCloth(*renderer->GetGameObjectPtr(), MaxDistances({0.3f, 0.1f, 0.3f, 0.2f}));
    physkit::Cloth* kit = cloth->GetKitCloth();
    ASSERT_NE(kit, nullptr);
    // Each frame the weight rises by delta time / blend time (0.03 / 0.1), stopping at 1.
    const float weights[] = {0.0f, 0.3f, 0.6f, 0.9f, 1.0f, 1.0f};
    for (size_t frame = 0; frame < std::size(weights); ++frame)
    {
        SCOPED_TRACE(frame);
        EXPECT_NEAR(cloth->GetCoefficientWeight(), weights[frame], 1e-6f);
        for (uint32_t i = 0; i < 4; ++i)
            EXPECT_NEAR(kit->getConstrainCoefficient(i).maxDistance, cloth->m_Coefficients[i].maxDistance * weights[frame],
                        1e-6f);
        EXPECT_EQ(kit->getConstrainCoefficient(3).collisionSphereRadius, 0.5f);
        Frame();
    }
    EXPECT_EQ(kit->getConstrainCoefficient(1).maxDistance, 0.1f) << "the full value at a weight of 1";

    // Disabling and enabling starts the fade again from 0.
    cloth->SetEnabled(false);
    EXPECT_EQ(renderer->GetCloth(), nullptr);
    cloth->SetEnabled(true);
    EXPECT_EQ(renderer->GetCloth(), cloth);
    EXPECT_EQ(cloth->GetCoefficientWeight(), 0.0f);
    EXPECT_EQ(kit->getConstrainCoefficient(0).maxDistance, 0.0f);

    // A target of 0 reached at once: the component disables itself and leaves the renderer to the main pass.
    cloth->SetTargetWeight(0.0f);
    cloth->SetBlendTime(0.0f);
    Frame();
    EXPECT_FALSE(cloth->GetEnabled());
    EXPECT_EQ(renderer->GetCloth(), nullptr);
}

TEST_F(ClothPassTest, TheRootsMotionAddsDragAndInertiaToTheExternalAcceleration)
{
    gClothPassClock.deltaTime = 0.02f;
    gClothPassClock.fixedDeltaTime = 0.01f;
    SkinnedMeshRenderer* renderer = NewRenderer("Cape", MakeMesh(HorizontalQuad()), Vector3f(1, 2, 3));
    SkinnedCloth* cloth = AddCloth(*renderer->GetGameObjectPtr());
    physkit::Cloth* kit = cloth->GetKitCloth();
    ASSERT_NE(kit, nullptr);
    cloth->m_ExternalAcceleration = Vector3f(1.0f, -2.0f, 0.5f);
    cloth->m_RandomAcceleration = Vector3f(0.5f, 0.0f, 0.25f);
    cloth->m_WorldVelocityScale = 0.25f;
    cloth->m_WorldAccelerationScale = 2.0f;
    Transform* root = renderer->GetRootTransform();

    // The random part as the cloth generator gives it: three draws, x, y then z.
    auto expectedRandom = [&]() {
        ScriptRandomState state = Tavix::GetClothRandomState();
        const float k = std::nextafter(0x1p-23f, 1.0f);
        Vector3f a;
        for (int axis = 0; axis < 3; ++axis)
        {
            const float u = float(StepRandomState(state) & 0x7FFFFFu) * k;
            const float amplitude = cloth->m_RandomAcceleration[axis];
            a[axis] = cloth->m_ExternalAcceleration[axis] + amplitude * (1.0f - u) - amplitude * u;
        }
        return a;
    };
    const float e = 1.0f / gClothPassClock.deltaTime;
    Vector3f previous = root->GetWorldPosition();
    Vector3f previousVelocity(0, 0, 0);
    // A still root, then two moves of different size and direction.
    const Vector3f moves[] = {{0, 0, 0}, {0.1f, 0, 0}, {0.3f, 0.1f, -0.2f}};
    for (const Vector3f& move : moves)
    {
        root->SetLocalPosition(root->GetLocalPosition() + move);
        const Vector3f random = expectedRandom();
        const Vector3f position = root->GetWorldPosition();
        const Vector3f v = (previous - position) * e;
        const Vector3f expected =
            random + v * (Magnitude(v) * 0.25f) - (previousVelocity - v) * (e * 2.0f);
        previous = position;
        previousVelocity = v;
        LateBehaviourManager::Instance()->IntegratePending();
        LateBehaviourManager::Instance()->Update();
        ExpectNear(ToVector(kit->getExternalAcceleration()), expected, 1e-3f, "acceleration set in LateUpdate");
        if (move.x == 0.0f)
            ExpectNear(ToVector(kit->getExternalAcceleration()), random, 0.0f, "still root: external plus random");
        // The job scales it, and the scene's gravity, by the fixed delta time over the smoothed frame time.
        CallFrameHook(kFrameHookClothUpdate);
        const float factor = gClothPassClock.fixedDeltaTime / manager->GetSmoothedClothFrameTime();
        ExpectNear(ToVector(kit->getExternalAcceleration()), expected * factor, 1e-3f, "scaled by the job");
        ExpectNear(ToVector(cloth->GetKitScene()->getGravity()), manager->GetGravity() * factor, 1e-5f, "gravity");
    }
}

TEST_F(ClothPassTest, ClothScenesAreSizedByTheCpuCountAndFilledByLoad)
{
    const struct
    {
        int32_t cpus;
        int32_t slots;
    } sizes[] = {{1, 1}, {2, 8}, {3, 12}, {8, 32}, {13, 32}};
    for (const auto& size : sizes)
    {
        SetCpuCountOverride(size.cpus);
        PhysicsManager::RecreateSceneIfEmpty();
        EXPECT_EQ(GetClothSceneSlotCount(), size.slots) << size.cpus;
        for (int32_t slot = 0; slot < GetClothSceneSlotCount(); ++slot)
            EXPECT_EQ(GetClothScene(slot), nullptr);
    }

    SetCpuCountOverride(2);
    PhysicsManager::RecreateSceneIfEmpty();
    ASSERT_EQ(GetClothSceneSlotCount(), 8);
    // An empty slot is filled, and the empty scene is given again until a cloth is in it.
    physkit::Scene* first = manager->PickClothScene();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, GetClothScene(0));
    EXPECT_EQ(manager->PickClothScene(), first);
    EXPECT_EQ(ToVector(first->getGravity()), Vector3f(0, -9.81f, 0));
    // Loads by cells per side: a sheet of n x n quads has (n + 1)^2 vertices and 2 n^2 triangles.
    const uint32_t cells[8] = {3, 2, 4, 1, 2, 1, 3, 5};
    for (int32_t slot = 0; slot < 8; ++slot)
    {
        physkit::Scene* scene = manager->PickClothScene();
        ASSERT_EQ(scene, GetClothScene(slot));
        ASSERT_NE(AddKitCloth(*scene, cells[slot]), nullptr);
        EXPECT_EQ(scene->getCloths()[0]->getNbElements(), (cells[slot] + 1) * (cells[slot] + 1) + 2 * cells[slot] * cells[slot]);
    }
    // Every slot holds cloth: the least loaded, slots 3 and 5 tie and the first wins.
    EXPECT_EQ(manager->PickClothScene(), GetClothScene(3));

    // A scene whose last cloth went is released by the next step; its slot is filled again later.
    physkit::Scene* emptied = GetClothScene(3);
    emptied->releaseCloth(*emptied->getCloths()[0]);
    EXPECT_EQ(manager->PickClothScene(), emptied) << "empty scenes are given at once";
    manager->StepCloth();
    EXPECT_EQ(GetClothScene(3), nullptr);
    physkit::Scene* refilled = manager->PickClothScene();
    EXPECT_NE(refilled, nullptr);
    EXPECT_EQ(refilled, GetClothScene(3));
}

TEST_F(ClothPassTest, TheSmoothedFrameTimeFollowsTheFrameDeltaTime)
{
    const float deltas[] = {0.02f, 0.04f, 0.01f, 0.05f};
    float expected = 0.0f;
    for (float delta : deltas)
    {
        gClothPassClock.deltaTime = delta;
        expected = expected == 0.0f ? delta : 0.99f * expected + 0.01f * delta;
        manager->StepCloth();
        EXPECT_FLOAT_EQ(manager->GetSmoothedClothFrameTime(), expected) << delta;
    }
}

TEST_F(ClothPassTest, EightClothScenesAreSteppedByTheWorkersWhileTheMainThreadWaits)
{
    SetCpuCountOverride(2);
    PhysicsManager::RecreateSceneIfEmpty();
    ASSERT_EQ(GetClothSceneSlotCount(), 8);
    std::vector<SkinnedMeshRenderer*> renderers;
    std::vector<SkinnedCloth*> cloths;
    for (int i = 0; i < 8; ++i)
    {
        renderers.push_back(NewRenderer("Cape", MakeMesh(HorizontalQuad()), Vector3f(float(i), 0, 0)));
        cloths.push_back(AddCloth(*renderers.back()->GetGameObjectPtr(), MaxDistances({0, 0, 0.25f, 0.25f})));
        ASSERT_NE(cloths.back()->GetKitCloth(), nullptr);
        EXPECT_EQ(cloths.back()->GetKitScene(), GetClothScene(i)) << "each cloth in its own scene";
    }
    for (int frame = 0; frame < 20; ++frame)
    {
        Frame();
        EXPECT_EQ(GetRunningClothJobCount(), 0);
    }
    // The fixed step of the main scene runs after the wait: no cloth job is left to overlap it.
    manager->FixedUpdate();
    for (size_t i = 0; i < cloths.size(); ++i)
    {
        EXPECT_FALSE(cloths[i]->HasSkinnedBuffers());
        const auto& output = renderers[i]->GetCPUOutput();
        const size_t stride = output.size() / 4;
        EXPECT_EQ(ReadVector(output.data(), 0, stride).y, 0.0f);
        EXPECT_LT(ReadVector(output.data(), 2, stride).y, -0.05f) << "the free row of cloth " << i << " fell";
        EXPECT_GE(ReadVector(output.data(), 2, stride).y, -0.25f - kTolerance);
    }
}

TEST_F(ClothPassTest, WithoutAJobGroupTheClothScenesAreSteppedOnTheMainThread)
{
    SkinnedMeshRenderer* renderer = NewRenderer("Cape", MakeMesh(HorizontalQuad()), Vector3f(0, 0, 0));
    SkinnedCloth* cloth = AddCloth(*renderer->GetGameObjectPtr(), MaxDistances({0, 0, 0.25f, 0.25f}));
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    JobScheduler* scheduler = GetJobScheduler();
    ASSERT_NE(scheduler, nullptr);
    std::vector<int32_t> held;
    for (int32_t group = scheduler->BeginGroup(1); group >= 0; group = scheduler->BeginGroup(1))
        held.push_back(group);
    ASSERT_EQ(static_cast<int32_t>(held.size()), scheduler->GetGroupCount());
    for (int frame = 0; frame < 10; ++frame)
        Frame();
    for (int32_t group : held)
        scheduler->WaitForGroup(group);
    EXPECT_FALSE(cloth->HasSkinnedBuffers());
    const auto& output = renderer->GetCPUOutput();
    EXPECT_LT(ReadVector(output.data(), 3, output.size() / 4).y, -0.05f) << "stepped and written back";
}

TEST_F(ClothPassTest, ANewMeshOnTheRendererRebuildsTheClothAtTheNextSkinningPass)
{
    SkinnedMeshRenderer* renderer = NewRenderer("Cape", MakeMesh(HorizontalQuad()), Vector3f(0, 0, 0));
    SkinnedCloth* cloth = AddCloth(*renderer->GetGameObjectPtr());
    ASSERT_EQ(cloth->simulatedVertexCount, 4u);
    Frame();
    Mesh* triangle = MakeMesh({{{0, 0, 0}, {2, 0, 0}, {0, 0, 2}}, {0, 2, 1}, Vector3f(0, 1, 0), {}, false});
    renderer->SetMesh(PPtr<Mesh>(triangle));
    EXPECT_EQ(cloth->simulatedVertexCount, 4u) << "not before the pass";
    Frame();
    EXPECT_EQ(cloth->m_Mesh.GetInstanceID(), triangle->GetInstanceID());
    EXPECT_EQ(cloth->simulatedVertexCount, 3u);
    EXPECT_EQ(cloth->m_Coefficients.size(), 3u);
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    EXPECT_EQ(cloth->GetKitCloth()->getNbVertices(), 3u);
    EXPECT_EQ(renderer->GetCloth(), cloth);
    ExpectNear(ToVector(cloth->GetKitCloth()->getConstrainPosition(1)), Vector3f(2, 0, 0), 0.05f, "new skin");
}

TEST_F(ClothPassTest, SkinnedBuffersOutsideTheRenderersOutputAreRefused)
{
    SkinnedMeshRenderer* renderer = NewRenderer("Cape", MakeMesh(HorizontalQuad()), Vector3f(0, 0, 0));
    SkinnedCloth* cloth = AddCloth(*renderer->GetGameObjectPtr());
    std::vector<SkinnedMeshRenderer*> skinned;
    SkinnedMeshRenderer::UpdateAllSkinning(false, &skinned);
    cloth->WriteBackSkinnedBuffers();
    // The buffers are only handed over, never written here: the renderer's own output stands for them.
    const SkinnedMeshRenderer::ByteArray& output = renderer->GetCPUOutput();
    uint8_t* begin = const_cast<uint8_t*>(output.data());
    const int32_t stride = static_cast<int32_t>(output.size() / 4);
    IPhysics* physics = GetPhysicsInterface();
    int other = 0;
    const struct
    {
        const char* what;
        void* link;
        uint8_t* positions;
        uint8_t* normals;
        int32_t stride;
        bool accepted;
    } cases[] = {
        {"the renderer's own buffers", cloth, begin, begin + 12, stride, true},
        {"positions past the start", cloth, begin + 4, begin + 16, stride, false},
        {"a stride that runs past the end", cloth, begin, begin + 12, stride + 4, false},
        {"a stride too small for a position", cloth, begin, nullptr, 8, false},
        {"normals beyond a vertex", cloth, begin, begin + stride, stride, false},
        {"a link that is no skinned cloth", &other, begin, begin + 12, stride, false},
        {"no positions", cloth, nullptr, nullptr, stride, false},
    };
    for (const auto& c : cases)
    {
        physics->SetUpSkinnedCloth(c.link, c.positions, c.normals, nullptr, c.stride);
        EXPECT_EQ(cloth->HasSkinnedBuffers(), c.accepted) << c.what;
        cloth->WriteBackSkinnedBuffers();
    }
}

TEST_F(ClothPassTest, BadInputGivesNoClothAndOneMessage)
{
    // No skinned mesh renderer on the game object: one error, nothing built, and nothing more in later frames.
    {
        LogCapture capture;
        GameObject* bare = CreateGameObjectWithComponents("Bare", {"Transform"});
        madeObjects.push_back(bare->GetInstanceID());
        SkinnedCloth* cloth = AddCloth(*bare, MaxDistances({0.1f, 0.2f}));
        EXPECT_EQ(cloth->GetKitCloth(), nullptr);
        Frame();
        Frame();
        EXPECT_EQ(capture.Count("SkinnedCloth requires a SkinnedMeshRenderer"), 1);
        EXPECT_EQ(capture.Lines().size(), 1u);
        // Nothing was built to fit them to: the stored coefficients stay as loaded.
        ASSERT_EQ(cloth->m_Coefficients.size(), 2u);
        EXPECT_EQ(cloth->m_Coefficients[1].maxDistance, 0.2f);
    }
    // A mesh whose triangles cannot be extracted: the extraction's message, no cloth, the renderer left to the
    // main pass.
    {
        LogCapture capture;
        Mesh* lines = MakeMesh(HorizontalQuad());
        const int32_t segments[] = {0, 1, 2, 3};
        ASSERT_TRUE(lines->SetIndices(segments, 4, 0, kMeshTopologyLines, 0));
        SkinnedMeshRenderer* renderer = NewRenderer("Lines", lines, Vector3f(0, 0, 0));
        SkinnedCloth* cloth = AddCloth(*renderer->GetGameObjectPtr());
        EXPECT_EQ(cloth->GetKitCloth(), nullptr);
        EXPECT_EQ(renderer->GetCloth(), nullptr);
        Frame();
        EXPECT_EQ(capture.Count("Failed to extract collision data: non-triangle mesh."), 1);
    }
    // NaN coefficients from data are refused by the kit: the cloth keeps stepping on finite values.
    {
        LogCapture capture;
        SkinnedMeshRenderer* renderer = NewRenderer("Cape", MakeMesh(HorizontalQuad()), Vector3f(0, 0, 0));
        std::vector<ClothConstrainCoefficients> stored = MaxDistances({0, 0, 0.2f, 0.2f});
        stored[2].maxDistance = std::numeric_limits<float>::quiet_NaN();
        SkinnedCloth* cloth = AddCloth(*renderer->GetGameObjectPtr(), stored);
        ASSERT_NE(cloth->GetKitCloth(), nullptr);
        for (int frame = 0; frame < 10; ++frame)
            Frame();
        EXPECT_GT(capture.Count("setConstrainCoefficients"), 0);
        const auto& output = renderer->GetCPUOutput();
        const size_t stride = output.size() / 4;
        for (size_t i = 0; i < 4; ++i)
            EXPECT_TRUE(std::isfinite(ReadVector(output.data(), i, stride).y)) << i;
    }
    // The renderer destroyed between frames: the cloth lets go of its kit cloth at its next update.
    {
        SkinnedMeshRenderer* renderer = NewRenderer("Cape", MakeMesh(HorizontalQuad()), Vector3f(0, 0, 0));
        SkinnedCloth* cloth = AddCloth(*renderer->GetGameObjectPtr());
        ASSERT_NE(cloth->GetKitCloth(), nullptr);
        Frame();
        DestroyObjectWithChecks(renderer, true);
        Frame();
        EXPECT_EQ(cloth->GetKitCloth(), nullptr);
        EXPECT_EQ(cloth->FindRenderer(), nullptr);
        Frame();
    }
}

TEST_F(ClothPassTest, ASkinnedClothThatOutlivesALevelIsBuiltAgainInTheNewClothScenes)
{
    SkinnedMeshRenderer* renderer = NewRenderer("Cape", MakeMesh(HorizontalQuad()), Vector3f(0, 0, 0));
    SkinnedCloth* cloth = AddCloth(*renderer->GetGameObjectPtr(), MaxDistances({0, 0, 0.25f, 0.25f}));
    SkinnedCloth* parked = AddCloth(*NewRenderer("Parked", MakeMesh(HorizontalQuad()), Vector3f(5, 0, 0))->GetGameObjectPtr());
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    ASSERT_NE(parked->GetKitCloth(), nullptr);
    parked->SetEnabled(false);
    Frame();
    // The main scene is empty: it is made anew and the cloth scenes go. Each component lets go of its cloth first;
    // an enabled one is built again, a disabled one waits.
    PhysicsManager::RecreateSceneIfEmpty();
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    EXPECT_EQ(cloth->GetKitScene(), GetClothScene(0));
    EXPECT_EQ(renderer->GetCloth(), cloth);
    EXPECT_EQ(parked->GetKitCloth(), nullptr);
    EXPECT_EQ(GetClothScene(1), nullptr);
    for (int frame = 0; frame < 20; ++frame)
        Frame();
    EXPECT_EQ(GetRunningClothJobCount(), 0);
    const auto& output = renderer->GetCPUOutput();
    EXPECT_LT(ReadVector(output.data(), 3, output.size() / 4).y, -0.05f) << "the rebuilt cloth hangs";
    // Enabled again, the parked one is built at its renderer's next skinning pass.
    parked->SetEnabled(true);
    Frame();
    EXPECT_NE(parked->GetKitCloth(), nullptr);
    EXPECT_EQ(parked->GetKitScene(), GetClothScene(1));
}
