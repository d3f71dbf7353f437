// AvatarConstant: what an avatar's constant holds that binding an animator to its scene reads: the skeleton with
// its parent links and identifiers, the skeleton's default pose, the name identifier of every node, the node of
// every human bone and the root-motion bone.
#pragma once

#include <cstdint>

#include "animation/kinemar/MathTypes.h"
#include "animation/kinemar/OffsetPtr.h"

namespace kinemar
{
namespace skeleton
{
struct Node
{
    int32_t m_ParentId = -1;  // the parent node's index; -1 for the root
    int32_t m_AxesId = -1;
};

struct Skeleton
{
    uint32_t m_Count = 0;
    OffsetPtr<Node> m_Node;
    uint32_t m_IDCount = 0;
    OffsetPtr<uint32_t> m_ID;  // one identifier per node: the path hash of its transform
};

struct SkeletonPose
{
    uint32_t m_Count = 0;
    OffsetPtr<math::xform> m_X;  // per node
};

// The first node with the identifier, or -1; also -1 without a skeleton.
inline int32_t SkeletonFindNode(const Skeleton* skeleton, uint32_t identifier)
{
    if (skeleton == nullptr)
        return -1;
    const uint32_t* ids = skeleton->m_ID.Get();
    for (uint32_t i = 0; i < skeleton->m_IDCount && ids != nullptr; ++i)
        if (ids[i] == identifier)
            return static_cast<int32_t>(i);
    return -1;
}
} // namespace skeleton

namespace animation
{
struct AvatarConstant
{
    OffsetPtr<skeleton::Skeleton> m_AvatarSkeleton;
    OffsetPtr<skeleton::SkeletonPose> m_AvatarSkeletonPose;
    uint32_t m_SkeletonNameIDCount = 0;
    OffsetPtr<uint32_t> m_SkeletonNameIDArray;  // one per skeleton node
    uint32_t m_HumanSkeletonIndexCount = 0;
    OffsetPtr<int32_t> m_HumanSkeletonIndexArray;  // per human bone its skeleton node, -1 when missing
    int32_t m_RootMotionBoneIndex = -1;            // a skeleton node, or -1

    uint32_t SkeletonNodeCount() const
    {
        const skeleton::Skeleton* skeleton = m_AvatarSkeleton.Get();
        return skeleton != nullptr ? skeleton->m_Count : 0;
    }
    // The pose of a node, or null.
    const math::xform* SkeletonPoseOf(int32_t node) const
    {
        const skeleton::SkeletonPose* pose = m_AvatarSkeletonPose.Get();
        if (pose == nullptr || node < 0 || static_cast<uint32_t>(node) >= pose->m_Count)
            return nullptr;
        return pose->m_X.Get() + node;
    }
};
} // namespace animation
} // namespace kinemar
