// MetalHelper: Metal display surfaces: the layer, the offscreen, multisample and depth/stencil textures, the
// engine surfaces over them, and a frame from drawable acquisition to command-buffer commit.
#pragma once

#include <cstdint>

struct TavixDisplaySurfaceMTL;

// Once, when the graphics device exists: whether multisampled targets can be made.
void InitRenderingMTL();

void CreateSystemRenderingSurfaceMTL(TavixDisplaySurfaceMTL* surface);
void DestroySystemRenderingSurfaceMTL(TavixDisplaySurfaceMTL* surface);
void CreateTargetRenderingSurfaceMTL(TavixDisplaySurfaceMTL* surface);
void DestroyTargetRenderingSurfaceMTL(TavixDisplaySurfaceMTL* surface);
void CreateSharedDepthbufferMTL(TavixDisplaySurfaceMTL* surface);
void DestroySharedDepthbufferMTL(TavixDisplaySurfaceMTL* surface);
void CreateRenderingSurfaceMTL(TavixDisplaySurfaceMTL* surface);
void DestroyRenderingSurfaceMTL(TavixDisplaySurfaceMTL* surface);

// Counts the frame and hands the main display's render pair to the device with the count.
void PrepareFrameRenderingMTL();
// Takes the layer's next drawable; without one the display skips this frame's drawing and present.
void StartFrameRenderingMTL(TavixDisplaySurfaceMTL* surface);
void PreparePresentMTL(TavixDisplaySurfaceMTL* surface);
void PresentMTL(TavixDisplaySurfaceMTL* surface);
void EndFrameRenderingMTL(TavixDisplaySurfaceMTL* surface);
// Commits the device's command buffer; its completion reports the frame count off the main thread.
void TeardownRenderingMTL();

// Returns once every committed frame's command buffer has completed.
void WaitForFramesInFlightMTL();

// The frame count the last PrepareFrameRenderingMTL made.
uint32_t GetMetalFrameCounter();
