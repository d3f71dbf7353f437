// MonoBehaviourBindings: the internal calls of TavixEngine.MonoBehaviour, shared by the script-side wrappers
// and the engine's registrar. The first argument is the calling behaviour's script object; enumerators cross as
// their full objects.
#pragma once

#include "kits/ravlex/InternalCall.h"
#include "kits/ravlex/String.h"

// Lists the engine calls behind script components, one row each with identifier, script signature
// and C++ function type, for a macro passed as X to expand. The identifiers are the function names
// MonoBehaviour.cpp calls, so renaming one breaks its wrapper call there. They can't be
// overloaded, so stopping a coroutine by name, by enumerator and by handle takes three separate
// rows. Enumerators and coroutines appear as plain Object* in the C++ types, and only the
// signature text names the real type; the caller converts on the way in and casts the result on
// the way out.
#define TAVIX_MONOBEHAVIOUR_CALLS(X)                                                                              \
    X(MonoBehaviour_ctor, "TavixEngine.MonoBehaviour::.ctor()", void(ravlex::Object*))                            \
    X(MonoBehaviour_Invoke, "TavixEngine.MonoBehaviour::Invoke(System.String,System.Single)",                     \
      void(ravlex::Object*, ravlex::String*, float))                                                              \
    X(MonoBehaviour_InvokeRepeating,                                                                              \
      "TavixEngine.MonoBehaviour::InvokeRepeating(System.String,System.Single,System.Single)",                    \
      void(ravlex::Object*, ravlex::String*, float, float))                                                       \
    X(MonoBehaviour_CancelInvoke, "TavixEngine.MonoBehaviour::CancelInvoke(System.String)",                       \
      void(ravlex::Object*, ravlex::String*))                                                                     \
    X(MonoBehaviour_IsInvoking, "TavixEngine.MonoBehaviour::IsInvoking(System.String)",                           \
      bool(ravlex::Object*, ravlex::String*))                                                                     \
    X(MonoBehaviour_StartCoroutine_Auto,                                                                          \
      "TavixEngine.MonoBehaviour::StartCoroutine_Auto(System.Collections.IEnumerator)",                           \
      ravlex::Object*(ravlex::Object*, ravlex::Object*))                                                          \
    X(MonoBehaviour_StartCoroutine, "TavixEngine.MonoBehaviour::StartCoroutine(System.String,System.Object)",    \
      ravlex::Object*(ravlex::Object*, ravlex::String*, ravlex::Object*))                                         \
    X(MonoBehaviour_StopCoroutine, "TavixEngine.MonoBehaviour::StopCoroutine(System.String)",                    \
      void(ravlex::Object*, ravlex::String*))                                                                     \
    X(MonoBehaviour_StopCoroutineViaEnumerator_Auto,                                                              \
      "TavixEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto(System.Collections.IEnumerator)",               \
      void(ravlex::Object*, ravlex::Object*))                                                                     \
    X(MonoBehaviour_StopCoroutine_Auto, "TavixEngine.MonoBehaviour::StopCoroutine_Auto(TavixEngine.Coroutine)",  \
      void(ravlex::Object*, ravlex::Object*))                                                                     \
    X(MonoBehaviour_StopAllCoroutines, "TavixEngine.MonoBehaviour::StopAllCoroutines()", void(ravlex::Object*))
