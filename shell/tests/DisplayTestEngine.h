// DisplayTestEngine: the engine's half of the display surfaces for shell tests: render surfaces over the shell's
// GL objects and Metal textures, the render target the shell selects, and a real blit of the offscreen target.
#pragma once

#include "shell/EngineCalls.h"
#include "shell/TavixDisplaySurface.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mtlkit
{
class MTLCommandBuffer;
class MTLTexture;
}

// One engine render surface as the test engine keeps it.
struct TestRenderSurface
{
    bool color = true;
    int32_t api = 0;
    uint32_t glObject = 0;   // texture or renderbuffer; 0 for an empty surface
    uint32_t framebuffer = 0;
    DisplaySurfaceDesc desc;
    std::shared_ptr<mtlkit::MTLTexture> texture; // Metal: colour or depth texture
    std::shared_ptr<mtlkit::MTLTexture> second;  // Metal: resolve or stencil texture
};

TestRenderSurface* AsTestSurface(RenderSurfaceBase* surface);

struct DisplayTestEngineState
{
    int32_t targetWidth = 0; // what the screen manager answers as requested; 0: the system size
    int32_t targetHeight = 0;
    int32_t systemWidth = 0; // the last size given through OnUpdateSurfaceSize
    int32_t systemHeight = 0;
    int32_t orientation = 0;
    int32_t antiAliasing = 0;
    bool use32Bit = true;
    bool use24Bit = true;
    bool paused = false;
    bool engineReady = false;
    bool suppressPresent = false;
    int32_t framesRun = 0;
    int32_t liveSurfaces = 0;
    RenderSurfaceBase* targetColor = nullptr; // the engine's active render target
    RenderSurfaceBase* targetDepth = nullptr;
    RenderSurfaceBase* backBufferColor = nullptr;
    RenderSurfaceBase* backBufferDepth = nullptr;
    std::vector<std::string> calls; // "blit 640x360 -> 1334x750", "begin frame 3", ...
    // Metal: the frame's command buffer and the completions reported.
    std::shared_ptr<mtlkit::MTLCommandBuffer> commandBuffer;
    std::vector<uint32_t> completedFrames;
    std::vector<bool> completedOnMainThread;
};

DisplayTestEngineState& TestEngine();
// Installs the test engine as the shell's engine calls and app-controller facts, with a fresh state.
void InstallDisplayTestEngine();
