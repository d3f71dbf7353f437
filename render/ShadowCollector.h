// ShadowCollector: the forward path's screen-space collection of a directional light's shadows: every receiver's
// shadow-collector pass draws the light's shadow term into a screen-sized texture the receivers then read.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "render/RenderLoop.h"

class RenderTexture;
struct Matrix4x4f;
struct ShadowCullData;
struct VisibleLight;

// One receiver to collect, by record index, sorted by key: collector material hash (bits 63-32), batching key
// (31-16), transform type (15-14), depth of its centre through the camera's world-to-clip matrix (13-0).
struct ShadowCollectorItem
{
    uint64_t key;
    int32_t record;
};

// The items of the receivers (record indices into list) whose shader has a shadow-collector pass for the
// record's subshader (subShaders, by record), in key order.
void BuildCollectorKeys(const RenderObjectList& list, std::span<const int32_t> receivers,
                        std::span<const int32_t> subShaders, const Matrix4x4f& worldToClip,
                        std::vector<ShadowCollectorItem>& outItems);

struct ShadowCollectRequest
{
    const RenderObjectList* list = nullptr;
    std::span<const int32_t> receivers;
    std::span<const int32_t> subShaders;   // by record
    const VisibleLight* light = nullptr;
    const Matrix4x4f* worldToShadow = nullptr;   // four, from the map's render
    const ShadowCullData* dataCopy = nullptr;   // with the split state the map's render left in it
    bool soft = false;          // soft shadows are enabled
    bool dualLightmaps = false; // dual lightmaps in forward: the receivers' fade is taken off
    bool clearFirst = false;
};

// Collects the map (which goes back to the pool) into a new temporary texture the caller releases; for a
// soft-shadowed light that texture is blurred.
RenderTexture* CollectScreenSpaceShadows(RenderLoop& loop, RenderTexture* shadowMap,
                                         const ShadowCollectRequest& request);
