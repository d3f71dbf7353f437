// sp2dUIProgressBar: shows a value between 0 and 1 by clipping a clipped sprite, else scaling a transform along
// x, else widening a sliced sprite from its borders' width to its full width; it announces once each time the
// value reaches 1.
#pragma once

#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Vector2.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Delegate.h"

namespace TavixEngine {
struct Transform;
}

namespace game {

struct sp2dClippedSprite;
struct sp2dSlicedSprite;

struct sp2dUIProgressBar : TavixEngine::MonoBehaviour {
    sp2dUIProgressBar() = default;
    RAVLEX_STAMP_CONSTRUCTOR(sp2dUIProgressBar, TavixEngine::MonoBehaviour)

    TavixEngine::Transform* scaleTarget = nullptr;
    sp2dClippedSprite* clippedBar = nullptr;
    sp2dSlicedSprite* slicedBar = nullptr;
    TavixEngine::Vector2 slicedMinSize{};   // texels: the borders alone
    TavixEngine::Vector2 slicedFullSize{};  // texels: the size at start
    TavixEngine::Vector2 slicedSize{};
    float value = 0.0f;
    bool complete = false;                  // the value stands at 1 and has been announced
    ravlex::Action* CompleteHandlers = nullptr;

    void Start();

    float GetValue() { return value; }
    // Clamped to 0 .. 1; shown on the first display assigned.
    void SetValue(float v);
    void AddCompleteHandlers(ravlex::Action* handler);
    void RemoveCompleteHandlers(ravlex::Action* handler);

private:
    void MeasureSlicedBar();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dUIProgressBar)
