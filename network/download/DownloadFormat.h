// DownloadFormat: the download file's header, its readers, the LZMA decoder's memory and the texts every reader
// of such a file reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One level row: the first value in the low half, the level end (decoded bytes at which the level is complete) in
// the high half.
using DownloadLevel = uint64_t;

inline uint32_t DownloadLevelEnd(DownloadLevel level)
{
    return static_cast<uint32_t>(level >> 32);
}

struct DownloadHeader
{
    uint32_t formatVersion = 0;
    std::string firstText;      // kept, not interpreted
    std::string secondText;     // kept, not interpreted
    uint32_t unnamedWord = 0;   // read, not interpreted
    uint32_t headerSize = 0;    // bytes from the file's first byte to the data section
    uint32_t levelsNeeded = 0;  // at most the level count
    std::vector<DownloadLevel> levels;
    uint32_t completeFileSize = 0;  // 0 below format version 2
    bool parsed = false;            // the whole header was read
    bool compressed = false;        // "TavixWeb": the data section is LZMA
};

// Decoding constants.
constexpr uint32_t kDownloadMemoryBlockSize = 102400;      // unit of the memory kinds' block tables
constexpr uint32_t kDownloadOutputWindowSize = 0x40000;    // decoder output window
constexpr uint32_t kDownloadLzmaHeaderSize = 13;           // properties, dictionary size, decoded size
constexpr size_t kDownloadSharedDictionarySize = 0x800000; // served from the shared buffer
// Larger decoded sizes are refused before anything is reserved: no download of ours holds that much.
constexpr uint64_t kDownloadMaxDecodedSize = 512ull * 1024 * 1024;

// 0: complete and valid (record filled, parsed set); 1: not enough bytes yet; 2: not a download file or invalid.
int ParseDownloadHeader(DownloadHeader& header, const uint8_t* first, const uint8_t* end);
// False when fewer than 4 bytes remain; else stores the big-endian value and advances the cursor by 4.
bool ReadBigEndianUInt32(const uint8_t*& cursor, const uint8_t* end, uint32_t& outValue);
// False when no NUL lies before the end; else stores the bytes before it and advances past it.
bool ReadTerminatedString(const uint8_t*& cursor, const uint8_t* end, std::string& outText);

// The decoder's memory callbacks: a request of exactly the shared dictionary's size takes the shared buffer while
// it is free. Both run on any download's thread.
void* LzmaDecoderAlloc(size_t size);
void LzmaDecoderFree(void* block);
// How often the shared buffer was handed out, and how many dictionary-sized blocks were allocated besides it
// (the buffer's own first allocation included); for tests of the reuse.
struct LzmaDecoderMemoryCounts
{
    uint64_t sharedHandedOut = 0;
    uint64_t dictionaryAllocations = 0;
};
LzmaDecoderMemoryCounts GetLzmaDecoderMemoryCounts();

// Failure texts.
extern const char kDownloadCantParseHeader[];
extern const char kDownloadCantReadDirectory[];
extern const char kDownloadLzmaHeaderTooShort[];   // %d got, %d needed
extern const char kDownloadCantDecodeLzmaHeader[]; // %d error, then five %02x
extern const char kDownloadDecompressionFailure[];
extern const char kDownloadCrcMismatch[];          // %x provided, %x calculated
extern const char kDownloadBadFileLength[];

// Frees the shared dictionary at engine shutdown (when no decoder holds it).
void ReleaseSharedDownloadDictionary();
