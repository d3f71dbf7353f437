// BlockStreamWriter: a cursor over the locked block of a CacheWriterBase, with inline small writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class CacheWriterBase;

class BlockStreamWriter
{
public:
    BlockStreamWriter() = default;
    BlockStreamWriter(const BlockStreamWriter&) = delete;
    BlockStreamWriter& operator=(const BlockStreamWriter&) = delete;

    // Locks block 0 and starts at position 0.
    void Init(CacheWriterBase* cacher);
    // Unlocks the current block and tells the cacher the total size; the cacher's answer.
    bool Complete();

    size_t GetPosition() const { return static_cast<size_t>(m_Cursor - m_BlockStart) + BlockBegin(); }

    // Inline fast path: stores while the value ends strictly before the block end.
    template <class T>
    void Write(const T& value)
    {
        if (m_BlockEnd - m_Cursor > static_cast<ptrdiff_t>(sizeof(T)))
        {
            memcpy(m_Cursor, &value, sizeof(T));
            m_Cursor += sizeof(T);
        }
        else
            WriteSlow(&value, sizeof(T));
    }
    void WriteByte(uint8_t value) { Write(value); }
    void WriteChar(char value) { Write(value); }
    void WriteSlow(const void* source, size_t size);
    void WriteDirect(const void* source, size_t size);
    // Zero bytes up to the next multiple of 4 (blocks are multiples of 4 long).
    void Align();

private:
    size_t BlockBegin() const { return static_cast<size_t>(m_BlockIndex) * m_BlockSize; }
    void Seek(size_t position);

    uint8_t* m_Cursor = nullptr;
    uint8_t* m_BlockStart = nullptr;
    uint8_t* m_BlockEnd = nullptr;
    int32_t m_BlockIndex = 0;
    size_t m_BlockSize = 0;
    CacheWriterBase* m_Cacher = nullptr;
};
