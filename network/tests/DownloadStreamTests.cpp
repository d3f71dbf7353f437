// Download streams fed directly: stored and compressed files in small pieces and at once, the level step while
// bytes arrive, the done rule with and without a CRC, every failure, back-pressure, the pool and the shared
// dictionary, and the stream's end while its thread runs.
#include "network/download/DownloadFileWriter.h"
#include "network/download/DownloadFormat.h"
#include "network/download/DownloadStream.h"

#include "core/FormatString.h"
#include "network/tests/DownloadFixtures.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace downloadfixture;

namespace
{
Bytes Packed(const std::vector<Entry>& entries, bool stored, uint32_t& outCrc)
{
    std::vector<DownloadPackFile> files;
    for (const Entry& entry : entries)
        files.push_back({entry.name, entry.bytes});
    DownloadPackOptions options;
    options.stored = stored;
    Bytes bytes;
    std::string error;
    EXPECT_TRUE(WriteDownloadFile(files, options, bytes, outCrc, error)) << error;
    return bytes;
}

void ExpectEntries(const DownloadResult& result, const std::vector<Entry>& entries)
{
    EXPECT_EQ(result.error, "");
    ASSERT_EQ(result.names.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
    {
        EXPECT_EQ(result.names[i], entries[i].name);
        EXPECT_EQ(result.files.at(entries[i].name), entries[i].bytes) << entries[i].name;
    }
}

class DownloadStreamTest : public testing::Test
{
protected:
    void TearDown() override { DownloadStream::HoldThreadsForTests(false); }

    // Two full blocks: the first file decoded, the second not yet. Returns the bytes fed.
    static size_t FeedTwoBlocks(DownloadStream* stream, const Bytes& file)
    {
        DownloadStream::FeedData(stream, file.data(), static_cast<int32_t>(2 * kDownloadBlockSize), false);
        return 2 * kDownloadBlockSize;
    }
    // Frames of the level step until the first level is published.
    static bool WaitForFirstLevel(DownloadStream* stream)
    {
        return WaitFor([stream] {
            UpdateDownloadStreams();
            return stream->LevelsComplete() == 1;
        });
    }
    LogCapture log;
};
}

TEST_F(DownloadStreamTest, StoredAndCompressedFilesGiveTheSameListInAnyPieceSize)
{
    uint32_t packedCrc = 0;
    const Bytes packedStored = Packed(TwoEntries(), true, packedCrc);
    uint32_t packedCompressedCrc = 0;
    const Bytes packedCompressed = Packed(TwoEntries(), false, packedCompressedCrc);
    const uint32_t crc = FilesCrc(TwoEntries());
    EXPECT_EQ(packedCrc, crc);
    EXPECT_EQ(packedCompressedCrc, crc);

    struct Case
    {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"stored by hand", HandStored(TwoEntries())},
        {"compressed by hand", HandCompressed(TwoEntries())},
        {"stored by pack", packedStored},
        {"compressed by pack", packedCompressed},
    };
    for (const Case& c : cases)
    {
        for (size_t pieceSize : {size_t{7}, c.file.size()})
        {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(pieceSize));
            const DownloadResult result = RunDownload(c.file, pieceSize, crc);
            EXPECT_TRUE(result.done);
            EXPECT_FALSE(result.failed);
            EXPECT_EQ(result.levelsComplete, 2);
            ExpectEntries(result, TwoEntries());
        }
    }
}

TEST_F(DownloadStreamTest, LevelsArePublishedOneAtATimeWhileBytesArrive)
{
    for (const bool compressed : {false, true})
    {
        SCOPED_TRACE(compressed ? "compressed" : "stored");
        // One level of two needed, no CRC: usable once the first file is in.
        const Bytes file = compressed ? HandCompressed(TwoEntries(), 1) : HandStored(TwoEntries(), 1);
        DownloadStream* stream = DownloadStream::Create(nullptr, 0, 0);
        DownloadStream::Retain(stream);
        const size_t firstPart = FeedTwoBlocks(stream, file);
        ASSERT_TRUE(WaitForFirstLevel(stream));
        EXPECT_TRUE(DownloadStream::IsDone(stream));
        EXPECT_TRUE(stream->IsLinked());
        DownloadResult early = CollectResult(stream);
        ASSERT_EQ(early.names, std::vector<std::string>{"alpha.txt"});
        EXPECT_EQ(early.files["alpha.txt"], TwoEntries()[0].bytes);

        DownloadStream::FeedData(stream, file.data() + firstPart, static_cast<int32_t>(file.size() - firstPart),
                                 true);
        DownloadStream::WaitForThread(stream);
        EXPECT_EQ(stream->LevelsComplete(), 2);
        EXPECT_FALSE(stream->IsLinked());
        ExpectEntries(CollectResult(stream), TwoEntries());
        DownloadStream::Release(stream);
    }
}

TEST_F(DownloadStreamTest, WithACrcTheStreamIsDoneOnlyAfterTheWholeFileWasCompared)
{
    const Bytes file = HandStored(TwoEntries(), 1);
    DownloadStream* stream = DownloadStream::Create(nullptr, 0, FilesCrc(TwoEntries()));
    DownloadStream::Retain(stream);
    const size_t firstPart = FeedTwoBlocks(stream, file);
    ASSERT_TRUE(WaitForFirstLevel(stream));
    EXPECT_TRUE(stream->Usable());
    EXPECT_FALSE(DownloadStream::IsDone(stream));
    DownloadStream::FeedData(stream, file.data() + firstPart, static_cast<int32_t>(file.size() - firstPart), true);
    ASSERT_TRUE(WaitFor([&] { return stream->Finished(); }));
    EXPECT_TRUE(DownloadStream::IsDone(stream));
    EXPECT_FALSE(stream->Failed());
    DownloadStream::Release(stream);
}

TEST_F(DownloadStreamTest, FailuresEndTheStreamWithTheirText)
{
    for (const FailureCase& c : FailureCases())
    {
        SCOPED_TRACE(c.name);
        const int excessBefore = log.Count("Processing more than expected");
        const DownloadResult result = RunDownload(c.file, 7000, c.crc);
        EXPECT_TRUE(result.done);
        EXPECT_TRUE(result.failed);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(log.Count("Processing more than expected") - excessBefore, c.excessLines);
    }
}

TEST_F(DownloadStreamTest, AFileWithoutLevelsIsUsableOnceFinished)
{
    HeaderFields fields;
    fields.levelsNeeded = 0;
    const std::vector<Entry> entries = {{"only", Noise(10, 9)}};
    const DownloadResult result = RunDownload(MakeFile(fields, MakeDecoded(entries)), 100);
    EXPECT_TRUE(result.done);
    EXPECT_FALSE(result.failed);
    EXPECT_EQ(result.names, std::vector<std::string>{"only"});
}

TEST_F(DownloadStreamTest, TheFeedingSideStopsAtNineBlocksOutUntilTheThreadGoesOn)
{
    const std::vector<Entry> entries = {{"big", Noise(14 * kDownloadBlockSize, 21)}};
    HeaderFields fields;
    fields.levels = LevelsClosingEach(entries);
    const Bytes file = MakeFile(fields, MakeDecoded(entries));
    DownloadStream::HoldThreadsForTests(true);
    DownloadStream* stream = DownloadStream::Create(nullptr, 0, 0);
    DownloadStream::Retain(stream);
    std::atomic<bool> fed{false};
    std::thread feeder([&] {
        DownloadStream::FeedData(stream, file.data(), static_cast<int32_t>(file.size()), true);
        fed = true;
    });
    ASSERT_TRUE(WaitFor([&] { return stream->BlocksOut() == kDownloadMaxBlocksOut; }));
    // Held: a tenth block is never taken while the thread does not return one.
    for (int i = 0; i < 20; ++i)
    {
        EXPECT_FALSE(fed.load());
        EXPECT_EQ(stream->BlocksOut(), kDownloadMaxBlocksOut);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    DownloadStream::HoldThreadsForTests(false);
    feeder.join();
    EXPECT_TRUE(fed.load());
    DownloadStream::WaitForThread(stream);
    EXPECT_FALSE(stream->Failed()) << stream->ErrorText();
    EXPECT_EQ(stream->BlocksOut(), 0);
    EXPECT_LE(DownloadBlockPoolSpareCount(), kDownloadMaxSpareBlocks);
    EXPECT_EQ(CollectResult(stream).files["big"], entries[0].bytes);
    DownloadStream::Release(stream);
}

TEST_F(DownloadStreamTest, ThePoolKeepsAtMostFourSpareBlocks)
{
    std::atomic<int32_t> blocksOut{0};
    std::atomic<bool> failed{false};
    std::vector<uint8_t*> blocks;
    for (int i = 0; i < 7; ++i)
        blocks.push_back(AcquireDownloadBlock(blocksOut, failed));
    EXPECT_EQ(blocksOut.load(), 7);
    for (uint8_t* block : blocks)
        ReleaseDownloadBlock(blocksOut, block);
    EXPECT_EQ(blocksOut.load(), 0);
    EXPECT_EQ(DownloadBlockPoolSpareCount(), kDownloadMaxSpareBlocks);
    // The most recently returned spare comes back first.
    uint8_t* again = AcquireDownloadBlock(blocksOut, failed);
    EXPECT_EQ(again, blocks[3]);
    ReleaseDownloadBlock(blocksOut, again);
    // A failed stream at its limit gives up instead of waiting.
    std::atomic<int32_t> full{kDownloadMaxBlocksOut};
    failed = true;
    EXPECT_EQ(AcquireDownloadBlock(full, failed), nullptr);
    EXPECT_EQ(full.load(), kDownloadMaxBlocksOut);
}

TEST_F(DownloadStreamTest, DownloadsInARowShareTheDictionaryAndAConcurrentOneAllocatesItsOwn)
{
    const Bytes file = HandCompressed(TwoEntries());
    const LzmaDecoderMemoryCounts before = GetLzmaDecoderMemoryCounts();
    RunDownload(file, file.size());
    RunDownload(file, file.size());
    const LzmaDecoderMemoryCounts inRow = GetLzmaDecoderMemoryCounts();
    EXPECT_EQ(inRow.sharedHandedOut - before.sharedHandedOut, 2u);
    // At most the buffer's own first allocation.
    EXPECT_LE(inRow.dictionaryAllocations - before.dictionaryAllocations, 1u);

    // The first stream holds the dictionary (its decoder is set up, the final piece not fed) while the second runs.
    DownloadStream* holding = DownloadStream::Create(nullptr, 0, 0);
    DownloadStream::Retain(holding);
    DownloadStream::FeedData(holding, file.data(), static_cast<int32_t>(kDownloadBlockSize), false);
    ASSERT_TRUE(WaitFor([&] { return GetLzmaDecoderMemoryCounts().sharedHandedOut == inRow.sharedHandedOut + 1; }));
    const DownloadResult second = RunDownload(file, file.size());
    ExpectEntries(second, TwoEntries());
    const LzmaDecoderMemoryCounts concurrent = GetLzmaDecoderMemoryCounts();
    EXPECT_EQ(concurrent.sharedHandedOut, inRow.sharedHandedOut + 1);
    EXPECT_EQ(concurrent.dictionaryAllocations, inRow.dictionaryAllocations + 1);
    DownloadStream::Release(holding);
}

TEST_F(DownloadStreamTest, ReleasingMidDownloadEndsTheThreadAndFinishingAnUnfedStreamReturns)
{
    const Bytes file = HandCompressed(TwoEntries());
    DownloadStream* stream = DownloadStream::Create(nullptr, 0, 0);
    DownloadStream::Retain(stream);
    DownloadStream::FeedData(stream, file.data(), static_cast<int32_t>(kDownloadBlockSize + 100), false);
    ASSERT_TRUE(WaitFor([&] { return stream->GetFileStream() != nullptr; }));
    // The final piece never comes: waiting for the thread would wait forever, so it returns.
    DownloadStream::WaitForThread(stream);
    EXPECT_FALSE(stream->Finished());
    const auto start = std::chrono::steady_clock::now();
    DownloadStream::Release(stream);
    // The thread sees the stop flag before its next sleep ends.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST_F(DownloadStreamTest, ShutdownJoinsStreamsStillRunning)
{
    const Bytes file = HandStored(TwoEntries());
    DownloadStream* stream = DownloadStream::Create(nullptr, 0, 0);
    DownloadStream::Retain(stream);
    DownloadStream::FeedData(stream, file.data(), 1000, false);
    ASSERT_TRUE(stream->IsLinked());
    ShutdownDownloadStreams();
    EXPECT_FALSE(stream->IsLinked());
    EXPECT_FALSE(DownloadStream::IsDone(stream));
    DownloadStream::Release(stream);
}

TEST_F(DownloadStreamTest, AnOutsideDictionarySizeDoesNotSizeTheDecodersMemory)
{
    // A 4 GiB dictionary in the LZMA header: the decoder needs no more than the data can reach.
    const Bytes decoded = MakeDecoded(TwoEntries());
    Bytes section = LzmaSection(decoded);
    for (int i = 1; i <= 4; ++i)
        section[i] = 0xFF;
    HeaderFields fields;
    fields.signature = "TavixWeb";
    fields.levels = LevelsClosingEach(TwoEntries());
    fields.levelsNeeded = 2;
    const LzmaDecoderMemoryCounts before = GetLzmaDecoderMemoryCounts();
    const DownloadResult result = RunDownload(MakeFile(fields, section), 50000);
    ExpectEntries(result, TwoEntries());
    // Clamped to the 8 MiB floor, the request takes the shared buffer.
    EXPECT_EQ(GetLzmaDecoderMemoryCounts().sharedHandedOut, before.sharedHandedOut + 1);
}

TEST_F(DownloadStreamTest, DroppedExcessBytesPublishNoLevel)
{
    // The header says 200000 data bytes fewer than follow: every block passes the expected size and is dropped.
    const Bytes decoded = MakeDecoded(TwoEntries());
    HeaderFields fields;
    fields.levels = LevelsClosingEach(TwoEntries());
    fields.levelsNeeded = 1;
    fields.completeSize = static_cast<uint32_t>(MakeHeader(fields).size() + decoded.size() - 200000);
    const Bytes file = MakeFile(fields, decoded);
    DownloadStream* stream = DownloadStream::Create(nullptr, 0, 0);
    DownloadStream::Retain(stream);
    DownloadStream::FeedData(stream, file.data(), static_cast<int32_t>(file.size()), false);
    // The full blocks are processed; their bytes counted as written, none kept.
    ASSERT_TRUE(WaitFor([&] {
        FileStream* files = stream->GetFileStream();
        return files != nullptr && files->GetProcessedSize() == 2 * kDownloadBlockSize - MakeHeader(fields).size();
    }));
    UpdateDownloadStreams();
    EXPECT_EQ(stream->LevelsComplete(), 0);
    EXPECT_FALSE(DownloadStream::IsDone(stream));
    DownloadStream::FeedData(stream, nullptr, 0, true);
    DownloadStream::WaitForThread(stream);
    EXPECT_TRUE(DownloadStream::IsDone(stream));
    EXPECT_EQ(stream->ErrorText(), kDownloadBadFileLength);
    EXPECT_EQ(stream->LevelsComplete(), 0);
    DownloadStream::Release(stream);
}
