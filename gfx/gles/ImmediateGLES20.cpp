// GfxDeviceGLES (immediate mode and per-frame geometry): the current vertex, batch collection and the ES 2.0
// immediate draw through the dynamic buffer's scratch memory; the dynamic buffer and the skinning forwards.
#include "gfx/gles/GfxDeviceGLES.h"

#include <algorithm>
#include <cstring>

#include "core/ColorRGBA.h"
#include "core/Log.h"
#include "gfx/DrawClock.h"
#include "gfx/GPUSkinningInfo.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/gles/BufferBindingsGLES.h"
#include "gfx/gles/DynamicVBOGLES.h"
#include "kits/eagl/GLES2Functions.h"

#include <GLES2/gl2ext.h>

namespace
{
// The ES 2.0 quad indices: 2,048 quads, of which the first 1,024 are sent to GL.
constexpr uint32_t kImmediateQuadCount = 2048;
// A quad takes six 16-bit indices, 12 bytes, so 1,024 quads make a 12,288-byte index buffer. At
// six indices for every four vertices that covers 4,096 vertices, and one quad batch must not need
// more.
constexpr uint32_t kImmediateQuadsUploaded = 1024;

// The list is built on the first call and kept for the life of the process, so the returned
// pointer stays valid. It holds 2,048 * 6 = 12,288 indices.
const uint16_t* ImmediateQuadIndices()
{
    static const std::vector<uint16_t> indices = [] {
        std::vector<uint16_t> list(kImmediateQuadCount * 6);
        FillDynamicQuadIndices(list.data(), kImmediateQuadCount);
        return list;
    }();
    return indices.data();
}

// Clamping comes first because converting a float outside the byte's range is undefined. The
// fraction is cut off, not rounded: 0.5 gives 127.5 and is stored as 127, 1.5 is clamped and
// stored as 255.
uint8_t ColorByte(float value)
{
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f);
}
} // namespace

// [SECTION] DYNAMIC BUFFER AND SKINNING

DynamicVBO* GfxDeviceGLES::GetDynamicVBO()
{
    // Built on the first request. The device owns the buffer and callers only borrow the pointer.
    if (dynamicVBO == nullptr)
        dynamicVBO = std::make_unique<DynamicGLES2VBO>(*this);
    return dynamicVBO.get();
}

void GfxDeviceGLES::DeleteGPUSkinningInfo(GPUSkinningInfo* info)
{
    // The caller's pointer is dead after this; deleting null does nothing.
    delete info;
}

void GfxDeviceGLES::SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame)
{
    // Counted where the skinning runs, so a threaded client's record gets it with the worker's other counts.
    ++frameStats.gpuSkinnedMeshes;
    if (info != nullptr)
        info->SkinOnGPU(lastThisFrame);
}

void GfxDeviceGLES::UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertices, const void* influences,
                                           bool dirty)
{
    if (info != nullptr)
        info->UpdateSourceData(vertices, influences, dirty);
}

void GfxDeviceGLES::UpdateSkinBonePoses(GPUSkinningInfo* info, int32_t boneCount, const Matrix4x4f* poses)
{
    if (info != nullptr)
        info->UpdateBonePoses(boneCount, poses);
}

// [SECTION] CURRENT VERTEX

void GfxDeviceGLES::ImmediateVertex(float x, float y, float z)
{
    const int32_t count = immediateVertexCount;
    // Quads need four vertices each. Lines and strips also use four, which for lines is two whole
    // segments.
    const int32_t primitiveSize = immediateMode == kGfxImmediateTriangles ? 3 : 4;
    // A full batch is drawn only between whole primitives. If a triangle batch reaches the limit
    // at 3n + 1 vertices, two more are still added, so no triangle is split over two draws.
    if (count >= kImmediateFlushVertexCount && count % primitiveSize == 0)
    {
        const int32_t mode = immediateMode;
        ImmediateEnd();
        ImmediateBegin(mode);
    }
    immediateCurrent.position[0] = x;
    immediateCurrent.position[1] = y;
    immediateCurrent.position[2] = z;
    // The whole current vertex is copied here, after its position is set. Normal, colour and
    // texture coordinates therefore have to be set before the vertex they belong to, and they
    // carry over to later vertices until changed.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&immediateCurrent);
    immediateVertices.insert(immediateVertices.end(), bytes, bytes + GetImmediateVertexBytes());
    ++immediateVertexCount;
}

void GfxDeviceGLES::ImmediateNormal(float x, float y, float z)
{
    immediateCurrent.normal[0] = x;
    immediateCurrent.normal[1] = y;
    immediateCurrent.normal[2] = z;
}

void GfxDeviceGLES::ImmediateColor(float r, float g, float b, float a)
{
    immediateCurrent.color[0] = ColorByte(r);
    immediateCurrent.color[1] = ColorByte(g);
    immediateCurrent.color[2] = ColorByte(b);
    immediateCurrent.color[3] = ColorByte(a);
}

void GfxDeviceGLES::ImmediateTexCoordAll(float x, float y, float z)
{
    // The ES 3.0 path fills as many units as the caps report, held to 0 to 32 so that a bad value
    // cannot run the loop past that range; the other path fills eight.
    const int32_t units = isES3 ? std::clamp(caps.maxTexCoords, 0, 32) : 8;
    for (int32_t unit = 0; unit < units; ++unit)
    {
        immediateCurrent.texCoords[unit][0] = x;
        immediateCurrent.texCoords[unit][1] = y;
        immediateCurrent.texCoords[unit][2] = z;
    }
}

void GfxDeviceGLES::ImmediateTexCoord(int32_t unit, float x, float y, float z)
{
    // Negative units are refused like those above 7: both would write outside the vertex.
    if (unit < 0 || unit > 7)
    {
        ErrorString("Invalid unit for texcoord");
        return;
    }
    immediateCurrent.texCoords[unit][0] = x;
    immediateCurrent.texCoords[unit][1] = y;
    immediateCurrent.texCoords[unit][2] = z;
}

void GfxDeviceGLES::ImmediateBegin(int32_t primitive)
{
    // Vertices collected but not yet drawn are dropped. The current normal, colour and texture
    // coordinates are left as they are, so they also apply to the first vertex of the new batch.
    immediateMode = primitive;
    immediateVertices.clear();
    immediateVertexCount = 0;
}

// [SECTION] DRAW

void GfxDeviceGLES::DisableAllAttributes()
{
    // Bit n of the mask stands for attribute location n, so GL is called only for locations
    // recorded as enabled. Code that enables an array must record it in the mask, or the array
    // stays enabled for later draws.
    for (int32_t location = 0; location < 32; ++location)
        if ((attributeEnabledMask & (1u << location)) != 0)
            eagl::gl2.DisableVertexAttribArray(static_cast<GLuint>(location));
    attributeEnabledMask = 0;
}

bool GfxDeviceGLES::ImmediateDrawShape(int32_t count, uint32_t& outMode, int32_t& outPrimitives,
                                         int32_t& outTopology) const
{
    switch (immediateMode)
    {
    case kGfxImmediateTriangles:
        outMode = GL_TRIANGLES;
        outPrimitives = count / 3;
        outTopology = kPrimitiveTriangles;
        return true;
    case kGfxImmediateTriangleStrip:
        outMode = GL_TRIANGLE_STRIP;
        // Each vertex after the first two adds a triangle: five vertices make three. The lower
        // bound keeps one vertex from counting as -1.
        outPrimitives = std::max(count - 2, 0);
        outTopology = kPrimitiveTriangleStrip;
        return true;
    case kGfxImmediateQuads:
        // Quads are drawn as indexed triangles, two for every four vertices, so eight vertices
        // count as four primitives.
        outMode = GL_TRIANGLES;
        outPrimitives = count / 2;
        outTopology = kPrimitiveTriangles;
        return true;
    case kGfxImmediateLines:
        outMode = GL_LINES;
        outPrimitives = count / 2;
        outTopology = kPrimitiveLines;
        return true;
    default:
        // An unknown mode leaves the outputs untouched; ImmediateEnd then drops the batch without
        // drawing.
        return false;
    }
}

void GfxDeviceGLES::ImmediateEnd()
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
    // Arrays left enabled by an earlier draw would still be read by this one, possibly through
    // stale pointers.
    DisableAllAttributes();

    // The vertices go through the dynamic buffer's scratch memory: client memory or a ring buffer.
    auto& dynamic = static_cast<DynamicGLES2VBO&>(*GetDynamicVBO());
    const int32_t bytes = count * static_cast<int32_t>(sizeof(ImmediateVertexGLES));
    void* scratch = dynamic.LockScratchBuffer(GL_ARRAY_BUFFER, bytes, false);
    if (scratch == nullptr)
    {
        // The unlock is made even when the lock gave no memory, so the two calls stay paired. The
        // batch is then dropped and collecting can go on.
        dynamic.UnlockScratchBuffer(bytes, false);
        ImmediateBegin(immediateMode);
        return;
    }
    memcpy(scratch, immediateVertices.data(), static_cast<size_t>(bytes));
    const uint32_t vertexBuffer = dynamic.UnlockScratchBuffer(bytes, false);

    const bool quads = immediateMode == kGfxImmediateQuads;
    // The index buffer is made once, by the first quad batch, and used again by later ones.
    if (quads && immediateQuadBuffer == 0)
    {
        eagl::gl2.GenBuffers(1, &immediateQuadBuffer);
        BindBufferGLES(GL_ELEMENT_ARRAY_BUFFER, immediateQuadBuffer);
        eagl::gl2.BufferData(GL_ELEMENT_ARRAY_BUFFER, kImmediateQuadsUploaded * 12, ImmediateQuadIndices(),
                             GL_STATIC_DRAW);
    }
    BindBufferGLES(GL_ARRAY_BUFFER, vertexBuffer);
    BindBufferGLES(GL_ELEMENT_ARRAY_BUFFER, quads ? immediateQuadBuffer : 0);
    // With a vertex buffer bound, GL takes attribute pointers as offsets into it, so the base is
    // 0. Without one the vertices are in client memory and the base is the scratch address itself.
    const uintptr_t base = vertexBuffer != 0 ? 0 : reinterpret_cast<uintptr_t>(scratch);
    const auto pointer = [base](size_t offset) { return reinterpret_cast<const void*>(base + offset); };
    const GLsizei stride = sizeof(ImmediateVertexGLES);
    uint32_t enabled = 0;
    const auto attribute = [&](GLuint location, GLint components, GLenum type, bool normalized, size_t offset) {
        eagl::gl2.EnableVertexAttribArray(location);
        VertexAttribPointerGLES(location, components, type, normalized, stride,
                                pointer(offset));
        enabled |= 1u << location;
    };
    attribute(0, 3, GL_FLOAT, false, offsetof(ImmediateVertexGLES, position));
    attribute(2, 3, GL_FLOAT, false, offsetof(ImmediateVertexGLES, normal));
    attribute(1, 4, GL_UNSIGNED_BYTE, true, offsetof(ImmediateVertexGLES, color));
    const int32_t units = std::min(caps.maxCombinerUnits, 8);
    // Texture coordinates start at location 3, and locations must stay below the driver's limit.
    // With 8 attributes and 8 units, units 0 to 4 go to locations 3 to 7 and the rest are left
    // out.
    for (int32_t unit = 0; unit < units && unit + 3 < caps.maxVertexAttribs; ++unit)
        attribute(static_cast<GLuint>(3 + unit), 3, GL_FLOAT, false,
                  offsetof(ImmediateVertexGLES, texCoords) + 12 * static_cast<size_t>(unit));
    // Recorded so that the DisableAllAttributes call after the draw finds these arrays.
    attributeEnabledMask = enabled;

    SetDrawTopology(topology, true);
    BeforeDrawCall();
    const uint64_t ticks = DrawClock::Time([&] {
        if (quads)
            eagl::gl2.DrawElements(GL_TRIANGLES, count / 4 * 6, GL_UNSIGNED_SHORT, nullptr);
        else
            eagl::gl2.DrawArrays(mode, 0, count);
    });
    AddDrawPrimitives(primitives, count, ticks);

    // Both bindings are released, because a buffer left bound would turn a later client-memory
    // pointer into an offset.
    BindBufferGLES(GL_ARRAY_BUFFER, 0);
    BindBufferGLES(GL_ELEMENT_ARRAY_BUFFER, 0);
    DisableAllAttributes();
    ImmediateBegin(immediateMode);
}
