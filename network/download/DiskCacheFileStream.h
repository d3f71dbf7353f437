// DiskCacheFileStream: the file streams of cached downloads. They write the contained files into a temporary folder
// under the caching root, one file open at a time, and move the folder into the cache when the download completes.
#pragma once

#include "core/File.h"
#include "network/download/FileStream.h"

#include <cstdint>
#include <string>
#include <vector>

// Failure texts of the disk kinds.
extern const char kCacheNotEnoughSpace[];
extern const char kCacheCantWriteFile[];
extern const char kCacheCantWriteHeader[];
extern const char kCacheCantRemoveExisting[];
extern const char kCacheCantMoveIntoPlace[];

// The part both disk kinds share: the temporary folder with its held "__lock", the file being written, the
// running CRC of every contained file, and the completion into the cache.
class DiskCacheWriter
{
public:
    DiskCacheWriter(const std::string& cacheName, int32_t cacheVersion);
    // Removes the temporary folder when the download did not complete.
    ~DiskCacheWriter();
    DiskCacheWriter(const DiskCacheWriter&) = delete;
    DiskCacheWriter& operator=(const DiskCacheWriter&) = delete;

    // False when there was no temporary folder to write into.
    bool Ready() const { return !m_TempFolder.empty() && m_LockFile.IsOpen(); }
    // The cache's room for the whole download, after eviction; false with the stream's error set.
    bool MakeRoom(FileStream& stream, uint64_t bytes);
    // The decoded range first .. first + count into the contained files it touches.
    void WriteRange(FileStream& stream, const std::vector<FileEntry>& files, uint64_t first, const uint8_t* bytes,
                    size_t count);
    void Complete(FileStream& stream, const std::vector<FileEntry>& files);
    void Abort(FileStream& stream);

    const std::string& TempFolder() const { return m_TempFolder; }
    int32_t BytesWritten() const { return m_BytesWritten; }

private:
    std::string TargetFolder();
    uint32_t ContainedFilesCrc(const std::vector<FileEntry>& files) const;

    File m_DataFile;              // the contained file being written now
    File m_LockFile;              // "__lock", held with an exclusive advisory lock while the download runs
    std::string m_CurrentName;    // empty when no data file is open
    std::string m_TempFolder;     // empty once moved into the cache
    std::string m_CacheName;      // the URL
    int32_t m_CacheVersion = 0;
    int32_t m_BytesWritten = 0;   // data bytes, plus the "__info" text at completion
    std::vector<uint32_t> m_EntryCrcs;  // running CRC per directory entry
    std::vector<bool> m_EntryStarted;   // the entry's file was created
};

class CompressedFileStreamDiskCache : public CompressedFileStream
{
public:
    CompressedFileStreamDiskCache(const std::string& cacheName, int32_t cacheVersion);
    void AddFile(const std::string& name, uint64_t start, uint64_t end) override;
    void Complete() override;
    void Abort() override;
    int GetKind() override { return 1; }
    const DiskCacheWriter& Writer() const { return m_Writer; }

protected:
    void StoreDecompressed(size_t count) override;
    bool WritesNamesToDisk() const override { return true; }

private:
    DiskCacheWriter m_Writer;
};

class UncompressedFileStreamDiskCache : public UncompressedFileStream
{
public:
    UncompressedFileStreamDiskCache(const std::string& cacheName, int32_t cacheVersion);
    ~UncompressedFileStreamDiskCache() override;
    void AddFile(const std::string& name, uint64_t start, uint64_t end) override;
    void Complete() override;
    void Abort() override;
    void Feed(const uint8_t* bytes, size_t count) override;
    int GetKind() override { return 3; }
    uint64_t GetStoredSize() override { return GetProcessedSize(); }
    const DiskCacheWriter& Writer() const { return m_Writer; }

protected:
    bool WritesNamesToDisk() const override { return true; }
    uint8_t** BlockTable() override { return nullptr; }

private:
    void WriteStaged(size_t count);

    DiskCacheWriter m_Writer;
    bool m_DirectoryRead = false;
    uint8_t* m_Staging = nullptr;  // 262144 bytes from the first feed
};
