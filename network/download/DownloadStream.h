// DownloadStream: one download file being received; the main thread queues the bytes in 128 KiB blocks, a thread
// of its own decodes them into a file stream, and the main thread publishes the levels once per frame.
#pragma once

#include "core/Mutex.h"
#include "core/Thread.h"
#include "network/download/DownloadFormat.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>

class FileStream;

// The stream list's links; the list's sentinel is a bare node.
struct DownloadStreamLinks
{
    DownloadStreamLinks* previous = nullptr;
    DownloadStreamLinks* next = nullptr;
};

constexpr uint32_t kDownloadBlockSize = 0x20000;
constexpr int32_t kDownloadMaxBlocksOut = 9;
constexpr int32_t kDownloadMaxSpareBlocks = 4;
constexpr double kDownloadSleepSeconds = 0.05;

class DownloadStream : private DownloadStreamLinks
{
public:
    // cacheName null or empty: not cached. Starts the thread and links the stream into the list.
    DownloadStream(const char* cacheName, int32_t cacheVersion, uint32_t expectedCRC);
    // A new stream under the File label, with no reference yet; the last Release frees it.
    static DownloadStream* Create(const char* cacheName, int32_t cacheVersion, uint32_t expectedCRC);
    ~DownloadStream();
    DownloadStream(const DownloadStream&) = delete;
    DownloadStream& operator=(const DownloadStream&) = delete;

    static void Retain(DownloadStream* stream);
    // Destroys the stream at the last reference.
    static void Release(DownloadStream* stream);
    // Main thread. Waits (0.05 s at a time) while the stream holds its limit of blocks, unless it failed.
    static void FeedData(DownloadStream* stream, const uint8_t* bytes, int32_t count, bool finalPiece);
    static bool IsDone(DownloadStream* stream);
    // Joins the thread once it ended by itself, then publishes the levels; returns at once when the final piece
    // was never fed and the stream has not failed (the thread would wait for it forever).
    static void WaitForThread(DownloadStream* stream);
    void UpdateLevels();

    void SetThreadPriority(int32_t priority) { m_Thread.SetPriority(priority); }
    int32_t ThreadPriority() const { return m_Thread.GetPriority(); }
    bool Failed() const { return m_Failed.load(std::memory_order_acquire); }
    bool Finished() const { return m_Finished.load(std::memory_order_acquire); }
    bool Usable() const { return m_Usable.load(std::memory_order_acquire); }
    bool HeaderParsed() const { return m_HeaderParsed.load(std::memory_order_acquire); }
    // Read once Failed() answered true.
    const std::string& ErrorText() const { return m_ErrorText; }
    // Read once HeaderParsed() answered true.
    const DownloadHeader& Header() const { return m_Header; }
    // Empty once the download goes on in memory.
    std::string CacheName();
    int32_t LevelsComplete() const { return m_LevelsComplete; }
    int32_t BlocksOut() const { return m_BlocksOut.load(); }
    bool IsLinked() const { return next != nullptr; }
    // Main thread: the file stream (read under the stream-list lock, which guards its creation), or null before
    // the first block; its own lock guards the contained files listed so far.
    FileStream* GetFileStream();

    // Test seam: while held, no stream's thread takes blocks from its queue.
    static void HoldThreadsForTests(bool hold);

private:
    friend void UpdateDownloadStreams();
    friend void ShutdownDownloadStreams();

    static void* ThreadMain(void* userData);
    void Run();
    bool ProcessBlock(const uint8_t* bytes, uint32_t count);
    void CreateFileStream();
    void FinishStep();
    void Fail(const std::string& text);
    void Unlink();

    std::atomic<int32_t> m_BlocksOut{0};
    std::string m_CacheName;       // empty: not cached; under the stream-list lock
    int32_t m_CacheVersion = 0;
    int32_t m_LevelsComplete = 0;  // main thread
    int32_t m_ReferenceCount = 0;  // under the stream-list lock
    uint32_t m_ExpectedCRC = 0;    // 0: no check
    std::atomic<bool> m_Usable{false};
    std::atomic<bool> m_HeaderParsed{false};
    std::atomic<bool> m_Stop{false};
    std::atomic<bool> m_InputComplete{false};
    std::atomic<bool> m_Finished{false};
    std::atomic<bool> m_Failed{false};
    std::string m_ErrorText;       // written before Failed is set
    DownloadHeader m_Header;       // written on the thread before HeaderParsed is set
    Thread m_Thread;
    FileStream* m_FileStream = nullptr;  // owned; created on the thread under the stream-list lock
    std::deque<std::pair<uint32_t, uint8_t*>> m_BlockQueue;  // (fill count, block), arrival order
    Mutex m_QueueMutex;
};

// Main thread, once per frame before delayed calls and scripts: publishes the levels of every linked stream.
void UpdateDownloadStreams();
// Engine shutdown: stops and joins every linked stream's thread and unlinks them.
void ShutdownDownloadStreams();

// The memory kind for a parsed header (LZMA or stored), under the File label, with the expected CRC set; the
// caller frees it with TAVIX_DELETE and label File.
FileStream* CreateMemoryFileStream(const DownloadHeader& header, uint32_t expectedCRC);
// The disk kind for a parsed header, writing into the download cache under the key of (cache name, version).
FileStream* CreateDiskCacheFileStream(const DownloadHeader& header, const std::string& cacheName,
                                      int32_t cacheVersion, uint32_t expectedCRC);

// The block pool: blocks of 131072 bytes, at most 4 kept as spares.
uint8_t* AcquireDownloadBlock(std::atomic<int32_t>& blocksOut, const std::atomic<bool>& failed);
void ReleaseDownloadBlock(std::atomic<int32_t>& blocksOut, uint8_t* block);
int32_t DownloadBlockPoolSpareCount();
