// Textures of a level and its shared assets built by tavix-data, loaded as the player loads its first level, on both
// OpenGL ES devices on Mesa: the preload thread reads their pixels from the resource files, the load puts them on the
// device, and GL samples the texels of the descriptions; after the refresh a context loss runs, the readable ones
// upload their pixels again and the others read them again from their file, with the same texels.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/File.h"
#include "core/InitCleanupRegistrar.h"
#include "core/Log.h"
#include "core/TextureFormat.h"
#include "core/ThreadID.h"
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
#include "tests/support/LogCapture.h"
#include "textures/Texture2D.h"
#include "textures/tests/gl/TexturePixelsSupport.h"

namespace
{
// One back-buffer pixel per texel.
constexpr int kSize = 4;

// The readable textures are scene objects of the level file; the others are assets of its shared-assets file, from
// which a refresh reads them again (a scene object has no place in a file to be read from).
struct LevelTexture
{
    const char* name;
    int32_t format;
    bool readable;
};

const LevelTexture kLevelTextures[] = {
    {"Crate", kTexFormatRGBA32, true},
    {"CrateDeviceOnly", kTexFormatRGBA32, false},
    {"Sky", kTexFormatRGB565, true},
    {"SkyDeviceOnly", kTexFormatRGB565, false},
};

// Distinct bytes per texture and texel; every 565 channel takes values across its range.
std::vector<uint8_t> LevelImage(int textureIndex)
{
    const LevelTexture& t = kLevelTextures[textureIndex];
    std::vector<uint8_t> bytes(kSize * kSize * (t.format == kTexFormatRGBA32 ? 4 : 2));
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(int(i) * 29 + textureIndex * 53 + 7);
    return bytes;
}

// A description of the readable (level) or the other (shared assets) textures, after the objects given; pixels
// inline, which the tool moves to the resource file beside the output.
std::string TexturesDescription(bool readable, const std::string& objects)
{
    std::string text = "{\"objects\": [" + objects;
    for (int i = 0; i < int(std::size(kLevelTextures)); ++i)
    {
        const LevelTexture& t = kLevelTextures[i];
        if (t.readable != readable)
            continue;
        const std::vector<uint8_t> image = LevelImage(i);
        std::string bytes;
        for (uint8_t byte : image)
            bytes += (bytes.empty() ? "" : ", ") + std::to_string(byte);
        text += std::string(text.back() == '[' ? "" : ",") + "\n  {\"class\": \"Texture2D\", \"fields\": {";
        text += "\"m_Name\": \"" + std::string(t.name) + "\", \"m_Width\": " + std::to_string(kSize) +
                ", \"m_Height\": " + std::to_string(kSize) + ", \"m_CompleteImageSize\": " +
                std::to_string(image.size()) + ", \"m_TextureFormat\": " + std::to_string(t.format) +
                ", \"m_IsReadable\": " + (t.readable ? "true" : "false") +
                ", \"m_ImageCount\": 1, \"m_TextureDimension\": 2, \"image data\": {\"bytes\": [" + bytes + "]}}}";
    }
    return text + "\n]}\n";
}

// The engine as the player starts it (its class list and module calls) drawing with a real device, on a data folder
// whose mainData the tool built from the description.
class LevelTexturePixelsTest : public ::testing::TestWithParam<TexturePixelsDeviceCase>
{
protected:
    void SetUp() override
    {
        StartPlayerClassesWithoutScripts();
        ASSERT_TRUE(target.Create(GetParam(), kSize));

        std::string pattern = (std::filesystem::temp_directory_path() / "tavix-level-textures-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        const std::string level = R"(
  {"class": "BuildSettings", "pathID": 1, "fields": {"levels": ["Assets/Scenes/Textures.scene"]}})";
        ASSERT_NO_FATAL_FAILURE(Build("mainData", TexturesDescription(true, level)));
        ASSERT_NO_FATAL_FAILURE(Build("sharedassets0.assets", TexturesDescription(false, "")));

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

    // The file built by tavix-data from the description, with its resource file beside it.
    void Build(const std::string& file, const std::string& description)
    {
        const std::string path = folder + "/" + file;
        std::ofstream(path + ".json") << description;
        const std::string command = std::string(TAVIX_DATA_TOOL) + " build " + path + ".json " + path;
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
        ASSERT_TRUE(std::filesystem::exists(path + ".resS")) << path;
    }

    // Each texture drawn over the back buffer gives the texels of the description.
    void ExpectLevelTexels(const char* when)
    {
        for (int i = 0; i < int(std::size(kLevelTextures)); ++i)
        {
            const LevelTexture& t = kLevelTextures[i];
            SCOPED_TRACE(std::string(when) + ": " + t.name);
            const Texture2D* texture = FindLoadedTexture2D(t.name);
            ASSERT_NE(texture, nullptr);
            ASSERT_TRUE(texture->IsUploaded());
            // A non-readable texture keeps no pixels once they are on the device.
            EXPECT_EQ(texture->GetRawImageData() != nullptr, t.readable);
            std::vector<uint8_t> pixels;
            ASSERT_TRUE(target.DrawAndReadBack(texture->GetTextureID(), pixels));
            ExpectPixelsMatchImage(pixels, t.format, LevelImage(i).data(), when);
        }
    }

    TexturePixelsTarget target;
    std::string folder;
};

INSTANTIATE_TEST_SUITE_P(Devices, LevelTexturePixelsTest, ::testing::ValuesIn(kGLESDeviceCases),
                         [](const ::testing::TestParamInfo<TexturePixelsDeviceCase>& info) {
                             return std::string(info.param.name);
                         });
} // namespace

TEST_P(LevelTexturePixelsTest, TexelsOfTheLevelDescriptionReachGLAndComeBackAfterARefresh)
{
    LogCapture capture;
    ASSERT_EQ(PlayerLoadGlobalManagers("mainData"), "");
    // What the player's first-level load runs.
    GetPlayerModuleCalls().loadLevelBlocking("mainData", "sharedassets0.assets", 0);
    ExpectLevelTexels("loaded with the level");

    Texture::RefreshAllOnDevice(true, true, true);
    ExpectLevelTexels("after a device refresh");
    // Managers the file does not hold are made from code, which is only noted.
    for (const CapturedLine& line : capture.Lines())
        EXPECT_TRUE(line.printType != kConsoleError && line.printType != kConsoleAssert &&
                    line.printType != kConsoleWarning)
            << line.text;
}
