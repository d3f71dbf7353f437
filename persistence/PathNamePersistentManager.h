// PathNamePersistentManager: the persistent manager that knows its files by path, and the process's one instance.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "persistence/PersistentManager.h"

// File indices number paths in the order they were first seen; two spellings that differ only in ASCII letter
// case are one file.
class PathNamePersistentManager : public PersistentManager
{
public:
    explicit PathNamePersistentManager(int32_t cacheBlockCount);
    ~PathNamePersistentManager() override;

    int32_t InsertFileIdentifier(const FileIdentifier& identifier, bool create) override;
    int32_t InsertPathName(const std::string& path, bool create) override;
    std::string PathIDToPathName(int32_t fileIndex) const override;
    FileIdentifier PathIDToFileIdentifier(int32_t fileIndex) const override;

private:
    std::map<std::string, int32_t> m_PathIndex;  // key: the path with A to Z lowered
    std::vector<std::string> m_PathList;         // each index's path in its first spelling
};

// Creates the global manager (cache block count 2), which plugs itself into the object system.
void CreatePersistentManager();
// Destroys it and clears the global.
void DestroyPersistentManager();
