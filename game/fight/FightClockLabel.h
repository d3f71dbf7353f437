// FightClockLabel: a label showing a time in minutes and seconds, on the marker of the wave and set-piece phases.
// Declared with its stored fields; the behaviour is still to come.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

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

    void Start();
    void SetTime(float newSeconds);
    void PlayClipA();
    void PlayClipB();
    void DestroySelf();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::FightClockLabel)
