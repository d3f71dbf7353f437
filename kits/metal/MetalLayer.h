// MetalLayer: the layer that hands out drawables (textures to render a frame into) and shows the presented ones.
#pragma once

#include "kits/metal/PixelFormat.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace mtlkit
{

class CAMetalLayer;
class MTLDevice;
class MTLTexture;

struct CGSize
{
    double width = 0.0;
    double height = 0.0;
};

// A colour in the device RGB space, components 0 to 1.
struct CGColor
{
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double alpha = 1.0;
};

class CAMetalDrawable
{
public:
    CAMetalDrawable(std::weak_ptr<CAMetalLayer> layer, std::shared_ptr<MTLTexture> texture, uint64_t objectId);

    const std::shared_ptr<MTLTexture>& texture() const { return m_Texture; }
    std::shared_ptr<CAMetalLayer> layer() const { return m_Layer.lock(); }

    // Kit side.
    uint64_t ObjectId() const { return m_ObjectId; }
    std::string Describe() const { return "drawable#" + std::to_string(m_ObjectId); }
    // Shows the texture's contents on the layer; run by the command buffer that presents it, on its worker.
    void Present();

private:
    std::weak_ptr<CAMetalLayer> m_Layer;
    std::shared_ptr<MTLTexture> m_Texture;
    uint64_t m_ObjectId = 0;
};

// What the layer last showed: the presented texture's level 0, tightly packed rows, top row first.
struct CAMetalPresentedFrame
{
    NSUInteger width = 0;
    NSUInteger height = 0;
    MTLPixelFormat pixelFormat = MTLPixelFormatInvalid;
    std::vector<uint8_t> bytes;
};

// Properties are set and drawables taken on one thread (the main thread); presents arrive on command-queue workers.
class CAMetalLayer : public std::enable_shared_from_this<CAMetalLayer>
{
public:
    // A layer keeps at most this many drawables; one is free again when only the layer still holds it.
    static constexpr size_t kMaximumDrawableCount = 3;

    static std::shared_ptr<CAMetalLayer> layer();

    const std::shared_ptr<MTLDevice>& device() const { return m_Device; }
    void setDevice(std::shared_ptr<MTLDevice> device);
    MTLPixelFormat pixelFormat() const { return m_PixelFormat; }
    // Layers take 80 (BGRA8Unorm), 81 (its sRGB form) and 115 (RGBA16Float); false for any other.
    bool setPixelFormat(MTLPixelFormat pixelFormat);
    bool framebufferOnly() const { return m_FramebufferOnly; }
    void setFramebufferOnly(bool framebufferOnly) { m_FramebufferOnly = framebufferOnly; }
    CGSize drawableSize() const { return m_DrawableSize; }
    void setDrawableSize(CGSize size);
    bool presentsWithTransaction() const { return m_PresentsWithTransaction; }
    void setPresentsWithTransaction(bool value) { m_PresentsWithTransaction = value; }
    bool drawsAsynchronously() const { return m_DrawsAsynchronously; }
    void setDrawsAsynchronously(bool value) { m_DrawsAsynchronously = value; }
    const std::optional<CGColor>& backgroundColor() const { return m_BackgroundColor; }
    void setBackgroundColor(std::optional<CGColor> color) { m_BackgroundColor = color; }

    // A drawable of the drawable size and pixel format, or null when the layer has no device, its drawable size is
    // empty or too large, or all its drawables are in use.
    std::shared_ptr<CAMetalDrawable> nextDrawable();

    // Kit side.
    uint64_t PresentedDrawableCount() const;
    CAMetalPresentedFrame LastPresentedFrame() const;
    void Present(const CAMetalDrawable& drawable);

private:
    CAMetalLayer() = default;
    void Note(const std::string& line);

    std::shared_ptr<MTLDevice> m_Device;
    MTLPixelFormat m_PixelFormat = MTLPixelFormatBGRA8Unorm;
    bool m_FramebufferOnly = true;
    CGSize m_DrawableSize;
    bool m_PresentsWithTransaction = false;
    bool m_DrawsAsynchronously = false;
    std::optional<CGColor> m_BackgroundColor;
    std::vector<std::shared_ptr<CAMetalDrawable>> m_Drawables;

    mutable std::mutex m_PresentMutex;
    uint64_t m_PresentedCount = 0;
    CAMetalPresentedFrame m_LastPresented;
};

} // namespace mtlkit
