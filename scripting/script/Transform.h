// Transform: the script-side face of a transform: world and local pose, parent and children, conversions between
// the spaces, turning towards a point, moving and rotating by amounts, and finding a descendant by a name path.
#pragma once

#include "scripting/script/Matrix4x4.h"
#include "scripting/script/Object.h"
#include "scripting/script/Quaternion.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/IEnumerator.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace TavixEngine {

struct TransformChildEnumerator;

// The space argument of the movers: World moves along the world axes; any other value along the transform's own
// (MoveBy), while RotateByEuler turns about the local axes only for exactly Self.
enum class Space : int32_t { World = 0, Self = 1 };

// Every call raises NullReferenceException (empty message) on a null or destroyed transform.
struct Transform : Component {
    Transform() = default;
    RAVLEX_STAMP_CONSTRUCTOR(Transform, Component)

    Vector3 GetPosition();
    void SetPosition(Vector3 value);
    Vector3 GetLocalPosition();
    void SetLocalPosition(Vector3 value);
    Quaternion GetRotation();
    void SetRotation(Quaternion value);
    // The stored local rotation as it is (not normalised).
    Quaternion GetLocalRotation();
    void SetLocalRotation(Quaternion value);
    Vector3 GetLocalEulerAngles();
    void SetLocalEulerAngles(Vector3 value);
    Vector3 GetLocalScale();
    void SetLocalScale(Vector3 value);
    Matrix4x4 GetWorldToLocalMatrix();
    Matrix4x4 GetLocalToWorldMatrix();
    // World rotation as Euler angles in degrees, and back.
    Vector3 GetEulerAngles();
    void SetEulerAngles(Vector3 degrees);
    // The transform's z axis in world space.
    Vector3 GetForwardAxis();

    // Parenting is refused (nothing changes) for a parent inside this transform's own subtree, and logged while
    // the old or new parent's game object is being activated or deactivated.
    Transform* GetParent();
    // Keeps the world pose; a RectTransform warns that SetParent(parent, false) keeps its layout instead.
    void AssignParent(Transform* parent);
    void SetParentKeepWorld(Transform* parent);
    // worldPositionStays false keeps the local values.
    void SetParent(Transform* parent, bool worldPositionStays);

    // Moves by v: along the world axes for space World, along the transform's own for any other space.
    void MoveBy(int32_t space, Vector3 v);
    void MoveByLocal(Vector3 v);
    void MoveBySpace(Vector3 v, int32_t space);
    // Turns by Euler angles in degrees: about the local axes for space Self, about the world axes otherwise.
    void RotateByEuler(int32_t space, Vector3 degrees);
    void RotateByEulerLocal(Vector3 degrees);
    void RotateByEulerSpace(Vector3 degrees, int32_t space);

    // Turns the z axis towards the point with the y axis towards up; a point at the transform's own position
    // changes nothing. A null or destroyed target changes nothing either.
    void LookAtTransform(Transform* target, Vector3 worldUp);
    void LookAtPoint(Vector3 worldPosition, Vector3 worldUp);
    void LookAtPointUp(Vector3 worldPosition);

    // Rotation only, no scale.
    Vector3 TransformDirection(Vector3 direction);
    Vector3 TransformPoint(Vector3 point);
    Vector3 InverseTransformPoint(Vector3 point);

    // The children, the count read again on every step.
    TransformChildEnumerator* EnumerateChildren();
    // A descendant by a "/"-separated path of names ("" is this transform, ".." the parent, a leading "/" searches
    // the active root game objects); inactive children are found too. Null when nothing matches.
    Transform* Find(ravlex::String* name);
    Transform* FindChildAlias(ravlex::String* name);
    // TavixException "Transform child out of bounds" outside 0 to count - 1.
    Transform* GetChild(int32_t index);
    int32_t GetChildCount();
    int32_t get_childCount();
    void SetAsFirstSibling();
};

// The transform of a layout element; only its class matters to the script API here.
struct RectTransform : Transform {
    RectTransform() = default;
    RAVLEX_STAMP_CONSTRUCTOR(RectTransform, Transform)
};

// Walks a transform's children by index. MoveNext reads the child count each time, so children added or removed
// meanwhile change the walk; Current out of range raises the child-out-of-bounds TavixException.
struct TransformChildEnumerator : ravlex::Object, ravlex::IEnumerator {
    Transform* m_Transform = nullptr;
    int32_t m_CurrentIndex = -1;

    TransformChildEnumerator() = default;
    explicit TransformChildEnumerator(Transform* transform) : m_Transform(transform) {}

    bool MoveNext() override;
    ravlex::Object* get_Current() override;
    void Reset() override;
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::Transform)
RAVLEX_DECLARE_CLASS(TavixEngine::RectTransform)
RAVLEX_DECLARE_CLASS(TavixEngine::TransformChildEnumerator)
RAVLEX_DECLARE_CLASS(TavixEngine::Space)
