// LayerMaskBindings: the internal calls of the bindings file of TavixEngine.LayerMask, Coroutine, ScriptableObject
// and Resources, shared by the script-side wrappers and the engine's registrar.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/InternalCall.h"
#include "kits/ravlex/String.h"

#include <cstdint>

// Types are System.Type objects; a null type given to a Resources call raises NullReferenceException "(null)".
#define TAVIX_LAYERMASK_CALLS(X)                                                                                    \
    X(LayerMask_LayerToName, "TavixEngine.LayerMask::LayerToName(System.Int32)", ravlex::String*(int32_t))          \
    X(LayerMask_NameToLayer, "TavixEngine.LayerMask::NameToLayer(System.String)", int32_t(ravlex::String*))         \
    X(Coroutine_ReleaseCoroutine, "TavixEngine.Coroutine::ReleaseCoroutine()", void(ravlex::Object*))               \
    X(ScriptableObject_Internal_CreateScriptableObject,                                                             \
      "TavixEngine.ScriptableObject::Internal_CreateScriptableObject(TavixEngine.ScriptableObject)",                \
      void(ravlex::Object*))                                                                                        \
    X(ScriptableObject_CreateInstance, "TavixEngine.ScriptableObject::CreateInstance(System.String)",              \
      ravlex::Object*(ravlex::String*))                                                                             \
    X(ScriptableObject_CreateInstanceFromType, "TavixEngine.ScriptableObject::CreateInstanceFromType(System.Type)", \
      ravlex::Object*(ravlex::Object*))                                                                             \
    X(Resources_Load, "TavixEngine.Resources::Load(System.String,System.Type)",                                     \
      ravlex::Object*(ravlex::String*, ravlex::Object*))                                                            \
    X(Resources_LoadAll, "TavixEngine.Resources::LoadAll(System.String,System.Type)",                               \
      ravlex::Array*(ravlex::String*, ravlex::Object*))                                                             \
    X(Resources_GetBuiltinResource, "TavixEngine.Resources::GetBuiltinResource(System.Type,System.String)",         \
      ravlex::Object*(ravlex::Object*, ravlex::String*))                                                            \
    X(Resources_UnloadAsset, "TavixEngine.Resources::UnloadAsset(TavixEngine.Object)", void(ravlex::Object*))
