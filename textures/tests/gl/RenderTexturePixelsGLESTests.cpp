// Pixels of render textures on both OpenGL ES devices on Mesa: a texture cleared to a colour shows that colour
// when drawn, a multisampled one shows it after its resolve, and a grab of a back-buffer rectangle holds that
// rectangle's pixels. Each is checked by drawing the texture over the back buffer and reading the back buffer.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/Matrix4x4.h"
#include "core/TextureFormat.h"
#include "core/ThreadID.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GpuProgramParamSet.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/ShaderCombinerDesc.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "gfx/gles/tests/GLESTestSupport.h"
#include "kits/eagl/EAGLContext.h"
#include "object/ClassRegistry.h"
#include "object/MessageDispatch.h"
#include "object/Object.h"
#include "tests/support/LogCapture.h"
#include "textures/RenderTexture.h"
#include "textures/Texture2D.h"
#include "textures/TextureClasses.h"

namespace
{
constexpr int kBackSize = 64;
using Pixel = std::array<int, 4>;

// The stage's texture alone, colour and alpha.
constexpr uint32_t kReplaceTexture = 0x01010000u;

// Quadrant colours of the pattern drawn into the back buffer: bottom-left, bottom-right, top-left, top-right.
constexpr Pixel kQuadrants[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};

class RenderTexturePixelsTest : public ::testing::TestWithParam<GLESDeviceCase>
{
protected:
    void SetUp() override
    {
        InitializeObjectSystem();
        RecordMainThread();
        HandOverTextureClassCallbacks();
        CreateMessageHandlerTable();
        RegisterAllClassCallbacks();
        InitializeClasses();
        InitializeClassesAfterStartup();
        BuildMessageHandlerTable();
        SetPropertyNameInterner(&InternForTest);
        ASSERT_TRUE(target.Create(GetParam(), kBackSize));
        device = target.DevicePointer();
        RenderTextureCameraQueries cameras;
        cameras.backBufferViewport = [](GfxRectInt& outRect) {
            outRect = GfxRectInt{0, 0, kBackSize, kBackSize};
            return true;
        };
        SetRenderTextureCameraQueries(cameras);

    }
    void TearDown() override
    {
        std::vector<Object*> live;
        FindObjectsOfClass(ClassIDs::Object, &live, false);
        for (Object* object : live)
            DeleteObjectNow(object);
        SetRenderTextureCameraQueries(RenderTextureCameraQueries());
        target.Destroy();
        device = nullptr;
        SetPropertyNameInterner(nullptr);
        CleanupClasses();
        DestroyMessageHandlerTable();
        CleanupObjectSystem();
    }

    static RenderTexture* NewRenderTexture(int32_t width, int32_t height, int32_t antiAliasing)
    {
        auto* texture = static_cast<RenderTexture*>(
            Object::CreateFromClassID(ClassIDs::RenderTexture, 0, kMemTexture, kCreateObjectDefault));
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->SetAntiAliasing(antiAliasing);
        texture->OnAfterLoad(4);
        texture->SetFilterMode(0); // one texel per block of pixels, whatever the scale
        return texture;
    }

    // The quadrant pattern as a 2 x 2 texture on the device; null when it cannot be made.
    static Texture2D* NewQuadrantPattern()
    {
        auto* pattern = static_cast<Texture2D*>(
            Object::CreateFromClassID(ClassIDs::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
        if (!pattern->Reinitialize(2, 2, kTexFormatRGBA32, 0, 1, 0))
            return nullptr;
        for (int texel = 0; texel < 4; ++texel)
            for (int channel = 0; channel < 4; ++channel)
                pattern->GetRawImageData()[texel * 4 + channel] = static_cast<uint8_t>(kQuadrants[texel][channel]);
        pattern->SetFilterMode(0);
        pattern->UploadToDevice(true);
        return pattern;
    }

    // Draws the texture over the whole back buffer, after clearing it to black.
    void DrawOverBackBuffer(GpuTextureId texture)
    {
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        device->Clear(kGfxClearAll, black, 1.0f, 0);
        DrawOverTarget(texture);
    }

    // Draws the texture over the whole current target, texture coordinate (0, 0) at clip-space (-1, -1).
    void DrawOverTarget(GpuTextureId texture)
    {
        ShaderCombinerDesc stage;
        stage.colorCombiner = kReplaceTexture;
        stage.alphaCombiner = kReplaceTexture;
        TextureCombiners* record = device->CreateTextureCombiners(1, &stage, nullptr);
        ASSERT_NE(record, nullptr);
        TextureBinding binding;
        binding.texture = texture;
        binding.flags = 2u | 0x100u;
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        device->SetTextureCombinersThreadable(record, &binding, white);
        device->ImmediateBegin(kGfxImmediateQuads);
        device->ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const auto& corner : corners)
        {
            device->ImmediateTexCoordAll(corner[0], corner[1], 0.0f);
            device->ImmediateVertex(corner[0] * 2.0f - 1.0f, corner[1] * 2.0f - 1.0f, 0.0f);
        }
        device->ImmediateEnd();
        device->DeleteTextureCombiners(record);
    }

    std::vector<uint8_t> ReadBackBuffer()
    {
        std::vector<uint8_t> pixels(kBackSize * kBackSize * 4);
        EXPECT_TRUE(device->ReadbackPixels(GfxRectInt{0, 0, kBackSize, kBackSize}, pixels.data()));
        return pixels;
    }

    // Every pixel the expected colour, +-2.
    template <class Expected>
    void ExpectPixels(const std::vector<uint8_t>& pixels, Expected expected, const char* what)
    {
        int wrong = 0;
        for (int y = 0; y < kBackSize; ++y)
            for (int x = 0; x < kBackSize; ++x)
            {
                const Pixel want = expected(x, y);
                for (int channel = 0; channel < 4; ++channel)
                    if (std::abs(pixels[(y * kBackSize + x) * 4 + channel] - want[channel]) > 2 && ++wrong <= 4)
                        ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") channel " << channel << " is "
                                      << int(pixels[(y * kBackSize + x) * 4 + channel]) << ", not " << want[channel];
            }
        EXPECT_EQ(wrong, 0) << what;
    }

    GLESTestTarget target;
    GfxDeviceGLES* device = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Devices, RenderTexturePixelsTest, ::testing::ValuesIn(kGLESDeviceCases),
                         [](const ::testing::TestParamInfo<GLESDeviceCase>& info) { return std::string(info.param.name); });
} // namespace

TEST_P(RenderTexturePixelsTest, ATextureClearedToAColourShowsIt)
{
    struct Case
    {
        const char* name;
        int32_t antiAliasing;
    };
    // Where the device has no multisampling the request draws one sample: the colour must come through either way.
    const Case cases[] = {{"one sample", 1}, {"four samples, resolved when the texture stops being the target", 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RenderTexture* texture = NewRenderTexture(64, 64, c.antiAliasing);
        ASSERT_TRUE(RenderTexture::SetActive(texture, 0, -1, 0));
        ASSERT_EQ(RenderTexture::GetActive(), texture);
        const float color[4] = {0.2f, 0.4f, 0.6f, 1.0f};
        device->Clear(kGfxClearAll, color, 1.0f, 0);
        DrawOverBackBuffer(texture->GetTextureID());
        ExpectPixels(
            ReadBackBuffer(), [](int, int) { return Pixel{51, 102, 153, 255}; }, c.name);
        DeleteObjectNow(texture);
    }
}

TEST_P(RenderTexturePixelsTest, DrawingThroughARenderTextureKeepsTheBackBuffersOrientation)
{
    // The device's rule is the back buffer's: nothing flips into a render texture, so the quadrant pattern drawn
    // into one and the texture drawn over the back buffer show the pattern the right way up.
    Texture2D* pattern = NewQuadrantPattern();
    ASSERT_NE(pattern, nullptr);
    Matrix4x4f identity;
    identity.SetIdentity();
    device->SetProjectionMatrix(identity);
    device->SetViewMatrix(identity);
    device->SetWorldMatrix(identity);

    RenderTexture* texture = NewRenderTexture(kBackSize, kBackSize, 1);
    ASSERT_TRUE(RenderTexture::SetActive(texture, 0, -1, 0));
    EXPECT_FALSE(device->IsProjectionFlipped());
    const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    device->Clear(kGfxClearAll, black, 1.0f, 0);
    DrawOverTarget(pattern->GetTextureID());
    DrawOverBackBuffer(texture->GetTextureID());
    const auto quadrant = [](int x, int y) { return kQuadrants[(y < kBackSize / 2 ? 0 : 2) + (x < kBackSize / 2 ? 0 : 1)]; };
    ExpectPixels(ReadBackBuffer(), quadrant, "through the render texture");
}

TEST_P(RenderTexturePixelsTest, GrabPixelsHoldsTheBackBufferRectangle)
{
    // The quadrant pattern: a 2 x 2 texture drawn over the 64 x 64 back buffer.
    Texture2D* pattern = NewQuadrantPattern();
    ASSERT_NE(pattern, nullptr);
    DrawOverBackBuffer(pattern->GetTextureID());
    const auto quadrant = [](int x, int y) { return kQuadrants[(y < kBackSize / 2 ? 0 : 2) + (x < kBackSize / 2 ? 0 : 1)]; };
    ExpectPixels(ReadBackBuffer(), quadrant, "pattern");

    // The 32 x 32 rectangle around the centre: a quarter of each quadrant.
    RenderTexture* grabbed = NewRenderTexture(32, 32, 1);
    grabbed->GrabPixels(16, 16, 32, 32);
    ASSERT_TRUE(grabbed->IsCreated());
    DrawOverBackBuffer(grabbed->GetTextureID());
    ExpectPixels(ReadBackBuffer(), quadrant, "grabbed");

    // A rectangle that starts left of the back buffer is cut at its edge: the grab lands at the texture's origin.
    RenderTexture* clipped = NewRenderTexture(32, 32, 1);
    clipped->GrabPixels(-16, 0, 64, 32); // the back buffer's (0, 0, 32, 32) after the cut: bottom-left only
    DrawOverBackBuffer(clipped->GetTextureID());
    ExpectPixels(
        ReadBackBuffer(), [](int, int) { return kQuadrants[0]; }, "clipped");
}
