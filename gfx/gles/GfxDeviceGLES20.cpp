// GfxDeviceGLES20: the OpenGL ES 2.0 graphics device core.
#include "gfx/gles/GfxDeviceGLES20.h"

#include "core/Log.h"
#include "gfx/DisplaySurfaces.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/gles/GLESContextCalls.h"
#include "gfx/gles/GfxDeviceGLES30.h"
#include "kits/eagl/EAGLContext.h"
#include "kits/eagl/GLES2Functions.h"
#include "kits/eagl/GLExtensions.h"

#include <GLES2/gl2ext.h>

namespace
{
// Compare function numbers 0 to 8; 0 (disabled) compares as always.
const GLenum kGLESCompareFunctions[] = {GL_ALWAYS, GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                        GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};

GLenum GLESCompareFunction(int32_t function)
{
    // The range test guards the table index: 4 gives GL_LEQUAL, while -1 or 9 falls back to
    // GL_ALWAYS instead of reading outside the array.
    return function >= 0 && function <= 8 ? kGLESCompareFunctions[function] : GL_ALWAYS;
}

using DiscardFramebufferEXTFunction = void (*)(GLenum target, GLsizei count, const GLenum* attachments);

const DisplaySurfaceFunctions kGLESDisplaySurfaces = {
    &CreateDisplayColorSurfaceGLES, &CreateDisplayDepthSurfaceGLES, &DestroyDisplaySurfaceGLES,
    &RegisterDisplayFramebufferGLES, &SetBackBufferGLES};
} // namespace

// [SECTION] CREATION AND STATE CACHE

GfxDeviceGLES20::GfxDeviceGLES20() : GfxDeviceGLES20(2, false)
{
    ConsolePrintf("Creating OpenGLES2.0 graphics device\n");
    renderer = kGfxRendererGLES20;
    // The delegated constructor has already set up caps and targets, which this call needs because
    // it may bind the pending target.
    InvalidateState();
}

// The callback clears to opaque black, depth 1 and stencil 0. It uses ClearBound because Clear
// would call BindPending again from inside targets.
GfxDeviceGLES20::GfxDeviceGLES20(int32_t api, bool bindTargetsImmediately)
    : caps(ReadGLESCaps(api)),
      targets(bindTargetsImmediately, [this](uint32_t flags) {
          const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
          ClearBound(flags, black, 1.0f, 0);
      }),
      bindsTargetsLazily(!bindTargetsImmediately)
{
    // targets receives the address of this device's own caps, which is declared before it and so
    // outlives it.
    targets.SetCaps(&caps);
    targets.SetStats(&frameStats);
    glCoordinateConvention = true;
    halfTexelOffset = false;
    maxRenderSurfaceSize = caps.maxRenderSurfaceSize;
}

GfxDeviceGLES20::~GfxDeviceGLES20()
{
    // Destroying a device that is not the main one leaves the main device registered.
    if (GetMainGfxDeviceNoCheck() == this)
        SetMainGfxDevice(nullptr);
}

void GfxDeviceGLES20::InvalidateState()
{
    // -1 equals no real mask or on/off value, so the next request for each of these is sent to GL
    // even if it repeats the old one.
    colorMask = -1;
    scissorEnabled = -1;
    stencilReference = -1;
    // Both winding flags are clear after an invalidate.
    eagl::gl2.FrontFace(GL_CW);
    // Binding comes before the depth reset because a bind can run the clear callback, which
    // changes the depth state. The lines below then have the last word.
    if (bindsTargetsLazily)
        targets.BindPending();
    // The depth cache has no unknown value, so GL is forced to match a known state instead: test
    // disabled, writes off. The GL_NEVER left here does no harm, as SetDepthState sends a new
    // function whenever it turns the test on.
    currentDepthState = CreateDepthState(GfxDepthStateDesc{0, 0});
    eagl::gl2.DepthFunc(GL_NEVER);
    eagl::gl2.Disable(GL_DEPTH_TEST);
    eagl::gl2.DepthMask(GL_FALSE);
}

void GfxDeviceGLES20::BeginPluginEvent()
{
    targets.BindPending();
}

void GfxDeviceGLES20::ApplyColorMask(int32_t mask)
{
    if (mask == colorMask)
        return;
    // GL takes red first, from the highest bit. Mask 9 (8 + 1) writes red and alpha and leaves
    // green and blue untouched.
    eagl::gl2.ColorMask((mask & 8) != 0, (mask & 4) != 0, (mask & 2) != 0, (mask & 1) != 0);
    colorMask = mask;
}

// [SECTION] DEPTH STATE

const DepthStateGLES* GfxDeviceGLES20::CreateDepthState(const GfxDepthStateDesc& desc)
{
    // Indexing inserts an empty pointer for a new description, which is filled below. Entries are
    // not erased while the device lives, so equal descriptions give the same address and
    // SetDepthState can compare pointers.
    std::unique_ptr<DepthStateGLES>& state = depthStates[desc];
    if (state == nullptr)
    {
        state = std::make_unique<DepthStateGLES>();
        state->desc = desc;
        state->glFunction = GLESCompareFunction(desc.compareFunction);
    }
    return state.get();
}

void GfxDeviceGLES20::SetDepthState(const DeviceDepthState* newState)
{
    // Every depth state of this device was made by its CreateDepthState.
    const auto* state = static_cast<const DepthStateGLES*>(newState);
    // Null leaves the current state in force rather than resetting it.
    if (state == nullptr || state == currentDepthState)
        return;
    const DepthStateGLES* previous = currentDepthState;
    currentDepthState = state;
    const int32_t function = state->desc.compareFunction;
    // Only differences reach GL. Going from function 0 to 4 enables the test and sends GL_LEQUAL,
    // 4 to 2 sends just GL_LESS, and 4 to 0 just disables the test.
    if (previous == nullptr || previous->desc.compareFunction != function)
    {
        if (function == 0)
        {
            eagl::gl2.Disable(GL_DEPTH_TEST);
        }
        else
        {
            if (previous == nullptr || previous->desc.compareFunction == 0)
                eagl::gl2.Enable(GL_DEPTH_TEST);
            eagl::gl2.DepthFunc(state->glFunction);
        }
    }
    if (previous == nullptr || previous->desc.write != state->desc.write)
        eagl::gl2.DepthMask(state->desc.write != 0 ? GL_TRUE : GL_FALSE);
}

// [SECTION] CLEAR

void GfxDeviceGLES20::Clear(uint32_t flags, const float color[4], float depth, int32_t stencil)
{
    targets.BindPending();
    ClearBound(flags, color, depth, stencil);
}

void GfxDeviceGLES20::ClearBound(uint32_t flags, const float color[4], float depth, int32_t stencil)
{
    GLbitfield bits = 0;
    if ((flags & kGfxClearColor) != 0)
    {
        // glClear obeys the colour mask, so all four channels must be open. The cache keeps 15
        // afterwards, and the next different mask is sent as usual.
        ApplyColorMask(15);
        eagl::gl2.ClearColor(color[0], color[1], color[2], color[3]);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if ((flags & kGfxClearDepth) != 0)
    {
        // Depth writes must be on for the clear to reach the buffer.
        currentDepthState = CreateDepthState(GfxDepthStateDesc{1, 0});
        // GL is brought in line with the cached state, writes on and compare disabled. That state
        // stays current after the clear, so a later SetDepthState is compared against it.
        eagl::gl2.DepthFunc(GL_NEVER);
        eagl::gl2.Disable(GL_DEPTH_TEST);
        eagl::gl2.DepthMask(GL_TRUE);
        bits |= GL_DEPTH_BUFFER_BIT;
        eagl::gl2.ClearDepthf(depth);
    }
    if ((flags & kGfxClearStencil) != 0)
    {
        // The stencil settings change behind the cached reference, so it is marked unknown. The
        // full mask is needed because glClear also obeys the stencil write mask.
        stencilReference = -1;
        eagl::gl2.Disable(GL_STENCIL_TEST);
        eagl::gl2.StencilMask(255);
        bits |= GL_STENCIL_BUFFER_BIT;
        eagl::gl2.ClearStencil(stencil);
    }
    // The scissor test is left as it was, so an enabled scissor rectangle limits the clear. With
    // no flags set, bits is 0 and nothing is cleared.
    eagl::gl2.Clear(bits);
}

// [SECTION] VIEWPORT AND SCISSOR

void GfxDeviceGLES20::SetViewport(const GfxRectInt& rect)
{
    targets.SetViewport(rect);
}

void GfxDeviceGLES20::SetScissorRect(const GfxRectInt& rect)
{
    // Both 0 and the unknown -1 lead to the GL call; the rectangle itself is passed on every time.
    if (scissorEnabled != 1)
    {
        eagl::gl2.Enable(GL_SCISSOR_TEST);
        scissorEnabled = 1;
    }
    targets.SetScissor(rect);
}

void GfxDeviceGLES20::DisableScissor()
{
    if (scissorEnabled != 0)
    {
        eagl::gl2.Disable(GL_SCISSOR_TEST);
        scissorEnabled = 0;
    }
}

// [SECTION] RENDER TARGETS

void GfxDeviceGLES20::SetRenderTargets(int32_t count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                                       int32_t mipLevel, int32_t face)
{
    GLESRenderTargetSetup setup;
    // The count is held to 0 through 4, so -1 becomes 0 and 6 becomes 4. With 0 the colors array
    // is not read and may be null.
    setup.count = count < 0 ? 0 : count > 4 ? 4 : count;
    for (int32_t i = 0; i < setup.count; ++i)
        setup.colors[i] = static_cast<RenderSurfaceGLES*>(colors[i]);
    setup.depth = static_cast<RenderSurfaceGLES*>(depth);
    setup.mipLevel = mipLevel;
    setup.face = face;
    targets.SetTargets(setup);
}

RenderSurfaceBase* GfxDeviceGLES20::GetActiveColorSurface(int32_t index)
{
    // This reports the targets last requested, which may not be bound in GL yet.
    const GLESRenderTargetSetup& pending = targets.Pending();
    return index >= 0 && index < pending.count ? pending.colors[index] : nullptr;
}

RenderSurfaceBase* GfxDeviceGLES20::GetActiveDepthSurface()
{
    return targets.Pending().depth;
}

void GfxDeviceGLES20::ForgetRenderSurface(RenderSurfaceGLES* surface)
{
    targets.ForgetSurface(surface);
    const GLESRenderTargetSetup& backBuffer = targets.BackBufferSetup();
    if (backBuffer.colors[0] == surface || backBuffer.depth == surface)
    {
        // Both remaining surfaces are picked before SetBackBuffer, since backBuffer may refer to
        // the very setup that call replaces.
        RenderSurfaceGLES* color = backBuffer.colors[0] == surface ? nullptr : backBuffer.colors[0];
        RenderSurfaceGLES* depth = backBuffer.depth == surface ? nullptr : backBuffer.depth;
        targets.SetBackBuffer(color, depth);
        SetBackBufferColorSurface(color);
        SetBackBufferDepthSurface(depth);
    }
    const GLESRenderTargetSetup& pending = targets.Pending();
    bool pendingUses = pending.depth == surface;
    for (RenderSurfaceGLES* color : pending.colors)
        pendingUses = pendingUses || color == surface;
    // The fallback to the back buffer comes after its own cleanup above; otherwise the departing
    // surface could be set again.
    if (pendingUses)
        targets.SetTargets(targets.BackBufferSetup());
}

// [SECTION] FRAME

void GfxDeviceGLES20::BeginFrame()
{
    insideFrame = true;
    targets.MarkBackBufferForClear(caps.clearsDiscardedSurfaces);
}

void GfxDeviceGLES20::EndFrame()
{
    const GLESRenderTargetSetup& backBuffer = targets.BackBufferSetup();
    // Discarding tells the driver that depth and stencil need not be kept past the frame, which
    // spares tile-based GPUs a write to memory. It acts on the bound framebuffer, hence the check
    // that this is the back buffer.
    if (caps.hasDiscardFramebuffer && backBuffer.depth != nullptr && targets.IsBackBufferBound())
    {
        auto discard = reinterpret_cast<DiscardFramebufferEXTFunction>(eagl::GetGLProcAddress("glDiscardFramebufferEXT"));
        // The system framebuffer names its buffers, a framebuffer object its attachments.
        const bool system = targets.BoundFramebuffer() == 0;
        const GLenum attachments[] = {system ? GLenum(GL_DEPTH_EXT) : GLenum(GL_DEPTH_ATTACHMENT),
                                      system ? GLenum(GL_STENCIL_EXT) : GLenum(GL_STENCIL_ATTACHMENT)};
        if (discard != nullptr)
            discard(GL_FRAMEBUFFER, 2, attachments);
    }
    insideFrame = false;
}

void GfxDeviceGLES20::PresentToScreen()
{
    ShellPresentWithStats();
}

// [SECTION] READ-BACK

bool GfxDeviceGLES20::ReadbackPixels(const GfxRectInt& rect, uint8_t* outRGBA)
{
    if (rect.width < 0 || rect.height < 0 || outRGBA == nullptr)
        return false;
    targets.BindPending();
    // RGBA rows are multiples of 4 bytes, so this alignment adds no padding. The caller must
    // supply width * height * 4 bytes: 16 by 8 pixels take 512. Rows arrive bottom first, as GL
    // stores them.
    eagl::gl2.PixelStorei(GL_PACK_ALIGNMENT, 4);
    eagl::gl2.ReadPixels(rect.x, rect.y, rect.width, rect.height, GL_RGBA, GL_UNSIGNED_BYTE, outRGBA);
    return true;
}

// [SECTION] CONTEXT

bool GfxDeviceGLES20::IsValidState()
{
    const GLESContextCalls& calls = GetGLESContextCalls();
    // Without a registered check the context counts as valid.
    return calls.isContextValid == nullptr || calls.isContextValid();
}

bool GfxDeviceGLES20::HandleInvalidState()
{
    const GLESContextCalls& calls = GetGLESContextCalls();
    // Stays false when no query is registered, in which case the state is just resent and no GL
    // names are dropped.
    bool recreated = false;
    if (calls.queryContextRecreated != nullptr)
        calls.queryContextRecreated(&recreated);
    if (recreated)
        RestoreAfterContextLoss();
    InvalidateState();
    return true;
}

void GfxDeviceGLES20::RestoreAfterContextLoss()
{
    // The lost names must be dropped first, because InvalidateState can bind the pending target
    // and would otherwise use framebuffers of the old context.
    targets.ContextLost();
    InvalidateState();
}

void GfxDeviceGLES20::FinishRendering()
{
    eagl::gl2.Finish();
}

void GfxDeviceGLES20::AcquireContext()
{
    if (GetGLESContextCalls().makeMainContextCurrent != nullptr)
        GetGLESContextCalls().makeMainContextCurrent();
}

void GfxDeviceGLES20::ReleaseContext()
{
    if (GetGLESContextCalls().clearCurrentContext != nullptr)
        GetGLESContextCalls().clearCurrentContext();
}

GfxDevice* CreateGfxDeviceGLES20()
{
    // The context has to be ready before construction, since the constructor reads capabilities
    // and issues GL calls at once. On failure the caller gets null; otherwise it receives a newly
    // allocated device.
    if (!PrepareDeviceGLContext(kGfxRendererGLES20, 2))
        return nullptr;
    return new GfxDeviceGLES20();
}

GfxDeviceGLES20* GetMainGLESDevice()
{
    // By type, not renderer code: a recording device may report an OpenGL ES code.
    return dynamic_cast<GfxDeviceGLES20*>(GetMainGfxDeviceNoCheck());
}

void RegisterGLESDevices()
{
    // This stores function pointers and creates no device. Both renderer codes share one
    // display-surface table.
    SetGfxDeviceCreator(kGfxRendererGLES20, &CreateGfxDeviceGLES20);
    SetGfxDeviceCreator(kGfxRendererGLES30, &CreateGfxDeviceGLES30);
    SetDisplaySurfaceFunctions(kGfxRendererGLES20, &kGLESDisplaySurfaces);
    SetDisplaySurfaceFunctions(kGfxRendererGLES30, &kGLESDisplaySurfaces);
}
