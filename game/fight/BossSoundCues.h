// BossSoundCues: the sounds the boss's clips call for by animation event: five one-off cues at the boss and three
// loops, each kept so its stop event can end it.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace TavixEngine {
struct AudioSource;
} // namespace TavixEngine

namespace game {

struct SoundPlayer;

struct BossSoundCues : TavixEngine::MonoBehaviour {
    BossSoundCues() = default;
    RAVLEX_STAMP_CONSTRUCTOR(BossSoundCues, TavixEngine::MonoBehaviour)

    SoundPlayer* soundPlayer = nullptr;
    TavixEngine::AudioSource* loopSoundA = nullptr;
    TavixEngine::AudioSource* loopSoundB = nullptr;
    TavixEngine::AudioSource* loopSoundC = nullptr;

    void Start();
    void PlayCue1();
    void PlayCue2();
    void PlayCue3();
    void PlayCue4();
    void PlayCue5();
    void StartLoopA();
    void StopLoopA();
    void StartLoopB();
    void StopLoopB();
    void StartLoopC();
    void StopLoopC();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::BossSoundCues)
