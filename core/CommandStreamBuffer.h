// CommandStreamBuffer: a ring of 4-byte-aligned commands from one writer thread to one reader thread,
// also a growing single-thread recording and a replay of recorded memory.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>

class Mutex;
class Semaphore;

enum CommandStreamMode : int32_t
{
    kCommandStreamThreaded = 0,   // ring between a writer and a reader thread; owns memory; mutex and semaphores
    kCommandStreamAttached = 1,   // replay of memory it does not own; the reader's limit is the whole buffer
    kCommandStreamRecording = 2,  // one thread; grows on demand; owns memory
    kCommandStreamInBlock = 3,    // ring inside a caller's block, position records included; no locking
};

// One side's progress. The published pair is what the other side may rely on; it is read across threads.
struct StreamPosition
{
    uint32_t position = 0;                   // next byte offset to use
    uint32_t limit = 0;                      // how far this side may go without waiting
    uint32_t lap = 0;                        // how often this side has wrapped
    std::atomic<uint32_t> publishedPosition{0};
    std::atomic<uint32_t> publishedLap{0};
};
static_assert(sizeof(StreamPosition) == 20, "two records fill the first 40 bytes of an in-block ring");

class CommandStreamBuffer
{
public:
    static constexpr uint32_t kLargeBlockMarker = 1234;
    static constexpr uint32_t kInBlockHeaderBytes = 2 * sizeof(StreamPosition);

    CommandStreamBuffer();
    ~CommandStreamBuffer();
    CommandStreamBuffer(const CommandStreamBuffer&) = delete;
    CommandStreamBuffer& operator=(const CommandStreamBuffer&) = delete;

    void Create(CommandStreamMode mode, uint32_t sizeBytes);
    // The block (4-aligned) holds the reader record, the writer record, then the ring.
    void CreateInBlock(CommandStreamMode mode, uint32_t blockSizeBytes, void* block);
    void AttachForReading(const void* data, uint32_t sizeBytes);
    void ResetPositions();
    void Destroy();

    // Recorded length in a recording, else the buffer size.
    uint32_t GetWrittenSize() const;
    uint8_t* GetBuffer() const { return m_Buffer; }
    uint32_t GetBufferSize() const { return m_BufferSize; }
    CommandStreamMode GetMode() const { return m_Mode; }
    double GetReaderWaitSeconds() const { return m_ReaderWaitSeconds; }
    double GetWriterWaitSeconds() const { return m_WriterWaitSeconds; }
    const StreamPosition& GetReaderPosition() const { return *m_Reader; }
    const StreamPosition& GetWriterPosition() const { return *m_Writer; }

    // Writer side.
    // Room for sizeBytes at the next offset aligned to alignment (a power of two, at least 4).
    void* GetWriteDataPointer(uint32_t sizeBytes, uint32_t alignment = 4);
    template <typename T>
    void WriteValueType(const T& value, uint32_t alignment = 4)
    {
        std::memcpy(GetWriteDataPointer(sizeof(T), alignment), &value, sizeof(T));
    }
    void WaitForWriteSpace(uint32_t& inOutStart, uint32_t& inOutEnd);
    void SubmitWrites();
    void WriteLargeBlock(const void* data, uint32_t sizeBytes, uint32_t alignment, uint32_t chunkBytes);

    // Reader side: the same sizes and alignments, in the same order, as the writer used.
    const void* GetReadDataPointer(uint32_t sizeBytes, uint32_t alignment = 4);
    template <typename T>
    T ReadValueType(uint32_t alignment = 4)
    {
        T value;
        std::memcpy(&value, GetReadDataPointer(sizeof(T), alignment), sizeof(T));
        return value;
    }
    void WaitForReadData(uint32_t& inOutStart, uint32_t& inOutEnd);
    void ReleaseReads();
    // A null destination consumes the block without copying it.
    void ReadLargeBlock(void* destination, uint32_t sizeBytes, uint32_t alignment, uint32_t chunkBytes);

    // Signal a side only when it announced that it waits.
    void WakeWriter();
    void WakeReader();

private:
    void ClearPositions();
    void CreateSynchronisation();
    void Reallocate(uint32_t newSizeBytes);
    void Publish(StreamPosition& side);
    // The wrap and wait protocol shared by both sides.
    void WaitForOtherSide(bool writerSide, uint32_t& inOutStart, uint32_t& inOutEnd);

    CommandStreamMode m_Mode = kCommandStreamAttached;
    uint8_t* m_Buffer = nullptr;
    uint32_t m_BufferSize = 0;
    uint32_t m_MinimumGrowth = 8192;              // bytes a recording grows by at least
    bool m_OwnsBuffer = false;                    // allocated by Create, so freed by Destroy
    StreamPosition* m_Reader = &m_ReaderRecord;   // the embedded records, or the start of a caller's block
    StreamPosition* m_Writer = &m_WriterRecord;
    StreamPosition m_ReaderRecord;
    StreamPosition m_WriterRecord;
    std::unique_ptr<Mutex> m_Mutex;               // threaded mode only
    std::unique_ptr<Semaphore> m_WriterSemaphore;
    std::unique_ptr<Semaphore> m_ReaderSemaphore;
    std::atomic<int32_t> m_WriterWaiting{0};
    std::atomic<int32_t> m_ReaderWaiting{0};
    double m_ReaderWaitSeconds = 0.0;             // accumulated time the reader was blocked
    double m_WriterWaitSeconds = 0.0;
};
