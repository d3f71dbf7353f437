// RenderSurfacesGLES20: render surfaces of the OpenGL ES 2.0 device over GL textures and renderbuffers, their
// destruction, resolve and grab.
#include "gfx/gles/GfxDeviceGLES.h"

#include "core/Log.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/gles/GLESExtensionFunctions.h"
#include "kits/eagl/GLES2Functions.h"

#include <GLES2/gl2ext.h>

#include <algorithm>

namespace
{
// Render-texture formats whose surfaces hold depth, not colour.
bool IsDepthRenderTextureFormat(int32_t format)
{
    // These are the same two indices that hold a zero in the ES 3.0 colour format table, so both
    // devices treat 1 and 3 as having no colour storage.
    return format == 1 || format == 3;
}

// ES 2.0 textures take unsized formats, so one value serves as both the internal format and the
// pixel format of TexImage2D, and the channel width comes from ColorTypeES2. The sRGB flag changes
// the answer for format 0 alone; format 4 gives GL_RGB with or without it.
GLenum ColorFormatES2(int32_t format, bool srgb)
{
    switch (format)
    {
    case 0: return srgb ? GLenum(GL_SRGB_ALPHA_EXT) : GLenum(GL_RGBA);
    case 4: return GL_RGB;
    case 12:
    case 13: return GL_RG_EXT;
    case 14:
    case 15:
    case 16: return GL_RED_EXT;
    default: return GL_RGBA;
    }
}

// The result must be used with ColorFormatES2 for the same format: 4 pairs GL_RGB with 5_6_5, and
// 13 pairs GL_RG_EXT with half floats.
GLenum ColorTypeES2(int32_t format, const GraphicsCaps& caps)
{
    switch (format)
    {
    case 0:
    case 16: return GL_UNSIGNED_BYTE;
    case 2:
    case 13:
    // The half-float token has one value in the OES extension and another in core ES 3.0, so it is
    // taken from the caps instead of being written here as a constant.
    case 15: return static_cast<GLenum>(caps.halfFloatType);
    case 4: return GL_UNSIGNED_SHORT_5_6_5;
    case 5: return GL_UNSIGNED_SHORT_4_4_4_4;
    case 6: return GL_UNSIGNED_SHORT_5_5_5_1;
    case 11:
    case 12:
    case 14: return GL_FLOAT;
    default: return 0;
    }
}

// Storage of the bound renderbuffer, multisampled where the surface asks for it and the driver can.
void AllocateRenderbufferES2(const RenderSurfaceGLES& surface, GLenum internalFormat, const GraphicsCaps& caps)
{
    // The entry point comes from an extension and can be null, so it is tested along with the cap.
    // If any of the three conditions fails, the surface silently gets single-sampled storage.
    const auto multisample = ActiveGLESExtensions().RenderbufferStorageMultisample;
    if (surface.samples > 1 && caps.hasMultisampleBuffers && multisample != nullptr)
        multisample(GL_RENDERBUFFER, surface.samples, internalFormat, surface.width, surface.height);
    else
        eagl::gl2.RenderbufferStorage(GL_RENDERBUFFER, internalFormat, surface.width, surface.height);
}
} // namespace

// The device has no multisampled surfaces (its caps say so): every surface is single-sampled.
RenderSurfaceBase* GfxDeviceGLES::CreateRenderColorSurface(GpuTextureId texture, int32_t width, int32_t height,
                                                             int32_t /*samples*/, int32_t dimension, int32_t format,
                                                             uint32_t createFlags)
{
    // The range test has to stand before the table lookup, because format is the index into
    // renderTextureFormatSupported. A refusal returns null before anything has been allocated or
    // registered.
    if (!caps.hasRenderToTexture || format < 0 || format >= kRenderTextureFormatCount ||
        !caps.renderTextureFormatSupported[format])
        return nullptr;
    auto* surface = new RenderSurfaceGLES(texture, width, height, 1, format, createFlags);
    surface->colorSurface = 1;
    // Dimension 4 is a cube map and every other value is treated as 2D. It must be set before
    // AllocateColorStorage, which picks its texture target from it.
    surface->dimension = dimension == 4 ? 4 : 2;
    AllocateColorStorage(*surface);
    ownSurfaces.insert(surface);
    return surface;
}

// Everything is read from the surface, so its fields must be filled in first. There are three
// outcomes: a depth format leaves the surface without a name, a zero texture id gives it a
// renderbuffer of its own, and any other id gives the texture fresh storage.
void GfxDeviceGLES::AllocateColorStorage(RenderSurfaceGLES& surface)
{
    const GpuTextureId texture = surface.textureID;
    const int32_t format = surface.format;
    if (texture.value != 0)
    {
        // The answer is not used: the storage is specified anew below whether or not the texture
        // already had a name.
        bool existed = false;
        surface.glName = FindOrCreateTextureName(texture, existed);
        surface.isTexture = true;
    }
    if (IsDepthRenderTextureFormat(format))
    {
        // The name is the depth surface's to fill; the colour side attaches nothing.
        surface.glName = 0;
        surface.isTexture = false;
        return;
    }

    const GLenum glFormat = ColorFormatES2(format, (surface.flags & kSurfaceSRGB) != 0);
    const GLenum glType = ColorTypeES2(format, caps);
    surface.internalFormat = glFormat;
    if (!surface.isTexture)
    {
        // Renderbuffers need a sized format, so the unsized one chosen above is replaced. Format 4
        // keeps its 5-6-5 layout and all others become RGBA8, so a half-float format 2 without a
        // texture is stored with 8 bits per channel.
        surface.internalFormat = format == 4 ? GLenum(GL_RGB565) : GLenum(GL_RGBA8_OES);
        eagl::gl2.GenRenderbuffers(1, &surface.glName);
        eagl::gl2.BindRenderbuffer(GL_RENDERBUFFER, surface.glName);
        AllocateRenderbufferES2(surface, surface.internalFormat, caps);
        // This flag makes DestroyRenderSurface delete the renderbuffer name; texture-backed
        // surfaces leave it unset and go through DeleteTexture instead.
        surface.ownsRenderbuffer = 1;
        return;
    }
    // The parameter and image calls below act on whatever texture is bound, so this bind must come
    // first.
    BindForUpload(texture, surface.dimension);
    // Sampled as drawn until the texture's own sampling parameters arrive: no mips, nothing wraps.
    const GLenum target = surface.dimension == 4 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    eagl::gl2.TexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    eagl::gl2.TexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    eagl::gl2.TexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    eagl::gl2.TexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (surface.dimension == 4)
    {
        // The six face targets are consecutive enums starting at POSITIVE_X, and each face needs
        // storage of the same size. The null pointer reserves memory and leaves the pixels
        // undefined until something is drawn.
        for (GLenum face = 0; face < 6; ++face)
            eagl::gl2.TexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, static_cast<GLint>(glFormat),
                                 surface.width, surface.height, 0, glFormat, glType, nullptr);
    }
    else
    {
        eagl::gl2.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(glFormat), surface.width, surface.height, 0,
                             glFormat, glType, nullptr);
    }
    // Level 0 has no defined contents yet, so this call serves to create the lower levels;
    // GenerateSurfaceMips fills them from real pixels.
    if ((surface.flags & kSurfaceMipmapped) != 0)
        eagl::gl2.GenerateMipmap(surface.dimension == 4 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D);
}

// Unlike the colour side, this does not refuse a format. With depth format 0 and no texture the
// caller still gets a registered surface, but one without GL storage.
RenderSurfaceBase* GfxDeviceGLES::CreateRenderDepthSurface(GpuTextureId texture, int32_t width, int32_t height,
                                                             int32_t /*samples*/, int32_t /*dimension*/,
                                                             int32_t depthFormat, uint32_t createFlags)
{
    auto* surface = new RenderSurfaceGLES(texture, width, height, 1, depthFormat, createFlags);
    AllocateDepthStorage(*surface);
    ownSurfaces.insert(surface);
    return surface;
}

// First chooses formats from the depth format and the caps, then puts them into a texture or a
// renderbuffer. Depth format 2 takes packed 24-bit depth with 8-bit stencil if available, else
// plain 24-bit depth, else what the lower branches give; other formats get 16 bits.
void GfxDeviceGLES::AllocateDepthStorage(RenderSurfaceGLES& surface)
{
    const int32_t depthFormat = surface.format;
    GLenum renderbufferFormat = GL_DEPTH_COMPONENT16;
    GLenum textureFormat = GL_DEPTH_COMPONENT;
    GLenum textureType = GL_UNSIGNED_SHORT;
    if (depthFormat == 2 && caps.hasPackedDepthStencil)
    {
        surface.packedDepthStencil = 1;
        renderbufferFormat = GL_DEPTH24_STENCIL8_OES;
        textureFormat = GL_DEPTH_STENCIL_OES;
        textureType = GL_UNSIGNED_INT_24_8_OES;
    }
    else if (depthFormat == 2 && caps.hasDepth24)
    {
        renderbufferFormat = GL_DEPTH_COMPONENT24_OES;
        textureType = GL_UNSIGNED_INT;
    }
    else if (caps.hasNVDepthNonlinear)
    {
        // This affects renderbuffers alone: a texture keeps the plain 16-bit format and type set
        // at the top.
        renderbufferFormat = GL_DEPTH_COMPONENT16_NONLINEAR_NV;
    }
    // The renderbuffer format is recorded even when the storage turns out to be a texture, whose
    // own format is the unsized textureFormat.
    surface.internalFormat = renderbufferFormat;

    const GpuTextureId texture = surface.textureID;
    // The name is looked up, not created as on the colour side. If the lookup gives zero, the
    // surface falls through to the renderbuffer branch although it has a texture id.
    const uint32_t name = texture.value != 0 ? GetNativeTextureID(texture) : 0;
    if (name != 0)
    {
        surface.glName = name;
        surface.isTexture = true;
        BindForUpload(texture, 2);
        eagl::gl2.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(textureFormat), surface.width, surface.height, 0,
                             textureFormat, textureType, nullptr);
        eagl::gl2.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        eagl::gl2.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        eagl::gl2.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        eagl::gl2.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // With comparison on, a shadow sampler returns the result of the test and not the stored
        // depth: a reference of 0.4 against a stored 0.5 passes under GL_LEQUAL.
        if ((surface.flags & kSurfaceShadowMap) != 0)
        {
            eagl::gl2.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE_EXT, GL_COMPARE_REF_TO_TEXTURE_EXT);
            eagl::gl2.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC_EXT, GL_LEQUAL);
        }
        BindTexture2DDirect(0, 0);
    }
    else if (depthFormat != 0)
    {
        eagl::gl2.GenRenderbuffers(1, &surface.glName);
        eagl::gl2.BindRenderbuffer(GL_RENDERBUFFER, surface.glName);
        AllocateRenderbufferES2(surface, renderbufferFormat, caps);
        surface.ownsRenderbuffer = 1;
    }
}

// The pointer is taken by reference so that the caller's copy is cleared too. Null and back buffer
// surfaces are left untouched, and so is the pointer to them.
void GfxDeviceGLES::DestroyRenderSurface(RenderSurfaceBase*& base)
{
    auto* surface = static_cast<RenderSurfaceGLES*>(base);
    if (surface == nullptr || surface->backBuffer)
        return;
    base = nullptr;
    ownSurfaces.erase(surface);
    // Framebuffers first: the attachments must not outlive the names GL may hand out again.
    targets.RemoveSurface(surface);
    // A colour surface of format 1 or 3 keeps its textureID but has isTexture false, so it does
    // not delete the texture that its depth surface fills.
    if (surface->isTexture && surface->textureID.value != 0)
        DeleteTexture(surface->textureID);
    if (surface->ownsRenderbuffer && surface->glName != 0)
        eagl::gl2.DeleteRenderbuffers(1, &surface->glName);
    // The blend state's colour mask may have been made for the lost target.
    currentBlendState = nullptr;
    delete surface;
}

// Sends nothing to GL; it marks the surface so that its old contents may be dropped or cleared
// later. A surface that is not in the pending setup is ignored.
void GfxDeviceGLES::TouchRenderSurface(RenderSurfaceBase* base)
{
    auto* surface = static_cast<RenderSurfaceGLES*>(base);
    if (surface == nullptr)
        return;
    const GLESRenderTargetSetup& pending = targets.Pending();
    // Colour surfaces are compared with slot 0 alone, so one pending in slot 1 does not count as
    // requested.
    const bool requested = surface->colorSurface ? pending.count > 0 && pending.colors[0] == surface
                                                 : pending.depth == surface;
    if (!requested)
        return;
    if (caps.hasDiscardFramebuffer)
        surface->discardPending = 1;
    if (caps.clearsDiscardedSurfaces)
        surface->clearPending = 1;
}

// The lower levels are computed from level 0, so drawing into the surface must be finished first.
// The surface must be backed by a texture.
void GfxDeviceGLES::GenerateSurfaceMips(RenderSurfaceGLES& surface)
{
    BindForUpload(surface.textureID, surface.dimension);
    eagl::gl2.GenerateMipmap(surface.dimension == 4 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D);
}

void GfxDeviceGLES::ResolveColorSurface(RenderSurfaceBase* sourceBase, RenderSurfaceBase* destinationBase)
{
    auto* source = static_cast<RenderSurfaceGLES*>(sourceBase);
    auto* destination = static_cast<RenderSurfaceGLES*>(destinationBase);
    if (source == nullptr || destination == nullptr || !source->colorSurface || !destination->colorSurface)
    {
        WarningString("RenderTexture: Resolving non-color surfaces.");
        return;
    }
    // The copy goes one way, from a renderbuffer into a texture. A zero name means the surface got
    // no storage, as with the depth formats.
    if (source->isTexture || source->glName == 0 || !destination->isTexture || destination->glName == 0)
    {
        WarningString("RenderTexture: Resolving NULL buffers.");
        return;
    }
    const auto resolve = ActiveGLESExtensions().ResolveMultisampleFramebuffer;
    if (!caps.hasAppleMultisample || resolve == nullptr)
        return;
    const GLESRenderTargetSetup into{{destination}, nullptr, 1, 0, -1};
    const GLESRenderTargetSetup from{{source}, nullptr, 1, 0, -1};
    // Both framebuffers are fetched before either is bound, so nothing the lookups do to the
    // bindings can disturb the pair that resolve() reads.
    const uint32_t drawFramebuffer = targets.FramebufferOf(into);
    const uint32_t readFramebuffer = targets.FramebufferOf(from);
    targets.BindRaw(GL_DRAW_FRAMEBUFFER_APPLE, drawFramebuffer);
    targets.BindRaw(GL_READ_FRAMEBUFFER_APPLE, readFramebuffer);
    // The call takes no arguments: its source and destination are whatever is bound to the read
    // and draw targets, and it covers the whole surface.
    resolve();
    targets.RebindApplied();
}

void GfxDeviceGLES::GrabIntoRenderSurface(RenderSurfaceBase* base, int32_t x, int32_t y, int32_t width,
                                            int32_t height)
{
    auto* destination = static_cast<RenderSurfaceGLES*>(base);
    if (destination == nullptr || destination->backBuffer || !destination->isTexture || destination->glName == 0)
        return;
    // The copy below reads from the bound framebuffer, so targets that were requested but not yet
    // bound must be bound now, or the pixels would come from the previous ones.
    targets.BindPending();
    BindTexture2DDirect(0, destination->glName);
    // x and y are the lower-left corner in the source; the pixels land at the origin of level 0.
    // The texture's size and format stay as they were allocated.
    eagl::gl2.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
}
