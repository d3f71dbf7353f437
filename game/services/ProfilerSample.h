// ProfilerSample: one named code section's calls and real time in the sample profiler's current window.
#pragma once

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace game {

struct ProfilerSample : ravlex::Object {
    int32_t calls = 0;             // starts in the current window
    float startTime = 0;           // real seconds since start-up at the last start
    float total = 0;               // real seconds accumulated in the current window
    bool running = false;
    ravlex::String* name = nullptr;

    ProfilerSample() = default;
    RAVLEX_STAMP_CONSTRUCTOR(ProfilerSample, ravlex::Object)

    // A start while running and a stop while stopped log the misuse and go on.
    void Start();
    void Stop();
    void Reset();
    float GetTotalSeconds() { return total; }
    int32_t GetCalls() { return calls; }
    void ReportMisuse();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::ProfilerSample)
