// ProfilerSample: the section's start, stop and misuse line, on the engine's real time since start-up.
#include "game/services/ProfilerSample.h"

#include "game/names/ServiceNames.h"

#include "scripting/script/Debug.h"
#include "scripting/script/Time.h"

namespace game {

void ProfilerSample::Start()
{
    if (running)
        ReportMisuse();
    calls += 1;
    running = true;
    startTime = TavixEngine::Time::get_realtimeSinceStartup();
}

void ProfilerSample::Stop()
{
    const float now = TavixEngine::Time::get_realtimeSinceStartup();
    if (!running)
        ReportMisuse();
    running = false;
    // After a misuse the last start still counts, so the window's total keeps growing as the caller expects.
    total += now - startTime;
}

void ProfilerSample::Reset()
{
    total = 0;
    calls = 0;
    running = false;
}

void ProfilerSample::ReportMisuse()
{
    TavixEngine::Debug::LogAsError(ravlex::StringConcat(
        {ravlex::StringNew(names::ProfilerMisuseText1), name, ravlex::StringNew(names::ProfilerMisuseText2)}));
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::ProfilerSample, "Assembly-CSharp.dll", "TavixGame", "ProfilerSample")
{
    RAVLEX_FIELDS(calls, startTime, total, running, name);
    RAVLEX_METHODS(Start, Stop, Reset, GetTotalSeconds, GetCalls, ReportMisuse);
}
