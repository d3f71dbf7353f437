// TimeBindings: what TavixEngine.Time's internal calls read and set. The time manager lives in the player, above
// this layer, so the player plugs its clocks in here.
#pragma once

// Every member is required once the player runs; a missing one reports the unset hook and the call answers 0.
struct ScriptTimeSource
{
    double (*getTime)() = nullptr;                  // seconds: the active clock (the fixed clock in a fixed step)
    float (*getDeltaTime)() = nullptr;              // seconds: the active clock's step
    double (*getUnscaledTime)() = nullptr;          // real seconds since start, sampled at the frame's start
    double (*getUnscaledDeltaTime)() = nullptr;     // real seconds between the last two frame starts
    float (*getMaximumDeltaTime)() = nullptr;
    float (*getTimeScale)() = nullptr;
    void (*setTimeScale)(float scale) = nullptr;    // refuses, with the time manager's error, a scale outside 0..100
    double (*getRealtimeSinceStartup)() = nullptr;  // real seconds since start, read at the call
};

// Replaces the whole source; an empty one unplugs it (shutdown, tests).
void SetScriptTimeSource(const ScriptTimeSource& source);
