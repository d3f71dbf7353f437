// DataBufferGLES30: a GL buffer object of the OpenGL ES 3.0 device, and the process-wide pool that hands
// buffers out again once the GPU can no longer be reading them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class DataBufferPool;

// What a buffer is for: its GL target and usage hint follow from it.
enum DataBufferKind : int32_t
{
    kDataBufferStaticVertex = 0,
    kDataBufferDynamicVertex = 1,
    kDataBufferStreamOutput = 2,
    kDataBufferStaticIndex = 3,
    kDataBufferDynamicIndex = 4,
    kDataBufferStaticUniform = 5,
    kDataBufferDynamicUniform = 6,
    kDataBufferKindCount = 7,
};

class DataBufferGLES30
{
public:
    // Generates the GL name; storage comes with the first upload, reservation or write.
    DataBufferGLES30(DataBufferPool& pool, int32_t size, int32_t kind);
    // Deletes the GL buffer unless its name was forgotten.
    ~DataBufferGLES30();
    DataBufferGLES30(const DataBufferGLES30&) = delete;
    DataBufferGLES30& operator=(const DataBufferGLES30&) = delete;

    // Every operation binds the buffer to its target for the call and binds 0 afterwards.
    void Upload(int32_t newSize, const void* data);
    void Reserve(int32_t newSize) { Upload(newSize, nullptr); }
    void EnsureSize(int32_t wanted);
    void Update(int32_t offset, int32_t length, const void* data);
    void* Map(int32_t offset, int32_t length, uint32_t access);
    void FlushRange(int32_t offset, int32_t length);
    void Unmap();
    void MarkWritten();
    void MarkUsed();
    // Context loss: the name belongs to a context that is gone.
    void ForgetName();
    // Back to the pool; the caller must not use the buffer afterwards.
    void Release();

    // Whether a draw of the last two pool frames may still read it.
    bool IsInUseByGPU() const;
    uint32_t GetName() const { return name; }
    int32_t GetSize() const { return size; }
    int32_t GetKind() const { return kind; }
    uint32_t GetTarget() const { return target; }
    uint32_t GetUsage() const { return usage; }
    bool HasStorage() const { return storageAllocated; }
    uint32_t GetFrameAllocated() const { return frameAllocated; }
    uint32_t GetFrameWritten() const { return frameWritten; }
    uint32_t GetFrameUsed() const { return frameUsed; }
    // The frame of the pool the buffer comes from (every buffer's pool is DataBufferPool::Get()).
    inline uint32_t PoolFrame() const;

private:
    void RegisterMemory();
    void UnregisterMemory();

    DataBufferPool* pool;
    uint32_t name = 0;
    int32_t size = 0;
    int32_t kind = 0;
    uint32_t target = 0;
    uint32_t usage = 0;
    bool storageAllocated = false;
    uint32_t frameAllocated = 0;
    uint32_t frameWritten = 0;
    uint32_t frameUsed = 0;
};

// One per process, made on first use; main thread only.
class DataBufferPool
{
public:
    static DataBufferPool& Get();

    DataBufferPool() = default;
    ~DataBufferPool();
    DataBufferPool(const DataBufferPool&) = delete;
    DataBufferPool& operator=(const DataBufferPool&) = delete;

    // A free buffer of the kind at least as large but less than twice as large as asked, else a new one.
    DataBufferGLES30* Acquire(int32_t size, int32_t kind);
    // Called by DataBufferGLES30::Release.
    void Release(DataBufferGLES30* buffer);
    // Once per frame: released buffers the GPU is done with become free; every tenth frame unused ones go.
    void EndFrame();
    // Context loss: every pooled buffer is destroyed without deleting its (already gone) GL name.
    void DropAll();
    // The device goes while its context is still current: every pooled buffer and its GL name are deleted, so
    // that no name of this context is handed out in a later one.
    void DeleteAll();

    uint32_t GetFrame() const { return frame; }
    size_t GetInFlightCount() const { return inFlight.size(); }
    size_t GetFreeCount(int32_t kind) const;
    bool IsFree(const DataBufferGLES30* buffer) const;

private:
    void InsertFree(DataBufferGLES30* buffer);
    void Trim();

    uint32_t frame = 0;
    std::vector<DataBufferGLES30*> inFlight;
    std::multimap<int32_t, DataBufferGLES30*> freeLists[kDataBufferKindCount];
};

// Every draw marks its buffers; inline so that a draw pays a store, not a call.
inline void DataBufferGLES30::MarkUsed()
{
    frameUsed = pool->GetFrame();
}

inline uint32_t DataBufferGLES30::PoolFrame() const
{
    return pool->GetFrame();
}
