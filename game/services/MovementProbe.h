// MovementProbe: tells whether its object moved more than half a unit since the last frame, and logs its position
// half a second after it starts.
#pragma once

#include "scripting/script/MathValueTypes.h"
#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace game {

struct MovementProbe : TavixEngine::MonoBehaviour {
    MovementProbe() = default;
    RAVLEX_STAMP_CONSTRUCTOR(MovementProbe, TavixEngine::MonoBehaviour)

    bool moved = false;       // moved more than kStillDistance in the last frame
    bool logged = false;      // the position was logged since the last ClearLogged
    bool movedCopy = false;
    bool still = true;
    TavixEngine::Vector3 lastPosition;  // the position at the last Update

    void Update();
    void Start();
    void LogPosition();
    void ClearLogged() { logged = false; }
    bool IsStill() { return still; }

    static constexpr float kStillDistance = 0.5f;
    static constexpr float kLogDelaySeconds = 0.5f;
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::MovementProbe)
