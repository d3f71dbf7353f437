// DownloadStream: feeding, the decompression thread, the level step, the stream list and the block pool.
#include "network/download/DownloadStream.h"

#include "network/download/CachingManager.h"
#include "network/download/DiskCacheFileStream.h"
#include "network/download/FileStream.h"

#include "core/InitCleanupRegistrar.h"
#include "core/MemoryManager.h"

#include <cstring>
#include <vector>

namespace
{
// The stream list: every stream whose levels are not all complete, in creation order. Its lock (recursive) also
// guards the reference counts and the creation and replacement of file streams.
struct DownloadStreamList
{
    Mutex lock;
    DownloadStreamLinks sentinel;
    // The sentinel starts linked to itself, so an empty list is sentinel.next == &sentinel, and
    // linking or unlinking never meets a null neighbour.
    DownloadStreamList() { sentinel.previous = sentinel.next = &sentinel; }
};

DownloadStreamList& GetStreamList()
{
    static DownloadStreamList list;
    return list;
}

struct DownloadBlockPool
{
    Mutex mutex;
    std::vector<uint8_t*> spares;  // the most recently returned last
};

DownloadBlockPool& GetBlockPool()
{
    // Never destroyed: spare blocks stay reachable until the engine's shutdown frees them, also for threads still
    // returning blocks while static objects go away.
    static DownloadBlockPool* pool = new DownloadBlockPool;
    return *pool;
}

std::atomic<bool> gThreadsHeld{false};

void FreeBlockPool()
{
    DownloadBlockPool& pool = GetBlockPool();
    MutexLock lock(pool.mutex);
    for (uint8_t* block : pool.spares)
        FreeWithLabel(block, kMemFile);
    // Drops the freed pointers but leaves the pool usable: a block returned later is simply kept
    // as a spare again.
    pool.spares.clear();
}

void CreateDownloadStatics()
{
    GetStreamList();
    GetBlockPool();
}

void ShutdownDownloads()
{
    // The threads are joined first, because a running one still returns blocks to the pool and its
    // decoder may hold the shared dictionary.
    ShutdownDownloadStreams();
    FreeBlockPool();
    ReleaseSharedDownloadDictionary();
}

InitCleanupRegistrar gDownloadRegistrar(&CreateDownloadStatics, &ShutdownDownloads, 0);
}

uint8_t* AcquireDownloadBlock(std::atomic<int32_t>& blocksOut, const std::atomic<bool>& failed)
{
    // Take a slot only while one is free, so the count read by others never passes the limit.
    int32_t out = blocksOut.load();
    for (;;)
    {
        if (out < kDownloadMaxBlocksOut)
        {
            // A failed exchange loads the current count into out, so the next turn tests the limit
            // again before it tries to take a slot.
            if (blocksOut.compare_exchange_weak(out, out + 1))
                break;
            continue;
        }
        // The thread of a failed stream no longer returns blocks, so waiting for a slot might
        // never end. The flag is looked at only at the limit: below it, a failed stream still gets
        // a block.
        if (failed.load(std::memory_order_acquire))
            return nullptr;
        ThreadSleep(kDownloadSleepSeconds);
        out = blocksOut.load();
    }
    DownloadBlockPool& pool = GetBlockPool();
    {
        MutexLock lock(pool.mutex);
        if (!pool.spares.empty())
        {
            uint8_t* block = pool.spares.back();
            pool.spares.pop_back();
            return block;
        }
    }
    return static_cast<uint8_t*>(
        AllocWithLabel(kDownloadBlockSize, 16, kMemFile, kAllocateOptionNone, __FILE__, __LINE__));
}

void ReleaseDownloadBlock(std::atomic<int32_t>& blocksOut, uint8_t* block)
{
    blocksOut.fetch_sub(1);
    DownloadBlockPool& pool = GetBlockPool();
    MutexLock lock(pool.mutex);
    // Of nine blocks returned to an empty pool, four stay as spares and five are freed.
    if (static_cast<int32_t>(pool.spares.size()) < kDownloadMaxSpareBlocks)
    {
        pool.spares.push_back(block);
        return;
    }
    FreeWithLabel(block, kMemFile);
}

int32_t DownloadBlockPoolSpareCount()
{
    DownloadBlockPool& pool = GetBlockPool();
    MutexLock lock(pool.mutex);
    return static_cast<int32_t>(pool.spares.size());
}

DownloadStream::DownloadStream(const char* cacheName, int32_t cacheVersion, uint32_t expectedCRC)
    : m_CacheName(cacheName != nullptr ? cacheName : ""), m_CacheVersion(cacheVersion), m_ExpectedCRC(expectedCRC)
{
    m_Thread.SetName("DownloadStream");
    // Started in the constructor's body, when every member is initialised, since the thread reads
    // the flags and the queue at once.
    m_Thread.Run(&DownloadStream::ThreadMain, this);
    DownloadStreamList& list = GetStreamList();
    MutexLock lock(list.lock);
    // Links in just before the sentinel, at the tail, which keeps the list in creation order.
    previous = list.sentinel.previous;
    next = &list.sentinel;
    list.sentinel.previous->next = this;
    list.sentinel.previous = this;
}

DownloadStream* DownloadStream::Create(const char* cacheName, int32_t cacheVersion, uint32_t expectedCRC)
{
    return TAVIX_NEW(DownloadStream, kMemFile)(cacheName, cacheVersion, expectedCRC);
}

DownloadStream::~DownloadStream()
{
    m_Stop.store(true, std::memory_order_release);
    // The join has to come first: until the thread has ended it may use the file stream and the
    // queue that are taken apart below. The list lock is not held here, because the thread may
    // need it in CreateFileStream.
    m_Thread.WaitForExit(true);
    {
        MutexLock lock(GetStreamList().lock);
        TAVIX_DELETE(m_FileStream, kMemFile);
        m_FileStream = nullptr;
    }
    {
        MutexLock lock(m_QueueMutex);
        // Blocks the thread never took go back to the pool, as nobody else knows of them any more.
        for (const auto& [fill, block] : m_BlockQueue)
            ReleaseDownloadBlock(m_BlocksOut, block);
        m_BlockQueue.clear();
    }
    MutexLock lock(GetStreamList().lock);
    Unlink();
}

void DownloadStream::Retain(DownloadStream* stream)
{
    MutexLock lock(GetStreamList().lock);
    ++stream->m_ReferenceCount;
}

void DownloadStream::Release(DownloadStream* stream)
{
    int32_t count = 0;
    {
        MutexLock lock(GetStreamList().lock);
        // The count before the decrement decides. 1 means this was the last reference, and 0 means
        // a stream nobody retained, which is destroyed as well.
        count = stream->m_ReferenceCount;
        stream->m_ReferenceCount = count - 1;
    }
    // Outside the lock, because the destructor joins the thread, and that thread may be waiting
    // for the same lock.
    if (count <= 1)
        TAVIX_DELETE(stream, kMemFile);
}

// Fills the last queued block before it takes a new one. With 50000 bytes in the last block, a
// piece of 100000 puts 81072 there and 18928 into a new block. Only one thread may feed a stream:
// the block being filled is out of the queue, so a second feeder could put its bytes ahead of it.
void DownloadStream::FeedData(DownloadStream* stream, const uint8_t* bytes, int32_t count, bool finalPiece)
{
    int32_t left = count;
    while (left > 0)
    {
        uint8_t* block = nullptr;
        uint32_t fill = 0;
        {
            MutexLock lock(stream->m_QueueMutex);
            if (!stream->m_BlockQueue.empty() && stream->m_BlockQueue.back().first < kDownloadBlockSize)
            {
                fill = stream->m_BlockQueue.back().first;
                block = stream->m_BlockQueue.back().second;
                // Out of the queue while it is filled, so the thread cannot take it half-written.
                stream->m_BlockQueue.pop_back();
            }
        }
        if (block == nullptr)
        {
            block = AcquireDownloadBlock(stream->m_BlocksOut, stream->m_Failed);
            // Null ends the feeding and the remaining bytes are dropped. The final flag below is
            // still set.
            if (block == nullptr)
                break;
        }
        const uint32_t room = kDownloadBlockSize - fill;
        const uint32_t step = static_cast<uint32_t>(left) < room ? static_cast<uint32_t>(left) : room;
        std::memcpy(block + fill, bytes, step);
        bytes += step;
        left -= static_cast<int32_t>(step);
        MutexLock lock(stream->m_QueueMutex);
        stream->m_BlockQueue.emplace_back(fill + step, block);
    }
    // Set after the last block is queued, so a thread that reads true will find every block of the
    // input in the queue.
    if (finalPiece)
        stream->m_InputComplete.store(true, std::memory_order_release);
}

bool DownloadStream::IsDone(DownloadStream* stream)
{
    if (stream->Failed())
        return true;
    // With a CRC to check, levels that are already usable are not enough, since the check runs
    // only after the last byte.
    if (stream->m_ExpectedCRC != 0 && !stream->Finished())
        return false;
    // m_Usable is set by UpdateLevels and not by the thread, so a finished download is not done
    // until the levels have been updated once more.
    return stream->Usable();
}

void DownloadStream::WaitForThread(DownloadStream* stream)
{
    if (!stream->m_InputComplete.load(std::memory_order_acquire) && !stream->Failed())
        return;
    stream->m_Thread.WaitForExit(true);
    // The thread publishes no levels itself. Without this call a finished stream would not be
    // usable before the next frame's update.
    stream->UpdateLevels();
}

FileStream* DownloadStream::GetFileStream()
{
    MutexLock lock(GetStreamList().lock);
    return m_FileStream;
}

void DownloadStream::HoldThreadsForTests(bool hold)
{
    // Held threads keep polling and still obey m_Stop, so a held stream can be destroyed.
    // WaitForThread on one that has not ended blocks until the hold is lifted.
    gThreadsHeld.store(hold, std::memory_order_release);
}

void* DownloadStream::ThreadMain(void* userData)
{
    static_cast<DownloadStream*>(userData)->Run();
    return nullptr;
}

void DownloadStream::Run()
{
    while (!m_Stop.load(std::memory_order_acquire))
    {
        // Read before the queue is looked at. Read afterwards, the last block and the flag could
        // both arrive in between, and the thread would finish with that block still queued.
        const bool inputComplete = m_InputComplete.load(std::memory_order_acquire);
        while (!gThreadsHeld.load(std::memory_order_acquire) && !m_Stop.load(std::memory_order_acquire))
        {
            uint8_t* block = nullptr;
            uint32_t fill = 0;
            bool queueEmpty = false;
            {
                MutexLock lock(m_QueueMutex);
                if (m_BlockQueue.empty())
                    queueEmpty = true;
                else if (m_BlockQueue.front().first == kDownloadBlockSize || inputComplete)
                {
                    fill = m_BlockQueue.front().first;
                    block = m_BlockQueue.front().second;
                    m_BlockQueue.pop_front();
                }
            }
            // An empty queue alone proves nothing, since FeedData may be filling a block it has
            // taken out. Together with the complete input it is the end.
            if (queueEmpty && inputComplete)
            {
                FinishStep();
                return;
            }
            if (block == nullptr)
                break;
            const bool ok = ProcessBlock(block, fill);
            ReleaseDownloadBlock(m_BlocksOut, block);
            if (!ok)
                return;
        }
        // Reached when the queue offers nothing to take or the threads are held. Blocks that are
        // ready are processed one after another without a sleep.
        ThreadSleep(kDownloadSleepSeconds);
    }
    // Only a stop request leads here. The other ways out return above, after finishing or failing.
    if (m_FileStream != nullptr)
        m_FileStream->Abort();
}

void DownloadStream::FinishStep()
{
    // Without any input no file stream was ever created, and that counts as a bad length too.
    if (m_FileStream == nullptr || m_FileStream->GetProcessedSize() != m_FileStream->GetTotalSize())
    {
        if (m_FileStream != nullptr)
            m_FileStream->Abort();
        m_ErrorText = kDownloadBadFileLength;
        m_Finished.store(true, std::memory_order_release);
        m_Failed.store(true, std::memory_order_release);
        return;
    }
    // The final directory parse and the CRC check happen in here for the memory kinds, so an error
    // can still appear after the last byte was accepted.
    m_FileStream->Complete();
    if (m_FileStream->HasError())
    {
        m_ErrorText = m_FileStream->ErrorText();
        m_Failed.store(true, std::memory_order_release);
    }
    m_Finished.store(true, std::memory_order_release);
}

void DownloadStream::Fail(const std::string& text)
{
    m_ErrorText = text;
    m_Failed.store(true, std::memory_order_release);
}

bool DownloadStream::ProcessBlock(const uint8_t* bytes, uint32_t count)
{
    if (!HeaderParsed())
    {
        // Needing more bytes is a failure here as well. The first block is either full, 131072
        // bytes, or the whole download, so a header has to fit into one block.
        if (ParseDownloadHeader(m_Header, bytes, bytes + count) != 0)
        {
            Fail(kDownloadCantParseHeader);
            m_Stop.store(true, std::memory_order_release);
            return false;
        }
        // From here on bytes and count describe the data section alone. The parser made sure that
        // headerSize is not above count.
        bytes += m_Header.headerSize;
        count -= m_Header.headerSize;
        m_HeaderParsed.store(true, std::memory_order_release);
    }
    bool created = false;
    if (m_FileStream == nullptr)
    {
        CreateFileStream();
        created = true;
    }
    m_FileStream->Feed(bytes, count);
    if (!m_FileStream->HasError())
        return true;
    // A directory the cache refused to write is refused in memory too: its names are not to be trusted.
    if (created && !CacheName().empty() && !m_FileStream->DirectoryRefused())
    {
        // The cache could not take the download: it goes on in memory, uncached.
        m_FileStream->Abort();
        {
            MutexLock lock(GetStreamList().lock);
            TAVIX_DELETE(m_FileStream, kMemFile);
            m_FileStream = nullptr;
            // The empty name makes the CreateFileStream call below choose the memory kind, and
            // tells callers of CacheName that nothing is cached.
            m_CacheName.clear();
        }
        CreateFileStream();
        m_FileStream->Feed(bytes, count);
        if (!m_FileStream->HasError())
            return true;
    }
    // The text is taken before Abort, so whatever Abort does to the file stream cannot change what
    // is reported.
    Fail(m_FileStream->ErrorText());
    m_FileStream->Abort();
    return false;
}

void DownloadStream::CreateFileStream()
{
    const std::string cacheName = CacheName();
    // The caching manager's first creation scans and cleans folders: not under the stream-list lock.
    if (!cacheName.empty())
        GetCachingManager();
    // Held from construction to assignment, so the main thread sees either null or a file stream
    // with its size and CRC already set.
    MutexLock lock(GetStreamList().lock);
    if (cacheName.empty())
        m_FileStream = CreateMemoryFileStream(m_Header, m_ExpectedCRC);
    else
        m_FileStream = CreateDiskCacheFileStream(m_Header, cacheName, m_CacheVersion, m_ExpectedCRC);
}

std::string DownloadStream::CacheName()
{
    MutexLock lock(GetStreamList().lock);
    return m_CacheName;
}

namespace
{
// The stored kinds learn their expected size from the header.
template <typename Compressed, typename Stored, typename... Arguments>
FileStream* CreateFileStreamOfKind(const DownloadHeader& header, uint32_t expectedCRC, const Arguments&... arguments)
{
    FileStream* created = nullptr;
    if (header.compressed)
        created = TAVIX_NEW(Compressed, kMemFile)(arguments...);
    else
    {
        auto* stored = TAVIX_NEW(Stored, kMemFile)(arguments...);
        // This may already set an error, such as for format version 1 in the memory kind. It shows
        // at the HasError test after the first Feed.
        stored->SetDeclaredSize(header.formatVersion, header.completeFileSize, header.headerSize);
        created = stored;
    }
    created->SetExpectedCRC(expectedCRC);
    return created;
}
}

FileStream* CreateMemoryFileStream(const DownloadHeader& header, uint32_t expectedCRC)
{
    return CreateFileStreamOfKind<CompressedFileStreamMemory, UncompressedFileStream>(header, expectedCRC);
}

FileStream* CreateDiskCacheFileStream(const DownloadHeader& header, const std::string& cacheName,
                                      int32_t cacheVersion, uint32_t expectedCRC)
{
    return CreateFileStreamOfKind<CompressedFileStreamDiskCache, UncompressedFileStreamDiskCache>(
        header, expectedCRC, cacheName, cacheVersion);
}

void DownloadStream::UpdateLevels()
{
    MutexLock lock(GetStreamList().lock);
    // A file stream with an error is failing: its thread is about to say so, and no level of it is usable.
    if (Failed() || m_FileStream == nullptr || m_FileStream->HasError())
        return;
    const int32_t levelCount = static_cast<int32_t>(m_Header.levels.size());
    // A download without levels is usable once it finished without error.
    if (levelCount == 0)
    {
        if (Finished())
        {
            m_Usable.store(true, std::memory_order_release);
            Unlink();
        }
        return;
    }
    if (m_LevelsComplete >= levelCount)
        return;
    const uint64_t processed = m_FileStream->GetStoredSize();
    int32_t complete = m_LevelsComplete;
    // With level ends 100, 300 and 600 and 350 bytes stored, two levels are complete. The count
    // goes on from the last published one and never falls.
    while (complete < levelCount && DownloadLevelEnd(m_Header.levels[complete]) <= processed)
        ++complete;
    // Without a new level there is nothing to publish, which spares parsing the directory again
    // every frame.
    if (complete == m_LevelsComplete)
        return;
    const int kind = m_FileStream->GetKind();
    // For kinds 1 and 3 no level counts before the whole download has finished. The other kinds
    // publish while bytes are still arriving.
    if (kind == 1 || kind == 3)
    {
        if (!Finished())
            return;
    }
    else if (!m_FileStream->ParseDirectoryFromBlocks(true))
        return;
    m_LevelsComplete = complete;
    // With levelsNeeded at 2, the second level makes the stream usable, but it stays linked until
    // the last level is complete.
    if (static_cast<uint32_t>(m_LevelsComplete) >= m_Header.levelsNeeded)
        m_Usable.store(true, std::memory_order_release);
    if (m_LevelsComplete >= levelCount)
        Unlink();
}

void DownloadStream::Unlink()
{
    // Already unlinked. UpdateLevels, the shutdown and the destructor may each call this for one
    // stream, so a repeat must do nothing. The caller holds the list lock.
    if (next == nullptr)
        return;
    previous->next = next;
    next->previous = previous;
    previous = next = nullptr;
}

void UpdateDownloadStreams()
{
    DownloadStreamList& list = GetStreamList();
    MutexLock lock(list.lock);
    DownloadStreamLinks* node = list.sentinel.next;
    while (node != &list.sentinel)
    {
        // Taken before the update, which may unlink the node and set its next to null.
        DownloadStreamLinks* following = node->next;
        static_cast<DownloadStream*>(node)->UpdateLevels();
        node = following;
    }
}

void ShutdownDownloadStreams()
{
    DownloadStreamList& list = GetStreamList();
    std::vector<DownloadStream*> streams;
    {
        MutexLock lock(list.lock);
        // The pointers are used below without the lock, so no stream may be released until this
        // function returns.
        for (DownloadStreamLinks* node = list.sentinel.next; node != &list.sentinel; node = node->next)
            streams.push_back(static_cast<DownloadStream*>(node));
    }
    // Not under the list lock: a thread may be waiting for it to create its file stream.
    for (DownloadStream* stream : streams)
    {
        stream->m_Stop.store(true, std::memory_order_release);
        stream->m_Thread.WaitForExit(true);
    }
    MutexLock lock(list.lock);
    // Unlinks but does not free: the streams still belong to whoever holds references, and their
    // destructors find nothing left to unlink.
    for (DownloadStream* stream : streams)
        stream->Unlink();
}
