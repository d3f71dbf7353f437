// RecordingVBO: copies of the uploads and a transcript entry per operation.
#include "gfx/RecordingVBO.h"

#include <utility>

#include "core/FormatString.h"

RecordingVBO::RecordingVBO(std::function<void(std::string)> recordCall) : record(std::move(recordCall))
{
}

void RecordingVBO::UpdateVertexData(const VertexBufferData& data)
{
    uint32_t described = 0;
    for (int32_t c = 0; c < kShaderChannelCount; ++c)
        if (data.channels[c].dimension != 0)
            described |= 1u << c;
    lastVertexData = data;
    if (data.data != nullptr && data.dataSize > 0)
        vertexBytes.assign(data.data, data.data + data.dataSize);
    else
        vertexBytes.clear();
    lastVertexData.data = vertexBytes.empty() ? nullptr : vertexBytes.data();
    for (int32_t s = 0; s < kMaxVertexStreams; ++s)
        streams[s] = data.streams[s];
    ++vertexUploads;
    record(FormatString("UpdateVertexData %d %u %d", data.vertexCount, described, data.dataSize));
}

void RecordingVBO::UpdateIndexData(const IndexBufferData& data)
{
    if (data.indices != nullptr && data.count > 0)
        indices.assign(data.indices, data.indices + data.count);
    else
        indices.clear();
    lastTopologyMask = data.topologyMask;
    ++indexUploads;
    record(FormatString("UpdateIndexData %d %u", data.count, data.topologyMask));
}

void RecordingVBO::DrawVBO(const VertexChannelBindings&, uint32_t firstIndexByte, uint32_t indexCount,
                           int32_t topology, uint32_t firstVertex, uint32_t vertexCount)
{
    record(FormatString("DrawVBO %u %u %d %u %u", firstIndexByte, indexCount, topology, firstVertex, vertexCount));
}

void RecordingVBO::DrawCustomIndexed(const VertexChannelBindings&, const uint16_t*, uint32_t indexCount,
                                     int32_t topology, uint32_t vertexRangeBegin, uint32_t vertexRangeEnd,
                                     uint32_t vertexCount)
{
    record(FormatString("DrawCustomIndexed %u %d %u %u %u", indexCount, topology, vertexRangeBegin, vertexRangeEnd,
                        vertexCount));
}

bool RecordingVBO::MapVertexStream(VertexStreamMapping& outMapping, uint32_t stream)
{
    record(FormatString("MapVertexStream %u", stream));
    outMapping = VertexStreamMapping();
    // A stream of what was uploaded last maps onto those bytes, so writers can be checked.
    if (stream >= kMaxVertexStreams || vertexBytes.empty() || streams[stream].stride == 0 ||
        streams[stream].offset + static_cast<size_t>(streams[stream].stride) * lastVertexData.vertexCount >
            vertexBytes.size())
        return false;
    outMapping.pointer = vertexBytes.data() + streams[stream].offset;
    outMapping.channelMask = streams[stream].channelMask;
    outMapping.stride = streams[stream].stride;
    outMapping.vertexCount = static_cast<uint32_t>(lastVertexData.vertexCount);
    streamMapped[stream] = 1;
    return true;
}

void RecordingVBO::UnmapVertexStream(uint32_t stream)
{
    streamMapped[stream] = 0;
    record(FormatString("UnmapVertexStream %u", stream));
}

void RecordingVBO::UnloadSourceVertices()
{
    record("UnloadSourceVertices");
}

void RecordingVBO::SetVertexStreamMode(uint32_t stream, uint8_t mode)
{
    VBO::SetVertexStreamMode(stream, mode);
    record(FormatString("SetVertexStreamMode %u %u", stream, static_cast<unsigned>(mode)));
}

void RecordingVBO::SetIndicesDynamic(bool dynamic)
{
    VBO::SetIndicesDynamic(dynamic);
    record(FormatString("SetIndicesDynamic %d", dynamic ? 1 : 0));
}

int64_t RecordingVBO::GetRuntimeMemorySize() const
{
    return static_cast<int64_t>(vertexBytes.size() + indices.size() * sizeof(uint16_t));
}
