// GfxDeviceStats: what the graphics device did during one frame, and the frame-time timer.
#include "gfx/GfxDeviceStats.h"

#include <algorithm>

#include "core/PlatformTime.h"

// Keeps one frame's rendering counters, the screen's memory estimate and two accumulated times.
// Counters are cleared by one of two resets, raised during the frame and can be copied whole into
// another instance. BeginTimer stores a start that either EndTimer or EndWorkerTimer reads, and
// the one called decides which total grows.
void GfxDeviceStats::SetScreenParams(int32_t width, int32_t height, int32_t backBytes, int32_t frontBytes,
                                     int32_t depthBytes, int32_t samples)
{
    screenWidth = width;
    screenHeight = height;
    // A negative value means "keep what is stored", here and for the three parameters below; width
    // and height are always overwritten.
    if (backBytes >= 0)
        backBufferBytes = backBytes;
    if (frontBytes >= 0)
        frontBufferBytes = frontBytes;
    if (depthBytes >= 0)
        depthBufferBytes = depthBytes;
    if (samples >= 0)
        antiAliasingSamples = samples;
    // Front pixels count once, back and depth once per sample. For 1920 x 1080 with 4 bytes each
    // and 4 samples: 2073600 * (4 + 4 * 8) = 74649600. The max makes 0 samples count as one, so
    // back and depth are not dropped.
    screenBytes = width * height *
                  (frontBufferBytes + std::max(antiAliasingSamples, 1) * (backBufferBytes + depthBufferBytes));
}

// Leaves frameTime, workerFrameTime, the timer and the screen values alone.
void GfxDeviceStats::ResetCounters()
{
    renderTargetChanges = 0;
    vertexBufferUploads = vertexBufferUploadBytes = 0;
    indexBufferUploads = indexBufferUploadBytes = 0;
    drawCalls = triangles = primitives = vertices = 0;
    batches = batchedDrawCalls = batchedTriangles = batchedVertices = 0;
    drawTicks = batchTicks = 0;
    extraTicks = 0;
    culledCount = 0;
    extraTicks2 = renderingTicks = 0;
    cpuSkinnedMeshes = gpuSkinnedMeshes = 0;
    shadowCasters = 0;
}

// A narrower reset that also clears frameTime, which ResetCounters does not; workerFrameTime is
// kept.
void GfxDeviceStats::ResetClientCounters()
{
    culledCount = 0;
    extraTicks2 = renderingTicks = 0;
    frameTime = 0.0f;
}

void GfxDeviceStats::BeginTimer()
{
    timerRunning = 1;
    timerStart = GetMonotonicSeconds();
}

void GfxDeviceStats::EndTimer()
{
    timerRunning = 0;
    // Added rather than assigned, so several timed spans sum up: 4 ms and then 3 ms give 0.007.
    frameTime += static_cast<float>(GetMonotonicSeconds() - timerStart);
}

void GfxDeviceStats::EndWorkerTimer()
{
    timerRunning = 0;
    workerFrameTime += static_cast<float>(GetMonotonicSeconds() - timerStart);
}

// Copies the counters and both times but not the screen values or the timer's state, so a timer
// running in the destination goes on undisturbed.
void GfxDeviceStats::CopyCounters(const GfxDeviceStats& from)
{
    renderTargetChanges = from.renderTargetChanges;
    vertexBufferUploads = from.vertexBufferUploads;
    vertexBufferUploadBytes = from.vertexBufferUploadBytes;
    indexBufferUploads = from.indexBufferUploads;
    indexBufferUploadBytes = from.indexBufferUploadBytes;
    drawCalls = from.drawCalls;
    triangles = from.triangles;
    primitives = from.primitives;
    vertices = from.vertices;
    batches = from.batches;
    batchedDrawCalls = from.batchedDrawCalls;
    batchedTriangles = from.batchedTriangles;
    batchedVertices = from.batchedVertices;
    drawTicks = from.drawTicks;
    batchTicks = from.batchTicks;
    extraTicks = from.extraTicks;
    culledCount = from.culledCount;
    extraTicks2 = from.extraTicks2;
    renderingTicks = from.renderingTicks;
    cpuSkinnedMeshes = from.cpuSkinnedMeshes;
    gpuSkinnedMeshes = from.gpuSkinnedMeshes;
    shadowCasters = from.shadowCasters;
    frameTime = from.frameTime;
    workerFrameTime = from.workerFrameTime;
}

// One call is one batch however many draws it merged: a drawCallCount of 3 adds 1 to batches and 3
// to batchedDrawCalls. The unbatched totals, such as drawCalls and triangles, are not touched.
void GfxDeviceStats::AddBatch(int32_t primitiveCount, int32_t vertexCount, int32_t drawCallCount)
{
    batches += 1;
    batchedDrawCalls += drawCallCount;
    batchedTriangles += primitiveCount;
    batchedVertices += vertexCount;
}
