// Cached download files over real web requests: the contained files and their "__info" land in the cache's entry
// folder, a later download of the key replaces them, and every failure, abort, early release or lack of room
// leaves neither a new entry nor a temporary folder behind.
#include "core/WWW.h"
#include "kits/ios/RunLoop.h"
#include "kits/ios/URLConnection.h"
#include "network/download/CachingManager.h"
#include "network/download/DiskCacheFileStream.h"
#include "network/download/DownloadFileWriter.h"
#include "network/iPhoneWWW.h"
#include "network/tests/CacheHome.h"
#include "network/tests/DownloadFixtures.h"
#include "shell/tests/http/DownloadRequestFixture.h"
#include "shell/ShellHttp.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <fstream>

using namespace downloadfixture;
using namespace cachehome;

namespace
{
constexpr int32_t kVersion = 3;  // the version every request of the shared fixture carries

Bytes Packed(const std::vector<Entry>& entries, bool stored, uint32_t& outCrc)
{
    std::vector<DownloadPackFile> files;
    for (const Entry& entry : entries)
        files.push_back({entry.name, entry.bytes});
    Bytes bytes;
    std::string error;
    EXPECT_TRUE(WriteDownloadFile(files, DownloadPackOptions{stored, -1}, bytes, outCrc, error)) << error;
    return bytes;
}

std::string TextOf(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Makes a folder's file impossible to delete for the test's life: immutable where the file system allows it (also
// for root), else a folder without write permission.
class Undeletable
{
public:
    explicit Undeletable(const std::string& folder) : m_File(folder + "/pinned.bin")
    {
        WriteText(m_File, "pinned");
        const int descriptor = open(m_File.c_str(), O_RDONLY);
        int flags = 0;
        if (descriptor >= 0 && ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0)
        {
            flags |= FS_IMMUTABLE_FL;
            m_Immutable = ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (descriptor >= 0)
            close(descriptor);
        if (!m_Immutable && geteuid() != 0)
        {
            std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
            m_Folder = folder;
        }
    }
    ~Undeletable()
    {
        if (m_Immutable)
        {
            const int descriptor = open(m_File.c_str(), O_RDONLY);
            int flags = 0;
            if (descriptor >= 0 && ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0)
            {
                flags &= ~FS_IMMUTABLE_FL;
                ioctl(descriptor, FS_IOC_SETFLAGS, &flags);
            }
            if (descriptor >= 0)
                close(descriptor);
        }
        if (!m_Folder.empty())
            std::filesystem::permissions(m_Folder, std::filesystem::perms::owner_all);
    }
    bool Works() const { return m_Immutable || !m_Folder.empty(); }

private:
    std::string m_File;
    std::string m_Folder;
    bool m_Immutable = false;
};

class CachedDownloadRequestTest : public DownloadRequestTest
{
public:
    void SetUp() override
    {
        DownloadRequestTest::SetUp();
        GetCachingManager().Initialize();
        ASSERT_TRUE(server->Running()) << server->Error();
    }

    void ReleaseAll()
    {
        for (WWW* request : requests)
            WWW::Release(request);
        requests.clear();
    }

    iPhoneWWW* Start(const std::string& url, uint32_t crc)
    {
        return DownloadRequestTest::Start(url, crc, true);
    }

    std::string EntryFolder(const std::string& url) const
    {
        return home.Shared() + "/" + Cache::GetKey(url, kVersion);
    }

    // Entry folders in the cache (its own "__info" aside).
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names = Names(home.Shared());
        names.erase(std::remove(names.begin(), names.end(), "__info"), names.end());
        return names;
    }

    TemporaryCacheHome home;
};

std::vector<Entry> OtherEntries()
{
    return {{"alpha.txt", Noise(900, 21)}, {"gamma.dat", Noise(5000, 22)}};
}
}

TEST_F(CachedDownloadRequestTest, CompressedAndStoredDownloadsLandInTheirEntryFolder)
{
    uint32_t crc = 0;
    const Bytes stored = Packed(TwoEntries(), true, crc);
    const Bytes compressed = Packed(TwoEntries(), false, crc);
    const std::vector<std::pair<std::string, Bytes>> files = {{"stored.dl", stored}, {"compressed.dl", compressed}};
    for (const auto& [name, bytes] : files)
    {
        SCOPED_TRACE(name);
        const std::string url = server->Url("/pieces/" + Serve(name, bytes) + "?size=7000");
        const int64_t before = CurrentUnixTime();
        iPhoneWWW* request = Start(url, crc);
        ASSERT_TRUE(RunUntilDone(request));
        const int64_t after = CurrentUnixTime();
        EXPECT_EQ(ErrorOf(request), "");
        EXPECT_TRUE(request->UsesCache());
        ASSERT_NE(request->AttachedStream(), nullptr);
        EXPECT_EQ(request->AttachedStream()->GetFileStream()->GetKind(), name == "stored.dl" ? 3 : 1);
        EXPECT_EQ(request->AttachedStream()->LevelsComplete(), 2);

        const std::string entry = EntryFolder(url);
        EXPECT_EQ(Names(entry), (std::vector<std::string>{"__info", "alpha.txt", "dir"}));
        EXPECT_TRUE(ReadText(entry + "/alpha.txt") == TextOf(TwoEntries()[0].bytes));
        EXPECT_TRUE(ReadText(entry + "/dir/beta.bin") == TextOf(TwoEntries()[1].bytes));
        int64_t time = 0;
        ASSERT_TRUE(ReadEntryInfo(entry, &time, nullptr));
        EXPECT_GE(time, before);
        EXPECT_LE(time, after);
        const std::string info = "-1\n" + std::to_string(time) + "\n2\nalpha.txt\ndir/beta.bin\n";
        EXPECT_EQ(ReadText(entry + "/__info"), info);
        EXPECT_EQ(log.Count(url + " cached to " + entry + "\n"), 1);

        // Registered with the bytes written: the contained files and the info text.
        const uint64_t written = TwoEntries()[0].bytes.size() + TwoEntries()[1].bytes.size() + info.size();
        bool registered = false;
        for (const CacheEntry& cached : GetCachingManager().GetCurrentCache()->Entries())
            registered |= cached.path == entry && cached.size == static_cast<int64_t>(written) && cached.time == time;
        EXPECT_TRUE(registered);
        const std::vector<std::string> marks = home.NoBackupMarks();
        EXPECT_NE(std::find(marks.begin(), marks.end(), entry + "/dir/beta.bin"), marks.end());
        EXPECT_EQ(Names(home.Temp()), std::vector<std::string>{});
    }
    EXPECT_EQ(Entries().size(), 2u);
}

TEST_F(CachedDownloadRequestTest, ASecondDownloadOfTheKeyReplacesTheEntry)
{
    uint32_t firstCrc = 0;
    uint32_t secondCrc = 0;
    // One file name, asked for with another query: one key. The served file changes between the two.
    Serve("bundle.dl", Packed(TwoEntries(), false, firstCrc));
    const std::string firstUrl = server->Url("/files/bundle.dl");
    const std::string secondUrl = server->Url("/files/bundle.dl?fresh=1");
    ASSERT_EQ(EntryFolder(firstUrl), EntryFolder(secondUrl));
    iPhoneWWW* first = Start(firstUrl, firstCrc);
    ASSERT_TRUE(RunUntilDone(first));
    EXPECT_EQ(ErrorOf(first), "");
    Serve("bundle.dl", Packed(OtherEntries(), true, secondCrc));
    iPhoneWWW* second = Start(secondUrl, secondCrc);
    ASSERT_TRUE(RunUntilDone(second));
    EXPECT_EQ(ErrorOf(second), "");
    const std::string entry = EntryFolder(firstUrl);
    EXPECT_EQ(Names(entry), (std::vector<std::string>{"__info", "alpha.txt", "gamma.dat"}));
    EXPECT_TRUE(ReadText(entry + "/alpha.txt") == TextOf(OtherEntries()[0].bytes));
    EXPECT_TRUE(ReadText(entry + "/gamma.dat") == TextOf(OtherEntries()[1].bytes));
    // The cache counts the folder once, at its new size.
    const std::vector<CacheEntry> cached = GetCachingManager().GetCurrentCache()->Entries();
    ASSERT_EQ(cached.size(), 1u);
    EXPECT_EQ(static_cast<uint64_t>(cached[0].size), GetFolderSize(entry));
    EXPECT_EQ(GetCachingManager().GetCurrentCache()->UsedBytes(), GetFolderSize(entry));
}

TEST_F(CachedDownloadRequestTest, AnOldEntryThatCannotGoKeepsTheNewFilesOut)
{
    uint32_t crc = 0;
    const std::string url = server->Url("/files/" + Serve("pinned.dl", Packed(TwoEntries(), true, crc)));
    const std::string entry = EntryFolder(url);
    WriteText(entry + "/old.txt", "old");
    Undeletable pinned(entry);
    if (!pinned.Works())
        GTEST_SKIP() << "no way to make a folder undeletable here";
    iPhoneWWW* request = Start(url, crc);
    ASSERT_TRUE(RunUntilDone(request));
    EXPECT_EQ(ErrorOf(request), std::string(kCacheCantRemoveExisting) + " URL: " + url);
    EXPECT_TRUE(Exists(entry + "/pinned.bin"));
    EXPECT_FALSE(Exists(entry + "/alpha.txt"));
    EXPECT_FALSE(log.Contains("cached to"));
    // The new files wait in their temporary folder until the stream goes.
    ASSERT_EQ(Names(home.Temp()).size(), 1u);
    EXPECT_TRUE(Exists(home.Temp() + "/" + Names(home.Temp())[0] + "/dir/beta.bin"));
    ReleaseAll();
    EXPECT_EQ(Names(home.Temp()), std::vector<std::string>{});
}

TEST_F(CachedDownloadRequestTest, AnAbortedDownloadDeletesTheEntryOfItsKey)
{
    uint32_t crc = 0;
    const Bytes file = Packed(TwoEntries(), true, crc);
    const std::string url = server->Url("/pieces/" + Serve("cut.dl", file) + "?size=4096&cut=150000");
    WriteText(EntryFolder(url) + "/alpha.txt", "an older copy");
    iPhoneWWW* request = Start(url, 0);
    ASSERT_TRUE(RunUntilDone(request));
    EXPECT_EQ(ErrorOf(request), *ioskit::MakeURLError(ioskit::kURLErrorNetworkConnectionLost).localizedDescription);
    request->FinishStream();
    EXPECT_EQ(request->AttachedStream()->ErrorText(), kDownloadBadFileLength);
    EXPECT_FALSE(Exists(EntryFolder(url)));
    ReleaseAll();
    EXPECT_EQ(Entries(), std::vector<std::string>{});
    EXPECT_EQ(Names(home.Temp()), std::vector<std::string>{});
}

TEST_F(CachedDownloadRequestTest, ADownloadReleasedBeforeItCompletesLeavesNoTempFolder)
{
    uint32_t crc = 0;
    const Bytes file = Packed(TwoEntries(), true, crc);
    const std::string url = server->Url("/pieces/" + Serve("held.dl", file) +
                                        "?size=4096&hold=1&cut=" + std::to_string(2 * kDownloadBlockSize));
    iPhoneWWW* request = Start(url, crc);
    ASSERT_TRUE(RunMainLoopUntil(
        [&] {
            UpdateDownloadStreams();
            DownloadStream* stream = request->AttachedStream();
            return stream != nullptr && stream->GetFileStream() != nullptr &&
                   stream->GetFileStream()->GetProcessedSize() > 0;
        },
        20.0));
    ASSERT_EQ(Names(home.Temp()).size(), 1u);
    EXPECT_FALSE(WWW::IsDone(request));
    ReleaseAll();
    EXPECT_EQ(Names(home.Temp()), std::vector<std::string>{});
    EXPECT_EQ(Entries(), std::vector<std::string>{});
}

TEST_F(CachedDownloadRequestTest, WithoutRoomTheDownloadCompletesFromMemory)
{
    GetCachingManager().SetCurrentCache("Shared", 1000);
    ASSERT_TRUE(WaitFor([] { return GetCachingManager().GetCurrentCache()->Ready(); }));
    uint32_t crc = 0;
    for (bool stored : {true, false})
    {
        SCOPED_TRACE(stored ? "stored" : "compressed");
        const std::string url =
            server->Url("/files/" + Serve(stored ? "big.dl" : "big.lz", Packed(TwoEntries(), stored, crc)));
        iPhoneWWW* request = Start(url, crc);
        ASSERT_TRUE(RunUntilDone(request));
        EXPECT_EQ(ErrorOf(request), "");
        EXPECT_FALSE(request->UsesCache());
        request->FinishStream();
        const DownloadResult result = CollectResult(request->AttachedStream());
        EXPECT_EQ(result.files.at("dir/beta.bin"), TwoEntries()[1].bytes);
        EXPECT_EQ(Entries(), std::vector<std::string>{});
        EXPECT_EQ(Names(home.Temp()), std::vector<std::string>{});
    }
    EXPECT_FALSE(log.Contains(kCacheNotEnoughSpace));
    EXPECT_FALSE(log.Contains("cached to"));
}

TEST_F(CachedDownloadRequestTest, FailuresLeaveNoEntryAndNoTempFolder)
{
    struct CachedFailure
    {
        std::string name;
        Bytes file;
        std::string error;
        uint32_t crc = 0;
    };
    std::vector<CachedFailure> cases;
    for (const FailureCase& c : FailureCases())
    {
        const std::string name = c.name;
        if (name == "corrupt LZMA data" || name == "compressed data cut short" || name == "wrong CRC")
            cases.push_back({name, c.file, c.error, c.crc});
    }
    ASSERT_EQ(cases.size(), 3u);
    // The compressed kind checks the CRC too.
    cases.push_back({"wrong CRC, compressed", HandCompressed(TwoEntries()),
                     FormatString(kDownloadCrcMismatch, 0x1234u, FilesCrc(TwoEntries())), 0x1234u});
    // Names that would leave the temporary folder or clash with its own files, in both kinds.
    const std::string outside = home.Root() + "/outside.txt";
    const std::string refused[] = {"../escape.txt", "dir/../../escape.txt", outside, "", "__info", "__lock",
                                   "./__info", "line\nfeed.txt"};
    for (const std::string& name : refused)
    {
        const std::vector<Entry> entries = {{"first.txt", Noise(300, 31)}, {name, Noise(200, 32)}};
        cases.push_back({std::string("stored name ") + name, HandStored(entries), kDownloadCantReadDirectory});
        cases.push_back({std::string("compressed name ") + name, HandCompressed(entries), kDownloadCantReadDirectory});
    }
    cases.push_back({"a repeated name", HandStored({{"same.txt", Noise(10, 1)}, {"same.txt", Noise(20, 2)}}),
                     kDownloadCantReadDirectory});
    // Two entries sharing bytes 60 .. 100 of the data.
    Bytes overlapping;
    PutU32(overlapping, 2);
    PutText(overlapping, "a.bin");
    PutU32(overlapping, 32);
    PutU32(overlapping, 100);
    PutText(overlapping, "b.bin");
    PutU32(overlapping, 92);
    PutU32(overlapping, 100);
    ASSERT_EQ(overlapping.size(), 32u);
    Append(overlapping, Noise(160, 3));
    HeaderFields fields;
    fields.levels = {{0, static_cast<uint32_t>(overlapping.size())}};
    cases.push_back({"overlapping entries", MakeFile(fields, overlapping), kDownloadCantReadDirectory});

    int index = 0;
    for (const CachedFailure& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string url = server->Url("/files/" + Serve("bad" + std::to_string(index++) + ".dl", c.file));
        iPhoneWWW* request = Start(url, c.crc);
        ASSERT_TRUE(RunUntilDone(request));
        EXPECT_EQ(ErrorOf(request), c.error + " URL: " + url);
        ReleaseAll();
        EXPECT_EQ(Entries(), std::vector<std::string>{});
        EXPECT_EQ(Names(home.Temp()), std::vector<std::string>{});
        EXPECT_FALSE(log.Contains("cached to"));
    }
    EXPECT_FALSE(Exists(outside));
    EXPECT_FALSE(Exists(home.Root() + "/escape.txt"));
}

TEST_F(CachedDownloadRequestTest, TwoDownloadsTheScanAndTheMainThreadsCacheUseRunTogether)
{
    // Enough entries that the scan is still counting while the downloads start.
    for (int i = 0; i < 200; ++i)
    {
        const std::string entry = home.Shared() + "/scanned" + std::to_string(1000 + i);
        WriteText(entry + "/a.bin", std::string(10 + i, 'a'));
        WriteText(entry + "/sub/b.bin", std::string(5, 'b'));
    }
    GetCachingManager().Initialize();
    uint32_t firstCrc = 0;
    uint32_t secondCrc = 0;
    const std::string firstUrl = server->Url("/pieces/" + Serve("one.dl", Packed(TwoEntries(), true, firstCrc)) +
                                             "?size=9000");
    const std::string secondUrl =
        server->Url("/pieces/" + Serve("two.dl", Packed(OtherEntries(), false, secondCrc)) + "?size=3000");
    iPhoneWWW* first = Start(firstUrl, firstCrc);
    iPhoneWWW* second = Start(secondUrl, secondCrc);
    // The main thread keeps its own entries meanwhile, as the procedural-material cache does.
    Cache* cache = GetCachingManager().GetCurrentCache();
    int round = 0;
    std::vector<std::string> ownEntries;
    ASSERT_TRUE(RunMainLoopUntil(
        [&] {
            UpdateDownloadStreams();
            const std::string own = cache->GetPath("procedural" + std::to_string(round++ % 5), true);
            EXPECT_GT(WriteEntryInfoNow(own, {"texture.bin"}), 0);
            cache->TouchEntry(own, CurrentUnixTime());
            EXPECT_TRUE(cache->FreeSpace(1024));
            int64_t time = 0;
            EXPECT_TRUE(ReadEntryInfo(own, &time, nullptr));
            return WWW::IsDone(first) && WWW::IsDone(second);
        },
        20.0));
    EXPECT_EQ(ErrorOf(first), "");
    EXPECT_EQ(ErrorOf(second), "");
    ASSERT_TRUE(WaitFor([cache] { return cache->Ready(); }));
    EXPECT_TRUE(ReadText(EntryFolder(firstUrl) + "/dir/beta.bin") == TextOf(TwoEntries()[1].bytes));
    EXPECT_TRUE(ReadText(EntryFolder(secondUrl) + "/gamma.dat") == TextOf(OtherEntries()[1].bytes));
    std::set<std::string> registered;
    for (const CacheEntry& entry : cache->Entries())
        registered.insert(entry.path);
    EXPECT_EQ(registered.count(EntryFolder(firstUrl)), 1u);
    EXPECT_EQ(registered.count(EntryFolder(secondUrl)), 1u);
    EXPECT_EQ(registered.count(home.Shared() + "/scanned1199"), 1u);
    EXPECT_EQ(Names(home.Temp()), std::vector<std::string>{});
}
