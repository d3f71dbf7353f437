// ConnectivityProbe: the SDK's exported probe called through its script-side plugin wrapper.
#include "tests/e2e/scripts/ConnectivityProbe.h"

#include "scripting/script/Debug.h"

#include "tests/e2e/scripts/SdkScriptCalls.h"

#include "kits/ravlex/String.h"

#include <string>

namespace e2e_scripts {

// The count goes up before the test, so the first update is number 1 and only updates 5 and 15 get
// past the return to ask the SDK.
void ConnectivityProbe::Update()
{
    ++m_Updates;
    if (m_Updates != 5 && m_Updates != 15)
        return;
    const bool connected = sdk_calls::CheckInternetConnection();
    // m_Updates is printed after the increment, so the two lines read "frame 5" and "frame 15".
    TavixEngine::Debug::Log(ravlex::StringNew(
        ("Connectivity: frame " + std::to_string(m_Updates) + (connected ? " True" : " False")).c_str()));
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::ConnectivityProbe, "Assembly-CSharp.dll", "E2E", "ConnectivityProbe")
{
    using Probe = e2e_scripts::ConnectivityProbe;
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_Updates", &Probe::m_Updates, ravlex::FieldAttributes::Private);
    b.Method("Update", &Probe::Update);
}
