// MetalBridge: the shell's operations on the Metal device, and the device's registration.
#include "gfx/metal/MetalBridge.h"

#include <algorithm>
#include <atomic>

#include "gfx/DisplaySurfaces.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/RenderSurface.h"
#include "gfx/GpuProgram.h"
#include "gfx/metal/GfxDeviceMetal.h"
#include "gfx/metal/MetalDraw.h"
#include "kits/metal/CommandBuffer.h"
#include "kits/metal/Texture.h"

namespace
{
// Highest frame whose command buffer finished; written by the kit's completion thread.
std::atomic<uint32_t> s_CompletedFrameIndex{0};

// Built by a lambda during static initialization, since one field is assigned and the rest keep
// the defaults of DisplaySurfaceFunctions. RegisterMetalDevice hands out its address, so it must
// have static lifetime.
const DisplaySurfaceFunctions kMetalDisplaySurfaces = [] {
    DisplaySurfaceFunctions functions;
    functions.setBackBuffer = &MetalSetBackBufferSurfaces;
    return functions;
}();

// Fills a new record, or refills an existing one in place so pointers to it stay valid. A reused
// record keeps its texture ID, load and store hints and texture references; callers replace the
// textures themselves. The cast requires that existing was made as a RenderSurfaceMetal.
RenderSurfaceMetal* SurfaceRecord(RenderSurfaceBase* existing, bool isColor, const DisplaySurfaceDesc& size)
{
    RenderSurfaceMetal* surface = existing != nullptr ? static_cast<RenderSurfaceMetal*>(existing) : new RenderSurfaceMetal();
    // Drops kSurfaceNoStorage, so a former placeholder that now gets a real texture stops
    // answering true from IsPlaceholder.
    surface->flags = 0;
    surface->width = static_cast<int32_t>(size.width);
    surface->height = static_cast<int32_t>(size.height);
    // A request of 0 samples becomes 1, and 8 becomes 4.
    surface->samples = std::clamp(size.samples, 1, 4);
    surface->colorSurface = isColor ? 1 : 0;
    // Every surface the shell makes fronts a display.
    surface->backBuffer = 1;
    return surface;
}
} // namespace

void RegisterMetalDevice()
{
    SetGfxDeviceCreator(kGfxRendererMetal, &CreateGfxDeviceMetal);
    SetMetalProgramMaker(&CreateMetalGpuProgram);
    SetDisplaySurfaceFunctions(kGfxRendererMetal, &kMetalDisplaySurfaces);
}

void MetalBeginFrameRendering(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t frameIndex)
{
    if (GfxDeviceMetal* device = GetMetalGfxDevice())
        device->BeginFrameRendering(color, depth, frameIndex);
}

std::shared_ptr<mtlkit::MTLCommandBuffer> MetalTakeFrameCommandBuffer()
{
    GfxDeviceMetal* device = GetMetalGfxDevice();
    return device != nullptr ? device->TakeFrameCommandBuffer() : nullptr;
}

// The caller gets its own shared reference and the device keeps its one, unlike a raw pointer that
// would depend on the device. Null without a Metal device or between frames.
std::shared_ptr<mtlkit::MTLCommandBuffer> MetalCurrentCommandBuffer()
{
    GfxDeviceMetal* device = GetMetalGfxDevice();
    return device != nullptr ? device->GetContext().commandBuffer : nullptr;
}

void MetalFrameCompleted(uint32_t frameIndex)
{
    // The completion thread never touches the device: a frame may complete while the device is being destroyed.
    s_CompletedFrameIndex.store(frameIndex, std::memory_order_release);
}

uint32_t MetalCompletedFrameIndex()
{
    // Pairs with the release store in MetalFrameCompleted: a reader that sees an index also sees
    // what the completion thread wrote before storing it. Reads 0 until a frame has completed.
    return s_CompletedFrameIndex.load(std::memory_order_acquire);
}

void MetalSetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (GfxDeviceMetal* device = GetMetalGfxDevice())
        device->SetBackBufferSurfaces(color, depth);
}

void MetalSetRenderTargetsDirect(const MetalRenderTargetSet& targets)
{
    if (GfxDeviceMetal* device = GetMetalGfxDevice())
        device->SetRenderTargetsDirect(targets);
}

// Mip level and cube face stay 0 from the set's initializers. A null colour gives a colour count
// of 0, which leaves a depth-only set.
void MetalSetRenderTargetPair(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    MetalRenderTargetSet targets;
    targets.colors[0] = static_cast<RenderSurfaceMetal*>(color);
    targets.depth = static_cast<RenderSurfaceMetal*>(depth);
    targets.colorCount = color != nullptr ? 1 : 0;
    MetalSetRenderTargetsDirect(targets);
}

void MetalEndRenderPass()
{
    if (GfxDeviceMetal* device = GetMetalGfxDevice())
        device->EndRenderPass();
}

RenderSurfaceBase* MetalCreateSurfaceForTexture(RenderSurfaceBase* existing, bool isColor,
                                                const std::shared_ptr<mtlkit::MTLTexture>& texture,
                                                const std::shared_ptr<mtlkit::MTLTexture>& secondTexture,
                                                const DisplaySurfaceDesc& size)
{
    GfxDeviceMetal* device = GetMetalGfxDevice();
    RenderSurfaceMetal* surface = SurfaceRecord(existing, isColor, size);
    // A reused record that already has an ID keeps it, so whatever refers to that ID finds the new
    // texture. Without a device the record is still returned, with its ID unchanged.
    if (surface->textureID.value == 0 && texture != nullptr && device != nullptr)
        surface->textureID = device->CreateTextureID();
    if (surface->textureID.value != 0 && device != nullptr)
        device->SetNativeTexture(surface->textureID, texture);
    surface->texture = texture;
    surface->secondTexture = secondTexture;
    return surface;
}

RenderSurfaceBase* MetalCreatePlaceholderSurface(RenderSurfaceBase* existing, bool isColor, const DisplaySurfaceDesc& size)
{
    RenderSurfaceMetal* surface = SurfaceRecord(existing, isColor, size);
    // Must follow SurfaceRecord, which zeroes the flags.
    surface->flags = kSurfaceNoStorage;
    surface->texture.reset();
    surface->secondTexture.reset();
    return surface;
}

void MetalFreeSurface(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    if (GfxDeviceMetal* device = GetMetalGfxDevice())
    {
        // The device lets go of the ID and the surface before the delete, because its active
        // target set holds raw surface pointers that would otherwise dangle.
        if (surface->textureID.value != 0)
            device->RemoveNativeTexture(surface->textureID);
        device->ForgetSurface(surface);
    }
    // Runs even when there is no Metal device. Deleting as the concrete type releases the record's
    // two texture references.
    delete static_cast<RenderSurfaceMetal*>(surface);
}

void MetalCreatePlaceholderTexture(uint32_t textureID)
{
    if (GfxDeviceMetal* device = GetMetalGfxDevice())
        device->CreatePlaceholderTexture(GpuTextureId{textureID});
}
