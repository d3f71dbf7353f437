// The device log's lines stay whole in a file another writer shares.
#include "kits/ios/PlatformLog.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace
{
// Standard error and standard output into one file while a test runs, as a shell's `>log 2>&1` puts them.
class SharedLogFile
{
public:
    // The process id in the name keeps test processes that run at the same time out of each
    // other's file.
    SharedLogFile() : path(testing::TempDir() + "platform-log-" + std::to_string(getpid()) + ".txt")
    {
        // Text still buffered from before belongs to the old destination, so it has to go out
        // before the descriptors are switched.
        std::fflush(stdout);
        std::fflush(stderr);
        savedOut = dup(STDOUT_FILENO);
        savedErr = dup(STDERR_FILENO);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Both descriptors come from one open call and so share one file offset. Opening the file
        // twice would let each writer overwrite the other's text from the start.
        dup2(fd, STDOUT_FILENO);
        dup2(fd, STDERR_FILENO);
        close(fd);
    }
    ~SharedLogFile()
    {
        // Flushed while the descriptors still point at the file; later, the rest would land in the
        // restored output.
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(savedOut, STDOUT_FILENO);
        dup2(savedErr, STDERR_FILENO);
        close(savedOut);
        close(savedErr);
        std::remove(path.c_str());
    }
    const std::string path;

private:
    int savedOut = -1;
    int savedErr = -1;
};
} // namespace

TEST(PlatformLog, ALineIsNotSplitByAnotherWriterOfTheSameFile)
{
    constexpr int kLines = 3000;
    std::string text;
    {
        SharedLogFile file;
        std::thread device([] {
            for (int i = 0; i < kLines; ++i)
                ioskit::PlatformLog("device line %d", i);
        });
        for (int i = 0; i < kLines; ++i)
        {
            std::fputs("engine line\n", stdout);
            std::fflush(stdout);
        }
        // The file is read only after both writers are done, and inside this scope, because the
        // destructor deletes it.
        device.join();
        std::fflush(stdout);
        std::ifstream in(file.path);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The checks come after the redirection has ended, so failure messages reach the real output.
    // This counter is also the number expected next, so a device line that is lost, repeated or
    // out of order fails too.
    int device = 0;
    int engine = 0;
    size_t start = 0;
    while (start < text.size())
    {
        const size_t end = text.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "an unfinished last line";
        const std::string line = text.substr(start, end - start);
        if (line == "engine line")
            ++engine;
        else if (line == "device line " + std::to_string(device))
            ++device;
        else
            FAIL() << "a split line: \"" << line << "\"";
        start = end + 1;
    }
    EXPECT_EQ(device, kLines);
    EXPECT_EQ(engine, kLines);
}
