// GlesHelper: OpenGL ES display surfaces and the end of an OpenGL ES frame.
#include "shell/GlesHelper.h"

#include "core/Log.h"
#include "kits/eagl/ContextLoss.h"
#include "kits/eagl/EAGLContext.h"
#include "kits/eagl/EAGLDrawable.h"
#include "kits/eagl/GLES2Functions.h"
#include "kits/eagl/GLES3Functions.h"
#include "kits/eagl/GLExtensions.h"
#include "shell/CVTextureCache.h"
#include "shell/DisplayConnection.h"
#include "shell/DisplayManager.h"
#include "shell/EngineCalls.h"
#include "shell/RenderPluginDelegate.h"
#include "shell/TavixDisplaySurface.h"

#include <GLES2/gl2ext.h>

#include <cstdlib>

// Every GL call of the surfaces is checked at once and named by its line.
#define GLES_CHK(call)                          \
    do                                          \
    {                                           \
        call;                                   \
        GLESCheckError("GlesHelper", __LINE__); \
    } while (0)

namespace
{
// Filled by InitRenderingGLES and open to other code through GetRenderingCapabilities. All flags
// start false, so until set-up has run no multisampled buffer is built and no packed depth format
// is chosen.
RenderingCapabilities s_RenderingCapabilities;

using DiscardFramebufferFunction = void (*)(GLenum target, GLsizei count, const GLenum* attachments);
using ResolveMultisampleFunction = void (*)();
using RenderbufferStorageMultisampleFunction = void (*)(GLenum target, GLsizei samples, GLenum format, GLsizei width,
                                                        GLsizei height);

// A surface without a context counts as API 2, so callers then look up the extension entry points
// instead of using the gl3 table.
bool GlesHelperIsAPI3(const TavixDisplaySurfaceGLES* surface)
{
    return surface->context != nullptr && surface->context->API() >= eagl::kEAGLRenderingAPIOpenGLES3;
}

// Without the engine's query function each extension counts as absent, which turns the matching
// capability off.
bool GlesHelperQueryExtension(const char* name)
{
    const EngineCalls& calls = GetEngineCalls();
    return calls.queryGLExtension != nullptr && calls.queryGLExtension(name);
}

// Allocates storage for whichever renderbuffer is bound to GL_RENDERBUFFER, so the caller must
// bind its own first. Size and sample count come from the target, so colour and depth allocated
// here always match, as a complete framebuffer requires.
void GlesHelperRenderbufferStorageMultisample(const TavixDisplaySurfaceGLES* surface, GLenum format)
{
    const GLsizei samples = surface->msaaSamples;
    const GLsizei width = static_cast<GLsizei>(surface->targetWidth);
    const GLsizei height = static_cast<GLsizei>(surface->targetHeight);
    if (GlesHelperIsAPI3(surface))
    {
        GLES_CHK(eagl::gl3.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height));
        return;
    }
    // API 2 has no core call for this. If the extension function can't be found, the bound
    // renderbuffer is left without storage.
    auto storage = reinterpret_cast<RenderbufferStorageMultisampleFunction>(
        eagl::GetGLProcAddress("glRenderbufferStorageMultisampleAPPLE"));
    if (storage != nullptr)
        GLES_CHK(storage(GL_RENDERBUFFER, samples, format, width, height));
}

// Invalidates the attachments of the framebuffer bound to the target: API 3 through the core call, API 2
// through the discard extension.
void GlesHelperDiscard(const TavixDisplaySurfaceGLES* surface, GLenum target, GLsizei count, const GLenum* attachments)
{
    if (GlesHelperIsAPI3(surface))
    {
        GLES_CHK(eagl::gl3.InvalidateFramebuffer(target, count, attachments));
        return;
    }
    auto discard = reinterpret_cast<DiscardFramebufferFunction>(eagl::GetGLProcAddress("glDiscardFramebufferEXT"));
    // A discard only tells GL that the contents are no longer needed, so leaving it out costs
    // memory traffic but does not change the picture.
    if (discard != nullptr)
        GLES_CHK(discard(target, count, attachments));
}

// Takes the name by reference and zeroes it. Zero means "not there" throughout the surface code,
// so a second call does nothing and later tests of the field see that the object is gone.
void GlesHelperDeleteFramebuffer(uint32_t& name)
{
    if (name != 0)
        GLES_CHK(eagl::gl2.DeleteFramebuffers(1, &name));
    name = 0;
}

void GlesHelperDeleteRenderbuffer(uint32_t& name)
{
    if (name != 0)
        GLES_CHK(eagl::gl2.DeleteRenderbuffers(1, &name));
    name = 0;
}

// A multisample framebuffer counts even when it resolves straight into the layer: in both cases
// the engine draws somewhere other than the layer framebuffer, and the depth buffer is attached
// there.
bool GlesHelperHasOffscreenTarget(const TavixDisplaySurfaceGLES* surface)
{
    return surface->offscreenFramebuffer != 0 || surface->multisampleFramebuffer != 0;
}
} // namespace

// Hands out the shared struct itself, so a write through the reference is seen by the next surface
// creation or present.
RenderingCapabilities& GetRenderingCapabilities()
{
    return s_RenderingCapabilities;
}

// The share group lets the new context use the textures and renderbuffers of the given one;
// framebuffer objects are not shared between contexts. A null context gives null.
std::shared_ptr<eagl::EAGLContext> CreateSharedContext(const std::shared_ptr<eagl::EAGLContext>& context)
{
    if (context == nullptr)
        return nullptr;
    return eagl::EAGLContext::Create(context->API(), context->Sharegroup());
}

// Switches for good, unlike ScopedCurrentContext, which puts the earlier context back.
void SetCurrentEAGLContext(const std::shared_ptr<eagl::EAGLContext>& context)
{
    eagl::EAGLContext::SetCurrentContext(context);
}

namespace
{
// Both pointers are null until hooks are set, and ScopedCurrentContext tests each one before
// calling it.
ContextHandOverHooks s_ContextHandOver;
}

// The struct is copied, so the caller's need not outlive the call. Change the hooks only while no
// scope is open, because a scope calls take and give from whatever is set at that moment.
void SetContextHandOverHooks(const ContextHandOverHooks& hooks)
{
    s_ContextHandOver = hooks;
}

// Nested scopes for the same context cost nothing: the inner one finds the context already
// current, returns at once, and its destructor then changes nothing. This is why the create
// functions can call their destroy counterparts inside their own scope.
ScopedCurrentContext::ScopedCurrentContext(const std::shared_ptr<eagl::EAGLContext>& context)
{
    eagl::EAGLContext* current = eagl::EAGLContext::CurrentContext();
    if (current == context.get())
        return;
    // A context current on another thread cannot be made current here: its holder hands it over.
    if (current == nullptr && s_ContextHandOver.take != nullptr)
    {
        // The borrow is recorded before the early return below, so the destructor gives the
        // context back even when take alone made it current and no switch was needed.
        s_ContextHandOver.take();
        m_Borrowed = true;
        if (eagl::EAGLContext::CurrentContext() == context.get())
            return;
    }
    // The previous context is held by a shared pointer, so it can't be destroyed while the scope
    // is open.
    if (current != nullptr)
        m_Previous = current->shared_from_this();
    // If the switch fails, m_Switched stays false and the destructor leaves the current context
    // alone.
    m_Switched = eagl::EAGLContext::SetCurrentContext(context);
}

// Undoes the constructor in reverse: first the earlier context is restored, or none if there was
// none, and only then does the holder get its context back. Giving first would let the holder take
// a context that is still current here.
ScopedCurrentContext::~ScopedCurrentContext()
{
    if (m_Switched && eagl::EAGLContext::CurrentContext() != m_Previous.get())
        eagl::EAGLContext::SetCurrentContext(m_Previous);
    if (m_Borrowed && s_ContextHandOver.give != nullptr)
        s_ContextHandOver.give();
}

// Reads one pending error, which also clears it, so the next check does not report it again.
// GL_INVALID_ENUM, for example, prints as 0x0500. A context must be current for the answer to mean
// anything.
void GLESCheckError(const char* file, int line)
{
    const GLenum error = eagl::gl2.GetError();
    if (error != GL_NO_ERROR)
        ConsolePrintf("OpenGLES error 0x%04X in %s:%i\n", error, file, line);
}

// An API other than 2 or 3 is logged as an assertion and leaves the flags as they were.
// renderingInitialized is not touched here.
void InitRenderingGLES(int32_t api)
{
    if (api != apiOpenGLES2 && api != apiOpenGLES3)
    {
        WriteLogEntry("api == apiOpenGLES2 || api == apiOpenGLES3", 0, __FILE__, __LINE__, kLogModeAssert, 0, 0);
        return;
    }
    RenderingCapabilities& caps = s_RenderingCapabilities;
    if (api == apiOpenGLES3)
    {
        // All three features are core in OpenGL ES 3, so no extension is queried.
        caps.discardSupported = caps.multisampleSupported = caps.packedDepthStencilSupported = true;
        return;
    }
    caps.discardSupported = GlesHelperQueryExtension("GL_EXT_discard_framebuffer");
    caps.multisampleSupported = GlesHelperQueryExtension("GL_APPLE_framebuffer_multisample");
    caps.packedDepthStencilSupported = GlesHelperQueryExtension("GL_OES_packed_depth_stencil");
}

// Builds the layer's side of the surface: a colour renderbuffer whose storage comes from the
// layer, and a framebuffer around it. It has to run before the target, depth and engine surfaces,
// which read colorInternalFormat and the layer names set here.
void CreateSystemRenderingSurfaceGLES(TavixDisplaySurfaceGLES* surface)
{
    ScopedCurrentContext scope(surface->context);
    // Removing the old objects first makes the call repeatable, for instance after a change of
    // size. It also deletes the depth buffer when there is no offscreen or multisample
    // framebuffer, so the depth buffer must be created again afterwards.
    DestroySystemRenderingSurfaceGLES(surface);

    // The drawable properties are set before the layer is handed to
    // RenderbufferStorageFromDrawable, since they describe the storage requested there.
    surface->layer->drawableProperties.retainedBacking = false;
    surface->layer->drawableProperties.colorFormat = surface->use32bitColor ? eagl::EAGLColorFormat::RGBA8
                                                                            : eagl::EAGLColorFormat::RGB565;
    // Kept for the multisampled colour buffer, which must have the same format as the layer it may
    // be resolved into.
    surface->colorInternalFormat = surface->use32bitColor ? GL_RGBA8_OES : GL_RGB565;

    GLES_CHK(eagl::gl2.GenRenderbuffers(1, &surface->layerColorRenderbuffer));
    GLES_CHK(eagl::gl2.BindRenderbuffer(GL_RENDERBUFFER, surface->layerColorRenderbuffer));
    // Works on the renderbuffer currently bound, hence the bind just before it.
    surface->context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, surface->layer);

    GLES_CHK(eagl::gl2.GenFramebuffers(1, &surface->layerFramebuffer));
    GLES_CHK(eagl::gl2.BindFramebuffer(GL_FRAMEBUFFER, surface->layerFramebuffer));
    GLES_CHK(eagl::gl2.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                               surface->layerColorRenderbuffer));
}

// Safe to repeat, because names already zero are skipped. The multisample and offscreen fields
// must still hold their values when this runs, as they decide who owns the depth buffer.
void DestroySystemRenderingSurfaceGLES(TavixDisplaySurfaceGLES* surface)
{
    ScopedCurrentContext scope(surface->context);
    GLES_CHK(eagl::gl2.BindRenderbuffer(GL_RENDERBUFFER, 0));
    GLES_CHK(eagl::gl2.BindFramebuffer(GL_FRAMEBUFFER, 0));

    if (surface->layerColorRenderbuffer != 0)
    {
        GLES_CHK(eagl::gl2.BindRenderbuffer(GL_RENDERBUFFER, surface->layerColorRenderbuffer));
        // A null drawable detaches the layer from the renderbuffer. That needs the renderbuffer
        // bound again, and has to happen before its name is deleted.
        surface->context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, nullptr);
        GLES_CHK(eagl::gl2.BindRenderbuffer(GL_RENDERBUFFER, 0));
        GlesHelperDeleteRenderbuffer(surface->layerColorRenderbuffer);
    }
    // Without an offscreen or multisample framebuffer the depth buffer hangs on the layer framebuffer.
    if (!GlesHelperHasOffscreenTarget(surface))
        GlesHelperDeleteRenderbuffer(surface->depthRenderbuffer);
    GlesHelperDeleteFramebuffer(surface->layerFramebuffer);
}

// The offscreen texture and the multisample buffer are independent, so a surface may have either,
// both or neither. With msaaSamples 4 and no offscreen need, for example, the engine draws into
// the multisample framebuffer, which is later resolved straight into the layer.
void CreateTargetRenderingSurfaceGLES(TavixDisplaySurfaceGLES* surface)
{
    ScopedCurrentContext scope(surface->context);
    DestroyTargetRenderingSurfaceGLES(surface);

    if (SurfaceNeedsOffscreenTarget(*surface))
    {
        // The texture comes from the texture cache when that works; otherwise a plain GL texture
        // is generated and gets its storage further down.
        if (CreateSurfaceTargetFromCVTextureCache(*surface))
            surface->offscreenColorTexture = GetGLTextureFromCVTextureCache(surface->cvTextureCacheTexture);
        else
            GLES_CHK(eagl::gl2.GenTextures(1, &surface->offscreenColorTexture));

        GLES_CHK(eagl::gl2.BindTexture(GL_TEXTURE_2D, surface->offscreenColorTexture));
        // Linear filtering without mipmaps and clamped edges are what OpenGL ES 2 requires of a
        // texture whose sides are not powers of two. With the default settings it would be
        // incomplete and sample as black.
        GLES_CHK(eagl::gl2.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
        GLES_CHK(eagl::gl2.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
        GLES_CHK(eagl::gl2.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
        GLES_CHK(eagl::gl2.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
        // A texture from the cache already has its storage; only the plain one is allocated here.
        // OpenGL ES 2 wants the internal format equal to the format, so the type alone tells 5-6-5
        // from 8 bits per channel.
        if (surface->cvTextureCache == nullptr)
        {
            const GLenum format = surface->use32bitColor ? GL_RGBA : GL_RGB;
            const GLenum type = surface->use32bitColor ? GL_UNSIGNED_BYTE : GL_UNSIGNED_SHORT_5_6_5;
            GLES_CHK(eagl::gl2.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format),
                                          static_cast<GLsizei>(surface->targetWidth),
                                          static_cast<GLsizei>(surface->targetHeight), 0, format, type, nullptr));
        }

        GLES_CHK(eagl::gl2.GenFramebuffers(1, &surface->offscreenFramebuffer));
        GLES_CHK(eagl::gl2.BindFramebuffer(GL_FRAMEBUFFER, surface->offscreenFramebuffer));
        GLES_CHK(eagl::gl2.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                                surface->offscreenColorTexture, 0));
        GLES_CHK(eagl::gl2.BindTexture(GL_TEXTURE_2D, 0));
    }

    // A sample count of 0 or 1 means no multisampling, so no extra buffer is made and drawing goes
    // to the offscreen or layer framebuffer.
    if (s_RenderingCapabilities.multisampleSupported && surface->msaaSamples > 1)
    {
        GLES_CHK(eagl::gl2.GenRenderbuffers(1, &surface->multisampleColorRenderbuffer));
        GLES_CHK(eagl::gl2.BindRenderbuffer(GL_RENDERBUFFER, surface->multisampleColorRenderbuffer));
        GLES_CHK(eagl::gl2.GenFramebuffers(1, &surface->multisampleFramebuffer));
        GLES_CHK(eagl::gl2.BindFramebuffer(GL_FRAMEBUFFER, surface->multisampleFramebuffer));
        GlesHelperRenderbufferStorageMultisample(surface, surface->colorInternalFormat);
        GLES_CHK(eagl::gl2.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                                   surface->multisampleColorRenderbuffer));
    }
}

// Leaves the depth buffer alone; DestroySharedDepthbufferGLES removes it.
void DestroyTargetRenderingSurfaceGLES(TavixDisplaySurfaceGLES* surface)
{
    ScopedCurrentContext scope(surface->context);
    // A texture of the texture cache belongs to the cache's texture and goes with it.
    if (surface->offscreenColorTexture != 0 && surface->cvTextureCacheTexture == nullptr)
        GLES_CHK(eagl::gl2.DeleteTextures(1, &surface->offscreenColorTexture));
    // The name is cleared only after the ownership test above, and that test needs
    // cvTextureCacheTexture, so the resets must stay below it. The texture is released before the
    // pixel buffer and the cache it came from.
    surface->offscreenColorTexture = 0;
    surface->cvTextureCacheTexture.reset();
    surface->cvPixelBuffer.reset();
    surface->cvTextureCache.reset();

    GlesHelperDeleteFramebuffer(surface->offscreenFramebuffer);
    GlesHelperDeleteRenderbuffer(surface->multisampleColorRenderbuffer);
    GlesHelperDeleteFramebuffer(surface->multisampleFramebuffer);
}

// Runs after the system and target surfaces, because it attaches the depth buffer to the
// framebuffer the engine will draw into and so needs all their names.
void CreateSharedDepthbufferGLES(TavixDisplaySurfaceGLES* surface)
{
    ScopedCurrentContext scope(surface->context);
    DestroySharedDepthbufferGLES(surface);

    const RenderingCapabilities& caps = s_RenderingCapabilities;
    // With 24-bit depth and the packed format, one buffer holds depth and 8 bits of stencil. With
    // 24-bit depth alone, or with 16 bits, there is no stencil.
    if (surface->use24bitDepth && caps.packedDepthStencilSupported)
        surface->depthInternalFormat = GL_DEPTH24_STENCIL8_OES;
    else if (surface->use24bitDepth)
        surface->depthInternalFormat = GL_DEPTH_COMPONENT24_OES;
    else
        surface->depthInternalFormat = GL_DEPTH_COMPONENT16;

    GLES_CHK(eagl::gl2.GenRenderbuffers(1, &surface->depthRenderbuffer));
    GLES_CHK(eagl::gl2.BindRenderbuffer(GL_RENDERBUFFER, surface->depthRenderbuffer));
    // This is the same condition that creates the multisampled colour buffer. The two must agree,
    // since a framebuffer whose attachments differ in sample count is incomplete.
    if (caps.multisampleSupported && surface->msaaSamples > 1)
        GlesHelperRenderbufferStorageMultisample(surface, surface->depthInternalFormat);
    else
        GLES_CHK(eagl::gl2.RenderbufferStorage(GL_RENDERBUFFER, surface->depthInternalFormat,
                                               static_cast<GLsizei>(surface->targetWidth),
                                               static_cast<GLsizei>(surface->targetHeight)));

    // The order follows the drawing path: multisample first, then offscreen, then the layer
    // itself.
    const uint32_t drawnFramebuffer = surface->multisampleFramebuffer != 0 ? surface->multisampleFramebuffer
                                      : surface->offscreenFramebuffer != 0 ? surface->offscreenFramebuffer
                                                                           : surface->layerFramebuffer;
    GLES_CHK(eagl::gl2.BindFramebuffer(GL_FRAMEBUFFER, drawnFramebuffer));
    GLES_CHK(eagl::gl2.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                               surface->depthRenderbuffer));
    // The same renderbuffer is attached a second time as stencil, as OpenGL ES 2 has no combined
    // depth-stencil attachment point.
    if (caps.packedDepthStencilSupported && surface->use24bitDepth)
        GLES_CHK(eagl::gl2.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                                   surface->depthRenderbuffer));
}

void DestroySharedDepthbufferGLES(TavixDisplaySurfaceGLES* surface)
{
    ScopedCurrentContext scope(surface->context);
    GlesHelperDeleteRenderbuffer(surface->depthRenderbuffer);
}

// Wraps the GL objects in engine surfaces, so it comes last, once the names exist. Without both of
// the engine's create functions it changes nothing.
void CreateRenderingSurfaceGLES(TavixDisplaySurfaceGLES* surface)
{
    ScopedCurrentContext scope(surface->context);
    const EngineCalls& calls = GetEngineCalls();
    if (calls.createDisplayColorSurface == nullptr || calls.createDisplayDepthSurface == nullptr)
        return;
    // The context's own API wins; the stored one is used only when there is no context.
    const int32_t api = surface->context != nullptr ? static_cast<int32_t>(surface->context->API()) : surface->api;

    uint32_t drawnFramebuffer = surface->layerFramebuffer;
    uint32_t colorObject = surface->layerColorRenderbuffer;
    if (surface->multisampleFramebuffer != 0)
    {
        drawnFramebuffer = surface->multisampleFramebuffer;
        colorObject = surface->multisampleColorRenderbuffer;
    }
    else if (surface->offscreenFramebuffer != 0)
    {
        // Here the colour object is a texture name, whereas in the other two cases it is a
        // renderbuffer name.
        drawnFramebuffer = surface->offscreenFramebuffer;
        colorObject = surface->offscreenColorTexture;
    }

    const DisplaySurfaceDesc targetColor{surface->targetWidth, surface->targetHeight, surface->msaaSamples,
                                         surface->use32bitColor != 0};
    const DisplaySurfaceDesc targetDepth{surface->targetWidth, surface->targetHeight, surface->msaaSamples,
                                         surface->use24bitDepth != 0};
    // The earlier engine surface is passed in and replaced by the returned one, so the field must
    // hold either null or a live surface. DestroyRenderingSurfaceGLES keeps to this by setting it
    // to null.
    surface->renderColorBuffer = calls.createDisplayColorSurface(api, surface->renderColorBuffer, colorObject, targetColor);
    surface->renderDepthBuffer = calls.createDisplayDepthSurface(api, surface->renderDepthBuffer,
                                                                 surface->depthRenderbuffer, targetDepth);
    if (calls.setDisplaySurfacesFramebuffer != nullptr)
        calls.setDisplaySurfacesFramebuffer(api, surface->renderColorBuffer, surface->renderDepthBuffer, drawnFramebuffer);

    // When drawing goes elsewhere, the layer needs an engine pair of its own as the destination of
    // the final blit. It has the system size and one sample, and depth object 0, because the depth
    // buffer hangs on the framebuffer being drawn into.
    if (GlesHelperHasOffscreenTarget(surface))
    {
        const DisplaySurfaceDesc systemColor{surface->systemWidth, surface->systemHeight, 1, surface->use32bitColor != 0};
        const DisplaySurfaceDesc systemDepth{surface->systemWidth, surface->systemHeight, 1, surface->use24bitDepth != 0};
        surface->systemColorBuffer = calls.createDisplayColorSurface(api, surface->systemColorBuffer,
                                                                     surface->layerColorRenderbuffer, systemColor);
        surface->systemDepthBuffer = calls.createDisplayDepthSurface(api, surface->systemDepthBuffer, 0, systemDepth);
        if (calls.setDisplaySurfacesFramebuffer != nullptr)
            calls.setDisplaySurfacesFramebuffer(api, surface->systemColorBuffer, surface->systemDepthBuffer,
                                                surface->layerFramebuffer);
    }
    else
    {
        // Left by an earlier offscreen target; nothing renders into them any more.
        if (surface->systemColorBuffer != nullptr && calls.destroyDisplayColorSurface != nullptr)
            calls.destroyDisplayColorSurface(api, surface->systemColorBuffer);
        if (surface->systemDepthBuffer != nullptr && calls.destroyDisplayDepthSurface != nullptr)
            calls.destroyDisplayDepthSurface(api, surface->systemDepthBuffer);
        surface->systemColorBuffer = nullptr;
        surface->systemDepthBuffer = nullptr;
    }
}

// Destroys only the engine's wrappers; the GL names stay for the other destroy functions. The
// loops go over the addresses of the fields, so each is set to null even if the engine offers no
// destroy function.
void DestroyRenderingSurfaceGLES(TavixDisplaySurfaceGLES* surface)
{
    ScopedCurrentContext scope(surface->context);
    const EngineCalls& calls = GetEngineCalls();
    const int32_t api = surface->context != nullptr ? static_cast<int32_t>(surface->context->API()) : surface->api;
    for (RenderSurfaceBase** color : {&surface->renderColorBuffer, &surface->systemColorBuffer})
    {
        if (*color != nullptr && calls.destroyDisplayColorSurface != nullptr)
            calls.destroyDisplayColorSurface(api, *color);
        *color = nullptr;
    }
    for (RenderSurfaceBase** depth : {&surface->renderDepthBuffer, &surface->systemDepthBuffer})
    {
        if (*depth != nullptr && calls.destroyDisplayDepthSurface != nullptr)
            calls.destroyDisplayDepthSurface(api, *depth);
        *depth = nullptr;
    }
}

void PrepareFrameRenderingGLES(TavixDisplaySurfaceGLES* mainSurface)
{
    const EngineCalls& calls = GetEngineCalls();
    if (mainSurface != nullptr && calls.setDisplayRenderTarget != nullptr)
        calls.setDisplayRenderTarget(mainSurface->api, mainSurface->renderColorBuffer, mainSurface->renderDepthBuffer);
}

void StartFrameRenderingGLES(TavixDisplaySurfaceGLES*)
{
}

void EndFrameRenderingGLES(TavixDisplaySurfaceGLES*)
{
}

// The names to keep are collected before the purge. Unused ones are 0, which is not a GL object
// name. Objects are dropped from the context made current here, so the scope must open before the
// call.
size_t LoseMainDisplayContextObjects()
{
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    // The API is checked before surfaceGLES is called, so a Metal surface is never treated as an
    // OpenGL ES one.
    if (main == nullptr || main->surface() == nullptr || main->surface()->api == apiMetal)
        return 0;
    const TavixDisplaySurfaceGLES* surface = main->surfaceGLES();
    if (surface->context == nullptr)
        return 0;
    eagl::ContextLossKeepList keep;
    keep.framebuffers = {surface->layerFramebuffer, surface->offscreenFramebuffer, surface->multisampleFramebuffer};
    keep.renderbuffers = {surface->layerColorRenderbuffer, surface->multisampleColorRenderbuffer,
                          surface->depthRenderbuffer};
    keep.textures = {surface->offscreenColorTexture};
    ScopedCurrentContext scope(surface->context);
    return eagl::LoseCurrentContextObjects(keep);
}

void TeardownRenderingGLES()
{
}

// Carries the drawn frame to the layer's renderbuffer in a fixed order: resolve the samples, take
// a pending screenshot, notify the delegate, blit the offscreen texture to the layer, discard what
// is no longer needed. PresentGLES then shows the result.
void PreparePresentGLES(TavixDisplaySurfaceGLES* surface)
{
    const RenderingCapabilities& caps = s_RenderingCapabilities;
    const EngineCalls& calls = GetEngineCalls();
    {
        ScopedCurrentContext scope(surface->context);
        if (surface->msaaSamples > 1 && caps.multisampleSupported && surface->multisampleFramebuffer != 0)
        {
            // The samples are resolved into the offscreen framebuffer if there is one, otherwise
            // directly into the layer.
            const uint32_t drawFramebuffer = surface->offscreenFramebuffer != 0 ? surface->offscreenFramebuffer
                                                                                : surface->layerFramebuffer;
            const GLenum depthStencil[] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
            if (GlesHelperIsAPI3(surface))
            {
                GLES_CHK(eagl::gl2.BindFramebuffer(GL_READ_FRAMEBUFFER, surface->multisampleFramebuffer));
                GLES_CHK(eagl::gl2.BindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer));
                // Only colour is resolved, so depth and stencil can be dropped beforehand. The
                // colour attachment must not be in this list, as the blit still reads it.
                GlesHelperDiscard(surface, GL_READ_FRAMEBUFFER, 2, depthStencil);
                const GLint width = static_cast<GLint>(surface->targetWidth);
                const GLint height = static_cast<GLint>(surface->targetHeight);
                // Source and destination rectangles are the same because OpenGL ES 3 does not
                // allow a multisampled source to be scaled. Any change of size is left to the
                // later blit to the system buffer.
                GLES_CHK(eagl::gl3.BlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST));
            }
            else
            {
                GLES_CHK(eagl::gl2.BindFramebuffer(GL_READ_FRAMEBUFFER_APPLE, surface->multisampleFramebuffer));
                GLES_CHK(eagl::gl2.BindFramebuffer(GL_DRAW_FRAMEBUFFER_APPLE, drawFramebuffer));
                if (caps.discardSupported)
                    GlesHelperDiscard(surface, GL_READ_FRAMEBUFFER_APPLE, 2, depthStencil);
                auto resolve = reinterpret_cast<ResolveMultisampleFunction>(
                    eagl::GetGLProcAddress("glResolveMultisampleFramebufferAPPLE"));
                if (resolve != nullptr)
                    GLES_CHK(resolve());
            }
        }

        // Taken after the resolve, since pixels can't be read from a multisampled framebuffer, and
        // before the discard, which would leave the contents undefined.
        if (surface->allowScreenshot && calls.isScreenshotPending != nullptr && calls.isScreenshotPending())
        {
            const uint32_t framebuffer = surface->offscreenFramebuffer != 0 ? surface->offscreenFramebuffer
                                                                            : surface->layerFramebuffer;
            GLES_CHK(eagl::gl2.BindFramebuffer(GL_FRAMEBUFFER, framebuffer));
            if (calls.captureScreenshot != nullptr)
                calls.captureScreenshot();
        }
    }

    // The scope above has closed, so the delegate runs with the caller's context current, which
    // need not be the surface's.
    NotifyRenderDelegate(RenderDelegateCall::OnFrameResolved);

    if (surface->offscreenFramebuffer != 0)
    {
        // The engine calls below run under the main display's context, even for a surface that has
        // a context of its own.
        ScopedCurrentContext mainScope(GetMainDisplayGLContext());
        // CreateRenderingSurfaceGLES makes this pair whenever an offscreen framebuffer exists. If
        // it is missing, the surface was not fully built and there is nothing to blit into, so the
        // program stops.
        if (surface->systemColorBuffer == nullptr || surface->systemDepthBuffer == nullptr)
        {
            WriteLogEntry("surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0", 0, __FILE__, __LINE__,
                          kLogModeAssert, 0, 0);
            std::abort();
        }
        if (calls.setDisplayRenderTarget != nullptr)
            calls.setDisplayRenderTarget(surface->api, surface->systemColorBuffer, surface->systemDepthBuffer);
        if (calls.blitToSystemBufferGLES != nullptr)
            calls.blitToSystemBufferGLES(surface->offscreenColorTexture, surface->targetWidth, surface->targetHeight,
                                         surface->systemWidth, surface->systemHeight);
    }

    if (caps.discardSupported)
    {
        ScopedCurrentContext scope(surface->context);
        const GLenum all[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
        const GLenum readTarget = GlesHelperIsAPI3(surface) ? GL_READ_FRAMEBUFFER : GL_READ_FRAMEBUFFER_APPLE;
        if (surface->multisampleFramebuffer != 0)
        {
            // The resolve has already used these samples, so all three attachments can go.
            GLES_CHK(eagl::gl2.BindFramebuffer(readTarget, surface->multisampleFramebuffer));
            GlesHelperDiscard(surface, readTarget, 3, all);
        }
        if (surface->offscreenFramebuffer != 0)
        {
            GLES_CHK(eagl::gl2.BindFramebuffer(GL_FRAMEBUFFER, surface->offscreenFramebuffer));
            GlesHelperDiscard(surface, GL_FRAMEBUFFER, 3, all);
        }
        GLES_CHK(eagl::gl2.BindFramebuffer(GL_FRAMEBUFFER, surface->layerFramebuffer));
        // Skips the first entry of the list, leaving depth and stencil. The layer's colour must
        // survive, as it is what gets presented.
        GlesHelperDiscard(surface, GL_FRAMEBUFFER, 2, all + 1);
    }
}

namespace
{
// Null means nothing is drawn over the frame.
BeforePresentGLESHook s_BeforePresentHook = nullptr;
}

// There is a single slot: a new hook replaces the earlier one, and null removes it.
void SetBeforePresentGLESHook(BeforePresentGLESHook hook)
{
    s_BeforePresentHook = hook;
}

// Does nothing for a surface without a context or a layer renderbuffer, for example after
// DestroySystemRenderingSurfaceGLES. PreparePresentGLES must have run first for the frame to be in
// the layer.
void PresentGLES(TavixDisplaySurfaceGLES* surface)
{
    if (surface->context == nullptr || surface->layerColorRenderbuffer == 0)
        return;
    ScopedCurrentContext scope(surface->context);
    if (s_BeforePresentHook != nullptr)
        s_BeforePresentHook(surface);
    // Bound after the hook, because PresentRenderbuffer shows whatever is bound to
    // GL_RENDERBUFFER, and earlier work may have left another one there.
    GLES_CHK(eagl::gl2.BindRenderbuffer(GL_RENDERBUFFER, surface->layerColorRenderbuffer));
    surface->context->PresentRenderbuffer(GL_RENDERBUFFER);
}
