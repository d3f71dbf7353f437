// OnGUIProbe: each line goes to the log through Debug.Log.
#include "tests/e2e/scripts/OnGUIProbe.h"

#include "scripting/script/Debug.h"
#include "scripting/script/EngineRecords.h"
#include "scripting/script/Vector2.h"

#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"

namespace e2e_scripts {

void OnGUIProbe::OnGUI()
{
    TavixEngine::Event* current = TavixEngine::Event::get_current();
    // Logged instead of skipped in silence, so a call without an event can be told from no call at
    // all; the return keeps the reads below off a null event.
    if (current == nullptr)
    {
        TavixEngine::Debug::Log(ravlex::StringNew("OnGUI: no current event"));
        return;
    }
    // Reads the raw type, while GUIMouseUser tests get_type(), so the number logged is not by
    // itself the value that component acts on.
    const TavixEngine::Vector2 position = current->get_mousePosition();
    TavixEngine::Debug::Log(ravlex::StringConcat(
        {ravlex::StringNew("OnGUI: type "), ravlex::Int32ToString(current->get_rawType(), nullptr), ravlex::StringNew(" at ("),
         ravlex::SingleToString(position.x, nullptr), ravlex::StringNew(", "),
         ravlex::SingleToString(position.y, nullptr), ravlex::StringNew(")")}));
}

void GUIMouseUser::OnGUI()
{
    TavixEngine::Event* current = TavixEngine::Event::get_current();
    // Type 0 is the press; every other event is left unused for whoever comes next.
    if (current != nullptr && current->get_type() == 0)
        current->Use();
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::OnGUIProbe, "Assembly-CSharp.dll", "E2E", "OnGUIProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Method("OnGUI", &e2e_scripts::OnGUIProbe::OnGUI);
}

// Registered apart from OnGUIProbe, so an object can carry either component or both.
RAVLEX_DEFINE_CLASS(e2e_scripts::GUIMouseUser, "Assembly-CSharp.dll", "E2E", "GUIMouseUser")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Method("OnGUI", &e2e_scripts::GUIMouseUser::OnGUI);
}
