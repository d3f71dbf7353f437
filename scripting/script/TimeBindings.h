// TimeBindings: the internal calls of TavixEngine.Time, shared by the script-side wrappers and the engine's
// registrar.
#pragma once

#include "kits/ravlex/InternalCall.h"

// Every getter reads the clock scripts see now: inside a fixed step, the fixed step's time and timestep.
#define TAVIX_TIME_CALLS(X)                                                                                         \
    X(Time_get_time, "TavixEngine.Time::get_time()", float())                                                      \
    X(Time_get_deltaTime, "TavixEngine.Time::get_deltaTime()", float())                                            \
    X(Time_get_unscaledTime, "TavixEngine.Time::get_unscaledTime()", float())                                      \
    X(Time_get_unscaledDeltaTime, "TavixEngine.Time::get_unscaledDeltaTime()", float())                            \
    X(Time_get_maximumDeltaTime, "TavixEngine.Time::get_maximumDeltaTime()", float())                              \
    X(Time_get_timeScale, "TavixEngine.Time::get_timeScale()", float())                                            \
    X(Time_set_timeScale, "TavixEngine.Time::set_timeScale(System.Single)", void(float))                           \
    X(Time_get_realtimeSinceStartup, "TavixEngine.Time::get_realtimeSinceStartup()", float())
