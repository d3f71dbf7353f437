// WrappedValueBindings: the internal calls that make and free the native values behind TavixEngine.AnimationCurve,
// RectOffset and GUIStyle, shared by the script-side wrappers and the engine's registrar.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/InternalCall.h"

// Each Init stores a new native value's pointer in the script object; each Cleanup frees it when there is one.
// AnimationCurve::Init copies the keys (null for none) and sorts them by time.
#define TAVIX_WRAPPED_VALUE_CALLS(X)                                                                           \
    X(AnimationCurve_Init, "TavixEngine.AnimationCurve::Init(TavixEngine.Keyframe[])",                        \
      void(ravlex::Object*, ravlex::Array*))                                                                   \
    X(AnimationCurve_Cleanup, "TavixEngine.AnimationCurve::Cleanup()", void(ravlex::Object*))                 \
    X(RectOffset_Init, "TavixEngine.RectOffset::Init()", void(ravlex::Object*))                               \
    X(RectOffset_Cleanup, "TavixEngine.RectOffset::Cleanup()", void(ravlex::Object*))                         \
    X(GUIStyle_Init, "TavixEngine.GUIStyle::Init()", void(ravlex::Object*))                                   \
    X(GUIStyle_Cleanup, "TavixEngine.GUIStyle::Cleanup()", void(ravlex::Object*))
