// PlayerEngineForGL: the engine as the player starts it (its class list, messages and module calls) without a
// script runtime, on a temporary Data folder that tavix-data fills, for the tests that draw a level with a real
// OpenGL ES device.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/InitCleanupRegistrar.h"
#include "core/ThreadID.h"
#include "object/ClassRegistry.h"
#include "object/ManagerContext.h"
#include "object/MessageDispatch.h"
#include "object/Object.h"
#include "persistence/PathNamePersistentManager.h"
#include "persistence/tests/PersistenceTeardown.h"
#include "player/EngineRegistration.h"
#include "player/PlayerModuleCalls.h"
#include "textures/Texture2D.h"

// Classes and messages as the player has them; the script manager looks up the script API's classes as it starts,
// and this engine starts no script runtime.
inline void StartPlayerClassesWithoutScripts()
{
    RecordMainThread();
    RunRegisteredInitializers();
    HandOverPlayerClassCallbacks();
    SetCoreClassCallbacks(ClassIDs::MonoManager, {});
    CreateMessageHandlerTable();
    RegisterAllClassCallbacks();
    InitializeClasses();
    GetManagerContext().InitializeClassIDs();
    InitializeClassesAfterStartup();
    BuildMessageHandlerTable();
}

// The level loading's calls and the loaded objects go; call while the device is still there, so that textures and
// meshes free their device copies.
inline void UnloadPlayerLevel()
{
    if (GetPlayerModuleCalls().deletePreloadManager != nullptr)
        GetPlayerModuleCalls().deletePreloadManager();
    SetPlayerModuleCalls(PlayerModuleCalls());
    UnloadObjectsAndPersistence();
}

// After the device went: classes, messages and the registered cleanups.
inline void StopPlayerClasses()
{
    CleanupClasses();
    DestroyMessageHandlerTable();
    RunRegisteredCleanups();
}

// A new folder under the temporary directory named from the prefix; empty after a test failure.
inline std::string MakeTemporaryFolder(const char* prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr)
    {
        ADD_FAILURE() << "no temporary folder for " << prefix;
        return {};
    }
    return pattern;
}

// Runs a command of the build (tavix-data, the player's metadata writer); a test failure unless it exits with 0.
inline void RunBuildCommand(const std::string& command)
{
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
}

// The loaded Texture2D of that name, or null.
inline Texture2D* FindLoadedTexture2D(const char* name)
{
    std::vector<Object*> textures;
    FindObjectsOfClass(ClassIDs::Texture2D, &textures, false);
    for (Object* object : textures)
        if (std::string(object->GetName()) == name)
            return static_cast<Texture2D*>(object);
    return nullptr;
}

inline void RemoveTemporaryFolder(const std::string& folder)
{
    std::error_code ignored;
    if (!folder.empty())
        std::filesystem::remove_all(folder, ignored);
}

// A temporary folder holding the "mainData" tavix-data builds from the description, made the engine's Data folder
// with a persistent manager and the player's module calls, as the player has them before its first level; empty
// (with a test failure) when the folder or the build failed. The caller removes the folder.
inline std::string StartLevelFolder(const char* prefix, const std::string& description)
{
    std::string folder = MakeTemporaryFolder(prefix);
    if (folder.empty())
        return folder;
    RunBuildCommand(std::string(TAVIX_DATA_TOOL) + " build " + description + " " + folder + "/mainData");
    if (::testing::Test::HasFailure())
    {
        RemoveTemporaryFolder(folder);
        return {};
    }
    SetBaseDirectory(folder);
    CreatePersistentManager();
    InstallPlayerModuleCalls();
    return folder;
}
