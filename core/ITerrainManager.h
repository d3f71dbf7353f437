// ITerrainManager: what the core and other modules may ask of the terrain module; installed in the module registry.
#pragma once

class ITerrainManager
{
public:
    virtual ~ITerrainManager() = 0;
};

inline ITerrainManager::~ITerrainManager() = default;
