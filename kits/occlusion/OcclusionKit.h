// OcclusionKit: portal and cell visibility. A level is a set of cells (boxes) joined by portals; each portal is a
// gate that can be open or closed. Visibility floods from the camera's cell through the open portals in view,
// narrowing the view at each portal to the part of the screen the portal covers. Objects, boxes, spheres and
// shadow casters are then tested against the cells reached. The byte format is in OcclusionFormat.md.
// Matrices are 16 floats, column-major (element (row, column) at [column * 4 + row]).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavix::occlusion {

constexpr uint32_t kFormatVersion = 2;
constexpr int kQueryFailed = 5;
constexpr int kMaxExtraPlanes = 4;

struct Box
{
    float min[3] = {0, 0, 0};
    float max[3] = {0, 0, 0};
};

// ---- Occlusion data ----

struct DataCell
{
    Box bounds;
};
struct DataObject
{
    int32_t userID = 0;
    int32_t cell = 0;
    Box bounds;
};
struct DataGate
{
    int32_t userID = 0;
    int32_t cellA = 0;
    int32_t cellB = 0;
    Box bounds;   // the opening; sight passes through it from one cell to the other
};

// What a bake produces; WriteOcclusionData turns it into the stored bytes.
struct DataDescription
{
    std::vector<DataCell> cells;
    std::vector<DataObject> objects;
    std::vector<DataGate> gates;
};

class OcclusionData;

// Null for bytes that are not occlusion data (bad magic, truncated, a count past the end, an index past its
// array). Data of an older version loads with a non-zero status and no content.
OcclusionData* LoadOcclusionData(const void* bytes, size_t size);
void FreeOcclusionData(OcclusionData* data);
// Size of the bytes it was loaded from; 0 for null.
size_t GetSizeInBytes(const OcclusionData* data);
// 0 for current data; 1 for an older format the caller must drop.
int GetStatus(const OcclusionData* data);
int GetObjectCount(const OcclusionData* data);
int GetObjectUserID(const OcclusionData* data, int index);
int GetGateCount(const OcclusionData* data);
int GetGateUserID(const OcclusionData* data, int index);
int GetClusterCount(const OcclusionData* data);
// One bit per gate, in whole 32-bit words.
size_t GetGateStateSize(const OcclusionData* data);
// The bytes LoadOcclusionData reads back as the description.
std::vector<uint8_t> WriteOcclusionData(const DataDescription& description);

// ---- Small value objects over caller memory ----

struct IndexList
{
    IndexList() = default;
    IndexList(int* inBuffer, int inCapacity, int inCount = 0) : buffer(inBuffer), capacity(inCapacity), count(inCount)
    {
    }
    int Size() const { return count < capacity ? count : capacity; }
    void SetCount(int inCount) { count = inCount; }

    int* buffer = nullptr;
    int capacity = 0;
    int count = 0;   // may exceed capacity when more entries were found than fit
};

// A set bit is an open gate.
struct GateStateVector
{
    GateStateVector(uint32_t* inWords, int inGateCount) : words(inWords), gateCount(inGateCount) {}
    void SetBit(int gate, bool open);
    bool IsOpen(int gate) const;

    uint32_t* words;
    int gateCount;
};

struct Camera
{
    float worldToClip[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float position[3] = {0, 0, 0};
    float depthRange = 0.0f;
    // Extra clip planes (normal x, y, z, d; inside when n.p + d >= 0).
    float extraPlanes[kMaxExtraPlanes][4] = {};
    int extraPlaneCount = 0;
};

// What a portal query saw: the camera, the reached cells and the screen rectangle seen of each.
class OcclusionBuffer
{
public:
    struct CellView
    {
        int cell;
        float rect[4];   // normalised device x0, y0, x1, y1
    };
    const OcclusionData* data = nullptr;
    Camera camera;
    std::vector<CellView> views;
    bool valid = false;
};

// Non-zero when the box may be visible: inside the camera's view and seen through a reached cell, or touching no
// cell at all (outside the baked level nothing hides it).
int TestBox(const OcclusionBuffer* buffer, const float* minCorner, const float* maxCorner, int flags);

struct Visibility
{
    IndexList* objects = nullptr;
    IndexList* clusters = nullptr;
    OcclusionBuffer* buffer = nullptr;
};

// ---- Query ----

class Query;

size_t GetQuerySize(const OcclusionData* data);
// Placement-builds the query in a block of GetQuerySize bytes; DestroyQuery before the block goes.
Query* CreateQuery(void* block, const OcclusionData* data);
void DestroyQuery(Query* query);
// Null: every gate open. The words must outlive the queries that use them.
void SetGateStates(Query* query, const GateStateVector* states);
// Fills the visibility; kQueryFailed when the camera stands in no cell. depthRangeMin, depthRangeMax and
// clusterLimit are kept for callers of the full form; only their defaults are meaningful here.
int QueryPortalVisibility(Query* query, int flags, Visibility* visibility, const Camera* camera, const void* reserved,
                          int reservedCount, float depthRangeMin, float depthRangeMax, int clusterLimit);
// Keeps in out the entries of indices whose sphere (x, y, z, radius, indexed by the entry) reaches a listed
// cluster or no cell at all. indices and out may be the same list.
void QuerySphereVisibility(const Query* query, const IndexList* indices, int flags, const float* spheres,
                           int sphereCount, const IndexList* clusters, IndexList* out);

// Shadow casters of a directional light into what the camera sees.
class ShadowCasterQuery;
size_t GetShadowCasterQuerySize(const OcclusionData* data);
// block: GetShadowCasterQuerySize bytes, aligned to 16. boxes: min/max pairs of the dynamic renderers;
// candidates: the dynamic ones the camera sees.
ShadowCasterQuery* PrepareShadowCasters(void* block, const OcclusionData* data, const Visibility* cameraVisibility,
                                        const float* towardsLight, const Box* boxes, int boxCount,
                                        const IndexList* candidates, const void* reserved);
void DestroyShadowCasterQuery(ShadowCasterQuery* casters);
// Data objects whose shadow can fall into a reached cell.
void QueryStaticShadowCasters(const Query* query, const ShadowCasterQuery* casters, IndexList* out, int flags,
                              int reserved);
// Boxes (indices into the prepared box list) that the camera sees or whose shadow can fall into a reached cell.
void QueryDynamicShadowCasters(const Query* query, const ShadowCasterQuery* casters, IndexList* out,
                               const Box* boxes, int boxCount);

} // namespace tavix::occlusion
