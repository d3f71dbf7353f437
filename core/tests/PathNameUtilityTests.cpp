// Tests of the path text functions.
#include "core/PathNameUtility.h"

#include <gtest/gtest.h>

namespace
{
// The StripPathRoot cases share this struct and leave b empty, since that function takes one
// argument.
struct TwoArgumentCase
{
    const char* a;
    const char* b;
    const char* expected;
};

TEST(PathNameUtility, JoinPathPutsExactlyOneSlashBetween)
{
    // At most one slash of the touching pair is dropped, so "a//" and "//b" keep three of their
    // four. An empty side adds no slash, which leaves "a" as it is, and two lone slashes become
    // one.
    const TwoArgumentCase cases[] = {
        {"a/", "/b", "a/b"}, {"a", "b", "a/b"},   {"a/", "b", "a/b"}, {"a", "/b", "a/b"},
        {"", "b", "b"},      {"a", "", "a"},      {"", "", ""},       {"/", "/", "/"},
        {"a//", "//b", "a///b"},
    };
    for (const TwoArgumentCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.a) + " + " + c.b);
        EXPECT_EQ(JoinPath(c.a, c.b), c.expected);
    }
}

TEST(PathNameUtility, ExtensionsAndComponents)
{
    // A dot counts only in the last component, so "dir.old/file" has no extension. A trailing dot
    // gives an empty one too.
    EXPECT_EQ(PathExtension("dir.old/file"), "");
    EXPECT_EQ(PathExtension("archive.tar.gz"), "gz");
    EXPECT_EQ(PathExtension("a/b."), "");
    EXPECT_EQ(PathExtension("noext"), "");
    EXPECT_EQ(StripPathExtension("dir.old/file"), "dir.old/file");
    EXPECT_EQ(StripPathExtension("a/b.c"), "a/b");
    // Just the last extension goes, so "archive.tar.gz" keeps ".tar".
    EXPECT_EQ(StripPathExtension("archive.tar.gz"), "archive.tar");
    EXPECT_EQ(StripPathExtension("plain"), "plain");
    EXPECT_EQ(AppendPathExtension("a/b", "png"), "a/b.png");
    // An empty extension must not leave a trailing dot.
    EXPECT_EQ(AppendPathExtension("a/b", ""), "a/b");
    EXPECT_EQ(LastPathComponent("a/b/c.txt"), "c.txt");
    EXPECT_EQ(LastPathComponent("c.txt"), "c.txt");
    EXPECT_EQ(LastPathComponent("a/b/"), "");
    EXPECT_EQ(PathDirectory("a/b/c.txt"), "a/b");
    // A file directly under the root gives the same empty directory as a bare name, so callers
    // can't tell the two apart by this result.
    EXPECT_EQ(PathDirectory("/top"), "");
    EXPECT_EQ(PathDirectory("c.txt"), "");
}

TEST(PathNameUtility, SplitStringDropsEmptyPiecesAndStopsAtLength)
{
    const char text[] = "//a//bc/d/ignored";
    // Length 10 ends just after the slash behind "d", so "ignored" is never reached although the
    // text goes on.
    EXPECT_EQ(SplitString(text, 10, '/'), (std::vector<std::string>{"a", "bc", "d"}));
    EXPECT_TRUE(SplitString("///", 3, '/').empty());
    EXPECT_EQ(SplitString("x", 1, '/'), (std::vector<std::string>{"x"}));
    std::string backslashed = "C:\\dir\\file";
    ConvertBackslashes(backslashed);
    EXPECT_EQ(backslashed, "C:/dir/file");
}

TEST(PathNameUtility, StripPathRootRemovesVolumePrefixes)
{
    // Backslashes count as slashes and come back converted. "//server" has no share part, so it is
    // no complete root and stays whole.
    const TwoArgumentCase cases[] = {
        {"//server/share/dir/file", "", "/dir/file"},
        {"//?/C:/dir", "", "/dir"},
        {"//?/UNC/server/share/dir", "", "/dir"},
        {"//./device/path", "", "/path"},
        {"C:\\dir\\file", "", "/dir/file"},
        {"\\\\server\\share\\x", "", "/x"},
        {"/plain/path", "", "/plain/path"},
        {"relative/path", "", "relative/path"},
        {"//server", "", "//server"},
    };
    for (const TwoArgumentCase& c : cases)
    {
        SCOPED_TRACE(c.a);
        EXPECT_EQ(StripPathRoot(c.a), c.expected);
    }
}

struct NormalizeCase
{
    const char* path;
    int flags;
    const char* expected;
};

TEST(PathNameUtility, NormalizePathCollapsesDotsAndDoubledSlashes)
{
    // A ".." cancels the real component before it but never another "..": in "../x/../.." the
    // middle one removes x and the last one stays. With kNormalizePathRelativeToRoot a ".." that
    // has nothing to cancel is dropped, as is the leading slash. A trailing slash survives in
    // "/a/c/", yet "/" alone becomes empty.
    const NormalizeCase cases[] = {
        {"/a/./b/../c/", 0, "/a/c/"},
        {"a/b/../../..", 0, ".."},
        {"a/b/../../..", kNormalizePathRelativeToRoot, ""},
        {"../../a", 0, "../../a"},
        {"../../a", kNormalizePathRelativeToRoot, "a"},
        {"/", 0, ""},
        {"", 0, ""},
        {"/a//b///c", 0, "/a/b/c"},
        {"/a/b", kNormalizePathRelativeToRoot, "a/b"},
        {"C:\\x\\..\\y", 0, "/y"},
        {"../x/../..", 0, "../.."},
        {"./.", 0, ""},
    };
    for (const NormalizeCase& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(NormalizePath(c.path, c.flags), c.expected);
    }
}

struct PrefixCase
{
    const char* path;
    const char* prefix;
    bool expected;
};

TEST(PathNameUtility, PathBeginsWithIgnoreCaseStopsAtComponentBoundary)
{
    // A match must end at a slash or at the end of the path, which is why "/database" fails
    // against "/data". Case is ignored for ASCII letters only: the bytes 0xC9 and 0xE9 differ by
    // 0x20 as "A" and "a" do, but they don't match.
    const PrefixCase cases[] = {
        {"/Data/Level", "/data", true}, {"/database", "/data", false}, {"/data/", "/data/", true},
        {"/data", "/DATA", true},       {"/dat", "/data", false},      {"/anything", "", true},
        {"/data/x", "/data/", true},    {"/Data\xC9", "/data\xE9", false},
    };
    for (const PrefixCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.path) + " / " + c.prefix);
        EXPECT_EQ(PathBeginsWithIgnoreCase(c.path, c.prefix), c.expected);
    }
}
}
