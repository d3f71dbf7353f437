// Metal textures: upload sizes and formats, the placeholder, samplers, binding, surfaces, resolve and grab.
#include "gfx/metal/tests/MetalTestFixture.h"

#include "core/TextureFormat.h"
#include "gfx/ShaderCombinerDesc.h"
#include "kits/metal/SamplerState.h"

#include <algorithm>

namespace
{
const mtlkit::MTLTexture* NativeTexture(GfxDeviceMetal& device, GpuTextureId id)
{
    // A null pointer passes through, and the tests use that to see that an ID has no native
    // texture.
    return static_cast<const mtlkit::MTLTexture*>(device.GetNativeTexturePointer(id));
}
} // namespace

// Skipping three of 2048's twelve levels leaves 2048 >> 3 = 256 and nine levels. A skip of ten
// stops after eight, at 2048 >> 8 = 8, with four left. For 8192 x 64 the top level exceeds the
// maximum and is dropped, so 4096 x 32 becomes level 0 of two. With a single level there is
// nothing smaller to fall back to, so a skip is ignored and an oversize image gives the 1 x 1
// placeholder.
TEST_F(MetalDeviceTest, UploadsSkipLevelsDownToEightPixelsAndStayWithinTheMaximumSize)
{
    struct UploadCase
    {
        const char* name;
        int32_t width, height, mipCount, skip;
        uint32_t expectedWidth, expectedHeight, expectedLevels;
    };
    const UploadCase cases[] = {
        {"three of twelve skipped", 2048, 2048, 12, 3, 256, 256, 9},
        {"the skip stops at 8 pixels", 2048, 2048, 12, 10, 8, 8, 4},
        {"never the last level", 64, 16, 1, 5, 64, 16, 1},
        {"levels above the maximum size go", 8192, 64, 3, 0, 4096, 32, 2},
        {"a single level above the maximum becomes the placeholder", 8192, 8, 1, 0, 1, 1, 1},
    };
    uint32_t id = 100;
    for (const UploadCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The data holds the full chain, including the levels that will be skipped, since the
        // upload describes the image before any skipping.
        std::vector<uint8_t> data(static_cast<size_t>(CalculateMipChainSize(c.width, c.height, kTexFormatRGBA32, c.mipCount)));
        GfxTextureUpload upload;
        upload.data = data.data();
        upload.dataSizeBytes = static_cast<int32_t>(data.size());
        upload.width = c.width;
        upload.height = c.height;
        upload.format = kTexFormatRGBA32;
        upload.mipCount = c.mipCount;
        upload.skipMipCount = c.skip;
        // A fresh ID per case, starting at 101, keeps a texture left by an earlier case from
        // answering for this one.
        const GpuTextureId texture{++id};
        device->UploadTexture2D(texture, 2, upload);
        const mtlkit::MTLTexture* native = NativeTexture(*device, texture);
        ASSERT_NE(native, nullptr);
        EXPECT_EQ(native->width(), c.expectedWidth);
        EXPECT_EQ(native->height(), c.expectedHeight);
        EXPECT_EQ(native->mipmapLevelCount(), c.expectedLevels);
    }
}

TEST_F(MetalDeviceTest, TheOversizePlaceholderReadsBackAsOpaqueLightBlue)
{
    // The source is all zeroes, so the colour read back below can't have come from it.
    std::vector<uint8_t> data(8192u * 8u * 4u, 0);
    GfxTextureUpload upload;
    upload.data = data.data();
    upload.dataSizeBytes = static_cast<int32_t>(data.size());
    upload.width = 8192;
    upload.height = 8;
    upload.format = kTexFormatRGBA32;
    device->UploadTexture2D(GpuTextureId{20}, 2, upload);
    const mtlkit::MTLTexture* native = NativeTexture(*device, GpuTextureId{20});
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->pixelFormat(), mtlkit::MTLPixelFormatRGBA8Unorm);
    // The format is RGBA8, so the bytes read as red 128, green 128, blue 255 and alpha 255.
    EXPECT_EQ(Pixel(*native, 0, 0), (std::vector<uint8_t>{128, 128, 255, 255}));
}

// RGB24 gains an alpha of 255, and ARGB32 moves its leading alpha to the end, {40, 10, 20, 30}
// becoming {10, 20, 30, 40}. BGRA32 and Alpha8 keep their bytes.
TEST_F(MetalDeviceTest, UploadsConvertIntoTheFormatsPixelsAndCountTheirMemory)
{
    struct FormatCase
    {
        const char* name;
        int32_t format;
        std::vector<uint8_t> pixel; // one pixel of the format
        // The raw value of the Metal pixel format: 70 is RGBA8Unorm, 80 is BGRA8Unorm and 1 is
        // A8Unorm.
        int32_t pixelFormat;
        std::vector<uint8_t> stored;
        // Memory is counted in the stored format: 2 x 2 RGB24 comes as 12 bytes but counts as 4 x
        // 4 = 16, while Alpha8 counts 4.
        int64_t memoryOf2x2;
    };
    const FormatCase cases[] = {
        {"RGB24 as RGBA8", kTexFormatRGB24, {10, 20, 30}, 70, {10, 20, 30, 255}, 16},
        {"ARGB32 as RGBA8", kTexFormatARGB32, {40, 10, 20, 30}, 70, {10, 20, 30, 40}, 16},
        {"BGRA32 as it is", kTexFormatBGRA32, {1, 2, 3, 4}, 80, {1, 2, 3, 4}, 16},
        {"Alpha8 as A8", kTexFormatAlpha8, {99}, 1, {99}, 4},
    };
    uint32_t id = 200;
    for (const FormatCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> data;
        // Four copies of the pixel fill the 2 x 2 image, so the expected bytes are the same
        // wherever it is read.
        for (int i = 0; i < 4; ++i)
            data.insert(data.end(), c.pixel.begin(), c.pixel.end());
        GfxTextureUpload upload;
        upload.data = data.data();
        upload.dataSizeBytes = static_cast<int32_t>(data.size());
        upload.width = upload.height = 2;
        upload.format = c.format;
        const GpuTextureId texture{++id};
        device->UploadTexture2D(texture, 2, upload);
        const mtlkit::MTLTexture* native = NativeTexture(*device, texture);
        ASSERT_NE(native, nullptr);
        EXPECT_EQ(static_cast<int32_t>(native->pixelFormat()), c.pixelFormat);
        std::vector<uint8_t> stored(c.stored.size());
        // The last pixel is read, so the conversion has to have reached the end of the data. The
        // row length is one stored pixel, because the region is a single pixel wide.
        ASSERT_TRUE(native->getBytes(stored.data(), stored.size(), mtlkit::MTLRegionMake2D(1, 1, 1, 1), 0));
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(device->GetGpuMemoryOf(texture), c.memoryOf2x2);
    }
}

TEST_F(MetalDeviceTest, AnSRGBUploadTakesTheSRGBPixelFormatWhereTheFormatHasOne)
{
    const uint8_t pixel[4] = {1, 2, 3, 4};
    UploadPixel(GpuTextureId{30}, pixel, 1, kTexFormatRGBA32);
    // Alpha8 is asked for as sRGB too, but it has no sRGB counterpart here and keeps its plain
    // format.
    UploadPixel(GpuTextureId{31}, pixel, 1, kTexFormatAlpha8);
    EXPECT_EQ(NativeTexture(*device, GpuTextureId{30})->pixelFormat(), mtlkit::MTLPixelFormatRGBA8Unorm_sRGB);
    EXPECT_EQ(NativeTexture(*device, GpuTextureId{31})->pixelFormat(), mtlkit::MTLPixelFormatA8Unorm);
}

TEST_F(MetalDeviceTest, TexturesOfOneSamplingShareOneLabelledSamplerAndBindWithIt)
{
    const uint8_t pixel[4] = {1, 2, 3, 4};
    for (uint32_t id : {40u, 41u, 42u})
        UploadPixel(GpuTextureId{id}, pixel);
    // After the dimension come the filter and the wrap mode, and these are the numbers that turn
    // up in the sampler labels. Textures 40 and 41 agree in both, while 42 differs in both.
    device->SetTextureParams(GpuTextureId{40}, 2, 1, 0, 0, false);
    device->SetTextureParams(GpuTextureId{41}, 2, 1, 0, 0, false);
    device->SetTextureParams(GpuTextureId{42}, 2, 0, 1, 0, false);

    RenderSurfaceMetal* color = ColorSurface(4, 4);
    Target(color, nullptr);
    // The pass is opened first, so that there is an encoder to take the binds that the transcript
    // is searched for below.
    device->EnsureRenderPass();
    device->SetTexture(kShaderStageFragment, 0, 0, GpuTextureId{40}, 2, 0.0f);
    device->SetTexture(kShaderStageFragment, 1, 1, GpuTextureId{41}, 2, 0.0f);
    device->SetTexture(kShaderStageFragment, 1, 1, GpuTextureId{41}, 2, 0.0f); // bound already: nothing sent
    device->SetTexture(kShaderStageFragment, 2, 2, GpuTextureId{42}, 2, 0.0f);
    device->SetTexture(kShaderStageFragment, 3, 3, GpuTextureId{999}, 2, 0.0f); // no record: nothing bound
    // Three textures make two samplers, because a sampler is kept per set of sampling parameters
    // and not per texture.
    EXPECT_EQ(device->GetSamplerCount(), 2);
    const std::shared_ptr<mtlkit::MTLSamplerState> shared = device->GetSampler(*device->FindTextureRecord(GpuTextureId{40}));
    // The pointers are compared, not the settings: an equal but separate sampler would fail here.
    EXPECT_EQ(shared, device->GetSampler(*device->FindTextureRecord(GpuTextureId{41})));
    EXPECT_EQ(shared->label(), "Sampler_flt1_wrap0");
    EXPECT_EQ(shared->Descriptor().minFilter, mtlkit::MTLSamplerMinMagFilterLinear);
    EXPECT_EQ(shared->Descriptor().sAddressMode, mtlkit::MTLSamplerAddressModeRepeat);
    const std::shared_ptr<mtlkit::MTLSamplerState> clamped = device->GetSampler(*device->FindTextureRecord(GpuTextureId{42}));
    EXPECT_EQ(clamped->label(), "Sampler_flt0_wrap1");
    EXPECT_EQ(clamped->Descriptor().tAddressMode, mtlkit::MTLSamplerAddressModeClampToEdge);

    const std::vector<std::string> samplerBinds = Lines("setFragmentSamplerState:");
    const std::vector<std::string> textureBinds = Lines("setFragmentTexture:");
    // Five SetTexture calls leave three binds of each kind. The repeated call for 41 and the
    // unknown ID 999 add nothing, so indices 0, 1 and 2 stand for textures 40, 41 and 42.
    ASSERT_EQ(samplerBinds.size(), 3u);
    EXPECT_EQ(textureBinds.size(), 3u);
    EXPECT_NE(samplerBinds[0].find(shared->Describe()), std::string::npos) << samplerBinds[0];
    EXPECT_NE(samplerBinds[1].find(shared->Describe()), std::string::npos) << samplerBinds[1];
    EXPECT_NE(samplerBinds[2].find(clamped->Describe()), std::string::npos) << samplerBinds[2];
    Destroy(color);
}

TEST_F(MetalDeviceTest, SetTextureNameLabelsTheNativeTexture)
{
    const uint8_t pixel[4] = {1, 2, 3, 4};
    UploadPixel(GpuTextureId{50}, pixel);
    device->SetTextureName(GpuTextureId{50}, "hero");
    EXPECT_EQ(NativeTexture(*device, GpuTextureId{50})->label(), "hero");
    device->SetTextureName(GpuTextureId{51}, "nobody"); // no record: nothing happens
    // Naming an unknown ID must not create a record for it, so the lookup still gives null.
    EXPECT_EQ(NativeTexture(*device, GpuTextureId{51}), nullptr);
}

TEST_F(MetalDeviceTest, ATextureTheKitRefusesLeavesTheIdWithoutStorageAndBindsNothing)
{
    // 2048 x 2048 x 2048 RGBA8 is far beyond the bytes one texture may hold.
    const uint8_t pixel[4] = {1, 2, 3, 4};
    GfxTextureUpload upload;
    upload.data = pixel;
    upload.dataSizeBytes = 4;
    // At four bytes a pixel this asks for 2^33 x 4 = 2^35 bytes, or 32 GiB, so the kit refuses
    // before the four bytes of data could matter.
    upload.width = upload.height = upload.depth = 2048;
    upload.format = kTexFormatRGBA32;
    device->UploadTexture3D(GpuTextureId{60}, upload);
    // The record exists although its texture is null. Code that finds a record must therefore
    // still check the texture before using it.
    ASSERT_NE(device->FindTextureRecord(GpuTextureId{60}), nullptr);
    EXPECT_EQ(device->FindTextureRecord(GpuTextureId{60})->texture, nullptr);
    RenderSurfaceMetal* color = ColorSurface(4, 4);
    Target(color, nullptr);
    device->EnsureRenderPass();
    device->SetTexture(kShaderStageFragment, 0, 0, GpuTextureId{60}, 3, 0.0f);
    // An ID with an empty record binds nothing, just like an ID with no record at all.
    EXPECT_EQ(Lines("setFragmentTexture:").size(), 0u);
    // Deleting it is safe and forgets the ID.
    device->DeleteTexture(GpuTextureId{60});
    EXPECT_EQ(device->FindTextureRecord(GpuTextureId{60}), nullptr);
    Destroy(color);
}

TEST_F(MetalDeviceTest, ResolvingAMultisampledSurfaceSharesItsResolveTexture)
{
    // With 4 samples the surface has two textures: the multisampled one, and secondTexture, which
    // receives the resolved pixels.
    RenderSurfaceMetal* multisampled = ColorSurface(8, 8, 4);
    RenderSurfaceMetal* destination = static_cast<RenderSurfaceMetal*>(
        device->CreateRenderColorSurface(GpuTextureId{70}, 8, 8, 1, 2, 0, 0));
    ASSERT_NE(multisampled->secondTexture, nullptr);
    // The two textures differ before the resolve, so their being equal afterwards shows that the
    // destination took over the other one.
    ASSERT_NE(destination->texture, multisampled->secondTexture);
    device->ResolveColorSurface(multisampled, destination);
    EXPECT_EQ(destination->texture, multisampled->secondTexture);
    // The record of ID 70 has to follow the surface. Otherwise a material using that ID would
    // still sample the destination's former texture.
    EXPECT_EQ(NativeTexture(*device, GpuTextureId{70}), multisampled->secondTexture.get());
    // The multisampled surface goes first, while the destination still uses the texture they
    // share, so neither may treat that texture as its own alone.
    Destroy(multisampled);
    Destroy(destination);
    // Destroying the surface also removes the record of the texture ID it was created with.
    EXPECT_EQ(device->FindTextureRecord(GpuTextureId{70}), nullptr);
}

TEST_F(MetalDeviceTest, GrabsCopyTheRectangleAndConvertIntoTheDestinationsFormat)
{
    // A 4 x 2 BGRA8 target cleared to (0.2, 0.4, 0.6, 1).
    RenderSurfaceMetal* color = ColorSurface(4, 2);
    Target(color, nullptr);
    const float clear[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    // In bytes the colour is 0.2 x 255 = 51, 0.4 x 255 = 102 and 0.6 x 255 = 153, which are the
    // values expected below.
    device->Clear(kGfxClearColor, clear, 1.0f, 0);
    // The same format: a blit copy; RGBA8 (render-texture format 7): converted on the CPU.
    RenderSurfaceMetal* same = ColorSurface(2, 2);
    RenderSurfaceMetal* rgba = static_cast<RenderSurfaceMetal*>(
        device->CreateRenderColorSurface(GpuTextureId{0}, 2, 2, 1, 2, 7, 0));
    device->GrabIntoRenderSurface(same, 1, 0, 2, 2);
    // A blit can't be encoded inside a render pass, so the grab has ended the pass and left the
    // next one pending, to be opened when something needs it.
    EXPECT_EQ(device->GetContext().passState, kMetalPassPending);
    EXPECT_EQ(Lines("copyFromTexture:").size(), 1u);
    // The second grab starts from an open pass again, and what was cleared before the first grab
    // has to survive the reopening.
    device->EnsureRenderPass();
    device->GrabIntoRenderSurface(rgba, 0, 0, 2, 2);
    // The blit into the first destination is part of the frame's command buffer, so its pixels
    // exist only after this.
    RunFrameWork();
    // The same colour reads as 153, 102, 51 in the BGRA copy and as 51, 102, 153 in the RGBA one,
    // which shows that the conversion swapped red and blue.
    EXPECT_EQ(Pixel(*same->texture, 1, 1), (std::vector<uint8_t>{153, 102, 51, 255}));
    EXPECT_EQ(rgba->texture->pixelFormat(), mtlkit::MTLPixelFormatRGBA8Unorm);
    EXPECT_EQ(Pixel(*rgba->texture, 1, 1), (std::vector<uint8_t>{51, 102, 153, 255}));
    Destroy(color);
    Destroy(same);
    Destroy(rgba);
}

TEST_F(MetalDeviceTest, AGrabOutsideTheSurfaceCopiesNothingAndSaysSo)
{
    RenderSurfaceMetal* color = ColorSurface(4, 2);
    RenderSurfaceMetal* destination = ColorSurface(4, 4);
    Target(color, nullptr);
    device->EnsureRenderPass();
    LogCapture capture;
    // The destination is large enough; it is the source that is too narrow, since the rectangle
    // ends at 2 + 4 = 6 in a surface 4 wide.
    device->GrabIntoRenderSurface(destination, 2, 0, 4, 2);
    EXPECT_TRUE(capture.Contains("GrabIntoRenderSurface: the rectangle (2, 0, 4, 2) is not inside the 4x2 surface"))
        << capture.All();
    EXPECT_EQ(Lines("copyFromTexture:").size(), 0u);
    // The rectangle is checked before the pass is ended, so a refused grab doesn't interrupt the
    // drawing.
    EXPECT_EQ(device->GetContext().passState, kMetalPassOpen);
    Destroy(color);
    Destroy(destination);
}

// Matrices are stored by columns: elements 12 to 14 hold the translation, and 3, 7, 11 and 15 form
// the last row. The projective matrix has 0.25 at element 11, so its last row is (0, 0, 0.25, 1)
// and the unit counts as projected.
TEST_F(MetalDeviceTest, TextureTransformsMarkTheUnitsNeedingPositionsOrNormals)
{
    const float translate[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1};
    const float projective[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0.25f, 0, 0, 0, 1};
    device->SetTextureTransform(0, 2, 2, false, translate);  // mode 2: position
    device->SetTextureTransform(1, 2, 4, false, projective); // mode 4: normal; last row not (0, 0, 0, 1)
    device->SetTextureTransform(2, 3, 1, true, translate);   // identity wins over the matrix
    EXPECT_TRUE(device->GetTextureUnit(0).needsPosition);
    EXPECT_FALSE(device->GetTextureUnit(0).projected);
    EXPECT_FLOAT_EQ(device->GetTextureUnit(0).matrix[12], 0.5f);
    EXPECT_TRUE(device->GetTextureUnit(1).needsNormal);
    EXPECT_TRUE(device->GetTextureUnit(1).projected);
    // The matrix passed has 0.5 here, so reading 0 shows that the identity flag made the device
    // ignore it.
    EXPECT_FLOAT_EQ(device->GetTextureUnit(2).matrix[12], 0.0f);
    EXPECT_TRUE(device->AnyTexGenNeedsPosition());
    EXPECT_TRUE(device->AnyTexGenNeedsNormal());
    // Per unit only below the unit count, which invalidation sets to 0 with the masks.
    EXPECT_FALSE(device->TexGenNeedsPosition(0));
    device->InvalidateState();
    EXPECT_FALSE(device->AnyTexGenNeedsPosition());
}

TEST_F(MetalDeviceTest, TheWebCamPlaceholderIsOneBilinearClampedTexture)
{
    device->CreatePlaceholderTexture(GpuTextureId{80});
    device->CreatePlaceholderTexture(GpuTextureId{81});
    const MetalTextureRecord* first = device->FindTextureRecord(GpuTextureId{80});
    ASSERT_NE(first, nullptr);
    // Both IDs have their own record but share one native texture, so creating the placeholder
    // again costs no new storage.
    EXPECT_EQ(first->texture, device->FindTextureRecord(GpuTextureId{81})->texture);
    EXPECT_EQ(first->texture->width(), 4u);
    EXPECT_EQ(first->texture->pixelFormat(), mtlkit::MTLPixelFormatBGRA8Unorm);
    // The filter and wrap values are those of the sampler test's numbering, where filter 1 is
    // linear and wrap 1 clamps to the edge.
    EXPECT_EQ(first->filter, 1);
    EXPECT_EQ(first->wrap, 1);
    EXPECT_EQ(first->anisotropy, 1);
}

TEST_F(MetalDeviceTest, ShellSurfacesTakeTheirTexturesUnderATextureIdAndPlaceholdersHaveNone)
{
    std::shared_ptr<mtlkit::MTLTexture> texture = s_Kit->newTextureWithDescriptor(
        mtlkit::MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(mtlkit::MTLPixelFormatBGRA8Unorm, 6, 5, false));
    // The null first argument means there is no surface to reuse, so a new one is made and gets a
    // texture ID of its own.
    RenderSurfaceBase* surface = MetalCreateSurfaceForTexture(nullptr, true, texture, nullptr, DisplaySurfaceDesc{6, 5, 9, true});
    EXPECT_EQ(surface->width, 6);
    // The description asks for 9 and the surface ends up with 4 samples, so the surface's own
    // count is the one to rely on.
    EXPECT_EQ(surface->samples, 4);
    EXPECT_EQ(surface->backBuffer, 1);
    ASSERT_NE(surface->textureID.value, 0u);
    EXPECT_EQ(NativeTexture(*device, surface->textureID), texture.get());
    // The same record takes the next drawable under the same ID.
    std::shared_ptr<mtlkit::MTLTexture> next = s_Kit->newTextureWithDescriptor(
        mtlkit::MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(mtlkit::MTLPixelFormatBGRA8Unorm, 6, 5, false));
    const GpuTextureId id = surface->textureID;
    // Passing the existing surface makes the call refill it and return the same pointer. Whoever
    // holds the surface or its ID sees the new drawable without being told.
    EXPECT_EQ(MetalCreateSurfaceForTexture(surface, true, next, nullptr, DisplaySurfaceDesc{6, 5, 1, true}), surface);
    EXPECT_EQ(surface->textureID, id);
    EXPECT_EQ(NativeTexture(*device, id), next.get());
    // Back-buffer surfaces are never destroyed by the device.
    RenderSurfaceBase* kept = surface;
    // The device may change the pointer it is given, so a copy is passed. That it is unchanged
    // afterwards, and the surface still usable, shows the request was declined.
    device->DestroyRenderSurface(kept);
    EXPECT_EQ(kept, surface);
    MetalFreeSurface(surface);
    // The ID was saved earlier because the surface can't be read after it is freed. Its texture
    // record goes with it.
    EXPECT_EQ(NativeTexture(*device, id), nullptr);

    RenderSurfaceBase* placeholder = MetalCreatePlaceholderSurface(nullptr, false, DisplaySurfaceDesc{6, 5, 1, true});
    // A placeholder is marked by its flag and has a null texture, so code that draws to surfaces
    // has to tell it apart before touching the texture.
    EXPECT_EQ(placeholder->flags, kSurfaceNoStorage);
    EXPECT_EQ(static_cast<RenderSurfaceMetal*>(placeholder)->texture, nullptr);
    MetalFreeSurface(placeholder);
}

namespace
{
// Stage i binds texture 90 + i with coordinate generation mode 2 (position) and the stage's literal colour.
class GeneratingSheet final : public CombinerSheetView
{
public:
    void ResolveStage(const ShaderCombinerDesc& stage, TextureBinding& outBinding, float outColor[4]) const override
    {
        outBinding.texture = GpuTextureId{static_cast<uint32_t>(90 + stage.textureProperty)};
        // Two numbers travel in the one word, four bits apart: the texture dimension and the
        // coordinate generation mode, both of them 2 here.
        outBinding.flags = 2u | (2u << 4);
        std::copy(stage.constantColor, stage.constantColor + 4, outColor);
    }
};
} // namespace

TEST_F(MetalDeviceTest, CombinersBindEachStagesTextureAndKeepItsWordsAndColour)
{
    const uint8_t pixel[4] = {1, 2, 3, 4};
    for (uint32_t id : {90u, 91u, 92u})
        UploadPixel(GpuTextureId{id}, pixel);
    ShaderCombinerDesc stages[3];
    for (int i = 0; i < 3; ++i)
    {
        stages[i].textureProperty = i;
        // The stage number is put into the low bits, so a word that landed in the wrong unit would
        // be noticed: stage 2 has 0x01010002.
        stages[i].colorCombiner = 0x01010000u + static_cast<uint32_t>(i);
        stages[i].constantColor[0] = 0.25f * static_cast<float>(i);
        stages[i].constantColor[3] = 1.0f;
    }
    RenderSurfaceMetal* color = ColorSurface(4, 4);
    Target(color, nullptr);
    device->EnsureRenderPass();
    const GeneratingSheet sheet;
    TextureCombiners* three = device->CreateTextureCombiners(3, stages, nullptr);
    // Made from the same array but with one stage, so it shares its first stage with the larger
    // set and differs only in how many units it uses.
    TextureCombiners* one = device->CreateTextureCombiners(1, stages, nullptr);
    ASSERT_NE(three, nullptr);
    // The sheet is asked for textures and colours at this point, not at creation, so one set of
    // combiners can serve different sheets.
    device->SetTextureCombiners(three, &sheet);
    EXPECT_EQ(device->GetTextureUnitCount(), 3);
    EXPECT_EQ(device->GetTextureUnit(2).colorCombiner, 0x01010002u);
    // Stage 2 was given 0.25 x 2 = 0.5 as red, which reached the unit through the sheet's
    // outColor.
    EXPECT_FLOAT_EQ(device->GetTextureUnit(2).constantColor[0], 0.5f);
    EXPECT_EQ(device->GetTextureUnit(2).dimension, 2);
    EXPECT_TRUE(device->TexGenNeedsPosition(2));
    const std::vector<std::string> binds = Lines("setFragmentTexture:");
    ASSERT_EQ(binds.size(), 3u);
    // Binds follow the order of the stages, so the second one has to name texture 91.
    EXPECT_NE(binds[1].find(NativeTexture(*device, GpuTextureId{91})->Describe()), std::string::npos) << binds[1];
    // Fewer stages: the units past them leave the masks.
    device->SetTextureCombiners(one, &sheet);
    EXPECT_EQ(device->GetTextureUnitCount(), 1);
    EXPECT_TRUE(device->TexGenNeedsPosition(0));
    EXPECT_FALSE(device->TexGenNeedsPosition(2));
    // Invalidation empties the units while the combiners stay the same, so setting them again must
    // do the full work and not be taken for a repeat.
    device->InvalidateState();
    device->SetTextureCombiners(one, &sheet);
    EXPECT_TRUE(device->AnyTexGenNeedsPosition());
    device->DeleteTextureCombiners(three);
    device->DeleteTextureCombiners(one);
    // Deleting also nulls the caller's pointer.
    EXPECT_EQ(three, nullptr);
    Destroy(color);
}

// The results match taking the smallest side's power of two off the level count, with at least one
// level left. For a smallest side of 16 that is 8 - 4 = 4, the sides 128, 64, 32 and 16, while 3 -
// 4 is raised to 1. RGBA32 may go down to 1 and keeps all 4.
TEST_F(MetalDeviceTest, CubeLevelsStopAtTheSmallestSideOfTheFormat)
{
    struct CubeCase { const char* name; int32_t format, size, mipCount; uint32_t expectedLevels; };
    // PVRTC 4 bpp cubes keep sides of 16 and more; RGBA32 goes down to 1.
    const CubeCase cases[] = {
        {"PVRTC 4 bpp", kTexFormatPVRTC_RGBA4, 128, 8, 4},
        {"PVRTC 4 bpp with fewer levels than its smallest side has", kTexFormatPVRTC_RGB4, 128, 3, 1},
        {"RGBA32", kTexFormatRGBA32, 8, 4, 4},
    };
    uint32_t id = 300;
    for (const CubeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // No data is given, because the texture's type, level count and memory can be checked
        // without any pixels.
        GfxTextureUpload upload;
        upload.width = upload.height = c.size;
        upload.format = c.format;
        upload.mipCount = c.mipCount;
        const GpuTextureId texture{++id};
        device->UploadTextureCube(texture, upload);
        const mtlkit::MTLTexture* native = NativeTexture(*device, texture);
        ASSERT_NE(native, nullptr);
        EXPECT_EQ(native->textureType(), mtlkit::MTLTextureTypeCube);
        EXPECT_EQ(native->mipmapLevelCount(), c.expectedLevels);
        // Mip levels are counted as a flat third on top of the six faces. For RGBA32 that is 256 x
        // 6 x 1.33 = 2042.88, cut to 2042. The expected value has to be computed in the same way
        // and truncated, or it could be off by a byte.
        const double factor = c.expectedLevels >= 2 ? 1.33 : 1.0;
        EXPECT_EQ(device->GetGpuMemoryOf(texture),
                  static_cast<int64_t>(static_cast<double>(CalculateImageSize(c.size, c.size, c.format)) * 6 * factor));
    }
}

TEST_F(MetalDeviceTest, AnUploadShorterThanItsLevelsUploadsOnlyTheLevelsItHolds)
{
    // 2 x 2 RGBA32 with two levels: 16 bytes of level 0 and 4 of level 1; only 18 bytes come.
    std::vector<uint8_t> data(18, 0x5a);
    GfxTextureUpload upload;
    upload.data = data.data();
    upload.dataSizeBytes = static_cast<int32_t>(data.size());
    upload.width = upload.height = 2;
    upload.format = kTexFormatRGBA32;
    upload.mipCount = 2;
    device->UploadTexture2D(GpuTextureId{400}, 2, upload);
    const mtlkit::MTLTexture* native = NativeTexture(*device, GpuTextureId{400});
    ASSERT_NE(native, nullptr);
    // The texture still has both levels; the short data affects what is written, not what is
    // allocated.
    EXPECT_EQ(native->mipmapLevelCount(), 2u);
    EXPECT_EQ(Pixel(*native, 1, 1), (std::vector<uint8_t>{0x5a, 0x5a, 0x5a, 0x5a}));
    // The buffer starts as 0xff, so the zeroes below were really read from the texture, and a
    // partly uploaded level would show 0x5a.
    std::vector<uint8_t> level1(4, 0xff);
    ASSERT_TRUE(native->getBytes(level1.data(), 4, mtlkit::MTLRegionMake2D(0, 0, 1, 1), 1));
    EXPECT_EQ(level1, (std::vector<uint8_t>{0, 0, 0, 0}));
}
