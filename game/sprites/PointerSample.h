// PointerSample: one pointer of one frame as the UI manager hands it to items: phase, finger, screen position, the
// mouse's offset from where its press began and the UI clock's step.
#pragma once

#include "scripting/script/Vector2.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace ravlex {
struct String;
}

namespace TavixEngine {
struct TouchPoint;
}

namespace game {

struct PointerSample {
    int32_t phase = 0;                 // the engine's touch phases: 0 began, 1 moved, 2 stationary, 3 ended, 4 canceled
    int32_t finger = 0;                // the touch's finger; 0 for the mouse
    TavixEngine::Vector2 position{};   // screen pixels, origin bottom left
    TavixEngine::Vector2 delta{};      // mouse: press position minus current position; touches: zero
    float elapsed = 0;                 // seconds: the UI clock's step for a mouse sample after the press, else 0

    // The finger keeps its value.
    void FromValues(int32_t newPhase, TavixEngine::Vector2 newPosition, TavixEngine::Vector2 newDelta,
                    float newElapsed);
    // Delta and elapsed become zero.
    void FromTouch(TavixEngine::TouchPoint touch);
    // "<phase name><sep><finger><sep><position><sep><delta><sep><elapsed>".
    ravlex::String* ToText() const;
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::PointerSample)
