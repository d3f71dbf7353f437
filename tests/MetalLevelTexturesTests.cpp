// The first level's textures on the Metal device: the level built by tavix-data from the description's Texture2D
// objects and images, loaded as the player loads its first level, puts each texture on the recording kit once, and
// the kit's bytes are the description's pixels.
#include <gtest/gtest.h>

#include <png.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/TextureFormat.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/metal/GfxDeviceMetal.h"
#include "gfx/metal/MetalBridge.h"
#include "kits/metal/CommandBuffer.h"
#include "kits/metal/CommandQueue.h"
#include "kits/metal/Device.h"
#include "kits/metal/MetalFramework.h"
#include "kits/metal/Texture.h"
#include "object/GameManagerLoading.h"
#include "object/Object.h"
#include "persistence/PathNamePersistentManager.h"
#include "tests/gl/PlayerEngineForGL.h"
#include "tests/support/LogCapture.h"
#include "textures/Texture2D.h"

namespace
{
// Set-up turns the fixture's description into a small level in a temporary folder, starts a Metal
// device on the recording kit and makes it the main device. The test then loads that level, reads
// each texture back through the device's native pointer and compares it row by row with the PNG
// decoded straight from the source tree. The kit's transcript shows how often each texture was
// created. The level is unloaded while the device still exists, and the kit goes last.
const std::string kFixture = std::string(TAVIX_SOURCE_DIR) + "/tests/fixtures/first_level";

struct PngImage
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba; // top row first
};

// Failure is reported as an image of width 0, which the caller has to check before using the
// pixels.
PngImage ReadPng(const std::string& path)
{
    png_image image{};
    // libpng's simplified API needs a zeroed structure with the version filled in before the read
    // begins.
    image.version = PNG_IMAGE_VERSION;
    PngImage out;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return out;
    // Must be set before the size is computed, because PNG_IMAGE_SIZE depends on the format: a 2 x
    // 2 image takes 2 * 2 * 4 = 16 bytes, whatever the file's own colour type.
    image.format = PNG_FORMAT_RGBA;
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows. On failure a fresh image is returned, so the
    // buffer already sized above can't pass for pixels.
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr))
        return PngImage{};
    out.width = image.width;
    out.height = image.height;
    return out;
}

// Held at file scope so the capture-free service lambdas hand out the same device whose transcript
// the test reads.
std::shared_ptr<mtlkit::MTLDevice> s_Kit;
std::shared_ptr<mtlkit::MTLCommandQueue> s_Queue;

class MetalLevelTexturesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartPlayerClassesWithoutScripts();
        mtlkit::MetalKitSettings settings;
        settings.frameworkPresent = true;
        mtlkit::ConfigureMetalKit(settings);
        s_Kit = mtlkit::MTLCreateSystemDefaultDevice();
        s_Queue = s_Kit->newCommandQueue();
        MetalShellServices services;
        services.setupMainDisplayRendering = [](int32_t& width, int32_t& height) { width = 16, height = 16; };
        services.metalDevice = [] { return s_Kit; };
        services.commandQueue = [] { return s_Queue; };
        SetMetalShellServices(services);
        InitGraphicsCapsDefaults(GetGraphicsCaps());
        device.reset(static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal()));
        ASSERT_NE(device, nullptr);
        SetMainGfxDevice(device.get());

        folder = MakeTemporaryFolder("tavix-metal-level");
        ASSERT_FALSE(folder.empty());
        // A fatal assertion inside a helper only leaves that helper; the wrapper makes it end the
        // set-up as well.
        ASSERT_NO_FATAL_FAILURE(WriteLevelDescription());
        RunBuildCommand(std::string(TAVIX_DATA_TOOL) + " build " + folder + "/mainData.json " + folder + "/mainData");
        // The level load names a shared assets file too, so one is built with an empty object
        // list.
        std::ofstream(folder + "/shared.json") << "{\"objects\": []}\n";
        RunBuildCommand(std::string(TAVIX_DATA_TOOL) + " build " + folder + "/shared.json " + folder +
                        "/sharedassets0.assets");
        SetBaseDirectory(folder);
        CreatePersistentManager();
        InstallPlayerModuleCalls();
    }
    void TearDown() override
    {
        UnloadPlayerLevel();
        SetMainGfxDevice(nullptr);
        // A command buffer still held by the device is taken out and, if it commits, waited for
        // before the device is destroyed.
        if (std::shared_ptr<mtlkit::MTLCommandBuffer> buffer = device->TakeFrameCommandBuffer())
            if (buffer->commit())
                buffer->waitUntilCompleted();
        device.reset();
        StopPlayerClasses();
        SetMetalShellServices(MetalShellServices{});
        s_Queue.reset();
        s_Kit.reset();
        mtlkit::ConfigureMetalKit(mtlkit::MetalKitSettings{});
        RemoveTemporaryFolder(folder);
    }

    // The first level's build settings and Texture2D objects, with their images beside them.
    void WriteLevelDescription()
    {
        std::ifstream in(kFixture + "/mainData.json");
        std::stringstream text;
        text << in.rdbuf();
        std::string objects;
        std::istringstream lines(text.str());
        for (std::string line; std::getline(lines, line);)
        {
            // The filter works on text lines, so it relies on the fixture keeping each object on
            // one line with exactly this spacing.
            const bool texture = line.find("\"class\": \"Texture2D\"") != std::string::npos;
            const bool settings = line.find("\"class\": \"BuildSettings\"") != std::string::npos;
            if (!texture && !settings)
                continue;
            // Separators are stripped here and put back between kept objects only, so the last one
            // never ends in a comma, which JSON forbids, even if the lines after it were dropped.
            while (!line.empty() && (line.back() == ',' || line.back() == ' '))
                line.pop_back();
            objects += (objects.empty() ? "" : ",\n") + line;
        }
        // Stops here if the fixture's layout changes and no texture line matches, instead of
        // building a level without textures.
        ASSERT_NE(objects.find("Texture2D"), std::string::npos);
        std::ofstream(folder + "/mainData.json") << "{\"objects\": [\n" << objects << "\n]}\n";
        for (const char* image : {"white.png", "texel.png"})
            std::filesystem::copy_file(kFixture + "/" + image, folder + "/" + image);
    }

    std::unique_ptr<GfxDeviceMetal> device;
    std::string folder;
};
} // namespace

TEST_F(MetalLevelTexturesTest, TheLevelsTexturesReachTheKitOnceWithTheDescriptionsPixels)
{
    LogCapture capture;
    ASSERT_EQ(PlayerLoadGlobalManagers("mainData"), "");
    GetPlayerModuleCalls().loadLevelBlocking("mainData", "sharedassets0.assets", 0);

    struct LevelTexture { const char* name; const char* image; };
    for (const LevelTexture& t : {LevelTexture{"White", "white.png"}, LevelTexture{"Texel", "texel.png"}})
    {
        SCOPED_TRACE(t.name);
        const PngImage png = ReadPng(kFixture + "/" + t.image);
        ASSERT_GT(png.width, 0u);
        const Texture2D* texture = FindLoadedTexture2D(t.name);
        ASSERT_NE(texture, nullptr);
        const auto* native = static_cast<const mtlkit::MTLTexture*>(device->GetNativeTexturePointer(texture->GetTextureID()));
        ASSERT_NE(native, nullptr);
        EXPECT_EQ(native->pixelFormat(), mtlkit::MTLPixelFormatRGBA8Unorm);
        ASSERT_EQ(native->width(), png.width);
        ASSERT_EQ(native->height(), png.height);
        std::vector<uint8_t> bytes(png.rgba.size());
        ASSERT_TRUE(native->getBytes(bytes.data(), png.width * 4, mtlkit::MTLRegionMake2D(0, 0, png.width, png.height), 0));
        // The level stores row 0 at the bottom of the picture, the file its top row first.
        for (uint32_t row = 0; row < png.height; ++row)
        {
            const size_t rowBytes = png.width * 4;
            const std::vector<uint8_t> stored(bytes.begin() + row * rowBytes, bytes.begin() + (row + 1) * rowBytes);
            // Flips the row index: in an image 4 rows high, stored row 0 is compared with file row
            // 3, and stored row 3 with file row 0.
            const size_t fileRow = png.height - 1 - row;
            const std::vector<uint8_t> described(png.rgba.begin() + fileRow * rowBytes,
                                                 png.rgba.begin() + (fileRow + 1) * rowBytes);
            EXPECT_EQ(stored, described) << "row " << row;
        }
        // Made once: one creation in the kit's transcript names this texture.
        const std::string created = "-> texture#" + std::to_string(native->ObjectId());
        // Counts transcript lines ending in this texture's name. Matching the end keeps texture#1
        // from matching texture#12, and the leading arrow keeps texture#2 from matching it; the
        // length check stops the subtraction from wrapping on short lines.
        int creations = 0;
        for (const std::string& line : s_Kit->transcript().LinesContaining("newTextureWithDescriptor:"))
            creations += line.size() >= created.size() && line.compare(line.size() - created.size(), created.size(), created) == 0;
        EXPECT_EQ(creations, 1) << created;
    }
}
