// TexturePixelsSupport: what the texture pixel tests on Mesa share: an OpenGL ES device drawing into a small
// off-screen back buffer, a texture drawn over it one pixel per texel and read back, and the texels a stored RGBA32
// or RGB565 image holds.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gfx/RenderSurface.h"
#include "gfx/gles/tests/GLESTestSupport.h"
#include "kits/eagl/EAGLContext.h"

class GfxDeviceGLES;

using TexturePixelsDeviceCase = GLESDeviceCase;

class TexturePixelsTarget : public GLESTestTarget
{
public:
    // A target as GLESTestTarget makes it, with the test property names interned. False after a test failure.
    bool Create(const TexturePixelsDeviceCase& deviceCase, int size);
    // Safe after a failed or no Create.
    void Destroy();

    // Clears, draws the texture over the whole back buffer (pixel centres on texel centres, so any filter gives the
    // texel itself) and reads the pixels back as RGBA8, bottom row first. False after a test failure.
    bool DrawAndReadBack(GpuTextureId texture, std::vector<uint8_t>& outPixels);
};

// Texel `index` of an RGBA32 or RGB565 image as 8-bit RGBA (565 channels widened by repeating their top bits).
using Texel = std::array<int, 4>;
Texel StoredTexel(int32_t format, const uint8_t* image, int index);
// How far a sample may be from it: +-2 per 8-bit channel, one step of a 565 channel.
Texel TexelTolerance(int32_t format);
// Every read pixel against the image's texel of the same index, failures naming `what`.
void ExpectPixelsMatchImage(const std::vector<uint8_t>& pixels, int32_t format, const uint8_t* image,
                            const std::string& what);

// The object system with the texture classes, a target of `size` pixels a side on the device of the parameter, and
// a persistent manager over a fresh temporary folder (removed after the test) for the asset files a test writes.
class TexturePixelsFileTest : public ::testing::TestWithParam<TexturePixelsDeviceCase>
{
protected:
    explicit TexturePixelsFileTest(int size) : targetSize(size) {}
    void SetUp() override;
    void TearDown() override;

    TexturePixelsTarget target;
    std::string folder;

private:
    int targetSize;
};
