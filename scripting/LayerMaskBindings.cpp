// LayerMaskBindings: the engine's implementations of the internal calls of TavixEngine.LayerMask, Coroutine,
// ScriptableObject and Resources.
#include "scripting/ScriptBindings.h"

#include "scripting/Coroutine.h"
#include "scripting/script/LayerMaskBindings.h"

namespace LayerMaskBindings {

void Coroutine_ReleaseCoroutine(ravlex::Object* self)
{
    FreeCoroutineFromScript(CoroutineRecordOfHandle(self));
}

} // namespace LayerMaskBindings

RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_LAYERMASK_CALLS, LayerMaskBindings, RegisterLayerMaskBindings)
