// CommandStreamBuffer: a ring of 4-byte-aligned commands from one writer thread to one reader thread,
// also a growing single-thread recording and a replay of recorded memory.
#include "core/CommandStreamBuffer.h"

#include "core/MemoryManager.h"
#include "core/Mutex.h"
#include "core/PlatformTime.h"
#include "core/Semaphore.h"

#include <algorithm>
#include <new>

namespace
{
constexpr int kCommandStreamAlignment = 16;

uint32_t CommandStreamAlignUp(uint32_t value, uint32_t alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}

void ClearStreamPosition(StreamPosition& record)
{
    record.position = 0;
    record.limit = 0;
    record.lap = 0;
    record.publishedPosition.store(0, std::memory_order_relaxed);
    record.publishedLap.store(0, std::memory_order_relaxed);
}

// How far the writer may go: to the end while on the reader's lap, up to the reader one lap ahead.
uint32_t StreamWriterLimit(uint32_t writerLap, uint32_t readerPosition, uint32_t readerLap, uint32_t bufferSize)
{
    if (writerLap == readerLap)
        return bufferSize;
    if (writerLap == readerLap + 1)
        return readerPosition;
    return 0;
}

// How far the reader may go: up to the writer on the same lap, to the end when the writer is a lap ahead.
uint32_t StreamReaderLimit(uint32_t readerLap, uint32_t writerPosition, uint32_t writerLap, uint32_t bufferSize)
{
    if (writerLap == readerLap)
        return writerPosition;
    if (writerLap == readerLap + 1)
        return bufferSize;
    return 0;
}
}

CommandStreamBuffer::CommandStreamBuffer() = default;

CommandStreamBuffer::~CommandStreamBuffer()
{
    Destroy();
}

void CommandStreamBuffer::Create(CommandStreamMode mode, uint32_t sizeBytes)
{
    m_Mode = mode;
    m_Reader = &m_ReaderRecord;
    m_Writer = &m_WriterRecord;
    if (sizeBytes != 0)
    {
        m_Buffer = static_cast<uint8_t*>(TAVIX_MALLOC_ALIGNED(kMemUtility, sizeBytes, kCommandStreamAlignment));
        m_OwnsBuffer = true;
    }
    m_BufferSize = sizeBytes;
    ClearPositions();
    m_Writer->limit = sizeBytes;
    if (mode == kCommandStreamThreaded)
        CreateSynchronisation();
}

void CommandStreamBuffer::CreateInBlock(CommandStreamMode mode, uint32_t blockSizeBytes, void* block)
{
    uint8_t* bytes = static_cast<uint8_t*>(block);
    m_Mode = mode;
    m_Reader = new (bytes) StreamPosition;
    m_Writer = new (bytes + sizeof(StreamPosition)) StreamPosition;
    m_Buffer = bytes + kInBlockHeaderBytes;
    m_BufferSize = blockSizeBytes - kInBlockHeaderBytes;
    m_OwnsBuffer = false;
    ClearPositions();
    m_Writer->limit = m_BufferSize;
    if (mode == kCommandStreamThreaded)
        CreateSynchronisation();
}

void CommandStreamBuffer::AttachForReading(const void* data, uint32_t sizeBytes)
{
    m_Mode = kCommandStreamAttached;
    m_Reader = &m_ReaderRecord;
    m_Writer = &m_WriterRecord;
    // Replay only reads; the pointer is not const so one type serves both directions.
    m_Buffer = static_cast<uint8_t*>(const_cast<void*>(data));
    m_BufferSize = sizeBytes;
    m_OwnsBuffer = false;
    ClearPositions();
    m_Reader->limit = sizeBytes;
}

void CommandStreamBuffer::ResetPositions()
{
    ClearPositions();
    m_Writer->limit = m_BufferSize;
}

void CommandStreamBuffer::ClearPositions()
{
    ClearStreamPosition(*m_Reader);
    ClearStreamPosition(*m_Writer);
}

void CommandStreamBuffer::CreateSynchronisation()
{
    m_Mutex = std::make_unique<Mutex>();
    m_WriterSemaphore = std::make_unique<Semaphore>();
    m_ReaderSemaphore = std::make_unique<Semaphore>();
}

void CommandStreamBuffer::Destroy()
{
    // Only memory Create allocated is ours: attached data and a caller's block stay with their owner.
    if (m_Buffer != nullptr && m_OwnsBuffer)
        TAVIX_FREE(kMemUtility, m_Buffer);
    if (m_Buffer != nullptr)
        ClearPositions();
    m_Mutex.reset();
    m_WriterSemaphore.reset();
    m_ReaderSemaphore.reset();

    m_Mode = kCommandStreamAttached;
    m_Buffer = nullptr;
    m_BufferSize = 0;
    m_MinimumGrowth = 8192;
    m_OwnsBuffer = false;
    m_Reader = &m_ReaderRecord;
    m_Writer = &m_WriterRecord;
    ClearPositions();
    m_WriterWaiting.store(0);
    m_ReaderWaiting.store(0);
    m_ReaderWaitSeconds = 0.0;
    m_WriterWaitSeconds = 0.0;
}

uint32_t CommandStreamBuffer::GetWrittenSize() const
{
    return m_Mode == kCommandStreamRecording ? m_Writer->position : m_BufferSize;
}

void CommandStreamBuffer::Reallocate(uint32_t newSizeBytes)
{
    // A recording always owns its buffer (or has none yet).
    m_Buffer = static_cast<uint8_t*>(
        ReallocWithLabel(m_Buffer, newSizeBytes, kCommandStreamAlignment, kMemUtility, 0, __FILE__, __LINE__));
    m_BufferSize = newSizeBytes;
    m_OwnsBuffer = true;
}

void* CommandStreamBuffer::GetWriteDataPointer(uint32_t sizeBytes, uint32_t alignment)
{
    uint32_t start = CommandStreamAlignUp(m_Writer->position, alignment);
    uint32_t end = start + sizeBytes;
    if (end > m_Writer->limit)
        WaitForWriteSpace(start, end);
    m_Writer->position = end;
    return m_Buffer + start;
}

const void* CommandStreamBuffer::GetReadDataPointer(uint32_t sizeBytes, uint32_t alignment)
{
    uint32_t start = CommandStreamAlignUp(m_Reader->position, alignment);
    uint32_t end = start + sizeBytes;
    if (end > m_Reader->limit)
        WaitForReadData(start, end);
    m_Reader->position = end;
    return m_Buffer + start;
}

void CommandStreamBuffer::WaitForWriteSpace(uint32_t& inOutStart, uint32_t& inOutEnd)
{
    if (m_Mode == kCommandStreamRecording)
    {
        Reallocate(m_BufferSize + std::max(inOutEnd - inOutStart, m_MinimumGrowth));
        m_Writer->limit = m_BufferSize;
        return;
    }

    WaitForOtherSide(true, inOutStart, inOutEnd);
}

void CommandStreamBuffer::WaitForReadData(uint32_t& inOutStart, uint32_t& inOutEnd)
{
    WaitForOtherSide(false, inOutStart, inOutEnd);
}

void CommandStreamBuffer::WaitForOtherSide(bool writerSide, uint32_t& inOutStart, uint32_t& inOutEnd)
{
    StreamPosition& self = writerSide ? *m_Writer : *m_Reader;
    const StreamPosition& other = writerSide ? *m_Reader : *m_Writer;
    std::atomic<int32_t>& selfWaiting = writerSide ? m_WriterWaiting : m_ReaderWaiting;
    if (m_Mutex)
        m_Mutex->Lock();
    if (inOutEnd > m_BufferSize)
    {
        inOutEnd -= inOutStart;
        inOutStart = 0;
        self.position = 0;
        ++self.lap;
    }
    for (;;)
    {
        std::atomic_thread_fence(std::memory_order_seq_cst);
        const uint32_t otherPosition = other.publishedPosition.load();
        const uint32_t otherLap = other.publishedLap.load();
        if (writerSide)
            self.limit = StreamWriterLimit(self.lap, otherPosition, otherLap, m_BufferSize);
        else if (m_Mode != kCommandStreamAttached)  // a replay keeps its whole-buffer limit
            self.limit = StreamReaderLimit(self.lap, otherPosition, otherLap, m_BufferSize);
        // Without a mutex (replay and in-block rings) nothing can wait; such use must never run short.
        if (inOutEnd <= self.limit || !m_Mutex)
            break;

        selfWaiting.fetch_add(1);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        m_Mutex->Unlock();
        // A publication that landed after the check above may have missed the raised flag: wake ourselves.
        const bool otherMoved = other.publishedPosition.load() != otherPosition || other.publishedLap.load() != otherLap;
        if (writerSide)
        {
            if (otherMoved)
                WakeWriter();
            WakeReader();
        }
        else
        {
            if (otherMoved)
                WakeReader();
            WakeWriter();
        }
        const double waitStart = GetMonotonicSeconds();
        (writerSide ? m_WriterSemaphore : m_ReaderSemaphore)->WaitForSignal();
        (writerSide ? m_WriterWaitSeconds : m_ReaderWaitSeconds) += GetMonotonicSeconds() - waitStart;
        m_Mutex->Lock();
    }
    if (m_Mutex)
        m_Mutex->Unlock();
}

void CommandStreamBuffer::Publish(StreamPosition& side)
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (side.publishedLap.load(std::memory_order_relaxed) == side.lap)
    {
        // Same lap: the other side reads a position alone, so one store is enough.
        side.publishedPosition.store(side.position);
    }
    else
    {
        // Across a wrap the pair must change together for a reader holding the mutex.
        if (m_Mutex)
            m_Mutex->Lock();
        side.publishedPosition.store(side.position);
        side.publishedLap.store(side.lap);
        if (m_Mutex)
            m_Mutex->Unlock();
    }
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

void CommandStreamBuffer::SubmitWrites()
{
    Publish(*m_Writer);
    WakeReader();
}

void CommandStreamBuffer::ReleaseReads()
{
    Publish(*m_Reader);
    WakeWriter();
}

void CommandStreamBuffer::WakeWriter()
{
    int32_t expected = 1;
    if (m_WriterWaiting.compare_exchange_strong(expected, 0))
        m_WriterSemaphore->Signal();
}

void CommandStreamBuffer::WakeReader()
{
    int32_t expected = 1;
    if (m_ReaderWaiting.compare_exchange_strong(expected, 0))
        m_ReaderSemaphore->Signal();
}

void CommandStreamBuffer::WriteLargeBlock(const void* data, uint32_t sizeBytes, uint32_t alignment,
                                          uint32_t chunkBytes)
{
    // A chunk may have to wait for the reader to free space. Everything written before that wait is published
    // first (the caller's command words, the size slot, the previous chunk), or the reader, waiting for those
    // very bytes, would never free any.
    const uint8_t* source = static_cast<const uint8_t*>(data);
    WriteValueType<uint32_t>(sizeBytes);
    SubmitWrites();
    for (uint32_t offset = 0; offset < sizeBytes; offset += chunkBytes)
    {
        const uint32_t length = std::min(chunkBytes, sizeBytes - offset);
        void* chunk = GetWriteDataPointer(CommandStreamAlignUp(length, alignment), alignment);
        std::memcpy(chunk, source + offset, length);
        SubmitWrites();
        WriteValueType<uint32_t>(kLargeBlockMarker);
        SubmitWrites();
    }
}

void CommandStreamBuffer::ReadLargeBlock(void* destination, uint32_t sizeBytes, uint32_t alignment,
                                         uint32_t chunkBytes)
{
    // The mirror of the writer: what has been consumed is released before the next piece may wait, so the
    // writer always has the space the reader is done with.
    uint8_t* target = static_cast<uint8_t*>(destination);
    GetReadDataPointer(sizeof(uint32_t));  // the size slot: the reader already knows the size
    ReleaseReads();
    for (uint32_t offset = 0; offset < sizeBytes; offset += chunkBytes)
    {
        const uint32_t length = std::min(chunkBytes, sizeBytes - offset);
        const void* chunk = GetReadDataPointer(CommandStreamAlignUp(length, alignment), alignment);
        if (target != nullptr)
            std::memcpy(target + offset, chunk, length);
        ReleaseReads();
        GetReadDataPointer(sizeof(uint32_t));  // the marker, not verified
        ReleaseReads();
    }
}
