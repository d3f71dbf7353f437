// GfxDeviceStats: what the graphics device did during one frame, and the frame-time timer.
#pragma once

#include <cstdint>

class GfxDeviceStats
{
public:
    GfxDeviceStats() = default;
    virtual ~GfxDeviceStats() = default;

    // Width and height always; the byte sizes and sample count only when not negative.
    virtual void SetScreenParams(int32_t width, int32_t height, int32_t backBytes, int32_t frontBytes,
                                 int32_t depthBytes, int32_t samples);
    virtual void ScreenParamsChanged() {}

    // The per-frame counters (everything up to the screen fields) back to zero.
    void ResetCounters();
    void ResetClientCounters();
    void BeginTimer();
    void EndTimer();
    void EndWorkerTimer();
    // The counters and the two frame times; not the screen fields or the timer start.
    void CopyCounters(const GfxDeviceStats& from);
    // A finished dynamic batch: one batch of drawCalls meshes.
    void AddBatch(int32_t primitives, int32_t vertexCount, int32_t drawCallCount);

    int32_t renderTargetChanges = 0;
    int32_t vertexBufferUploads = 0;
    int32_t vertexBufferUploadBytes = 0;
    int32_t indexBufferUploads = 0;
    int32_t indexBufferUploadBytes = 0;
    int32_t drawCalls = 0;
    int32_t triangles = 0;
    int32_t primitives = 0;
    int32_t vertices = 0;
    int32_t batches = 0;
    int32_t batchedDrawCalls = 0;
    int32_t batchedTriangles = 0;
    int32_t batchedVertices = 0;
    uint64_t drawTicks = 0;          // machine-clock ticks inside draw calls
    uint64_t batchTicks = 0;         // ticks between the start and end of dynamic batches
    uint64_t extraTicks = 0;
    int32_t culledCount = 0;         // added to by the culling code
    uint64_t extraTicks2 = 0;
    uint64_t renderingTicks = 0;     // added to by the camera code
    int32_t cpuSkinnedMeshes = 0;    // skinning jobs queued on the CPU
    int32_t gpuSkinnedMeshes = 0;    // meshes skinned on the GPU
    int32_t shadowCasters = 0;       // caster parts drawn into shadow maps
    int32_t screenWidth = 64;
    int32_t screenHeight = 64;
    int32_t frontBufferBytes = 4;
    int32_t backBufferBytes = 4;
    int32_t depthBufferBytes = 4;
    int32_t antiAliasingSamples = 0;
    int32_t screenBytes = 49152;     // 64 x 64 x 12
    int64_t renderTextureBytes = 0;
    double timerStart = 0.0;         // monotonic seconds
    float frameTime = 0.0f;          // seconds
    float workerFrameTime = 0.0f;    // seconds
    uint8_t timerRunning = 0;
};
