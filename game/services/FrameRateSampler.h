// FrameRateSampler: the frame rate averaged over every half second of game time, kept for the fight report's
// average and minimum.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/List.h"

namespace game {

struct FrameRateSampler : TavixEngine::MonoBehaviour {
    FrameRateSampler() = default;
    RAVLEX_STAMP_CONSTRUCTOR(FrameRateSampler, TavixEngine::MonoBehaviour)

    float interval = 0.5f;          // game seconds between samples
    float accumulatedRate = 0;      // sum of the frames' rates since the last sample
    float frames = 0;               // frames since the last sample
    float timeLeft = 0;             // game seconds to the next sample; 0 at first, so the first frame samples
    ravlex::List<float>* samples = ravlex::New<ravlex::List<float>>();  // grows by two a second

    void Update() { Sample(); }

    // A frame without game time (paused) is left out.
    void Sample();
    // The samples' mean; an empty list gives 0 / 0 as a float (not-a-number).
    float GetAverage();
    // The smallest sample that is not 0; kNoMinimum when none is.
    float GetMinimum();

    static constexpr float kNoMinimum = 99999.0f;
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::FrameRateSampler)
