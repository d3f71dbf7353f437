// URLOpener: which texts count as URLs, and that a URL reaches the opener program as one argument, untouched.
#include "kits/ios/URLOpener.h"

#include "kits/ios/PlatformLog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The sink installed in SetUp captures nothing, so the lines it receives have to gather at
// namespace scope. SetUp empties the list before each fixture test, which lets the tests count
// lines from zero.
std::vector<std::string> s_PlatformLines;

// The opener runs as a separate process, so its output is polled: 500 rounds of 10 ms, about five
// seconds. The script writes END last, so a text that contains it is complete. On timeout the
// result is empty, and the caller's comparison fails instead of hanging.
std::string ReadWhenWritten(const std::filesystem::path& path)
{
    for (int wait = 0; wait < 500; ++wait)
    {
        // Opened anew in each round: while the file does not exist yet, nothing is copied, the
        // text stays empty and the loop tries again.
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        if (text.str().find("END") != std::string::npos)
            return text.str();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::string();
}

class URLOpenerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run side by side out of each other's folder.
        folder = std::filesystem::path(testing::TempDir()) / ("url_opener_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        // The opener writes how many arguments it got and each on its own line.
        opener = folder / "opener.sh";
        // The temporary stream closes at the end of this statement. The script must be closed
        // before it is started, since a file still open for writing may be refused for execution.
        std::ofstream(opener) << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; echo END; } > \""
                              << (folder / "arguments.txt").string() << "\"\n";
        ::chmod(opener.c_str(), 0755);
        previousProgram = ioskit::GetURLOpenerProgram();
        ioskit::SetURLOpenerProgram(opener.string());
        s_PlatformLines.clear();
        ioskit::SetPlatformLogSink([](const std::string& line) { s_PlatformLines.push_back(line); });
    }
    void TearDown() override
    {
        // The program setting is restored before the folder goes, so it does not name a deleted
        // script.
        ioskit::SetPlatformLogSink(nullptr);
        ioskit::SetURLOpenerProgram(previousProgram);
        std::filesystem::remove_all(folder);
    }

    std::filesystem::path folder;
    std::filesystem::path opener;
    std::string previousProgram;
};
} // namespace

TEST(URLOpener, OnlyAbsoluteURLsWithoutSpacesCount)
{
    struct URLCase
    {
        const char* text;
        bool openable;
    };
    const URLCase cases[] = {
        {"https://example.com/shop?item=3", true},
        {"mailto:team@example.com", true},
        {"itms-apps://itunes.example.com/app/id1", true},
        {"x+y.z-w:rest", true},
        {"", false},
        {"example.com", false},                 // no scheme
        {":nothing", false},                    // empty scheme
        {"https:", false},                      // nothing after the scheme
        {"1http://example.com", false},         // a scheme begins with a letter
        {"ht tp://example.com", false},
        {"https://example.com/a b", false},     // white space
        {"https://example.com/\n; rm -rf /", false},
        {"https://example.com/\x7f", false},
        {"not a url; touch /tmp/x", false},
    };
    for (const URLCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ioskit::IsOpenableURL(c.text), c.openable);
    }
}

TEST_F(URLOpenerTest, TheURLReachesTheOpenerAsItsOneArgumentWithoutAShell)
{
    const std::string marker = (folder / "shell-ran").string();
    // To a shell, both the $(...) and the backticks would create the marker file. ${IFS} stands in
    // for a blank there, because a real space would make the text fail the URL check before
    // anything started.
    const std::string url = "https://example.com/x?a=1&b=$(touch${IFS}" + marker + ")';`touch${IFS}" + marker + "`";
    ASSERT_TRUE(ioskit::OpenURLWithSystem(url));
    // The leading 1 is the script's argument count. Waiting for END also means the script has
    // finished before the marker is looked for.
    EXPECT_EQ(ReadWhenWritten(folder / "arguments.txt"), "1\n" + url + "\nEND\n");
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_TRUE(s_PlatformLines.empty());
}

TEST_F(URLOpenerTest, TextThatIsNoURLStartsNothingAndAMissingOpenerIsReported)
{
    EXPECT_FALSE(ioskit::OpenURLWithSystem("not a url; touch /tmp/x"));
    ASSERT_EQ(s_PlatformLines.size(), 1u);
    EXPECT_EQ(s_PlatformLines[0], "OpenURL: not a URL, nothing opened: \"not a url; touch /tmp/x\"");
    // Absence cannot be polled for, so a wrongly started script gets 50 ms to leave its file.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(std::filesystem::exists(folder / "arguments.txt"));

    // The text is now a valid URL and only the program is missing, so the failure comes from the
    // start itself. The line from the first half stays in the list, hence two lines below.
    ioskit::SetURLOpenerProgram((folder / "no-such-opener").string());
    EXPECT_FALSE(ioskit::OpenURLWithSystem("https://example.com/"));
    ASSERT_EQ(s_PlatformLines.size(), 2u);
    EXPECT_EQ(s_PlatformLines[1], "OpenURL: cannot start " + (folder / "no-such-opener").string() +
                                      ": No such file or directory");
}
