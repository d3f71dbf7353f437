// MetalHelper: Metal display surfaces and a Metal frame from drawable to commit.
#include "shell/MetalHelper.h"

#include "core/Log.h"
#include "kits/metal/CommandBuffer.h"
#include "kits/metal/Device.h"
#include "kits/metal/MetalFramework.h"
#include "kits/metal/MetalLayer.h"
#include "kits/metal/Texture.h"
#include "shell/CVTextureCache.h"
#include "shell/DisplayManager.h"
#include "shell/EngineCalls.h"
#include "shell/GlesHelper.h"
#include "shell/RenderPluginDelegate.h"
#include "shell/RenderingAPISelection.h"
#include "shell/TavixDisplaySurface.h"

#include <atomic>
#include <deque>
#include <cstdlib>

namespace
{
// Builds the textures and engine surfaces of a display and carries each frame from drawable to
// commit. PrepareFrameRenderingMTL numbers the frame, StartFrameRenderingMTL binds a drawable,
// PreparePresentMTL copies an off-screen image onto it where there is one, PresentMTL schedules it
// and TeardownRenderingMTL commits. Whether targetColorRT is set decides the path: with it the
// engine draws off screen and the system pair wraps the drawable, without it the render pair
// reaches the drawable directly. Committed command buffers are queued so that a frame short of
// drawables can wait for the oldest.
std::atomic<uint32_t> s_MetalFrameCounter{0};
// Committed frames whose command buffers may still run, oldest first; main thread only. Their drawables come back
// to the layer when they complete.
std::deque<std::shared_ptr<mtlkit::MTLCommandBuffer>> s_FramesInFlight;

void ForgetCompletedFrames()
{
    // The scan stops at the first unfinished buffer, so a completed one behind it stays queued
    // until a later call.
    while (!s_FramesInFlight.empty() &&
           s_FramesInFlight.front()->status() == mtlkit::MTLCommandBufferStatusCompleted)
        s_FramesInFlight.pop_front();
}
const mtlkit::MetalClass* s_MetalTextureDescriptorClass = nullptr; // looked up once in the loaded bundle

// The descriptor class comes from the loaded framework; without it no texture can be described.
bool MetalHelperHasDescriptorClass()
{
    // Only a found class is remembered; after a failed lookup the next call tries again.
    if (s_MetalTextureDescriptorClass == nullptr)
    {
        std::shared_ptr<mtlkit::FrameworkBundle> bundle = GetMetalBundle();
        if (bundle != nullptr)
            s_MetalTextureDescriptorClass = bundle->classNamed("MTLTextureDescriptor");
    }
    return s_MetalTextureDescriptorClass != nullptr;
}

std::shared_ptr<mtlkit::MTLTexture> MetalHelperNewTexture(TavixDisplaySurfaceMTL* surface, mtlkit::MTLPixelFormat format,
                                                          int32_t sampleCount)
{
    if (surface->device == nullptr || !MetalHelperHasDescriptorClass())
        return nullptr;
    mtlkit::MTLTextureDescriptor descriptor;
    // A count of 4 gives a multisample texture with 4 samples, while 1, 0 or less gives a plain 2D
    // texture with 1. The type and the count have to agree, so both use the same test.
    descriptor.textureType = sampleCount > 1 ? mtlkit::MTLTextureType2DMultisample : mtlkit::MTLTextureType2D;
    descriptor.width = surface->targetWidth;
    descriptor.height = surface->targetHeight;
    descriptor.depth = 1;
    descriptor.pixelFormat = format;
    descriptor.arrayLength = 1;
    descriptor.mipmapLevelCount = 1;
    descriptor.sampleCount = sampleCount > 1 ? static_cast<mtlkit::NSUInteger>(sampleCount) : 1;
    return surface->device->newTextureWithDescriptor(descriptor);
}

DisplaySurfaceDesc MetalHelperSystemDesc(const TavixDisplaySurfaceMTL* surface)
{
    // The system side is described with 1 sample even when the target is multisampled, since it
    // receives the finished image.
    return DisplaySurfaceDesc{surface->systemWidth, surface->systemHeight, 1, true};
}

DisplaySurfaceDesc MetalHelperTargetDesc(const TavixDisplaySurfaceMTL* surface)
{
    return DisplaySurfaceDesc{surface->targetWidth, surface->targetHeight, surface->msaaSamples, true};
}

// The render pair, or the system pair when either of the render pair is missing.
std::pair<RenderSurfaceBase*, RenderSurfaceBase*> MetalHelperCurrentPair(const TavixDisplaySurfaceMTL* surface)
{
    // Color and depth are chosen together, so a render buffer is never paired with a system one.
    if (surface->renderColorBuffer == nullptr || surface->renderDepthBuffer == nullptr)
        return {surface->systemColorBuffer, surface->systemDepthBuffer};
    return {surface->renderColorBuffer, surface->renderDepthBuffer};
}

void MetalHelperDestroySurface(RenderSurfaceBase*& surface)
{
    const EngineCalls& calls = GetEngineCalls();
    if (surface != nullptr && calls.destroyDisplaySurfaceMTL != nullptr)
        calls.destroyDisplaySurfaceMTL(surface);
    // The parameter is a reference, so the owner's pointer is cleared as well and a second destroy
    // does nothing. It is cleared even when the engine offers no destroy call.
    surface = nullptr;
}
} // namespace

void InitRenderingMTL()
{
    std::shared_ptr<mtlkit::MTLDevice> device = GetMetalDevice();
    // Multisampling is judged by support for 4 samples alone; with no device it counts as
    // unsupported.
    GetRenderingCapabilities().multisampleSupported = device != nullptr && device->supportsTextureSampleCount(4);
}

void CreateSystemRenderingSurfaceMTL(TavixDisplaySurfaceMTL* surface)
{
    surface->drawableTexture.reset();
    if (surface->layer != nullptr)
    {
        mtlkit::CAMetalLayer& layer = *surface->layer;
        // Drawables are presented through the command buffer in PresentMTL, not together with a
        // Core Animation transaction.
        layer.setPresentsWithTransaction(false);
        layer.setDrawsAsynchronously(true);
        layer.setBackgroundColor(mtlkit::CGColor{0.0, 0.0, 0.0, 1.0});
        layer.setDevice(surface->device);
        layer.setPixelFormat(mtlkit::MTLPixelFormatBGRA8Unorm);
        // A framebuffer-only drawable could serve just as a render attachment; turning that off
        // lets its texture be read or copied to as well.
        layer.setFramebufferOnly(false);
    }
    // The format is recorded even without a layer and matches the one the color targets below are
    // created with.
    surface->colorPixelFormat = mtlkit::MTLPixelFormatBGRA8Unorm;
}

void DestroySystemRenderingSurfaceMTL(TavixDisplaySurfaceMTL* surface)
{
    surface->drawableTexture.reset();
}

void CreateTargetRenderingSurfaceMTL(TavixDisplaySurfaceMTL* surface)
{
    // The old textures go first, so a surface that no longer needs a target or multisampling ends
    // with null pointers. The later steps branch on exactly those.
    DestroyTargetRenderingSurfaceMTL(surface);

    if (SurfaceNeedsOffscreenTarget(*surface))
    {
        // A texture shared through the Core Video cache is tried first, and an ordinary one of the
        // target size is the fallback.
        if (CreateSurfaceTargetFromCVTextureCache(*surface))
            surface->targetColorRT = GetMetalTextureFromCVTextureCache(surface->cvTextureCacheTexture);
        else
            surface->targetColorRT = MetalHelperNewTexture(surface, mtlkit::MTLPixelFormatBGRA8Unorm, 1);
        if (surface->targetColorRT != nullptr)
            surface->targetColorRT->setLabel("targetColorRT");
    }

    // The multisampled texture is what gets drawn into; it is resolved into targetColorRT, or into
    // the drawable when there is no off-screen target.
    if (surface->msaaSamples > 1)
    {
        surface->targetAAColorRT = MetalHelperNewTexture(surface, mtlkit::MTLPixelFormatBGRA8Unorm, surface->msaaSamples);
        if (surface->targetAAColorRT != nullptr)
            surface->targetAAColorRT->setLabel("targetAAColorRT");
    }
}

void DestroyTargetRenderingSurfaceMTL(TavixDisplaySurfaceMTL* surface)
{
    // The textures are released before the pixel buffer and the cache they may come from.
    surface->targetColorRT.reset();
    surface->targetAAColorRT.reset();
    surface->cvTextureCacheTexture.reset();
    surface->cvPixelBuffer.reset();
    surface->cvTextureCache.reset();
}

void CreateSharedDepthbufferMTL(TavixDisplaySurfaceMTL* surface)
{
    DestroySharedDepthbufferMTL(surface);
    // Depth and stencil take the color target's sample count, because Metal requires the
    // attachments of one pass to agree on it.
    surface->depthTexture = MetalHelperNewTexture(surface, mtlkit::MTLPixelFormatDepth32Float, surface->msaaSamples);
    surface->stencilTexture = MetalHelperNewTexture(surface, mtlkit::MTLPixelFormatStencil8, surface->msaaSamples);
}

void DestroySharedDepthbufferMTL(TavixDisplaySurfaceMTL* surface)
{
    surface->depthTexture.reset();
    surface->stencilTexture.reset();
}

void CreateRenderingSurfaceMTL(TavixDisplaySurfaceMTL* surface)
{
    const EngineCalls& calls = GetEngineCalls();
    // The texture steps must have run before this one, as it only wraps what they left. If any of
    // these three calls is missing, the surface is left unchanged.
    if (calls.setDisplayColorSurfaceMTL == nullptr || calls.setDisplayDepthSurfaceMTL == nullptr ||
        calls.createEmptyDisplaySurfaceMTL == nullptr)
        return;

    // With multisampling the second texture is the resolve target; it is null when there is no
    // off-screen target, until StartFrameRenderingMTL passes the drawable's texture. With neither
    // texture an empty surface holds the place until then.
    if (surface->targetAAColorRT != nullptr)
        surface->renderColorBuffer = calls.setDisplayColorSurfaceMTL(surface->renderColorBuffer, MetalHelperTargetDesc(surface),
                                                                     surface->targetAAColorRT, surface->targetColorRT);
    else if (surface->targetColorRT != nullptr)
        surface->renderColorBuffer = calls.setDisplayColorSurfaceMTL(surface->renderColorBuffer, MetalHelperTargetDesc(surface),
                                                                     surface->targetColorRT, nullptr);
    else if (surface->renderColorBuffer == nullptr)
        surface->renderColorBuffer = calls.createEmptyDisplaySurfaceMTL(MetalHelperSystemDesc(surface), true);

    // The existing buffer is handed in and the result stored back, since the engine may return a
    // different pointer.
    surface->renderDepthBuffer = calls.setDisplayDepthSurfaceMTL(surface->renderDepthBuffer, MetalHelperTargetDesc(surface),
                                                                 surface->depthTexture, surface->stencilTexture);

    // The system pair exists only beside an off-screen target. Its color side starts empty and
    // gets a drawable's texture each frame.
    if (surface->targetColorRT != nullptr)
    {
        if (surface->systemColorBuffer == nullptr)
            surface->systemColorBuffer = calls.createEmptyDisplaySurfaceMTL(MetalHelperSystemDesc(surface), true);
        if (surface->systemDepthBuffer == nullptr)
            surface->systemDepthBuffer = calls.createEmptyDisplaySurfaceMTL(MetalHelperSystemDesc(surface), false);
    }
    else
    {
        MetalHelperDestroySurface(surface->systemColorBuffer);
        MetalHelperDestroySurface(surface->systemDepthBuffer);
    }
}

void DestroyRenderingSurfaceMTL(TavixDisplaySurfaceMTL* surface)
{
    MetalHelperDestroySurface(surface->renderColorBuffer);
    MetalHelperDestroySurface(surface->renderDepthBuffer);
    MetalHelperDestroySurface(surface->systemColorBuffer);
    MetalHelperDestroySurface(surface->systemDepthBuffer);
}

void PrepareFrameRenderingMTL()
{
    // fetch_add returns the old value, so the first frame is number 1. The count moves on even
    // when there is no display to begin a frame on.
    const uint32_t frame = s_MetalFrameCounter.fetch_add(1, std::memory_order_seq_cst) + 1;
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    const EngineCalls& calls = GetEngineCalls();
    if (main == nullptr || main->surface() == nullptr || calls.beginDisplayFrameMTL == nullptr)
        return;
    const auto [color, depth] = MetalHelperCurrentPair(main->surfaceMTL());
    calls.beginDisplayFrameMTL(color, depth, frame);
}

void StartFrameRenderingMTL(TavixDisplaySurfaceMTL* surface)
{
    // The previous drawable is let go before a new one is requested, because the layer has a small
    // pool and one still held cannot come round again.
    surface->drawable.reset();
    surface->drawableTexture.reset();
    if (surface->layer != nullptr)
    {
        surface->drawable = surface->layer->nextDrawable();
        // As the platform's nextDrawable blocks while every drawable is in use: wait for the oldest frame in
        // flight to give its drawable back, then ask again.
        while (surface->drawable == nullptr && !s_FramesInFlight.empty())
        {
            s_FramesInFlight.front()->waitUntilCompleted();
            s_FramesInFlight.pop_front();
            surface->drawable = surface->layer->nextDrawable();
        }
    }
    // The drawable stays null for this frame, which makes PresentMTL and the copy in
    // PreparePresentMTL skip their work.
    if (surface->drawable == nullptr)
        return;
    surface->drawableTexture = surface->drawable->texture();

    const EngineCalls& calls = GetEngineCalls();
    if (calls.setDisplayColorSurfaceMTL != nullptr)
    {
        // Off screen, the drawable goes into the system buffer for the later copy. With
        // multisampling alone it is the resolve target of the render buffer. Otherwise the engine
        // draws straight into it.
        if (surface->targetColorRT != nullptr)
            surface->systemColorBuffer = calls.setDisplayColorSurfaceMTL(surface->systemColorBuffer, MetalHelperSystemDesc(surface),
                                                                         surface->drawableTexture, nullptr);
        else if (surface->msaaSamples > 1 && surface->targetAAColorRT != nullptr)
            surface->renderColorBuffer = calls.setDisplayColorSurfaceMTL(surface->renderColorBuffer, MetalHelperTargetDesc(surface),
                                                                         surface->targetAAColorRT, surface->drawableTexture);
        else
            surface->renderColorBuffer = calls.setDisplayColorSurfaceMTL(surface->renderColorBuffer, MetalHelperTargetDesc(surface),
                                                                         surface->drawableTexture, nullptr);
    }
    if (calls.setCurrentDisplayBuffersMTL != nullptr)
    {
        // The pair is read after the binding above, which may have replaced one of its pointers.
        const auto [color, depth] = MetalHelperCurrentPair(surface);
        calls.setCurrentDisplayBuffersMTL(color, depth);
    }
}

void PreparePresentMTL(TavixDisplaySurfaceMTL* surface)
{
    const EngineCalls& calls = GetEngineCalls();
    // The screenshot is taken before the switch to the system pair below, with the render pair set
    // as the target, so it sees the image at target size.
    if (surface->allowScreenshot && calls.isScreenshotPending != nullptr && calls.isScreenshotPending())
    {
        const auto [color, depth] = MetalHelperCurrentPair(surface);
        if (calls.setDisplayRenderTargetMTL != nullptr)
            calls.setDisplayRenderTargetMTL(color, depth);
        if (calls.captureScreenshot != nullptr)
            calls.captureScreenshot();
    }

    // The frame was drawn or resolved into the drawable itself, so nothing is left to copy; the
    // render delegate is still told.
    if (surface->targetColorRT == nullptr)
    {
        NotifyRenderDelegate(RenderDelegateCall::OnFrameResolved);
        return;
    }
    // An off-screen target requires the system pair that CreateRenderingSurfaceMTL makes; without
    // it the process stops here.
    if (surface->systemColorBuffer == nullptr || surface->systemDepthBuffer == nullptr)
    {
        WriteLogEntry("surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0", 0, __FILE__, __LINE__,
                      kLogModeAssert, 0, 0);
        std::abort();
    }
    // From here on the system pair is current. StartFrameRenderingMTL selects the render pair
    // again once the next frame has its drawable.
    if (calls.setCurrentDisplayBuffersMTL != nullptr)
        calls.setCurrentDisplayBuffersMTL(surface->systemColorBuffer, surface->systemDepthBuffer);
    if (calls.setDisplayRenderTargetMTL != nullptr)
        calls.setDisplayRenderTargetMTL(surface->systemColorBuffer, surface->systemDepthBuffer);
    // A frame without a drawable has nothing to copy onto.
    if (surface->drawable != nullptr && calls.blitToSystemBufferMTL != nullptr)
        calls.blitToSystemBufferMTL(surface->targetColorRT, surface->targetWidth, surface->targetHeight,
                                    surface->systemWidth, surface->systemHeight);
    NotifyRenderDelegate(RenderDelegateCall::OnFrameResolved);
}

void PresentMTL(TavixDisplaySurfaceMTL* surface)
{
    if (surface->drawable == nullptr)
        return;
    const EngineCalls& calls = GetEngineCalls();
    std::shared_ptr<mtlkit::MTLCommandBuffer> commandBuffer =
        calls.getCurrentCommandBufferMTL != nullptr ? calls.getCurrentCommandBufferMTL() : nullptr;
    // This only schedules the drawable, so it has to come before TeardownRenderingMTL commits the
    // same command buffer.
    if (commandBuffer != nullptr)
        commandBuffer->presentDrawable(surface->drawable);
}

void EndFrameRenderingMTL(TavixDisplaySurfaceMTL* surface)
{
    // Dropping these references lets the layer reuse the drawable once the GPU and the display are
    // done with it.
    surface->drawableTexture.reset();
    surface->drawable.reset();
}

void TeardownRenderingMTL()
{
    const EngineCalls& calls = GetEngineCalls();
    std::shared_ptr<mtlkit::MTLCommandBuffer> commandBuffer =
        calls.getCurrentCommandBufferMTL != nullptr ? calls.getCurrentCommandBufferMTL() : nullptr;
    if (commandBuffer == nullptr)
        return;
    // The number and the function pointer are copied into the handler, which Metal may run on
    // another thread after the counter has moved on.
    const uint32_t frame = s_MetalFrameCounter.load(std::memory_order_seq_cst);
    void (*frameCompleted)(uint32_t) = calls.frameCompletedMTL;
    // Metal accepts completion handlers only before the commit.
    commandBuffer->addCompletedHandler([frameCompleted, frame](mtlkit::MTLCommandBuffer&) {
        if (frameCompleted != nullptr)
            frameCompleted(frame);
    });
    // Only a buffer that was really committed is queued, since waiting on any other might never
    // end. Finished ones are dropped first to keep the queue short.
    if (commandBuffer->commit())
    {
        ForgetCompletedFrames();
        s_FramesInFlight.push_back(std::move(commandBuffer));
    }
}

void WaitForFramesInFlightMTL()
{
    // After this no earlier frame is still running, and StartFrameRenderingMTL has nothing left to
    // wait for.
    for (const std::shared_ptr<mtlkit::MTLCommandBuffer>& commandBuffer : s_FramesInFlight)
        commandBuffer->waitUntilCompleted();
    s_FramesInFlight.clear();
}

uint32_t GetMetalFrameCounter()
{
    // This counts frames prepared, including those that got no drawable or were not presented, and
    // wraps to 0 after 4294967295.
    return s_MetalFrameCounter.load(std::memory_order_seq_cst);
}
