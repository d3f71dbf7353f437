// TouchFollower: the game's example of touch input. Its object follows the first finger on the screen: each frame
// with a touch it moves, keeping its depth, to the world point under the finger as its camera sees it.
#pragma once

#include "scripting/script/Camera.h"
#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Ref.h"

namespace game {

struct TouchFollower : TavixEngine::MonoBehaviour {
    ravlex::Ref<TavixEngine::Camera> m_Camera;   // the camera whose screen the touches are on; none or destroyed: it stays
    int32_t m_Moves = 0;                         // frames it moved in, counting on from the stored value

    void Update();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::TouchFollower)
