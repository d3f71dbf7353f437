// ITerrainManager: what the core and other modules may ask of the terrain module; installed in the module registry.
#pragma once

#include <cstdint>

struct CullResults;

class ITerrainManager
{
public:
    virtual ~ITerrainManager() = 0;
    // The terrain renderers the camera (by instance ID) may see: appended to the results' terrain nodes and
    // bounds, which culling then treats as its last renderer list.
    virtual void CollectRenderersForCamera(int32_t /*cameraInstanceID*/, CullResults& /*results*/) {}
};

inline ITerrainManager::~ITerrainManager() = default;
