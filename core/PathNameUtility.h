// PathNameUtility: text functions on "/"-separated path names; none touches the file system.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

std::string JoinPath(const std::string& a, const std::string& b);
// The path unchanged when the extension is empty.
std::string AppendPathExtension(const std::string& path, const std::string& extension);
// Empty when the last component has no ".".
std::string PathExtension(const std::string& path);
std::string StripPathExtension(const std::string& path);
std::string LastPathComponent(const std::string& path);
// Empty when the path has no "/".
std::string PathDirectory(const std::string& path);
// Pieces between separators, empty pieces left out.
std::vector<std::string> SplitString(const char* text, size_t length, char separator);
void ConvertBackslashes(std::string& inOutText);
// Removes a drive letter or network volume prefix, leaving the path from the volume's root "/".
std::string StripPathRoot(const std::string& path);

enum NormalizePathFlags : int
{
    kNormalizePathRelativeToRoot = 0x1,
};
// Collapses "." and ".." components after stripping the volume root.
std::string NormalizePath(const std::string& path, int flags);
// The prefix must match (ASCII case folded) and end at a component boundary.
bool PathBeginsWithIgnoreCase(const std::string& path, const std::string& prefix);
