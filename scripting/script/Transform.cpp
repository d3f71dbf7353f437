// Transform: the script-side methods over the Transform bindings file. Values go to the engine by the address of a
// local copy and come back through one.
#include "scripting/script/Transform.h"

#include "scripting/script/Debug.h"
#include "scripting/script/TransformBindings.h"

#include "kits/ravlex/ClassBuilder.h"

namespace TavixEngine {

namespace {
// Carries pose, hierarchy and direction calls from script objects to the engine, through wrappers
// expanded from TAVIX_TRANSFORM_CALLS. No pose is stored here: simple accessors make one engine
// call, while MoveBy and RotateByEuler read the current pose, compute the new one and write it
// back. World Euler angles and the forward axis are worked out from GetRotation.
// TransformChildEnumerator walks children through GetChildCount and GetChild, and the class blocks
// at the end make the methods known to scripts by name.
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_TRANSFORM_CALLS)

Transform* AsTransform(ravlex::Object* object)
{
    // The cast is not checked at run time, so it may be used only on results that are a Transform,
    // a class derived from it such as RectTransform, or null, which stays null.
    return static_cast<Transform*>(object);
}

const char kRectTransformParentWarning[] =
    "The parent of a RectTransform is being set through the parent property, which keeps its world position, "
    "rotation and scale. Use SetParent with worldPositionStays false to keep its local layout instead.";
} // namespace

Vector3 Transform::GetPosition()
{
    // Serves as the output buffer: the engine writes through its address before the copy is
    // returned.
    Vector3 value;
    Transform_INTERNAL_get_position(this, &value);
    return value;
}

void Transform::SetPosition(Vector3 value) { Transform_INTERNAL_set_position(this, &value); }

Vector3 Transform::GetLocalPosition()
{
    Vector3 value;
    Transform_INTERNAL_get_localPosition(this, &value);
    return value;
}

void Transform::SetLocalPosition(Vector3 value) { Transform_INTERNAL_set_localPosition(this, &value); }

Quaternion Transform::GetRotation()
{
    Quaternion value;
    Transform_INTERNAL_get_rotation(this, &value);
    return value;
}

void Transform::SetRotation(Quaternion value) { Transform_INTERNAL_set_rotation(this, &value); }

Quaternion Transform::GetLocalRotation()
{
    Quaternion value;
    Transform_INTERNAL_get_localRotation(this, &value);
    return value;
}

void Transform::SetLocalRotation(Quaternion value) { Transform_INTERNAL_set_localRotation(this, &value); }

Vector3 Transform::GetLocalEulerAngles()
{
    Vector3 value;
    Transform_INTERNAL_get_localEulerAngles(this, &value);
    return value;
}

// Local angles have their own engine call, unlike the world angles in SetEulerAngles, which are
// turned into a quaternion here first.
void Transform::SetLocalEulerAngles(Vector3 value) { Transform_INTERNAL_set_localEulerAngles(this, &value); }

Vector3 Transform::GetLocalScale()
{
    Vector3 value;
    Transform_INTERNAL_get_localScale(this, &value);
    return value;
}

void Transform::SetLocalScale(Vector3 value) { Transform_INTERNAL_set_localScale(this, &value); }

Matrix4x4 Transform::GetWorldToLocalMatrix()
{
    Matrix4x4 value;
    Transform_INTERNAL_get_worldToLocalMatrix(this, &value);
    return value;
}

Matrix4x4 Transform::GetLocalToWorldMatrix()
{
    Matrix4x4 value;
    Transform_INTERNAL_get_localToWorldMatrix(this, &value);
    return value;
}

Vector3 Transform::GetEulerAngles()
{
    // Derived from the world rotation at each call, so the result reflects the parents' rotation
    // too.
    return GetRotation().GetEulerAngles();
}

void Transform::SetEulerAngles(Vector3 degrees)
{
    // Only the resulting rotation is stored, not the three numbers. Writing 370 about y leaves the
    // same orientation as 10, so GetEulerAngles need not return what was set.
    SetRotation(Quaternion::EulerFromDegrees(degrees.x, degrees.y, degrees.z));
}

Vector3 Transform::GetForwardAxis()
{
    // Rotates the unit axis by the world rotation alone, so the transform's scale does not change
    // its length. With a turn of 90 degrees about y, (0, 0, 1) becomes (1, 0, 0).
    return Quaternion::RotateVector(GetRotation(), Vector3::GetForwardAxis());
}

Transform* Transform::GetParent()
{
    return AsTransform(Transform_get_parentInternal(this));
}

void Transform::AssignParent(Transform* parent)
{
    // The cast also matches classes derived from RectTransform. The warning does not stop the
    // call: the parent is set either way. SetParent and SetParentKeepWorld do not pass through
    // here and so give no such warning.
    if (dynamic_cast<RectTransform*>(this) != nullptr)
        Debug::LogAsWarningWithContext(ravlex::StringNew(kRectTransformParentWarning), this);
    Transform_set_parentInternal(this, parent);
}

void Transform::SetParentKeepWorld(Transform* parent)
{
    // The true is worldPositionStays, the flag SetParent lets the caller choose.
    Transform_SetParent(this, parent, true);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays)
{
    Transform_SetParent(this, parent, worldPositionStays);
}

void Transform::MoveBy(int32_t space, Vector3 v)
{
    const Vector3 position = GetPosition();
    // TransformDirection only rotates, so the step keeps the length of v whatever the scale. At
    // (1, 0, 0), turned 90 degrees about y, v = (0, 0, 2) ends at (3, 0, 0) for Self and at (1, 0,
    // 2) for World.
    const Vector3 step = space != static_cast<int32_t>(Space::World) ? TransformDirection(v) : v;
    SetPosition(Vector3::Add(position, step));
}

void Transform::MoveByLocal(Vector3 v) { MoveBy(static_cast<int32_t>(Space::Self), v); }
// The parameter order is swapped between the two forms; MoveBy takes the space first.
void Transform::MoveBySpace(Vector3 v, int32_t space) { MoveBy(space, v); }

// About the world axes the turn q becomes Inverse(r) * q * r in the transform's own frame, applied after r.
void Transform::RotateByEuler(int32_t space, Vector3 degrees)
{
    const Quaternion turn = Quaternion::EulerFromVector(degrees);
    if (space == static_cast<int32_t>(Space::Self))
    {
        // Multiplying on the right applies the turn in the transform's own frame, so it goes about
        // the axes as they now stand.
        SetLocalRotation(Quaternion::Multiply(GetLocalRotation(), turn));
        return;
    }
    // The rotation is read three times, all before the write below, so each read sees the same r.
    // The final product r * Inverse(r) * q * r reduces to q * r, the turn about the world axes.
    // For a transform turned 90 degrees about z, a turn about y uses world y here, while the Self
    // branch uses its own y, which points along world -x.
    const Quaternion inWorld = Quaternion::Multiply(Quaternion::Multiply(Quaternion::Inverse(GetRotation()), turn),
                                                    GetRotation());
    SetRotation(Quaternion::Multiply(GetRotation(), inWorld));
}

void Transform::RotateByEulerLocal(Vector3 degrees) { RotateByEuler(static_cast<int32_t>(Space::Self), degrees); }
void Transform::RotateByEulerSpace(Vector3 degrees, int32_t space) { RotateByEuler(space, degrees); }

void Transform::LookAtTransform(Transform* target, Vector3 worldUp)
{
    // Must come before the read of the target's position, which raises on a null or destroyed
    // target.
    if (!ExistsOperator(target))
        return;
    LookAtPoint(target->GetPosition(), worldUp);
}

void Transform::LookAtPoint(Vector3 worldPosition, Vector3 worldUp)
{
    // Both vectors are parameters held by value, so their addresses are good for the call and the
    // caller's copies are not touched.
    Transform_INTERNAL_CALL_LookAt(this, &worldPosition, &worldUp);
}

void Transform::LookAtPointUp(Vector3 worldPosition)
{
    LookAtPoint(worldPosition, Vector3::GetUpAxis());
}

Vector3 Transform::TransformDirection(Vector3 direction)
{
    return Transform_INTERNAL_CALL_TransformDirection(this, &direction);
}

Vector3 Transform::TransformPoint(Vector3 point)
{
    return Transform_INTERNAL_CALL_TransformPoint(this, &point);
}

Vector3 Transform::InverseTransformPoint(Vector3 point)
{
    return Transform_INTERNAL_CALL_InverseTransformPoint(this, &point);
}

TransformChildEnumerator* Transform::EnumerateChildren()
{
    // The new enumerator starts at index -1, before the first child, so MoveNext has to run before
    // get_Current.
    return ravlex::New<TransformChildEnumerator>(this);
}

Transform* Transform::Find(ravlex::String* name) { return AsTransform(Transform_Find(this, name)); }
// Makes the same engine call as Find, so the two give equal results.
Transform* Transform::FindChildAlias(ravlex::String* name) { return AsTransform(Transform_Find(this, name)); }
Transform* Transform::GetChild(int32_t index) { return AsTransform(Transform_GetChild(this, index)); }
int32_t Transform::GetChildCount() { return Transform_GetChildCount(this); }
int32_t Transform::get_childCount() { return Transform_get_childCount(this); }
void Transform::SetAsFirstSibling() { Transform_SetAsFirstSibling(this); }

bool TransformChildEnumerator::MoveNext()
{
    // The count is read before the index moves; if that read raises, the index is unchanged. With
    // two children the index goes 0, 1, 2 and the results are true, true, false. If three children
    // shrink to one after the first step, index 1 is no longer below the count and the walk ends.
    const int32_t count = ravlex::NullCheck(m_Transform)->GetChildCount();
    ++m_CurrentIndex;
    return m_CurrentIndex < count;
}

ravlex::Object* TransformChildEnumerator::get_Current()
{
    // Asks for the child anew at each call, so two reads at one index can differ if the children
    // were reordered between them.
    return ravlex::NullCheck(m_Transform)->GetChild(m_CurrentIndex);
}

void TransformChildEnumerator::Reset()
{
    m_CurrentIndex = -1;
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::Transform, "TavixEngine.dll", "TavixEngine", "Transform")
{
    using TavixEngine::Transform;
    // Component is the registered parent, matching the C++ base; the two must change together.
    b.Parent<TavixEngine::Component>();
    b.Method("GetPosition", &Transform::GetPosition);
    b.Method("SetPosition", &Transform::SetPosition);
    b.Method("GetLocalPosition", &Transform::GetLocalPosition);
    b.Method("SetLocalPosition", &Transform::SetLocalPosition);
    b.Method("GetRotation", &Transform::GetRotation);
    b.Method("SetRotation", &Transform::SetRotation);
    b.Method("GetLocalRotation", &Transform::GetLocalRotation);
    b.Method("SetLocalRotation", &Transform::SetLocalRotation);
    b.Method("GetLocalEulerAngles", &Transform::GetLocalEulerAngles);
    b.Method("SetLocalEulerAngles", &Transform::SetLocalEulerAngles);
    b.Method("GetLocalScale", &Transform::GetLocalScale);
    b.Method("SetLocalScale", &Transform::SetLocalScale);
    b.Method("GetWorldToLocalMatrix", &Transform::GetWorldToLocalMatrix);
    b.Method("GetLocalToWorldMatrix", &Transform::GetLocalToWorldMatrix);
    b.Method("GetEulerAngles", &Transform::GetEulerAngles);
    b.Method("SetEulerAngles", &Transform::SetEulerAngles);
    b.Method("GetForwardAxis", &Transform::GetForwardAxis);
    b.Method("GetParent", &Transform::GetParent);
    b.Method("AssignParent", &Transform::AssignParent);
    b.Method("SetParentKeepWorld", &Transform::SetParentKeepWorld);
    b.Method("SetParent", &Transform::SetParent);
    b.Method("MoveBy", &Transform::MoveBy);
    b.Method("MoveByLocal", &Transform::MoveByLocal);
    b.Method("MoveBySpace", &Transform::MoveBySpace);
    b.Method("RotateByEuler", &Transform::RotateByEuler);
    b.Method("RotateByEulerLocal", &Transform::RotateByEulerLocal);
    b.Method("RotateByEulerSpace", &Transform::RotateByEulerSpace);
    b.Method("LookAtTransform", &Transform::LookAtTransform);
    b.Method("LookAtPoint", &Transform::LookAtPoint);
    b.Method("LookAtPointUp", &Transform::LookAtPointUp);
    b.Method("TransformDirection", &Transform::TransformDirection);
    b.Method("TransformPoint", &Transform::TransformPoint);
    b.Method("InverseTransformPoint", &Transform::InverseTransformPoint);
    b.Method("EnumerateChildren", &Transform::EnumerateChildren);
    b.Method("Find", &Transform::Find);
    b.Method("FindChildAlias", &Transform::FindChildAlias);
    b.Method("GetChild", &Transform::GetChild);
    b.Method("GetChildCount", &Transform::GetChildCount);
    b.Method("get_childCount", &Transform::get_childCount);
    b.Method("SetAsFirstSibling", &Transform::SetAsFirstSibling);
}

RAVLEX_DEFINE_CLASS(TavixEngine::RectTransform, "TavixEngine.dll", "TavixEngine", "RectTransform")
{
    // Adds no methods of its own; scripts reach the Transform ones through the parent.
    b.Parent<TavixEngine::Transform>();
}

RAVLEX_DEFINE_CLASS(TavixEngine::TransformChildEnumerator, "TavixEngine.dll", "TavixEngine", "TransformChildEnumerator")
{
    using TavixEngine::TransformChildEnumerator;
    b.Interface<ravlex::IEnumerator>().Flags(ravlex::TypeAttributes::Sealed);
    // The fields are registered as private, so scripts are meant to move the walk through the
    // three methods below.
    b.Field("m_Transform", &TransformChildEnumerator::m_Transform, ravlex::FieldAttributes::Private);
    b.Field("m_CurrentIndex", &TransformChildEnumerator::m_CurrentIndex, ravlex::FieldAttributes::Private);
    b.VirtualMethod("MoveNext", &TransformChildEnumerator::MoveNext);
    b.VirtualMethod("get_Current", &TransformChildEnumerator::get_Current);
    b.VirtualMethod("Reset", &TransformChildEnumerator::Reset);
}

// Scripts store the space as a value of its own type (tween arguments test it by type).
RAVLEX_DEFINE_CLASS(TavixEngine::Space, "TavixEngine.dll", "TavixEngine", "Space")
{
    b.Value("World", TavixEngine::Space::World);
    b.Value("Self", TavixEngine::Space::Self);
}
