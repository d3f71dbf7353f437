// Pixels of 2D textures loaded from an asset file on both OpenGL ES devices on Mesa: the texels the loading
// queue uploads are the texels GL samples, and after the device refresh a context loss runs a readable texture
// uploads its pixels again and a non-readable one reads them again from its file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/File.h"
#include "core/TextureFormat.h"
#include "core/ThreadID.h"
#include "object/ClassRegistry.h"
#include "object/MessageDispatch.h"
#include "object/Object.h"
#include "persistence/AssetFileWriter.h"
#include "persistence/PathNamePersistentManager.h"
#include "persistence/PersistentManager.h"
#include "tests/support/LogCapture.h"
#include "textures/Texture2D.h"
#include "textures/TextureClasses.h"
#include "textures/tests/gl/TexturePixelsSupport.h"

namespace
{
// One back-buffer pixel per texel.
constexpr int kSize = 4;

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
std::vector<uint8_t> SourceImage(const TextureCase& c)
{
    std::vector<uint8_t> bytes(kSize * kSize * (c.format == kTexFormatRGBA32 ? 4 : 2));
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(int(i) * 37 + c.localID * 11 + 5);
    return bytes;
}

class Texture2DPixelsTest : public TexturePixelsFileTest
{
protected:
    Texture2DPixelsTest() : TexturePixelsFileTest(kSize) {}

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
            const std::vector<uint8_t> image = SourceImage(c);
            ASSERT_EQ(texture->GetRawImageDataSize(), image.size());
            std::copy(image.begin(), image.end(), texture->GetRawImageData());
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
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(target.DrawAndReadBack(texture->GetTextureID(), pixels));
        ExpectPixelsMatchImage(pixels, c.format, SourceImage(c).data(),
                               std::string(when) + ": texture " + std::to_string(c.localID));
    }

};

INSTANTIATE_TEST_SUITE_P(Devices, Texture2DPixelsTest, ::testing::ValuesIn(kGLESDeviceCases),
                         [](const ::testing::TestParamInfo<TexturePixelsDeviceCase>& info) {
                             return std::string(info.param.name);
                         });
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
