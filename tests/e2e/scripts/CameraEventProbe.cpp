// CameraEventProbe: one log line per camera callback.
#include "tests/e2e/scripts/CameraEventProbe.h"

#include "scripting/script/Debug.h"

#include "kits/ravlex/String.h"

#include <cstdint>
#include <string>

namespace e2e_scripts {
namespace {
// Counts four camera callbacks separately and logs each call with its number; the counters are
// globals, so all probes in the process share them and a new probe goes on from the last count.
int32_t gPreCulls = 0;
int32_t gPreRenders = 0;
int32_t gPostRenders = 0;
int32_t gRenderObjects = 0;

// The counter comes in by reference and goes up before the line is built, so the first call logs
// "CameraEventProbe: OnPreCull 1", not 0.
void LogCallback(const char* name, int32_t& count)
{
    ++count;
    const std::string line = std::string("CameraEventProbe: ") + name + " " + std::to_string(count);
    TavixEngine::Debug::Log(ravlex::StringNew(line.c_str()));
}
} // namespace

void CameraEventProbe::OnPreCull() { LogCallback("OnPreCull", gPreCulls); }
void CameraEventProbe::OnPreRender() { LogCallback("OnPreRender", gPreRenders); }
void CameraEventProbe::OnPostRender() { LogCallback("OnPostRender", gPostRenders); }
void CameraEventProbe::OnRenderObject() { LogCallback("OnRenderObject", gRenderObjects); }

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::CameraEventProbe, "Assembly-CSharp.dll", "E2E", "CameraEventProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    // The callbacks are registered under these exact names, by which the engine finds them.
    b.Method("OnPreCull", &e2e_scripts::CameraEventProbe::OnPreCull);
    b.Method("OnPreRender", &e2e_scripts::CameraEventProbe::OnPreRender);
    b.Method("OnPostRender", &e2e_scripts::CameraEventProbe::OnPostRender);
    b.Method("OnRenderObject", &e2e_scripts::CameraEventProbe::OnRenderObject);
}
