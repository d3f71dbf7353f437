// Mesh filters and renderers of a level built by tavix-data, loaded as the player loads its first level, on both
// OpenGL ES devices on Mesa: the test camera hands the scene's renderers to RenderBatcher with their material's pass,
// the three unit quads in a row draw as one batch and the stretched quad alone (two draw calls), and the pixels
// show each quad where its transform puts it, the stretched one over its scaled rectangle.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/File.h"
#include "core/InitCleanupRegistrar.h"
#include "core/Log.h"
#include "core/ThreadID.h"
#include "gfx/GfxDeviceStats.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "gfx/gles/tests/GLESTestSupport.h"
#include "object/ClassRegistry.h"
#include "object/GameManagerLoading.h"
#include "object/ManagerContext.h"
#include "object/MessageDispatch.h"
#include "object/Object.h"
#include "persistence/PathNamePersistentManager.h"
#include "persistence/tests/PersistenceTeardown.h"
#include "player/EngineRegistration.h"
#include "player/PlayerModuleCalls.h"
#include "tests/gl/PlayerEngineForGL.h"
#include "render/CullingScene.h"
#include "render/MeshRenderer.h"
#include "render/tests/TestCamera.h"
#include "shaders/Material.h"
#include "tests/support/LogCapture.h"

namespace
{
// 4 pixels per unit: the orthographic view spans -4 to 4 on both axes.
constexpr int kSize = 32;

class LevelMeshPixelsTest : public ::testing::TestWithParam<GLESDeviceCase>
{
protected:
    void SetUp() override
    {
        StartPlayerClassesWithoutScripts();
        ASSERT_TRUE(target.Create(GetParam(), kSize));

        std::string pattern = (std::filesystem::temp_directory_path() / "tavix-level-meshes-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        const std::string command =
            std::string(TAVIX_DATA_TOOL) + " build " + TAVIX_MESH_RENDERER_LEVEL + " " + folder + "/mainData";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
        SetBaseDirectory(folder);
        CreatePersistentManager();
        InstallPlayerModuleCalls();
    }
    void TearDown() override
    {
        // The textures and meshes free their device copies while the device is still there.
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

INSTANTIATE_TEST_SUITE_P(Devices, LevelMeshPixelsTest, ::testing::ValuesIn(kGLESDeviceCases),
                         [](const ::testing::TestParamInfo<GLESDeviceCase>& info) {
                             return std::string(info.param.name);
                         });
} // namespace

TEST_P(LevelMeshPixelsTest, TheLevelsQuadsDrawWhereTheirTransformsPutThem)
{
    LogCapture capture;
    ASSERT_EQ(PlayerLoadGlobalManagers("mainData"), "");
    GetPlayerModuleCalls().loadLevelBlocking("mainData", "sharedassets0.assets", 0);
    // The player's frame registers the renderers that became drawable.
    Renderer::FlushPendingSceneRegistrations();
    CullingScene& scene = GetCullingScene();
    std::vector<BaseRenderer*> renderers;
    for (int32_t i = 0; i < scene.GetNodeCount(); ++i)
        if (scene.GetNodes()[i].renderer != nullptr)
            renderers.push_back(scene.GetNodes()[i].renderer);
    ASSERT_EQ(renderers.size(), 4u);
    Material* material = renderers[0]->GetMaterial(0).Resolve();
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->GetName(), "Red");

    GfxDeviceGLES& device = target.Device();
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    device.Clear(kGfxClearAll, blue, 1.0f, 0);
    TestCamera camera;
    camera.view.SetIdentity();
    camera.projection.SetOrtho(-4, 4, -4, 4, -1, 1);
    device.GetFrameStats().ResetCounters();
    camera.RenderBatched(renderers, *material);
    EXPECT_EQ(device.GetFrameStats().drawCalls, 2) << "the row in one batch, the stretched quad alone";

    const struct
    {
        float x, y;
        std::array<int, 3> color;
    } cases[] = {
        {-3, -1, {255, 0, 0}},  {0, -1, {255, 0, 0}},  {3, -1, {255, 0, 0}},   // the row of unit quads
        {-1.5f, -1, {0, 0, 255}}, {0, 0.25f, {0, 0, 255}},                     // between and above them
        {-1.25f, 2, {255, 0, 0}}, {1.25f, 2, {255, 0, 0}},                     // inside the stretched quad
        {-1.75f, 2, {0, 0, 255}}, {1.75f, 2, {0, 0, 255}}, {0, 2.75f, {0, 0, 255}},   // just outside it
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
