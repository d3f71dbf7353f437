// ShadowCasterCulling: the casters one light can shadow receivers with: the caster volume (the camera's shadow
// frustum planes the light cannot shine into, plus silhouette planes through the frustum edges and the light),
// the light's list cull and caster filter, and the caster parts (every material slot with a shadow-caster pass).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/AABB.h"
#include "core/LabeledArray.h"
#include "core/Plane.h"
#include "render/Culling.h"

struct Matrix4x4f;
struct LightCullSource;
struct ShadowCullData;
class Material;
class Shader;

// One caster of the current light.
struct ShadowCaster
{
    const SceneNode* node = nullptr;
    const AABB* bounds = nullptr;   // world bounds, in the scene's bounds array
    size_t firstPart = 0;           // into the light's ShadowCasterPart list
    size_t endPart = 0;
    int32_t splitMask = 1;          // bit k: drawn into split k (or into the current cube face)
};

// One material slot of a caster that has a shadow-caster pass.
struct ShadowCasterPart
{
    int32_t subsetIndex = 0;
    int32_t subShaderIndex = 0;
    Shader* shader = nullptr;       // the pass shader: the replacement shader when there is one
    Material* material = nullptr;
};

using ShadowCasterList = LabeledArray<ShadowCaster>;
using ShadowCasterPartList = LabeledArray<ShadowCasterPart>;

// The caster volume of a light from six frustum planes (left, right, bottom, top, near, far). lightVector is the
// direction a directional light travels, else the light's position. A set mask flag keeps that plane out.
// Writes at most kMaxCullingPlanes planes and returns their count.
int32_t CalculateShadowCasterCullPlanes(const Plane frustumPlanes[6], const Matrix4x4f& inverseCullingMatrix,
                                        const Vector3f& eyePosition, int32_t lightType, const Vector3f& lightVector,
                                        const bool planeMask[6], float nearScale, float farScale,
                                        Plane outPlanes[kMaxCullingPlanes]);
// The volume over the shadow planes, unmasked, with the far corners pulled in to the shadow range.
int32_t CalculateLightShadowCasterCullPlanes(const ShadowCullData& data, const LightCullSource& light,
                                             Plane outPlanes[kMaxCullingPlanes]);

// Whether a node may cast this light's shadows at all: it casts shadows, is not lightmapped when lightmapped
// casters are excluded, lies in both culling masks and within its layer's cull distance.
bool IsShadowCasterCandidate(const ShadowCullData& data, uint32_t lightCullingMask, bool excludeLightmapped,
                             const SceneNode& node, const AABB& bounds);

// The light's casters per renderer list, the lists sized by the caller to the cull's lists. Directional lights
// ask the occlusion kit when the camera's cull could use occlusion data; the others take the list cull.
void CullShadowCasters(const LightCullSource& light, const ShadowCullData& data, bool excludeLightmapped,
                       VisibleIndexList outLists[kCullListCount]);
// A directional light's casters from the occlusion kit: static casters by the data's objects, dynamic ones from
// the camera's visible dynamic renderers and the bounds of lists 1 to 4; each list then through the node filter.
// False (lists untouched) without the camera's occlusion result.
bool CullShadowCastersWithOcclusion(const CullingParameters& parameters, VisibleIndexList outLists[kCullListCount]);

// Casters and their parts from the culled lists; directional casters that touch the camera planes grow
// inOutCastersBounds.
void GenerateShadowCasterParts(const LightCullSource& light, const ShadowCullData& data,
                               const VisibleIndexList lists[kCullListCount], MinMaxAABB& inOutCastersBounds,
                               ShadowCasterList& outCasters, ShadowCasterPartList& outParts);
