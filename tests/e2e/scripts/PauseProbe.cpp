// PauseProbe: Update and OnApplicationPause to the log through Debug.
#include "tests/e2e/scripts/PauseProbe.h"

#include "scripting/script/Debug.h"
#include "scripting/script/Time.h"

#include "kits/ravlex/String.h"

#include <cstdio>
#include <string>

namespace e2e_scripts {

namespace {

// Writes one time-stamped log line for each engine callback; both callbacks build their text
// around the shared m_Updates count and hand it to ProbeLog.
void ProbeLog(const std::string& text)
{
    // The fixed text takes 13 of the 31 usable characters, which leaves 18 for the number;
    // snprintf cuts anything longer instead of overrunning.
    char clock[32];
    std::snprintf(clock, sizeof clock, " at realtime %.6f", TavixEngine::Time::get_realtimeSinceStartup());
    TavixEngine::Debug::Log(ravlex::StringNew(("PauseProbe: " + text + clock).c_str()));
}

} // namespace

void PauseProbe::Update()
{
    ++m_Updates;
    ProbeLog("Update " + std::to_string(m_Updates));
}

void PauseProbe::OnApplicationPause(bool paused)
{
    // The count is only read here, so it tells how many Updates came before this call.
    ProbeLog(std::string("OnApplicationPause(") + (paused ? "True" : "False") + ") after " + std::to_string(m_Updates) +
             " updates");
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::PauseProbe, "Assembly-CSharp.dll", "E2E", "PauseProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Updates);
    b.Method("Update", &e2e_scripts::PauseProbe::Update);
    b.Method("OnApplicationPause", &e2e_scripts::PauseProbe::OnApplicationPause);
}
