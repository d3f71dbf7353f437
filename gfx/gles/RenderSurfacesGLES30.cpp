// RenderSurfacesGLES30: render surfaces of the OpenGL ES 3.0 device in sized formats, and the resolve and grab
// paths that framebuffer blits make possible.
#include "gfx/gles/GfxDeviceGLES30.h"

#include "core/Log.h"
#include "gfx/GraphicsCaps.h"
#include "kits/eagl/GLES2Functions.h"
#include "kits/eagl/GLES3Functions.h"

#include <GLES3/gl3.h>

#include <algorithm>

namespace
{
// The render texture format is the index. A zero entry, at 1 and 3, tells AllocateColorStorage to
// allocate nothing. Negative values give zero as well, while values past the last entry, 19, fall
// back to GL_RGBA8.
GLenum ColorInternalFormatES3(int32_t format)
{
    static const GLenum kFormats[] = {GL_RGBA8,   0,        GL_RGBA16F, 0,       GL_RGB565, GL_RGBA4,
                                      GL_RGB5_A1, GL_RGBA8, GL_RGB10_A2, GL_R11F_G11F_B10F, GL_RGBA8,
                                      GL_RGBA32F, GL_RG32F, GL_RG16F,   GL_R32F, GL_R16F,  GL_R8,
                                      GL_RGBA32I, GL_RG32I, GL_R32I};
    if (format < 0)
        return 0;
    if (format >= static_cast<int32_t>(sizeof(kFormats) / sizeof(kFormats[0])))
        return GL_RGBA8;
    return kFormats[format];
}

// A shadow map gets a depth-only format: 1 gives 16 bits, 2 gives 24, and others give zero.
// Without the shadow flag, 1 and 2 both become packed 24-bit depth with 8-bit stencil.
GLenum DepthInternalFormatES3(int32_t depthFormat, bool shadowMap)
{
    if (shadowMap)
        return depthFormat == 1 ? GLenum(GL_DEPTH_COMPONENT16) : depthFormat == 2 ? GLenum(GL_DEPTH_COMPONENT24) : 0;
    return depthFormat == 0 ? GLenum(GL_STENCIL_INDEX8) : GLenum(GL_DEPTH24_STENCIL8);
}

// The format and type that go with a sized internal format; zeros for formats outside the table.
void MatchingFormatES3(GLenum internalFormat, GLenum& outFormat, GLenum& outType)
{
    struct Row
    {
        GLenum internal, format, type;
    };
    // ES 3.0 accepts only certain combinations of internal format, format and type in TexImage2D,
    // even when no pixels are passed. A sized format added to the tables above therefore needs a
    // row here before a texture can use it.
    static const Row kRows[] = {
        {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
        {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE},
        {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE},
        {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT},
        {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
        {GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
        {GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1},
        {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV},
        {GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV},
        {GL_RGBA32F, GL_RGBA, GL_FLOAT},
        {GL_RG32F, GL_RG, GL_FLOAT},
        {GL_RG16F, GL_RG, GL_HALF_FLOAT},
        {GL_R32F, GL_RED, GL_FLOAT},
        {GL_R16F, GL_RED, GL_HALF_FLOAT},
        {GL_R8, GL_RED, GL_UNSIGNED_BYTE},
        {GL_RGBA32I, GL_RGBA_INTEGER, GL_INT},
        {GL_RG32I, GL_RG_INTEGER, GL_INT},
        {GL_R32I, GL_RED_INTEGER, GL_INT},
        {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT},
        {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT},
        {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT},
        {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8},
        {GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV},
    };
    // Set before the search so that both outputs are defined when no row matches, as for
    // GL_STENCIL_INDEX8.
    outFormat = 0;
    outType = 0;
    for (const Row& row : kRows)
    {
        if (row.internal == internalFormat)
        {
            outFormat = row.format;
            outType = row.type;
            return;
        }
    }
}

// GL rejects a colour blit between integer and non-integer buffers, so the grab uses this to stop
// early with a message. The three formats are the integer ones in the colour table.
bool IsIntegerFormatES3(GLenum format)
{
    return format == GL_R32I || format == GL_RG32I || format == GL_RGBA32I;
}

// Channels of a colour format for the grab's copy path, negative for formats it does not take; alpha is a flag.
int32_t GrabChannelsES3(GLenum format, bool& outAlpha)
{
    // Cleared first, so that the cases without alpha and the default leave a defined value.
    outAlpha = false;
    switch (format)
    {
    case GL_RGBA4:
    case GL_RGB5_A1:
    case GL_RGBA8:
    case GL_RGB10_A2:
    case GL_RGBA32F:
    case GL_RGBA16F:
    case GL_RGBA32I:
        outAlpha = true;
        return 4;
    case GL_RGB565:
    case GL_R11F_G11F_B10F:
        return 3;
    case GL_RG16F:
    case GL_RG32F:
    case GL_RG32I:
        return 2;
    case GL_R8:
    case GL_R16F:
    case GL_R32F:
    case GL_R32I:
        return 1;
    default:
        // GL_SRGB8_ALPHA8 and the depth formats end up here, and the negative count sends the grab
        // to its blit path.
        return -1;
    }
}

// Samples of a surface: renderbuffers take what was asked, up to what the driver allows; textures hold one sample
// (a multisampled render texture draws into a renderbuffer and resolves into its texture).
int32_t RenderbufferSamplesES3(GpuTextureId texture, int32_t samples)
{
    // Any texture-backed surface gets 1 here, whatever count was asked for.
    if (texture.value != 0 || samples < 2)
        return 1;
    // Starts at 1 so that a failed query still leaves a usable limit. With a limit of 4, a request
    // for 8 gives 4 and a request for 2 stays 2.
    GLint maxSamples = 1;
    eagl::gl2.GetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    return std::max(1, std::min(samples, static_cast<int32_t>(maxSamples)));
}

// The surface's internalFormat, size and samples must be set beforehand. The sample count has
// already been limited by RenderbufferSamplesES3 when the surface was created.
void AllocateRenderbufferES3(RenderSurfaceGLES& surface)
{
    eagl::gl2.GenRenderbuffers(1, &surface.glName);
    eagl::gl2.BindRenderbuffer(GL_RENDERBUFFER, surface.glName);
    if (surface.samples < 2)
        eagl::gl2.RenderbufferStorage(GL_RENDERBUFFER, surface.internalFormat, surface.width, surface.height);
    else
        eagl::gl3.RenderbufferStorageMultisample(GL_RENDERBUFFER, surface.samples, surface.internalFormat,
                                                 surface.width, surface.height);
    surface.ownsRenderbuffer = 1;
}
} // namespace

// Gives the surface's texture new level 0 storage in its sized internalFormat, which must be
// chosen before the call. The texture is still bound on return, and AllocateDepthStorage relies on
// that.
void GfxDeviceGLES30::SpecifySurfaceTexture(RenderSurfaceGLES& surface)
{
    GLenum format = 0;
    GLenum type = 0;
    MatchingFormatES3(surface.internalFormat, format, type);
    BindForUpload(surface.textureID, surface.dimension);
    const GLenum target = surface.dimension == 4 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    // Sampled as drawn until the texture's own sampling parameters arrive: no mips, nothing wraps.
    eagl::gl2.TexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    eagl::gl2.TexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    eagl::gl2.TexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    eagl::gl2.TexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A cube map needs storage for each of its six faces, while a 2D texture goes through the loop
    // once with its own target.
    const int32_t faces = surface.dimension == 4 ? 6 : 1;
    for (int32_t face = 0; face < faces; ++face)
    {
        const GLenum faceTarget = surface.dimension == 4 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face)
                                                         : GLenum(GL_TEXTURE_2D);
        // No pixels are passed, so the contents are undefined until the first draw or clear.
        // Specifying the level again keeps the texture name and replaces its storage.
        eagl::gl2.TexImage2D(faceTarget, 0, static_cast<GLint>(surface.internalFormat), surface.width,
                             surface.height, 0, format, type, nullptr);
    }
    // Creates the levels below level 0, so it has to follow the loop that gives every face its
    // storage.
    if ((surface.flags & kSurfaceMipmapped) != 0)
        eagl::gl2.GenerateMipmap(target);
}

// Returns true when the storage is a texture, which is then still bound, and false for a
// renderbuffer. The caller uses this to decide whether texture parameters can be set.
bool GfxDeviceGLES30::AllocateSurfaceStorage(RenderSurfaceGLES& surface)
{
    if (surface.textureID.value == 0)
    {
        AllocateRenderbufferES3(surface);
        return false;
    }
    bool existed = false;
    surface.glName = FindOrCreateTextureName(surface.textureID, existed);
    surface.isTexture = true;
    SpecifySurfaceTexture(surface);
    return true;
}

RenderSurfaceBase* GfxDeviceGLES30::CreateRenderColorSurface(GpuTextureId texture, int32_t width, int32_t height,
                                                             int32_t samples, int32_t dimension, int32_t format,
                                                             uint32_t createFlags)
{
    // Texture storage can be made for 2D (2) and cube (4) alone, so a texture of dimension 3 is
    // refused. With kSurfaceNoStorage it is let through, since nothing will be allocated for it.
    if (texture.value != 0 && dimension != 2 && dimension != 4 && (createFlags & kSurfaceNoStorage) == 0)
        return nullptr;
    auto* surface = new RenderSurfaceGLES(texture, width, height, RenderbufferSamplesES3(texture, samples), format, createFlags);
    surface->colorSurface = 1;
    surface->dimension = dimension == 4 ? 4 : 2;
    AllocateColorStorage(*surface);
    ownSurfaces.insert(surface);
    return surface;
}

// Without storage the surface keeps no GL name, and GrabIntoRenderSurface then leaves it alone.
void GfxDeviceGLES30::AllocateColorStorage(RenderSurfaceGLES& surface)
{
    if ((surface.flags & kSurfaceNoStorage) != 0)
        return;
    // The sRGB flag overrides the requested format: format 2 with the flag is stored as 8-bit sRGB
    // with alpha, not as half floats.
    surface.internalFormat = (surface.flags & kSurfaceSRGB) != 0 ? GLenum(GL_SRGB8_ALPHA8)
                                                                  : ColorInternalFormatES3(surface.format);
    // Depth and shadow-map formats hold no colour: the depth surface beside this one does the work.
    if (surface.internalFormat != 0)
        AllocateSurfaceStorage(surface);
}

RenderSurfaceBase* GfxDeviceGLES30::CreateRenderDepthSurface(GpuTextureId texture, int32_t width, int32_t height,
                                                             int32_t samples, int32_t /*dimension*/,
                                                             int32_t depthFormat, uint32_t createFlags)
{
    auto* surface = new RenderSurfaceGLES(texture, width, height, RenderbufferSamplesES3(texture, samples), depthFormat, createFlags);
    AllocateDepthStorage(*surface);
    ownSurfaces.insert(surface);
    return surface;
}

void GfxDeviceGLES30::AllocateDepthStorage(RenderSurfaceGLES& surface)
{
    // Such a surface is still registered and returned by CreateRenderDepthSurface, just without
    // any GL storage behind it.
    if (surface.format == 0 || (surface.flags & kSurfaceNoStorage) != 0)
        return;
    const bool shadowMap = (surface.flags & kSurfaceShadowMap) != 0;
    surface.internalFormat = DepthInternalFormatES3(surface.format, shadowMap);
    // Derived from the format actually chosen, so a shadow map, which has no stencil, gets 0 and
    // an ordinary depth surface gets 1.
    surface.packedDepthStencil = surface.internalFormat == GL_DEPTH24_STENCIL8 ? 1 : 0;
    // Renderbuffers cannot be sampled, so they have no comparison state to set.
    if (!AllocateSurfaceStorage(surface))
        return;
    if (shadowMap)
    {
        // Relies on AllocateSurfaceStorage having left this surface's texture bound. Shadow
        // lookups then return whether the reference is less than or equal to the stored depth.
        eagl::gl2.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        eagl::gl2.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
}

// Copies depth from the framebuffer bound on entry into the given depth surface. The colour
// surface takes part in building the destination framebuffer, but none of its pixels are written.
void GfxDeviceGLES30::ResolveRenderTexture(RenderSurfaceBase* colorBase, RenderSurfaceBase* depthBase)
{
    auto* color = static_cast<RenderSurfaceGLES*>(colorBase);
    auto* depth = static_cast<RenderSurfaceGLES*>(depthBase);
    if (depth == nullptr)
        return;
    // Must be read before the binds below replace it, because it is the source of the blit.
    const uint32_t readFramebuffer = targets.BoundFramebuffer();
    const uint32_t drawFramebuffer = targets.FramebufferOf(GLESRenderTargetSetup{{color}, depth, 1, 0, -1});
    // Only depth is copied: the destination reads no colour.
    targets.BindRaw(GL_FRAMEBUFFER, drawFramebuffer);
    // The read buffer belongs to the framebuffer bound for reading. That is why the destination
    // was bound to both targets for this call, and why the real source is bound for reading only
    // afterwards.
    eagl::gl3.ReadBuffer(GL_NONE);
    targets.BindRaw(GL_READ_FRAMEBUFFER, readFramebuffer);
    targets.BindRaw(GL_DRAW_FRAMEBUFFER, drawFramebuffer);
    // Depth blits require GL_NEAREST, and a multisampled source requires equal rectangles, so both
    // use the depth surface's full size.
    eagl::gl3.BlitFramebuffer(0, 0, depth->width, depth->height, 0, 0, depth->width, depth->height,
                              GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    targets.RebindApplied();
}

void GfxDeviceGLES30::TouchRenderSurface(RenderSurfaceBase* base)
{
    auto* surface = static_cast<RenderSurfaceGLES*>(base);
    // If the surface's attachments are bound and could be invalidated at once, the work is done.
    // Otherwise the request is remembered in discardPending.
    if (surface == nullptr || targets.InvalidateBoundAttachmentsOf(surface))
        return;
    surface->discardPending = 1;
}

// Blits the source's colour attachment out of the currently bound framebuffer. The source surface
// serves to find the attachment, and the size comes from the destination.
void GfxDeviceGLES30::ResolveColorSurface(RenderSurfaceBase* sourceBase, RenderSurfaceBase* destinationBase)
{
    auto* source = static_cast<RenderSurfaceGLES*>(sourceBase);
    auto* destination = static_cast<RenderSurfaceGLES*>(destinationBase);
    if (source == nullptr || destination == nullptr)
        return;
    const uint32_t drawFramebuffer = targets.FramebufferOf(GLESRenderTargetSetup{{destination}, nullptr, 1, 0, -1});
    const GLESRenderTargetSetup& current = targets.Pending();
    // Finds the slot that holds the source, because a blit reads from one attachment: a source in
    // slot 2 is read through GL_COLOR_ATTACHMENT0 + 2.
    int32_t index = 0;
    while (index < current.count && current.colors[index] != source)
        ++index;
    const uint32_t readFramebuffer = targets.BoundFramebuffer();
    GLint previousReadBuffer = GL_BACK;
    // The blit below changes the read buffer of the bound framebuffer, so the current value is
    // saved here and put back at the end.
    eagl::gl2.GetIntegerv(GL_READ_BUFFER, &previousReadBuffer);
    targets.BindRaw(GL_READ_FRAMEBUFFER, readFramebuffer);
    targets.BindRaw(GL_DRAW_FRAMEBUFFER, drawFramebuffer);
    // The default framebuffer has no numbered colour attachments; its pixels are read through
    // GL_BACK.
    const GLenum readBuffer = readFramebuffer == 0 ? GLenum(GL_BACK) : GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(index);
    eagl::gl3.ReadBuffer(readBuffer);
    // Both rectangles are the same, so nothing is scaled, and a multisampled source is resolved as
    // it is copied.
    eagl::gl3.BlitFramebuffer(0, 0, destination->width, destination->height, 0, 0, destination->width,
                              destination->height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    targets.RebindApplied();
    // The read buffer is state of the framebuffer bound for reading, so the old value can go back
    // only after RebindApplied has replaced the bindings used for the blit.
    eagl::gl3.ReadBuffer(static_cast<GLenum>(previousReadBuffer));
}

// Copies a rectangle of the current colour target to the origin of the destination. A direct
// texture copy is tried first for the back buffer; other cases use a blit, with a resolve in
// between if a multisampled source needs one.
void GfxDeviceGLES30::GrabIntoRenderSurface(RenderSurfaceBase* base, int32_t x, int32_t y, int32_t width,
                                            int32_t height)
{
    auto* destination = static_cast<RenderSurfaceGLES*>(base);
    if (destination == nullptr)
        return;
    if (destination->samples >= 2)
    {
        ErrorString("GrabIntoRenderTexture(): Grabbing to MSAA RenderSurfaces is not supported");
        return;
    }
    // The source: the bound target's first colour surface, or the back buffer's.
    const bool backBuffer = targets.Applied() == targets.BackBufferSetup();
    const GLESRenderTargetSetup& current = backBuffer ? targets.BackBufferSetup() : targets.Pending();
    const RenderSurfaceGLES* sourceSurface = current.count > 0 ? current.colors[0] : nullptr;
    GLenum sourceFormat = sourceSurface != nullptr ? sourceSurface->internalFormat : 0;
    // For a render target the surface's own sample count decides; the back buffer is also checked
    // through GL below.
    bool sourceMultisampled = sourceSurface != nullptr && sourceSurface->samples > 1;
    if (backBuffer)
    {
        // The back buffer belongs to the window system, so GL is asked about its samples in
        // addition to what the surface object records.
        GLint sampleBuffers = 0;
        GLint samples = 0;
        eagl::gl2.GetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
        eagl::gl2.GetIntegerv(GL_SAMPLES, &samples);
        sourceMultisampled = sourceMultisampled || sampleBuffers > 0 || samples > 1;
        // What the back buffer's bit depths say it holds, not what the shell asked for.
        sourceFormat = backBufferInternalFormat != 0 ? backBufferInternalFormat : GLenum(GL_RGBA8);
    }
    const GLenum destinationFormat = destination->internalFormat;
    if (IsIntegerFormatES3(sourceFormat) != IsIntegerFormatES3(destinationFormat))
    {
        ErrorString("GrabIntoRenderTexture(): Conversion between integer and non-integer RenderSurfaces is not "
                    "supported");
        return;
    }
    // Surfaces created with kSurfaceNoStorage, or in a format that holds no colour, have no name
    // and nothing to copy into.
    if (destination->glName == 0)
        return;

    // The direct copy cannot read a multisampled framebuffer and here targets a plain 2D texture,
    // so any other combination goes on to the blit.
    if (destination->isTexture && destination->dimension == 2 && backBuffer && !sourceMultisampled)
    {
        bool sourceAlpha = false;
        bool destinationAlpha = false;
        const int32_t sourceChannels = GrabChannelsES3(sourceFormat, sourceAlpha);
        const int32_t destinationChannels = GrabChannelsES3(destinationFormat, destinationAlpha);
        // A framebuffer copy can drop channels but not invent them. GL_RGBA8 into GL_RGB565 passes
        // with 4 against 3; GL_RGB565 into GL_RGBA8 fails with 3 against 4 and is blitted instead.
        if (sourceChannels >= 0 && destinationChannels >= 0 && sourceChannels >= destinationChannels &&
            (sourceAlpha || !destinationAlpha))
        {
            BindTexture2DDirect(0, destination->glName);
            eagl::gl2.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
            return;
        }
    }

    // Blit path: from the bound framebuffer into the destination's own.
    const uint32_t readFramebuffer = targets.BoundFramebuffer();
    const uint32_t drawFramebuffer = targets.FramebufferOf(GLESRenderTargetSetup{{destination}, nullptr, 1, 0, -1});
    // Render targets are read through their first colour attachment, matching the surface that
    // sourceFormat was taken from.
    const GLenum readBuffer = readFramebuffer == 0 ? GLenum(GL_BACK) : GLenum(GL_COLOR_ATTACHMENT0);
    uint32_t resolvedFramebuffer = 0;
    uint32_t resolvedRenderbuffer = 0;
    uint32_t blitSource = readFramebuffer;
    int32_t fromX = x;
    int32_t fromY = y;
    // A grab from the origin in the same format can resolve straight into the destination, because
    // its source and destination rectangles are equal. A grab at x = 16, or one that changes
    // format, needs the intermediate buffer.
    if (sourceMultisampled && (sourceFormat != destinationFormat || x != 0 || y != 0))
    {
        // A multisampled source is resolved whole first: a blit out of it may neither convert nor offset.
        const int32_t sourceWidth = sourceSurface != nullptr && !backBuffer ? sourceSurface->width : x + width;
        // A render surface knows its size. For the back buffer the area from the origin to the far
        // edge of the rectangle is enough: y = 20 and height = 100 give 120 rows.
        const int32_t sourceHeight = sourceSurface != nullptr && !backBuffer ? sourceSurface->height : y + height;
        eagl::gl2.GenRenderbuffers(1, &resolvedRenderbuffer);
        eagl::gl2.BindRenderbuffer(GL_RENDERBUFFER, resolvedRenderbuffer);
        // Single-sampled and in the source's own format, so that the first blit does nothing but
        // resolve; any conversion is left to the second.
        eagl::gl2.RenderbufferStorage(GL_RENDERBUFFER, sourceFormat, sourceWidth, sourceHeight);
        eagl::gl2.GenFramebuffers(1, &resolvedFramebuffer);
        // The attachment call below acts on the bound framebuffer, so the new one has to be bound
        // for drawing first.
        targets.BindRaw(GL_DRAW_FRAMEBUFFER, resolvedFramebuffer);
        eagl::gl2.FramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                          resolvedRenderbuffer);
        targets.BindRaw(GL_READ_FRAMEBUFFER, readFramebuffer);
        eagl::gl3.ReadBuffer(readBuffer);
        // Equal rectangles, as a multisampled read requires. Pixels keep their positions, so fromX
        // and fromY stay valid for the second blit.
        eagl::gl3.BlitFramebuffer(0, 0, sourceWidth, sourceHeight, 0, 0, sourceWidth, sourceHeight,
                                  GL_COLOR_BUFFER_BIT, GL_NEAREST);
        blitSource = resolvedFramebuffer;
    }
    targets.BindRaw(GL_READ_FRAMEBUFFER, blitSource);
    // Set again because the read framebuffer may have changed to the intermediate one, whose image
    // is at attachment 0.
    eagl::gl3.ReadBuffer(blitSource == 0 ? GLenum(GL_BACK) : GLenum(GL_COLOR_ATTACHMENT0));
    targets.BindRaw(GL_DRAW_FRAMEBUFFER, drawFramebuffer);
    // Moves the rectangle from its offset to the origin at the same size, and converts the format
    // where the two differ.
    eagl::gl3.BlitFramebuffer(fromX, fromY, fromX + width, fromY + height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                              GL_NEAREST);
    targets.RebindApplied();
    // Comes after the rebind so that it applies to the restored framebuffer: the back buffer reads
    // from GL_BACK again and a render target from its first attachment.
    eagl::gl3.ReadBuffer(readFramebuffer == 0 ? GLenum(GL_BACK) : GLenum(GL_COLOR_ATTACHMENT0));
    // The temporary objects go last: deleting a framebuffer while it is bound would reset that
    // binding to the default framebuffer.
    if (resolvedFramebuffer != 0)
    {
        eagl::gl2.DeleteFramebuffers(1, &resolvedFramebuffer);
        eagl::gl2.DeleteRenderbuffers(1, &resolvedRenderbuffer);
    }
}
