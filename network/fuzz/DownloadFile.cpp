// Fuzz target: a whole download through the memory kinds. The first byte chooses the piece size; the rest is the
// file, whose data section is fed piece by piece, completed, and read back through the file list. The same file
// then goes through the disk kinds inside a temporary home, so directory names reach their checks: nothing may
// land outside the cache's folders, and no temporary folder may stay.
#include "network/download/CachingManager.h"
#include "network/download/DownloadFormat.h"
#include "network/download/DownloadStream.h"
#include "network/download/FileStream.h"

#include "core/FileUtilities.h"
#include "core/InitCleanupRegistrar.h"
#include "core/Log.h"
#include "core/MemoryManager.h"

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace
{
int SilentConsole(int32_t, const char*, va_list)
{
    return 0;
}

std::string gHome;  // a folder of its own under the system's temporary folder

std::string HomeLibrary()
{
    return gHome + "/Library";
}

void IgnoreNoBackup(const char*) {}

void RemoveHome()
{
    GetCachingManager().Reset();
    DeleteFileOrDirectory(gHome);
}

bool SetUpOnce()
{
    SetConsolePrintHook(&SilentConsole);
    RunRegisteredInitializers();
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/tavix-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        std::abort();
    gHome = pattern;
    CreateDirectoryRecursive(HomeLibrary());
    CachingPlatformHooks hooks;
    hooks.libraryFolder = &HomeLibrary;
    hooks.setNoBackupAttribute = &IgnoreNoBackup;
    SetCachingPlatformHooks(hooks);
    GetCachingManager();
    std::atexit(&RemoveHome);
    return true;
}

std::set<std::string> Listed(const std::string& folder)
{
    std::set<std::string> items;
    ListDirectory(folder, items);
    return items;
}

void RunCached(const DownloadHeader& header, const uint8_t* file, size_t fileSize, size_t pieceSize)
{
    FileStream* stream = CreateDiskCacheFileStream(header, "http://fuzz.invalid/input.dl", 0, 0x1234u);
    for (size_t at = header.headerSize; at < fileSize && !stream->HasError(); at += pieceSize)
        stream->Feed(file + at, std::min(pieceSize, fileSize - at));
    if (!stream->HasError() && stream->GetProcessedSize() == stream->GetTotalSize())
        stream->Complete();
    TAVIX_DELETE(stream, kMemFile);
    // Only the cache's own folders exist, and the temporary one is empty again.
    const std::string root = HomeLibrary() + "/TavixCache";
    if (Listed(gHome) != std::set<std::string>{HomeLibrary()} || Listed(HomeLibrary()) != std::set<std::string>{root})
        std::abort();
    for (const std::string& item : Listed(root))
    {
        if (item != root + "/Shared" && item != root + "/Temp")
            std::abort();
    }
    if (!Listed(root + "/Temp").empty())
        std::abort();
    DeleteFileOrDirectory(root + "/Shared");
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = SetUpOnce();
    (void)ready;
    if (size < 1)
        return 0;
    const size_t pieceSize = 1 + data[0] * 97u;
    const uint8_t* file = data + 1;
    const size_t fileSize = size - 1;
    DownloadHeader header;
    if (ParseDownloadHeader(header, file, file + fileSize) != 0)
        return 0;
    FileStream* stream = CreateMemoryFileStream(header, 0x1234u);
    for (size_t at = header.headerSize; at < fileSize && !stream->HasError(); at += pieceSize)
    {
        stream->Feed(file + at, std::min(pieceSize, fileSize - at));
        stream->ParseDirectoryFromBlocks(true);
    }
    if (!stream->HasError() && stream->GetProcessedSize() == stream->GetTotalSize())
        stream->Complete();
    // Every listed range lies in the decoded data, so reading it stays in the blocks (names may repeat; a read
    // takes the first entry of the name).
    std::vector<uint8_t> bytes;
    for (const FileEntry& entry : stream->Files())
    {
        if (entry.end < entry.start || entry.end > stream->GetProcessedSize() || entry.blocks == nullptr)
            std::abort();
        if (!stream->ReadContainedFile(entry.name, bytes))
            std::abort();
    }
    TAVIX_DELETE(stream, kMemFile);
    RunCached(header, file, fileSize, pieceSize);
    return 0;
}
