// Drifter: the game's example of a script that moves its object every frame. Each Update it steps its object's
// position by its velocity and bounces off the walls of a box around its home point, so a crowd of them keeps
// moving inside the camera's view for as long as the level runs.
#pragma once

#include "scripting/script/MathValueTypes.h"
#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace game {

// One axis of a drift: where the object is and where it heads, both changed by a step.
struct DriftAxis {
    float position = 0;
    float velocity = 0;
};

// Steps one axis by its velocity inside [-extent, extent]: a step that would cross a wall ends as far inside it
// as it would have gone past, heading back. An extent of 0 or less keeps the axis where it is.
DriftAxis DriftStep(DriftAxis axis, float extent);

struct Drifter : TavixEngine::MonoBehaviour {
    TavixEngine::Vector3 m_Velocity;   // world units per frame
    TavixEngine::Vector3 m_Extent;     // half size of the box it stays in, around the origin; 0 on an axis: fixed
    int32_t m_Steps = 0;               // frames it moved in, counting on from the stored value

    void Update();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::Drifter)
