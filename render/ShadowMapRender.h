// ShadowMapRender: one light's shadow map for one camera render: the map taken from the temporary texture pool,
// its casters found, its view fitted (directional splits in one atlas, six cube faces, one spot view) and its
// casters drawn with their shadow-caster passes in sorted batches.
#pragma once

#include <cstdint>

#include "core/AABB.h"
#include "render/ShadowCasterCulling.h"

class RenderTexture;
struct Matrix4x4f;
struct ShadowCullData;
struct VisibleLight;

// The map holding the light's shadows for the receivers inside receiverBounds, or null when the light casts no
// shadows in this render (no receivers, no casters, no memory, no device support). The caller hands the map back
// to the pool. data is the render loop's own copy: its split state is filled here. Matrices of splits beyond
// the split count are zero.
RenderTexture* RenderShadowMap(ShadowCullData& data, const VisibleLight& light, const MinMaxAABB& receiverBounds,
                               bool excludeLightmapped, Matrix4x4f outWorldToShadow[4]);

// Marks the casters of the static and dynamic lists seen this frame in the culling scene, which tells renderers
// seen for the first time. When that ran callbacks (true), the lists keep only casters still alive and in the
// scene, and the camera's cull records forget destroyed renderers and lights. Lists not over the scene's own
// nodes are left alone.
bool ReportShadowCastersVisible(const ShadowCullData& data, VisibleIndexList lists[kCullListCount]);

// Draws the parts of every caster whose split mask has the split's bit, sorted by their 64-bit key; returns the
// number of parts drawn.
int32_t RenderShadowCasters(int32_t split, const ShadowCasterList& casters, const ShadowCasterPartList& parts,
                            const ShadowCullData& data);

// The sort key of one part: caster state key (bits 63-32), batching key (31-16), transform type (15-14) and the
// depth of the caster's centre through the culling matrix (13-0).
uint64_t ShadowCasterSortKey(uint32_t casterStateKey, uint32_t batchingKey, int32_t transformType,
                             const Vector3f& boundsCenter, const Matrix4x4f& cullingMatrix);
