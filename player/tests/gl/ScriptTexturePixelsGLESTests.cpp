// A texture that script code makes, fills and applies, drawn over the back buffer on both OpenGL ES devices on Mesa:
// the texels GL samples are the colours the script wrote, clamped to bytes.
#include "render/RenderScriptBindings.h"
#include "scripting/ScriptBindings.h"
#include "scripting/script/Texture.h"
#include "scripting/tests/ScriptSceneFixture.h"
#include "textures/Texture2D.h"

#include "core/Matrix4x4.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GpuProgramParamSet.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/ShaderCombinerDesc.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "gfx/gles/tests/GLESTestSupport.h"
#include "kits/eagl/EAGLContext.h"
#include "player/EngineRegistration.h"
#include "tests/support/LogCapture.h"

#include "kits/ravlex/Array.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

// One back-buffer pixel per texel.
constexpr int kSize = 2;
// The stage's texture alone, colour and alpha.
constexpr uint32_t kReplaceTexture = 0x01010000u;

// Fixture that follows a colour from script to screen: the test fills a script Texture2D and
// applies it, takes the native texture behind it, and Draw puts that over a target of the same 2
// by 2 size and returns the bytes read back. With one pixel per texel, pixel i of the result is
// compared with colour i of the script's array. The scene comes up before the device, and in
// TearDown the textures go before the device does.
class ScriptTexturePixelsTest : public ScriptSceneTest, public ::testing::WithParamInterface<GLESDeviceCase>
{
protected:
    std::vector<int32_t> HandOverExtraClasses() override
    {
        HandOverPlayerClassCallbacks();
        return {ClassIDs::Texture, ClassIDs::Texture2D, ClassIDs::RenderTexture, ClassIDs::SparseTexture,
                ClassIDs::Cubemap, ClassIDs::Texture3D};
    }

    void SetUp() override
    {
        ScriptSceneTest::SetUp();
        // The script texture's members reach native code through internal calls, so these are
        // registered before a test body makes a texture.
        RegisterAllInternalCalls();
        RegisterRenderScriptBindings();
        SetPropertyNameInterner(&InternForTest);
        // If the target can't be made, GoogleTest skips the test body; TearDown still runs and
        // finds no textures to delete.
        ASSERT_TRUE(target.Create(GetParam(), kSize));
        device = target.DevicePointer();
    }

    void TearDown() override
    {
        // The test never destroys the texture it makes from script, so the native object is found
        // and deleted here, while its device still exists.
        std::vector<Object*> live;
        FindObjectsOfClass(ClassIDs::Texture2D, &live, false);
        for (Object* object : live)
            DeleteObjectNow(object);
        target.Destroy();
        device = nullptr;
        SetPropertyNameInterner(nullptr);
        ScriptSceneTest::TearDown();
    }

    // The texture over the whole back buffer, read back as RGBA bytes.
    std::vector<uint8_t> Draw(const Texture2D& texture)
    {
        const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        device->Clear(kGfxClearAll, black, 1.0f, 0);
        // One combiner stage that takes the texture for both colour and alpha, so neither the
        // white constant nor the vertex colour changes the bytes read back.
        ShaderCombinerDesc stage;
        stage.colorCombiner = kReplaceTexture;
        stage.alphaCombiner = kReplaceTexture;
        TextureCombiners* record = device->CreateTextureCombiners(1, &stage, nullptr);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this function
        // returns a vector.
        EXPECT_NE(record, nullptr);
        TextureBinding binding;
        binding.texture = texture.GetTextureID();
        binding.flags = 2u | 0x100u;
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        device->SetTextureCombinersThreadable(record, &binding, white);
        device->ImmediateBegin(kGfxImmediateQuads);
        device->ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
        // Each corner serves as texture coordinate and as position: 0 maps to -1 and 1 to 1, so
        // (1, 0) lands at (1, -1) in clip space. The quad covers the target, and the texture's v =
        // 0 edge lies at the bottom.
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const auto& corner : corners)
        {
            // Coordinates come before the vertex: in immediate mode a vertex takes the attributes
            // current when it is issued.
            device->ImmediateTexCoordAll(corner[0], corner[1], 0.0f);
            device->ImmediateVertex(corner[0] * 2.0f - 1.0f, corner[1] * 2.0f - 1.0f, 0.0f);
        }
        device->ImmediateEnd();
        // The record is released once the quad has been ended, since the draw uses it until then.
        device->DeleteTextureCombiners(record);
        std::vector<uint8_t> pixels(kSize * kSize * 4);
        EXPECT_TRUE(device->ReadbackPixels(GfxRectInt{0, 0, kSize, kSize}, pixels.data()));
        return pixels;
    }

    GLESTestTarget target;
    GfxDeviceGLES* device = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Devices, ScriptTexturePixelsTest, ::testing::ValuesIn(kGLESDeviceCases),
                         [](const ::testing::TestParamInfo<GLESDeviceCase>& info) { return std::string(info.param.name); });

TEST_P(ScriptTexturePixelsTest, AppliedScriptPixelsAreTheTexelsGLSamples)
{
    auto* texture = ravlex::New<TavixEngine::Texture2D>();
    // Script construction takes two steps: New makes the object, and this call does the work of
    // the constructor, with the width, height and format.
    texture->ConstructWithFormat(kSize, kSize, TavixEngine::kFormatRGBA32, false);
    auto* colors = ravlex::NewArray<TavixEngine::Color>(kSize * kSize);
    // Out-of-range components clamp to 0 and 255.
    colors->Elements()[0] = TavixEngine::Color{1.2f, -0.5f, 0.0f, 1.0f};
    // The four colours all differ, so a swapped row, column or channel would show as a mismatch.
    colors->Elements()[1] = TavixEngine::Color{0.0f, 1.0f, 0.0f, 1.0f};
    colors->Elements()[2] = TavixEngine::Color{0.0f, 0.0f, 1.0f, 1.0f};
    // 0.5 * 255 is 127.5, so 127 or 128 may come back; the tolerance of 1 takes both. Equal colour
    // and alpha of 128 also show that alpha hasn't scaled the colour.
    colors->Elements()[3] = TavixEngine::Color{0.5f, 0.5f, 0.5f, 0.5f};
    texture->SetAllPixels(colors);
    // SetAllPixels hands over the colours and Apply brings them to the device, so this must come
    // before the native texture is drawn.
    texture->Apply(false, false);
    // m_CachedPtr is the script object's link to its native texture; the reference doesn't own it.
    const auto& native = *static_cast<Texture2D*>(texture->m_CachedPtr);
    ASSERT_TRUE(native.IsUploaded());

    const std::vector<uint8_t> pixels = Draw(native);
    const std::array<std::array<int, 4>, 4> expected = {{
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {128, 128, 128, 128}}};
    // Texel 2 is the first of the second row. The index is the same on both sides because the
    // target is as large as the texture.
    for (int texel = 0; texel < kSize * kSize; ++texel)
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_NEAR(pixels[texel * 4 + channel], expected[texel][channel], 1)
                << "texel " << texel << ", channel " << channel;
}

} // namespace
