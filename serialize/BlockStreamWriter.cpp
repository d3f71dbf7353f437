// BlockStreamWriter: a cursor over the locked block of a CacheWriterBase, with inline small writes.
#include "serialize/BlockStreamWriter.h"

#include <algorithm>

#include "serialize/CacheWriterBase.h"

void BlockStreamWriter::Init(CacheWriterBase* cacher)
{
    m_Cacher = cacher;
    m_BlockSize = cacher->GetCacheSize();
    m_BlockIndex = 0;
    m_Cacher->LockCacheBlock(0, &m_BlockStart, &m_BlockEnd);
    m_Cursor = m_BlockStart;
}

bool BlockStreamWriter::Complete()
{
    const size_t position = GetPosition();
    m_Cacher->UnlockCacheBlock(m_BlockIndex);
    m_Cursor = m_BlockStart = m_BlockEnd = nullptr;
    return m_Cacher->CompleteWriting(position);
}

void BlockStreamWriter::Seek(size_t position)
{
    const int32_t blockIndex = static_cast<int32_t>(position / m_BlockSize);
    if (blockIndex != m_BlockIndex)
    {
        m_Cacher->UnlockCacheBlock(m_BlockIndex);
        m_BlockIndex = blockIndex;
        m_Cacher->LockCacheBlock(blockIndex, &m_BlockStart, &m_BlockEnd);
    }
    m_Cursor = m_BlockStart + (position - BlockBegin());
}

void BlockStreamWriter::WriteSlow(const void* source, size_t size)
{
    const uint8_t* in = static_cast<const uint8_t*>(source);
    const size_t position = GetPosition();
    const size_t inBlock =
        m_Cursor < m_BlockEnd ? std::min(size, static_cast<size_t>(m_BlockEnd - m_Cursor)) : 0;
    if (inBlock != 0)
        memcpy(m_Cursor, in, inBlock);
    Seek(position + size);
    const size_t rest = size - inBlock;
    if (rest != 0 && static_cast<size_t>(m_BlockEnd - m_BlockStart) >= rest)
        memcpy(m_BlockStart, in + inBlock, rest);
}

void BlockStreamWriter::WriteDirect(const void* source, size_t size)
{
    // An empty container hands in no data pointer at all.
    if (size == 0)
        return;
    const uint8_t* in = static_cast<const uint8_t*>(source);
    if (m_BlockEnd - m_Cursor > static_cast<ptrdiff_t>(size))
    {
        memcpy(m_Cursor, in, size);
        m_Cursor += size;
        return;
    }
    while (size != 0)
    {
        const size_t piece = std::min(size, m_BlockSize);
        WriteSlow(in, piece);
        in += piece;
        size -= piece;
    }
}

void BlockStreamWriter::Align()
{
    while (((m_Cursor - m_BlockStart) & 3) != 0)
        WriteByte(0);
}
