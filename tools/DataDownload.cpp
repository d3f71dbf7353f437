// DataDownload: "pack" makes a download file from contained files; "list" decodes one through the engine's
// download stream, in memory or, with --cache, into the download cache of a Library folder.
#include "tools/DataTool.h"

#include "core/Crc32.h"
#include "network/download/CachingManager.h"
#include "network/download/DownloadFileWriter.h"
#include "network/download/DownloadStream.h"
#include "network/download/FileStream.h"
#include "player/iPhoneUtilities.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace
{
// Download files are read whole; no download of ours comes near this.
constexpr uint64_t kMaxDownloadFileBytes = 1ull << 31;

// Gives the part after the last '/': "a/b/c.txt" has it at index 3 and yields "c.txt". A path
// without a slash is returned whole. Pack uses this so that contained files carry no folder names.
std::string FileNameOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string gCacheLibraryFolder;  // list --cache: the Library folder the download cache lives in

// The caching hooks take the address of a function without parameters, so the folder named on the
// command line reaches it through the global above. RunListCommand sets that global before it
// installs the hook.
std::string CacheLibraryFolder()
{
    return gCacheLibraryFolder;
}

// Accepts text only if the whole of it is a number in the given base and at most limit; outValue
// is written only on success.
bool ParseUnsigned(const std::string& text, int base, uint64_t limit, uint64_t& outValue)
{
    // On empty text strtoull gives 0 with the end pointer on the terminator, which the test below
    // would take for a valid number.
    if (text.empty())
        return false;
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an older error would
    // otherwise be taken for this call's.
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), &end, base);
    // strtoull accepts a leading minus and negates in unsigned arithmetic: "-18446744073709551615"
    // would come out as 1, within the limit, hence the separate test of the first character.
    if (errno != 0 || *end != '\0' || text[0] == '-' || value > limit)
        return false;
    outValue = value;
    return true;
}
}

int RunPackCommand(const std::vector<std::string>& arguments)
{
    DownloadPackOptions options;
    size_t at = 0;
    // Options end at the first argument without "--"; that one is the output path and the rest are
    // input files. An option with a missing or malformed number falls through to the same error as
    // an unknown one.
    while (at < arguments.size() && arguments[at].rfind("--", 0) == 0)
    {
        uint64_t value = 0;
        if (arguments[at] == "--raw")
            options.stored = true;
        else if (arguments[at] == "--levels-needed" && at + 1 < arguments.size() &&
                 ParseUnsigned(arguments[at + 1], 10, UINT32_MAX, value))
        {
            options.levelsNeeded = static_cast<int64_t>(value);
            // Steps over the number; the increment at the end of the loop steps over the option
            // itself.
            ++at;
        }
        else
            return ReportDataToolError("pack: unknown or incomplete option " + arguments[at]);
        ++at;
    }
    // At least the output and one input must remain. For "--raw out a b", at is 1 and 3 arguments
    // are left. The subtraction cannot wrap, as at does not pass the size.
    if (arguments.size() - at < 2)
        return ReportDataToolError("pack: usage: pack [--raw] [--levels-needed N] OUT FILE...");
    const std::string outputPath = arguments[at];
    std::vector<DownloadPackFile> files;
    for (size_t i = at + 1; i < arguments.size(); ++i)
    {
        DownloadPackFile file;
        file.name = FileNameOf(arguments[i]);
        if (!ReadToolDataFile(arguments[i], kMaxDownloadFileBytes, file.bytes))
            return ReportDataToolError("pack: cannot read " + arguments[i]);
        files.push_back(std::move(file));
    }
    std::vector<uint8_t> bytes;
    uint32_t crc = 0;
    std::string error;
    // The complete file is built in memory before the output is opened, because opening truncates:
    // an unreadable input or a failed build leaves an existing output file as it was.
    if (!WriteDownloadFile(files, options, bytes, crc, error))
        return ReportDataToolError("pack: " + error);
    std::ofstream out(outputPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the last bytes and records a failure in the stream state, so the test has to
    // come after it. The same test also catches a file that could not be opened.
    out.close();
    if (!out)
        return ReportDataToolError("pack: cannot write " + outputPath);
    // Printed in hexadecimal without a prefix, a form that list --crc accepts.
    printf("crc %08x\n", crc);
    return 0;
}

int RunListCommand(const std::vector<std::string>& arguments)
{
    uint32_t crc = 0;
    std::string path;
    std::string cacheUrl;
    int32_t cacheVersion = 0;
    size_t at = 0;
    // The last argument is left out of option parsing, since it has to be the file to list.
    while (at + 1 < arguments.size() && arguments[at].rfind("--", 0) == 0)
    {
        uint64_t value = 0;
        if (arguments[at] == "--crc")
        {
            if (!ParseUnsigned(arguments[at + 1], 16, UINT32_MAX, value))
                return ReportDataToolError("list: --crc takes a hexadecimal CRC-32");
            crc = static_cast<uint32_t>(value);
            at += 2;
        }
        else if (arguments[at] == "--cache" && at + 3 < arguments.size())
        {
            // The three values after --cache are the URL, the version and the Library folder. The
            // version is limited to INT32_MAX because it is narrowed to int32_t below.
            if (!ParseUnsigned(arguments[at + 2], 10, INT32_MAX, value) || arguments[at + 1].empty() ||
                arguments[at + 3].empty())
                return ReportDataToolError("list: --cache takes a URL, a version and a Library folder");
            cacheUrl = arguments[at + 1];
            cacheVersion = static_cast<int32_t>(value);
            gCacheLibraryFolder = arguments[at + 3];
            at += 4;
        }
        else
            break;
    }
    // Exactly one argument may remain. An unknown option, or a --cache with too few values, breaks
    // out of the loop with at least two left and so ends here as a usage error.
    if (at + 1 != arguments.size())
        return ReportDataToolError("list: usage: list [--crc HEX] [--cache URL VERSION LIBRARY] FILE");
    path = arguments[at];
    std::vector<uint8_t> bytes;
    if (!ReadToolDataFile(path, kMaxDownloadFileBytes, bytes))
        return ReportDataToolError("list: cannot read " + path);

    // The hooks are installed before the stream is created with the cache URL, so the folder is
    // known by the time caching starts.
    if (!cacheUrl.empty())
    {
        CachingPlatformHooks hooks;
        hooks.libraryFolder = &CacheLibraryFolder;
        hooks.setNoBackupAttribute = &SetPathNoBackupAttribute;
        SetCachingPlatformHooks(hooks);
    }
    DownloadStream* stream = DownloadStream::Create(cacheUrl.empty() ? nullptr : cacheUrl.c_str(), cacheVersion, crc);
    DownloadStream::Retain(stream);
    DownloadStream::FeedData(stream, bytes.data(), static_cast<int32_t>(bytes.size()), true);
    // The stream's result is asked for only after its thread has been waited for; the lines below
    // read its failure state, header and files.
    DownloadStream::WaitForThread(stream);
    // Cached: the contained files are read back from their entry folder.
    std::string entryFolder;
    // An empty entryFolder doubles as the flag for an uncached listing: it decides below whether
    // contents come from the stream or from disk, and whether the "cached" line is printed.
    if (!stream->Failed() && !stream->CacheName().empty())
        entryFolder = GetCachingManager().GetCurrentCache()->GetPath(Cache::GetKey(cacheUrl, cacheVersion), false);
    int status = 0;
    // A failure is kept in status instead of returned at once, so that the release and the cache
    // reset below still run.
    if (stream->Failed())
        status = ReportDataToolError(stream->ErrorText());
    else
    {
        const DownloadHeader& header = stream->Header();
        printf("signature %s\n", header.compressed ? "TavixWeb" : "TavixRaw");
        printf("version %u\n", header.formatVersion);
        printf("texts \"%s\" \"%s\"\n", header.firstText.c_str(), header.secondText.c_str());
        printf("word %u\n", header.unnamedWord);
        printf("header size %u\n", header.headerSize);
        printf("complete size %u\n", header.completeFileSize);
        printf("levels needed %u of %zu, complete %d\n", header.levelsNeeded, header.levels.size(),
               stream->LevelsComplete());
        for (size_t i = 0; i < header.levels.size(); ++i)
            printf("level %zu: %u %u\n", i, static_cast<uint32_t>(header.levels[i]), DownloadLevelEnd(header.levels[i]));
        FileStream* files = stream->GetFileStream();
        printf("data size %" PRIu64 "\n", files->GetTotalSize());
        for (const FileEntry& entry : files->Files())
        {
            std::vector<uint8_t> contents;
            if (entryFolder.empty())
                files->ReadContainedFile(entry.name, contents);
            else
                ReadToolDataFile(entryFolder + "/" + entry.name, kMaxDownloadFileBytes, contents);
            // The second number is the length, not the end: an entry from 60 to 100 prints "60
            // 40". The CRC covers the contents just read, so with --cache it describes the file on
            // disk.
            printf("file %s %" PRIu64 " %" PRIu64 " crc %08x\n", entry.name.c_str(), entry.start,
                   entry.end - entry.start, ComputeCrc32(contents.data(), contents.size()));
        }
        if (crc != 0)
            printf("crc %08x checked\n", crc);
        if (!entryFolder.empty())
            printf("cached %s\n", entryFolder.c_str());
    }
    // Released last, because header, files and the entries above are reached through the stream.
    DownloadStream::Release(stream);
    if (!cacheUrl.empty())
        GetCachingManager().Reset();
    return status;
}
