// TextureCache: CoreVideo's Metal texture cache: textures made from pixel buffers, read back into them on a
// flush.
#pragma once

#include "kits/ios/PixelBuffer.h"
#include "kits/metal/PixelFormat.h"

#include <memory>
#include <mutex>
#include <vector>

namespace mtlkit
{

class MTLDevice;
class MTLTexture;

class CVMetalTexture
{
public:
    CVMetalTexture(std::shared_ptr<MTLTexture> texture, std::shared_ptr<ioskit::CVPixelBuffer> image)
        : m_Texture(std::move(texture)), m_Image(std::move(image))
    {
    }

    const std::shared_ptr<MTLTexture>& Texture() const { return m_Texture; }
    const std::shared_ptr<ioskit::CVPixelBuffer>& Image() const { return m_Image; }
    // Rows run in the pixel buffer's order.
    bool IsFlipped() const { return false; }
    bool ReadBackIntoImage();

private:
    std::shared_ptr<MTLTexture> m_Texture;
    std::shared_ptr<ioskit::CVPixelBuffer> m_Image;
};

class CVMetalTextureCache
{
public:
    explicit CVMetalTextureCache(std::shared_ptr<MTLDevice> device) : m_Device(std::move(device)) {}

    const std::shared_ptr<MTLDevice>& Device() const { return m_Device; }
    void Remember(const std::shared_ptr<CVMetalTexture>& texture);
    std::vector<std::shared_ptr<CVMetalTexture>> LiveTextures();

private:
    std::shared_ptr<MTLDevice> m_Device;
    std::mutex m_Mutex;
    std::vector<std::weak_ptr<CVMetalTexture>> m_Textures;
};

// kCVReturnInvalidArgument without a device.
ioskit::CVReturn CVMetalTextureCacheCreate(std::shared_ptr<MTLDevice> device, std::shared_ptr<CVMetalTextureCache>* outCache);
// A 2D texture of the image's pixels; the image must be Metal compatible, 'BGRA' of the given size, asked for as
// plane 0 in pixel format 80.
ioskit::CVReturn CVMetalTextureCacheCreateTextureFromImage(const std::shared_ptr<CVMetalTextureCache>& cache,
                                                           const std::shared_ptr<ioskit::CVPixelBuffer>& image,
                                                           MTLPixelFormat pixelFormat, NSUInteger width, NSUInteger height,
                                                           size_t plane, std::shared_ptr<CVMetalTexture>* outTexture);
void CVMetalTextureCacheFlush(const std::shared_ptr<CVMetalTextureCache>& cache, uint64_t options);

} // namespace mtlkit
