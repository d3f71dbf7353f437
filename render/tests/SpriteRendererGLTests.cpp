// Pixels of sprite renderers on Mesa through both OpenGL ES devices: three tinted sprites of one 2 x 2 texture,
// drawn with the built-in sprite shader through the batcher, read texel x tint in one draw call, and drawn one by
// one they give the same pixels.
#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/TextureFormat.h"
#include "gfx/RenderBatcher.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "gfx/gles/tests/GLESTestSupport.h"
#include "object/Transform.h"
#include "render/tests/GLTestAssets.h"
#include "render/tests/SpriteRendererTestSupport.h"
#include "render/tests/TestCamera.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"
#include "shaders/ShaderRunTime.h"
#include "shaders/SlotTexture.h"
#include "tests/support/LogCapture.h"
#include "textures/Texture2D.h"

namespace
{
// The centre columns in kSprites and the rows read in ExpectSprites are worked out for this size,
// so they have to change with it.
constexpr int kTargetSize = 32;
// Texels bottom-left, bottom-right, top-left, top-right.
constexpr std::array<std::array<int, 4>, 4> kTexels = {{
    {{255, 255, 255, 255}},
    {{200, 40, 0, 255}},
    {{0, 160, 80, 255}},
    {{60, 120, 240, 255}},
}};
struct SpriteOnScreen
{
    float x;           // world x; half a unit wide, so 8 pixels
    int centerPixel;   // its centre column on the 32-pixel target
    ColorRGBAf tint;
};
// The target shows world x from -1 to 1 at 16 pixels a unit: (-0.625 + 1) x 16 = 6 and (0.625 + 1)
// x 16 = 26. Tints and texels are all opaque, so the expected colours need no share of the
// background.
const SpriteOnScreen kSprites[] = {
    {-0.625f, 6, {1.0f, 1.0f, 1.0f, 1.0f}},
    {0.0f, 16, {0.5f, 1.0f, 0.25f, 1.0f}},
    {0.625f, 26, {1.0f, 0.2f, 1.0f, 1.0f}},
};

class SpritePixelsTest : public ::testing::TestWithParam<GLESDeviceCase>
{
protected:
    void SetUp() override
    {
        // Comes first because the device pointer is taken from the target, and the shader and
        // texture work below needs that device.
        ASSERT_TRUE(target.Create(GetParam(), kTargetSize));
        StartSpriteRendererClasses();
        Shadekiln::InitializeRunTime();
        SetSlotTextureLookup(&FindSlotTextureObject);
        device = target.DevicePointer();

        std::string log;
        material = NewMaterialWithBuiltinShader("Sprites-Default.shader", log);
        ASSERT_NE(material, nullptr) << log;

        texture = static_cast<Texture2D*>(
            Object::CreateFromClassID(ClassIDs::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_TRUE(texture->Reinitialize(2, 2, kTexFormatRGBA32, 0, 1, 0));
        // Texels lie row by row from the bottom, four bytes each: channel 1 of texel 2 is byte 9,
        // with the value 160.
        for (int texel = 0; texel < 4; ++texel)
            for (int channel = 0; channel < 4; ++channel)
                texture->GetRawImageData()[texel * 4 + channel] = static_cast<uint8_t>(kTexels[texel][channel]);
        // Point sampling, so a pixel shows one texel and not a blend of neighbours. The upload
        // follows once the raw bytes are filled in.
        texture->SetFilterMode(0);
        texture->UploadToDevice(true);
        // The material samples the sheet all sprites of a shared material come from.
        material->SetTexture(FastPropertyName("_MainTex"), PPtr<Texture>(texture));

        StoredSpriteDesc desc;
        desc.texture = texture->GetInstanceID();
        // The three renderers share this one sprite and the one material, and differ only in tint
        // and position, which lets the batcher merge them.
        Sprite* sprite = ReadStoredSprite(desc);
        for (const SpriteOnScreen& placed : kSprites)
        {
            SpriteRenderer* renderer = NewSpriteRenderer("sprite");
            renderer->SetSprite(PPtr<Sprite>(sprite));
            renderer->SetColor(placed.tint);
            renderer->StoreMaterialSlot(PPtr<Material>(material), 0);
            Transform* transform = renderer->GetGameObjectPtr()->FindTransform();
            transform->SetLocalPosition(Vector3f(placed.x, 0.0f, 0.0f));
            // Half size makes a sprite 8 pixels wide and high, so a texel covers a block of 4 x 4.
            transform->SetLocalScale(Vector3f(0.5f, 0.5f, 1.0f));
            renderers.push_back(renderer);
        }
    }
    void TearDown() override
    {
        // The pointers are dropped before the classes are stopped, and the target goes last, so
        // the device is still there while the classes and the shader run time shut down.
        renderers.clear();
        SetSlotTextureLookup(nullptr);
        StopSpriteRendererClasses();
        Shadekiln::CleanupRunTime();
        target.Destroy();
    }

    void Clear()
    {
        // Black lets the gap checks in ExpectSprites simply add up the three colour channels and
        // expect 0.
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        device->Clear(kGfxClearAll, black, 1.0f, 0);
    }
    // The draw calls the device made while drawing.
    template <class Draw>
    int32_t CountDrawCalls(Draw draw)
    {
        // The frame's counter also holds earlier draws, so only the difference belongs to the
        // callable.
        const int32_t before = device->GetFrameStats().drawCalls;
        draw();
        return device->GetFrameStats().drawCalls - before;
    }
    // Each sprite covers 8 x 8 pixels around (centre, 16); each texel a 4 x 4 quarter of it.
    void ExpectSprites(const char* how)
    {
        for (size_t s = 0; s < std::size(kSprites); ++s)
        {
            const SpriteOnScreen& placed = kSprites[s];
            const float tint[3] = {placed.tint.r, placed.tint.g, placed.tint.b};
            for (int texel = 0; texel < 4; ++texel)
            {
                // Bit 0 of the texel index means right and bit 1 means top. An offset of 2 lands
                // inside the texel's block: texel 3 of the first sprite, centred on 6, is read at
                // (8, 18), within columns 6 to 9.
                const int x = placed.centerPixel + ((texel & 1) != 0 ? 2 : -2);
                const int y = 16 + ((texel & 2) != 0 ? 2 : -2);
                std::array<uint8_t, 4> pixel{};
                // A failed ASSERT leaves this helper only, not the test that called it, and it
                // needs the void return type.
                ASSERT_TRUE(device->ReadbackPixels(GfxRectInt{x, y, 1, 1}, pixel.data()));
                // Texel 1 of the middle sprite should read 200 x 0.5 = 100, 40 x 1 = 40 and 0. The
                // tolerance of 2 takes up rounding to 8 bits.
                for (int channel = 0; channel < 3; ++channel)
                    EXPECT_NEAR(pixel[channel], kTexels[texel][channel] * tint[channel], 2.0)
                        << how << ": sprite " << s << ", texel " << texel << ", channel " << channel;
            }
        }
        // Between and around the sprites the clear colour stays.
        std::array<uint8_t, 4> gap{};
        // The first sprite ends at column 9 and the middle one starts at 12, so column 11 is free.
        // Row 24 below is clear of the sprites too, which end at row 19.
        ASSERT_TRUE(device->ReadbackPixels(GfxRectInt{11, 16, 1, 1}, gap.data()));
        EXPECT_EQ(gap[0] + gap[1] + gap[2], 0) << how << ": between the first two sprites";
        ASSERT_TRUE(device->ReadbackPixels(GfxRectInt{16, 24, 1, 1}, gap.data()));
        EXPECT_EQ(gap[0] + gap[1] + gap[2], 0) << how << ": above the middle sprite";
    }

    GLESTestTarget target;
    GfxDeviceGLES* device = nullptr;
    Material* material = nullptr;
    Texture2D* texture = nullptr;
    std::vector<SpriteRenderer*> renderers;
};

TEST_P(SpritePixelsTest, ThreeTintedSpritesThroughTheBatcherReadTexelTimesTintInOneDrawCall)
{
    TestCamera camera;
    camera.Begin();
    Clear();
    LogCapture capture;
    // The pass is set once for the whole batch, and the channel bindings it returns go into every
    // Add.
    const VertexChannelBindings* channels = material->SetPass(0);
    ASSERT_NE(channels, nullptr) << capture.All();
    const int32_t drawCalls = CountDrawCalls([&] {
        RenderBatcher batcher;
        for (SpriteRenderer* renderer : renderers)
        {
            renderer->GetWorldAABB();
            batcher.Add(static_cast<BaseRenderer*>(renderer), 0, channels, renderer->GetWorldMatrix(),
                        renderer->GetTransformKind() & 3);
        }
        // Has to run inside the counted callable, or draws still pending in the batcher would miss
        // the count.
        batcher.Flush();
    });
    // One call for three renderers shows that neither a tint nor a world matrix of its own splits
    // a sprite from the batch.
    EXPECT_EQ(drawCalls, 1);
    EXPECT_EQ(capture.Count("GLSL error"), 0) << capture.All();
    ExpectSprites("merged");
}

TEST_P(SpritePixelsTest, DrawnOneByOneTheSpritesGiveTheSamePixels)
{
    TestCamera camera;
    camera.Begin();
    Clear();
    LogCapture capture;
    int drawn = 0;
    const int32_t drawCalls = CountDrawCalls([&] {
        // RenderRenderer's results are summed, so a renderer that was skipped shows in the total
        // of 3 before the pixels are looked at.
        for (SpriteRenderer* renderer : renderers)
            drawn += camera.RenderRenderer(*renderer);
    });
    EXPECT_EQ(drawn, 3);
    EXPECT_EQ(drawCalls, 3);
    EXPECT_EQ(capture.Count("GLSL error"), 0) << capture.All();
    // The same expectations as for the merged draw, so the two ways are held to equal pixels
    // within the tolerance without comparing images.
    ExpectSprites("one by one");
}

INSTANTIATE_TEST_SUITE_P(BothDevices, SpritePixelsTest, ::testing::ValuesIn(kGLESDeviceCases));
} // namespace
