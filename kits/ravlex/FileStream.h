// FileStream: file streams and whole-file helpers, confined to the folders the host allows.
#pragma once

#include "kits/ravlex/Stream.h"

#include <string>
#include <vector>

namespace ravlex {

// The folders script code may open files in (the host sets its application folders). A relative path
// resolves against the first; a path that leaves every folder, or any path while none is set, raises
// UnauthorizedAccessException "Access to the path '<path>' is denied.".
void SetFileRoots(std::vector<std::string> roots);

enum class FileMode : int32_t { CreateNew = 1, Create = 2, Open = 3, OpenOrCreate = 4, Truncate = 5, Append = 6 };
enum class FileAccess : int32_t { Read = 1, Write = 2, ReadWrite = 3 };

struct FileStream : Stream {
    String* name = nullptr;     // the path as given
    int32_t handle = -1;        // the open file descriptor; -1 once closed
    int32_t access = 0;         // FileAccess bits

    FileStream() = default;
    // Missing files raise FileNotFoundException, missing folders DirectoryNotFoundException, an
    // existing file with CreateNew IOException.
    FileStream(const String* path, FileMode mode, FileAccess fileAccess);
    FileStream(const String* path, FileMode mode);

    bool CanRead() override { return handle >= 0 && (access & 1); }
    bool CanSeek() override { return handle >= 0; }
    bool CanWrite() override { return handle >= 0 && (access & 2); }
    int64_t Length() override;
    int64_t Position() override;
    void SetPosition(int64_t position) override;
    int32_t Read(ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count) override;
    void Write(const ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count) override;
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    void SetLength(int64_t length) override;
    void Dispose() override;
    String* Name() { return name; }
};

struct File : Object {
    static bool Exists(const String* path);                    // false for paths outside the folders
    static ArrayOf<uint8_t>* ReadAllBytes(const String* path);
    static String* ReadAllText(const String* path);            // UTF-8; a byte-order mark is skipped
    static void WriteAllBytes(const String* path, const ArrayOf<uint8_t>* bytes);
    static void WriteAllText(const String* path, const String* text); // UTF-8 without byte-order mark
    static void Delete(const String* path);                    // a missing file is no error
    // Renames within the allowed folders; the destination must not exist.
    static void Move(const String* source, const String* destination);
    // Renames the source over an existing destination in one step, so readers see the old file or the new one;
    // the old one becomes the backup unless that is null.
    static void Replace(const String* source, const String* destination, const String* backup);
};

struct Directory : Object {
    // Creates the folder and any missing parents inside the allowed folders; an existing one is no error.
    static void CreateDirectory(const String* path);
};

} // namespace ravlex

RAVLEX_DECLARE_CLASS(ravlex::FileMode)
RAVLEX_DECLARE_CLASS(ravlex::FileAccess)
RAVLEX_DECLARE_CLASS(ravlex::FileStream)
RAVLEX_DECLARE_CLASS(ravlex::File)
RAVLEX_DECLARE_CLASS(ravlex::Directory)
