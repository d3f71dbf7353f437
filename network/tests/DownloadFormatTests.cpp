// Download file format: the header check over hand-written bytes, the readers, the directory of the memory kinds
// with its range checks, and what the CRC covers.
#include "network/download/DownloadFormat.h"
#include "network/download/FileStream.h"

#include "core/FormatString.h"
#include "network/tests/DownloadFixtures.h"

#include <gtest/gtest.h>

using namespace downloadfixture;

namespace
{
Bytes TextBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

Bytes Cut(Bytes bytes, size_t dropped)
{
    bytes.resize(bytes.size() - dropped);
    return bytes;
}

HeaderFields TwoLevels(uint32_t version, uint32_t needed)
{
    HeaderFields fields;
    fields.version = version;
    fields.levelsNeeded = needed;
    fields.levels = {{5, 100}, {6, 250}};
    fields.completeSize = 777;
    return fields;
}
}

TEST(DownloadHeader, AnswersAndRecordsFollowTheFieldsInFileOrder)
{
    HeaderFields v3 = TwoLevels(3, 2);
    v3.signature = "TavixWeb";
    HeaderFields padded = TwoLevels(3, 1);
    padded.padding = 10;
    HeaderFields v3NoReserved = TwoLevels(3, 1);
    // Bytes end right after the complete size; the header size is made to fit them.
    const Bytes v3Full = MakeHeader(v3NoReserved);
    v3NoReserved.headerSizeOverride = static_cast<int64_t>(v3Full.size() - 4);
    HeaderFields v2NoSize = TwoLevels(2, 1);
    const Bytes v2Full = MakeHeader(v2NoSize);
    v2NoSize.headerSizeOverride = static_cast<int64_t>(v2Full.size() - 4);
    HeaderFields none = TwoLevels(3, 0);
    none.levels.clear();

    struct Case
    {
        const char* name;
        Bytes bytes;
        int answer;
        uint32_t version;
        uint32_t needed;
        size_t levelCount;
        uint32_t completeSize;
        bool compressed;
    };
    const Case cases[] = {
        {"seven letters of the signature", TextBytes("TavixWe"), 1, 0, 0, 0, 0, false},
        {"the whole signature without its NUL", TextBytes("TavixWeb"), 1, 0, 0, 0, 0, false},
        {"a first text that can no longer be a signature", TextBytes("TavixWx"), 2, 0, 0, 0, 0, false},
        {"nine bytes without a NUL", TextBytes("TavixWebX"), 2, 0, 0, 0, 0, false},
        {"another signature", Cut(MakeHeader([] { HeaderFields f; f.signature = "TavixZip"; return f; }()), 0), 2, 0,
         0, 0, 0, false},
        {"header size beyond the bytes though every field is there", Cut(MakeHeader(padded), 4), 1, 0, 0, 0, 0,
         false},
        {"levels needed above the count", MakeHeader(TwoLevels(3, 3)), 2, 0, 0, 0, 0, false},
        {"levels needed equal to the count", MakeHeader(TwoLevels(3, 2)), 0, 3, 2, 2, 777, false},
        {"no levels, none needed", MakeHeader(none), 0, 3, 0, 0, 777, false},
        {"version 1 reads no complete size", MakeHeader(TwoLevels(1, 1)), 0, 1, 1, 2, 0, false},
        {"version 2 reads one more word", MakeHeader(TwoLevels(2, 1)), 0, 2, 1, 2, 777, false},
        {"version 2 without that word", Cut(v2Full, 4), 1, 0, 0, 0, 0, false},
        {"version 3 reads the word and skips four bytes", MakeHeader(v3), 0, 3, 2, 2, 777, true},
        {"version 3 without the four bytes", Cut(MakeHeader(v3NoReserved), 4), 1, 0, 0, 0, 0, false},
        {"a level table beyond the bytes", Cut(MakeHeader(TwoLevels(1, 1)), 4), 1, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DownloadHeader header;
        const int answer = ParseDownloadHeader(header, c.bytes.data(), c.bytes.data() + c.bytes.size());
        ASSERT_EQ(answer, c.answer);
        EXPECT_EQ(header.parsed, answer == 0);
        if (answer != 0)
            continue;
        EXPECT_EQ(header.formatVersion, c.version);
        EXPECT_EQ(header.firstText, "one");
        EXPECT_EQ(header.secondText, "two");
        EXPECT_EQ(header.unnamedWord, 0x01020304u);
        EXPECT_EQ(header.levelsNeeded, c.needed);
        EXPECT_EQ(header.completeFileSize, c.completeSize);
        EXPECT_EQ(header.compressed, c.compressed);
        ASSERT_EQ(header.levels.size(), c.levelCount);
        if (c.levelCount == 2)
        {
            // The first value in the low half, the level end in the high half.
            EXPECT_EQ(header.levels[0], (uint64_t{100} << 32) | 5u);
            EXPECT_EQ(DownloadLevelEnd(header.levels[1]), 250u);
            EXPECT_EQ(static_cast<uint32_t>(header.levels[1]), 6u);
        }
    }
}

TEST(DownloadHeader, HeaderSizeCountsFromTheFirstByteAndPaddingIsIgnored)
{
    HeaderFields fields = TwoLevels(3, 1);
    fields.padding = 9;
    const Bytes bytes = MakeHeader(fields);
    DownloadHeader header;
    ASSERT_EQ(ParseDownloadHeader(header, bytes.data(), bytes.data() + bytes.size()), 0);
    EXPECT_EQ(header.headerSize, bytes.size());
}

TEST(DownloadHeader, AHugeLevelCountAsksForMoreBytesWithoutReservingTheTable)
{
    Bytes bytes;
    PutText(bytes, "TavixRaw");
    PutU32(bytes, 3);
    PutText(bytes, "");
    PutText(bytes, "");
    PutU32(bytes, 0);
    PutU32(bytes, 0);           // header size 0 passes the size check
    PutU32(bytes, 0);           // levels needed
    PutU32(bytes, 0xFFFFFFFFu); // level count: 32 GiB of rows
    DownloadHeader header;
    EXPECT_EQ(ParseDownloadHeader(header, bytes.data(), bytes.data() + bytes.size()), 1);
    EXPECT_TRUE(header.levels.empty());
}

TEST(DownloadReaders, ReadOnlyWhatLiesBeforeTheEnd)
{
    const Bytes bytes = {0x12, 0x34, 0x56, 0x78, 'a', 'b', 0, 'c'};
    const uint8_t* cursor = bytes.data();
    uint32_t value = 0;
    ASSERT_TRUE(ReadBigEndianUInt32(cursor, bytes.data() + bytes.size(), value));
    EXPECT_EQ(value, 0x12345678u);
    std::string text;
    ASSERT_TRUE(ReadTerminatedString(cursor, bytes.data() + bytes.size(), text));
    EXPECT_EQ(text, "ab");
    EXPECT_EQ(cursor, bytes.data() + 7);
    // "c" has no NUL; three bytes are no word: the cursor stays.
    EXPECT_FALSE(ReadTerminatedString(cursor, bytes.data() + bytes.size(), text));
    EXPECT_FALSE(ReadBigEndianUInt32(cursor, bytes.data() + bytes.size(), value));
    EXPECT_EQ(cursor, bytes.data() + 7);
}

namespace
{
// A stored memory stream fed the decoded bytes at once and completed.
std::string CompleteStored(const Bytes& decoded, uint32_t crc, std::vector<FileEntry>* outFiles = nullptr)
{
    UncompressedFileStream stream;
    stream.SetExpectedTotalSize(decoded.size());
    stream.SetExpectedCRC(crc);
    stream.Feed(decoded.data(), decoded.size());
    stream.Complete();
    if (outFiles != nullptr)
        *outFiles = stream.Files();
    return stream.ErrorText();
}

Bytes DirectoryOf(const std::vector<std::tuple<std::string, uint32_t, uint32_t>>& rows, size_t totalSize,
                  bool dropLastNul = false)
{
    Bytes out;
    PutU32(out, static_cast<uint32_t>(rows.size()));
    for (const auto& [name, start, size] : rows)
    {
        PutText(out, name);
        PutU32(out, start);
        PutU32(out, size);
    }
    if (dropLastNul)
    {
        // Only the count and a name that runs to the end of the data.
        out.resize(4);
        out.resize(totalSize, 'n');
    }
    out.resize(std::max(out.size(), totalSize), 0x33);
    return out;
}
}

TEST(DownloadDirectory, EntriesAreNormalisedAndBadRangesFailTheDirectory)
{
    struct Case
    {
        const char* name;
        Bytes decoded;
        std::string error;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"two entries", DirectoryOf({{"a/./b.txt", 40, 10}, {"../../c.bin", 50, 14}}, 64), "",
         {"a/b.txt", "c.bin"}},
        {"no entries", DirectoryOf({}, 4), "", {}},
        {"a name without its NUL", DirectoryOf({{"x", 0, 0}}, 300, true), kDownloadCantReadDirectory, {}},
        {"an entry missing its size", Cut(DirectoryOf({{"x", 20, 2}}, 4 + 2 + 8), 4), kDownloadCantReadDirectory,
         {}},
        {"start plus size wraps in 32 bits", DirectoryOf({{"ok", 30, 2}, {"w", 0xFFFFFFF0u, 0x20}}, 64),
         kDownloadCantReadDirectory, {"ok"}},
        {"a range past the decoded data", DirectoryOf({{"p", 30, 35}}, 64), kDownloadCantReadDirectory, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<FileEntry> files;
        EXPECT_EQ(CompleteStored(c.decoded, 0, &files), c.error);
        std::vector<std::string> names;
        for (const FileEntry& entry : files)
            names.push_back(entry.name);
        // Entries added before a failure stay.
        EXPECT_EQ(names, c.names);
    }
}

TEST(DownloadDirectory, TheCrcCoversTheContainedFilesOnly)
{
    const std::vector<Entry> entries = {{"first", Noise(3000, 1)}, {"second", Noise(250000, 2)}};
    const Bytes decoded = MakeDecoded(entries);
    const uint32_t filesCrc = FilesCrc(entries);
    const uint32_t wholeCrc = ComputeCrc32(decoded.data(), decoded.size());
    ASSERT_NE(filesCrc, wholeCrc);
    EXPECT_EQ(CompleteStored(decoded, filesCrc), "");
    EXPECT_EQ(CompleteStored(decoded, wholeCrc), FormatString(kDownloadCrcMismatch, wholeCrc, filesCrc));
    EXPECT_EQ(FormatString(kDownloadCrcMismatch, 0xABCu, 0x12u),
              "CRC Mismatch. Provided abc, calculated 12 from downloaded data. Will not load AssetBundle");
}

TEST(DownloadDirectory, AMemoryStreamListsOnlyFilesDecodedCompletely)
{
    const std::vector<Entry> entries = {{"small", Noise(500, 3)}, {"large", Noise(200000, 4)}};
    const Bytes decoded = MakeDecoded(entries);
    UncompressedFileStream stream;
    stream.SetExpectedTotalSize(decoded.size());
    const size_t firstPart = 32 + 500 + 1000;  // directory (4 + 2 * 14), all of "small", a little of "large"
    stream.Feed(decoded.data(), firstPart);
    ASSERT_TRUE(stream.ParseDirectoryFromBlocks(true));
    ASSERT_EQ(stream.Files().size(), 1u);
    EXPECT_EQ(stream.Files()[0].name, "small");
    stream.Feed(decoded.data() + firstPart, decoded.size() - firstPart);
    stream.Complete();
    EXPECT_EQ(stream.ErrorText(), "");
    std::vector<uint8_t> large;
    ASSERT_TRUE(stream.ReadContainedFile("large", large));
    EXPECT_EQ(large, entries[1].bytes);
}

TEST(DownloadDirectory, AQuietParseOfAnIncompleteDirectoryLeavesNoError)
{
    const Bytes decoded = MakeDecoded({{"name", Noise(100, 5)}});
    UncompressedFileStream stream;
    stream.SetExpectedTotalSize(decoded.size());
    stream.Feed(decoded.data(), 6);  // the count and half a name
    EXPECT_FALSE(stream.ParseDirectoryFromBlocks(true));
    EXPECT_EQ(stream.ErrorText(), "");
    EXPECT_FALSE(stream.ParseDirectoryFromBlocks(false));
    EXPECT_EQ(stream.ErrorText(), kDownloadCantReadDirectory);
}
