// Pixels of 2D textures loaded from an asset file on both OpenGL ES devices on Mesa: the texels the loading
// queue uploads are the texels GL samples, and after the device refresh a context loss runs a readable texture
// uploads its pixels again and a non-readable one reads them again from its file.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/File.h"
#include "core/Matrix4x4.h"
#include "core/TextureFormat.h"
#include "core/ThreadID.h"
#include "gfx/DisplaySurfaces.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GpuProgramParamSet.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/ShaderCombinerDesc.h"
#include "gfx/gles/GfxDeviceGLES20.h"
#include "gfx/gles/tests/GLESTestSupport.h"
#include "kits/eagl/EAGLContext.h"
#include "object/ClassRegistry.h"
#include "object/MessageDispatch.h"
#include "object/Object.h"
#include "persistence/AssetFileWriter.h"
#include "persistence/PathNamePersistentManager.h"
#include "persistence/PersistentManager.h"
#include "tests/support/LogCapture.h"
#include "textures/Texture2D.h"
#include "textures/TextureClasses.h"

namespace
{
struct DeviceCase
{
    const char* name;
    eagl::EAGLRenderingAPI api;
    int32_t renderer;
    int32_t shellAPI;
};

const DeviceCase kDeviceCases[] = {
    {"ES2", eagl::kEAGLRenderingAPIOpenGLES2, kGfxRendererGLES20, 2},
    {"ES3", eagl::kEAGLRenderingAPIOpenGLES3, kGfxRendererGLES30, 3},
};

// One back-buffer pixel per texel: pixel centres fall on texel centres, so any filter gives the texel itself.
constexpr int kSize = 4;
using Texel = std::array<int, 4>;

// The stage's texture alone, colour and alpha.
constexpr uint32_t kReplaceTexture = 0x01010000u;

// The textures of the asset file: local ID, format, readable.
struct TextureCase
{
    int32_t localID;
    int32_t format;
    bool readable;
};

const TextureCase kTextureCases[] = {
    {1, kTexFormatRGBA32, true},
    {2, kTexFormatRGBA32, false},
    {3, kTexFormatRGB565, true},
    {4, kTexFormatRGB565, false},
};

// Distinct bytes per texture and texel; every 565 channel takes values across its range.
uint8_t SourceByte(int32_t localID, int index)
{
    return static_cast<uint8_t>(index * 37 + localID * 11 + 5);
}

// The texel the file holds, as 8-bit RGBA, and how far a sample may be from it.
Texel ExpectedTexel(const TextureCase& c, int texel)
{
    if (c.format == kTexFormatRGBA32)
    {
        Texel t;
        for (int i = 0; i < 4; ++i)
            t[i] = SourceByte(c.localID, texel * 4 + i);
        return t;
    }
    const int word = SourceByte(c.localID, texel * 2) | (SourceByte(c.localID, texel * 2 + 1) << 8);
    const int r = (word >> 11) & 31;
    const int g = (word >> 5) & 63;
    const int b = word & 31;
    return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2), 255};
}

Texel Tolerance(const TextureCase& c)
{
    // One step of a 565 channel, or +-2 for 8-bit channels.
    if (c.format == kTexFormatRGB565)
        return {8, 4, 8, 0};
    return {2, 2, 2, 2};
}

class Texture2DPixelsTest : public ::testing::TestWithParam<DeviceCase>
{
protected:
    void SetUp() override
    {
        InitializeObjectSystem();
        RecordMainThread();
        HandOverTextureClassCallbacks();
        CreateMessageHandlerTable();
        RegisterAllClassCallbacks();
        InitializeClasses();
        InitializeClassesAfterStartup();
        BuildMessageHandlerTable();
        SetPropertyNameInterner(&InternForTest);
        RegisterGLESDevices();
        context = eagl::EAGLContext::Create(GetParam().api);
        ASSERT_NE(context, nullptr);
        ASSERT_TRUE(eagl::EAGLContext::SetCurrentContext(context));
        {
            LogCapture quiet;
            ASSERT_TRUE(SelectGfxDeviceAndCreate(GetParam().shellAPI));
        }
        device.reset(GetMainGLESDevice());
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(MakeTestBackBuffer(GetParam().renderer, kSize, colorSurface, depthSurface));
        device->BeginFrame();
        device->SetViewport(GfxRectInt{0, 0, kSize, kSize});
        device->SetDepthState(device->CreateDepthState(GfxDepthStateDesc{0, 0}));
        device->SetRasterState(device->CreateRasterState(GfxRasterStateDesc{0, 0, 0.0f}));
        device->SetBlendState(device->CreateBlendState(GfxBlendStateDesc{}), 0.0f);
        const Matrix4x4f identity;
        device->SetProjectionMatrix(identity);
        device->SetViewMatrix(identity);
        device->SetWorldMatrix(identity);

        std::string pattern = (std::filesystem::temp_directory_path() / "tavix-texture-pixels-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        SetBaseDirectory(folder);
        CreatePersistentManager();
    }
    void TearDown() override
    {
        std::vector<Object*> live;
        FindObjectsOfClass(ClassIDs::Object, &live, false);
        for (Object* object : live)
            UnloadObjectNow(object);
        DestroyPersistentManager();
        ClearBaseDirectory();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        DestroyTestBackBuffer(GetParam().renderer, colorSurface, depthSurface);
        device.reset();
        SetMainGfxDevice(nullptr);
        eagl::EAGLContext::SetCurrentContext(nullptr);
        context.reset();
        SetPropertyNameInterner(nullptr);
        CleanupClasses();
        DestroyMessageHandlerTable();
        CleanupObjectSystem();
    }

    // The asset file with every texture case, pixels in its resource file.
    void WriteTextures()
    {
        AssetFileWriter writer;
        std::vector<Object*> written;
        for (const TextureCase& c : kTextureCases)
        {
            auto* texture = static_cast<Texture2D*>(
                Object::CreateFromClassID(ClassIDs::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
            ASSERT_TRUE(texture->Reinitialize(kSize, kSize, c.format, 0, 1, 0));
            const int bytes = static_cast<int>(texture->GetRawImageDataSize());
            ASSERT_EQ(bytes, kSize * kSize * (c.format == kTexFormatRGBA32 ? 4 : 2));
            for (int i = 0; i < bytes; ++i)
                texture->GetRawImageData()[i] = SourceByte(c.localID, i);
            texture->SetIsReadable(c.readable);
            writer.AddObject(*texture, c.localID);
            written.push_back(texture);
        }
        ASSERT_TRUE(writer.WriteToFile(folder + "/pixels.assets"));
        for (Object* object : written)
            UnloadObjectNow(object);
    }

    InstanceID IDOf(int32_t localID)
    {
        return PersistentManager::GetGlobal()->InstanceIDFromPathAndLocalID("pixels.assets", localID);
    }

    // Draws the texture over the whole back buffer and compares each pixel with its texel.
    void ExpectTexels(const TextureCase& c, const char* when)
    {
        auto* texture = static_cast<Texture2D*>(FindLoadedObject(IDOf(c.localID)));
        ASSERT_NE(texture, nullptr) << when;
        ASSERT_TRUE(texture->IsUploaded()) << when;
        const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        device->Clear(kGfxClearAll, black, 1.0f, 0);
        ShaderCombinerDesc stage;
        stage.colorCombiner = kReplaceTexture;
        stage.alphaCombiner = kReplaceTexture;
        TextureCombiners* record = device->CreateTextureCombiners(1, &stage, nullptr);
        ASSERT_NE(record, nullptr);
        TextureBinding binding;
        binding.texture = texture->GetTextureID();
        binding.flags = 2u | 0x100u;
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        device->SetTextureCombinersThreadable(record, &binding, white);
        device->ImmediateBegin(kGfxImmediateQuads);
        device->ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const auto& corner : corners)
        {
            device->ImmediateTexCoordAll(corner[0], corner[1], 0.0f);
            device->ImmediateVertex(corner[0] * 2.0f - 1.0f, corner[1] * 2.0f - 1.0f, 0.0f);
        }
        device->ImmediateEnd();
        device->DeleteTextureCombiners(record);

        std::vector<uint8_t> pixels(kSize * kSize * 4);
        ASSERT_TRUE(device->ReadbackPixels(GfxRectInt{0, 0, kSize, kSize}, pixels.data()));
        const Texel tolerance = Tolerance(c);
        for (int texel = 0; texel < kSize * kSize; ++texel)
        {
            const Texel expected = ExpectedTexel(c, texel);
            for (int channel = 0; channel < 4; ++channel)
                EXPECT_NEAR(pixels[texel * 4 + channel], expected[channel], tolerance[channel])
                    << when << ": texture " << c.localID << " format " << c.format << ", texel " << texel
                    << ", channel " << channel;
        }
    }

    std::shared_ptr<eagl::EAGLContext> context;
    std::unique_ptr<GfxDeviceGLES20> device;
    RenderSurfaceBase* colorSurface = nullptr;
    RenderSurfaceBase* depthSurface = nullptr;
    std::string folder;
};

INSTANTIATE_TEST_SUITE_P(Devices, Texture2DPixelsTest, ::testing::ValuesIn(kDeviceCases),
                         [](const ::testing::TestParamInfo<DeviceCase>& info) { return std::string(info.param.name); });
} // namespace

TEST_P(Texture2DPixelsTest, LoadedTexelsReachGLAndComeBackAfterARefresh)
{
    WriteTextures();
    PersistentManager& manager = *PersistentManager::GetGlobal();
    for (const TextureCase& c : kTextureCases)
        ASSERT_NE(manager.LoadObject(IDOf(c.localID)), nullptr) << c.localID;
    // A load on the main thread uploads at once; the queue pass the player runs each frame must not spoil that.
    Texture2D::UploadPendingTextures();
    for (const TextureCase& c : kTextureCases)
    {
        const auto* texture = static_cast<Texture2D*>(FindLoadedObject(IDOf(c.localID)));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetRawImageData() != nullptr, c.readable) << c.localID;
        ExpectTexels(c, "loaded");
    }

    Texture::RefreshAllOnDevice(true, true, true);
    for (const TextureCase& c : kTextureCases)
    {
        const auto* texture = static_cast<Texture2D*>(FindLoadedObject(IDOf(c.localID)));
        ASSERT_NE(texture, nullptr);
        // The non-readable one read its pixels from the file for the upload and dropped them again.
        EXPECT_EQ(texture->GetRawImageData() != nullptr, c.readable) << c.localID;
        ExpectTexels(c, "refreshed");
    }
}

// A level load: the loading thread reads the file and queues the textures, the main thread uploads the queue and
// then integrates the objects.
TEST_P(Texture2DPixelsTest, TexturesReadOnTheLoadingThreadUploadFromTheQueue)
{
    WriteTextures();
    PersistentManager& manager = *PersistentManager::GetGlobal();
    LogCapture capture;
    std::thread loader([&] { manager.ReadFileOnLoadingThread("pixels.assets", nullptr, nullptr, -1, false, nullptr); });
    loader.join();
    for (const TextureCase& c : kTextureCases)
    {
        const auto* queued = static_cast<Texture2D*>(manager.FindQueuedObject(IDOf(c.localID)));
        ASSERT_NE(queued, nullptr) << c.localID;
        EXPECT_FALSE(queued->IsUploaded()) << c.localID;
    }
    Texture2D::UploadPendingTextures();
    for (const TextureCase& c : kTextureCases)
        EXPECT_TRUE(static_cast<Texture2D*>(manager.FindQueuedObject(IDOf(c.localID)))->IsUploaded()) << c.localID;
    manager.IntegrateAllQueued();
    EXPECT_EQ(capture.All(), "");
    for (const TextureCase& c : kTextureCases)
    {
        const auto* texture = static_cast<Texture2D*>(FindLoadedObject(IDOf(c.localID)));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetRawImageData() != nullptr, c.readable) << c.localID;
        ExpectTexels(c, "loaded on the loading thread");
    }
}
