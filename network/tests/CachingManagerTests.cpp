// The download cache on its own: entry keys, the two info files byte for byte and read back, the start-up scan
// (expiry, byte count, info rewrite, ready) and temporary-folder cleaning, and least-recently-used eviction.
#include "network/download/CachingManager.h"

#include "network/tests/CacheHome.h"
#include "network/tests/DownloadFixtures.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <atomic>
#include <cstdio>
#include <optional>
#include <thread>

using namespace cachehome;

namespace
{
// Computes the expected digest through OpenSSL, apart from the cache's own key code. The 20 bytes
// become 40 lower-case digits, high half first: 0xa9 gives "a9".
std::string Sha1Of(const std::string& text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha1(), nullptr);
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i)
    {
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 15];
    }
    return hex;
}

// The entry info's text by its line table: "-1", the time, the count, one name a line.
std::string EntryInfoText(int64_t time, const std::vector<std::string>& names)
{
    // For time 100 and the one name "x" the text is "-1\n100\n1\nx\n". The count comes from the
    // list, so a malformed file has to be written out by hand instead.
    std::string text = "-1\n" + std::to_string(time) + "\n" + std::to_string(names.size()) + "\n";
    for (const std::string& name : names)
        text += name + "\n";
    return text;
}

// The start-up scan may still be running when Initialize or SetCurrentCache returns, so tests wait
// here before looking at entries or byte counts. No current cache yet counts as not ready.
bool WaitForCacheReady()
{
    return downloadfixture::WaitFor([] {
        Cache* cache = GetCachingManager().GetCurrentCache();
        return cache != nullptr && cache->Ready();
    });
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size())
    {
        const size_t end = text.find('\n', at);
        // A closing newline adds no empty last line, and a last line without one is kept: "a\nb\n"
        // and "a\nb" both give two lines.
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

constexpr int64_t kDay = 86400;
}

TEST(CacheKey, IsTheDigestOfTheLastPathComponentBeforeItsQueryWithTheVersion)
{
    // The digests of "abc" and of the empty text are the standard's published values; they pin the hex form.
    ASSERT_EQ(Sha1Of("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    ASSERT_EQ(Sha1Of(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    struct KeyCase
    {
        const char* url;
        int32_t version;
        std::string keyText;
    };
    // The key text is what follows the last slash, cut at the question mark, with "@" and the
    // version added when the version is not 0, negative ones included. So "abc?x=1&y=2" at version
    // 3 hashes "abc@3". Addresses that differ just in host, folder or query share one key.
    const KeyCase cases[] = {
        {"http://host/path/abc?x=1&y=2", 0, "abc"},
        {"http://host/path/abc?x=1&y=2", 3, "abc@3"},
        {"https://other.example/abc", 0, "abc"},              // another host
        {"http://host/deeper/folder/abc", 0, "abc"},          // another path
        {"http://host/path/abc?z=9", 0, "abc"},               // another query
        {"http://host/path/abc", -2, "abc@-2"},
        {"http://host/folder/", 0, ""},
        {"http://host/folder/", 3, "@3"},
    };
    for (const KeyCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.url) + " @" + std::to_string(c.version));
        EXPECT_EQ(Cache::GetKey(c.url, c.version), Sha1Of(c.keyText));
    }
    // Compared with a literal, so this check does not depend on Sha1Of.
    EXPECT_EQ(Cache::GetKey("http://a/x/abc?q", 0), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_NE(Cache::GetKey("http://a/abc", 0), Cache::GetKey("http://a/abd", 0));
}

TEST(CacheInfoFiles, AreWrittenByteForByte)
{
    TemporaryCacheHome home;
    const std::string entry = home.Shared() + "/entry";
    std::filesystem::create_directories(entry);
    const std::string expected = "-1\n1700000123\n2\nalpha.txt\ndir/beta.bin\n";
    // The result is the number of bytes written, here 3 + 11 + 2 + 10 + 13 = 39, newlines
    // included.
    EXPECT_EQ(WriteEntryInfo(entry, {"alpha.txt", "dir/beta.bin"}, 1700000123), static_cast<int32_t>(expected.size()));
    EXPECT_EQ(ReadText(entry + "/__info"), expected);
    // The folder is not there, so nothing can be written and the count is 0.
    EXPECT_EQ(WriteEntryInfo(home.Root() + "/missing/folder", {"a"}, 1), 0);

    // The cache's info: the expiration it read, the format number, the oldest entry's last use.
    WriteText(home.Shared() + "/__info", "1234567\n1\n0\n");
    const int64_t now = CurrentUnixTime();
    WriteText(home.Shared() + "/newer/__info", EntryInfoText(now - 10, {}));
    WriteText(home.Shared() + "/older/__info", EntryInfoText(now - 5 * kDay, {}));
    // This cache is built directly, without the manager, and is ready as soon as Open returns. Its
    // entries are added by hand below, which keeps the expected oldest time under the test's
    // control.
    Cache cache("Shared");
    ASSERT_TRUE(cache.Open("Shared", false));
    EXPECT_TRUE(cache.Ready());
    EXPECT_EQ(cache.ExpirationTime(), 1234567);
    // The call passes a path and a size but no time; the last use comes from the entry's own info
    // file written above.
    cache.AddEntry(home.Shared() + "/newer", 10);
    cache.AddEntry(home.Shared() + "/older", 20);
    // With false the expiration read from the file, 1234567, is kept and the last line becomes the
    // smallest entry time. With true, below, the expiration is moved to the present plus the
    // expiry period.
    cache.WriteInfo(false);
    EXPECT_EQ(ReadText(home.Shared() + "/__info"), "1234567\n1\n" + std::to_string(now - 5 * kDay) + "\n");
    // The clock is read on both sides of the write, so a second ticking over in between cannot
    // fail the range check.
    const int64_t before = CurrentUnixTime();
    cache.WriteInfo(true);
    const int64_t after = CurrentUnixTime();
    int64_t expiration = 0;
    int64_t oldest = 0;
    ASSERT_TRUE(ReadCacheInfo(home.Shared(), &expiration, &oldest));
    EXPECT_GE(expiration, before + kCacheExpiryPeriodSeconds);
    EXPECT_LE(expiration, after + kCacheExpiryPeriodSeconds);
    EXPECT_EQ(oldest, now - 5 * kDay);
    // Both info files are marked as no-backup.
    const std::vector<std::string> marks = home.NoBackupMarks();
    EXPECT_NE(std::find(marks.begin(), marks.end(), entry + "/__info"), marks.end());
    EXPECT_NE(std::find(marks.begin(), marks.end(), home.Shared() + "/__info"), marks.end());
}

TEST(CacheInfoFiles, ReadBackOnlyWhenWellFormed)
{
    TemporaryCacheHome home;
    struct ReadCase
    {
        const char* name;
        std::optional<std::string> text;  // none: no file
        bool cacheInfo;                  // the cache's reader, else the entry's
        bool wantNames;
        bool ok;
        // No file in the table holds -7, so finding it afterwards proves that the reader did not
        // write the value.
        int64_t first = -7;              // time (entry) or expiration (cache); -7: left untouched
        int64_t oldest = -7;
        std::vector<std::string> names = {};
    };
    // A failed read may still have stored what it parsed first: with a count of 3 and one name the
    // entry reader answers false, yet the time is already 100. Likewise format 0 fails after the
    // expiration 99 is stored. An entry counting no files succeeds when just the time is asked for
    // and fails when the list is wanted too.
    const ReadCase cases[] = {
        {"entry, missing file", std::nullopt, false, true, false},
        {"cache, missing file", std::nullopt, true, false, false},
        {"entry, positive first line", "5\n100\n1\na\n", false, true, false},
        {"entry, first line 0", "0\n100\n1\na\n", false, false, false},
        {"entry, second line missing", "-1\n", false, false, false},
        {"entry, third line missing", "-1\n100\n", false, false, false},
        {"entry, no files, time only", "-1\n100\n0\n", false, false, true, 100},
        {"entry, no files, with the list", "-1\n100\n0\n", false, true, false, 100},
        {"entry, two names", "-1\n100\n2\na.txt\nsub/b\n", false, true, true, 100, -7, {"a.txt", "sub/b"}},
        {"entry, fewer names than counted", "-1\n100\n3\na.txt\n", false, true, false, 100, -7, {"a.txt"}},
        {"entry, empty lines dropped", "-1\n\n100\n1\n\na\n", false, true, true, 100, -7, {"a"}},
        {"cache, one line", "99\n", true, false, true, 99},
        {"cache, three lines", "99\n1\n7\n", true, false, true, 99, 7},
        {"cache, later format", "99\n4\n7\n", true, false, true, 99, 7},
        {"cache, format 0", "99\n0\n7\n", true, false, false, 99},
        {"cache, third line missing", "99\n1\n", true, false, false, 99},
        {"cache, empty file", "", true, false, false},
    };
    int index = 0;
    for (const ReadCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case has its own folder, so no info file from an earlier row can be read by
        // mistake.
        const std::string folder = home.Shared() + "/case" + std::to_string(index++);
        std::filesystem::create_directories(folder);
        // A row without text leaves the folder without a file, which differs from the row that
        // writes an empty one.
        if (c.text)
            WriteText(folder + "/__info", *c.text);
        int64_t first = -7;
        int64_t oldest = -7;
        // The old element shows that a successful read replaces the list and does not append to
        // it.
        std::vector<std::string> names = {"stale"};
        bool ok = false;
        if (c.cacheInfo)
            ok = ReadCacheInfo(folder, &first, &oldest);
        else
            ok = ReadEntryInfo(folder, &first, c.wantNames ? &names : nullptr);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(oldest, c.oldest);
        if (c.wantNames && c.text && ok)
        {
            EXPECT_EQ(names, c.names);
        }
    }
}

TEST(CacheStartUp, ScanDropsExpiredEntriesCountsEveryFileAndRewritesTheInfo)
{
    TemporaryCacheHome home;
    const int64_t now = CurrentUnixTime();
    const std::string shared = home.Shared();
    // Last used 100 seconds longer ago than the expiry period allows, so the scan must delete it
    // together with its 50-byte file.
    WriteText(shared + "/expired/__info", EntryInfoText(now - kCacheExpiryPeriodSeconds - 100, {"x"}));
    WriteText(shared + "/expired/x", std::string(50, 'x'));
    // Without info: time 0, kept; its bytes count with its sub-folder's.
    WriteText(shared + "/noinfo/a.bin", std::string(10, 'a'));
    WriteText(shared + "/noinfo/sub/deeper/b.bin", std::string(20, 'b'));
    const std::string recentInfo = EntryInfoText(now - 2 * kDay, {"c.bin"});
    WriteText(shared + "/recent/__info", recentInfo);
    WriteText(shared + "/recent/c.bin", std::string(30, 'c'));
    // A plain file beside the entry folders is neither listed as an entry nor added to the used
    // bytes.
    WriteText(shared + "/loose-file", "not an entry");

    const int64_t before = CurrentUnixTime();
    GetCachingManager().Initialize();
    ASSERT_TRUE(WaitForCacheReady());
    const int64_t after = CurrentUnixTime();
    EXPECT_TRUE(GetCachingManager().Ready());
    Cache* cache = GetCachingManager().GetCurrentCache();
    EXPECT_EQ(cache->GetName(), "Shared");
    // The largest signed 64-bit value, which leaves the shared cache practically unlimited.
    EXPECT_EQ(cache->MaximumBytes(), 9223372036854775807ull);

    EXPECT_FALSE(Exists(shared + "/expired"));
    // Entries come sorted by last use, oldest first. The folder without info has time 0 and so
    // leads.
    const std::vector<CacheEntry> entries = cache->Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].path, shared + "/noinfo");
    EXPECT_EQ(entries[0].time, 0);
    EXPECT_EQ(entries[0].size, 30);
    EXPECT_EQ(entries[1].path, shared + "/recent");
    EXPECT_EQ(entries[1].time, now - 2 * kDay);
    // An entry's size covers its info file as well as its data.
    EXPECT_EQ(entries[1].size, static_cast<int64_t>(30 + recentInfo.size()));
    // The expired entry's bytes are absent from the sum, and so are those of the loose file and of
    // the cache's own info file.
    EXPECT_EQ(cache->UsedBytes(), 10u + 20u + 30u + recentInfo.size());
    EXPECT_EQ(GetFolderSize(shared + "/noinfo"), 30u);
    EXPECT_EQ(GetFolderSize(shared + "/none"), 0u);

    // Rewritten by the scan: a refreshed expiration, format 1, the oldest entry's time (0: no info).
    const std::vector<std::string> lines = SplitLines(ReadText(shared + "/__info"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_GE(std::stoll(lines[0]), before + kCacheExpiryPeriodSeconds);
    EXPECT_LE(std::stoll(lines[0]), after + kCacheExpiryPeriodSeconds);
    EXPECT_EQ(lines[1], "1");
    EXPECT_EQ(lines[2], "0");
}

TEST(CacheStartUp, TempFoldersGoUnlessAnotherProcessHoldsTheirLock)
{
    TemporaryCacheHome home;
    const std::string temp = home.Temp();
    WriteText(temp + "/0000aaaa/partial.bin", "left over");                // no lock file
    WriteText(temp + "/1111bbbb/__lock", "");                              // a lock nobody holds
    WriteText(temp + "/1111bbbb/partial.bin", "left over");
    WriteText(temp + "/2222cccc/partial.bin", "still being written");
    // The child creates the lock file itself, so the line before must already have made the
    // folder.
    LockHeldElsewhere holder(temp + "/2222cccc/__lock");
    ASSERT_TRUE(holder.Held());
    GetCachingManager().Initialize();
    // Checked without waiting for the scan: the temporary folders have to be cleaned by the time
    // Initialize returns. Both the folder with no lock file and the one with a free lock are gone.
    EXPECT_EQ(Names(temp), (std::vector<std::string>{"2222cccc"}));
    EXPECT_EQ(ReadText(temp + "/2222cccc/partial.bin"), "still being written");
    // Lets the scan finish before the home and its folder are taken down.
    ASSERT_TRUE(WaitForCacheReady());
}

// GoogleTest builds a new fixture for each test, so every test starts with its own home and three
// fresh entries. The entries must be on disk before Select, because the scan it waits for is what
// finds them. A lock holder declared in a test body is destroyed before the home, so the tree is
// removed with no lock left.
class CacheEvictionTest : public testing::Test
{
public:
    // Three entries of 100, 200 and 300 bytes of files (plus their info), last used 3, 2 and 1 days ago.
    void SetUp() override
    {
        const int64_t now = CurrentUnixTime();
        const char* names[] = {"oldest", "middle", "newest"};
        for (int i = 0; i < 3; ++i)
        {
            const std::string folder = home.Shared() + "/" + names[i];
            WriteText(folder + "/data.bin", std::string(100 * (i + 1), 'd'));
            WriteText(folder + "/__info", EntryInfoText(now - (3 - i) * kDay, {"data.bin"}));
            // Measured on disk, because the info file adds its own bytes to the 100, 200 or 300 of
            // data.
            sizes.push_back(GetFolderSize(folder));
            folders.push_back(folder);
        }
        total = sizes[0] + sizes[1] + sizes[2];
    }

    Cache* Select(uint64_t maximumBytes)
    {
        GetCachingManager().SetCurrentCache("Shared", maximumBytes);
        // EXPECT and not ASSERT, since the fatal form can be used only in functions returning
        // void.
        EXPECT_TRUE(WaitForCacheReady());
        return GetCachingManager().GetCurrentCache();
    }

    TemporaryCacheHome home;
    std::vector<std::string> folders;
    std::vector<uint64_t> sizes;
    uint64_t total = 0;
};

TEST_F(CacheEvictionTest, TakesTheOldestFirstUntilTheBytesFit)
{
    // Room for 10 more bytes than are free needs one entry to go: the oldest.
    Cache* cache = Select(total + 5);
    ASSERT_EQ(cache->UsedBytes(), total);
    // Exactly 5 bytes are free, so this request fits and nothing is deleted. The next one lacks 10
    // bytes, and the oldest entry, with over 100, covers that alone.
    EXPECT_TRUE(cache->FreeSpace(5));
    EXPECT_TRUE(cache->FreeSpace(15));
    EXPECT_FALSE(Exists(folders[0]));
    EXPECT_TRUE(Exists(folders[1]));
    EXPECT_TRUE(Exists(folders[2]));
    EXPECT_EQ(cache->UsedBytes(), total - sizes[0]);
    // A touch makes the middle entry the newest, so the newest of before goes next.
    cache->TouchEntry(folders[1], CurrentUnixTime());
    // The free space is now sizes[0] + 5, so this asks for one byte too many and forces exactly
    // one more eviction. Without the touch the middle entry would have been the one to go.
    EXPECT_TRUE(cache->FreeSpace(sizes[0] + 6));
    EXPECT_TRUE(Exists(folders[1]));
    EXPECT_FALSE(Exists(folders[2]));
    EXPECT_EQ(cache->UsedBytes(), sizes[1]);
}

TEST_F(CacheEvictionTest, SkipsAFolderInUseAndAnswersFalseWhenTooLittleCanGo)
{
    Cache* cache = Select(total);
    // A lock on one file inside the folder is enough to put the whole entry in use.
    LockHeldElsewhere holder(folders[0] + "/data.bin");
    ASSERT_TRUE(holder.Held());
    // Nothing is free, so even one byte needs an eviction. The locked oldest entry is passed over
    // and the next oldest goes, although its size is far more than is needed.
    EXPECT_TRUE(cache->FreeSpace(1));
    EXPECT_TRUE(Exists(folders[0]));
    EXPECT_FALSE(Exists(folders[1]));
    EXPECT_TRUE(Exists(folders[2]));
    EXPECT_EQ(cache->UsedBytes(), total - sizes[1]);
    // More than the whole maximum: everything that can go goes, the one in use stays, and the answer is false.
    EXPECT_FALSE(cache->FreeSpace(total + 1));
    EXPECT_TRUE(Exists(folders[0]));
    EXPECT_FALSE(Exists(folders[2]));
    EXPECT_EQ(cache->UsedBytes(), sizes[0]);
    // An entry whose folder vanished is dropped from the count without a deletion.
    std::filesystem::remove_all(folders[0]);
    // The request equals the maximum, so it can succeed only with a used count of 0. The vanished
    // entry must therefore leave the count even though its lock holder is still alive.
    EXPECT_TRUE(cache->FreeSpace(total));
    EXPECT_EQ(cache->UsedBytes(), 0u);
}

TEST_F(CacheEvictionTest, AMaximumBelowTheUsedBytesEvictsForTheFirstByte)
{
    // 50 bytes over the maximum: nothing is free, so even one byte takes the oldest entry.
    Cache* cache = Select(total - 50);
    // The maximum minus the used bytes would be -50. The answer stops at 0 and does not wrap round
    // to a huge unsigned number.
    EXPECT_EQ(cache->FreeBytes(), 0u);
    EXPECT_TRUE(cache->FreeSpace(1));
    EXPECT_FALSE(Exists(folders[0]));
    EXPECT_TRUE(Exists(folders[1]));
    // The maximum is total - 50 and total - sizes[0] is still used, which leaves sizes[0] - 50
    // free.
    EXPECT_EQ(cache->FreeBytes(), sizes[0] - 50);
}

TEST_F(CacheEvictionTest, TheSharedCachesMaximumNeverEvicts)
{
    GetCachingManager().Initialize();
    ASSERT_TRUE(WaitForCacheReady());
    Cache* cache = GetCachingManager().GetCurrentCache();
    // 2 to the power 62 is about half of the shared cache's maximum, so it fits beside the three
    // small entries.
    EXPECT_TRUE(cache->FreeSpace(1ull << 62));
    for (const std::string& folder : folders)
        EXPECT_TRUE(Exists(folder));
    EXPECT_EQ(cache->UsedBytes(), total);
}

TEST(CachePaths, FollowTheLibraryFolder)
{
    TemporaryCacheHome home;
    EXPECT_EQ(GetCachingRoot(), home.Root());
    // An empty relative path gives the root itself, with no slash at the end.
    EXPECT_EQ(GetCachingPath("", false), home.Root());
    // With false the path is just put together. With true, below, the same path is returned and
    // its missing folders are created.
    EXPECT_EQ(GetCachingPath("Shared/abc", false), home.Root() + "/Shared/abc");
    EXPECT_FALSE(Exists(home.Root() + "/Shared/abc"));
    EXPECT_EQ(GetCachingPath("Shared/abc", true), home.Root() + "/Shared/abc");
    EXPECT_TRUE(std::filesystem::is_directory(home.Root() + "/Shared/abc"));
    // A plain file where a folder must be: the creation fails and the answer is empty.
    WriteText(home.Root() + "/blocked", "file");
    EXPECT_EQ(GetCachingPath("blocked/below", true), "");
    // Each call makes a new folder directly under Temp, named with 32 lower-case hexadecimal
    // digits. The checks cover the length, the prefix and then the digits after the slash.
    const std::string temp = GetCachingTempFolder();
    ASSERT_EQ(temp.size(), (home.Temp() + "/").size() + 32);
    EXPECT_EQ(temp.substr(0, home.Temp().size() + 1), home.Temp() + "/");
    EXPECT_EQ(temp.find_first_not_of("0123456789abcdef", home.Temp().size() + 1), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(temp));
    EXPECT_NE(GetCachingTempFolder(), temp);
}

TEST(CachePaths, AreEmptyWithoutALibraryFolder)
{
    TemporaryCacheHome home;
    CachingPlatformHooks hooks;
    // Replaces the home's own hook, so it has to come after the home is built. The home's
    // destructor clears the hooks again.
    hooks.libraryFolder = [] { return std::string(); };
    SetCachingPlatformHooks(hooks);
    EXPECT_EQ(GetCachingRoot(), "");
    // Even when asked to create the folder, the call answers with an empty path, so callers must
    // check for that before using it.
    EXPECT_EQ(GetCachingPath("Shared", true), "");
    EXPECT_EQ(GetCachingTempFolder(), "");
}

namespace
{
// Two threads make the first call together; prints whether both got the one manager and its one cache.
void AskForTheManagerFromTwoThreads()
{
    TemporaryCacheHome home;
    // A starting gate: each thread lowers the count and spins until it reaches 0, so neither asks
    // for the manager before both are running.
    std::atomic<int> waiting{2};
    CachingManager* seen[2] = {nullptr, nullptr};
    Cache* caches[2] = {nullptr, nullptr};
    auto ask = [&](int index) {
        waiting.fetch_sub(1);
        while (waiting.load() > 0)
        {
        }
        // Each thread writes just its own slots, and they are read after both joins, so the arrays
        // need no lock.
        seen[index] = &GetCachingManager();
        caches[index] = seen[index]->GetCurrentCache();
    };
    std::thread first(ask, 0);
    std::thread second(ask, 1);
    first.join();
    second.join();
    // Equal pointers alone would not do, since both caches could be null. The cache must exist,
    // the manager must be ready and the name must be "Shared".
    const bool one = seen[0] == seen[1] && caches[0] == caches[1] && caches[0] != nullptr && seen[0]->Ready() &&
                     caches[0]->GetName() == "Shared";
    // Written to stderr because that is the stream a death test matches against its pattern.
    std::fprintf(stderr, "one manager %d\n", one ? 1 : 0);
}
}

TEST(CachingManagerCreation, TwoThreadsAskingFirstGetOneManagerWithOneCache)
{
    // A fresh process, so that the two threads really make the first call.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Passing takes both an exit code of 0 and the line ending in 1; the exit code is 0 whatever
    // the threads saw, so the printed line carries the result. The home is already destroyed when
    // std::exit runs, as the function has returned.
    EXPECT_EXIT(
        {
            AskForTheManagerFromTwoThreads();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "one manager 1\n$");
}
