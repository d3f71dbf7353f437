// DownloadFormat: the header check in file order, and the shared dictionary the decoders' memory requests take.
#include "network/download/DownloadFormat.h"

#include "core/MemoryManager.h"
#include "core/Mutex.h"

#include <atomic>
#include <cstring>

// Reads a download's header field by field and serves the LZMA decoder's memory requests, keeping
// one 8 MiB buffer for reuse between decoders. ParseDownloadHeader moves a local cursor through
// two bounds-checked readers and starts again from the first byte at each call, so a caller that
// was short of bytes can call again with more. LzmaDecoderAlloc and LzmaDecoderFree share the
// buffer and its taken flag under one mutex, and Free knows the buffer by its address.
// ReleaseSharedDownloadDictionary gives the buffer up only while no decoder has it.
const char kDownloadCantParseHeader[] = "Invalid Tavix Web File (Can't parse header).";
const char kDownloadCantReadDirectory[] = "Invalid Tavix Web File (Can't read Directory).";
const char kDownloadLzmaHeaderTooShort[] = "Invalid Tavix Web File (LZMA header to short, got %d, needed %d).";
const char kDownloadCantDecodeLzmaHeader[] =
    "Invalid Tavix Web File (Couldn't Decode LZMA Header, Error %d, props: %02x%02x%02x%02x%02x)";
const char kDownloadDecompressionFailure[] = "Invalid Tavix Web File (Decompression Failure).";
const char kDownloadCrcMismatch[] =
    "CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load AssetBundle";
const char kDownloadBadFileLength[] = "Bad file length.";

namespace
{
constexpr char kCompressedSignature[] = "TavixWeb";
constexpr char kStoredSignature[] = "TavixRaw";

enum HeaderAnswer : int
{
    kHeaderComplete = 0,
    kHeaderNeedsBytes = 1,
    kHeaderInvalid = 2,
};

// The shared dictionary: one 8 MiB buffer that one decoder at a time may hold.
struct SharedDictionary
{
    // Guards buffer and taken. The buffer's first allocation also runs under it, so two decoders
    // starting together cannot each create one.
    Mutex mutex;
    void* buffer = nullptr;
    bool taken = false;
};

SharedDictionary& GetSharedDictionary()
{
    static SharedDictionary dictionary;
    return dictionary;
}

std::atomic<uint64_t> gSharedHandedOut{0};
std::atomic<uint64_t> gDictionaryAllocations{0};
}

bool ReadBigEndianUInt32(const uint8_t*& cursor, const uint8_t* end, uint32_t& outValue)
{
    // Compares the remaining length and forms no pointer beyond the end. On false, neither the
    // cursor nor outValue has changed.
    if (end - cursor < 4)
        return false;
    // The bytes 00 01 90 00 give 0x00019000, which is 102400, whatever the byte order of the
    // machine.
    outValue = (static_cast<uint32_t>(cursor[0]) << 24) | (static_cast<uint32_t>(cursor[1]) << 16) |
               (static_cast<uint32_t>(cursor[2]) << 8) | static_cast<uint32_t>(cursor[3]);
    cursor += 4;
    return true;
}

bool ReadTerminatedString(const uint8_t*& cursor, const uint8_t* end, std::string& outText)
{
    if (cursor >= end)
        return false;
    const void* nul = std::memchr(cursor, 0, static_cast<size_t>(end - cursor));
    if (nul == nullptr)
        return false;
    const auto* terminator = static_cast<const uint8_t*>(nul);
    outText.assign(reinterpret_cast<const char*>(cursor), static_cast<size_t>(terminator - cursor));
    // Steps over the NUL as well, so the next field begins at the cursor. An empty string succeeds
    // and takes one byte.
    cursor = terminator + 1;
    return true;
}

int ParseDownloadHeader(DownloadHeader& header, const uint8_t* first, const uint8_t* end)
{
    const uint8_t* cursor = first;
    std::string signature;
    if (!ReadTerminatedString(cursor, end, signature))
    {
        // Bytes that can no longer begin either signature are plain data now: asking again at every arrival would
        // rescan a large plain body from its start each time.
        const size_t available = static_cast<size_t>(end - first);
        // Both signatures are eight characters and a NUL, so sizeof is 9 and the size test keeps
        // memcmp inside both arrays. "Tavi" answers 1, "<htm" answers 2, and nine bytes without a
        // NUL answer 2.
        const bool mayBecomeSignature =
            available < sizeof(kCompressedSignature) &&
            (std::memcmp(first, kCompressedSignature, available) == 0 ||
             std::memcmp(first, kStoredSignature, available) == 0);
        return mayBecomeSignature ? kHeaderNeedsBytes : kHeaderInvalid;
    }
    if (signature != kCompressedSignature && signature != kStoredSignature)
        return kHeaderInvalid;
    header.compressed = signature == kCompressedSignature;

    if (!ReadBigEndianUInt32(cursor, end, header.formatVersion) ||
        !ReadTerminatedString(cursor, end, header.firstText) || !ReadTerminatedString(cursor, end, header.secondText) ||
        !ReadBigEndianUInt32(cursor, end, header.unnamedWord) || !ReadBigEndianUInt32(cursor, end, header.headerSize))
        return kHeaderNeedsBytes;
    // ProcessBlock subtracts headerSize from its byte count without a test of its own, so a larger
    // value must not get past here.
    if (header.headerSize > static_cast<uint32_t>(end - first))
        return kHeaderNeedsBytes;

    uint32_t levelCount = 0;
    if (!ReadBigEndianUInt32(cursor, end, header.levelsNeeded) || !ReadBigEndianUInt32(cursor, end, levelCount))
        return kHeaderNeedsBytes;
    // More levels needed than listed could never be reached, however many bytes arrive, so this is
    // invalid and not short.
    if (header.levelsNeeded > levelCount)
        return kHeaderInvalid;
    // In 64 bits: a count near 2^32 must not wrap into a small table size.
    if (static_cast<uint64_t>(levelCount) * 8u > static_cast<uint64_t>(end - cursor))
        return kHeaderNeedsBytes;
    header.levels.assign(levelCount, 0);
    for (uint32_t i = 0; i < levelCount; ++i)
    {
        uint32_t firstValue = 0;
        uint32_t levelEnd = 0;
        // The size test above covers 8 bytes for each row, so these two reads cannot fail and
        // their results are not looked at.
        ReadBigEndianUInt32(cursor, end, firstValue);
        ReadBigEndianUInt32(cursor, end, levelEnd);
        // A row of 100 and 300 is stored as 300 * 2^32 + 100, and DownloadLevelEnd gets the 300
        // back.
        header.levels[i] = (static_cast<uint64_t>(levelEnd) << 32) | firstValue;
    }

    header.completeFileSize = 0;
    if (header.formatVersion >= 2)
    {
        if (!ReadBigEndianUInt32(cursor, end, header.completeFileSize))
            return kHeaderNeedsBytes;
        if (header.formatVersion >= 3)
        {
            if (end - cursor < 4)
                return kHeaderNeedsBytes;
            // From format version 3 on, four more bytes must be present, but their value is not
            // kept.
            cursor += 4;
        }
    }
    header.parsed = true;
    return kHeaderComplete;
}

void* LzmaDecoderAlloc(size_t size)
{
    if (size == kDownloadSharedDictionarySize)
    {
        SharedDictionary& dictionary = GetSharedDictionary();
        MutexLock lock(dictionary.mutex);
        // A second decoder does not wait for the buffer: it falls through to a block of its own,
        // which LzmaDecoderFree later frees.
        if (!dictionary.taken)
        {
            if (dictionary.buffer == nullptr)
            {
                dictionary.buffer = AllocWithLabel(size, 16, kMemFile, kAllocateOptionNone, __FILE__, __LINE__);
                gDictionaryAllocations.fetch_add(1);
            }
            if (dictionary.buffer != nullptr)
            {
                dictionary.taken = true;
                gSharedHandedOut.fetch_add(1);
                return dictionary.buffer;
            }
        }
        gDictionaryAllocations.fetch_add(1);
    }
    return AllocWithLabel(size, 16, kMemFile, kAllocateOptionNone, __FILE__, __LINE__);
}

void LzmaDecoderFree(void* block)
{
    if (block == nullptr)
        return;
    SharedDictionary& dictionary = GetSharedDictionary();
    {
        MutexLock lock(dictionary.mutex);
        if (block == dictionary.buffer)
        {
            // The buffer is only marked free and stays allocated, so the next request of this size
            // gets it without an allocation.
            dictionary.taken = false;
            return;
        }
    }
    FreeWithLabel(block, kMemFile);
}

LzmaDecoderMemoryCounts GetLzmaDecoderMemoryCounts()
{
    return {gSharedHandedOut.load(), gDictionaryAllocations.load()};
}

void ReleaseSharedDownloadDictionary()
{
    SharedDictionary& dictionary = GetSharedDictionary();
    MutexLock lock(dictionary.mutex);
    // A decoder still holding it is a stream that outlived shutdown; leave its memory to it.
    if (dictionary.buffer != nullptr && !dictionary.taken)
    {
        FreeWithLabel(dictionary.buffer, kMemFile);
        dictionary.buffer = nullptr;
    }
}
