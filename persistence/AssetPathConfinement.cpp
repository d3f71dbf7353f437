// AssetPathConfinement: keeps the paths that asset-file metadata names inside the folders the player reads.
#include "persistence/AssetPathConfinement.h"

#include "core/File.h"
#include "core/PathNameUtility.h"

#include <vector>

namespace
{
// Collapses "." and ".." the way the file system resolves them; ".." at the root stays at the root, and a
// relative path keeps its leading ".." pieces. Every byte other than "/" is part of a name.
std::string ConfinementNormalize(const std::string& path)
{
    const std::string absolute = ToAbsolutePath(path);
    const bool rooted = !absolute.empty() && absolute.front() == '/';
    std::vector<std::string> kept;
    size_t leadingParents = 0;
    for (const std::string& piece : SplitString(absolute.data(), absolute.size(), '/'))
    {
        if (piece == ".")
            continue;
        if (piece != "..")
            kept.push_back(piece);
        else if (kept.size() > leadingParents)
            kept.pop_back();
        else if (!rooted)
        {
            kept.push_back(piece);
            ++leadingParents;
        }
    }
    std::string normalized = rooted ? "/" : "";
    for (size_t i = 0; i < kept.size(); ++i)
        normalized.append(i == 0 ? "" : "/").append(kept[i]);
    return normalized;
}

bool ConfinementIsInside(const std::string& path, const std::string& folder)
{
    if (folder == "/")
        return !path.empty() && path.front() == '/';
    return path.compare(0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

bool ConfinementEscapesUpward(const std::string& relativePath)
{
    return relativePath == ".." || relativePath.compare(0, 3, "../") == 0;
}
} // namespace

void AssetPathConfinement::AddFolder(const std::string& folder)
{
    const std::string normalized = ConfinementNormalize(folder);
    if (!normalized.empty())
        m_Folders.push_back(normalized);
}

bool AssetPathConfinement::Allows(const std::string& path) const
{
    // An empty path names no file: nothing is ever opened for it.
    if (path.empty())
        return true;
    const std::string resolved = ConfinementNormalize(path);
    const std::string dataFolder = ConfinementNormalize(GetBaseDirectory());
    // Without a data folder, relative paths stay below the working directory unless they climb out of it.
    if (dataFolder.empty() && !resolved.empty() && resolved.front() != '/' && !ConfinementEscapesUpward(resolved))
        return true;
    if (!dataFolder.empty() && ConfinementIsInside(resolved, dataFolder))
        return true;
    for (const std::string& folder : m_Folders)
        if (ConfinementIsInside(resolved, folder))
            return true;
    return false;
}
