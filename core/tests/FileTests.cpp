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
class FileTest : public testing::Test
{
protected:
    void SetUp() override
    {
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

    void WriteText(const std::string& name, const std::string& text) const
    {
        FILE* stream = fopen(PathOf(name).c_str(), "wb");
        ASSERT_NE(stream, nullptr);
        fwrite(text.data(), 1, text.size(), stream);
        fclose(stream);
    }

    std::string m_Root;
};

TEST(FileBase, ToAbsolutePathJoinsRelativePathsToTheBaseDirectory)
{
    SetBaseDirectory("/app/Data");
    EXPECT_EQ(ToAbsolutePath("level0"), "/app/Data/level0");
    EXPECT_EQ(ToAbsolutePath("/abs/file"), "/abs/file");
    EXPECT_EQ(ToAbsolutePath(""), "/app/Data");
    ClearBaseDirectory();
    EXPECT_EQ(ToAbsolutePath("level0"), "level0");
}

TEST_F(FileTest, OpenFailureLogsThePathUnlessSilent)
{
    File file;
    LogCapture capture;
    EXPECT_FALSE(file.Open(PathOf("missing"), kFileRead, 0));
    EXPECT_EQ(capture.Texts(), std::vector<std::string>{"Failed to open file at path: " + PathOf("missing") +
                                                        "\n \n(Filename:  Line: 294)\n\n"});
    capture.Clear();
    EXPECT_FALSE(file.Open(PathOf("missing"), kFileRead, kFileFlagSilent));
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
    EXPECT_GE(elapsed, 0.79);
    EXPECT_LT(elapsed, 2.0);
    EXPECT_TRUE(capture.Texts().empty());
}

TEST_F(FileTest, RetryFlagFindsAFileThatAppearsMeanwhile)
{
    File file;
    const std::string path = PathOf("late");
    std::thread writer([&] {
        usleep(300000);
        FILE* stream = fopen(path.c_str(), "wb");
        fclose(stream);
    });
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
    WriteText("data", std::string("0123456789") + std::string(50, '.') + "ABCDEFGHIJ");
    File file;
    ASSERT_TRUE(file.Open(PathOf("data"), kFileRead, 0));
    EXPECT_EQ(file.GetPath(), PathOf("data"));
    char buffer[16] = {};
    EXPECT_EQ(file.ReadSequential(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(file.GetPosition(), 4);
    EXPECT_EQ(file.Read(60, buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "ABCD");
    EXPECT_EQ(file.GetPosition(), 64);
    // Past the end: the bytes that were there, and the position advances by them.
    EXPECT_EQ(file.Read(64, buffer, 16), 6);
    EXPECT_EQ(std::string(buffer, 6), "EFGHIJ");
    EXPECT_EQ(file.GetPosition(), 70);
    EXPECT_EQ(file.ReadSequential(buffer, 4), 0);
    EXPECT_EQ(file.GetPosition(), 70);
    // A failed seek marks the position.
    EXPECT_EQ(file.Read(-5, buffer, 4), 0);
    EXPECT_EQ(file.GetPosition(), -1);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(file.GetPath(), "");
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(FileTest, ReadAtTheCurrentPositionDoesNotSeek)
{
    WriteText("data", std::string(50, '-') + "0123456789");
    File file;
    ASSERT_TRUE(file.Open(PathOf("data"), kFileRead, 0));
    char buffer[10];
    ASSERT_EQ(file.Read(50, buffer, 2), 2);
    // Move the stream behind the file's back: a read at the remembered position must not seek.
    fseek(file.GetHandle(), 55, SEEK_SET);
    ASSERT_EQ(file.Read(52, buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "56");
    EXPECT_EQ(file.GetPosition(), 54);
    file.Close();
}

TEST_F(FileTest, WritesAppendsAndPositionedWrites)
{
    File file;
    ASSERT_TRUE(file.Open(PathOf("out"), kFileWrite, 0));
    EXPECT_TRUE(file.Write("hello", 5));
    EXPECT_TRUE(file.WriteAt(1, "EL", 2));
    EXPECT_EQ(file.GetPosition(), 3);
    EXPECT_TRUE(file.Close());
    ASSERT_TRUE(file.Open(PathOf("out"), kFileAppend, 0));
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
    EXPECT_EQ(GetFileLength(PathOf("missing")), 0);
    char buffer[11] = {};
    EXPECT_TRUE(ReadFileIntoBuffer(PathOf("ten"), buffer, 10));
    EXPECT_STREQ(buffer, "0123456789");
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

TEST_F(FileTest, WriteBufferToFileReplacesTheFileWholeAndLeavesNoTemporary)
{
    WriteText("target", "previous contents");
    const std::string bytes("new\0data", 8);
    EXPECT_TRUE(WriteBufferToFile(bytes.data(), 8, PathOf("target")));
    std::string text;
    ASSERT_TRUE(ReadFileToString(text, PathOf("target")));
    EXPECT_EQ(text, bytes);
    std::set<std::string> entries;
    ASSERT_TRUE(ListDirectory(m_Root, entries));
    EXPECT_EQ(entries, std::set<std::string>{PathOf("target")});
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
    EXPECT_EQ(capture.Texts(), std::vector<std::string>{"Failed to open file at path: " + missingFolderPath +
                                                        "\n \n(Filename:  Line: 294)\n\n"});
    // A target that cannot be replaced (a directory) keeps its place and the write reports failure.
    ASSERT_TRUE(CreateDirectory(PathOf("dir")));
    EXPECT_FALSE(WriteBufferToFile("x", 1, PathOf("dir")));
    EXPECT_TRUE(IsDirectory(PathOf("dir")));
    std::set<std::string> entries;
    ListDirectory(m_Root, entries);
    EXPECT_EQ(entries, std::set<std::string>{PathOf("dir")});
}

TEST_F(FileTest, WriteBufferToFileReportsBytesTheSystemRefused)
{
    WriteText("target", "kept");
    // A file size limit lets stdio buffer the bytes and fails them on the way to the disk.
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit limited = previous;
    limited.rlim_cur = 16;
    signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const std::string bytes(100, 'z');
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
    EXPECT_FALSE(file.Close());
    EXPECT_EQ(capture.Texts(), std::vector<std::string>{"Closing file /dev/full\n \n(Filename:  Line: 313)\n\n"});
}

TEST_F(FileTest, ListDirectorySkipsIgnoredNamesAndKeepsInputForm)
{
    for (const char* name : {".hidden", "CVS", "a.TMP", "b~", "tmp", "c.txt"})
        WriteText(name, "x");
    ASSERT_TRUE(CreateDirectory(PathOf("sub")));
    WriteText("sub/inner", "x");
    std::set<std::string> entries;
    ASSERT_TRUE(ListDirectory(m_Root, entries));
    EXPECT_EQ(entries, (std::set<std::string>{PathOf("c.txt"), PathOf("sub"), PathOf("tmp")}));

    SetBaseDirectory(m_Root);
    std::set<std::string> relative;
    ASSERT_TRUE(ListDirectory("sub", relative));
    EXPECT_EQ(relative, std::set<std::string>{"sub/inner"});
    EXPECT_FALSE(ListDirectory("missing", relative));
}

TEST_F(FileTest, CreateDeleteAndRenameDirectories)
{
    EXPECT_TRUE(CreateDirectory(PathOf("one")));
    EXPECT_TRUE(CreateDirectory(PathOf("one")));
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
    const int descriptor = open(PathOf("dir/locked").c_str(), O_RDONLY);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(flock(descriptor, LOCK_EX), 0);
    EXPECT_TRUE(IsPathInUse(PathOf("dir/locked")));
    EXPECT_TRUE(IsPathInUse(PathOf("dir")));
    EXPECT_FALSE(IsPathInUse(PathOf("dir/free")));
    close(descriptor);
    EXPECT_FALSE(IsPathInUse(PathOf("dir")));
}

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
    g_DocumentsFolder = PathOf("blocked/Documents");
    EXPECT_EQ(GetPersistentDataPath(), "");
    SetPlatformFolderSources(nullptr, nullptr);
}
}
