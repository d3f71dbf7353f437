// ByteSource: reading through file callbacks with a read-ahead buffer; the memory and path callbacks.
#include "kits/audio/ByteSource.h"
#include "kits/audio/KitMemory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace audiokit
{
namespace
{
constexpr size_t kMinAheadBytes = 16384;
constexpr size_t kMaxAheadBytes = 1u << 24;
constexpr size_t kMaxPathUnits = 4096;

struct MemoryCursor
{
    MemoryFile file;
    size_t position = 0;
};

Result MemoryOpen(const char* name, int, unsigned int* fileSize, void** handle, void**)
{
    const MemoryFile* file = reinterpret_cast<const MemoryFile*>(name);
    if (!file || file->size > 0xFFFFFFFFu || (!file->data && file->size))
        return kErrInvalidParam;
    MemoryCursor* cursor = KitNew<MemoryCursor>(kMemoryNormal);
    if (!cursor)
        return kErrMemory;
    cursor->file = *file;
    *fileSize = static_cast<unsigned int>(file->size);
    *handle = cursor;
    return kOk;
}

Result MemoryClose(void* handle, void*)
{
    KitDelete(static_cast<MemoryCursor*>(handle), kMemoryNormal);
    return kOk;
}

Result MemoryRead(void* handle, void* buffer, unsigned int sizeBytes, unsigned int* bytesRead, void*)
{
    MemoryCursor* cursor = static_cast<MemoryCursor*>(handle);
    const size_t left = cursor->file.size - std::min(cursor->position, cursor->file.size);
    const size_t count = std::min<size_t>(sizeBytes, left);
    if (count)
        std::memcpy(buffer, cursor->file.data + cursor->position, count);
    cursor->position += count;
    *bytesRead = static_cast<unsigned int>(count);
    return count == sizeBytes ? kOk : kErrFileEof;
}

Result MemorySeek(void* handle, unsigned int position, void*)
{
    MemoryCursor* cursor = static_cast<MemoryCursor*>(handle);
    if (position > cursor->file.size)
        return kErrFileCouldNotSeek;
    cursor->position = position;
    return kOk;
}

using KitString = std::basic_string<char, std::char_traits<char>, KitAllocator<char>>;

void AppendUtf8(KitString& out, uint32_t code)
{
    if (code < 0x80)
        out += char(code);
    else if (code < 0x800)
    {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    }
    else if (code < 0x10000)
    {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
    else
    {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// The path as UTF-8; false for a path without its terminating zero within kMaxPathUnits, or a broken surrogate.
bool PathFromName(const char* name, int unicode, KitString& out)
{
    if (!unicode)
    {
        const size_t length = strnlen(name, kMaxPathUnits);
        if (length == kMaxPathUnits)
            return false;
        out.assign(name, length);
        return true;
    }
    for (size_t i = 0; i < kMaxPathUnits; ++i)
    {
        uint16_t unit;
        std::memcpy(&unit, name + 2 * i, 2);
        if (unit == 0)
            return true;
        uint32_t code = unit;
        if (unit >= 0xD800 && unit < 0xDC00)
        {
            uint16_t low;
            std::memcpy(&low, name + 2 * (i + 1), 2);
            if (low < 0xDC00 || low >= 0xE000)
                return false;
            code = 0x10000 + ((uint32_t(unit) - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        }
        else if (unit >= 0xDC00 && unit < 0xE000)
            return false;
        AppendUtf8(out, code);
    }
    return false;
}

Result PathOpen(const char* name, int unicode, unsigned int* fileSize, void** handle, void**)
{
    KitString path;
    if (!name || !PathFromName(name, unicode, path) || path.empty())
        return kErrInvalidParam;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return kErrFileNotFound;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    if (size < 0 || static_cast<unsigned long>(size) > 0xFFFFFFFFul || std::fseek(file, 0, SEEK_SET) != 0)
    {
        std::fclose(file);
        return kErrFileBad;
    }
    *fileSize = static_cast<unsigned int>(size);
    *handle = file;
    return kOk;
}

Result PathClose(void* handle, void*)
{
    std::fclose(static_cast<std::FILE*>(handle));
    return kOk;
}

Result PathRead(void* handle, void* buffer, unsigned int sizeBytes, unsigned int* bytesRead, void*)
{
    std::FILE* file = static_cast<std::FILE*>(handle);
    const size_t count = std::fread(buffer, 1, sizeBytes, file);
    *bytesRead = static_cast<unsigned int>(count);
    if (count == sizeBytes)
        return kOk;
    return std::ferror(file) ? kErrFileBad : kErrFileEof;
}

Result PathSeek(void* handle, unsigned int position, void*)
{
    return std::fseek(static_cast<std::FILE*>(handle), long(position), SEEK_SET) == 0 ? kOk : kErrFileCouldNotSeek;
}
}

const FileCallbacks& MemoryFileCallbacks()
{
    static const FileCallbacks callbacks{MemoryOpen, MemoryClose, MemoryRead, MemorySeek};
    return callbacks;
}

const FileCallbacks& PathFileCallbacks()
{
    static const FileCallbacks callbacks{PathOpen, PathClose, PathRead, PathSeek};
    return callbacks;
}

Result ByteSource::Open(const FileCallbacks& callbacks, const char* name, int unicode, uint64_t offset,
                        uint64_t length, size_t aheadBytes, bool randomAccess)
{
    Close();
    m_RandomAccess = randomAccess;
    if (!callbacks.open || !callbacks.read)
        return kErrInvalidParam;
    m_Callbacks = callbacks;
    unsigned int fileSize = 0;
    void* handle = nullptr;
    void* userData = nullptr;
    const Result opened = callbacks.open(name, unicode, &fileSize, &handle, &userData);
    if (opened != kOk)
        return opened;
    m_Handle = handle;
    m_UserData = userData;
    m_Open = true;
    if (offset > fileSize)
    {
        Close();
        return kErrFileBad;
    }
    m_Offset = offset;
    m_Size = fileSize - offset;
    if (length != 0)
        m_Size = std::min<uint64_t>(m_Size, length);
    if (offset != 0)
    {
        if (!callbacks.seek || callbacks.seek(m_Handle, static_cast<unsigned int>(offset), m_UserData) != kOk)
        {
            Close();
            return kErrFileCouldNotSeek;
        }
    }
    m_Capacity = std::clamp(aheadBytes, kMinAheadBytes, kMaxAheadBytes);
    m_Buffer = static_cast<uint8_t*>(KitAlloc(m_Capacity, kMemoryStreamFile));
    if (!m_Buffer)
    {
        Close();
        return kErrMemory;
    }
    return kOk;
}

void ByteSource::Close()
{
    if (m_Open && m_Callbacks.close)
        m_Callbacks.close(m_Handle, m_UserData);
    m_Open = false;
    m_Handle = nullptr;
    KitFree(m_Buffer, kMemoryStreamFile);
    m_Buffer = nullptr;
    m_Capacity = 0;
    m_BufferStart = m_BufferEnd = 0;
    m_Position = m_FilePosition = m_Size = m_Offset = 0;
}

Result ByteSource::Fill(size_t want)
{
    if (m_BufferStart == m_BufferEnd)
        m_BufferStart = m_BufferEnd = 0;
    else if (m_BufferStart > 0 && m_Capacity - m_BufferEnd < want)
    {
        std::memmove(m_Buffer, m_Buffer + m_BufferStart, m_BufferEnd - m_BufferStart);
        m_BufferEnd -= m_BufferStart;
        m_BufferStart = 0;
    }
    const uint64_t toEnd = m_Size - m_FilePosition;
    const size_t room = m_Capacity - m_BufferEnd;
    const size_t count = static_cast<size_t>(std::min<uint64_t>(room, toEnd));
    if (count == 0)
        return kOk;
    unsigned int got = 0;
    const Result read =
        m_Callbacks.read(m_Handle, m_Buffer + m_BufferEnd, static_cast<unsigned int>(count), &got, m_UserData);
    got = std::min<unsigned int>(got, static_cast<unsigned int>(count)); // a callback may not claim more
    m_BufferEnd += got;
    m_FilePosition += got;
    if (read == kOk)
        return got > 0 ? kOk : kErrNotReady;
    if (read == kErrFileEof || read == kErrNotReady)
    {
        // The file's size is known from open: a short read before it means the rest is still on its way.
        if (m_FilePosition >= m_Size)
            return kOk;
        return kErrNotReady;
    }
    return kErrFileBad;
}

Result ByteSource::Read(void* buffer, size_t size, size_t* bytesRead)
{
    uint8_t* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    *bytesRead = 0;
    if (!m_Open)
        return kErrFileBad;
    while (done < size)
    {
        if (m_BufferEnd > m_BufferStart)
        {
            const size_t count = std::min(size - done, m_BufferEnd - m_BufferStart);
            std::memcpy(out + done, m_Buffer + m_BufferStart, count);
            m_BufferStart += count;
            m_Position += count;
            done += count;
            continue;
        }
        if (m_Position >= m_Size)
        {
            *bytesRead = done;
            return kErrFileEof;
        }
        const Result filled = Fill(size - done);
        if (m_BufferEnd == m_BufferStart)
        {
            *bytesRead = done;
            return filled == kOk ? kErrNotReady : filled;
        }
    }
    *bytesRead = done;
    return kOk;
}

Result ByteSource::Prefetch(size_t size)
{
    if (!m_Open)
        return kErrFileBad;
    const size_t need = static_cast<size_t>(std::min<uint64_t>({size, m_Size - m_Position, m_Capacity}));
    while (m_BufferEnd - m_BufferStart < need)
    {
        const size_t before = m_BufferEnd - m_BufferStart;
        const Result filled = Fill(need - before);
        if (m_BufferEnd - m_BufferStart >= need)
            break;
        if (filled != kOk)
            return filled;
        if (m_BufferEnd - m_BufferStart == before)
            return kErrNotReady;
    }
    return kOk;
}

Result ByteSource::ReadWhole(void* buffer, size_t size, size_t* bytesRead)
{
    *bytesRead = 0;
    if (size <= m_Capacity)
    {
        const Result ready = Prefetch(size);
        if (ready != kOk)
            return ready;
    }
    return Read(buffer, size, bytesRead);
}

Result ByteSource::Seek(uint64_t position)
{
    if (!m_Open || position > m_Size)
        return kErrFileCouldNotSeek;
    // The buffer still holds the bytes already read since its last compaction: [file position - end, file position).
    const uint64_t bufferFirst = m_FilePosition - m_BufferEnd;
    if (position >= bufferFirst && position <= m_FilePosition)
    {
        m_BufferStart = static_cast<size_t>(position - bufferFirst);
        m_Position = position;
        return kOk;
    }
    const uint64_t target = m_Offset + position;
    if (!m_Callbacks.seek || target > 0xFFFFFFFFu)
        return kErrFileCouldNotSeek;
    const Result sought = m_Callbacks.seek(m_Handle, static_cast<unsigned int>(target), m_UserData);
    if (sought != kOk)
        return sought == kErrNotReady ? kErrNotReady : kErrFileCouldNotSeek;
    m_Position = m_FilePosition = position;
    m_BufferStart = m_BufferEnd = 0;
    return kOk;
}
}
