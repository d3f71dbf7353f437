// Folders: the application's home and the standard folders inside it, as the device lays them out.
//
//   <home>/Documents        user documents
//   <home>/Library          application support files, user defaults under Preferences/
//   <home>/Library/Caches   data that can be rebuilt
//   <home>/tmp              temporary files
#pragma once

#include <string>
#include <vector>

namespace ioskit
{
enum class SearchPathDirectory
{
    Documents,
    Library,
    Caches,
};

// The configured home, created with its standard folders on first use.
std::string HomeFolder();
std::string TemporaryFolder();
// The user domain's folders of that kind (one entry here); "~/..." unless expandTilde.
std::vector<std::string> SearchPathForDirectories(SearchPathDirectory directory, bool expandTilde);
// Replaces a leading "~" with the home folder.
std::string ExpandTilde(const std::string& path);
}
