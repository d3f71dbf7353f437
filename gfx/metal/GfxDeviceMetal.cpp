// GfxDeviceMetal: the device core: creation, the shell bridge, frames and command buffers, passes, clears,
// viewport and scissor, present, read-back, matrices and fixed-function state.
//
// [SECTION] SHELL SERVICES AND HOOKS
// [SECTION] CREATION
// [SECTION] SHELL BRIDGE
// [SECTION] FRAMES AND PASSES
// [SECTION] CLEARS, VIEWPORT, SCISSOR
// [SECTION] READ-BACK
// [SECTION] MATRICES AND FIXED-FUNCTION STATE
#include "gfx/metal/GfxDeviceMetal.h"

#include <algorithm>
#include <cstring>

#include "core/FormatString.h"
#include "core/ImageBlitter.h"
#include "core/Log.h"
#include "core/PixelImage.h"
#include "core/TextureFormat.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/RenderSurface.h"
#include "gfx/metal/MetalBridge.h"
#include "gfx/metal/MetalDraw.h"
#include "kits/metal/BlitCommandEncoder.h"
#include "kits/metal/Buffer.h"
#include "kits/metal/CommandBuffer.h"
#include "kits/metal/CommandQueue.h"
#include "kits/metal/Device.h"
#include "kits/metal/MetalFramework.h"
#include "kits/metal/RenderCommandEncoder.h"
#include "kits/metal/RenderPass.h"
#include "kits/metal/Texture.h"

// [SECTION] SHELL SERVICES AND HOOKS

namespace
{
// Filled by SetMetalShellServices and read through null tests in this file, so a hook left unset
// is skipped or logged instead of being called. It has to be set before CreateGfxDeviceMetal,
// which takes the device and the class bundle from it.
MetalShellServices s_Services;
// Draws clears that come after a pass has begun, when the load actions can no longer do it; see
// Clear.
MetalQuadClear s_QuadClear = nullptr;

// Logs only; the caller carries on without the hook's result.
void ReportMissingMetalHook(const char* name)
{
    WriteLogEntry(FormatString("The Metal device needs the shell's %s, which is not set", name).c_str(), 0, __FILE__,
                  __LINE__, kLogModeError, 0, 0);
}

// The position of a name here is its index in context.descriptorClasses, and the constructor's
// loop runs to the same 14, so the order and the count have to change together.
const char* const kDescriptorClassNames[14] = {
    "MTLDepthStencilDescriptor", "MTLStencilDescriptor", "MTLRenderPipelineDescriptor",
    "MTLRenderPipelineColorAttachmentDescriptor", "MTLRenderPassDescriptor", "MTLRenderPassAttachmentDescriptor",
    "MTLRenderPassColorAttachmentDescriptor", "MTLRenderPassDepthAttachmentDescriptor",
    "MTLRenderPassStencilAttachmentDescriptor", "MTLSamplerDescriptor", "MTLVertexDescriptor",
    "MTLVertexAttributeDescriptor", "MTLVertexBufferLayoutDescriptor", "MTLTextureDescriptor",
};

// Metal draws with the vertex stage and the fragment stage (kShaderStageFragment).
constexpr int32_t kMetalVertexStage = 1;

// The cast is unchecked: any surface handed to this device must really be a RenderSurfaceMetal.
// Null stays null.
RenderSurfaceMetal* AsMetal(RenderSurfaceBase* surface)
{
    return static_cast<RenderSurfaceMetal*>(surface);
}

// Load action by the clear bit and the surface's load mode.
mtlkit::MTLLoadAction LoadActionFor(bool clear, const RenderSurfaceMetal& surface)
{
    // A requested clear wins over the load mode. Without one, mode 2 drops the old contents and
    // every other value loads them.
    if (clear)
        return mtlkit::MTLLoadActionClear;
    return surface.loadMode == 2 ? mtlkit::MTLLoadActionDontCare : mtlkit::MTLLoadActionLoad;
}
} // namespace

void SetMetalShellServices(const MetalShellServices& services)
{
    // Stored by value, so the caller's structure need not outlive the call.
    s_Services = services;
}

void SetMetalQuadClear(MetalQuadClear clear)
{
    s_QuadClear = clear;
}

// [SECTION] CREATION

GfxDevice* CreateGfxDeviceMetal()
{
    // Both stay 0 when the hook is missing, and the log line and window rectangle below then show
    // a 0x0 screen.
    int32_t width = 0;
    int32_t height = 0;
    if (s_Services.setupMainDisplayRendering != nullptr)
        s_Services.setupMainDisplayRendering(width, height);
    else
        ReportMissingMetalHook("setupMainDisplayRendering");
    // Asked for only after the display setup above has run.
    std::shared_ptr<mtlkit::MTLDevice> device = s_Services.metalDevice != nullptr ? s_Services.metalDevice() : nullptr;
    ConsolePrintf("Init: screen size %ix%i\n", width, height);
    if (s_Services.setCameraWindowRect != nullptr)
        s_Services.setCameraWindowRect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    // Callers have to handle null: without a Metal device nothing is allocated and the graphics
    // caps are left as they were.
    if (device == nullptr)
        return nullptr;
    // The caps must be filled before the constructor runs, because it copies maxRenderBufferSize
    // out of them.
    InitMetalCaps(GetGraphicsCaps(), device->name().c_str());
    return new GfxDeviceMetal(std::move(device));
}

GfxDeviceMetal* GetMetalGfxDevice()
{
    // Gives null when the real device belongs to another renderer, so callers can use it as a test
    // for Metal.
    return dynamic_cast<GfxDeviceMetal*>(GetRealGfxDevice());
}

// Sets up everything that does not depend on a frame. The back-buffer surfaces get no textures
// here; those arrive with SetBackBufferSurfaces.
GfxDeviceMetal::GfxDeviceMetal(std::shared_ptr<mtlkit::MTLDevice> device)
    : metalDevice(std::move(device)), draw(std::make_unique<MetalDrawState>())
{
    std::shared_ptr<mtlkit::FrameworkBundle> bundle = s_Services.metalBundle != nullptr ? s_Services.metalBundle() : nullptr;
    // With no bundle every entry is null.
    for (int32_t i = 0; i < 14; ++i)
        context.descriptorClasses[i] = bundle != nullptr ? bundle->classNamed(kDescriptorClassNames[i]) : nullptr;
    context.backBufferColor.samples = 1;
    context.backBufferColor.backBuffer = 1;
    context.backBufferColor.colorSurface = 1;
    context.backBufferDepth.samples = 1;
    context.backBufferDepth.backBuffer = 1;
    // These point at members of this object, so they stay valid for the device's lifetime while
    // the contents behind them are replaced each frame.
    backBufferColorSurface = &context.backBufferColor;
    backBufferDepthSurface = &context.backBufferDepth;
    maxRenderSurfaceSize = GetGraphicsCaps().maxRenderBufferSize;
    // The name is qualified because virtual dispatch does not reach derived classes during
    // construction. It relies on draw, which the initializer list has already created.
    GfxDeviceMetal::InvalidateState();
    ResetFrameStats();

    renderer = kGfxRendererMetal;
    isThreadable = true;
    // SetProjectionMatrix passes this flag to AdjustProjectionForDevice, so it decides which clip
    // space the device projection is built for.
    glCoordinateConvention = false;
    halfTexelOffset = false;
    deviceValue = -1;

    const float ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Sixteen bytes: one opaque white colour of four floats.
    constantColorBuffer = metalDevice->newBufferWithBytes(ones, sizeof(ones), 0);
    fogBuffer = metalDevice->newBufferWithLength(32 * 1024, 0);
    if (fogBuffer != nullptr)
        fogBuffer->setLabel("FogConstantBuffer");
}

GfxDeviceMetal::~GfxDeviceMetal()
{
    // Metal requires endEncoding before an encoder is released, so this precedes the resets. The
    // command buffer is then dropped without being committed, and work still recorded in it does
    // not run.
    if (context.encoder != nullptr)
        context.encoder->endEncoding();
    context.encoder.reset();
    context.commandBuffer.reset();
    draw.reset();
    textures.clear();
    samplers.clear();
    context.backBufferColor.texture.reset();
    context.backBufferColor.secondTexture.reset();
    context.backBufferDepth.texture.reset();
    context.backBufferDepth.secondTexture.reset();
}

// [SECTION] SHELL BRIDGE

void GfxDeviceMetal::EnsureCommandBuffer()
{
    // Keeps the current buffer while it has not been enqueued, and otherwise takes a fresh one
    // from the queue. With no queue the buffer may stay null, which is why BeginRenderPass tests
    // it again.
    std::shared_ptr<mtlkit::MTLCommandQueue> queue = s_Services.commandQueue != nullptr ? s_Services.commandQueue() : nullptr;
    // The shell commits the buffer it was handed for the frame; a committed buffer takes no more work.
    if (context.commandBuffer != nullptr && context.commandBuffer->status() != mtlkit::MTLCommandBufferStatusNotEnqueued)
        context.commandBuffer.reset();
    if (context.commandBuffer == nullptr && queue != nullptr)
        context.commandBuffer = queue->commandBuffer();
}

void GfxDeviceMetal::BeginFrameRendering(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t index)
{
    // Entry point for the shell at the start of a frame: adopts its surfaces and leaves a pass
    // pending on them, without opening an encoder yet.
    EnsureCommandBuffer();
    SetBackBufferSurfaces(color, depth);
    // Mode 2 means the previous frame's pixels are not loaded. It must be set after
    // SetBackBufferSurfaces, which overwrites loadMode with the source's value.
    context.backBufferColor.loadMode = 2;
    context.backBufferDepth.loadMode = 2;
    RenderSurfaceBase* colors[1] = {&context.backBufferColor};
    // SetRenderTargets ignores a set equal to the active one. EndRenderPass clears the active
    // colour and depth pointers, so after an ended pass the same back buffer counts as new and
    // gets a pending pass.
    SetRenderTargets(1, colors, &context.backBufferDepth, 0, 0);
    frameIndex = index;
    FrameStarted(index);
}

std::shared_ptr<mtlkit::MTLCommandBuffer> GfxDeviceMetal::TakeFrameCommandBuffer()
{
    // Moves ownership to the caller and leaves the member null, so the next EnsureCommandBuffer
    // makes a new buffer. The pass has to be ended beforehand, because Metal does not allow a
    // commit while an encoder is still open.
    return std::move(context.commandBuffer);
}

void GfxDeviceMetal::SetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // A null source keeps the surface from the earlier call, and passing the device's own surface
    // back in changes nothing.
    auto copy = [](RenderSurfaceMetal& into, RenderSurfaceBase* from) {
        if (from == nullptr)
            return;
        const RenderSurfaceMetal& source = *AsMetal(from);
        if (&source == &into)
            return;
        // Assigns the base part only; the Metal members have to be copied by name below, and a new
        // one would need its own line.
        static_cast<RenderSurfaceBase&>(into) = source;
        // Set again after the base copy, so the result is marked as a back buffer whatever the
        // source said.
        into.backBuffer = 1;
        into.loadMode = source.loadMode;
        into.storeDiscard = source.storeDiscard;
        into.texture = source.texture;
        into.secondTexture = source.secondTexture;
    };
    copy(context.backBufferColor, color);
    copy(context.backBufferDepth, depth);
}

void GfxDeviceMetal::SetRenderTargetsDirect(const MetalRenderTargetSet& targets)
{
    // Unlike SetRenderTargets, this neither compares with the active set nor counts a change nor
    // invalidates the state, so it gives a pending pass even for identical targets.
    EndRenderPass();
    AdoptTargets(targets);
}

// [SECTION] FRAMES AND PASSES

void GfxDeviceMetal::BeginFrame()
{
    // The shell's start hook runs once per frame index, however often BeginFrame is called. The
    // haveStartedFrame flag covers the first frame, whose index might equal the initial
    // startedFrameIndex.
    if (!haveStartedFrame || frameIndex != startedFrameIndex)
    {
        if (s_Services.startFrameRendering != nullptr)
            s_Services.startFrameRendering();
        else
            ReportMissingMetalHook("startFrameRendering");
        // Read after the hook, so if the hook enters BeginFrameRendering and changes frameIndex,
        // the new index is the one recorded.
        startedFrameIndex = frameIndex;
        haveStartedFrame = true;
    }
    insideFrame = true;
    EnsureCommandBuffer();
}

void GfxDeviceMetal::SetRenderTargets(int32_t count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                                      int32_t mipLevel, int32_t face)
{
    MetalRenderTargetSet targets;
    // At most four colours are taken: a count of 6 reads colors[0] to colors[3], and a negative
    // count reads none. The array must hold at least the clamped number of entries.
    const int32_t colorCount = std::clamp(count, 0, 4);
    for (int32_t i = 0; i < colorCount; ++i)
        targets.colors[i] = AsMetal(colors[i]);
    targets.depth = AsMetal(depth);
    targets.colorCount = colorCount;
    targets.mipLevel = mipLevel;
    targets.cubeFace = std::clamp(face, 0, 5);
    // Setting the same targets again keeps the open pass going; ending it would cost a store and a
    // reload.
    if (targets == context.active)
        return;
    ++frameStats.renderTargetChanges;
    // The next pass gets a new encoder, and a Metal encoder inherits no bindings from the previous
    // one, so the cached bindings must not suppress setting them again.
    InvalidateState();
    // Must come before AdoptTargets: it generates mipmaps for the old first colour and then clears
    // pointers in context.active, which would hit the new targets if they were already in place.
    EndRenderPass();
    AdoptTargets(targets);
}

void GfxDeviceMetal::AdoptTargets(const MetalRenderTargetSet& targets)
{
    // A byte copy, valid only while MetalRenderTargetSet stays trivially copyable, with no owning
    // pointers in it.
    std::memcpy(&context.active, &targets, sizeof(targets));
    // The encoder is not opened yet, so a Clear that comes first can become the load action of the
    // pass.
    context.passState = kMetalPassPending;
    const RenderSurfaceMetal* color0 = targets.colors[0];
    // Size of the chosen mip level, at least 1: a 1024x512 surface at level 3 gives 128x64, and a
    // width of 4 at level 3 shifts to 0 and is raised to 1.
    const int32_t width = color0 != nullptr ? std::max(color0->width >> targets.mipLevel, 1) : 0;
    const int32_t height = color0 != nullptr ? std::max(color0->height >> targets.mipLevel, 1) : 0;
    viewport = scissor = GfxRectInt{0, 0, width, height};
    // The context keeps its own copy, from which BeginRenderPass sets up each new encoder.
    context.viewport = context.scissor = viewport;
}

void GfxDeviceMetal::BeginRenderPass(uint32_t clearFlags, const float color[4], float depth, int32_t stencil)
{
    // Turns the active targets into a pass descriptor and opens its encoder. Without a command
    // buffer it returns with the pass state unchanged, so a later call can try again.
    EnsureCommandBuffer();
    if (context.commandBuffer == nullptr)
        return;
    mtlkit::MTLRenderPassDescriptor pass = mtlkit::MTLRenderPassDescriptor::renderPassDescriptor();
    const MetalRenderTargetSet& targets = context.active;
    const mtlkit::NSUInteger slice = static_cast<mtlkit::NSUInteger>(targets.cubeFace);
    const mtlkit::NSUInteger level = static_cast<mtlkit::NSUInteger>(targets.mipLevel);
    for (int32_t i = 0; i < targets.colorCount; ++i)
    {
        RenderSurfaceMetal* surface = targets.colors[i];
        // An empty slot is skipped but the index is not compacted, so colour i stays attachment i.
        if (surface == nullptr || surface->texture == nullptr)
            continue;
        mtlkit::MTLRenderPassColorAttachmentDescriptor attachment;
        attachment.texture = surface->texture;
        attachment.slice = slice;
        // Metal uses this value only when the load action is Clear, so it can be filled in
        // regardless of the flags.
        attachment.clearColor = mtlkit::MTLClearColorMake(color[0], color[1], color[2], color[3]);
        attachment.level = level;
        attachment.loadAction = LoadActionFor((clearFlags & kGfxClearColor) != 0, *surface);
        // A multisampled colour is resolved into secondTexture and its samples are not stored;
        // storeDiscard is not consulted in this case.
        if (surface->samples > 1)
        {
            attachment.storeAction = mtlkit::MTLStoreActionMultisampleResolve;
            attachment.resolveTexture = surface->secondTexture;
        }
        else
            attachment.storeAction = surface->storeDiscard == 1 ? mtlkit::MTLStoreActionDontCare : mtlkit::MTLStoreActionStore;
        pass.colorAttachments[static_cast<size_t>(i)] = attachment;
        // Both modes count for one pass only. Reset here, they make a later pass on the surface
        // load what this one left, unless they are set again.
        surface->loadMode = 0;
        surface->storeDiscard = 0;
    }
    // In a depth surface, texture holds depth and secondTexture holds stencil, whereas in a colour
    // surface secondTexture is the resolve target.
    if (RenderSurfaceMetal* surface = targets.depth)
    {
        // Multisampled depth and stencil are dropped at the end of the pass, since no resolve
        // texture is set for them.
        const bool discard = surface->storeDiscard == 1 || surface->samples > 1;
        if (surface->texture != nullptr)
        {
            pass.depthAttachment.texture = surface->texture;
            pass.depthAttachment.slice = slice;
            pass.depthAttachment.clearDepth = depth;
            pass.depthAttachment.loadAction = LoadActionFor((clearFlags & kGfxClearDepth) != 0, *surface);
            pass.depthAttachment.storeAction = discard ? mtlkit::MTLStoreActionDontCare : mtlkit::MTLStoreActionStore;
        }
        if (surface->secondTexture != nullptr)
        {
            pass.stencilAttachment.texture = surface->secondTexture;
            pass.stencilAttachment.slice = slice;
            pass.stencilAttachment.clearStencil = static_cast<uint32_t>(stencil);
            // Stencil shares the surface's load mode with depth but has its own clear bit, so one
            // can be cleared while the other is loaded.
            pass.stencilAttachment.loadAction = LoadActionFor((clearFlags & kGfxClearStencil) != 0, *surface);
            pass.stencilAttachment.storeAction = discard ? mtlkit::MTLStoreActionDontCare : mtlkit::MTLStoreActionStore;
        }
        // Reset only after both attachments have read the modes.
        surface->loadMode = 0;
        surface->storeDiscard = 0;
    }
    context.encoder = context.commandBuffer->renderCommandEncoderWithDescriptor(pass);
    // Marked open even if no encoder came back, so code that uses the encoder has to test the
    // pointer as well as the state.
    context.passState = kMetalPassOpen;
    if (context.encoder == nullptr)
        return;
    // A new encoder starts with its own defaults, so a viewport and scissor set while no pass was
    // open take effect here.
    const GfxRectInt& v = context.viewport;
    context.encoder->setViewport(mtlkit::MTLViewport{static_cast<double>(v.x), static_cast<double>(v.y),
                                                     static_cast<double>(v.width), static_cast<double>(v.height), 0.0, 1.0});
    const GfxRectInt& s = context.scissor;
    // NSUInteger is unsigned, and a negative value would wrap to a huge one; an x of -5 becomes 0,
    // with the width left as it is.
    context.encoder->setScissorRect(mtlkit::MTLScissorRect{static_cast<mtlkit::NSUInteger>(std::max(s.x, 0)),
                                                           static_cast<mtlkit::NSUInteger>(std::max(s.y, 0)),
                                                           static_cast<mtlkit::NSUInteger>(std::max(s.width, 0)),
                                                           static_cast<mtlkit::NSUInteger>(std::max(s.height, 0))});
}

void GfxDeviceMetal::EnsureRenderPass()
{
    // Opens a pending pass without clearing. An already open pass is left alone, so it can be
    // called repeatedly.
    if (context.passState == kMetalPassOpen)
        return;
    // With no clear flags the load actions come from the surfaces' load modes, and these clear
    // values go unused.
    const float none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    BeginRenderPass(0, none, 1.0f, 0);
}

void GfxDeviceMetal::GenerateMipsOfColor0()
{
    const RenderSurfaceMetal* color0 = context.active.colors[0];
    // Callers must have ended the render encoder already: a command buffer can have only one
    // encoder open at a time, and a blit encoder is about to be opened. This runs on the same
    // command buffer, so the mipmaps are made after the pass that drew level 0.
    if (color0 == nullptr || color0->texture == nullptr || context.commandBuffer == nullptr)
        return;
    // Both flags are needed: the surface must have mipmaps and must ask for them to be generated.
    if ((color0->flags & kSurfaceMipmapped) == 0 || (color0->flags & kSurfaceAutoGenerateMips) == 0)
        return;
    if (std::shared_ptr<mtlkit::MTLBlitCommandEncoder> blit = context.commandBuffer->blitCommandEncoder())
    {
        blit->generateMipmapsForTexture(color0->texture);
        blit->endEncoding();
    }
}

void GfxDeviceMetal::EndRenderPass()
{
    // Does nothing for a pending pass, so a clear that was never issued or a target that was never
    // drawn to produces no GPU work.
    if (context.passState != kMetalPassOpen)
        return;
    if (context.encoder != nullptr)
        context.encoder->endEncoding();
    context.encoder.reset();
    // Needs the encoder closed and colors[0] still set, hence its place between the two.
    GenerateMipsOfColor0();
    context.passState = kMetalPassEnded;
    // Clearing these makes the next SetRenderTargets with the same surfaces differ from the active
    // set, so it starts a new pass instead of returning early.
    context.active.colors[0] = nullptr;
    context.active.depth = nullptr;
}

void GfxDeviceMetal::PresentToScreen()
{
    // The encoder has to be closed before the shell can commit the frame's command buffer.
    EndRenderPass();
    ShellPresentWithStats();
    // Nothing bound in the finished frame carries over to the encoder of the next one.
    InvalidateState();
}

// [SECTION] CLEARS, VIEWPORT, SCISSOR

void GfxDeviceMetal::Clear(uint32_t flags, const float color[4], float depth, int32_t stencil)
{
    // In a pending pass the clear costs no draw: it becomes the load action of the pass opened
    // here. Attachments whose bit is missing from flags follow their own load mode.
    if (context.passState == kMetalPassPending)
    {
        BeginRenderPass(flags, color, depth, stencil);
        return;
    }
    // Metal has no clear command inside a running pass, so from here on the clear is drawn by the
    // hook.
    if (s_QuadClear == nullptr)
    {
        ReportMissingMetalHook("quad clear");
        return;
    }
    // sRGB writing is switched off around the quad so that its colour is written without
    // conversion, then put back for the draws that follow.
    const bool savedSRGB = sRGBWrite;
    sRGBWrite = false;
    s_QuadClear(flags & kGfxClearAll, color);
    sRGBWrite = savedSRGB;
}

void GfxDeviceMetal::SetViewport(const GfxRectInt& rect)
{
    // Recorded in any case; without an open encoder it is applied when BeginRenderPass opens the
    // next one.
    viewport = rect;
    context.viewport = rect;
    if (context.passState == kMetalPassOpen && context.encoder != nullptr)
        context.encoder->setViewport(mtlkit::MTLViewport{static_cast<double>(rect.x), static_cast<double>(rect.y),
                                                         static_cast<double>(rect.width),
                                                         static_cast<double>(rect.height), 0.0, 1.0});
}

void GfxDeviceMetal::SetScissorRect(const GfxRectInt& rect)
{
    // Follows the same path as SetViewport, with negative values raised to 0 because Metal's
    // rectangle is unsigned.
    scissor = rect;
    context.scissor = rect;
    if (context.passState == kMetalPassOpen && context.encoder != nullptr)
        context.encoder->setScissorRect(mtlkit::MTLScissorRect{static_cast<mtlkit::NSUInteger>(std::max(rect.x, 0)),
                                                               static_cast<mtlkit::NSUInteger>(std::max(rect.y, 0)),
                                                               static_cast<mtlkit::NSUInteger>(std::max(rect.width, 0)),
                                                               static_cast<mtlkit::NSUInteger>(std::max(rect.height, 0))});
}

void GfxDeviceMetal::DisableScissor()
{
    const RenderSurfaceMetal* color0 = context.active.colors[0];
    SetScissorRect(GfxRectInt{0, 0, color0 != nullptr ? color0->width : 0, color0 != nullptr ? color0->height : 0});
}

int32_t GfxDeviceMetal::GetCurrentTargetWidth() const
{
    // The full width of the surface, not that of the active mip level. It is 0 with no first
    // colour, which includes the time after EndRenderPass.
    return context.active.colors[0] != nullptr ? context.active.colors[0]->width : 0;
}

int32_t GfxDeviceMetal::GetCurrentTargetHeight() const
{
    return context.active.colors[0] != nullptr ? context.active.colors[0]->height : 0;
}

RenderSurfaceBase* GfxDeviceMetal::GetActiveColorSurface(int32_t index)
{
    // Null for an index outside 0 to 3 as well as for an empty slot.
    return index >= 0 && index < 4 ? context.active.colors[index] : nullptr;
}

void GfxDeviceMetal::TouchRenderSurface(RenderSurfaceBase* surface)
{
    // Drops the old contents at the next pass on this surface, unless that pass clears it. A pass
    // already open has made its choice and is not affected.
    if (surface != nullptr)
        AsMetal(surface)->loadMode = 2;
}

// [SECTION] READ-BACK

void GfxDeviceMetal::EndEncoderForReadback()
{
    // Drawing is to resume on these surfaces, so the next pass has to load them and store its
    // result. Unlike EndRenderPass, this keeps the active targets and leaves the pass state to the
    // caller.
    for (RenderSurfaceMetal* surface : {context.active.colors[0], context.active.depth})
        if (surface != nullptr)
            surface->loadMode = surface->storeDiscard = 0;
    if (context.encoder != nullptr)
        context.encoder->endEncoding();
    context.encoder.reset();
    GenerateMipsOfColor0();
}

void GfxDeviceMetal::FinishReadback()
{
    // The CPU may read the texture only once the GPU has finished, hence the wait, which stalls
    // the calling thread. If the commit fails there is nothing to wait for.
    if (context.commandBuffer != nullptr && context.commandBuffer->commit())
        context.commandBuffer->waitUntilCompleted();
    // A committed buffer cannot record again, so a new one is taken for the rest of the frame.
    context.commandBuffer.reset();
    EnsureCommandBuffer();
}

bool GfxDeviceMetal::ReadSurface(const RenderSurfaceMetal& surface, const GfxRectInt& rect, PixelImage& outImage,
                                 const char* operation)
{
    // For a multisampled colour surface secondTexture holds the resolved pixels, which are the
    // ones to read. The colorSurface test excludes depth surfaces, where secondTexture is stencil.
    const std::shared_ptr<mtlkit::MTLTexture>& texture = surface.secondTexture != nullptr && surface.colorSurface != 0
                                                             ? surface.secondTexture
                                                             : surface.texture;
    const int32_t width = texture != nullptr ? static_cast<int32_t>(texture->width()) : 0;
    // The test below subtracts the rectangle's size from the texture's instead of adding it to the
    // position, so a very large x or y cannot overflow. A missing texture is logged as 0x0.
    const int32_t height = texture != nullptr ? static_cast<int32_t>(texture->height()) : 0;
    // A rectangle reaching outside the texture would read past its rows.
    if (texture == nullptr || rect.width <= 0 || rect.height <= 0 || rect.x < 0 || rect.y < 0 ||
        rect.x > width - rect.width || rect.y > height - rect.height)
    {
        WriteLogEntry(FormatString("%s: the rectangle (%d, %d, %d, %d) is not inside the %dx%d surface", operation,
                                   rect.x, rect.y, rect.width, rect.height, width, height)
                          .c_str(),
                      0, __FILE__, __LINE__, kLogModeError, 0, 0);
        return false;
    }
    // The image takes a format derived from the texture's own pixel format; the callers convert
    // when they blit.
    const int32_t format = GetMetalReadbackFormat(static_cast<int32_t>(texture->pixelFormat()));
    outImage.Reformat(rect.width, rect.height, format, true);
    const PixelImageView view = outImage.View();
    // The rectangle's y counts from the bottom and Metal's from the top. In a texture 480 high, y
    // 10 with height 100 becomes 480 - 10 - 100 = 370.
    const mtlkit::MTLRegion region =
        mtlkit::MTLRegionMake2D(static_cast<mtlkit::NSUInteger>(rect.x),
                                static_cast<mtlkit::NSUInteger>(height - rect.y - rect.height),
                                static_cast<mtlkit::NSUInteger>(rect.width), static_cast<mtlkit::NSUInteger>(rect.height));
    // The rows arrive top row first, so callers flip them.
    return texture->getBytes(view.GetPixels(), static_cast<mtlkit::NSUInteger>(view.GetRowBytes()), region, 0);
}

bool GfxDeviceMetal::ReadbackPixels(const GfxRectInt& rect, uint8_t* outRGBA)
{
    // Order matters: the encoder is closed, then the buffer is committed and waited for, and only
    // then can the texture be read.
    EndEncoderForReadback();
    FinishReadback();
    PixelImage image;
    // Reads the back buffer whatever target is active; ReadbackImage prefers the active one.
    const bool read = ReadSurface(context.backBufferColor, rect, image, "ReadPixels");
    if (read)
    {
        // Metal's rows start at the top: the engine's bottom row is the region's last.
        image.View().FlipVertically();
        // Wraps the caller's memory as tightly packed RGBA, so outRGBA must hold width * height *
        // 4 bytes: 8192 for 64x32. The blit converts from the texture's format.
        PixelImageView(rect.width, rect.height, rect.width * 4, kTexFormatRGBA32, outRGBA).BlitFrom(image.View(), kBlitCopy);
    }
    // Also needed after a failed read, because the encoder is gone either way. The next draw or
    // clear opens a new pass on the same targets.
    context.passState = kMetalPassPending;
    InvalidateState();
    return read;
}

bool GfxDeviceMetal::ReadbackImage(const PixelImageView& destination, int32_t left, int32_t bottom, int32_t width,
                                   int32_t height, int32_t destX, int32_t destY)
{
    EndEncoderForReadback();
    FinishReadback();
    PixelImage image;
    // Falls back to the back buffer when no colour target is active, for example after
    // EndRenderPass.
    const RenderSurfaceMetal* color0 = context.active.colors[0] != nullptr ? context.active.colors[0]
                                                                            : &context.backBufferColor;
    const bool read = ReadSurface(*color0, GfxRectInt{left, bottom, width, height}, image, "ReadPixels");
    if (read)
    {
        image.View().FlipVertically();
        // The destination must have room for width by height pixels starting at destX, destY.
        destination.SubView(destX, destY, width, height).BlitFrom(image.View(), kBlitCopy);
    }
    context.passState = kMetalPassPending;
    InvalidateState();
    return read;
}

// [SECTION] MATRICES AND FIXED-FUNCTION STATE

void GfxDeviceMetal::InvalidateState()
{
    // Forgets what is bound, so that later setters and draws do not take old bindings for current
    // ones.
    blendState = nullptr;
    rasterState = nullptr;
    depthState = nullptr;
    stencilState = nullptr;
    // Set explicitly because the pointer comparison alone would miss a case: SetRasterState with
    // null right after this finds the pointer already null and marks nothing.
    rasterChanged = true;
    depthStencilChanged = true;
    if (draw != nullptr)
        draw->currentPipeline = nullptr;
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
    {
        boundPrograms[stage] = nullptr;
        boundParams[stage] = nullptr;
        drawPrograms[stage] = nullptr;
        drawParams[stage] = nullptr;
        // Marks each slot as holding no known texture, so a comparison with a real non-negative id
        // fails.
        std::fill(std::begin(boundTextures[stage]), std::end(boundTextures[stage]), -1);
    }
    stencilRef = -1;
    textureUnitCount = 0;
    for (MetalTextureUnit& unit : textureUnits)
        unit = MetalTextureUnit{};
    // These masks summarise textureUnits and have to be cleared together with it.
    unitsNeedingPosition = 0;
    unitsNeedingNormal = 0;
}

void GfxDeviceMetal::SetProjectionFlipped(bool flipped)
{
    if (flipped == projectionFlipped)
        return;
    GfxDevice::SetProjectionFlipped(flipped);
    // Bit 4 is the projection's; bits 1 and 2 belong to world and view.
    matrixDirty |= 4;
    rasterChanged = true;
    depthStencilChanged = true;
}

void GfxDeviceMetal::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    blendState = state;
    // One reference value is repeated across the whole array.
    std::fill(std::begin(alphaReference), std::end(alphaReference), alphaRef);
}

void GfxDeviceMetal::SetRasterState(const DeviceRasterState* state)
{
    // States are compared by address, so an object changed in place under the same pointer goes
    // unnoticed. SetDepthState and SetStencilState work the same way.
    if (state != rasterState)
        rasterChanged = true;
    rasterState = state;
}

void GfxDeviceMetal::SetDepthState(const DeviceDepthState* state)
{
    if (state != depthState)
        depthStencilChanged = true;
    depthState = state;
}

void GfxDeviceMetal::SetStencilState(const DeviceStencilState* state, int32_t reference)
{
    // The reference counts too: the same state with another reference value still needs setting
    // again.
    if (state != stencilState || reference != stencilRef)
        depthStencilChanged = true;
    stencilState = state;
    stencilRef = reference;
}

void GfxDeviceMetal::SetWireframe(bool enable)
{
    if (enable != wireframe)
        rasterChanged = true;
    wireframe = enable;
}

void GfxDeviceMetal::SetInvertWinding(bool invert)
{
    if (invert != reverseWinding)
        rasterChanged = true;
    reverseWinding = invert;
}

void GfxDeviceMetal::SetWorldMatrix(const Matrix4x4f& matrix)
{
    worldMatrix = matrix;
    // Bit 1 makes GetWorldViewMatrix recompute its product on the next request.
    matrixDirty |= 1;
}

void GfxDeviceMetal::SetViewMatrix(const Matrix4x4f& matrix)
{
    viewMatrix = matrix;
    // 3 marks both world and view, because this call also resets the world matrix below.
    matrixDirty |= 3;
    MultiplyMatrix4x4(deviceProjectionMatrix, viewMatrix, viewProjectionMatrix);
    // A world matrix set earlier is lost, so callers set the view first and the world after it.
    worldMatrix.SetIdentity();
    // Lights are set in eye space through the built-in view matrix; programs read the same table.
    std::memcpy(builtinParams.Matrix(kBuiltinMatrixV), viewMatrix.m_Data, sizeof(viewMatrix.m_Data));
    std::memcpy(builtinParams.Matrix(kBuiltinMatrixVP), viewProjectionMatrix.m_Data, sizeof(viewProjectionMatrix.m_Data));
}

void GfxDeviceMetal::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    projectionMatrix = matrix;
    // projectionMatrix keeps the matrix as given, and only this copy is adjusted. The adjustment
    // reads projectionFlipped, so a flip has to be set before the projection it applies to.
    deviceProjectionMatrix = matrix;
    AdjustProjectionForDevice(deviceProjectionMatrix, glCoordinateConvention, projectionFlipped);
    matrixDirty |= 4;
    // The built-in projection is the one the draws apply: Metal's depth range.
    std::memcpy(builtinParams.Matrix(kBuiltinMatrixProjection), deviceProjectionMatrix.m_Data,
                sizeof(deviceProjectionMatrix.m_Data));
    // Recomputed here as well as in SetViewMatrix, so view and projection can be set in either
    // order.
    MultiplyMatrix4x4(deviceProjectionMatrix, viewMatrix, viewProjectionMatrix);
    std::memcpy(builtinParams.Matrix(kBuiltinMatrixVP), viewProjectionMatrix.m_Data, sizeof(viewProjectionMatrix.m_Data));
}

const Matrix4x4f& GfxDeviceMetal::GetWorldViewMatrix()
{
    // Computed on demand, so several matrix changes between two requests cost one multiplication.
    if ((matrixDirty & 3) != 0)
    {
        MultiplyMatrix4x4(viewMatrix, worldMatrix, worldViewMatrix);
        // Clears world and view only: a mask of 7 becomes 4, leaving the projection bit for its
        // own reader.
        matrixDirty &= ~3u;
    }
    return worldViewMatrix;
}

void GfxDeviceMetal::SetTransformFlags(int32_t normalizationMode, bool oddNegative)
{
    normalization = normalizationMode;
    // An odd number of negative scale axes mirrors the geometry and reverses its winding, so the
    // raster state has to be set again.
    if (oddNegative != oddNegativeScale)
    {
        oddNegativeScale = oddNegative;
        rasterChanged = true;
    }
}

void GfxDeviceMetal::SetFixedLighting(bool on, bool specular, int32_t material)
{
    lightingOn = on;
    separateSpecular = specular;
    colorMaterial = material;
}

void GfxDeviceMetal::SetMaterial(const ColorRGBAf& ambientColor, const ColorRGBAf& diffuse, const ColorRGBAf& specular,
                                 const ColorRGBAf& emissive, float shine)
{
    materialColors[0] = ambientColor;
    materialColors[1] = diffuse;
    materialColors[2] = specular;
    materialColors[3] = emissive;
    // Only the diffuse colour keeps the alpha it was given.
    materialColors[0].a = materialColors[2].a = materialColors[3].a = 1.0f;
    // Maps 0 to 1 onto 0 to 128: 0.5 gives 64, and 2.0 is clamped first and gives 128.
    shininess = std::clamp(shine, 0.0f, 1.0f) * 128.0f;
}

void GfxDeviceMetal::SetColor(const ColorRGBAf& color)
{
    fixedColor[0] = color.r;
    fixedColor[1] = color.g;
    fixedColor[2] = color.b;
    fixedColor[3] = color.a;
}

void GfxDeviceMetal::DisableLights(int32_t startLight)
{
    // Eight is the upper bound even if the caps report more lights.
    const int32_t limit = std::min(GetGraphicsCaps().maxLights, 8);
    lightCount = std::clamp(startLight, 0, limit);
    for (int32_t i = lightCount; i < limit; ++i)
    {
        // Unused lights turn black so that they add nothing if a program still reads them. With
        // startLight 3 and a limit of 8, slots 3 to 7 are reset and lightCount becomes 3.
        builtinParams.SetVector(kBuiltinVectorLightColor0 + i, 0.0f, 0.0f, 0.0f, 0.0f);
        builtinParams.SetVector(kBuiltinVectorLightPosition0 + i, 0.0f, 0.0f, 1.0f, 0.0f);
    }
}

void GfxDeviceMetal::SetLight(int32_t light, const GfxLight& data)
{
    // An index out of range is ignored. This does not raise lightCount, which DisableLights sets.
    if (light < 0 || light >= std::min(GetGraphicsCaps().maxLights, 8))
        return;
    lightTypes[light] = data.type;
    // Works from the built-in view matrix, so the view has to be set before the lights.
    ComputeLightParams(builtinParams, light, data);
}

void GfxDeviceMetal::SetAmbient(const float color[4])
{
    std::copy(color, color + 4, ambient);
}

bool GfxDeviceMetal::IsShaderActive(int32_t stage) const
{
    // An out-of-range stage counts as inactive.
    return stage >= 0 && stage < kShaderStageCount && boundPrograms[stage] != nullptr;
}

bool GfxDeviceMetal::TexGenNeedsPosition(int32_t unit) const
{
    // Texture generation belongs to the fixed-function vertex stage, so a bound vertex program
    // makes the answer false whatever the unit asks for.
    return unit >= 0 && unit < textureUnitCount && boundPrograms[kMetalVertexStage] == nullptr && textureUnits[unit].needsPosition;
}

bool GfxDeviceMetal::TexGenNeedsNormal(int32_t unit) const
{
    return unit >= 0 && unit < textureUnitCount && boundPrograms[kMetalVertexStage] == nullptr && textureUnits[unit].needsNormal;
}

bool GfxDeviceMetal::AnyTexGenNeedsPosition() const
{
    // Tests the mask of all units at once instead of looping over them, with the same rule about a
    // bound vertex program.
    return boundPrograms[kMetalVertexStage] == nullptr && unitsNeedingPosition != 0;
}

bool GfxDeviceMetal::AnyTexGenNeedsNormal() const
{
    return boundPrograms[kMetalVertexStage] == nullptr && unitsNeedingNormal != 0;
}
