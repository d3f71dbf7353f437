// TextAssetBindings: the engine's implementation of the internal call of TavixEngine.TextAsset.
#include "scripting/ScriptBindings.h"

#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingObjectConversions.h"
#include "scripting/ScriptingRuntime.h"
#include "scripting/TextAsset.h"
#include "scripting/script/MaterialBindings.h"

#include "object/ClassRegistry.h"

namespace TextAssetBindings {

// Script strings end at the first zero byte of the text, as a C string would.
ravlex::String* TextAsset_get_text(ravlex::Object* self)
{
    Object& object = ScriptingObjectToObjectOrThrow(self);
    if (!IsDerivedFrom(object.GetClassID(), ClassIDs::TextAsset))
        RaiseNullReferenceForMissingObject(self);
    return ScriptingStringNew(static_cast<TextAsset&>(object).GetScriptText().c_str());
}

} // namespace TextAssetBindings

RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_TEXTASSET_CALLS, TextAssetBindings, RegisterTextAssetBindings)
