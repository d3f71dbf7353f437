// Tests of cubemaps on the recording device: face checks on creation, the stored form byte by byte, the cube
// upload (face order, clamped wrapping, dropped pixels), refusal of face sets the device would read past, mips.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/TextureFormat.h"
#include "object/tests/SerializeTestSupport.h"
#include "tests/support/LogCapture.h"
#include "textures/Cubemap.h"
#include "textures/tests/StoredBytesBuilder.h"
#include "textures/tests/TextureTestSupport.h"

namespace
{
// Keeps the bytes of every cube upload, as the device receives them.
class CubeCapturingDevice : public RecordingGfxDevice
{
public:
    void UploadTextureCube(GpuTextureId texture, const GfxTextureUpload& image) override
    {
        RecordingGfxDevice::UploadTextureCube(texture, image);
        uploads.emplace_back(image.data, image.data + image.dataSizeBytes);
    }
    std::vector<std::vector<uint8_t>> uploads;
};

class CubemapTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        // The capturing device replaces the fixture's plain one.
        auto capturing = std::make_unique<CubeCapturingDevice>();
        cubeDevice = capturing.get();
        SetMainGfxDevice(capturing.get());
        device = std::move(capturing);
    }
    static Cubemap* NewCubemap()
    {
        return static_cast<Cubemap*>(
            Object::CreateFromClassID(ClassIDs::Cubemap, 0, kMemBaseObject, kCreateObjectDefault));
    }
    CubeCapturingDevice* cubeDevice = nullptr;
};

// A 2x2 RGBA32 cubemap "c" without mips, face f's bytes all 10 * (f + 1), pixels inline, image count as given.
std::vector<uint8_t> StoredCubemap(int32_t imageCount, int32_t wrapMode)
{
    StoredBytesBuilder b;
    b.Text("c");
    b.Word(2).Word(2).Word(16).Word(kTexFormatRGBA32);   // m_Width, m_Height, m_CompleteImageSize, m_TextureFormat
    b.Byte(0).Byte(1).Byte(1).Align();                    // m_MipMap, m_IsReadable, m_ReadAllowed
    b.Word(imageCount).Word(4);                           // m_ImageCount, m_TextureDimension
    b.Word(1).Word(1).Float(0.0f).Word(wrapMode);         // m_TextureSettings
    b.Word(0).Word(0);                                    // m_LightmapFormat, m_ColorSpace
    const uint32_t byteCount = uint32_t(imageCount) * 16;
    b.Word(0).Word(byteCount).Word(byteCount);            // "image data": offset, size, inline count
    for (int32_t face = 0; face < imageCount; ++face)
        for (int i = 0; i < 16; ++i)
            b.Byte(static_cast<uint8_t>(10 * (face + 1)));
    b.Align();
    b.Word(6);                                            // m_SourceTextures: count
    for (int i = 0; i < 6; ++i)
        b.Word(0).Word(0);                                // m_FileID, m_PathID: null
    return b.bytes;
}
} // namespace

TEST_F(CubemapTest, ReinitializeChecksFacesAndAlwaysMakesSix)
{
    struct Case
    {
        int32_t width, height, flags, imageCount;
        const char* error;     // null: accepted
        int32_t completeSize;
    };
    const Case cases[] = {
        {64, 32, 0, 6, "Cubemap faces must be square", 0},
        {48, 48, 0, 6, "Texture has non-power of two size", 0},
        {32, 48, 0, 6, "Texture has non-power of two size", 0},
        {16, 16, kTextureMipChain, 1, nullptr, 1364},   // 16x16 chain of 5 levels, 4 bytes a pixel
        {8, 8, 0, 3, nullptr, 256},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        Cubemap* cubemap = NewCubemap();
        ASSERT_TRUE(cubemap->Reinitialize(4, 4, kTexFormatRGBA32, 0, 6, 0));
        const uint8_t* before = cubemap->GetRawImageData();
        LogCapture log;
        const bool accepted = cubemap->Reinitialize(c.width, c.height, kTexFormatRGBA32, c.flags, c.imageCount, 0);
        EXPECT_EQ(accepted, c.error == nullptr);
        if (c.error != nullptr)
        {
            EXPECT_EQ(log.Count(c.error), 1);
            // Refused: the cubemap is as it was.
            EXPECT_EQ(cubemap->GetRawImageData(), before);
            EXPECT_EQ(cubemap->GetPixelWidth(), 4);
            EXPECT_EQ(cubemap->GetCompleteImageSize(), 64);
        }
        else
        {
            EXPECT_EQ(cubemap->GetImageCount(), 6);
            EXPECT_EQ(cubemap->GetCompleteImageSize(), c.completeSize);
            EXPECT_EQ(cubemap->GetRawImageDataSize(), uint32_t(6 * c.completeSize));
            EXPECT_EQ(cubemap->GetDimension(), 4);
        }
        DeleteObjectNow(cubemap);
    }
}

TEST_F(CubemapTest, StoredFormIsByteExact)
{
    const std::vector<uint8_t> expected = StoredCubemap(6, 0);
    Cubemap* cubemap = NewCubemap();
    ASSERT_EQ(ReadObjectFromBytes(expected, *cubemap, 16, 0), expected.size());
    EXPECT_FALSE(cubemap->WasLoadRefused());
    EXPECT_EQ(cubemap->GetImageCount(), 6);
    ASSERT_EQ(cubemap->GetSourceTextures().size(), 6u);
    EXPECT_EQ(cubemap->GetRawImageData()[5 * 16], 60);
    EXPECT_EQ(WriteObjectToBytes(*cubemap, 0), expected);

    // One made in code stores the same bytes.
    Cubemap* made = NewCubemap();
    made->SetName("c");
    ASSERT_TRUE(made->Reinitialize(2, 2, kTexFormatRGBA32, 0, 6, 0));
    for (int face = 0; face < 6; ++face)
        memset(made->GetRawImageData() + face * 16, 10 * (face + 1), 16);
    EXPECT_EQ(WriteObjectToBytes(*made, 0), expected);
}

TEST_F(CubemapTest, UploadSendsTheFacesInOrderClampedAndNonReadableOnesDropThem)
{
    Cubemap* cubemap = NewCubemap();
    ASSERT_EQ(ReadObjectFromBytes(StoredCubemap(6, 0), *cubemap, 16, 0), StoredCubemap(6, 0).size());
    cubemap->SetIsReadable(false);
    device->ClearCalls();
    cubemap->OnAfterLoad(0);

    ASSERT_EQ(cubeDevice->uploads.size(), 1u);
    const std::vector<uint8_t>& faces = cubeDevice->uploads[0];
    ASSERT_EQ(faces.size(), 96u);
    // +X, -X, +Y, -Y, +Z, -Z as stored.
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(faces[size_t(face) * 16 + 7], 10 * (face + 1)) << "face " << face;
    const std::vector<std::string> uploads = CallsNamed("UploadTextureCube");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_NE(uploads[0].find("(2x2x1 format 4 mips 1 bytes 96)"), std::string::npos) << uploads[0];

    // The stored wrap mode was repeat: the device gets clamp after the upload.
    EXPECT_EQ(cubemap->GetSettings().m_WrapMode, 1);
    const std::vector<std::string> params = CallsNamed("SetTextureParams");
    ASSERT_FALSE(params.empty());
    EXPECT_NE(params.back().find(" 4 1 1 "), std::string::npos) << params.back();   // dimension, filter, wrap

    EXPECT_EQ(cubemap->GetRawImageData(), nullptr);
    EXPECT_EQ(cubemap->GetCompleteImageSize(), 0);
    EXPECT_TRUE(cubemap->IsUploaded());
}

TEST_F(CubemapTest, AFaceSetTheDeviceWouldReadPastIsNotUploaded)
{
    // A stored cubemap of one face: the cube upload would read six.
    const std::vector<uint8_t> stored = StoredCubemap(1, 0);
    Cubemap* cubemap = NewCubemap();
    ASSERT_EQ(ReadObjectFromBytes(stored, *cubemap, 16, 0), stored.size());
    LogCapture log;
    device->ClearCalls();
    cubemap->OnAfterLoad(0);
    EXPECT_EQ(log.Count("GetGLWidth() != GetGLHeight() || m_ImageCount != 6"), 1);
    EXPECT_TRUE(cubeDevice->uploads.empty());
    EXPECT_FALSE(cubemap->IsUploaded());
}

TEST_F(CubemapTest, RegenerateMipsBuildsEachFaceChain)
{
    Cubemap* cubemap = NewCubemap();
    ASSERT_TRUE(cubemap->Reinitialize(2, 2, kTexFormatRGBA32, kTextureMipChain, 6, 0));
    const int32_t faceBytes = cubemap->GetCompleteImageSize();
    ASSERT_EQ(faceBytes, 20);
    for (int face = 0; face < 6; ++face)
        memset(cubemap->GetRawImageData() + face * faceBytes, 20 * (face + 1), 16);
    cubemap->RegenerateMips();
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(cubemap->GetRawImageData()[face * faceBytes + 16], 20 * (face + 1)) << "face " << face;

    Cubemap* compressed = NewCubemap();
    ASSERT_TRUE(compressed->Reinitialize(4, 4, kTexFormatDXT1, kTextureMipChain, 6, 0));
    LogCapture log;
    compressed->RegenerateMips();
    EXPECT_EQ(log.Count("Rebuilding mipmaps of compressed textures is not supported"), 1);
}
