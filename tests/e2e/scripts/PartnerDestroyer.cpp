// PartnerDestroyer: Destroy queues the destruction, which runs after this frame's Update.
#include "tests/e2e/scripts/PartnerDestroyer.h"

#include "scripting/script/Debug.h"

#include "kits/ravlex/String.h"

namespace e2e_scripts {

// Counts its own Updates and, on the one numbered m_AtFrame, logs the victim's name and then
// destroys it, provided it is still alive.
void PartnerDestroyer::Update()
{
    // The increment stands first in the condition, so frames are counted even when the victim is
    // already dead.
    if (++m_Frame != m_AtFrame || !TavixEngine::Alive(m_Victim))
        return;
    TavixEngine::Debug::Log(
        ravlex::StringConcat({ravlex::StringNew("Destroyer: destroying "), m_Victim->get_name()}));
    TavixEngine::Object::Destroy(m_Victim, 0);
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::PartnerDestroyer, "Assembly-CSharp.dll", "E2E", "PartnerDestroyer")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Victim, m_AtFrame, m_Frame);
    b.Method("Update", &e2e_scripts::PartnerDestroyer::Update);
}
