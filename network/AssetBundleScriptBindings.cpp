// AssetBundleScriptBindings: the engine side of the TavixEngineAssetBundle bindings file; it sits above scripting,
// so the player registers it with the render stack's files.
#include "network/AssetBundleScriptBindings.h"

#include "network/AssetBundle.h"
#include "network/AssetBundleCreateRequest.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingObjectConversions.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/ScriptingRuntime.h"
#include "scripting/script/AssetBundleBindings.h"

#include <cstring>

namespace {

// The engine request behind the script request: the handle right after the runtime's object header.
AssetBundleCreateRequest* RequestOfHandle(ravlex::Object* self)
{
    constexpr size_t kHandleOffset = 16;
    AsyncOperation* operation = nullptr;
    if (self != nullptr)
        std::memcpy(&operation, reinterpret_cast<const unsigned char*>(self) + kHandleOffset, sizeof(operation));
    if (operation == nullptr)
        RaiseNullReferenceException("GetRef");
    return static_cast<AssetBundleCreateRequest*>(operation);
}

} // namespace

namespace AssetBundleBindings {

ravlex::Object* AssetBundleCreateRequest_get_assetBundle(ravlex::Object* self)
{
    return GetOrCreateScriptingObject(ResolveObjectRef(RequestOfHandle(self)->GetAssetBundleInstanceID()));
}

void AssetBundleCreateRequest_DisableCompatibilityChecks(ravlex::Object* self)
{
    RequestOfHandle(self)->DisableCompatibilityChecks();
}

ravlex::Object* AssetBundle_Load(ravlex::Object* self, ravlex::String* name, ravlex::Object* type)
{
    RaiseIfNullArgument(type);
    auto& bundle = static_cast<AssetBundle&>(ScriptingObjectToClassIDOrThrow(self, ClassIDs::AssetBundle));
    return GetOrCreateScriptingObject(bundle.LoadAsset(ScriptingStringToUTF8(name), type));
}

} // namespace AssetBundleBindings

RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_ASSETBUNDLE_CALLS, AssetBundleBindings, RegisterAssetBundleScriptBindings)
