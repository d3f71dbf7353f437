// Tests of 2D textures on the recording device: creation and its checks, the stored form byte by byte and its
// checks on reading, pixel access, uploads (as is, rescaled and padded, skipped levels), sampler settings and the
// pending-upload queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/ColorRGBA.h"
#include "core/PixelImage.h"
#include "core/TextureFormat.h"
#include "object/tests/SerializeTestSupport.h"
#include "tests/support/LogCapture.h"
#include "textures/tests/TextureTestSupport.h"

namespace
{
// Little-endian bytes of stored rows.
class StoredBytes
{
public:
    // Shifting out the low byte first gives the same bytes on any host: 0x01020304 becomes 04 03
    // 02 01. Negative int32_t arguments convert to their two's complement pattern, so -1 is stored
    // as FF FF FF FF, which the tests with a negative width or image count rely on.
    StoredBytes& Word(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return *this;
    }
    StoredBytes& Float(float value)
    {
        // The float's bit pattern is stored, not its value converted to an integer: 0.5f is
        // 0x3F000000 and is stored as 00 00 00 3F.
        uint32_t bits;
        memcpy(&bits, &value, 4);
        return Word(bits);
    }
    StoredBytes& Byte(uint8_t value)
    {
        bytes.push_back(value);
        return *this;
    }
    // Pads from the start of the buffer, so it only matches the stored form while the buffer
    // starts at the object's first byte. An aligned buffer gets nothing.
    StoredBytes& Align()
    {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return *this;
    }
    StoredBytes& Text(const std::string& text)
    {
        // The count comes before the characters and leaves out the padding: "t" takes 4 + 1 + 3 =
        // 8 bytes.
        Word(static_cast<uint32_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        return Align();
    }
    std::vector<uint8_t> bytes;
};

// The same run, 1 to 16, that StoredTexture writes for a byte count of 16, so a texture filled
// from here must serialize to that record.
const uint8_t kPixels2x2[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// The stored 2x2 RGBA32 texture "t", pixels inline (no resource file), with the given sizes and byte count.
std::vector<uint8_t> StoredTexture(int32_t width, int32_t height, int32_t completeSize, int32_t format,
                                   int32_t imageCount, uint32_t byteCount)
{
    // The arguments are written as given, without checking them against each other, so that tests
    // can also make records whose sizes disagree.
    StoredBytes b;
    b.Text("t");
    b.Word(width).Word(height).Word(completeSize).Word(format);
    // The three flags take a byte each and share one padded word; they are not aligned one by one.
    b.Byte(0).Byte(1).Byte(1).Align();              // m_MipMap, m_IsReadable, m_ReadAllowed
    b.Word(imageCount).Word(2);                     // m_ImageCount, m_TextureDimension
    b.Word(1).Word(1).Float(0.0f).Word(0);          // m_TextureSettings
    b.Word(0).Word(0);                              // m_LightmapFormat, m_ColorSpace
    // Size and inline count are both set from byteCount, so the two agree even in the records that
    // are meant to be refused.
    b.Word(0).Word(byteCount).Word(byteCount);      // "image data": offset, size, inline count
    for (uint32_t i = 0; i < byteCount; ++i)
        b.Byte(static_cast<uint8_t>(i + 1));
    return b.Align().bytes;
}
} // namespace

TEST_F(TextureTest, ReinitializeRefusesOutOfRangeSidesAndInvalidFormats)
{
    struct Case
    {
        int32_t width, height, format;
        const char* error;   // null: succeeds
    };
    // The limit is inclusive: a side of 10000 is accepted and 10001 is not. A negative side gives
    // the same message as one that is too large.
    const Case cases[] = {
        {10001, 4, kTexFormatARGB32, "Texture has out of range width / height"},
        {4, -1, kTexFormatARGB32, "Texture has out of range width / height"},
        {4, 4, 15, "TextureFormat is invalid!"},
        {10000, 16, kTexFormatARGB32, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " format " << c.format);
        Texture2D* texture = NewTexture2D();
        // Starting from valid 2 x 2 storage makes it visible whether a refused call has touched
        // anything.
        ASSERT_TRUE(texture->Reinitialize(2, 2, kTexFormatRGBA32, 0, 1, 0));
        LogCapture log;
        EXPECT_EQ(texture->Reinitialize(c.width, c.height, c.format, 0, 1, 0), c.error == nullptr);
        if (c.error != nullptr)
        {
            EXPECT_EQ(log.Count(c.error), 1);
            // A refused size leaves the texture as it was.
            EXPECT_EQ(texture->GetPixelWidth(), 2);
            // 2 x 2 x 4 = 16 bytes from the first call. This branch also runs for the invalid
            // format, which must keep the old storage too.
            EXPECT_EQ(texture->GetRawImageDataSize(), 16u);
        }
        else
        {
            EXPECT_EQ(texture->GetPixelWidth(), c.width);
            EXPECT_EQ(texture->GetCompleteImageSize(), c.width * c.height * 4);
        }
        // Each case gets a texture of its own, so no state carries over from one to the next.
        DeleteObjectNow(texture);
    }
}

TEST_F(TextureTest, NewStorageReadsCDUntilWritten)
{
    Texture2D* texture = NewTexture2D();
    ASSERT_TRUE(texture->Reinitialize(4, 4, kTexFormatRGBA32, 0, 1, 0));
    ASSERT_EQ(texture->GetRawImageDataSize(), 64u);
    // The storage is filled with a fixed byte, not zeros, so code that needs a blank image has to
    // clear it first. ASSERT stops at the first wrong byte instead of reporting all 64.
    for (uint32_t i = 0; i < 64; ++i)
        ASSERT_EQ(texture->GetRawImageData()[i], 0xCD) << i;
    PackedColorRGBA pixels[16];
    ASSERT_TRUE(texture->GetPixels32(0, pixels));
    EXPECT_EQ(pixels[15].r, 0xCD);
    EXPECT_EQ(pixels[15].a, 0xCD);
    EXPECT_EQ(texture->GetDimension(), 2);
    // One texel is 1 / 4 of the width.
    EXPECT_FLOAT_EQ(texture->GetTexelSizeX(), 0.25f);
}

TEST_F(TextureTest, StoredFormIsByteExact)
{
    Texture2D* texture = NewTexture2D();
    texture->SetName("t");
    ASSERT_TRUE(texture->Reinitialize(2, 2, kTexFormatRGBA32, 0, 1, 0));
    memcpy(texture->GetRawImageData(), kPixels2x2, 16);
    // The image size argument is 2 x 2 x 4 = 16 bytes, equal to the byte count because there is
    // one image.
    const std::vector<uint8_t> expected = StoredTexture(2, 2, 16, kTexFormatRGBA32, 1, 16);
    EXPECT_EQ(WriteObjectToBytes(*texture, 0), expected);

    // Reading the hand-written bytes gives back the same texture and the same bytes.
    Texture2D* copy = NewTexture2D();
    // The end position equals the record's size, so every stored field was consumed, padding
    // included.
    ASSERT_EQ(ReadObjectFromBytes(expected, *copy, 16, 0), expected.size());
    EXPECT_STREQ(copy->GetName(), "t");
    EXPECT_EQ(copy->GetPixelWidth(), 2);
    EXPECT_EQ(copy->GetTextureFormat(), kTexFormatRGBA32);
    ASSERT_EQ(copy->GetRawImageDataSize(), 16u);
    EXPECT_EQ(memcmp(copy->GetRawImageData(), kPixels2x2, 16), 0);
    EXPECT_EQ(WriteObjectToBytes(*copy, 0), expected);
}

TEST_F(TextureTest, StoredSparseTextureIsByteExact)
{
    // 44 bytes in all: 8 for the name, 16 for sizes and format, 4 for the colour space and 16 for
    // the settings. No pixel data follows.
    StoredBytes b;
    b.Text("s");
    b.Word(256).Word(128).Word(3).Word(kTexFormatRGBA32);   // m_Width, m_Height, m_MipCount, m_Format
    b.Word(1);                                               // m_ColorSpace
    b.Word(2).Word(4).Float(0.5f).Word(1);                   // m_TextureSettings
    SparseTexture* sparse = NewSparseTexture();
    ASSERT_EQ(ReadObjectFromBytes(b.bytes, *sparse, 16, 0), b.bytes.size());
    EXPECT_EQ(sparse->GetPixelWidth(), 256);
    EXPECT_EQ(sparse->GetPixelHeight(), 128);
    EXPECT_EQ(sparse->CountMipmaps(), 3);
    EXPECT_TRUE(sparse->HasMips());
    EXPECT_EQ(sparse->GetDimension(), 2);
    EXPECT_EQ(sparse->GetStoredColorSpace(), 1);
    EXPECT_EQ(sparse->GetSettings().m_Aniso, 4);
    PixelImage image(4, 4, kTexFormatRGBA32);
    // The read gave the texture sizes and settings but no pixels, so there is nothing to copy even
    // though level 0 is in range.
    EXPECT_FALSE(sparse->CopyToImage(image.View(), 0));
    EXPECT_EQ(WriteObjectToBytes(*sparse, 0), b.bytes);

    // Its device storage was never made: releasing and destroying delete nothing.
    device->ClearCalls();
    // The calls were cleared just before, so a delete made by either of these two steps would be
    // seen by the check after them.
    sparse->ReleaseFromDevice(true);
    DeleteObjectNow(sparse);
    EXPECT_TRUE(CallsNamed("DeleteTexture").empty());
}

TEST_F(TextureTest, ReadWithInconsistentSizesKeepsNoPixels)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // One 2 x 2 RGBA32 image takes 16 bytes. In the third case 8 x 2 images does add up to the 16
    // bytes present, so comparing the total alone would let it pass; the image size must also
    // match the sides and the format.
    const Case cases[] = {
        {"byte count short of one image", StoredTexture(2, 2, 16, kTexFormatRGBA32, 1, 12)},
        {"byte count for two images", StoredTexture(2, 2, 16, kTexFormatRGBA32, 1, 32)},
        {"image size not from the sides", StoredTexture(2, 2, 8, kTexFormatRGBA32, 2, 16)},
        {"invalid format", StoredTexture(2, 2, 16, 15, 1, 16)},
        {"width out of range", StoredTexture(-2, 2, 16, kTexFormatRGBA32, 1, 16)},
        {"negative image count", StoredTexture(2, 2, 16, kTexFormatRGBA32, -1, 16)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Texture2D* texture = NewTexture2D();
        LogCapture log;
        // The end position is not checked here; what matters is the state the texture is left in.
        ReadObjectFromBytes(c.bytes, *texture, 16, 0);
        EXPECT_EQ(texture->GetRawImageData(), nullptr);
        EXPECT_EQ(texture->GetCompleteImageSize(), 0);
        // The warning can name the texture because the name is stored ahead of the sizes. Each bad
        // record is reported once.
        EXPECT_EQ(log.Count("Texture 't' keeps no pixels"), 1);
        // Nothing reads past what is there.
        PackedColorRGBA pixels[4];
        EXPECT_FALSE(texture->GetPixels32(0, pixels));
        DeleteObjectNow(texture);
    }
}

TEST_F(TextureTest, ImageReferenceRefusesLevelsAndImagesOutOfRange)
{
    Texture2D* texture = NewTexture2D();
    // The chain has three levels, 4 x 4, 2 x 2 and 1 x 1, so levels 0 to 2 are valid.
    ASSERT_TRUE(texture->Reinitialize(4, 4, kTexFormatRGBA32, kTextureMipChain, 1, 0));
    PixelImageView view;
    EXPECT_TRUE(texture->GetImageReference(view, 0, 2));
    EXPECT_EQ(view.GetWidth(), 1);
    // Level 2 starts after 4 x 4 x 4 = 64 bytes of level 0 and 2 x 2 x 4 = 16 bytes of level 1.
    EXPECT_EQ(view.GetPixels(), texture->GetRawImageData() + 64 + 16);
    EXPECT_FALSE(texture->GetImageReference(view, 0, 3));
    EXPECT_FALSE(texture->GetImageReference(view, 0, -1));
    // The second argument is the image and the third the level: there is one image, so index 1 is
    // already out of range.
    EXPECT_FALSE(texture->GetImageReference(view, 1, 0));
    PackedColorRGBA pixels[16];
    EXPECT_FALSE(texture->GetPixels32(3, pixels));

    // DXT has no software decoder: no pixels, and false.
    Texture2D* dxt = NewTexture2D();
    // Storage for the compressed format can be made; it is only access to it as pixels that is
    // refused.
    ASSERT_TRUE(dxt->Reinitialize(4, 4, kTexFormatDXT1, 0, 1, 0));
    EXPECT_FALSE(dxt->GetImageReference(view, 0, 0));
    EXPECT_FALSE(dxt->GetPixels32(0, pixels));
}

TEST_F(TextureTest, SetPixelsAndBilinearReads)
{
    Texture2D* texture = NewTexture2D();
    ASSERT_TRUE(texture->Reinitialize(2, 2, kTexFormatRGBA32, 0, 1, 0));
    const ColorRGBAf red{1, 0, 0, 1};
    std::vector<ColorRGBAf> colours(4, red);
    // The last two arguments are the mip level and the image, as the two refused calls further
    // down show.
    texture->SetPixels(0, 0, 2, 2, 4, colours.data(), 0, 0);
    // All four texels are red, so the result is red whatever weights the filter uses.
    const ColorRGBAf sample = texture->GetPixelBilinear(0, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(sample.r, 1.0f);
    EXPECT_FLOAT_EQ(sample.g, 0.0f);

    LogCapture log;
    const ColorRGBAf blue{0, 0, 1, 1};
    texture->SetPixels(0, 0, 1, 1, 1, &blue, 0, 1);
    EXPECT_EQ(log.Count("SetPixels called on an undefined image (valid values are 0 - 0"), 1);
    // Byte 2 is the blue channel of the first pixel. It is still zero, so the refused call wrote
    // nothing.
    EXPECT_EQ(texture->GetRawImageData()[2], 0);
    texture->SetPixels(0, 0, 1, 1, 1, &blue, 1, 0);
    EXPECT_EQ(log.Count("Invalid mip level"), 1);
}

TEST_F(TextureTest, NonReadableTextureDropsPixelsAtUpload)
{
    Texture2D* texture = NewTexture2D();
    texture->SetName("Atlas");
    ASSERT_TRUE(texture->Reinitialize(4, 4, kTexFormatRGBA32, 0, 1, 0));
    texture->SetIsReadable(false);
    texture->UploadToDevice(false);
    EXPECT_TRUE(texture->IsUploaded());
    EXPECT_EQ(texture->GetRawImageData(), nullptr);
    EXPECT_EQ(texture->GetCompleteImageSize(), 0);
    // Capturing starts after the upload, so the count covers only what the read below logs.
    LogCapture log;
    const ColorRGBAf sample = texture->GetPixelBilinear(0, 0.5f, 0.5f);
    EXPECT_EQ(log.Count("Texture 'Atlas' is not readable, the texture memory can not be accessed from scripts. "
                        "You can make the texture readable in the Texture Import Settings."),
              1);
    // A read without pixels gives opaque white, so callers cannot tell from the colour alone that
    // it failed.
    EXPECT_FLOAT_EQ(sample.r, 1.0f);
    EXPECT_FLOAT_EQ(sample.g, 1.0f);
    EXPECT_FLOAT_EQ(sample.b, 1.0f);
    EXPECT_FLOAT_EQ(sample.a, 1.0f);
}

TEST_F(TextureTest, DirectDeviceUpdatesLandInTheImageAndOutlastANonReadableUpload)
{
    Texture2D* texture = NewTexture2D();
    // The mark for direct updates comes from the flag given here, and the later Reinitialize
    // without the flag takes it away.
    ASSERT_TRUE(texture->Reinitialize(4, 3, kTexFormatAlpha8, kTextureDeviceUploadFlag, 1, 0));
    EXPECT_TRUE(texture->IsMarkedForDirectDeviceUpdates());
    texture->SetIsReadable(false);
    // New storage is not zeroed, so the image is cleared to make the untouched pixels comparable.
    std::fill_n(texture->GetRawImageData(), 12, uint8_t(0));
    // A 2 x 2 block at column 1, row 1: rows of the block land on rows of the image.
    const uint8_t block[4] = {10, 20, 30, 40};
    // Alpha8 has one byte a pixel and the image is 4 wide, so the block's rows start at 1 x 4 + 1
    // = 5 and 2 x 4 + 1 = 9.
    ASSERT_TRUE(texture->StoreDirectDeviceUpdate(block, 1, 1, 2, 2));
    // Rectangles outside the texture write nothing.
    const struct
    {
        int32_t x, y, width, height;
    } outside[] = {{3, 0, 2, 1}, {0, 2, 1, 2}, {-1, 0, 1, 1}, {0, -1, 1, 1}, {0, 0, -1, 1}};
    // In the first two the end is too far: 3 + 2 = 5 passes the width of 4, and 2 + 2 = 4 passes
    // the height of 3. The others have a negative origin or width.
    for (const auto& r : outside)
        EXPECT_FALSE(texture->StoreDirectDeviceUpdate(block, r.x, r.y, r.width, r.height))
            << r.x << ", " << r.y << ", " << r.width << " x " << r.height;
    // The refused rectangles came after the valid one, so this also shows that none of them
    // changed a pixel.
    const uint8_t expected[12] = {0, 0, 0, 0, 0, 10, 20, 0, 0, 30, 40, 0};
    texture->UploadToDevice(false);
    ASSERT_NE(texture->GetRawImageData(), nullptr) << "the image is a directly updated texture's only copy";
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), texture->GetRawImageData()));
    // Without the mark a non-readable texture still drops its image at upload.
    ASSERT_TRUE(texture->Reinitialize(4, 3, kTexFormatAlpha8, 0, 1, 0));
    // The earlier SetIsReadable(false) still holds after the second Reinitialize; only the mark
    // for direct updates is gone.
    texture->UploadToDevice(false);
    EXPECT_EQ(texture->GetRawImageData(), nullptr);
    EXPECT_FALSE(texture->StoreDirectDeviceUpdate(block, 0, 0, 2, 2));
}

TEST_F(TextureTest, RestrictedNonPowerOfTwoUploads)
{
    // Set before the textures get their storage, because the wrap modes checked below already
    // depend on it before the upload.
    GetGraphicsCaps().npotTextureSupport = 1;
    Texture2D* plain = NewTexture2D();
    ASSERT_TRUE(plain->Reinitialize(100, 60, kTexFormatRGBA32, 0, 1, 0));
    EXPECT_EQ(plain->GetSettings().m_WrapMode, 1);   // clamp on a restricted device
    device->ClearCalls();
    plain->UploadToDevice(false);
    const std::string id = std::to_string(plain->GetTextureID().value);
    ASSERT_EQ(CallsNamed("UploadTexture2D").size(), 1u);
    // Without mips the texture goes up at its own size, 100 x 60 x 4 = 24000 bytes, and no padded
    // copy is made.
    EXPECT_EQ(CallsNamed("UploadTexture2D")[0],
              "UploadTexture2D " + id + " 2 (100x60x1 format 4 mips 1 bytes 24000)");
    EXPECT_EQ(CallsNamed("SetTextureParams")[0], "SetTextureParams " + id + " 2 1 1 1 0");
    EXPECT_FALSE(plain->IsPaddedUploaded());

    Texture2D* mipped = NewTexture2D();
    // With a mip chain the same sides are no longer uploaded as they are. They grow to the next
    // powers of two, 100 to 128 and 60 to 64, in two device textures.
    ASSERT_TRUE(mipped->Reinitialize(100, 60, kTexFormatRGBA32, kTextureMipChain, 1, 0));
    EXPECT_EQ(mipped->GetSettings().m_WrapMode, 0);
    device->ClearCalls();
    mipped->UploadToDevice(false);
    const std::vector<std::string> uploads = CallsNamed("UploadTexture2D");
    ASSERT_EQ(uploads.size(), 2u);
    // The chain is that of the enlarged size: 128, 64, 32, 16, 8, 4, 2 and 1 wide, eight levels.
    const int32_t chain = CalculateFullMipChainSize(128, 64, kTexFormatRGBA32);
    EXPECT_EQ(uploads[0], "UploadTexture2D " + std::to_string(mipped->GetTextureID().value) +
                              " 2 (128x64x1 format 4 mips 8 bytes " + std::to_string(chain) + ")");
    EXPECT_TRUE(mipped->IsPaddedUploaded());
    // The padded copy has an id of its own, taken right after the main one, and the upload check
    // below looks for it.
    EXPECT_EQ(mipped->GetPaddedTextureID().value, mipped->GetTextureID().value + 1);
    EXPECT_EQ(uploads[1], "UploadTexture2D " + std::to_string(mipped->GetPaddedTextureID().value) +
                              " 2 (128x64x1 format 4 mips 8 bytes " + std::to_string(chain) + ")");
    // The texel size follows the 128 x 64 device copy, not the 100 x 60 source, so offsets
    // computed from it fit what was uploaded.
    EXPECT_FLOAT_EQ(mipped->GetTexelSizeX(), 1.0f / 128);
    EXPECT_FLOAT_EQ(mipped->GetTexelSizeY(), 1.0f / 64);

    // Releasing deletes both device copies.
    device->ClearCalls();
    mipped->ReleaseFromDevice(false);
    EXPECT_EQ(CallsNamed("DeleteTexture").size(), 2u);
}

TEST_F(TextureTest, PaddedCompressedCopyZeroesBlocksOutsideTheSource)
{
    // At this value even a texture without mips is enlarged; with 1, in the test before, such a
    // texture went up unchanged.
    GetGraphicsCaps().npotTextureSupport = 0;
    Texture2D* texture = NewTexture2D();
    ASSERT_TRUE(texture->Reinitialize(100, 60, kTexFormatDXT1, 0, 1, 0));
    memset(texture->GetRawImageData(), 0xAB, texture->GetRawImageDataSize());
    // Filled with a third value, so that a block left unwritten can be told from one that was set
    // to zero.
    std::vector<uint8_t> padded(size_t(32 * 16) * 8, 0xEE);
    texture->CopyCompressedBlocks(padded.data(), 128, 64, 0);
    // 25 x 15 source blocks of 8 bytes at the start of 32 x 16 destination blocks.
    for (int32_t row = 0; row < 16; ++row)
        for (int32_t column = 0; column < 32; ++column)
        {
            const uint8_t expected = row < 15 && column < 25 ? 0xAB : 0;
            // Only the first byte of each 8-byte block is compared.
            ASSERT_EQ(padded[size_t(row * 32 + column) * 8], expected) << row << " " << column;
        }
    device->ClearCalls();
    texture->UploadToDevice(false);
    const std::vector<std::string> uploads = CallsNamed("UploadTexture2D");
    ASSERT_EQ(uploads.size(), 2u);
    // The first upload holds four bytes a pixel, 128 x 64 x 4 = 32768. The second, padded one
    // stays compressed: 32 x 16 blocks of 8 bytes are 4096.
    EXPECT_NE(uploads[0].find("(128x64x1 format 4 mips 1 bytes 32768)"), std::string::npos);
    EXPECT_NE(uploads[1].find("(128x64x1 format 10 mips 1 bytes 4096)"), std::string::npos);
}

TEST_F(TextureTest, QualityLimitSkipsTopLevels)
{
    struct Case
    {
        int32_t side;
        bool mips;
        const char* upload;
    };
    // 4x4 with mips has 3 levels: a limit of 2 leaves the 1x1 one; one level skips nothing.
    const Case cases[] = {
        {4, true, "(1x1x1 format 4 mips 1 bytes 4)"},
        {4, false, "(4x4x1 format 4 mips 1 bytes 64)"},
    };
    // The limit is static, so it applies to the textures of both cases and has to be set before
    // they upload.
    Texture::SetTextureQualityLimit(2, false);
    for (const Case& c : cases)
    {
        Texture2D* texture = NewTexture2D();
        ASSERT_TRUE(texture->Reinitialize(c.side, c.side, kTexFormatRGBA32, c.mips ? kTextureMipChain : 0, 1, 0));
        // Cleared after Reinitialize, so the count below covers the upload alone.
        device->ClearCalls();
        texture->UploadToDevice(false);
        ASSERT_EQ(CallsNamed("UploadTexture2D").size(), 1u);
        EXPECT_NE(CallsNamed("UploadTexture2D")[0].find(c.upload), std::string::npos) << CallsNamed("UploadTexture2D")[0];
    }
}

TEST_F(TextureTest, AnisotropyFollowsFilterModeAndLimits)
{
    struct Case
    {
        int32_t mode, filter, aniso, applied;
    };
    // Filter 0 gives 1 whatever the setting asks for. With filter 1 the setting is held within the
    // mode's range: enabling raises 0 to 1 and cuts 32 to 16, force-enabling raises 4 to 9, and
    // disabling brings 5 down to 1.
    const Case cases[] = {
        {kAnisotropicEnable, 0, 8, 1},      {kAnisotropicEnable, 1, 0, 1},  {kAnisotropicForceEnable, 1, 4, 9},
        {kAnisotropicEnable, 1, 12, 12},    {kAnisotropicEnable, 1, 32, 16}, {kAnisotropicDisable, 1, 5, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " filter " << c.filter << " aniso " << c.aniso);
        Texture::SetAnisotropicMode(c.mode, false);
        GLTextureSettings settings;
        settings.m_FilterMode = c.filter;
        settings.m_Aniso = c.aniso;
        EXPECT_EQ(EffectiveAnisotropy(settings), c.applied);
    }

    // Out-of-range limits are reported and kept.
    LogCapture log;
    SetUserAnisoLimits(0, 20);
    EXPECT_EQ(log.Count("gUserMinAniso < 1"), 1);
    EXPECT_EQ(log.Count("gUserMaxAniso > 16"), 1);
    GLTextureSettings settings;
    settings.m_Aniso = 3;
    // The loop ended in the disabled mode, which had cut 5 down to 1. The limits given here
    // replace that range, so 3 now passes unchanged.
    EXPECT_EQ(EffectiveAnisotropy(settings), 3);

    // A mode change re-applies every texture once; the same mode again does nothing unless forced.
    Texture2D* texture = NewTexture2D();
    ASSERT_TRUE(texture->Reinitialize(4, 4, kTexFormatRGBA32, 0, 1, 0));
    // Forced, so the mode is known to be kAnisotropicEnable before the calls are cleared. The next
    // call then really repeats the same mode.
    Texture::SetAnisotropicMode(kAnisotropicEnable, true);
    device->ClearCalls();
    Texture::SetAnisotropicMode(kAnisotropicEnable, false);
    EXPECT_TRUE(CallsNamed("SetTextureParams").empty());
    Texture::SetAnisotropicMode(kAnisotropicForceEnable, false);
    EXPECT_EQ(CallsNamed("SetTextureParams").size(), 1u);
}

TEST_F(TextureTest, LoadedSettingsAreClamped)
{
    Texture2D* texture = NewTexture2D();
    texture->GetSettingsForLoad().m_FilterMode = 7;
    texture->GetSettingsForLoad().m_WrapMode = -1;
    // The loaded values are held as they came until this call, which moves each to the nearest end
    // of its range: filter 7 to 2, wrap -1 to 0.
    texture->CheckConsistency();
    EXPECT_EQ(texture->GetSettings().m_FilterMode, 2);
    EXPECT_EQ(texture->GetSettings().m_WrapMode, 0);
}

TEST_F(TextureTest, PendingUploadsAndDestructionWhileQueued)
{
    Texture2D* kept = NewTexture2D();
    Texture2D* destroyed = NewTexture2D();
    ASSERT_TRUE(kept->Reinitialize(4, 4, kTexFormatRGBA32, 0, 1, 0));
    ASSERT_TRUE(destroyed->Reinitialize(4, 4, kTexFormatRGBA32, 0, 1, 0));
    // This only queues the texture. The device upload waits for UploadPendingTextures.
    kept->OnAfterLoadThreaded();
    destroyed->OnAfterLoadThreaded();
    // A texture destroyed before the main thread comes round leaves the queue with it.
    DeleteObjectNow(destroyed);
    device->ClearCalls();
    Texture2D::UploadPendingTextures();
    ASSERT_EQ(CallsNamed("UploadTexture2D").size(), 1u);
    EXPECT_TRUE(kept->IsUploaded());
    device->ClearCalls();
    // The first round emptied the queue, so a second one must not upload the surviving texture
    // again.
    Texture2D::UploadPendingTextures();
    EXPECT_TRUE(CallsNamed("UploadTexture2D").empty());
}

TEST_F(TextureTest, RefreshAllOnDeviceUploadsReadableTexturesAgain)
{
    Texture2D* texture = NewTexture2D();
    ASSERT_TRUE(texture->Reinitialize(4, 4, kTexFormatRGBA32, 0, 1, 0));
    texture->UploadToDevice(false);
    device->ClearCalls();
    Texture::RefreshAllOnDevice(true, true, true);
    // Read after the refresh, so the comparison holds whether or not the texture was given a new
    // id.
    const std::string id = std::to_string(texture->GetTextureID().value);
    ASSERT_EQ(CallsNamed("DeleteTexture").size(), 1u);
    ASSERT_EQ(CallsNamed("UploadTexture2D").size(), 1u);
    EXPECT_EQ(CallsNamed("UploadTexture2D")[0], "UploadTexture2D " + id + " 2 (4x4x1 format 4 mips 1 bytes 64)");
}

TEST_F(TextureTest, TexturesQueuedFromTheLoadingThreadAreUploadedOnTheMainThread)
{
    // Four textures of 256 KiB: a batch of two or more is above the lock threshold, a single one below it.
    std::vector<Texture2D*> textures;
    for (int i = 0; i < 4; ++i)
    {
        textures.push_back(NewTexture2D());
        ASSERT_TRUE(textures.back()->Reinitialize(256, 256, kTexFormatRGBA32, 0, 1, 0));
    }
    device->ClearCalls();
    // The loader only queues; the uploads are made by this thread, which polls while the queue is
    // still being filled.
    std::thread loader([&textures] {
        for (Texture2D* texture : textures)
            texture->OnAfterLoadThreaded();
    });
    size_t uploaded = 0;
    while (uploaded < textures.size())
    {
        Texture2D::UploadPendingTextures();
        // IsUploaded stays true from round to round, so the count starts afresh each time. Adding
        // to the old one would end the loop too early.
        uploaded = 0;
        for (Texture2D* texture : textures)
            uploaded += texture->IsUploaded() ? 1 : 0;
        std::this_thread::yield();
    }
    // All four are uploaded, so all were queued and the join is short. It has to come before the
    // ASSERT below: a failing ASSERT returns, and destroying a joinable std::thread terminates the
    // program.
    loader.join();
    // One more round after the loader has ended would show an entry left behind or queued twice as
    // a fifth upload.
    Texture2D::UploadPendingTextures();
    // Each once, in the order they were queued.
    const std::vector<std::string> uploads = CallsNamed("UploadTexture2D");
    ASSERT_EQ(uploads.size(), 4u);
    // Searching back from position 0 matches only at the start of the string, and the trailing
    // space keeps id 1 from matching 12.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(uploads[i].rfind("UploadTexture2D " + std::to_string(textures[i]->GetTextureID().value) + " ", 0), 0u);
}
