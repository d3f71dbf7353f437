// LODGroupManager: one entry per enabled LOD group, and per camera one 8-bit level mask per entry from the
// camera's position and projection, the LOD bias and the maximum LOD level.
#pragma once

#include <cstdint>

#include "core/LabeledArray.h"
#include "core/Vector3.h"

class LODGroup;
struct CullingParameters;

constexpr int32_t kMaximumLODLevels = 8;

struct LODGroupEntry
{
    Vector3f worldReferencePoint;
    float squaredCullThreshold = 0.0f;   // the largest level threshold, squared
    float thresholds[kMaximumLODLevels] = {};
    int32_t levelCount = 0;
    float bandWidth = 0.0f;
    LODGroup* group = nullptr;
};

class LODGroupManager
{
public:
    // Entry 0 exists from the start and belongs to no group.
    LODGroupManager();
    LODGroupManager(const LODGroupManager&) = delete;
    LODGroupManager& operator=(const LODGroupManager&) = delete;

    // Appends an entry for the group and tells the group its index.
    void AddGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    void UpdateGroup(int32_t index, LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    void SetWorldReferencePoint(int32_t index, const Vector3f& worldReferencePoint);
    // The last entry moves into the group's slot; its group (and that group's renderers' nodes) follow.
    void RemoveGroup(LODGroup& group);
    // One mask per entry into masks (sized to the entry count); entry 0's is always 0.
    void ComputeLODMasks(const CullingParameters& parameters, uint8_t* masks) const;

    int32_t GetEntryCount() const { return static_cast<int32_t>(entries.Size()); }
    const LODGroupEntry& GetEntry(int32_t index) const { return entries[static_cast<uint64_t>(index)]; }
    float GetLODBias() const { return lodBias; }
    void SetLODBias(float bias) { lodBias = bias; }
    int32_t GetMaximumLODLevel() const { return maximumLODLevel; }
    // Clamped to 0..7: the level becomes the shift of the first level's bit.
    void SetMaximumLODLevel(int32_t level);

private:
    LabeledArray<LODGroupEntry> entries;
    float lodBias = 1.0f;
    int32_t maximumLODLevel = 0;
};

// Null before CreateLODGroupManager (engine initialisation) and after DestroyLODGroupManager.
LODGroupManager* GetLODGroupManagerPtr();
LODGroupManager& GetLODGroupManager();
void CreateLODGroupManager();
void DestroyLODGroupManager();
// The quality settings' hooks.
void SetLODGroupManagerBias(float bias);
void SetLODGroupManagerMaximumLevel(int32_t level);
