// DownloadedLevel: a download file fetched at start-up, its contained files registered with the persistent manager
// under their directory names, and a level inside it loaded as a streamed scene.
#include "player/DownloadedLevel.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "core/WWW.h"
#include "network/LoggedURL.h"
#include "network/download/CachingManager.h"
#include "network/download/DownloadStream.h"
#include "network/download/FileStream.h"
#include "persistence/AsyncOperation.h"
#include "persistence/PersistentManager.h"
#include "player/LevelLoading.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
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

// A cache entry's file read into blocks of the persistent manager's size, from its first byte.
struct ContainedFileBlocks
{
    std::vector<std::unique_ptr<uint8_t[]>> storage;
    std::vector<uint8_t*> blocks;
};

void FillBlocks(const std::vector<uint8_t>& bytes, ContainedFileBlocks& outBlocks)
{
    size_t done = 0;
    do
    {
        outBlocks.storage.push_back(std::make_unique<uint8_t[]>(kMemoryFileBlockBytes));
        outBlocks.blocks.push_back(outBlocks.storage.back().get());
        const size_t count = std::min(kMemoryFileBlockBytes, bytes.size() - done);
        std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(done),
                  bytes.begin() + static_cast<std::ptrdiff_t>(done + count), outBlocks.blocks.back());
        done += count;
    } while (done < bytes.size());
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& outBytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    outBytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

struct DownloadState
{
    DownloadPhase phase = DownloadPhase::kNotStarted;
    WWW* request = nullptr;  // one reference while running
    // A download kept in memory whose files are open over its stream's blocks: one reference to the stream, never
    // given back before exit (its decoding thread is joined first).
    DownloadStream* keptInMemory = nullptr;
    std::vector<std::unique_ptr<ContainedFileBlocks>> cachedFiles;  // open as memory files, never freed before exit
    AsyncOperation* levelLoad = nullptr;  // one reference while the downloaded level loads
};

DownloadState& State()
{
    // Never destroyed: the persistent manager may read the blocks until the process ends.
    static DownloadState* state = new DownloadState();
    return *state;
}

bool IsMemoryKind(FileStream& files)
{
    const int kind = files.GetKind();
    return kind == 0 || kind == 2;
}

bool IsResourceFileName(const std::string& name)
{
    return name.size() > 5 && name.compare(name.size() - 5, 5, ".resS") == 0;
}

// Every contained file under its directory name, as a file loaded from memory (which is how a level finds the
// scene files of a download), each with the resource file the download holds beside it: the memory kinds over
// the stream's own blocks from the file's start, the cache kinds read from the entry folder into blocks of their
// own. A file that cannot be opened (one that is no asset file, or a damaged one) is reported with its reason and
// left out; the others still serve the level. False when the download's files cannot be reached at all.
bool RegisterContainedFiles(DownloadStream& stream, const std::string& url, int32_t cacheVersion)
{
    FileStream* files = stream.GetFileStream();
    PersistentManager* persistent = PersistentManager::GetGlobal();
    if (files == nullptr || persistent == nullptr)
        return false;
    const bool memory = IsMemoryKind(*files);
    std::string entryFolder;
    if (!memory)
    {
        Cache* cache = GetCachingManager().GetCurrentCache();
        if (cache == nullptr)
            return false;
        entryFolder = cache->GetPath(Cache::GetKey(url, cacheVersion), false);
    }
    const std::vector<FileEntry> contained = files->Files();
    std::set<std::string> names;
    for (const FileEntry& entry : contained)
        names.insert(entry.name);
    for (const FileEntry& entry : contained)
    {
        // A resource file is read through the file it serves, not opened as an asset file.
        if (IsResourceFileName(entry.name))
            continue;
        const auto readContained = [&](const std::string& name, std::vector<uint8_t>& out) {
            return memory ? files->ReadContainedFile(name, out) : ReadWholeFile(entryFolder + "/" + name, out);
        };
        // Pixels and streamed sounds the file keeps in its resource file come in the same download.
        std::vector<uint8_t> resource;
        const bool hasResource = names.count(entry.name + ".resS") != 0;
        if (hasResource && !readContained(entry.name + ".resS", resource))
        {
            ErrorString(FormatString("The downloaded file '%s.resS' could not be read", entry.name.c_str()).c_str());
            continue;
        }
        // Empty while the bytes were reachable: the persistent manager then names why it refused them.
        std::string unreadable;
        bool opened = false;
        if (memory)
        {
            // The persistent manager takes a file's start as a 32-bit offset.
            if (entry.blocks == nullptr || entry.start > uint64_t(INT32_MAX))
                unreadable = "its bytes are not in the download's memory";
            else
                opened = persistent->LoadFileFromMemory(entry.name, entry.blocks, static_cast<int32_t>(entry.start),
                                                        static_cast<size_t>(entry.end),
                                                        hasResource ? &resource : nullptr);
        }
        else
        {
            std::vector<uint8_t> bytes;
            auto blocks = std::make_unique<ContainedFileBlocks>();
            if (!ReadWholeFile(entryFolder + "/" + entry.name, bytes))
                unreadable = "it cannot be read from the download cache";
            else
            {
                FillBlocks(bytes, *blocks);
                opened = persistent->LoadFileFromMemory(entry.name, blocks->blocks.data(), 0, bytes.size(),
                                                        hasResource ? &resource : nullptr);
            }
            if (opened)
                State().cachedFiles.push_back(std::move(blocks));
        }
        if (!opened)
        {
            const std::string reason = unreadable.empty() ? persistent->GetOpenFailure(entry.name) : unreadable;
            ErrorString(FormatString("The downloaded file '%s' could not be opened: %s", entry.name.c_str(),
                                     reason.c_str())
                            .c_str());
        }
    }
    return true;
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
        ErrorString(FormatString("The download from %s is not a download file.", URLForLog(options.url).c_str()).c_str());
        WWW::Release(request);
        return;
    }
    const bool registered = RegisterContainedFiles(*stream, options.url, options.cacheVersion);
    // Files opened over the stream's blocks keep it until exit; the request itself goes.
    if (stream->GetFileStream() != nullptr && IsMemoryKind(*stream->GetFileStream()))
    {
        DownloadStream::Retain(stream);
        DownloadStream::WaitForThread(stream);
        state.keptInMemory = stream;
    }
    WWW::Release(request);
    if (!registered || options.levelName.empty())
        return;
    // The preload queue keeps its own reference; this one tells when the level is in.
    state.levelLoad = LoadLevelFromScript(options.levelName, -1, false, false);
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

bool DownloadedLevelEnded()
{
    DownloadState& state = State();
    if (state.phase != DownloadPhase::kEnded)
        return false;
    if (state.levelLoad == nullptr)
        return true;
    if (!state.levelLoad->IsDone())
        return false;
    state.levelLoad->Release();
    state.levelLoad = nullptr;
    return true;
}
