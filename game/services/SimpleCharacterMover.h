// SimpleCharacterMover: a sample mover. With a character controller it walks on the input axes, jumps on the jump
// button and falls under gravity, turning with the mouse while button 1 is held; without, it walks toward its
// target and stops within stopDistance.
#pragma once

#include "scripting/script/MathValueTypes.h"
#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace game {

struct SimpleCharacterMover : TavixEngine::MonoBehaviour {
    SimpleCharacterMover() = default;
    RAVLEX_STAMP_CONSTRUCTOR(SimpleCharacterMover, TavixEngine::MonoBehaviour)

    bool useController = false;         // true: player-driven through the character controller
    float speed = 6.0f;                 // units a second
    float jumpSpeed = 8.0f;             // units a second upward at a jump
    float gravity = 20.0f;              // units a second squared downward
    TavixEngine::Vector3 target{};      // the point walked to without the controller
    float stopDistance = 1.0f;          // units
    TavixEngine::Vector3 moveDirection{};  // the controller mode's velocity, units a second

    // NullReferenceException in the controller mode without a character controller on the object.
    void Update();

    static constexpr float kMouseTurnDegrees = 5.0f;  // degrees per unit of the mouse axes
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::SimpleCharacterMover)
