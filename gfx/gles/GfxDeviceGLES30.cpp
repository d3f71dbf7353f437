// GfxDeviceGLES30: the OpenGL ES 3.0 device's differences from the ES 2.0 core.
#include "gfx/gles/GfxDeviceGLES30.h"

#include "core/Log.h"
#include "gfx/DrawClock.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/gles/BufferBindingsGLES.h"
#include "gfx/gles/GLESContextCalls.h"
#include "gfx/gles/GLESGraphicsCaps.h"
#include "gfx/gles/DataBufferGLES30.h"
#include "gfx/gles/DynamicVBOGLES.h"
#include "gfx/gles/DynamicVBOGLES30.h"
#include "gfx/gles/FixedFunctionGLES.h"
#include "gfx/gles/TransformFeedbackSkinningGLES30.h"
#include "gfx/gles/UniformBufferSet.h"
#include "gfx/gles/VBOGLES30.h"
#include "kits/eagl/GLES2Functions.h"
#include "kits/eagl/GLES3Functions.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>

namespace
{
// Colour formats a screenshot can be read from.
bool GLES30ReadableFormat(uint32_t internalFormat)
{
    // Accepts normalized colour formats of up to ten bits a channel; float and integer formats
    // such as GL_RGBA16F reach the default and are refused, because ReadbackPixels reads with
    // GL_RGBA and GL_UNSIGNED_BYTE.
    switch (internalFormat)
    {
    case GL_RGB8:
    case GL_RGBA4:
    case GL_RGB5_A1:
    case GL_RGBA8:
    case GL_RGB10_A2:
    case GL_R8:
    case GL_RG8:
    case GL_SRGB8:
    case GL_SRGB8_ALPHA8:
    case GL_RGB565:
        return true;
    default:
        return false;
    }
}

// Resolves the bound (multisampled) framebuffer's rectangle from the origin into a temporary single-sample one
// of the format and reads the rectangle from there; the bound framebuffer is bound again afterwards.
void GLES30ResolveAndRead(GLuint bound, uint32_t internalFormat, const GfxRectInt& rect, uint8_t* outRGBA)
{
    // The copy spans from the origin to the rectangle's far corner, so a pixel keeps its
    // coordinates in both framebuffers. A rectangle at x 10 with width 100 needs a copy 110 wide.
    // ES 3.0 demands equal source and destination rectangles when the source is multisampled,
    // which rules out shifting the region to the origin during the blit.
    const GLsizei width = rect.x + rect.width;
    const GLsizei height = rect.y + rect.height;
    GLuint renderbuffer = 0;
    GLuint framebuffer = 0;
    eagl::gl2.GenRenderbuffers(1, &renderbuffer);
    eagl::gl2.BindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    // Uses the source's format, since a multisample resolve in ES 3.0 fails when the two colour
    // formats differ.
    eagl::gl2.RenderbufferStorage(GL_RENDERBUFFER, internalFormat, width, height);
    eagl::gl2.GenFramebuffers(1, &framebuffer);
    eagl::gl2.BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    eagl::gl2.FramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    eagl::gl2.BindFramebuffer(GL_READ_FRAMEBUFFER, bound);
    eagl::gl3.BlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // ReadPixels takes its data from the read binding, which still names the multisampled source
    // until this call.
    eagl::gl2.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    eagl::gl2.ReadPixels(rect.x, rect.y, rect.width, rect.height, GL_RGBA, GL_UNSIGNED_BYTE, outRGBA);
    // Comes before the deletes: deleting a framebuffer that is still bound would drop the binding
    // to 0, and the target tracking would no longer match GL.
    eagl::gl2.BindFramebuffer(GL_FRAMEBUFFER, bound);
    eagl::gl2.DeleteFramebuffers(1, &framebuffer);
    eagl::gl2.DeleteRenderbuffers(1, &renderbuffer);
}
} // namespace

GfxDeviceGLES30::GfxDeviceGLES30() : GfxDeviceGLES(3, true)
{
    ConsolePrintf("Creating OpenGL ES 3.0 graphics device\n");
    renderer = kGfxRendererGLES30;
    targets.SetDiscardFunction([](int32_t count, const uint32_t* attachments) {
        eagl::gl3.InvalidateFramebuffer(GL_FRAMEBUFFER, count, attachments);
    });
    InvalidateState();
    DetectBackBufferFormat();
}

GfxDeviceGLES30::~GfxDeviceGLES30()
{
    // Everything holding pooled buffers gives them back before the pool deletes its names.
    dynamicVBO.reset();
    if (immediateQuadData != nullptr)
        immediateQuadData->Release();
    immediateQuadData = nullptr;
    // True while the context is still alive; RecreateResources passes false because the names are
    // already gone.
    DeleteTransformFeedbackSkinningPrograms(true);
    DataBufferPool::Get().DeleteAll();
    if (uniformBuffers != nullptr)
        uniformBuffers->Clear();
    if (GetGLESContextCalls().shutdownContext != nullptr)
        GetGLESContextCalls().shutdownContext();
}

void GfxDeviceGLES30::SetViewport(const GfxRectInt& rect)
{
    targets.SetViewport(rect);
    eagl::gl2.Viewport(rect.x, rect.y, rect.width, rect.height);
}

void GfxDeviceGLES30::SetScissorRect(const GfxRectInt& rect)
{
    if (cache.scissorEnabled != 1)
    {
        eagl::gl2.Enable(GL_SCISSOR_TEST);
        cache.scissorEnabled = 1;
    }
    targets.SetScissor(rect);
    eagl::gl2.Scissor(rect.x, rect.y, rect.width, rect.height);
}

void GfxDeviceGLES30::BeginFrame()
{
    insideFrame = true;
    DrawClock::Refine();
    // Dropping the remembered binding makes the next bind reach GL even when the target is the
    // same as last frame's.
    targets.ForgetBinding();
    if (!caps.clearsDiscardedSurfaces)
        return;
    // The whole back buffer, whatever the viewport and scissor say.
    targets.BindBackBuffer();
    // Scissoring clips clears, so it is off for this clear and its former state is kept for the
    // end of the method.
    const bool scissorWasOn = cache.scissorEnabled == 1;
    if (scissorWasOn)
        DisableScissor();
    eagl::gl2.Viewport(0, 0, 4096, 4096);
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    ClearBound(kGfxClearAll, black, 1.0f, 0);
    // The wide viewport went straight to GL, so targets still holds the caller's rectangle to
    // restore.
    const GfxRectInt& viewport = targets.Viewport();
    eagl::gl2.Viewport(viewport.x, viewport.y, viewport.width, viewport.height);
    if (scissorWasOn)
    {
        eagl::gl2.Enable(GL_SCISSOR_TEST);
        cache.scissorEnabled = 1;
    }
}

void GfxDeviceGLES30::EndFrame()
{
    if (targets.IsBackBufferBound())
    {
        // The system framebuffer names its depth buffer, a framebuffer object its attachment.
        const GLenum depth = targets.BoundFramebuffer() == 0 ? GLenum(GL_DEPTH) : GLenum(GL_DEPTH_ATTACHMENT);
        eagl::gl3.InvalidateFramebuffer(GL_FRAMEBUFFER, 1, &depth);
    }
    // Buffers released two frames back are free for reuse; long-unused ones are deleted.
    DataBufferPool::Get().EndFrame();
    insideFrame = false;
}

VBO* GfxDeviceGLES30::CreateVBO()
{
    VBO* vbo = new GLES3VBO(*this);
    AddOwnedVBO(*vbo);
    return vbo;
}

void GfxDeviceGLES30::RecreateResources()
{
    // Pooled names died with the context; every buffer is rebuilt from its CPU copies.
    DataBufferPool::Get().DropAll();
    if (immediateQuadData != nullptr)
    {
        // A name from the lost context could belong to another object in the new one, so it is
        // cleared before the destructor runs. The pool was emptied above, so the buffer is deleted
        // here and not released into it.
        immediateQuadData->ForgetName();
        delete immediateQuadData;
        immediateQuadData = nullptr;
    }
    DeleteTransformFeedbackSkinningPrograms(false);
    TransformFeedbackSkinningInfo::ForgetAllGLObjects();
    RecreateAllVBOs();
    // Zero makes QuadIndexBuffer generate a fresh name at its next call.
    quadIndexBuffer = 0;
    GetFixedFunctionCaches(true).Clear(false);
    RecreateProgramsSurfacesAndTextures();
    // Runs last, so the cached state starts afresh once the objects have been rebuilt; the quad
    // data is already null, so nothing goes back to the pool.
    InvalidateState();
}

void GfxDeviceGLES30::InvalidateState()
{
    GfxDeviceGLES::InvalidateState();
    // The immediate quad indices go back to the pool and are made again at the next quad batch.
    if (immediateQuadData != nullptr)
        immediateQuadData->Release();
    immediateQuadData = nullptr;
}

DynamicVBO* GfxDeviceGLES30::GetDynamicVBO()
{
    if (dynamicVBO == nullptr)
        dynamicVBO = std::make_unique<DynamicGLES3VBO>(*this);
    return dynamicVBO.get();
}

GPUSkinningInfo* GfxDeviceGLES30::CreateGPUSkinningInfo()
{
    if (!caps.hasGPUSkinning)
        return nullptr;
    return new TransformFeedbackSkinningInfo(*this);
}

void GfxDeviceGLES30::ImmediateEnd()
{
    const int32_t count = immediateVertexCount;
    if (count == 0)
        return;
    uint32_t mode = 0;
    int32_t primitives = 0;
    int32_t topology = 0;
    if (!ImmediateDrawShape(count, mode, primitives, topology))
    {
        ImmediateBegin(immediateMode);
        return;
    }
    DisableAllAttributes();

    const int32_t bytes = count * static_cast<int32_t>(sizeof(ImmediateVertexGLES30));
    DataBufferGLES30* vertexBuffer = nullptr;
    // Attribute pointers are base plus field offset. Without a buffer, base is the address of the
    // client vertices; with one it becomes 0, so the same sums turn into offsets inside the
    // buffer.
    uintptr_t base = reinterpret_cast<uintptr_t>(immediateVertices.data());
    if (bytes >= 2048)
    {
        vertexBuffer = DataBufferPool::Get().Acquire(bytes, kDataBufferDynamicVertex);
        vertexBuffer->EnsureSize(bytes);
        vertexBuffer->Update(0, bytes, immediateVertices.data());
        base = 0;
    }
    // Binding 0 matters for the small case: with a buffer still bound, GL would read the client
    // addresses as offsets into it.
    BindBufferGLES(GL_ARRAY_BUFFER, vertexBuffer != nullptr ? vertexBuffer->GetName() : 0);
    const GLsizei stride = sizeof(ImmediateVertexGLES30);
    uint32_t enabled = 0;
    const auto attribute = [&](GLuint location, GLint components, GLenum type, bool normalized, size_t offset) {
        eagl::gl2.EnableVertexAttribArray(location);
        VertexAttribPointerGLES(location, components, type, normalized, stride,
                                reinterpret_cast<const void*>(base + offset));
        enabled |= 1u << location;
    };
    attribute(0, 3, GL_FLOAT, false, offsetof(ImmediateVertexGLES30, position));
    attribute(2, 3, GL_FLOAT, false, offsetof(ImmediateVertexGLES30, normal));
    attribute(1, 4, GL_UNSIGNED_BYTE, true, offsetof(ImmediateVertexGLES30, color));
    // Texture coordinates take locations 3 to 10, three floats or 12 bytes apiece. A limit of 8
    // attributes stops the loop after unit 4, at location 7.
    for (int32_t unit = 0; unit < 8 && unit + 3 < caps.maxVertexAttribs; ++unit)
        attribute(static_cast<GLuint>(3 + unit), 3, GL_FLOAT, false,
                  offsetof(ImmediateVertexGLES30, texCoords) + 12 * static_cast<size_t>(unit));
    attributeEnabledMask = enabled;

    SetDrawTopology(topology, true);
    BeforeDrawCall();
    const bool quads = immediateMode == kGfxImmediateQuads;
    if (quads && immediateQuadData == nullptr)
    {
        // 512 quads give 3,072 indices of two bytes, 6,144 bytes in all; the buffer is kept for
        // later batches until InvalidateState releases it.
        constexpr uint32_t kQuads = 512;
        uint16_t indices[kQuads * 6];
        FillDynamicQuadIndices(indices, kQuads);
        immediateQuadData = DataBufferPool::Get().Acquire(sizeof(indices), kDataBufferStaticIndex);
        immediateQuadData->Upload(sizeof(indices), indices);
    }
    const uint64_t ticks = DrawClock::Time([&] {
        if (quads)
        {
            BindBufferGLES(GL_ELEMENT_ARRAY_BUFFER, immediateQuadData->GetName());
            // Four vertices become two triangles, so 8 vertices draw 12 indices. The null pointer
            // is offset 0 in the bound index buffer.
            eagl::gl2.DrawElements(GL_TRIANGLES, count / 4 * 6, GL_UNSIGNED_SHORT, nullptr);
            BindBufferGLES(GL_ELEMENT_ARRAY_BUFFER, 0);
            immediateQuadData->MarkUsed();
        }
        else
        {
            eagl::gl2.DrawArrays(mode, 0, count);
        }
    });
    AddDrawPrimitives(primitives, count, ticks);

    if (vertexBuffer != nullptr)
    {
        // Marked after the draw that reads it and then handed back; the pool's frame delay keeps
        // it from being refilled while the GPU may still be reading.
        vertexBuffer->MarkUsed();
        vertexBuffer->Release();
    }
    BindBufferGLES(GL_ARRAY_BUFFER, 0);
    DisableAllAttributes();
    ImmediateBegin(immediateMode);
}

bool GfxDeviceGLES30::ReadbackPixels(const GfxRectInt& rect, uint8_t* outRGBA)
{
    if (rect.width < 0 || rect.height < 0 || outRGBA == nullptr)
        return false;
    // A target change may still be pending, and without this the read would come from the previous
    // framebuffer.
    targets.BindPending();
    const GLuint bound = targets.BoundFramebuffer();
    // RGBA rows are multiples of four bytes, so alignment 4 adds no padding: a 3 by 2 rectangle
    // fills exactly 24 bytes of outRGBA.
    eagl::gl2.PixelStorei(GL_PACK_ALIGNMENT, 4);
    if (bound != 0)
    {
        const RenderSurfaceGLES* color = targets.Pending().count > 0 ? targets.Pending().colors[0] : nullptr;
        if (color == nullptr || !GLES30ReadableFormat(color->internalFormat))
        {
            ErrorString("Active FBO is not compatible with screenshots");
            return false;
        }
        if (color->samples > 1)
        {
            GLES30ResolveAndRead(bound, color->internalFormat, rect, outRGBA);
            return true;
        }
        const GLenum readBuffer = GL_COLOR_ATTACHMENT0;
        eagl::gl3.ReadBuffer(readBuffer);
        eagl::gl2.ReadPixels(rect.x, rect.y, rect.width, rect.height, GL_RGBA, GL_UNSIGNED_BYTE, outRGBA);
        return true;
    }
    // The system framebuffer has no surface record to ask, so its sample count comes from GL.
    GLint sampleBuffers = 0;
    GLint samples = 0;
    eagl::gl2.GetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    eagl::gl2.GetIntegerv(GL_SAMPLES, &samples);
    if (sampleBuffers > 0 || samples > 1)
    {
        GLES30ResolveAndRead(0, backBufferInternalFormat != 0 ? backBufferInternalFormat : GLenum(GL_RGBA8), rect,
                             outRGBA);
        return true;
    }
    eagl::gl2.ReadPixels(rect.x, rect.y, rect.width, rect.height, GL_RGBA, GL_UNSIGNED_BYTE, outRGBA);
    return true;
}

GfxDevice* CreateGfxDeviceGLES30()
{
    if (!PrepareDeviceGLContext(kGfxRendererGLES30, 3))
        return nullptr;
    // Order matters: the context has to be ready before the capabilities are filled in, and the
    // device works from the filled record.
    InitGLES30Caps(GetGraphicsCaps());
    return new GfxDeviceGLES30();
}
