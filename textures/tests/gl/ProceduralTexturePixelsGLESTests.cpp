// Pixels of procedural textures loaded from an asset file on both OpenGL ES devices on Mesa: the placeholder, baked
// RGBA32 texels and a baked PVRTC chain from the kit's encoder read back as uploaded, and a baked texture whose
// device copy was released reads its pixels again from its file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/File.h"
#include "core/PVRTCDecoder.h"
#include "core/TextureFormat.h"
#include "core/ThreadID.h"
#include "kits/substance/Compute.h"
#include "object/ClassRegistry.h"
#include "object/MessageDispatch.h"
#include "object/Object.h"
#include "persistence/AssetFileWriter.h"
#include "persistence/PathNamePersistentManager.h"
#include "persistence/PersistentManager.h"
#include "tests/support/LogCapture.h"
#include "textures/ProceduralTexture.h"
#include "textures/TextureClasses.h"
#include "textures/tests/gl/TexturePixelsSupport.h"

namespace
{
constexpr int kSize = 16;
constexpr int32_t kPlaceholderID = 1;
constexpr int32_t kRGBA32ID = 2;
constexpr int32_t kPVRTCID = 3;

// Distinct bytes for every texel, so a flipped or shifted image fails.
std::vector<uint8_t> PatternImage()
{
    std::vector<uint8_t> bytes(kSize * kSize * 4);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(int(i) * 29 + 7);
    for (size_t i = 3; i < bytes.size(); i += 4)
        bytes[i] = 255;
    return bytes;
}

// Left half orange, right half blue, the bottom four rows green: asymmetric both ways. PVRTC interpolates colours
// between block centres (and around the edges), so the picture's regions are whole 4 x 4 blocks.
std::vector<uint8_t> PVRTCSource()
{
    std::vector<uint8_t> rgba(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            uint8_t* p = &rgba[size_t(y * kSize + x) * 4];
            const uint8_t colour[4] = {uint8_t(y < 4 ? 40 : x < 8 ? 250 : 20), uint8_t(y < 4 ? 200 : x < 8 ? 140 : 60),
                                       uint8_t(y < 4 ? 40 : x < 8 ? 10 : 240), 255};
            memcpy(p, colour, 4);
        }
    return rgba;
}

class ProceduralTexturePixelsTest : public TexturePixelsFileTest
{
protected:
    ProceduralTexturePixelsTest() : TexturePixelsFileTest(kSize) {}

    // Made without finishing their load, so nothing is uploaded or dropped while the file is written.
    void WriteTextures()
    {
        AssetFileWriter writer;
        std::vector<Object*> written;
        const auto add = [&](int32_t localID, const std::vector<uint8_t>& bytes, const TextureParameters& shape) {
            auto* texture = static_cast<ProceduralTexture*>(
                Object::CreateFromClassID(ClassIDs::ProceduralTexture, 0, kMemBaseObject, kCreateObjectDefault));
            texture->SetFormat(1);
            if (!bytes.empty())
            {
                ASSERT_TRUE(texture->SetBakedData(bytes.data(), uint32_t(bytes.size()), shape));
            }
            writer.AddObject(*texture, localID);
            written.push_back(texture);
        };
        add(kPlaceholderID, {}, {});
        add(kRGBA32ID, PatternImage(), {kSize, kSize, 1, kTexFormatRGBA32});
        pvrtcBlocks.resize(CalculateImageSize(kSize, kSize, kTexFormatPVRTC_RGBA4));
        tavix::substance::EncodePVRTC4(PVRTCSource().data(), kSize, kSize, pvrtcBlocks.data());
        add(kPVRTCID, pvrtcBlocks, {kSize, kSize, 1, kTexFormatPVRTC_RGBA4});
        ASSERT_TRUE(writer.WriteToFile(folder + "/procedural.assets"));
        for (Object* object : written)
            UnloadObjectNow(object);
    }

    ProceduralTexture* Load(int32_t localID)
    {
        PersistentManager& manager = *PersistentManager::GetGlobal();
        return dynamic_cast<ProceduralTexture*>(
            manager.LoadObject(manager.InstanceIDFromPathAndLocalID("procedural.assets", localID)));
    }

    void ExpectTexels(const ProceduralTexture& texture, const std::vector<uint8_t>& rgba, const std::string& what)
    {
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(target.DrawAndReadBack(texture.GetTextureID(), pixels));
        ExpectPixelsMatchImage(pixels, kTexFormatRGBA32, rgba.data(), what);
    }

    std::vector<uint8_t> pvrtcBlocks;
};

INSTANTIATE_TEST_SUITE_P(Devices, ProceduralTexturePixelsTest, ::testing::ValuesIn(kGLESDeviceCases),
                         [](const ::testing::TestParamInfo<TexturePixelsDeviceCase>& info) {
                             return std::string(info.param.name);
                         });
} // namespace

TEST_P(ProceduralTexturePixelsTest, PlaceholderAndBakedTexelsReadBack)
{
    WriteTextures();
    LogCapture capture;
    ProceduralTexture* placeholder = Load(kPlaceholderID);
    ProceduralTexture* rgba = Load(kRGBA32ID);
    ProceduralTexture* pvrtc = Load(kPVRTCID);
    ASSERT_NE(placeholder, nullptr);
    ASSERT_NE(rgba, nullptr);
    ASSERT_NE(pvrtc, nullptr);
    EXPECT_EQ(placeholder->GetUploadState(), ProceduralTexture::kUploadPlaceholder);
    EXPECT_EQ(rgba->GetUploadState(), ProceduralTexture::kUploadBaked);
    EXPECT_EQ(pvrtc->GetUploadState(), ProceduralTexture::kUploadBaked);

    std::vector<uint8_t> blue(kSize * kSize * 4);
    for (size_t i = 0; i < blue.size(); i += 4)
        blue[i + 2] = blue[i + 3] = 255;
    ExpectTexels(*placeholder, blue, "placeholder");
    ExpectTexels(*rgba, PatternImage(), "baked RGBA32");
    // The texels GL samples are what the engine's decoder makes of the kit's blocks.
    std::vector<uint8_t> decoded(kSize * kSize * 4);
    DecodePVRTCImage(pvrtcBlocks.data(), kSize, kSize, false, kSize, kSize, decoded.data());
    ExpectTexels(*pvrtc, decoded, "baked PVRTC");
    // At block centres the decoded picture keeps its regions within 8: a mirrored or flipped upload of it would not
    // match the texels above.
    const std::vector<uint8_t> source = PVRTCSource();
    for (int y = 2; y < kSize; y += 4)
        for (int x = 2; x < kSize; x += 4)
            for (int c = 0; c < 4; ++c)
            {
                const size_t i = size_t(y * kSize + x) * 4 + size_t(c);
                EXPECT_NEAR(decoded[i], source[i], 8) << x << "," << y << " channel " << c;
            }
    // The devices say they decode PVRTC themselves; nothing else is logged.
    EXPECT_EQ(capture.Count("ProceduralTexture"), 0) << capture.All();
    EXPECT_EQ(capture.Count("rror"), 0) << capture.All();
}

TEST_P(ProceduralTexturePixelsTest, RestoreAfterTheBakedUploadReadsTheBytesAgainFromTheFile)
{
    WriteTextures();
    ProceduralTexture* rgba = Load(kRGBA32ID);
    ASSERT_NE(rgba, nullptr);
    ASSERT_TRUE(rgba->GetBakedData().Empty());
    rgba->ReleaseFromDevice(true);
    EXPECT_EQ(rgba->GetUploadState(), ProceduralTexture::kUploadNone);
    rgba->RestoreOnDevice();
    EXPECT_EQ(rgba->GetUploadState(), ProceduralTexture::kUploadBaked);
    EXPECT_TRUE(rgba->GetBakedData().Empty());
    ExpectTexels(*rgba, PatternImage(), "restored from the file");
}
