// FightClockLabel: a label showing a time in minutes and seconds ("<mm>:<ss>"), on the marker of the wave and
// set-piece phases.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace ravlex {
struct String;
} // namespace ravlex

namespace TavixEngine {
struct Animation;
} // namespace TavixEngine

namespace game {

struct sp2dTextMesh;

struct FightClockLabel : TavixEngine::MonoBehaviour {
    FightClockLabel() = default;
    RAVLEX_STAMP_CONSTRUCTOR(FightClockLabel, TavixEngine::MonoBehaviour)

    sp2dTextMesh* text = nullptr;  // kClockTextName
    float seconds = 30;
    TavixEngine::Animation* animation = nullptr;

    // Finds the label's text mesh (a child named kClockTextName) and its own animation.
    void Start();
    // The clock text of the time, set and rebuilt; the time is kept unless it shows no time.
    void SetTime(float newSeconds);
    void PlayClipA();
    void PlayClipB();
    void DestroySelf();

    // The text for a time: minutes and seconds with both padded to two digits; a negative time, or one that is no
    // number or infinite, is kClockNoTime.
    static ravlex::String* ClockText(float seconds);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::FightClockLabel)
