// Resources: the script-side members over the resource calls of the LayerMask bindings file.
#include "scripting/script/Resources.h"

#include "scripting/script/LayerMaskBindings.h"

#include "kits/ravlex/Corlib.h"

namespace TavixEngine {

namespace {
// Gives scripts path-based loading by forwarding to internal calls, whose wrappers this macro line
// defines from the shared call list. The AnyType forms add the type of Object and go through the
// typed forms, and ResourceRequest::GetAsset goes through Load, so a change to Load reaches those
// too. The class descriptions at the end make the members known to the script runtime.
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_LAYERMASK_CALLS)

ravlex::Object* TypeOfObject()
{
    // At namespace scope Object means TavixEngine::Object; inside a Resources member the same word
    // would name ravlex::Object.
    return ravlex::ClassGetTypeObject(ravlex::ClassOf<Object>());
}
} // namespace

TavixEngine::Object* Resources::Load(ravlex::String* path, ravlex::Object* type)
{
    return static_cast<TavixEngine::Object*>(Resources_Load(path, type));
}

TavixEngine::Object* Resources::LoadAnyType(ravlex::String* path)
{
    return Load(path, TypeOfObject());
}

ravlex::Array* Resources::LoadAll(ravlex::String* path, ravlex::Object* type)
{
    return Resources_LoadAll(path, type);
}

ravlex::Array* Resources::LoadAllAnyType(ravlex::String* path)
{
    return LoadAll(path, TypeOfObject());
}

TavixEngine::Object* Resources::GetBuiltinResource(ravlex::Object* type, ravlex::String* path)
{
    // The type comes before the path here, the reverse of Load.
    return static_cast<TavixEngine::Object*>(Resources_GetBuiltinResource(type, path));
}

void Resources::UnloadAsset(TavixEngine::Object* asset)
{
    Resources_UnloadAsset(asset);
}

TavixEngine::Object* ResourceRequest::GetAsset()
{
    // The request keeps no result: each call loads again from the stored path and type.
    return Resources::Load(m_Path, m_Type);
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::Resources, "TavixEngine.dll", "TavixEngine", "Resources")
{
    using T = TavixEngine::Resources;
    b.Flags(ravlex::TypeAttributes::Sealed);
    b.Method("Load", &T::Load);
    b.Method("LoadAnyType", &T::LoadAnyType);
    b.Method("LoadAll", &T::LoadAll);
    b.Method("LoadAllAnyType", &T::LoadAllAnyType);
    b.Method("GetBuiltinResource", &T::GetBuiltinResource);
    b.Method("UnloadAsset", &T::UnloadAsset);
}

RAVLEX_DEFINE_CLASS(TavixEngine::ResourceRequest, "TavixEngine.dll", "TavixEngine", "ResourceRequest")
{
    using T = TavixEngine::ResourceRequest;
    b.Parent<TavixEngine::AsyncOperation>().Flags(ravlex::TypeAttributes::Sealed);
    b.Field("m_Path", &T::m_Path, ravlex::FieldAttributes::Private);
    b.Field("m_Type", &T::m_Type, ravlex::FieldAttributes::Private);
    b.Method("GetAsset", &T::GetAsset);
    b.Method("get_asset", &T::get_asset);
}
