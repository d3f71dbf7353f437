// ObjectBindings: the engine's implementations of TavixEngine.Object's internal calls.
#include "scripting/ScriptBindings.h"

#include "scripting/script/ObjectBindings.h"

#include "object/PPtr.h"

namespace ObjectBindings {

bool Object_CompareBaseObjectsInternal(ravlex::Object* a, ravlex::Object* b)
{
    return CompareBaseObjects(a, b);
}

} // namespace ObjectBindings

RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_OBJECT_CALLS, ObjectBindings, RegisterObjectCalls)

void RegisterObjectBindings()
{
    RegisterObjectCalls();
}
