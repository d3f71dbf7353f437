// A level's interactive cloth built by tavix-data, loaded as the player loads its first level and stepped by the
// fixed steps of the physics scene, on both OpenGL ES devices on Mesa: the sheet pinned along its edge at y = 2
// swings down and hangs its length (2) below the pin, and its cloth renderer draws it there in the material's
// colour over the background, which stays above the pin and beside the sheet.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/Log.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "gfx/gles/tests/GLESTestSupport.h"
#include "object/BehaviourManager.h"
#include "object/GameManagerLoading.h"
#include "persistence/PathNamePersistentManager.h"
#include "persistence/tests/PersistenceTeardown.h"
#include "physics/ClothRenderer.h"
#include "physics/InteractiveCloth.h"
#include "physics/PhysicsManager.h"
#include "player/PlayerModuleCalls.h"
#include "render/CullingScene.h"
#include "render/tests/TestCamera.h"
#include "shaders/Material.h"
#include "tests/gl/PlayerEngineForGL.h"
#include "tests/support/LogCapture.h"

namespace
{
// 4 pixels per unit: the orthographic view spans -4 to 4 on both axes.
constexpr int kSize = 32;

class ClothLevelPixelsTest : public ::testing::TestWithParam<GLESDeviceCase>
{
protected:
    void SetUp() override
    {
        StartPlayerClassesWithoutScripts();
        ASSERT_TRUE(target.Create(GetParam(), kSize));
        folder = StartLevelFolder("tavix-cloth-level", TAVIX_CLOTH_LEVEL);
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override
    {
        UnloadPlayerLevel();
        target.Destroy();
        StopPlayerClasses();
        RemoveTemporaryFolder(folder);
    }

    std::array<int, 3> Pixel(int x, int y)
    {
        std::array<uint8_t, 4> pixel{};
        EXPECT_TRUE(target.Device().ReadbackPixels(GfxRectInt{x, y, 1, 1}, pixel.data()));
        return {pixel[0], pixel[1], pixel[2]};
    }

    GLESTestTarget target;
    std::string folder;
};

INSTANTIATE_TEST_SUITE_P(Devices, ClothLevelPixelsTest, ::testing::ValuesIn(kGLESDeviceCases),
                         [](const ::testing::TestParamInfo<GLESDeviceCase>& info) {
                             return std::string(info.param.name);
                         });
} // namespace

TEST_P(ClothLevelPixelsTest, APinnedSheetHangsItsLengthBelowThePin)
{
    LogCapture capture;
    ASSERT_EQ(PlayerLoadGlobalManagers("mainData"), "");
    GetPlayerModuleCalls().loadLevelBlocking("mainData", "sharedassets0.assets", 0);
    Renderer::FlushPendingSceneRegistrations();
    PhysicsManager* physics = GetPhysicsManager();
    ASSERT_NE(physics, nullptr);
    // Five seconds of fixed steps: the cloth's behaviour first, then the scene.
    for (int i = 0; i < 250; ++i)
    {
        FixedBehaviourManager::Instance()->Update();
        physics->FixedUpdate();
    }
    CullingScene& scene = GetCullingScene();
    ClothRenderer* renderer = nullptr;
    for (int32_t i = 0; i < scene.GetNodeCount(); ++i)
        if (BaseRenderer* node = scene.GetNodes()[i].renderer)
            if (auto* cloth = dynamic_cast<ClothRenderer*>(node))
                renderer = cloth;
    ASSERT_NE(renderer, nullptr) << "the cloth renderer is in the scene";
    renderer->UpdateTransformInfo();

    GfxDeviceGLES& device = target.Device();
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    device.Clear(kGfxClearAll, blue, 1.0f, 0);
    TestCamera camera;
    camera.view.SetIdentity();
    camera.projection.SetOrtho(-4, 4, -4, 4, -10, 10);
    camera.Begin();
    EXPECT_EQ(camera.RenderRenderer(*renderer), 1);

    const float pin = 2.0f, length = 2.0f;
    const struct
    {
        float x, y;
        std::array<int, 3> color;
    } cases[] = {
        {0.0f, pin - 0.25f * length, {255, 0, 0}}, {-0.5f, pin - 0.5f * length, {255, 0, 0}},
        {0.5f, pin - 0.8f * length, {255, 0, 0}},                                   // inside the hanging sheet
        {0.0f, pin + 0.75f, {0, 0, 255}}, {-0.5f, pin + 0.75f, {0, 0, 255}},        // above the pin
        {1.75f, pin - 0.5f * length, {0, 0, 255}}, {-1.75f, pin - 0.5f * length, {0, 0, 255}},  // beside it
        {0.0f, pin - length - 0.75f, {0, 0, 255}},                                   // below it
    };
    for (const auto& c : cases)
    {
        const int x = static_cast<int>((c.x + 4) * 4), y = static_cast<int>((c.y + 4) * 4);
        const std::array<int, 3> pixel = Pixel(x, y);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(pixel[i], c.color[i], 2) << "world (" << c.x << ", " << c.y << "), channel " << i;
    }
    for (const CapturedLine& line : capture.Lines())
        EXPECT_TRUE(line.printType != kConsoleError && line.printType != kConsoleAssert) << line.text;
}
