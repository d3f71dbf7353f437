// MetalBridge: what the Metal device needs of the shell, and the operations the shell calls on the device outside
// its virtual table (frames, back-buffer surfaces, the shell's own surfaces).
#pragma once

#include <cstdint>
#include <memory>

namespace mtlkit
{
class FrameworkBundle;
class MTLCommandBuffer;
class MTLCommandQueue;
class MTLDevice;
class MTLTexture;
}
struct DisplaySurfaceDesc;
struct RenderSurfaceBase;
struct MetalRenderTargetSet;

// Installed once by the executable before the device is made; an entry left null is reported when first needed.
struct MetalShellServices
{
    // Sets up the main display's rendering and gives its size in pixels.
    void (*setupMainDisplayRendering)(int32_t& outWidth, int32_t& outHeight) = nullptr;
    // The Metal device and framework bundle the rendering-API choice loaded; null without Metal.
    std::shared_ptr<mtlkit::MTLDevice> (*metalDevice)() = nullptr;
    std::shared_ptr<mtlkit::FrameworkBundle> (*metalBundle)() = nullptr;
    // The main display surface's command queue, asked for every time a command buffer is made.
    std::shared_ptr<mtlkit::MTLCommandQueue> (*commandQueue)() = nullptr;
    // The display manager's startFrameRendering: acquires the next drawable.
    void (*startFrameRendering)() = nullptr;
    // CameraRegistry::SetWindowRect.
    void (*setCameraWindowRect)(float x, float y, float width, float height) = nullptr;
};
void SetMetalShellServices(const MetalShellServices& services);

// Draws a full-target quad of the built-in clear shader; the render layer provides it.
using MetalQuadClear = void (*)(uint32_t flags, const float color[4]);
void SetMetalQuadClear(MetalQuadClear clear);

// Whether the system is 8.1 or later; before it, depth-stencil states swap their faces under a flipped projection.
void SetMetalOSVersionQuery(bool (*atLeast8_1)());

// The device's creator, registered for renderer 16 together with its display-surface functions.
void RegisterMetalDevice();

// Frames. All of these act on the Metal device when it is the real device, and do nothing otherwise.
void MetalBeginFrameRendering(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t frameIndex);
std::shared_ptr<mtlkit::MTLCommandBuffer> MetalTakeFrameCommandBuffer();
std::shared_ptr<mtlkit::MTLCommandBuffer> MetalCurrentCommandBuffer();
// Called from the command buffer's completion thread.
void MetalFrameCompleted(uint32_t frameIndex);
// The highest frame index reported complete.
uint32_t MetalCompletedFrameIndex();
void MetalSetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth);
void MetalSetRenderTargetsDirect(const MetalRenderTargetSet& targets);
// The pair as the one colour target and its depth.
void MetalSetRenderTargetPair(RenderSurfaceBase* color, RenderSurfaceBase* depth);
void MetalEndRenderPass();

// The shell's surfaces over its own textures. existing (or a new record when null) takes the textures and the size;
// a colour surface's second texture is its resolve texture, a depth surface's its stencil texture.
RenderSurfaceBase* MetalCreateSurfaceForTexture(RenderSurfaceBase* existing, bool isColor,
                                                const std::shared_ptr<mtlkit::MTLTexture>& texture,
                                                const std::shared_ptr<mtlkit::MTLTexture>& secondTexture,
                                                const DisplaySurfaceDesc& size);
// A surface without storage (flag 64).
RenderSurfaceBase* MetalCreatePlaceholderSurface(RenderSurfaceBase* existing, bool isColor, const DisplaySurfaceDesc& size);
void MetalFreeSurface(RenderSurfaceBase* surface);
// The web-cam texture's 4 x 4 stand-in for the texture ID.
void MetalCreatePlaceholderTexture(uint32_t textureID);
