// FileStream: System.IO.FileStream and File over POSIX files, inside the allowed folders.
#include "kits/ravlex/FileStream.h"

#include "kits/ravlex/Encoding.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace ravlex {

namespace {

std::mutex g_FileRootsMutex;
std::vector<std::filesystem::path> g_FileRoots; // canonical

[[noreturn]] void FileRaise(int error, const std::string& path)
{
    if (error == ENOENT) {
        const std::string message = "Could not find file '" + path + "'.";
        Raise<FileNotFoundException>(message.c_str());
    }
    if (error == ENOTDIR) {
        const std::string message = "Could not find a part of the path '" + path + "'.";
        Raise<DirectoryNotFoundException>(message.c_str());
    }
    if (error == EACCES || error == EPERM || error == EISDIR) {
        const std::string message = "Access to the path '" + path + "' is denied.";
        Raise<UnauthorizedAccessException>(message.c_str());
    }
    if (error == EEXIST) {
        const std::string message = "The file '" + path + "' already exists.";
        Raise<IOException>(message.c_str());
    }
    const std::string message = std::string("Sharing violation on path ") + path;
    Raise<IOException>(message.c_str());
}

bool FileIsInside(const std::filesystem::path& path, const std::filesystem::path& root)
{
    auto inner = path.begin();
    for (auto part = root.begin(); part != root.end(); ++part, ++inner)
        if (inner == path.end() || *inner != *part)
            return false;
    return true;
}

// The file system path of a script path, or an empty path when it lies outside every allowed folder.
// Links are followed before the check, so a link cannot lead out either.
std::filesystem::path FileResolve(const String* path, bool raise)
{
    if (!path)
        Raise<ArgumentNullException>("Value cannot be null.");
    const std::string text = StringToUtf8(path);
    if (text.empty() || text.find('\0') != std::string::npos) {
        if (!raise)
            return {};
        Raise<ArgumentException>("Empty path name is not legal.");
    }
    std::lock_guard<std::mutex> lock(g_FileRootsMutex);
    std::filesystem::path resolved(text);
    if (resolved.is_relative() && !g_FileRoots.empty())
        resolved = g_FileRoots.front() / resolved;
    std::error_code error;
    resolved = std::filesystem::weakly_canonical(resolved.lexically_normal(), error);
    for (const std::filesystem::path& root : g_FileRoots)
        if (!error && FileIsInside(resolved, root))
            return resolved;
    if (!raise)
        return {};
    const std::string message = "Access to the path '" + text + "' is denied.";
    Raise<UnauthorizedAccessException>(message.c_str());
}

void FileEnsureOpen(const FileStream* stream)
{
    if (stream->handle < 0)
        Raise<ObjectDisposedException>("Cannot access a closed file.");
}

} // namespace

void SetFileRoots(std::vector<std::string> roots)
{
    std::lock_guard<std::mutex> lock(g_FileRootsMutex);
    g_FileRoots.clear();
    for (const std::string& root : roots) {
        std::error_code error;
        const std::filesystem::path canonical = std::filesystem::weakly_canonical(std::filesystem::path(root).lexically_normal(), error);
        if (!error && !root.empty())
            g_FileRoots.push_back(canonical);
    }
}

FileStream::FileStream(const String* path, FileMode mode)
    : FileStream(path, mode, mode == FileMode::Append ? FileAccess::Write : FileAccess::ReadWrite)
{
}

FileStream::FileStream(const String* path, FileMode mode, FileAccess fileAccess)
{
    const std::filesystem::path resolved = FileResolve(path, true);
    const int accessBits = static_cast<int>(fileAccess);
    if (accessBits < 1 || accessBits > 3 || static_cast<int>(mode) < 1 || static_cast<int>(mode) > 6)
        Raise<ArgumentOutOfRangeException>("Enum value was out of legal range.");
    if ((mode == FileMode::Append || mode == FileMode::Truncate || mode == FileMode::Create || mode == FileMode::CreateNew) &&
        !(accessBits & 2))
        Raise<ArgumentException>("Combining FileMode and FileAccess values is invalid.");
    int flags = accessBits == 3 ? O_RDWR : accessBits == 2 ? O_WRONLY : O_RDONLY;
    switch (mode) {
    case FileMode::CreateNew: flags |= O_CREAT | O_EXCL; break;
    case FileMode::Create: flags |= O_CREAT | O_TRUNC; break;
    case FileMode::Open: break;
    case FileMode::OpenOrCreate: flags |= O_CREAT; break;
    case FileMode::Truncate: flags |= O_TRUNC; break;
    case FileMode::Append: flags |= O_CREAT; break;
    }
    const int descriptor = ::open(resolved.c_str(), flags | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        const int error = errno;
        if (error == ENOENT && resolved.has_parent_path() && !std::filesystem::exists(resolved.parent_path())) {
            const std::string message = "Could not find a part of the path '" + StringToUtf8(path) + "'.";
            Raise<DirectoryNotFoundException>(message.c_str());
        }
        FileRaise(error, StringToUtf8(path));
    }
    if (mode == FileMode::Append)
        ::lseek(descriptor, 0, SEEK_END);
    name = const_cast<String*>(path);
    handle = descriptor;
    access = accessBits;
}

int64_t FileStream::Length()
{
    FileEnsureOpen(this);
    struct stat status {};
    if (::fstat(handle, &status) != 0)
        FileRaise(errno, StringToUtf8(name));
    return status.st_size;
}

int64_t FileStream::Position()
{
    FileEnsureOpen(this);
    return ::lseek(handle, 0, SEEK_CUR);
}

void FileStream::SetPosition(int64_t position)
{
    if (position < 0)
        Raise<ArgumentOutOfRangeException>("Non-negative number required.");
    Seek(position, SeekOrigin::Begin);
}

int32_t FileStream::Read(ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count)
{
    StreamCheckBuffer(buffer, offset, count);
    FileEnsureOpen(this);
    if (!(access & 1))
        StreamRaiseNotSupported("Stream does not support reading.");
    for (;;) {
        const ssize_t read = ::read(handle, buffer->Elements() + offset, static_cast<size_t>(count));
        if (read >= 0)
            return static_cast<int32_t>(read);
        if (errno != EINTR)
            FileRaise(errno, StringToUtf8(name));
    }
}

void FileStream::Write(const ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count)
{
    StreamCheckBuffer(buffer, offset, count);
    FileEnsureOpen(this);
    if (!(access & 2))
        StreamRaiseNotSupported("Stream does not support writing.");
    const uint8_t* data = buffer->Elements() + offset;
    size_t left = static_cast<size_t>(count);
    while (left > 0) {
        const ssize_t written = ::write(handle, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            FileRaise(errno, StringToUtf8(name));
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
}

int64_t FileStream::Seek(int64_t offset, SeekOrigin origin)
{
    FileEnsureOpen(this);
    const int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
    const off_t current = ::lseek(handle, 0, SEEK_CUR);
    const off_t base = origin == SeekOrigin::Begin ? 0 : origin == SeekOrigin::Current ? current : static_cast<off_t>(Length());
    if (base + offset < 0)
        Raise<IOException>("An attempt was made to move the position before the beginning of the stream.");
    return ::lseek(handle, offset, whence);
}

void FileStream::SetLength(int64_t length)
{
    FileEnsureOpen(this);
    if (length < 0)
        Raise<ArgumentOutOfRangeException>("Non-negative number required.");
    if (!(access & 2))
        StreamRaiseNotSupported("Stream does not support writing.");
    if (::ftruncate(handle, length) != 0)
        FileRaise(errno, StringToUtf8(name));
}

void FileStream::Dispose()
{
    if (handle >= 0)
        ::close(handle);
    handle = -1;
}

bool File::Exists(const String* path)
{
    if (!path)
        return false;
    const std::filesystem::path resolved = FileResolve(path, false);
    std::error_code error;
    return !resolved.empty() && std::filesystem::is_regular_file(resolved, error);
}

ArrayOf<uint8_t>* File::ReadAllBytes(const String* path)
{
    FileStream* stream = New<FileStream>(path, FileMode::Open, FileAccess::Read);
    MemoryStream* bytes = New<MemoryStream>();
    try {
        stream->CopyTo(bytes);
    } catch (...) {
        stream->Dispose();
        throw;
    }
    stream->Dispose();
    return bytes->ToArray();
}

String* File::ReadAllText(const String* path)
{
    const ArrayOf<uint8_t>* bytes = ReadAllBytes(path);
    const uint8_t* data = bytes->Elements();
    size_t count = static_cast<size_t>(bytes->Length());
    if (count >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
        data += 3;
        count -= 3;
    }
    return StringNewUtf16(DecodeUtf8(data, count));
}

void File::WriteAllBytes(const String* path, const ArrayOf<uint8_t>* bytes)
{
    if (!bytes)
        Raise<ArgumentNullException>("Value cannot be null.");
    FileStream* stream = New<FileStream>(path, FileMode::Create, FileAccess::Write);
    try {
        stream->Write(bytes, 0, bytes->Length());
    } catch (...) {
        stream->Dispose();
        throw;
    }
    stream->Dispose();
}

void File::WriteAllText(const String* path, const String* text)
{
    const std::string bytes = EncodeUtf8(text ? text->View() : std::u16string_view());
    ArrayOf<uint8_t>* array = NewArray<uint8_t>(static_cast<int32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), array->Elements());
    WriteAllBytes(path, array);
}

void File::Delete(const String* path)
{
    const std::filesystem::path resolved = FileResolve(path, true);
    if (::unlink(resolved.c_str()) != 0 && errno != ENOENT)
        FileRaise(errno, StringToUtf8(path));
}

void File::Move(const String* source, const String* destination)
{
    const std::filesystem::path from = FileResolve(source, true);
    const std::filesystem::path to = FileResolve(destination, true);
    if (::access(from.c_str(), F_OK) != 0)
        FileRaise(ENOENT, StringToUtf8(source));
    if (::access(to.c_str(), F_OK) == 0)
        Raise<IOException>("Cannot create a file when that file already exists.");
    if (::rename(from.c_str(), to.c_str()) != 0)
        FileRaise(errno, StringToUtf8(destination));
}

void File::Replace(const String* source, const String* destination, const String* backup)
{
    const std::filesystem::path from = FileResolve(source, true);
    const std::filesystem::path to = FileResolve(destination, true);
    if (::access(from.c_str(), F_OK) != 0)
        FileRaise(ENOENT, StringToUtf8(source));
    if (::access(to.c_str(), F_OK) != 0)
        FileRaise(ENOENT, StringToUtf8(destination));
    if (backup) {
        const std::filesystem::path kept = FileResolve(backup, true);
        if (::unlink(kept.c_str()) != 0 && errno != ENOENT)
            FileRaise(errno, StringToUtf8(backup));
        if (::link(to.c_str(), kept.c_str()) != 0)
            FileRaise(errno, StringToUtf8(backup));
    }
    if (::rename(from.c_str(), to.c_str()) != 0)
        FileRaise(errno, StringToUtf8(destination));
}

void Directory::CreateDirectory(const String* path)
{
    const std::filesystem::path resolved = FileResolve(path, true);
    std::error_code error;
    std::filesystem::create_directories(resolved, error);
    if (error)
        FileRaise(error.value(), StringToUtf8(path));
}

} // namespace ravlex

using ravlex::kCorlibAssembly;

RAVLEX_DEFINE_CLASS(ravlex::FileMode, kCorlibAssembly, "System.IO", "FileMode")
{
    using ravlex::FileMode;
    b.Value("CreateNew", FileMode::CreateNew);
    b.Value("Create", FileMode::Create);
    b.Value("Open", FileMode::Open);
    b.Value("OpenOrCreate", FileMode::OpenOrCreate);
    b.Value("Truncate", FileMode::Truncate);
    b.Value("Append", FileMode::Append);
}
RAVLEX_DEFINE_CLASS(ravlex::FileAccess, kCorlibAssembly, "System.IO", "FileAccess")
{
    b.Value("Read", ravlex::FileAccess::Read);
    b.Value("Write", ravlex::FileAccess::Write);
    b.Value("ReadWrite", ravlex::FileAccess::ReadWrite);
}
RAVLEX_DEFINE_CLASS(ravlex::FileStream, kCorlibAssembly, "System.IO", "FileStream")
{
    using ravlex::FileStream;
    b.Parent<ravlex::Stream>();
    b.Field("name", &FileStream::name, ravlex::FieldAttributes::Private);
    b.Field("handle", &FileStream::handle, ravlex::FieldAttributes::Private);
    b.Field("access", &FileStream::access, ravlex::FieldAttributes::Private);
    b.Method("get_Name", &FileStream::Name);
}
RAVLEX_DEFINE_CLASS(ravlex::File, kCorlibAssembly, "System.IO", "File")
{
    using ravlex::File;
    b.Flags(ravlex::TypeAttributes::Sealed | ravlex::TypeAttributes::Abstract);
    b.Method("Exists", &File::Exists);
    b.Method("ReadAllBytes", &File::ReadAllBytes);
    b.Method("ReadAllText", &File::ReadAllText);
    b.Method("WriteAllBytes", &File::WriteAllBytes);
    b.Method("WriteAllText", &File::WriteAllText);
    b.Method("Delete", &File::Delete);
    b.Method("Move", &File::Move);
    b.Method("Replace", &File::Replace);
}
RAVLEX_DEFINE_CLASS(ravlex::Directory, kCorlibAssembly, "System.IO", "Directory")
{
    b.Flags(ravlex::TypeAttributes::Sealed | ravlex::TypeAttributes::Abstract);
    b.Method("CreateDirectory", &ravlex::Directory::CreateDirectory);
}
