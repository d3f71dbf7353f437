// Folders: the application's home and the standard folders inside it, as the device lays them out.
#include "kits/ios/Folders.h"

#include "kits/ios/Bundle.h"
#include "kits/ios/FileSystem.h"
#include "kits/ios/Host.h"

#include <cstdlib>

namespace ioskit
{
namespace
{
// Works out where the application's home lies and builds the standard folder paths from it. The
// configured path wins; without one the home goes under XDG_DATA_HOME, then under HOME, then under
// /tmp, and a variable that is unset or not an absolute path is passed over. The other functions
// go through HomeFolder, which also creates missing folders, so asking for a path can write to the
// disk.
std::string FoldersDefaultHome()
{
    std::string dataHome;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
        dataHome = xdg;
    else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        dataHome = std::string(home) + "/.local/share";
    else
        dataHome = "/tmp";
    return dataHome + "/tavix/" + Bundle::Main().BundleIdentifier();
}

const char* FoldersRelativePath(SearchPathDirectory directory)
{
    switch (directory)
    {
    case SearchPathDirectory::Documents: return "Documents";
    case SearchPathDirectory::Library: return "Library";
    case SearchPathDirectory::Caches: return "Library/Caches";
    }
    return "";
}
}

std::string HomeFolder()
{
    const std::string& configured = GetHostConfig().homePath;
    std::string home = configured.empty() ? FoldersDefaultHome() : configured;
    // The device creates these at install; here they appear on first use.
    if (!IsFolder(home + "/Library/Caches") || !IsFolder(home + "/Documents") || !IsFolder(home + "/tmp"))
    {
        // One missing folder leads to all four calls; CreateFolders returns at once for those that
        // exist.
        CreateFolders(home + "/Documents");
        CreateFolders(home + "/Library/Caches");
        CreateFolders(home + "/Library/Preferences");
        CreateFolders(home + "/tmp");
    }
    return home;
}

std::string TemporaryFolder()
{
    // Ends in a slash, unlike HomeFolder, so a file name can be appended directly.
    return HomeFolder() + "/tmp/";
}

std::vector<std::string> SearchPathForDirectories(SearchPathDirectory directory, bool expandTilde)
{
    const std::string relative = FoldersRelativePath(directory);
    if (expandTilde)
        return {HomeFolder() + "/" + relative};
    // Called for its effect alone: the folders exist even when the caller gets the short "~/"
    // form.
    HomeFolder();
    return {"~/" + relative};
}

std::string ExpandTilde(const std::string& path)
{
    if (path == "~")
        return HomeFolder();
    // Just "~" and "~/..." are expanded; "~name/x" comes back unchanged. Cutting one character
    // keeps the slash, so "~/tmp" becomes the home followed by "/tmp".
    if (path.size() >= 2 && path[0] == '~' && path[1] == '/')
        return HomeFolder() + path.substr(1);
    return path;
}
}
