// AssetPathConfinement: keeps the paths that asset-file metadata names inside the folders the player reads.
#pragma once

#include <string>
#include <vector>

// The data folder (the base directory, as it is at the time of the check) is always allowed; the bundle and
// cache folders are added by start-up. A relative path resolves against the base directory; "." and ".." are
// collapsed before the comparison, which is exact and ends at a component boundary.
class AssetPathConfinement
{
public:
    void AddFolder(const std::string& folder);
    bool Allows(const std::string& path) const;

private:
    std::vector<std::string> m_Folders;  // normalised, no trailing "/"
};
