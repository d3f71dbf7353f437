// PlayerStartup: bringing the engine up in two stages, loading the first level, and the ordered teardown.
#include "player/PlayerStartup.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/File.h"
#include "core/FileUtilities.h"
#include "core/InitCleanupRegistrar.h"
#include "core/JobScheduler.h"
#include "core/Log.h"
#include "core/MemoryManager.h"
#include "core/StringUtilities.h"
#include "core/ThreadID.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "object/ClassRegistry.h"
#include "object/DestroyObject.h"
#include "object/GameManagerLoading.h"
#include "object/GameObject.h"
#include "object/ManagerContext.h"
#include "object/MessageDispatch.h"
#include "object/MessageIdentifier.h"
#include "object/Object.h"
#include "object/PersistentObjectLoader.h"
#include "object/PostLoadQueue.h"
#include "core/RequiredHook.h"
#include "player/EngineRegistration.h"
#include "player/FrameHooks.h"
#include "player/InputManager.h"
#include "player/PlayerModuleCalls.h"
#include "player/PlayerPrefs.h"
#include "player/PlayerState.h"
#include "player/PreloadData.h"
#include "player/ScreenManager.h"
#include "player/TimeManager.h"
#include "player/TouchInput.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/MonoManager.h"
#include "scripting/TextAsset.h"
#include "persistence/PathNamePersistentManager.h"
#include "persistence/QualitySettings.h"
#include "persistence/SerializeClasses.h"

namespace
{
bool gEngineMainThreadInitialized = false;
bool gShutdownRegisteredAtExit = false;
bool gEngineGraphicsInitialized = false;
std::string gPlayerDataFolder;

constexpr const char* kPlayerEngineVersion = "1.0.0f1";
// Assets refer to the built-in resources by this path; the player reads them from the bundle.
constexpr const char* kPlayerBuiltinResourcesPath = "library/tavix default resources";
constexpr const char* kPlayerBuiltinExtraPath = "Resources/tavix_builtin_extra";

void PlayerStartupCall(void (*call)())
{
    if (call != nullptr)
        call();
}

// A required entry still empty when start-up reaches it says so: a missing registration shows in the log.
void PlayerStartupReportMissingCall(const char* entryName)
{
    const std::string message = std::string("Player module call ") + entryName + " is not set";
    ErrorString(message.c_str());
}

void PlayerStartupShutdownAtExit()
{
    ShutdownEngineCore();
}

std::string PlayerStartupMainDataPath()
{
    return gPlayerDataFolder + "/mainData";
}

// Stored settings are repaired rather than trusted: a fixed timestep of 0 or a NaN time scale would stall the
// first frame. The quality level is pushed again in case its values moved.
void PlayerStartupMakeSettingsConsistent()
{
    ManagerContext& context = GetManagerContext();
    for (int32_t slot = 0; slot < kGlobalManagerCount; ++slot)
        if (Object* manager = context.GetManager(slot))
            manager->CheckConsistency();
    if (QualitySettings* quality = FindQualitySettings())
        quality->ApplySettings();
}


// The scene's game objects (not those of asset files); with a filter, only those it keeps.
std::vector<InstanceID> PlayerStartupLiveGameObjects(bool (*keep)(InstanceID instanceID))
{
    std::vector<Object*> objects;
    std::vector<InstanceID> gameObjects;
    LockObjectTable();
    FindObjectsOfClass(ClassIDs::GameObject, &objects, true);
    for (Object* object : objects)
        if (!object->IsPersistent())
            gameObjects.push_back(object->GetInstanceID());
    UnlockObjectTable();
    // The filter runs without the lock: it may take other locks.
    if (keep != nullptr)
        gameObjects.erase(std::remove_if(gameObjects.begin(), gameObjects.end(),
                                         [keep](InstanceID instanceID) { return !keep(instanceID); }),
                          gameObjects.end());
    return gameObjects;
}

bool PlayerStartupIsManager(const Object* object)
{
    return IsDerivedFrom(object->GetCachedClassID(), ClassIDs::GameManager);
}

bool PlayerStartupDiesWithLevel(InstanceID instanceID)
{
    const PlayerModuleCalls& calls = GetPlayerModuleCalls();
    return calls.survivesLevelLoad == nullptr || !calls.survivesLevelLoad(instanceID);
}

// Under the object-table lock: deletes every loaded object the filter picks, each looked up by its ID.
void PlayerStartupDeleteLoadedObjects(bool (*pick)(Object& object))
{
    std::vector<InstanceID> instanceIDs;
    FindInstanceIDsOfClass(ClassIDs::Object, &instanceIDs, true);
    for (InstanceID instanceID : instanceIDs)
        if (Object* object = FindLoadedObject(instanceID); object != nullptr && pick(*object))
            DestroyObjectUnlocked(object);
}

void PlayerStartupDestroyWorld()
{
    const PlayerModuleCalls& calls = GetPlayerModuleCalls();
    // Objects that survive level loads go in the second round, after the level's own; both rounds go by instance
    // ID, as a scene unload does, since destroying a root takes its descendants along.
    DestroyGameObjectsByInstanceID(PlayerStartupLiveGameObjects(&PlayerStartupDiesWithLevel));
    DestroyGameObjectsByInstanceID(PlayerStartupLiveGameObjects(nullptr));

    // The managers leave their files before the object table is locked: the persistent manager's lock comes
    // first wherever both are held.
    ManagerContext& context = GetManagerContext();
    const PersistentObjectLoader& loader = GetPersistentObjectLoader();
    if (loader.detachObjectFromFile != nullptr)
        for (int32_t slot = kManagerCount - 1; slot >= 1; --slot)
            if (Object* manager = context.GetManager(slot))
                loader.detachObjectFromFile(manager->GetInstanceID(), 0);

    LockObjectTable();
    PlayerStartupCall(calls.dropGUILayoutCache);
    PlayerStartupCall(calls.releaseTemporaryRenderTextures);
    PlayerStartupCall(calls.resetShaderCache);

    PlayerStartupDeleteLoadedObjects([](Object& object) {
        return !PlayerStartupIsManager(&object) && PlayerStartupDiesWithLevel(object.GetInstanceID());
    });
    PlayerStartupDeleteLoadedObjects([](Object& object) { return !PlayerStartupIsManager(&object); });

    // The player settings in slot 0 stay until everything else is gone.
    for (int32_t slot = kManagerCount - 1; slot >= 1; --slot)
    {
        Object* manager = context.GetManager(slot);
        if (manager == nullptr)
            continue;
        DestroyObjectUnlocked(manager);
        context.SetManager(slot, nullptr);
    }

    PlayerStartupDeleteLoadedObjects([](Object&) { return true; });
    context.SetManager(kPlayerSettingsSlot, nullptr);

    PlayerStartupCall(calls.dropMaterialPropertyCaches);
    UnlockObjectTable();
}

void PlayerStartupTearDownEngine()
{
    const PlayerModuleCalls& calls = GetPlayerModuleCalls();
    if (IsGfxDevicePresent())
        GetMainGfxDevice().FinishRendering();
    PlayerStartupCall(calls.dropGUILayoutCache);
    PlayerStartupDestroyWorld();

    DestroyMessageHandlerTable();
    CleanupClasses();
    PlayerStartupCall(calls.releaseShaderQueuedState);
    PlayerStartupCall(calls.deleteRenderTexturePool);
    PlayerStartupCall(calls.deleteGUIManagers);
    DestroyJobScheduler();
    ClearFrameHooks();
    ReleaseScreenManager();
    ReleaseLogSinks();
    gEngineGraphicsInitialized = false;
}
} // namespace

bool InitEngineMainThread()
{
    if (gEngineMainThreadInitialized)
        return false;
    gEngineMainThreadInitialized = true;
    RecordMainThread();
    // From here on the whole engine runs: a hook no layer plugged in is a fault worth a line in the log.
    SetRequiredHookReporting(true);
    // Before any engine thread starts: the label allocators and the main thread's temporary allocator.
    InitializeThreadTempAllocator();
    RunRegisteredInitializers();
    if (!gShutdownRegisteredAtExit)
    {
        gShutdownRegisteredAtExit = true;
        std::atexit(&PlayerStartupShutdownAtExit);
    }
    return true;
}

void ShutdownEngineCore()
{
    if (!gEngineMainThreadInitialized)
        return;
    gEngineMainThreadInitialized = false;
    RunRegisteredCleanups();
    if (!gPlayerDataFolder.empty())
        ClearBaseDirectory();
    gPlayerDataFolder.clear();
    GetAllocatorRegistry().FrameMaintenance(true);
    // The main thread's temporary allocator goes, and with it the label allocators: later requests are
    // served by the start-up heap.
    CleanupThreadTempAllocator();
}

bool IsEngineMainThreadInitialized()
{
    return gEngineMainThreadInitialized;
}

const std::string& GetPlayerDataFolder()
{
    return gPlayerDataFolder;
}

bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& bundlePath)
{
    if (!IsRegularFile(dataFolder + "/mainData"))
    {
        ConsolePrintf("No mainData file was found, quitting player!\n");
        return false;
    }
    CreatePersistentManager();
    gPlayerDataFolder = dataFolder;
    // Level files and their shared assets are named relative to the data folder.
    SetBaseDirectory(dataFolder);
    PersistentManager& persistent = *PersistentManager::GetGlobal();
    persistent.AddReadableFolder(bundlePath);
    persistent.AddReadableFolder(dataFolder);
    persistent.SetPathRemap(kPlayerBuiltinResourcesPath, bundlePath + "/Data/tavix default resources");
    persistent.SetPathRemap(ToLowerASCII(kPlayerBuiltinExtraPath), kPlayerBuiltinExtraPath);

    if (!InitializeEngine())
    {
        ConsolePrintf("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }

    const std::string error = PreloadGlobalManagers(PlayerStartupMainDataPath().c_str());
    if (!error.empty())
    {
        // An unreadable mainData is named with what is wrong with it, not only as the first missing manager.
        const std::string failure = persistent.GetOpenFailure(PlayerStartupMainDataPath());
        if (!failure.empty())
            ConsolePrintf("PlayerInitEngineNoGraphics: the file '%s' could not be read: %s.\n",
                          PlayerStartupMainDataPath().c_str(), failure.c_str());
        ConsolePrintf("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    PlayerStartupMakeSettingsConsistent();
    return true;
}

bool InitializeEngine()
{
    RecordMainThread();
    HandOverPlayerClassCallbacks();
    CreateMessageHandlerTable();
    RegisterAllClassCallbacks();
    InitializeClasses();
    GetManagerContext().InitializeClassIDs();
    InitializeClassesAfterStartup();
    CreateScreenManager();
    PlayerStartupCall(GetPlayerModuleCalls().createGUIManagers);
    return true;
}

bool PlayerInitEngineGraphics()
{
    if (!InitializeEngineGraphics())
    {
        ConsolePrintf("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    const std::string gpuError = IsGfxDevicePresent() ? GetMainGfxDevice().GetGPUSupportError() : std::string();
    if (!gpuError.empty())
    {
        ConsolePrintf("PlayerInitEngineGraphics: GPU not supported; %s\n", gpuError.c_str());
        return false;
    }
    const PlayerModuleCalls& calls = GetPlayerModuleCalls();
    PlayerStartupCall(calls.sendHardwareReport);

    const std::string error = PlayerLoadGlobalManagers(PlayerStartupMainDataPath().c_str());
    if (!error.empty())
    {
        ConsolePrintf("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    PlayerStartupMakeSettingsConsistent();
    PlayerStartupCall(calls.setDefaultGUIFont);
    return true;
}

bool InitializeEngineGraphics()
{
    if (gEngineGraphicsInitialized)
        return true;
    ConsolePrintf("Initialize engine version: %s\n", kPlayerEngineVersion);
    CreateJobScheduler();
    InitializeClassesWithGraphics();
    BuildMessageHandlerTable();
    const PlayerModuleCalls& calls = GetPlayerModuleCalls();
    if (calls.loadBuiltinResources == nullptr)
        PlayerStartupReportMissingCall("loadBuiltinResources");
    PlayerStartupCall(calls.loadBuiltinResources);
    PlayerStartupCall(calls.prepareShaderSystem);
    gEngineGraphicsInitialized = true;
    PlayerStartupCall(calls.afterGraphicsInitialized);
    return true;
}

bool IsEngineGraphicsInitialized()
{
    return gEngineGraphicsInitialized;
}

void PlayerLoadFirstLevel()
{
    PostLoadQueue queue(kMemBaseObject);
    RebindManagersAfterLoad(queue);

    const PlayerModuleCalls& calls = GetPlayerModuleCalls();
    if (calls.loadLevelBlocking != nullptr)
        calls.loadLevelBlocking(PlayerStartupMainDataPath().c_str(), "sharedassets0.assets", 0);
    else
        PlayerStartupReportMissingCall("loadLevelBlocking");

    if (TimeManager* time = TimeManager::Instance())
    {
        // Once as the level start ends, and again after it.
        time->ResetTime();
        time->ResetTime();
    }
}

bool PlayerCleanup(bool force, bool tearDown)
{
    PlayerSetPause(kPlayerPausedByApplication);
    if (!PlayerQuit(force))
    {
        PlayerSetPause(kPlayerRunning);
        return false;
    }
    const PlayerModuleCalls& calls = GetPlayerModuleCalls();
    PlayerStartupCall(calls.stopPreloadManager);
    PlayerStartupCall(calls.deletePreloadManager);
    UserDefaultsPrefs::Synchronize();
    ShutdownInputBridge();
    if (tearDown)
        PlayerStartupTearDownEngine();
    DestroyPersistentManager();
    PlayerStartupCall(calls.deleteHardwareReport);
    return true;
}
