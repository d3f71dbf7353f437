// The shadow level (tests/fixtures/shadow_level) built by tavix-data, loaded as the player loads its first level
// and played for one PlayerLoop on the OpenGL ES 3.0 device: the camera's forward loop renders the directional
// light's shadow map with the cube among its casters and the spot light's map with the block, and both maps are
// back in the temporary pool afterwards.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/InitCleanupRegistrar.h"
#include "core/Log.h"
#include "core/ThreadID.h"
#include "gfx/GfxDeviceStats.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/gles/tests/GLESTestSupport.h"
#include "object/ClassRegistry.h"
#include "object/GameManagerLoading.h"
#include "object/ManagerContext.h"
#include "object/MessageDispatch.h"
#include "object/Object.h"
#include "persistence/PathNamePersistentManager.h"
#include "persistence/PersistentManager.h"
#include "persistence/tests/PersistenceTeardown.h"
#include "player/EngineRegistration.h"
#include "player/PlayerLoop.h"
#include "player/PlayerModuleCalls.h"
#include "tests/gl/PlayerEngineForGL.h"
#include "tests/support/LogCapture.h"
#include "textures/RenderBufferManager.h"

namespace
{
// The frame's device statistics are reset as the frame ends; the last step before that reads them.
int32_t gCastersThisFrame = -1;
void (*gRunGameCenterCallback)() = nullptr;
void ReadCastersThenRunGameCenterCallback()
{
    gCastersThisFrame = GetMainGfxDevice().GetFrameStats().shadowCasters;
    if (gRunGameCenterCallback != nullptr)
        gRunGameCenterCallback();
}

class ShadowLevelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartPlayerClassesWithoutScripts();
        // The player's shell answers the machine's memory; the video memory budget of the shadow maps follows it.
        SetPhysicalMemoryQuery([] { return 2048; });
        ASSERT_TRUE(target.Create(kGLESDeviceCases[1], 64));

        std::string pattern = (std::filesystem::temp_directory_path() / "tavix-shadow-level-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        const std::string command =
            std::string(TAVIX_DATA_TOOL) + " build " + TAVIX_SHADOW_LEVEL + " " + folder + "/mainData";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
        std::filesystem::copy_file(TAVIX_DEFAULT_RESOURCES, folder + "/tavix default resources");
        SetBaseDirectory(folder);
        CreatePersistentManager();
        // As the player's start-up maps the built-in resources to the bundle's copy.
        PersistentManager::GetGlobal()->SetPathRemap("library/tavix default resources", folder + "/tavix default resources");
        InstallPlayerModuleCalls();
        PlayerModuleCalls calls = GetPlayerModuleCalls();
        gRunGameCenterCallback = calls.runGameCenterCallback;
        calls.runGameCenterCallback = &ReadCastersThenRunGameCenterCallback;
        SetPlayerModuleCalls(calls);
        gCastersThisFrame = -1;
    }
    void TearDown() override
    {
        if (GetPlayerModuleCalls().deletePreloadManager != nullptr)
            GetPlayerModuleCalls().deletePreloadManager();
        SetPlayerModuleCalls(PlayerModuleCalls());
        DestroyTempRenderTexturePool();
        UnloadObjectsAndPersistence();
        target.Destroy();
        SetPhysicalMemoryQuery(nullptr);
        StopPlayerClasses();
        RemoveTemporaryFolder(folder);
    }

    GLESTestTarget target;
    std::string folder;
};
} // namespace

TEST_F(ShadowLevelTest, OneFrameRendersTheSunsAndTheSpotsMapsAndReturnsThem)
{
    LogCapture capture;
    ASSERT_EQ(PlayerLoadGlobalManagers("mainData"), "");
    GetPlayerModuleCalls().loadLevelBlocking("mainData", "sharedassets0.assets", 0);
    ASSERT_TRUE(PlayerLoop());
    // The floor receives and casts nothing; each cube has one caster part (its one material). The sun's one split
    // draws the cube and the block; the spot light's map only the block, the cube lying outside its cone.
    EXPECT_EQ(gCastersThisFrame, 2 + 1);
    TempRenderTexturePool* pool = GetTempRenderTexturePoolIfExists();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->GetTakenCount(), 0);
    EXPECT_EQ(pool->GetFreeCount(), 2);
    for (const CapturedLine& line : capture.Lines())
        EXPECT_TRUE(line.printType != kConsoleError && line.printType != kConsoleAssert) << line.text;
}
