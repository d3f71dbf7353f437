// ManagerContext: the 22 fixed slots through which the engine reaches its game managers without a lookup.
#include "object/ManagerContext.h"

#include "object/ClassRegistry.h"

namespace
{
// The position in this table is the slot number, so the order must match ManagerSlot: entry 7 is
// "TimeManager", as is kTimeManagerSlot. A new slot needs its name at the same position.
constexpr const char* kManagerSlotClassNames[kManagerCount] = {
    "PlayerSettings", "InputManager",       "TagManager",        "AudioManager",        "ScriptMapper",
    "MonoManager",    "GraphicsSettings",   "TimeManager",       "DelayedCallManager",  "PhysicsManager",
    "BuildSettings",  "QualitySettings",    "ResourceManager",   "NetworkManager",      "MasterServerInterface",
    "NavMeshLayers",  "Physics2DSettings",  "SceneSettings",     "RenderSettings",      "HaloManager",
    "LightmapSettings", "NavMeshSettings",
};

// Static storage: zero before any code runs.
ManagerContext gManagerContext;
constexpr bool gPlayModeActive = true;
} // namespace

void ManagerContext::InitializeClassIDs()
{
    // Until this runs, the IDs hold the zero of static storage, not the -1 that stands for
    // unknown.
    for (int32_t slot = 0; slot < kManagerCount; ++slot)
        m_ManagerClassIDs[slot] = -1;
    // Looks names up in the class registry, so the classes must be registered by then.
    for (int32_t slot = 0; slot < kManagerCount; ++slot)
        m_ManagerClassIDs[slot] = ClassRegistry::FindClassIDByName(kManagerSlotClassNames[slot]);
}

ManagerContext& GetManagerContext()
{
    return gManagerContext;
}

const char* GetManagerSlotClassName(int32_t slot)
{
    // No bounds check: slots 0 to 21 only.
    return kManagerSlotClassNames[slot];
}

bool IsPlayModeActive()
{
    return gPlayModeActive;
}
