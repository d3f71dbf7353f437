// OcclusionCulling: what a camera's cull keeps of the occlusion kit (the visibility of its portal query) and the
// steps camera, light and shadow caster culling share to ask the kit.
#pragma once

#include <cstdint>
#include <vector>

#include "kits/occlusion/OcclusionKit.h"

struct CullingParameters;
struct CullResults;

// The camera's portal query result; list 0's visible indices are the kit's object list.
struct OcclusionVisibilityResult
{
    tavix::occlusion::OcclusionBuffer buffer;
    std::vector<int> clusterIndices;
    tavix::occlusion::IndexList objects;
    tavix::occlusion::IndexList clusters;
    tavix::occlusion::Visibility visibility;
};

// The kit camera of the parameters: world-to-clip, position, and the planes beyond the sixth as clip planes.
tavix::occlusion::Camera MakeOcclusionCamera(const CullingParameters& parameters);
// Gives the query the parameters' gate override, else the scene's gate states.
void ApplyOcclusionGateStates(const CullingParameters& parameters);
// The portal query of the camera into the results' visibility, then lists 0 to 4 through it. False when the
// query failed (the caller culls by frustum instead).
bool CullSceneWithOcclusion(CullingParameters& parameters, CullResults& results);
// Keeps, in order, the local lights (spheres x, y, z, radius) the camera's occlusion result lets through: first
// each sphere's box against the occlusion buffer, then the kit's sphere query over the survivors. Returns the
// indices into spheres.
std::vector<int> CullSpheresWithOcclusion(const CullingParameters& parameters, const std::vector<float>& spheres);
