// Tests of the settings managers preloaded from a written "mainData" through the persistent manager, as the
// start-up without graphics does.
#include "object/GameManagerLoading.h"
#include "persistence/AssetFileWriter.h"
#include "persistence/BuildSettings.h"
#include "persistence/PlayerSettings.h"
#include "persistence/QualitySettings.h"
#include "persistence/tests/SettingsManagerFixture.h"

namespace
{
class SettingsPreloadTest : public SettingsPersistentTest
{
protected:
    void TearDown() override
    {
        SetQualitySettingsHooks({});
        SettingsPersistentTest::TearDown();
    }

    // "mainData" with the five settings managers; the input manager and graphics settings are stand-ins.
    void WriteMainData()
    {
        auto* player = Create<PlayerSettings>();
        player->companyName = "Studio";
        player->targetIOSGraphics = 9000;
        auto* build = Create<BuildSettings>();
        build->levels = {"Assets/Menu.scene", "Assets/Fight.scene", "Assets/Credits.scene"};
        auto* quality = Create<QualitySettings>();
        quality->Reset();
        Object* input = Object::CreateFromClassID(ClassIDs::InputManager, 0, kMemBaseObject, kCreateObjectDefault);
        Object* graphics = Object::CreateFromClassID(ClassIDs::GraphicsSettings, 0, kMemBaseObject, kCreateObjectDefault);

        AssetFileWriter writer;
        ASSERT_TRUE(writer.AddObject(*player, 1));
        ASSERT_TRUE(writer.AddObject(*input, 2));
        ASSERT_TRUE(writer.AddObject(*build, 3));
        ASSERT_TRUE(writer.AddObject(*graphics, 4));
        ASSERT_TRUE(writer.AddObject(*quality, 5));
        ASSERT_TRUE(writer.WriteToFile(folder + "/mainData"));
        for (Object* object : std::initializer_list<Object*>{player, input, build, graphics, quality})
            DeleteObjectNow(object);
    }
};
} // namespace

TEST_F(SettingsPreloadTest, PreloadReadsTheSettingsAndFinishesTheirLoading)
{
    WriteMainData();
    QualitySettingsHooks hooks;
    hooks.getIntPreference = [](const char*, int32_t) { return 1; };
    SetQualitySettingsHooks(hooks);

    ASSERT_EQ(PreloadGlobalManagers("mainData"), "");
    PlayerSettings* player = FindPlayerSettings();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->IsPersistent());
    EXPECT_EQ(player->companyName, "Studio");
    EXPECT_EQ(player->targetIOSGraphics, 4);

    BuildSettings* build = FindBuildSettings();
    ASSERT_NE(build, nullptr);
    EXPECT_EQ(build->GetLevelPathName(0), "mainData");
    EXPECT_EQ(build->GetLevelPathName(1), "level0");
    EXPECT_EQ(build->GetLevelPathName(2), "level1");
    EXPECT_EQ(build->GetLevelIndexByName("credits"), 2);

    QualitySettings* quality = FindQualitySettings();
    ASSERT_NE(quality, nullptr);
    ASSERT_EQ(quality->GetQualityLevels().size(), 6u);
    EXPECT_EQ(quality->GetCurrent().name, "Fast");   // the preference overrides the stored "Good"
}

TEST_F(SettingsPreloadTest, MissingSettingsManagerStopsThePreload)
{
    // A "mainData" with only the player settings: the input manager at position 1 is missing.
    auto* player = Create<PlayerSettings>();
    AssetFileWriter writer;
    ASSERT_TRUE(writer.AddObject(*player, 1));
    ASSERT_TRUE(writer.WriteToFile(folder + "/mainData"));
    DeleteObjectNow(player);
    EXPECT_EQ(PreloadGlobalManagers("mainData"), "Could..... not preload global game manager #1   i=1");
}
