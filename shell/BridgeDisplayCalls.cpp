// BridgeDisplayCalls: the bridge's display functions in the shell's engine-call table.
#include "shell/BridgeDisplayCalls.h"

#include "gfx/ScreenshotCapture.h"
#include "gfx/metal/MetalBridge.h"
#include "player/PlayerBridge.h"
#include "shell/EngineCalls.h"

// Fills the engine-call table so that the shell reaches the display functions through it instead
// of calling them directly. One function writes the OpenGL ES and screenshot entries, the other
// the Metal entries. They assign different members, so both can run on one table in either order.
void AddBridgeDisplayCalls(EngineCalls& calls)
{
    calls.queryGLExtension = &QueryGLExtension;
    calls.createDisplayColorSurface = &CreateDisplayColorSurface;
    calls.createDisplayDepthSurface = &CreateDisplayDepthSurface;
    calls.destroyDisplayColorSurface = &DestroyDisplayColorSurface;
    calls.destroyDisplayDepthSurface = &DestroyDisplayDepthSurface;
    calls.setDisplaySurfacesFramebuffer = &SetDisplaySurfacesFramebuffer;
    calls.setDisplayRenderTarget = &SetDisplayRenderTarget;
    calls.blitToSystemBufferGLES = &BlitToSystemBufferGLES;
    calls.releaseDisplayBuffers = &ReleaseDisplayBuffers;
    calls.setBackBufferSurfaces = &SetBackBufferSurfaces;
    calls.isScreenshotPending = &IsScreenshotPending;
    calls.captureScreenshot = &CaptureScreenshot;
}

// Most entries take a bridge function's address directly; the three that make surfaces go through
// lambdas, which reorder the arguments and fix some of them.
void AddBridgeMetalCalls(EngineCalls& calls)
{
    // The second argument, true, asks for a colour surface, and the second texture is the resolve
    // target. The description moves from second place to last.
    calls.setDisplayColorSurfaceMTL = [](RenderSurfaceBase* existing, const DisplaySurfaceDesc& desc,
                                         const std::shared_ptr<mtlkit::MTLTexture>& texture,
                                         const std::shared_ptr<mtlkit::MTLTexture>& resolveTexture) {
        return MetalCreateSurfaceForTexture(existing, true, texture, resolveTexture, desc);
    };
    // Same bridge function with false for depth; here the second texture carries the stencil.
    calls.setDisplayDepthSurfaceMTL = [](RenderSurfaceBase* existing, const DisplaySurfaceDesc& desc,
                                         const std::shared_ptr<mtlkit::MTLTexture>& depth,
                                         const std::shared_ptr<mtlkit::MTLTexture>& stencil) {
        return MetalCreateSurfaceForTexture(existing, false, depth, stencil, desc);
    };
    // This entry has no existing surface to pass on, so null goes in its place.
    calls.createEmptyDisplaySurfaceMTL = [](const DisplaySurfaceDesc& desc, bool color) {
        return MetalCreatePlaceholderSurface(nullptr, color, desc);
    };
    calls.destroyDisplaySurfaceMTL = &MetalFreeSurface;
    calls.beginDisplayFrameMTL = &MetalBeginFrameRendering;
    calls.getCurrentCommandBufferMTL = &MetalCurrentCommandBuffer;
    calls.frameCompletedMTL = &MetalFrameCompleted;
    calls.setCurrentDisplayBuffersMTL = &MetalSetBackBufferSurfaces;
    calls.setDisplayRenderTargetMTL = &MetalSetRenderTargetPair;
}
