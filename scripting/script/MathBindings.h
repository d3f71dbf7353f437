// MathBindings: the internal calls of the bindings file of TavixEngine.Quaternion, Matrix4x4 and Bounds, shared by
// the script-side wrappers and the engine's registrar. Value types go by the address of the script's copy and come
// back by value; the engine reads and writes them as its own math types.
#pragma once

#include "kits/ravlex/InternalCall.h"

namespace TavixEngine {
struct Bounds;
struct Matrix4x4;
struct Quaternion;
struct Ray;
struct Vector3;
} // namespace TavixEngine

// Quaternion: Inverse is the conjugate (no division by the squared length); the Euler angles are radians.
// Matrix4x4: Inverse and Invert give the all-zero matrix for a singular one, and only Invert says so (false).
// Bounds: IntersectRay writes the entry distance only on a hit.
#define TAVIX_MATH_CALLS(X)                                                                                         \
    X(Quaternion_INTERNAL_CALL_Inverse, "TavixEngine.Quaternion::INTERNAL_CALL_Inverse(TavixEngine.Quaternion&)",  \
      TavixEngine::Quaternion(TavixEngine::Quaternion*))                                                           \
    X(Quaternion_INTERNAL_CALL_Internal_ToEulerRad,                                                                 \
      "TavixEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad(TavixEngine.Quaternion&)",                         \
      TavixEngine::Vector3(TavixEngine::Quaternion*))                                                              \
    X(Quaternion_INTERNAL_CALL_Internal_FromEulerRad,                                                               \
      "TavixEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad(TavixEngine.Vector3&)",                          \
      TavixEngine::Quaternion(TavixEngine::Vector3*))                                                              \
    X(Matrix4x4_INTERNAL_CALL_Inverse, "TavixEngine.Matrix4x4::INTERNAL_CALL_Inverse(TavixEngine.Matrix4x4&)",     \
      TavixEngine::Matrix4x4(TavixEngine::Matrix4x4*))                                                             \
    X(Matrix4x4_INTERNAL_CALL_Transpose, "TavixEngine.Matrix4x4::INTERNAL_CALL_Transpose(TavixEngine.Matrix4x4&)", \
      TavixEngine::Matrix4x4(TavixEngine::Matrix4x4*))                                                             \
    X(Matrix4x4_INTERNAL_CALL_Invert,                                                                               \
      "TavixEngine.Matrix4x4::INTERNAL_CALL_Invert(TavixEngine.Matrix4x4&,TavixEngine.Matrix4x4&)",                 \
      bool(TavixEngine::Matrix4x4*, TavixEngine::Matrix4x4*))                                                      \
    X(Matrix4x4_get_isIdentity, "TavixEngine.Matrix4x4::get_isIdentity()", bool(TavixEngine::Matrix4x4*))          \
    X(Matrix4x4_INTERNAL_CALL_TRS,                                                                                  \
      "TavixEngine.Matrix4x4::INTERNAL_CALL_TRS(TavixEngine.Vector3&,TavixEngine.Quaternion&,TavixEngine.Vector3&)", \
      TavixEngine::Matrix4x4(TavixEngine::Vector3*, TavixEngine::Quaternion*, TavixEngine::Vector3*))              \
    X(Matrix4x4_Ortho,                                                                                              \
      "TavixEngine.Matrix4x4::Ortho(System.Single,System.Single,System.Single,System.Single,System.Single,"         \
      "System.Single)",                                                                                             \
      TavixEngine::Matrix4x4(float, float, float, float, float, float))                                            \
    X(Matrix4x4_Perspective,                                                                                        \
      "TavixEngine.Matrix4x4::Perspective(System.Single,System.Single,System.Single,System.Single)",                \
      TavixEngine::Matrix4x4(float, float, float, float))                                                          \
    X(Bounds_INTERNAL_CALL_Internal_Contains,                                                                       \
      "TavixEngine.Bounds::INTERNAL_CALL_Internal_Contains(TavixEngine.Bounds&,TavixEngine.Vector3&)",              \
      bool(TavixEngine::Bounds*, TavixEngine::Vector3*))                                                           \
    X(Bounds_INTERNAL_CALL_Internal_SqrDistance,                                                                    \
      "TavixEngine.Bounds::INTERNAL_CALL_Internal_SqrDistance(TavixEngine.Bounds&,TavixEngine.Vector3&)",           \
      float(TavixEngine::Bounds*, TavixEngine::Vector3*))                                                          \
    X(Bounds_INTERNAL_CALL_Internal_IntersectRay,                                                                   \
      "TavixEngine.Bounds::INTERNAL_CALL_Internal_IntersectRay(TavixEngine.Ray&,TavixEngine.Bounds&,System.Single&)", \
      bool(TavixEngine::Ray*, TavixEngine::Bounds*, float*))
