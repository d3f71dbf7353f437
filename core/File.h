// File: positioned and sequential reads and writes over a C stdio stream, and the process-wide base directory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

enum FileMode : int32_t
{
    kFileRead = 0,        // "rb"
    kFileWrite = 1,       // "wb"
    kFileReadWrite = 2,   // "r+b"
    kFileAppend = 3,      // "ab"
};

enum FileOpenFlags : uint32_t
{
    kFileFlagSilent = 0x1,  // no message when the file cannot be opened
    kFileFlagRetry = 0x2,   // five tries in all, 0.2 s apart
};

// Relative paths resolve against this; player start-up sets it to the data folder.
void SetBaseDirectory(const std::string& path);
void ClearBaseDirectory();
std::string GetBaseDirectory();
// The path itself when it begins with "/", else the base directory joined with it.
std::string ToAbsolutePath(const std::string& path);
// Null for a mode other than the four above or when fopen fails.
FILE* OpenStdioFile(const std::string& path, int32_t mode);

// Logs "Failed to open file at path: " with the path.
void ReportFileOpenFailure(const std::string& path);

class File
{
public:
    File() = default;
    // Owners close the file; destruction does not.
    ~File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool Open(const std::string& path, int32_t mode, uint32_t flags);
    // False (after logging) when the stream could not be closed cleanly: buffered data may be lost.
    bool Close();
    bool Write(const void* data, int32_t size);
    int32_t ReadSequential(void* buffer, int32_t size);
    int32_t Read(int32_t offset, void* buffer, int32_t size);
    bool WriteAt(int32_t offset, const void* data, int32_t size);

    int32_t GetPosition() const { return m_Position; }
    const std::string& GetPath() const { return m_Path; }
    FILE* GetHandle() const { return m_Handle; }
    bool IsOpen() const { return m_Handle != nullptr; }

private:
    bool SeekTo(int32_t offset);

    int32_t m_Position = 0;       // next sequential byte offset; -1 after a failed positioned operation
    std::string m_Path;           // as given to Open; emptied by Close
    FILE* m_Handle = nullptr;
};
