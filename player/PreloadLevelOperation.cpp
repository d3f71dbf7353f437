// PreloadLevelOperation: the level's assets are integrated a slice per frame while the thread reads on; the
// level's own objects join the scene only when the main thread switches to it.
#include "player/PreloadLevelOperation.h"

#include <atomic>
#include <vector>

#include "core/FormatString.h"
#include "core/Log.h"
#include "object/ClassRegistry.h"
#include "object/Object.h"
#include "player/LevelLoading.h"
#include "player/PlayerModuleCalls.h"
#include "player/PreloadData.h"
#include "persistence/AssetFile.h"
#include "persistence/LoadProgress.h"
#include "persistence/PersistentManager.h"

namespace
{
// The share of the progress that reading covers; integration brings the rest.
constexpr float kLevelReadProgressShare = 0.9f;

void PreloadLevelCall(void (*call)())
{
    if (call != nullptr)
        call();
}

// Global managers come from "mainData" only; an additive load keeps the scene's level managers except the
// lightmap settings, whose lightmaps are merged.
bool PreloadLevelTakesObjectOfClass(int32_t classID, LevelLoadingMode mode)
{
    if (classID < 0 || classID >= kClassIDBound || ClassRegistry::FindClass(classID) == nullptr)
        return true;
    if (IsDerivedFrom(classID, ClassIDs::GlobalGameManager))
        return false;
    if (IsDerivedFrom(classID, ClassIDs::LevelGameManager))
        return mode != kLoadLevelAdditive || classID == ClassIDs::LightmapSettings;
    return true;
}
// Created on the main thread, deleted by whichever thread drops the last reference.
std::atomic<int32_t> s_LiveLevelOperations{0};

} // namespace

PreloadLevelOperation::PreloadLevelOperation()
    : m_PreloadAssets(kMemDynamicArray), m_LoadedObjects(kMemBaseObject)
{
    s_LiveLevelOperations.fetch_add(1, std::memory_order_relaxed);
}

PreloadLevelOperation::~PreloadLevelOperation()
{
    s_LiveLevelOperations.fetch_sub(1, std::memory_order_relaxed);
}

int32_t PreloadLevelOperation::GetLiveCount()
{
    return s_LiveLevelOperations.load(std::memory_order_relaxed);
}

PreloadLevelOperation* PreloadLevelOperation::LoadLevel(const std::string& levelPath,
                                                        const std::string& sharedAssetsPath, int32_t levelIndex,
                                                        LevelLoadingMode mode, bool mustCompleteNextFrame)
{
    PreloadLevelOperation* operation = new PreloadLevelOperation();
    operation->m_LevelPath = levelPath;
    operation->m_SharedAssetsPath = sharedAssetsPath;
    operation->m_LevelIndex = levelIndex;
    operation->m_Mode = mode;
    operation->m_MustCompleteNextFrame = mustCompleteNextFrame;
    PreloadManager::Instance().AddToQueue(operation);
    return operation;
}

float PreloadLevelOperation::GetProgress()
{
    return std::atomic_ref<float>(m_Progress).load(std::memory_order_relaxed);
}

void PreloadLevelOperation::SetProgress(float progress)
{
    std::atomic_ref<float>(m_Progress).store(progress, std::memory_order_relaxed);
}

void PreloadLevelOperation::ChooseLevelObjects(std::vector<int32_t>& outLocalIDs)
{
    PersistentManager& persistent = *PersistentManager::GetGlobal();
    persistent.Lock();
    if (const AssetFile* file = persistent.FindLoadedAssetFile(m_LevelPath))
    {
        std::vector<int32_t> localIDs;
        file->ListLoadableObjects(localIDs);
        for (int32_t localID : localIDs)
            if (PreloadLevelTakesObjectOfClass(file->GetObjectClassID(localID), m_Mode))
                outLocalIDs.push_back(localID);
    }
    persistent.Unlock();
}

void PreloadLevelOperation::Perform()
{
    PreloadLevelCall(GetPlayerModuleCalls().beginProceduralTextureLoad);
    PersistentManager* persistent = PersistentManager::GetGlobal();
    if (persistent == nullptr)
    {
        SetProgress(1.0f);
        m_Done.store(true, std::memory_order_release);
        return;
    }

    if (!m_SharedAssetsPath.empty())
    {
        const InstanceID firstID = persistent->InstanceIDFromPathAndLocalID(m_SharedAssetsPath, 1);
        Object* first = FindLoadedObjectLocked(firstID);
        if (first == nullptr)
            first = persistent->ReadObjectOnLoadingThread(firstID);
        if (first != nullptr && first->GetClassID() == ClassIDs::PreloadData)
            for (const PPtr<Object>& asset : static_cast<PreloadData*>(first)->m_Assets)
                m_PreloadAssets.PushBack(asset.GetInstanceID());
    }

    std::vector<int32_t> levelLocalIDs;
    if (!m_LevelPath.empty())
        ChooseLevelObjects(levelLocalIDs);

    LoadProgress& progress = m_LoadProgress;
    progress.output = &m_Progress;
    progress.scale = kLevelReadProgressShare;
    progress.total = static_cast<float>(m_PreloadAssets.Size() + levelLocalIDs.size());
    persistent->ReadObjectsOnLoadingThread(m_PreloadAssets.begin(), static_cast<int32_t>(m_PreloadAssets.Size()),
                                           &progress);

    if (m_LevelPath.empty())
    {
        // The assets join in slices of the frame budget; nothing waits for the main thread afterwards.
        if (persistent->HasPendingIntegration())
            persistent->AllowIntegrationAndWait();
        SetProgress(1.0f);
        m_Done.store(true, std::memory_order_release);
        return;
    }

    if (!m_SharedAssetsPath.empty())
        persistent->ReadFileOnLoadingThread(m_SharedAssetsPath, nullptr, nullptr, -1, false, &progress);
    // The assets join in slices of the frame budget before the level's objects are read.
    if (persistent->HasPendingIntegration())
        persistent->AllowIntegrationAndWait();

    // The level's objects get a fresh ID range, so loading a level again makes new scene objects.
    std::vector<InstanceID> levelInstanceIDs(levelLocalIDs.size(), 0);
    const bool levelUnreadable =
        persistent->ReadFileOnLoadingThread(m_LevelPath, levelLocalIDs.data(), levelInstanceIDs.data(),
                                            static_cast<int32_t>(levelLocalIDs.size()), true, &progress);
    // The load goes on (the old scene is still replaced), but an unreadable level must not pass in silence.
    if (levelUnreadable)
        WarningString(FormatString("The level file '%s' could not be read (%s); the loaded scene is empty.",
                                   m_LevelPath.c_str(), persistent->GetOpenFailure(m_LevelPath).c_str())
                          .c_str());
    persistent->MoveQueueToPostLoadQueue(m_LoadedObjects);
    SetProgress(kLevelReadProgressShare);
}

void PreloadLevelOperation::IntegrateMainThread()
{
    PreloadLevelCall(GetPlayerModuleCalls().uploadLoadedTextures);
    switch (m_Mode)
    {
    case kLoadLevelSingle: PlayerLevelLoaded(m_LevelIndex, m_LevelPath, m_LoadedObjects); break;
    case kLoadLevelAdditive: IntegrateAdditiveLevel(m_LevelPath, m_LoadedObjects); break;
    case kLoadFirstLevel: IntegrateFirstLevel(m_LevelPath, m_LoadedObjects); break;
    }
    if (auto wait = GetPlayerModuleCalls().waitForLevelProceduralTextures)
        wait(m_LoadProgress);
    m_PreloadAssets.FreeStorage();
    m_LoadedObjects.Clear();
    SetProgress(1.0f);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    m_Done.store(true, std::memory_order_release);
}
