// VertexData: the vertex storage of a mesh: up to six channels in up to four streams of one data block, the layout
// rules, layout changes that convert the existing data, and the stored form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "core/VertexChannels.h"

class TypeTreeBuilder;
class ByteStreamReader;
class ByteStreamWriter;
class ReferenceRemapVisitor;
class JSONFieldReader;

constexpr uint32_t kVertexChannelMaskAll = 0x3f;

// The channel masks of the four streams.
struct VertexStreamLayout
{
    uint32_t channelMasks[kMaxVertexStreams];
};
// Everything in stream 0.
extern const VertexStreamLayout kStreamLayoutSingle;
// Position, normal and tangent in stream 0; colour and both uvs in stream 1.
extern const VertexStreamLayout kStreamLayoutSplit;

struct VertexChannelFormatPair
{
    uint8_t format = 0;
    uint8_t dimension = 0;
};
// The (format, dimension) of channels 0..5.
struct VertexChannelFormats
{
    VertexChannelFormatPair channels[kShaderChannelCount];
};
extern const VertexChannelFormats kChannelFormatsFloat;
extern const VertexChannelFormats kChannelFormatsHalf;
extern const VertexChannelFormats kChannelFormatsByte;

// A channel's memory: the first vertex and the step to the next; null when the channel is absent.
struct StrideIterator
{
    uint8_t* pointer = nullptr;
    uint32_t stride = 0;
};

class VertexData
{
public:
    VertexData() = default;
    ~VertexData() { Deallocate(); }
    VertexData(const VertexData&) = delete;
    VertexData& operator=(const VertexData&) = delete;

    // Rebuilds the records and the data size from the mask, count, stream masks and formats; the block is untouched.
    void ComputeLayout(uint32_t channelMask, uint32_t vertexCount, const VertexStreamLayout& streams,
                       const VertexChannelFormats& formats);
    // A new layout and a block that keeps the data present before and after, converted where the format changed.
    void Resize(uint32_t vertexCount, uint32_t channelMask, const VertexStreamLayout& streams,
                const VertexChannelFormats& formats);
    // Copies and converts the mask's channels of vertexCount vertices from one record set and block to another.
    static void CopyChannels(uint32_t vertexCount, uint32_t channelMask, const ChannelInfo* sourceChannels,
                             const StreamInfo* sourceStreams, const uint8_t* sourceData,
                             const ChannelInfo* destinationChannels, const StreamInfo* destinationStreams,
                             uint8_t* destinationData);

    VertexChannelFormats GetChannelFormats() const;
    // False when some stream holds a channel that the wanted mask of that stream lacks.
    bool StreamsCompatible(const VertexStreamLayout& streams) const;
    // False when some present channel differs from the wanted format or dimension.
    bool FormatsEqual(const VertexChannelFormats& formats) const;
    void Swap(VertexData& other);
    // Frees the block; records and counts stay.
    void Deallocate();

    void SerializeTypeTree(TypeTreeBuilder& transfer);
    // Refuses records and sizes the block cannot hold with one error line and leaves the vertex data empty.
    void SerializeRead(ByteStreamReader& transfer);
    // The same fields from a description (the data tool's build); the same refusals.
    void SerializeReadJSON(JSONFieldReader& transfer);
    void SerializeWrite(ByteStreamWriter& transfer);
    void SerializeRemap(ReferenceRemapVisitor&) {}
    // While set, a refused read puts its line there instead of logging it, for an owner that names itself.
    void SetRefusalOutput(std::string* output) { refusalOutput = output; }

    static const char* GetTypeString() { return "VertexData"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (TransferFunction::kIsBuildingTypeTree)
            SerializeTypeTree(transfer);
        else if constexpr (TransferFunction::kIsReading && std::is_same_v<TransferFunction, JSONFieldReader>)
            SerializeReadJSON(transfer);
        else if constexpr (TransferFunction::kIsReading)
            SerializeRead(transfer);
        else if constexpr (TransferFunction::kIsWriting)
            SerializeWrite(transfer);
        else
            SerializeRemap(transfer);
    }

    StrideIterator GetChannel(int32_t channel) const;
    const ChannelInfo& GetChannelInfo(int32_t channel) const { return m_Channels[channel]; }
    const ChannelInfo* GetChannels() const { return m_Channels; }
    const StreamInfo& GetStream(int32_t stream) const { return m_Streams[stream]; }
    const StreamInfo* GetStreams() const { return m_Streams; }
    size_t GetVertexSize() const { return m_VertexSize; }
    uint8_t* GetDataPointer() const { return m_Data; }
    uint32_t GetChannelMask() const { return m_CurrentChannels; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint32_t GetDataSize() const { return m_DataSize; }

private:
    // 32-byte aligned, with 16 zeroed spare bytes after dataSize.
    static uint8_t* AllocateData(size_t dataSize);
    static void FreeData(uint8_t* data);
    // The layout's data size before it is narrowed to 32 bits: a stored vertex count can ask for more.
    uint64_t ComputeLayoutSize(uint32_t channelMask, uint32_t vertexCount, const VertexStreamLayout& streams,
                               const VertexChannelFormats& formats);
    void Clear();
    template <class Reader>
    void ReadStored(Reader& transfer);

    ChannelInfo m_Channels[kShaderChannelCount] = {};
    StreamInfo m_Streams[kMaxVertexStreams] = {};
    size_t m_VertexSize = 0;
    uint8_t* m_Data = nullptr;
    uint32_t m_CurrentChannels = 0;
    uint32_t m_VertexCount = 0;
    uint32_t m_DataSize = 0;
    std::string* refusalOutput = nullptr;
};
