// Tests of textures loaded from an asset file with their pixels in its resource file: the upload at load (one per
// texture whichever way it was loaded), the dropped pixels of a non-readable one, and the device refresh a context
// loss runs, which uploads a readable texture from its pixels and reads a non-readable one again from its file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/File.h"
#include "core/TextureFormat.h"
#include "persistence/AssetFileWriter.h"
#include "persistence/PathNamePersistentManager.h"
#include "persistence/PersistentManager.h"
#include "textures/tests/AssetFolderSupport.h"
#include "textures/tests/TextureTestSupport.h"

namespace
{
class TextureReloadTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        assets = std::make_unique<ScopedAssetFolder>();
        ASSERT_FALSE(assets->path.empty());
        folder = assets->path;
    }
    void TearDown() override
    {
        assets.reset();
        TextureTest::TearDown();
    }

    // A readable (local ID 1) and a non-readable (local ID 2) 4x4 RGBA32 texture with distinct pixels.
    void WriteTextures()
    {
        AssetFileWriter writer;
        std::vector<Object*> written;
        for (int32_t localID = 1; localID <= 2; ++localID)
        {
            Texture2D* texture = NewTexture2D();
            ASSERT_TRUE(texture->Reinitialize(4, 4, kTexFormatRGBA32, 0, 1, 0));
            for (int i = 0; i < 64; ++i)
                texture->GetRawImageData()[i] = static_cast<uint8_t>(i * 3 + localID);
            texture->SetIsReadable(localID == 1);
            writer.AddObject(*texture, localID);
            written.push_back(texture);
        }
        ASSERT_TRUE(writer.WriteToFile(folder + "/textures.assets"));
        for (Object* object : written)
            UnloadObjectNow(object);
    }

    Texture2D* Load(int32_t localID)
    {
        PersistentManager& manager = *PersistentManager::GetGlobal();
        return static_cast<Texture2D*>(
            manager.LoadObject(manager.InstanceIDFromPathAndLocalID("textures.assets", localID)));
    }

    std::unique_ptr<ScopedAssetFolder> assets;
    std::string folder;
};
} // namespace

TEST_F(TextureReloadTest, LoadedTexturesUploadAndComeBackAfterARefresh)
{
    WriteTextures();
    ASSERT_TRUE(std::filesystem::exists(folder + "/textures.assets.resS"));
    device->ClearCalls();
    Texture2D* readable = Load(1);
    Texture2D* fileOnly = Load(2);
    ASSERT_NE(readable, nullptr);
    ASSERT_NE(fileOnly, nullptr);
    EXPECT_EQ(CallsNamed("UploadTexture2D").size(), 2u);
    ASSERT_EQ(readable->GetRawImageDataSize(), 64u);
    EXPECT_EQ(readable->GetRawImageData()[5], 5 * 3 + 1);
    // The non-readable one keeps nothing once it is on the device.
    EXPECT_TRUE(fileOnly->IsUploaded());
    EXPECT_EQ(fileOnly->GetRawImageData(), nullptr);
    EXPECT_EQ(fileOnly->GetCompleteImageSize(), 0);

    // Sampler settings changed at run time survive the re-read.
    fileOnly->SetFilterMode(0);
    const InstanceID fileOnlyID = fileOnly->GetInstanceID();
    device->ClearCalls();
    Texture::RefreshAllOnDevice(true, true, true);
    EXPECT_EQ(CallsNamed("DeleteTexture").size(), 2u);
    const std::vector<std::string> uploads = CallsNamed("UploadTexture2D");
    ASSERT_EQ(uploads.size(), 2u);
    for (const std::string& upload : uploads)
        EXPECT_NE(upload.find("(4x4x1 format 4 mips 1 bytes 64)"), std::string::npos) << upload;
    auto* reloaded = static_cast<Texture2D*>(FindLoadedObject(fileOnlyID));
    ASSERT_NE(reloaded, nullptr);
    EXPECT_TRUE(reloaded->IsUploaded());
    EXPECT_EQ(reloaded->GetRawImageData(), nullptr);
    EXPECT_EQ(reloaded->GetSettings().m_FilterMode, 0);
    const std::string id = std::to_string(reloaded->GetTextureID().value);
    EXPECT_EQ(CallsNamed("SetTextureParams " + id).back(), "SetTextureParams " + id + " 2 0 0 1 0");
    EXPECT_EQ(readable->GetRawImageDataSize(), 64u);
}

TEST_F(TextureReloadTest, EveryLoadPathUploadsEachTextureOnce)
{
    WriteTextures();
    PersistentManager& manager = *PersistentManager::GetGlobal();
    auto readOnLoadingThread = [&manager] {
        std::thread loader([&manager] {
            manager.ReadFileOnLoadingThread("textures.assets", nullptr, nullptr, -1, false, nullptr);
        });
        loader.join();
    };
    struct Path
    {
        const char* name;
        std::function<void()> load;
    };
    const Path paths[] = {
        {"read on the main thread", [&] { Load(1), Load(2); }},
        // The player's level integration: the queue pass, then the objects.
        {"queue pass, then integration",
         [&] {
             readOnLoadingThread();
             Texture2D::UploadPendingTextures();
             manager.IntegrateAllQueued();
         }},
        // A frame's integration slice can take textures the queue pass has not come to yet.
        {"integration before the queue pass",
         [&] {
             readOnLoadingThread();
             manager.IntegrateAllQueued();
         }},
        // The main thread asking for a queued texture integrates it there and then.
        {"queued texture asked for on the main thread",
         [&] {
             readOnLoadingThread();
             Load(1), Load(2);
         }},
    };
    for (const Path& path : paths)
    {
        SCOPED_TRACE(path.name);
        device->ClearCalls();
        path.load();
        // The frame's queue pass, twice: nothing is left for it.
        Texture2D::UploadPendingTextures();
        Texture2D::UploadPendingTextures();
        for (int32_t localID = 1; localID <= 2; ++localID)
        {
            auto* texture = static_cast<Texture2D*>(
                FindLoadedObject(manager.InstanceIDFromPathAndLocalID("textures.assets", localID)));
            ASSERT_NE(texture, nullptr) << localID;
            EXPECT_TRUE(texture->IsUploaded()) << localID;
            EXPECT_EQ(CallsNamed("UploadTexture2D " + std::to_string(texture->GetTextureID().value) + " ").size(), 1u)
                << localID;
            UnloadObjectNow(texture);
        }
    }
}
