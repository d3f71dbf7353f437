// Tests of volume textures on the recording device: creation and its checks, the stored form byte by byte, reads
// the sizes do not explain, uploads with and without volume-texture support, and mips of a read volume.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/PixelImage.h"
#include "core/TextureFormat.h"
#include "object/tests/SerializeTestSupport.h"
#include "tests/support/LogCapture.h"
#include "textures/Texture3D.h"
#include "textures/tests/StoredBytesBuilder.h"
#include "textures/tests/TextureTestSupport.h"

namespace
{
// Goes through the class ID factory, as loading code would, so the unchecked cast holds just as
// long as the ID names Texture3D. The result has no voxels until Init or a read gives it some.
Texture3D* NewTexture3D()
{
    return static_cast<Texture3D*>(
        Object::CreateFromClassID(ClassIDs::Texture3D, 0, kMemBaseObject, kCreateObjectDefault));
}

// The stored volume "v": sides, format, mips, m_DataSize, then the blob of blobBytes bytes 1, 2, 3, ...
std::vector<uint8_t> StoredVolume(int32_t width, int32_t height, int32_t depth, int32_t format, bool mipmap,
                                  uint32_t dataSize, uint32_t blobBytes)
{
    StoredBytesBuilder b;
    b.Text("v");
    b.Word(width).Word(height).Word(depth).Word(format);   // m_Width, m_Height, m_Depth, m_Format
    // The flag takes one byte, so the padding is needed to put the next word back on its boundary.
    b.Byte(mipmap ? 1 : 0).Align();                        // m_MipMap
    // The stored size and the blob length are separate arguments so that a case can make them
    // disagree, as 64 against 8 does below.
    b.Word(dataSize);                                      // m_DataSize
    b.Word(0).Word(1).Float(0.0f).Word(1);                 // m_TextureSettings: point, aniso 1, bias 0, clamp
    b.Word(blobBytes);                                     // "image data": count
    // Consecutive values make a shifted or swapped voxel visible in a byte comparison. The cast
    // wraps them after 255, which happens just in the 2048-byte blob of a refused read.
    for (uint32_t i = 0; i < blobBytes; ++i)
        b.Byte(static_cast<uint8_t>(i + 1));
    return b.Align().bytes;
}
} // namespace

// Every case starts from the same small, filled volume, so a refused Init can be shown to change
// nothing and an accepted one to replace it.
TEST_F(TextureTest, Texture3DInitChecksSidesFormatAndRange)
{
    struct Case
    {
        int32_t width, height, depth, format;
        bool mipmap;
        const char* error;   // null: accepted
        // Compared for accepted cases alone; the zeros of the refused rows are placeholders.
        int32_t dataSize;
    };
    // With mips, 16x16x16 at 4 bytes a voxel gives 16384 + 2048 + 256 + 32 + 4 = 18724. A side of
    // 0 counts as 1, hence 16 bytes for 0x4x4. 2048 is itself a power of two, so those rows reach
    // the range check and not the size check.
    const Case cases[] = {
        {16, 16, 16, kTexFormatARGB32, false, nullptr, 16384},
        {16, 16, 16, kTexFormatARGB32, true, nullptr, 18724},   // 5 levels
        {0, 4, 4, kTexFormatAlpha8, false, nullptr, 1 * 4 * 4},
        {16, 16, 12, kTexFormatARGB32, false, "Texture3D has non-power of two size", 0},
        {16, 16, 16, kTexFormatDXT1, false, "Invalid texture format for Texture3D", 0},
        {16, 16, 16, 0, false, "Invalid texture format for Texture3D", 0},
        {2048, 16, 16, kTexFormatARGB32, false, "Texture3D has out of range width / height / depth", 0},
        {16, 16, 2048, kTexFormatARGB32, false, "Texture3D has out of range width / height / depth", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.depth << " format " << c.format);
        Texture3D* texture = NewTexture3D();
        ASSERT_TRUE(texture->Init(2, 2, 2, kTexFormatAlpha8, false));
        memset(texture->GetVoxels(), 42, 8);
        // Kept for comparing addresses after a refusal, where even a reallocation with equal
        // contents would fail. An accepted Init may replace the buffer, so that branch does not
        // use it.
        const uint8_t* before = texture->GetVoxels();
        // Created after the setup Init, so the count covers the Init under test.
        LogCapture log;
        EXPECT_EQ(texture->Init(c.width, c.height, c.depth, c.format, c.mipmap), c.error == nullptr);
        if (c.error != nullptr)
        {
            EXPECT_EQ(log.Count(c.error), 1);
            // The old voxels, sides and format stay.
            EXPECT_EQ(texture->GetVoxels(), before);
            EXPECT_EQ(texture->GetVoxels()[7], 42);
            EXPECT_EQ(texture->GetDataSize(), 8);
            EXPECT_EQ(texture->GetPixelWidth(), 2);
            EXPECT_EQ(texture->GetFormat(), kTexFormatAlpha8);
        }
        else
        {
            EXPECT_EQ(texture->GetDataSize(), c.dataSize);
            EXPECT_EQ(texture->GetMemoryFootprint(), c.dataSize);
            // New voxels read 0xCD and not the 42 written above, so nothing of the old volume
            // shows through.
            EXPECT_EQ(texture->GetVoxels()[0], 0xCD);
        }
        DeleteObjectNow(texture);
    }
}

// Checks both directions: bytes read and written again come out identical, and a volume built
// through the setters writes the same bytes.
TEST_F(TextureTest, Texture3DStoredFormIsByteExact)
{
    const std::vector<uint8_t> expected = StoredVolume(2, 2, 2, kTexFormatAlpha8, false, 8, 8);
    Texture3D* texture = NewTexture3D();
    // A result equal to the size means the read consumed the whole stream, padding included.
    ASSERT_EQ(ReadObjectFromBytes(expected, *texture, 16, 0), expected.size());
    EXPECT_FALSE(texture->WasLoadRefused());
    EXPECT_EQ(texture->GetDepth(), 2);
    EXPECT_EQ(texture->GetSettings().m_WrapMode, 1);
    ASSERT_EQ(texture->GetDataSize(), 8);
    EXPECT_EQ(texture->GetVoxels()[7], 8);
    EXPECT_FLOAT_EQ(texture->GetTexelSizeX(), 0.5f);
    EXPECT_EQ(WriteObjectToBytes(*texture, 0), expected);

    Texture3D* made = NewTexture3D();
    made->SetName("v");
    ASSERT_TRUE(made->Init(2, 2, 2, kTexFormatAlpha8, false));
    for (int i = 0; i < 8; ++i)
        made->GetVoxels()[i] = static_cast<uint8_t>(i + 1);
    // Filter 0 and wrap 1 match the settings words of StoredVolume. Aniso 1 and bias 0 are not set
    // here, so the comparison also pins their defaults.
    made->SetFilterMode(0);
    made->SetWrapMode(1);
    EXPECT_EQ(WriteObjectToBytes(*made, 0), expected);
}

TEST_F(TextureTest, Texture3DReadTheSizesDoNotExplainKeepsNoVoxels)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Each row breaks one rule and keeps the rest plausible. A 2x2x2 Alpha8 volume needs 8 bytes,
    // or 8 + 1 = 9 with mips, so 8 bytes with the mip flag are one short. The DXT1 row has the
    // right 8 bytes for a 4x4 block, leaving the format as the reason to refuse.
    const Case cases[] = {
        {"blob short of the volume", StoredVolume(2, 2, 2, kTexFormatAlpha8, false, 4, 4)},
        {"blob longer than the volume", StoredVolume(2, 2, 2, kTexFormatAlpha8, false, 12, 12)},
        {"mips claimed but not stored", StoredVolume(2, 2, 2, kTexFormatAlpha8, true, 8, 8)},
        {"data size not the blob's", StoredVolume(2, 2, 2, kTexFormatAlpha8, false, 64, 8)},
        {"width out of range", StoredVolume(2048, 1, 1, kTexFormatAlpha8, false, 2048, 2048)},
        {"negative depth", StoredVolume(1, 1, -1, kTexFormatAlpha8, false, 1, 1)},
        {"compressed format", StoredVolume(4, 4, 1, kTexFormatDXT1, false, 8, 8)},
        {"format out of range", StoredVolume(1, 1, 1, 60, false, 4, 4)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Texture3D* texture = NewTexture3D();
        LogCapture log;
        ReadObjectFromBytes(c.bytes, *texture, 16, 0);
        EXPECT_TRUE(texture->WasLoadRefused());
        EXPECT_EQ(texture->GetVoxels(), nullptr);
        EXPECT_EQ(texture->GetDataSize(), 0);
        // The name in the message comes from the stored bytes, so it has to be read before the
        // voxels are refused.
        EXPECT_EQ(log.Count("Texture3D 'v' keeps no voxels"), 1);
        // Nothing reads what is not there.
        PixelImage image(2, 2, kTexFormatRGBA32);
        EXPECT_FALSE(texture->CopyToImage(image.View(), 0));
        // There is no result to check: the call passes by returning without touching the null
        // voxels.
        texture->RegenerateMips();
        DeleteObjectNow(texture);
    }
}

TEST_F(TextureTest, Texture3DUploadsOnlyWithVolumeTexturesButAlwaysAppliesTheSampler)
{
    for (const bool volumes : {false, true})
    {
        SCOPED_TRACE(volumes ? "with volume textures" : "without volume textures");
        GetGraphicsCaps().has3DTextures = volumes;
        Texture3D* texture = NewTexture3D();
        ASSERT_TRUE(texture->Init(4, 4, 4, kTexFormatRGBA32, true));
        // Drops the calls recorded so far, so the counts below belong to ApplyPixels.
        device->ClearCalls();
        texture->ApplyPixels(true);
        const std::string id = std::to_string(texture->GetTextureID().value);
        const std::vector<std::string> uploads = CallsNamed("UploadTexture3D");
        if (volumes)
        {
            ASSERT_EQ(uploads.size(), 1u);
            // At 4 bytes a voxel the levels 4x4x4, 2x2x2 and 1x1x1 take 256 + 32 + 4 = 292 bytes.
            EXPECT_NE(uploads[0].find("(4x4x4 format 4 mips 3 bytes 292)"), std::string::npos) << uploads[0];
        }
        else
            EXPECT_TRUE(uploads.empty());
        EXPECT_EQ(texture->IsUploaded(), volumes);
        // The voxels stay in CPU memory either way.
        EXPECT_NE(texture->GetVoxels(), nullptr);
        const std::vector<std::string> params = CallsNamed("SetTextureParams");
        ASSERT_EQ(params.size(), 1u);
        EXPECT_NE(params[0].find("SetTextureParams " + id + " 3 "), std::string::npos) << params[0];

        // A new Init drops the device copy it had.
        device->ClearCalls();
        ASSERT_TRUE(texture->Init(2, 2, 2, kTexFormatRGBA32, false));
        // Without volume textures nothing was uploaded, so there is no device copy to delete.
        EXPECT_EQ(CallsNamed("DeleteTexture").size(), volumes ? 1u : 0u);
        DeleteObjectNow(texture);
    }
}

TEST_F(TextureTest, Texture3DMipsOfAReadDepthThreeVolumeComeFromTheFirstTwoSlices)
{
    // 1x1x3 Alpha8 with mips: level 0 holds slices 10, 30, 200; level 1 (one voxel) is rebuilt.
    StoredBytesBuilder b;
    // Init refuses a depth that is not a power of two, as it does 12 above, so a depth of 3 has to
    // come from stored bytes.
    b.Text("v");
    b.Word(1).Word(1).Word(3).Word(kTexFormatAlpha8);
    b.Byte(1).Align();
    b.Word(4);
    b.Word(1).Word(1).Float(0.0f).Word(0);
    // Three voxels of level 0 and one of level 1 make the 4 bytes. The last is 0 so that a rebuilt
    // value cannot be mistaken for the stored one.
    b.Word(4).Byte(10).Byte(30).Byte(200).Byte(0);
    Texture3D* texture = NewTexture3D();
    ASSERT_EQ(ReadObjectFromBytes(b.bytes, *texture, 16, 0), b.bytes.size());
    ASSERT_FALSE(texture->WasLoadRefused());
    EXPECT_EQ(texture->CountMipmaps(), 2);
    texture->RegenerateMips();
    // (10 + 30) / 2 = 20, while an average over all three slices would give 80.
    EXPECT_EQ(texture->GetVoxels()[3], 20);
}
