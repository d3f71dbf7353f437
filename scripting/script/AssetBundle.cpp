// AssetBundle: registration in the engine's managed library, the members over the AssetBundle bindings file and the
// members of the two bundle requests.
#include "scripting/script/AssetBundle.h"

#include "scripting/script/AssetBundleBindings.h"
#include "scripting/script/EngineRecords.h"

#include "kits/ravlex/Ref.h"

namespace TavixEngine {

namespace {
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_ASSETBUNDLE_CALLS)
} // namespace

TavixEngine::Object* AssetBundle::Load(ravlex::String* name, ravlex::Object* type)
{
    return static_cast<TavixEngine::Object*>(AssetBundle_Load(this, name, type));
}

TavixEngine::Object* AssetBundleRequest::GetAsset()
{
    // Null raises here as a dereference would; a destroyed bundle goes on to Load, whose binding raises for it.
    if (m_AssetBundle == nullptr) // raw null test
        ravlex::RaiseNullReference();
    return static_cast<AssetBundle*>(m_AssetBundle)->Load(m_Path, m_Type);
}

AssetBundle* AssetBundleCreateRequest::get_assetBundle()
{
    return static_cast<AssetBundle*>(AssetBundleCreateRequest_get_assetBundle(this));
}

void AssetBundleCreateRequest::DisableCompatibilityChecks()
{
    AssetBundleCreateRequest_DisableCompatibilityChecks(this);
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::AssetBundle, "TavixEngine.dll", "TavixEngine", "AssetBundle")
{
    using T = TavixEngine::AssetBundle;
    b.Parent<TavixEngine::Object>().Flags(ravlex::TypeAttributes::Sealed);
    b.Method("Load", &T::Load);
}
