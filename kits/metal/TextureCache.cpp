// TextureCache: CoreVideo's Metal texture cache over pixel buffers in host memory.
#include "kits/metal/TextureCache.h"

#include "kits/metal/Device.h"
#include "kits/metal/Texture.h"

namespace mtlkit
{

// Pairs textures with pixel buffers by copying pixels both ways, so neither side sees the other's
// later changes until something copies them. Making a texture uploads the image's bytes once and
// has the cache remember the pair through a weak pointer, so the caller's reference decides how
// long the pair takes part in flushes. A flush collects the pairs still alive and reads each
// texture back into its image. Nothing here waits for command buffers, so drawing has to complete
// before the flush for its result to reach the image.
bool CVMetalTexture::ReadBackIntoImage()
{
    std::vector<uint8_t> bytes(static_cast<size_t>(m_Image->Width()) * m_Image->Height() * 4);
    if (!m_Texture->getBytes(bytes.data(), m_Image->BytesPerRow(), MTLRegionMake2D(0, 0, m_Image->Width(), m_Image->Height()), 0))
        return false;
    return m_Image->ReplaceBytes(bytes);
}

void CVMetalTextureCache::Remember(const std::shared_ptr<CVMetalTexture>& texture)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Dropping dead entries on each insert keeps the list from growing with every texture ever
    // made.
    std::erase_if(m_Textures, [](const std::weak_ptr<CVMetalTexture>& t) { return t.expired(); });
    m_Textures.push_back(texture);
}

std::vector<std::shared_ptr<CVMetalTexture>> CVMetalTextureCache::LiveTextures()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<std::shared_ptr<CVMetalTexture>> live;
    // Taking a strong reference here keeps a texture alive for the caller even if its owner lets
    // go right afterwards.
    for (const std::weak_ptr<CVMetalTexture>& texture : m_Textures)
        if (std::shared_ptr<CVMetalTexture> alive = texture.lock())
            live.push_back(std::move(alive));
    return live;
}

ioskit::CVReturn CVMetalTextureCacheCreate(std::shared_ptr<MTLDevice> device, std::shared_ptr<CVMetalTextureCache>* outCache)
{
    if (outCache == nullptr)
        return ioskit::kCVReturnInvalidArgument;
    *outCache = nullptr;
    if (device == nullptr)
        return ioskit::kCVReturnInvalidArgument;
    *outCache = std::make_shared<CVMetalTextureCache>(std::move(device));
    return ioskit::kCVReturnSuccess;
}

ioskit::CVReturn CVMetalTextureCacheCreateTextureFromImage(const std::shared_ptr<CVMetalTextureCache>& cache,
                                                           const std::shared_ptr<ioskit::CVPixelBuffer>& image,
                                                           MTLPixelFormat pixelFormat, NSUInteger width, NSUInteger height,
                                                           size_t plane, std::shared_ptr<CVMetalTexture>* outTexture)
{
    if (outTexture == nullptr)
        return ioskit::kCVReturnInvalidArgument;
    *outTexture = nullptr;
    // The output is already null by now, so a failed call never leaves an old texture in it.
    if (cache == nullptr || image == nullptr || plane != 0)
        return ioskit::kCVReturnInvalidArgument;
    if (!image->Attributes().metalCompatibility)
        return ioskit::kCVReturnPixelBufferNotMetalCompatible;
    // Bytes are copied without conversion, so both sides must have the same BGRA layout.
    if (image->PixelFormatType() != ioskit::kCVPixelFormatType_32BGRA || pixelFormat != MTLPixelFormatBGRA8Unorm)
        return ioskit::kCVReturnInvalidPixelFormat;
    if (width != image->Width() || height != image->Height())
        return ioskit::kCVReturnInvalidSize;

    MTLTextureDescriptor descriptor = MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(pixelFormat, width, height, false);
    std::shared_ptr<MTLTexture> texture = cache->Device()->newTextureWithDescriptor(descriptor);
    if (texture == nullptr)
        return ioskit::kCVReturnInvalidSize;
    const std::vector<uint8_t> bytes = image->CopyBytes();
    texture->replaceRegion(MTLRegionMake2D(0, 0, width, height), 0, bytes.data(), image->BytesPerRow());
    auto cvTexture = std::make_shared<CVMetalTexture>(std::move(texture), image);
    cache->Remember(cvTexture);
    *outTexture = std::move(cvTexture);
    return ioskit::kCVReturnSuccess;
}

void CVMetalTextureCacheFlush(const std::shared_ptr<CVMetalTextureCache>& cache, uint64_t)
{
    if (cache == nullptr)
        return;
    // The list is a snapshot, so the cache's lock is not held during the read-backs.
    for (const std::shared_ptr<CVMetalTexture>& texture : cache->LiveTextures())
        texture->ReadBackIntoImage();
}

} // namespace mtlkit
