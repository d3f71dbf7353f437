// GLESCaps: the capability fields the device core reads, from the extension string and GL limits.
#include "gfx/gles/GLESCaps.h"

#include "kits/eagl/GLES2Functions.h"
#include "kits/eagl/GLExtensions.h"

#include <GLES2/gl2ext.h>
#include <GLES3/gl3.h>

namespace
{
bool QueryGLExtension(const char* name)
{
    return eagl::HasGLExtension(name);
}

// An extension counts only together with the entry points it promises.
bool GLESCapsHasWithEntryPoints(const char* extension, const char* first, const char* second = nullptr)
{
    if (!QueryGLExtension(extension))
        return false;
    if (eagl::GetGLProcAddress(first) == nullptr)
        return false;
    return second == nullptr || eagl::GetGLProcAddress(second) != nullptr;
}

int32_t GLESCapsInteger(GLenum name)
{
    GLint value = 0;
    eagl::gl2.GetIntegerv(name, &value);
    return value;
}
} // namespace

GLESCaps ReadGLESCaps(int32_t api)
{
    GLESCaps caps;
    caps.hasRenderToTexture = true;
    caps.clearsDiscardedSurfaces = true;
    caps.maxRenderBufferSize = GLESCapsInteger(GL_MAX_RENDERBUFFER_SIZE);
    if (api >= 3)
    {
        caps.hasPackedDepthStencil = true;
        caps.hasDepth24 = true;
        caps.hasBlendMinMax = true;
        caps.hasMultisampleBuffers = true;
        caps.maxSamplesQuery = GL_MAX_SAMPLES;
        caps.maxSamples = GLESCapsInteger(GL_MAX_SAMPLES);
        return caps;
    }

    caps.hasPackedDepthStencil = QueryGLExtension("GL_OES_packed_depth_stencil");
    caps.hasDepth24 = QueryGLExtension("GL_OES_depth24");
    caps.hasBlendMinMax = QueryGLExtension("GL_EXT_blend_minmax");
    caps.hasDiscardFramebuffer = GLESCapsHasWithEntryPoints("GL_EXT_discard_framebuffer", "glDiscardFramebufferEXT");
    caps.hasAppleMultisample = GLESCapsHasWithEntryPoints("GL_APPLE_framebuffer_multisample",
                                                          "glRenderbufferStorageMultisampleAPPLE",
                                                          "glResolveMultisampleFramebufferAPPLE");
    if (caps.hasAppleMultisample)
        caps.maxSamplesQuery = GL_MAX_SAMPLES_APPLE;
    // The IMG form is preferred when both render-to-texture forms exist.
    if (QueryGLExtension("GL_IMG_multisampled_render_to_texture"))
    {
        caps.hasMultisampleRenderToTexture = GLESCapsHasWithEntryPoints(
            "GL_IMG_multisampled_render_to_texture", "glRenderbufferStorageMultisampleIMG",
            "glFramebufferTexture2DMultisampleIMG");
        if (caps.hasMultisampleRenderToTexture)
            caps.maxSamplesQuery = GL_MAX_SAMPLES_IMG;
    }
    else if (QueryGLExtension("GL_EXT_multisampled_render_to_texture"))
    {
        caps.hasMultisampleRenderToTexture = GLESCapsHasWithEntryPoints(
            "GL_EXT_multisampled_render_to_texture", "glRenderbufferStorageMultisampleEXT",
            "glFramebufferTexture2DMultisampleEXT");
        if (caps.hasMultisampleRenderToTexture)
            caps.maxSamplesQuery = GL_MAX_SAMPLES_EXT;
    }
    caps.hasMultisampleBuffers = caps.hasAppleMultisample || caps.hasMultisampleRenderToTexture;
    if (caps.maxSamplesQuery == 0)
        caps.maxSamplesQuery = GL_MAX_SAMPLES;
    if (caps.hasMultisampleBuffers)
        caps.maxSamples = GLESCapsInteger(static_cast<GLenum>(caps.maxSamplesQuery));
    return caps;
}
