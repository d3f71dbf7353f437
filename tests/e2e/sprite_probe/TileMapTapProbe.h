// TileMapTapProbe: on each touch that begins, the touch's world point through the camera turned into a tile by the
// map's tile size and origin; the probe sets that tile of one layer to one sprite, rebuilds the map and logs the
// tile and the blocks whose meshes the rebuild changed.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace TavixEngine {
struct Camera;
}

namespace game {
struct TileMap;
}

namespace e2e_scripts {

struct TileMapTapProbe : TavixEngine::MonoBehaviour {
    TavixEngine::Camera* m_Camera = nullptr;
    game::TileMap* m_Map = nullptr;
    int32_t m_Layer = 0;  // the layer a tap writes
    int32_t m_Sprite = 0; // the sprite index it writes

    void Update();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::TileMapTapProbe)
