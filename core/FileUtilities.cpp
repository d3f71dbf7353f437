// FileUtilities: whole-file reads and writes and directory helpers over paths resolved against the base directory.
#include "core/FileUtilities.h"

#include "core/File.h"
#include "core/FormatString.h"
#include "core/PathNameUtility.h"
#include "core/StringUtilities.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Both sources stay null until SetPlatformFolderSources runs; until then the folder getters return
// an empty string.
PlatformFolderSource s_DocumentsFolderSource = nullptr;
PlatformFolderSource s_CachesFolderSource = nullptr;
// Together with the process id this gives each WriteBufferToFile call its own temporary name, so
// simultaneous writes to one target do not share a file.
std::atomic<uint32_t> s_TemporaryFileCounter{0};

// stat follows symbolic links, so a link to a file counts as a file. A missing path, or one that
// cannot be examined, has no type and gives false.
bool StatHasType(const std::string& path, mode_t type)
{
    struct stat info{};
    if (stat(ToAbsolutePath(path).c_str(), &info) != 0)
        return false;
    // The file type is a value within the S_IFMT bits, not a set of independent flags, so it is
    // masked and compared whole.
    return (info.st_mode & S_IFMT) == type;
}

// Hides dot files, "cvs" folders, names ending in "~" and ".tmp" files. The last rule also keeps
// WriteBufferToFile's temporaries out of listings.
bool IsIgnoredDirectoryEntry(const char* name)
{
    const size_t length = strlen(name);
    if (length == 0 || name[0] == '.' || CompareStringsIgnoreCase(name, "cvs") == 0 || name[length - 1] == '~')
        return true;
    // The length test keeps the suffix pointer from landing before the start of a short name.
    return length >= 4 && CompareStringsIgnoreCase(name + length - 4, ".tmp") == 0;
}

bool IsDotOrDotDot(const char* name)
{
    return strcmp(name, ".") == 0 || strcmp(name, "..") == 0;
}

// 0 on success, else the failing call's result.
int DeleteRecursive(const std::string& absolutePath)
{
    struct stat info{};
    // lstat looks at a link itself, so a symbolic link to a directory is unlinked and the tree it
    // names is left alone.
    const int statResult = lstat(absolutePath.c_str(), &info);
    if (statResult != 0)
        return statResult;
    if (!S_ISDIR(info.st_mode))
        return unlink(absolutePath.c_str());
    DIR* directory = opendir(absolutePath.c_str());
    if (directory == nullptr)
        return -1;
    while (dirent* entry = readdir(directory))
    {
        if (IsDotOrDotDot(entry->d_name))
            continue;
        // Children go first because rmdir accepts only an empty directory. The first failure ends
        // the walk, and entries deleted before it stay deleted.
        const int result = DeleteRecursive(JoinPath(absolutePath, entry->d_name));
        if (result != 0)
        {
            closedir(directory);
            return result;
        }
    }
    closedir(directory);
    return rmdir(absolutePath.c_str());
}

// A directory opens for reading but seeks to a nonsense length; only regular files are read whole.
FILE* OpenRegularFileForReading(const std::string& path)
{
    // Checked before opening too: opening a named pipe for reading waits for a writer.
    if (!StatHasType(path, S_IFREG))
        return nullptr;
    FILE* stream = OpenStdioFile(path, kFileRead);
    if (stream == nullptr)
        return nullptr;
    // The path may have been replaced between the check and the open, so the opened stream itself
    // is tested again.
    struct stat info{};
    if (fstat(fileno(stream), &info) != 0 || !S_ISREG(info.st_mode))
    {
        fclose(stream);
        return nullptr;
    }
    return stream;
}

// The file a write to absolutePath lands in: symbolic links are followed (also dangling ones), so that
// replacing the file keeps the link in place.
std::string ResolveWriteTarget(const std::string& absolutePath)
{
    std::string target = absolutePath;
    // The limit ends the walk when links form a loop.
    for (int depth = 0; depth < 40; ++depth)
    {
        struct stat info{};
        if (lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return target;
        // readlink cuts a long target without reporting it, so the buffer has one spare byte: for
        // a size of 10 it holds 11, a length of 10 is accepted and 11 is refused as possibly cut.
        // A link reporting size 0 gets room for 256 characters.
        std::string link(static_cast<size_t>(info.st_size > 0 ? info.st_size : 256) + 1, '\0');
        const ssize_t length = readlink(target.c_str(), link.data(), link.size());
        if (length < 0 || static_cast<size_t>(length) >= link.size())
            return target;
        link.resize(static_cast<size_t>(length));
        // A relative link counts from the folder holding the link, not from the working directory:
        // "c" found in /a/b/link means /a/b/c.
        target = (!link.empty() && link[0] == '/') ? link : JoinPath(PathDirectory(target), link);
    }
    return target;
}

// The rename is durable only once the folder holding the new entry reaches the disk.
bool SyncDirectoryOf(const std::string& absolutePath)
{
    std::string folder = PathDirectory(absolutePath);
    if (folder.empty())
        folder = "/";
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool synced = fsync(descriptor) == 0;
    close(descriptor);
    return synced;
}

// Creates the folder on demand. An empty result covers a source that is not set, a source that
// returns nothing and a folder that cannot be created.
std::string EnsurePlatformFolder(PlatformFolderSource source)
{
    if (source == nullptr)
        return std::string();
    const std::string folder = source();
    if (folder.empty() || !CreateDirectoryRecursive(folder))
        return std::string();
    return folder;
}
}

// Returns 0 for a missing or non-regular file as well as for an empty one, so callers cannot tell
// these apart.
int64_t GetFileLength(const std::string& path)
{
    FILE* stream = OpenRegularFileForReading(path);
    if (stream == nullptr)
        return 0;
    int64_t length = 0;
    if (fseeko(stream, 0, SEEK_END) == 0)
        length = ftello(stream);
    fclose(stream);
    return length > 0 ? length : 0;
}

bool ReadFileIntoBuffer(const std::string& path, void* buffer, int32_t length)
{
    if (length < 0)
        return false;
    FILE* stream = OpenRegularFileForReading(path);
    if (stream == nullptr)
        return false;
    bool ok = false;
    // The file may be longer than requested: length 4 on a 10-byte file reads the first four
    // bytes. A shorter file fails before the buffer is touched.
    if (fseeko(stream, 0, SEEK_END) == 0 && ftello(stream) >= length && fseeko(stream, 0, SEEK_SET) == 0)
        ok = fread(buffer, 1, static_cast<size_t>(length), stream) == static_cast<size_t>(length);
    fclose(stream);
    return ok;
}

bool ReadFileToString(std::string& outText, const std::string& path)
{
    FILE* stream = OpenRegularFileForReading(path);
    if (stream == nullptr)
        return false;
    int64_t length = -1;
    if (fseeko(stream, 0, SEEK_END) == 0)
        length = ftello(stream);
    if (length < 0 || fseeko(stream, 0, SEEK_SET) != 0)
    {
        fclose(stream);
        return false;
    }
    // Until here outText keeps its old contents on failure; a short read below empties it instead.
    outText.resize(static_cast<size_t>(length));
    const size_t bytesRead = fread(outText.data(), 1, outText.size(), stream);
    fclose(stream);
    if (bytesRead != outText.size())
    {
        outText.clear();
        return false;
    }
    return true;
}

bool WriteBufferToFile(const void* data, int32_t length, const std::string& path)
{
    // A reader never sees a half-written file, and a failed write leaves the old one in place. Through a
    // symbolic link the file it names is replaced, and a replaced file keeps its permissions.
    const std::string targetPath = ResolveWriteTarget(ToAbsolutePath(path));
    // The temporary sits beside its target so that rename stays on one file system and can swap
    // the file in atomically. For /data/a.txt, process 12 and counter 0 it is
    // /data/a.txt.12-0.tmp.
    const std::string temporaryPath = FormatString("%s.%d-%u.tmp", targetPath.c_str(), static_cast<int>(getpid()),
                                                   s_TemporaryFileCounter.fetch_add(1));
    File file;
    // Opened silently so that the logged message names the caller's path, not the temporary one.
    if (!file.Open(temporaryPath, kFileWrite, kFileFlagSilent))
    {
        ReportFileOpenFailure(path);
        return false;
    }
    const int descriptor = fileno(file.GetHandle());
    bool ok = true;
    struct stat existing{};
    // The mask drops the file type bits and keeps the permission bits. A target that does not
    // exist yet leaves the temporary's default permissions.
    if (stat(targetPath.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        ok = fchmod(descriptor, existing.st_mode & 07777) == 0;
    ok = ok && file.Write(data, length);
    // fflush hands stdio's buffer to the system and fsync sends it to the disk. Both must precede
    // the rename, or a crash could leave the final name on incomplete data.
    ok = ok && fflush(file.GetHandle()) == 0 && fsync(descriptor) == 0;
    // Data lost on close must not read as a successful write.
    ok = file.Close() && ok;
    if (ok)
        ok = rename(temporaryPath.c_str(), targetPath.c_str()) == 0;
    if (!ok)
    {
        unlink(temporaryPath.c_str());
        return false;
    }
    // False at this point does not mean the old file survived: the rename is done, only its
    // durability is unconfirmed.
    return SyncDirectoryOf(targetPath);
}

bool IsRegularFile(const std::string& path)
{
    return StatHasType(path, S_IFREG);
}

bool IsDirectory(const std::string& path)
{
    return StatHasType(path, S_IFDIR);
}

// Adds to the set without clearing it and does not descend into subfolders. Entries are joined to
// the path as given, so a relative path yields relative entries.
bool ListDirectory(const std::string& path, std::set<std::string>& inOutPaths)
{
    DIR* directory = opendir(ToAbsolutePath(path).c_str());
    if (directory == nullptr)
        return false;
    while (dirent* entry = readdir(directory))
    {
        if (IsDotOrDotDot(entry->d_name) || IsIgnoredDirectoryEntry(entry->d_name))
            continue;
        inOutPaths.insert(JoinPath(path, entry->d_name));
    }
    closedir(directory);
    return true;
}

bool CreateDirectory(const std::string& path)
{
    if (IsRegularFile(path))
        return false;
    // An existing directory is a success, so callers may repeat the call.
    if (IsDirectory(path))
        return true;
    return mkdir(ToAbsolutePath(path).c_str(), 0755) == 0;
}

bool CreateDirectoryRecursive(const std::string& path)
{
    // Missing parents are made from the top down: for a/b/c with only a present, the call for a/b
    // creates it, then c is created inside.
    const std::string parent = PathDirectory(path);
    if (IsDirectory(parent))
        return CreateDirectory(path);
    // Without a separator there is no further parent to try, which ends the recursion.
    if (path.find('/') == std::string::npos)
        return false;
    // The retry is not recursive: a parent that still does not read as a directory ends here.
    return CreateDirectoryRecursive(parent) && CreateDirectory(path);
}

bool DeleteFileOrDirectory(const std::string& path)
{
    return DeleteRecursive(ToAbsolutePath(path)) == 0;
}

bool RenameFile(const std::string& from, const std::string& to)
{
    // Both paths are used as given, so relative ones resolve against the working directory, not
    // the base directory.
    return rename(from.c_str(), to.c_str()) == 0;
}

std::string ResolveFileInsideFolder(const std::string& folder, const std::string& path)
{
    std::error_code error;
    // canonical resolves links and ".." and fails for paths that do not exist, so the prefix test
    // below compares real locations.
    const std::filesystem::path base = std::filesystem::canonical(folder.empty() ? std::string(".") : folder, error);
    if (error || path.empty() || path[0] == '/')
        return {};
    const std::filesystem::path resolved = std::filesystem::canonical(base / path, error);
    // The closing slash stops a sibling from matching: with base /data/app, the file /data/app2/x
    // would otherwise share the prefix.
    const std::string baseText = base.string() + (base.string().back() == '/' ? "" : "/");
    if (error || resolved.string().compare(0, baseText.size(), baseText) != 0 ||
        !std::filesystem::is_regular_file(resolved, error))
        return {};
    return resolved.string();
}

// A directory is in use when an entry that ListDirectory reports is, at any depth; the names it
// ignores are not examined. A path that is neither file nor directory is not in use.
bool IsPathInUse(const std::string& path)
{
    if (IsDirectory(path))
    {
        std::set<std::string> entries;
        if (!ListDirectory(path, entries))
            return false;
        for (const std::string& entry : entries)
        {
            if (IsPathInUse(entry))
                return true;
        }
        return false;
    }
    if (IsRegularFile(path))
    {
        File file;
        // A file that cannot be opened is reported as in use.
        if (!file.Open(path, kFileRead, 0))
            return true;
        const int descriptor = fileno(file.GetHandle());
        // Probes with a non-blocking exclusive lock, which fails at once when another open file
        // holds a flock on it. These locks are advisory, so a program that merely has the file
        // open goes unnoticed.
        const bool locked = flock(descriptor, LOCK_EX | LOCK_NB) != 0;
        if (!locked)
            flock(descriptor, LOCK_UN);
        file.Close();
        return locked;
    }
    return false;
}

std::string GetPersistentDataPath()
{
    return EnsurePlatformFolder(s_DocumentsFolderSource);
}

std::string GetCachesFolderPath()
{
    return EnsurePlatformFolder(s_CachesFolderSource);
}

void SetPlatformFolderSources(PlatformFolderSource documentsFolder, PlatformFolderSource cachesFolder)
{
    s_DocumentsFolderSource = documentsFolder;
    s_CachesFolderSource = cachesFolder;
}
