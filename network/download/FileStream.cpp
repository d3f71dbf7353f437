// FileStream: directory, CRC walk and the memory kinds' storage; the LZMA side is in CompressedFileStream.cpp.
#include "network/download/FileStream.h"

#include "network/download/DownloadFormat.h"

#include "core/Crc32.h"
#include "core/FormatString.h"
#include "core/Log.h"
#include "core/MemoryManager.h"
#include "core/PathNameUtility.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <set>
#include <utility>

namespace
{
// The directory name as the list keeps it: normalised, with leading parent steps dropped.
std::string NormalizeEntryName(const std::string& name)
{
    std::string normalized = NormalizePath(name, 0);
    // rfind with position 0 tests the prefix only. The loop is needed because "../../a" carries
    // two parent steps and has to become "a".
    while (normalized.rfind("../", 0) == 0)
        normalized.erase(0, 3);
    // A bare ".." has no slash for the loop to match. It is also what remains of "../..", and both
    // end as an empty name.
    if (normalized == "..")
        normalized.clear();
    return normalized;
}

// A name the disk kinds may join onto their temporary folder: relative, without a parent step or a line feed (the
// entry's info lists one name a line), and neither of the folder's own files.
bool IsWritableEntryName(const std::string& raw, const std::string& normalized)
{
    if (raw.empty() || raw[0] == '/' || raw.find('\n') != std::string::npos)
        return false;
    // Looks at the raw name, because in the normalised one the leading parent steps are already
    // gone and could not be refused.
    for (const std::string& step : SplitString(raw.data(), raw.size(), '/'))
    {
        if (step == "..")
            return false;
    }
    return !normalized.empty() && normalized != "__info" && normalized != "__lock";
}

// Ranges that share a byte would make the disk kinds' write passes wait on each other for ever.
bool RangesOverlap(std::vector<std::pair<uint64_t, uint64_t>> ranges)
{
    // Sorted by start, each range only has to be compared with the end of the one before. The
    // ranges 0-10 and 10-20 merely touch and pass, while 0-10 and 9-12 overlap because 9 is below
    // 10.
    std::sort(ranges.begin(), ranges.end());
    uint64_t reached = 0;
    for (const auto& [start, end] : ranges)
    {
        // An empty range shares no byte with another, even when it lies inside one.
        if (start == end)
            continue;
        if (start < reached)
            return true;
        reached = end;
    }
    return false;
}

// Bytes start .. end of the decoded data, walked block by block.
template <typename Visit>
void WalkBlocks(uint8_t** blocks, uint64_t start, uint64_t end, Visit visit)
{
    // From 102000 to 205000 the visits are 400 bytes at the end of block 0, all 102400 of block 1
    // and 200 of block 2. The caller must keep end inside the table, as nothing here checks it.
    uint64_t offset = start;
    while (offset < end)
    {
        const uint64_t block = offset / kDownloadMemoryBlockSize;
        const uint64_t inBlock = offset % kDownloadMemoryBlockSize;
        const uint64_t step = std::min<uint64_t>(kDownloadMemoryBlockSize - inBlock, end - offset);
        visit(blocks[block] + inBlock, static_cast<size_t>(step));
        offset += step;
    }
}
}

// Reads an entry count, then a name, a start and a size for each entry. AddFile decides whether an
// entry is listed, so files that have not fully arrived are left out without an error. After a
// failure the entries added before it stay in the list.
bool FileStream::ParseDirectory(const uint8_t* first, size_t count)
{
    MutexLock lock(m_FileListMutex);
    // Each parse builds the list anew, so the repeated calls during a download do not list a file
    // twice.
    m_Files.clear();
    const uint8_t* cursor = first;
    const uint8_t* end = first + count;
    uint32_t entryCount = 0;
    bool ok = ReadBigEndianUInt32(cursor, end, entryCount);
    const uint64_t totalSize = GetTotalSize();
    const bool toDisk = WritesNamesToDisk();
    std::vector<std::pair<uint64_t, uint64_t>> ranges;
    std::set<std::string> names;
    // entryCount is not used to reserve anything. An entry takes at least 9 bytes, so a count that
    // is too high ends at the first entry that cannot be read.
    for (uint32_t i = 0; ok && i < entryCount; ++i)
    {
        std::string name;
        uint32_t start = 0;
        uint32_t size = 0;
        ok = ReadTerminatedString(cursor, end, name) && ReadBigEndianUInt32(cursor, end, start) &&
             ReadBigEndianUInt32(cursor, end, size);
        // A range that wraps in 32 bits or passes the decoded data would send the CRC walk and the block reads
        // outside the blocks.
        const uint64_t entryEnd = static_cast<uint64_t>(start) + size;
        if (ok && (entryEnd > UINT32_MAX || entryEnd > totalSize))
            ok = false;
        if (!ok)
            break;
        const std::string normalized = NormalizeEntryName(name);
        if (toDisk)
        {
            // A second entry of one name would overwrite the first's file.
            if (!IsWritableEntryName(name, normalized) || !names.insert(normalized).second)
            {
                // ProcessBlock reads this flag to tell a refused directory from a cache that could
                // not write, and fails the download where it would otherwise go on in memory.
                m_DirectoryRefused = true;
                ok = false;
                break;
            }
            ranges.emplace_back(start, entryEnd);
        }
        AddFile(normalized, start, entryEnd);
    }
    if (ok && toDisk && RangesOverlap(std::move(ranges)))
    {
        m_DirectoryRefused = true;
        ok = false;
    }
    if (!ok)
    {
        m_Error = kDownloadCantReadDirectory;
        return false;
    }
    return true;
}

bool FileStream::ParseDirectoryFromBlocks(bool quiet)
{
    // Held over the parse and the clearing below, so the decoding thread's HasError never sees the
    // passing error of a quiet try. ParseDirectory locks the same mutex again.
    MutexLock lock(m_FileListMutex);
    uint8_t** blocks = BlockTable();
    const uint64_t processed = GetStoredSize();
    // Nothing stored yet counts as success, with the list left as it was.
    if (blocks == nullptr || processed == 0)
        return true;
    const bool hadError = !m_Error.empty();
    // Only the first memory block is handed over, so a directory has to end within the first
    // 102400 decoded bytes.
    const size_t count = static_cast<size_t>(std::min<uint64_t>(processed, kDownloadMemoryBlockSize));
    const bool ok = ParseDirectory(blocks[0], count);
    // Clears only an error this very call produced. One that was there before must stay, or a
    // failed download would look sound again.
    if (!ok && quiet && !hadError)
        m_Error.clear();
    return ok;
}

void FileStream::CheckCRC()
{
    if (m_ExpectedCRC == 0)
        return;
    MutexLock lock(m_FileListMutex);
    uint32_t running = CRC32Begin();
    // The checksum runs over the listed files one after another in directory order. The directory
    // itself and gaps between files are not part of it, and a changed order changes the result.
    for (const FileEntry& entry : m_Files)
    {
        if (entry.blocks == nullptr)
            continue;
        WalkBlocks(entry.blocks, entry.start, entry.end,
                   [&running](const uint8_t* bytes, size_t count) { running = CRC32Update(running, bytes, count); });
    }
    const uint32_t computed = CRC32End(running);
    if (computed != m_ExpectedCRC)
        m_Error = FormatString(kDownloadCrcMismatch, m_ExpectedCRC, computed);
}

bool FileStream::HasError()
{
    MutexLock lock(m_FileListMutex);
    return !m_Error.empty();
}

std::string FileStream::ErrorText()
{
    MutexLock lock(m_FileListMutex);
    return m_Error;
}

void FileStream::SetError(const std::string& text)
{
    MutexLock lock(m_FileListMutex);
    m_Error = text;
}

std::vector<FileEntry> FileStream::Files()
{
    MutexLock lock(m_FileListMutex);
    // Returns a copy, because the next parse clears and refills the list while the caller may
    // still be walking through it.
    return m_Files;
}

bool FileStream::ReadContainedFile(const std::string& name, std::vector<uint8_t>& outBytes)
{
    MutexLock lock(m_FileListMutex);
    for (const FileEntry& entry : m_Files)
    {
        // The name has to match the normalised form. Where the memory kinds list one name twice,
        // the first entry with blocks answers.
        if (entry.name != name || entry.blocks == nullptr)
            continue;
        outBytes.clear();
        outBytes.reserve(static_cast<size_t>(entry.end - entry.start));
        WalkBlocks(entry.blocks, entry.start, entry.end, [&outBytes](const uint8_t* bytes, size_t count) {
            outBytes.insert(outBytes.end(), bytes, bytes + count);
        });
        return true;
    }
    return false;
}

bool DownloadBlockTable::Allocate(uint64_t totalSize)
{
    // Rounds down and adds one: 0 bytes give one block, 102400 give two. Block 0 therefore always
    // exists for the directory parse.
    const size_t count = static_cast<size_t>(totalSize / kDownloadMemoryBlockSize + 1);
    m_Table = static_cast<uint8_t**>(
        AllocWithLabel(count * sizeof(uint8_t*), alignof(uint8_t*), kMemFile, kAllocateOptionNone, __FILE__, __LINE__));
    if (m_Table == nullptr)
        return false;
    // Zeroed before the blocks are allocated, so that Free, after a failure halfway, meets null in
    // the unreached slots and not stray pointers.
    std::memset(m_Table, 0, count * sizeof(uint8_t*));
    m_Count = count;
    for (size_t i = 0; i < count; ++i)
    {
        m_Table[i] = static_cast<uint8_t*>(
            AllocWithLabel(kDownloadMemoryBlockSize, 16, kMemFile, kAllocateOptionNone, __FILE__, __LINE__));
        if (m_Table[i] == nullptr)
        {
            ConsolePrintf("Could not allocate small decompress buffer block (size %d)\n",
                          static_cast<int>(kDownloadMemoryBlockSize));
            Free();
            return false;
        }
    }
    return true;
}

void DownloadBlockTable::Free()
{
    if (m_Table == nullptr)
        return;
    for (size_t i = 0; i < m_Count; ++i)
        FreeWithLabel(m_Table[i], kMemFile);
    FreeWithLabel(m_Table, kMemFile);
    // A null table makes a second Free return at once and tells StoreDecompressed that there is
    // nowhere to write.
    m_Table = nullptr;
    m_Count = 0;
}

void DownloadBlockTable::Write(uint64_t offset, const uint8_t* bytes, size_t count)
{
    // WalkBlocks moves through the target while the captured pointer moves through the source. The
    // caller keeps offset + count within the allocated size.
    WalkBlocks(m_Table, offset, offset + count, [&bytes](const uint8_t* block, size_t step) {
        std::memcpy(const_cast<uint8_t*>(block), bytes, step);
        bytes += step;
    });
}

void CompressedFileStreamMemory::AddFile(const std::string& name, uint64_t start, uint64_t end)
{
    // An entry whose last byte has not been decoded is skipped for now and picked up by a later
    // parse.
    if (GetProcessedSize() < end)
        return;
    // The fields go in as name, end, blocks, start, with the end before the start. The entry
    // points to this stream's block table and copies no data.
    m_Files.push_back({name, end, m_Blocks.Table(), start});
}

void CompressedFileStreamMemory::Complete()
{
    if (!HasError())
    {
        ParseDirectoryFromBlocks(false);
        CheckCRC();
    }
    // Runs after an error too, so the decoder's memory is not kept by a download that has ended.
    ReleaseDecoder();
}

void CompressedFileStreamMemory::StoreDecompressed(size_t count)
{
    if (!m_BlocksTried)
    {
        // Set before the attempt, so a failed allocation is not repeated for every piece of
        // output.
        m_BlocksTried = true;
        if (!m_Blocks.Allocate(m_TotalSize))
            SetError(FormatString("Could not allocate small decompress buffer block (size %d)",
                                  static_cast<int>(kDownloadMemoryBlockSize)));
    }
    if (m_Blocks.Table() == nullptr)
        return;
    const uint64_t decoded = GetProcessedSize();
    // Output beyond the declared size is cut off: with a total of 1000 and 900 decoded, a piece of
    // 300 stores 100. The decoded size must not be above the total, or the subtraction would wrap.
    count = static_cast<size_t>(std::min<uint64_t>(count, m_TotalSize - decoded));
    m_Blocks.Write(decoded, m_OutputWindow, count);
}

void UncompressedFileStream::SetDeclaredSize(uint32_t formatVersion, uint32_t completeFileSize, uint32_t headerSize)
{
    if (formatVersion < 2)
    {
        SetError(FormatString("Invalid Tavix Web File (format version %u gives no complete file size).",
                              formatVersion));
        return;
    }
    if (completeFileSize < headerSize)
    {
        SetError(FormatString("Invalid Tavix Web File (complete file size %u is smaller than the header size %u).",
                              completeFileSize, headerSize));
        return;
    }
    // A complete size of 1000 with a header of 40 leaves 960 bytes of data. The test above keeps
    // the unsigned subtraction from wrapping.
    m_ExpectedTotalSize = completeFileSize - headerSize;
}

void UncompressedFileStream::AddFile(const std::string& name, uint64_t start, uint64_t end)
{
    if (GetStoredSize() < end)
        return;
    m_Files.push_back({name, end, m_Blocks.Table(), start});
}

void UncompressedFileStream::Complete()
{
    if (HasError())
        return;
    ParseDirectoryFromBlocks(false);
    CheckCRC();
}

void UncompressedFileStream::Feed(const uint8_t* bytes, size_t count)
{
    if (HasError())
        return;
    if (!m_BlocksTried)
    {
        m_BlocksTried = true;
        // Checked before Allocate, because the size comes straight from the header and would
        // otherwise decide how much memory is reserved.
        if (m_ExpectedTotalSize > kDownloadMaxDecodedSize)
        {
            SetError(FormatString("Invalid Tavix Web File (data size %" PRIu64 " is larger than %" PRIu64 ").",
                                  m_ExpectedTotalSize, kDownloadMaxDecodedSize));
            return;
        }
        if (!m_Blocks.Allocate(m_ExpectedTotalSize))
        {
            SetError(FormatString("Could not allocate small decompress buffer block (size %d)",
                                  static_cast<int>(kDownloadMemoryBlockSize)));
            return;
        }
    }
    const uint64_t oldWritten = GetProcessedSize();
    const uint64_t newWritten = oldWritten + count;
    if (newWritten > m_ExpectedTotalSize)
    {
        // The surplus piece is not stored and m_Error stays empty. The size still goes past the
        // expected one, which FinishStep's length comparison depends on, while m_StoredSize keeps
        // to the bytes that are really in the blocks.
        m_WrittenSize.store(newWritten, std::memory_order_release);
        WriteLogEntry(FormatString("Processing more than expected, %d < %d", static_cast<int>(newWritten),
                                   static_cast<int>(m_ExpectedTotalSize))
                          .c_str(),
                      0, __FILE__, __LINE__, kLogModeError, 0, 0);
        return;
    }
    // The bytes first: the main thread reads the directory up to the published size.
    m_Blocks.Write(oldWritten, bytes, count);
    m_StoredSize.store(newWritten, std::memory_order_release);
    m_WrittenSize.store(newWritten, std::memory_order_release);
}
