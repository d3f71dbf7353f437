// PhysicsPose: engine positions and rotations as the kit's poses, and the finiteness check every placement makes.
#pragma once

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "kits/physics/PhysMath.h"
#include "object/ObjectDefs.h"

inline physkit::Vec3 ToKitVector(const Vector3f& v)
{
    return {v.x, v.y, v.z};
}

inline Vector3f FromKitVector(physkit::Vec3 v)
{
    return Vector3f(v.x, v.y, v.z);
}

inline physkit::Pose MakeKitPose(const Vector3f& position, const Quaternionf& rotation)
{
    physkit::Pose pose;
    pose.M = physkit::MatrixFromQuat({rotation.x, rotation.y, rotation.z, rotation.w});
    pose.t = ToKitVector(position);
    return pose;
}

// False, with "Invalid parameter because it was infinity or nan." for the context object, when any element of the
// rotation or the translation is infinite or NaN.
bool IsFinitePose(const physkit::Pose& pose, InstanceID context);
