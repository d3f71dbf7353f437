// GLESCaps: what the running OpenGL ES context can do, as far as the device core and its surfaces ask.
#pragma once

struct GLESCaps
{
    bool hasPackedDepthStencil = false;   // depth renderbuffers carry a stencil part
    bool hasDiscardFramebuffer = false;   // ES 2.0: contents can be discarded when left
    bool clearsDiscardedSurfaces = false; // the back buffer is cleared when first bound in a frame
    bool bindsTargetsImmediately = false; // ES 2.0: bind at SetRenderTargets instead of before the next use
    int maxRenderSurfaceSize = 0;         // pixels, either side of a renderbuffer
};

// Fill from the current context: API 2 or 3.
GLESCaps ReadGLESCaps(int api);
