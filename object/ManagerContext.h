// ManagerContext: the 22 fixed slots through which the engine reaches its game managers without a lookup.
#pragma once

#include <cstdint>

class Object;

// Callers name slots by number; the numbers are the interface.
enum ManagerSlot : int32_t
{
    kPlayerSettingsSlot = 0,
    kInputManagerSlot = 1,
    kTagManagerSlot = 2,
    kAudioManagerSlot = 3,
    kScriptMapperSlot = 4,
    kMonoManagerSlot = 5,
    kGraphicsSettingsSlot = 6,
    kTimeManagerSlot = 7,
    kDelayedCallManagerSlot = 8,
    kPhysicsManagerSlot = 9,
    kBuildSettingsSlot = 10,
    kQualitySettingsSlot = 11,
    kResourceManagerSlot = 12,
    kNetworkManagerSlot = 13,
    kMasterServerInterfaceSlot = 14,
    kNavMeshLayersSlot = 15,
    kPhysics2DSettingsSlot = 16,
    kSceneSettingsSlot = 17,
    kRenderSettingsSlot = 18,
    kHaloManagerSlot = 19,
    kLightmapSettingsSlot = 20,
    kNavMeshSettingsSlot = 21,
};

// Slots 0 to 16 hold the global managers, 17 to 21 the managers of the loaded level.
constexpr int32_t kGlobalManagerCount = 17;
constexpr int32_t kManagerCount = 22;

// One per process; zero-initialised before any constructor runs, so every slot starts empty.
struct ManagerContext
{
    Object* m_Managers[kManagerCount];
    int32_t m_ManagerClassIDs[kManagerCount];   // the class expected in each slot; -1 when unknown

    // Slots 0 to 21 only; no bounds check.
    Object* GetManager(int32_t slot) const { return m_Managers[slot]; }
    Object* PeekManager(int32_t slot) const { return m_Managers[slot]; }
    bool HasManager(int32_t slot) const { return m_Managers[slot] != nullptr; }
    void SetManager(int32_t slot, Object* manager) { m_Managers[slot] = manager; }
    int32_t GetManagerClassID(int32_t slot) const { return m_ManagerClassIDs[slot]; }

    // Fills the class IDs by the slots' class names from the registry; run right after InitializeClasses.
    void InitializeClassIDs();
};

ManagerContext& GetManagerContext();

// The registered class name whose ID the slot expects.
const char* GetManagerSlotClassName(int32_t slot);

// Play mode is on from the start and never changes in this runtime.
bool IsPlayModeActive();
