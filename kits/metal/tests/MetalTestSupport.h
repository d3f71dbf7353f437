// MetalTestSupport: a present framework with a fresh device for each test, and small helpers over its objects.
#pragma once

#include "kits/metal/Device.h"
#include "kits/metal/MetalFramework.h"
#include "kits/metal/Texture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace mtlkit
{

// Gives each test a framework that is present and a device of its own, and puts the default
// settings back afterwards. SetUp configures before it asks for the device, because new settings
// discard the previous one. The helpers build textures on that device, read their bytes back and
// copy its transcript, which tests compare line by line.
class MetalKitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MetalKitSettings settings;
        settings.frameworkPresent = true;
        ConfigureMetalKit(settings);
        device = MTLCreateSystemDefaultDevice();
        ASSERT_NE(device, nullptr);
    }
    void TearDown() override { ConfigureMetalKit(MetalKitSettings{}); }

    std::shared_ptr<MTLTexture> MakeTexture(MTLPixelFormat format, NSUInteger width, NSUInteger height,
                                            NSUInteger sampleCount = 1, NSUInteger levels = 1)
    {
        MTLTextureDescriptor descriptor = MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(format, width, height, false);
        descriptor.mipmapLevelCount = levels;
        // The type and the count change together: a sampleCount of 4 gives a 2D multisample
        // texture, while 1 leaves the plain 2D type from the factory call.
        if (sampleCount > 1)
        {
            descriptor.textureType = MTLTextureType2DMultisample;
            descriptor.sampleCount = sampleCount;
        }
        return device->newTextureWithDescriptor(descriptor);
    }

    // Level 0 of a single-sample 2D texture, tightly packed.
    static std::vector<uint8_t> ReadLevel(const MTLTexture& texture, NSUInteger level = 0, NSUInteger slice = 0)
    {
        const NSUInteger width = texture.LevelWidth(level);
        const NSUInteger height = texture.LevelHeight(level);
        const size_t rowBytes = PixelFormatBytesPerRow(texture.pixelFormat(), width);
        // Sized from the chosen level, not the base: level 1 of a 2x2 R8 texture is 1x1 and gives
        // one byte. If getBytes fails, the test is marked failed and the caller receives zeros.
        std::vector<uint8_t> bytes(PixelFormatBytesPerImage(texture.pixelFormat(), width, height));
        EXPECT_TRUE(texture.getBytes(bytes.data(), rowBytes, 0, MTLRegionMake2D(0, 0, width, height), level, slice));
        return bytes;
    }

    // The bytes of count pixels that all hold pixel.
    static std::vector<uint8_t> Repeat(const std::vector<uint8_t>& pixel, size_t count)
    {
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i < count; ++i)
            bytes.insert(bytes.end(), pixel.begin(), pixel.end());
        return bytes;
    }

    // Returns a copy, so later calls do not change it. Call back() on it only after something has
    // been recorded.
    std::vector<std::string> Lines() const { return device->transcript().Lines(); }

    std::shared_ptr<MTLDevice> device;
};

} // namespace mtlkit
