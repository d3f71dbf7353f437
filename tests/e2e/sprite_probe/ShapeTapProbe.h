// ShapeTapProbe: on each touch that begins, a ray from the camera through the touch point, logging the object whose
// collider it hits; the first touch then resizes the shapes it is given: a sliced panel's size, a clipped bar's
// upper clip corner and a tiled area's size.
#pragma once

#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Vector2.h"

#include "kits/ravlex/ClassBuilder.h"

namespace TavixEngine {
struct Camera;
}

namespace game {
struct sp2dClippedSprite;
struct sp2dSlicedSprite;
struct sp2dTiledSprite;
} // namespace game

namespace e2e_scripts {

struct ShapeTapProbe : TavixEngine::MonoBehaviour {
    TavixEngine::Camera* m_Camera = nullptr;
    game::sp2dSlicedSprite* m_Panel = nullptr;
    TavixEngine::Vector2 m_PanelSize;
    game::sp2dClippedSprite* m_Bar = nullptr;
    TavixEngine::Vector2 m_BarHigh;
    game::sp2dTiledSprite* m_Area = nullptr;
    TavixEngine::Vector2 m_AreaSize;
    bool resized = false;

    void Update();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::ShapeTapProbe)
