// LightProbes: the probe asset's stored form (inline, or its arrays used in place from a resource image), the check
// that refuses cells pointing outside their arrays, and the walk and blend that give an object its probe lighting.
#include "render/LightProbes.h"

#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "core/FormatString.h"
#include "core/Log.h"
#include "object/ClassRegistry.h"
#include "render/LightmapSettings.h"
#include "render/Renderer.h"
#include "serialize/ByteStreamReader.h"
#include "serialize/Transfer.h"
#include "serialize/TransferFlags.h"

namespace
{
// A LightProbes asset holds probe positions, their coefficients, the cells of a tetrahedral mesh
// over them and rays for its hull. Loading and SetProbeData both end in CheckLoadedData, which
// empties the asset when a cell points outside its arrays; the lookup indexes without further
// checks and relies on that. Interpolate walks from a remembered cell through neighbours towards
// the one holding the point, then blends that cell's probes. Cells with a negative fourth index
// are open outer cells that carry the lookup past the hull. The free functions at the end find the
// scene's asset and the renderers that sample it.
constexpr uint32_t kProbeArrayMetaFlags = 1;

// The stored shapes of the elements, for the visitors that walk fields one by one (type trees, the writer, JSON).
struct StoredProbeVector
{
    float x = 0, y = 0, z = 0;
    static const char* GetTypeString() { return "Vector3f"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.AddNodeMetaFlags(kMetaMathValueType);
        TRANSFER(x);
        TRANSFER(y);
        TRANSFER(z);
    }
};

// The transfer takes each coefficient under its own name. The table must grow with
// kLightProbeCoefficientCount, because entries left out of the list would be null names.
const char* const kCoefficientNames[kLightProbeCoefficientCount] = {
    "sh[0]",  "sh[1]",  "sh[2]",  "sh[3]",  "sh[4]",  "sh[5]",  "sh[6]",  "sh[7]",  "sh[8]",
    "sh[9]",  "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]",
    "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};

// The element type keeps the name it is stored under.
struct StoredProbeCoefficients
{
    float sh[kLightProbeCoefficientCount] = {};
    static const char* GetTypeString() { return "LightmapData"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        for (int32_t k = 0; k < kLightProbeCoefficientCount; ++k)
            transfer.Transfer(sh[k], kCoefficientNames[k]);
    }
};

const char* const kMatrixNames[3][4] = {
    {"e00", "e01", "e02", "e03"}, {"e10", "e11", "e12", "e13"}, {"e20", "e21", "e22", "e23"}};
const char* const kIndexNames[4] = {"indices[0]", "indices[1]", "indices[2]", "indices[3]"};
const char* const kNeighborNames[4] = {"neighbors[0]", "neighbors[1]", "neighbors[2]", "neighbors[3]"};

// Stored row by row.
struct StoredMatrix3x4
{
    float e[3][4] = {};
    static const char* GetTypeString() { return "Matrix3x4f"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        for (int32_t row = 0; row < 3; ++row)
            for (int32_t column = 0; column < 4; ++column)
                transfer.Transfer(e[row][column], kMatrixNames[row][column]);
    }
};

// Field-by-field twin of LightProbeTetrahedron. Only the matrix order differs, rows here and
// columns in memory, so the conversions rearrange it and copy the rest as it is.
struct StoredTetrahedron
{
    int32_t indices[4] = {};
    int32_t neighbors[4] = {};
    StoredMatrix3x4 matrix;
    static const char* GetTypeString() { return "Tetrahedron"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        for (int32_t i = 0; i < 4; ++i)
            transfer.Transfer(indices[i], kIndexNames[i]);
        for (int32_t i = 0; i < 4; ++i)
            transfer.Transfer(neighbors[i], kNeighborNames[i]);
        transfer.Transfer(matrix, "matrix");
    }
};

// Bytes of one stored element: the in-place image form is the same size as the in-memory element.
constexpr size_t kStoredTetrahedronBytes = 8 * sizeof(int32_t) + 12 * sizeof(float);
// ReadProbeArray steps through image and stream bytes by sizeof(T), so padding or an extra member
// would shift every element after the first. These checks stop the build instead.
static_assert(sizeof(LightProbeTetrahedron) == kStoredTetrahedronBytes);
static_assert(sizeof(LightProbeCoefficients) == kLightProbeCoefficientCount * sizeof(float));
static_assert(sizeof(Vector3f) == 3 * sizeof(float));

StoredProbeVector ToStored(const Vector3f& v) { return {v.x, v.y, v.z}; }
Vector3f FromStored(const StoredProbeVector& v) { return Vector3f(v.x, v.y, v.z); }
StoredProbeCoefficients ToStored(const LightProbeCoefficients& c)
{
    StoredProbeCoefficients stored;
    memcpy(stored.sh, c.sh, sizeof(stored.sh));
    return stored;
}
LightProbeCoefficients FromStored(const StoredProbeCoefficients& stored)
{
    LightProbeCoefficients c;
    memcpy(c.sh, stored.sh, sizeof(c.sh));
    return c;
}
StoredTetrahedron ToStored(const LightProbeTetrahedron& cell)
{
    StoredTetrahedron stored;
    memcpy(stored.indices, cell.indices, sizeof(stored.indices));
    memcpy(stored.neighbors, cell.neighbors, sizeof(stored.neighbors));
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t column = 0; column < 4; ++column)
            stored.matrix.e[row][column] = cell.Element(row, column);
    return stored;
}
LightProbeTetrahedron FromStored(const StoredTetrahedron& stored)
{
    LightProbeTetrahedron cell;
    memcpy(cell.indices, stored.indices, sizeof(cell.indices));
    memcpy(cell.neighbors, stored.neighbors, sizeof(cell.neighbors));
    // Memory runs column by column: row 1, column 2 of the stored form lands at 2 * 3 + 1 = 7.
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t column = 0; column < 4; ++column)
            cell.matrix[column * 3 + row] = stored.matrix.e[row][column];
    return cell;
}

// Replaces the array's contents with a raw copy. The old storage is freed first, so `source` must
// not point into the same array. If AppendSlots yields no room, nothing is copied.
template <class T>
void CopyInto(LabeledArray<T>& array, const T* source, uint64_t count)
{
    array.FreeStorage();
    if (count == 0)
        return;
    if (T* slots = array.AppendSlots(count))
        memcpy(static_cast<void*>(slots), source, count * sizeof(T));
}

// Goes through a temporary vector of stored twins, which carry the names and types these visitors
// need. The vector is filled beforehand unless the visitor reads; a reading visitor fills it, and
// the array is then rebuilt from it.
template <class Stored, class T>
void TransferOneByOne(LabeledArray<T>& array, const char* name, uint32_t metaFlags, auto& transfer)
{
    using TransferFunction = std::remove_reference_t<decltype(transfer)>;
    std::vector<Stored> stored;
    if constexpr (!TransferFunction::kIsReading)
    {
        stored.reserve(array.Size());
        for (const T& element : array)
            stored.push_back(ToStored(element));
    }
    transfer.Transfer(stored, name, metaFlags);
    if constexpr (TransferFunction::kIsReading)
    {
        array.FreeStorage();
        if (!stored.empty())
            if (T* slots = array.AppendSlots(stored.size()))
                for (size_t i = 0; i < stored.size(); ++i)
                    slots[i] = FromStored(stored[i]);
    }
}

// One array from the byte stream: in place from the pending resource image (count, byte offset), or inline
// (count, then the elements' bytes, which match the in-memory form except for the cells' matrices).
template <class T>
void ReadProbeArray(ByteStreamReader& reader, LabeledArray<T>& array)
{
    BlockStreamReader& stream = reader.GetStream();
    if (stream.GetPendingResourceImage() != nullptr)
    {
        uint32_t count = 0;
        const uint8_t* data = reader.FetchPendingImageArray(sizeof(T), count);
        // The old contents go before any early return, here and in the inline branch, so a load
        // that is empty or rejected leaves an empty array and not the values of an earlier one.
        array.FreeStorage();
        if (data == nullptr || count == 0)
            return;
        // The elements are used straight from the image, so a misaligned pointer would make each
        // access undefined. There is no fallback copy: the array stays empty.
        if (reinterpret_cast<uintptr_t>(data) % alignof(T) != 0)
        {
            ErrorString("Light probe data in a resource image is not aligned to its elements");
            return;
        }
        // The image owns these bytes and outlives the asset's use of them; the array never frees them.
        array.AssignExternal(reinterpret_cast<T*>(const_cast<uint8_t*>(data)), count);
        return;
    }
    uint32_t count = 0;
    stream.Read(count);
    array.FreeStorage();
    // The count comes from the data, so it is checked before any room is made for it.
    if (!stream.CheckCount(count, sizeof(T)) || count == 0)
        return;
    T* slots = array.AppendSlots(count);
    if (slots == nullptr)
        return;
    // Cells cannot be read as one block, because the stream holds the matrix by rows and memory
    // holds it by columns. The other element types match byte for byte and are read in one go.
    if constexpr (std::is_same_v<T, LightProbeTetrahedron>)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            StoredTetrahedron stored;
            stream.ReadDirect(stored.indices, sizeof(stored.indices));
            stream.ReadDirect(stored.neighbors, sizeof(stored.neighbors));
            stream.ReadDirect(stored.matrix.e, sizeof(stored.matrix.e));
            slots[i] = FromStored(stored);
        }
    }
    else
        stream.ReadDirect(slots, static_cast<size_t>(count) * sizeof(T));
}
} // namespace

LightProbes::LightProbes(MemoryLabel label, ObjectCreationMode mode)
    : NamedObject(label, mode), bakedPositions(label), bakedCoefficients(label), tetrahedra(label), hullRays(label)
{
}

LightProbes::~LightProbes() = default;

void LightProbes::ReadStoredArray(ByteStreamReader& reader, StoredArray which)
{
    switch (which)
    {
    case kStoredPositions: ReadProbeArray(reader, bakedPositions); break;
    case kStoredCoefficients: ReadProbeArray(reader, bakedCoefficients); break;
    case kStoredTetrahedra: ReadProbeArray(reader, tetrahedra); break;
    case kStoredHullRays: ReadProbeArray(reader, hullRays); break;
    }
}

template <class TransferFunction>
void LightProbes::TransferArrays(TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, ByteStreamReader>)
    {
        // Nothing in this path names the arrays, so order alone tells them apart. The enum's
        // values must stay consecutive and follow the order of the branch below.
        for (int32_t which = kStoredPositions; which <= kStoredHullRays; ++which)
            ReadStoredArray(transfer, static_cast<StoredArray>(which));
    }
    else
    {
        TransferOneByOne<StoredProbeVector>(bakedPositions, "bakedPositions", kProbeArrayMetaFlags, transfer);
        TransferOneByOne<StoredProbeCoefficients>(bakedCoefficients, "bakedCoefficients", 0, transfer);
        TransferOneByOne<StoredTetrahedron>(tetrahedra, "tetrahedra", kProbeArrayMetaFlags, transfer);
        TransferOneByOne<StoredProbeVector>(hullRays, "hullRays", kProbeArrayMetaFlags, transfer);
    }
}

template <class TransferFunction>
void LightProbes::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Probes reference no objects: the remap pass has only the named part.
    if constexpr (!TransferFunction::kIsRemapping)
    {
        TransferArrays(transfer);
        // Runs only after all four arrays are in, since the checks compare one array with another.
        if constexpr (TransferFunction::kIsReading)
            CheckLoadedData();
    }
}

IMPLEMENT_OBJECT_SERIALIZE(LightProbes)

void LightProbes::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::LightProbes, sizeof(LightProbes), &ProduceObject<LightProbes>);
}

// Returns an empty string when the data is usable, otherwise the first fault found. It covers
// counts and indices, the things the lookup uses unchecked, and says nothing about the values of
// positions, matrices or rays.
std::string LightProbes::Validate() const
{
    const uint64_t probeCount = bakedPositions.Size();
    const uint64_t cellCount = tetrahedra.Size();
    if (bakedCoefficients.Size() != probeCount)
        return FormatString("%llu coefficient sets for %llu probes",
                            static_cast<unsigned long long>(bakedCoefficients.Size()),
                            static_cast<unsigned long long>(probeCount));
    for (uint64_t i = 0; i < cellCount; ++i)
    {
        const LightProbeTetrahedron& cell = tetrahedra[i];
        // A negative fourth index marks an outer cell, which has three probes, so only three
        // indices are checked for it.
        const bool inner = cell.indices[3] >= 0;
        for (int32_t v = 0; v < (inner ? 4 : 3); ++v)
            if (cell.indices[v] < 0 || static_cast<uint64_t>(cell.indices[v]) >= probeCount)
                return FormatString("tetrahedron %llu names probe %d of %llu", static_cast<unsigned long long>(i),
                                    cell.indices[v], static_cast<unsigned long long>(probeCount));
        for (int32_t v = 0; v < 4; ++v)
            if (cell.neighbors[v] < -1 || (cell.neighbors[v] >= 0 && static_cast<uint64_t>(cell.neighbors[v]) >= cellCount))
                return FormatString("tetrahedron %llu names neighbour %d of %llu", static_cast<unsigned long long>(i),
                                    cell.neighbors[v], static_cast<unsigned long long>(cellCount));
        // Rays are looked up by probe index, so a single outer cell calls for one ray per probe,
        // even for probes inside the hull. A mesh of inner cells alone may come without rays.
        if (!inner && hullRays.Size() != probeCount)
            return FormatString("%llu hull rays for %llu probes", static_cast<unsigned long long>(hullRays.Size()),
                                static_cast<unsigned long long>(probeCount));
    }
    return std::string();
}

bool LightProbes::CheckLoadedData()
{
    const std::string fault = Validate();
    if (fault.empty())
        return true;
    ErrorStringObject(FormatString("The light probes '%s' are refused: %s", GetName(), fault.c_str()).c_str(),
                      GetInstanceID());
    // All four arrays go together. With no cells left, Interpolate returns zeros, so a refused
    // asset behaves like one that was never baked.
    bakedPositions.FreeStorage();
    bakedCoefficients.FreeStorage();
    tetrahedra.FreeStorage();
    hullRays.FreeStorage();
    return false;
}

// Copies the caller's arrays, which stay the caller's. False means the data was refused and the
// asset is now empty; the probes it held before are gone as well.
bool LightProbes::SetProbeData(const Vector3f* positions, const LightProbeCoefficients* coefficients,
                               uint64_t probeCount, const LightProbeTetrahedron* cells, uint64_t cellCount,
                               const Vector3f* rays, uint64_t rayCount)
{
    CopyInto(bakedPositions, positions, probeCount);
    CopyInto(bakedCoefficients, coefficients, probeCount);
    CopyInto(tetrahedra, cells, cellCount);
    CopyInto(hullRays, rays, rayCount);
    return CheckLoadedData();
}

// Barycentric weights for an inner cell, so indices[3] must not be negative. The matrix turns the
// offset from the fourth probe into the first three weights, and the last is what remains to 1: at
// the fourth probe itself d is zero and the weights are 0, 0, 0, 1. A negative weight means the
// point lies beyond the face opposite that probe.
void LightProbes::ComputeWeights(const LightProbeTetrahedron& cell, const Vector3f& position,
                                 Vector4f& outWeights) const
{
    const Vector3f d = position - bakedPositions[static_cast<uint64_t>(cell.indices[3])];
    float w[3];
    for (int32_t i = 0; i < 3; ++i)
        w[i] = cell.Element(i, 0) * d.x + cell.Element(i, 1) * d.y + cell.Element(i, 2) * d.z;
    outWeights = Vector4f(w[0], w[1], w[2], 1.0f - w[0] - w[1] - w[2]);
}

namespace
{
// The t at which the hull triangle, moved out along its rays, passes through the point.
double SolveOuterCellT(bool cubic, double a, double b, double c)
{
    // Solves t^3 + a t^2 + b t + c = 0 by Cardano's method. Shifting t by a / 3 removes the square
    // term, which is why f is subtracted again at the end.
    if (cubic)
    {
        const double f = a / 3.0;
        const double g = b / 3.0 - f * f;
        const double h = g * g * g;
        const double i = f * f * f - f * b / 2.0 + c / 2.0;
        const double d = h + i * i;
        // The case with a single root formula: a = 0, b = 3, c = -4 gives g = 1, i = -2, d = 5 and
        // u = 1.618, so t = 1.618 - 0.618 = 1.
        if (d >= 0.0)
        {
            const double u = std::cbrt(std::sqrt(d) - i);
            return u - g / u - f;
        }
        // Three distinct real roots, of which the cosine form gives the largest: a = 0, b = -7, c
        // = 6 has the roots -3, 1 and 2 and returns 2. Since d is negative, h is too, so the
        // square roots of -h are defined.
        const double k = std::pow(std::sqrt(-h), 1.0 / 3.0);
        return (k - g / k) * std::cos(std::acos(-i / std::sqrt(-h)) / 3.0) - f;
    }
    // Without the cubic term this is a t^2 + b t + c = 0. When a is close to zero, dividing by it
    // would blow up, so the equation is solved as a linear one; when b vanishes too, t is 0.
    if (std::fabs(a) < 0.00001)
        return std::fabs(b) > 0.00001 ? -c / b : 0.0;
    const double d = b * b - 4.0 * a * c;
    if (d < 0.0)
        return 0.0;
    // The larger root when a is positive: a = 1, b = 1, c = -2 gives (3 - 1) / 2 = 1.
    return (std::sqrt(d) - b) / (2.0 * a);
}
} // namespace

// An outer cell is the open prism that a hull triangle sweeps as its corners move out along their
// rays. The method finds the t at which the moved triangle's plane holds the point, then takes
// barycentric weights within that triangle. A point beyond a side wall gets a negative weight,
// which sends the walk on to a neighbour.
void LightProbes::ComputeOuterCellWeights(const LightProbeTetrahedron& cell, const Vector3f& position,
                                          Vector4f& outWeights, float& outT) const
{
    const Vector3f& u0 = bakedPositions[static_cast<uint64_t>(cell.indices[0])];
    const Vector3f& u1 = bakedPositions[static_cast<uint64_t>(cell.indices[1])];
    const Vector3f& u2 = bakedPositions[static_cast<uint64_t>(cell.indices[2])];
    // Negative on the mesh side of the triangle. The sign depends on the stored corner order and
    // on u2 coming before u1 in the cross product; swapping either flips the test.
    const float side = Dot(position - u0, Cross(u2 - u0, u1 - u0));
    if (side < 0.0f)
    {
        // Inside the hull: step through neighbour 3, the inner tetrahedron behind the triangle.
        outWeights = Vector4f(0, 0, 0, -1);
        outT = side;
        return;
    }
    double coefficient[3];
    for (int32_t row = 0; row < 3; ++row)
        coefficient[row] = static_cast<double>(cell.Element(row, 0)) * position.x +
                           static_cast<double>(cell.Element(row, 1)) * position.y +
                           static_cast<double>(cell.Element(row, 2)) * position.z + cell.Element(row, 3);
    const float t = static_cast<float>(
        SolveOuterCellT(cell.indices[3] == -1, coefficient[0], coefficient[1], coefficient[2]));
    outT = t;
    const Vector3f p0 = u0 + hullRays[static_cast<uint64_t>(cell.indices[0])] * t;
    const Vector3f p1 = u1 + hullRays[static_cast<uint64_t>(cell.indices[1])] * t;
    const Vector3f p2 = u2 + hullRays[static_cast<uint64_t>(cell.indices[2])] * t;
    const Vector3f normal = Cross(p1 - p0, p2 - p0);
    const float ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
    // Barycentric coordinates in the coordinate plane the triangle covers best.
    auto project = [&](const Vector3f& v, float& s, float& r) {
        // Dropping the axis where the normal is longest keeps the flattened triangle large and the
        // denominator away from zero: a normal of (0.1, 0.9, 0.2) drops y and works in x and z.
        // Flattening keeps area ratios, so the weights are those of the triangle in space.
        if (ax >= ay && ax >= az)
        {
            s = v.y;
            r = v.z;
        }
        else if (ay >= az)
        {
            s = v.x;
            r = v.z;
        }
        else
        {
            s = v.x;
            r = v.y;
        }
    };
    float e1s, e1r, e2s, e2r, qs, qr;
    project(p1 - p0, e1s, e1r);
    project(p2 - p0, e2s, e2r);
    project(position - p0, qs, qr);
    const float denominator = e1s * e2r - e2s * e1r;
    // The moved triangle has collapsed in this projection and has no barycentric coordinates.
    // Equal weights avoid the division by zero and, being non-negative, end the walk here.
    if (denominator == 0.0f)
    {
        outWeights = Vector4f(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f, 0.0f);
        return;
    }
    // Cramer's rule for q = w1 * e1 + w2 * e2. With e1 = (1, 0), e2 = (0, 1) and q = (0.25, 0.5),
    // the weights come out as 0.25, 0.25 and 0.5.
    const float w1 = (qs * e2r - e2s * qr) / denominator;
    const float w2 = (e1s * qr - qs * e1r) / denominator;
    outWeights = Vector4f(1.0f - w1 - w2, w1, w2, 0.0f);
}

// Needs a valid starting index, which Interpolate provides, and returns the index of the cell that
// outWeights belongs to. It takes at most as many steps as there are cells, so neighbour links
// that form a ring cannot keep it running.
void LightProbes::FindTetrahedron(const Vector3f& position, int32_t& tetrahedronIndex, Vector4f& outWeights,
                                  float& outT) const
{
    const int64_t count = static_cast<int64_t>(tetrahedra.Size());
    int32_t current = tetrahedronIndex;
    int32_t previous = -1;
    int32_t beforePrevious = -1;
    outT = 0.0f;
    for (int64_t step = 0; step < count; ++step)
    {
        const LightProbeTetrahedron& cell = tetrahedra[static_cast<uint64_t>(current)];
        if (cell.indices[3] >= 0)
            ComputeWeights(cell, position, outWeights);
        else
            ComputeOuterCellWeights(cell, position, outWeights, outT);
        const Vector4f& w = outWeights;
        // No negative weight means that this cell holds the point.
        if (w.x >= 0.0f && w.y >= 0.0f && w.z >= 0.0f && w.w >= 0.0f)
            break;
        // Swinging between two cells: either holds the point about as well.
        if (current == beforePrevious)
            break;
        // The lowest weight names the face crossed furthest, and neighbour i lies across the face
        // opposite probe i. On a tie the later side wins: (-0.2, -0.2, 0.7, 0.7) leaves through
        // side 1.
        int32_t side = 3;
        if (w.x < w.y && w.x < w.z && w.x < w.w)
            side = 0;
        else if (w.y < w.z && w.y < w.w)
            side = 1;
        else if (w.z < w.w)
            side = 2;
        const int32_t next = cell.neighbors[side];
        // The walk ends where the mesh does, and at its step limit on the cell whose weights it holds.
        if (next < 0 || next >= count || step + 1 >= count)
            break;
        beforePrevious = previous;
        previous = current;
        current = next;
    }
    tetrahedronIndex = current;
}

// tetrahedronIndex is both the starting guess and the result; a nearby guess keeps the walk short
// for an object that moves little between calls. The renderer may be null and serves only to
// remember that index. Without cells the output is all zeros and the index -1.
void LightProbes::Interpolate(const Vector3f& position, Renderer* renderer, float sh[kLightProbeCoefficientCount],
                              int32_t& tetrahedronIndex, Vector4f& outWeights, float& outT) const
{
    std::fill(sh, sh + kLightProbeCoefficientCount, 0.0f);
    outWeights = Vector4f(0, 0, 0, 0);
    outT = 0.0f;
    const int64_t count = static_cast<int64_t>(tetrahedra.Size());
    if (count == 0)
    {
        tetrahedronIndex = -1;
        return;
    }
    if ((tetrahedronIndex < 0 || tetrahedronIndex >= count) && renderer != nullptr)
        tetrahedronIndex = renderer->GetLightProbeTetrahedronHint();
    // The hint is range-checked as well, because it may have been stored while another asset with
    // more cells was in use. Cell 0 is the last resort.
    if (tetrahedronIndex < 0 || tetrahedronIndex >= count)
        tetrahedronIndex = 0;
    FindTetrahedron(position, tetrahedronIndex, outWeights, outT);
    if (renderer != nullptr)
        renderer->SetLightProbeTetrahedronHint(tetrahedronIndex);
    const LightProbeTetrahedron& cell = tetrahedra[static_cast<uint64_t>(tetrahedronIndex)];
    const float weights[4] = {outWeights.x, outWeights.y, outWeights.z, outWeights.w};
    // An outer cell's fourth index is negative and must not reach the coefficient array as an
    // index.
    const int32_t probes = cell.indices[3] >= 0 ? 4 : 3;
    for (int32_t i = 0; i < probes; ++i)
    {
        const LightProbeCoefficients& coefficients = bakedCoefficients[static_cast<uint64_t>(cell.indices[i])];
        for (int32_t k = 0; k < kLightProbeCoefficientCount; ++k)
            sh[k] += weights[i] * coefficients.sh[k];
    }
}

// Looks the asset up anew through the lightmap settings on each call, and gives null when there
// are no settings.
LightProbes* GetLightProbes()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return nullptr;
    return static_cast<LightProbes*>(settings->GetLightProbes());
}

bool SceneHasLightProbes()
{
    const LightProbes* probes = GetLightProbes();
    // Asks for cells and not for probes, since probes without a mesh cannot be interpolated.
    return probes != nullptr && probes->GetTetrahedronCount() > 0;
}

Renderer* FindLightProbeRenderer(InstanceID rendererID)
{
    // Intermediate renderers have no component and never sample probes.
    if (rendererID == 0 || !SceneHasLightProbes())
        return nullptr;
    Object* object = FindLoadedObject(rendererID);
    // The ID may belong to an object of another class or to none that is loaded, so the class is
    // checked before the static_cast.
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), ClassIDs::Renderer))
        return nullptr;
    auto* renderer = static_cast<Renderer*>(object);
    return renderer->GetUseLightProbes() ? renderer : nullptr;
}
