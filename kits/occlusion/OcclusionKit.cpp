// OcclusionKit: loading and writing the baked bytes, the portal flood and the tests against the cells it reaches.
#include "kits/occlusion/OcclusionKit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace tavix::occlusion {

namespace {

// The baked bytes start with this tag, then five 32-bit words: version, cell count, object count,
// gate count and one more that loading does not read. Cells, objects and gates follow back to
// back, with no padding.
constexpr char kMagic[4] = {'T', 'V', 'O', 'C'};
// Four tag bytes and five words of four make 24. A cell is a box of six floats, an object adds two
// integers in front of its box (8 + 24), and a gate adds three (12 + 24). A change to a record
// must change its size here, in the loader and in the writer together.
constexpr size_t kHeaderSize = 24;
constexpr size_t kCellSize = 24;
constexpr size_t kObjectSize = 32;
constexpr size_t kGateSize = 36;
// Far above any baked level; keeps the size arithmetic of hostile counts from overflowing.
constexpr uint32_t kMaxCount = 1u << 24;
// Bounds the recursion of Flood. A cell reached at this depth is still recorded, but its gates are
// not followed.
constexpr int kMaxFloodDepth = 64;
// Clip-space w at or below this is treated as at or behind the eye, where dividing by it would
// explode or flip the sign.
constexpr float kMinW = 1e-6f;

// Builds the value from little-endian bytes one at a time, so neither the host's byte order nor
// the pointer's alignment matters. The bytes 01 02 00 00 give 513.
uint32_t ReadU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
int32_t ReadI32(const uint8_t* p) { return static_cast<int32_t>(ReadU32(p)); }
float ReadF32(const uint8_t* p)
{
    const uint32_t bits = ReadU32(p);
    float value;
    // Copying the bits reinterprets them as a float without breaking the aliasing rules.
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}
// The exact inverse of ReadU32, lowest byte first.
void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutF32(std::vector<uint8_t>& out, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    PutU32(out, bits);
}

// A box with finite corners, min not above max.
bool ReadBox(const uint8_t* p, Box& box)
{
    for (int i = 0; i < 3; ++i)
    {
        box.min[i] = ReadF32(p + 4 * i);
        box.max[i] = ReadF32(p + 12 + 4 * i);
        // The finite checks are needed besides the order check: a NaN compares false with
        // everything, so it would pass min > max unnoticed.
        if (!std::isfinite(box.min[i]) || !std::isfinite(box.max[i]) || box.min[i] > box.max[i])
            return false;
    }
    return true;
}
void PutBox(std::vector<uint8_t>& out, const Box& box)
{
    for (float f : box.min)
        PutF32(out, f);
    for (float f : box.max)
        PutF32(out, f);
}

// Comparisons are strict, so boxes that merely touch count as overlapping. This keeps a box lying
// on a shared cell wall in both cells.
bool BoxesOverlap(const Box& a, const Box& b)
{
    for (int i = 0; i < 3; ++i)
        if (a.max[i] < b.min[i] || a.min[i] > b.max[i])
            return false;
    return true;
}
bool BoxContains(const Box& box, const float* p)
{
    for (int i = 0; i < 3; ++i)
        if (p[i] < box.min[i] || p[i] > box.max[i])
            return false;
    return true;
}

// A point is on the inner side of a plane when x, y and z times the first three values, plus the
// fourth, is at least 0.
struct Planes
{
    float p[6 + kMaxExtraPlanes][4];
    int count = 0;
};

// The six view planes of a world-to-clip matrix (left, right, bottom, top, near, far), then the extra planes.
Planes CameraPlanes(const Camera& camera)
{
    Planes planes;
    const float* m = camera.worldToClip;
    // The matrix is stored column by column and multiplies column vectors, so row r of column c is
    // at c * 4 + r.
    auto row = [m](int r, int c) { return m[c * 4 + r]; };
    // A point is in view when each clip coordinate lies between -w and w. The left plane is
    // therefore row 3 plus row 0 (w + x >= 0), and the right one row 3 minus row 0. The planes are
    // not normalised, which is enough because only the sign of the result is used.
    const int sign[6] = {1, -1, 1, -1, 1, -1};
    const int axis[6] = {0, 0, 1, 1, 2, 2};
    for (int i = 0; i < 6; ++i)
    {
        for (int c = 0; c < 4; ++c)
            planes.p[i][c] = row(3, c) + sign[i] * row(axis[i], c);
    }
    planes.count = 6;
    // Both limits apply, so a count above the array's size is cut off and a negative one adds
    // nothing.
    for (int i = 0; i < camera.extraPlaneCount && i < kMaxExtraPlanes; ++i)
    {
        std::memcpy(planes.p[planes.count], camera.extraPlanes[i], sizeof(planes.p[0]));
        ++planes.count;
    }
    return planes;
}

// False means the box lies wholly outside at least one plane. True does not mean it is inside: a
// large box near a corner of the view can pass every plane without being seen, which errs towards
// visible.
bool BoxInsidePlanes(const Planes& planes, const Box& box)
{
    for (int i = 0; i < planes.count; ++i)
    {
        const float* n = planes.p[i];
        float reach = n[3];
        // Takes the corner farthest along the plane's normal. For normal (1, 0, 0) and offset -5,
        // a box with x from 2 to 6 reaches 6 - 5 = 1 and passes, while one from 2 to 4 reaches -1
        // and is out.
        for (int a = 0; a < 3; ++a)
            reach += n[a] * (n[a] >= 0.0f ? box.max[a] : box.min[a]);
        if (reach < 0.0f)
            return false;
    }
    return true;
}

// The box's normalised-device rectangle; the whole screen when a corner lies at or behind the eye.
void ScreenRect(const Camera& camera, const Box& box, float rect[4])
{
    const float* m = camera.worldToClip;
    // The rectangle is kept as min x, min y, max x, max y. It starts inside out, so the first
    // corner sets all four sides.
    rect[0] = rect[1] = 1.0f;
    rect[2] = rect[3] = -1.0f;
    for (int corner = 0; corner < 8; ++corner)
    {
        // The three bits of the corner number pick min or max per axis: corner 5 is max x, min y,
        // max z.
        const float p[3] = {(corner & 1) ? box.max[0] : box.min[0], (corner & 2) ? box.max[1] : box.min[1],
                            (corner & 4) ? box.max[2] : box.min[2]};
        float clip[4];
        for (int r = 0; r < 4; ++r)
            clip[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
        if (clip[3] <= kMinW)
        {
            // A corner behind the eye would project to the mirrored side, giving a rectangle that
            // is too small. The whole screen can only make more visible.
            rect[0] = rect[1] = -1.0f;
            rect[2] = rect[3] = 1.0f;
            return;
        }
        // Clamping squeezes a box beyond the right edge into a line at x = 1, which still touches
        // the screen in RectsOverlap. Such boxes have to be rejected by BoxInsidePlanes, so
        // callers run that test first.
        const float x = std::clamp(clip[0] / clip[3], -1.0f, 1.0f);
        const float y = std::clamp(clip[1] / clip[3], -1.0f, 1.0f);
        rect[0] = std::min(rect[0], x);
        rect[1] = std::min(rect[1], y);
        rect[2] = std::max(rect[2], x);
        rect[3] = std::max(rect[3], y);
    }
}

bool RectsOverlap(const float* a, const float* b)
{
    return a[0] <= b[2] && a[2] >= b[0] && a[1] <= b[3] && a[3] >= b[1];
}

// A sphere is four floats, the centre and then the radius. Its box is slightly larger than the
// sphere, so a test with it may keep too much but not too little.
Box SphereBox(const float* sphere)
{
    Box box;
    for (int a = 0; a < 3; ++a)
    {
        box.min[a] = sphere[a] - sphere[3];
        box.max[a] = sphere[a] + sphere[3];
    }
    return box;
}

} // namespace

// The decoded bake. It holds its own copy of the content, and once loaded its cell numbers are
// known to be in range, so the queries index cells without checking again.
class OcclusionData
{
public:
    size_t size = 0;
    // 0 for a usable bake, 1 for one in an older format, whose lists stay empty.
    int status = 0;
    std::vector<DataCell> cells;
    std::vector<DataObject> objects;
    std::vector<DataGate> gates;
};

class Query
{
public:
    const OcclusionData* data = nullptr;
    // Null means that all gates count as open. Otherwise it points at gateCopy in this same
    // object, so a query must not be moved by copying its bytes.
    const GateStateVector* gates = nullptr;
    GateStateVector gateCopy{nullptr, 0};
};

// Borrows what it points to: the bake, the camera's buffer and the candidate list must outlive it,
// and the later caster queries read them as they are at that time.
class ShadowCasterQuery
{
public:
    const OcclusionData* data = nullptr;
    const OcclusionBuffer* buffer = nullptr;
    float shadowOffset[3] = {0, 0, 0};   // how far a shadow reaches, away from the light
    const IndexList* candidates = nullptr;
    int boxCount = 0;
};

// Returns null for bytes it does not accept. Otherwise the caller owns the result and gives it to
// FreeOcclusionData; the input bytes are no longer needed after the call.
OcclusionData* LoadOcclusionData(const void* bytes, size_t size)
{
    if (bytes == nullptr || size < kHeaderSize)
        return nullptr;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    if (std::memcmp(p, kMagic, sizeof(kMagic)) != 0)
        return nullptr;
    const uint32_t version = ReadU32(p + 4);
    if (version == 0 || version > kFormatVersion)
        return nullptr;
    auto* data = new (std::nothrow) OcclusionData;
    if (data == nullptr)
        return nullptr;
    data->size = size;
    if (version < kFormatVersion)
    {
        // An older bake: recognised, but its content cannot be used.
        data->status = 1;
        return data;
    }
    const uint32_t cellCount = ReadU32(p + 8);
    const uint32_t objectCount = ReadU32(p + 12);
    const uint32_t gateCount = ReadU32(p + 16);
    // The size must match the counts exactly, checked before anything is allocated for them. Two
    // cells, one object and one gate need 24 + 48 + 32 + 36 = 140 bytes. The products are taken in
    // 64 bits so they cannot wrap.
    if (cellCount > kMaxCount || objectCount > kMaxCount || gateCount > kMaxCount ||
        kHeaderSize + uint64_t(cellCount) * kCellSize + uint64_t(objectCount) * kObjectSize +
                uint64_t(gateCount) * kGateSize !=
            size)
    {
        delete data;
        return nullptr;
    }
    const uint8_t* at = p + kHeaderSize;
    bool ok = true;
    data->cells.resize(cellCount);
    for (DataCell& cell : data->cells)
    {
        // Once a record fails, ok stays false and the later ones are skipped over unread. The
        // position still advances, and it stays inside the input because the total size was
        // verified.
        ok = ok && ReadBox(at, cell.bounds);
        at += kCellSize;
    }
    data->objects.resize(objectCount);
    for (DataObject& object : data->objects)
    {
        object.userID = ReadI32(at);
        object.cell = ReadI32(at + 4);
        // The sign is tested before the conversion to unsigned, and a cell number equal to the
        // count is already out of range.
        ok = ok && object.cell >= 0 && uint32_t(object.cell) < cellCount && ReadBox(at + 8, object.bounds);
        at += kObjectSize;
    }
    data->gates.resize(gateCount);
    for (DataGate& gate : data->gates)
    {
        gate.userID = ReadI32(at);
        gate.cellA = ReadI32(at + 4);
        gate.cellB = ReadI32(at + 8);
        ok = ok && gate.cellA >= 0 && uint32_t(gate.cellA) < cellCount && gate.cellB >= 0 &&
             uint32_t(gate.cellB) < cellCount && ReadBox(at + 12, gate.bounds);
        at += kGateSize;
    }
    if (!ok)
    {
        delete data;
        return nullptr;
    }
    return data;
}

void FreeOcclusionData(OcclusionData* data) { delete data; }
size_t GetSizeInBytes(const OcclusionData* data) { return data != nullptr ? data->size : 0; }
// A null bake reports the same status as an older one, so one comparison with 0 covers both.
int GetStatus(const OcclusionData* data) { return data != nullptr ? data->status : 1; }
int GetObjectCount(const OcclusionData* data) { return data != nullptr ? int(data->objects.size()) : 0; }
int GetGateCount(const OcclusionData* data) { return data != nullptr ? int(data->gates.size()) : 0; }
// Clusters are the baked cells, and cluster numbers are positions in that list.
int GetClusterCount(const OcclusionData* data) { return data != nullptr ? int(data->cells.size()) : 0; }

int GetObjectUserID(const OcclusionData* data, int index)
{
    return data != nullptr && index >= 0 && index < GetObjectCount(data) ? data->objects[size_t(index)].userID : -1;
}

int GetGateUserID(const OcclusionData* data, int index)
{
    return data != nullptr && index >= 0 && index < GetGateCount(data) ? data->gates[size_t(index)].userID : -1;
}

size_t GetGateStateSize(const OcclusionData* data)
{
    // One bit per gate, rounded up to whole 32-bit words: 33 gates need (33 + 31) / 32 = 2 words,
    // or 8 bytes, and no gates need 0.
    return (size_t(GetGateCount(data)) + 31u) / 32u * 4u;
}

// Writes the fields in the order LoadOcclusionData reads them. Boxes and cell numbers go out as
// given; the loader is where they are checked.
std::vector<uint8_t> WriteOcclusionData(const DataDescription& description)
{
    std::vector<uint8_t> out(kMagic, kMagic + sizeof(kMagic));
    PutU32(out, kFormatVersion);
    PutU32(out, uint32_t(description.cells.size()));
    PutU32(out, uint32_t(description.objects.size()));
    PutU32(out, uint32_t(description.gates.size()));
    // Fills the header up to its 24 bytes.
    PutU32(out, 0);
    for (const DataCell& cell : description.cells)
        PutBox(out, cell.bounds);
    for (const DataObject& object : description.objects)
    {
        PutU32(out, uint32_t(object.userID));
        PutU32(out, uint32_t(object.cell));
        PutBox(out, object.bounds);
    }
    for (const DataGate& gate : description.gates)
    {
        PutU32(out, uint32_t(gate.userID));
        PutU32(out, uint32_t(gate.cellA));
        PutU32(out, uint32_t(gate.cellB));
        PutBox(out, gate.bounds);
    }
    return out;
}

void GateStateVector::SetBit(int gate, bool open)
{
    if (gate < 0 || gate >= gateCount || words == nullptr)
        return;
    // Gate 37 is bit 5 of word 1: 37 / 32 = 1, and 37 & 31 = 5.
    const uint32_t bit = 1u << (uint32_t(gate) & 31u);
    if (open)
        words[gate / 32] |= bit;
    else
        words[gate / 32] &= ~bit;
}

bool GateStateVector::IsOpen(int gate) const
{
    // A gate without a known state counts as open, so a missing or short vector shows too much and
    // never hides something visible.
    if (words == nullptr || gate < 0 || gate >= gateCount)
        return true;
    return (words[gate / 32] >> (uint32_t(gate) & 31u)) & 1u;
}

// Returns 1 for possibly visible and 0 for hidden. Without a finished portal query in the buffer
// it answers 1, since nothing is known that could hide the box.
int TestBox(const OcclusionBuffer* buffer, const float* minCorner, const float* maxCorner, int)
{
    if (buffer == nullptr || !buffer->valid || buffer->data == nullptr)
        return 1;
    Box box;
    std::memcpy(box.min, minCorner, sizeof(box.min));
    std::memcpy(box.max, maxCorner, sizeof(box.max));
    if (!BoxInsidePlanes(CameraPlanes(buffer->camera), box))
        return 0;
    float rect[4];
    ScreenRect(buffer->camera, box, rect);
    // Touching a reached cell is not enough: the box must also overlap the part of the screen
    // through which that cell was seen.
    for (const OcclusionBuffer::CellView& view : buffer->views)
        if (BoxesOverlap(box, buffer->data->cells[size_t(view.cell)].bounds) && RectsOverlap(rect, view.rect))
            return 1;
    // A box that touches some baked cell but failed the test above is hidden. One outside all
    // cells is something the bake knows nothing about, so it stays visible.
    for (const DataCell& cell : buffer->data->cells)
        if (BoxesOverlap(box, cell.bounds))
            return 0;
    return 1;
}

size_t GetQuerySize(const OcclusionData*) { return sizeof(Query); }

// Builds the query in the caller's block, which must have at least GetQuerySize bytes and suitable
// alignment. A bake of an older format gets no query.
Query* CreateQuery(void* block, const OcclusionData* data)
{
    if (block == nullptr || data == nullptr || data->status != 0)
        return nullptr;
    Query* query = new (block) Query;
    query->data = data;
    return query;
}

void DestroyQuery(Query* query)
{
    // Ends the object's life without releasing its memory, which belongs to the caller.
    if (query != nullptr)
        query->~Query();
}

void SetGateStates(Query* query, const GateStateVector* states)
{
    if (query == nullptr)
        return;
    if (states == nullptr)
        query->gates = nullptr;
    else
    {
        query->gateCopy = *states;
        query->gates = &query->gateCopy;
    }
}

namespace {

// Adds what the cell shows through rect; follows each open gate in view with the part of rect it covers.
void Flood(const Query& query, const Camera& camera, const Planes& planes, OcclusionBuffer& buffer, int cell,
           const float* rect, int depth)
{
    // A cell has at most one view. Reaching it again through another opening widens that view
    // instead of adding a second.
    OcclusionBuffer::CellView* view = nullptr;
    for (OcclusionBuffer::CellView& existing : buffer.views)
        if (existing.cell == cell)
            view = &existing;
    if (view != nullptr)
    {
        // This also ends cycles. Going from A to B and back through the same gate brings a
        // rectangle that was narrowed inside A's own, so the flood stops there.
        if (rect[0] >= view->rect[0] && rect[1] >= view->rect[1] && rect[2] <= view->rect[2] &&
            rect[3] <= view->rect[3])
            return;   // seen already through a wider opening
        // The enclosing rectangle of two openings may also cover screen area that neither of them
        // shows, which errs towards visible.
        view->rect[0] = std::min(view->rect[0], rect[0]);
        view->rect[1] = std::min(view->rect[1], rect[1]);
        view->rect[2] = std::max(view->rect[2], rect[2]);
        view->rect[3] = std::max(view->rect[3], rect[3]);
    }
    else
        buffer.views.push_back({cell, {rect[0], rect[1], rect[2], rect[3]}});
    if (depth >= kMaxFloodDepth)
        return;
    const std::vector<DataGate>& gates = query.data->gates;
    for (size_t g = 0; g < gates.size(); ++g)
    {
        const DataGate& gate = gates[g];
        if (gate.cellA != cell && gate.cellB != cell)
            continue;
        // States are looked up by the gate's position in the bake, not by its user ID.
        if (query.gates != nullptr && !query.gates->IsOpen(int(g)))
            continue;
        // Must come before ScreenRect, which would turn a gate beside the view into a line on the
        // screen's edge and one behind the eye into the whole screen.
        if (!BoxInsidePlanes(planes, gate.bounds))
            continue;
        float gateRect[4];
        ScreenRect(camera, gate.bounds, gateRect);
        // The opening can only shrink along a path. A gate covering x from -0.2 to 0.4, followed
        // by one from 0.3 to 0.8, leaves 0.3 to 0.4.
        const float narrowed[4] = {std::max(gateRect[0], rect[0]), std::max(gateRect[1], rect[1]),
                                   std::min(gateRect[2], rect[2]), std::min(gateRect[3], rect[3])};
        // An opening of zero width still passes, in keeping with the other tests, where touching
        // counts as overlapping.
        if (narrowed[0] > narrowed[2] || narrowed[1] > narrowed[3])
            continue;
        Flood(query, camera, planes, buffer, gate.cellA == cell ? gate.cellB : gate.cellA, narrowed, depth + 1);
    }
}

} // namespace

// Returns 0 on success. On failure the output lists are left untouched, so the caller must check
// the result before reading them.
int QueryPortalVisibility(Query* query, int, Visibility* visibility, const Camera* camera, const void*, int, float,
                          float, int)
{
    if (query == nullptr || visibility == nullptr || camera == nullptr || visibility->buffer == nullptr)
        return kQueryFailed;
    // The bake and the camera are kept in the buffer because TestBox works from them later,
    // without a query.
    OcclusionBuffer& buffer = *visibility->buffer;
    buffer.data = query->data;
    buffer.camera = *camera;
    buffer.views.clear();
    // Stays false if the camera is in no cell, so that TestBox then answers visible and the shadow
    // caster queries return no casters.
    buffer.valid = false;
    int start = -1;
    // The first cell that contains the camera wins, which settles the case of a camera exactly on
    // a shared wall.
    for (size_t c = 0; c < query->data->cells.size() && start < 0; ++c)
        if (BoxContains(query->data->cells[c].bounds, camera->position))
            start = int(c);
    if (start < 0)
        return kQueryFailed;
    const Planes planes = CameraPlanes(*camera);
    const float screen[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
    Flood(*query, *camera, planes, buffer, start, screen, 0);
    buffer.valid = true;

    if (IndexList* clusters = visibility->clusters)
    {
        int found = 0;
        for (const OcclusionBuffer::CellView& view : buffer.views)
        {
            if (found < clusters->capacity)
                clusters->buffer[found] = view.cell;
            // Counts past the capacity while writing stops there, so SetCount receives the full
            // number found, not the number stored. The object list below works the same way.
            ++found;
        }
        clusters->SetCount(found);
    }
    if (IndexList* objects = visibility->objects)
    {
        int found = 0;
        const std::vector<DataObject>& all = query->data->objects;
        for (size_t i = 0; i < all.size(); ++i)
        {
            const DataObject& object = all[i];
            bool seen = false;
            for (const OcclusionBuffer::CellView& view : buffer.views)
            {
                if (view.cell != object.cell || !BoxInsidePlanes(planes, object.bounds))
                    continue;
                float rect[4];
                ScreenRect(*camera, object.bounds, rect);
                // A plain assignment is enough because an object belongs to one cell and a cell
                // has at most one view, so no later view can overwrite a hit.
                seen = RectsOverlap(rect, view.rect);
            }
            if (!seen)
                continue;
            if (found < objects->capacity)
                objects->buffer[found] = int(i);
            ++found;
        }
        objects->SetCount(found);
    }
    return 0;
}

// Copies to out, in order, the given sphere numbers that may be visible. Numbers outside the
// sphere array are dropped.
void QuerySphereVisibility(const Query* query, const IndexList* indices, int, const float* spheres, int sphereCount,
                           const IndexList* clusters, IndexList* out)
{
    if (query == nullptr || indices == nullptr || out == nullptr)
        return;
    const std::vector<DataCell>& cells = query->data->cells;
    const int inCount = indices->Size();
    int found = 0;
    for (int i = 0; i < inCount; ++i)
    {
        const int index = indices->buffer[i];
        if (index < 0 || index >= sphereCount || spheres == nullptr)
            continue;
        const Box box = SphereBox(spheres + 4 * index);
        bool touchesCell = false;
        bool reached = false;
        for (const DataCell& cell : cells)
            touchesCell = touchesCell || BoxesOverlap(box, cell.bounds);
        if (clusters != nullptr)
            for (int c = 0; c < clusters->Size() && !reached; ++c)
            {
                const int cluster = clusters->buffer[c];
                // Cluster numbers come from the caller, so they are range-checked before indexing
                // the cells.
                reached = cluster >= 0 && size_t(cluster) < cells.size() && BoxesOverlap(box, cells[size_t(cluster)].bounds);
            }
        // A sphere that touches no cell is kept, as in TestBox. With no cluster list nothing
        // counts as reached, so the spheres that touch a cell are dropped.
        if (touchesCell && !reached)
            continue;
        // Writing behind the read position is safe when indices and out share a buffer.
        if (found < out->capacity)
            out->buffer[found] = index;
        ++found;
    }
    out->SetCount(found);
}

size_t GetShadowCasterQuerySize(const OcclusionData*) { return sizeof(ShadowCasterQuery); }

// Needs a block aligned to 16 bytes and returns null otherwise. The buffer's validity is not
// tested here but when the casters are queried.
ShadowCasterQuery* PrepareShadowCasters(void* block, const OcclusionData* data, const Visibility* cameraVisibility,
                                        const float* towardsLight, const Box*, int boxCount,
                                        const IndexList* candidates, const void*)
{
    if (block == nullptr || (reinterpret_cast<uintptr_t>(block) & 15u) != 0 || data == nullptr ||
        cameraVisibility == nullptr || cameraVisibility->buffer == nullptr || towardsLight == nullptr)
        return nullptr;
    auto* casters = new (block) ShadowCasterQuery;
    casters->data = data;
    casters->buffer = cameraVisibility->buffer;
    casters->candidates = candidates;
    casters->boxCount = boxCount;
    // A shadow reaches at most across the whole baked level.
    Box level;
    for (size_t c = 0; c < data->cells.size(); ++c)
        for (int a = 0; a < 3; ++a)
        {
            level.min[a] = c == 0 ? data->cells[c].bounds.min[a] : std::min(level.min[a], data->cells[c].bounds.min[a]);
            level.max[a] = c == 0 ? data->cells[c].bounds.max[a] : std::max(level.max[a], data->cells[c].bounds.max[a]);
        }
    float diagonal = 0.0f;
    float length = 0.0f;
    for (int a = 0; a < 3; ++a)
    {
        // Sums the squared sides of the level's box: 3 by 4 by 12 gives 9 + 16 + 144 = 169, so a
        // diagonal of 13.
        diagonal += (level.max[a] - level.min[a]) * (level.max[a] - level.min[a]);
        length += towardsLight[a] * towardsLight[a];
    }
    diagonal = std::sqrt(diagonal);
    length = std::sqrt(length);
    // Points away from the light with the diagonal's length: a light direction of (0, 2, 0) and a
    // diagonal of 13 give (0, -13, 0). A zero direction gives no offset, and the shadow is then
    // just the box itself.
    for (int a = 0; a < 3; ++a)
        casters->shadowOffset[a] = length > 0.0f ? -towardsLight[a] / length * diagonal : 0.0f;
    return casters;
}

void DestroyShadowCasterQuery(ShadowCasterQuery* casters)
{
    if (casters != nullptr)
        casters->~ShadowCasterQuery();
}

namespace {

// The box and its shadow, as far as it can reach away from the light.
Box ShadowVolume(const ShadowCasterQuery& casters, const Box& box)
{
    Box swept = box;
    for (int a = 0; a < 3; ++a)
    {
        // Encloses the box at both ends of its sweep. With x from 0 to 1 and an offset of -5, the
        // result runs from -5 to 1. For a slanted light this is larger than the real shadow, so
        // casters may be kept needlessly.
        swept.min[a] = std::min(box.min[a], box.min[a] + casters.shadowOffset[a]);
        swept.max[a] = std::max(box.max[a], box.max[a] + casters.shadowOffset[a]);
    }
    return swept;
}

// Compares against whole cells, ignoring the camera's planes and the part of the screen a cell was
// seen through. A caster that is itself out of view is therefore kept if its shadow may fall into
// a reached cell.
bool ShadowReachesView(const ShadowCasterQuery& casters, const Box& box)
{
    const Box swept = ShadowVolume(casters, box);
    for (const OcclusionBuffer::CellView& view : casters.buffer->views)
        if (BoxesOverlap(swept, casters.data->cells[size_t(view.cell)].bounds))
            return true;
    return false;
}

// Keeps counting when the list is full, so the caller of SetCount passes on how many there were.
void Append(IndexList& out, int& found, int value)
{
    if (found < out.capacity)
        out.buffer[found] = value;
    ++found;
}

} // namespace

void QueryStaticShadowCasters(const Query* query, const ShadowCasterQuery* casters, IndexList* out, int, int)
{
    if (query == nullptr || casters == nullptr || out == nullptr || !casters->buffer->valid)
    {
        // Clears the list so that entries from an earlier query are not taken for casters.
        if (out != nullptr)
            out->SetCount(0);
        return;
    }
    int found = 0;
    const std::vector<DataObject>& objects = casters->data->objects;
    for (size_t i = 0; i < objects.size(); ++i)
        if (ShadowReachesView(*casters, objects[i].bounds))
            Append(*out, found, int(i));
    out->SetCount(found);
}

void QueryDynamicShadowCasters(const Query* query, const ShadowCasterQuery* casters, IndexList* out,
                               const Box* boxes, int boxCount)
{
    if (query == nullptr || casters == nullptr || out == nullptr || boxes == nullptr || !casters->buffer->valid)
    {
        if (out != nullptr)
            out->SetCount(0);
        return;
    }
    // A negative count is raised to 0, since it would otherwise turn into an enormous size.
    std::vector<bool> seen(size_t(std::max(boxCount, 0)), false);
    if (casters->candidates != nullptr)
        for (int i = 0; i < casters->candidates->Size(); ++i)
        {
            const int index = casters->candidates->buffer[i];
            // Candidate numbers refer to the boxes passed to this call; those out of range are
            // ignored.
            if (index >= 0 && index < boxCount)
                seen[size_t(index)] = true;
        }
    int found = 0;
    for (int i = 0; i < boxCount; ++i)
    {
        bool inAnyCell = false;
        for (const DataCell& cell : casters->data->cells)
            inAnyCell = inAnyCell || BoxesOverlap(ShadowVolume(*casters, boxes[i]), cell.bounds);
        // A box is kept for one of three reasons: the candidate list named it, its shadow touches
        // no baked cell and so cannot be judged, or its shadow may fall into a reached cell. It is
        // dropped when its shadow stays in cells the camera does not reach.
        if (seen[size_t(i)] || !inAnyCell || ShadowReachesView(*casters, boxes[i]))
            Append(*out, found, i);
    }
    out->SetCount(found);
}

} // namespace tavix::occlusion
