// RenderBatcher: grouping renderers by pass and kind, and drawing a group through its kind's batch routine.
#include "gfx/RenderBatcher.h"

#include "core/Log.h"
#include "core/VertexChannels.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/VertexChannelBindings.h"

namespace
{
RenderBatcherHooks s_Hooks;

void DrawOne(const RenderBatchEntry& entry, const VertexChannelBindings& pass)
{
    GetMainGfxDevice().SetWorldMatrixAndType(entry.matrix, entry.transformType);
    s_Hooks.drawRenderer(entry.renderer, entry.subMesh, pass);
}
} // namespace

void SetRenderBatcherHooks(const RenderBatcherHooks& hooks)
{
    s_Hooks = hooks;
}

const RenderBatcherHooks& GetRenderBatcherHooks()
{
    return s_Hooks;
}

RenderBatcher::RenderBatcher(int32_t capacity) : entries(kMemBatchedGeometry)
{
    entries.Reserve(static_cast<uint64_t>(capacity));
}

void RenderBatcher::Add(void* renderer, int32_t subMesh, const VertexChannelBindings* pass, const Matrix4x4f& matrix,
                        int32_t transformType)
{
    if (s_Hooks.kindOf == nullptr || s_Hooks.particleRenderMode == nullptr || s_Hooks.drawRenderer == nullptr)
    {
        ErrorString("RenderBatcher: the renderer hooks are not installed; nothing is drawn");
        return;
    }
    const uint8_t kind = s_Hooks.kindOf(renderer);
    if (pass != currentPass || kind != currentKind)
    {
        Flush();
        currentPass = pass;
        currentKind = kind;
    }

    GfxDevice& device = GetMainGfxDevice();
    bool batchable = pass != nullptr && (pass->GetChannelMask() & (1u << kShaderChannelVertex)) != 0 &&
                     !device.AnyTexGenNeedsPosition() && !device.AnyTexGenNeedsNormal();
    if (batchable)
    {
        batchable = kind == kRenderBatchKindMesh || kind == kRenderBatchKindSprite ||
                    (kind == kRenderBatchKindParticles &&
                     s_Hooks.particleRenderMode(renderer) != kParticleRenderModeMesh);
    }
    if (!batchable)
    {
        device.SetWorldMatrixAndType(matrix, transformType);
        if (pass != nullptr)
            s_Hooks.drawRenderer(renderer, subMesh, *pass);
        return;
    }
    RenderBatchEntry* entry = entries.AppendSlot();
    if (entry == nullptr)
    {
        // Out of memory for the group: draw this one now rather than lose it.
        device.SetWorldMatrixAndType(matrix, transformType);
        s_Hooks.drawRenderer(renderer, subMesh, *pass);
        return;
    }
    entry->matrix = matrix;
    entry->renderer = renderer;
    entry->subMesh = subMesh;
    entry->transformType = transformType;
}

void RenderBatcher::Flush()
{
    const int32_t count = static_cast<int32_t>(entries.Size());
    if (count == 1)
        DrawOne(entries[0], *currentPass);
    else if (count > 1)
    {
        RenderBatcherHooks::BatchRoutine routine = nullptr;
        switch (currentKind)
        {
        case kRenderBatchKindParticles: routine = s_Hooks.batchParticles; break;
        case kRenderBatchKindSprite: routine = s_Hooks.batchSprites; break;
        case kRenderBatchKindMesh: routine = s_Hooks.batchMeshes; break;
        default: break;
        }
        if (routine != nullptr)
            routine(entries.Data(), count, *currentPass);
        else
            for (int32_t i = 0; i < count; ++i)
                DrawOne(entries[i], *currentPass);
    }
    entries.ResizeDown(0);
    currentPass = nullptr;
    currentKind = kRenderBatchKindNone;
}
