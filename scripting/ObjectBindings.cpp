// ObjectBindings: the engine's implementations of TavixEngine.Object's internal calls.
#include "scripting/ScriptBindings.h"

#include "scripting/ScriptingObjectConversions.h"
#include "scripting/ScriptingRuntime.h"
#include "scripting/script/ObjectBindings.h"

#include "object/PPtr.h"

namespace ObjectBindings {

bool Object_CompareBaseObjectsInternal(ravlex::Object* a, ravlex::Object* b)
{
    return CompareBaseObjects(a, b);
}

ravlex::String* Object_get_name(ravlex::Object* self)
{
    return ScriptingStringNew(ScriptingObjectToObjectOrThrow(self).GetName());
}

} // namespace ObjectBindings

RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_OBJECT_CALLS, ObjectBindings, RegisterObjectBindings)
