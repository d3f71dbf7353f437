// ObjectBindings: the internal calls of TavixEngine.Object, shared by the script-side wrappers and the
// engine's registrar.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/InternalCall.h"
#include "kits/ravlex/String.h"

namespace TavixEngine {
// Declarations are enough, because the signatures below use these structs through pointers. A file
// that passes actual values has to include the full headers itself.
struct Quaternion;
struct Vector3;
} // namespace TavixEngine

// Each entry holds the C++ function name, the managed signature and the C++ function type. Users
// pass their own X, so both sides are generated from one list and cannot drift apart. The types
// must agree by hand: System.Single is float, Vector3& is a pointer, and the HideFlags enum
// travels as int32_t. Instance methods such as get_name() show no parameter in the signature but
// take the object first in the C++ type. Every line except the last needs its trailing backslash,
// so a new entry at the end must add one to the line before it.
#define TAVIX_OBJECT_CALLS(X)                                                                           \
    X(Object_CompareBaseObjectsInternal,                                                                \
      "TavixEngine.Object::CompareBaseObjectsInternal(TavixEngine.Object,TavixEngine.Object)",          \
      bool(ravlex::Object*, ravlex::Object*))                                                           \
    X(Object_Internal_CloneSingle, "TavixEngine.Object::Internal_CloneSingle(TavixEngine.Object)",                \
      ravlex::Object*(ravlex::Object*))                                                                 \
    X(Object_INTERNAL_CALL_Internal_InstantiateSingle,                                                  \
      "TavixEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle(TavixEngine.Object,TavixEngine.Vector3&,"  \
      "TavixEngine.Quaternion&)",                                                                       \
      ravlex::Object*(ravlex::Object*, TavixEngine::Vector3*, TavixEngine::Quaternion*))                \
    X(Object_Destroy, "TavixEngine.Object::Destroy(TavixEngine.Object,System.Single)",                  \
      void(ravlex::Object*, float))                                                                     \
    X(Object_DestroyImmediate, "TavixEngine.Object::DestroyImmediate(TavixEngine.Object,System.Boolean)", \
      void(ravlex::Object*, bool))                                                                      \
    X(Object_FindObjectsOfType, "TavixEngine.Object::FindObjectsOfType(System.Type)",                   \
      ravlex::Array*(ravlex::Object*))                                                                  \
    X(Object_get_name, "TavixEngine.Object::get_name()", ravlex::String*(ravlex::Object*))              \
    X(Object_set_name, "TavixEngine.Object::set_name(System.String)", void(ravlex::Object*, ravlex::String*)) \
    X(Object_DontDestroyOnLoad, "TavixEngine.Object::DontDestroyOnLoad(TavixEngine.Object)",            \
      void(ravlex::Object*))                                                                            \
    X(Object_set_hideFlags, "TavixEngine.Object::set_hideFlags(TavixEngine.HideFlags)",                 \
      void(ravlex::Object*, int32_t))                                                                   \
    X(Object_DestroyObject, "TavixEngine.Object::DestroyObject(TavixEngine.Object,System.Single)",      \
      void(ravlex::Object*, float))                                                                     \
    X(Object_ToString, "TavixEngine.Object::ToString()", ravlex::String*(ravlex::Object*))
