// Fuzz target: a whole download through the memory kinds. The first byte chooses the piece size; the rest is the
// file, whose data section is fed piece by piece, completed, and read back through the file list.
#include "network/download/DownloadFormat.h"
#include "network/download/DownloadStream.h"
#include "network/download/FileStream.h"

#include "core/InitCleanupRegistrar.h"
#include "core/Log.h"
#include "core/MemoryManager.h"

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
int SilentConsole(int32_t, const char*, va_list)
{
    return 0;
}

bool SetUpOnce()
{
    SetConsolePrintHook(&SilentConsole);
    RunRegisteredInitializers();
    return true;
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
    return 0;
}
