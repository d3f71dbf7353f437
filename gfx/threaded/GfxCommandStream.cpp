// GfxCommandStream: the byte encoding of device operations between the threaded client and its worker, one
// layout table serving writer and reader, data blocks in their inline and large forms, and the read-back exchange.
#include "gfx/threaded/GfxCommandStream.h"

#include "core/CommandStreamBuffer.h"
#include "core/FormatString.h"
#include "core/Log.h"
#include "gfx/threaded/GfxClientRecords.h"
#include "gfx/GfxDeviceTypes.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

namespace
{
// [SECTION] LAYOUT TABLE

constexpr GfxCommandItem Fixed(uint8_t alignment, uint16_t size)
{
    // A value that is present with the same size every time. The alignment applies to its place in
    // the buffer, and writer and reader both pass it on, so the two skip the same padding.
    GfxCommandItem item;
    item.kind = kGfxItemFixed;
    item.alignment = alignment;
    item.size = size;
    return item;
}

constexpr GfxCommandItem Counted(GfxCommandItemKind kind, uint8_t alignment, uint16_t elementSize, int8_t countItem,
                                 uint8_t countOffset, uint8_t countWidth = 4,
                                 GfxCommandCountKind countKind = kGfxCountValue, int8_t factorOffset = -1)
{
    // A value whose length is a count times size. countItem is the index of an earlier item in the
    // same layout, and countOffset is the byte within that item's value where the count is stored.
    // factorOffset, when not negative, names a second int32 in the same value to multiply by.
    GfxCommandItem item;
    item.kind = kind;
    item.alignment = alignment;
    item.size = elementSize;
    item.countItem = countItem;
    item.countOffset = countOffset;
    item.countWidth = countWidth;
    item.countKind = countKind;
    item.factorOffset = factorOffset;
    return item;
}

constexpr GfxCommandItem Array(uint8_t alignment, uint16_t elementSize, int8_t countItem, uint8_t countOffset,
                               uint8_t countWidth = 4)
{
    return Counted(kGfxItemArray, alignment, elementSize, countItem, countOffset, countWidth);
}

constexpr GfxCommandItem Bytes(int8_t countItem, uint8_t countOffset)
{
    // Unaligned bytes, for strings that follow each other directly. GfxCmd_SetShaders has six of
    // them, each with its length in the 120-byte value at the front.
    return Counted(kGfxItemArray, 0, 1, countItem, countOffset);
}

constexpr GfxCommandItem Block(int8_t countItem, uint8_t countOffset, uint16_t elementSize = 1,
                               uint8_t countWidth = 4)
{
    // A block that goes inline or in chunks depending on its size and the buffer's; UsesLargeBlock
    // decides on both sides.
    return Counted(kGfxItemDataBlock, 4, elementSize, countItem, countOffset, countWidth);
}

constexpr GfxCommandItem Large(int8_t countItem, uint8_t countOffset, uint16_t elementSize = 1,
                               uint8_t countWidth = 4, int8_t factorOffset = -1)
{
    // A block that goes in chunks whatever its size, even when it is empty.
    return Counted(kGfxItemLargeBlock, 4, elementSize, countItem, countOffset, countWidth, kGfxCountValue,
                   factorOffset);
}

constexpr GfxCommandItem Repeat(uint8_t groupLength, int8_t countItem, uint8_t countOffset, uint8_t countWidth = 4,
                                GfxCommandCountKind countKind = kGfxCountValue)
{
    // A marker that has no bytes of its own: the next groupLength items are repeated as a group.
    // With kGfxCountNonZero the group becomes optional, present once or not at all.
    GfxCommandItem item = Counted(kGfxItemRepeat, 0, 1, countItem, countOffset, countWidth, countKind);
    item.groupLength = groupLength;
    return item;
}

constexpr GfxCommandItem I4 = Fixed(4, 4);
constexpr GfxCommandItem P8 = Fixed(8, 8);
constexpr uint8_t S = kGfxCommandSubmit;
// WriteCommand acts on the submit bit alone. Commands without it stay unpublished until something
// later submits, so a run of small state changes can be handed over together.
constexpr uint8_t SW = kGfxCommandSubmit | kGfxCommandWait;

// The name is used twice, as the ID and as the text for error messages.
#define CMD(name, flags, ...) GfxCommandLayout{name, #name, flags, {__VA_ARGS__}}

// Order in the table is free, since lookup goes by ID. Count references are item indices, and
// repeat markers count too: in GfxCmd_ReservedComputeC the marker is item 2, its group is items 3
// to 6, and the last block takes its length from item 7. Adding or removing an item means
// renumbering the references behind it and changing the code that builds the payload.
const GfxCommandLayout kCommands[] = {
    CMD(GfxCmd_InvalidateState, 0),
    CMD(GfxCmd_SetDeviceValue, 0, I4),
    CMD(GfxCmd_Clear, S, Fixed(4, 28)),
    CMD(GfxCmd_SetInvertWinding, 0, I4),
    CMD(GfxCmd_SetProjectionFlipped, 0, I4),
    CMD(GfxCmd_CreateBlendState, S, P8),
    CMD(GfxCmd_CreateDepthState, S, P8),
    CMD(GfxCmd_CreateStencilState, S, P8),
    CMD(GfxCmd_CreateRasterState, S, P8),
    CMD(GfxCmd_SetBlendState, 0, P8, I4),
    CMD(GfxCmd_SetDepthState, 0, P8),
    CMD(GfxCmd_SetStencilState, 0, P8, I4),
    CMD(GfxCmd_SetRasterState, 0, P8),
    CMD(GfxCmd_SetWireframe, 0, I4),
    CMD(GfxCmd_SetWorldMatrix, 0, Fixed(4, 64)),
    CMD(GfxCmd_SetViewMatrix, 0, Fixed(4, 64)),
    CMD(GfxCmd_SetProjectionMatrix, 0, Fixed(4, 64)),
    CMD(GfxCmd_SetInverseScale, 0, I4),
    CMD(GfxCmd_SetTransformFlags, 0, Fixed(4, 8)),
    CMD(GfxCmd_SetFixedLighting, 0, Fixed(4, 8)),
    CMD(GfxCmd_SetMaterial, 0, Fixed(4, 68)),
    CMD(GfxCmd_SetColor, 0, Fixed(4, 16)),
    CMD(GfxCmd_SetViewport, 0, Fixed(4, 16)),
    CMD(GfxCmd_SetScissorRect, 0, Fixed(4, 16)),
    CMD(GfxCmd_DisableScissor, 0),
    CMD(GfxCmd_CreateTextureCombiners, 0, P8, Fixed(4, 8)),
    CMD(GfxCmd_DeleteTextureCombiners, 0, P8),
    CMD(GfxCmd_SetTextureCombiners, S, P8, Counted(kGfxItemArray, 8, 88, 0, 0, 8, kGfxCountCombinerUnits),
        Counted(kGfxItemArray, 4, 16, 0, 0, 8, kGfxCountCombinerUnits)),
    CMD(GfxCmd_SetTexture, 0, Fixed(8, 32)),
    CMD(GfxCmd_SetTextureParams, S, Fixed(8, 32)),
    CMD(GfxCmd_SetTextureTransform, 0, Fixed(4, 80)),
    CMD(GfxCmd_SetTextureName, 0, Fixed(8, 16), Bytes(0, 8)),
    CMD(GfxCmd_SetMaterialProperties, 0, Fixed(4, 8), Array(4, 16, 0, 0), Array(4, 4, 0, 4)),
    CMD(GfxCmd_CreateGpuProgram, SW | kGfxCommandMain, Fixed(8, 24)),
    CMD(GfxCmd_SetShaders, 0, Fixed(8, 120), Bytes(0, 96), Bytes(0, 100), Bytes(0, 104), Bytes(0, 108),
        Bytes(0, 112), Bytes(0, 116)),
    CMD(GfxCmd_CreateProgramVariant, SW | kGfxCommandMain, Fixed(8, 16)),
    CMD(GfxCmd_DestroySubProgram, 0, P8),
    CMD(GfxCmd_SetConstantBufferInfo, 0, I4, I4),
    CMD(GfxCmd_DisableLights, 0, I4),
    CMD(GfxCmd_SetLight, 0, I4, Fixed(4, 64)),
    CMD(GfxCmd_SetAmbient, 0, Fixed(4, 16)),
    CMD(GfxCmd_EnableFog, 0, Fixed(4, 32)),
    CMD(GfxCmd_DisableFog, 0),
    CMD(GfxCmd_BeginSkinning, 0, I4),
    // The engine's whole skin record travels, its job function and GPU flag included.
    CMD(GfxCmd_SkinMesh, S, Fixed(8, sizeof(SkinMeshInfo)), P8),
    CMD(GfxCmd_EndSkinning, 0),
    CMD(GfxCmd_DynamicBatchBegin, 0, Fixed(4, 44)),
    CMD(GfxCmd_DynamicBatchAddMesh, 0, Fixed(8, 32)),
    CMD(GfxCmd_DynamicBatchEnd, S, Fixed(8, 80)),
    CMD(GfxCmd_DynamicBatchBeginTransformed, 0, Fixed(8, 72)),
    CMD(GfxCmd_DynamicBatchAddTransformedMesh, S, Fixed(8, 184)),
    CMD(GfxCmd_DynamicBatchAddTransformedSprite, S, Fixed(8, 96)),
    CMD(GfxCmd_DynamicBatchEndTransformed, S, I4),
    CMD(GfxCmd_AddBatchStats, 0, Fixed(4, 12)),
    CMD(GfxCmd_CreateRenderDepthSurface, 0, P8, Fixed(8, 40)),
    CMD(GfxCmd_CreateRenderColorSurface, 0, P8, Fixed(8, 32)),
    CMD(GfxCmd_DestroyRenderSurface, 0, P8),
    CMD(GfxCmd_TouchRenderSurface, 0, P8),
    CMD(GfxCmd_SetRenderTargets, S, Fixed(8, 56)),
    CMD(GfxCmd_SetRenderTarget, S, Fixed(8, 56), I4),
    CMD(GfxCmd_ResolveRenderTexture, 0, P8, P8),
    CMD(GfxCmd_ResolveColorSurface, 0, Fixed(8, 16)),
    CMD(GfxCmd_ReservedSurfaceOp, 0, Fixed(8, 16)),
    CMD(GfxCmd_UploadTexture2D, 0, Fixed(8, 48), Block(0, 12)),
    CMD(GfxCmd_UploadTextureSubData2D, 0, Fixed(8, 40), Block(0, 8)),
    CMD(GfxCmd_UploadTextureCube, 0, Fixed(8, 40), Block(0, 8)),
    CMD(GfxCmd_UploadTexture3D, 0, Fixed(8, 40), Block(0, 8)),
    CMD(GfxCmd_DeleteTexture, 0, P8),
    CMD(GfxCmd_ReservedQuery, SW, Fixed(8, 40)),
    CMD(GfxCmd_ReservedUpload, 0, Fixed(8, 32), Block(0, 20)),
    CMD(GfxCmd_BeginFrame, 0),
    CMD(GfxCmd_EndFrame, 0),
    CMD(GfxCmd_PresentFrame, S, Fixed(4, 8), Repeat(1, 0, 1, 1, kGfxCountNonZero), Fixed(4, 40)),
    CMD(GfxCmd_FinishRendering, SW),
    CMD(GfxCmd_InsertCPUFence, S),
    CMD(GfxCmd_ImmediateVertex, S, Fixed(4, 12)),
    CMD(GfxCmd_ImmediateNormal, 0, Fixed(4, 12)),
    CMD(GfxCmd_ImmediateColor, 0, Fixed(4, 16)),
    CMD(GfxCmd_ImmediateTexCoordAll, 0, Fixed(4, 12)),
    CMD(GfxCmd_ImmediateTexCoord, 0, Fixed(4, 16)),
    CMD(GfxCmd_ImmediateBegin, S, I4),
    CMD(GfxCmd_ImmediateEnd, S),
    CMD(GfxCmd_ReadPixels, SW, Fixed(8, 32)),
    CMD(GfxCmd_ReadbackImage, SW, Fixed(8, 40)),
    CMD(GfxCmd_GrabIntoRenderSurface, S, Fixed(8, 32)),
    CMD(GfxCmd_ReservedSetting, SW, P8),
    CMD(GfxCmd_ResetFrameStats, 0),
    CMD(GfxCmd_BeginFrameStatsTimer, 0),
    CMD(GfxCmd_EndFrameStatsTimer, 0),
    CMD(GfxCmd_SaveFrameStats, 0),
    CMD(GfxCmd_RestoreFrameStats, 0),
    CMD(GfxCmd_SyncStats, 0),
    CMD(GfxCmd_SetSRGBWrite, 0, I4),
    CMD(GfxCmd_Quit, SW),
    // The description's data pointer is at offset 72, its int32 byte count at 80 (the vertex count follows it).
    CMD(GfxCmd_VBOUpdateVertexData, 0, P8, Fixed(8, 88), Repeat(1, 1, 72, 8, kGfxCountNonZero), Block(1, 80, 1, 4)),
    CMD(GfxCmd_VBOUpdateIndexData, 0, P8, I4, I4, Block(1, 0, 2)),
    CMD(GfxCmd_VBODraw, S, Fixed(8, 72)),
    CMD(GfxCmd_VBODrawCustomIndexed, 0, Fixed(8, 72), Large(0, 48, 2)),
    CMD(GfxCmd_VBORecreate, 0, P8),
    CMD(GfxCmd_VBOUploadVertexStream, 0, Fixed(8, 16), Large(0, 12)),
    CMD(GfxCmd_VBOSetStreamFlag, 0, Fixed(8, 16)),
    CMD(GfxCmd_VBOSetFlag, 0, Fixed(8, 16)),
    CMD(GfxCmd_VBOCreate, S, P8),
    CMD(GfxCmd_VBODelete, 0, P8),
    CMD(GfxCmd_VBOReservedOp, 0, P8),
    // Vertices: vertex count (offset 8) x stride (offset 4); indices only when their count (offset 12) is not 0.
    CMD(GfxCmd_DynamicVBOReleaseChunk, S, Fixed(4, 20), Large(0, 8, 1, 4, 4),
        Repeat(1, 0, 12, 4, kGfxCountNonZero), Large(0, 12, 2)),
    CMD(GfxCmd_DynamicVBODrawChunk, S, Fixed(4, 40)),
    CMD(GfxCmd_CallDisplayList, 0, P8),
    CMD(GfxCmd_EndDisplayList, 0),
    CMD(GfxCmd_AcquireContext, SW),
    CMD(GfxCmd_ReleaseContext, SW),
    CMD(GfxCmd_IssuePluginEvent, 0, I4),
    CMD(GfxCmd_ReservedDataUpload, 0, P8, P8, Large(1, 0, 1, 8)),
    CMD(GfxCmd_ReservedReadback, SW, P8, P8, P8),
    CMD(GfxCmd_ReservedCopy, 0, P8, P8, I4),
    CMD(GfxCmd_ReservedBindA, 0, I4, P8),
    CMD(GfxCmd_ReservedBindB, 0, I4, P8),
    CMD(GfxCmd_ReservedUnbind, 0),
    CMD(GfxCmd_CreateComputeProgram, 0, P8, P8, Large(1, 0, 1, 8)),
    CMD(GfxCmd_DestroyComputeProgram, 0, P8),
    CMD(GfxCmd_CreateComputeConstantBuffers, 0, I4, Repeat(1, 0, 0), P8),
    CMD(GfxCmd_DestroyComputeConstantBuffers, 0, I4, Repeat(1, 0, 0), P8),
    CMD(GfxCmd_ReservedComputeA, 0, P8, P8, P8, I4),
    CMD(GfxCmd_ReservedComputeB, 0, P8),
    CMD(GfxCmd_ReservedComputeC, 0, I4, I4, Repeat(4, 0, 0), P8, I4, I4, I4, P8, Large(7, 0, 1, 8)),
    CMD(GfxCmd_ReservedComputeD, 0, I4, Repeat(2, 0, 0), P8, I4, I4, Repeat(1, 4, 0), I4, I4, Repeat(2, 7, 0), P8,
        I4, I4, Repeat(3, 11, 0), P8, P8, I4),
    CMD(GfxCmd_ReservedComputeE, 0, P8, I4, I4, I4),
    CMD(GfxCmd_ReservedComputeF, 0, I4, I4, I4),
    CMD(GfxCmd_ReservedComputeG, 0, I4, P8, I4),
    CMD(GfxCmd_ReadCaps, 0),
    CMD(GfxCmd_DeleteGPUSkinningInfo, S, P8),
    CMD(GfxCmd_SkinOnGPU, S, P8, P8, Fixed(0, 1)),
    CMD(GfxCmd_UpdateSkinSourceData, S, P8, P8, P8, Fixed(0, 1)),
    CMD(GfxCmd_UpdateSkinBonePoses, S, P8, I4, Array(4, 64, 1, 0)),
    CMD(GfxCmd_SetStereoEye, 0, I4),
    CMD(GfxCmd_ReservedQueryC, S, I4),
    CMD(GfxCmd_SetBuiltinValues, 0, I4, Array(4, 20, 0, 0)),
};
#undef CMD

struct CommandIndex
{
    // IDs without an entry in the table stay null, which is how lookups recognise an unknown
    // command inside the valid range.
    const GfxCommandLayout* byIndex[kGfxCommandIndexCount] = {};
    int32_t count = 0;
    CommandIndex()
    {
        for (const GfxCommandLayout& layout : kCommands)
        {
            // Each ID must lie between the first and last command, as nothing checks the index
            // here. A second entry for the same ID would replace the first and still be counted.
            byIndex[layout.id - kGfxCommandFirst] = &layout;
            ++count;
        }
    }
};

const CommandIndex& GetCommandIndex()
{
    // Built on first use. The language guarantees a single construction even if client and worker
    // arrive together, and the index does not change afterwards.
    static const CommandIndex index;
    return index;
}

// [SECTION] PLACEMENT

uint32_t AlignUp4(uint32_t value)
{
    // Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8.
    return (value + 3u) & ~3u;
}

int32_t ItemCount(const GfxCommandLayout& layout)
{
    int32_t count = 0;
    // The list ends at the first end item or, when every slot is used, at the array's limit.
    while (count < kGfxCommandMaxItems && layout.items[count].kind != kGfxItemEnd)
        ++count;
    return count;
}

uint64_t ReadInteger(const uint8_t* data, uint32_t width)
{
    if (width == 1)
        return data[0];
    if (width == 8)
    {
        // Copied bytewise, because a count may sit at an offset that is not aligned for its type.
        uint64_t value;
        std::memcpy(&value, data, 8);
        return value;
    }
    int32_t value;
    std::memcpy(&value, data, 4);
    // A negative 32-bit count means nothing to transfer. Converted directly it would become an
    // enormous length.
    return value < 0 ? 0 : static_cast<uint64_t>(value);
}

// The count an item names, from the bytes of the top-level value it refers to.
uint64_t ResolveCount(const GfxCommandItem& item, const uint8_t* countValue)
{
    // A count whose value was not kept reads as 0, so the item that depends on it is empty.
    if (countValue == nullptr)
        return 0;
    uint64_t count = ReadInteger(countValue + item.countOffset, item.countWidth);
    // Negative 64-bit counts become 0 too, but only when the number is a plain count. For the
    // other kinds the 8 bytes can be a pointer, whose top bit means nothing here.
    if (item.countWidth == 8 && item.countKind == kGfxCountValue && static_cast<int64_t>(count) < 0)
        count = 0;
    if (item.countKind == kGfxCountNonZero)
        return count != 0 ? 1 : 0;
    if (item.countKind == kGfxCountCombinerUnits)
    {
        // The 8 bytes are the address of a client record, and the count is read from that record.
        // It must therefore be alive, with the same unitCount, when the command is written and
        // again when it is read. Two units give arrays of 2 x 88 = 176 and 2 x 16 = 32 bytes.
        const ClientTextureCombiners* record = reinterpret_cast<const ClientTextureCombiners*>(count);
        return record != nullptr && record->unitCount > 0 ? static_cast<uint64_t>(record->unitCount) : 0;
    }
    if (item.factorOffset >= 0)
        count *= ReadInteger(countValue + item.factorOffset, 4);
    return count;
}

// Walks a layout's values in order, repeats expanded. The step sees each value with its item and expected size,
// and keeps the bytes of top-level values so that later counts can read them.
struct PayloadWalk
{
    // Checking, writing and reading all use this one walk, so they agree on order, repeats and
    // sizes. It needs a fresh instance for each pass, since topLevel fills up as values go by.
    const GfxCommandLayout& layout;
    int32_t itemCount = 0;
    const uint8_t* topLevel[kGfxCommandMaxItems] = {};

    template <typename Step>
    bool Run(Step& step)
    {
        itemCount = ItemCount(layout);
        int32_t valueIndex = 0;
        for (int32_t i = 0; i < itemCount; ++i)
        {
            const GfxCommandItem& item = layout.items[i];
            if (item.kind == kGfxItemRepeat)
            {
                // In GfxCmd_PresentFrame the byte at offset 1 of the first value decides: not 0
                // gives one repeat and so the 40-byte value, 0 skips it.
                const uint64_t repeats = ResolveCount(item, topLevel[item.countItem]);
                for (uint64_t r = 0; r < repeats; ++r)
                {
                    for (int32_t g = 1; g <= item.groupLength; ++g)
                    {
                        // A counted item in a group (a block present only when its count is not zero) has its
                        // count's length, not its element's.
                        const GfxCommandItem& member = layout.items[i + g];
                        uint64_t size = member.size;
                        if (member.kind != kGfxItemFixed)
                            size = ResolveCount(member, topLevel[member.countItem]) * member.size;
                        if (size > 0xFFFFFFFFull)
                            return step.Fail();
                        // Group members pass no place to keep their bytes, so a count can refer
                        // only to a top-level value, never to one inside a group. valueIndex runs
                        // on through the repeats: it numbers values actually present, not items of
                        // the layout.
                        if (!step.Value(member, valueIndex++, static_cast<uint32_t>(size), nullptr))
                            return false;
                    }
                }
                // Steps over the group's items, which would otherwise be taken again as top-level
                // values.
                i += item.groupLength;
                continue;
            }
            uint64_t size = item.size;
            if (item.kind != kGfxItemFixed)
                size = ResolveCount(item, topLevel[item.countItem]) * item.size;
            // Sizes are 32-bit from here on; a larger product is refused before the cast could
            // shorten it.
            if (size > 0xFFFFFFFFull)
                return step.Fail();
            if (!step.Value(item, valueIndex++, static_cast<uint32_t>(size), &topLevel[i]))
                return false;
        }
        return true;
    }
};

void ReportPayloadMismatch(const GfxCommandLayout& layout, int32_t valueIndex)
{
    ErrorString(FormatString("Gfx command payload does not match its layout: %s (value %d)", layout.name,
                             valueIndex)
                    .c_str());
}

// First pass of the writer: every value has the size the layout gives it, and, in a ring, every run of inline
// values between blocks fits. The reader holds such a run until the command's next block or its end, so a run
// longer than the ring can give back would wait for good. Padding at most doubles a run's bytes, and a run of at
// most half the ring always finds room after a wrap, so a quarter of the ring is the bound.
struct CheckStep
{
    const GfxCommandLayout& layout;
    const GfxCommandValue* values;
    int32_t valueCount;
    const GfxCommandStream& stream;
    uint64_t runLimit = 0;   // 0: no bound (a recording grows, other buffers never wait)
    uint64_t run = 4;        // the command ID starts the first run
    int32_t checked = 0;

    bool Value(const GfxCommandItem& item, int32_t valueIndex, uint32_t size, const uint8_t** keep)
    {
        // Three failures in one test: too few values, a size other than the layout's, and data
        // missing where bytes are expected. A null pointer is fine for an empty value, as with a
        // bone update of zero bones.
        if (valueIndex >= valueCount || values[valueIndex].sizeBytes != size ||
            (size != 0 && values[valueIndex].data == nullptr))
        {
            ReportPayloadMismatch(layout, valueIndex);
            return false;
        }
        // The caller's own memory is enough for later counts, since it stays in place during the
        // whole check.
        if (keep != nullptr)
            *keep = static_cast<const uint8_t*>(values[valueIndex].data);
        checked = valueIndex + 1;
        if (runLimit == 0)
            return true;
        if (item.kind == kGfxItemLargeBlock || (item.kind == kGfxItemDataBlock && stream.UsesLargeBlock(size)))
        {
            run = 0;   // released chunk by chunk, and what came before it first
            return true;
        }
        if (item.kind == kGfxItemDataBlock)
        {
            run = size;   // at most half the ring; what came before it is released first
            return true;
        }
        // With a 4096-byte ring the limit is 1024. A bone update starts with 4 bytes of ID, 8 of
        // pointer and 4 of count; 15 matrices bring it to 976, which passes, and 16 bring it to
        // 1040, which is refused.
        run += size;
        if (run > runLimit)
        {
            ErrorString(FormatString("Gfx command does not fit the command stream: %s (%llu bytes between blocks, "
                                     "at most %llu)",
                                     layout.name, static_cast<unsigned long long>(run),
                                     static_cast<unsigned long long>(runLimit))
                            .c_str());
            return false;
        }
        return true;
    }
    bool Fail()
    {
        // Reached when a size does not fit in 32 bits; checked is then the index of the value that
        // would have come next.
        ReportPayloadMismatch(layout, checked);
        return false;
    }
};

struct WriteStep
{
    GfxCommandStream& stream;
    const GfxCommandValue* values;

    bool Value(const GfxCommandItem& item, int32_t valueIndex, uint32_t size, const uint8_t** keep)
    {
        const GfxCommandValue& value = values[valueIndex];
        // Must be set before the write, like in the check, so that both passes resolve the same
        // counts.
        if (keep != nullptr)
            *keep = static_cast<const uint8_t*>(value.data);
        CommandStreamBuffer& buffer = stream.GetBuffer();
        switch (item.kind)
        {
        case kGfxItemDataBlock:
            stream.WriteDataBlock(value.data, size);
            break;
        case kGfxItemLargeBlock:
            buffer.WriteLargeBlock(value.data, size, 4, kGfxLargeBlockChunkBytes);
            break;
        default:
            // An empty value reserves nothing, not even alignment. ReadStep skips it under the
            // same test; if only one side did so, the two would drift apart.
            if (size != 0)
                std::memcpy(buffer.GetWriteDataPointer(size, std::max<uint32_t>(item.alignment, 1)), value.data,
                            size);
            break;
        }
        return true;
    }
    bool Fail() { return false; }
};

struct ReadStep
{
    GfxCommandStream& stream;
    GfxCommandReadSink& sink;
    // Counts are read again after a block has released the stream's space, so top-level values are copied.
    uint8_t kept[kGfxCommandMaxItems][192] = {};
    int32_t keptCount = 0;

    bool Value(const GfxCommandItem& item, int32_t valueIndex, uint32_t size, const uint8_t** keep)
    {
        CommandStreamBuffer& buffer = stream.GetBuffer();
        // The same choice as the writer's. It depends on the block's size and the buffer's size,
        // so both sides reach it without a marker in the stream.
        if (item.kind == kGfxItemLargeBlock || (item.kind == kGfxItemDataBlock && stream.UsesLargeBlock(size)))
        {
            // The sink supplies the memory, because a block in chunks is never in the buffer as
            // one piece. It is asked for an empty block as well.
            void* destination = sink.GetLargeBlockDestination(valueIndex, size);
            buffer.ReadLargeBlock(destination, size, 4, kGfxLargeBlockChunkBytes);
            sink.OnLargeBlock(valueIndex, destination, size);
            return true;
        }
        const void* data = nullptr;
        if (item.kind == kGfxItemDataBlock)
            data = stream.ReadDataBlock(size, nullptr);
        else if (size != 0)
            data = buffer.GetReadDataPointer(size, std::max<uint32_t>(item.alignment, 1));
        // A block releases what was read before it, so fixed values are handed on from their copies.
        if (keep != nullptr && size <= sizeof(kept[0]) && keptCount < kGfxCommandMaxItems)
        {
            if (size != 0)
                std::memcpy(kept[keptCount], data, size);
            *keep = kept[keptCount++];
            // Arrays and blocks still go to the sink as pointers into the buffer, even if a copy
            // was kept. A sink that needs them after the next block has to copy them.
            if (item.kind == kGfxItemFixed)
                data = *keep;
        }
        sink.OnValue(valueIndex, data, size);
        return true;
    }
    bool Fail() { return false; }
};
}

// The layout index is computed from the ID, so an insertion in the middle of the enum would shift
// the commands after it. These samples along the range make such a shift fail to compile.
static_assert(GfxCmd_PresentFrame == 10075 && GfxCmd_SyncStats == 10095 && GfxCmd_VBOUploadVertexStream == 10105 &&
              GfxCmd_EndDisplayList == 10119 && GfxCmd_ReadCaps == 10155 && GfxCmd_UpdateSkinBonePoses == 10160,
              "command IDs are fixed");

const GfxCommandLayout* GetGfxCommandLayout(int32_t id)
{
    if (id < kGfxCommandFirst || id > kGfxCommandLast)
        return nullptr;
    // Null also for an ID within the range that has no layout, so callers must test the result.
    return GetCommandIndex().byIndex[id - kGfxCommandFirst];
}

int32_t CountGfxCommands()
{
    return GetCommandIndex().count;
}

uint32_t GfxCommandStream::GetRingBytes(uint32_t requestedBytes)
{
    const uint32_t sizeBytes = requestedBytes == 0 ? kGfxDefaultRingBytes : requestedBytes;
    // 0 asks for the default size. The result is clamped first and then rounded up to a multiple
    // of eight: 100001, if within the limits, becomes 100008.
    return (std::clamp(sizeBytes, kGfxMinimumRingBytes, kGfxMaximumRingBytes) + 7u) & ~7u;
}

uint32_t GfxCommandStream::CreateRing(CommandStreamBuffer& buffer, uint32_t requestedBytes)
{
    const uint32_t sizeBytes = GetRingBytes(requestedBytes);
    // The size actually used is returned, which can differ from the one requested.
    buffer.Create(kCommandStreamThreaded, sizeBytes);
    return sizeBytes;
}

bool GfxCommandStream::UsesLargeBlock(uint32_t sizeBytes) const
{
    // Exactly half the buffer still goes inline: with 4096 bytes, 2048 is inline and 2049 goes in
    // chunks. A display list never uses chunks for these blocks. Writer and reader both decide by
    // this test, so it must give them the same answer.
    return !displayList && sizeBytes > buffer.GetBufferSize() / 2;
}

void GfxCommandStream::WriteId(int32_t id)
{
    buffer.WriteValueType<int32_t>(id, 4);
}

bool GfxCommandStream::WriteCommand(int32_t id, const GfxCommandValue* values, int32_t valueCount)
{
    const GfxCommandLayout* layout = GetGfxCommandLayout(id);
    if (layout == nullptr)
    {
        ErrorString(FormatString("Gfx command not handled: %d (Last command: %d)", id, lastCommand).c_str());
        return false;
    }
    // The whole payload is checked before a byte is written: a half-written command would put the reader
    // out of step for good.
    PayloadWalk check{*layout};
    CheckStep checkStep{*layout, values, valueCount, *this};
    // The bound applies only to the threaded mode, where the writer reuses space the reader has
    // given back.
    if (buffer.GetMode() == kCommandStreamThreaded)
        checkStep.runLimit = buffer.GetBufferSize() / 4;
    if (!check.Run(checkStep))
        return false;
    // The check stops after the layout's last value, so surplus values show up only here.
    if (checkStep.checked != valueCount)
    {
        ReportPayloadMismatch(*layout, checkStep.checked);
        return false;
    }

    WriteId(id);
    PayloadWalk write{*layout};
    WriteStep writeStep{*this, values};
    // The result is not needed: the first pass has verified the sizes, and the write step has no
    // failure of its own.
    write.Run(writeStep);
    if (layout->flags & kGfxCommandSubmit)
        buffer.SubmitWrites();
    // Changed only by a command that was written in full, so an error message names the last good
    // one.
    lastCommand = id;
    return true;
}

void GfxCommandStream::WriteDataBlock(const void* data, uint32_t sizeBytes)
{
    if (UsesLargeBlock(sizeBytes))
    {
        buffer.WriteLargeBlock(data, sizeBytes, 4, kGfxLargeBlockChunkBytes);
        return;
    }
    // Published on both sides of the copy: a reservation that waits must not hold back what came before it.
    buffer.SubmitWrites();
    // The length is rounded up, so 5 bytes take 8. The filler is not written, and the reader skips
    // it by rounding the same way. An empty block also goes through here, which keeps the
    // alignment equal on both sides.
    void* target = buffer.GetWriteDataPointer(AlignUp4(sizeBytes), 4);
    if (sizeBytes != 0)
        std::memcpy(target, data, sizeBytes);
    buffer.SubmitWrites();
}

void GfxCommandStream::WriteSetTextureName(uint64_t textureID, const char* name)
{
    if (name == nullptr)
        name = "";
    // The terminating zero is counted and sent, so "ab" has length 3 and a null name is sent as
    // one byte.
    const int32_t length = static_cast<int32_t>(std::strlen(name)) + 1;
    // uint64 texture ID, int32 length with the zero, 4 bytes padding.
    uint8_t record[16] = {};
    std::memcpy(record, &textureID, 8);
    std::memcpy(record + 8, &length, 4);
    const GfxCommandValue values[2] = {{record, sizeof(record)}, {name, static_cast<uint32_t>(length)}};
    WriteCommand(GfxCmd_SetTextureName, values, 2);
}

int32_t GfxCommandStream::ReadId()
{
    const int32_t id = buffer.ReadValueType<int32_t>(4);
    if (GetGfxCommandLayout(id) == nullptr)
    {
        ErrorString(FormatString("Gfx command not handled: %d (Last command: %d)", id, lastCommand).c_str());
        // 0 lies outside the command range and means failure. The unknown command's length is not
        // known, so its payload cannot be skipped. lastCommand keeps the previous good ID, which
        // helps to find where the stream went wrong.
        return 0;
    }
    lastCommand = id;
    return id;
}

bool GfxCommandStream::ReadPayload(int32_t id, GfxCommandReadSink& sink)
{
    const GfxCommandLayout* layout = GetGfxCommandLayout(id);
    if (layout == nullptr)
        return false;
    // ReadId must have consumed the ID just before. The walk then takes every value from the
    // stream, whether or not the sink has a use for it, so that the next ID is found in the right
    // place.
    PayloadWalk read{*layout};
    ReadStep readStep{*this, sink};
    return read.Run(readStep);
}

const void* GfxCommandStream::ReadDataBlock(uint32_t sizeBytes, void* destination)
{
    if (UsesLargeBlock(sizeBytes))
    {
        buffer.ReadLargeBlock(destination, sizeBytes, 4, kGfxLargeBlockChunkBytes);
        // Callers have to use the returned pointer: it is the destination for a block in chunks,
        // but a place inside the buffer for an inline one, and then the destination is left
        // untouched.
        return destination;
    }
    // A block of half the ring that wraps needs the space of the values before it.
    buffer.ReleaseReads();
    return buffer.GetReadDataPointer(AlignUp4(sizeBytes), 4);
}

// [SECTION] READ-BACK EXCHANGE

uint32_t GfxCommandStream::RequestReadback(uint8_t* outData, uint32_t maxBytes)
{
    const uint32_t capacity = kGfxReadbackCapacity;
    // Each round uses one area: four bytes for the reply, then room for a full chunk.
    // ServeReadback computes the same size from the capacity sent ahead of it.
    const uint32_t areaBytes = AlignUp4(4 + capacity);
    buffer.WriteValueType<int32_t>(static_cast<int32_t>(capacity), 4);
    uint32_t received = 0;
    for (;;)
    {
        uint8_t* area = static_cast<uint8_t*>(buffer.GetWriteDataPointer(areaBytes, 4));
        std::atomic_ref<int32_t> reply(*reinterpret_cast<int32_t*>(area));
        // The mark must be in place before the area is published, as storing it later could
        // overwrite the answer. Relaxed order is enough because the submit follows.
        reply.store(-1, std::memory_order_relaxed);
        buffer.SubmitWrites();
        int32_t length;
        // Waits for the worker to replace the mark. The acquire load pairs with the release store
        // in ServeReadback, so once the length is visible the data behind it is too. There is no
        // timeout: the worker has to answer.
        while ((length = reply.load(std::memory_order_acquire)) == -1)
            std::this_thread::yield();
        if (length >= 1 && static_cast<uint32_t>(length) <= capacity)
        {
            // Bytes beyond maxBytes are dropped, but the rounds go on until the worker is
            // finished; stopping early would leave the two sides out of step. received never
            // exceeds maxBytes, so the subtraction cannot wrap.
            const uint32_t kept = std::min<uint32_t>(static_cast<uint32_t>(length), maxBytes - received);
            // The worker may have released the area by now. It is still intact, since only this
            // thread writes new data into the ring and it does so after the copy.
            std::memcpy(outData + received, area + 4, kept);
            received += kept;
        }
        // A chunk that is not full is the last. If the data is an exact multiple of the capacity,
        // one more round with length 0 ends the exchange.
        if (length < static_cast<int32_t>(capacity))
            return received;
    }
}

void GfxCommandStream::ServeReadback(const uint8_t* data, uint32_t sizeBytes)
{
    const int32_t capacity = buffer.ReadValueType<int32_t>(4);
    if (capacity <= 0)
        return;
    const uint32_t areaBytes = AlignUp4(4 + static_cast<uint32_t>(capacity));
    uint32_t sent = 0;
    for (;;)
    {
        // The const is cast away because the reply travels backwards: the reader writes into space
        // the client has reserved for it.
        uint8_t* area = static_cast<uint8_t*>(const_cast<void*>(buffer.GetReadDataPointer(areaBytes, 4)));
        // With a capacity of 1000 and 2500 bytes to send, the rounds carry 1000, 1000 and 500.
        // With nothing to send there is still one round, so the client gets a reply of 0.
        const uint32_t length = std::min<uint32_t>(static_cast<uint32_t>(capacity), sizeBytes - sent);
        if (length != 0)
            std::memcpy(area + 4, data + sent, length);
        sent += length;
        std::atomic_ref<int32_t> reply(*reinterpret_cast<int32_t*>(area));
        // Stored after the data is copied, with release order, because the client starts reading
        // as soon as it sees a value other than -1.
        reply.store(static_cast<int32_t>(length), std::memory_order_release);
        // The area is given back in each round so that the client finds room for the next one.
        buffer.ReleaseReads();
        // The same condition that ends the client's loop; the two must change together, or one
        // side would wait for a round the other never starts.
        if (length < static_cast<uint32_t>(capacity))
            return;
    }
}
