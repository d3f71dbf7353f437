// Culling: what one camera sees of the culling scene. A cull tests five renderer lists (scene static, scene
// dynamic, scene-wide and per-camera intermediate renderers, terrain) against the camera's planes, layers, layer
// distances and LOD masks, and yields the visible indices and a record of each visible renderer.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/AABB.h"
#include "core/LabeledArray.h"
#include "core/Matrix4x4.h"
#include "core/Plane.h"
#include "core/Vector3.h"
#include "render/CullingScene.h"
#include "render/LightCulling.h"
#include "serialize/InstanceID.h"

class Camera;
class Shader;
struct CullResults;
struct OcclusionVisibilityResult;
struct ShadowCullData;

constexpr int32_t kMaxCullingPlanes = 10;
constexpr int32_t kCullingLayerCount = 32;

enum CullingListIndex : int32_t
{
    kCullListStatic = 0,
    kCullListDynamic = 1,
    kCullListSceneIntermediate = 2,
    kCullListCameraIntermediate = 3,
    kCullListTerrain = 4,
    kCullListCount = 5,
};

enum LayerCullMode : int32_t
{
    kLayerCullNone = 0,
    kLayerCullPlanar = 1,
    kLayerCullSpherical = 2,
};

// Request flag bits.
enum CullRequestFlags : uint32_t
{
    kCullEvenWhenInactive = 1,
    kCullUseOcclusion = 2,
    kCullLightsAndShadows = 4,
};

struct RendererCullList
{
    const AABB* bounds = nullptr;
    const SceneNode* nodes = nullptr;
    size_t count = 0;
};

// Visible indices of one list; the buffer is sized to the list up front so culling never grows it.
struct VisibleIndexList
{
    int32_t* indices = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    // A 16-byte aligned buffer of that capacity, count 0; false when it cannot be had.
    bool Allocate(int32_t newCapacity);
    void Free();
};

struct CullingParameters
{
    Vector3f lodPosition;
    float fieldOfView = 60.0f;
    float orthographicSize = 5.0f;
    int32_t pixelHeight = 0;
    Plane planes[kMaxCullingPlanes];
    int32_t planeCount = 0;
    uint32_t cullingMask = ~0u;
    float layerCullDistances[kCullingLayerCount] = {};
    int32_t layerCullMode = kLayerCullNone;
    bool orthographic = false;
    Vector3f lightDirection;
    Matrix4x4f worldToClip;
    Vector3f position;
    RendererCullList lists[kCullListCount];
    const uint8_t* lodMasks = nullptr;
    int32_t lodMaskCount = 0;
    bool useOcclusionCulling = false;
    bool occlusionUsable = false;
    bool occlusionUsableForLights = false;
    bool perObjectLightsNeeded = false;
    bool cullLights = false;
    int32_t renderingPath = 1;
    CullResults* results = nullptr;
    const void* occlusionData = nullptr;
    const uint32_t* gateStateOverride = nullptr;
    void* occlusionQuery = nullptr;
    int32_t occlusionQueryFlags = 0;
};

// A visible renderer as the render loops read it: its transform data copied once culling is done.
struct VisibleNode
{
    Matrix4x4f worldMatrix;
    AABB worldAABB;
    AABB localAABB;
    float inverseScale = 1.0f;
    int32_t transformType = 0;
    BaseRenderer* renderer = nullptr;   // null once the renderer is known to be gone
    InstanceID rendererID = 0;          // the component renderer's; 0 for intermediate renderers
    float lodFade = 0.0f;
};

struct CullRequest
{
    InstanceID camera = 0;
    Shader* replacementShader = nullptr;   // null: the camera's
    int32_t replacementTagID = 0;
    bool replacementTagSet = false;
    uint32_t flags = 0;                    // CullRequestFlags
    const uint32_t* gateStateOverride = nullptr;
    int32_t occlusionQueryFlags = 0;
};

// One camera render's cull; constructed empty, freed after the render.
struct CullResults
{
    CullResults();
    ~CullResults();
    CullResults(const CullResults&) = delete;
    CullResults& operator=(const CullResults&) = delete;

    VisibleIndexList visible[kCullListCount];
    LabeledArray<VisibleNode> visibleNodes;
    LabeledArray<int32_t> perObjectLightIndices;
    LabeledArray<int32_t> perObjectLightOffsets;
    LabeledArray<int32_t> shadowCastingLights;
    CullingParameters parameters;
    bool excludeLightmapped = false;
    LabeledArray<uint8_t> lodMasks;
    // List 4: filled by the terrain module for the camera.
    LabeledArray<SceneNode> terrainNodes;
    LabeledArray<AABB> terrainBounds;
    Shader* replacementShader = nullptr;
    int32_t replacementTagID = 0;
    bool replacementTagSet = false;
    bool culled = false;
    // The object unregister count when every renderer and light above was last known registered (at the fill or
    // at the last check); while the count stays there, nothing can have been destroyed and the check is skipped.
    uint64_t liveAtUnregisterCount = UINT64_MAX;
    // The camera's lights (when the request culls lights) and what they read of shadows; the per-node lists
    // above index into the set.
    VisibleLightSet lights;
    std::unique_ptr<ShadowCullData> shadowCullData;
    // Made when the cull takes occlusion data; what the kit saw from the camera.
    std::unique_ptr<OcclusionVisibilityResult> occlusionVisibility;
};

// The camera's part of the parameters: planes (near and far rebuilt from the transform when the view is the
// camera's own), position, projection values, culling mask and layer distances.
void CalculateCameraCullingParameters(Camera& camera, CullingParameters& outParameters);
// Whether a material of the renderer has a shader without a pre-pass subshader: the forward loop draws it after
// the pre-pass, with its own lights.
bool RendererNeedsForwardLights(const BaseRenderer& renderer);
// Fills the results' parameters and buffers for the request's camera; false when the camera is gone.
bool PrepareCullingParameters(const CullRequest& request, int32_t renderingPath, CullResults& results);
// Visible indices, visible nodes, visibility bookkeeping, "OnWillRenderObject" and the nodes' transform data.
void CullScene(CullingParameters& parameters, CullResults& results);
bool IsNodeVisible(const SceneNode& node, const AABB& bounds, const CullingParameters& parameters);
// Keeps, in order, the indices whose nodes are visible; returns the kept count.
int32_t FilterVisibleNodes(int32_t* indices, int32_t count, const SceneNode* nodes, const AABB* bounds,
                           const CullingParameters& parameters);

// The camera's lights for a finished scene cull: the visible light set, the shadow culling data and, when the
// path needs them, the per-node light lists.
void CullCameraLights(Camera& camera, CullResults& results);

// The camera's own cull as the render sequence runs it: dirty bounds first, then the cull into the results of
// this camera render (the registry's render call owns them; they live until the camera's render ends).
void CullCameraForRender(Camera& camera, CullResults& results);
// After a camera's render: its own intermediate renderers go.
void FinishCameraRender(InstanceID camera);
void FinishCameraRender(Camera& camera);
// Script callbacks may destroy any renderer or light the cull selected: after each of them the results forget
// the ones that are gone (a renderer record's renderer becomes null, a light is marked destroyed and its Light
// null), so nothing reads them.
void DropDestroyedCullObjects(CullResults& results);

// What the last cull of a camera saw, kept by instance ID after its results are gone. Only tests ask for it:
// nothing is kept until they switch the record on.
struct CameraCullRecord
{
    std::vector<int32_t> visible[kCullListCount];
    std::vector<InstanceID> visibleRenderers;   // component renderers only, in visible-node order
};
void SetCameraCullRecording(bool enabled);
const CameraCullRecord* GetLastCameraCull(InstanceID camera);
void ForgetCameraCulls();
