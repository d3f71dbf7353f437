// DiskCacheFileStream: the write passes into the contained files, the CRC over what was written, completion into
// the cache, abort and the clean-up of an unfinished temporary folder.
#include "network/download/DiskCacheFileStream.h"

#include "network/download/CachingManager.h"
#include "network/download/DownloadFormat.h"

#include "core/Crc32.h"
#include "core/FileUtilities.h"
#include "core/FormatString.h"
#include "core/Log.h"
#include "core/MemoryManager.h"
#include "core/PathNameUtility.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <sys/file.h>

// A const array at namespace scope is local to its file in C++. The extern declarations in the
// included header give these texts external linkage, so other files can link to them only while
// that header is included here.
const char kCacheNotEnoughSpace[] = "Not enough space in cache to write file.";
const char kCacheCantWriteFile[] = "Couldn't write to cache file!";
const char kCacheCantWriteHeader[] = "Couldn't write cache header file.";
const char kCacheCantRemoveExisting[] = "Couldn't remove existing cached file.";
const char kCacheCantMoveIntoPlace[] = "Couldn't move cache data into place.";

namespace
{
constexpr size_t kStagingBufferSize = 0x40000;
}

// [Writer]

DiskCacheWriter::DiskCacheWriter(const std::string& cacheName, int32_t cacheVersion)
    : m_CacheName(cacheName), m_CacheVersion(cacheVersion)
{
    // A missing temporary folder or an unopened lock file raises nothing here. It shows only
    // through Ready(), which the owning streams test in their constructors and turn into an error,
    // so their Feed returns at once.
    GetCachingManager();
    m_TempFolder = GetCachingTempFolder();
    if (m_TempFolder.empty())
        return;
    if (m_LockFile.Open(JoinPath(m_TempFolder, "__lock"), kFileWrite, 0))
    {
        // Held for the stream's life: start-up cleaning and eviction see the folder as in use.
        flock(fileno(m_LockFile.GetHandle()), LOCK_EX | LOCK_NB);
    }
}

// Both files are closed before the folder holding them is deleted. Complete clears m_TempFolder
// after a successful move, so a finished download is left alone here, while a failed or aborted
// one loses its partial files.
DiskCacheWriter::~DiskCacheWriter()
{
    m_DataFile.Close();
    m_LockFile.Close();
    if (!m_TempFolder.empty() && IsDirectory(m_TempFolder))
        DeleteFileOrDirectory(m_TempFolder);
}

bool DiskCacheWriter::MakeRoom(FileStream& stream, uint64_t bytes)
{
    // The shared pointer keeps the cache alive for the whole check. FreeSpace runs only when the
    // free bytes fall short, and having no current cache ends in the same error as a full one.
    std::shared_ptr<Cache> cache = GetCachingManager().ShareCurrentCache();
    if (cache != nullptr && (cache->FreeBytes() >= bytes || cache->FreeSpace(bytes)))
        return true;
    stream.SetError(kCacheNotEnoughSpace);
    return false;
}

// Offsets count from the start of the decoded data, directory included, and ranges must arrive in
// order without gaps because the CRCs run on from call to call. With A at 100..300 and B at
// 300..500, range 0..400 skips the 100 directory bytes, writes all of A and closes it, then writes
// 100 bytes of B. B stays open, and range 400..500 continues it at file offset 100.
void DiskCacheWriter::WriteRange(FileStream& stream, const std::vector<FileEntry>& files, uint64_t first,
                                 const uint8_t* bytes, size_t count)
{
    if (m_EntryCrcs.size() != files.size())
    {
        // The first range sets up one CRC and one started flag per entry. Later calls must pass
        // the same list in the same order, since both vectors are matched to it by index.
        m_EntryCrcs.assign(files.size(), CRC32Begin());
        m_EntryStarted.assign(files.size(), false);
    }
    const uint64_t last = first + count;
    // An entry is written at most once per range: a later pass only takes the entries an open file held back.
    std::vector<bool> handled(files.size(), false);
    bool skipped = true;
    bool switched = false;
    // Only one data file is open at a time, so an entry that meets another one's open file has to
    // wait for a further pass. The loop ends with the first pass that makes nothing wait.
    while (skipped)
    {
        skipped = false;
        bool progressed = false;
        for (size_t i = 0; i < files.size(); ++i)
        {
            // An empty entry at offset 300 is created by the one range with first < 300 <= last:
            // 0..300 makes it, and 300..600 passes over it because first has reached its end.
            const FileEntry& entry = files[i];
            if (handled[i])
                continue;
            // An entry starting where the range ends has nothing in it yet (an empty one is made now).
            if (last < entry.start || first >= entry.end || (last == entry.start && entry.start != entry.end))
            {
                handled[i] = true;
                continue;
            }
            if (entry.name != m_CurrentName)
            {
                if (!m_CurrentName.empty())
                {
                    skipped = true;
                    continue;
                }
                const std::string path = JoinPath(m_TempFolder, entry.name);
                const std::string parent = PathDirectory(path);
                // Marked before the open is tried, so a file that can't be opened is not tried
                // again in a later pass of this range.
                handled[i] = true;
                // A file set aside unfinished is continued in place, not truncated.
                const int32_t mode = m_EntryStarted[i] ? kFileReadWrite : kFileWrite;
                if ((!parent.empty() && !CreateDirectoryRecursive(parent)) || !m_DataFile.Open(path, mode, 0))
                {
                    stream.SetError(kCacheCantWriteFile);
                    continue;
                }
                m_CurrentName = entry.name;
                m_EntryStarted[i] = true;
            }
            handled[i] = true;
            progressed = true;
            // At most one of these two is above zero: inFile when the entry began in an earlier
            // range, inPiece when it begins inside this one. The length is then the smaller of
            // what the entry still lacks and what the range still holds.
            const uint64_t inFile = first > entry.start ? first - entry.start : 0;
            const uint64_t inPiece = entry.start > first ? entry.start - first : 0;
            const uint64_t length = std::min<uint64_t>(entry.end - entry.start - inFile, count - inPiece);
            if (length > 0)
            {
                if (!m_DataFile.WriteAt(static_cast<int32_t>(inFile), bytes + inPiece, static_cast<int32_t>(length)))
                    stream.SetError(kCacheCantWriteFile);
                m_EntryCrcs[i] = CRC32Update(m_EntryCrcs[i], bytes + inPiece, static_cast<size_t>(length));
                m_BytesWritten += static_cast<int32_t>(length);
            }
            // Reached for empty entries too, with a length of 0. Closing at once clears
            // m_CurrentName, which lets the next entry in the same pass open its own file.
            if (inFile + length == entry.end - entry.start)
            {
                if (!m_DataFile.Close())
                    stream.SetError(kCacheCantWriteFile);
                m_CurrentName.clear();
            }
        }
        // Say the directory lists B (300..500) before A (100..300) and the range is 0..400. Pass
        // one opens B, writes 100 bytes and makes A wait; pass two moves nothing, so B is closed
        // here; pass three writes A. The next range reopens B without truncating it, and its CRC
        // carries on from m_EntryCrcs.
        if (skipped && !progressed)
        {
            // The open file goes on past this range while an entry listed before it starts here (a directory out
            // of data order): it is set aside so the waiting one can be written. Entries never share bytes (the
            // directory check refuses that), so a second stall cannot happen; if it did, the passes would repeat.
            if (switched)
            {
                stream.SetError(kDownloadCantReadDirectory);
                return;
            }
            if (!m_DataFile.Close())
                stream.SetError(kCacheCantWriteFile);
            m_CurrentName.clear();
            switched = true;
        }
        else if (progressed)
            switched = false;
    }
}

// Combining per-entry CRCs makes the result independent of the order in which the entries were
// written. crc32_combine needs finished CRCs and the length of the second part, hence CRC32End and
// end - start. Without any written range each entry counts as 0, the CRC-32 of no bytes.
uint32_t DiskCacheWriter::ContainedFilesCrc(const std::vector<FileEntry>& files) const
{
    // Each entry's CRC ran over its bytes in file order; the whole is their concatenation in directory order.
    uLong combined = crc32(0L, Z_NULL, 0);
    for (size_t i = 0; i < files.size(); ++i)
    {
        const uint32_t entryCrc = i < m_EntryCrcs.size() ? CRC32End(m_EntryCrcs[i]) : 0;
        combined = crc32_combine(combined, entryCrc, static_cast<z_off_t>(files[i].end - files[i].start));
    }
    return static_cast<uint32_t>(combined);
}

// Name and version together form the key, so another version of the same name asks for a path
// under its own key. The result is empty when there is no current cache.
std::string DiskCacheWriter::TargetFolder()
{
    std::shared_ptr<Cache> cache = GetCachingManager().ShareCurrentCache();
    if (cache == nullptr)
        return std::string();
    return cache->GetPath(Cache::GetKey(m_CacheName, m_CacheVersion), false);
}

// The order matters: the CRC is checked and the info file written while everything is still in the
// temporary folder, and only then is an older cached copy removed and the folder renamed. An
// expected CRC of 0 means no check. Each failure sets the stream's error and leaves m_TempFolder
// set, so the destructor cleans up.
void DiskCacheWriter::Complete(FileStream& stream, const std::vector<FileEntry>& files)
{
    if (stream.HasError())
        return;
    std::shared_ptr<Cache> cache = GetCachingManager().ShareCurrentCache();
    if (cache == nullptr || cache->GetPath(std::string(), true).empty())
    {
        stream.SetError(kCacheCantMoveIntoPlace);
        return;
    }
    // Nothing that fails its CRC goes into the cache.
    if (stream.ExpectedCRC() != 0)
    {
        const uint32_t computed = ContainedFilesCrc(files);
        if (computed != stream.ExpectedCRC())
        {
            stream.SetError(FormatString(kDownloadCrcMismatch, stream.ExpectedCRC(), computed));
            return;
        }
    }
    std::vector<std::string> names;
    names.reserve(files.size());
    for (const FileEntry& entry : files)
        names.push_back(entry.name);
    const int32_t infoBytes = WriteEntryInfoNow(m_TempFolder, names);
    if (infoBytes == 0)
    {
        stream.SetError(kCacheCantWriteHeader);
        return;
    }
    m_BytesWritten += infoBytes;
    const std::string target = TargetFolder();
    if (target.empty())
    {
        stream.SetError(kCacheCantMoveIntoPlace);
        return;
    }
    if (IsDirectory(target) && !DeleteFileOrDirectory(target))
    {
        stream.SetError(kCacheCantRemoveExisting);
        return;
    }
    // The lock file lives inside the folder about to be moved, so it is closed and deleted first;
    // otherwise it would end up in the cache entry.
    m_DataFile.Close();
    m_LockFile.Close();
    DeleteFileOrDirectory(JoinPath(m_TempFolder, "__lock"));
    if (!RenameFile(m_TempFolder, target))
    {
        stream.SetError(kCacheCantMoveIntoPlace);
        return;
    }
    // From here on the files belong to the cache. Left set, the old path would still make Ready()
    // look for a folder that has moved.
    m_TempFolder.clear();
    for (const std::string& name : names)
        MarkPathNoBackup(JoinPath(target, name));
    ConsolePrintf("%s cached to %s\n", m_CacheName.c_str(), target.c_str());
    cache->AddEntry(target, m_BytesWritten);
}

// Removes the cached copy under this name and version, not the partial download; the temporary
// folder goes with the destructor.
void DiskCacheWriter::Abort(FileStream& stream)
{
    const std::string target = TargetFolder();
    if (!target.empty() && IsDirectory(target) && !DeleteFileOrDirectory(target))
        stream.SetError(kCacheCantRemoveExisting);
}

// [Compressed]

CompressedFileStreamDiskCache::CompressedFileStreamDiskCache(const std::string& cacheName, int32_t cacheVersion)
    : m_Writer(cacheName, cacheVersion)
{
    if (!m_Writer.Ready())
        SetError(kCacheCantWriteFile);
}

void CompressedFileStreamDiskCache::AddFile(const std::string& name, uint64_t start, uint64_t end)
{
    // The braces follow FileEntry's field order, where end comes before start.
    m_Files.push_back({name, end, nullptr, start});
}

void CompressedFileStreamDiskCache::StoreDecompressed(size_t count)
{
    // Decompress raises the processed size only after this call, so it is still the offset of the
    // window's first byte. Zero therefore marks the first window, the only one handed to
    // ParseDirectory.
    const uint64_t decoded = GetProcessedSize();
    if (decoded == 0)
    {
        if (!m_Writer.MakeRoom(*this, m_TotalSize) || !ParseDirectory(m_OutputWindow, count))
            return;
    }
    count = static_cast<size_t>(std::min<uint64_t>(count, m_TotalSize - decoded));
    m_Writer.WriteRange(*this, m_Files, decoded, m_OutputWindow, count);
}

void CompressedFileStreamDiskCache::Complete()
{
    m_Writer.Complete(*this, m_Files);
    // Runs even when the writer has set an error. ReleaseDecoder nulls what it frees, so the base
    // destructor may call it again.
    ReleaseDecoder();
}

void CompressedFileStreamDiskCache::Abort()
{
    m_Writer.Abort(*this);
    ReleaseDecoder();
}

// [Stored]

UncompressedFileStreamDiskCache::UncompressedFileStreamDiskCache(const std::string& cacheName, int32_t cacheVersion)
    : m_Writer(cacheName, cacheVersion)
{
    if (!m_Writer.Ready())
        SetError(kCacheCantWriteFile);
}

UncompressedFileStreamDiskCache::~UncompressedFileStreamDiskCache()
{
    if (m_Staging != nullptr)
        FreeWithLabel(m_Staging, kMemFile);
}

void UncompressedFileStreamDiskCache::AddFile(const std::string& name, uint64_t start, uint64_t end)
{
    m_Files.push_back({name, end, nullptr, start});
}

void UncompressedFileStreamDiskCache::Feed(const uint8_t* bytes, size_t count)
{
    if (HasError())
        return;
    if (m_Staging == nullptr)
    {
        m_Staging = static_cast<uint8_t*>(
            AllocWithLabel(kStagingBufferSize, 16, kMemFile, kAllocateOptionNone, __FILE__, __LINE__));
        if (m_Staging == nullptr)
        {
            ConsolePrintf("Could not allocate small decompress buffer block (size %d)\n",
                          static_cast<int>(kStagingBufferSize));
            SetError(FormatString("Could not allocate small decompress buffer block (size %d)",
                                  static_cast<int>(kStagingBufferSize)));
            return;
        }
    }
    if (GetProcessedSize() > m_ExpectedTotalSize || count == 0)
        return;
    // A feed of 600000 bytes becomes pieces of 262144, 262144 and 75712. The size is stored after
    // WriteStaged, which relies on the old value as the offset of its piece.
    while (count > 0 && !HasError())
    {
        const size_t piece = std::min(count, kStagingBufferSize);
        std::memcpy(m_Staging, bytes, piece);
        WriteStaged(piece);
        m_WrittenSize.store(GetProcessedSize() + piece, std::memory_order_release);
        bytes += piece;
        count -= piece;
    }
}

void UncompressedFileStreamDiskCache::WriteStaged(size_t count)
{
    // The flag is set only once the directory is parsed and room is made; until then no piece
    // reaches WriteRange.
    if (!m_DirectoryRead)
    {
        if (!ParseDirectory(m_Staging, count))
            return;
        if (!m_Writer.MakeRoom(*this, m_ExpectedTotalSize))
            return;
        m_DirectoryRead = true;
    }
    m_Writer.WriteRange(*this, m_Files, GetProcessedSize(), m_Staging, count);
}

void UncompressedFileStreamDiskCache::Complete()
{
    m_Writer.Complete(*this, m_Files);
}

void UncompressedFileStreamDiskCache::Abort()
{
    m_Writer.Abort(*this);
}
