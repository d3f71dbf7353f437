// RenderSurfaceGLES: the framebuffer cache and the bound target of both OpenGL ES devices.
#include "gfx/gles/RenderSurfaceGLES.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/gles/GLESExtensionFunctions.h"
#include "kits/eagl/GLES2Functions.h"

#include <GLES2/gl2ext.h>

namespace
{
// An OpenGL ES 3.0 name; only the 3.0 device's framebuffers take it.
constexpr GLenum kGLDepthStencilAttachment = 0x821A;

// Works on whatever is bound to GL_FRAMEBUFFER, so the caller binds the target first. Mip level
// and face have no meaning for a renderbuffer and are ignored there; the face counts only for cube
// textures.
void AttachSurfaceGLES(GLenum attachment, const RenderSurfaceGLES& surface, int32_t mipLevel, int32_t face)
{
    if (!surface.isTexture)
        eagl::gl2.FramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, surface.glName);
    else if (surface.dimension == 4)
        eagl::gl2.FramebufferTexture2D(GL_FRAMEBUFFER, attachment, GLESCubeFaceTarget(face), surface.glName,
                                       mipLevel);
    else
        eagl::gl2.FramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, surface.glName, mipLevel);
}

const char* FramebufferStatusName(GLenum status)
{
    switch (status)
    {
    case GL_FRAMEBUFFER_COMPLETE: return "COMPLETE";
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT: return "INCOMPLETE_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT: return "INCOMPLETE_MISSING_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS: return "INCOMPLETE_DIMENSIONS";
    case GL_FRAMEBUFFER_UNSUPPORTED: return "UNSUPPORTED";
    // Also reached for 0, which GL returns when the status check itself fails.
    default: return "unknown error";
    }
}

bool SetupUses(const GLESRenderTargetSetup& setup, const RenderSurfaceGLES* surface)
{
    // Unused slots hold null, so a null surface would otherwise match them.
    if (surface == nullptr)
        return false;
    if (setup.depth == surface)
        return true;
    for (int32_t i = 0; i < setup.count && i < 4; ++i)
    {
        if (setup.colors[i] == surface)
            return true;
    }
    return false;
}

// The attachments of the setup's surfaces marked discardable, the marks cleared. The system framebuffer names
// its buffers (GL_COLOR, GL_DEPTH, GL_STENCIL), a framebuffer object its attachments.
int32_t CollectDiscardableAttachments(const GLESRenderTargetSetup& setup, bool systemFramebuffer, GLenum out[6])
{
    // Six entries are enough: at most four colours, then depth and stencil.
    int32_t count = 0;
    for (int32_t i = 0; i < setup.count && i < 4; ++i)
    {
        RenderSurfaceGLES* color = setup.colors[i];
        if (color == nullptr || !color->discardPending)
            continue;
        // The mark is used up here, so contents drawn later are not dropped by the next switch.
        color->discardPending = 0;
        // The name follows the slot, not the place in the list: if only slot 2 is marked, out[0]
        // is GL_COLOR_ATTACHMENT2.
        out[count++] = systemFramebuffer ? GLenum(GL_COLOR_EXT) : GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i);
    }
    if (setup.depth != nullptr && setup.depth->discardPending)
    {
        setup.depth->discardPending = 0;
        out[count++] = systemFramebuffer ? GLenum(GL_DEPTH_EXT) : GLenum(GL_DEPTH_ATTACHMENT);
        out[count++] = systemFramebuffer ? GLenum(GL_STENCIL_EXT) : GLenum(GL_STENCIL_ATTACHMENT);
    }
    return count;
}
} // namespace

uint32_t GLESCubeFaceTarget(int32_t face)
{
    if (face < 0)
        return GL_TEXTURE_CUBE_MAP_POSITIVE_X;
    if (face > 5)
        return GL_TEXTURE_CUBE_MAP_NEGATIVE_Z;
    // GL numbers the six face targets in a row as +X, -X, +Y, -Y, +Z, -Z, so face 3 gives -Y. The
    // checks above keep the sum inside that row.
    return GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<uint32_t>(face);
}

// Nothing is bound yet. The binding starts out of date, so the first BindPending goes to GL even
// though the recorded framebuffer is already 0.
GLESRenderTargets::GLESRenderTargets(bool bindImmediately, std::function<void(uint32_t flags)> clear,
                                     std::function<void(RenderSurfaceGLES& surface)> mips)
    : immediate(bindImmediately), clearSurfaces(std::move(clear)), generateMips(std::move(mips))
{
}

GLESRenderTargets::~GLESRenderTargets()
{
    for (auto& [setup, framebuffer] : framebuffers)
    {
        // Names registered by the shell belong to it and are left alone. Deleting needs the GL
        // context that made the names to be current.
        if (framebuffer.owned && framebuffer.name != 0)
            eagl::gl2.DeleteFramebuffers(1, &framebuffer.name);
    }
}

void GLESRenderTargets::RegisterFramebuffer(RenderSurfaceGLES* color, RenderSurfaceGLES* depth, uint32_t framebuffer)
{
    // The key must have the same count, mip level and face as the one SetBackBuffer builds;
    // otherwise the back buffer would not find the shell's framebuffer and a second one would be
    // made for the pair.
    GLESRenderTargetSetup setup{{color}, depth, 1, 0, -1};
    CachedFramebuffer& entry = framebuffers[setup];
    // A framebuffer made here earlier for the same pair would leak when its entry is overwritten.
    // A new entry has name 0 and is not owned, so nothing is deleted for it.
    if (entry.owned && entry.name != 0 && entry.name != framebuffer)
        eagl::gl2.DeleteFramebuffers(1, &entry.name);
    entry = CachedFramebuffer{framebuffer, false};
    if (appliedCurrent && applied == setup)
        appliedCurrent = false; // the name behind the bound setup changed
}

void GLESRenderTargets::SetBackBuffer(RenderSurfaceGLES* color, RenderSurfaceGLES* depth)
{
    // Compared before defaultSetup is overwritten. A device that was asked for the old back buffer
    // follows to the new one, while a request for another target is kept.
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
    // The lazy device can skip a repeated request even when the binding is out of date, since
    // BindPending will catch up. The immediate device has no such later step, so it goes on and
    // binds again.
    if (setup == pending && (appliedCurrent || !immediate))
        return false;
    // The lazy device counts requests that change the target; the immediate one counts framebuffer switches.
    if (!immediate && stats != nullptr)
        ++stats->renderTargetChanges;
    // The lazy device drops what the target it leaves need not keep, while that target is still bound.
    if (!immediate && appliedCurrent)
        DiscardMarked(applied);
    pending = setup;
    appliedCurrent = false;
    // The caps can make the lazy device bind at once too. Its switch has already been counted
    // above, and Apply counts only for the immediate device, so it is not counted twice.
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
    // The requested target is replaced, not set aside: a caller that wants it back must pass it to
    // SetTargets again.
    pending = defaultSetup;
    Apply();
}

void GLESRenderTargets::Apply()
{
    // Read before applied is overwritten; the mipmap step at the end needs the surface that was
    // being drawn into.
    RenderSurfaceGLES* previousColor = applied.count > 0 ? applied.colors[0] : nullptr;
    const uint32_t framebuffer = FramebufferFor(pending);
    // An equal name is not enough to skip the bind. When the binding is marked out of date, other
    // code may have bound something else, so the recorded name cannot be relied on.
    if (framebuffer != boundFramebuffer || !appliedCurrent)
    {
        eagl::gl2.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        if (immediate && framebuffer != boundFramebuffer && stats != nullptr)
            ++stats->renderTargetChanges;
        boundFramebuffer = framebuffer;
    }
    const bool colorChanged = !(applied == pending);
    applied = pending;
    // Set before the callbacks below run, so that one that calls BindPending finds the target
    // current and does not enter Apply again.
    appliedCurrent = true;
    // The immediate device tells the driver, as it binds, that the marked attachments need not be loaded.
    if (immediate)
        DiscardMarked(applied);
    // Rectangles set while another target was bound were only stored, so both are sent with each
    // bind.
    eagl::gl2.Viewport(viewport.x, viewport.y, viewport.width, viewport.height);
    eagl::gl2.Scissor(scissor.x, scissor.y, scissor.width, scissor.height);

    uint32_t clearFlags = 0;
    RenderSurfaceGLES* color = applied.count > 0 ? applied.colors[0] : nullptr;
    if (color != nullptr && color->clearPending)
    {
        clearFlags |= kGfxClearColor;
        // The mark goes before the clear runs, so one request leads to one clear.
        color->clearPending = 0;
    }
    if (applied.depth != nullptr && applied.depth->clearPending)
    {
        clearFlags |= kGfxClearDepth | kGfxClearStencil;
        applied.depth->clearPending = 0;
    }
    if (clearFlags != 0 && clearSurfaces)
        clearSurfaces(clearFlags);

    // Drawing into a mipmapped surface has ended: its smaller levels are built from the new level 0.
    const uint32_t autoMips = kSurfaceMipmapped | kSurfaceAutoGenerateMips;
    // Both flags must be set, hence the comparison with the whole mask. A switch that changes only
    // the depth, face or mip level keeps the same first colour and builds no levels.
    if (colorChanged && previousColor != nullptr && previousColor != color && previousColor->isTexture &&
        (previousColor->flags & autoMips) == autoMips && generateMips)
        generateMips(*previousColor);
}

void GLESRenderTargets::DiscardMarked(const GLESRenderTargetSetup& setup)
{
    GLenum attachments[6] = {};
    // Name 0 is the system framebuffer. A shell framebuffer registered under another name is a
    // framebuffer object to GL and takes attachment names.
    const int32_t count = CollectDiscardableAttachments(setup, boundFramebuffer == 0, attachments);
    if (count != 0)
        Discard(count, attachments);
}

void GLESRenderTargets::Discard(int32_t count, const uint32_t* attachments)
{
    // A function that was set wins over the extension. With neither, nothing is dropped and the
    // contents are simply kept.
    if (discard != nullptr)
    {
        discard(count, attachments);
        return;
    }
    const auto discardExtension = ActiveGLESExtensions().DiscardFramebuffer;
    if (discardExtension != nullptr)
        discardExtension(GL_FRAMEBUFFER, count, attachments);
}

bool GLESRenderTargets::InvalidateBoundAttachmentsOf(const RenderSurfaceGLES* surface)
{
    // While the binding is out of date, applied does not reliably describe what GL has bound, so
    // nothing is invalidated.
    if (surface == nullptr || !appliedCurrent || boundFramebuffer == 0)
        return false;
    GLenum attachments[6] = {};
    int32_t count = 0;
    for (int32_t i = 0; i < applied.count && i < 4; ++i)
    {
        if (applied.colors[i] == surface)
            attachments[count++] = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i);
    }
    // This single name covers depth and stencil together, where CollectDiscardableAttachments
    // lists the two separately.
    if (applied.depth == surface)
        attachments[count++] = kGLDepthStencilAttachment;
    if (count == 0)
        return false;
    Discard(count, attachments);
    return true;
}

void GLESRenderTargets::BindRaw(uint32_t target, uint32_t framebuffer)
{
    eagl::gl2.BindFramebuffer(target, framebuffer);
    if (target == GL_FRAMEBUFFER)
        boundFramebuffer = framebuffer;
    // The recorded setup no longer describes GL's state, so the next bind cannot be skipped,
    // whichever target was used here.
    appliedCurrent = false;
}

void GLESRenderTargets::RebindApplied()
{
    const uint32_t framebuffer = FramebufferFor(applied);
    eagl::gl2.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    boundFramebuffer = framebuffer;
    // Another target may have been requested in the meantime. If A was applied and B is pending, A
    // is bound again but stays marked out of date, and BindPending still moves on to B.
    appliedCurrent = applied == pending;
}

uint32_t GLESRenderTargets::FramebufferFor(const GLESRenderTargetSetup& setup)
{
    // Without surfaces the system framebuffer is drawn into.
    if (setup.depth == nullptr && (setup.count == 0 || setup.colors[0] == nullptr))
        return 0;
    // Framebuffers are built once per setup. The key holds surface addresses, so a surface must be
    // taken out with ForgetSurface before it is freed, or a new one at the same address would find
    // the old framebuffer.
    auto found = framebuffers.find(setup);
    if (found != framebuffers.end())
        return found->second.name;

    GLuint name = 0;
    eagl::gl2.GenFramebuffers(1, &name);
    eagl::gl2.BindFramebuffer(GL_FRAMEBUFFER, name);
    for (int32_t i = 0; i < setup.count && i < 4; ++i)
    {
        // A surface without storage leaves its attachment point empty.
        if (setup.colors[i] != nullptr && setup.colors[i]->glName != 0)
            AttachSurfaceGLES(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i), *setup.colors[i], setup.mipLevel,
                              setup.face);
    }
    if (setup.depth != nullptr && setup.depth->glName != 0)
    {
        AttachSurfaceGLES(GL_DEPTH_ATTACHMENT, *setup.depth, 0, setup.face);
        // A packed surface holds depth and stencil in one GL object, which is attached at both
        // points.
        if (setup.depth->packedDepthStencil)
            AttachSurfaceGLES(GL_STENCIL_ATTACHMENT, *setup.depth, 0, setup.face);
    }
    // An incomplete framebuffer is kept and used: drawing into it does nothing, as on the device. The 3.0 device
    // says why.
    const GLenum status = eagl::gl2.CheckFramebufferStatus(GL_FRAMEBUFFER);
    if (immediate && status != GL_FRAMEBUFFER_COMPLETE)
        ErrorString(FormatString("Framebuffer is not complete: %s", FramebufferStatusName(status)).c_str());
    // Attaching needed the new framebuffer bound. Putting the recorded one back lets FramebufferOf
    // build a framebuffer without changing the target.
    eagl::gl2.BindFramebuffer(GL_FRAMEBUFFER, boundFramebuffer);
    framebuffers[setup] = CachedFramebuffer{name, true};
    return name;
}

void GLESRenderTargets::SetViewport(const GfxRectInt& rect)
{
    viewport = rect;
    // If the requested target is not bound yet, the rectangle is only kept; sending it now would
    // change the target still bound. Apply sends it with the bind.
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
    // The back buffer also becomes the requested target. Nothing is bound here, even on the
    // immediate device; the marked clear runs in the Apply that binds it.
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
        // The bound framebuffer is released before its entry goes. This keeps the record in step
        // with GL and also covers the shell's names, which are unbound but not deleted.
        if (it->second.name == boundFramebuffer)
        {
            eagl::gl2.BindFramebuffer(GL_FRAMEBUFFER, 0);
            boundFramebuffer = 0;
            appliedCurrent = false;
        }
        if (it->second.owned && it->second.name != 0)
            eagl::gl2.DeleteFramebuffers(1, &it->second.name);
        // Erasing ends the life of the key that setup refers to, so it must not be read after
        // this; erase returns the next entry to look at.
        it = framebuffers.erase(it);
    }
}

bool GLESRenderTargets::RemoveSurface(RenderSurfaceGLES* surface)
{
    // Taken now because pending may be replaced by the back buffer below, while the return value
    // is about the request as it was.
    const bool pendingUses = SetupUses(pending, surface);
    const bool appliedUses = SetupUses(applied, surface);
    ForgetSurface(surface);
    if (pendingUses)
    {
        // Only the lazy device reports the switch; the immediate one falls back silently.
        if (!immediate)
            ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
        pending = defaultSetup;
        appliedCurrent = false;
        // Apply still sees the removed surface as the previous colour and may build its mipmaps,
        // so the surface and its texture must exist until this call returns.
        Apply();
    }
    else if (appliedUses)
    {
        // Nothing may stay bound to a deleted surface; the requested target is bound before the next draw.
        applied = defaultSetup;
        const uint32_t framebuffer = FramebufferFor(defaultSetup);
        eagl::gl2.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        boundFramebuffer = framebuffer;
        // Current only if the back buffer is also what was requested; otherwise the next
        // BindPending binds the pending target.
        appliedCurrent = pending == defaultSetup;
    }
    return pendingUses;
}

void GLESRenderTargets::ContextLost()
{
    // The names are not deleted: they died with the old context, and the new one may give the same
    // numbers to other objects. The requested setup, viewport and scissor stay, so the next Apply
    // builds what it needs again.
    framebuffers.clear();
    boundFramebuffer = 0;
    appliedCurrent = false;
}
