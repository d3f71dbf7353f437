// File: positioned and sequential reads and writes over a C stdio stream, and the process-wide base directory.
#include "core/File.h"

#include "core/Log.h"
#include "core/PathNameUtility.h"
#include "core/Thread.h"

namespace
{
// Set once on the main thread at start-up, read from any thread afterwards.
std::string s_BaseDirectory;

// Null marks an unsupported mode, which lets OpenStdioFile fail before it reaches fopen.
const char* StdioModeText(int32_t mode)
{
    switch (mode)
    {
        case kFileRead: return "rb";
        case kFileWrite: return "wb";
        // Needs an existing file and keeps its contents, whereas "wb" creates the file or empties
        // it.
        case kFileReadWrite: return "r+b";
        case kFileAppend: return "ab";
        default: return nullptr;
    }
}

const int kFileOpenTries = 5;
const double kFileOpenRetrySeconds = 0.2;
}

void SetBaseDirectory(const std::string& path)
{
    s_BaseDirectory = path;
}

void ClearBaseDirectory()
{
    s_BaseDirectory.clear();
}

std::string GetBaseDirectory()
{
    return s_BaseDirectory;
}

std::string ToAbsolutePath(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    return JoinPath(s_BaseDirectory, path);
}

FILE* OpenStdioFile(const std::string& path, int32_t mode)
{
    const char* modeText = StdioModeText(mode);
    if (modeText == nullptr)
        return nullptr;
    return fopen(ToAbsolutePath(path).c_str(), modeText);
}

void ReportFileOpenFailure(const std::string& path)
{
    CoreErrorString(("Failed to open file at path: " + path).c_str(), 294);
}

bool File::Open(const std::string& path, int32_t mode, uint32_t flags)
{
    // Reusing an open File closes the earlier stream first, since assigning m_Handle below would
    // otherwise leak it.
    Close();
    m_Path = path;
    const int tries = (flags & kFileFlagRetry) ? kFileOpenTries : 1;
    for (int attempt = 1; attempt <= tries; ++attempt)
    {
        m_Handle = OpenStdioFile(path, mode);
        if (m_Handle != nullptr)
        {
            m_Position = 0;
            // An append stream takes its starting position from ftell instead of zero, because its
            // writes land after the existing data.
            if (mode == kFileAppend)
                m_Position = static_cast<int32_t>(ftell(m_Handle));
            return true;
        }
        // No sleep follows the last try, so five failures cost four waits, 0.8 s in all.
        if (attempt < tries)
            ThreadSleep(kFileOpenRetrySeconds);
    }
    if (!(flags & kFileFlagSilent))
        ReportFileOpenFailure(path);
    return false;
}

bool File::Close()
{
    bool closed = true;
    // fclose writes out what stdio still buffers, so a full disk may show up only here. The handle
    // is dropped even on failure, because the stream may not be used after fclose whatever it
    // returned.
    if (m_Handle != nullptr && fclose(m_Handle) != 0)
    {
        CoreErrorString(("Closing file " + m_Path).c_str(), 313);
        closed = false;
    }
    m_Handle = nullptr;
    m_Path.clear();
    return closed;
}

bool File::Write(const void* data, int32_t size)
{
    if (m_Handle == nullptr)
    {
        CoreErrorString("Writing failed because the file was not opened", 423);
        return false;
    }
    if (size < 0)
        return false;
    if (fwrite(data, 1, static_cast<size_t>(size), m_Handle) != static_cast<size_t>(size))
        return false;
    m_Position += size;
    return true;
}

int32_t File::ReadSequential(void* buffer, int32_t size)
{
    if (m_Handle == nullptr)
    {
        CoreErrorString("Reading failed because the file was not opened", 349);
        return 0;
    }
    if (size < 0)
        return 0;
    const size_t bytesRead = fread(buffer, 1, static_cast<size_t>(size), m_Handle);
    // A short count at the end of the file is still a success: asking for 100 bytes with 30 left
    // returns 30. Only a stream error turns the result into 0.
    if (bytesRead != static_cast<size_t>(size) && ferror(m_Handle))
        return 0;
    m_Position += static_cast<int32_t>(bytesRead);
    return static_cast<int32_t>(bytesRead);
}

bool File::SeekTo(int32_t offset)
{
    // Back-to-back positioned reads need no fseek: after Read(0, buffer, 64) m_Position is 64, so
    // Read(64, ...) goes straight to fread.
    if (offset == m_Position)
        return true;
    if (offset < 0 || fseek(m_Handle, offset, SEEK_SET) != 0)
    {
        // No valid offset equals -1, so the next positioned call has to seek before it touches
        // data.
        m_Position = -1;
        return false;
    }
    m_Position = offset;
    return true;
}

int32_t File::Read(int32_t offset, void* buffer, int32_t size)
{
    if (m_Handle == nullptr)
    {
        CoreErrorString("Reading failed because the file was not opened", 391);
        return 0;
    }
    if (!SeekTo(offset) || size < 0)
        return 0;
    const size_t bytesRead = fread(buffer, 1, static_cast<size_t>(size), m_Handle);
    if (bytesRead != static_cast<size_t>(size) && ferror(m_Handle))
    {
        // After a stream error the real offset is unknown; forgetting it forces a fresh seek.
        m_Position = -1;
        return 0;
    }
    m_Position += static_cast<int32_t>(bytesRead);
    return static_cast<int32_t>(bytesRead);
}

bool File::WriteAt(int32_t offset, const void* data, int32_t size)
{
    if (m_Handle == nullptr)
    {
        CoreErrorString("Writing failed because the file was not opened", 465);
        return false;
    }
    if (!SeekTo(offset))
        return false;
    // A short write counts as failure here, and as part of the data may already have gone out, the
    // position is marked unknown too.
    if (size < 0 || fwrite(data, 1, static_cast<size_t>(size), m_Handle) != static_cast<size_t>(size))
    {
        m_Position = -1;
        return false;
    }
    m_Position += size;
    return true;
}
