// PhysicsBindings: the engine's implementations of the physics internal calls (ray casts, and the Rigidbody,
// Collider, BoxCollider and MeshCollider members scripts use), registered from the physics module's script-binding
// callback.
#include "physics/PhysicsBindings.h"

#include <cmath>

#include "core/LabeledArray.h"
#include "core/Ray.h"
#include "physics/BoxCollider.h"
#include "physics/Collider.h"
#include "physics/CharacterController.h"
#include "physics/MeshCollider.h"
#include "physics/PhysicsManager.h"
#include "physics/RaycastHit.h"
#include "physics/Rigidbody.h"
#include "render/RenderScriptValues.h"
#include "scripting/CommonScriptingClasses.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingObjectConversions.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/ScriptingRuntime.h"
#include "scripting/script/Physics.h"
#include "scripting/script/PhysicsBindings.h"

namespace
{
namespace Script = TavixEngine;

// Carries script calls into the physics classes and brings the results back as script values. Each
// function converts its arguments, takes the engine object behind self or the PhysicsManager, and
// passes the work on to it. The ray casts go through UnitRay first, so that a distance means world
// units whatever the length of the script's direction, and their hits come back through
// ToScriptHit. Functions with a self parameter convert it with a call that throws when there is no
// fitting engine object.
constexpr float kShortestDirection = 1e-5f;

Vector3f FromScript(const Script::Vector3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

// The ray with a unit direction; false for a direction of length 1e-5 or less (or not a number).
bool UnitRay(const Vector3f& origin, const Vector3f& direction, Ray& out)
{
    const float length = Magnitude(direction);
    // Written as a negation because a NaN length compares false with everything and must be turned
    // away as well. It also keeps the division below from a zero length. A direction of (0, 0, 5)
    // passes and becomes (0, 0, 1).
    if (!(length > kShortestDirection))
        return false;
    out = Ray(origin, direction / length);
    return true;
}

// A hit without a collider becomes a null script reference.
Script::Collider* ScriptCollider(Collider* collider)
{
    return reinterpret_cast<Script::Collider*>(collider != nullptr ? GetOrCreateScriptingObject(collider) : nullptr);
}

void ToScriptHit(const RaycastHit& hit, Script::RaycastHit& out)
{
    out.m_Point = ToScript(hit.point);
    out.m_Normal = ToScript(hit.normal);
    out.m_FaceID = hit.faceID;
    out.m_Distance = hit.distance;
    // The two values are the hit's barycentric coordinates on the triangle, not texture
    // coordinates, although they travel in m_UV.
    out.m_UV.x = hit.barycentricCoordinate.x;
    out.m_UV.y = hit.barycentricCoordinate.y;
    out.m_Collider = ScriptCollider(hit.collider);
}

// Null when there is no scripting manager or it has no RaycastHit class. Length 0 is a normal
// request: RaycastAll uses it for a ray it cannot cast.
ScriptingArrayPtr NewHitArray(int32_t length)
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    ScriptingClassPtr hitClass = manager != nullptr ? manager->GetCommonClasses().raycastHit : nullptr;
    return hitClass != nullptr ? ScriptingArrayNew(hitClass, length) : nullptr;
}
} // namespace

ScriptingArrayPtr RaycastHitsToScriptArray(const LabeledArray<RaycastHit>& hits)
{
    ScriptingArrayPtr array = NewHitArray(static_cast<int32_t>(hits.Size()));
    if (array == nullptr)
        return nullptr;
    for (uint64_t i = 0; i < hits.Size(); ++i)
    {
        // The elements are structs stored inside the array, so each is filled in place through its
        // address. The size passed here is the distance between elements, which means
        // Script::RaycastHit must match the script struct's layout.
        auto* element = static_cast<Script::RaycastHit*>(
            ScriptingArrayElementAddress(array, static_cast<int32_t>(i), sizeof(Script::RaycastHit)));
        ToScriptHit(hits[i], *element);
    }
    return array;
}

namespace PhysicsBindings
{
bool Physics_INTERNAL_CALL_Internal_Raycast(Script::Vector3* origin, Script::Vector3* direction,
                                            Script::RaycastHit* hit, float distance, int32_t layerMask)
{
    // Cleared before anything can fail, so a false answer does not leave the collider of an
    // earlier cast in the struct. The other fields keep what they held.
    hit->m_Collider = nullptr;
    Ray ray;
    PhysicsManager* manager = GetPhysicsManager();
    if (!UnitRay(FromScript(*origin), FromScript(*direction), ray) || manager == nullptr)
        return false;
    RaycastHit found;
    // The cast keeps the bits of the mask: -1 from a script becomes 0xFFFFFFFF, which has every
    // layer's bit set.
    if (!manager->Raycast(ray, found, static_cast<uint32_t>(layerMask), distance))
        return false;
    ToScriptHit(found, *hit);
    return true;
}

bool Physics_INTERNAL_CALL_Internal_RaycastTest(Script::Vector3* origin, Script::Vector3* direction, float distance,
                                                int32_t layerMask)
{
    Ray ray;
    PhysicsManager* manager = GetPhysicsManager();
    // The order of the tests matters: the ray is filled only when UnitRay succeeds, and the
    // manager is checked before it is used.
    return UnitRay(FromScript(*origin), FromScript(*direction), ray) && manager != nullptr &&
           manager->RaycastTest(ray, static_cast<uint32_t>(layerMask), distance);
}

ravlex::Array* Physics_INTERNAL_CALL_RaycastAll(Script::Vector3* origin, Script::Vector3* direction, float distance,
                                                int32_t layerMask)
{
    Ray ray;
    PhysicsManager* manager = GetPhysicsManager();
    // A direction without length, or a missing manager, is answered with an array of length 0, the
    // same as a cast that hits nothing.
    if (!UnitRay(FromScript(*origin), FromScript(*direction), ray) || manager == nullptr)
        return reinterpret_cast<ravlex::Array*>(NewHitArray(0));
    return reinterpret_cast<ravlex::Array*>(
        RaycastHitsToScriptArray(manager->RaycastAll(ray, static_cast<uint32_t>(layerMask), distance)));
}

void Rigidbody_INTERNAL_set_centerOfMass(ravlex::Object* self, Script::Vector3* value)
{
    ScriptingObjectToEngineClassOrThrow<Rigidbody>(self).SetCenterOfMass(FromScript(*value));
}

void Rigidbody_INTERNAL_CALL_MovePosition(ravlex::Object* self, Script::Vector3* position)
{
    ScriptingObjectToEngineClassOrThrow<Rigidbody>(self).MovePosition(FromScript(*position));
}

void Rigidbody_INTERNAL_CALL_MoveRotation(ravlex::Object* self, Script::Quaternion* rotation)
{
    // The four components are passed on in the order x, y, z, w and are not normalized here.
    ScriptingObjectToEngineClassOrThrow<Rigidbody>(self).MoveRotation(
        Quaternionf(rotation->x, rotation->y, rotation->z, rotation->w));
}

// Self is converted to the base class Collider, so this binding and the setter below serve every
// kind of collider.
bool Collider_get_enabled(ravlex::Object* self)
{
    return ScriptingObjectToEngineClassOrThrow<Collider>(self).GetEnabled();
}

void Collider_set_enabled(ravlex::Object* self, bool value)
{
    ScriptingObjectToEngineClassOrThrow<Collider>(self).ChangeEnabled(value);
}

ravlex::Object* Collider_get_attachedRigidbody(ravlex::Object* self)
{
    Rigidbody* body = ScriptingObjectToEngineClassOrThrow<Collider>(self).GetAttachedRigidbody();
    // A collider without a body is a normal case and reads as null.
    return body != nullptr ? GetOrCreateScriptingObject(body) : nullptr;
}

bool Collider_INTERNAL_CALL_Internal_Raycast(ravlex::Object* self, Script::Ray* ray, Script::RaycastHit* hit,
                                             float distance)
{
    // Comes before the conversion of self, which can throw, so the struct holds no old collider on
    // that path either.
    hit->m_Collider = nullptr;
    Collider& collider = ScriptingObjectToEngineClassOrThrow<Collider>(self);
    Ray unit;
    if (!UnitRay(FromScript(ray->m_Origin), FromScript(ray->m_Direction), unit))
        return false;
    RaycastHit found;
    if (!collider.Raycast(unit, distance, found))
        return false;
    // The collider that was asked is the one that was hit. It is set here, so the script result
    // does not depend on the query filling it in.
    found.collider = &collider;
    ToScriptHit(found, *hit);
    return true;
}

// Vector results are written through a pointer from the script side instead of being returned; the
// size getter below works the same way.
void BoxCollider_INTERNAL_get_center(ravlex::Object* self, Script::Vector3* out)
{
    *out = ToScript(ScriptingObjectToEngineClassOrThrow<BoxCollider>(self).GetCenter());
}

void BoxCollider_INTERNAL_set_center(ravlex::Object* self, Script::Vector3* value)
{
    ScriptingObjectToEngineClassOrThrow<BoxCollider>(self).SetCenter(FromScript(*value));
}

void BoxCollider_INTERNAL_get_size(ravlex::Object* self, Script::Vector3* out)
{
    *out = ToScript(ScriptingObjectToEngineClassOrThrow<BoxCollider>(self).GetSize());
}

void BoxCollider_INTERNAL_set_size(ravlex::Object* self, Script::Vector3* value)
{
    ScriptingObjectToEngineClassOrThrow<BoxCollider>(self).SetSize(FromScript(*value));
}
ravlex::Object* MeshCollider_get_sharedMesh(ravlex::Object* self)
{
    Mesh* mesh = ScriptingObjectToEngineClassOrThrow<MeshCollider>(self).GetSharedMesh().Resolve();
    // An empty reference, or one whose mesh cannot be resolved, reads as null.
    return mesh != nullptr ? GetOrCreateScriptingObject(mesh) : nullptr;
}

void MeshCollider_set_sharedMesh(ravlex::Object* self, ravlex::Object* value)
{
    // Only the instance ID is passed on, with 0 for a null value. SetSharedMesh returns at once
    // when that ID is the one it last built from.
    ScriptingObjectToEngineClassOrThrow<MeshCollider>(self).SetSharedMesh(
        PPtr<Mesh>(value != nullptr ? ScriptingObjectGetInstanceID(value) : 0));
}

void MeshCollider_set_convex(ravlex::Object* self, bool value)
{
    // A live shape is built again on each call, even when the value stays the same, so a script
    // should not set this every frame.
    ScriptingObjectToEngineClassOrThrow<MeshCollider>(self).SetConvex(value);
}
int32_t CharacterController_INTERNAL_CALL_Move(ravlex::Object* self, Script::Vector3* motion)
{
    // Move's result goes to the script as a plain integer.
    return static_cast<int32_t>(ScriptingObjectToEngineClassOrThrow<CharacterController>(self).Move(FromScript(*motion)));
}

bool CharacterController_get_isGrounded(ravlex::Object* self)
{
    return ScriptingObjectToEngineClassOrThrow<CharacterController>(self).IsGrounded();
}
} // namespace PhysicsBindings

// Gives RegisterPhysicsBindings, declared in the header, its definition. The macro is handed the
// name of the namespace above, so a new binding belongs inside it.
RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_PHYSICS_CALLS, PhysicsBindings, RegisterPhysicsBindings)
