// DownloadedLevel: a download file fetched at start-up, its contained files registered with the persistent manager
// under their directory names, and a level inside it loaded as a streamed scene.
#include "player/DownloadedLevel.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "core/WWW.h"
#include "network/download/CachingManager.h"
#include "network/download/DownloadStream.h"
#include "network/download/FileStream.h"
#include "persistence/PersistentManager.h"
#include "player/LevelLoading.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

namespace
{
constexpr size_t kMemoryFileBlockBytes = 102400;

enum class DownloadPhase
{
    kNotStarted,
    kRunning,
    kEnded,
};

// A cached contained file read back from its entry folder into blocks of the persistent manager's size.
struct CachedFileBlocks
{
    std::vector<std::unique_ptr<uint8_t[]>> storage;
    std::vector<uint8_t*> blocks;
};

struct DownloadState
{
    DownloadPhase phase = DownloadPhase::kNotStarted;
    WWW* request = nullptr;              // one reference while running
    DownloadStream* keptStream = nullptr; // one reference while its memory files are open
    std::vector<std::unique_ptr<CachedFileBlocks>> cachedFiles;  // open as memory files, never freed before exit
};

DownloadState& State()
{
    // Never destroyed: the persistent manager may read the blocks until the process ends.
    static DownloadState* state = new DownloadState();
    return *state;
}

bool ReadCachedFile(const std::string& path, CachedFileBlocks& outBlocks, size_t& outSize)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return false;
    const std::streamoff size = file.tellg();
    if (size < 0)
        return false;
    file.seekg(0);
    outSize = static_cast<size_t>(size);
    for (size_t done = 0; done < outSize || outBlocks.blocks.empty(); done += kMemoryFileBlockBytes)
    {
        outBlocks.storage.push_back(std::make_unique<uint8_t[]>(kMemoryFileBlockBytes));
        outBlocks.blocks.push_back(outBlocks.storage.back().get());
        const size_t count = std::min(kMemoryFileBlockBytes, outSize - done);
        if (count > 0 && !file.read(reinterpret_cast<char*>(outBlocks.blocks.back()), static_cast<std::streamsize>(count)))
            return false;
        if (outSize == 0)
            break;
    }
    return true;
}

// Every contained file under its directory name: the memory kinds straight from the stream's blocks, the cache
// kinds from the entry folder. False (after a message) when one cannot be opened.
bool RegisterContainedFiles(DownloadStream& stream, const std::string& url, int32_t cacheVersion)
{
    FileStream* files = stream.GetFileStream();
    PersistentManager* persistent = PersistentManager::GetGlobal();
    if (files == nullptr || persistent == nullptr)
        return false;
    const int kind = files->GetKind();
    const bool memory = kind == 0 || kind == 2;
    std::string entryFolder;
    if (!memory)
    {
        Cache* cache = GetCachingManager().GetCurrentCache();
        if (cache == nullptr)
            return false;
        entryFolder = cache->GetPath(Cache::GetKey(url, cacheVersion), false);
    }
    bool registeredAll = true;
    for (const FileEntry& entry : files->Files())
    {
        // A resource file is read through the file it serves, not opened as an asset file.
        if (entry.name.size() > 5 && entry.name.compare(entry.name.size() - 5, 5, ".resS") == 0)
            continue;
        bool opened = false;
        if (memory)
        {
            // The byte count runs from the first block's start: the offset into it, then the file.
            uint8_t* const* first = entry.blocks + entry.start / kMemoryFileBlockBytes;
            const size_t offset = static_cast<size_t>(entry.start % kMemoryFileBlockBytes);
            opened = entry.blocks != nullptr &&
                     persistent->LoadFileFromMemory(entry.name, first, static_cast<int32_t>(offset),
                                                    offset + static_cast<size_t>(entry.end - entry.start));
        }
        else
        {
            auto blocks = std::make_unique<CachedFileBlocks>();
            size_t size = 0;
            opened = ReadCachedFile(entryFolder + "/" + entry.name, *blocks, size) &&
                     persistent->LoadFileFromMemory(entry.name, blocks->blocks.data(), 0, size);
            if (opened)
                State().cachedFiles.push_back(std::move(blocks));
        }
        if (!opened)
        {
            ErrorString(FormatString("The downloaded file '%s' could not be opened: %s", entry.name.c_str(),
                                     persistent->GetOpenFailure(entry.name).c_str())
                            .c_str());
            registeredAll = false;
        }
    }
    return registeredAll;
}

void FinishDownload(const DownloadedLevelOptions& options)
{
    DownloadState& state = State();
    WWW* request = state.request;
    state.request = nullptr;
    state.phase = DownloadPhase::kEnded;
    DownloadStream* stream = request->AttachedStream();
    if (const char* error = request->ErrorText())
    {
        ErrorString(error);
        WWW::Release(request);
        return;
    }
    if (stream == nullptr)
    {
        ErrorString(FormatString("The download from %s is not a download file.", options.url.c_str()).c_str());
        WWW::Release(request);
        return;
    }
    DownloadStream::Retain(stream);
    state.keptStream = stream;
    WWW::Release(request);
    if (RegisterContainedFiles(*stream, options.url, options.cacheVersion) && !options.levelName.empty())
        LoadLevelFromScript(options.levelName, -1, false, false);
}
} // namespace

void UpdateDownloadedLevel(const DownloadedLevelOptions& options)
{
    DownloadState& state = State();
    if (options.url.empty() || state.phase == DownloadPhase::kEnded)
        return;
    if (state.phase == DownloadPhase::kNotStarted)
    {
        const bool cached = options.cacheVersion >= 0;
        state.request = WWW::StartRequest(options.url.c_str(), nullptr, -1, {}, cached, cached ? options.cacheVersion : 0,
                                          options.crc);
        state.phase = DownloadPhase::kRunning;
        return;
    }
    WWW* request = state.request;
    if (!WWW::IsDone(request))
        return;
    // The decoding thread may still run after the last byte arrived; every contained file must be complete.
    DownloadStream* stream = request->AttachedStream();
    if (stream != nullptr && !stream->Finished() && !stream->Failed())
        return;
    FinishDownload(options);
}
