// A skinned mesh renderer of a first scene built by tavix-data, loaded as the player loads its first level: it
// finds its mesh (stored under the old field name), bones and weights, stays queued so its bounds follow the bones
// every frame, and its blend-shape channel binds a curve by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "object/GameManagerLoading.h"
#include "object/GameObject.h"
#include "object/Transform.h"
#include "player/PlayerModuleCalls.h"
#include "player/PlayerStartup.h"
#include "render/BlendshapePropertyBinding.h"
#include "render/CullingScene.h"
#include "render/SkinnedMeshRenderer.h"
#include "tests/FirstLevelTest.h"
#include "tests/support/LogCapture.h"

namespace
{
class SkinnedRendererFromLevelTest : public FirstLevelTest
{
protected:
    SkinnedRendererFromLevelTest() : FirstLevelTest(TAVIX_FIXTURE_DATA "/skinned") {}
};
} // namespace

TEST_F(SkinnedRendererFromLevelTest, TheLoadedRendererFindsItsMeshBonesAndWeightsAndFollowsItsBones)
{
    {
        LogCapture managers;
        ASSERT_EQ(PlayerLoadGlobalManagers("mainData"), "");
    }
    LogCapture capture;
    GetPlayerModuleCalls().loadLevelBlocking("mainData", "sharedassets0.assets", 0);
    std::vector<Object*> found;
    FindObjectsOfClass(ClassIDs::SkinnedMeshRenderer, &found, false);
    ASSERT_EQ(found.size(), 1u);
    auto* renderer = static_cast<SkinnedMeshRenderer*>(found.front());

    Mesh* mesh = renderer->GetCachedMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetName(), std::string("BodyMesh"));
    EXPECT_EQ(renderer->GetBlendShapeCount(), 1u);
    EXPECT_EQ(std::vector<float>(renderer->GetBlendShapeWeights().begin(), renderer->GetBlendShapeWeights().end()),
              std::vector<float>{25});
    ASSERT_EQ(renderer->GetBones().size(), 2u);
    Transform* hip = renderer->GetBones()[0].Resolve();
    ASSERT_NE(hip, nullptr);
    EXPECT_EQ(hip->GetGameObjectPtr()->GetName(), std::string("Hip"));
    EXPECT_EQ(renderer->GetRootTransform(), hip);

    // The player's frame step registers it; with a root bone it stays queued for the next frame.
    FlushRendererUpdates();
    ASSERT_NE(renderer->GetSceneHandle(), kInvalidSceneHandle);
    EXPECT_TRUE(renderer->IsPendingSceneRegistration());
    // Two bones per vertex: the device renormalises normals.
    EXPECT_EQ(renderer->GetTransformKind() & 2, 2);
    const AABB before = GetCullingScene().GetBounds()[renderer->GetSceneHandle()];
    EXPECT_GT(before.m_Extent.x + before.m_Extent.y, 0.0f);

    // Moving the hip (under the rig's scale 2) moves both bones and so the bounds, at the next frame.
    hip->SetLocalPosition(hip->GetLocalPosition() + Vector3f(1, 0, 0));
    FlushRendererUpdates();
    const AABB after = GetCullingScene().GetBounds()[renderer->GetSceneHandle()];
    EXPECT_NEAR(after.m_Center.x - before.m_Center.x, 2.0f, 1e-4f);
    EXPECT_NEAR(after.m_Extent.x, before.m_Extent.x, 1e-4f);

    // A curve on "blendShape.smile" binds the mesh's one channel.
    const IAnimationBinding* binding = GetBlendshapePropertyBinding();
    ASSERT_NE(binding, nullptr);
    GenericBinding generic;
    ASSERT_TRUE(binding->GenerateBinding("blendShape.smile", false, generic));
    BoundProperty bound;
    EXPECT_EQ(binding->BindValue(*renderer, generic, bound), kAnimationFloatValue);
    EXPECT_EQ(bound.value, 0u);
    EXPECT_EQ(capture.Texts(), std::vector<std::string>{});
}
