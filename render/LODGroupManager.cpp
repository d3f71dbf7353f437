// LODGroupManager: the entries of the registered LOD groups and the per-camera level selection.
#include "render/LODGroupManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/InitCleanupRegistrar.h"
#include "render/Culling.h"
#include "render/LODGroup.h"

namespace
{
// Turns the level heights of registered groups into distance thresholds ahead of time, so that
// choosing levels for a camera takes a few comparisons per entry. AddGroup and UpdateGroup fill
// the entries; ComputeLODMasks reads them together with the bias and the maximum level. A group's
// index is its slot in the array, so removing an entry renumbers the group that fills the gap. One
// static instance lives between the create and destroy calls.
LODGroupManager* gLODGroupManager = nullptr;
constexpr float kLODPi = 3.1415927f;
constexpr float kLODTransitionEpsilon = 1e-5f;

InitCleanupRegistrar gLODGroupManagerRegistrar(&CreateLODGroupManager, &DestroyLODGroupManager);
} // namespace

LODGroupManager::LODGroupManager() : entries(kMemDynamicArray)
{
    // Takes slot 0, so groups start at 1 and index 0 is free to mean a group without an entry.
    entries.PushBack(LODGroupEntry{});
}

void LODGroupManager::AddGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize)
{
    const int32_t index = GetEntryCount();
    if (!entries.PushBack(LODGroupEntry{}))
    {
        // When the entry can't be stored, the group ends up at index 0 like a disabled one.
        group.SetManagerIndex(0);
        return;
    }
    group.SetManagerIndex(index);
    UpdateGroup(index, group, worldReferencePoint, worldSize);
}

void LODGroupManager::UpdateGroup(int32_t index, LODGroup& group, const Vector3f& worldReferencePoint,
                                  float worldSize)
{
    if (index <= 0 || index >= GetEntryCount())
        return;
    LODGroupEntry& entry = entries[static_cast<uint64_t>(index)];
    entry.worldReferencePoint = worldReferencePoint;
    entry.group = &group;
    const int32_t levelCount = std::min(group.GetLODCount(), kMaximumLODLevels);
    entry.levelCount = levelCount;
    float largest = 0.0f;
    for (int32_t k = 0; k < levelCount; ++k)
    {
        // With a world size of 2, a height of 0.5 gives the threshold 2 / 0.5 = 4 and a height of
        // 0.1 gives 20.
        const float height = group.GetLOD(k).screenRelativeHeight;
        // A height of 0 shows the level at any distance.
        entry.thresholds[k] = height != 0.0f ? worldSize / height : std::numeric_limits<float>::infinity();
        largest = std::max(largest, entry.thresholds[k]);
    }
    for (int32_t k = levelCount; k < kMaximumLODLevels; ++k)
        entry.thresholds[k] = 0.0f;
    entry.squaredCullThreshold = levelCount > 0 ? largest * largest : 0.0f;
    const float transition = group.GetScreenRelativeTransitionHeight();
    if (transition > kLODTransitionEpsilon && levelCount > 0)
    {
        const float first = group.GetLOD(0).screenRelativeHeight;
        // One width serves all levels. Size 1, first height 0.6 and transition 0.1 give 1 / 0.5 -
        // 1 / 0.6, about 0.33.
        entry.bandWidth = worldSize / (first - transition) - worldSize / first;
    }
    else
        entry.bandWidth = 0.0f;
}

void LODGroupManager::SetWorldReferencePoint(int32_t index, const Vector3f& worldReferencePoint)
{
    if (index > 0 && index < GetEntryCount())
        entries[static_cast<uint64_t>(index)].worldReferencePoint = worldReferencePoint;
}

void LODGroupManager::RemoveGroup(LODGroup& group)
{
    const int32_t index = group.GetManagerIndex();
    if (index <= 0 || index >= GetEntryCount())
        return;
    const int32_t last = GetEntryCount() - 1;
    // With entries 1 to 3, removing 1 copies entry 3 into slot 1 and tells its group. The removed
    // group's own index is left for UnregisterFromManager to reset.
    if (index != last)
    {
        entries[static_cast<uint64_t>(index)] = entries[static_cast<uint64_t>(last)];
        if (LODGroup* moved = entries[static_cast<uint64_t>(index)].group)
            moved->SetManagerIndex(index);
    }
    entries.ResizeDown(static_cast<uint64_t>(last));
}

void LODGroupManager::SetMaximumLODLevel(int32_t level)
{
    maximumLODLevel = std::clamp(level, 0, kMaximumLODLevels - 1);
}

void LODGroupManager::ComputeLODMasks(const CullingParameters& parameters, uint8_t* masks) const
{
    const int32_t count = GetEntryCount();
    if (count == 0)
        return;
    // The field of view becomes half an angle in radians: 90 degrees gives tan(pi / 4) = 1, so the
    // factor is 2 at bias 1. A bias of 2 halves it, which keeps detailed levels farther out.
    const float x = parameters.orthographic ? parameters.orthographicSize
                                            : std::tan(parameters.fieldOfView / 360.0f * 2.0f * kLODPi * 0.5f);
    const float factor = 2.0f * x / lodBias;
    const int32_t first = maximumLODLevel;
    masks[0] = 0;
    for (int32_t i = 1; i < count; ++i)
    {
        const LODGroupEntry& entry = entries[static_cast<uint64_t>(i)];
        uint32_t mask = 0;
        uint32_t bit = 1u << first;
        if (!parameters.orthographic)
        {
            const Vector3f offset = entry.worldReferencePoint - parameters.lodPosition;
            const float h = factor * factor * Dot(offset, offset);
            if (!(h > entry.squaredCullThreshold))
                for (int32_t k = first; k < entry.levelCount; ++k, bit <<= 1)
                {
                    if (!(h < entry.thresholds[k] * entry.thresholds[k]))
                        continue;
                    const float remaining = entry.thresholds[k] - std::sqrt(h);
                    // Near the end of a level's range the next level's bit is set too. With
                    // threshold 4, band 0.5 and scaled distance 3.8, 0.2 remain, so level 0 gives
                    // mask 3.
                    mask = entry.bandWidth != 0.0f && remaining < entry.bandWidth ? (bit | bit << 1) : bit;
                    break;
                }
        }
        else
        {
            for (int32_t k = first; k < entry.levelCount; ++k, bit <<= 1)
            {
                // Distance plays no part here. An orthographic size of 5 gives factor 10 at bias
                // 1, so thresholds 8 and 16 select level 1.
                if (!(factor < entry.thresholds[k]))
                    continue;
                const float remaining = entry.thresholds[k] - factor;
                mask = remaining < entry.bandWidth ? (bit | bit << 1) : bit;
                break;
            }
        }
        // In the band of level 7 the next bit would be 256; it is cut off and 128 stays.
        masks[i] = static_cast<uint8_t>(mask & 0xffu);
    }
}

LODGroupManager* GetLODGroupManagerPtr()
{
    return gLODGroupManager;
}

LODGroupManager& GetLODGroupManager()
{
    return *gLODGroupManager;
}

void CreateLODGroupManager()
{
    if (gLODGroupManager == nullptr)
        gLODGroupManager = new LODGroupManager();
}

void DestroyLODGroupManager()
{
    delete gLODGroupManager;
    // LODGroup tests for this null before it gives an entry back.
    gLODGroupManager = nullptr;
}

void SetLODGroupManagerBias(float bias)
{
    // Without a manager the value is dropped, and one created later starts at its defaults.
    if (gLODGroupManager != nullptr)
        gLODGroupManager->SetLODBias(bias);
}

void SetLODGroupManagerMaximumLevel(int32_t level)
{
    if (gLODGroupManager != nullptr)
        gLODGroupManager->SetMaximumLODLevel(level);
}
