// TraceProbe: each report goes to the log through Debug.Log, whose trace the test reads.
#include "tests/e2e/scripts/TraceProbe.h"

#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "kits/ravlex/Exception.h"

namespace e2e_scripts {

void TraceProbe::Update()
{
    if (++m_Frame != 1)
        return;
    Report(ravlex::StringNew("through a script method"));
    auto* owner = static_cast<TavixEngine::GameObject*>(ravlex::NullCheck(GetGameObject()));
    owner->SendMessageByName(ravlex::StringNew("Relayed"));
}

void TraceProbe::Report(ravlex::String* text)
{
    TavixEngine::Debug::Log(ravlex::StringConcat({ravlex::StringNew("Trace: "), text}));
    ++m_Reports; // after the call, so the call is no jump and this method keeps its frame
}

void TraceProbe::Relayed()
{
    TavixEngine::Debug::Log(ravlex::StringNew("Trace: through the engine"));
    ++m_Reports;
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::TraceProbe, "Assembly-CSharp.dll", "E2E", "TraceProbe")
{
    using Probe = e2e_scripts::TraceProbe;
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Frame, m_Reports);
    b.Method("Update", &Probe::Update);
    b.Method("Report", &Probe::Report);
    b.Method("Relayed", &Probe::Relayed);
}
