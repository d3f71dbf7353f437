// Tests of procedural textures on a recording device: the stored form byte by byte, the placeholder, baked and
// generated uploads, refused baked data, cloning for a material and restoring after a device loss.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/PVRTCDecoder.h"
#include "core/TextureFormat.h"
#include "kits/substance/Compute.h"
#include "kits/substance/SubstanceKit.h"
#include "object/tests/SerializeTestSupport.h"
#include "tests/support/LogCapture.h"
#include "shaders/Material.h"
#include "shaders/ScriptMapper.h"
#include "shaders/Shader.h"
#include "scripting/TextAsset.h"
#include "shaders/TextureSlot.h"
#include "textures/ProceduralTexture.h"
#include "textures/tests/StoredBytesBuilder.h"
#include "textures/tests/TextureTestSupport.h"
#include "textures/tests/ProceduralTestSupport.h"

namespace
{
// Clones are made for materials, whose texture slots need a shader.
class ProceduralTextureTest : public MaterialTextureTest
{
protected:
    // The cast is unchecked, so it rests on the class ID naming exactly this type. Creation goes
    // through the class registry, which SetUp must have filled first. The object is empty until a
    // test reads stored bytes into it or sets its fields.
    static ProceduralTexture* NewProceduralTexture()
    {
        return static_cast<ProceduralTexture*>(
            Object::CreateFromClassID(ClassIDs::ProceduralTexture, 0, kMemBaseObject, kCreateObjectDefault));
    }
    // Reads the device's call log, which starts empty for each test because SetUp makes a new
    // device. Clearing recording->uploads does not touch that log, so the count runs on from the
    // start of the test, and tests compare it with running totals.
    size_t Deletes() const
    {
        size_t count = 0;
        // A result of 0 from rfind with start position 0 means the line begins with the text. The
        // space at the end keeps out calls whose names merely start the same way.
        for (const std::string& call : recording->Calls())
            count += call.rfind("DeleteTexture ", 0) == 0 ? 1 : 0;
        return count;
    }
};

// The defaults describe a texture with nothing baked: no bytes, a size of 0 x 0 and no levels. A
// test changes just the fields it is about, so the rest of the stored bytes stay the same from
// test to test.
struct StoredTexture
{
    // The two halves differ (low word 3, high word 5), so a reader that swapped them would give
    // another value.
    uint64_t textureUID = 0x0000000500000003ull;
    int32_t format = 1;
    uint32_t bakedCount = 0;   // bytes stored in m_BakedData: 0x10, 0x11, ...
    int32_t width = 0, height = 0, mips = 0, bakedFormat = 60;
    int32_t lightmapFormat = 0;
};

// A stored texture with `count` baked bytes described as width x height x mips of the format.
StoredTexture Baked(uint32_t count, int32_t width, int32_t height, int32_t mips, int32_t format)
{
    StoredTexture stored;
    stored.bakedCount = count;
    stored.width = width;
    stored.height = height;
    stored.mips = mips;
    stored.bakedFormat = format;
    return stored;
}

// The stored texture "pt": every field row by row, as the format lays them out.
std::vector<uint8_t> StoredProceduralTexture(const StoredTexture& t)
{
    // The order of these calls is the format itself: the reader has no field names to go by, so
    // moving one row shifts every value after it. A change to the stored layout of the class has
    // to be repeated here.
    StoredBytesBuilder b;
    b.Text("pt");                                              // m_Name
    b.Word(0).Word(0);                                         // m_SubstanceMaterial: m_FileID, m_PathID
    // 64-bit values go out as two words, the low one first: 0x0000000500000003 becomes 3, then 5.
    b.Word(uint32_t(t.textureUID)).Word(uint32_t(t.textureUID >> 32));  // m_SubstanceTextureUID
    b.Word(2);                                                 // Type
    b.Word(7);                                                 // AlphaSource
    // Read back as one 64-bit value this is 0x0000003300000022, since the first word is the low
    // half.
    b.Word(0x22).Word(0x33);                                   // m_AlphaSourceUID
    // The flag takes a single byte, and the padding brings the next word back to its boundary.
    b.Byte(0).Align();                                         // AlphaSourceIsGrayscale false
    b.Word(1);                                                 // m_Mipmaps
    b.Word(uint32_t(t.format));                                // Format
    b.Word(0).Word(2).Float(0.5f).Word(1);                     // m_TextureSettings: point, aniso 2, bias, clamp
    b.Word(t.bakedCount);                                      // m_BakedData: count, bytes
    // The bytes count upwards so that a shifted or cut copy shows. With 44 bytes the last one is
    // 0x10 + 43 = 0x3B; a count above 240 would wrap round and repeat values.
    for (uint32_t i = 0; i < t.bakedCount; ++i)
        b.Byte(static_cast<uint8_t>(0x10 + i));
    // Padding matters for counts that are no multiple of four: 3 baked bytes need one more byte,
    // 44 need none.
    b.Align();
    // The casts keep the bit pattern, so a negative size reaches the reader unchanged: -2 is
    // stored as 0xFFFFFFFE.
    b.Word(uint32_t(t.width)).Word(uint32_t(t.height)).Word(uint32_t(t.mips)).Word(uint32_t(t.bakedFormat));
    b.Word(uint32_t(t.lightmapFormat));                        // m_LightmapFormat
    b.Word(1);                                                 // m_ColorSpace
    return b.bytes;
}
} // namespace

// Reads the bytes, checks the fields and writes them again. The field checks catch values that
// land in the wrong member, which a plain round trip would miss if reader and writer shared the
// same mistake.
TEST_F(ProceduralTextureTest, StoredFormIsByteExact)
{
    // One RGB24 pixel is 3 bytes, which also makes the padding after the baked bytes part of the
    // test.
    const StoredTexture stored = Baked(3, 1, 1, 1, kTexFormatRGB24);
    const std::vector<uint8_t> expected = StoredProceduralTexture(stored);
    ProceduralTexture* texture = NewProceduralTexture();
    // The return value is the number of bytes consumed. Comparing it with the full size stops the
    // test at once when a field is skipped or read twice, before the checks below report
    // misleading values.
    ASSERT_EQ(ReadObjectFromBytes(expected, *texture, 16, 0), expected.size());
    EXPECT_STREQ(texture->GetName(), "pt");
    EXPECT_EQ(texture->GetSubstanceTextureUID(), 0x0000000500000003ull);
    EXPECT_EQ(texture->Type, 2);
    EXPECT_EQ(texture->AlphaSource, 7);
    EXPECT_EQ(texture->m_AlphaSourceUID, 0x0000003300000022ull);
    EXPECT_FALSE(texture->AlphaSourceIsGrayscale);
    EXPECT_EQ(texture->GetMipmaps(), 1);
    EXPECT_EQ(texture->GetFormat(), 1);
    EXPECT_EQ(texture->GetSettings().m_Aniso, 2);
    EXPECT_EQ(texture->GetBakedData().Size(), 3u);
    EXPECT_EQ(texture->GetBakedParameters().textureFormat, kTexFormatRGB24);
    EXPECT_EQ(texture->GetStoredColorSpace(), 1);
    // The texture has not gone through a load step yet, so the baked bytes are still there to be
    // written.
    EXPECT_EQ(WriteObjectToBytes(*texture, 0), expected);
}

// Covers both ends of the valid range 0 to 3 and a value outside on each side, 7 and -1. Both of
// those fall back to 0, and so they generate PVRTC_RGBA4 as a stored 0 does.
TEST_F(ProceduralTextureTest, StoredFormatAboveThreeReadsAsZero)
{
    // Formats 1 and 3 both generate RGBA32, so the generated format alone does not tell which one
    // was stored.
    const struct
    {
        int32_t stored, read, generated;
    } cases[] = {{0, 0, kTexFormatPVRTC_RGBA4}, {1, 1, kTexFormatRGBA32}, {2, 2, kTexFormatPVRTC_RGB4},
                 {3, 3, kTexFormatRGBA32},      {7, 0, kTexFormatPVRTC_RGBA4}, {-1, 0, kTexFormatPVRTC_RGBA4}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        StoredTexture stored;
        stored.format = c.stored;
        ProceduralTexture* texture = NewProceduralTexture();
        // Built before stored.format is changed below, so these bytes still hold the case's own
        // value.
        const std::vector<uint8_t> bytes = StoredProceduralTexture(stored);
        ReadObjectFromBytes(bytes, *texture, 16, 0);
        EXPECT_EQ(texture->GetFormat(), c.read);
        // The generated format is worked out in this load step from the format just read, so it is
        // checked only afterwards.
        texture->OnAfterLoadThreaded();
        EXPECT_EQ(texture->GetGeneratedFormat(), c.generated);
        // The writer writes what it read back, never the stored 7.
        stored.format = c.read;
        // For 7 and -1 the expected bytes differ from the ones read in the Format word alone,
        // which now holds 0. For the other four cases they are identical.
        EXPECT_EQ(WriteObjectToBytes(*texture, 0), StoredProceduralTexture(stored));
        DeleteObjectNow(texture);
    }
}

// The default stored texture has no baked bytes, so loading has no pixels of its own to show.
TEST_F(ProceduralTextureTest, WithoutBakedDataItUploadsTheBluePlaceholder)
{
    StoredTexture stored;
    stored.lightmapFormat = 3;
    ProceduralTexture* texture = NewProceduralTexture();
    ReadObjectFromBytes(StoredProceduralTexture(stored), *texture, 16, 0);
    texture->OnAfterLoad(0);
    EXPECT_EQ(texture->GetUploadState(), ProceduralTexture::kUploadPlaceholder);
    EXPECT_NE(texture->GetRuntimeFlags() & ProceduralTexture::kFlagOnDevice, 0u);
    ASSERT_EQ(recording->uploads.size(), 1u);
    const SeenUpload& upload = recording->uploads[0];
    EXPECT_EQ(upload.image.format, kTexFormatARGB32);
    EXPECT_EQ(upload.image.width, 1);
    // A value of 1 goes with an upload that makes the texture; an update in place carries 0, as
    // the test of generated deliveries shows.
    EXPECT_EQ(upload.image.uploadFlags, 1u);
    // In ARGB order this is alpha 255, red 0, green 0, blue 255: one opaque blue pixel.
    EXPECT_EQ(upload.bytes, (std::vector<uint8_t>{0xFF, 0x00, 0x00, 0xFF}));
    // The uploaded size fields stay as they were.
    EXPECT_EQ(texture->GetPixelWidth(), 0);
    // A lightmap format of 3 becomes 4 once loaded.
    EXPECT_EQ(texture->GetLightmapFormat(), 4);
    // Loading again with a placeholder up uploads nothing more.
    texture->OnAfterLoad(0);
    // The count is still the 1 from the first load, so the second call found the upload state
    // already set.
    EXPECT_EQ(recording->uploads.size(), 1u);
}

// Follows baked pixels from the stored bytes to the device. The level sizes are 4 x 2, 2 x 1 and 1
// x 1, at 4 bytes a pixel.
TEST_F(ProceduralTextureTest, BakedDataUploadsWithItsParametersAndIsEmptiedAfter)
{
    // 4 x 2 RGBA32 with 3 levels: 32 + 8 + 4 bytes.
    const StoredTexture stored = Baked(44, 4, 2, 3, kTexFormatRGBA32);
    ProceduralTexture* texture = NewProceduralTexture();
    ReadObjectFromBytes(StoredProceduralTexture(stored), *texture, 16, 0);
    texture->OnAfterLoad(0);
    EXPECT_EQ(texture->GetUploadState(), ProceduralTexture::kUploadBaked);
    ASSERT_EQ(recording->uploads.size(), 1u);
    // The pixels are checked in upload.bytes, the copy the device took during the call. The
    // pointer in image.data belongs to the caller, and the texture's own baked data is empty by
    // now.
    const SeenUpload& upload = recording->uploads[0];
    EXPECT_EQ(upload.image.width, 4);
    EXPECT_EQ(upload.image.height, 2);
    EXPECT_EQ(upload.image.mipCount, 3);
    EXPECT_EQ(upload.image.format, kTexFormatRGBA32);
    EXPECT_EQ(upload.image.uploadFlags, 1u);
    ASSERT_EQ(upload.bytes.size(), 44u);
    EXPECT_EQ(upload.bytes[0], 0x10);
    // Checking the first and the last byte along with the size shows that the whole chain went up
    // from its start, not just the top level.
    EXPECT_EQ(upload.bytes[43], 0x10 + 43);
    // Unlike the placeholder, a baked upload does set the size fields of the texture.
    EXPECT_EQ(texture->GetPixelWidth(), 4);
    EXPECT_EQ(texture->CountMipmaps(), 3);
    EXPECT_TRUE(texture->HasMips());
    EXPECT_EQ(texture->GetUploadedFormat(), kTexFormatRGBA32);
    EXPECT_TRUE(texture->GetBakedData().Empty());
    // Emptying sets the size to 0 but keeps the storage, so room for the 44 bytes is still
    // reserved.
    EXPECT_GE(texture->GetBakedData().Capacity(), 44u);
}

// Each case breaks one requirement of the baked description. All must end alike: one log line, the
// placeholder on the device and the stored bytes untouched.
TEST_F(ProceduralTextureTest, BakedDataShorterThanItsParametersNeedGivesThePlaceholderAndOneLine)
{
    // The full chain of a 4 x 2 RGBA32 image needs 32 + 8 + 4 = 44 bytes, so 43 is one too few.
    // That size has 3 levels, so 4 is one too many. A PVRTC image of 4 x 4 still takes the 32
    // bytes of an 8 x 8 one, so 31 falls short.
    const struct
    {
        const char* what;
        uint32_t count;
        int32_t width, height, mips, format;
    } cases[] = {
        {"one byte short of the chain", 43, 4, 2, 3, kTexFormatRGBA32},
        {"more levels than the size has", 44, 4, 2, 4, kTexFormatRGBA32},
        {"no format (60)", 44, 4, 2, 1, 60},
        {"no levels", 44, 4, 2, 0, kTexFormatRGBA32},
        {"negative height", 44, 4, -2, 1, kTexFormatRGBA32},
        {"PVRTC smaller than its smallest block image", 31, 4, 4, 1, kTexFormatPVRTC_RGBA4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The device is shared by all the cases, so the uploads of the case before must go or the
        // count of 1 below would fail.
        recording->uploads.clear();
        const StoredTexture stored = Baked(c.count, c.width, c.height, c.mips, c.format);
        ProceduralTexture* texture = NewProceduralTexture();
        ReadObjectFromBytes(StoredProceduralTexture(stored), *texture, 16, 0);
        // Capturing starts after the read, so only lines logged by the load step are counted.
        LogCapture log;
        texture->OnAfterLoad(0);
        EXPECT_EQ(log.Count("ProceduralTexture 'pt' shows its placeholder"), 1);
        EXPECT_EQ(texture->GetUploadState(), ProceduralTexture::kUploadPlaceholder);
        ASSERT_EQ(recording->uploads.size(), 1u);
        // Four bytes are the single placeholder pixel, so none of the refused data reached the
        // device.
        EXPECT_EQ(recording->uploads[0].image.dataSizeBytes, 4);
        // Nothing is lost: the bytes stay for a later look.
        EXPECT_EQ(texture->GetBakedData().Size(), c.count);
        // Each case makes its own texture and removes it again, so no state is carried into the
        // next one.
        DeleteObjectNow(texture);
    }
}

// Three deliveries go to one texture: the first makes it, the second has the same shape and
// updates it, the third has another size and replaces it.
TEST_F(ProceduralTextureTest, GeneratedDeliveriesOfOneShapeUpdateInPlaceAndAnotherSizeRecreates)
{
    ProceduralTexture* texture = NewProceduralTexture();
    texture->SetFormat(1);  // RGBA32
    // No load step runs here, so the generated format has to be derived by hand after SetFormat.
    // Without this call the upload would not use the RGBA32 chosen above.
    texture->UpdateGeneratedFormat();
    // Room for the whole 8 x 4 chain: 128 + 32 + 8 + 4 = 172 bytes.
    std::vector<uint8_t> pixels(8 * 4 * 4 + 4 * 2 * 4 + 2 * 1 * 4 + 4, 0x5A);
    tavix::substance::TextureResult result;
    result.buffer = pixels.data();
    result.width = 8;
    result.height = 4;
    result.mipCount = 0;  // the full chain: 4 levels
    texture->UploadGeneratedData(result);
    // The upload writes the level count it worked out back into the caller's result. The next
    // delivery therefore passes 4 instead of 0 and still counts as the same shape.
    EXPECT_EQ(result.mipCount, 4);
    texture->UploadGeneratedData(result);
    // The copy shares the 172-byte buffer, which is more than enough for the 4 x 4 x 4 = 64 bytes
    // of its single level.
    tavix::substance::TextureResult smaller = result;
    smaller.width = 4;
    smaller.height = 4;
    smaller.mipCount = 1;
    texture->UploadGeneratedData(smaller);
    ASSERT_EQ(recording->uploads.size(), 3u);
    EXPECT_EQ(recording->uploads[0].image.uploadFlags, 1u);
    EXPECT_EQ(recording->uploads[0].image.dataSizeBytes, 128 + 32 + 8 + 4);
    EXPECT_EQ(recording->uploads[0].image.mipCount, 4);
    EXPECT_EQ(recording->uploads[1].image.uploadFlags, 0u);
    EXPECT_EQ(recording->uploads[2].image.uploadFlags, 1u);
    EXPECT_EQ(recording->uploads[2].image.dataSizeBytes, 64);
    // In place keeps the texture; a new size deletes it first.
    EXPECT_EQ(Deletes(), 1u);
    EXPECT_EQ(texture->GetUploadState(), ProceduralTexture::kUploadGenerated);
    EXPECT_EQ(texture->GetPixelWidth(), 4);
    // Without a readable copy asked for, nothing is kept.
    EXPECT_TRUE(texture->GetBakedData().Empty());

    texture->SetKeepsReadableCopy(true);
    texture->UploadGeneratedData(result);
    // The copy keeps the top level alone, 128 of the 172 bytes delivered. The recorded level count
    // is still that of the delivery, so the size of the copy can't be worked out from it.
    EXPECT_EQ(texture->GetBakedData().Size(), 8u * 4 * 4);
    EXPECT_EQ(texture->GetBakedParameters().mipLevels, 4);
    EXPECT_EQ(texture->GetBakedParameters().textureFormat, kTexFormatRGBA32);
}

// The values are chosen to differ from those of a new texture where they can, so a field that was
// not copied shows up.
TEST_F(ProceduralTextureTest, CloneForMaterialCopiesUIDsFormatsAndNameButNotTheSampler)
{
    StoredTexture stored;
    stored.format = 2;
    // A value of 2 passes through loading unchanged, whereas 3 would be turned into 4 and blur
    // what the clone took over.
    stored.lightmapFormat = 2;
    ProceduralTexture* source = NewProceduralTexture();
    ReadObjectFromBytes(StoredProceduralTexture(stored), *source, 16, 0);
    source->OnAfterLoad(0);
    // Drops the source's own placeholder upload, so that the single upload counted at the end
    // belongs to the clone.
    recording->uploads.clear();
    Material* material = static_cast<Material*>(
        Object::CreateFromClassID(ClassIDs::Material, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(material, nullptr);

    ProceduralTexture* clone = ProceduralTexture::CloneForMaterial(*source, material);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone->GetInstanceID(), 0);
    EXPECT_STREQ(clone->GetName(), "pt");
    EXPECT_EQ(clone->GetSubstanceTextureUID(), source->GetSubstanceTextureUID());
    EXPECT_EQ(clone->Type, 2);
    EXPECT_EQ(clone->AlphaSource, 7);
    EXPECT_EQ(clone->m_AlphaSourceUID, source->m_AlphaSourceUID);
    EXPECT_FALSE(clone->AlphaSourceIsGrayscale);
    EXPECT_EQ(clone->GetMipmaps(), 1);
    EXPECT_EQ(clone->GetFormat(), 2);
    // Format 2 gives PVRTC_RGB4, so the clone has its generated format ready and does not need it
    // derived again by the caller.
    EXPECT_EQ(clone->GetGeneratedFormat(), kTexFormatPVRTC_RGB4);
    EXPECT_EQ(clone->GetLightmapFormat(), 2);
    EXPECT_EQ(clone->GetStoredColorSpace(), 1);
    // The source was stored with an empty material reference, so this ID can only come from the
    // material passed in.
    EXPECT_EQ(clone->GetSubstanceMaterialID(), material->GetInstanceID());
    EXPECT_EQ(clone->GetOwnerID(), material->GetInstanceID());
    // The clone remembers which texture it stands in for. The pending flag below marks that the
    // material's slots still name that texture.
    EXPECT_EQ(clone->GetSourceTextureID(), source->GetTextureID());
    EXPECT_NE(clone->GetRuntimeFlags() & ProceduralTexture::kFlagRebindPending, 0u);
    // The sampler settings stay the defaults (bilinear, aniso 1), not the source's point / aniso 2.
    EXPECT_EQ(clone->GetSettings().m_FilterMode, 1);
    EXPECT_EQ(clone->GetSettings().m_Aniso, 1);
    // Mode 4 finishes loading at once: the clone shows the placeholder.
    EXPECT_EQ(clone->GetUploadState(), ProceduralTexture::kUploadPlaceholder);
    ASSERT_EQ(recording->uploads.size(), 1u);
    EXPECT_EQ(recording->uploads[0].image.format, kTexFormatARGB32);
}

// One baked RGBA32 pixel puts a real texture on the device, so the release has something to
// delete.
TEST_F(ProceduralTextureTest, ReleaseDeletesTheDeviceTextureAndRestoreReuploadsWhatItHas)
{
    const StoredTexture stored = Baked(4, 1, 1, 1, kTexFormatRGBA32);
    ProceduralTexture* texture = NewProceduralTexture();
    ReadObjectFromBytes(StoredProceduralTexture(stored), *texture, 16, 0);
    texture->OnAfterLoad(0);
    texture->ReleaseFromDevice(false);
    EXPECT_EQ(texture->GetUploadState(), ProceduralTexture::kUploadNone);
    EXPECT_EQ(texture->GetRuntimeFlags() & ProceduralTexture::kFlagOnDevice, 0u);
    EXPECT_EQ(Deletes(), 1u);
    // A second release finds nothing to delete.
    texture->ReleaseFromDevice(false);
    // Release can be called repeatedly, because the first call already set the upload state to
    // none.
    EXPECT_EQ(Deletes(), 1u);

    // A texture that never had baked pixels (baked width 0) restores nothing.
    ProceduralTexture* plain = NewProceduralTexture();
    ReadObjectFromBytes(StoredProceduralTexture(StoredTexture()), *plain, 16, 0);
    plain->OnAfterLoad(0);
    plain->ReleaseFromDevice(false);
    // Clears what both textures uploaded while loading, so anything found below would come from
    // the restore alone.
    recording->uploads.clear();
    plain->RestoreOnDevice();
    // Not even the placeholder is put back, although this texture was showing it before the
    // release.
    EXPECT_TRUE(recording->uploads.empty());
}

// The kit's PVRTC form of a solid colour, decoded by the engine's decoder, stays within 8 of the RGBA32 form.
TEST(SubstancePVRTCDecode, SolidColourDecodesWithinEightOfItsRGBA32Form)
{
    // The sizes cover a square, a tall and a wide image, and one of 4 x 4, which is below the 8 x
    // 8 that PVRTC blocks of this kind cover at least. The last colour is half transparent, so
    // alpha is not always 255.
    const struct
    {
        uint8_t rgba[4];
        uint32_t width, height;
    } cases[] = {{{200, 30, 90, 255}, 16, 16}, {{12, 240, 128, 255}, 8, 32}, {{255, 255, 0, 255}, 4, 4},
                 {{90, 60, 200, 128}, 16, 8}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << int(c.rgba[0]) << "," << int(c.rgba[1]) << "," << int(c.rgba[2]) << " "
                                        << c.width << "x" << c.height);
        std::vector<uint8_t> rgba(size_t(c.width) * c.height * 4);
        for (size_t i = 0; i < rgba.size(); i += 4)
            memcpy(&rgba[i], c.rgba, 4);
        std::vector<uint8_t> blocks(tavix::substance::OutputLevelBytes(c.width, c.height, 1));
        // The kit and the engine must agree on the size of an image. If they did not, the encoder
        // or the decoder could run past the end of the buffer, so the test stops here instead of
        // going on.
        ASSERT_EQ(blocks.size(), size_t(CalculateImageSize(int32_t(c.width), int32_t(c.height),
                                                            kTexFormatPVRTC_RGBA4)));
        tavix::substance::EncodePVRTC4(rgba.data(), c.width, c.height, blocks.data());
        std::vector<uint8_t> decoded(rgba.size());
        DecodePVRTCImage(blocks.data(), int32_t(c.width), int32_t(c.height), false, int32_t(c.width),
                         int32_t(c.height), decoded.data());
        // PVRTC stores its block colours with at most 5 bits a channel, so a solid colour need not
        // come back exactly. Every channel is compared, alpha included, and the first byte that is
        // off ends the test.
        for (size_t i = 0; i < decoded.size(); ++i)
            ASSERT_NEAR(decoded[i], rgba[i], 8) << "byte " << i;
    }
}

// The material has two slots, one naming the source and one naming an unrelated texture. Only the
// first may move to the clone, and only once the clone has generated pixels.
TEST_F(ProceduralTextureTest, FirstGeneratedUploadOfACloneRebindsTheOwnerSlotsThatNamedTheSource)
{
    ProceduralTexture* source = NewProceduralTexture();
    ProceduralTexture* other = NewProceduralTexture();
    Material* material = static_cast<Material*>(
        Object::CreateFromClassID(ClassIDs::Material, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(material, nullptr);
    auto* shader = static_cast<Shader*>(
        Object::CreateFromClassID(ClassIDs::Shader, 0, kMemBaseObject, kCreateObjectDefault));
    // Collects what the shader parser logs, so that a failed parse shows its reason in the
    // assertion message.
    LogCapture shaderLog;
    ASSERT_TRUE(shader->SetScriptText("Shader \"Tests/Two Textures\" { Properties { _MainTex (\"Main\", 2D) = \"white\" {} "
                                      "_DetailTex (\"Detail\", 2D) = \"white\" {} } SubShader { Pass { "
                                      "Lighting Off } } }",
                                      false))
        << shaderLog.All();
    // The threaded load step comes before the main one, and both come before the material takes
    // the shader and with it the two texture properties.
    shader->OnAfterLoadThreaded();
    shader->OnAfterLoad(0);
    material->SetShader(shader);
    // The material finds textures by instance ID through the slot lookup.
    static std::vector<ProceduralTexture*> known;
    // The lookup is a plain function pointer, so its lambda can't capture anything. The list is
    // therefore static, and it is filled anew here.
    known = {source, other};
    SetSlotTextureLookup([](int32_t instanceID) -> SlotTexture* {
        for (ProceduralTexture* texture : known)
            if (texture->GetInstanceID() == instanceID)
                return texture;
        // An ID that is not in the list names no slot texture.
        return nullptr;
    });
    const FastPropertyName mainTex("_MainTex");
    const FastPropertyName detailTex("_DetailTex");
    material->SetTexture(mainTex, PPtr<Texture>(source));
    material->SetTexture(detailTex, PPtr<Texture>(other));
    // Reads the slot afresh on each call, so the same helper shows the state before and after the
    // rebind. A value of 0 stands for a slot that does not exist.
    const auto slotID = [&](FastPropertyName name) {
        const Shadekiln::TextureSlot* slot = material->GetPropertySheet()->FindTextureSlot(name);
        return slot != nullptr ? slot->GetTextureID().value : 0u;
    };
    // Makes sure the slot names the source to begin with; otherwise the checks after the upload
    // would prove nothing.
    ASSERT_EQ(slotID(mainTex), source->GetTextureID().value);

    ProceduralTexture* clone = ProceduralTexture::CloneForMaterial(*source, material);
    ASSERT_NE(clone, nullptr);
    // Must come before the upload, because the rebind puts the clone into the slot and the
    // material then has to find it by its instance ID.
    known.push_back(clone);
    // Until the clone has pixels the material keeps the source.
    EXPECT_EQ(slotID(mainTex), source->GetTextureID().value);
    std::vector<uint8_t> pixels(4 * 4 * 4, 0x33);
    tavix::substance::TextureResult result;
    result.buffer = pixels.data();
    result.width = 4;
    result.height = 4;
    result.mipCount = 1;
    // The pixels above are plain RGBA32, 4 x 4 x 4 = 64 bytes, so the clone is switched to the
    // format that takes them as they are.
    clone->SetFormat(1);
    clone->UpdateGeneratedFormat();
    // This delivery does two things: it puts the pixels on the device and, as the rebind is still
    // pending, it moves the owner's slots from the source to the clone.
    clone->UploadGeneratedData(result);
    EXPECT_EQ(slotID(mainTex), clone->GetTextureID().value);
    EXPECT_EQ(slotID(detailTex), other->GetTextureID().value);
    // The flag is down again, so the rebind is no longer waiting for a later delivery.
    EXPECT_EQ(clone->GetRuntimeFlags() & ProceduralTexture::kFlagRebindPending, 0u);
    // The lookup outlives this test, while the textures in its list are this test's own.
    SetSlotTextureLookup(nullptr);
}
