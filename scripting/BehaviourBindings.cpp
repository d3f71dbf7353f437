// BehaviourBindings: the engine's implementations of TavixEngine.Behaviour's internal calls: the enabled switch
// and whether the behaviour takes part in the frame's updates.
#include "scripting/ScriptBindings.h"

#include "scripting/ScriptingObjectConversions.h"
#include "scripting/script/BehaviourBindings.h"

#include "object/Behaviour.h"

namespace BehaviourBindings {

bool Behaviour_get_enabled(ravlex::Object* self)
{
    return ScriptingObjectToBehaviourOrThrow(self).GetEnabled();
}

void Behaviour_set_enabled(ravlex::Object* self, bool value)
{
    ScriptingObjectToBehaviourOrThrow(self).SetEnabled(value);
}

// In the update managers exactly while enabled and active in the hierarchy.
bool Behaviour_get_isActiveAndEnabled(ravlex::Object* self)
{
    return ScriptingObjectToBehaviourOrThrow(self).IsInManagers();
}

} // namespace BehaviourBindings

RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_BEHAVIOUR_CALLS, BehaviourBindings, RegisterBehaviourBindings)
