// FirstLevelTest: the engine set up as the player has it before its first level (classes, messages, managers'
// class IDs, persistence on a fixture's Data folder, a recording device, the level-loading calls), for tests that
// load a level built by tavix-data.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "core/File.h"
#include "core/InitCleanupRegistrar.h"
#include "core/ThreadID.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/RecordingGfxDevice.h"
#include "object/ClassRegistry.h"
#include "object/ManagerContext.h"
#include "object/MessageDispatch.h"
#include "persistence/PathNamePersistentManager.h"
#include "persistence/PersistentManager.h"
#include "persistence/tests/PersistenceTeardown.h"
#include "player/EngineRegistration.h"
#include "player/LevelLoading.h"
#include "player/PlayerModuleCalls.h"

class FirstLevelTest : public testing::Test
{
protected:
    explicit FirstLevelTest(const char* dataFolder) : dataFolder(dataFolder) {}

    void SetUp() override
    {
        RecordMainThread();
        RunRegisteredInitializers();
        HandOverPlayerClassCallbacks();
        SetCoreClassCallbacks(ClassIDs::MonoManager, {});
        CreateMessageHandlerTable();
        RegisterAllClassCallbacks();
        InitializeClasses();
        InitializeClassesAfterStartup();
        GetManagerContext().InitializeClassIDs();
        BuildMessageHandlerTable();
        SetBaseDirectory(dataFolder);
        CreatePersistentManager();
        device = std::make_unique<RecordingGfxDevice>();
        SetMainGfxDevice(device.get());
        InstallLevelLoadingModuleCalls();
    }

    void TearDown() override
    {
        GetPlayerModuleCalls().deletePreloadManager();
        SetPlayerModuleCalls(PlayerModuleCalls());
        UnloadObjectsAndPersistence();
        SetMainGfxDevice(nullptr);
        device.reset();
        CleanupClasses();
        DestroyMessageHandlerTable();
        RunRegisteredCleanups();
    }

    const char* dataFolder;
    std::unique_ptr<RecordingGfxDevice> device;
};
