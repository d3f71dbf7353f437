// TransformBindings: the internal calls of TavixEngine.Transform, shared by the script-side wrappers and the
// engine's registrar. The first argument is the transform's script object (also of the static INTERNAL_CALL_
// forms); vectors, rotations and matrices go by the address of the script's copy.
#pragma once

#include "kits/ravlex/InternalCall.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace TavixEngine {
// Lists the engine calls behind the script Transform class once, so that the wrappers and the
// registrar expand the same names, signatures and types. A user passes a macro as X, and it is
// applied to the rows in turn. Pose values cross as pointers: a get row has the engine fill the
// caller's variable, a set row has it read from one. Objects cross as plain ravlex::Object
// pointers, which is why Transform.cpp casts results such as the parent or a found child back to
// Transform. The value types are only declared here, which keeps their headers out of this one.
struct Matrix4x4;
// Quaternion, like Matrix4x4, appears in the rows only behind a pointer, so the declaration is
// enough to name those function types. Code that creates a value to pass, as the Transform getters
// do with their locals, needs the full definition.
struct Quaternion;
// Vector3 is different, because the TransformDirection, TransformPoint and InverseTransformPoint
// rows return it by value. A function type may name an incomplete return type, but defining or
// calling such a function needs the complete one. A unit that expands the list into wrappers must
// therefore have the full Vector3 in view first; Transform.cpp gets it through Transform.h.
struct Vector3;
} // namespace TavixEngine

// X takes three arguments: wrapper name, signature text, C++ function type. Commas within a
// function type are shielded by its parentheses, so a type with several parameters still counts as
// one argument. For instance calls the signature omits the object, as in GetChild(System.Int32)
// against (ravlex::Object*, int32_t); the static INTERNAL_CALL_ rows name it. Get and set rows for
// one value share a C++ type, so the compiler cannot tell them apart if swapped. Rows before the
// last end in a backslash; a // comment inside the list would swallow the rows after it.
#define TAVIX_TRANSFORM_CALLS(X)                                                                                  \
    X(Transform_INTERNAL_get_position, "TavixEngine.Transform::INTERNAL_get_position(TavixEngine.Vector3&)",      \
      void(ravlex::Object*, TavixEngine::Vector3*))                                                               \
    X(Transform_INTERNAL_set_position, "TavixEngine.Transform::INTERNAL_set_position(TavixEngine.Vector3&)",      \
      void(ravlex::Object*, TavixEngine::Vector3*))                                                               \
    X(Transform_INTERNAL_get_localPosition,                                                                       \
      "TavixEngine.Transform::INTERNAL_get_localPosition(TavixEngine.Vector3&)",                                  \
      void(ravlex::Object*, TavixEngine::Vector3*))                                                               \
    X(Transform_INTERNAL_set_localPosition,                                                                       \
      "TavixEngine.Transform::INTERNAL_set_localPosition(TavixEngine.Vector3&)",                                  \
      void(ravlex::Object*, TavixEngine::Vector3*))                                                               \
    X(Transform_INTERNAL_get_localEulerAngles,                                                                    \
      "TavixEngine.Transform::INTERNAL_get_localEulerAngles(TavixEngine.Vector3&)",                               \
      void(ravlex::Object*, TavixEngine::Vector3*))                                                               \
    X(Transform_INTERNAL_set_localEulerAngles,                                                                    \
      "TavixEngine.Transform::INTERNAL_set_localEulerAngles(TavixEngine.Vector3&)",                               \
      void(ravlex::Object*, TavixEngine::Vector3*))                                                               \
    X(Transform_INTERNAL_get_rotation, "TavixEngine.Transform::INTERNAL_get_rotation(TavixEngine.Quaternion&)",   \
      void(ravlex::Object*, TavixEngine::Quaternion*))                                                            \
    X(Transform_INTERNAL_set_rotation, "TavixEngine.Transform::INTERNAL_set_rotation(TavixEngine.Quaternion&)",   \
      void(ravlex::Object*, TavixEngine::Quaternion*))                                                            \
    X(Transform_INTERNAL_get_localRotation,                                                                       \
      "TavixEngine.Transform::INTERNAL_get_localRotation(TavixEngine.Quaternion&)",                               \
      void(ravlex::Object*, TavixEngine::Quaternion*))                                                            \
    X(Transform_INTERNAL_set_localRotation,                                                                       \
      "TavixEngine.Transform::INTERNAL_set_localRotation(TavixEngine.Quaternion&)",                               \
      void(ravlex::Object*, TavixEngine::Quaternion*))                                                            \
    X(Transform_INTERNAL_get_localScale, "TavixEngine.Transform::INTERNAL_get_localScale(TavixEngine.Vector3&)",  \
      void(ravlex::Object*, TavixEngine::Vector3*))                                                               \
    X(Transform_INTERNAL_set_localScale, "TavixEngine.Transform::INTERNAL_set_localScale(TavixEngine.Vector3&)",  \
      void(ravlex::Object*, TavixEngine::Vector3*))                                                               \
    X(Transform_get_parentInternal, "TavixEngine.Transform::get_parentInternal()",                                \
      ravlex::Object*(ravlex::Object*))                                                                           \
    X(Transform_set_parentInternal, "TavixEngine.Transform::set_parentInternal(TavixEngine.Transform)",           \
      void(ravlex::Object*, ravlex::Object*))                                                                     \
    X(Transform_SetParent, "TavixEngine.Transform::SetParent(TavixEngine.Transform,System.Boolean)",              \
      void(ravlex::Object*, ravlex::Object*, bool))                                                               \
    X(Transform_INTERNAL_get_worldToLocalMatrix,                                                                  \
      "TavixEngine.Transform::INTERNAL_get_worldToLocalMatrix(TavixEngine.Matrix4x4&)",                           \
      void(ravlex::Object*, TavixEngine::Matrix4x4*))                                                             \
    X(Transform_INTERNAL_get_localToWorldMatrix,                                                                  \
      "TavixEngine.Transform::INTERNAL_get_localToWorldMatrix(TavixEngine.Matrix4x4&)",                           \
      void(ravlex::Object*, TavixEngine::Matrix4x4*))                                                             \
    X(Transform_INTERNAL_CALL_LookAt,                                                                             \
      "TavixEngine.Transform::INTERNAL_CALL_LookAt(TavixEngine.Transform,TavixEngine.Vector3&,"                   \
      "TavixEngine.Vector3&)",                                                                                    \
      void(ravlex::Object*, TavixEngine::Vector3*, TavixEngine::Vector3*))                                        \
    X(Transform_INTERNAL_CALL_TransformDirection,                                                                 \
      "TavixEngine.Transform::INTERNAL_CALL_TransformDirection(TavixEngine.Transform,TavixEngine.Vector3&)",      \
      TavixEngine::Vector3(ravlex::Object*, TavixEngine::Vector3*))                                               \
    X(Transform_INTERNAL_CALL_TransformPoint,                                                                     \
      "TavixEngine.Transform::INTERNAL_CALL_TransformPoint(TavixEngine.Transform,TavixEngine.Vector3&)",          \
      TavixEngine::Vector3(ravlex::Object*, TavixEngine::Vector3*))                                               \
    X(Transform_INTERNAL_CALL_InverseTransformPoint,                                                              \
      "TavixEngine.Transform::INTERNAL_CALL_InverseTransformPoint(TavixEngine.Transform,TavixEngine.Vector3&)",   \
      TavixEngine::Vector3(ravlex::Object*, TavixEngine::Vector3*))                                               \
    X(Transform_get_childCount, "TavixEngine.Transform::get_childCount()", int32_t(ravlex::Object*))              \
    X(Transform_SetAsFirstSibling, "TavixEngine.Transform::SetAsFirstSibling()", void(ravlex::Object*))           \
    X(Transform_Find, "TavixEngine.Transform::Find(System.String)", ravlex::Object*(ravlex::Object*, ravlex::String*)) \
    X(Transform_GetChild, "TavixEngine.Transform::GetChild(System.Int32)",                                        \
      ravlex::Object*(ravlex::Object*, int32_t))                                                                  \
    X(Transform_GetChildCount, "TavixEngine.Transform::GetChildCount()", int32_t(ravlex::Object*))
