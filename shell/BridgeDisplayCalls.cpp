// BridgeDisplayCalls: the bridge's display functions in the shell's engine-call table.
#include "shell/BridgeDisplayCalls.h"

#include "gfx/ScreenshotCapture.h"
#include "player/PlayerBridge.h"
#include "shell/EngineCalls.h"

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
