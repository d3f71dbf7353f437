// Tests of File, the base directory and the whole-file and directory helpers.
#include "core/File.h"
#include "core/FileUtilities.h"
#include "core/PlatformTime.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <thread>
#include <fcntl.h>
#include <csignal>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Every test gets a fresh directory under /tmp and runs with no base directory set. The base
// directory is state shared by the whole process, so it is cleared both before and after: a value
// left behind would change how relative paths resolve in the next test.
class FileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X characters in place, so this must be a writable array, and
        // m_Root can be copied from it only after the call.
        char pattern[] = "/tmp/tavix-file-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Root = pattern;
        ClearBaseDirectory();
    }

    void TearDown() override
    {
        ClearBaseDirectory();
        DeleteFileOrDirectory(m_Root);
    }

    std::string PathOf(const std::string& name) const { return m_Root + "/" + name; }

    // Writes with plain stdio, independent of the File class and helpers under test. A failed
    // ASSERT leaves only this helper, so the calling test goes on with the failure recorded.
    void WriteText(const std::string& name, const std::string& text) const
    {
        FILE* stream = fopen(PathOf(name).c_str(), "wb");
        ASSERT_NE(stream, nullptr);
        fwrite(text.data(), 1, text.size(), stream);
        fclose(stream);
    }

    // Absolute and without a trailing slash; PathOf adds the separator.
    std::string m_Root;
};

// This test does not use the fixture, so it has to clear the base directory itself before it ends.
TEST(FileBase, ToAbsolutePathJoinsRelativePathsToTheBaseDirectory)
{
    SetBaseDirectory("/app/Data");
    EXPECT_EQ(ToAbsolutePath("level0"), "/app/Data/level0");
    EXPECT_EQ(ToAbsolutePath("/abs/file"), "/abs/file");
    // An empty path yields the base directory itself, with no slash appended.
    EXPECT_EQ(ToAbsolutePath(""), "/app/Data");
    ClearBaseDirectory();
    // With no base directory a relative path passes through unchanged, which leaves it to the
    // system to resolve against the working directory.
    EXPECT_EQ(ToAbsolutePath("level0"), "level0");
}

TEST_F(FileTest, OpenFailureLogsThePathUnlessSilent)
{
    File file;
    LogCapture capture;
    EXPECT_FALSE(file.Open(PathOf("missing"), kFileRead, 0));
    // The whole text is compared, the "Line:" trailer included, so any change to the message or
    // its number must be made here too.
    EXPECT_EQ(capture.Texts(), std::vector<std::string>{"Failed to open file at path: " + PathOf("missing") +
                                                        "\n \n(Filename:  Line: 294)\n\n"});
    capture.Clear();
    EXPECT_FALSE(file.Open(PathOf("missing"), kFileRead, kFileFlagSilent));
    // An open mode of 4 must fail as well, and the silent flag keeps that failure out of the log.
    EXPECT_FALSE(file.Open(PathOf("x"), 4, kFileFlagSilent));
    EXPECT_TRUE(capture.Texts().empty());
}

TEST_F(FileTest, RetryFlagTriesFiveTimesFourSleepsApart)
{
    File file;
    LogCapture capture;
    const double start = GetMonotonicSeconds();
    EXPECT_FALSE(file.Open(PathOf("missing"), kFileRead, kFileFlagRetry | kFileFlagSilent));
    const double elapsed = GetMonotonicSeconds() - start;
    // Five attempts have four gaps between them. Four sleeps of about 0.2 s make 0.8 s, so the
    // lower bound sits just under that, and the upper one leaves room for a busy machine.
    EXPECT_GE(elapsed, 0.79);
    EXPECT_LT(elapsed, 2.0);
    EXPECT_TRUE(capture.Texts().empty());
}

TEST_F(FileTest, RetryFlagFindsAFileThatAppearsMeanwhile)
{
    File file;
    const std::string path = PathOf("late");
    std::thread writer([&] {
        // 0.3 s falls inside the retry window of about 0.8 s: the early attempts find nothing and
        // a later one succeeds.
        usleep(300000);
        FILE* stream = fopen(path.c_str(), "wb");
        fclose(stream);
    });
    // This is an EXPECT so that join is reached even on failure. Leaving the scope with a joinable
    // thread would end the process, and the thread still uses path by reference.
    EXPECT_TRUE(file.Open(path, kFileRead, kFileFlagRetry));
    writer.join();
    EXPECT_TRUE(file.Close());
}

TEST_F(FileTest, OperationsOnAClosedFileLogAndFail)
{
    File file;
    char buffer[4];
    LogCapture capture;
    EXPECT_FALSE(file.Write("ab", 2));
    EXPECT_EQ(file.ReadSequential(buffer, 4), 0);
    EXPECT_EQ(file.Read(0, buffer, 4), 0);
    EXPECT_FALSE(file.WriteAt(0, "ab", 2));
    // Closing a file that is not open counts as success and logs nothing, so five calls leave only
    // four messages.
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(capture.Texts(), (std::vector<std::string>{
                                   "Writing failed because the file was not opened\n \n(Filename:  Line: 423)\n\n",
                                   "Reading failed because the file was not opened\n \n(Filename:  Line: 349)\n\n",
                                   "Reading failed because the file was not opened\n \n(Filename:  Line: 391)\n\n",
                                   "Writing failed because the file was not opened\n \n(Filename:  Line: 465)\n\n",
                               }));
}

TEST_F(FileTest, PositionedAndSequentialReadsKeepThePosition)
{
    // The digits fill offsets 0-9, the dots 10-59 and the letters 60-69, 70 bytes in all.
    WriteText("data", std::string("0123456789") + std::string(50, '.') + "ABCDEFGHIJ");
    File file;
    ASSERT_TRUE(file.Open(PathOf("data"), kFileRead, 0));
    EXPECT_EQ(file.GetPath(), PathOf("data"));
    char buffer[16] = {};
    EXPECT_EQ(file.ReadSequential(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(file.GetPosition(), 4);
    // A positioned read moves the shared position too: 60 + 4 bytes read = 64, which is where a
    // sequential read would go on.
    EXPECT_EQ(file.Read(60, buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "ABCD");
    EXPECT_EQ(file.GetPosition(), 64);
    // Past the end: the bytes that were there, and the position advances by them.
    EXPECT_EQ(file.Read(64, buffer, 16), 6);
    EXPECT_EQ(std::string(buffer, 6), "EFGHIJ");
    EXPECT_EQ(file.GetPosition(), 70);
    // At the end of the file a sequential read returns 0 and leaves the position alone.
    EXPECT_EQ(file.ReadSequential(buffer, 4), 0);
    EXPECT_EQ(file.GetPosition(), 70);
    // A failed seek marks the position.
    EXPECT_EQ(file.Read(-5, buffer, 4), 0);
    // A failed seek and a read at the end both return 0 bytes; the position of -1 tells them
    // apart.
    EXPECT_EQ(file.GetPosition(), -1);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(file.GetPath(), "");
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(FileTest, ReadAtTheCurrentPositionDoesNotSeek)
{
    // Digit d lies at offset 50 + d, so the bytes read show where the stream really stood.
    WriteText("data", std::string(50, '-') + "0123456789");
    File file;
    ASSERT_TRUE(file.Open(PathOf("data"), kFileRead, 0));
    char buffer[10];
    ASSERT_EQ(file.Read(50, buffer, 2), 2);
    // Move the stream behind the file's back: a read at the remembered position must not seek.
    fseek(file.GetHandle(), 55, SEEK_SET);
    // The file remembers 52 while the stream stands at 55. Without a seek the read yields "56"; a
    // seek to 52 would have yielded "23".
    ASSERT_EQ(file.Read(52, buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "56");
    // The position is counted from the remembered 52, not asked of the stream, which now stands at
    // 57. Code that moves the handle directly makes the two disagree.
    EXPECT_EQ(file.GetPosition(), 54);
    file.Close();
}

TEST_F(FileTest, WritesAppendsAndPositionedWrites)
{
    File file;
    ASSERT_TRUE(file.Open(PathOf("out"), kFileWrite, 0));
    EXPECT_TRUE(file.Write("hello", 5));
    // Overwrites offsets 1 and 2 and leaves the position at 1 + 2 = 3; the file stays 5 bytes
    // long.
    EXPECT_TRUE(file.WriteAt(1, "EL", 2));
    EXPECT_EQ(file.GetPosition(), 3);
    EXPECT_TRUE(file.Close());
    ASSERT_TRUE(file.Open(PathOf("out"), kFileAppend, 0));
    // Opening for append starts the position at the existing length, not at 0.
    EXPECT_EQ(file.GetPosition(), 5);
    EXPECT_TRUE(file.Write("!", 1));
    EXPECT_EQ(file.GetPosition(), 6);
    EXPECT_TRUE(file.Close());
    std::string text;
    ASSERT_TRUE(ReadFileToString(text, PathOf("out")));
    EXPECT_EQ(text, "hELlo!");
}

TEST_F(FileTest, WholeFileHelpers)
{
    WriteText("ten", "0123456789");
    EXPECT_EQ(GetFileLength(PathOf("ten")), 10);
    // A missing file reports 0, the same as an empty one, so the length alone does not show
    // whether a file exists.
    EXPECT_EQ(GetFileLength(PathOf("missing")), 0);
    // One byte more than the file, so the zero after the ten digits ends the string for
    // EXPECT_STREQ, and the request for 11 bytes below still fits.
    char buffer[11] = {};
    EXPECT_TRUE(ReadFileIntoBuffer(PathOf("ten"), buffer, 10));
    EXPECT_STREQ(buffer, "0123456789");
    // Asking for fewer bytes than the file holds succeeds; asking for more fails, because the full
    // count must be read.
    EXPECT_TRUE(ReadFileIntoBuffer(PathOf("ten"), buffer, 3));
    EXPECT_FALSE(ReadFileIntoBuffer(PathOf("ten"), buffer, 11));
    EXPECT_FALSE(ReadFileIntoBuffer(PathOf("missing"), buffer, 1));

    std::string text = "old";
    EXPECT_FALSE(ReadFileToString(text, PathOf("missing")));
    EXPECT_TRUE(ReadFileToString(text, PathOf("ten")));
    EXPECT_EQ(text, "0123456789");
    // Relative paths resolve against the base directory.
    SetBaseDirectory(m_Root);
    EXPECT_EQ(GetFileLength("ten"), 10);
    EXPECT_TRUE(IsRegularFile("ten"));
}

TEST_F(FileTest, WholeFileReadsRefuseWhatIsNotARegularFile)
{
    WriteText("ten", "0123456789");
    ASSERT_TRUE(CreateDirectory(PathOf("dir")));
    // Nobody writes to this pipe, so a plain blocking open for reading would hang the test. The
    // helpers have to refuse it without waiting on it.
    ASSERT_EQ(mkfifo(PathOf("pipe").c_str(), 0600), 0);
    ASSERT_EQ(symlink(PathOf("dir").c_str(), PathOf("link-to-dir").c_str()), 0);
    ASSERT_EQ(symlink(PathOf("ten").c_str(), PathOf("link-to-file").c_str()), 0);
    struct Case
    {
        std::string path;
        bool readable;
    };
    // /dev/zero never ends, so a read until end of file would not return. Links are judged by what
    // they point to: the one to a directory is refused, the one to a file is read.
    const Case cases[] = {
        {PathOf("dir"), false},         {PathOf("pipe"), false},         {"/dev/null", false},
        {"/dev/zero", false},           {PathOf("link-to-dir"), false},  {PathOf("link-to-file"), true},
        {PathOf("ten"), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetFileLength(c.path), c.readable ? 10 : 0);
        std::string text = "old";
        EXPECT_EQ(ReadFileToString(text, c.path), c.readable);
        // The contents are checked only after a successful read; the test leaves open what a
        // refused read does to the string.
        if (c.readable)
        {
            EXPECT_EQ(text, "0123456789");
        }
        char buffer[4] = {};
        EXPECT_EQ(ReadFileIntoBuffer(c.path, buffer, 4), c.readable);
    }
}

TEST_F(FileTest, WriteBufferToFileKeepsLinksAndPermissions)
{
    ASSERT_TRUE(CreateDirectory(PathOf("real")));
    WriteText("real/settings", "old");
    ASSERT_EQ(chmod(PathOf("real/settings").c_str(), 0640), 0);
    ASSERT_EQ(symlink(PathOf("real/settings").c_str(), PathOf("absolute-link").c_str()), 0);
    // A relative link target is resolved from the folder that holds the link, here m_Root, and not
    // from the working directory.
    ASSERT_EQ(symlink("real/settings", PathOf("relative-link").c_str()), 0);
    // Two hops lead from here to real/settings, so following one link is not enough.
    ASSERT_EQ(symlink("absolute-link", PathOf("link-to-link").c_str()), 0);
    // The target does not exist yet. The write must create real/new-file and leave the link in
    // place.
    ASSERT_EQ(symlink("real/new-file", PathOf("dangling-link").c_str()), 0);
    WriteText("plain", "old");
    ASSERT_EQ(chmod(PathOf("plain").c_str(), 0600), 0);

    struct Case
    {
        const char* written;  // the path handed to the write
        const char* landsIn;  // the regular file that must hold the bytes afterwards
        mode_t mode;          // its permissions afterwards (0: whatever a new file gets)
    };
    const Case cases[] = {
        {"absolute-link", "real/settings", 0640},
        {"relative-link", "real/settings", 0640},
        {"link-to-link", "real/settings", 0640},
        {"dangling-link", "real/new-file", 0},
        {"plain", "plain", 0600},
    };
    // The umask can be read only by setting it, so it is replaced and at once put back.
    const mode_t mask = umask(0022);
    umask(mask);
    int round = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.written);
        // Three cases land in the same file, so the bytes differ in each round; contents left by
        // the round before cannot pass the check.
        const std::string bytes = "round " + std::to_string(++round);
        ASSERT_TRUE(WriteBufferToFile(bytes.data(), static_cast<int32_t>(bytes.size()), PathOf(c.written)));
        struct stat linkInfo{};
        // lstat describes the link itself. With stat the link would be followed and a link
        // replaced by a regular file would go unnoticed.
        ASSERT_EQ(lstat(PathOf(c.written).c_str(), &linkInfo), 0);
        // The two names differ exactly in the link cases, so this expects a link there and a
        // regular file for "plain".
        EXPECT_EQ(S_ISLNK(linkInfo.st_mode), std::string(c.written) != c.landsIn);
        struct stat fileInfo{};
        ASSERT_EQ(lstat(PathOf(c.landsIn).c_str(), &fileInfo), 0);
        EXPECT_TRUE(S_ISREG(fileInfo.st_mode));
        // 07777 drops the file type bits. For a new file, a mask of 0022 gives 0666 & ~0022 =
        // 0644.
        EXPECT_EQ(fileInfo.st_mode & 07777, c.mode != 0 ? c.mode : (0666 & ~mask));
        std::string text;
        ASSERT_TRUE(ReadFileToString(text, PathOf(c.written)));
        EXPECT_EQ(text, bytes);
    }
    // No temporary file is left beside the link or beside the file it names (ListDirectory hides ".tmp").
    std::set<std::string> names;
    for (const std::string& folder : {m_Root, PathOf("real")})
    {
        DIR* directory = opendir(folder.c_str());
        ASSERT_NE(directory, nullptr);
        while (dirent* entry = readdir(directory))
        {
            if (entry->d_name[0] != '.')
                names.insert(entry->d_name);
        }
        closedir(directory);
    }
    // new-file is in the set because the dangling-link round created it.
    EXPECT_EQ(names, (std::set<std::string>{"absolute-link", "relative-link", "link-to-link", "dangling-link",
                                            "plain", "real", "settings", "new-file"}));
}

TEST_F(FileTest, WriteBufferToFileReplacesTheFileWholeAndLeavesNoTemporary)
{
    WriteText("target", "previous contents");
    // The explicit length keeps the zero byte, which would otherwise end the string after "new".
    // The 8 bytes are also shorter than the 17 already in the file, so an old tail left behind
    // would show.
    const std::string bytes("new\0data", 8);
    EXPECT_TRUE(WriteBufferToFile(bytes.data(), 8, PathOf("target")));
    std::string text;
    ASSERT_TRUE(ReadFileToString(text, PathOf("target")));
    EXPECT_EQ(text, bytes);
    std::set<std::string> entries;
    ASSERT_TRUE(ListDirectory(m_Root, entries));
    EXPECT_EQ(entries, std::set<std::string>{PathOf("target")});
    // Counted again from the raw directory, because ListDirectory filters some names and could
    // hide a leftover.
    DIR* directory = opendir(m_Root.c_str());
    int count = 0;
    while (dirent* entry = readdir(directory))
        count += entry->d_name[0] != '.';
    closedir(directory);
    EXPECT_EQ(count, 1);
}

TEST_F(FileTest, WriteBufferToFileFailsWithoutTouchingTheOldFile)
{
    LogCapture capture;
    const std::string missingFolderPath = PathOf("no-folder/file");
    EXPECT_FALSE(WriteBufferToFile("x", 1, missingFolderPath));
    // The message names the path the caller passed in.
    EXPECT_EQ(capture.Texts(), std::vector<std::string>{"Failed to open file at path: " + missingFolderPath +
                                                        "\n \n(Filename:  Line: 294)\n\n"});
    // A target that cannot be replaced (a directory) keeps its place and the write reports failure.
    ASSERT_TRUE(CreateDirectory(PathOf("dir")));
    EXPECT_FALSE(WriteBufferToFile("x", 1, PathOf("dir")));
    EXPECT_TRUE(IsDirectory(PathOf("dir")));
    std::set<std::string> entries;
    ListDirectory(m_Root, entries);
    // Only the directory remains, so the failed replacement left no temporary file either.
    EXPECT_EQ(entries, std::set<std::string>{PathOf("dir")});
}

TEST_F(FileTest, WriteBufferToFileReportsBytesTheSystemRefused)
{
    WriteText("target", "kept");
    // A file size limit lets stdio buffer the bytes and fails them on the way to the disk.
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit limited = previous;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards.
    limited.rlim_cur = 16;
    // Passing the limit raises SIGXFSZ, which by default kills the process; when it is ignored,
    // the write call returns an error instead.
    signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const std::string bytes(100, 'z');
    // The result is kept and checked after the limit and the signal are restored. Both apply to
    // the whole process, so test output written to a file would be affected as well.
    const bool written = WriteBufferToFile(bytes.data(), 100, PathOf("target"));
    setrlimit(RLIMIT_FSIZE, &previous);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_FALSE(written);
    std::string text;
    ASSERT_TRUE(ReadFileToString(text, PathOf("target")));
    EXPECT_EQ(text, "kept");
    std::set<std::string> entries;
    ListDirectory(m_Root, entries);
    EXPECT_EQ(entries, std::set<std::string>{PathOf("target")});
}

TEST_F(FileTest, CloseReportsDataLostOnTheDevice)
{
    // /dev/full accepts the open and fails the flush at close.
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    File file;
    ASSERT_TRUE(file.Open("/dev/full", kFileWrite, 0));
    EXPECT_TRUE(file.Write("abc", 3));  // buffered by stdio
    LogCapture capture;
    // The three bytes reach the device only at this flush, so the return value of Close is where
    // the caller learns of the loss.
    EXPECT_FALSE(file.Close());
    EXPECT_EQ(capture.Texts(), std::vector<std::string>{"Closing file /dev/full\n \n(Filename:  Line: 313)\n\n"});
}

TEST_F(FileTest, ListDirectorySkipsIgnoredNamesAndKeepsInputForm)
{
    // Left out are the leading dot, CVS, the .tmp extension in either case and the trailing tilde.
    // The plain name "tmp" is kept, as it has no extension.
    for (const char* name : {".hidden", "CVS", "a.TMP", "b~", "tmp", "c.txt"})
        WriteText(name, "x");
    ASSERT_TRUE(CreateDirectory(PathOf("sub")));
    WriteText("sub/inner", "x");
    std::set<std::string> entries;
    ASSERT_TRUE(ListDirectory(m_Root, entries));
    // sub is listed but sub/inner is not: the listing does not descend.
    EXPECT_EQ(entries, (std::set<std::string>{PathOf("c.txt"), PathOf("sub"), PathOf("tmp")}));

    SetBaseDirectory(m_Root);
    std::set<std::string> relative;
    ASSERT_TRUE(ListDirectory("sub", relative));
    // Entries carry the folder as it was passed in, so a relative folder gives relative entries,
    // not paths under the base directory.
    EXPECT_EQ(relative, std::set<std::string>{"sub/inner"});
    EXPECT_FALSE(ListDirectory("missing", relative));
}

TEST_F(FileTest, CreateDeleteAndRenameDirectories)
{
    EXPECT_TRUE(CreateDirectory(PathOf("one")));
    // A directory that already exists counts as success; a regular file of that name, tried below,
    // does not.
    EXPECT_TRUE(CreateDirectory(PathOf("one")));
    // The single-level call does not create missing parents; CreateDirectoryRecursive does.
    EXPECT_FALSE(CreateDirectory(PathOf("missing/two")));
    WriteText("file", "x");
    EXPECT_FALSE(CreateDirectory(PathOf("file")));

    EXPECT_TRUE(CreateDirectoryRecursive(PathOf("a/b/c")));
    EXPECT_TRUE(IsDirectory(PathOf("a/b/c")));
    EXPECT_TRUE(CreateDirectoryRecursive(PathOf("a/b/c")));
    EXPECT_FALSE(CreateDirectoryRecursive(PathOf("file/x")));
    EXPECT_FALSE(CreateDirectoryRecursive(PathOf("file")));
    EXPECT_FALSE(CreateDirectoryRecursive("nothing-here"));

    WriteText("a/b/c/leaf", "x");
    // The link points out of the tree that is about to be deleted, so following it would destroy a
    // file that must survive.
    ASSERT_EQ(symlink(PathOf("file").c_str(), PathOf("a/link").c_str()), 0);
    EXPECT_TRUE(DeleteFileOrDirectory(PathOf("a")));
    EXPECT_FALSE(IsDirectory(PathOf("a")));
    // The link was removed, not followed.
    EXPECT_TRUE(IsRegularFile(PathOf("file")));
    EXPECT_FALSE(DeleteFileOrDirectory(PathOf("a")));

    EXPECT_TRUE(RenameFile(PathOf("file"), PathOf("renamed")));
    EXPECT_TRUE(IsRegularFile(PathOf("renamed")));
    EXPECT_FALSE(RenameFile(PathOf("file"), PathOf("again")));
}

TEST_F(FileTest, IsPathInUseSeesLocksHeldElsewhere)
{
    EXPECT_FALSE(IsPathInUse(PathOf("missing")));
    ASSERT_TRUE(CreateDirectory(PathOf("dir")));
    WriteText("dir/free", "x");
    WriteText("dir/locked", "x");
    EXPECT_FALSE(IsPathInUse(PathOf("dir")));
    // An flock lock belongs to the open file description, not to the process. This separate open
    // therefore conflicts with one made by IsPathInUse, though both happen in the same process.
    const int descriptor = open(PathOf("dir/locked").c_str(), O_RDONLY);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(flock(descriptor, LOCK_EX), 0);
    EXPECT_TRUE(IsPathInUse(PathOf("dir/locked")));
    // One locked file makes the directory that holds it count as in use, while its unlocked
    // sibling stays free.
    EXPECT_TRUE(IsPathInUse(PathOf("dir")));
    EXPECT_FALSE(IsPathInUse(PathOf("dir/free")));
    // Closing the only descriptor of that description releases the lock.
    close(descriptor);
    EXPECT_FALSE(IsPathInUse(PathOf("dir")));
}

// The folder sources are plain functions that cannot carry state, so the test passes them the
// folder through this global.
std::string g_DocumentsFolder;
std::string DocumentsFolderForTest() { return g_DocumentsFolder; }
std::string NoCachesFolder() { return std::string(); }

TEST_F(FileTest, PlatformFoldersAreMadeToExist)
{
    EXPECT_EQ(GetPersistentDataPath(), "");
    g_DocumentsFolder = PathOf("Documents/Sub");
    SetPlatformFolderSources(&DocumentsFolderForTest, &NoCachesFolder);
    EXPECT_EQ(GetPersistentDataPath(), PathOf("Documents/Sub"));
    EXPECT_TRUE(IsDirectory(PathOf("Documents/Sub")));
    EXPECT_EQ(GetCachesFolderPath(), "");
    WriteText("blocked", "x");
    // A regular file stands where the parent folder would have to be, so the folder cannot be
    // made. The new value takes effect without another SetPlatformFolderSources, so the source is
    // asked again.
    g_DocumentsFolder = PathOf("blocked/Documents");
    EXPECT_EQ(GetPersistentDataPath(), "");
    // The sources outlive the test, so they are reset; the first check above relies on none being
    // set.
    SetPlatformFolderSources(nullptr, nullptr);
}
}
