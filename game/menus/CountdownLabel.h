// CountdownLabel: counts seconds down, one a tick, and writes what is left in two units on its own text mesh; once
// the count is out, every tick hides the renderers of four named siblings.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace game {

struct CountdownLabel : TavixEngine::MonoBehaviour {
    CountdownLabel() = default;
    RAVLEX_STAMP_CONSTRUCTOR(CountdownLabel, TavixEngine::MonoBehaviour)

    float remainingSeconds = 0;  // may go below 0

    void Start() { ResetTime(); }
    void Update() {}

    void ResetTime() { remainingSeconds = 9999; }
    void SetRemaining(float seconds) { remainingSeconds = seconds; }
    // One elapsed second.
    void Tick();
    void Expire();
    // The text of what is left, as a tick writes it.
    static ravlex::String* FormatRemaining(float seconds);
    static ravlex::String* PadLeft(ravlex::String* text, int32_t width);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::CountdownLabel)
