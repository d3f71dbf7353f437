// AnimatorBindings: what connects an animator's evaluated values to its scene: every transform below the root
// found by its path hash, the avatar's skeleton nodes bound to live transforms, an animation set bound to
// transforms and properties with their default values, the values written back each frame, and destroyed
// targets dropped.
//
// Targets are kept by instance ID and looked up at every write, so no raw pointer outlives a call that can
// destroy; the destruction callbacks also clear the records at once.
#pragma once

#include <cstdint>
#include <vector>

#include "object/AnimationBinding.h"
#include "object/ObjectDefs.h"

class Transform;
struct AnimationSetBindings;

namespace kinemar
{
struct ValueArray;
struct ValueArrayConstant;
namespace memory
{
class KinemarAllocator;
}
namespace skeleton
{
struct SkeletonPose;
}
namespace animation
{
struct AvatarConstant;
struct ControllerConstant;
struct AnimationSet;
} // namespace animation
} // namespace kinemar

struct TransformPathEntry
{
    uint32_t pathHash = 0;
    Transform* transform = nullptr;  // valid only while the collecting call runs
    int32_t skeletonIndex = -1;
};

enum TransformPathLookup
{
    kLookupSkeletonNodes = 0,  // with a transform hierarchy: the node whose identifier is the path hash
    kLookupSkeletonNames = 1,  // optimized: the entry of the name identifiers equal to the path hash
};

// Depth first, each transform before its children; the root has hash 0.
void CollectTransformPaths(Transform& root, const kinemar::animation::AvatarConstant* avatar,
                           TransformPathLookup lookup, std::vector<TransformPathEntry>& out);
// The running path state of a child: its parent's state, "/" unless the parent is the root, then the name.
uint32_t AppendPathName(uint32_t parentState, bool parentIsRoot, const char* name);

struct ExposedTransform
{
    InstanceID transform = 0;
    int32_t nameIDIndex = -1;
    int32_t skeletonIndex = -1;
};

struct AvatarSkeletonBinding
{
    std::vector<InstanceID> nodeTransforms;  // per skeleton node; 0 when unbound
    uint32_t boundFlags = 0;                 // 3 when any node was bound
    std::vector<ExposedTransform> exposed;   // optimized layout only
    std::vector<InstanceID> callbackTargets;
};

struct BoundTransformRecord
{
    uint32_t kind = 0;     // 1 position, 2 rotation, 3 scale; 0 when cleared
    InstanceID target = 0;
    // Position among the bindings of its kind, which indexes the evaluated values; kept apart from the kind so a
    // cleared record does not shift the values of the records after it.
    int32_t kindIndex = -1;
};

struct SkeletonValueTriple
{
    int32_t position = -1;
    int32_t rotation = -1;
    int32_t scale = -1;
};

struct AnimatorBindingWorkspace
{
    kinemar::ValueArrayConstant* valueConstant = nullptr;  // the set's values that are written
    kinemar::ValueArray* defaultValues = nullptr;
    std::vector<SkeletonValueTriple> skeletonTriples;      // per avatar skeleton node
    std::vector<uint8_t> layerRootMotion;                  // per controller layer
    const kinemar::animation::AvatarConstant* avatar = nullptr;
    const kinemar::animation::ControllerConstant* controller = nullptr;
    const kinemar::animation::AnimationSet* animationSet = nullptr;
};

struct BoundAnimationSet
{
    uint32_t transformCount = 0;
    std::vector<BoundTransformRecord> transforms;
    std::vector<BoundProperty> floats;
    std::vector<InstanceID> floatTargets;       // beside floats: the target's ID, 0 when unbound
    std::vector<BoundProperty> references;
    std::vector<InstanceID> referenceTargets;
    uint32_t transformChangeMask = 0;
    bool hasRectTransform = false;
    AnimatorBindingWorkspace workspace;
    bool allConstantsSkipped = false;
    int32_t rootPositionIndex = -1;
    int32_t rootRotationIndex = -1;
    int32_t rootScaleIndex = -1;
    InstanceID root = 0;
    std::vector<InstanceID> callbackTargets;
};

AvatarSkeletonBinding* BindAvatarSkeleton(Transform& root, const kinemar::animation::AvatarConstant& avatar,
                                          kinemar::memory::KinemarAllocator& allocator);
AvatarSkeletonBinding* BindExposedTransforms(Transform& root, const kinemar::animation::AvatarConstant& avatar,
                                             kinemar::memory::KinemarAllocator& allocator);
// Removes the destruction callbacks; null is ignored.
void DestroyAvatarSkeletonBinding(AvatarSkeletonBinding* binding, kinemar::memory::KinemarAllocator& allocator);

BoundAnimationSet* BindAnimationSetToHierarchy(const AnimationSetBindings& set, Transform& root,
                                               const kinemar::animation::AvatarConstant* avatar,
                                               const kinemar::animation::ControllerConstant* controller,
                                               bool allowConstantOptimization,
                                               kinemar::memory::KinemarAllocator& allocator);
BoundAnimationSet* BindAnimationSetToSkeleton(const AnimationSetBindings& set, Transform& root,
                                              const kinemar::animation::AvatarConstant* avatar,
                                              const kinemar::animation::ControllerConstant* controller,
                                              bool allowConstantOptimization,
                                              kinemar::memory::KinemarAllocator& allocator);
void DestroyBoundAnimationSet(BoundAnimationSet* bound, kinemar::memory::KinemarAllocator& allocator);

// The transform bindings written each frame: the constant ones after the last that differs from the scene are
// dropped.
uint32_t CountTransformBindingsToWrite(const AnimationSetBindings& set, const std::vector<TransformPathEntry>& paths,
                                       const kinemar::animation::AvatarConstant* avatar, bool optimized);

// Per frame.
void FlushTransformChanges(const BoundAnimationSet& bound, const AvatarSkeletonBinding* skeleton);
void ApplyFloatValues(const BoundAnimationSet& bound, const kinemar::ValueArray& values);
void ApplyObjectReferenceValues(const BoundAnimationSet& bound, const kinemar::ValueArray& values);
// Records targeting the excluded object (the animator's own transform) are left to the root-motion step.
void ApplyTransformValues(const BoundAnimationSet& bound, const kinemar::ValueArray& values, InstanceID excluded);
bool HasRootTransformBinding(const BoundAnimationSet& bound);
void ApplyRootTransformValues(const BoundAnimationSet& bound, const kinemar::ValueArray& values);
void ApplySkeletonLocalPose(const AvatarSkeletonBinding& skeleton, const kinemar::skeleton::SkeletonPose& localPose);
void ApplyExposedTransforms(const AvatarSkeletonBinding& skeleton, const kinemar::skeleton::SkeletonPose& globalPose);

// Unit quaternion by the reciprocal square-root estimate refined twice.
void NormalizeQuaternion(float& x, float& y, float& z, float& w);
