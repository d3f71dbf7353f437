// tavix-data pack and list: a round trip of names, bytes, levels and the printed CRC, and list's refusal of each
// bad download file with the engine's text.
#include "tools/tests/DataToolRun.h"

#include "network/download/CachingManager.h"
#include "network/tests/DownloadFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace downloadfixture;

namespace
{
// Always eight lower-case digits with leading zeros, as the tool prints them: 0x1234 becomes
// "00001234". The buffer has room for these and the terminator.
std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%08x", value);
    return text;
}

std::string AsText(const Bytes& bytes)
{
    // Built from the byte range, so zero bytes inside the data are kept and do not end the string.
    return std::string(bytes.begin(), bytes.end());
}
}

// Packs two files in both forms, with one set of expected numbers for the two passes: offsets and
// sizes in the listing refer to the unpacked data, so compression must not change them.
TEST(DataToolDownload, PackThenListRoundTripsNamesBytesLevelsAndTheCrc)
{
    const std::vector<Entry>& entries = TwoEntries();
    const std::string folder = TempPath("pack_in");
    // Creates the folder and its subfolder in one go. The second file lies one level deeper to
    // show that its folder is not part of the listed name.
    ASSERT_EQ(std::system(("mkdir -p " + folder + "/dir").c_str()), 0);
    WriteWholeFile(folder + "/alpha.txt", AsText(entries[0].bytes));
    WriteWholeFile(folder + "/dir/beta.bin", AsText(entries[1].bytes));
    const uint32_t crc = FilesCrc(entries);
    // Directory: count, then "alpha.txt" and "beta.bin" (file names only), each with start and size.
    const uint64_t directorySize = 4 + (9 + 1 + 8) + (8 + 1 + 8);
    // The directory takes 4 + 18 + 17 = 39 bytes. With 700 bytes of alpha.txt and 300000 of
    // beta.bin, the first file ends at 739 and the second at 300739.
    const uint64_t alphaEnd = directorySize + entries[0].bytes.size();
    const uint64_t betaEnd = alphaEnd + entries[1].bytes.size();

    for (const bool raw : {false, true})
    {
        SCOPED_TRACE(raw ? "stored" : "compressed");
        const std::string packed = TempPath(raw ? "packed.raw" : "packed.web");
        const ToolRun pack = RunTool(std::string("pack ") + (raw ? "--raw " : "") + "--levels-needed 1 " + packed +
                                     " " + folder + "/alpha.txt " + folder + "/dir/beta.bin");
        ASSERT_EQ(pack.exitStatus, 0) << pack.err;
        EXPECT_EQ(pack.out, "crc " + Hex(crc) + "\n");

        const ToolRun list = RunTool("list --crc " + Hex(crc) + " " + packed);
        ASSERT_EQ(list.exitStatus, 0) << list.err;
        const std::string expected = std::string("signature ") + (raw ? "TavixRaw" : "TavixWeb") +
                                     "\nversion 3\ntexts \"tavix-data\" \"1.0.0f1\"\nword " +
                                     std::to_string(betaEnd) + "\n";
        // Only the start of the listing is compared here. A listing that is too short gives a
        // shorter substring and fails with the output shown.
        EXPECT_EQ(list.out.substr(0, expected.size()), expected) << list.out;
        EXPECT_NE(list.out.find("levels needed 1 of 2, complete 2\n"), std::string::npos) << list.out;
        // Level lines are cumulative, one level for each file: level 0 has 1 file ending at 739,
        // level 1 has 2 files ending at 300739. Searching for both as one text also requires them
        // to be adjacent.
        EXPECT_NE(list.out.find("level 0: 1 " + std::to_string(alphaEnd) + "\nlevel 1: 2 " + std::to_string(betaEnd) +
                                "\n"),
                  std::string::npos)
            << list.out;
        EXPECT_NE(list.out.find("data size " + std::to_string(betaEnd) + "\n"), std::string::npos) << list.out;
        EXPECT_NE(list.out.find("file alpha.txt " + std::to_string(directorySize) + " 700 crc " +
                                Hex(ComputeCrc32(entries[0].bytes.data(), 700)) + "\n"),
                  std::string::npos)
            << list.out;
        EXPECT_NE(list.out.find("file beta.bin " + std::to_string(alphaEnd) + " 300000 crc " +
                                Hex(ComputeCrc32(entries[1].bytes.data(), 300000)) + "\n"),
                  std::string::npos)
            << list.out;

        // The same file checked against another CRC fails with the engine's text.
        const ToolRun wrong = RunTool("list --crc 1234 " + packed);
        EXPECT_EQ(wrong.exitStatus, 1);
        // The argument 1234 is read as hexadecimal, so the message must show 0x1234 beside the
        // real CRC.
        EXPECT_EQ(wrong.err, "tavix-data: " + FormatString(kDownloadCrcMismatch, 0x1234u, crc) + "\n");
    }
}

TEST(DataToolDownload, ListRefusesEachBadFileWithTheEnginesText)
{
    // Numbers the files so that each case writes and lists its own.
    int index = 0;
    for (const FailureCase& c : FailureCases())
    {
        SCOPED_TRACE(c.name);
        const std::string path = TempPath("bad" + std::to_string(index++) + ".dl");
        WriteWholeFile(path, AsText(c.file));
        // A case with CRC 0 is listed without the option, so its error must come from the file
        // itself and not from a CRC comparison.
        const ToolRun list = RunTool((c.crc != 0 ? "list --crc " + Hex(c.crc) + " " : std::string("list ")) + path);
        EXPECT_EQ(list.exitStatus, 1);
        EXPECT_NE(list.err.find("tavix-data: " + c.error + "\n"), std::string::npos) << list.err;
    }
}

TEST(DataToolDownload, PackRefusesMoreLevelsNeededThanFiles)
{
    const std::string input = TempPath("one.txt");
    WriteWholeFile(input, "x");
    // One input makes one level, so asking for two is the smallest request that must be refused.
    const ToolRun pack = RunTool("pack --levels-needed 2 " + TempPath("refused.dl") + " " + input);
    EXPECT_EQ(pack.exitStatus, 1);
    EXPECT_EQ(pack.err, "tavix-data: pack: levels needed (2) is more than the level count (1)\n");
}

// Lists each packed form with a cache folder, then reads the unpacked files back from the entry
// folder, whose path is worked out here independently of the tool's output.
TEST(DataToolDownload, ListWithACacheLandsTheFilesInTheEntryFolderOfTheUrlsKey)
{
    const std::vector<Entry>& entries = TwoEntries();
    const std::string folder = TempPath("cache_in");
    ASSERT_EQ(std::system(("mkdir -p " + folder).c_str()), 0);
    WriteWholeFile(folder + "/alpha.txt", AsText(entries[0].bytes));
    WriteWholeFile(folder + "/beta.bin", AsText(entries[1].bytes));
    const uint32_t crc = FilesCrc(entries);
    for (const bool raw : {false, true})
    {
        SCOPED_TRACE(raw ? "stored" : "compressed");
        const std::string packed = TempPath(raw ? "cached.raw" : "cached.web");
        const ToolRun pack = RunTool(std::string("pack ") + (raw ? "--raw " : "") + packed + " " + folder +
                                     "/alpha.txt " + folder + "/beta.bin");
        ASSERT_EQ(pack.exitStatus, 0) << pack.err;
        const std::string library = TempPath(raw ? "library_raw" : "library_web");
        // Clears what an earlier run left, so files found in the cache must come from this run.
        ASSERT_EQ(std::system(("rm -rf " + library + " && mkdir -p " + library).c_str()), 0);
        // The address has folders and a query, yet only its file name goes into the key, together
        // with the version 3. The command puts it in single quotes because the shell treats a
        // question mark as a pattern.
        const std::string url = "http://cdn.example/bundles/level.dl?build=7";
        const ToolRun list = RunTool("list --crc " + Hex(crc) + " --cache '" + url + "' 3 " + library + " " + packed);
        ASSERT_EQ(list.exitStatus, 0) << list.err;
        // The key is the digest of "level.dl@3".
        const std::string entry = library + "/TavixCache/Shared/" + Cache::GetKey("level.dl", 3);
        EXPECT_NE(list.out.find("cached " + entry + "\n"), std::string::npos) << list.out;
        EXPECT_NE(list.err.find(url + " cached to " + entry + "\n"), std::string::npos) << list.err;
        EXPECT_NE(list.out.find("file beta.bin "), std::string::npos) << list.out;
        // The start offset is left out of this check; size and CRC are enough to show that the
        // content is intact.
        EXPECT_NE(list.out.find(" 300000 crc " + Hex(ComputeCrc32(entries[1].bytes.data(), 300000)) + "\n"),
                  std::string::npos)
            << list.out;
        EXPECT_EQ(ReadWholeFile(entry + "/alpha.txt"), AsText(entries[0].bytes));
        EXPECT_EQ(ReadWholeFile(entry + "/beta.bin"), AsText(entries[1].bytes));
        EXPECT_EQ(ReadWholeFile(entry + "/__info").substr(0, 3), "-1\n");
    }
    // The version is the only malformed argument. The test creates neither the library folder nor
    // the file, and the exact message below shows that the arguments are checked first.
    const ToolRun bad = RunTool("list --cache http://x/y.dl notanumber " + TempPath("lib") + " " + TempPath("f"));
    EXPECT_EQ(bad.exitStatus, 1);
    EXPECT_EQ(bad.err, "tavix-data: list: --cache takes a URL, a version and a Library folder\n");
}
