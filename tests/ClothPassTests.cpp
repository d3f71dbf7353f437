// The cloth pass as tavix-player installs it: the stand-in physics module is the engine's physics interface and
// steps in the frame's cloth hook. A skinned renderer linked to a cloth is left to the cloth pass by the frame's
// main skinning pass; the cloth pass hands the cloth vertices relative to the root's position (world
// orientation), the cloth falls under gravity no further than its maximum distance from them, and the result,
// turned into the root's frame, reaches the renderer's vertex buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/ModuleInterfaces.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GfxDeviceStats.h"
#include "gfx/RecordingGfxDevice.h"
#include "gfx/RecordingVBO.h"
#include "object/AddComponent.h"
#include "object/DestroyObject.h"
#include "object/GameObject.h"
#include "object/Transform.h"
#include "player/EngineRegistration.h"
#include "player/FrameHooks.h"
#include "player/PlayerModuleCalls.h"
#include "tests/StandInPhysics.h"
#include "render/Mesh.h"
#include "render/SkinnedMeshRenderer.h"
#include "tests/FirstLevelTest.h"

namespace
{
constexpr float kTolerance = 1e-5f;
// The mesh's vertices; all follow bone 0, the root, with the identity bind pose.
const Vector3f kVertices[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

void ExpectNear(const Vector3f& actual, const Vector3f& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, kTolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, kTolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, kTolerance) << what;
}

Vector3f ReadPosition(const uint8_t* bytes, size_t vertex, size_t stride)
{
    Vector3f p;
    std::memcpy(&p, bytes + vertex * stride, sizeof(p));
    return p;
}

// The engine as the player has it (its classes and module calls), on a device that makes buffers.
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
        replacedPhysics = InstallStandInPhysics();
        physics = GetStandInPhysics();
    }
    void TearDown() override
    {
        ClearFrameHooks();
        SetPhysicsInterface(replacedPhysics);
        // The module outlives the test: it keeps no cloth of this test's renderers.
        if (physics != nullptr)
            physics->DetachAllCloths();
        FirstLevelTest::TearDown();
    }

    // A renderer whose root bone sits at (2, 3, 0), turned 90 degrees about z; seen, so it is on the list.
    SkinnedMeshRenderer* NewRenderer(const char* name)
    {
        Transform* root = CreateGameObjectWithComponents("Root", {"Transform"})->FindTransform();
        root->SetLocalPosition(Vector3f(2, 3, 0));
        const float half = std::sqrt(0.5f);
        root->SetLocalRotation(Quaternionf{0, 0, half, half});
        auto* mesh =
            static_cast<Mesh*>(Object::CreateFromClassID(ClassIDs::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->SetVertices(kVertices, 3);
        const int32_t triangle[] = {0, 1, 2};
        mesh->SetTriangles(triangle, 3, 0);
        mesh->m_Skin.resize(3);
        for (BoneInfluence& influence : mesh->m_Skin)
            influence.weight[0] = 1.0f;
        mesh->m_BindPose.assign(1, Matrix4x4f());
        GameObject* gameObject = CreateGameObjectWithComponents(name, {"Transform", "SkinnedMeshRenderer"});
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

    StandInPhysics* physics = nullptr;
    IPhysics* replacedPhysics = nullptr;
};
} // namespace

TEST_F(ClothPassTest, TheStandInInstalledAsPhysicsModuleStepsItsClothInTheFrame)
{
    ASSERT_NE(physics, nullptr);
    EXPECT_EQ(GetPhysicsInterface(), physics);
    ASSERT_NE(GetFrameHook(kFrameHookClothUpdate), nullptr);

    // The frame's cloth hook runs the cloth pass, the player's skinning call the main pass: each takes its own.
    SkinnedMeshRenderer* plain = NewRenderer("Body");
    SkinnedMeshRenderer* caped = NewRenderer("Cape");
    StandInCloth* cloth = physics->AttachCloth(*caped);
    ASSERT_NE(cloth, nullptr);
    EXPECT_EQ(caped->GetCloth(), cloth);
    CallFrameHook(kFrameHookClothUpdate);
    EXPECT_EQ(cloth->GetTargets().size(), 3u);
    EXPECT_FALSE(cloth->HasSkinnedBuffers());   // written back and forgotten
    EXPECT_EQ(plain->GetVertexBuffer(), nullptr);

    ASSERT_NE(GetPlayerModuleCalls().updateAllSkinning, nullptr);
    device->GetFrameStats().ResetCounters();
    GetPlayerModuleCalls().updateAllSkinning();
    EXPECT_EQ(device->GetFrameStats().cpuSkinnedMeshes, 1);
    EXPECT_NE(plain->GetVertexBuffer(), nullptr);
}

TEST_F(ClothPassTest, TheMainPassLeavesClothRenderersToTheClothPassWhichSkinsRelativeToTheRoot)
{
    SkinnedMeshRenderer* plain = NewRenderer("Body");
    SkinnedMeshRenderer* caped = NewRenderer("Cape");
    StandInCloth* cloth = physics->AttachCloth(*caped);
    ASSERT_NE(cloth, nullptr);

    SkinnedMeshRenderer::UpdateAllSkinning(true, nullptr);
    EXPECT_NE(plain->GetVertexBuffer(), nullptr);
    EXPECT_EQ(caped->GetVertexBuffer(), nullptr);
    EXPECT_TRUE(caped->GetCPUOutput().empty());

    std::vector<SkinnedMeshRenderer*> skinned;
    SkinnedMeshRenderer::UpdateAllSkinning(false, &skinned);
    EXPECT_EQ(skinned, std::vector<SkinnedMeshRenderer*>{caped});
    // Rotated by the root (90 degrees about z), its position (2, 3, 0) taken away: (x, y) -> (-y, x).
    ASSERT_EQ(cloth->GetTargets().size(), 3u);
    ASSERT_EQ(caped->GetCPUOutput().size(), 3u * sizeof(Vector3f));
    for (size_t i = 0; i < 3; ++i)
    {
        const Vector3f expected(-kVertices[i].y, kVertices[i].x, 0);
        ExpectNear(cloth->GetTargets()[i], expected, "target handed to the cloth");
        ExpectNear(ReadPosition(caped->GetCPUOutput().data(), i, sizeof(Vector3f)), expected, "CPU output");
    }
    // Left alone, the buffers would be written back by a later step; this test's pass ends here.
    cloth->WriteBackSkinnedBuffers();
}

TEST_F(ClothPassTest, TheClothFallsUnderGravityWithinItsMaximumDistanceAndTheResultIsDrawn)
{
    // Two steps of 0.1 s: gravity alone moves a particle g t^2 down, then its kept (2 % damped) velocity and
    // gravity again; a maximum distance of 0.05 holds it there.
    const float drop = 9.81f * 0.01f;
    const float freeFall[2] = {drop, drop + 0.98f * drop + drop};
    struct Case
    {
        float maxDistance;
        float expectedDrop[2];
    } const cases[] = {
        {1.0f, {freeFall[0], freeFall[1]}},
        {0.05f, {0.05f, 0.05f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.maxDistance);
        SkinnedMeshRenderer* renderer = NewRenderer("Cape");
        StandInCloth* cloth = physics->AttachCloth(*renderer, c.maxDistance);
        ASSERT_NE(cloth, nullptr);
        for (int step = 0; step < 2; ++step)
        {
            physics->StepCloth(0.1f);
            ASSERT_EQ(cloth->GetParticles().size(), 3u);
            const float d = c.expectedDrop[step];
            for (size_t i = 0; i < 3; ++i)
            {
                ExpectNear(cloth->GetParticles()[i], cloth->GetTargets()[i] + Vector3f(0, -d, 0), "particle");
                // Drawn in the root's frame: the world's downward drop turns into -x under the root's rotation.
                ExpectNear(ReadPosition(renderer->GetCPUOutput().data(), i, sizeof(Vector3f)),
                           kVertices[i] + Vector3f(-d, 0, 0), "CPU output");
            }
            // The vertex buffer holds the cloth's result.
            auto* vbo = static_cast<RecordingVBO*>(renderer->GetVertexBuffer());
            ASSERT_NE(vbo, nullptr);
            ASSERT_GE(vbo->vertexBytes.size(), renderer->GetCPUOutput().size());
            EXPECT_EQ(std::memcmp(vbo->vertexBytes.data() + vbo->GetStream(0).offset,
                                  renderer->GetCPUOutput().data(), renderer->GetCPUOutput().size()),
                      0);
        }
        DestroyGameObjectHierarchy(*renderer->GetGameObjectPtr());
    }
}

TEST_F(ClothPassTest, DetachedOrDestroyedRenderersLeaveTheClothPass)
{
    SkinnedMeshRenderer* renderer = NewRenderer("Cape");
    ASSERT_NE(physics->AttachCloth(*renderer), nullptr);
    physics->DetachCloth(renderer->GetInstanceID());
    EXPECT_EQ(renderer->GetCloth(), nullptr);
    EXPECT_EQ(physics->GetClothCount(), 0u);
    // Back on the main pass.
    SkinnedMeshRenderer::UpdateAllSkinning(true, nullptr);
    EXPECT_NE(renderer->GetVertexBuffer(), nullptr);

    // A cloth whose renderer is gone is dropped by the next step, which then skins nothing.
    ASSERT_NE(physics->AttachCloth(*renderer), nullptr);
    DestroyGameObjectHierarchy(*renderer->GetGameObjectPtr());
    physics->StepCloth(0.1f);
    EXPECT_EQ(physics->GetClothCount(), 0u);
    // A renderer without a mesh gets no cloth.
    GameObject* bare = CreateGameObjectWithComponents("Bare", {"Transform", "SkinnedMeshRenderer"});
    EXPECT_EQ(physics->AttachCloth(*static_cast<SkinnedMeshRenderer*>(
                  bare->FindComponentOfExactClass(ClassIDs::SkinnedMeshRenderer))),
              nullptr);
}
