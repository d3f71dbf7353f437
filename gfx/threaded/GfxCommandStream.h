// GfxCommandStream: the byte encoding of device operations between the threaded client and its worker, one
// layout table serving writer and reader, data blocks in their inline and large forms, and the read-back exchange.
#pragma once

#include <cstdint>

class CommandStreamBuffer;

// Command IDs; the reader indexes its handlers by ID - kGfxCommandFirst. IDs without a command are never written.
enum GfxCommandId : int32_t
{
    GfxCmd_InvalidateState = 10001,
    GfxCmd_SetDeviceValue = 10003,
    GfxCmd_Clear,
    GfxCmd_SetInvertWinding,
    GfxCmd_SetProjectionFlipped,
    GfxCmd_CreateBlendState = 10008,
    GfxCmd_CreateDepthState,
    GfxCmd_CreateStencilState,
    GfxCmd_CreateRasterState,
    GfxCmd_SetBlendState,
    GfxCmd_SetDepthState,
    GfxCmd_SetStencilState,
    GfxCmd_SetRasterState,
    GfxCmd_SetWireframe,
    GfxCmd_SetWorldMatrix,
    GfxCmd_SetViewMatrix,
    GfxCmd_SetProjectionMatrix,
    GfxCmd_SetInverseScale,
    GfxCmd_SetTransformFlags,
    GfxCmd_SetFixedLighting,
    GfxCmd_SetMaterial,
    GfxCmd_SetColor,
    GfxCmd_SetViewport,
    GfxCmd_SetScissorRect,
    GfxCmd_DisableScissor,
    GfxCmd_CreateTextureCombiners,
    GfxCmd_DeleteTextureCombiners,
    GfxCmd_SetTextureCombiners,
    GfxCmd_SetTexture,
    GfxCmd_SetTextureParams,
    GfxCmd_SetTextureTransform,
    GfxCmd_SetTextureName,
    GfxCmd_SetMaterialProperties,
    GfxCmd_CreateGpuProgram,
    GfxCmd_SetShaders,
    GfxCmd_CreateProgramVariant,
    GfxCmd_DestroySubProgram,
    GfxCmd_SetConstantBufferInfo,
    GfxCmd_DisableLights,
    GfxCmd_SetLight,
    GfxCmd_SetAmbient,
    GfxCmd_EnableFog,
    GfxCmd_DisableFog,
    GfxCmd_BeginSkinning,
    GfxCmd_SkinMesh,
    GfxCmd_EndSkinning,
    GfxCmd_DynamicBatchBegin,
    GfxCmd_DynamicBatchAddMesh,
    GfxCmd_DynamicBatchEnd,
    GfxCmd_DynamicBatchBeginTransformed,
    GfxCmd_DynamicBatchAddTransformedMesh,
    GfxCmd_DynamicBatchAddTransformedSprite,
    GfxCmd_DynamicBatchEndTransformed,
    GfxCmd_AddBatchStats,
    GfxCmd_CreateRenderDepthSurface,
    GfxCmd_CreateRenderColorSurface,
    GfxCmd_DestroyRenderSurface,
    GfxCmd_TouchRenderSurface,
    GfxCmd_SetRenderTargets,
    GfxCmd_SetRenderTarget,
    GfxCmd_ResolveRenderTexture,
    GfxCmd_ResolveColorSurface,
    GfxCmd_ReservedSurfaceOp,
    GfxCmd_UploadTexture2D,
    GfxCmd_UploadTextureSubData2D,
    GfxCmd_UploadTextureCube,
    GfxCmd_UploadTexture3D,
    GfxCmd_DeleteTexture,
    GfxCmd_ReservedQuery,
    GfxCmd_ReservedUpload,
    GfxCmd_BeginFrame,
    GfxCmd_EndFrame,
    GfxCmd_PresentFrame,
    GfxCmd_FinishRendering = 10077,
    GfxCmd_InsertCPUFence,
    GfxCmd_ImmediateVertex,
    GfxCmd_ImmediateNormal,
    GfxCmd_ImmediateColor,
    GfxCmd_ImmediateTexCoordAll,
    GfxCmd_ImmediateTexCoord,
    GfxCmd_ImmediateBegin,
    GfxCmd_ImmediateEnd,
    GfxCmd_ReadPixels,
    GfxCmd_ReadbackImage,
    GfxCmd_GrabIntoRenderSurface,
    GfxCmd_ReservedSetting,
    GfxCmd_ResetFrameStats,
    GfxCmd_BeginFrameStatsTimer,
    GfxCmd_EndFrameStatsTimer,
    GfxCmd_SaveFrameStats,
    GfxCmd_RestoreFrameStats,
    GfxCmd_SyncStats,
    GfxCmd_SetSRGBWrite = 10097,
    GfxCmd_Quit = 10099,
    GfxCmd_VBOUpdateVertexData,
    GfxCmd_VBOUpdateIndexData,
    GfxCmd_VBODraw,
    GfxCmd_VBODrawCustomIndexed,
    GfxCmd_VBORecreate,
    GfxCmd_VBOUploadVertexStream,
    GfxCmd_VBOSetStreamFlag = 10107,
    GfxCmd_VBOSetFlag,
    GfxCmd_VBOCreate = 10113,
    GfxCmd_VBODelete,
    GfxCmd_VBOReservedOp,
    GfxCmd_DynamicVBOReleaseChunk,
    GfxCmd_DynamicVBODrawChunk,
    GfxCmd_CallDisplayList,
    GfxCmd_EndDisplayList,
    GfxCmd_AcquireContext = 10126,
    GfxCmd_ReleaseContext,
    GfxCmd_IssuePluginEvent = 10137,
    GfxCmd_ReservedDataUpload,
    GfxCmd_ReservedReadback,
    GfxCmd_ReservedCopy,
    GfxCmd_ReservedBindA,
    GfxCmd_ReservedBindB,
    GfxCmd_ReservedUnbind,
    GfxCmd_CreateComputeProgram,
    GfxCmd_DestroyComputeProgram,
    GfxCmd_CreateComputeConstantBuffers,
    GfxCmd_DestroyComputeConstantBuffers,
    GfxCmd_ReservedComputeA,
    GfxCmd_ReservedComputeB,
    GfxCmd_ReservedComputeC,
    GfxCmd_ReservedComputeD,
    GfxCmd_ReservedComputeE,
    GfxCmd_ReservedComputeF,
    GfxCmd_ReservedComputeG,
    GfxCmd_ReadCaps,
    GfxCmd_DeleteGPUSkinningInfo = 10157,
    GfxCmd_SkinOnGPU,
    GfxCmd_UpdateSkinSourceData,
    GfxCmd_UpdateSkinBonePoses,
    GfxCmd_SetStereoEye = 10162,
    GfxCmd_ReservedQueryC,
    // This engine's layers write built-in shader values straight into the device's block: the client's rows of
    // four floats that changed since the last ones sent.
    GfxCmd_SetBuiltinValues = 10170,
};

constexpr int32_t kGfxCommandFirst = 10001;
constexpr int32_t kGfxCommandLast = 10170;
constexpr int32_t kGfxCommandIndexCount = kGfxCommandLast - kGfxCommandFirst + 1;   // 170
constexpr uint32_t kGfxLargeBlockChunkBytes = 4096;
constexpr int32_t kGfxReadbackCapacity = 0x4000;
// Rings between the client and its worker: the default size, and the least one a client makes. The least holds a
// read-back reply area twice over and many large-block chunks, so neither ever waits on itself.
constexpr uint32_t kGfxDefaultRingBytes = 8u << 20;
constexpr uint32_t kGfxMinimumRingBytes = 16 * kGfxLargeBlockChunkBytes;
constexpr uint32_t kGfxMaximumRingBytes = 1u << 30;

// What follows a command on the writer's side.
enum GfxCommandFlags : uint8_t
{
    kGfxCommandSubmit = 1,   // publish after the command, so a waiting reader wakes
    kGfxCommandWait = 2,     // then block on the worker's reply signal
    kGfxCommandMain = 4,     // goes to the main ring even while a display list is recorded
};

// How one payload value is placed and how long it is.
enum GfxCommandItemKind : uint8_t
{
    kGfxItemEnd = 0,
    kGfxItemFixed,       // alignment, constant size
    kGfxItemArray,       // alignment, length from a count (0 alignment: raw bytes, placed without alignment)
    kGfxItemDataBlock,   // a data block: large form when above half the stream and not in a display list
    kGfxItemLargeBlock,  // always the large form
    kGfxItemRepeat,      // the next groupLength items, count times, each a value of its own
};

// A length or count taken from an earlier top-level fixed value: its integer at byte offset (width 1, 4 or 8),
// times a second int32 of that value when factorOffset is not negative, times the item's element size.
enum GfxCommandCountKind : uint8_t
{
    kGfxCountValue = 0,          // negative counts as 0
    kGfxCountNonZero = 1,        // 1 when the integer is not zero, else 0
    kGfxCountCombinerUnits = 2,  // the integer is the address of a client combiner record: its unit count
};

struct GfxCommandItem
{
    GfxCommandItemKind kind = kGfxItemEnd;
    uint8_t alignment = 0;        // 0 (none), 4 or 8
    uint16_t size = 0;            // fixed size, or element size of a counted item
    int8_t countItem = -1;        // index of the value holding the count
    uint8_t countOffset = 0;
    uint8_t countWidth = 4;
    int8_t factorOffset = -1;
    GfxCommandCountKind countKind = kGfxCountValue;
    uint8_t groupLength = 0;      // items a repeat covers
};

constexpr int32_t kGfxCommandMaxItems = 18;

struct GfxCommandLayout
{
    int32_t id = 0;               // 0: the index has no command
    const char* name = nullptr;
    uint8_t flags = 0;            // GfxCommandFlags
    GfxCommandItem items[kGfxCommandMaxItems] = {};
};

// The layout of an ID; null for IDs outside the range or without a command.
const GfxCommandLayout* GetGfxCommandLayout(int32_t id);
int32_t CountGfxCommands();

// A value the writer copies from the caller's memory; values follow the layout with repeats expanded.
struct GfxCommandValue
{
    const void* data = nullptr;
    uint32_t sizeBytes = 0;
};

// What the reader hands on. Fixed values come from copies that live until ReadPayload returns; counted values and
// inline blocks point into the stream and stay valid until the next block releases the space before it.
class GfxCommandReadSink
{
public:
    virtual void OnValue(int32_t valueIndex, const void* data, uint32_t sizeBytes) = 0;
    // Where a large block goes; null consumes it.
    virtual void* GetLargeBlockDestination(int32_t valueIndex, uint32_t sizeBytes) = 0;
    // Called after a large block has been read into its destination.
    virtual void OnLargeBlock(int32_t valueIndex, const void* data, uint32_t sizeBytes) = 0;

protected:
    ~GfxCommandReadSink() = default;
};

// One side of a command stream over a ring, a growable recording or attached memory.
class GfxCommandStream
{
public:
    explicit GfxCommandStream(CommandStreamBuffer& buffer, bool displayList = false)
        : buffer(buffer), displayList(displayList) {}

    // Makes the threaded ring a client writes to its worker: 0 asks for the default size, and a size below the
    // least one is raised to it. Answers the size made.
    static uint32_t CreateRing(CommandStreamBuffer& buffer, uint32_t requestedBytes);
    static uint32_t GetRingBytes(uint32_t requestedBytes);

    CommandStreamBuffer& GetBuffer() { return buffer; }
    bool IsDisplayList() const { return displayList; }
    // Large-block form when the block is above half the stream and no display list is recorded.
    bool UsesLargeBlock(uint32_t sizeBytes) const;

    // Writer. False (with an error, nothing written) when the values do not match the command's layout, or when,
    // in a ring, a run of the command's inline values between its blocks would take more than half the ring.
    bool WriteCommand(int32_t id, const GfxCommandValue* values, int32_t valueCount);
    void WriteId(int32_t id);
    void WriteDataBlock(const void* data, uint32_t sizeBytes);
    // The name goes with its terminating zero, so an empty (or null) name is one byte long.
    void WriteSetTextureName(uint64_t textureID, const char* name);

    // Reader: the ID (0 when it is not a listed command, with the error), then its payload.
    int32_t ReadId();
    bool ReadPayload(int32_t id, GfxCommandReadSink& sink);
    // Inline blocks are returned in place; large ones are copied to destination (null consumes). What was read
    // before the block is released first, as the writer published it first.
    const void* ReadDataBlock(uint32_t sizeBytes, void* destination);

    // Read-back exchange, writer side: fills outData (up to maxBytes) and answers the length the reader gave.
    uint32_t RequestReadback(uint8_t* outData, uint32_t maxBytes);
    // Reader side: sends the bytes in rounds of the capacity the writer asked for.
    void ServeReadback(const uint8_t* data, uint32_t sizeBytes);

private:
    CommandStreamBuffer& buffer;
    bool displayList;
    int32_t lastCommand = 0;
};
