/*
 * Draws a texture over a small OpenGL ES back buffer, reads the pixels back and compares them with
 * the stored image the texture was made from. The fixture's set-up brings up the object system,
 * then the target, then a temporary folder with a persistent manager on it, and its tear-down
 * unloads the objects before any of these go. A test calls DrawAndReadBack first and passes its
 * pixels to ExpectPixelsMatchImage, which decodes each texel on the CPU and allows a difference
 * that depends on the format.
 */
#include "textures/tests/gl/TexturePixelsSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdlib.h>

#include "core/File.h"
#include "core/Matrix4x4.h"
#include "core/TextureFormat.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GpuProgramParamSet.h"
#include "gfx/ShaderCombinerDesc.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "gfx/gles/tests/GLESTestSupport.h"
#include "core/ThreadID.h"
#include "object/ClassRegistry.h"
#include "object/MessageDispatch.h"
#include "object/Object.h"
#include "persistence/PathNamePersistentManager.h"
#include "persistence/PersistentManager.h"
#include "tests/support/LogCapture.h"
#include "textures/TextureClasses.h"

namespace
{
// The stage's texture alone, colour and alpha.
constexpr uint32_t kReplaceTexture = 0x01010000u;
} // namespace

// The interner is set before the device is made and stays set when that fails, until Destroy
// clears it.
bool TexturePixelsTarget::Create(const TexturePixelsDeviceCase& deviceCase, int size)
{
    SetPropertyNameInterner(&InternForTest);
    return GLESTestTarget::Create(deviceCase, size);
}

void TexturePixelsTarget::Destroy()
{
    GLESTestTarget::Destroy();
    SetPropertyNameInterner(nullptr);
}

bool TexturePixelsTarget::DrawAndReadBack(GpuTextureId texture, std::vector<uint8_t>& outPixels)
{
    GfxDeviceGLES& device = Device();
    const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    device.Clear(kGfxClearAll, black, 1.0f, 0);
    ShaderCombinerDesc stage;
    stage.colorCombiner = kReplaceTexture;
    stage.alphaCombiner = kReplaceTexture;
    TextureCombiners* record = device.CreateTextureCombiners(1, &stage, nullptr);
    if (record == nullptr)
    {
        ADD_FAILURE() << "no texture combiners";
        return false;
    }
    TextureBinding binding;
    binding.texture = texture;
    binding.flags = 2u | 0x100u; // 2D, identity matrix
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    device.SetTextureCombinersThreadable(record, &binding, white);
    device.ImmediateBegin(kGfxImmediateQuads);
    device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Corners 0 and 1 map to clip-space -1 and 1. On a 4-pixel target the first pixel centre
    // samples at 0.5 / 4 = 0.125, the centre of the first of 4 texels.
    for (const auto& corner : corners)
    {
        device.ImmediateTexCoordAll(corner[0], corner[1], 0.0f);
        device.ImmediateVertex(corner[0] * 2.0f - 1.0f, corner[1] * 2.0f - 1.0f, 0.0f);
    }
    device.ImmediateEnd();
    device.DeleteTextureCombiners(record);

    // Four bytes per pixel, so a 4 x 4 target takes 64. When the combiners fail, the caller's
    // vector keeps its old contents.
    outPixels.assign(size_t(Size()) * size_t(Size()) * 4, 0);
    if (!device.ReadbackPixels(GfxRectInt{0, 0, Size(), Size()}, outPixels.data()))
    {
        ADD_FAILURE() << "read-back failed";
        return false;
    }
    return true;
}

Texel StoredTexel(int32_t format, const uint8_t* image, int index)
{
    if (format == kTexFormatRGBA32)
    {
        const uint8_t* texel = image + index * 4;
        return {texel[0], texel[1], texel[2], texel[3]};
    }
    // Low byte first: bytes 0x26, 0x4B give 0x4B26, so r = 9, g = 25, b = 6, which widen to 74,
    // 101, 49.
    const int word = image[index * 2] | (image[index * 2 + 1] << 8);
    const int r = (word >> 11) & 31;
    const int g = (word >> 5) & 63;
    const int b = word & 31;
    return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2), 255};
}

Texel TexelTolerance(int32_t format)
{
    // Alpha must match exactly here, since StoredTexel gives 255 for a format without alpha.
    if (format == kTexFormatRGB565)
        return {8, 4, 8, 0};
    return {2, 2, 2, 2};
}

void ExpectPixelsMatchImage(const std::vector<uint8_t>& pixels, int32_t format, const uint8_t* image,
                            const std::string& what)
{
    const Texel tolerance = TexelTolerance(format);
    // The count comes from the pixels, so the image must hold at least as many texels, in rows as
    // wide as the target.
    for (size_t texel = 0; texel < pixels.size() / 4; ++texel)
    {
        const Texel expected = StoredTexel(format, image, static_cast<int>(texel));
        for (size_t channel = 0; channel < 4; ++channel)
            EXPECT_NEAR(pixels[texel * 4 + channel], expected[channel], tolerance[channel])
                << what << ": format " << format << ", texel " << texel << ", channel " << channel;
    }
}

void TexturePixelsFileTest::SetUp()
{
    InitializeObjectSystem();
    RecordMainThread();
    HandOverTextureClassCallbacks();
    CreateMessageHandlerTable();
    RegisterAllClassCallbacks();
    InitializeClasses();
    InitializeClassesAfterStartup();
    BuildMessageHandlerTable();
    ASSERT_TRUE(target.Create(GetParam(), targetSize));
    std::string pattern = (std::filesystem::temp_directory_path() / "tavix-texture-pixels-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the folder is named only once it exists.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    SetBaseDirectory(folder);
    CreatePersistentManager();
}

void TexturePixelsFileTest::TearDown()
{
    std::vector<Object*> live;
    FindObjectsOfClass(ClassIDs::Object, &live, false);
    for (Object* object : live)
        UnloadObjectNow(object);
    DestroyPersistentManager();
    ClearBaseDirectory();
    std::error_code ignored;
    // The folder is still empty when SetUp stopped early, as TearDown runs even then. The error
    // code keeps a failed removal from throwing.
    if (!folder.empty())
        std::filesystem::remove_all(folder, ignored);
    target.Destroy();
    CleanupClasses();
    DestroyMessageHandlerTable();
    CleanupObjectSystem();
}
