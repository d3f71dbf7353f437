// VertexData: layouts, layout changes with conversion, and the stored form.
#include "render/VertexData.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "core/FormatString.h"
#include "core/Log.h"
#include "core/MemoryManager.h"
#include "serialize/Transfer.h"

// Lays out vertex channels in one block of interleaved streams, carries vertices over when the
// layout changes, and reads and writes the block. ComputeLayoutSize is the centre: from channel
// masks and formats it derives the offsets, strides and size that the other methods use. Resize
// calls it before allocating and puts the old records back if no block can be had. ReadStored
// calls it to rebuild the layout from stored masks and formats, then accepts the data only if it
// is large enough for that layout.
const VertexStreamLayout kStreamLayoutSingle = {{kVertexChannelMaskAll, 0, 0, 0}};
// Bits are channel numbers: 0x23 puts channels 0, 1 and 5 in stream 0, and 0x1c puts 2, 3 and 4 in
// stream 1. The masks don't overlap, so each channel has one place.
const VertexStreamLayout kStreamLayoutSplit = {{0x23, 0x1c, 0, 0}};

const VertexChannelFormats kChannelFormatsFloat = {{{kChannelFormatFloat, 3},
                                                    {kChannelFormatFloat, 3},
                                                    {kChannelFormatColor, 1},
                                                    {kChannelFormatFloat, 2},
                                                    {kChannelFormatFloat, 2},
                                                    {kChannelFormatFloat, 4}}};
// Channel 1 has four components here against three in the float set: four halves fill 8 bytes
// where three would end at 6, off a multiple of four. Going back to floats, CopyChannels drops the
// fourth.
const VertexChannelFormats kChannelFormatsHalf = {{{kChannelFormatFloat, 3},
                                                   {kChannelFormatFloat16, 4},
                                                   {kChannelFormatColor, 1},
                                                   {kChannelFormatFloat16, 2},
                                                   {kChannelFormatFloat16, 2},
                                                   {kChannelFormatFloat16, 4}}};
const VertexChannelFormats kChannelFormatsByte = {{{kChannelFormatFloat, 3},
                                                   {kChannelFormatByte, 4},
                                                   {kChannelFormatColor, 1},
                                                   {kChannelFormatFloat16, 2},
                                                   {kChannelFormatFloat16, 2},
                                                   {kChannelFormatByte, 4}}};

namespace
{
constexpr size_t kVertexDataAlignment = 32;
// Added to each allocation and zeroed, but not counted in m_DataSize or written out.
constexpr size_t kVertexDataSpareBytes = 16;
// Stream offsets are multiples of this within a block aligned to 32, so stream starts are aligned
// to 16 in memory too.
constexpr uint32_t kStreamAlignment = 16;
// Limits loaded dimensions. Stride and channel offset are 8 bits wide: six channels of four 4-byte
// components come to 96, well within them.
constexpr int32_t kMaxChannelDimension = 4;

// The stored records: field names and order of the stored form, which differ from the memory order of StreamInfo.
struct StoredChannelInfo
{
    uint8_t stream = 0;
    uint8_t offset = 0;
    uint8_t format = 0;
    uint8_t dimension = 0;

    // The name given to the transfer is ChannelInfo, not that of this struct.
    static const char* GetTypeString() { return "ChannelInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(stream);
        TRANSFER(offset);
        TRANSFER(format);
        TRANSFER(dimension);
    }
};

struct StoredStreamInfo
{
    uint32_t channelMask = 0;
    uint32_t offset = 0;
    uint8_t stride = 0;
    uint8_t dividerOp = 0;
    uint16_t frequency = 0;

    static const char* GetTypeString() { return "StreamInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(channelMask);
        TRANSFER(offset);
        TRANSFER(stride);
        TRANSFER(dividerOp);
        TRANSFER(frequency);
    }
};

using StoredChannels = std::vector<StoredChannelInfo>;
using StoredStreams = std::vector<StoredStreamInfo>;

// Address of the channel's value in vertex 0; further vertices follow at the stream's stride. The
// const is cast away because the same helper serves both reading and writing.
uint8_t* ChannelStart(const ChannelInfo& channel, const StreamInfo* streams, const uint8_t* data)
{
    return const_cast<uint8_t*>(data) + streams[channel.stream].offset + channel.offset;
}

// Exact: subnormals become normal floats, infinities and NaNs keep their sign and payload.
float HalfToFloat(uint16_t half)
{
    // Moves the sign from bit 15 to bit 31.
    const uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
    uint32_t exponent = (half >> 10) & 0x1fu;
    uint32_t mantissa = half & 0x3ffu;
    uint32_t bits = 0;
    // An all-ones exponent stays all ones, so infinity and NaN carry over. Otherwise 112 is the
    // difference of the biases, 127 - 15: 0x3c00 has exponent 15, which becomes 127 and gives 1.0.
    if (exponent == 0x1f)
        bits = sign | 0x7f800000u | (mantissa << 13);
    else if (exponent != 0)
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    else if (mantissa == 0)
        bits = sign;
    else
    {
        // Normalise: shift the mantissa up until its leading one reaches the hidden bit.
        exponent = 113;
        // Ends because the mantissa isn't zero here. For 0x0001 it shifts ten times, leaving
        // exponent 103, which is 2^-24.
        while ((mantissa & 0x400u) == 0)
        {
            mantissa <<= 1;
            --exponent;
        }
        bits = sign | (exponent << 23) | ((mantissa & 0x3ffu) << 13);
    }
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

// Signed bytes stand for [-1, 1]; -128 and -127 both give -1.
float ByteToFloat(int8_t value)
{
    return std::max(static_cast<float>(value) / 127.0f, -1.0f);
}

// Moves one channel between two interleaved layouts. Only the channel's own bytes are written in
// each vertex, so its neighbours in the stream stay as they are.
void CopyStrided(uint8_t* destination, uint32_t destinationStride, const uint8_t* source, uint32_t sourceStride,
                 uint32_t bytes, uint32_t vertexCount)
{
    // Fixed sizes let the compiler turn the common channel copies into single moves.
    switch (bytes)
    {
    case 4:
        for (uint32_t i = 0; i < vertexCount; ++i)
            memcpy(destination + i * destinationStride, source + i * sourceStride, 4);
        break;
    case 8:
        for (uint32_t i = 0; i < vertexCount; ++i)
            memcpy(destination + i * destinationStride, source + i * sourceStride, 8);
        break;
    case 12:
        for (uint32_t i = 0; i < vertexCount; ++i)
            memcpy(destination + i * destinationStride, source + i * sourceStride, 12);
        break;
    default:
        for (uint32_t i = 0; i < vertexCount; ++i)
            memcpy(destination + i * destinationStride, source + i * sourceStride, bytes);
        break;
    }
}
} // namespace

// Null when the allocator gives nothing. A size of 0 still asks for the spare bytes, so an empty
// vertex set can have a block. Zeroing matters: channels new to a layout, and components that
// CopyChannels doesn't fill, must read as 0.
uint8_t* VertexData::AllocateData(size_t dataSize)
{
    auto* data = static_cast<uint8_t*>(
        TAVIX_MALLOC_ALIGNED(kMemVertexData, dataSize + kVertexDataSpareBytes, kVertexDataAlignment));
    if (data != nullptr)
        memset(data, 0, dataSize + kVertexDataSpareBytes);
    return data;
}

// Counterpart of AllocateData: the memory label must match the one used there.
void VertexData::FreeData(uint8_t* data)
{
    if (data != nullptr)
        TAVIX_FREE(kMemVertexData, data);
}

// Drops the block but keeps layout, counts and m_DataSize. That is why GetChannel and
// SerializeWrite test m_Data rather than the size.
void VertexData::Deallocate()
{
    FreeData(m_Data);
    m_Data = nullptr;
}

void VertexData::Clear()
{
    Deallocate();
    for (ChannelInfo& channel : m_Channels)
        channel = ChannelInfo();
    for (StreamInfo& stream : m_Streams)
        stream = StreamInfo();
    m_VertexSize = 0;
    m_CurrentChannels = 0;
    m_VertexCount = 0;
    m_DataSize = 0;
}

// Overwrites the layout members at once, before any block exists; a caller that may fail has to
// save them first, as Resize does. The size is returned in 64 bits because m_DataSize and the
// stream offsets keep only the low 32. Resize and ReadStored check the full value before they use
// the layout with a block.
uint64_t VertexData::ComputeLayoutSize(uint32_t channelMask, uint32_t vertexCount, const VertexStreamLayout& streams,
                                       const VertexChannelFormats& formats)
{
    m_CurrentChannels = 0;
    m_VertexCount = vertexCount;
    m_VertexSize = 0;
    uint64_t dataOffset = 0;
    for (int32_t s = 0; s < kMaxVertexStreams; ++s)
    {
        StreamInfo& stream = m_Streams[s];
        // Reset first, so a stream left without channels keeps no mask, offset or stride from the
        // previous layout.
        stream = StreamInfo();
        // A channel without components has no memory: it is no channel, whatever a stored mask says.
        uint32_t sized = 0;
        for (int32_t c = 0; c < kShaderChannelCount; ++c)
            if (formats.channels[c].dimension != 0)
                sized |= 1u << c;
        // A channel is laid out only if it is requested, assigned to this stream and has
        // components. m_CurrentChannels is built from the result and can be smaller than the mask
        // passed in.
        stream.channelMask = channelMask & streams.channelMasks[s] & sized;
        if (stream.channelMask == 0)
            continue;
        m_CurrentChannels |= stream.channelMask;
        uint32_t stride = 0;
        for (int32_t c = 0; c < kShaderChannelCount; ++c)
        {
            if ((stream.channelMask & (1u << c)) == 0)
                continue;
            const VertexChannelFormatPair& pair = formats.channels[c];
            // The running stride is the channel's offset within a vertex: with float formats in
            // the split layout, channels 0, 1 and 5 start at 0, 12 and 24, for a stride of 40.
            m_Channels[c] = {static_cast<uint8_t>(s), static_cast<uint8_t>(stride), pair.format, pair.dimension};
            stride += static_cast<uint32_t>(GetChannelFormatSize(pair.format)) * pair.dimension;
        }
        // Rounds up to the stream alignment: 3 vertices of stride 40 end at 120, so the next
        // stream starts at 128. It runs before a stream, not after, so the last one has no
        // padding.
        dataOffset = (dataOffset + kStreamAlignment - 1) / kStreamAlignment * kStreamAlignment;
        stream.offset = static_cast<uint32_t>(dataOffset);
        stream.stride = static_cast<uint8_t>(stride);
        // Widened before multiplying; a large vertex count would wrap in 32 bits and make the
        // block look small enough.
        dataOffset += static_cast<uint64_t>(stride) * vertexCount;
        m_VertexSize += stride;
    }
    // Channels left out get empty records, so GetChannel sees dimension 0 and no old format
    // lingers.
    for (int32_t c = 0; c < kShaderChannelCount; ++c)
        if ((m_CurrentChannels & (1u << c)) == 0)
            m_Channels[c] = ChannelInfo();
    m_DataSize = static_cast<uint32_t>(dataOffset);
    return dataOffset;
}

// Sets the records only; m_Data is neither allocated, moved nor freed.
void VertexData::ComputeLayout(uint32_t channelMask, uint32_t vertexCount, const VertexStreamLayout& streams,
                               const VertexChannelFormats& formats)
{
    ComputeLayoutSize(channelMask, vertexCount, streams, formats);
}

// Changes count, channels, streams and formats together, keeping the vertices and channels that
// both layouts have. The old block is freed only once its contents are copied, and a failed
// allocation restores each saved member. Pointers taken from GetChannel before a successful call
// refer to the freed block.
void VertexData::Resize(uint32_t vertexCount, uint32_t channelMask, const VertexStreamLayout& streams,
                        const VertexChannelFormats& formats)
{
    ChannelInfo oldChannels[kShaderChannelCount];
    StreamInfo oldStreams[kMaxVertexStreams];
    // Copies are needed because ComputeLayoutSize writes over the records, and the old ones are
    // still required to find the old vertices or to undo the change.
    std::copy(m_Channels, m_Channels + kShaderChannelCount, oldChannels);
    std::copy(m_Streams, m_Streams + kMaxVertexStreams, oldStreams);
    const uint32_t oldMask = m_CurrentChannels;
    const uint32_t oldCount = m_VertexCount;
    const uint32_t oldDataSize = m_DataSize;
    const size_t oldVertexSize = m_VertexSize;
    uint8_t* oldData = m_Data;

    const uint64_t layoutSize = ComputeLayoutSize(channelMask, vertexCount, streams, formats);
    // A block beyond 32 bits, or one the allocator cannot give, leaves the vertex data as it was: a loaded vertex
    // count may ask for either.
    uint8_t* newData =
        layoutSize <= std::numeric_limits<uint32_t>::max() ? AllocateData(static_cast<size_t>(layoutSize)) : nullptr;
    if (newData == nullptr)
    {
        std::copy(oldChannels, oldChannels + kShaderChannelCount, m_Channels);
        std::copy(oldStreams, oldStreams + kMaxVertexStreams, m_Streams);
        m_CurrentChannels = oldMask;
        m_VertexCount = oldCount;
        m_DataSize = oldDataSize;
        m_VertexSize = oldVertexSize;
        return;
    }

    // Offsets are part of the comparison. Going from 3 to 10 vertices of stride 40 moves a second
    // stream from 128 to 400, so the records differ and the copy goes channel by channel.
    const bool sameRecords = memcmp(oldChannels, m_Channels, sizeof(oldChannels)) == 0 &&
                             memcmp(oldStreams, m_Streams, sizeof(oldStreams)) == 0;
    m_Data = newData;
    // Nothing to carry over: the new block stays zeroed.
    if (oldData == nullptr)
        return;
    if (sameRecords)
        // Only the count changed and everything lies in one stream: the leading bytes are the kept vertices.
        memcpy(m_Data, oldData, std::min(oldDataSize, m_DataSize));
    else
        CopyChannels(std::min(oldCount, vertexCount), oldMask & m_CurrentChannels, oldChannels, oldStreams, oldData,
                     m_Channels, m_Streams, m_Data);
    FreeData(oldData);
}

// Copies channel by channel between two layouts, converting halves and signed bytes to floats.
// Other format changes, such as float to half, log an error and leave that channel unwritten while
// the rest go on. The mask may name only channels present in both layouts, and vertexCount may not
// exceed either count; Resize passes the common mask and the smaller count.
void VertexData::CopyChannels(uint32_t vertexCount, uint32_t channelMask, const ChannelInfo* sourceChannels,
                              const StreamInfo* sourceStreams, const uint8_t* sourceData,
                              const ChannelInfo* destinationChannels, const StreamInfo* destinationStreams,
                              uint8_t* destinationData)
{
    for (int32_t c = 0; c < kShaderChannelCount; ++c)
    {
        if ((channelMask & (1u << c)) == 0)
            continue;
        const ChannelInfo& source = sourceChannels[c];
        const ChannelInfo& destination = destinationChannels[c];
        const uint8_t* from = ChannelStart(source, sourceStreams, sourceData);
        uint8_t* to = ChannelStart(destination, destinationStreams, destinationData);
        const uint32_t fromStride = sourceStreams[source.stream].stride;
        const uint32_t toStride = destinationStreams[destination.stream].stride;
        // The smaller dimension limits both paths: four halves into three floats read three and
        // ignore the fourth.
        const uint32_t components = std::min(source.dimension, destination.dimension);
        if (source.format == destination.format)
        {
            // Never more than the destination channel holds: a wider source would run into the next channel.
            CopyStrided(to, toStride, from, fromStride, GetChannelFormatSize(source.format) * components,
                        vertexCount);
        }
        else if (destination.format == kChannelFormatFloat &&
                 (source.format == kChannelFormatFloat16 || source.format == kChannelFormatByte))
        {
            // The block is zeroed, so destination components beyond the source stay 0.
            for (uint32_t i = 0; i < vertexCount; ++i)
            {
                const uint8_t* in = from + i * fromStride;
                uint8_t* out = to + i * toStride;
                for (uint32_t k = 0; k < components; ++k)
                {
                    // Values go through memcpy, so neither the source nor the destination address
                    // needs the alignment of its type.
                    float value;
                    if (source.format == kChannelFormatFloat16)
                    {
                        uint16_t half;
                        memcpy(&half, in + k * 2, sizeof(half));
                        value = HalfToFloat(half);
                    }
                    else
                        value = ByteToFloat(static_cast<int8_t>(in[k]));
                    memcpy(out + k * 4, &value, sizeof(value));
                }
            }
        }
        else
            ErrorString("Unsupported conversion of vertex formats");
    }
}

// Returned by value: ReadStored hands the result to ComputeLayoutSize, which rewrites m_Channels
// while it reads the formats.
VertexChannelFormats VertexData::GetChannelFormats() const
{
    VertexChannelFormats formats;
    for (int32_t c = 0; c < kShaderChannelCount; ++c)
        formats.channels[c] = {m_Channels[c].format, m_Channels[c].dimension};
    return formats;
}

// True if no channel would have to change stream. The layout may allow more than is present: a
// stream 0 holding only channel 0 fits the split layout, since 0x01 & ~0x23 is 0.
bool VertexData::StreamsCompatible(const VertexStreamLayout& streams) const
{
    for (int32_t s = 0; s < kMaxVertexStreams; ++s)
        if ((m_Streams[s].channelMask & ~streams.channelMasks[s]) != 0)
            return false;
    return true;
}

// Channels without components are skipped, so vertex data with no channels matches any formats.
bool VertexData::FormatsEqual(const VertexChannelFormats& formats) const
{
    for (int32_t c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& channel = m_Channels[c];
        if (channel.dimension != 0 && (channel.format != formats.channels[c].format ||
                                       channel.dimension != formats.channels[c].dimension))
            return false;
    }
    return true;
}

// Exchanges the blocks by pointer, without copying vertices. Layout and sizes have to move along
// with m_Data, since they are what describes it.
void VertexData::Swap(VertexData& other)
{
    std::swap(m_Channels, other.m_Channels);
    std::swap(m_Streams, other.m_Streams);
    std::swap(m_VertexSize, other.m_VertexSize);
    std::swap(m_Data, other.m_Data);
    std::swap(m_CurrentChannels, other.m_CurrentChannels);
    std::swap(m_VertexCount, other.m_VertexCount);
    std::swap(m_DataSize, other.m_DataSize);
}

// Empty iterator when the channel is absent or there is no block. The index must lie in 0 to
// kShaderChannelCount - 1. Though the method is const, the address comes from ChannelStart and
// isn't.
StrideIterator VertexData::GetChannel(int32_t channel) const
{
    const ChannelInfo& info = m_Channels[channel];
    if (info.dimension == 0 || m_Data == nullptr)
        return {};
    return {ChannelStart(info, m_Streams, m_Data), m_Streams[info.stream].stride};
}

// Describes the stored fields using empty records and no bytes. Names and order must match
// SerializeWrite and ReadStored.
void VertexData::SerializeTypeTree(TypeTreeBuilder& transfer)
{
    StoredChannels channels;
    StoredStreams streams;
    uint32_t dataSize = 0;
    transfer.Transfer(m_CurrentChannels, "m_CurrentChannels");
    transfer.Transfer(m_VertexCount, "m_VertexCount");
    transfer.Transfer(channels, "m_Channels");
    transfer.Transfer(streams, "m_Streams");
    transfer.TypelessDataSize(dataSize, "m_DataSize");
    transfer.TypelessDataBytes(dataSize, nullptr);
}

void VertexData::SerializeWrite(ByteStreamWriter& transfer)
{
    // Records are written for absent channels and unused streams too, because ReadStored ignores
    // lists of any other length.
    StoredChannels channels(kShaderChannelCount);
    for (int32_t c = 0; c < kShaderChannelCount; ++c)
        channels[c] = {m_Channels[c].stream, m_Channels[c].offset, m_Channels[c].format, m_Channels[c].dimension};
    StoredStreams streams(kMaxVertexStreams);
    for (int32_t s = 0; s < kMaxVertexStreams; ++s)
    {
        const StreamInfo& stream = m_Streams[s];
        streams[s] = {stream.channelMask, stream.offset, stream.stride, stream.dividerOp, stream.frequency};
    }
    transfer.Transfer(m_CurrentChannels, "m_CurrentChannels");
    transfer.Transfer(m_VertexCount, "m_VertexCount");
    transfer.Transfer(channels, "m_Channels");
    transfer.Transfer(streams, "m_Streams");
    // Without a block the stored size is 0, even if m_DataSize still holds the last layout's size.
    uint32_t dataSize = m_Data != nullptr ? m_DataSize : 0;
    transfer.TypelessDataSize(dataSize, "m_DataSize");
    transfer.TypelessDataBytes(dataSize, m_Data);
}

namespace
{
// The two overloads give ReadStored one question for both readers, which report failure in
// opposite senses: HasError is true on failure, Ok is true on success.
bool VertexDataReaderFailed(ByteStreamReader& transfer)
{
    return transfer.GetStream().HasError();
}
bool VertexDataReaderFailed(JSONFieldReader& transfer)
{
    return !transfer.Ok();
}
} // namespace

void VertexData::SerializeRead(ByteStreamReader& transfer)
{
    ReadStored(transfer);
}

void VertexData::SerializeReadJSON(JSONFieldReader& transfer)
{
    ReadStored(transfer);
}

// Shared by the binary and JSON forms. Clearing first, and again on each refusal or reader
// failure, means a failed read leaves an empty object rather than the old vertices or half of the
// new. Fields are read in the order SerializeWrite puts them.
template <class Reader>
void VertexData::ReadStored(Reader& transfer)
{
    Clear();
    uint32_t currentChannels = 0;
    uint32_t vertexCount = 0;
    StoredChannels channels;
    StoredStreams streams;
    transfer.Transfer(currentChannels, "m_CurrentChannels");
    transfer.Transfer(vertexCount, "m_VertexCount");
    transfer.Transfer(channels, "m_Channels");
    transfer.Transfer(streams, "m_Streams");

    // Records of another length are ignored; only their formats and stream masks are used, never their offsets.
    const char* refusedField = nullptr;
    std::string refusal;
    if (channels.size() == kShaderChannelCount)
    {
        for (int32_t c = 0; c < kShaderChannelCount && refusedField == nullptr; ++c)
        {
            const StoredChannelInfo& stored = channels[c];
            // Both limits have to hold before ComputeLayoutSize looks up the format's size and
            // multiplies it by the dimension.
            if (stored.format >= kChannelFormatCount)
                refusal = FormatString("Vertex data channel %d has format %u, above %d (m_Channels)", c,
                                       static_cast<unsigned>(stored.format), kChannelFormatCount - 1);
            else if (stored.dimension > kMaxChannelDimension)
                refusal = FormatString("Vertex data channel %d has dimension %u, above %d (m_Channels)", c,
                                       static_cast<unsigned>(stored.dimension), kMaxChannelDimension);
            else
            {
                // Stream and offset are only passing through: ComputeLayoutSize replaces or resets
                // each record, so just format and dimension have an effect.
                m_Channels[c] = {stored.stream, stored.offset, stored.format, stored.dimension};
                continue;
            }
            refusedField = "m_Channels";
        }
    }
    VertexStreamLayout streamMasks = {};
    // Stays 0 when the stream list has another length or names no channels, which selects the
    // single-stream float layout below.
    uint32_t allStreams = 0;
    if (streams.size() == kMaxVertexStreams)
        for (int32_t s = 0; s < kMaxVertexStreams; ++s)
        {
            streamMasks.channelMasks[s] = streams[s].channelMask;
            allStreams |= streams[s].channelMask;
        }

    uint64_t neededSize = 0;
    if (refusedField == nullptr)
    {
        // The stream masks take precedence over the stored m_CurrentChannels, which counts only in
        // the fallback.
        if (allStreams != 0)
            neededSize = ComputeLayoutSize(allStreams, vertexCount, streamMasks, GetChannelFormats());
        else
            neededSize = ComputeLayoutSize(currentChannels, vertexCount, kStreamLayoutSingle, kChannelFormatsFloat);
    }

    uint32_t dataSize = 0;
    transfer.TypelessDataSize(dataSize, "m_DataSize");
    // A failed reader is excluded first, since its size means nothing. The comparison is in 64
    // bits, so a layout above 4 GiB is refused whatever size is stored. More bytes than needed are
    // accepted.
    if (refusedField == nullptr && !VertexDataReaderFailed(transfer) && dataSize < neededSize)
    {
        refusal = FormatString("Vertex data holds %u bytes, less than the %llu its %u vertices need (m_DataSize)",
                               dataSize, static_cast<unsigned long long>(neededSize), vertexCount);
        refusedField = "m_DataSize";
    }
    if (refusedField != nullptr || VertexDataReaderFailed(transfer))
    {
        // The message goes to refusalOutput if one is set and to the log otherwise. A reader
        // failure without a refusal adds no message here.
        if (refusedField != nullptr && refusalOutput != nullptr)
            *refusalOutput = refusal;
        else if (refusedField != nullptr)
            ErrorString(refusal.c_str());
        transfer.TypelessDataBytes(dataSize, nullptr);
        Clear();
        return;
    }
    m_Data = AllocateData(dataSize);
    // Takes the stored size, which may be larger than the one ComputeLayoutSize put there.
    m_DataSize = dataSize;
    transfer.TypelessDataBytes(dataSize, m_Data);
    // The bytes themselves can fail to arrive; clearing then frees the partly filled block.
    if (VertexDataReaderFailed(transfer))
        Clear();
}
