// Tests of the block streams and cachers: block crossings, range checks, the file cache's LRU, memory blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "core/FormatString.h"
#include "serialize/BlockStreamReader.h"
#include "serialize/BlockStreamWriter.h"
#include "serialize/CacheReaderBase.h"
#include "serialize/FileCacherRead.h"
#include "serialize/tests/StreamTestSupport.h"
#include "tests/support/LogCapture.h"

namespace
{
std::vector<uint8_t> CountingBytes(size_t count)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(i);
    return bytes;
}

std::string WriteTempFile(const char* name, const std::vector<uint8_t>& bytes)
{
    const std::string path = testing::TempDir() + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
}
} // namespace

TEST(BlockStreamReader, ValueAcrossTwoBlocksIsAssembled)
{
    const std::vector<uint8_t> bytes = CountingBytes(16);
    BlockedBytes blocked(bytes, 8);
    BlockStreamReader stream;
    stream.Init(&blocked.Cacher(), 6, 10);
    uint32_t value = 0;
    stream.Read(value);  // bytes 6, 7 from block 0 and 8, 9 from block 1
    EXPECT_EQ(value, 0x09080706u);
    // Only 6 bytes are left in the range: the 8-byte value is refused whole, as zeros.
    uint64_t wide = 1;
    LogCapture capture;
    stream.Read(wide);
    EXPECT_EQ(wide, 0u);
    EXPECT_TRUE(stream.HasError());
    EXPECT_EQ(capture.Count("[Position out of bounds! 18 > 16]"), 2);
}

TEST(BlockStreamReader, ReadingToTheRangeEndPassesAndOneMoreByteFailsOnce)
{
    const std::vector<uint8_t> bytes = CountingBytes(32);
    for (size_t blockSize : {4, 8, 256})
    {
        SCOPED_TRACE(blockSize);
        BlockedBytes blocked(bytes, blockSize);
        BlockStreamReader stream;
        // The range starts mid-block and ends before the data does.
        stream.Init(&blocked.Cacher(), 5, 8);
        LogCapture capture;
        uint8_t first = 0;
        stream.ReadByte(first);
        EXPECT_EQ(first, 5);
        uint8_t middle[7] = {};
        stream.ReadDirect(middle, 7);
        EXPECT_EQ(middle[6], 12);
        EXPECT_EQ(stream.BytesLeft(), 0u);
        EXPECT_FALSE(stream.HasError());
        EXPECT_TRUE(capture.Texts().empty());

        uint8_t past = 0xFF;
        stream.ReadByte(past);
        uint32_t later = 0xFFFFFFFF;
        stream.Read(later);
        stream.Seek(5);
        stream.Read(later);
        EXPECT_EQ(past, 0);
        EXPECT_EQ(later, 0u);
        EXPECT_EQ(LogMessages(capture.Texts()),
                  std::vector<std::string>{"The file 'none' is corrupted! Remove it and launch tavix again!\n"
                                           "[Position out of bounds! 14 > 13]"});
        EXPECT_EQ(stream.End(), 13u);
    }
}

TEST(BlockStreamReader, RangeChecksReportEveryViolatedBound)
{
    const std::vector<uint8_t> bytes = CountingBytes(16);
    BlockedBytes blocked(bytes, 8);
    BlockStreamReader stream;
    stream.Init(&blocked.Cacher(), 4, 8);
    LogCapture capture;
    EXPECT_FALSE(stream.CheckRange(2, 18));
    const std::string prefix = "The file 'none' is corrupted! Remove it and launch tavix again!\n[Position out of bounds! ";
    EXPECT_EQ(LogMessages(capture.Texts()),
              (std::vector<std::string>{prefix + "20 > 16]", prefix + "20 > 12]", prefix + "2 < 4]"}));
    // Nothing is checked (or printed) once the reader has failed.
    EXPECT_FALSE(stream.CheckRange(0, 100));
    EXPECT_EQ(capture.Texts().size(), 3u);
}

// A range inside the source is entered without a check; one that leaves it is refused where it leaves: at the
// first byte past the source, or at the start when that already lies past it.
TEST(BlockStreamReader, RangesLeavingTheSourceFailWhereTheyLeaveIt)
{
    struct Case
    {
        size_t position;
        size_t size;
        uint32_t firstWord;           // the word at the range start (0 when refused)
        bool failsAtInit;
        std::vector<std::string> messages;  // after reading one word and then one byte
    };
    const std::string prefix = "The file 'none' is corrupted! Remove it and launch tavix again!\n[Position out of bounds! ";
    const Case cases[] = {
        {4, 8, 0x07060504u, false, {}},
        {12, 8, 0x0F0E0D0Cu, false, {prefix + "17 > 16]"}},
        {20, 4, 0u, true, {prefix + "20 > 16]"}},
    };
    const std::vector<uint8_t> bytes = CountingBytes(16);
    for (const Case& c : cases)
        for (size_t blockSize : {4, 8, 256})
        {
            SCOPED_TRACE(testing::Message() << c.position << "+" << c.size << " in blocks of " << blockSize);
            BlockedBytes blocked(bytes, blockSize);
            LogCapture capture;
            BlockStreamReader stream;
            stream.Init(&blocked.Cacher(), c.position, c.size);
            EXPECT_EQ(stream.HasError(), c.failsAtInit);
            uint32_t word = 0xFFFFFFFF;
            stream.Read(word);
            EXPECT_EQ(word, c.firstWord);
            uint8_t next = 0xFF;
            stream.ReadByte(next);
            EXPECT_EQ(next, c.messages.empty() ? c.position + 4 : 0);
            EXPECT_EQ(LogMessages(capture.Texts()), c.messages);
        }
}

namespace
{
// The whole source in one block, counting the locks the readers take.
class CountingWholeSource : public CacheReaderBase
{
public:
    explicit CountingWholeSource(std::vector<uint8_t> bytes) : m_Bytes(std::move(bytes)) {}
    void DirectRead(void* destination, size_t position, size_t size) override
    {
        memcpy(destination, m_Bytes.data() + position, size);
    }
    void LockCacheBlock(int32_t blockIndex, uint8_t** outBlockStart, uint8_t** outBlockEnd) override
    {
        ++locks;
        *outBlockStart = blockIndex == 0 ? m_Bytes.data() : nullptr;
        *outBlockEnd = blockIndex == 0 ? m_Bytes.data() + m_Bytes.size() : nullptr;
    }
    void UnlockCacheBlock(int32_t) override { ++unlocks; }
    size_t GetCacheSize() const override { return (m_Bytes.size() + 4) & ~size_t(3); }
    std::string GetPathName() const override { return "whole"; }
    size_t GetFileLength() const override { return m_Bytes.size(); }
    const void* GetAddressOfMemory() override { return m_Bytes.data(); }
    uint8_t* Data() { return m_Bytes.data(); }

    int locks = 0;
    int unlocks = 0;

private:
    std::vector<uint8_t> m_Bytes;
};
} // namespace

// A source that lends its whole block reads every range as a locked block does, and refuses the same ranges with
// the same messages, without a lock or unlock per range.
TEST(BlockStreamReader, ALentWholeSourceReadsAsTheLockedBlockWithoutLocking)
{
    const struct
    {
        size_t position;
        size_t size;
        const char* message;  // after reading two words and a byte; null when none
    } cases[] = {
        {0, 16, nullptr},
        {4, 9, nullptr},
        {12, 8, "[Position out of bounds! 20 > 16]"},
        {8, 4, "[Position out of bounds! 16 > 12]"},
        {20, 4, "[Position out of bounds! 20 > 16]"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.position << "+" << c.size);
        std::vector<std::string> messages[2];
        int locks[2] = {};
        uint32_t words[2][2] = {};
        uint8_t bytes[2] = {};
        size_t ends[2] = {};
        for (int lent = 0; lent < 2; ++lent)
        {
            CountingWholeSource source(CountingBytes(16));
            BlockStreamSource streamSource = BlockStreamSource::Of(&source);
            if (lent != 0)
                streamSource.wholeSource = source.Data();
            LogCapture capture;
            BlockStreamReader stream;
            stream.Init(streamSource, c.position, c.size);
            stream.Read(words[lent][0]);
            stream.Read(words[lent][1]);
            stream.ReadByte(bytes[lent]);
            stream.Align();
            ends[lent] = stream.End();
            messages[lent] = LogMessages(capture.Texts());
            locks[lent] = source.locks;
            EXPECT_EQ(source.unlocks, source.locks);
        }
        // A range leaving the source is not lent: it takes the locked path and its report.
        EXPECT_EQ(locks[1], c.position + c.size <= 16 ? 0 : locks[0]);
        EXPECT_EQ(words[1][0], words[0][0]);
        EXPECT_EQ(words[1][1], words[0][1]);
        EXPECT_EQ(bytes[1], bytes[0]);
        EXPECT_EQ(ends[1], ends[0]);
        EXPECT_EQ(messages[1], messages[0]);
        if (c.message == nullptr)
        {
            EXPECT_TRUE(messages[1].empty());
            EXPECT_EQ(words[1][0], 0x03020100u + 0x04040404u * static_cast<uint32_t>(c.position / 4));
        }
        else
        {
            ASSERT_EQ(messages[1].size(), 1u);
            EXPECT_NE(messages[1][0].find(c.message), std::string::npos) << messages[1][0];
        }
    }
}

TEST(BlockStreamReader, AlignRoundsUpToFourButNeverPassesTheRangeEnd)
{
    struct Case
    {
        size_t rangeBegin, rangeSize, readBefore, expectedPosition;
        size_t origin = 0;
    };
    // Positions are absolute; ranges whose length is not a multiple of 4 end inside the padding.
    const Case cases[] = {
        {0, 3, 1, 3},   // a 3-byte range: the padding would end one byte past it
        {0, 8, 1, 4},   // inside the range: a plain round-up
        {4, 6, 5, 10},  // position 9 rounds to 12, the range ends at 10
        {1, 10, 2, 4},  // a range starting mid-word still aligns to absolute multiples of 4
        {2, 5, 5, 7},   // already at an unaligned range end: stays
        {0, 4, 4, 4},   // already aligned: stays
        // From a file's start that is no multiple of 4, across block ends of every size below.
        {5, 12, 2, 9, 1},   // position 7 is 6 past the origin: padded to 8 past it
        {6, 12, 4, 11, 3},  // position 10 is 7 past the origin
        {3, 8, 4, 7, 3},    // 4 past the origin: stays
    };
    const std::vector<uint8_t> bytes = CountingBytes(32);
    for (size_t blockSize : {4, 8, 256})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "block " << blockSize << ", range " << c.rangeBegin << "+"
                                            << c.rangeSize << ", read " << c.readBefore);
            BlockedBytes blocked(bytes, blockSize);
            BlockStreamReader stream;
            stream.Init(&blocked.Cacher(), c.rangeBegin, c.rangeSize);
            stream.SetAlignmentOrigin(c.origin);
            std::vector<uint8_t> before(c.readBefore);
            stream.ReadDirect(before.data(), before.size());
            LogCapture capture;
            stream.Align();
            EXPECT_EQ(stream.GetPosition(), c.expectedPosition);
            EXPECT_FALSE(stream.HasError());

            // A read after the alignment fails exactly when it would pass the range end, as any read there does.
            const size_t rangeEnd = c.rangeBegin + c.rangeSize;
            uint8_t next = 0xFF;
            stream.ReadByte(next);
            if (c.expectedPosition < rangeEnd)
            {
                EXPECT_EQ(next, c.expectedPosition);
                EXPECT_TRUE(capture.Texts().empty());
                EXPECT_EQ(stream.End(), c.expectedPosition + 1);
            }
            else
            {
                EXPECT_EQ(next, 0);
                EXPECT_TRUE(stream.HasError());
                EXPECT_EQ(capture.Count(FormatString("[Position out of bounds! %zu > %zu]", rangeEnd + 1, rangeEnd)),
                          1);
                stream.Align();
                EXPECT_EQ(stream.End(), rangeEnd);
            }
        }
}

TEST(BlockStreamReader, BulkReadsCrossWholeBlocks)
{
    const std::vector<uint8_t> bytes = CountingBytes(100);
    BlockedBytes blocked(bytes, 8);
    BlockStreamReader stream;
    stream.Init(&blocked.Cacher(), 3, 97);
    std::vector<uint8_t> out(90);
    stream.ReadDirect(out.data(), out.size());
    EXPECT_EQ(out, std::vector<uint8_t>(bytes.begin() + 3, bytes.begin() + 93));
    stream.Skip(5);
    uint16_t last = 0;
    stream.Read(last);
    EXPECT_EQ(last, 0x6362);
    EXPECT_EQ(stream.End(), 100u);
}

TEST(MemoryCacherReadBlocks, LastBlockEndsAtTheTotalLength)
{
    const std::vector<uint8_t> bytes = CountingBytes(20);
    BlockedBytes blocked(bytes, 8);
    uint8_t* start = nullptr;
    uint8_t* end = nullptr;
    blocked.Cacher().LockCacheBlock(2, &start, &end);
    EXPECT_EQ(end - start, 4);
    EXPECT_EQ(start[3], 19);
    blocked.Cacher().LockCacheBlock(3, &start, &end);
    EXPECT_EQ(start, end);
    EXPECT_EQ(blocked.Cacher().GetPathName(), "none");
    EXPECT_EQ(blocked.Cacher().GetFileLength(), 20u);
    std::vector<uint8_t> middle(10);
    blocked.Cacher().DirectRead(middle.data(), 7, 10);
    EXPECT_EQ(middle, std::vector<uint8_t>(bytes.begin() + 7, bytes.begin() + 17));
}

TEST(FileCacherRead, KeepsTheTwoMostRecentlyUsedBlocks)
{
    const std::vector<uint8_t> bytes = CountingBytes(40);
    const std::string path = WriteTempFile("serialize_cacher.bin", bytes);
    FileCacherRead cacher(path, 16, 2);
    EXPECT_EQ(cacher.GetFileLength(), 40u);
    uint8_t* start = nullptr;
    uint8_t* end = nullptr;
    for (int32_t block = 0; block < 3; ++block)
    {
        cacher.LockCacheBlock(block, &start, &end);
        EXPECT_EQ(start[0], block * 16);
        EXPECT_EQ(end - start, block == 2 ? 8 : 16);
        cacher.UnlockCacheBlock(block);
    }
    EXPECT_EQ(cacher.GetCachedBlockCount(), 2);
    EXPECT_FALSE(cacher.IsBlockCached(0));
    EXPECT_TRUE(cacher.IsBlockCached(1));
    EXPECT_TRUE(cacher.IsBlockCached(2));

    // Locked blocks are never freed: the cache holds more than its maximum until they are unlocked.
    cacher.LockCacheBlock(1, &start, &end);
    cacher.LockCacheBlock(2, &start, &end);
    cacher.LockCacheBlock(0, &start, &end);
    EXPECT_EQ(cacher.GetCachedBlockCount(), 3);
    cacher.UnlockCacheBlock(2);
    EXPECT_EQ(cacher.GetCachedBlockCount(), 2);
    EXPECT_FALSE(cacher.IsBlockCached(2));
    cacher.UnlockCacheBlock(1);
    cacher.UnlockCacheBlock(0);

    // A block stream over the file reads across its blocks.
    BlockStreamReader stream;
    stream.Init(&cacher, 14, 26);
    uint32_t value = 0;
    stream.Read(value);
    EXPECT_EQ(value, 0x11100F0Eu);
    std::vector<uint8_t> rest(22);
    stream.ReadDirect(rest.data(), rest.size());
    EXPECT_EQ(rest, std::vector<uint8_t>(bytes.begin() + 18, bytes.end()));
    EXPECT_EQ(stream.End(), 40u);
    std::remove(path.c_str());
}

TEST(FileCacherRead, MissingFileReportsOnceAndReadsNothing)
{
    LogCapture capture;
    const std::string path = testing::TempDir() + "serialize_missing.assets";
    FileCacherRead cacher(path, FileCacherRead::kAssetFileBlockSize, FileCacherRead::kAssetFileMaxCachedBlocks);
    EXPECT_EQ(cacher.GetFileLength(), 0u);
    BlockStreamReader stream;
    stream.Init(&cacher, 0, 4);
    uint32_t value = 7;
    stream.Read(value);
    EXPECT_EQ(value, 0u);
    stream.End();
    EXPECT_EQ(LogMessages(capture.Texts()),
              (std::vector<std::string>{"Could not open file " + path + " for read",
                                        "The file '" + path +
                                            "' is corrupted! Remove it and launch tavix again!\n[Position out of "
                                            "bounds! 4 > 0]"}));
    EXPECT_EQ(cacher.GetAddressOfMemory(), nullptr);
}

TEST(BlockStreamWriter, SmallAndBulkWritesCrossBlocks)
{
    BlockMemoryCacheWriter cacher(kMemDynamicArray);
    BlockStreamWriter stream;
    stream.Init(&cacher);
    std::vector<uint8_t> expected;
    for (uint32_t i = 0; i < 100; ++i)
    {
        stream.Write(i * 0x01010101u);
        for (int b = 0; b < 4; ++b)
            expected.push_back(static_cast<uint8_t>(i));
        stream.WriteByte(0xAB);
        expected.push_back(0xAB);
        stream.Align();
        expected.resize(expected.size() + 3, 0);
    }
    const std::vector<uint8_t> bulk = CountingBytes(700);
    stream.WriteDirect(bulk.data(), bulk.size());
    expected.insert(expected.end(), bulk.begin(), bulk.end());
    EXPECT_EQ(stream.GetPosition(), expected.size());
    EXPECT_TRUE(stream.Complete());
    EXPECT_EQ(cacher.GetLockedBlockCount(), 0);
    EXPECT_EQ(cacher.GetBlockCount(), static_cast<int32_t>(expected.size() / 256 + 1));
    EXPECT_EQ(WrittenBytes(cacher), expected);
    EXPECT_EQ(cacher.GetPathName(), "MemoryStream");
}

// One cacher written again and again, as a clone writes each object in turn: every stream starts at the first
// block, and the list keeps exactly the blocks the last stream needed whether it grew or shrank.
TEST(BlockStreamWriter, ACacherReusedForStreamsOfEverySizeHoldsTheLastOne)
{
    BlockMemoryCacheWriter cacher(kMemDynamicArray);
    for (const size_t size : {10, 10, 256, 700, 3, 255, 1024, 0, 40})
    {
        SCOPED_TRACE(size);
        const std::vector<uint8_t> bytes = CountingBytes(size);
        BlockStreamWriter stream;
        stream.Init(&cacher);
        for (uint8_t byte : bytes)
            stream.WriteByte(byte);
        EXPECT_TRUE(stream.Complete());
        EXPECT_EQ(cacher.GetLockedBlockCount(), 0);
        EXPECT_EQ(cacher.GetFileLength(), size);
        EXPECT_EQ(cacher.GetBlockCount(), static_cast<int32_t>(size / 256 + 1));
        EXPECT_EQ(WrittenBytes(cacher), bytes);
    }
}
