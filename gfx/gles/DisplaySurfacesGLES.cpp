// DisplaySurfacesGLES: the shell's display surfaces over its own GL objects, handed to the main OpenGL ES device.
#include "gfx/DisplaySurfaces.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "gfx/gles/RenderSurfaceGLES.h"
#include "kits/eagl/GLES2Functions.h"

#include <GLES2/gl2ext.h>

namespace
{
// Describes the shell's GL objects to the main device as render surfaces, without owning those
// objects. One fill routine serves color and depth, making a new surface or refilling the
// caller's; the last two functions pass such surfaces on as framebuffer attachments and back
// buffer. With no main device, creation returns null, and registration and selection do nothing.
// Surfaces passed in must really be RenderSurfaceGLES, since the cast is unchecked; null stays
// null.
RenderSurfaceGLES* AsGLESSurface(RenderSurfaceBase* surface)
{
    return static_cast<RenderSurfaceGLES*>(surface);
}

// The shell's object may be a texture or a renderbuffer; names of the two kinds are separate, so a name that is
// a renderbuffer counts as one.
bool DisplayObjectIsTexture(uint32_t glObject)
{
    // GL reports a generated name as a texture only once it has been bound, so a name never bound
    // gives false.
    return glObject != 0 && eagl::gl2.IsRenderbuffer(glObject) == GL_FALSE && eagl::gl2.IsTexture(glObject) == GL_TRUE;
}

RenderSurfaceGLES* FillDisplaySurfaceGLES(RenderSurfaceBase* existing, uint32_t glObject,
                                          const DisplaySurfaceDesc& desc, bool color)
{
    GfxDeviceGLES* device = GetMainGLESDevice();
    if (device == nullptr)
        return nullptr;
    RenderSurfaceGLES* surface = AsGLESSurface(existing);
    if (surface == nullptr)
    {
        surface = new RenderSurfaceGLES();
        surface->textureID = device->CreateTextureID();
    }
    else
    {
        // A refilled surface keeps its address and texture ID while its GL object may change, so
        // the render targets must drop what they hold for it first.
        device->RenderTargets().ForgetSurface(surface);
    }
    device->RegisterNativeTexture(surface->textureID, glObject);
    surface->width = static_cast<int32_t>(desc.width);
    surface->height = static_cast<int32_t>(desc.height);
    surface->samples = desc.samples < 1 ? 1 : desc.samples;
    surface->colorSurface = color ? 1 : 0;
    surface->backBuffer = 1;
    surface->glName = glObject;
    // Depth surfaces never count as textures, and GL is not asked about them.
    surface->isTexture = color && DisplayObjectIsTexture(glObject);
    // Packed depth and stencil needs both the high precision request and device support. High
    // precision without support gives 24-bit depth; without the request depth is 16-bit.
    const bool packed = !color && desc.highPrecision && device->Caps().hasPackedDepthStencil;
    surface->packedDepthStencil = packed ? 1 : 0;
    if (color)
        surface->internalFormat = desc.highPrecision ? GL_RGBA8_OES : GL_RGB565;
    else
        surface->internalFormat = packed ? GL_DEPTH24_STENCIL8_OES : desc.highPrecision ? GL_DEPTH_COMPONENT24_OES : GL_DEPTH_COMPONENT16;
    return surface;
}
} // namespace

RenderSurfaceBase* CreateDisplayColorSurfaceGLES(RenderSurfaceBase* existing, uint32_t glObject,
                                                 const DisplaySurfaceDesc& desc)
{
    return FillDisplaySurfaceGLES(existing, glObject, desc, true);
}

RenderSurfaceBase* CreateDisplayDepthSurfaceGLES(RenderSurfaceBase* existing, uint32_t glObject,
                                                 const DisplaySurfaceDesc& desc)
{
    return FillDisplaySurfaceGLES(existing, glObject, desc, false);
}

void DestroyDisplaySurfaceGLES(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    RenderSurfaceGLES* gles = AsGLESSurface(surface);
    if (GfxDeviceGLES* device = GetMainGLESDevice())
    {
        // The device has to let go of the surface before the delete below, or it could keep a
        // dangling pointer.
        device->ForgetRenderSurface(gles);
        // The GL object stays the shell's; only the device's name for it goes.
        device->ForgetNativeTexture(gles->textureID);
    }
    delete gles;
}

void RegisterDisplayFramebufferGLES(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer)
{
    if (GfxDeviceGLES* device = GetMainGLESDevice())
        device->RenderTargets().RegisterFramebuffer(AsGLESSurface(color), AsGLESSurface(depth), framebuffer);
}

void SetBackBufferGLES(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GfxDeviceGLES* device = GetMainGLESDevice();
    if (device == nullptr)
        return;
    device->SetBackBufferColorSurface(color);
    device->SetBackBufferDepthSurface(depth);
    device->RenderTargets().SetBackBuffer(AsGLESSurface(color), AsGLESSurface(depth));
    // Comes last so that detection runs with the new surfaces already set.
    device->DetectBackBufferFormat();
}
