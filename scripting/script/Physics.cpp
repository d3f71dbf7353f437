// Physics: registration in the engine's managed library and the members over the physics bindings file.
#include "scripting/script/Physics.h"

#include "scripting/script/MathValueConventions.h"
#include "scripting/script/Mesh.h"
#include "scripting/script/PhysicsBindings.h"
#include "scripting/script/Quaternion.h"

#include <limits>

namespace TavixEngine {

namespace {
// Expands the bindings table into callable wrappers, so names used below such as
// Physics_INTERNAL_CALL_Internal_Raycast come from the table and are declared nowhere else in this
// file. The unnamed namespace keeps them local to this translation unit.
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_PHYSICS_CALLS)

constexpr float kInfinity = std::numeric_limits<float>::infinity();
} // namespace

Rigidbody* RaycastHit::get_rigidbody() const
{
    // Goes through the Object inequality operator, not a bare pointer test, so a collider which
    // that operator counts as equal to null is not dereferenced.
    return Object::InequalityOperator(m_Collider, nullptr) ? m_Collider->get_attachedRigidbody() : nullptr;
}

Component* RaycastHit::get_transform() const
{
    Rigidbody* body = get_rigidbody();
    // The body comes first, so a collider that belongs to a body reports the body's transform and
    // not its own.
    if (Object::InequalityOperator(body, nullptr))
        return body->GetTransform();
    // Tested again because a null body has two causes: there is no collider at all, or the
    // collider has no body. Only the second may go on to the collider's transform.
    if (Object::InequalityOperator(m_Collider, nullptr))
        return m_Collider->GetTransform();
    return nullptr;
}

bool Physics::RaycastOriginDirectionHitDistanceMask(Vector3 origin, Vector3 direction, RaycastHit* hit,
                                                    float distance, int32_t layerMask)
{
    // The vectors are by-value parameters, so the engine gets the addresses of copies that live
    // only for this call, and the caller's vectors stay untouched. The hit pointer is passed on as
    // given.
    return Physics_INTERNAL_CALL_Internal_Raycast(&origin, &direction, hit, distance, layerMask);
}

bool Physics::RaycastOriginDirectionHit(Vector3 origin, Vector3 direction, RaycastHit* hit)
{
    // The mask -5 is 0xFFFFFFFB in two's complement: bit 2 is clear and the other 31 are set. The
    // infinite distance leaves the ray without an end.
    return RaycastOriginDirectionHitDistanceMask(origin, direction, hit, kInfinity, kDefaultRaycastLayers);
}

bool Physics::RaycastOriginDirectionDistanceMask(Vector3 origin, Vector3 direction, float distance, int32_t layerMask)
{
    // Uses the separate test binding, which takes no hit record, so a yes or no query needs no
    // RaycastHit.
    return Physics_INTERNAL_CALL_Internal_RaycastTest(&origin, &direction, distance, layerMask);
}

bool Physics::RaycastRay(Ray ray, RaycastHit* hit, float distance, int32_t layerMask)
{
    // Checked before the cast because the miss path below writes through hit itself.
    ravlex::NullCheck(hit);
    // A hit keeps what the engine wrote. A miss replaces the whole record, so a caller reusing one
    // RaycastHit finds a null collider and distance 0, not the values of an earlier cast. The
    // origin and direction forms have no such reset.
    if (RaycastOriginDirectionHitDistanceMask(ray.m_Origin, ray.m_Direction, hit, distance, layerMask))
        return true;
    *hit = RaycastHit{};
    return false;
}

bool Physics::RaycastRayDistance(Ray ray, float distance)
{
    return RaycastRayDistanceMask(ray, distance, kDefaultRaycastLayers);
}

bool Physics::RaycastRayDistanceMask(Ray ray, float distance, int32_t layerMask)
{
    // Both hitless ray forms end here, where the ray is split into origin and direction for the
    // test binding.
    return RaycastOriginDirectionDistanceMask(ray.m_Origin, ray.m_Direction, distance, layerMask);
}

ravlex::ArrayOf<RaycastHit>* Physics::RaycastAllRay(Ray ray, float distance, int32_t layerMask)
{
    return RaycastAllOriginDirection(ray.m_Origin, ray.m_Direction, distance, layerMask);
}

ravlex::ArrayOf<RaycastHit>* Physics::RaycastAllOriginDirection(Vector3 origin, Vector3 direction, float distance,
                                                                int32_t layerMask)
{
    // The binding returns the untyped Array base. The static_cast checks nothing at run time, so
    // it relies on the engine creating the array with RaycastHit elements.
    return static_cast<ravlex::ArrayOf<RaycastHit>*>(
        Physics_INTERNAL_CALL_RaycastAll(&origin, &direction, distance, layerMask));
}

// As in the ray casts, the address passed is that of the by-value parameter, valid only until the
// call returns.
void Rigidbody::set_centerOfMass(Vector3 value) { Rigidbody_INTERNAL_set_centerOfMass(this, &value); }
void Rigidbody::MovePosition(Vector3 position) { Rigidbody_INTERNAL_CALL_MovePosition(this, &position); }
void Rigidbody::MoveRotation(Quaternion rotation) { Rigidbody_INTERNAL_CALL_MoveRotation(this, &rotation); }

bool Collider::get_enabled() { return Collider_get_enabled(this); }
void Collider::set_enabled(bool value) { Collider_set_enabled(this, value); }
// The table types object results as plain ravlex::Object, hence the downcast. It is unchecked, and
// a null result stays null.
Rigidbody* Collider::get_attachedRigidbody() { return static_cast<Rigidbody*>(Collider_get_attachedRigidbody(this)); }

bool Collider::Raycast(Ray ray, RaycastHit* hit, float distance)
{
    // Asks about this one collider, so there is no layer mask. Unlike Physics::RaycastRay, nothing
    // here resets hit on a miss.
    return Collider_INTERNAL_CALL_Internal_Raycast(this, &ray, hit, distance);
}

Vector3 BoxCollider::get_center()
{
    // The engine returns vectors through an out pointer, so a local receives the value and is then
    // returned by copy.
    Vector3 value;
    BoxCollider_INTERNAL_get_center(this, &value);
    return value;
}

void BoxCollider::set_center(Vector3 value) { BoxCollider_INTERNAL_set_center(this, &value); }

Vector3 BoxCollider::get_size()
{
    Vector3 value;
    BoxCollider_INTERNAL_get_size(this, &value);
    return value;
}

void BoxCollider::set_size(Vector3 value) { BoxCollider_INTERNAL_set_size(this, &value); }
// Extents are not stored; they are half the size. A size of (2, 4, 6) reads back as (1, 2, 3).
Vector3 BoxCollider::get_extents() { return Vector3::MultiplyScalar(get_size(), 0.5f); }

void BoxCollider::set_extents(Vector3 value)
{
    // The inverse of get_extents: extents of (1, 2, 3) are stored as size (2, 4, 6), so a later
    // get_size sees the change too.
    Vector3 size = Vector3::MultiplyScalar(value, 2.0f);
    BoxCollider_INTERNAL_set_size(this, &size);
}

Mesh* MeshCollider::get_sharedMesh() { return static_cast<Mesh*>(MeshCollider_get_sharedMesh(this)); }
void MeshCollider::set_sharedMesh(Mesh* value) { MeshCollider_set_sharedMesh(this, value); }
void MeshCollider::set_convex(bool value) { MeshCollider_set_convex(this, value); }

// The engine's integer result is handed back unchanged.
int32_t CharacterController::Move(Vector3 motion) { return CharacterController_INTERNAL_CALL_Move(this, &motion); }
bool CharacterController::get_isGrounded() { return CharacterController_get_isGrounded(this); }

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::RaycastHit, "TavixEngine.dll", "TavixEngine", "RaycastHit")
{
    using T = TavixEngine::RaycastHit;
    b.Flags(TavixEngine::MathValue::TypeFlags());
    // The fields are registered in declaration order. The static_asserts in the header pin the
    // layout they describe: two 12-byte vectors, the face at 24, the distance at 28, the UV at 32
    // and the collider pointer at 40, 48 bytes in total. Changing a field means changing the
    // struct, this list and the engine's matching record together.
    b.Field("m_Point", &T::m_Point);
    b.Field("m_Normal", &T::m_Normal);
    b.Field("m_FaceID", &T::m_FaceID);
    b.Field("m_Distance", &T::m_Distance);
    b.Field("m_UV", &T::m_UV);
    b.Field("m_Collider", &T::m_Collider);
    // m_FaceID and m_UV are registered as fields only and have no getter here.
    b.Method("get_point", &T::get_point);
    b.Method("get_normal", &T::get_normal);
    b.Method("get_distance", &T::get_distance);
    b.Method("get_collider", &T::get_collider);
    b.Method("get_rigidbody", &T::get_rigidbody);
    b.Method("get_transform", &T::get_transform);
}

RAVLEX_DEFINE_CLASS(TavixEngine::Physics, "TavixEngine.dll", "TavixEngine", "Physics")
{
    using T = TavixEngine::Physics;
    b.Flags(ravlex::TypeAttributes::Sealed);
    // Each form has its own name instead of being an overload, so the member pointer is
    // unambiguous and needs no cast to pick a signature.
    b.Method("RaycastOriginDirectionHitDistanceMask", &T::RaycastOriginDirectionHitDistanceMask);
    b.Method("RaycastOriginDirectionHit", &T::RaycastOriginDirectionHit);
    b.Method("RaycastOriginDirectionDistanceMask", &T::RaycastOriginDirectionDistanceMask);
    b.Method("RaycastRay", &T::RaycastRay);
    b.Method("RaycastRayDistance", &T::RaycastRayDistance);
    b.Method("RaycastRayDistanceMask", &T::RaycastRayDistanceMask);
    b.Method("RaycastAllRay", &T::RaycastAllRay);
    b.Method("RaycastAllOriginDirection", &T::RaycastAllOriginDirection);
}
