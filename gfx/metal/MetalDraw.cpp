// MetalDraw: state-object caches, pipeline and depth-stencil states, vertex descriptors, programs of Metal texts
// and the per-draw set-up of the Metal device.
#include "gfx/metal/MetalDraw.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "core/FormatString.h"
#include "core/Log.h"
#include "core/VertexChannels.h"
#include "gfx/GpuProgramParamSet.h"
#include "gfx/VertexChannelBindings.h"
#include "gfx/metal/GfxDeviceMetal.h"
#include "gfx/metal/MetalBridge.h"
#include "kits/metal/Buffer.h"
#include "kits/metal/DepthStencilState.h"
#include "kits/metal/Device.h"
#include "kits/metal/Library.h"
#include "kits/metal/RenderCommandEncoder.h"
#include "kits/metal/Texture.h"

namespace
{
// Turns engine draw state into Metal objects and sets the render encoder up for a draw. State
// descriptions, vertex layouts, pipelines and depth-stencil states are looked up by key bytes in
// the device's MetalDrawState and made on a miss. The addresses of cached records then become
// parts of the pipeline and depth-stencil keys, so a record must keep its address while such keys
// are in use. A draw first gets a vertex descriptor; PrepareDraw then picks the programs, finds
// the pipeline and sends the encoder what has changed. What the encoder already holds is
// remembered for one encoder, and EnsureDrawPass forgets it when another one starts.
constexpr int32_t kVertexStage = 1;
constexpr int32_t kConstantStreamIndex = 5;
std::atomic<bool (*)()> s_OSVersionAtLeast8_1{nullptr};

// The object bytes are the key, padding and spare members included. A key type must therefore have
// no padding or be cleared with memset before it is filled, or equal keys would miss each other in
// the cache.
template <class T>
std::string KeyBytes(const T& key)
{
    return std::string(reinterpret_cast<const char*>(&key), sizeof(key));
}

// Descriptions are keyed by their fields, so padding never tells two equal ones apart.
template <class... Fields>
std::string FieldBytes(const Fields&... fields)
{
    // The comma fold appends the fields from left to right, so the order of the call's arguments
    // is the layout of the key.
    std::string bytes;
    (bytes.append(reinterpret_cast<const char*>(&fields), sizeof(fields)), ...);
    return bytes;
}

// Finds or makes the record of a description. The map owns it through a unique_ptr, so the
// returned address stays the same while the map grows, and equal keys give the same pointer.
template <class Record, class Desc>
const Record* CachedRecord(std::map<std::string, std::unique_ptr<Record>>& cache, const std::string& key, const Desc& desc)
{
    // A miss inserts an empty entry here, which the null test below then fills.
    std::unique_ptr<Record>& record = cache[key];
    if (record == nullptr)
        record = std::make_unique<Record>(Record{desc});
    return record.get();
}

// Tests the unit's bit in a mask. The range check comes first because shifting a 32-bit value by a
// negative count or by 32 and more is undefined.
bool UnitNeeds(uint32_t mask, int32_t unit)
{
    return unit >= 0 && unit < 32 && (mask & (1u << unit)) != 0;
}

// Adds one attribute for a channel word; the constant-stream word stands in for a missing channel.
void AddAttribute(MetalVertexDescriptorRecord& record, uint32_t attribute, VertexChannelDesc word, bool& streamUsed0,
                  bool streamsUsed[kMaxVertexStreams])
{
    (void)streamUsed0;
    // A channel without components reads four floats from stream 4. The stream number plus one
    // gives buffer 5, which is kConstantStreamIndex, so the shader input still has a source when
    // the mesh lacks the data.
    if (word.dimension == 0)
    {
        word = VertexChannelDesc{4, 0, kVertexFormatFloat, 4};
        record.usesConstantStream = true;
    }
    // Attributes past Metal's limit are dropped, since the index would run past the descriptor's
    // attribute array.
    if (attribute >= mtlkit::kMTLMaxVertexAttributes)
        return;
    mtlkit::MTLVertexAttributeDescriptor& a = record.descriptor.attributes[attribute];
    a.format = static_cast<mtlkit::MTLVertexFormat>(MetalVertexFormat(word.format, word.dimension));
    a.offset = word.offset;
    // Stream s is read from buffer s + 1. BindVertexBuffer and the layouts in
    // BuildBufferDescriptor use the same shift, and the three must change together.
    a.bufferIndex = word.stream + 1u;
    if (word.stream < kMaxVertexStreams)
        streamsUsed[word.stream] = true;
}

// Describes one 16-byte value, four floats, that all vertices share. Metal requires a step rate of
// 0 with the constant step function.
void AddConstantLayout(MetalVertexDescriptorRecord& record)
{
    mtlkit::MTLVertexBufferLayoutDescriptor& layout = record.descriptor.layouts[kConstantStreamIndex];
    layout.stride = 16;
    layout.stepFunction = mtlkit::MTLVertexStepFunctionConstant;
    layout.stepRate = 0;
}

// Numbers the attributes in one of two ways. If a target from 1 to 12 has a real channel, the
// bound targets are packed in order: targets 1, 3 and 5 become attributes 0, 1 and 2. Otherwise
// targets from 13 on keep their place, so target 15 is attribute 2 even when 13 and 14 are
// unbound.
std::unique_ptr<MetalVertexDescriptorRecord> BuildBufferDescriptor(const VertexChannelBindings& bindings,
                                                                   const VertexChannelDesc channels[kShaderChannelCount],
                                                                   uint32_t strides, uint32_t needPosition,
                                                                   uint32_t needNormal)
{
    auto record = std::make_unique<MetalVertexDescriptorRecord>();
    record->descriptor = mtlkit::MTLVertexDescriptor::vertexDescriptor();
    bool fixed = false;
    for (int32_t t = 1; t <= 12; ++t)
        fixed = fixed || bindings.GetChannel(t) < kShaderChannelCount;
    bool streamsUsed[kMaxVertexStreams] = {};
    bool unused = false;
    const VertexChannelDesc none{};
    if (fixed)
    {
        uint32_t attribute = 0;
        for (int32_t t = 1; t <= 12; ++t)
        {
            uint8_t channel = bindings.GetChannel(t);
            // Targets 5 to 12 are texture units 0 to 7. A unit that needs position or normal has
            // its channel replaced before the unbound test, so it gets an attribute even when
            // nothing is bound to it. Position wins when both masks name the unit.
            if (t >= 5 && UnitNeeds(needPosition, t - 5))
                channel = kShaderChannelVertex;
            else if (t >= 5 && UnitNeeds(needNormal, t - 5))
                channel = kShaderChannelNormal;
            if (channel == kUnboundChannel)
                continue;
            // A bound channel number outside the channel table passes the empty word, which
            // AddAttribute turns into the constant stream. Unbound targets were skipped above and
            // take no attribute number.
            AddAttribute(*record, attribute++, channel < kShaderChannelCount ? channels[channel] : none, unused,
                         streamsUsed);
        }
    }
    else
    {
        for (int32_t t = 13; t < kShaderInputTargetCount; ++t)
        {
            const uint8_t channel = bindings.GetChannel(t);
            if (channel == kUnboundChannel)
                continue;
            AddAttribute(*record, static_cast<uint32_t>(t - 13), channel < kShaderChannelCount ? channels[channel] : none,
                         unused, streamsUsed);
        }
    }
    for (int32_t stream = 0; stream < kMaxVertexStreams; ++stream)
    {
        // The strides word holds one byte per stream, lowest stream first. For example 0x0C18
        // means 24 bytes for stream 0 and 12 bytes for stream 1.
        const uint32_t stride = (strides >> (8 * stream)) & 0xffu;
        if (!streamsUsed[stream] || stride == 0)
            continue;
        mtlkit::MTLVertexBufferLayoutDescriptor& layout = record->descriptor.layouts[stream + 1];
        layout.stride = stride;
        layout.stepFunction = mtlkit::MTLVertexStepFunctionPerVertex;
        layout.stepRate = 1;
    }
    if (record->usesConstantStream)
        AddConstantLayout(*record);
    return record;
}
} // namespace

// The query may be null, and MetalGetDepthStencilState then behaves as on a newer system. States
// already cached keep the answer they were built with, so the query has to be set before the first
// of them is made.
void SetMetalOSVersionQuery(bool (*atLeast8_1)())
{
    s_OSVersionAtLeast8_1.store(atLeast8_1);
}

// [SECTION] TRANSLATION TABLES

uint32_t MetalBlendOperation(int32_t operation)
{
    // Operations 0 to 4 have the same numbers in Metal. Other values fall back to 0, which is add.
    return operation >= 0 && operation <= 4 ? static_cast<uint32_t>(operation) : 0u;
}

// Maps by table position, so factor 2 becomes 6 and factor 10 becomes 5. Values outside 0 to 10
// give 1, the factor one, rather than zero.
uint32_t MetalBlendFactor(int32_t factor)
{
    static const uint32_t kTable[11] = {0, 1, 6, 2, 7, 4, 3, 8, 9, 10, 5};
    return factor >= 0 && factor < 11 ? kTable[factor] : 1u;
}

// Functions 1 to 8 are one lower in Metal, so 4 becomes 3. Function 0 and values out of range
// become 7, which always passes.
uint32_t MetalCompareFunction(int32_t function)
{
    static const uint32_t kTable[9] = {7, 0, 1, 2, 3, 4, 5, 6, 7};
    return function >= 0 && function < 9 ? kTable[function] : 7u;
}

// Computes the Metal number from the component count, as the sizes of one type are consecutive
// there: three floats give 27 + 3 = 30, two halves 23 + 2 = 25, four bytes 4 - 1 = 3. Combinations
// not covered return 0, the invalid format. The colour format ignores the dimension.
uint32_t MetalVertexFormat(int32_t format, int32_t dimension)
{
    switch (format)
    {
    case kVertexFormatFloat:
        return dimension >= 1 && dimension <= 4 ? 27u + static_cast<uint32_t>(dimension) : 0u;
    case kVertexFormatHalf:
        return dimension >= 2 && dimension <= 4 ? 23u + static_cast<uint32_t>(dimension) : 0u;
    case kVertexFormatColor:
        return mtlkit::MTLVertexFormatUChar4Normalized;
    case kVertexFormatByte:
        return dimension >= 2 && dimension <= 4 ? static_cast<uint32_t>(dimension) - 1u : 0u;
    default:
        return 0u;
    }
}

// Metal has no quad primitive, so quads are drawn as triangles and need indices that split them.
// Topologies not listed become points.
uint32_t MetalPrimitiveType(int32_t topology)
{
    switch (topology)
    {
    case kPrimitiveTriangles:
    case kPrimitiveQuads:
        return mtlkit::MTLPrimitiveTypeTriangle;
    case kPrimitiveTriangleStrip:
        return mtlkit::MTLPrimitiveTypeTriangleStrip;
    case kPrimitiveLines:
        return mtlkit::MTLPrimitiveTypeLine;
    case kPrimitiveLineStrip:
        return mtlkit::MTLPrimitiveTypeLineStrip;
    default:
        return mtlkit::MTLPrimitiveTypePoint;
    }
}

// [SECTION] STATE DESCRIPTIONS

MetalDrawState::MetalDrawState() = default;
MetalDrawState::~MetalDrawState() = default;

// Equal descriptions return the same pointer, and the pipeline key relies on that because it
// stores the address and not the fields. A field added to the description must be added to this
// list too, or two different descriptions would share one state. The cache keeps ownership.
const DeviceBlendState* GfxDeviceMetal::CreateBlendState(const GfxBlendStateDesc& d)
{
    return CachedRecord(draw->blendStates,
                        FieldBytes(d.renderTargetWriteMask, d.blendEnable, d.sourceBlend, d.destinationBlend,
                                   d.sourceBlendAlpha, d.destinationBlendAlpha, d.blendOperation, d.blendOperationAlpha,
                                   d.alphaToMask, d.alphaTest),
                        d);
}

const DeviceDepthState* GfxDeviceMetal::CreateDepthState(const GfxDepthStateDesc& d)
{
    return CachedRecord(draw->depthStates, FieldBytes(d.write, d.compareFunction), d);
}

// The reference value is not part of this state; PrepareDraw sets it on the encoder, so changing
// it makes no new state object.
const DeviceStencilState* GfxDeviceMetal::CreateStencilState(const GfxStencilStateDesc& d)
{
    return CachedRecord(draw->stencilStates,
                        FieldBytes(d.stencilEnable, d.readMask, d.writeMask, d.stencilFuncFront, d.stencilPassOpFront,
                                   d.stencilFailOpFront, d.stencilZFailOpFront, d.stencilFuncBack, d.stencilPassOpBack,
                                   d.stencilFailOpBack, d.stencilZFailOpBack),
                        d);
}

// No Metal object stands behind a raster state. PrepareDraw translates its fields into encoder
// calls when the raster state is marked as changed.
const DeviceRasterState* GfxDeviceMetal::CreateRasterState(const GfxRasterStateDesc& d)
{
    return CachedRecord(draw->rasterStates, FieldBytes(d.cullMode, d.depthBias, d.slopeScaledDepthBias), d);
}

// [SECTION] PIPELINE AND DEPTH-STENCIL STATES

std::shared_ptr<mtlkit::MTLRenderPipelineState> MetalGetPipelineState(GfxDeviceMetal& device, const MetalPipelineKey& key)
{
    MetalDrawState& state = device.GetDrawState();
    const std::string bytes = KeyBytes(key);
    if (auto found = state.pipelines.find(bytes); found != state.pipelines.end())
        return found->second;

    mtlkit::MTLRenderPipelineDescriptor d;
    d.depthAttachmentPixelFormat = static_cast<mtlkit::MTLPixelFormat>(key.depthFormat);
    d.stencilAttachmentPixelFormat = static_cast<mtlkit::MTLPixelFormat>(key.stencilFormat);
    d.sampleCount = static_cast<mtlkit::NSUInteger>(key.sampleCount);
    const auto* blend = static_cast<const DeviceBlendState*>(key.blendState);
    // The number of attachments comes from the active target set and not from the key, so the key
    // must have been filled for that same set, as PrepareDraw does.
    const int32_t colorCount = device.GetContext().active.colorCount;
    for (int32_t i = 0; i < colorCount && i < 4; ++i)
    {
        mtlkit::MTLRenderPipelineColorAttachmentDescriptor a;
        a.pixelFormat = static_cast<mtlkit::MTLPixelFormat>(key.colorFormats[i]);
        a.blendingEnabled = false;
        if (blend != nullptr && key.colorFormats[i] != 0)
        {
            const GfxBlendStateDesc& b = blend->desc;
            // Source one, destination zero with add and a full write mask leaves the shader's
            // colour unchanged, so blending stays off. A partial mask such as 7 fails this test
            // even with those factors, and so reaches the line that sets the mask.
            const bool opaque = b.sourceBlend == 1 && b.destinationBlend == 0 && b.sourceBlendAlpha == 1 &&
                                b.destinationBlendAlpha == 0 && b.blendOperation == 0 && b.blendOperationAlpha == 0 &&
                                b.renderTargetWriteMask == 15;
            if (!opaque)
            {
                a.blendingEnabled = true;
                a.rgbBlendOperation = static_cast<mtlkit::MTLBlendOperation>(MetalBlendOperation(b.blendOperation));
                a.alphaBlendOperation = static_cast<mtlkit::MTLBlendOperation>(MetalBlendOperation(b.blendOperationAlpha));
                a.sourceRGBBlendFactor = static_cast<mtlkit::MTLBlendFactor>(MetalBlendFactor(b.sourceBlend));
                a.sourceAlphaBlendFactor = static_cast<mtlkit::MTLBlendFactor>(MetalBlendFactor(b.sourceBlendAlpha));
                a.destinationRGBBlendFactor = static_cast<mtlkit::MTLBlendFactor>(MetalBlendFactor(b.destinationBlend));
                a.destinationAlphaBlendFactor =
                    static_cast<mtlkit::MTLBlendFactor>(MetalBlendFactor(b.destinationBlendAlpha));
                a.writeMask = b.renderTargetWriteMask;
            }
        }
        d.colorAttachments[i] = a;
    }
    // The key names the programs; their fog variants are made here on first use.
    auto* vertexProgram = static_cast<GpuProgramMetal*>(const_cast<void*>(key.vertexProgram));
    // The const is cast away because GetFunction may have to make and store the fog variant. The
    // key itself needs just the address.
    auto* fragmentProgram = static_cast<GpuProgramMetal*>(const_cast<void*>(key.fragmentProgram));
    if (vertexProgram != nullptr)
        d.vertexFunction = vertexProgram->GetFunction(key.fogVariant);
    if (fragmentProgram != nullptr)
    {
        d.fragmentFunction = fragmentProgram->GetFunction(key.fogVariant);
        if (!fragmentProgram->GetLabel().empty())
            d.label = fragmentProgram->GetLabel();
    }
    if (const auto* record = static_cast<const MetalVertexDescriptorRecord*>(key.vertexDescriptor))
        d.vertexDescriptor = record->descriptor;

    mtlkit::MTLError error;
    std::shared_ptr<mtlkit::MTLRenderPipelineState> pipeline =
        device.GetMetalDevice()->newRenderPipelineStateWithDescriptor(d, &error);
    if (pipeline == nullptr)
        ConsolePrintf("Metal: Error creating pipeline state: %s\n%s\n", error.localizedDescription.c_str(),
                      error.localizedFailureReason.c_str());
    // A failed creation is stored as null as well. Later look-ups then return null at once,
    // without compiling again or repeating the message.
    state.pipelines[bytes] = pipeline;
    return pipeline;
}

namespace
{
// Builds the stencil description of one face. A compare function of 0 means the face has none, so
// here 0 does not become "always" as it does in MetalCompareFunction. The operations are cast
// without a table, so engine and Metal numbers must agree. Both faces share the state's two masks.
std::optional<mtlkit::MTLStencilDescriptor> StencilSide(const GfxStencilStateDesc& s, int32_t compare, int32_t pass,
                                                        int32_t fail, int32_t depthFail)
{
    if (compare == 0)
        return std::nullopt;
    mtlkit::MTLStencilDescriptor side;
    side.stencilCompareFunction = static_cast<mtlkit::MTLCompareFunction>(MetalCompareFunction(compare));
    side.stencilFailureOperation = static_cast<mtlkit::MTLStencilOperation>(fail);
    side.depthFailureOperation = static_cast<mtlkit::MTLStencilOperation>(depthFail);
    side.depthStencilPassOperation = static_cast<mtlkit::MTLStencilOperation>(pass);
    side.readMask = s.readMask;
    side.writeMask = s.writeMask;
    return side;
}
} // namespace

// Both state pointers may be null: the descriptor then keeps its default depth settings, or gets
// no stencil faces. The flipped projection is part of the key because it can swap the faces below.
std::shared_ptr<mtlkit::MTLDepthStencilState> MetalGetDepthStencilState(GfxDeviceMetal& device,
                                                                        const MetalDepthStencilKey& key)
{
    MetalDrawState& state = device.GetDrawState();
    const std::string bytes = KeyBytes(key);
    if (auto found = state.depthStencilStates.find(bytes); found != state.depthStencilStates.end())
        return found->second;
    std::optional<mtlkit::MTLStencilDescriptor> front;
    std::optional<mtlkit::MTLStencilDescriptor> back;
    if (const auto* stencil = static_cast<const DeviceStencilState*>(key.stencilState))
    {
        const GfxStencilStateDesc& s = stencil->desc;
        front = StencilSide(s, s.stencilFuncFront, s.stencilPassOpFront, s.stencilFailOpFront, s.stencilZFailOpFront);
        back = StencilSide(s, s.stencilFuncBack, s.stencilPassOpBack, s.stencilFailOpBack, s.stencilZFailOpBack);
    }
    mtlkit::MTLDepthStencilDescriptor d;
    if (const auto* depth = static_cast<const DeviceDepthState*>(key.depthState))
    {
        d.depthCompareFunction = static_cast<mtlkit::MTLCompareFunction>(MetalCompareFunction(depth->desc.compareFunction));
        d.depthWriteEnabled = depth->desc.write != 0;
    }
    // Older systems take the faces as the unflipped projection sees them.
    bool (*const atLeast8_1)() = s_OSVersionAtLeast8_1.load();
    if (atLeast8_1 != nullptr && !atLeast8_1() && key.projectionFlipped != 0)
        std::swap(front, back);
    d.frontFaceStencil = front;
    d.backFaceStencil = back;
    // The number is the cache size before this state is inserted, so the first one is labelled 0.
    d.label = FormatString("DepthState_#%i", static_cast<int>(state.depthStencilStates.size()));
    std::shared_ptr<mtlkit::MTLDepthStencilState> made = device.GetMetalDevice()->newDepthStencilStateWithDescriptor(d);
    state.depthStencilStates[bytes] = made;
    return made;
}

// [SECTION] VERTEX DESCRIPTORS

const MetalVertexDescriptorRecord* MetalGetVertexDescriptor(GfxDeviceMetal& device, const VertexChannelBindings& bindings,
                                                            const VertexChannelDesc channels[kShaderChannelCount],
                                                            uint32_t strides)
{
    // Clears the whole key before filling it, so that binding bytes past the last target compare
    // equal. The bindings field holds the two masks in its first eight bytes and then one byte per
    // target, which must fit in the remaining 32.
    MetalVertexLayoutKey key;
    std::memset(&key, 0, sizeof(key));
    key.strides = strides;
    const uint32_t targetMask = bindings.GetTargetMask();
    const uint32_t channelMask = bindings.GetChannelMask();
    std::memcpy(key.bindings, &targetMask, 4);
    std::memcpy(key.bindings + 4, &channelMask, 4);
    for (int32_t t = 0; t < kShaderInputTargetCount; ++t)
        key.bindings[8 + t] = bindings.GetChannel(t);
    std::memcpy(key.channels, channels, sizeof(key.channels));
    // The unit masks change which channel a texture target reads, so the same mesh and bindings
    // need another descriptor when they differ.
    key.unitsNeedingPosition = device.GetUnitsNeedingPosition();
    key.unitsNeedingNormal = device.GetUnitsNeedingNormal();
    std::unique_ptr<MetalVertexDescriptorRecord>& record = device.GetDrawState().vertexDescriptors[KeyBytes(key)];
    if (record == nullptr)
        record = BuildBufferDescriptor(bindings, channels, strides, key.unitsNeedingPosition, key.unitsNeedingNormal);
    return record.get();
}

const MetalVertexDescriptorRecord* MetalGetDynamicVertexDescriptor(GfxDeviceMetal& device,
                                                                   const VertexChannelBindings& bindings,
                                                                   uint32_t channelMask)
{
    // Lays the channels of the mask one after another in stream 0, in channel order; whoever
    // writes the vertices must use the same order. With two channels of 12 and 4 bytes the offsets
    // are 0 and 12, and the final offset, 16, is the stride.
    VertexChannelDesc channels[kShaderChannelCount] = {};
    uint32_t offset = 0;
    for (int32_t c = 0; c < kShaderChannelCount; ++c)
    {
        if ((channelMask & (1u << c)) == 0)
            continue;
        channels[c] = VertexChannelDesc{0, static_cast<uint8_t>(offset), static_cast<uint8_t>(VertexChannelDefaultFormat(c)),
                                        static_cast<uint8_t>(VertexChannelDefaultDimension(c))};
        offset += static_cast<uint32_t>(VertexChannelDefaultSize(c));
    }
    // The mask keeps the stride inside the byte of stream 0, so it cannot spill into the byte of
    // stream 1. The total size of a vertex must therefore stay below 256 bytes.
    return MetalGetVertexDescriptor(device, bindings, channels, offset & 0xffu);
}

// Describes the fixed 76-byte ImmediateVertex: position at 0, normal at 12, colour at 24 and four
// texture coordinates from 28. The mask selects the fields that become attributes, not the layout,
// so offsets stay the same while attribute numbers close up.
const MetalVertexDescriptorRecord* MetalGetImmediateVertexDescriptor(GfxDeviceMetal& device, int32_t texCoordCount,
                                                                     uint32_t channelMask)
{
    const MetalImmediateLayoutKey key{static_cast<uint32_t>(texCoordCount), channelMask, device.GetUnitsNeedingPosition(),
                                      device.GetUnitsNeedingNormal()};
    std::unique_ptr<MetalVertexDescriptorRecord>& record = device.GetDrawState().immediateDescriptors[KeyBytes(key)];
    if (record != nullptr)
        return record.get();
    record = std::make_unique<MetalVertexDescriptorRecord>();
    mtlkit::MTLVertexDescriptor& d = record->descriptor;
    uint32_t attribute = 0;
    // Attributes are numbered in the order of the calls, so moving one of the blocks below changes
    // which shader input reads which field.
    auto add = [&](mtlkit::MTLVertexFormat format, uint32_t offset, uint32_t buffer) {
        d.attributes[attribute++] = mtlkit::MTLVertexAttributeDescriptor{format, offset, buffer};
    };
    if (channelMask & 1u)
        add(mtlkit::MTLVertexFormatFloat3, 0, 1);
    if (channelMask & 2u)
        add(mtlkit::MTLVertexFormatFloat3, 12, 1);
    if (channelMask & 4u)
        add(mtlkit::MTLVertexFormatUChar4Normalized, 24, 1);
    // Unit 1 normally reads offset 28 + 12 = 40. A unit that needs position or normal reads that
    // field of the vertex instead, and position wins over normal.
    auto addTexCoord = [&](int32_t unit) {
        const uint32_t offset = UnitNeeds(key.unitsNeedingPosition, unit) ? 0u
                                : UnitNeeds(key.unitsNeedingNormal, unit) ? 12u
                                                                           : 28u + 12u * static_cast<uint32_t>(unit);
        add(mtlkit::MTLVertexFormatFloat3, offset, 1);
    };
    // Without a count, the mask bits 8 and 16 or the unit masks choose among units 0 and 1. With a
    // count, that many units are added from 0 on, limited to the four the vertex has room for.
    if (texCoordCount == 0)
    {
        for (int32_t unit = 0; unit < 2; ++unit)
            if ((channelMask & (8u << unit)) != 0 || UnitNeeds(key.unitsNeedingPosition, unit) ||
                UnitNeeds(key.unitsNeedingNormal, unit))
                addTexCoord(unit);
    }
    else
    {
        for (int32_t unit = 0; unit < texCoordCount && unit < 4; ++unit)
            addTexCoord(unit);
    }
    d.layouts[1] = mtlkit::MTLVertexBufferLayoutDescriptor{76, mtlkit::MTLVertexStepFunctionPerVertex, 1};
    // The vertex has no field for the input of mask bit 32, so it is read from the constant
    // stream. It is added last and takes the highest attribute number.
    record->usesConstantStream = (channelMask & 32u) != 0;
    if (record->usesConstantStream)
    {
        add(mtlkit::MTLVertexFormatFloat4, 0, kConstantStreamIndex);
        AddConstantLayout(*record);
    }
    return record.get();
}

// [SECTION] PROGRAMS

namespace
{
// Stage inputs named as on OpenGL ES feed the same targets.
struct MetalInputName
{
    const char* name;
    int32_t channel;
    int32_t target;
};
// The targets lie between 1 and 12, so descriptors built from them use packed numbering in target
// order. A text that reads _glesVertex and _glesMultiTexCoord0 binds targets 1 and 5, which become
// attributes 0 and 1; the attribute numbers in the text must agree.
const MetalInputName kMetalInputNames[] = {
    {"_glesVertex", kShaderChannelVertex, 1},     {"_glesColor", kShaderChannelColor, 2},
    {"_glesNormal", kShaderChannelNormal, 3},     {"_glesMultiTexCoord0", kShaderChannelTexCoord0, 5},
    {"_glesMultiTexCoord1", kShaderChannelTexCoord1, 6}, {"_glesTANGENT", kShaderChannelTangent, 7},
};
} // namespace

// Compiles the text and returns a new program, or null when there is no Metal device. A compile
// error does not return null: it is added to the output and a flagged program is still returned.
// Channels and parameters are found by reading the source, so they are filled in that case as
// well.
GpuProgram* CreateMetalGpuProgram(const std::string& text, CreateGpuProgramOutput& output)
{
    GfxDeviceMetal* device = GetMetalGfxDevice();
    if (device == nullptr)
        return nullptr;
    // Text with another tag is treated as a fragment program.
    const bool vertex = text.starts_with("metal_vs");
    // The source starts after the eight-character tag and its separator.
    const std::string source = text.size() > 9 ? text.substr(9) : std::string();
    std::shared_ptr<mtlkit::MTLLibrary> library = MetalCompileLibrary(*device->GetMetalDevice(), source);
    // A library that failed to compile is null and gives a null function, so both kinds of failure
    // reach the one error path below.
    std::shared_ptr<mtlkit::MTLFunction> function = library != nullptr ? MetalLoadFunction(library.get(), "xlatMtlMain") : nullptr;
    if (function == nullptr)
    {
        // The shader's name is an argument of the message, never its format.
        const std::string message = FormatString("Metal: Error compiling %s program of shader %s",
                                                 vertex ? "vertex" : "fragment", GetLoadingShaderName().c_str());
        output.errors.push_back(message);
        ErrorString(message.c_str());
    }
    if (vertex)
    {
        // An input counts as read when its name occurs anywhere in the source. The derived wiring
        // is recomputed once, after the last binding.
        VertexChannelBindings& channels = output.CreateChannels();
        for (const MetalInputName& input : kMetalInputNames)
            if (source.find(input.name) != std::string::npos)
                channels.Bind(input.channel, input.target);
        channels.RecomputeDirectlyWired();
    }
    MetalFillParamSet(source, output.CreateParams());
    auto* program = new GpuProgramMetal(vertex, std::move(library), function, GetLoadingShaderName(),
                                        MetalUniformAreaSize(source), source);
    if (vertex)
        program->SetChannels(*output.channels);
    // A program that did not compile stays, flagged, so that its shader falls back like on other devices.
    if (function == nullptr)
        program->SetNotSupported();
    return program;
}

// Puts the base program into the slot of the fog mode, so both slots name the same object and
// nothing is compiled here. Modes outside the variant range return null and leave the set
// unchanged.
GpuProgram* GfxDeviceMetal::PatchProgramForFog(GpuProgramVariantSet& set, int32_t fogMode)
{
    // A Metal program draws every fog mode with its own functions, looked up by the draw's fog variant.
    if (fogMode < 0 || fogMode >= kGpuProgramFogVariantCount)
        return nullptr;
    set.programs[fogMode] = set.programs[GpuProgramVariantSet::kBaseSlot];
    return set.programs[fogMode];
}

// [SECTION] DRAW SET-UP

void GfxDeviceMetal::EnsureDrawPass()
{
    EnsureRenderPass();
    if (draw->encoder == context.encoder)
        return;
    draw->encoder = context.encoder;
    draw->currentPipeline = nullptr;
    std::fill(std::begin(draw->boundBuffers), std::end(draw->boundBuffers), nullptr);
    rasterChanged = true;
    depthStencilChanged = true;
}

void GfxDeviceMetal::BindVertexBuffer(const std::shared_ptr<mtlkit::MTLBuffer>& buffer, uint32_t offset, int32_t stream)
{
    EnsureDrawPass();
    if (context.encoder == nullptr || stream < 0 || stream >= kMaxVertexStreams)
        return;
    // Skips the call when this buffer and offset are already bound. The remembered values are
    // valid for the current encoder, which is why EnsureDrawPass has to run first.
    if (draw->boundBuffers[stream] == buffer.get() && draw->boundOffsets[stream] == offset)
        return;
    context.encoder->setVertexBuffer(buffer, offset, static_cast<mtlkit::NSUInteger>(stream) + 1);
    draw->boundBuffers[stream] = buffer.get();
    draw->boundOffsets[stream] = offset;
}

// Buffer 5 is not tracked in boundBuffers, so this sets it on every call that has an encoder.
void GfxDeviceMetal::BindConstantStream()
{
    EnsureDrawPass();
    if (context.encoder != nullptr)
        context.encoder->setVertexBuffer(constantColorBuffer, 0, kConstantStreamIndex);
}

// Sets up everything a draw needs apart from its vertex streams and the draw call itself. False
// means the caller must skip the draw. The bound vertex program alone decides the path: without
// one, generated fixed-function programs are used, even if a fragment program is bound.
bool GfxDeviceMetal::PrepareDraw(const MetalVertexDescriptorRecord* record, const VertexChannelBindings& bindings)
{
    if (record == nullptr)
        return false;
    vertexColorPresent = bindings.GetChannel(2) == kShaderChannelColor;
    // A program that could not be generated was reported when it was made; its draws are skipped.
    if (boundPrograms[kVertexStage] == nullptr)
    {
        if (!ChooseFixedFunctionPrograms(bindings))
            return false;
    }
    else
        for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
            drawPrograms[stage] = boundPrograms[stage], drawParams[stage] = boundParams[stage];

    MetalPipelineKey key;
    // The key is compared bytewise, so its spare bytes and the formats of absent or placeholder
    // targets must be 0.
    std::memset(&key, 0, sizeof(key));
    key.vertexProgram = drawPrograms[kVertexStage];
    key.fragmentProgram = drawPrograms[kShaderStageFragment];
    key.vertexDescriptor = record;
    key.blendState = blendState;
    const MetalRenderTargetSet& active = context.active;
    for (int32_t i = 0; i < active.colorCount && i < 4; ++i)
    {
        const RenderSurfaceMetal* color = active.colors[i];
        if (color != nullptr && !color->IsPlaceholder() && color->texture != nullptr)
            key.colorFormats[i] = color->texture->pixelFormat();
    }
    const RenderSurfaceMetal* depthSurface = active.depth;
    const bool depthPresent = depthSurface != nullptr && !depthSurface->IsPlaceholder();
    if (depthPresent && depthSurface->texture != nullptr)
        key.depthFormat = depthSurface->texture->pixelFormat();
    // The stencil format comes from the depth surface's second texture; without that texture it
    // stays 0, which means no stencil attachment.
    if (depthPresent && depthSurface->secondTexture != nullptr)
        key.stencilFormat = depthSurface->secondTexture->pixelFormat();
    // Generated programs compute their own fog.
    key.fogVariant = boundPrograms[kVertexStage] != nullptr && fogMode != -1 ? fogMode : 0;
    const RenderSurfaceMetal* color0 = active.colorCount > 0 ? active.colors[0] : nullptr;
    // The texture's own sample count is used when there is one. A colour surface without a texture
    // gives its requested count, raised to at least 1, and a pass without colour targets counts as
    // 1.
    key.sampleCount = color0 != nullptr && color0->texture != nullptr
                          ? static_cast<int32_t>(color0->texture->sampleCount())
                          : (color0 != nullptr ? std::max(color0->samples, 1) : 1);
    key.depthWrite = depthState != nullptr ? depthState->desc.write : 0;
    key.hasStencil = depthPresent && depthSurface->secondTexture != nullptr ? 1 : 0;
    std::shared_ptr<mtlkit::MTLRenderPipelineState> pipeline = MetalGetPipelineState(*this, key);
    // A key whose pipeline failed was reported when it was made; the kit would refuse its draws.
    if (pipeline == nullptr)
        return false;

    // Runs after the pipeline check, so a draw skipped for a failed pipeline does not reach it.
    // The encoder is tested and its reference taken after this call.
    CommitDrawState();
    if (context.encoder == nullptr)
        return false;
    mtlkit::MTLRenderCommandEncoder& encoder = *context.encoder;
    // Comparing raw addresses is enough here, as the pipeline cache holds a reference to the
    // current one and its address cannot be reused meanwhile.
    if (pipeline.get() != draw->currentPipeline)
    {
        encoder.setRenderPipelineState(pipeline);
        draw->currentPipeline = pipeline.get();
    }
    // This flag also covers the stencil reference and the flipped projection, so code that changes
    // either must raise it. A negative reference is sent as 0.
    if (depthStencilChanged)
    {
        depthStencilChanged = false;
        MetalDepthStencilKey depthKey;
        std::memset(&depthKey, 0, sizeof(depthKey));
        depthKey.depthState = depthState;
        depthKey.stencilState = stencilState;
        depthKey.projectionFlipped = projectionFlipped ? 1 : 0;
        encoder.setDepthStencilState(MetalGetDepthStencilState(*this, depthKey));
        encoder.setStencilReferenceValue(static_cast<uint32_t>(std::max(stencilRef, 0)));
    }
    // With no raster state the flag stays raised, so the update is sent by the first later draw
    // that has one.
    if (rasterChanged && rasterState != nullptr)
    {
        rasterChanged = false;
        const GfxRasterStateDesc& r = rasterState->desc;
        const int32_t cull = r.cullMode >= 0 && r.cullMode <= 2 ? r.cullMode : 0;
        encoder.setCullMode(static_cast<mtlkit::MTLCullMode>(cull));
        // With culling on, the winding depends on three flags. If odd negative scale and reversed
        // winding are equal, a flipped projection gives counter-clockwise; if exactly one of them
        // is set, an unflipped projection does. With culling off it is always clockwise.
        const bool counterClockwise = cull != 0 && ((oddNegativeScale == reverseWinding) == projectionFlipped);
        encoder.setFrontFacingWinding(counterClockwise ? mtlkit::MTLWindingCounterClockwise : mtlkit::MTLWindingClockwise);
        encoder.setDepthBias(static_cast<float>(r.depthBias), r.slopeScaledDepthBias, 0.0f);
        encoder.setTriangleFillMode(static_cast<mtlkit::MTLTriangleFillMode>(sRGBWrite ? 1 : 0));
    }
    // Variant 0 has no fog to feed. The 32-byte ring entry is shared: the vertex stage reads from
    // its start at buffer 6, just past the constant stream, and the fragment stage from byte 16 at
    // buffer 1.
    if (key.fogVariant > 0 && fogBuffer != nullptr)
    {
        encoder.setVertexBuffer(fogBuffer, static_cast<mtlkit::NSUInteger>(fogWriteOffset), 6);
        encoder.setFragmentBuffer(fogBuffer, static_cast<mtlkit::NSUInteger>(fogWriteOffset) + 16, 1);
    }
    return true;
}

// Counts one draw call each time, so a draw that is issued in several parts adds one for each part
// reported here.
void GfxDeviceMetal::AddDrawStats(int32_t primitives, int32_t vertices)
{
    frameStats.drawCalls += 1;
    frameStats.triangles += primitives;
    frameStats.primitives += primitives;
    frameStats.vertices += vertices;
}
