// AssetFolderSupport: a private data folder with the persistent manager on it, for tests of textures read from
// asset files. Leaving it unloads every object, drops the manager and removes the folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/File.h"
#include "object/Object.h"
#include "persistence/PathNamePersistentManager.h"

class ScopedAssetFolder
{
public:
    ScopedAssetFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavix-textures-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
        {
            ADD_FAILURE() << "no temporary folder";
            return;
        }
        path = pattern;
        SetBaseDirectory(path);
        CreatePersistentManager();
    }
    ~ScopedAssetFolder()
    {
        if (path.empty())
            return;
        std::vector<Object*> live;
        FindObjectsOfClass(ClassIDs::Object, &live, false);
        for (Object* object : live)
            UnloadObjectNow(object);
        DestroyPersistentManager();
        ClearBaseDirectory();
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    ScopedAssetFolder(const ScopedAssetFolder&) = delete;
    ScopedAssetFolder& operator=(const ScopedAssetFolder&) = delete;

    std::string path;
};
