// Collision: registration of the collision records and of the physics component classes in the engine's library.
#include "scripting/script/Collision.h"

#include "scripting/script/MathValueConventions.h"
#include "scripting/script/Mesh.h"
#include "scripting/script/Physics.h"
#include "scripting/script/Quaternion.h"

RAVLEX_DEFINE_CLASS(TavixEngine::Rigidbody, "TavixEngine.dll", "TavixEngine", "Rigidbody")
{
    using T = TavixEngine::Rigidbody;
    b.Parent<TavixEngine::Component>();
    b.Method("set_centerOfMass", &T::set_centerOfMass);
    b.Method("MovePosition", &T::MovePosition);
    b.Method("MoveRotation", &T::MoveRotation);
}

RAVLEX_DEFINE_CLASS(TavixEngine::Collider, "TavixEngine.dll", "TavixEngine", "Collider")
{
    using T = TavixEngine::Collider;
    b.Parent<TavixEngine::Component>();
    b.Method("get_enabled", &T::get_enabled);
    b.Method("set_enabled", &T::set_enabled);
    b.Method("get_attachedRigidbody", &T::get_attachedRigidbody);
    b.Method("Raycast", &T::Raycast);
}

RAVLEX_DEFINE_CLASS(TavixEngine::BoxCollider, "TavixEngine.dll", "TavixEngine", "BoxCollider")
{
    using T = TavixEngine::BoxCollider;
    b.Parent<TavixEngine::Collider>();
    b.Method("get_center", &T::get_center);
    b.Method("set_center", &T::set_center);
    b.Method("get_size", &T::get_size);
    b.Method("set_size", &T::set_size);
    b.Method("get_extents", &T::get_extents);
    b.Method("set_extents", &T::set_extents);
}

RAVLEX_DEFINE_CLASS(TavixEngine::SphereCollider, "TavixEngine.dll", "TavixEngine", "SphereCollider")
{
    b.Parent<TavixEngine::Collider>();
}

RAVLEX_DEFINE_CLASS(TavixEngine::CapsuleCollider, "TavixEngine.dll", "TavixEngine", "CapsuleCollider")
{
    b.Parent<TavixEngine::Collider>();
}

RAVLEX_DEFINE_CLASS(TavixEngine::MeshCollider, "TavixEngine.dll", "TavixEngine", "MeshCollider")
{
    using T = TavixEngine::MeshCollider;
    b.Parent<TavixEngine::Collider>();
    b.Method("get_sharedMesh", &T::get_sharedMesh);
    b.Method("set_sharedMesh", &T::set_sharedMesh);
    b.Method("set_convex", &T::set_convex);
}

RAVLEX_DEFINE_CLASS(TavixEngine::ContactPoint, "TavixEngine.dll", "TavixEngine", "ContactPoint")
{
    using T = TavixEngine::ContactPoint;
    b.Flags(TavixEngine::MathValue::TypeFlags());
    b.Field("m_Point", &T::m_Point);
    b.Field("m_Normal", &T::m_Normal);
    b.Field("m_ThisCollider", &T::m_ThisCollider);
    b.Field("m_OtherCollider", &T::m_OtherCollider);
    b.Method("get_point", &T::get_point);
    b.Method("get_normal", &T::get_normal);
    b.Method("get_thisCollider", &T::get_thisCollider);
    b.Method("get_otherCollider", &T::get_otherCollider);
}

RAVLEX_DEFINE_CLASS(TavixEngine::Collision, "TavixEngine.dll", "TavixEngine", "Collision")
{
    using T = TavixEngine::Collision;
    b.Field("m_RelativeVelocity", &T::m_RelativeVelocity);
    b.Field("m_Rigidbody", &T::m_Rigidbody);
    b.Field("m_Collider", &T::m_Collider);
    b.Field("m_Contacts", &T::m_Contacts);
    b.Method("get_relativeVelocity", &T::get_relativeVelocity);
    b.Method("get_rigidbody", &T::get_rigidbody);
    b.Method("get_collider", &T::get_collider);
    b.Method("get_contacts", &T::get_contacts);
}

RAVLEX_DEFINE_CLASS(TavixEngine::CharacterController, "TavixEngine.dll", "TavixEngine", "CharacterController")
{
    using T = TavixEngine::CharacterController;
    b.Parent<TavixEngine::Collider>();
    b.Method("Move", &T::Move);
    b.Method("get_isGrounded", &T::get_isGrounded);
}

RAVLEX_DEFINE_CLASS(TavixEngine::ControllerColliderHit, "TavixEngine.dll", "TavixEngine", "ControllerColliderHit")
{
    using T = TavixEngine::ControllerColliderHit;
    b.Field("m_Controller", &T::m_Controller);
    b.Field("m_Collider", &T::m_Collider);
    b.Field("m_Point", &T::m_Point);
    b.Field("m_Normal", &T::m_Normal);
    b.Field("m_MoveDirection", &T::m_MoveDirection);
    b.Field("m_MoveLength", &T::m_MoveLength);
    b.Field("m_Push", &T::m_Push);
    b.Method("get_controller", &T::get_controller);
    b.Method("get_collider", &T::get_collider);
    b.Method("get_point", &T::get_point);
    b.Method("get_normal", &T::get_normal);
    b.Method("get_moveDirection", &T::get_moveDirection);
    b.Method("get_moveLength", &T::get_moveLength);
}
