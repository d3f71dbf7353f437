// LightCulling: which lights matter to one camera and to each of its visible renderers. The camera's set holds
// the directional lights (the main one first), then the spot and point lights on screen, then those just off it,
// each with bounds, a screen rectangle and a shadow decision; per-node lists index into it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/AABB.h"
#include "core/ColorRGBA.h"
#include "core/LabeledArray.h"
#include "core/Matrix4x4.h"
#include "core/Rect.h"
#include "serialize/InstanceID.h"

class Light;
class GfxDevice;
struct GfxRectInt;
struct CullingParameters;
struct ShadowCullData;

// A light's values as one cull reads them, copied from the light when the cull starts.
struct LightCullSource
{
    Light* light = nullptr;              // borrowed for one camera render
    InstanceID instanceID = 0;
    int32_t type = 2;                    // Light type: 0 spot, 1 directional, 2 point, 3 area
    Matrix4x4f lightToWorld;             // position and rotation, no scale
    Matrix4x4f worldToLight;             // its inverse
    float range = 10.0f;
    float spotAngle = 30.0f;             // degrees, full cone
    float spotCotangent = 0.0f;          // of half the spot angle
    float spotSecant = 1.0f;
    float intensity = 1.0f;
    ColorRGBAf color{1, 1, 1, 1};        // as stored (gamma)
    uint32_t cullingMask = ~0u;
    int32_t renderMode = 0;              // 0 automatic, 1 always per pixel, 2 never per pixel
    int32_t lightmappingMode = 0;        // effective: 2 for area lights, 0 unless actually baked
    int32_t shadowType = 0;              // 0 none, 1 hard, 2 soft
    float shadowStrength = 1.0f;
    bool hasCookie = false;
    bool hasEffect = true;

    Vector3f Position() const { return lightToWorld.GetPosition(); }
    Vector3f Forward() const { return lightToWorld.GetAxisZ(); }
};

int32_t EffectiveLightmappingMode(int32_t type, int32_t lightmapping, bool actuallyLightmapped);
// Intensity times the colour's luminance (gamma values).
float LightLuminanceImportance(const LightCullSource& source);

struct VisibleLight
{
    Light* light = nullptr;
    const int32_t* shadowEntry = nullptr;    // set by the camera cull when the light casts shadows
    bool castsShadows = false;               // within shadow range; VisibleLightCastsShadows adds the type
    bool onScreen = false;
    int32_t lightmappingMode = 0;
    uint32_t cullingMask = ~0u;
    bool intersectsNear = false;
    bool intersectsFar = false;
    AABB bounds;
    Rectf screenRect;                        // fractions of the viewport, origin bottom-left
    bool hasCookie = false;
    int32_t renderMode = 0;
    int32_t type = 0;
    bool offScreen = false;
    float fade = 1.0f;                       // 1 on screen; falls to 0 one radius outside the view
    bool destroyed = false;                  // a script destroyed the light after the cull: it lights nothing
    LightCullSource source;
};

// The one test every render loop asks: the light is within shadow range (castsShadows, set by the cull), its shadow
// type asks for shadows, and no script destroyed it since the cull.
bool VisibleLightCastsShadows(const VisibleLight& light);

struct VisibleLightSet
{
    VisibleLightSet();
    VisibleLightSet(const VisibleLightSet&) = delete;
    VisibleLightSet& operator=(const VisibleLightSet&) = delete;
    void Clear();

    LabeledArray<VisibleLight> lights;
    bool hasMainLight = false;
    uint64_t directionalCount = 0;
    uint64_t onScreenSpotCount = 0;
    uint64_t onScreenPointCount = 0;
    uint64_t offScreenSpotCount = 0;
    uint64_t offScreenPointCount = 0;
};

// The registered lights in registry order, as culling reads them.
void GatherLightCullSources(std::vector<LightCullSource>& out);
// Whether the scene's lightmaps are dual (realtime lights near, baked far).
bool IsDualLightmapsMode();

// Fills the set from the lights in registry order; an unsupported type is reported and left out.
void CullLights(const CullingParameters& parameters, const ShadowCullData& shadowData,
                std::span<const LightCullSource> lights, VisibleLightSet& out);

struct NodeLightQuery
{
    const AABB* worldAABB = nullptr;
    const AABB* localAABB = nullptr;
    const Matrix4x4f* worldMatrix = nullptr;
    int32_t rendererKind = 0;
    uint32_t layerBit = 1;
    bool excludeAutoLights = false;
    bool dualLightmaps = false;
    float inverseScale = 1.0f;
};
// Appends the indices of the set's lights that may light one visible node.
void CollectNodeLights(const VisibleLightSet& lights, const NodeLightQuery& node, LabeledArray<int32_t>& out);

// Viewport rectangle of a spot or point light's volume; false when nothing of it lies in front of the near plane.
bool ComputeLightScreenRect(const ShadowCullData& data, const LightCullSource& light, Rectf& outRect);
// Scissors the device to a light's rectangle inside a pixel viewport.
void SetLightScissorRect(const Rectf& rect, const Rectf& viewport, bool noOffset, int32_t screenHeight,
                         GfxDevice& device);
void SetOrClearScissor(bool enable, const GfxRectInt& rect, GfxDevice& device);
