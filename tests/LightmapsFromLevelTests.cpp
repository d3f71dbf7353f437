// Lightmap settings of levels built by tavix-data: the first level's settings fill manager slot 20 and its
// lightmap table from the stored textures, and an additive level of another lightmaps mode is merged into them
// (the mode warning, its renderers' indices moved past the present lightmaps, its lightmaps appended).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "object/GameManagerLoading.h"
#include "object/GameObject.h"
#include "persistence/AsyncOperation.h"
#include "player/LevelLoading.h"
#include "player/PlayerModuleCalls.h"
#include "player/PlayerStartup.h"
#include "render/LightmapSettings.h"
#include "render/MeshRenderer.h"
#include "tests/FirstLevelTest.h"
#include "tests/support/LogCapture.h"
#include "textures/Texture2D.h"

namespace
{
class LightmapsFromLevelTest : public FirstLevelTest
{
protected:
    LightmapsFromLevelTest() : FirstLevelTest(TAVIX_FIXTURE_DATA "/lightmaps") {}

    static InstanceID TextureNamed(const char* name)
    {
        std::vector<Object*> textures;
        FindObjectsOfClass(ClassIDs::Texture2D, &textures, false);
        for (Object* texture : textures)
            if (std::string(texture->GetName()) == name)
                return texture->GetInstanceID();
        return 0;
    }
    // The lightmap index of the renderer on the named game object; -2 when there is none.
    static int32_t LightmapIndexOf(const char* gameObjectName)
    {
        std::vector<Object*> renderers;
        FindObjectsOfClass(ClassIDs::MeshRenderer, &renderers, false);
        for (Object* object : renderers)
        {
            auto* renderer = static_cast<MeshRenderer*>(object);
            if (renderer->GetGameObjectPtr() != nullptr && std::string(renderer->GetGameObjectPtr()->GetName()) ==
                                                               gameObjectName)
                return renderer->GetLightmapIndexInt();
        }
        return -2;
    }
};
} // namespace

TEST_F(LightmapsFromLevelTest, FirstLevelFillsTheTableAndAnAdditiveLevelIsMergedIntoIt)
{
    {
        LogCapture managers;
        ASSERT_EQ(PlayerLoadGlobalManagers("mainData"), "");
    }
    SET_PLAYER_MODULE_CALL(mergeAdditiveLightmaps, &MergeAdditiveLightmaps);
    LogCapture capture;
    GetPlayerModuleCalls().loadLevelBlocking("mainData", "sharedassets0.assets", 0);

    LightmapSettings* settings = GetLightmapSettingsPtr();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->GetLightmapsMode(), kLightmapsModeDual);
    EXPECT_TRUE(settings->UseDualLightmapsInForward());
    const InstanceID far = TextureNamed("LitFar");
    const InstanceID near = TextureNamed("LitNear");
    ASSERT_NE(far, 0);
    ASSERT_NE(near, 0);
    {
        const LightmapTable& table = GetCurrentLightmapTable();
        ASSERT_EQ(table.lightmaps.size(), 2u);
        EXPECT_EQ(table.lightmaps[0].lightmap, far);
        EXPECT_EQ(table.lightmaps[0].indirectLightmap, near);
        EXPECT_EQ(table.lightmaps[1].lightmap, near);
        EXPECT_EQ(table.lightmaps[1].indirectLightmap, 0);
        EXPECT_EQ(table.mode, kLightmapsModeDual);
    }
    EXPECT_EQ(LightmapIndexOf("Floor"), 1);
    std::vector<Object*> groups;
    FindObjectsOfClass(ClassIDs::LightProbeGroup, &groups, false);
    EXPECT_EQ(groups.size(), 1u);
    EXPECT_EQ(capture.Texts(), std::vector<std::string>{});

    // The annex level: directional lightmaps, one lightmap, a lightmapped renderer and one without a lightmap.
    AsyncOperation* additive = LoadLevelFromScript("Annex", -1, true, false);
    ASSERT_NE(additive, nullptr) << capture.All();
    GetPlayerModuleCalls().integratePreloadedObjects();
    EXPECT_TRUE(additive->IsDone());
    additive->Release();

    const std::vector<CapturedLine> lines = capture.Lines();
    ASSERT_EQ(lines.size(), 1u) << capture.All();
    EXPECT_EQ(lines[0].printType, kConsoleWarning);
    EXPECT_EQ(capture.Count("The loaded level has a different lightmaps mode than the current one. Current: Dual "
                            "Lightmaps. Loaded: Directional Lightmaps. Will use: Dual Lightmaps."),
              1);
    ASSERT_EQ(GetLightmapSettingsPtr(), settings);
    EXPECT_EQ(settings->GetLightmapsMode(), kLightmapsModeDual);
    EXPECT_EQ(LightmapIndexOf("Annex"), 0 + 2);
    EXPECT_EQ(LightmapIndexOf("Plain"), -1);
    EXPECT_EQ(LightmapIndexOf("Floor"), 1);
    const LightmapTable& table = GetCurrentLightmapTable();
    ASSERT_EQ(table.lightmaps.size(), 3u);
    EXPECT_EQ(table.lightmaps[0].lightmap, far);
    EXPECT_EQ(table.lightmaps[2].lightmap, TextureNamed("AnnexMap"));
    EXPECT_NE(table.lightmaps[2].lightmap, 0);
    // The annex's own settings were merged and destroyed.
    std::vector<Object*> allSettings;
    FindObjectsOfClass(ClassIDs::LightmapSettings, &allSettings, false);
    EXPECT_EQ(allSettings, std::vector<Object*>{settings});
}
