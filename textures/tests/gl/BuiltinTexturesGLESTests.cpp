// Pixels of the built-in textures on both OpenGL ES devices on Mesa: what GL samples from the cube default in
// each face's direction and from the flat normal texture is what they were generated with.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/Matrix4x4.h"
#include "core/ThreadID.h"
#include "gfx/DisplaySurfaces.h"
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
#include "shaders/ShaderRunTime.h"
#include "shaders/TextureSlot.h"
#include "tests/support/LogCapture.h"
#include "textures/BuiltinTextures.h"
#include "textures/TextureClasses.h"

namespace
{
// Draws one built-in texture at a time over a 4 x 4 back buffer and compares the pixels read back
// with constant colours. The fixture starts the object system before the GLES target and borrows
// the device from that target. ExpectSampled does the drawing: it binds a texture ID through a
// combiner record, gives every vertex the same coordinate and checks each pixel. The test calls
// InitBuiltinTextures before it looks up any texture ID.
constexpr int kSize = 4;
// The stage's texture alone, colour and alpha.
constexpr uint32_t kReplaceTexture = 0x01010000u;
constexpr uint32_t kBindIdentity = 0x100u;

class BuiltinTexturesPixelsTest : public ::testing::TestWithParam<GLESDeviceCase>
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
        // A failure here skips the test body, but TearDown still runs, with device left null.
        ASSERT_TRUE(target.Create(GetParam(), kSize));
        device = target.DevicePointer();
    }
    void TearDown() override
    {
        std::vector<Object*> live;
        FindObjectsOfClass(ClassIDs::Object, &live, false);
        for (Object* object : live)
            DeleteObjectNow(object);
        // Objects are deleted while the target still exists, and device is only borrowed from the
        // target, so it is nulled as soon as the target is gone.
        target.Destroy();
        device = nullptr;
        CleanupClasses();
        Shadekiln::CleanupRunTime();
        SetPropertyNameInterner(nullptr);
        DestroyMessageHandlerTable();
        CleanupObjectSystem();
    }

    // Fills the back buffer with the texture sampled at one texture coordinate; every pixel must be the texel.
    void ExpectSampled(GpuTextureId texture, int32_t dimension, const std::array<float, 3>& coordinate,
                       const std::array<int, 4>& expected, const std::string& what)
    {
        const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        // Cleared to zero so that a draw that covers nothing fails: 0 is far outside the tolerance
        // around the expected 127, 128 and 255.
        device->Clear(kGfxClearAll, black, 1.0f, 0);
        ShaderCombinerDesc stage;
        stage.colorCombiner = kReplaceTexture;
        stage.alphaCombiner = kReplaceTexture;
        TextureCombiners* record = device->CreateTextureCombiners(1, &stage, nullptr);
        ASSERT_NE(record, nullptr);
        TextureBinding binding;
        binding.texture = texture;
        // The dimension shares the word with the flag: 4 gives 0x104 for the cube, 2 gives 0x102
        // for a 2D texture.
        binding.flags = uint32_t(dimension) | kBindIdentity;
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        device->SetTextureCombinersThreadable(record, &binding, white);
        device->ImmediateBegin(kGfxImmediateQuads);
        device->ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const auto& corner : corners)
        {
            // One coordinate for all four corners leaves nothing to interpolate, so the whole quad
            // samples a single spot.
            device->ImmediateTexCoordAll(coordinate[0], coordinate[1], coordinate[2]);
            // Maps 0..1 to clip space -1..1 so that the quad covers the full buffer: corner (1, 0)
            // becomes (1, -1).
            device->ImmediateVertex(corner[0] * 2.0f - 1.0f, corner[1] * 2.0f - 1.0f, 0.0f);
        }
        device->ImmediateEnd();
        device->DeleteTextureCombiners(record);
        std::vector<uint8_t> pixels(kSize * kSize * 4);
        ASSERT_TRUE(device->ReadbackPixels(GfxRectInt{0, 0, kSize, kSize}, pixels.data()));
        // With a tolerance of 2 an expected 128 accepts 126 to 130, which absorbs rounding but
        // cannot tell 127 from 128.
        for (int pixel = 0; pixel < kSize * kSize; ++pixel)
            for (int channel = 0; channel < 4; ++channel)
                EXPECT_NEAR(pixels[pixel * 4 + channel], expected[size_t(channel)], 2)
                    << what << ", pixel " << pixel << ", channel " << channel;
    }

    GLESTestTarget target;
    GfxDeviceGLES* device = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Devices, BuiltinTexturesPixelsTest, ::testing::ValuesIn(kGLESDeviceCases),
                         [](const ::testing::TestParamInfo<GLESDeviceCase>& info) { return std::string(info.param.name); });
} // namespace

TEST_P(BuiltinTexturesPixelsTest, CubeDefaultFacesAndTheFlatNormalSampleAsGenerated)
{
    InitBuiltinTextures();
    const GpuTextureId cube = GetDefaultTextureIDForDimension(4);
    ASSERT_NE(cube.value, 0u);
    const std::array<float, 3> directions[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const char* const faces[6] = {"+X", "-X", "+Y", "-Y", "+Z", "-Z"};
    // Each direction lies along one axis and so hits the middle of one face; the face name goes
    // into the failure text.
    for (int face = 0; face < 6; ++face)
        ExpectSampled(cube, 4, directions[face], {128, 128, 128, 128}, std::string("cube default ") + faces[face]);

    const Shadekiln::TextureSlot* bump = Shadekiln::GetBuiltinTextureSlot(7);
    ASSERT_NE(bump, nullptr);
    ASSERT_NE(bump->GetTextureID().value, 0u);
    // A flat normal (0, 0, 1) packed as v x 0.5 + 0.5 gives 127.5, 127.5 and 255 as bytes, hence
    // the two halves and the full blue.
    ExpectSampled(bump->GetTextureID(), 2, {0.5f, 0.5f, 0.0f}, {127, 127, 255, 127}, "bump");
    ExpectSampled(GetDefaultTextureIDForDimension(2), 2, {0.5f, 0.5f, 0.0f}, {128, 128, 128, 128}, "2D default");
}
