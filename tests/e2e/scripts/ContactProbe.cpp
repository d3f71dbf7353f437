// ContactProbe: heights, contact points and normals go to the log as the bits of their floats, which lose nothing.
#include "tests/e2e/scripts/ContactProbe.h"

#include "scripting/script/Debug.h"
#include "scripting/script/Transform.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <cstring>

namespace e2e_scripts {

namespace {

// Gives the float's bit pattern as a decimal number: 1.0f is 0x3F800000 and becomes "1065353216".
// Going from uint32_t to int64_t keeps patterns with the sign bit positive: -1.0f is 0xBF800000
// and becomes "3212836864", which would print as a negative number from an int32_t.
ravlex::String* Bits(float value)
{
    uint32_t bits = 0;
    // memcpy reads the bits within the language's aliasing rules, which a cast between pointer
    // types would break.
    std::memcpy(&bits, &value, sizeof(bits));
    return ravlex::Int64ToString(static_cast<int64_t>(bits));
}

// The name of a collider's game object, or "null" for a collider that is gone.
ravlex::String* NameOf(TavixEngine::Collider* collider)
{
    return TavixEngine::Alive(collider) ? collider->get_name() : ravlex::StringNew("null");
}

} // namespace

void ContactProbe::FixedUpdate()
{
    auto* transform = static_cast<TavixEngine::Transform*>(ravlex::NullCheck(GetTransform()));
    TavixEngine::Debug::Log(ravlex::StringConcat({ravlex::StringNew("Contact: "), get_name(),
                                                  ravlex::StringNew(" fixed "), ravlex::Int32ToString(m_Steps),
                                                  ravlex::StringNew(" "), Bits(transform->GetPosition().y)}));
    // Raised after the line is logged, so the first line says 0. A contact message that arrives
    // after the line "fixed 4" and before the next FixedUpdate therefore carries the count 5.
    ++m_Steps;
}

void ContactProbe::OnCollisionEnter(TavixEngine::Collision* collision) { LogCollision("OnCollisionEnter", collision); }
void ContactProbe::OnCollisionExit(TavixEngine::Collision* collision) { LogCollision("OnCollisionExit", collision); }
void ContactProbe::OnTriggerEnter(TavixEngine::Collider* other) { LogTrigger("OnTriggerEnter", other); }
void ContactProbe::OnTriggerExit(TavixEngine::Collider* other) { LogTrigger("OnTriggerExit", other); }

// Builds one line in three parts: a head with the names, the relative velocity with the contact
// count, then a group for each contact. Each StringConcat makes a new string from the line so far,
// so the order of the statements is the order of the fields that a reader of the log must expect.
void ContactProbe::LogCollision(const char* message, TavixEngine::Collision* collision)
{
    ravlex::NullCheck(collision);
    ravlex::ArrayOf<TavixEngine::ContactPoint>* contacts = collision->get_contacts();
    // A null array counts as no contacts: the line then ends in " 0" and the loop below is
    // skipped.
    const int32_t count = contacts != nullptr ? static_cast<int32_t>(contacts->Length()) : 0;
    // Built on the stack, where the collector sees every part.
    TavixEngine::Rigidbody* body = collision->get_rigidbody();
    const TavixEngine::Vector3 velocity = collision->get_relativeVelocity();
    ravlex::String* line = ravlex::StringConcat(
        {ravlex::StringNew("Contact: "), get_name(), ravlex::StringNew(" "), ravlex::StringNew(message),
         ravlex::StringNew(" "), ravlex::Int32ToString(m_Steps), ravlex::StringNew(" "),
         NameOf(collision->get_collider()), ravlex::StringNew(" "),
         TavixEngine::Alive(body) ? body->get_name() : ravlex::StringNew("null")});
    for (float value : {velocity.x, velocity.y, velocity.z})
        line = ravlex::StringConcat({line, ravlex::StringNew(" "), Bits(value)});
    // The count comes before the contacts, so a reader knows how many groups of fields follow.
    line = ravlex::StringConcat({line, ravlex::StringNew(" "), ravlex::Int32ToString(count)});
    // Each contact adds eight fields, the point, the normal and two names, so a count of 2 means
    // 16 more fields after it.
    for (int32_t i = 0; i < count; ++i)
    {
        const TavixEngine::ContactPoint& contact = (*contacts)[i];
        for (float value : {contact.m_Point.x, contact.m_Point.y, contact.m_Point.z, contact.m_Normal.x,
                            contact.m_Normal.y, contact.m_Normal.z})
            line = ravlex::StringConcat({line, ravlex::StringNew(" "), Bits(value)});
        line = ravlex::StringConcat({line, ravlex::StringNew(" "), NameOf(contact.get_thisCollider()),
                                     ravlex::StringNew(" "), NameOf(contact.get_otherCollider())});
    }
    // Logged once at the end, so a collision stays one line however many contacts it has.
    TavixEngine::Debug::Log(line);
}

// A trigger brings a collider but no contacts or velocity, so the line ends at the name. A null
// argument needs no check here, as NameOf writes it as "null".
void ContactProbe::LogTrigger(const char* message, TavixEngine::Collider* other)
{
    TavixEngine::Debug::Log(ravlex::StringConcat({ravlex::StringNew("Contact: "), get_name(), ravlex::StringNew(" "),
                                                  ravlex::StringNew(message), ravlex::StringNew(" "),
                                                  ravlex::Int32ToString(m_Steps), ravlex::StringNew(" "),
                                                  NameOf(other)}));
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::ContactProbe, "Assembly-CSharp.dll", "E2E", "ContactProbe")
{
    using T = e2e_scripts::ContactProbe;
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_Steps", &T::m_Steps, ravlex::FieldAttributes::Private);
    b.Method("FixedUpdate", &T::FixedUpdate);
    b.Method("OnCollisionEnter", &T::OnCollisionEnter);
    b.Method("OnCollisionExit", &T::OnCollisionExit);
    b.Method("OnTriggerEnter", &T::OnTriggerEnter);
    b.Method("OnTriggerExit", &T::OnTriggerExit);
}
