// MeshDeviceBuffer: the mesh's device vertex/index buffer, refreshed lazily from the dirty flags, and the upload
// that may free the CPU copy of a loaded mesh.
#include "render/Mesh.h"

#include <cstring>

#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/VBO.h"

namespace
{
constexpr uint32_t kColorBit = 1u << kShaderChannelColor;
constexpr uint32_t kUvBit = 1u << kShaderChannelTexCoord0;
constexpr uint32_t kUv2Bit = 1u << kShaderChannelTexCoord1;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
// The stream mode a dynamic mesh's vertices use.
constexpr uint8_t kDynamicStreamMode = kStreamModeDynamic;

VertexChannelDesc ToChannelDesc(const ChannelInfo& channel)
{
    return VertexChannelDesc{channel.stream, channel.offset, channel.format, channel.dimension};
}
} // namespace

VBO* Mesh::GetSharedVBO(uint32_t wantedChannels)
{
    if (wantedChannels == 0)
        wantedChannels = 1u << kShaderChannelVertex;
    // The CPU copy of such a mesh may be gone: what was uploaded stays.
    if (!m_IsReadable && !m_KeepVertices && vbo != nullptr)
        return vbo;
    // A context loss took the buffer's GL storage (OpenGL ES 2.0 buffers forget it): the data goes up again.
    if (vbo != nullptr && vbo->IsVertexBufferLost())
        verticesDirty = true;
    if (vbo != nullptr && vbo->IsIndexBufferLost())
        indicesDirty = true;
    if ((wantedChannels & ~uploadedChannels) != 0 || verticesDirty || indicesDirty)
        UpdateVBO(wantedChannels);
    return vbo;
}

void Mesh::UpdateVBO(uint32_t wantedChannels)
{
    if (m_IndexBuffer.empty())
    {
        DeleteVBO();
        return;
    }
    if (vbo == nullptr)
    {
        if (!IsGfxDevicePresent())
            return;
        vbo = GetMainGfxDevice().CreateVBO();
        if (vbo == nullptr)
            return;
        vbo->meshFlag = bufferFlag ? 1 : 0;
    }
    const uint32_t channels = uploadedChannels | wantedChannels;
    if (verticesDirty || channels != uploadedChannels)
    {
        if (dynamic)
            vbo->SetVertexStreamMode(0, kDynamicStreamMode);
        VertexBufferData data;
        GetVertexBufferData(data, channels);
        vbo->UpdateVertexData(data);
    }
    if (indicesDirty)
    {
        if (dynamic)
            vbo->SetIndicesDynamic(true);
        IndexBufferData indices;
        GetIndexBufferData(indices);
        vbo->UpdateIndexData(indices);
    }
    verticesDirty = false;
    indicesDirty = false;
    uploadedChannels = channels;
}

void Mesh::DeleteVBO()
{
    if (vbo != nullptr && IsGfxDevicePresent())
        GetMainGfxDevice().DeleteVBO(vbo);
    vbo = nullptr;
    // A buffer made later starts empty: everything goes up again, whatever the flags said of the old one.
    uploadedChannels = 0;
    verticesDirty = true;
    indicesDirty = true;
}

void Mesh::EnsureColorChannel()
{
    const uint32_t vertexCount = m_VertexData.GetVertexCount();
    ApplyVertexLayout(vertexCount, m_VertexData.GetChannelMask() | kColorBit);
    const StrideIterator colors = m_VertexData.GetChannel(kShaderChannelColor);
    if (colors.pointer == nullptr)
        return;
    for (uint32_t v = 0; v < vertexCount; ++v)
        memcpy(colors.pointer + static_cast<size_t>(v) * colors.stride, &kOpaqueWhite, sizeof(kOpaqueWhite));
}

void Mesh::GetVertexBufferData(VertexBufferData& outData, uint32_t wantedChannels)
{
    if ((wantedChannels & kColorBit) != 0 && (m_VertexData.GetChannelMask() & kColorBit) == 0 &&
        m_VertexData.GetVertexCount() != 0)
        EnsureColorChannel();
    outData = VertexBufferData();
    for (int32_t c = 0; c < kShaderChannelCount; ++c)
        outData.channels[c] = ToChannelDesc(m_VertexData.GetChannelInfo(c));
    for (int32_t s = 0; s < kMaxVertexStreams; ++s)
        outData.streams[s] = m_VertexData.GetStream(s);
    const uint32_t mask = m_VertexData.GetChannelMask();
    if ((mask & kUv2Bit) == 0 && (mask & kUvBit) != 0)
    {
        // A program that reads the second uv gets the first.
        const ChannelInfo& uv = m_VertexData.GetChannelInfo(kShaderChannelTexCoord0);
        outData.channels[kShaderChannelTexCoord1] = ToChannelDesc(uv);
        outData.streams[uv.stream].channelMask |= kUv2Bit;
    }
    outData.data = m_VertexData.GetDataPointer();
    outData.dataSize = static_cast<int32_t>(m_VertexData.GetDataSize());
    outData.vertexCount = static_cast<int32_t>(m_VertexData.GetVertexCount());
}

void Mesh::GetIndexBufferData(IndexBufferData& outData) const
{
    outData = IndexBufferData();
    outData.indices = m_IndexBuffer.empty() ? nullptr : reinterpret_cast<const uint16_t*>(m_IndexBuffer.data());
    outData.count = static_cast<int32_t>(GetIndexCount());
    for (const SubMesh& subMesh : m_SubMeshes)
        if (subMesh.topology >= 0 && subMesh.topology < 32)
            outData.topologyMask |= 1u << subMesh.topology;
}

bool Mesh::CopyToVBO(uint32_t wantedChannels, VBO& destination)
{
    if (m_IndexBuffer.empty())
        return false;
    VertexBufferData vertices;
    GetVertexBufferData(vertices, wantedChannels);
    destination.UpdateVertexData(vertices);
    IndexBufferData indices;
    GetIndexBufferData(indices);
    destination.UpdateIndexData(indices);
    return true;
}

void Mesh::SyncColorOrder()
{
    // No device of this engine swaps the colour order, and the conversion keeps the 32-bit colours as they are.
    colorOrderSwapped = false;
}

void Mesh::UploadMeshData(bool markNotReadable)
{
    if (markNotReadable)
        m_IsReadable = false;
    DropSkinCaches();
    ApplyVertexLayout(m_VertexData.GetVertexCount(), m_VertexData.GetChannelMask());
    SyncColorOrder();
    const uint32_t channels = m_VertexData.GetChannelMask();
    if (m_IsReadable)
    {
        if (m_Skin.empty())
            UpdateVBO(channels);
        return;
    }
    // The skinning code reads the CPU data every frame.
    if (!m_Skin.empty())
        return;
    UpdateVBO(m_KeepVertices ? channels : channels | kColorBit);
    // Without a buffer the CPU copy is all there is: it stays.
    if (vbo == nullptr)
        return;
    if (!m_KeepVertices && !vbo->IsUsingSourceVertices())
    {
        m_VertexData.Deallocate();
        vbo->UnloadSourceVertices();
    }
    if (!m_KeepIndices && !vbo->IsUsingSourceIndices())
    {
        m_IndexBuffer.clear();
        m_IndexBuffer.shrink_to_fit();
    }
}
