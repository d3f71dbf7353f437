// AssetBundleBindings: the internal calls of the bindings file of TavixEngine.AssetBundleCreateRequest and
// AssetBundle, shared by the script-side wrappers and the engine's registrar.
#pragma once

#include "kits/ravlex/InternalCall.h"
#include "kits/ravlex/String.h"

// The request's handle is the engine request (the bundle's instance ID and the compatibility-check flag). A null
// type given to Load raises NullReferenceException "(null)"; a bundle with no live engine bundle raises it with
// an empty message.
#define TAVIX_ASSETBUNDLE_CALLS(X)                                                                                 \
    X(AssetBundleCreateRequest_get_assetBundle, "TavixEngine.AssetBundleCreateRequest::get_assetBundle()",         \
      ravlex::Object*(ravlex::Object*))                                                                            \
    X(AssetBundleCreateRequest_DisableCompatibilityChecks,                                                         \
      "TavixEngine.AssetBundleCreateRequest::DisableCompatibilityChecks()", void(ravlex::Object*))                 \
    X(AssetBundle_Load, "TavixEngine.AssetBundle::Load(System.String,System.Type)",                                \
      ravlex::Object*(ravlex::Object*, ravlex::String*, ravlex::Object*))
