// RenderBatcher: collects consecutive renderers that share a pass and a renderer kind and hands each group to
// the batch routine of that kind, so that many small renderers become one draw. The renderer subsystems
// install their routines through the hook table; renderers are opaque here.
#pragma once

#include <cstdint>

#include "core/LabeledArray.h"
#include "core/Matrix4x4.h"

class VertexChannelBindings;

// Renderer kinds as the batcher groups them.
enum RenderBatchKind : uint8_t
{
    kRenderBatchKindNone = 0,
    kRenderBatchKindMesh = 1,
    kRenderBatchKindSprite = 4,
    kRenderBatchKindParticles = 8,
};

// Particle systems drawing meshes per particle cannot be batched.
constexpr int32_t kParticleRenderModeMesh = 4;

struct RenderBatchEntry
{
    Matrix4x4f matrix;
    void* renderer = nullptr;
    int32_t subMesh = 0;
    int32_t transformType = 0;
};

// What the renderer subsystems supply. kindOf, particleRenderMode and drawRenderer are needed as soon as
// anything is added; a missing batch routine draws its group one by one.
struct RenderBatcherHooks
{
    uint8_t (*kindOf)(void* renderer) = nullptr;
    int32_t (*particleRenderMode)(void* renderer) = nullptr;
    // Draws one renderer's sub-mesh with the pass; the world matrix is already set.
    void (*drawRenderer)(void* renderer, int32_t subMesh, const VertexChannelBindings& pass) = nullptr;
    // Draws a group of two or more of one kind with one batch where it can.
    using BatchRoutine = void (*)(const RenderBatchEntry* entries, int32_t count, const VertexChannelBindings& pass);
    BatchRoutine batchMeshes = nullptr;
    BatchRoutine batchSprites = nullptr;
    BatchRoutine batchParticles = nullptr;
};

void SetRenderBatcherHooks(const RenderBatcherHooks& hooks);
const RenderBatcherHooks& GetRenderBatcherHooks();

class RenderBatcher
{
public:
    explicit RenderBatcher(int32_t capacity = 128);
    ~RenderBatcher() = default;
    RenderBatcher(const RenderBatcher&) = delete;
    RenderBatcher& operator=(const RenderBatcher&) = delete;

    void Add(void* renderer, int32_t subMesh, const VertexChannelBindings* pass, const Matrix4x4f& matrix,
             int32_t transformType);
    void Flush();

    int32_t GetEntryCount() const { return static_cast<int32_t>(entries.Size()); }

private:
    LabeledArray<RenderBatchEntry> entries;
    const VertexChannelBindings* currentPass = nullptr;
    uint8_t currentKind = kRenderBatchKindNone;
};
