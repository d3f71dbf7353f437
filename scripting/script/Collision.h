// Collision and ContactPoint: what a script's "OnCollision..." method receives, seen from its own side: the other
// side's body and collider, the relative velocity and the contact points. The engine fills them without running a
// constructor. Rigidbody, Collider and BoxCollider carry the physics members scripts use (scripting/script/Physics.cpp);
// the other collider classes let the engine wrap its physics components by name.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"

#include "scripting/script/Object.h"
#include "scripting/script/Vector3.h"

#include <cstddef>
#include <cstdint>

namespace TavixEngine {

struct Quaternion;
struct Ray;
struct RaycastHit;

// Every member raises NullReferenceException for a receiver whose native component is gone.
struct Rigidbody : Component {
    Rigidbody() = default;
    RAVLEX_STAMP_CONSTRUCTOR(Rigidbody, Component)

    void set_centerOfMass(Vector3 value);
    void MovePosition(Vector3 position);
    void MoveRotation(Quaternion rotation);
};

struct Collider : Component {
    Collider() = default;
    RAVLEX_STAMP_CONSTRUCTOR(Collider, Component)

    bool get_enabled();
    void set_enabled(bool value);
    Rigidbody* get_attachedRigidbody();
    // This collider's own shape only; distance +infinity reaches as far as a float does.
    bool Raycast(Ray ray, RaycastHit* hit, float distance);
};

struct BoxCollider : Collider {
    BoxCollider() = default;
    RAVLEX_STAMP_CONSTRUCTOR(BoxCollider, Collider)

    Vector3 get_center();
    void set_center(Vector3 value);
    Vector3 get_size();
    void set_size(Vector3 value);
    // Half the size.
    Vector3 get_extents();
    void set_extents(Vector3 value);
};

struct SphereCollider : Collider {
    SphereCollider() = default;
    RAVLEX_STAMP_CONSTRUCTOR(SphereCollider, Collider)
};

struct CapsuleCollider : Collider {
    CapsuleCollider() = default;
    RAVLEX_STAMP_CONSTRUCTOR(CapsuleCollider, Collider)
};

struct Mesh;

struct MeshCollider : Collider {
    MeshCollider() = default;
    RAVLEX_STAMP_CONSTRUCTOR(MeshCollider, Collider)

    // Null when the collider has no mesh or the mesh is gone; setting null leaves the collider without a shape.
    Mesh* get_sharedMesh();
    void set_sharedMesh(Mesh* value);
    void set_convex(bool value);
};

struct CharacterController : Collider {
    CharacterController() = default;
    RAVLEX_STAMP_CONSTRUCTOR(CharacterController, Collider)

    // Answers the collision flags of the move: 1 sides, 2 above, 4 below.
    int32_t Move(Vector3 motion);
    bool get_isGrounded();
};

// One point of contact, by value: point and normal in world space, the normal pointing towards this side.
struct ContactPoint {
    Vector3 m_Point;
    Vector3 m_Normal;
    Collider* m_ThisCollider = nullptr;
    Collider* m_OtherCollider = nullptr;

    Vector3 get_point() const { return m_Point; }
    Vector3 get_normal() const { return m_Normal; }
    Collider* get_thisCollider() const { return m_ThisCollider; }
    Collider* get_otherCollider() const { return m_OtherCollider; }
};

static_assert(sizeof(ContactPoint) == 40);
static_assert(offsetof(ContactPoint, m_Point) == 0);
static_assert(offsetof(ContactPoint, m_Normal) == 12);
static_assert(offsetof(ContactPoint, m_ThisCollider) == 24);
static_assert(offsetof(ContactPoint, m_OtherCollider) == 32);

struct Collision : ravlex::Object {
    Vector3 m_RelativeVelocity;   // this side's velocity subtracted from the other side's
    Rigidbody* m_Rigidbody = nullptr;
    Collider* m_Collider = nullptr;
    ravlex::ArrayOf<ContactPoint>* m_Contacts = nullptr;

    Vector3 get_relativeVelocity() const { return m_RelativeVelocity; }
    Rigidbody* get_rigidbody() const { return m_Rigidbody; }
    Collider* get_collider() const { return m_Collider; }
    ravlex::ArrayOf<ContactPoint>* get_contacts() const { return m_Contacts; }
};

RAVLEX_STATIC_ASSERT_OFFSET(Collision, m_RelativeVelocity, 16)
RAVLEX_STATIC_ASSERT_OFFSET(Collision, m_Rigidbody, 32)
RAVLEX_STATIC_ASSERT_OFFSET(Collision, m_Collider, 40)
RAVLEX_STATIC_ASSERT_OFFSET(Collision, m_Contacts, 48)
static_assert(sizeof(Collision) == 56);

// What a script's "OnControllerColliderHit" method receives for one shape a move touched; the engine fills it
// without running a constructor.
struct ControllerColliderHit : ravlex::Object {
    CharacterController* m_Controller = nullptr;
    Collider* m_Collider = nullptr;
    Vector3 m_Point;
    Vector3 m_Normal;
    Vector3 m_MoveDirection;
    float m_MoveLength = 0.0f;
    int32_t m_Push = 0;

    CharacterController* get_controller() const { return m_Controller; }
    Collider* get_collider() const { return m_Collider; }
    Vector3 get_point() const { return m_Point; }
    Vector3 get_normal() const { return m_Normal; }
    Vector3 get_moveDirection() const { return m_MoveDirection; }
    float get_moveLength() const { return m_MoveLength; }
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::Rigidbody)
RAVLEX_DECLARE_CLASS(TavixEngine::Collider)
RAVLEX_DECLARE_CLASS(TavixEngine::BoxCollider)
RAVLEX_DECLARE_CLASS(TavixEngine::SphereCollider)
RAVLEX_DECLARE_CLASS(TavixEngine::CapsuleCollider)
RAVLEX_DECLARE_CLASS(TavixEngine::MeshCollider)
RAVLEX_DECLARE_CLASS(TavixEngine::ContactPoint)
RAVLEX_DECLARE_CLASS(TavixEngine::Collision)
RAVLEX_DECLARE_CLASS(TavixEngine::CharacterController)
RAVLEX_DECLARE_CLASS(TavixEngine::ControllerColliderHit)
