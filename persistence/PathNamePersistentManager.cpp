// PathNamePersistentManager: the persistent manager that knows its files by path, and the process's one instance.
#include "persistence/PathNamePersistentManager.h"

#include "core/MemoryManager.h"
#include "core/StringUtilities.h"
#include "persistence/AssetFile.h"

// Gives each asset file path a dense index, found through a map of lowered paths and turned back
// into a path through a list of first spellings. The base class keeps its slot tables parallel to
// that list. The two free functions create and destroy the global instance.
PathNamePersistentManager::PathNamePersistentManager(int32_t cacheBlockCount) : PersistentManager(cacheBlockCount)
{
}

PathNamePersistentManager::~PathNamePersistentManager() = default;

int32_t PathNamePersistentManager::InsertFileIdentifier(const FileIdentifier& identifier, bool create)
{
    return InsertPathName(identifier.pathName, create);
}

int32_t PathNamePersistentManager::InsertPathName(const std::string& path, bool create)
{
    const std::string key = ToLowerASCII(path);
    auto found = m_PathIndex.find(key);
    if (found != m_PathIndex.end())
        return found->second;
    if (!create)
        return -1;
    // The list's size before the push is the new index, so a third path gets 2. AddFileSlot must
    // follow, since the base class indexes its tables by this number.
    const int32_t fileIndex = static_cast<int32_t>(m_PathList.size());
    m_PathIndex.emplace(key, fileIndex);
    m_PathList.push_back(path);
    AddFileSlot();
    return fileIndex;
}

std::string PathNamePersistentManager::PathIDToPathName(int32_t fileIndex) const
{
    if (fileIndex < 0 || static_cast<size_t>(fileIndex) >= m_PathList.size())
        return std::string();
    return m_PathList[fileIndex];
}

FileIdentifier PathNamePersistentManager::PathIDToFileIdentifier(int32_t fileIndex) const
{
    FileIdentifier identifier;
    identifier.pathName = PathIDToPathName(fileIndex);
    return identifier;
}

void CreatePersistentManager()
{
    TAVIX_NEW(PathNamePersistentManager, kMemManager)(2);
}

void DestroyPersistentManager()
{
    // The base destructor clears the global, so a second call ends at the null check.
    PersistentManager* manager = PersistentManager::GetGlobal();
    if (manager == nullptr)
        return;
    TAVIX_DELETE(manager, kMemManager);
}
