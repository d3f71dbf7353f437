// A level's skinned cloth built by tavix-data, loaded as the player loads its first level and stepped by the frame's
// cloth hook, on both OpenGL ES devices on Mesa. The skin puts the sheet's top row at y = 2 and its bottom row at
// y = 1, from x = -0.75 to 1.25; the top row is held at maximum distance 0, the bottom row may stray 0.5 and its
// links are too weak to hold its corners against gravity. The drawn sheet's top edge stays where the skin puts it, its
// free corners hang the whole maximum distance below their skinned place, and no part of it further.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/Log.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "gfx/gles/tests/GLESTestSupport.h"
#include "object/BehaviourManager.h"
#include "object/GameManagerLoading.h"
#include "persistence/PathNamePersistentManager.h"
#include "persistence/tests/PersistenceTeardown.h"
#include "physics/PhysicsHooks.h"
#include "physics/PhysicsManager.h"
#include "physics/SkinnedCloth.h"
#include "player/FrameHooks.h"
#include "player/PlayerModuleCalls.h"
#include "render/CullingScene.h"
#include "render/SkinnedMeshRenderer.h"
#include "render/tests/TestCamera.h"
#include "tests/gl/PlayerEngineForGL.h"
#include "tests/support/LogCapture.h"

namespace
{
// The view spans x from -1 to 2 and y from 0 to 3 over 96 pixels: 32 pixels per unit.
constexpr int kSize = 96;
constexpr float kLeft = -1.0f, kBottom = 0.0f, kSpan = 3.0f;
constexpr float kPixelsPerUnit = kSize / kSpan;

class SkinnedClothPixelsTest : public ::testing::TestWithParam<GLESDeviceCase>
{
protected:
    void SetUp() override
    {
        StartPlayerClassesWithoutScripts();
        ASSERT_TRUE(target.Create(GetParam(), kSize));
        folder = StartLevelFolder("tavix-skinned-cloth-level", TAVIX_SKINNED_CLOTH_LEVEL);
        ASSERT_FALSE(folder.empty());
        // Frames of 0.02 s, the level's fixed step; the physics classes start again to fill their frame hooks as
        // the player has them, its module calls installed first.
        savedHooks = GetPhysicsPlayerHooks();
        PhysicsPlayerHooks hooks = savedHooks;
        hooks.time.fixedDeltaTime = [] { return 0.02f; };
        hooks.time.deltaTime = [] { return 0.02f; };
        hooks.time.invDeltaTime = [] { return 50.0f; };
        SetPhysicsPlayerHooks(hooks);
        PhysicsManager::CleanupClass();
        PhysicsManager::InitializeClass();
    }
    void TearDown() override
    {
        UnloadPlayerLevel();
        SetPhysicsPlayerHooks(savedHooks);
        target.Destroy();
        StopPlayerClasses();
        RemoveTemporaryFolder(folder);
    }

    bool IsRed(float wx, float wy)
    {
        std::array<uint8_t, 4> pixel{};
        const int x = static_cast<int>((wx - kLeft) * kPixelsPerUnit), y = static_cast<int>((wy - kBottom) * kPixelsPerUnit);
        EXPECT_TRUE(target.Device().ReadbackPixels(GfxRectInt{x, y, 1, 1}, pixel.data()));
        return pixel[0] > 250 && pixel[2] < 5;
    }

    // The lowest red pixel row at the world column, as a world height of the row's centre; -1 when none.
    float LowestRed(float wx)
    {
        for (int y = 0; y < kSize; ++y)
        {
            const float wy = kBottom + (float(y) + 0.5f) / kPixelsPerUnit;
            if (IsRed(wx, wy))
                return wy;
        }
        return -1.0f;
    }

    float HighestRed(float wx)
    {
        for (int y = kSize - 1; y >= 0; --y)
        {
            const float wy = kBottom + (float(y) + 0.5f) / kPixelsPerUnit;
            if (IsRed(wx, wy))
                return wy;
        }
        return -1.0f;
    }

    GLESTestTarget target;
    std::string folder;
    PhysicsPlayerHooks savedHooks;
};

INSTANTIATE_TEST_SUITE_P(Devices, SkinnedClothPixelsTest, ::testing::ValuesIn(kGLESDeviceCases),
                         [](const ::testing::TestParamInfo<GLESDeviceCase>& info) {
                             return std::string(info.param.name);
                         });
} // namespace

TEST_P(SkinnedClothPixelsTest, TheFreeRowHangsItsMaximumDistanceAndThePinnedRowStaysOnTheSkin)
{
    LogCapture capture;
    ASSERT_EQ(PlayerLoadGlobalManagers("mainData"), "");
    GetPlayerModuleCalls().loadLevelBlocking("mainData", "sharedassets0.assets", 0);
    Renderer::FlushPendingSceneRegistrations();
    ASSERT_NE(GetFrameHook(kFrameHookClothUpdate), nullptr);
    CullingScene& scene = GetCullingScene();
    SkinnedMeshRenderer* renderer = nullptr;
    for (int32_t i = 0; i < scene.GetNodeCount(); ++i)
        if (BaseRenderer* node = scene.GetNodes()[i].renderer)
            if (auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(node))
                renderer = skinned;
    ASSERT_NE(renderer, nullptr) << "the skinned renderer is in the scene";
    ASSERT_NE(Tavix::SkinnedCloth::FromLink(renderer->GetCloth()), nullptr) << "linked to its skinned cloth";
    // No camera culls here: the renderer is seen as the player's camera would see it.
    renderer->BecameVisible();
    // Four seconds of frames: the late behaviours, then the cloth hook.
    for (int i = 0; i < 200; ++i)
    {
        LateBehaviourManager::Instance()->IntegratePending();
        LateBehaviourManager::Instance()->Update();
        CallFrameHook(kFrameHookClothUpdate);
    }
    renderer->UpdateTransformInfo();

    GfxDeviceGLES& device = target.Device();
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    device.Clear(kGfxClearAll, blue, 1.0f, 0);
    TestCamera camera;
    camera.view.SetIdentity();
    camera.projection.SetOrtho(kLeft, kLeft + kSpan, kBottom, kBottom + kSpan, -10, 10);
    camera.Begin();
    EXPECT_EQ(camera.RenderRenderer(*renderer), 1);

    // The skin's places, from the level: the rig's root at (0.25, 0.5), the mesh's rows at y 1.5 and 0.5, its
    // columns at x -1 to 1.
    const float top = 2.0f, bottom = 1.0f, left = -0.75f, right = 1.25f, maxDistance = 0.5f;
    const float pixel = 1.0f / kPixelsPerUnit;
    for (float x : {left + 2 * pixel, 0.25f, right - 2 * pixel})
    {
        SCOPED_TRACE(x);
        EXPECT_NEAR(HighestRed(x), top, 2 * pixel) << "the pinned row stays on the skin";
        const float lowest = LowestRed(x);
        EXPECT_GE(lowest, bottom - maxDistance - 2 * pixel) << "never past the maximum distance";
        EXPECT_LT(lowest, bottom - 4 * pixel) << "below the skin's place";
        // A corner has the fewest links to hold it up: it hangs the whole distance.
        if (x != 0.25f)
            EXPECT_NEAR(lowest, bottom - maxDistance, 2 * pixel) << "the free corner hangs its maximum distance";
    }
    // Beside the sheet: the pinned corners keep their columns.
    EXPECT_FALSE(IsRed(left - 3 * pixel, top - 0.1f));
    EXPECT_FALSE(IsRed(right + 3 * pixel, top - 0.1f));
    EXPECT_TRUE(IsRed(left + 3 * pixel, top - 0.1f));
    EXPECT_TRUE(IsRed(right - 3 * pixel, top - 0.1f));
    for (const CapturedLine& line : capture.Lines())
        EXPECT_TRUE(line.printType != kConsoleError && line.printType != kConsoleAssert) << line.text;
}
