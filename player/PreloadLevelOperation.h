// PreloadLevelOperation: the load of one level: its objects read on the preload thread, then integrated into
// the scene on the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "core/LabeledArray.h"
#include "object/PostLoadQueue.h"
#include "persistence/LoadProgress.h"
#include "player/PreloadManager.h"

enum LevelLoadingMode : int32_t
{
    kLoadLevelSingle = 0,     // replaces the scene
    kLoadLevelAdditive = 1,
    kLoadFirstLevel = 2,      // start-up
};

class PreloadLevelOperation : public PreloadManagerOperation
{
public:
    // Queues the load with the preload manager; the caller owns one reference. Paths may be empty: without a
    // level path only the shared assets' preload list is read.
    static PreloadLevelOperation* LoadLevel(const std::string& levelPath, const std::string& sharedAssetsPath,
                                            int32_t levelIndex, LevelLoadingMode mode, bool mustCompleteNextFrame);

    bool IsDone() override { return m_Done.load(std::memory_order_acquire); }
    float GetProgress() override;
    int32_t GetPriority() override { return m_Priority.load(std::memory_order_acquire); }
    void SetPriority(int32_t priority) override { m_Priority.store(priority, std::memory_order_release); }
    bool GetActivationAllowed() override { return m_AllowActivation.load(std::memory_order_acquire); }
    void SetActivationAllowed(bool allowed) override { m_AllowActivation.store(allowed, std::memory_order_release); }

    void Perform() override;
    void IntegrateMainThread() override;
    bool HasIntegrateMainThread() override { return !m_LevelPath.empty(); }
    bool MustCompleteNextFrame() override { return m_MustCompleteNextFrame; }

    const std::string& GetLevelPath() const { return m_LevelPath; }
    int32_t GetLevelIndex() const { return m_LevelIndex; }
    LevelLoadingMode GetMode() const { return m_Mode; }
    // Level operations not yet deleted, in this process: what the references of scripts and the queue still hold.
    static int32_t GetLiveCount();

private:
    PreloadLevelOperation();
    ~PreloadLevelOperation() override;

    // Loading thread: the local IDs of the level file's objects that this mode takes.
    void ChooseLevelObjects(std::vector<int32_t>& outLocalIDs);
    void SetProgress(float progress);

    LabeledArray<InstanceID> m_PreloadAssets;   // the shared assets' preload list
    int32_t m_LevelIndex = -1;                  // -1 for a level from an asset bundle
    std::string m_LevelPath;
    std::string m_SharedAssetsPath;
    LevelLoadingMode m_Mode = kLoadLevelSingle;
    bool m_MustCompleteNextFrame = false;
    PostLoadQueue m_LoadedObjects;              // the level's objects, read and not yet in the scene

    std::atomic<int32_t> m_Priority{0};
    std::atomic<bool> m_AllowActivation{true};
    std::atomic<bool> m_Done{false};
    float m_Progress = 0.0f;                    // 0 to 1; written atomically by the loading thread
    LoadProgress m_LoadProgress;                // the read steps, then the level's procedural materials
};
