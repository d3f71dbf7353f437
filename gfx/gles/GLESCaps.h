// GLESCaps: what the running OpenGL ES context can do, as far as the device core and its surfaces ask.
#pragma once

#include <cstdint>

struct GLESCaps
{
    bool hasRenderToTexture = false;
    bool hasPackedDepthStencil = false;
    bool hasDepth24 = false;
    bool hasDiscardFramebuffer = false;
    bool hasBlendMinMax = false;
    bool hasAppleMultisample = false;             // resolves through glResolveMultisampleFramebufferAPPLE
    bool hasMultisampleRenderToTexture = false;   // IMG or EXT form: resolves implicitly
    bool hasMultisampleBuffers = false;
    bool clearsDiscardedSurfaces = false;         // a surface marked discardable is cleared when bound again
    bool bindsTargetsImmediately = false;
    int32_t maxSamples = 0;
    int32_t maxRenderBufferSize = 128;
    int32_t maxSamplesQuery = 0;                  // the GL enumerant maxSamples was asked with
};

// Fill from the current context: API 2 or 3.
GLESCaps ReadGLESCaps(int32_t api);
