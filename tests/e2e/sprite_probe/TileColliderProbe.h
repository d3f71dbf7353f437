// TileColliderProbe: a tile map's colliders and queries seen from a script: after a set number of frames it logs the
// height of the body resting on the map and a ray cast down onto it; on each tap it logs what the map answers for
// the tapped point, and on an empty tile of the first layer it sets a tile there, rebuilds, logs the blocks whose
// collider meshes changed and drops the second body over it.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace TavixEngine {
struct Camera;
struct GameObject;
} // namespace TavixEngine

namespace game {
struct TileMap;
}

namespace e2e_scripts {

struct TileColliderProbe : TavixEngine::MonoBehaviour {
    TavixEngine::Camera* m_Camera = nullptr;
    game::TileMap* m_Map = nullptr;
    TavixEngine::GameObject* m_Body = nullptr;   // falls onto the map from the start
    TavixEngine::GameObject* m_Second = nullptr; // inactive until a tap sets a tile
    int32_t m_Sprite = 0;                        // the sprite a tap sets
    int32_t m_ReportFrame = 0;                   // the frame whose heights are logged
    float m_RayX = 0;                            // where the ray comes down
    float m_DropX = 0, m_DropHeight = 0;         // the second body's start from the set tile's world position
    int32_t m_Frame = 0;

    void Update();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::TileColliderProbe)
