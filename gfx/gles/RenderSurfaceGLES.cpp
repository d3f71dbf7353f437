// RenderSurfaceGLES: the framebuffer cache, the bound target and the shell's display surfaces.
#include "gfx/gles/RenderSurfaceGLES.h"

#include "gfx/gles/GLESCaps.h"
#include "gfx/gles/GfxDeviceGLES20.h"
#include "kits/eagl/GLES2Functions.h"

#include <GLES2/gl2ext.h>
#include <GLES3/gl3.h>

namespace
{
RenderSurfaceGLES* AsGLESSurface(RenderSurfaceBase* surface)
{
    return static_cast<RenderSurfaceGLES*>(surface);
}

void AttachSurfaceGLES(GLenum attachment, const RenderSurfaceGLES& surface, int32_t mipLevel)
{
    if (surface.isTexture)
        eagl::gl2.FramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, surface.glName, mipLevel);
    else
        eagl::gl2.FramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, surface.glName);
}

// The shell's object may be a texture or a renderbuffer; names of the two kinds are separate, so a name that is
// a renderbuffer counts as one.
bool DisplayObjectIsTexture(uint32_t glObject)
{
    return glObject != 0 && eagl::gl2.IsRenderbuffer(glObject) == GL_FALSE && eagl::gl2.IsTexture(glObject) == GL_TRUE;
}

RenderSurfaceGLES* FillDisplaySurfaceGLES(RenderSurfaceBase* existing, uint32_t glObject,
                                          const DisplaySurfaceDesc& desc, bool color)
{
    GfxDeviceGLES20* device = GetMainGLESDevice();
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
        device->RenderTargets().ForgetSurface(surface);
    }
    device->RegisterNativeTexture(surface->textureID, glObject);
    surface->width = static_cast<int32_t>(desc.width);
    surface->height = static_cast<int32_t>(desc.height);
    surface->samples = desc.samples < 1 ? 1 : desc.samples;
    surface->colorSurface = color ? 1 : 0;
    surface->backBuffer = 1;
    surface->glName = glObject;
    surface->isTexture = color && DisplayObjectIsTexture(glObject);
    const bool packed = !color && desc.highPrecision && device->Caps().hasPackedDepthStencil;
    surface->packedDepthStencil = packed ? 1 : 0;
    if (color)
        surface->internalFormat = desc.highPrecision ? GL_RGBA8 : GL_RGB565;
    else
        surface->internalFormat = packed ? GL_DEPTH24_STENCIL8 : desc.highPrecision ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16;
    return surface;
}
} // namespace

GLESRenderTargets::GLESRenderTargets(bool bindImmediately, std::function<void(uint32_t flags)> clear)
    : immediate(bindImmediately), clearSurfaces(std::move(clear))
{
}

GLESRenderTargets::~GLESRenderTargets()
{
    for (auto& [setup, framebuffer] : framebuffers)
    {
        if (framebuffer.owned && framebuffer.name != 0)
            eagl::gl2.DeleteFramebuffers(1, &framebuffer.name);
    }
}

void GLESRenderTargets::RegisterFramebuffer(RenderSurfaceGLES* color, RenderSurfaceGLES* depth, uint32_t framebuffer)
{
    GLESRenderTargetSetup setup{{color}, depth, 1, 0, -1};
    CachedFramebuffer& entry = framebuffers[setup];
    if (entry.owned && entry.name != 0 && entry.name != framebuffer)
        eagl::gl2.DeleteFramebuffers(1, &entry.name);
    entry = CachedFramebuffer{framebuffer, false};
    if (appliedCurrent && applied == setup)
        appliedCurrent = false; // the name behind the bound setup changed
}

void GLESRenderTargets::SetBackBuffer(RenderSurfaceGLES* color, RenderSurfaceGLES* depth)
{
    const bool wasPendingDefault = pending == defaultSetup;
    defaultSetup = GLESRenderTargetSetup{{color}, depth, 1, 0, -1};
    if (wasPendingDefault)
    {
        pending = defaultSetup;
        appliedCurrent = false;
        if (immediate)
            Apply();
    }
}

bool GLESRenderTargets::SetTargets(const GLESRenderTargetSetup& setup)
{
    if (setup == pending && (appliedCurrent || !immediate))
        return false;
    pending = setup;
    appliedCurrent = false;
    if (immediate || (caps != nullptr && caps->bindsTargetsImmediately))
        Apply();
    return true;
}

void GLESRenderTargets::BindPending()
{
    if (!appliedCurrent)
        Apply();
}

void GLESRenderTargets::BindBackBuffer()
{
    if (IsBackBufferBound())
        return;
    pending = defaultSetup;
    Apply();
}

void GLESRenderTargets::Apply()
{
    const uint32_t framebuffer = FramebufferFor(pending);
    if (framebuffer != boundFramebuffer || !appliedCurrent)
    {
        eagl::gl2.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        if (framebuffer != boundFramebuffer && stats != nullptr)
            ++stats->renderTargetChanges;
        boundFramebuffer = framebuffer;
    }
    applied = pending;
    appliedCurrent = true;
    eagl::gl2.Viewport(viewport.x, viewport.y, viewport.width, viewport.height);
    eagl::gl2.Scissor(scissor.x, scissor.y, scissor.width, scissor.height);

    uint32_t clearFlags = 0;
    RenderSurfaceGLES* color = applied.count > 0 ? applied.colors[0] : nullptr;
    if (color != nullptr && color->clearPending)
    {
        clearFlags |= kGfxClearColor;
        color->clearPending = 0;
    }
    if (applied.depth != nullptr && applied.depth->clearPending)
    {
        clearFlags |= kGfxClearDepth | kGfxClearStencil;
        applied.depth->clearPending = 0;
    }
    if (clearFlags != 0 && clearSurfaces)
        clearSurfaces(clearFlags);
}

uint32_t GLESRenderTargets::FramebufferFor(const GLESRenderTargetSetup& setup)
{
    // Without surfaces the system framebuffer is drawn into.
    if (setup.depth == nullptr && (setup.count == 0 || setup.colors[0] == nullptr))
        return 0;
    auto found = framebuffers.find(setup);
    if (found != framebuffers.end())
        return found->second.name;

    GLuint name = 0;
    eagl::gl2.GenFramebuffers(1, &name);
    eagl::gl2.BindFramebuffer(GL_FRAMEBUFFER, name);
    for (int32_t i = 0; i < setup.count && i < 4; ++i)
    {
        if (setup.colors[i] != nullptr && setup.colors[i]->glName != 0)
            AttachSurfaceGLES(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i), *setup.colors[i], setup.mipLevel);
    }
    if (setup.depth != nullptr && setup.depth->glName != 0)
    {
        AttachSurfaceGLES(GL_DEPTH_ATTACHMENT, *setup.depth, 0);
        if (setup.depth->packedDepthStencil)
            AttachSurfaceGLES(GL_STENCIL_ATTACHMENT, *setup.depth, 0);
    }
    // An incomplete framebuffer is kept and used: drawing into it does nothing, as on the device.
    eagl::gl2.CheckFramebufferStatus(GL_FRAMEBUFFER);
    eagl::gl2.BindFramebuffer(GL_FRAMEBUFFER, boundFramebuffer);
    framebuffers[setup] = CachedFramebuffer{name, true};
    return name;
}

void GLESRenderTargets::SetViewport(const GfxRectInt& rect)
{
    viewport = rect;
    if (appliedCurrent && applied == pending)
        eagl::gl2.Viewport(rect.x, rect.y, rect.width, rect.height);
}

void GLESRenderTargets::SetScissor(const GfxRectInt& rect)
{
    scissor = rect;
    if (appliedCurrent && applied == pending)
        eagl::gl2.Scissor(rect.x, rect.y, rect.width, rect.height);
}

void GLESRenderTargets::MarkBackBufferForClear(bool clear)
{
    if (defaultSetup.colors[0] != nullptr)
        defaultSetup.colors[0]->clearPending = clear ? 1 : 0;
    if (defaultSetup.depth != nullptr)
        defaultSetup.depth->clearPending = clear ? 1 : 0;
    pending = defaultSetup;
    appliedCurrent = false;
}

void GLESRenderTargets::ForgetSurface(RenderSurfaceGLES* surface)
{
    for (auto it = framebuffers.begin(); it != framebuffers.end();)
    {
        const GLESRenderTargetSetup& setup = it->first;
        const bool uses = setup.depth == surface || setup.colors[0] == surface || setup.colors[1] == surface ||
                          setup.colors[2] == surface || setup.colors[3] == surface;
        if (!uses)
        {
            ++it;
            continue;
        }
        if (it->second.name == boundFramebuffer)
        {
            eagl::gl2.BindFramebuffer(GL_FRAMEBUFFER, 0);
            boundFramebuffer = 0;
            appliedCurrent = false;
        }
        if (it->second.owned && it->second.name != 0)
            eagl::gl2.DeleteFramebuffers(1, &it->second.name);
        it = framebuffers.erase(it);
    }
}

void GLESRenderTargets::ContextLost()
{
    framebuffers.clear();
    boundFramebuffer = 0;
    appliedCurrent = false;
}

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
    if (GfxDeviceGLES20* device = GetMainGLESDevice())
        device->ForgetRenderSurface(gles);
    delete gles;
}

void RegisterDisplayFramebufferGLES(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer)
{
    if (GfxDeviceGLES20* device = GetMainGLESDevice())
        device->RenderTargets().RegisterFramebuffer(AsGLESSurface(color), AsGLESSurface(depth), framebuffer);
}

void SetBackBufferGLES(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GfxDeviceGLES20* device = GetMainGLESDevice();
    if (device == nullptr)
        return;
    device->SetBackBufferColorSurface(color);
    device->SetBackBufferDepthSurface(depth);
    device->RenderTargets().SetBackBuffer(AsGLESSurface(color), AsGLESSurface(depth));
}
