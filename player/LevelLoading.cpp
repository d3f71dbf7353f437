// LevelLoading: objects registered to survive a level load are protected with the do-not-save hide flag while
// the old scene is destroyed; everything else that is not persistent goes.
#include "player/LevelLoading.h"

#include <set>
#include <vector>

#include "core/File.h"
#include "core/FileUtilities.h"
#include "core/FormatString.h"
#include "core/IAudio.h"
#include "core/Log.h"
#include "core/ModuleInterfaces.h"
#include "core/PlatformTime.h"
#include "core/Thread.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "object/BuiltinMessages.h"
#include "object/ClassRegistry.h"
#include "object/DelayedCallManager.h"
#include "object/DestroyObject.h"
#include "object/GameManagerLoading.h"
#include "object/GameObject.h"
#include "object/GameObjectUtility.h"
#include "object/GlobalCallbacks.h"
#include "object/MessageHandler.h"
#include "object/Object.h"
#include "object/PostLoadQueue.h"
#include "object/Transform.h"
#include "object/UnloadUnusedAssets.h"
#include "player/PlayerModuleCalls.h"
#include "player/PreloadLevelOperation.h"
#include "player/PreloadManager.h"
#include "player/TimeManager.h"
#include "scripting/ScriptingRuntime.h"
#include "persistence/BuildSettings.h"
#include "object/IDCollectorFunctor.h"
#include "persistence/PersistentManager.h"
#include "persistence/QualitySettings.h"

namespace
{
// Hide flag 4 (header bit 17): do not save; also what protects an object from the scene unload.
constexpr int32_t kLevelSurvivorHideFlag = 4;
constexpr double kLevelBlockingPollSeconds = 0.02;

void LevelCall(void (*call)())
{
    if (call != nullptr)
        call();
}

bool LevelIsMarkedToSurvive(const Object& object)
{
    return (object.GetHideFlags() & kLevelSurvivorHideFlag) != 0;
}

// The survivors and everything they reference get the mark; answers the objects that did not have it yet.
std::vector<InstanceID> LevelMarkSurvivors()
{
    LabeledArray<InstanceID>& survivors = GetLevelState().survivors;
    std::set<InstanceID> collected;
    for (uint64_t i = 0; i < survivors.Size();)
    {
        Object* survivor = FindLoadedObjectLocked(survivors[i]);
        if (survivor == nullptr)
        {
            survivors[i] = survivors[survivors.Size() - 1];
            survivors.ResizeDown(survivors.Size() - 1);
            continue;
        }
        CollectObjectDependencies(*survivor, collected);
        ++i;
    }
    std::vector<InstanceID> marked;
    for (InstanceID instanceID : collected)
    {
        Object* object = FindLoadedObjectLocked(instanceID);
        if (object == nullptr || LevelIsMarkedToSurvive(*object))
            continue;
        object->SetHideFlags(object->GetHideFlags() | kLevelSurvivorHideFlag);
        marked.push_back(instanceID);
    }
    return marked;
}

void LevelUnmarkSurvivors(const std::vector<InstanceID>& marked)
{
    for (InstanceID instanceID : marked)
        if (Object* object = FindLoadedObjectLocked(instanceID))
            object->SetHideFlags(object->GetHideFlags() & ~kLevelSurvivorHideFlag);
}

// Registers the queue's objects, makes sure the level file is open, then lets them finish loading (awake).
void LevelRegisterAndAwake(const std::string& levelPath, PostLoadQueue& loadedObjects, bool installManagers)
{
    loadedObjects.RegisterObjects();
    if (installManagers)
        RebindManagersAfterLoad(loadedObjects);
    PersistentManager* persistent = PersistentManager::GetGlobal();
    if (persistent == nullptr)
        return;
    persistent->Lock();
    persistent->FindLoadedAssetFile(levelPath);
    persistent->Unlock();
    persistent->RunPostLoadQueue(loadedObjects);
}

// The after-load steps from the physics manager's finish-loading step on.
void LevelFinishLoadingTasks()
{
    LevelCall(GetPlayerModuleCalls().finishPhysicsLoading);
    if (DelayedCallManager* delayedCalls = DelayedCallManager::Instance())
        delayedCalls->RunDueCalls(kAfterLoadingCompleted);
    if (QualitySettings* quality = FindQualitySettings())
        quality->ApplySettings();
}

void LevelAfterLoadTasks()
{
    const PlayerModuleCalls& calls = GetPlayerModuleCalls();
    UnloadUnusedAssets(true);
    LevelCall(calls.dropGUILayoutCache);
    LevelCall(calls.releaseTemporaryRenderTextures);
    if (IsGfxDevicePresent())
        GetMainGfxDevice().InvalidateState();
    ScriptingGCCollect();
    LevelCall(calls.updateParticleSystemsOnce);
    LevelCall(calls.updateRendererTransforms);
    LevelFinishLoadingTasks();
}

// Start-up's blocking load of the first level.
void LevelLoadBlocking(const char* path, const char* sharedAssetsPath, int32_t levelIndex)
{
    LevelState& state = GetLevelState();
    state.currentLevelIndex = levelIndex;
    state.loadedFromBundle = false;
    PreloadLevelOperation* operation =
        PreloadLevelOperation::LoadLevel(path, sharedAssetsPath, levelIndex, kLoadFirstLevel, true);
    PreloadManager& manager = PreloadManager::Instance();
    // Until the thread has let go of the operation too.
    while (!operation->IsDone() || manager.IsLoading())
    {
        manager.UpdatePreloadingSingleStep(false);
        PersistentManager* persistent = PersistentManager::GetGlobal();
        if (!operation->IsDone() && (persistent == nullptr || !persistent->HasPendingIntegration()))
            ThreadSleep(kLevelBlockingPollSeconds);
    }
    operation->Release();
}

void LevelIntegratePreloadedObjects()
{
    PreloadManager::Instance().UpdatePreloading();
}

void LevelStopPreloadManager()
{
    if (PreloadManager* manager = PreloadManager::FindInstance())
        manager->Stop();
}
} // namespace

LevelState& GetLevelState()
{
    // Never destroyed: the survivor list's memory must not go back to a memory manager already shut down.
    static LevelState* state = new LevelState();
    return *state;
}

bool ResolveLevelPath(const std::string& levelName, int32_t levelIndex, std::string& outLevelPath,
                      std::string& outSharedAssetsPath, int32_t& outLevelIndex)
{
    outLevelPath.clear();
    outSharedAssetsPath.clear();
    outLevelIndex = -1;
    int32_t index = levelIndex;
    const BuildSettings* buildSettings = FindBuildSettings();
    if (index == -1)
    {
        const std::string bundleStream = FormatString("BuildPlayer-%s", levelName.c_str());
        PersistentManager* persistent = PersistentManager::GetGlobal();
        if (persistent != nullptr && persistent->IsLoadedFromMemory(bundleStream))
        {
            outLevelPath = bundleStream;
            outSharedAssetsPath = bundleStream + ".sharedAssets";
            GetLevelState().pendingBundleLevelName = levelName;
            return true;
        }
        index = buildSettings != nullptr ? buildSettings->GetLevelIndexByName(levelName) : -1;
    }

    const std::string levelPath = buildSettings != nullptr ? buildSettings->GetLevelPathName(index) : std::string();
    if (!levelPath.empty() && IsRegularFile(ToAbsolutePath(levelPath)))
    {
        outLevelPath = levelPath;
        outSharedAssetsPath = FormatString("sharedassets%d.assets", index);
        outLevelIndex = index;
        return true;
    }
    const std::string message = FormatString(
        "Level '%s' (%d) couldn't be loaded because it has not been added to the build settings.\nTo add a level to "
        "the build settings use the menu File->Build Settings...",
        levelName.c_str(), index);
    WriteLogEntry(message.c_str(), 0, "", 276, kLogModeError, 0, 0);
    return false;
}

AsyncOperation* LoadLevelFromScript(const std::string& levelName, int32_t levelIndex, bool additive,
                                    bool asynchronous)
{
    std::string levelPath;
    std::string sharedAssetsPath;
    int32_t resolvedIndex = -1;
    if (!ResolveLevelPath(levelName, levelIndex, levelPath, sharedAssetsPath, resolvedIndex))
        return nullptr;
    return PreloadLevelOperation::LoadLevel(levelPath, sharedAssetsPath, resolvedIndex,
                                            additive ? kLoadLevelAdditive : kLoadLevelSingle, !asynchronous);
}

void DontDestroyOnLoad(Object* object)
{
    GetLevelState().survivors.PushBack(object != nullptr ? object->GetInstanceID() : 0);
}

bool IsRegisteredToSurviveLevelLoad(InstanceID instanceID)
{
    for (InstanceID survivor : GetLevelState().survivors)
        if (survivor == instanceID)
            return true;
    return false;
}

std::string GetLoadedLevelName()
{
    const LevelState& state = GetLevelState();
    if (state.currentLevelIndex >= 0)
    {
        const BuildSettings* buildSettings = FindBuildSettings();
        return buildSettings != nullptr ? buildSettings->GetLevelName(state.currentLevelIndex) : std::string();
    }
    if (state.loadedFromBundle)
        return state.loadedBundleLevelName;
    return std::string();
}

void PlayerLevelLoaded(int32_t levelIndex, const std::string& levelPath, PostLoadQueue& loadedObjects)
{
    LevelCall(GetPlayerModuleCalls().hideOnScreenKeyboard);
    const std::vector<InstanceID> marked = LevelMarkSurvivors();
    if (IAudio* audio = GetAudioInterface())
        audio->PauseVideoTextures();
    UnloadCurrentScene();
    LevelUnmarkSurvivors(marked);

    LevelState& state = GetLevelState();
    state.currentLevelIndex = levelIndex;
    state.loadedFromBundle = false;
    if (levelIndex < 0)
    {
        state.loadedFromBundle = true;
        state.loadedBundleLevelName = state.pendingBundleLevelName;
        state.pendingBundleLevelName.clear();
    }
    IntegrateLoadedLevel(levelPath, loadedObjects);

    MessageData data = MessageData::FromInt(levelIndex);
    BroadcastMessageToActiveGameObjects(kOnLevelWasLoadedMessage, data);
    GetGlobalCallbackLists()[kAfterLevelLoadedCallbacks].Invoke();
    if (TimeManager* time = TimeManager::Instance())
        time->ResetForLevelLoad();
}

void UnloadCurrentScene()
{
    const double start = GetMonotonicSeconds();
    std::vector<InstanceID> sceneObjects;
    {
        std::vector<Object*> gameObjects;
        FindObjectsOfClass(ClassIDs::GameObject, &gameObjects, false);
        for (Object* object : gameObjects)
            if (!object->IsPersistent() && !LevelIsMarkedToSurvive(*object))
                sceneObjects.push_back(object->GetInstanceID());
    }
    DestroyGameObjectsByInstanceID(sceneObjects);
    DestroyLevelManagers();
    GetGlobalCallbackLists()[kAfterPreviousLevelUnloadedCallbacks].Invoke();
    ConsolePrintf("UnloadTime: %f ms\n", (GetMonotonicSeconds() - start) * 1000.0);
}

void IntegrateLoadedLevel(const std::string& levelPath, PostLoadQueue& loadedObjects)
{
    LevelRegisterAndAwake(levelPath, loadedObjects, true);
    LevelAfterLoadTasks();
}

void IntegrateAdditiveLevel(const std::string& levelPath, PostLoadQueue& loadedObjects)
{
    LevelRegisterAndAwake(levelPath, loadedObjects, false);
    Object* loadedLightmapSettings = nullptr;
    for (int32_t queue = 0; queue < PostLoadQueue::kQueueCount && loadedLightmapSettings == nullptr; ++queue)
        for (const PostLoadQueueEntry& entry : loadedObjects.GetQueue(queue))
            if (entry.classID == ClassIDs::LightmapSettings)
                if ((loadedLightmapSettings = FindLoadedObjectLocked(entry.instanceID)) != nullptr)
                    break;
    if (loadedLightmapSettings == nullptr)
        return;
    if (auto merge = GetPlayerModuleCalls().mergeAdditiveLightmaps)
        merge(*loadedLightmapSettings, loadedObjects);
    DestroyObjectWithChecks(loadedLightmapSettings, false);
}

void IntegrateFirstLevel(const std::string& levelPath, PostLoadQueue& loadedObjects)
{
    DestroyLevelManagers();
    LevelRegisterAndAwake(levelPath, loadedObjects, true);
    LevelFinishLoadingTasks();
}

void InstallLevelLoadingModuleCalls()
{
    SET_PLAYER_MODULE_CALL(loadLevelBlocking, &LevelLoadBlocking);
    SET_PLAYER_MODULE_CALL(integratePreloadedObjects, &LevelIntegratePreloadedObjects);
    SET_PLAYER_MODULE_CALL(stopPreloadManager, &LevelStopPreloadManager);
    SET_PLAYER_MODULE_CALL(deletePreloadManager, &DestroyPreloadManager);
    SET_PLAYER_MODULE_CALL(survivesLevelLoad, &IsRegisteredToSurviveLevelLoad);
}
