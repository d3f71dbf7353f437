// LightmapTable: the lightmaps a scene's renderers point into by lightmap index, as the render helpers bind them.
// The scene's lightmap settings own one and hand it to the helpers.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Log.h"

enum LightmapsMode : int32_t
{
    kLightmapsModeSingle = 0,
    kLightmapsModeDual = 1,
    kLightmapsModeDirectional = 2,
    kLightmapsModeRNM = 3,
};

// A renderer's lightmap index at or above this is no lightmap at all.
constexpr int32_t kMaxLightmapCount = 254;

// The three textures of one lightmap, by instance ID so that an unloaded texture is looked up, not dangled; 0 for
// none.
struct LightmapTextures
{
    InstanceID lightmap = 0;
    InstanceID indirectLightmap = 0;
    InstanceID thirdLightmap = 0;
};

struct LightmapTable
{
    std::vector<LightmapTextures> lightmaps;
    int32_t mode = kLightmapsModeDual;
};
