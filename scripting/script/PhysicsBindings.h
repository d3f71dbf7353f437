// PhysicsBindings: the internal calls of TavixEngine.Physics, Rigidbody, Collider, BoxCollider and MeshCollider, shared by the
// script-side wrappers and the engine's registrar. Vectors, rays and hit records cross by address.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/InternalCall.h"

#include "scripting/script/Quaternion.h"
#include "scripting/script/Ray.h"
#include "scripting/script/Vector3.h"

#include <cstdint>

namespace TavixEngine {
struct RaycastHit;
}

// Each row gives X a C++ identifier, the managed signature and the C++ function type. The last two
// must agree: "&" pairs with a pointer, System.Single with float, System.Int32 with int32_t.
// Instance calls take the object first as ravlex::Object*, whether the signature names it, as in
// INTERNAL_CALL_MovePosition(TavixEngine.Rigidbody,...), or leaves it implied, as in
// INTERNAL_set_centerOfMass. Adjacent literals join into one string, so a comma between the pieces
// would add a macro argument, while commas inside a function type's parentheses do not split it.
// Every row but the last needs its trailing backslash.
#define TAVIX_PHYSICS_CALLS(X)                                                                                      \
    X(Physics_INTERNAL_CALL_Internal_Raycast,                                                                       \
      "TavixEngine.Physics::INTERNAL_CALL_Internal_Raycast(TavixEngine.Vector3&,TavixEngine.Vector3&,"               \
      "TavixEngine.RaycastHit&,System.Single,System.Int32)",                                                        \
      bool(TavixEngine::Vector3*, TavixEngine::Vector3*, TavixEngine::RaycastHit*, float, int32_t))                  \
    X(Physics_INTERNAL_CALL_Internal_RaycastTest,                                                                   \
      "TavixEngine.Physics::INTERNAL_CALL_Internal_RaycastTest(TavixEngine.Vector3&,TavixEngine.Vector3&,"           \
      "System.Single,System.Int32)",                                                                                \
      bool(TavixEngine::Vector3*, TavixEngine::Vector3*, float, int32_t))                                           \
    X(Physics_INTERNAL_CALL_RaycastAll,                                                                             \
      "TavixEngine.Physics::INTERNAL_CALL_RaycastAll(TavixEngine.Vector3&,TavixEngine.Vector3&,System.Single,"       \
      "System.Int32)",                                                                                              \
      ravlex::Array*(TavixEngine::Vector3*, TavixEngine::Vector3*, float, int32_t))                                 \
    X(Rigidbody_INTERNAL_set_centerOfMass, "TavixEngine.Rigidbody::INTERNAL_set_centerOfMass(TavixEngine.Vector3&)", \
      void(ravlex::Object*, TavixEngine::Vector3*))                                                                 \
    X(Rigidbody_INTERNAL_CALL_MovePosition,                                                                         \
      "TavixEngine.Rigidbody::INTERNAL_CALL_MovePosition(TavixEngine.Rigidbody,TavixEngine.Vector3&)",              \
      void(ravlex::Object*, TavixEngine::Vector3*))                                                                 \
    X(Rigidbody_INTERNAL_CALL_MoveRotation,                                                                         \
      "TavixEngine.Rigidbody::INTERNAL_CALL_MoveRotation(TavixEngine.Rigidbody,TavixEngine.Quaternion&)",           \
      void(ravlex::Object*, TavixEngine::Quaternion*))                                                              \
    X(Collider_get_enabled, "TavixEngine.Collider::get_enabled()", bool(ravlex::Object*))                           \
    X(Collider_set_enabled, "TavixEngine.Collider::set_enabled(System.Boolean)", void(ravlex::Object*, bool))       \
    X(Collider_get_attachedRigidbody, "TavixEngine.Collider::get_attachedRigidbody()",                              \
      ravlex::Object*(ravlex::Object*))                                                                             \
    X(Collider_INTERNAL_CALL_Internal_Raycast,                                                                      \
      "TavixEngine.Collider::INTERNAL_CALL_Internal_Raycast(TavixEngine.Collider,TavixEngine.Ray&,"                  \
      "TavixEngine.RaycastHit&,System.Single)",                                                                     \
      bool(ravlex::Object*, TavixEngine::Ray*, TavixEngine::RaycastHit*, float))                                    \
    X(BoxCollider_INTERNAL_get_center, "TavixEngine.BoxCollider::INTERNAL_get_center(TavixEngine.Vector3&)",        \
      void(ravlex::Object*, TavixEngine::Vector3*))                                                                 \
    X(BoxCollider_INTERNAL_set_center, "TavixEngine.BoxCollider::INTERNAL_set_center(TavixEngine.Vector3&)",        \
      void(ravlex::Object*, TavixEngine::Vector3*))                                                                 \
    X(BoxCollider_INTERNAL_get_size, "TavixEngine.BoxCollider::INTERNAL_get_size(TavixEngine.Vector3&)",            \
      void(ravlex::Object*, TavixEngine::Vector3*))                                                                 \
    X(BoxCollider_INTERNAL_set_size, "TavixEngine.BoxCollider::INTERNAL_set_size(TavixEngine.Vector3&)",            \
      void(ravlex::Object*, TavixEngine::Vector3*))                                                                 \
    X(MeshCollider_get_sharedMesh, "TavixEngine.MeshCollider::get_sharedMesh()", ravlex::Object*(ravlex::Object*))   \
    X(MeshCollider_set_sharedMesh, "TavixEngine.MeshCollider::set_sharedMesh(TavixEngine.Mesh)",                    \
      void(ravlex::Object*, ravlex::Object*))                                                                       \
    X(MeshCollider_set_convex, "TavixEngine.MeshCollider::set_convex(System.Boolean)", void(ravlex::Object*, bool))  \
    X(CharacterController_INTERNAL_CALL_Move,                                                                       \
      "TavixEngine.CharacterController::INTERNAL_CALL_Move(TavixEngine.CharacterController,TavixEngine.Vector3&)",  \
      int32_t(ravlex::Object*, TavixEngine::Vector3*))                                                              \
    X(CharacterController_get_isGrounded, "TavixEngine.CharacterController::get_isGrounded()",                      \
      bool(ravlex::Object*))
