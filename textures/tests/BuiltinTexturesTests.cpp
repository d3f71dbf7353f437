// Tests of the built-in textures on the recording device: what each one is, which built-in slot and parameter
// number it is bound with, the dimension defaults, the generated contents, and a second start-up call.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/TextureFormat.h"
#include "core/Vector4.h"
#include "shaders/ShaderRunTime.h"
#include "shaders/TextureSlot.h"
#include "textures/BuiltinTextures.h"
#include "textures/Cubemap.h"
#include "textures/Texture3D.h"
#include "textures/tests/TextureTestSupport.h"

namespace
{
// Each test calls InitBuiltinTextures itself, so it can change the device's capabilities between
// SetUp and that call. A test that needs a second, fresh start runs TearDown and SetUp by hand,
// which is why both must work in the middle of a test.
class BuiltinTexturesTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        // Set after the base SetUp and before the test starts the textures. Tests that need a
        // device without one of these features clear the flag again after SetUp, since SetUp turns
        // it back on.
        GetGraphicsCaps().has3DTextures = true;
        GetGraphicsCaps().textureFormatSupported[kTexFormatLuminanceAlpha16] = true;
    }
    void TearDown() override
    {
        TextureTest::TearDown();
        Shadekiln::CleanupRunTime();
    }
    // The cast is unchecked, so this must not be used for slot 12, which holds a Texture3D. An
    // empty slot comes back as null, which callers assert on before reading.
    static const Texture2D* Slot2D(int32_t slot) { return static_cast<const Texture2D*>(GetBuiltinSlotTexture(slot)); }
};

// Every byte of the level-0 image is the RGBA pattern.
bool EveryPixelIs(const Texture2D& texture, const uint8_t (&rgba)[4])
{
    // Counts the pixels of the full-size level, at 4 bytes each: a 4x4 texture compares 16 pixels,
    // or 64 bytes. Smaller levels stored behind it, as the "red" texture has, are not looked at.
    const int32_t count = texture.GetPixelWidth() * texture.GetPixelHeight();
    for (int32_t i = 0; i < count; ++i)
        if (memcmp(texture.GetRawImageData() + 4 * i, rgba, 4) != 0)
            return false;
    return true;
}
} // namespace

TEST_F(BuiltinTexturesTest, EachSlotHoldsItsKindSizeFormatAndContent)
{
    InitBuiltinTextures();
    struct Case
    {
        int32_t slot;
        const char* name;
        int32_t width, height, format;
        bool mips;
        int32_t wrap;
        // Compared with the pixels only when solid is true. For the ramps and the random rotations
        // it is a filler, and their contents are checked after the loop.
        uint8_t firstPixel[4];
        bool solid;
    };
    // Slot 12 is left out because it holds a volume texture, or nothing, and has a test of its
    // own. Both spellings of grey and of the ramp have their own slot with the same expected
    // contents.
    const Case cases[] = {
        {0, "white", 4, 4, kTexFormatRGBA32, false, 0, {255, 255, 255, 255}, true},
        {1, "black", 4, 4, kTexFormatRGBA32, false, 0, {0, 0, 0, 0}, true},
        {2, "red", 4, 4, kTexFormatRGBA32, true, 0, {255, 0, 0, 0}, true},
        {3, "gray", 4, 4, kTexFormatRGBA32, false, 0, {127, 127, 127, 127}, true},
        {4, "grey", 4, 4, kTexFormatRGBA32, false, 0, {127, 127, 127, 127}, true},
        {5, "grayscaleRamp", 256, 2, kTexFormatRGBA32, false, 1, {0, 0, 0, 0}, false},
        {6, "greyscaleRamp", 256, 2, kTexFormatRGBA32, false, 1, {0, 0, 0, 0}, false},
        {7, "bump", 4, 4, kTexFormatRGBA32, false, 0, {127, 127, 255, 127}, true},
        {8, "lightmap", 4, 4, kTexFormatRGBA32, false, 0, {0, 0, 0, 0}, true},
        {9, "tavix_Lightmap", 4, 4, kTexFormatRGBA32, false, 0, {0, 0, 0, 0}, true},
        {10, "tavix_LightmapInd", 4, 4, kTexFormatRGBA32, false, 0, {0, 0, 0, 0}, true},
        {11, "tavix_LightmapThird", 4, 4, kTexFormatRGBA32, false, 0, {0, 0, 0, 0}, true},
        {13, "tavix_RandomRotation16", 16, 16, kTexFormatRGBA32, false, 0, {0, 0, 0, 0}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Texture2D* texture = Slot2D(c.slot);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetClassID(), ClassIDs::Texture2D);
        EXPECT_EQ(texture->GetHideFlags(), 13);
        EXPECT_EQ(texture->GetPixelWidth(), c.width);
        EXPECT_EQ(texture->GetPixelHeight(), c.height);
        EXPECT_EQ(texture->GetTextureFormat(), c.format);
        EXPECT_EQ(texture->HasMips(), c.mips);
        EXPECT_EQ(texture->GetSettings().m_WrapMode, c.wrap);
        EXPECT_EQ(texture->GetSettings().m_Aniso, 0);
        EXPECT_TRUE(texture->IsUploaded());
        if (c.solid)
        {
            EXPECT_TRUE(EveryPixelIs(*texture, c.firstPixel));
        }

        // The slot of that name holds the texture, and the built-in vector of its parameter number its texel size.
        const Shadekiln::TextureSlot* slot = Shadekiln::GetBuiltinTextureSlot(c.slot);
        ASSERT_NE(slot, nullptr);
        EXPECT_STREQ(GetBuiltinTextureParamName(c.slot), c.name);
        EXPECT_EQ(slot->GetTextureID(), texture->GetTextureID());
        // Slots 0 to 11 count up from 85, so slot 5 gives 90 and slot 11 gives 96. Slot 13 breaks
        // the run and has 100; the volume texture in slot 12 has 99, which the next test reads.
        const int32_t parameter = c.slot < 12 ? 85 + c.slot : 100;
        EXPECT_EQ(GetBuiltinTextureParamNumber(c.slot), parameter);
        const Vector4f* texel = Shadekiln::GetDeviceBuiltinVector(parameter);
        ASSERT_NE(texel, nullptr);
        // For the 256x2 ramp, x is 1/256 and w is 2. The x side is a reciprocal and the w side a
        // plain size, so swapping the two would show at once.
        EXPECT_FLOAT_EQ(texel->x, 1.0f / c.width);
        EXPECT_FLOAT_EQ(texel->w, float(c.height));
    }
    // The ramp's pixel (x, y) is (x, x, x, x) in both rows.
    const Texture2D* ramp = Slot2D(5);
    // Reads the fourth byte of the pixel: for x 128 in row 1 that is (256 + 128) * 4 + 3 = 1539,
    // which must hold 128. Checking both rows shows that the value does not depend on y.
    for (int32_t x : {0, 1, 128, 255})
        for (int32_t y : {0, 1})
            EXPECT_EQ(ramp->GetRawImageData()[(y * 256 + x) * 4 + 3], x);
    // Each random rotation pixel is a 2x2 rotation: (cos, -sin, sin, cos).
    const uint8_t* rotation = Slot2D(13)->GetRawImageData();
    int32_t distinct = 0;
    for (int32_t i = 0; i < 256; ++i)
    {
        // The two cosines must be the same byte. The two sines have opposite signs, so their bytes
        // mirror each other around 127.5 and add up to 255, give or take one for rounding.
        const uint8_t* p = rotation + 4 * i;
        EXPECT_EQ(p[0], p[3]);
        EXPECT_NEAR(p[1] + p[2], 255, 1);
        // Counts changes from one pixel to the next, at most 255 for 256 pixels. The test on i
        // comes first because p - 4 would lie before the image at pixel 0. The bound of 200 leaves
        // room for neighbours that are equal by chance.
        distinct += i > 0 && memcmp(p, p - 4, 4) != 0 ? 1 : 0;
    }
    EXPECT_GT(distinct, 200);
}

TEST_F(BuiltinTexturesTest, VolumeDefaultsAndDitherMasksExistOnlyWithVolumeTextures)
{
    for (const bool volumes : {true, false})
    {
        SCOPED_TRACE(volumes ? "with volume textures" : "without volume textures");
        if (!volumes)
        {
            // A fresh start on a device without volume textures.
            TearDown();
            SetUp();
            // Has to come after SetUp, which sets the flag, and before InitBuiltinTextures, which
            // decides by it whether to make the volume textures.
            GetGraphicsCaps().has3DTextures = false;
        }
        InitBuiltinTextures();
        const Texture* dither = GetBuiltinSlotTexture(12);
        // The slot itself exists on both kinds of device. Without volume textures it stays there
        // with texture ID 0, so it can be read in both passes, while the texture pointer is null
        // in the second.
        const Shadekiln::TextureSlot* ditherSlot = Shadekiln::GetBuiltinTextureSlot(12);
        // An ID of 0 means there is no default. Dimensions 0, 1 and 6 have none, 5 shares the 2D
        // texture of dimension 2, 4 is the cube, and 3 has one only where volume textures are
        // supported.
        EXPECT_EQ(GetDefaultTextureIDForDimension(0).value, 0u);
        EXPECT_EQ(GetDefaultTextureIDForDimension(1).value, 0u);
        EXPECT_NE(GetDefaultTextureIDForDimension(2).value, 0u);
        EXPECT_EQ(GetDefaultTextureIDForDimension(5), GetDefaultTextureIDForDimension(2));
        EXPECT_NE(GetDefaultTextureIDForDimension(4).value, 0u);
        EXPECT_EQ(GetDefaultTextureIDForDimension(6).value, 0u);
        if (!volumes)
        {
            EXPECT_EQ(dither, nullptr);
            EXPECT_EQ(ditherSlot->GetTextureID().value, 0u);
            EXPECT_EQ(GetDefaultTextureIDForDimension(3).value, 0u);
            EXPECT_TRUE(CallsNamed("UploadTexture3D").empty());
            // The checks below dereference the dither texture, which is null in this pass.
            continue;
        }
        ASSERT_NE(dither, nullptr);
        EXPECT_EQ(ditherSlot->GetTextureID(), dither->GetTextureID());
        EXPECT_NE(GetDefaultTextureIDForDimension(3).value, 0u);
        const Texture3D& masks = static_cast<const Texture3D&>(*dither);
        EXPECT_EQ(masks.GetPixelWidth(), 4);
        EXPECT_EQ(masks.GetDepth(), 16);
        EXPECT_EQ(masks.GetFormat(), kTexFormatAlpha8);
        EXPECT_EQ(masks.GetSettings().m_FilterMode, 0);
        EXPECT_EQ(masks.GetSettings().m_Aniso, 0);
        // Slices 0 to 7 set 0 to 7 texels and slices 8 to 15 set 9 to 16; within each half every slice adds to
        // the one before.
        for (int32_t slice = 0; slice < 16; ++slice)
        {
            int32_t set = 0;
            for (int32_t j = 0; j < 16; ++j)
            {
                // A slice is 4x4 with one byte a texel, so it starts at slice * 16. Slice 3 covers
                // bytes 48 to 63 and must have three of them at 255.
                const uint8_t value = masks.GetVoxels()[slice * 16 + j];
                EXPECT_TRUE(value == 0 || value == 255);
                set += value == 255 ? 1 : 0;
                // Slice 0 has no slice before it, and slice 8 starts the second half, so neither
                // is compared with its predecessor. Elsewhere a texel that is set must stay set in
                // the next slice.
                if (slice != 0 && slice != 8 && masks.GetVoxels()[(slice - 1) * 16 + j] == 255)
                {
                    EXPECT_EQ(value, 255) << "slice " << slice << " texel " << j;
                }
            }
            // No slice has exactly 8 of its 16 texels set: slice 7 has 7 and slice 8 already has
            // 9, so that slice 15 ends with all 16.
            EXPECT_EQ(set, slice <= 7 ? slice : slice + 1) << "slice " << slice;
        }
        const Vector4f* texel = Shadekiln::GetDeviceBuiltinVector(99);
        ASSERT_NE(texel, nullptr);
        EXPECT_FLOAT_EQ(texel->x, 0.25f);
    }
}

TEST_F(BuiltinTexturesTest, DimensionDefaultsAreNeutralGrey)
{
    InitBuiltinTextures();
    std::vector<Object*> textures;
    FindObjectsOfClass(ClassIDs::Texture, &textures, false);
    // The defaults are handed out only as device IDs, so this searches the loaded textures for the
    // object that owns one. It returns null when none does, and the callers assert on that before
    // they use the cast pointer.
    auto withTextureID = [&](GpuTextureId id) -> const Texture* {
        for (const Object* object : textures)
            if (static_cast<const Texture*>(object)->GetTextureID() == id)
                return static_cast<const Texture*>(object);
        return nullptr;
    };
    const auto* default2D = static_cast<const Texture2D*>(withTextureID(GetDefaultTextureIDForDimension(2)));
    ASSERT_NE(default2D, nullptr);
    EXPECT_EQ(default2D->GetClassID(), ClassIDs::Texture2D);
    EXPECT_EQ(default2D->GetPixelWidth(), 16);
    EXPECT_EQ(default2D->GetPixelHeight(), 16);
    EXPECT_EQ(default2D->GetTextureFormat(), kTexFormatRGBA32);
    // One step above the 127 of the "gray" slot, so a default that was wired to that slot's
    // texture by mistake would fail here.
    const uint8_t grey[4] = {128, 128, 128, 128};
    EXPECT_TRUE(EveryPixelIs(*default2D, grey));

    const auto* default3D = static_cast<const Texture3D*>(withTextureID(GetDefaultTextureIDForDimension(3)));
    ASSERT_NE(default3D, nullptr);
    EXPECT_EQ(default3D->GetClassID(), ClassIDs::Texture3D);
    // A product of 1 means a single voxel, so the four bytes compared below are the whole image.
    EXPECT_EQ(default3D->GetPixelWidth() * default3D->GetPixelHeight() * default3D->GetDepth(), 1);
    EXPECT_EQ(default3D->GetFormat(), kTexFormatRGBA32);
    EXPECT_EQ(memcmp(default3D->GetVoxels(), grey, 4), 0);
    EXPECT_TRUE(default3D->IsUploaded());
}

TEST_F(BuiltinTexturesTest, CubeDefaultIsAClampedGreyCubemap)
{
    InitBuiltinTextures();
    std::vector<InstanceID> cubes;
    FindInstanceIDsOfClass(ClassIDs::Cubemap, &cubes, false);
    ASSERT_EQ(cubes.size(), 1u);
    const Cubemap* cube = static_cast<const Cubemap*>(FindLoadedObject(cubes[0]));
    EXPECT_EQ(cube->GetTextureID(), GetDefaultTextureIDForDimension(4));
    EXPECT_EQ(cube->GetPixelWidth(), 1);
    EXPECT_EQ(cube->GetSettings().m_WrapMode, 1);
    const uint8_t grey[4] = {128, 128, 128, 128};
    // A 1x1 RGBA face without mips is 4 bytes, so face f starts at 4 * f. The six together are the
    // 24 bytes that the upload below must report.
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(memcmp(cube->GetRawImageData() + 4 * face, grey, 4), 0) << "face " << face;
    const std::vector<std::string> uploads = CallsNamed("UploadTextureCube");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_NE(uploads[0].find("(1x1x1 format 4 mips 1 bytes 24)"), std::string::npos) << uploads[0];
}

TEST_F(BuiltinTexturesTest, AttenuationAndHaloFalloffFollowTheirCurves)
{
    for (const bool sixteenBit : {true, false})
    {
        SCOPED_TRACE(sixteenBit ? "16-bit" : "8-bit");
        if (!sixteenBit)
        {
            TearDown();
            SetUp();
            // Without this format the attenuation texture has to fall back to Alpha8, one byte a
            // texel, which changes both its full value and the way texels are read.
            GetGraphicsCaps().textureFormatSupported[kTexFormatLuminanceAlpha16] = false;
        }
        InitBuiltinTextures();
        const Texture2D* attenuation = GetBuiltinAttenuationTexture();
        ASSERT_NE(attenuation, nullptr);
        EXPECT_EQ(attenuation->GetPixelWidth(), 1024);
        EXPECT_EQ(attenuation->GetPixelHeight(), 1);
        EXPECT_EQ(attenuation->GetSettings().m_WrapMode, 1);
        const double top = sixteenBit ? 65535.0 : 255.0;
        auto texel = [&](int32_t x) -> int32_t {
            if (!sixteenBit)
                return attenuation->GetRawImageData()[x];
            // The raw data is a byte array, so the 16-bit value is copied out with memcpy instead
            // of being read through a cast pointer.
            uint16_t v;
            memcpy(&v, attenuation->GetRawImageData() + 2 * x, 2);
            return v;
        };
        EXPECT_EQ(attenuation->GetTextureFormat(), sixteenBit ? kTexFormatLuminanceAlpha16 : kTexFormatAlpha8);
        EXPECT_EQ(texel(0), int32_t(top));
        // Up to x = 655 the plain 1 / (1 + 25 t); from 656 (t = 0.640625) it fades to 0 at the end.
        for (int32_t x : {1, 100, 655})
            EXPECT_NEAR(texel(x), std::floor(top / (1.0 + 25.0 * x / 1024.0) + 0.5), 1) << "x " << x;
        // The plain curve gives 1 / 17.015625 = 0.05877 and the fade takes it to 0.05867. At 16
        // bits that is about 3845 against 3851, at 8 bits both round to 15.
        const double at656 = 1.0 / (1.0 + 25.0 * 0.640625) * (1.0 - (0.640625 - 0.64) / 0.36);
        EXPECT_NEAR(texel(656), std::floor(at656 * top + 0.5), 1);
        if (sixteenBit)
        {
            // The fade shows only at 16 bits this close to its start.
            EXPECT_LT(texel(656), std::floor(top / (1.0 + 25.0 * 0.640625) + 0.5) - 2);
        }
        // The curve without its fade would still be near 2520 here at 16 bits and near 10 at 8
        // bits, so these bounds fail if the fade is missing.
        EXPECT_LE(texel(1023), sixteenBit ? 200 : 1);
    }
    const Texture2D* halo = GetBuiltinHaloFalloffTexture();
    ASSERT_NE(halo, nullptr);
    EXPECT_EQ(halo->GetTextureFormat(), kTexFormatAlpha8);
    EXPECT_EQ(halo->GetSettings().m_WrapMode, 1);
    const uint8_t* falloff = halo->GetRawImageData();
    EXPECT_EQ(falloff[32 * 64 + 32], 255);
    for (int32_t corner : {0, 63, 63 * 64, 63 * 64 + 63})
        EXPECT_EQ(falloff[corner], 0);
    // Column 48 is 16 texels from the centre column 32, a quarter of the 64-texel width. 191 is
    // three quarters of 255, rounded down.
    EXPECT_EQ(falloff[32 * 64 + 48], 191);   // r = 0.25
}

TEST_F(BuiltinTexturesTest, ASecondCallChangesNothing)
{
    InitBuiltinTextures();
    std::vector<InstanceID> before;
    FindInstanceIDsOfClass(ClassIDs::Texture, &before, false);
    const GpuTextureId whiteSlot = Shadekiln::GetBuiltinTextureSlot(0)->GetTextureID();
    // Counts what the device has been asked to do so far. An equal count after the second call
    // shows that nothing was uploaded or set again, even with the same contents.
    const size_t calls = device->Calls().size();
    InitBuiltinTextures();
    std::vector<InstanceID> after;
    FindInstanceIDsOfClass(ClassIDs::Texture, &after, false);
    EXPECT_EQ(after, before);
    EXPECT_EQ(device->Calls().size(), calls);
    EXPECT_EQ(Shadekiln::GetBuiltinTextureSlot(0)->GetTextureID(), whiteSlot);
    EXPECT_EQ(GetBuiltinWhiteTexture()->GetTextureID(), whiteSlot);
    EXPECT_EQ(GetBuiltinBlackTextureID(), GetBuiltinBlackTexture()->GetTextureID());
}
