// MetalDraw: what the Metal device's draws share: the state-object caches and their keys, vertex descriptors, the
// programs made from Metal texts, the frame rings, the constant-buffer writer and the Metal vertex buffers.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/DynamicVBO.h"
#include "gfx/FixedFunctionStateKey.h"
#include "gfx/GfxDeviceTypes.h"
#include "gfx/GpuProgram.h"
#include "gfx/VBO.h"
#include "gfx/VertexChannelBindings.h"
#include "kits/metal/RenderPipeline.h"

namespace mtlkit
{
class MTLBuffer;
class MTLDepthStencilState;
class MTLDevice;
class MTLFunction;
class MTLLibrary;
class MTLRenderCommandEncoder;
class MTLRenderPipelineState;
}
class GfxDeviceMetal;

constexpr int32_t kGpuProgramKindMetal = 16;

// A vertex or fragment program of a Metal text: one function per fog variant (variant 0 is the text itself, the
// others are made from a patched copy of the text on first use).
class GpuProgramMetal final : public GpuProgram
{
public:
    GpuProgramMetal(bool vertex, std::shared_ptr<mtlkit::MTLLibrary> library, std::shared_ptr<mtlkit::MTLFunction> function,
                    std::string label, uint32_t constantSize, std::string source = std::string());
    ~GpuProgramMetal() override;
    // Writes the value buffer into the stage's constant area and binds the textures it names.
    void ApplyParameters(const GpuProgramParamSet& params, const uint8_t* values) override;

    bool IsVertex() const { return vertex; }
    int32_t GetStage() const { return vertex ? 1 : 2; }
    // The function of the fog variant; variant 0's when the variant cannot be made.
    const std::shared_ptr<mtlkit::MTLFunction>& GetFunction(int32_t fogVariant);
    const std::string& GetLabel() const { return label; }
    // Bytes of the program's constant area (its xlatMtlShaderUniform structure).
    uint32_t GetConstantSize() const { return constantSize; }
    uint32_t GetFailedVariants() const { return failedVariants; }
    // The vertex inputs the text reads, for a binding that comes without the shader's channel record (the
    // threaded client's program command carries none).
    const VertexChannelBindings& GetChannels() const { return channels; }
    void SetChannels(const VertexChannelBindings& bindings) { channels = bindings; }

private:
    bool vertex;
    VertexChannelBindings channels;
    std::shared_ptr<mtlkit::MTLLibrary> library;
    std::shared_ptr<mtlkit::MTLLibrary> variantLibraries[kGpuProgramFogVariantCount];
    std::shared_ptr<mtlkit::MTLFunction> functions[kGpuProgramFogVariantCount];
    std::string label;
    uint32_t constantSize = 0;
    std::string source; // the program text after its tag, kept for the fog variants
    uint32_t failedVariants = 0;
};

// One member of a text's "xlatMtlShaderUniform" structure, placed by the Metal layout of its type.
struct MetalUniformMember
{
    std::string type;
    std::string name;
    uint32_t offset = 0;
    int32_t baseType = 0; // 0 float, 1 int, 2 bool, 3 half, 4 short
    int32_t rows = 1;     // 1 for a vector
    int32_t columns = 1;
    uint32_t bytes = 0;     // every element of an array
    uint32_t alignment = 1;
};
std::vector<MetalUniformMember> MetalUniformMembers(const std::string& source);
// Bytes of the text's "xlatMtlShaderUniform" structure by the Metal layout of its members (0 without one).
uint32_t MetalUniformAreaSize(const std::string& source);
// The parameter set of a Metal text: one constant buffer of its uniform structure (state matrices and the scale
// go to the built-in slots) and the textures of its "[[texture(n)]]" arguments with their "[[sampler(n)]]".
void MetalFillParamSet(const std::string& source, GpuProgramParamSet& params);

struct BuiltinShaderParamValues;
// Writes the first constant buffer's parameters at area + offset: from the value buffer in order (advancing it)
// when one is given, else from the built-in tables; each value converted by the parameter's type.
void MetalWriteParameters(uint8_t* area, const GpuProgramParamSet& params, const uint8_t** values,
                          const BuiltinShaderParamValues& table);
// Writes count values of the type at the destination (bool: one byte each, half and short: two).
void MetalWriteValues(uint8_t* destination, int32_t baseType, const float* values, int32_t count);

// Library compilation: a failure prints the kit's description and reason, then the source line by line.
std::shared_ptr<mtlkit::MTLLibrary> MetalCompileLibrary(mtlkit::MTLDevice& device, const std::string& source);
// The named function of the library, or null with "Metal: Failed to get shader entry point" printed.
std::shared_ptr<mtlkit::MTLFunction> MetalLoadFunction(mtlkit::MTLLibrary* library, const char* entry);

// Fog by editing a program text; false, with the text in an unspecified state, when a needed piece is missing.
bool MetalPatchVertexFog(std::string& text, int32_t fogMode);
bool MetalPatchFragmentFog(std::string& text);
struct GfxFogParams;
// x and y: the exponential densities, z and w: the linear ramp (0 unless linear with a non-empty range).
void MetalFogParams(const GfxFogParams& fog, float out[4]);
// The fog ring of 32-byte entries in a 32 KB buffer.
constexpr int32_t kMetalFogEntryBytes = 32;
constexpr int32_t kMetalFogBufferBytes = 32768;

// The program maker of renderer 16: "metal_vs" and "metal_fs" texts compiled through the kit.
GpuProgram* CreateMetalGpuProgram(const std::string& text, CreateGpuProgramOutput& output);

// A cached vertex descriptor; the draw binds the constant stream at buffer 5 when the flag is set.
struct MetalVertexDescriptorRecord
{
    mtlkit::MTLVertexDescriptor descriptor;
    bool usesConstantStream = false;
};

// Compared bytewise; every instance starts zeroed.
struct MetalPipelineKey
{
    const void* vertexProgram;
    const void* fragmentProgram;
    const void* vertexDescriptor;
    const void* blendState;
    uint64_t colorFormats[4];
    uint64_t depthFormat;
    uint64_t stencilFormat;
    int32_t fogVariant;
    int32_t sampleCount;
    uint8_t depthWrite;
    uint8_t hasStencil;
    uint8_t zero[6];
};
static_assert(sizeof(MetalPipelineKey) == 96);

struct MetalDepthStencilKey
{
    const void* depthState;
    const void* stencilState;
    uint8_t projectionFlipped;
    uint8_t zero[7];
};
static_assert(sizeof(MetalDepthStencilKey) == 24);

// The vertex layout of buffer draws: stride word, bindings, channel words, the two unit masks.
struct MetalVertexLayoutKey
{
    uint32_t strides;
    uint8_t bindings[40];
    VertexChannelDesc channels[kShaderChannelCount];
    uint32_t unitsNeedingPosition;
    uint32_t unitsNeedingNormal;
};
static_assert(sizeof(MetalVertexLayoutKey) == 76);

struct MetalImmediateLayoutKey
{
    uint32_t texCoordCount;
    uint32_t channelMask;
    uint32_t unitsNeedingPosition;
    uint32_t unitsNeedingNormal;
};
static_assert(sizeof(MetalImmediateLayoutKey) == 16);

// The fixed-function key of the device state and the draw's bindings (every byte starts as 0).
void MetalBuildFixedFunctionKey(const GfxDeviceMetal& device, const VertexChannelBindings& bindings,
                                FixedFunctionStateKey& outKey);

// Engine to Metal translation tables.
uint32_t MetalBlendOperation(int32_t operation);
uint32_t MetalBlendFactor(int32_t factor);
uint32_t MetalCompareFunction(int32_t function);
uint32_t MetalVertexFormat(int32_t format, int32_t dimension);
// Metal primitive type of an engine topology.
uint32_t MetalPrimitiveType(int32_t topology);

// One slot of a frame ring: a buffer filled from `used` on.
struct MetalRingEntry
{
    std::shared_ptr<mtlkit::MTLBuffer> buffer;
    uint32_t capacity = 0;
    uint32_t used = 0;
    uint32_t frame = 0;
};

// Three slots, one per frame in flight.
struct MetalRing
{
    MetalRingEntry entries[3];
    int32_t current = 0;
    uint32_t firstSize = 0; // the smallest buffer a slot starts with

    MetalRingEntry& Current() { return entries[current]; }
};

inline uint32_t MetalPadded(uint32_t bytes)
{
    return (bytes + 15u) & ~15u;
}
// Room for the padded bytes in the current slot, replacing its buffer when they do not fit.
void MetalRingReserve(mtlkit::MTLDevice& device, MetalRingEntry& entry, uint32_t bytes);
// The frame's slot becomes current; a slot whose frame is not complete gets a new buffer at its next reservation.
void MetalRingSelectFrame(MetalRing& ring, uint32_t frame, uint32_t completedFrame);
// Whether frame a comes after frame b (wrapping counters).
inline bool MetalFrameAfter(uint32_t a, uint32_t b)
{
    return static_cast<int32_t>(a - b) > 0;
}

// The constant areas of the draws, written into 512 KB buffers that rotate among four.
class MetalConstantWriter
{
public:
    static constexpr uint32_t kBufferSize = 0x80000;

    void StartFrame(mtlkit::MTLDevice& device, uint32_t frame, uint32_t completedFrame);
    void NextBuffer(mtlkit::MTLDevice& device);
    void StartBlock();
    void Reserve(int32_t stage, uint32_t bytes);
    void Align(mtlkit::MTLDevice& device);
    void BindStage(int32_t stage, mtlkit::MTLRenderCommandEncoder& encoder);
    void FinishBlock(mtlkit::MTLDevice& device);
    void FrameCompleted(uint32_t frame) { completedFrame = frame; }

    uint8_t* StageArea(int32_t stage) { return contents != nullptr ? contents + blockBase + stageOffsets[stage] : nullptr; }
    uint32_t GetBlockBase() const { return blockBase; }
    uint32_t GetBlockSize() const { return blockSize; }
    int32_t GetCurrent() const { return current; }
    const std::shared_ptr<mtlkit::MTLBuffer>& GetBuffer(int32_t index) const { return buffers[index]; }

private:
    uint32_t blockBase = 0;
    uint32_t stageOffsets[6] = {};
    uint32_t blockSize = 0;
    std::shared_ptr<mtlkit::MTLBuffer> buffers[4];
    uint8_t* contents = nullptr;
    int32_t current = 3; // the first frame's NextBuffer takes buffer 0
    uint32_t frame = 0;
    uint32_t completedFrame = 0;
    uint32_t usedBy[4] = {};
};

// A mesh's buffers on Metal: three copies of every stream when one stream is dynamic.
class MetalVBO final : public VBO
{
public:
    explicit MetalVBO(GfxDeviceMetal& device);
    ~MetalVBO() override;

    void UpdateVertexData(const VertexBufferData& data) override;
    void UpdateIndexData(const IndexBufferData& data) override;
    void DrawVBO(const VertexChannelBindings& bindings, uint32_t firstIndexByte, uint32_t indexCount, int32_t topology,
                 uint32_t firstVertex, uint32_t vertexCount) override;
    void DrawCustomIndexed(const VertexChannelBindings& bindings, const uint16_t* indices, uint32_t indexCount,
                           int32_t topology, uint32_t vertexRangeBegin, uint32_t vertexRangeEnd,
                           uint32_t vertexCount) override;
    bool MapVertexStream(VertexStreamMapping& outMapping, uint32_t stream) override;
    void UnmapVertexStream(uint32_t stream) override { streamMapped[stream] = 0; }
    bool IsVertexBufferLost() const override { return false; }
    int64_t GetRuntimeMemorySize() const override;

    int32_t GetCopyCount() const { return copyCount; }
    int32_t GetCurrentCopy() const { return currentCopy; }
    const std::shared_ptr<mtlkit::MTLBuffer>& GetVertexBuffer(int32_t copy, int32_t stream) const
    {
        return vertexBuffers[copy][stream];
    }
    const std::shared_ptr<mtlkit::MTLBuffer>& GetIndexBuffer() const { return indexBuffer; }

private:
    // Binds the current copy's streams and sets the draw up; false when the draw is skipped.
    bool Bind(const VertexChannelBindings& bindings);

    GfxDeviceMetal& device;
    std::shared_ptr<mtlkit::MTLBuffer> vertexBuffers[3][kMaxVertexStreams];
    std::shared_ptr<mtlkit::MTLBuffer> indexBuffer;
    VertexChannelDesc channels[kShaderChannelCount];
    uint32_t strides = 0; // one byte per stream
    uint32_t vertexCount = 0;
    uint32_t indexBytes = 0;
    int32_t copyCount = 1;
    int32_t currentCopy = 0;
};

// The per-frame geometry of dynamic batches, sprites and immediate mode: a vertex and an index ring.
class DynamicMetalVBO final : public DynamicVBO
{
public:
    explicit DynamicMetalVBO(GfxDeviceMetal& device);
    ~DynamicMetalVBO() override;

    bool GetChunk(uint32_t channelMask, uint32_t vertexCount, uint32_t indexCount, int32_t primitiveType,
                  void** outVertices, void** outIndices) override;
    void ReleaseChunk(uint32_t vertexCountWritten, uint32_t indexCountWritten) override;
    void DrawChunk(const VertexChannelBindings& channels) override;

    // The immediate vertices (76 bytes each) of the mode, drawn through the vertex ring.
    void DrawImmediate(int32_t mode, int32_t texCoordCount, const VertexChannelBindings& bindings, uint32_t count,
                       const void* vertices);
    void SelectFrame(uint32_t frame, uint32_t completedFrame);
    MetalRing& GetVertexRing() { return vertexRing; }
    MetalRing& GetIndexRing() { return indexRing; }

private:
    // Draws count quad vertices (a multiple of 4) from the quad index buffer, in draws of at most 16380 quads.
    void DrawQuads(uint32_t count);

    GfxDeviceMetal& device;
    MetalRing vertexRing;
    MetalRing indexRing;
    uint32_t vertexOffset = 0;
    uint32_t indexOffset = 0;
};

// Everything the device keeps for its draws.
struct MetalDrawState
{
    std::map<std::string, std::unique_ptr<DeviceBlendState>> blendStates;
    std::map<std::string, std::unique_ptr<DeviceDepthState>> depthStates;
    std::map<std::string, std::unique_ptr<DeviceStencilState>> stencilStates;
    std::map<std::string, std::unique_ptr<DeviceRasterState>> rasterStates;
    std::map<std::string, std::shared_ptr<mtlkit::MTLRenderPipelineState>> pipelines;
    std::map<std::string, std::shared_ptr<mtlkit::MTLDepthStencilState>> depthStencilStates;
    std::map<std::string, std::unique_ptr<MetalVertexDescriptorRecord>> vertexDescriptors;
    std::map<std::string, std::unique_ptr<MetalVertexDescriptorRecord>> immediateDescriptors;

    // What the current encoder has; holding the encoder keeps its address from naming a later one.
    std::shared_ptr<mtlkit::MTLRenderCommandEncoder> encoder;
    const mtlkit::MTLRenderPipelineState* currentPipeline = nullptr;
    const mtlkit::MTLBuffer* boundBuffers[kMaxVertexStreams] = {};
    uint32_t boundOffsets[kMaxVertexStreams] = {};
    int32_t lastFogVariant = 0;

    MetalConstantWriter constants;
    // Fixed-function programs by the vertex and the fragment order of the key, and their two parameter sets.
    std::map<FixedFunctionStateKey, std::unique_ptr<GpuProgramMetal>, FixedFunctionVertexKeyLess> fixedVertexPrograms;
    std::map<FixedFunctionStateKey, std::unique_ptr<GpuProgramMetal>, FixedFunctionFragmentKeyLess> fixedFragmentPrograms;
    std::unique_ptr<GpuProgramParamSet> fixedVertexParams;
    std::unique_ptr<GpuProgramParamSet> fixedFragmentParams;
    MetalRing indexScratch;
    std::shared_ptr<mtlkit::MTLBuffer> quadIndexBuffer;
    std::unique_ptr<DynamicMetalVBO> dynamicVBO;

    // Immediate mode.
    struct ImmediateVertex
    {
        float position[3];
        float normal[3];
        uint8_t color[4];
        float texCoords[4][3];
    };
    std::vector<ImmediateVertex> immediateVertices;
    VertexChannelBindings programChannels; // the bound vertex program's, which immediate draws feed
    ImmediateVertex immediateCurrent{};
    int32_t immediateMode = 0;
    bool immediateColorSet = false;

    MetalDrawState();
    ~MetalDrawState();
};
static_assert(sizeof(MetalDrawState::ImmediateVertex) == 76);

// The most indices the scratch takes per draw (128000 bytes).
constexpr uint32_t kMetalIndexScratchIndices = 64000;
constexpr uint32_t kMetalQuadBufferQuads = 16380;

// Write pointer and byte count for min(2n, 128000) bytes of the device's index scratch.
uint16_t* MetalIndexScratch(GfxDeviceMetal& device, uint32_t indexCount, uint32_t& outBytes);
// The shared quad index buffer (made on first use).
const std::shared_ptr<mtlkit::MTLBuffer>& MetalQuadIndexBuffer(GfxDeviceMetal& device);

// The vertex descriptors of the three draw kinds (null only when the kit could not make one).
const MetalVertexDescriptorRecord* MetalGetVertexDescriptor(GfxDeviceMetal& device, const VertexChannelBindings& bindings,
                                                            const VertexChannelDesc channels[kShaderChannelCount],
                                                            uint32_t strides);
const MetalVertexDescriptorRecord* MetalGetDynamicVertexDescriptor(GfxDeviceMetal& device,
                                                                   const VertexChannelBindings& bindings,
                                                                   uint32_t channelMask);
const MetalVertexDescriptorRecord* MetalGetImmediateVertexDescriptor(GfxDeviceMetal& device, int32_t texCoordCount,
                                                                     uint32_t channelMask);
// The pipeline state of a key, made and cached on the first look-up (null when creation failed).
std::shared_ptr<mtlkit::MTLRenderPipelineState> MetalGetPipelineState(GfxDeviceMetal& device, const MetalPipelineKey& key);
std::shared_ptr<mtlkit::MTLDepthStencilState> MetalGetDepthStencilState(GfxDeviceMetal& device,
                                                                        const MetalDepthStencilKey& key);
