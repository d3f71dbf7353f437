// FileSystem: the few file operations the host needs: bounded reads, atomic writes, folders, extended attributes.
#include "kits/ios/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace ioskit
{
namespace
{
// Wraps the POSIX file calls into functions that report failure by their return value.
// WriteFileAtomically joins the two steps of a safe replacement: WriteTemporaryFile fills and
// flushes a file beside the target, and CommitTemporaryFile renames it over the target. The two
// must run in that order with the same path, since TemporaryPathFor is their one link.
// CreateFolders climbs through ParentFolder until it meets a folder that exists. Attribute calls
// put names through the prefix here, so "com.example.Flag" is stored as "user.com.example.Flag".
std::string FileSystemAttributeName(const std::string& name)
{
    return "user." + name;
}

bool FileSystemWriteAll(int fd, const std::string& bytes)
{
    size_t written = 0;
    while (written < bytes.size())
    {
        // One write may take fewer bytes than asked: if 4 of 10 are taken, the next call starts at
        // byte 4 with 6 left.
        const ssize_t count = write(fd, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too, since a write that makes no progress would loop forever.
        if (count <= 0)
            return false;
        written += static_cast<size_t>(count);
    }
    return true;
}
}

bool ReadWholeFile(const std::string& path, std::string& outBytes, size_t maxBytes)
{
    outBytes.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info{};
    // Folders, pipes and devices are turned away, and the size is checked before memory is set
    // aside for it. The size read here is also the most that is read: bytes added to the file
    // later are not picked up.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<uint64_t>(info.st_size) > maxBytes)
    {
        close(fd);
        return false;
    }
    outBytes.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < outBytes.size())
    {
        const ssize_t count = read(fd, outBytes.data() + done, outBytes.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        done += static_cast<size_t>(count);
    }
    close(fd);
    // A file that shrank while being read is taken as it was read.
    outBytes.resize(done);
    return true;
}

std::string TemporaryPathFor(const std::string& path)
{
    return path + ".tmp";
}

bool WriteTemporaryFile(const std::string& path, const std::string& bytes, unsigned mode)
{
    const std::string temporary = TemporaryPathFor(path);
    // Made in the target's own folder, hence on the same file system, which the rename in
    // CommitTemporaryFile needs. Two writers of one path would share this file, so they must take
    // turns.
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0)
        return false;
    // Before any byte is written, so a private file is never readable by others even for a moment.
    const bool ok = fchmod(fd, static_cast<mode_t>(mode)) == 0 && FileSystemWriteAll(fd, bytes) && fsync(fd) == 0;
    close(fd);
    if (!ok)
        unlink(temporary.c_str());
    return ok;
}

bool CommitTemporaryFile(const std::string& path)
{
    if (rename(TemporaryPathFor(path).c_str(), path.c_str()) != 0)
        return false;
    // Make the rename itself durable; a failure here leaves either the old or the new file, both whole.
    const int folder = open(ParentFolder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0)
    {
        // The result is not checked: the rename has already happened, so the new file is in place
        // and the call still answers true.
        fsync(folder);
        close(folder);
    }
    return true;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes, unsigned mode)
{
    return WriteTemporaryFile(path, bytes, mode) && CommitTemporaryFile(path);
}

std::string MoveUnreadableFileAside(const std::string& path)
{
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const std::string aside = path + ".unreadable" + (attempt > 0 ? "." + std::to_string(attempt) : "");
        // A name already taken is skipped, so an earlier file set aside is not overwritten. With
        // "a.unreadable" present, "a" moves to "a.unreadable.1".
        if (access(aside.c_str(), F_OK) == 0)
            continue;
        // A failed rename ends the search with an empty answer; further names are not tried.
        return std::rename(path.c_str(), aside.c_str()) == 0 ? aside : std::string();
    }
    return {};
}

bool CreateFolders(const std::string& path)
{
    if (path.empty())
        return false;
    if (IsFolder(path))
        return true;
    const std::string parent = ParentFolder(path);
    // Parents are made first, since mkdir adds one level at a time. For "x/y" the parent "x" is
    // made, whose own parent "." already exists. The root is its own parent, which the first test
    // catches.
    if (parent != path && !parent.empty() && !IsFolder(parent) && !CreateFolders(parent))
        return false;
    // Another process may create the folder in between, so EEXIST is accepted; IsFolder then rules
    // out a plain file of that name.
    return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST ? IsFolder(path) : false;
}

bool IsFolder(const std::string& path)
{
    struct stat info{};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string ParentFolder(const std::string& path)
{
    size_t end = path.size();
    // Trailing slashes do not count as a level: "/a/b/" gives "/a". Further, "/a" gives "/" and
    // "name" gives ".".
    while (end > 1 && path[end - 1] == '/')
        --end;
    const size_t slash = path.rfind('/', end - 1);
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string ExecutableFolder()
{
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return ".";
    // readlink adds no terminating zero, so the string is built from the returned length.
    return ParentFolder(std::string(buffer, static_cast<size_t>(length)));
}

bool SetExtendedAttribute(const std::string& path, const std::string& name, const void* value, size_t sizeBytes)
{
    return setxattr(path.c_str(), FileSystemAttributeName(name).c_str(), value, sizeBytes, 0) == 0;
}

bool GetExtendedAttribute(const std::string& path, const std::string& name, std::string& outValue)
{
    outValue.clear();
    const std::string attribute = FileSystemAttributeName(name);
    // A call with no buffer asks for the size alone; the second call fetches the value and may
    // still fail if the value has grown since.
    const ssize_t size = getxattr(path.c_str(), attribute.c_str(), nullptr, 0);
    if (size < 0)
        return false;
    outValue.resize(static_cast<size_t>(size));
    const ssize_t read = getxattr(path.c_str(), attribute.c_str(), outValue.data(), outValue.size());
    if (read < 0)
        return false;
    outValue.resize(static_cast<size_t>(read));
    return true;
}

bool SetExcludedFromBackup(const std::string& path, std::string* outReason)
{
    const uint8_t one = 1;
    if (SetExtendedAttribute(path, kExcludedFromBackupAttribute, &one, sizeof(one)))
        return true;
    if (outReason != nullptr)
        *outReason = std::strerror(errno);
    return false;
}
}
