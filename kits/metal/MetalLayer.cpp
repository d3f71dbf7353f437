// MetalLayer: the layer that hands out drawables (textures to render a frame into) and shows the presented ones.
#include "kits/metal/MetalLayer.h"

#include "kits/metal/Device.h"
#include "kits/metal/Texture.h"

#include <cmath>

namespace mtlkit
{
namespace
{

// Keeps a pool of up to three drawables, each wrapping one texture, and copies a presented
// texture's pixels aside for later reading. nextDrawable needs a device and a usable size; it
// drops stale drawables, reuses a free one, and creates one only while there is room. Sizes are
// cut to whole pixels (800.9 gives 800), and negative or non-finite ones become 0, which
// nextDrawable refuses. A mutex covers just the presented frame and its count, since the pool and
// properties belong to one thread.
NSUInteger LayerPixels(double size)
{
    return size > 0.0 && std::isfinite(size) ? static_cast<NSUInteger>(size) : 0;
}

} // namespace

CAMetalDrawable::CAMetalDrawable(std::weak_ptr<CAMetalLayer> layer, std::shared_ptr<MTLTexture> texture, uint64_t objectId)
    : m_Layer(std::move(layer)), m_Texture(std::move(texture)), m_ObjectId(objectId)
{
}

// A drawable can outlive its layer; the frame is then dropped. The locked pointer keeps the layer
// alive during the copy.
void CAMetalDrawable::Present()
{
    if (std::shared_ptr<CAMetalLayer> owner = m_Layer.lock())
        owner->Present(*this);
}

std::shared_ptr<CAMetalLayer> CAMetalLayer::layer()
{
    // The constructor is private, out of reach of make_shared. Shared ownership is required,
    // because nextDrawable passes weak_from_this() to its drawables.
    return std::shared_ptr<CAMetalLayer>(new CAMetalLayer());
}

void CAMetalLayer::setDevice(std::shared_ptr<MTLDevice> device)
{
    // Pooled textures were made by the old device, so a change empties the pool; setting the same
    // device again keeps it.
    if (device != m_Device)
        m_Drawables.clear();
    m_Device = std::move(device);
}

bool CAMetalLayer::setPixelFormat(MTLPixelFormat pixelFormat)
{
    // A refused format leaves the current one in place.
    if (pixelFormat != MTLPixelFormatBGRA8Unorm && pixelFormat != MTLPixelFormatBGRA8Unorm_sRGB &&
        pixelFormat != MTLPixelFormatRGBA16Float)
        return false;
    m_PixelFormat = pixelFormat;
    return true;
}

void CAMetalLayer::setDrawableSize(CGSize size)
{
    m_DrawableSize = size;
}

std::shared_ptr<CAMetalDrawable> CAMetalLayer::nextDrawable()
{
    if (m_Device == nullptr)
        return nullptr;
    const NSUInteger width = LayerPixels(m_DrawableSize.width);
    const NSUInteger height = LayerPixels(m_DrawableSize.height);
    if (width == 0 || height == 0 || width > kMTLMaxTextureDimension2D || height > kMTLMaxTextureDimension2D)
    {
        Note("layer nextDrawable -> nil (drawable size " + std::to_string(width) + "x" + std::to_string(height) + ")");
        return nullptr;
    }
    // Drawables of an older size or format are let go; the ones still in use live on with their holders.
    std::erase_if(m_Drawables, [&](const std::shared_ptr<CAMetalDrawable>& drawable) {
        const MTLTexture& texture = *drawable->texture();
        return texture.width() != width || texture.height() != height || texture.pixelFormat() != m_PixelFormat;
    });
    for (const std::shared_ptr<CAMetalDrawable>& drawable : m_Drawables)
    {
        // A count of 1 means only the pool holds it. The loop must go by reference, since a copy
        // would raise the count to 2. The texture is handed out with its earlier contents.
        if (drawable.use_count() == 1)
        {
            Note("layer nextDrawable -> " + drawable->Describe() + " (" + drawable->texture()->Describe() + ")");
            return drawable;
        }
    }
    // Drawables of an older size were erased above, so those still in use do not count towards
    // this limit.
    if (m_Drawables.size() >= kMaximumDrawableCount)
    {
        Note("layer nextDrawable -> nil (all drawables in use)");
        return nullptr;
    }
    MTLTextureDescriptor descriptor = MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(m_PixelFormat, width, height, false);
    auto texture = std::make_shared<MTLTexture>(m_Device, descriptor, m_Device->NextObjectId());
    auto drawable = std::make_shared<CAMetalDrawable>(weak_from_this(), std::move(texture), m_Device->NextObjectId());
    m_Drawables.push_back(drawable);
    Note("layer nextDrawable -> " + drawable->Describe() + " (" + drawable->texture()->Describe() + " format=" +
         std::to_string(m_PixelFormat) + " " + std::to_string(width) + "x" + std::to_string(height) + ")");
    return drawable;
}

uint64_t CAMetalLayer::PresentedDrawableCount() const
{
    std::lock_guard<std::mutex> lock(m_PresentMutex);
    return m_PresentedCount;
}

CAMetalPresentedFrame CAMetalLayer::LastPresentedFrame() const
{
    std::lock_guard<std::mutex> lock(m_PresentMutex);
    return m_LastPresented;
}

void CAMetalLayer::Present(const CAMetalDrawable& drawable)
{
    const MTLTexture& texture = *drawable.texture();
    CAMetalPresentedFrame frame;
    frame.width = texture.width();
    frame.height = texture.height();
    frame.pixelFormat = texture.pixelFormat();
    // For a BGRA8 texture 100 pixels wide this is 400 bytes, with no padding between rows.
    const size_t rowBytes = PixelFormatBytesPerRow(frame.pixelFormat, frame.width);
    frame.bytes.resize(rowBytes * frame.height);
    texture.getBytes(frame.bytes.data(), rowBytes, MTLRegionMake2D(0, 0, frame.width, frame.height), 0);
    // Locked only after the pixels are copied, so readers wait for a move rather than a whole
    // frame; frame and count change together.
    std::lock_guard<std::mutex> lock(m_PresentMutex);
    m_LastPresented = std::move(frame);
    ++m_PresentedCount;
}

// Lines go to the device's transcript, so without a device they are dropped.
void CAMetalLayer::Note(const std::string& line)
{
    if (m_Device != nullptr)
        m_Device->transcript().Append(line);
}

} // namespace mtlkit
