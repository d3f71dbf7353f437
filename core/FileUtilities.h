// FileUtilities: whole-file reads and writes and directory helpers over paths resolved against the base directory.
#pragma once

#include <cstdint>
#include <set>
#include <string>

// 0 when the file cannot be opened.
int64_t GetFileLength(const std::string& path);
// True only when the file holds at least length bytes and exactly length were read from its start.
bool ReadFileIntoBuffer(const std::string& path, void* buffer, int32_t length);
// The text is emptied when the file cannot be read whole.
bool ReadFileToString(std::string& outText, const std::string& path);
// Replaces the file whole: written to a temporary file beside it, then renamed over it.
bool WriteBufferToFile(const void* data, int32_t length, const std::string& path);

bool IsRegularFile(const std::string& path);
bool IsDirectory(const std::string& path);
// Adds the directory's entries joined to the given path; hidden, "cvs", "~" and ".tmp" names are skipped.
bool ListDirectory(const std::string& path, std::set<std::string>& inOutPaths);
// Creates only the last component.
bool CreateDirectory(const std::string& path);
bool CreateDirectoryRecursive(const std::string& path);
bool DeleteFileOrDirectory(const std::string& path);
// The two paths are used as given, not resolved.
bool RenameFile(const std::string& from, const std::string& to);
// The regular file that path (relative to folder, "" for the working directory) names when it lies inside folder
// once links are followed, as its canonical path; empty otherwise (absolute paths included). For tools that read
// files a description names.
std::string ResolveFileInsideFolder(const std::string& folder, const std::string& path);
// True when a file (or a file below a directory) is locked by someone else or cannot be opened.
bool IsPathInUse(const std::string& path);

// The platform's documents and caches folders, made to exist; empty when there is none.
std::string GetPersistentDataPath();
std::string GetCachesFolderPath();

// The shell supplies the platform folders; without a source the folder is empty.
using PlatformFolderSource = std::string (*)();
void SetPlatformFolderSources(PlatformFolderSource documentsFolder, PlatformFolderSource cachesFolder);
