// ByteSource: the one reading layer under every decoder. Memory, file slices and the record's callbacks are all
// read through a set of file callbacks, behind a read-ahead buffer that also lets a stream wait for bytes that
// have not arrived.
#pragma once

#include "kits/audio/Types.h"

#include <cstddef>
#include <cstdint>

namespace audiokit
{
struct FileCallbacks
{
    FileOpenCallback open = nullptr;
    FileCloseCallback close = nullptr;
    FileReadCallback read = nullptr;
    FileSeekCallback seek = nullptr;
};

// Callbacks over bytes in memory; the name given to open is a MemoryFile.
struct MemoryFile
{
    const uint8_t* data = nullptr;
    size_t size = 0;
};
const FileCallbacks& MemoryFileCallbacks();
// Callbacks over a file path; the name is a UTF-8 path, or UTF-16 when unicode is set.
const FileCallbacks& PathFileCallbacks();

class ByteSource
{
public:
    ByteSource() = default;
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;
    ~ByteSource() { Close(); }

    // Opens name through the callbacks and keeps the slice [offset, offset + length) (length 0: to the end).
    // aheadBytes is the read-ahead buffer's size. randomAccess: every position can be reached at any time (memory,
    // files); the record's callbacks may refuse to seek where bytes have not arrived, so decoders that probe the
    // end of the data treat them as a stream.
    Result Open(const FileCallbacks& callbacks, const char* name, int unicode, uint64_t offset, uint64_t length,
                size_t aheadBytes, bool randomAccess);
    void Close();

    // Copies up to size bytes. 0: all of them; 22: fewer, the slice ended; 54: fewer, the rest has not arrived.
    Result Read(void* buffer, size_t size, size_t* bytesRead);
    // Like Read, but copies nothing unless all size bytes (or all up to the end) are there.
    Result ReadWhole(void* buffer, size_t size, size_t* bytesRead);
    // Makes size bytes (or all up to the end) readable without waiting: 0, or 54 while they have not arrived.
    Result Prefetch(size_t size);
    Result Seek(uint64_t position);
    Result Skip(uint64_t count) { return Seek(m_Position + count); }
    uint64_t Tell() const { return m_Position; }
    uint64_t Size() const { return m_Size; }
    bool AtEnd() const { return m_Position >= m_Size; }
    bool RandomAccess() const { return m_RandomAccess; }

private:
    // Fills the buffer from the callbacks up to want bytes past the position; answers the callback's verdict.
    Result Fill(size_t want);

    FileCallbacks m_Callbacks;
    void* m_Handle = nullptr;
    void* m_UserData = nullptr;
    bool m_Open = false;
    bool m_RandomAccess = false;
    uint64_t m_Offset = 0;    // slice start in the underlying file
    uint64_t m_Size = 0;      // slice length
    uint64_t m_Position = 0;  // read position in the slice
    uint64_t m_FilePosition = 0; // where the callbacks' next read lands, in the slice
    uint8_t* m_Buffer = nullptr;
    size_t m_Capacity = 0;
    size_t m_BufferStart = 0; // bytes of the buffer already read
    size_t m_BufferEnd = 0;   // bytes of the buffer filled; the buffer holds [m_FilePosition - (end - start), ...)
};
}
