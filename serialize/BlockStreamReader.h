// BlockStreamReader: a range-checked cursor over the locked block of a CacheReaderBase, with inline small reads.
#pragma once

#include "core/CheckedSize.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "serialize/ResourceImage.h"

class CacheReaderBase;

// Where a class finds bulk data it streams from a side file instead of loading it.
struct StreamedResourceReference
{
    uint32_t offset = 0;
    uint32_t size = 0;
    std::string path;  // the streamed image's path; empty when none was pending
};

// What a reader asks its cacher for at Init, asked once for a source that many ranges are read from (a file's
// objects). A cacher that holds the whole source in one block for its life (a mapped file) also lends that block:
// a range read from it then takes no lock or unlock.
struct BlockStreamSource
{
    CacheReaderBase* cacher = nullptr;
    size_t blockSize = 0;
    size_t fileLength = 0;
    uint8_t* wholeSource = nullptr;  // block 0, covering [0, fileLength); null when the cacher lends none

    // The cacher's answers; wholeSource is the caller's to set, and only for such a cacher.
    static BlockStreamSource Of(CacheReaderBase* cacher);
};

// Positions are absolute in the cacher. The reader may touch only [range begin, range end); the first
// access outside it is reported, and from then on every read yields zero bytes and every seek is ignored.
class BlockStreamReader
{
public:
    BlockStreamReader() = default;
    // Nothing to release: the caller ends the stream with End().
    ~BlockStreamReader() = default;
    BlockStreamReader(const BlockStreamReader&) = delete;
    BlockStreamReader& operator=(const BlockStreamReader&) = delete;

    void Init(CacheReaderBase* cacher, size_t position, size_t size);
    void Init(const BlockStreamSource& source, size_t position, size_t size)
    {
        m_Cacher = source.cacher;
        m_BlockSize = source.blockSize;
        m_FileLength = source.fileLength;
        m_RangeBegin = position;
        m_RangeEnd = position + size;
        m_AlignmentOrigin = 0;
        m_Error = false;
        // A range inside a lent whole-source block: the block ends at the range end, the cursor starts at its
        // start. Inline, as every object of a mapped file is read this way.
        if (source.wholeSource != nullptr && m_FileLength < m_BlockSize && m_RangeEnd >= position &&
            m_RangeEnd <= m_FileLength)
        {
            m_BlockIndex = 0;
            m_BlockLent = true;
            m_BlockStart = source.wholeSource;
            m_BlockEnd = source.wholeSource + m_RangeEnd;
            m_Cursor = source.wholeSource + position;
            return;
        }
        InitFromCacher(position);
    }
    // The file's images of kinds 0, 1, 2; each may be null.
    void SetResourceImages(ResourceImage* const images[kResourceImageKindCount])
    {
        for (int32_t kind = 0; kind < kResourceImageKindCount; ++kind)
            m_Images[kind] = images[kind];
    }
    void Seek(size_t position);
    // The current position; unlocks the block.
    size_t End()
    {
        const size_t position = GetPosition();
        if (m_BlockLent)
        {
            m_BlockIndex = -1;
            m_BlockLent = false;
        }
        else
            UnlockBlock();
        m_Cursor = m_BlockStart = m_BlockEnd = nullptr;
        return position;
    }

    size_t GetPosition() const { return static_cast<size_t>(m_Cursor - m_BlockStart) + BlockBegin(); }
    // Bytes between the cursor and the range end; 0 once the reader has failed.
    size_t BytesLeft() const;
    bool HasError() const { return m_Error; }
    const CacheReaderBase* GetCacher() const { return m_Cacher; }

    // Inline fast path for 1, 2, 4 and 8-byte values; block crossings go through ReadSlow.
    template <class T>
    void Read(T& value)
    {
        if (m_BlockEnd - m_Cursor >= static_cast<ptrdiff_t>(sizeof(T)))
        {
            memcpy(&value, m_Cursor, sizeof(T));
            m_Cursor += sizeof(T);
        }
        else
            ReadSlow(&value, sizeof(T));
    }
    void ReadByte(uint8_t& value) { Read(value); }
    // The next size bytes where they lie in the locked block, and the cursor past them; null (nothing moves) when
    // they do not all lie in it, and the caller then reads them with ReadDirect. Valid until the block changes.
    const uint8_t* TakeInBlock(size_t size)
    {
        if (m_Cursor > m_BlockEnd || size > static_cast<size_t>(m_BlockEnd - m_Cursor))
            return nullptr;
        const uint8_t* bytes = m_Cursor;
        m_Cursor += size;
        return bytes;
    }
    // A value that crosses the block end; spans at most two blocks.
    void ReadSlow(void* destination, size_t size);
    // Bulk data: whole blocks bypass the cache.
    void ReadDirect(void* destination, size_t size);
    void Skip(size_t size);
    // Moves the cursor to the next multiple of 4 from the alignment origin, but not past the range end: a range
    // whose length is not a multiple of 4 ends inside the padding, and End() must not report bytes outside it. A
    // read after that fails as any read past the end does. The cursor may pass the block end by the padding (an
    // origin that is no multiple of 4); the next read then seeks.
    void Align()
    {
        const ptrdiff_t offset = m_Cursor - m_BlockStart;
        const ptrdiff_t origin = static_cast<ptrdiff_t>(m_AlignmentOrigin) - static_cast<ptrdiff_t>(BlockBegin());
        const ptrdiff_t aligned = origin + ((offset - origin + 3) & ~ptrdiff_t(3));
        const ptrdiff_t rangeEnd = static_cast<ptrdiff_t>(m_RangeEnd - BlockBegin());
        m_Cursor = m_BlockStart + (aligned <= rangeEnd ? aligned : offset > rangeEnd ? offset : rangeEnd);
    }

    // Where padding is counted from until the next Init (0 after it): a file's start in its source, as a file held
    // in a stream can start at any byte of it and pads its objects from its own start.
    void SetAlignmentOrigin(size_t origin) { m_AlignmentOrigin = origin; }

    // Reports and sets the error flag when [position, position + size) leaves the file or the range; true when
    // the reader is (still) sound.
    bool CheckRange(size_t position, size_t size);
    // A stored count of elements each taking at least minElementBytes: refused (reported as a read past the
    // range, so the reader fails) when the bytes left cannot hold it. True when the count may size a container.
    bool CheckCount(uint64_t count, size_t minElementBytes)
    {
        // Inline when the elements fit the bytes left in the locked block (which ends at the range end at the
        // latest); everything else, a failed reader included, is decided by the full check.
        uint64_t bytes = 0;
        if (!m_Error && m_Cursor <= m_BlockEnd && CheckedProduct(count, minElementBytes, bytes) &&
            bytes <= static_cast<uint64_t>(m_BlockEnd - m_Cursor))
            return true;
        return CheckCountSlow(count, minElementBytes);
    }

    // Resource images: a class selects the image kind before a big array; the array reader consumes it.
    void SelectResourceImage(int32_t kind);
    ResourceImage* GetPendingResourceImage() const { return m_PendingImage; }
    void ClearPendingResourceImage() { m_PendingImage = nullptr; }
    // The pending image's bytes [offset, offset + size), or null (after a message) when no image is pending,
    // the image holds no data, or the range does not lie inside it.
    const uint8_t* GetResourceImageData(uint32_t offset, uint32_t size);
    void GetResourceImageReference(uint32_t offset, uint32_t size, StreamedResourceReference& outReference) const;
    // The file's image of that kind when [offset, offset + size) lies inside it; null after a message when there
    // is no such image or the range leaves it. Checked before anything is sized by the stored size.
    ResourceImage* ResourceImageForRange(int32_t kind, uint32_t offset, uint32_t size);

private:
    size_t BlockBegin() const { return static_cast<size_t>(m_BlockIndex) * m_BlockSize; }
    // Most sources are one block (a mapped file), where no division is needed.
    int32_t BlockIndexOf(size_t position) const
    {
        return position < m_BlockSize ? 0 : static_cast<int32_t>(position / m_BlockSize);
    }
    bool CheckCountSlow(uint64_t count, size_t minElementBytes);
    // Init's every case but a range in a lent block: the range's first block locked from the cacher.
    void InitFromCacher(size_t position);
    void LockBlock(int32_t blockIndex);
    void UnlockBlock();

    uint8_t* m_Cursor = nullptr;
    uint8_t* m_BlockStart = nullptr;
    uint8_t* m_BlockEnd = nullptr;     // clipped to the range end
    CacheReaderBase* m_Cacher = nullptr;
    int32_t m_BlockIndex = -1;         // locked block; -1 when none
    bool m_BlockLent = false;          // the locked block is a source's whole-source block: no unlock
    size_t m_BlockSize = 0;
    size_t m_FileLength = 0;           // the cacher's, taken at Init: a source never changes length while read
    size_t m_RangeBegin = 0;
    size_t m_RangeEnd = 0;
    size_t m_AlignmentOrigin = 0;
    bool m_Error = false;
    ResourceImage* m_PendingImage = nullptr;
    ResourceImage* m_Images[kResourceImageKindCount] = {};
};
