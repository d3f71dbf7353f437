// FileStream: the decoded data section of one download, fed piece by piece on the download's thread; the memory
// kinds keep it in 102400-byte blocks (CompressedFileStreamMemory for LZMA, UncompressedFileStream for stored).
#pragma once

#include "core/Mutex.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One contained file, in directory order.
struct FileEntry
{
    std::string name;         // normalised, leading parent steps dropped
    uint64_t end = 0;         // start + size
    uint8_t** blocks = nullptr; // the stream's block table (memory kinds); null for the disk kinds
    uint64_t start = 0;
};

class FileStream
{
public:
    FileStream() = default;
    virtual ~FileStream() = default;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    virtual void AddFile(const std::string& name, uint64_t start, uint64_t end) = 0;
    virtual void Complete() = 0;
    virtual void Abort() = 0;
    virtual void Feed(const uint8_t* bytes, size_t count) = 0;
    // 0 compressed memory, 1 compressed cache, 2 stored memory, 3 stored cache.
    virtual int GetKind() = 0;
    virtual uint64_t GetTotalSize() = 0;
    virtual uint64_t GetProcessedSize() = 0;
    // Decoded bytes really kept so far; the level step publishes only levels that lie within them.
    virtual uint64_t GetStoredSize() { return GetProcessedSize(); }

    // Replaces the file list with the directory at the start of these decoded bytes.
    bool ParseDirectory(const uint8_t* first, size_t count);
    // The directory from the first memory block, over the decoded bytes so far (at most one block); quiet: a failure
    // on a stream without an earlier error leaves no error (the directory may not have arrived yet).
    bool ParseDirectoryFromBlocks(bool quiet);
    void CheckCRC();

    void SetExpectedCRC(uint32_t crc) { m_ExpectedCRC = crc; }
    uint32_t ExpectedCRC() const { return m_ExpectedCRC; }
    bool HasError();
    std::string ErrorText();
    void SetError(const std::string& text);
    // The directory was refused for a name or a layout the disk kinds cannot write; the download then fails
    // instead of going on in memory.
    bool DirectoryRefused() const { return m_DirectoryRefused; }
    // A copy of the file list, taken under its mutex.
    std::vector<FileEntry> Files();
    // The bytes of a listed contained file of a memory kind; false when it is not listed.
    bool ReadContainedFile(const std::string& name, std::vector<uint8_t>& outBytes);

protected:
    // The memory kinds' block table and its block count; null before the first store.
    virtual uint8_t** BlockTable() { return nullptr; }
    // The disk kinds write each name into a folder: they check names and refuse overlapping ranges.
    virtual bool WritesNamesToDisk() const { return false; }

    std::vector<FileEntry> m_Files;
    Mutex m_FileListMutex;   // guards the file list and the error text
    std::string m_Error;     // empty while there is no error
    uint32_t m_ExpectedCRC = 0; // 0: none
    bool m_DirectoryRefused = false;
};

// The blocks of the memory kinds: a table of count blocks of 102400 bytes, all allocated at once.
class DownloadBlockTable
{
public:
    ~DownloadBlockTable() { Free(); }
    // False (after the allocation message) when a block cannot be had; the table is then empty.
    bool Allocate(uint64_t totalSize);
    void Free();
    uint8_t** Table() const { return m_Table; }
    void Write(uint64_t offset, const uint8_t* bytes, size_t count);

private:
    uint8_t** m_Table = nullptr;
    size_t m_Count = 0;
};

class CompressedFileStream : public FileStream
{
public:
    ~CompressedFileStream() override;
    void Complete() override { ReleaseDecoder(); }
    void Abort() override { ReleaseDecoder(); }
    void Feed(const uint8_t* bytes, size_t count) override;
    uint64_t GetTotalSize() override { return m_TotalSize; }
    uint64_t GetProcessedSize() override { return m_DecodedSize.load(std::memory_order_acquire); }

    // The first compressed byte after the 13-byte header (count reduced by 13), or null with the error set.
    const uint8_t* ReadLzmaHeader(const uint8_t* bytes, size_t& count);
    void Decompress(const uint8_t* bytes, size_t count);
    void ReleaseDecoder();

protected:
    // Takes count bytes of the output window as the decoded range from the decoded size so far.
    virtual void StoreDecompressed(size_t count) = 0;

    bool m_DecoderActive = false;
    void* m_Decoder = nullptr;          // the decoder's state (liblzma's stream), owned
    uint64_t m_TotalSize = 0;           // low 32 bits of the LZMA header's size
    std::atomic<uint64_t> m_DecodedSize{0};
    uint8_t* m_OutputWindow = nullptr;  // 262144 bytes once the header was read
    uint64_t m_InputUsed = 0;           // of the current piece
};

class CompressedFileStreamMemory : public CompressedFileStream
{
public:
    void AddFile(const std::string& name, uint64_t start, uint64_t end) override;
    void Complete() override;
    int GetKind() override { return 0; }

protected:
    void StoreDecompressed(size_t count) override;
    uint8_t** BlockTable() override { return m_Blocks.Table(); }

private:
    DownloadBlockTable m_Blocks;
    bool m_BlocksTried = false;
};

class UncompressedFileStream : public FileStream
{
public:
    // The expected total from the header: complete file size minus header size. A format version without a
    // complete size, or a complete size below the header size, fails the stream before anything is reserved.
    void SetDeclaredSize(uint32_t formatVersion, uint32_t completeFileSize, uint32_t headerSize);
    void SetExpectedTotalSize(uint64_t size) { m_ExpectedTotalSize = size; }

    void AddFile(const std::string& name, uint64_t start, uint64_t end) override;
    void Complete() override;
    void Abort() override {}
    void Feed(const uint8_t* bytes, size_t count) override;
    int GetKind() override { return 2; }
    uint64_t GetTotalSize() override { return m_ExpectedTotalSize; }
    uint64_t GetProcessedSize() override { return m_WrittenSize.load(std::memory_order_acquire); }
    // Excess bytes count as written (the length check fails on them) but are dropped, never stored.
    uint64_t GetStoredSize() override { return m_StoredSize.load(std::memory_order_acquire); }

protected:
    uint8_t** BlockTable() override { return m_Blocks.Table(); }

    uint64_t m_ExpectedTotalSize = 0;
    std::atomic<uint64_t> m_WrittenSize{0};

private:
    std::atomic<uint64_t> m_StoredSize{0};
    DownloadBlockTable m_Blocks;
    bool m_BlocksTried = false;
};
