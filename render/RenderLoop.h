// RenderLoop: one camera's render of what its cull found visible. Visible renderers become one record per
// material slot, split into an opaque and a transparent list by render queue; each list is drawn by the rendering
// path's loop (forward here), with the custom renderers (halos, projectors) drawn when the loop reaches their queue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>

#include "core/LabeledArray.h"
#include "core/Matrix4x4.h"
#include "core/Vector3.h"
#include "core/Vector4.h"
#include "render/ImageFilters.h"

class Camera;
class RenderTexture;
class Material;
class Shader;
class CameraCustomRenderer;
class GfxDevice;
struct CullResults;
struct VisibleNode;

// Queues up to this one are opaque.
constexpr int32_t kLastOpaqueQueue = 2500;
constexpr int32_t kQueueRangeEnd = 5000;

enum RenderingPathIndex : int32_t
{
    kRenderPathVertexLit = 0,
    kRenderPathForward = 1,
    kRenderPathPrePass = 2,
};

// One drawable: one material slot of one visible renderer.
struct RenderObjectData
{
    Material* material;
    int16_t queue;
    int16_t subsetIndex;
    int16_t subShaderIndex;   // -1: the path's own subshader; else one of the replacement shader's
    int16_t materialIndex;
    uint16_t lightmapIndex;
    uint16_t secondarySortKey;
    int32_t staticBatchKey;   // 0: not statically batched
    float sortDistance;       // nearer is larger
    float viewDepth;          // positive in front of the camera
    const VisibleNode* node;
    Shader* shader;           // the replacement shader when there is one
    int32_t globalSortingKey; // low 16 bits sorting layer, high 16 bits sorting order
};
using RenderObjectList = LabeledArray<RenderObjectData>;

// Low 32 bits: record index. High 32 bits: pass index (0-7), light mode (8-15), first chosen pass of the object
// (24), the object has more than one chosen pass (25).
using PassEntry = uint64_t;
constexpr uint32_t kPassEntryFirstPass = 1u << 24;
constexpr uint32_t kPassEntryMultiPass = 1u << 25;
inline PassEntry MakePassEntry(uint32_t record, uint32_t flags)
{
    return (static_cast<uint64_t>(flags) << 32) | record;
}
inline uint32_t PassEntryRecord(PassEntry entry) { return static_cast<uint32_t>(entry); }
inline uint32_t PassEntryFlags(PassEntry entry) { return static_cast<uint32_t>(entry >> 32); }
inline int32_t PassEntryPassIndex(PassEntry entry) { return static_cast<int32_t>(PassEntryFlags(entry) & 0xFF); }
inline int32_t PassEntryLightMode(PassEntry entry)
{
    return static_cast<int32_t>((PassEntryFlags(entry) >> 8) & 0xFF);
}

// Draw orders over pass entries of one list (less-than predicates).
struct PassEntryOrder
{
    enum Kind : int32_t { kForwardOpaque, kForwardTransparent, kVertexLitOpaque, kVertexLitTransparent };
    const RenderObjectList* list;
    Kind kind;
    bool operator()(PassEntry a, PassEntry b) const;
};
// Sorts count pass entries of the list into the order's sequence (as std::sort with PassEntryOrder would), from
// keys worked out once per entry, so a comparison reads no record and no object.
void SortPassEntries(PassEntry* entries, size_t count, const RenderObjectList& list, PassEntryOrder::Kind kind);
// The pre-pass order sorts the records themselves.
bool ComparePrePassObjects(const RenderObjectData& a, const RenderObjectData& b);

// Custom renderers in queue order for one pass list: those keyed at or below a queue before its first record,
// the rest of the range after the list.
class CustomRendererCursor
{
public:
    CustomRendererCursor(const std::multimap<int32_t, CameraCustomRenderer*>* renderers, int32_t rangeFirst,
                         int32_t rangeEnd);
    // True when renderers were due before a record of this queue (the caller flushes before calling).
    bool NeedsFlushBefore(int32_t queue) const;
    void RenderUpTo(int32_t queue);
    void RenderRest();

private:
    const std::multimap<int32_t, CameraCustomRenderer*>* renderers;
    std::multimap<int32_t, CameraCustomRenderer*>::const_iterator next;
    int32_t lastQueue;
    int32_t rangeEnd;
};

class RenderLoop
{
public:
    explicit RenderLoop(Camera& camera);
    RenderLoop(const RenderLoop&) = delete;
    RenderLoop& operator=(const RenderLoop&) = delete;
    ~RenderLoop();

    // Builds and draws both lists of the cull in the path's order; the cull stays the caller's.
    void Run(int32_t renderingPath, const CullResults& cull);
    // Per-render set-up: the camera's view, position and sort mode; both lists emptied.
    void Prepare(bool hasReplacementShader);
    // Turns the cull's visible nodes into records of both lists.
    void BuildLists(const CullResults& cull);

    Camera& GetCamera() { return camera; }
    const RenderObjectList& GetOpaqueList() const { return opaque; }
    const RenderObjectList& GetTransparentList() const { return transparent; }
    const Matrix4x4f& GetViewMatrix() const { return viewMatrix; }
    int32_t GetQueueRangeFirst() const { return queueFirst; }
    int32_t GetQueueRangeEnd() const { return queueEnd; }
    const CullResults* GetCullResults() const { return cullResults; }

    // The camera's image filters: after the opaque queues (afterOpaque) or at the end, into the target (null: the
    // back buffer). A camera drawing straight to the screen has it grabbed into the filters' source first.
    // False when a filter destroyed the camera, and this loop with it.
    bool RenderImageFilters(RenderTexture* target, bool afterOpaque);
    ImageFilters& GetImageFilters() { return imageFilters; }
    // Temporaries taken during one camera render, all given back by ReleaseTempTextures after it.
    void HoldTempTexture(RenderTexture* texture);
    void ReleaseTempTextures();
    int32_t GetHeldTempTextureCount() const { return static_cast<int32_t>(heldTextures.size()); }
    // The camera's depth and depth-normals textures drawn from the list with the depth shaders, after the
    // pre-pass's left-overs (first call) and after the transparent list; nothing without a depth texture.
    void RenderDepthTexturePasses(RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
                                  const RenderObjectList& list, bool separateDepth, bool firstCall,
                                  uint32_t cameraRenderFlags);

private:
    Camera& camera;
    const CullResults* cullResults = nullptr;
    Matrix4x4f viewMatrix;
    Vector3f cameraPosition;
    bool sortOrthographic = false;
    bool hasReplacementShader = false;
    int32_t queueFirst = 0;
    int32_t queueEnd = kLastOpaqueQueue + 1;
    RenderObjectList opaque;
    RenderObjectList transparent;
    RenderObjectList leftOvers;   // the pre-pass's records for the forward loop
    ImageFilters imageFilters;
    // By instance ID; not capped, so a render holding more than a handful keeps and releases every one.
    std::vector<InstanceID> heldTextures;
};

// The replacement shader's subshader for a material's shader: 0 without a tag; with one, the first subshader whose
// tag carries the value of the material shader's active subshader. -1: the slot is not drawn.
int32_t ReplacementSubShaderIndex(const Shader* materialShader, const Shader& replacement, bool tagSet, int32_t tagID);

// The forward path's loop over one list: subshader choice (vertex-lit passes when there is no forward subshader),
// pass filtering, sorting, draw states compared for batching, custom renderers at their queues.
// collectedMainShadow: the pre-pass's screen-space shadows of the main light (or null), read instead of a map of
// its own on a device that collects shadows on screen; it stays the pre-pass's.
void RenderForwardList(RenderLoop& loop, const RenderObjectList& list, bool opaque, bool afterPrePass, bool linear,
                       bool clearFirst, RenderTexture* collectedMainShadow = nullptr);
struct ColorRGBAf;
// The render settings' ambient colour, its RGB made linear when rendering in linear space.
ColorRGBAf AmbientForLights(bool linear);
// Pass filter of the forward loop.
bool ForwardPassAllowed(uint32_t optionsMask, uint32_t requiredOptions, int32_t lightMode, bool lightmapped,
                        bool rgbmLightmaps, bool vertexLitFallback, bool hasPixelLights);
// Whether the LOD fade of a draw asks for the fade keyword (0.999 means no fade).
inline bool LodFadeKeywordOn(float lodFade) { return lodFade != 0.999f; }

// The vertex-lit loop's pass entries carry no light mode: bits 0-7 the pass index, then these markers.
constexpr uint32_t kVertexLitPassEntryFirstPass = 1u << 16;
constexpr uint32_t kVertexLitPassEntryMultiPass = 1u << 17;

struct VisibleLight;
class BaseRenderer;
// Render-path slots of a run-time shader's subshader table.
constexpr int32_t kPathSlotVertex = 0;
constexpr int32_t kPathSlotVertexLightmapped = 1;
constexpr int32_t kPathSlotForward = 2;
constexpr int32_t kPathSlotPrePass = 3;

// What the forward and vertex-lit loops keep per record of the list they draw.
struct LoopObjectData
{
    float inverseScale;
    float lodFade;
    uint64_t lightsOffset;   // of the object's light list in the loop's buffer
    int32_t subShader;
};

// The part of a draw's state both loops compare; consecutive equal states share a batch.
struct LoopDrawState
{
    int32_t rendererKind = -1;
    int32_t transformType = 0;
    float inverseScale = 0.0f;
    float lodFade = 0.0f;
    const Material* material = nullptr;
    const Shader* shader = nullptr;
    int32_t subShader = -1;
    int32_t passIndex = -1;
    int32_t lightmapIndex = 0;
    float lightmapST[4] = {0, 0, 0, 0};
    uint32_t customPropertiesHash = 0;
};
// Same renderer kind, transform type, material, shader, subshader, pass, lightmap index and tiling and property
// hash; inverse scales within 1e-6 and LOD fades within 0.0625.
bool LoopDrawStatesEqual(const LoopDrawState& a, const LoopDrawState& b);
// The shared state of a pass entry of the record; the lightmap tiling is (1, 1, 0, 0) for a static batch, whose
// vertices carry their own. Returns that tiling.
Vector4f FillLoopDrawState(LoopDrawState& state, const RenderObjectData& record, const LoopObjectData& data,
                           PassEntry entry, BaseRenderer& renderer);

struct VertexLitDrawState : LoopDrawState
{
    const uint8_t* vertexLights = nullptr;   // count, then the light pointers (SelectVertexLitLights' layout)
};
bool VertexLitDrawStateEqual(const VertexLitDrawState& a, const VertexLitDrawState& b);
// Pass filter of the vertex-lit loop.
bool VertexLitPassAllowed(uint32_t optionsMask, uint32_t requiredOptions, int32_t lightMode, bool lightmapped,
                          bool rgbmLightmaps);
// The vertex-lit path's loop over one list: per-vertex lights and lightmaps, no shadows, no pixel lights.
void RenderVertexLitList(RenderLoop& loop, const RenderObjectList& list, bool opaque, bool linear, bool clearFirst);
// The lights the cull found for the record's node; none when it built no per-node lists.
std::span<const int32_t> NodeLightIndices(const CullResults* cull, const VisibleNode* node);
// tavix_Scale's LOD fade and inverse scale, and the fade keyword.
void ApplyLodFade(GfxDevice& device, float inverseScale, float lodFade);
// Before a loop draws its list: the loop's view, the sRGB write, the camera's target cleared when asked. Gives the
// cursor of the custom renderers in the loop's queue range.
CustomRendererCursor BeginListDraw(RenderLoop& loop, GfxDevice& device, bool srgbWrite, bool clearFirst);
