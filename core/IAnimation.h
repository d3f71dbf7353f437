// IAnimation: what the core and other modules may ask of the animator module; installed in the module registry.
#pragma once

#include <cstdint>

class Object;
struct Matrix4x4f;
// The same type as the job scheduler's job function.
using JobFunction = void* (*)(void* userData);

// One animator-driven skeleton's skin matrices, computed on a worker thread by the module's skin-pose job:
// output[i] = root x node[map[i]] x bindPoses[i] (no bind pose when bindPoses is null).
struct SkinPoseJob
{
    const void* avatarPose = nullptr;
    const uint16_t* skeletonIndices = nullptr;
    float rootMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};   // column-major
    int32_t boneCount = 0;
    const Matrix4x4f* bindPoses = nullptr;
    Matrix4x4f* output = nullptr;
};

class IAnimation
{
public:
    virtual ~IAnimation() = 0;

    // The animator's current avatar pose, or null while it has none. Opaque outside the module.
    virtual const void* GetAnimatorPose(Object& animator);
    // World matrices of the skeleton nodes the map names, in the animator's current pose; false when the animator
    // cannot answer.
    virtual bool GetSkeletonWorldMatrices(Object& animator, const uint16_t* skeletonIndices, int32_t count,
                                          Matrix4x4f* outMatrices);
    // The job that turns a skin-pose record into skin matrices: each node's matrix from the pose's translation,
    // normalised rotation and scale, then root x node x bind pose. Null when the module has none.
    virtual JobFunction GetSkinPoseJobFunction() { return nullptr; }
    // Maps each bone-name hash to a node of the animator's skeleton. On a miss the module logs why and answers
    // false; false too while the animator has no avatar data.
    virtual bool BindSkeletonIndices(Object& animator, const uint32_t* boneNameHashes, int32_t count,
                                     uint16_t* outSkeletonIndices);
};

inline IAnimation::~IAnimation() = default;

inline const void* IAnimation::GetAnimatorPose(Object&)
{
    return nullptr;
}

inline bool IAnimation::GetSkeletonWorldMatrices(Object&, const uint16_t*, int32_t, Matrix4x4f*)
{
    return false;
}

inline bool IAnimation::BindSkeletonIndices(Object&, const uint32_t*, int32_t, uint16_t*)
{
    return false;
}
