// FrameRateSampler: the half-second samples of the scaled frame rate and their average and minimum.
#include "game/services/FrameRateSampler.h"

#include "scripting/script/Time.h"

namespace game {

void FrameRateSampler::Sample()
{
    const float delta = TavixEngine::Time::get_deltaTime();
    // A paused frame (time scale 0) has no game time to measure a rate over: its 0 / 0 would make every later
    // sample, and with them the fight report's average, not-a-number.
    if (!(delta > 0))
        return;
    timeLeft -= delta;
    accumulatedRate += TavixEngine::Time::get_timeScale() / delta;
    frames += 1;
    if (timeLeft <= 0)
    {
        samples->Add(accumulatedRate / frames);
        timeLeft = interval;
        accumulatedRate = 0;
        frames = 0;
    }
}

float FrameRateSampler::GetAverage()
{
    float sum = 0;
    for (const float sample : *samples)
        sum += sample;
    return sum / static_cast<float>(samples->Count());
}

float FrameRateSampler::GetMinimum()
{
    float minimum = kNoMinimum;
    for (const float sample : *samples)
        if (sample < minimum && sample != 0)
            minimum = sample;
    return minimum;
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::FrameRateSampler, "Assembly-CSharp.dll", "TavixGame", "FrameRateSampler")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(interval, accumulatedRate, frames, timeLeft, samples);
    RAVLEX_METHODS(Update, Sample, GetAverage, GetMinimum);
}
