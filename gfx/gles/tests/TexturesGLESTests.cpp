// Tests of texture uploads, binding, sampling parameters and combiners on both OpenGL ES devices on Mesa: each
// format samples its texels in pixels, fallbacks and skipped levels reach GL as traced, binding caches hold, and
// the combiners draw through the fixed-function program.
#include "core/Matrix4x4.h"
#include "core/PixelImage.h"
#include "core/TextureFormat.h"
#include "gfx/BuiltinShaderParams.h"
#include "gfx/DisplaySurfaces.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GpuProgramParamSet.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/ShaderCombinerDesc.h"
#include "gfx/gles/FixedFunctionGLES.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "gfx/gles/TexturesGLES.h"
#include "gfx/gles/tests/GLESTestSupport.h"
#include "kits/eagl/EAGLContext.h"
#include "kits/eagl/GLCallTracer.h"
#include "kits/eagl/GLES2Functions.h"
#include "tests/support/LogCapture.h"

#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The target is 32 pixels square so that texel centres fall on whole pixels: a 2 x 2 texture
// covers 16 pixels per texel (read at 8 and 24), an 8 x 8 one covers 4 (read at x * 4 + 2).
constexpr int kTargetSize = 32;
using Pixel = std::array<uint8_t, 4>;

// The stage's texture alone, colour and alpha.
constexpr uint32_t kReplaceTexture = 0x01010000u;
// Texture x constant.
constexpr uint32_t kTextureTimesConstant = 0x01010102u;

// Fixture that runs its tests once per entry of kGLESDeviceCases. It owns a current GL context,
// the device under test, a 32 x 32 back buffer and the texture IDs handed out. Tests may change
// the global GraphicsCaps freely, because TearDown puts the copy taken in SetUp back.
class TexturesTest : public ::testing::TestWithParam<GLESDeviceCase>
{
protected:
    // The context has to be current before the device is created, since GL calls need one. A fatal
    // failure here skips the test body, but gtest still runs TearDown.
    void SetUp() override
    {
        SetPropertyNameInterner(&InternForTest);
        RegisterGLESDevices();
        context = eagl::EAGLContext::Create(GetParam().api);
        ASSERT_NE(context, nullptr);
        ASSERT_TRUE(eagl::EAGLContext::SetCurrentContext(context));
        {
            LogCapture quiet;
            ASSERT_TRUE(SelectGfxDeviceAndCreate(GetParam().shellAPI));
        }
        // The fixture takes ownership of the device that selection left in the global slot.
        // TearDown therefore has to clear that slot after destroying the device.
        device.reset(GetMainGLESDevice());
        ASSERT_NE(device, nullptr);
        // Copied after the device exists, so the values it filled in are the ones restored. Tests
        // lower maxTextureSize or maxAnisotropy and set finishOnTextureReuse in the global.
        savedCaps = GetGraphicsCaps();
        MakeBackBuffer();
        device->BeginFrame();
        const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        device->Clear(kGfxClearAll, black, 1.0f, 0);
        device->SetViewport(GfxRectInt{0, 0, kTargetSize, kTargetSize});
        device->SetDepthState(device->CreateDepthState(GfxDepthStateDesc{0, 0}));
        device->SetRasterState(device->CreateRasterState(GfxRasterStateDesc{0, 0, 0.0f}));
        device->SetBlendState(device->CreateBlendState(GfxBlendStateDesc{}), 0.0f);
        // With projection, view and world all identity, vertex positions are clip coordinates, so
        // a quad from -1 to 1 fills the viewport.
        const Matrix4x4f identity;
        device->SetProjectionMatrix(identity);
        device->SetViewMatrix(identity);
        device->SetWorldMatrix(identity);
    }
    void TearDown() override
    {
        // Textures go first, while the device and its context are still there.
        // BindingIsCachedPerUnit deletes one of its IDs itself, so DeleteTexture sees that ID a
        // second time here.
        for (GpuTextureId id : textures)
            device->DeleteTexture(id);
        GetGraphicsCaps() = savedCaps;
        // The surfaces and then the device are released while the context is still current,
        // because freeing GL objects needs it. The context is unset and dropped after them.
        DestroyTestBackBuffer(GetParam().renderer, colorSurface, depthSurface);
        device.reset();
        SetMainGfxDevice(nullptr);
        eagl::EAGLContext::SetCurrentContext(nullptr);
        context.reset();
        SetPropertyNameInterner(nullptr);
    }

    void MakeBackBuffer()
    {
        ASSERT_TRUE(MakeTestBackBuffer(GetParam().renderer, kTargetSize, colorSurface, depthSurface));
    }

    bool IsES3() const { return GetParam().renderer == kGfxRendererGLES30; }

    // Hands out an ID and remembers it for TearDown. The ID has no GL name yet: that comes with
    // the first accepted upload or with SetTextureParams, and several tests rely on
    // GetNativeTextureID being 0 until then.
    GpuTextureId NewTexture()
    {
        textures.push_back(device->CreateTextureID());
        return textures.back();
    }

    // Uploads a 2D texture (dimension 2) under a new ID and sets its sampling. Wrap mode 1 is the
    // one SamplingParametersReachTheTexture sees as GL_CLAMP_TO_EDGE, and the last argument turns
    // mip filtering on when there is more than one level. A tracer alive during this call also
    // records the parameter calls.
    GpuTextureId Upload2D(int32_t format, int32_t width, int32_t height, const std::vector<uint8_t>& data,
                          int32_t mipCount = 1)
    {
        const GpuTextureId id = NewTexture();
        GfxTextureUpload upload;
        upload.data = data.data();
        upload.dataSizeBytes = static_cast<int32_t>(data.size());
        upload.width = width;
        upload.height = height;
        upload.format = format;
        upload.mipCount = mipCount;
        device->UploadTexture2D(id, 2, upload);
        device->SetTextureParams(id, 2, 0, 1, 1, mipCount > 1);
        return id;
    }

    // Draws one quad with a single combiner stage. The constant matters only to words that use it,
    // and direction is passed for cube maps, where it picks the face to sample.
    void DrawTextured(GpuTextureId id, int32_t dimension, uint32_t colorWord, const float constant[4],
                      const float* direction = nullptr)
    {
        DrawTexturedQuadForTest(*device, id, dimension, colorWord, constant, direction);
    }

    // Reads one pixel of the back buffer, with y counted from the bottom as in GL. The pixel
    // starts zeroed, so a failed read is reported and then yields zeros instead of stale memory.
    Pixel Read(int x, int y)
    {
        Pixel pixel{};
        EXPECT_TRUE(device->ReadbackPixels(GfxRectInt{x, y, 1, 1}, pixel.data()));
        return pixel;
    }

    // Asks GL directly, so it answers for whatever is bound to GL_TEXTURE_2D on the active unit.
    // The caller must bind the texture first.
    GLint TexParameter(GLenum name)
    {
        GLint value = 0;
        eagl::gl2.GetTexParameteriv(GL_TEXTURE_2D, name, &value);
        return value;
    }

    std::shared_ptr<eagl::EAGLContext> context;
    // Also reachable through the global device slot, so it must be destroyed before
    // SetMainGfxDevice(nullptr) and while the context is current.
    std::unique_ptr<GfxDeviceGLES> device;
    GraphicsCaps savedCaps;
    RenderSurfaceBase* colorSurface = nullptr;
    RenderSurfaceBase* depthSurface = nullptr;
    // Every ID from NewTexture, whether or not it ever received a GL texture.
    std::vector<GpuTextureId> textures;
};

// The case's name becomes the test's suffix, so a failure tells which device it came from. gtest
// takes only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Devices, TexturesTest, ::testing::ValuesIn(kGLESDeviceCases),
                         [](const ::testing::TestParamInfo<GLESDeviceCase>& info) { return std::string(info.param.name); });

// Passed as the constant where kReplaceTexture is drawn, which ignores it.
const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// [SECTION] PIXELS

// A 2 x 2 texture's texels, as 8-bit RGBA, and the same texels in the format's bytes.
struct FormatCase
{
    int32_t format;
    std::vector<uint8_t> bytes;           // rows bottom first
    std::array<std::array<int, 4>, 4> expected;   // RGBA per texel; -1 channels are not compared
    // Largest difference allowed per channel, in 8-bit steps. RGB565 gets 5 because widening can
    // round differently: red 16 of 31 is 131.6 when scaled by 255 / 31, but 128 when merely
    // shifted left by three.
    int tolerance;
};

TEST_P(TexturesTest, EachFormatSamplesItsTexels)
{
    // The first texel is the bottom left one, then the row runs right. The last RGB565 word is
    // stored low byte first: 0x08, 0x84 is 0x8408, that is red 16, green 32, blue 8, which scale
    // to about 132, 130 and 66.
    const std::vector<FormatCase> cases = {
        // BGRA32: blue, green, red, alpha in memory.
        {14, {40, 30, 200, 255, 0, 255, 0, 255, 255, 0, 0, 255, 10, 20, 30, 255},
         {{{200, 30, 40, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {30, 20, 10, 255}}}, 2},
        // RGB24 rows of 6 bytes (unpack alignment 1).
        {3, {250, 10, 20, 5, 240, 30, 1, 2, 230, 128, 64, 32},
         {{{250, 10, 20, 255}, {5, 240, 30, 255}, {1, 2, 230, 255}, {128, 64, 32, 255}}}, 2},
        // ARGB32, converted to RGBA32 on the CPU by both devices.
        {5, {255, 200, 100, 50, 255, 0, 0, 255, 255, 1, 254, 3, 255, 77, 88, 99},
         {{{200, 100, 50, 255}, {0, 0, 255, 255}, {1, 254, 3, 255}, {77, 88, 99, 255}}}, 2},
        // RGB565 words: red 31 / 0, green 63 / 0, blue 31 / 0; the last mixes 16, 32, 8.
        {7, {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0x08, 0x84},
         {{{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {132, 130, 66, 255}}}, 5},
        // Alpha8: only alpha is sampled.
        {1, {0, 85, 170, 255}, {{{-1, -1, -1, 0}, {-1, -1, -1, 85}, {-1, -1, -1, 170}, {-1, -1, -1, 255}}}, 2},
    };
    for (const FormatCase& c : cases)
    {
        const GpuTextureId id = Upload2D(c.format, 2, 2, c.bytes);
        DrawTextured(id, 2, kReplaceTexture, kWhite);
        const int xs[2] = {8, 24};
        const int ys[2] = {8, 24};
        for (int texel = 0; texel < 4; ++texel)
        {
            // Column is texel % 2 and row is texel / 2, so texel 2 is read at (8, 24), the middle
            // of the upper left quarter.
            const Pixel pixel = Read(xs[texel % 2], ys[texel / 2]);
            for (int channel = 0; channel < 4; ++channel)
            {
                if (c.expected[texel][channel] < 0)
                    continue;
                EXPECT_NEAR(pixel[channel], c.expected[texel][channel], c.tolerance)
                    << "format " << c.format << ", texel " << texel << ", channel " << channel;
            }
        }
    }
}

// Compressed 8 x 8 images: each texel is compared with the CPU decoder's answer, which matches Mesa.
void ExpectSamplesDecoded(GfxDeviceGLES& device, int32_t format, const std::vector<uint8_t>& data)
{
    // The caller must have drawn the texture over the whole target beforehand, as this only reads
    // back. The decoder writes four bytes per texel, with rows in the same order as the texture's
    // rows on screen.
    std::vector<uint8_t> decoded(8 * 8 * 4);
    ASSERT_TRUE(DecompressTextureLevel(format, 8, 8, data.data(), data.size(), decoded.data()));
    for (int y = 0; y < 8; ++y)
    {
        for (int x = 0; x < 8; ++x)
        {
            Pixel pixel{};
            // Samples the middle of the texel's 4 x 4 pixel square: texel (3, 5) is read at pixel
            // (14, 22).
            EXPECT_TRUE(device.ReadbackPixels(GfxRectInt{x * 4 + 2, y * 4 + 2, 1, 1}, pixel.data()));
            // Alpha is left out; the three colour channels are compared.
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(pixel[channel], decoded[(y * 8 + x) * 4 + channel], 2)
                    << "format " << format << ", texel " << x << "," << y << ", channel " << channel;
        }
    }
}

// An 8 x 8 image is 2 x 2 blocks of 4 x 4 texels at 8 bytes each, hence the 32 bytes of data.
TEST_P(TexturesTest, ETC1SamplesAsDecoded)
{
    // Four individual and differential blocks (bit 1 of byte 3 chooses; both are ETC1).
    std::vector<uint8_t> data = {0x8C, 0x4A, 0x21, 0x04, 0x5A, 0xA5, 0x0F, 0xF0, 0x31, 0xC6, 0x70, 0x4E,
                                 0x12, 0x34, 0x56, 0x78, 0xF0, 0x10, 0x80, 0x60, 0xAA, 0x55, 0xCC, 0x33,
                                 0x0B, 0x7E, 0xD0, 0x26, 0x01, 0x80, 0xFF, 0x00};
    const GpuTextureId id = Upload2D(kTexFormatETC1_RGB4, 8, 8, data);
    DrawTextured(id, 2, kReplaceTexture, kWhite);
    ExpectSamplesDecoded(*device, kTexFormatETC1_RGB4, data);
}

TEST_P(TexturesTest, PVRTCIsDecompressedWithTheWarningAndSamplesAsDecoded)
{
    // Precondition of the test: if the driver took PVRTC itself, nothing would be decompressed and
    // no warning logged.
    ASSERT_FALSE(GetGraphicsCaps().textureFormatSupported[kTexFormatPVRTC_RGB4]);
    std::vector<uint8_t> data(32);
    // The cast wraps at 256 (i = 7 gives 270, stored as 14). As 37 is odd, the 32 bytes all
    // differ, so a misplaced or swapped block shows up in the comparison.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 37 + 11);
    LogCapture log;
    const GpuTextureId id = Upload2D(kTexFormatPVRTC_RGB4, 8, 8, data);
    // The two devices word the warning differently. It has to appear exactly once for the one
    // upload.
    const char* warning = IsES3() ? "WARNING: PVRTC compressed texture format not supported, decompressing!"
                                  : "WARNING: PVRTC texture format is not supported, decompressing texture";
    EXPECT_EQ(log.Count(warning), 1) << log.All();
    DrawTextured(id, 2, kReplaceTexture, kWhite);
    ExpectSamplesDecoded(*device, kTexFormatPVRTC_RGB4, data);
}

TEST_P(TexturesTest, EachCubeFaceSamplesItsColour)
{
    // In GL's face order: +X, -X, +Y, -Y, +Z, -Z. The directions below follow the same order, so
    // one index serves both tables.
    const std::array<Pixel, 6> colors = {{{255, 0, 0, 255},
                                          {0, 255, 0, 255},
                                          {0, 0, 255, 255},
                                          {255, 255, 0, 255},
                                          {0, 255, 255, 255},
                                          {255, 0, 255, 255}}};
    // The upload takes the six faces back to back in one buffer. At 1 x 1 texel of RGBA32 each,
    // that is 6 * 4 = 24 bytes, the figure expected as GPU memory.
    std::vector<uint8_t> faces;
    for (const Pixel& color : colors)
        faces.insert(faces.end(), color.begin(), color.end());
    const GpuTextureId id = NewTexture();
    GfxTextureUpload upload;
    upload.data = faces.data();
    upload.dataSizeBytes = static_cast<int32_t>(faces.size());
    upload.width = upload.height = 1;
    upload.format = kTexFormatRGBA32;
    device->UploadTextureCube(id, upload);
    device->SetTextureParams(id, 4, 0, 1, 1, false);
    EXPECT_EQ(device->GetGpuMemoryOf(id), 24);
    const float directions[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int face = 0; face < 6; ++face)
    {
        // One direction is used for the whole quad, so the entire target takes the face's colour
        // and the middle pixel is enough.
        DrawTextured(id, 4, kReplaceTexture, kWhite, directions[face]);
        const Pixel pixel = Read(16, 16);
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_NEAR(pixel[channel], colors[face][channel], 2) << "face " << face << ", channel " << channel;
    }
}

// [SECTION] UPLOADS

TEST_P(TexturesTest, SkippedAndOversizedLevelsAreNotUploadedButCounted)
{
    // Lowered after the device was created, so the upload has to look at the current value. Level
    // 0 of 1024 is now too large as well as being skipped by skipMipCount.
    GetGraphicsCaps().maxTextureSize = 512;
    // Eleven levels from 1024 down to 1 hold 1398101 texels, or 5592404 bytes. Without the top
    // level 1398100 bytes remain.
    const int32_t chain = CalculateMipChainSize(1024, 1024, kTexFormatRGBA32, 11);
    std::vector<uint8_t> data(static_cast<size_t>(chain), 0x7F);
    const GpuTextureId id = NewTexture();
    GfxTextureUpload upload;
    upload.data = data.data();
    upload.dataSizeBytes = chain;
    upload.width = upload.height = 1024;
    upload.format = kTexFormatRGBA32;
    upload.mipCount = 11;
    upload.skipMipCount = 1;
    eagl::GLCallTracer tracer;
    device->UploadTexture2D(id, 2, upload);
    std::vector<std::string> levels;
    // Keeps the arguments up to the border: target, level, internal format, width and height. The
    // search starts at character 10 to get past the ", 0, " that level 0 itself produces at
    // character 4.
    for (const eagl::GLCallRecord& call : tracer.Calls())
        if (std::string(call.name) == "glTexImage2D")
            levels.push_back(call.arguments.substr(0, call.arguments.find(", 0, ", 10)));
    ASSERT_EQ(levels.size(), 10u);
    // ES3 is given the sized format GL_RGBA8, ES2 the unsized GL_RGBA, which there must equal the
    // format argument.
    const std::string internal = IsES3() ? std::to_string(0x8058) : std::to_string(GL_RGBA);
    // Levels are renumbered after skipping: the source's level 1 of 512 becomes GL level 0, and
    // its level 10 of 1 x 1 becomes GL level 9. A texture starting at any other level would be
    // incomplete.
    EXPECT_EQ(levels.front(), "3553, 0, " + internal + ", 512, 512");
    EXPECT_EQ(levels.back(), "3553, 9, " + internal + ", 1, 1");
    if (IsES3())
    {
        EXPECT_EQ(device->GetGpuMemoryOf(id), chain - 1024 * 1024 * 4);   // the skipped level never reached GL
    }
    else
    {
        // The ES2 device counts the full chain, including the level it did not send.
        EXPECT_EQ(device->GetGpuMemoryOf(id), chain);
    }
}

TEST_P(TexturesTest, BGRAIsSentInTheExtensionsFormat)
{
    const std::vector<uint8_t> texel = {1, 2, 3, 4};
    eagl::GLCallTracer tracer;
    Upload2D(kTexFormatBGRA32, 1, 1, texel);
    // The arguments run target, level, internal format, width, height, border, format, type. 32993
    // is GL_BGRA_EXT and 6408 is GL_RGBA, so both devices send BGRA data but ES2 names RGBA as the
    // internal format.
    const std::string expected = IsES3() ? "3553, 0, 32993, 1, 1, 0, 32993, 5121" : "3553, 0, 6408, 1, 1, 0, 32993, 5121";
    int found = 0;
    // rfind with position 0 is a prefix test, so the data pointer at the end of the arguments does
    // not matter.
    for (const eagl::GLCallRecord& call : tracer.Calls())
        if (std::string(call.name) == "glTexImage2D")
            found += call.arguments.rfind(expected, 0) == 0 ? 1 : 0;
    EXPECT_EQ(found, 1);
    // Because the upload never polled glGetError, an error it raised would still be pending for
    // the check that follows.
    EXPECT_EQ(tracer.CallCount("glGetError"), 0u);
    EXPECT_EQ(eagl::gl2.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_P(TexturesTest, ReplacingATextureFinishesOnceAFrameWhereTheDriverNeedsIt)
{
    GetGraphicsCaps().finishOnTextureReuse = true;
    const std::vector<uint8_t> texel = {1, 2, 3, 4};
    GfxTextureUpload upload;
    upload.data = texel.data();
    upload.dataSizeBytes = 4;
    upload.width = upload.height = 1;
    upload.format = kTexFormatRGBA32;
    const GpuTextureId id = NewTexture();
    eagl::GLCallTracer tracer;
    device->UploadTexture2D(id, 2, upload);   // a new texture: nothing to wait for
    // The same ID again, so this replaces a texture that may be in use: on ES2 it costs the
    // frame's one glFinish. Replacing the cube map below falls in the same frame and must not add
    // another.
    device->UploadTexture2D(id, 2, upload);
    const std::vector<uint8_t> faces(24, 7);
    upload.data = faces.data();
    upload.dataSizeBytes = 24;
    const GpuTextureId cube = NewTexture();
    device->UploadTextureCube(cube, upload);
    device->UploadTextureCube(cube, upload);
    // The struct is put back to the 2D texel, because the upload in the next frame uses it again.
    upload.data = texel.data();
    upload.dataSizeBytes = 4;
    // Only the 2.0 device has the quirk; once a frame.
    EXPECT_EQ(tracer.CallCount("glFinish"), IsES3() ? 0u : 1u);
    // A new frame allows one more finish, which brings the ES2 total from 1 to 2.
    device->EndFrame();
    device->BeginFrame();
    device->UploadTexture2D(id, 2, upload);
    EXPECT_EQ(tracer.CallCount("glFinish"), IsES3() ? 0u : 2u);
}

TEST_P(TexturesTest, Compressed3DIsRefusedOnES3)
{
    // ES2 refuses volumes altogether, so an empty upload is enough to get the message. The rest of
    // the test is for ES3.
    if (!IsES3())
    {
        LogCapture log;
        GfxTextureUpload upload;
        device->UploadTexture3D(NewTexture(), upload);
        EXPECT_TRUE(log.Contains("3D textures are not supported by OpenGLES!"));
        return;
    }
    std::vector<uint8_t> data(64, 0x55);
    GfxTextureUpload upload;
    upload.data = data.data();
    upload.dataSizeBytes = 64;
    upload.width = upload.height = 4;
    upload.depth = 4;
    upload.format = kTexFormatETC1_RGB4;
    const GpuTextureId id = NewTexture();
    LogCapture log;
    eagl::GLCallTracer tracer;
    device->UploadTexture3D(id, upload);
    EXPECT_TRUE(log.Contains("Compressed 3D textures are not supported!")) << log.All();
    // Both entry points are summed, so neither a compressed nor a converted upload can slip
    // through. No memory may be counted for the ID either.
    EXPECT_EQ(tracer.CallCount("glTexImage3D") + tracer.CallCount("glCompressedTexImage3D"), 0u);
    EXPECT_EQ(device->GetGpuMemoryOf(id), 0);

    // An uncompressed volume goes up level by level.
    // Level 0 of 2 x 2 x 2 and level 1 of 1 x 1 x 1.
    std::vector<uint8_t> volume(static_cast<size_t>(2 * 2 * 2 * 4 + 4), 9);
    upload.data = volume.data();
    upload.dataSizeBytes = static_cast<int32_t>(volume.size());
    upload.width = upload.height = upload.depth = 2;
    upload.format = kTexFormatRGBA32;
    upload.mipCount = 2;
    const GpuTextureId solid = NewTexture();
    // The same tracer goes on recording, so the calls before this point have to be dropped.
    tracer.Clear();
    device->UploadTexture3D(solid, upload);
    EXPECT_EQ(tracer.CallCount("glTexImage3D"), 2u);
    // Level 0 has 8 texels of 4 bytes and level 1, halved on all three axes, has one: 32 + 4 = 36
    // bytes.
    EXPECT_EQ(device->GetGpuMemoryOf(solid), 32 + 4);
}

TEST_P(TexturesTest, BadInputUploadsNothing)
{
    std::vector<uint8_t> data(16, 1);
    {
        // A sub-rectangle for an ID that never got a GL name: on either device it must not land in whatever
        // texture unit 0 holds.
        const GpuTextureId held = Upload2D(kTexFormatRGBA32, 2, 2, std::vector<uint8_t>(16, 0));
        // Gives unit 0 a real texture, so that a stray glTexSubImage2D would have a target to
        // damage. The tracer starts afterwards, so it sees nothing but the sub-rectangle call.
        device->SetTexture(kShaderStageFragment, 0, 0, held, 2, 0.0f);
        eagl::GLCallTracer tracer;
        device->UploadTextureSubData2D(NewTexture(), data.data(), 16, 0, GfxRectInt{0, 0, 2, 2}, kTexFormatRGBA32, 0);
        EXPECT_EQ(tracer.CallCount(), 0u);
    }
    if (IsES3())
        return;
    // Dimension 3 goes to the 2D entry point here. The message belongs to the ES2 device, which is
    // why ES3 has already returned.
    GfxTextureUpload upload;
    upload.data = data.data();
    upload.dataSizeBytes = 16;
    upload.width = upload.height = 2;
    upload.format = kTexFormatRGBA32;
    LogCapture log;
    eagl::GLCallTracer tracer;
    device->UploadTexture2D(NewTexture(), 3, upload);
    EXPECT_TRUE(log.Contains("Incorrect texture dimension! (dimension = 3)")) << log.All();
    EXPECT_EQ(tracer.CallCount(), 0u);
}

TEST_P(TexturesTest, ES3FormatsWithoutARowAreReportedAndNotUploaded)
{
    if (!IsES3())
        GTEST_SKIP() << "the 2.0 device converts such formats";
    std::vector<uint8_t> data(64, 1);
    GfxTextureUpload upload;
    upload.data = data.data();
    upload.dataSizeBytes = static_cast<int32_t>(data.size());
    upload.width = upload.height = 2;
    upload.format = kTexFormatRGBAHalf;
    // The lambdas capture the shared upload description by reference, so all three entry points
    // are tried with the same data and format.
    const struct
    {
        const char* name;
        std::function<void(GpuTextureId)> upload;
    } cases[] = {
        {"2D", [&](GpuTextureId id) { device->UploadTexture2D(id, 2, upload); }},
        {"cube", [&](GpuTextureId id) { device->UploadTextureCube(id, upload); }},
        {"3D", [&](GpuTextureId id) { device->UploadTexture3D(id, upload); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const GpuTextureId id = NewTexture();
        LogCapture log;
        eagl::GLCallTracer tracer;
        c.upload(id);
        EXPECT_EQ(log.Count("Format not supported: 17!"), 1);
        EXPECT_EQ(tracer.CallCount(), 0u);
        // The format has to be turned down before a GL name is generated, otherwise the ID would
        // look like an existing texture afterwards.
        EXPECT_EQ(device->GetNativeTextureID(id), 0u);
    }
    // A sub-rectangle of such a format into a texture that exists changes nothing either.
    const GpuTextureId held = Upload2D(kTexFormatRGBA32, 2, 2, std::vector<uint8_t>(16, 0));
    LogCapture log;
    eagl::GLCallTracer tracer;
    device->UploadTextureSubData2D(held, data.data(), 32, 0, GfxRectInt{0, 0, 2, 2}, kTexFormatRGBAHalf, 0);
    EXPECT_EQ(log.Count("Format not supported: 17!"), 1);
    EXPECT_EQ(tracer.CallCount(), 0u);
}

TEST_P(TexturesTest, SubRectangleReplacesTexels)
{
    const GpuTextureId id = Upload2D(kTexFormatRGBA32, 2, 2, std::vector<uint8_t>(16, 0));
    // ARGB on both devices goes through the conversion.
    const std::vector<uint8_t> argb = {255, 10, 20, 30};
    device->UploadTextureSubData2D(id, argb.data(), 4, 0, GfxRectInt{1, 1, 1, 1}, kTexFormatARGB32, 0);
    DrawTextured(id, 2, kReplaceTexture, kWhite);
    // Texel (1, 1) covers the upper right quarter of the target. Pixel (8, 8) lies in texel (0,
    // 0), which must keep its zero.
    const Pixel pixel = Read(24, 24);
    EXPECT_NEAR(pixel[0], 10, 2);
    EXPECT_NEAR(pixel[1], 20, 2);
    EXPECT_NEAR(pixel[2], 30, 2);
    EXPECT_EQ(Read(8, 8)[0], 0);
}

TEST_P(TexturesTest, CompressedSubRectangleIsDecodedFirst)
{
    // A PVRTC rectangle into an RGBA texture: the driver has no PVRTC, so the rectangle goes up decoded (reading
    // the compressed bytes as RGBA would read far past them).
    std::vector<uint8_t> data(32);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 53 + 7);
    // The target takes 8 * 8 * 4 = 256 bytes as RGBA, while the PVRTC rectangle has 32. The
    // rectangle covers the whole texture, so every texel can be compared with the decoder.
    const GpuTextureId id = Upload2D(kTexFormatRGBA32, 8, 8, std::vector<uint8_t>(8 * 8 * 4, 0));
    LogCapture log;
    device->UploadTextureSubData2D(id, data.data(), static_cast<int32_t>(data.size()), 0, GfxRectInt{0, 0, 8, 8},
                                   kTexFormatPVRTC_RGB4, 0);
    EXPECT_TRUE(log.Contains("PVRTC")) << log.All();
    DrawTextured(id, 2, kReplaceTexture, kWhite);
    ExpectSamplesDecoded(*device, kTexFormatPVRTC_RGB4, data);
}

// [SECTION] BINDING AND PARAMETERS

TEST_P(TexturesTest, BindingIsCachedPerUnit)
{
    const GpuTextureId a = Upload2D(kTexFormatRGBA32, 1, 1, {1, 2, 3, 4});
    const GpuTextureId b = Upload2D(kTexFormatRGBA32, 1, 1, {5, 6, 7, 8});
    device->SetTexture(kShaderStageFragment, 5, 0, a, 2, 0.0f);
    // Two units in use (as after a two-unit pass): unit 5 binds again although it holds the name.
    ShaderCombinerDesc stages[2];
    // A two-stage record brings unitsInUse down to 2, which leaves unit 5 outside the units in use
    // although GL still has the texture bound there. The record may be deleted once applied, and
    // the count stays.
    TextureCombiners* record = device->CreateTextureCombiners(2, stages, nullptr);
    ASSERT_NE(record, nullptr);
    TextureBinding bindings[2];
    bindings[0].texture = a;
    bindings[1].texture = b;
    bindings[0].flags = bindings[1].flags = 2;
    const float colors[8] = {};
    device->SetTextureCombinersThreadable(record, bindings, colors);
    device->DeleteTextureCombiners(record);
    EXPECT_EQ(device->FixedFunctionState().unitsInUse, 2);
    {
        eagl::GLCallTracer tracer;
        device->SetTexture(kShaderStageFragment, 5, 0, a, 2, 0.0f);
        EXPECT_EQ(tracer.CallCount("glBindTexture"), 1u);
        // Using unit 5 raises the count to 5 + 1 = 6, so the cached name is believed again and the
        // repeated bind below makes no GL call at all.
        EXPECT_EQ(device->FixedFunctionState().unitsInUse, 6);
        tracer.Clear();
        device->SetTexture(kShaderStageFragment, 5, 0, a, 2, 0.0f);
        EXPECT_EQ(tracer.CallCount(), 0u) << "a repeated bind reaches GL";
    }

    // A deleted texture's name may come back for the next one: the unit still binds it.
    const uint32_t oldName = device->GetNativeTextureID(a);
    // Deleting must also make the device forget the name in its unit cache. Unit 5 still had this
    // texture when it was deleted.
    device->DeleteTexture(a);
    EXPECT_EQ(device->GetNativeTextureID(a), 0u);
    EXPECT_EQ(device->GetGpuMemoryOf(a), 0);
    // Mesa hands out fresh names, so the new texture is given the freed one the way another driver would.
    const GpuTextureId c = NewTexture();
    device->RegisterNativeTexture(c, oldName);
    const std::vector<uint8_t> texel = {9, 9, 9, 9};
    GfxTextureUpload upload;
    upload.data = texel.data();
    upload.dataSizeBytes = 4;
    upload.width = upload.height = 1;
    upload.format = kTexFormatRGBA32;
    device->UploadTexture2D(c, 2, upload);
    EXPECT_EQ(device->GetNativeTextureID(c), oldName);
    eagl::GLCallTracer tracer;
    // If the cache still held the deleted texture's name, it would equal the new one's and this
    // bind would be left out, drawing with nothing bound.
    device->SetTexture(kShaderStageFragment, 5, 0, c, 2, 0.0f);
    EXPECT_EQ(tracer.CallCount("glBindTexture"), 1u);

    // Unknown IDs: ES2 binds name 0, ES3 changes nothing.
    tracer.Clear();
    device->SetTexture(kShaderStageFragment, 5, 0, GpuTextureId{999999}, 2, 0.0f);
    EXPECT_EQ(tracer.CallCount("glBindTexture"), IsES3() ? 0u : 1u);
}

TEST_P(TexturesTest, SamplingParametersReachTheTexture)
{
    const GpuTextureId id = Upload2D(kTexFormatRGBA32, 1, 1, {1, 2, 3, 4});
    const uint32_t name = device->GetNativeTextureID(id);
    GraphicsCaps& caps = GetGraphicsCaps();
    // The request below is for 16, so GL must end up with the limit of 4.
    caps.maxAnisotropy = 4;
    device->SetTextureParams(id, 2, 2, 0, 16, false);
    // TexParameter reads the bound texture, so the test binds it by its GL name behind the
    // device's back. It does so again after the second SetTextureParams, which may have changed
    // the binding.
    eagl::gl2.ActiveTexture(GL_TEXTURE0);
    eagl::gl2.BindTexture(GL_TEXTURE_2D, name);
    EXPECT_EQ(TexParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(TexParameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(TexParameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
    // The query itself needs the anisotropy extension and would raise a GL error without it.
    if (caps.hasAnisotropicFilter)
    {
        GLfloat anisotropy = 0.0f;
        eagl::gl2.GetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
        EXPECT_EQ(anisotropy, 4.0f);
    }
    device->SetTextureParams(id, 2, 2, 1, 1, true);
    eagl::gl2.BindTexture(GL_TEXTURE_2D, name);
    EXPECT_EQ(TexParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(TexParameter(GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
    // The device's unit cache no longer matches what the test bound.
    device->InvalidateState();

    // Parameters for an ID without a texture make its GL name.
    const GpuTextureId fresh = NewTexture();
    device->SetTextureParams(fresh, 2, 0, 0, 1, false);
    EXPECT_NE(device->GetNativeTextureID(fresh), 0u);
}

// [SECTION] COMBINERS

TEST_P(TexturesTest, CombinerRecordsFitTheAttributes)
{
    // Four vertex attributes are kept back and every unit takes one of the others: with 16
    // attributes, 12 units fit and 13 give null.
    const int32_t attributes = GetGraphicsCaps().maxVertexAttribs;
    ShaderCombinerDesc stages[16];
    EXPECT_EQ(device->CreateTextureCombiners(attributes - 3, stages, nullptr), nullptr);
    TextureCombiners* record = device->CreateTextureCombiners(attributes - 4, stages, nullptr);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->count, attributes - 4);
    device->DeleteTextureCombiners(record);
}

TEST_P(TexturesTest, FewerUnitsClearTheGenerationBitsOfTheRest)
{
    // The five-unit record needs at least this many combiner units for its last two to be real
    // ones.
    ASSERT_GE(GetGraphicsCaps().maxCombinerUnits, 5);
    const GpuTextureId id = Upload2D(kTexFormatRGBA32, 1, 1, {1, 2, 3, 4});
    ShaderCombinerDesc stages[5];
    TextureBinding bindings[5];
    for (TextureBinding& binding : bindings)
    {
        binding.texture = id;
        binding.flags = 2u | (2u << 4) | 0x100u;   // object-linear generation reads the position
    }
    const float colors[20] = {};
    TextureCombiners* five = device->CreateTextureCombiners(5, stages, nullptr);
    TextureCombiners* three = device->CreateTextureCombiners(3, stages, nullptr);
    device->SetTextureCombinersThreadable(five, bindings, colors);
    for (int unit = 0; unit < 5; ++unit)
        EXPECT_TRUE(device->TexGenNeedsPosition(unit)) << unit;
    // Units 3 and 4 drop out of use here. Were their generation bits kept, later draws would go on
    // treating them as needing the position.
    device->SetTextureCombinersThreadable(three, bindings, colors);
    for (int unit = 0; unit < 5; ++unit)
        EXPECT_EQ(device->TexGenNeedsPosition(unit), unit < 3) << unit;
    EXPECT_EQ(device->FixedFunctionState().unitsInUse, 3);
    EXPECT_EQ(device->FixedFunctionState().activeUnit, 0);
    device->DeleteTextureCombiners(five);
    device->DeleteTextureCombiners(three);
}

TEST_P(TexturesTest, TextureTimesConstantDrawsTheProduct)
{
    const GpuTextureId id = Upload2D(kTexFormatRGBA32, 1, 1, {200, 100, 50, 255});
    // Products in 8-bit terms: 200 * 0.5 = 100, 100 * 0.5 = 50, and 50 and 255 stay as they are
    // under a factor of 1.
    const float constant[4] = {0.5f, 0.5f, 1.0f, 1.0f};
    DrawTextured(id, 2, kTextureTimesConstant, constant);
    const Pixel pixel = Read(16, 16);
    EXPECT_NEAR(pixel[0], 100, 2);
    EXPECT_NEAR(pixel[1], 50, 2);
    EXPECT_NEAR(pixel[2], 50, 2);
    EXPECT_NEAR(pixel[3], 255, 2);
}

// A sheet that knows one texture and one colour, as the shader side answers for a pass.
class OneTextureSheet final : public CombinerSheetView
{
public:
    // Copies the colour, so the caller's array need not outlive the sheet.
    OneTextureSheet(GpuTextureId id, const float color[4]) : texture(id)
    {
        std::copy(color, color + 4, constant);
    }
    // Answers for one stage. Only texture property 5 gets the texture and any other gets a default
    // ID, so a stage whose property was lost would not draw the expected colour. No generation
    // bits are set in the flags, which leaves the coordinates to the vertices.
    void ResolveStage(const ShaderCombinerDesc& stage, TextureBinding& outBinding, float outColor[4]) const override
    {
        ++resolved;
        outBinding = TextureBinding{};
        outBinding.texture = stage.textureProperty == 5 ? texture : GpuTextureId{};
        outBinding.flags = 2 | 0x100u;
        std::copy(constant, constant + 4, outColor);
    }
    // Counts the stages asked for; mutable because ResolveStage is const.
    mutable int resolved = 0;

private:
    GpuTextureId texture;
    float constant[4] = {};
};

TEST_P(TexturesTest, CombinersTakeTheirTexturesAndColoursFromTheSheetView)
{
    const GpuTextureId id = Upload2D(kTexFormatRGBA32, 1, 1, {200, 100, 50, 255});
    ShaderCombinerDesc stage;
    stage.textureProperty = 5;
    stage.colorCombiner = stage.alphaCombiner = kTextureTimesConstant;
    TextureCombiners* record = device->CreateTextureCombiners(1, &stage, nullptr);
    ASSERT_NE(record, nullptr);
    const float constant[4] = {0.5f, 1.0f, 0.5f, 1.0f};
    const OneTextureSheet sheet(id, constant);
    // One stage, so the view is asked exactly once, during this call. The draw below uses what was
    // resolved then.
    device->SetTextureCombiners(record, &sheet);
    EXPECT_EQ(sheet.resolved, 1);
    device->ImmediateBegin(kGfxImmediateQuads);
    device->ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& c : corners)
    {
        // The coordinate is set ahead of its vertex, because a vertex takes the attributes current
        // at that moment. Corners from 0 to 1 are stretched to clip space: 0 becomes -1 and 1
        // stays 1.
        device->ImmediateTexCoordAll(c[0], c[1], 0.0f);
        device->ImmediateVertex(c[0] * 2.0f - 1.0f, c[1] * 2.0f - 1.0f, 0.0f);
    }
    device->ImmediateEnd();
    device->DeleteTextureCombiners(record);
    const Pixel pixel = Read(16, 16);
    // The factors 0.5, 1 and 0.5 turn 200, 100, 50 into 100, 100, 25. They differ per channel so
    // that swapped channels would be noticed.
    EXPECT_NEAR(pixel[0], 100, 2);
    EXPECT_NEAR(pixel[1], 100, 2);
    EXPECT_NEAR(pixel[2], 25, 2);
    EXPECT_NEAR(pixel[3], 255, 2);
}

// [SECTION] READ-BACK

TEST_P(TexturesTest, ReadbackIntoImageConvertsAndPlaces)
{
    // Green 0.5 is 127.5 in 8 bits and may be stored as 127 or 128, hence the tolerance of 1 in
    // the checks below.
    const float color[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    device->Clear(kGfxClearColor, color, 1.0f, 0);
    {
        // Straight into a 32-bit image as wide as the rectangle.
        PixelImage image(4, 4, kTexFormatRGBA32);
        image.View().Clear(0, 0, 0, 0, 3);
        // Reads 4 x 2 pixels from the target's origin and places them at column 0, row 1, so rows
        // 1 and 2 change and rows 0 and 3 do not.
        ASSERT_TRUE(device->ReadbackIntoImage(image.View(), 0, 0, 4, 2, 0, 1));
        const uint8_t* row1 = image.View().GetPixels() + image.View().GetRowBytes();
        EXPECT_EQ(row1[0], 255);
        EXPECT_NEAR(row1[1], 128, 1);
        EXPECT_EQ(row1[2], 0);
        EXPECT_EQ(image.View().GetPixels()[0], 0) << "row 0 was not part of the read";
    }
    {
        // Converted into RGB24 at an offset; the rest of the image keeps its pixels. Through the device slot the
        // image layer calls, which takes its images as pixel views.
        PixelImage image(4, 4, kTexFormatRGB24);
        image.View().Clear(9, 9, 9, 255, 3);
        GfxDevice& slots = *device;
        // Takes 2 x 2 pixels from (4, 4) of the target and places them at column 1, row 2 of the
        // image.
        ASSERT_TRUE(slots.ReadbackImage(image.View(), 4, 4, 2, 2, 1, 2));
        const PixelImageView view = image.View();
        // Two rows down and one 3-byte pixel in. GetRowBytes is used instead of 4 * 3, so the
        // check holds even if rows are padded.
        const uint8_t* placed = view.GetPixels() + 2 * view.GetRowBytes() + 1 * 3;
        EXPECT_EQ(placed[0], 255);
        EXPECT_NEAR(placed[1], 128, 1);
        EXPECT_EQ(placed[2], 0);
        EXPECT_EQ(view.GetPixels()[0], 9);
    }
    PixelImage bgra(2, 2, kTexFormatBGRA32);
    // The devices differ here: ES3 reads back into a BGRA32 image, while ES2 returns false.
    EXPECT_EQ(device->ReadbackIntoImage(bgra.View(), 0, 0, 2, 2, 0, 0), IsES3());
}
} // namespace
