// Collision: registration of the collision records and of the physics component classes in the engine's library.
#include "scripting/script/Collision.h"

#include "scripting/script/MathValueConventions.h"

RAVLEX_DEFINE_CLASS(TavixEngine::Rigidbody, "TavixEngine.dll", "TavixEngine", "Rigidbody")
{
    b.Parent<TavixEngine::Component>();
}

RAVLEX_DEFINE_CLASS(TavixEngine::Collider, "TavixEngine.dll", "TavixEngine", "Collider")
{
    b.Parent<TavixEngine::Component>();
}

RAVLEX_DEFINE_CLASS(TavixEngine::BoxCollider, "TavixEngine.dll", "TavixEngine", "BoxCollider")
{
    b.Parent<TavixEngine::Collider>();
}

RAVLEX_DEFINE_CLASS(TavixEngine::SphereCollider, "TavixEngine.dll", "TavixEngine", "SphereCollider")
{
    b.Parent<TavixEngine::Collider>();
}

RAVLEX_DEFINE_CLASS(TavixEngine::CapsuleCollider, "TavixEngine.dll", "TavixEngine", "CapsuleCollider")
{
    b.Parent<TavixEngine::Collider>();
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
