// The disk kinds fed directly: write passes over directories in and out of data order, pieces that end inside a
// file, empty files, the CRC over what was written, and the temporary folder's life.
#include "network/download/DiskCacheFileStream.h"

#include "network/download/CachingManager.h"
#include "network/download/DownloadStream.h"
#include "network/tests/CacheHome.h"
#include "network/tests/DownloadFixtures.h"
#include "tests/support/LogCapture.h"

#include "core/FileUtilities.h"
#include "core/MemoryManager.h"

#include <gtest/gtest.h>

using namespace downloadfixture;
using namespace cachehome;

namespace
{
struct Placed
{
    std::string name;
    uint32_t start;  // from the first decoded byte
    Bytes bytes;
};

// A directory listing the entries in the given order, with the data at the offsets they name (gaps are 0xEE).
Bytes DecodedWith(const std::vector<Placed>& entries, uint32_t totalSize)
{
    Bytes out;
    PutU32(out, static_cast<uint32_t>(entries.size()));
    for (const Placed& entry : entries)
    {
        PutText(out, entry.name);
        PutU32(out, entry.start);
        PutU32(out, static_cast<uint32_t>(entry.bytes.size()));
    }
    out.resize(totalSize, 0xEE);
    for (const Placed& entry : entries)
        std::copy(entry.bytes.begin(), entry.bytes.end(), out.begin() + entry.start);
    return out;
}

uint32_t CrcInListOrder(const std::vector<Placed>& entries)
{
    uint32_t running = CRC32Begin();
    for (const Placed& entry : entries)
        running = CRC32Update(running, entry.bytes.data(), entry.bytes.size());
    return CRC32End(running);
}

struct FedResult
{
    std::string error;
    std::string entryFolder;
    int32_t bytesWritten = 0;
};

// The whole file through a disk kind in pieces of the given size, completed when every byte arrived.
FedResult FeedCached(const Bytes& file, size_t pieceSize, uint32_t crc, const std::string& url)
{
    DownloadHeader header;
    EXPECT_EQ(ParseDownloadHeader(header, file.data(), file.data() + file.size()), 0);
    FileStream* stream = CreateDiskCacheFileStream(header, url, 0, crc);
    for (size_t at = header.headerSize; at < file.size() && !stream->HasError(); at += pieceSize)
        stream->Feed(file.data() + at, std::min(pieceSize, file.size() - at));
    if (!stream->HasError() && stream->GetProcessedSize() == stream->GetTotalSize())
        stream->Complete();
    FedResult result;
    result.error = stream->ErrorText();
    result.entryFolder = GetCachingManager().GetCurrentCache()->GetPath(Cache::GetKey(url, 0), false);
    if (stream->GetKind() == 3)
        result.bytesWritten = static_cast<UncompressedFileStreamDiskCache*>(stream)->Writer().BytesWritten();
    else
        result.bytesWritten = static_cast<CompressedFileStreamDiskCache*>(stream)->Writer().BytesWritten();
    TAVIX_DELETE(stream, kMemFile);
    return result;
}

Bytes StoredFile(const Bytes& decoded)
{
    HeaderFields fields;
    fields.levels = {{0, static_cast<uint32_t>(decoded.size())}};
    return MakeFile(fields, decoded);
}

Bytes CompressedFile(const Bytes& decoded)
{
    HeaderFields fields;
    fields.signature = "TavixWeb";
    fields.levels = {{0, static_cast<uint32_t>(decoded.size())}};
    return MakeFile(fields, LzmaSection(decoded));
}

class DiskCacheStreamTest : public testing::Test
{
public:
    void SetUp() override
    {
        GetCachingManager().Initialize();
        ASSERT_TRUE(WaitFor([] { return GetCachingManager().GetCurrentCache()->Ready(); }));
    }

    TemporaryCacheHome home;
    LogCapture log;
};
}

TEST_F(DiskCacheStreamTest, WritePassesPlaceEveryFileWhateverTheDirectoryOrder)
{
    // The directory takes 4 + (6 + 8) x 3 = 46 bytes; the files follow it.
    const Placed a{"a.bin", 46, Noise(1000, 1)};
    const Placed b{"b.bin", 1046, Noise(3000, 2)};
    const Placed empty{"empty", 4046, {}};
    const uint32_t total = 4046;
    struct PassCase
    {
        const char* name;
        std::vector<Placed> entries;
        bool compressed;
        size_t pieceSize;
        std::string error;
    };
    const PassCase cases[] = {
        // The first piece holds the whole directory; the files then arrive 60 bytes at a time.
        {"in data order, 60-byte pieces", {a, b, empty}, false, 60, ""},
        // A stored piece is written only after the directory was read from it.
        {"the directory cut by the first piece", {a, b, empty}, false, 40, kDownloadCantReadDirectory},
        {"in data order, one piece", {a, b, empty}, false, 100000, ""},
        {"in data order, compressed", {a, b, empty}, true, 333, ""},
        {"out of order, one piece", {b, a, empty}, false, 100000, ""},
        // The piece from 1000 holds a's end and b's start: b, listed first, waits a pass for a to close.
        {"out of order, b waiting for a", {b, a, empty}, false, 1000, ""},
        // b is still open when the piece ends while a, listed after it, starts in the piece: b is set aside
        // half-written and continued in place in the next piece.
        {"out of order, the later file open across the piece", {b, a, empty}, false, 1500, ""},
        {"out of order, compressed in small pieces", {b, empty, a}, true, 200, ""},
    };
    int index = 0;
    for (const PassCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Bytes decoded = DecodedWith(c.entries, total);
        const Bytes file = c.compressed ? CompressedFile(decoded) : StoredFile(decoded);
        const std::string url = "http://host/passes" + std::to_string(index++) + ".dl";
        const FedResult result = FeedCached(file, c.pieceSize, CrcInListOrder(c.entries), url);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(Names(home.Temp()), std::vector<std::string>{});
        if (!c.error.empty())
        {
            EXPECT_FALSE(Exists(result.entryFolder));
            continue;
        }
        EXPECT_EQ(Names(result.entryFolder), (std::vector<std::string>{"__info", "a.bin", "b.bin", "empty"}));
        EXPECT_TRUE(ReadText(result.entryFolder + "/a.bin") == std::string(a.bytes.begin(), a.bytes.end()));
        EXPECT_TRUE(ReadText(result.entryFolder + "/b.bin") == std::string(b.bytes.begin(), b.bytes.end()));
        EXPECT_EQ(ReadText(result.entryFolder + "/empty"), "");
        // Every data byte once, plus the info text.
        EXPECT_EQ(result.bytesWritten, static_cast<int32_t>(1000 + 3000 + ReadText(result.entryFolder + "/__info").size()));
    }
}

TEST_F(DiskCacheStreamTest, TheCrcRunsOverTheFilesInDirectoryOrder)
{
    const Placed a{"a.bin", 32, Noise(500, 7)};
    const Placed b{"b.bin", 532, Noise(700, 8)};
    // Listed b first: the expected CRC is over b's bytes, then a's, not over the data in file order.
    const std::vector<Placed> listed = {b, a};
    const Bytes decoded = DecodedWith(listed, 1232);
    const uint32_t listOrder = CrcInListOrder(listed);
    const uint32_t dataOrder = CrcInListOrder({a, b});
    ASSERT_NE(listOrder, dataOrder);
    for (bool compressed : {false, true})
    {
        SCOPED_TRACE(compressed ? "compressed" : "stored");
        const Bytes file = compressed ? CompressedFile(decoded) : StoredFile(decoded);
        const FedResult wrong = FeedCached(file, 100, dataOrder, "http://host/crc.dl");
        EXPECT_EQ(wrong.error, FormatString(kDownloadCrcMismatch, dataOrder, listOrder));
        EXPECT_FALSE(Exists(wrong.entryFolder));
        const FedResult right = FeedCached(file, 100, listOrder, "http://host/crc.dl");
        EXPECT_EQ(right.error, "");
        EXPECT_TRUE(Exists(right.entryFolder + "/b.bin"));
        DeleteFileOrDirectory(right.entryFolder);
        EXPECT_EQ(Names(home.Temp()), std::vector<std::string>{});
    }
}

TEST_F(DiskCacheStreamTest, TheTemporaryFolderHoldsItsLockWhileTheStreamLives)
{
    const Bytes file = HandStored(TwoEntries());
    DownloadHeader header;
    ASSERT_EQ(ParseDownloadHeader(header, file.data(), file.data() + file.size()), 0);
    FileStream* stream = CreateDiskCacheFileStream(header, "http://host/locked.dl", 0, 0);
    stream->Feed(file.data() + header.headerSize, 5000);
    ASSERT_EQ(stream->ErrorText(), "");
    const std::vector<std::string> temp = Names(home.Temp());
    ASSERT_EQ(temp.size(), 1u);
    const std::string folder = home.Temp() + "/" + temp[0];
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"__lock", "alpha.txt", "dir"}));
    // Start-up cleaning and eviction see the folder as in use.
    EXPECT_TRUE(IsPathInUse(folder));
    CleanCachingTempFolder();
    EXPECT_TRUE(Exists(folder));
    TAVIX_DELETE(stream, kMemFile);
    EXPECT_FALSE(Exists(folder));
}

TEST_F(DiskCacheStreamTest, WithoutACacheFolderTheStreamFailsBeforeWriting)
{
    CachingPlatformHooks hooks;
    hooks.libraryFolder = [] { return std::string(); };
    hooks.setNoBackupAttribute = [](const char*) {};
    SetCachingPlatformHooks(hooks);
    const Bytes file = HandStored(TwoEntries());
    DownloadHeader header;
    ASSERT_EQ(ParseDownloadHeader(header, file.data(), file.data() + file.size()), 0);
    FileStream* stream = CreateDiskCacheFileStream(header, "http://host/nowhere.dl", 0, 0);
    EXPECT_EQ(stream->ErrorText(), kCacheCantWriteFile);
    stream->Feed(file.data() + header.headerSize, 5000);
    EXPECT_EQ(stream->GetProcessedSize(), 0u);
    TAVIX_DELETE(stream, kMemFile);
    // The stream that could not be cached goes on in memory.
    DownloadStream* download = DownloadStream::Create("http://host/nowhere.dl", 0, 0);
    DownloadStream::Retain(download);
    DownloadStream::FeedData(download, file.data(), static_cast<int32_t>(file.size()), true);
    DownloadStream::WaitForThread(download);
    EXPECT_FALSE(download->Failed());
    EXPECT_EQ(download->CacheName(), "");
    EXPECT_EQ(CollectResult(download).files.at("alpha.txt"), TwoEntries()[0].bytes);
    DownloadStream::Release(download);
}
