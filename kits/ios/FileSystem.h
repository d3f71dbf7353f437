// FileSystem: the few file operations the host needs: bounded reads, atomic writes, folders, extended attributes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ioskit
{
// False when the file is missing, unreadable or larger than maxBytes.
bool ReadWholeFile(const std::string& path, std::string& outBytes, size_t maxBytes);

// An atomic write is two steps, so that a crash between them leaves the old file whole:
// the bytes go to a temporary file beside the target (flushed to disk), then a rename replaces the target.
std::string TemporaryPathFor(const std::string& path);
// The file gets the mode whatever the temporary file had before (an older one may be left from a crash).
bool WriteTemporaryFile(const std::string& path, const std::string& bytes, unsigned mode = 0644);
bool CommitTemporaryFile(const std::string& path);
bool WriteFileAtomically(const std::string& path, const std::string& bytes, unsigned mode = 0644);

// Moves a file that cannot be read out of the way, to "<path>.unreadable" or the first free of ".unreadable.1"
// to ".unreadable.99", so what it holds is kept. The new path, or empty when it could not be moved.
std::string MoveUnreadableFileAside(const std::string& path);

// Creates the folder and its missing parents; true when it exists afterwards.
bool CreateFolders(const std::string& path);
bool IsFolder(const std::string& path);
std::string ParentFolder(const std::string& path);

// The folder of the running executable ("." when it cannot be found).
std::string ExecutableFolder();

// Sets an extended attribute named as on the device ("com.example.Flag"). Linux keeps such attributes in
// the "user." namespace, so the name is stored there. False when the file or its file system has none.
bool SetExtendedAttribute(const std::string& path, const std::string& name, const void* value, size_t sizeBytes);
// Reads it back into outValue; false when absent.
bool GetExtendedAttribute(const std::string& path, const std::string& name, std::string& outValue);

// The attribute that keeps a file out of the device's backups, and its value 1.
inline constexpr const char* kExcludedFromBackupAttribute = "com.apple.MobileBackup";
// Marks the file as excluded from backup; false with the system's reason when the mark cannot be set.
bool SetExcludedFromBackup(const std::string& path, std::string* outReason = nullptr);
}
