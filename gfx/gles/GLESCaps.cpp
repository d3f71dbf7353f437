// GLESCaps: the capability fields the device core reads, from the extension string.
#include "gfx/gles/GLESCaps.h"

#include "kits/eagl/GLES2Functions.h"
#include "kits/eagl/GLExtensions.h"

GLESCaps ReadGLESCaps(int api)
{
    GLESCaps caps;
    caps.clearsDiscardedSurfaces = true;
    eagl::gl2.GetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &caps.maxRenderSurfaceSize);
    if (api >= 3)
    {
        caps.hasPackedDepthStencil = true;
        return caps;
    }
    caps.hasPackedDepthStencil = eagl::HasGLExtension("GL_OES_packed_depth_stencil");
    // The extension counts only with its entry point.
    caps.hasDiscardFramebuffer = eagl::HasGLExtension("GL_EXT_discard_framebuffer") &&
                                 eagl::GetGLProcAddress("glDiscardFramebufferEXT") != nullptr;
    return caps;
}
