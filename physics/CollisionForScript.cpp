// CollisionForScript: the script Collision and its ContactPoint array, filled field by field; every native object
// goes across as its script object.
#include "physics/CollisionForScript.h"

#include <cstddef>

#include "physics/Collider.h"
#include "physics/ContactMessages.h"
#include "physics/Rigidbody.h"
#include "render/RenderScriptValues.h"
#include "scripting/CommonScriptingClasses.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/ScriptingRuntime.h"
#include "scripting/script/Collision.h"

namespace
{
namespace Script = TavixEngine;

// Builds the managed Collision object for one receiver of a queued collision record. The two
// receivers share that record, so velocity, normal and collider order are picked by the flipped
// byte at conversion time and not stored twice. ProcessQueuedMessages must have set the record's
// contacts pointer first. Script objects are filled through their native struct layouts, which is
// why the sizes are checked at compile time.
static_assert(sizeof(Script::Vector3) == sizeof(Vector3f));
static_assert(sizeof(Script::ContactPoint) == 40, "the engine writes contact points by this stride");

Script::Collider* ScriptCollider(Collider* collider)
{
    return reinterpret_cast<Script::Collider*>(GetOrCreateScriptingObject(collider));
}
} // namespace

ScriptingObjectPtr ConvertCollisionForScript(const CollisionRecord& record)
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    if (manager == nullptr)
        return nullptr;
    const CommonScriptingClasses& classes = manager->GetCommonClasses();
    if (classes.collision == nullptr || classes.contactPoint == nullptr)
        return nullptr;
    // Sent to side 0 the record shows side 1, and the other way round.
    const int other = record.flipped != 0 ? 0 : 1;
    // The record stores side 0's velocity minus side 1's, and each receiver gets the other side's
    // velocity relative to its own. With side 0 at 5 and side 1 at 2 along x, the stored value is
    // 3: side 0 receives -3 and side 1 receives 3.
    const float sign = record.flipped != 0 ? 1.0f : -1.0f;
    auto* collision = reinterpret_cast<Script::Collision*>(ScriptingObjectNew(classes.collision));
    if (collision == nullptr)
        return nullptr;
    collision->m_RelativeVelocity = ToScript(record.relativeVelocity * sign);
    collision->m_Rigidbody = reinterpret_cast<Script::Rigidbody*>(GetOrCreateScriptingObject(record.bodies[other]));
    collision->m_Collider = ScriptCollider(record.colliders[other]);
    // A record without points yields a zero-length array; its null contacts pointer is then not
    // read, because the loop below does not run.
    ScriptingArrayPtr contacts = ScriptingArrayNew(classes.contactPoint, static_cast<int32_t>(record.contactCount));
    collision->m_Contacts = reinterpret_cast<ravlex::ArrayOf<Script::ContactPoint>*>(contacts);
    for (uint32_t i = 0; i < record.contactCount; ++i)
    {
        const ContactPointRecord& point = record.contacts[i];
        auto* element = static_cast<Script::ContactPoint*>(
            ScriptingArrayElementAddress(contacts, static_cast<int32_t>(i), sizeof(Script::ContactPoint)));
        element->m_Point = ToScript(point.point);
        // Seen from side 1 the normal points the other way and the two colliders trade places.
        element->m_Normal = ToScript(record.flipped != 0 ? -point.normal : point.normal);
        element->m_ThisCollider = ScriptCollider(record.flipped != 0 ? point.otherCollider : point.thisCollider);
        element->m_OtherCollider = ScriptCollider(record.flipped != 0 ? point.thisCollider : point.otherCollider);
    }
    return collision;
}
