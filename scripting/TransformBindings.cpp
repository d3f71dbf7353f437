// TransformBindings: the engine's implementations of TavixEngine.Transform's internal calls. Every call turns its
// script object into the transform first (NullReferenceException with an empty message for a null or destroyed
// one); the script math types cross as the engine's own, whose layouts the math bindings hold identical.
#include "scripting/ScriptBindings.h"

#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingObjectConversions.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/ScriptingRuntime.h"
#include "scripting/script/Matrix4x4.h"
#include "scripting/script/Quaternion.h"
#include "scripting/script/TransformBindings.h"
#include "scripting/script/Vector3.h"

#include "core/Matrix3x3.h"
#include "core/Matrix4x4.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "object/Transform.h"

#include <bit>
#include <string>

namespace {

namespace Script = TavixEngine;

template <class To, class From>
To SameLayout(const From& value)
{
    static_assert(sizeof(To) == sizeof(From));
    return std::bit_cast<To>(value);
}

Transform& TransformOf(ravlex::Object* self)
{
    return ScriptingObjectToTransformOrThrow(self);
}

// Below this length a look direction has no direction.
constexpr float kLookAtMinimumLength = 1e-5f;

void SetParentOfScriptTransform(ravlex::Object* self, ravlex::Object* parent, int32_t options)
{
    Transform& transform = TransformOf(self);
    // A null or destroyed parent makes the transform a root.
    transform.SetParent(ScriptingObjectToTransform(parent), options);
}

} // namespace

namespace TransformBindings {

void Transform_INTERNAL_get_position(ravlex::Object* self, Script::Vector3* out)
{
    *out = SameLayout<Script::Vector3>(TransformOf(self).GetWorldPosition());
}

void Transform_INTERNAL_set_position(ravlex::Object* self, Script::Vector3* value)
{
    TransformOf(self).SetWorldPosition(SameLayout<Vector3f>(*value));
}

void Transform_INTERNAL_get_localPosition(ravlex::Object* self, Script::Vector3* out)
{
    *out = SameLayout<Script::Vector3>(TransformOf(self).GetLocalPosition());
}

void Transform_INTERNAL_set_localPosition(ravlex::Object* self, Script::Vector3* value)
{
    TransformOf(self).SetLocalPosition(SameLayout<Vector3f>(*value));
}

void Transform_INTERNAL_get_localEulerAngles(ravlex::Object* self, Script::Vector3* out)
{
    *out = SameLayout<Script::Vector3>(TransformOf(self).GetLocalEulerAngles());
}

void Transform_INTERNAL_set_localEulerAngles(ravlex::Object* self, Script::Vector3* value)
{
    TransformOf(self).SetLocalEulerAngles(SameLayout<Vector3f>(*value));
}

void Transform_INTERNAL_get_rotation(ravlex::Object* self, Script::Quaternion* out)
{
    *out = SameLayout<Script::Quaternion>(TransformOf(self).GetWorldRotation());
}

void Transform_INTERNAL_set_rotation(ravlex::Object* self, Script::Quaternion* value)
{
    TransformOf(self).SetWorldRotation(SameLayout<Quaternionf>(*value));
}

void Transform_INTERNAL_get_localRotation(ravlex::Object* self, Script::Quaternion* out)
{
    *out = SameLayout<Script::Quaternion>(TransformOf(self).GetLocalRotation());
}

void Transform_INTERNAL_set_localRotation(ravlex::Object* self, Script::Quaternion* value)
{
    TransformOf(self).SetLocalRotation(SameLayout<Quaternionf>(*value));
}

void Transform_INTERNAL_get_localScale(ravlex::Object* self, Script::Vector3* out)
{
    *out = SameLayout<Script::Vector3>(TransformOf(self).GetLocalScale());
}

void Transform_INTERNAL_set_localScale(ravlex::Object* self, Script::Vector3* value)
{
    TransformOf(self).SetLocalScale(SameLayout<Vector3f>(*value));
}

ravlex::Object* Transform_get_parentInternal(ravlex::Object* self)
{
    return GetOrCreateScriptingObject(TransformOf(self).GetParent());
}

void Transform_set_parentInternal(ravlex::Object* self, ravlex::Object* parent)
{
    SetParentOfScriptTransform(self, parent, kSetParentKeepWorldPose);
}

void Transform_SetParent(ravlex::Object* self, ravlex::Object* parent, bool worldPositionStays)
{
    SetParentOfScriptTransform(self, parent, worldPositionStays ? kSetParentKeepWorldPose : kSetParentKeepLocalValues);
}

void Transform_INTERNAL_get_worldToLocalMatrix(ravlex::Object* self, Script::Matrix4x4* out)
{
    *out = SameLayout<Script::Matrix4x4>(TransformOf(self).GetWorldToLocalMatrix());
}

void Transform_INTERNAL_get_localToWorldMatrix(ravlex::Object* self, Script::Matrix4x4* out)
{
    *out = SameLayout<Script::Matrix4x4>(TransformOf(self).GetLocalToWorldMatrix());
}

// Turns the transform's z axis towards the point, its y axis into the plane of that direction and the up vector.
// When the up vector gives no plane (it lies along the direction), the shortest turn from the z axis is taken
// instead; a point at the transform's own position gives no direction and changes nothing.
void Transform_INTERNAL_CALL_LookAt(ravlex::Object* self, Script::Vector3* worldPosition, Script::Vector3* worldUp)
{
    Transform& transform = TransformOf(self);
    const Vector3f forward = SameLayout<Vector3f>(*worldPosition) - transform.GetWorldPosition();
    Quaternionf rotation = Quaternionf::Identity();
    if (!LookRotationToQuaternion(forward, SameLayout<Vector3f>(*worldUp), rotation))
    {
        const float length = Magnitude(forward);
        if (length <= kLookAtMinimumLength)
            return;
        Matrix3x3f turn;
        turn.SetFromToRotation(Vector3f(0.0f, 0.0f, 1.0f), forward / length);
        MatrixToQuaternion(turn, rotation);
    }
    transform.SetWorldRotation(rotation);
}

Script::Vector3 Transform_INTERNAL_CALL_TransformDirection(ravlex::Object* self, Script::Vector3* direction)
{
    return SameLayout<Script::Vector3>(TransformOf(self).TransformDirection(SameLayout<Vector3f>(*direction)));
}

Script::Vector3 Transform_INTERNAL_CALL_TransformPoint(ravlex::Object* self, Script::Vector3* point)
{
    return SameLayout<Script::Vector3>(TransformOf(self).TransformPoint(SameLayout<Vector3f>(*point)));
}

Script::Vector3 Transform_INTERNAL_CALL_InverseTransformPoint(ravlex::Object* self, Script::Vector3* point)
{
    return SameLayout<Script::Vector3>(TransformOf(self).InverseTransformPoint(SameLayout<Vector3f>(*point)));
}

int32_t Transform_get_childCount(ravlex::Object* self)
{
    return TransformOf(self).GetChildCount();
}

void Transform_SetAsFirstSibling(ravlex::Object* self)
{
    TransformOf(self).SetAsFirstSibling();
}

// Inactive children are found too; nothing found is null, never an exception.
ravlex::Object* Transform_Find(ravlex::Object* self, ravlex::String* name)
{
    Transform& transform = TransformOf(self);
    const std::string path = ScriptingStringToUTF8(name);
    return GetOrCreateScriptingObject(transform.FindByPath(path.c_str()));
}

ravlex::Object* Transform_GetChild(ravlex::Object* self, int32_t index)
{
    Transform& transform = TransformOf(self);
    if (index < 0 || index >= transform.GetChildCount())
        RaiseTavixException("Transform child out of bounds");
    return GetOrCreateScriptingObject(transform.GetChildAt(index));
}

int32_t Transform_GetChildCount(ravlex::Object* self)
{
    return TransformOf(self).GetChildCount();
}

} // namespace TransformBindings

RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_TRANSFORM_CALLS, TransformBindings, RegisterTransformBindings)
