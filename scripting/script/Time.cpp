// Time: each call forwards to the engine through the bindings table.
#include "scripting/script/Time.h"

#include "scripting/script/TimeBindings.h"

namespace TavixEngine {

namespace {
// Gives scripts the frame clocks and the time scale by handing calls to the engine functions
// listed in TAVIX_TIME_CALLS. The macro here expands that list into wrappers local to this unit,
// the static members call them, and the class block at the end registers the members under their
// script names. No clock value is kept here, so two reads are two engine calls.
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_TIME_CALLS)
} // namespace

float Time::get_time() { return Time_get_time(); }
float Time::get_deltaTime() { return Time_get_deltaTime(); }
float Time::get_unscaledTime() { return Time_get_unscaledTime(); }
float Time::get_unscaledDeltaTime() { return Time_get_unscaledDeltaTime(); }
float Time::get_maximumDeltaTime() { return Time_get_maximumDeltaTime(); }
float Time::get_timeScale() { return Time_get_timeScale(); }
// The value goes on as given; the range test and its error lie behind the call.
void Time::set_timeScale(float value) { Time_set_timeScale(value); }
float Time::get_realtimeSinceStartup() { return Time_get_realtimeSinceStartup(); }

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::Time, "TavixEngine.dll", "TavixEngine", "Time")
{
    using TavixEngine::Time;
    b.Method("get_time", &Time::get_time);
    b.Method("get_deltaTime", &Time::get_deltaTime);
    b.Method("get_unscaledTime", &Time::get_unscaledTime);
    b.Method("get_unscaledDeltaTime", &Time::get_unscaledDeltaTime);
    b.Method("get_maximumDeltaTime", &Time::get_maximumDeltaTime);
    b.Method("get_timeScale", &Time::get_timeScale);
    b.Method("set_timeScale", &Time::set_timeScale);
    b.Method("get_realtimeSinceStartup", &Time::get_realtimeSinceStartup);
}
