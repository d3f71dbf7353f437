// SampleProfiler: times named code sections in real time and, every five seconds of game time, logs and shows
// their share of the frame. The sample table is class-wide, so sections anywhere report to every profiler.
#pragma once

#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Rect.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Dictionary.h"

#include <cstdint>

namespace game {

struct ProfilerSample;

struct SampleProfiler : TavixEngine::MonoBehaviour {
    SampleProfiler() = default;
    RAVLEX_STAMP_CONSTRUCTOR(SampleProfiler, TavixEngine::MonoBehaviour)

    float windowStart = 0;               // game seconds at the window's start
    float nextReportTime = kReportIntervalSeconds;  // game seconds
    int32_t frames = 0;                  // frames counted in the current window
    ravlex::String* reportText = nullptr;
    TavixEngine::Rect drawRect{10, 10, 460, 300};  // where Draw puts the box and the report, in GUI points

    // Creates the sample on first use of the name, then starts it.
    static void BeginSample(ravlex::String* name);
    // Raises the dictionary's key-not-found error for a name never begun.
    static void EndSample(ravlex::String* name);

    void Start() { StartUp(); }
    void Update() { Report(); }
    void OnGUI() { Draw(); }

    void StartUp();
    void Report();
    void Draw();

    // The table in insertion order, made on first use and kept for the whole run.
    static ravlex::Dictionary<ravlex::String*, ProfilerSample*>* Samples();
    // The report text of one window from the samples as they stand (their counts are not reset).
    static ravlex::String* BuildReport(float windowMilliseconds, int32_t frameCount);

    static constexpr float kReportIntervalSeconds = 5.0f;
    static constexpr int32_t kColumnWidth = 10;
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::SampleProfiler)
