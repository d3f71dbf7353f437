// BlockStreamReader: a range-checked cursor over the locked block of a CacheReaderBase, with inline small reads.
#include "serialize/BlockStreamReader.h"

#include <algorithm>

#include "core/FormatString.h"
#include "core/Log.h"
#include "serialize/CacheReaderBase.h"

namespace
{
// Reads a byte range out of a source that is handed over in blocks, keeping one block locked and a
// cursor inside it. The inline reads compare the cursor with m_BlockEnd alone, so LockBlock clips
// that end to the range, and a failure pulls it back to m_BlockStart to force later reads onto the
// checked path. CheckRange is the gate for seeks and slow reads, and its error lasts until the
// next Init. End must be called before the reader goes away, as the destructor unlocks nothing.
void BlockStreamReportOutOfBounds(const std::string& path, size_t left, const char* comparison, size_t right)
{
    const std::string message = FormatString(
        "The file '%s' is corrupted! Remove it and launch tavix again!\n[Position out of bounds! %zu %s %zu]",
        path.c_str(), left, comparison, right);
    WriteLogEntry(message.c_str(), 0, __FILE__, __LINE__, kLogModeError | kLogModeFatal, 0, 0);
}
} // namespace

BlockStreamSource BlockStreamSource::Of(CacheReaderBase* cacher)
{
    BlockStreamSource source;
    source.cacher = cacher;
    source.blockSize = cacher->GetCacheSize();
    source.fileLength = cacher->GetFileLength();
    // wholeSource stays null here, so a reader started from this result locks its blocks through
    // the cacher.
    return source;
}

void BlockStreamReader::Init(CacheReaderBase* cacher, size_t position, size_t size)
{
    Init(BlockStreamSource::Of(cacher), position, size);
}

void BlockStreamReader::InitFromCacher(size_t position)
{
    // Overwrites the block state without unlocking, so an earlier stream must have been ended with
    // End() first.
    LockBlock(BlockIndexOf(position));
    m_Cursor = m_BlockStart;
    // A range inside the source needs no further check: the cursor goes straight to its start. Any other range
    // takes the checked seek, which reports it.
    if (m_BlockStart != nullptr && m_RangeEnd >= position && m_RangeEnd <= m_FileLength)
        m_Cursor = m_BlockStart + (position - BlockBegin());
    else
        Seek(position);
}

void BlockStreamReader::LockBlock(int32_t blockIndex)
{
    m_BlockIndex = blockIndex;
    m_BlockLent = false;
    m_BlockStart = m_BlockEnd = nullptr;
    // A block that begins at or past the file length is not requested and both pointers stay null.
    // With 256-byte blocks and a length of 512, position 512 is a valid end but falls in block 2,
    // where nothing can be locked.
    if (BlockBegin() < m_FileLength)
        m_Cacher->LockCacheBlock(blockIndex, &m_BlockStart, &m_BlockEnd);
    // Every block ends at the range end at the latest, so the inline reads never pass it.
    const size_t blockBegin = BlockBegin();
    // With 256-byte blocks and a range end of 300, block 1 begins at 256 and is cut to 44 bytes; a
    // block wholly past the range becomes empty.
    if (m_BlockStart != nullptr && m_RangeEnd < blockBegin + static_cast<size_t>(m_BlockEnd - m_BlockStart))
        m_BlockEnd = m_RangeEnd > blockBegin ? m_BlockStart + (m_RangeEnd - blockBegin) : m_BlockStart;
}

void BlockStreamReader::UnlockBlock()
{
    // Gives back only what LockBlock obtained: a lent block or a null one was never locked. The
    // pointers are left stale, so the caller must replace them next.
    if (m_BlockIndex >= 0 && m_BlockStart != nullptr && !m_BlockLent)
        m_Cacher->UnlockCacheBlock(m_BlockIndex);
    m_BlockIndex = -1;
    m_BlockLent = false;
}

void BlockStreamReader::Seek(size_t position)
{
    // Size 0 lets the cursor stand exactly on the range end. On failure the cursor stays where it
    // was.
    if (!CheckRange(position, 0))
        return;
    const int32_t blockIndex = BlockIndexOf(position);
    if (blockIndex != m_BlockIndex)
    {
        UnlockBlock();
        LockBlock(blockIndex);
    }
    m_Cursor = m_BlockStart + (position - BlockBegin());
}

size_t BlockStreamReader::BytesLeft() const
{
    const size_t position = GetPosition();
    // Align can leave the cursor beyond the range end, where the plain subtraction would wrap to a
    // huge count.
    return m_Error || position >= m_RangeEnd ? 0 : m_RangeEnd - position;
}

bool BlockStreamReader::CheckRange(size_t position, size_t size)
{
    if (m_Error)
        return false;
    // The sum may wrap for a huge size; end < position catches that in both tests below. In a
    // range [100, 200), position 196 with size 8 gives end 204 and is refused, while position 200
    // with size 0 passes.
    const size_t end = position + size;
    const size_t fileLength = m_FileLength;
    const bool pastFile = end > fileLength || end < position;
    const bool pastRange = end > m_RangeEnd || end < position;
    const bool beforeRange = position < m_RangeBegin;
    if (!pastFile && !pastRange && !beforeRange)
        return true;
    // The path text is fetched only for the report: every seek and slow read comes through here.
    const std::string path = m_Cacher->GetPathName();
    if (pastFile)
        BlockStreamReportOutOfBounds(path, end, ">", fileLength);
    if (pastRange)
        BlockStreamReportOutOfBounds(path, end, ">", m_RangeEnd);
    if (beforeRange)
        BlockStreamReportOutOfBounds(path, position, "<", m_RangeBegin);
    m_Error = true;
    // Every later read then takes the slow path, which yields zeros.
    if (m_Error)
        m_BlockEnd = m_BlockStart;
    return !m_Error;
}

bool BlockStreamReader::CheckCountSlow(uint64_t count, size_t minElementBytes)
{
    if (m_Error)
        return false;
    const uint64_t bytesLeft = BytesLeft();
    // Dividing avoids overflow in count * minElementBytes. With 100 bytes left and 8 per element,
    // 12 elements pass and 13 fail; a minimum of 0 accepts any count.
    if (minElementBytes == 0 || count <= bytesLeft / minElementBytes)
        return true;
    // Reported as the read that the count asks for; saturated so the sum cannot wrap.
    const uint64_t askedBytes = SaturatedProduct(count, minElementBytes);
    const size_t position = GetPosition();
    // Called for its report; the refusal is already decided, so the result is ignored. Capping at
    // SIZE_MAX - position keeps the end from wrapping inside CheckRange.
    CheckRange(position, askedBytes > SIZE_MAX - position ? SIZE_MAX - position : static_cast<size_t>(askedBytes));
    m_Error = true;
    m_BlockEnd = m_BlockStart;
    return false;
}

void BlockStreamReader::ReadSlow(void* destination, size_t size)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    const size_t position = GetPosition();
    if (!CheckRange(position, size))
    {
        memset(out, 0, size);
        return;
    }
    // Seeking to the current position matters when the cursor stands on or past the block end: it
    // then belongs to a later block, which gets locked here.
    Seek(position);
    const size_t inBlock = m_Cursor < m_BlockEnd ? std::min(size, static_cast<size_t>(m_BlockEnd - m_Cursor)) : 0;
    if (inBlock != 0)
        memcpy(out, m_Cursor, inBlock);
    // Returning here avoids locking the next block when the value ends exactly at the boundary,
    // where the file may end too.
    if (inBlock == size)
    {
        m_Cursor += size;
        return;
    }
    // An 8-byte read at 252 with 256-byte blocks took 4 bytes from block 0; this locks block 1
    // with the cursor at 260, and the other 4 come from the block's start. That works only if the
    // value ends in the very next block.
    Seek(position + size);
    const size_t rest = size - inBlock;
    if (m_BlockStart != nullptr && static_cast<size_t>(m_BlockEnd - m_BlockStart) >= rest)
        memcpy(out + inBlock, m_BlockStart, rest);
    else
        memset(out + inBlock, 0, rest);
}

void BlockStreamReader::ReadDirect(void* destination, size_t size)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    // The cursor test comes first because a negative difference cast to size_t would pass as a
    // huge amount of room.
    if (m_Cursor <= m_BlockEnd && size <= static_cast<size_t>(m_BlockEnd - m_Cursor))
    {
        if (size != 0)
            memcpy(out, m_Cursor, size);
        m_Cursor += size;
        return;
    }
    size_t position = GetPosition();
    if (!CheckRange(position, size))
    {
        memset(out, 0, size);
        return;
    }
    // Up to the next block boundary from the locked block.
    size_t remaining = size;
    // With 256-byte blocks, 1000 bytes from position 200 split into 56 up to the boundary, 768 as
    // three whole blocks read directly, and a tail of 176. A start already on a boundary skips the
    // first part.
    const size_t toBoundary = std::min(remaining, m_BlockSize - position % m_BlockSize);
    if (position % m_BlockSize != 0)
    {
        ReadSlow(out, toBoundary);
        out += toBoundary;
        position += toBoundary;
        remaining -= toBoundary;
    }
    // Whole blocks straight from the source, bypassing the cache.
    const size_t wholeBlocks = remaining / m_BlockSize;
    if (wholeBlocks != 0)
    {
        m_Cacher->DirectRead(out, position, wholeBlocks * m_BlockSize);
        out += wholeBlocks * m_BlockSize;
        position += wholeBlocks * m_BlockSize;
        remaining -= wholeBlocks * m_BlockSize;
    }
    // DirectRead does not move the cursor, so it is brought to the tracked position before the
    // tail is read.
    Seek(position);
    if (remaining != 0)
        ReadSlow(out, remaining);
}

void BlockStreamReader::Skip(size_t size)
{
    // A skip that ends exactly at the block end stays in this block; the next read moves on to the
    // following one.
    if (m_Cursor > m_BlockEnd || size > static_cast<size_t>(m_BlockEnd - m_Cursor))
    {
        const size_t position = GetPosition();
        if (CheckRange(position, size))
            Seek(position + size);
    }
    else
        m_Cursor += size;
}

void BlockStreamReader::SelectResourceImage(int32_t kind)
{
    // An unknown kind clears the selection instead of keeping the previous one. Nothing is
    // reported until the image's data is asked for.
    m_PendingImage = kind >= 0 && kind < kResourceImageKindCount ? m_Images[kind] : nullptr;
}

const uint8_t* BlockStreamReader::GetResourceImageData(uint32_t offset, uint32_t size)
{
    // The pending image stays selected after this call, whatever the result;
    // ClearPendingResourceImage drops it.
    if (m_PendingImage == nullptr)
    {
        ErrorString(("Resource image for '" + m_Cacher->GetPathName() + "' couldn't be loaded!").c_str());
        return nullptr;
    }
    const uint8_t* data = m_PendingImage->GetData();
    // Offsets and sizes come from the asset file: the range must lie inside the image's bytes.
    if (data == nullptr || !RangeInside(offset, size, m_PendingImage->GetSize()))
    {
        ErrorString(FormatString("Resource image data out of range in '%s' (offset %u, size %u, image size %u)",
                                 m_PendingImage->GetPath().c_str(), offset, size, m_PendingImage->GetSize())
                        .c_str());
        return nullptr;
    }
    return data + offset;
}

void BlockStreamReader::GetResourceImageReference(uint32_t offset, uint32_t size,
                                                  StreamedResourceReference& outReference) const
{
    // Offset and size are passed on unchecked, as no bytes are touched here.
    outReference.offset = offset;
    outReference.size = size;
    outReference.path = m_PendingImage != nullptr ? m_PendingImage->GetPath() : std::string();
}

ResourceImage* BlockStreamReader::ResourceImageForRange(int32_t kind, uint32_t offset, uint32_t size)
{
    // Looks the image up by kind and neither uses nor changes the pending selection. Unlike
    // GetResourceImageData it does not ask for the bytes, so an image that holds none in memory
    // can still be returned.
    ResourceImage* image = kind >= 0 && kind < kResourceImageKindCount ? m_Images[kind] : nullptr;
    if (image == nullptr)
    {
        ErrorString(("Resource image for '" + m_Cacher->GetPathName() + "' couldn't be loaded!").c_str());
        return nullptr;
    }
    // Offsets and sizes come from the asset file: the range must lie inside the image's bytes.
    if (!RangeInside(offset, size, image->GetSize()))
    {
        ErrorString(FormatString("Resource image data out of range in '%s' (offset %u, size %u, image size %u)",
                                 image->GetPath().c_str(), offset, size, image->GetSize())
                        .c_str());
        return nullptr;
    }
    return image;
}
