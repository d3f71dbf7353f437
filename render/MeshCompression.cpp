// MeshCompression: CompressMesh and DecompressMesh, with the checks that stored packed data must pass.
#include "render/MeshCompression.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/FormatString.h"
#include "core/HalfFloat.h"
#include "core/Log.h"
#include "core/Matrix4x4.h"
#include "render/Mesh.h"
#include "render/PackedBitVector.h"

namespace
{
constexpr uint32_t kPositionBit = 1u << kShaderChannelVertex;
constexpr uint32_t kNormalBit = 1u << kShaderChannelNormal;
constexpr uint32_t kColorBit = 1u << kShaderChannelColor;
constexpr uint32_t kUvBit = 1u << kShaderChannelTexCoord0;
constexpr uint32_t kUv2Bit = 1u << kShaderChannelTexCoord1;
constexpr uint32_t kTangentBit = 1u << kShaderChannelTangent;
// Weights are stored in steps of 1/31, so 31 is a full weight. CompressMesh and DecodeSkin must
// agree on this number, because a running sum of 31 is what ends a vertex's list; no per-vertex
// count is stored.
constexpr uint32_t kWeightUnits = 31;
// Items of zero bits take no bytes; this bounds what such a vector can make the reader allocate.
constexpr uint32_t kMaxZeroBitItems = 1u << 20;

// Bits asked for per component, not per vertex; directions serves both normals and tangents.
struct LevelBits
{
    int32_t positions;
    int32_t uvs;
    int32_t directions;
};

// Higher levels spend fewer bits: a position asks for 3 x 20 = 60 bits at level 1 and 3 x 10 = 30
// at level 3, against 96 as plain floats. A level outside 1 to 3 gives zeros.
LevelBits BitsForLevel(int32_t level)
{
    switch (level)
    {
    case 1: return {20, 16, 8};
    case 2: return {16, 10, 8};
    case 3: return {10, 8, 6};
    default: return {0, 0, 0};
    }
}

// Float pointer and stride of a channel of the float copy; null pointer when absent.
const float* ChannelFloats(const VertexData& data, int32_t channel, uint32_t& outStride)
{
    const StrideIterator iterator = data.GetChannel(channel);
    outStride = iterator.stride;
    return reinterpret_cast<const float*>(iterator.pointer);
}

// The stride counts bytes, so the address is built from a byte pointer: with stride 20, component
// 1 of vertex 2 lies at byte 2 x 20 + 4 = 44. Copying the bytes puts no demand on their alignment.
float ReadFloat(const float* base, uint32_t strideBytes, uint32_t vertex, uint32_t component)
{
    float value;
    memcpy(&value, reinterpret_cast<const uint8_t*>(base) + static_cast<size_t>(vertex) * strideBytes +
                       component * sizeof(float),
           sizeof(value));
    return value;
}

// Writes components floats per vertex into a channel of any float-like format; components the channel has beyond
// them are zero.
void StoreChannel(const VertexData& data, int32_t channel, const float* values, uint32_t components,
                  uint32_t vertexCount)
{
    const StrideIterator target = data.GetChannel(channel);
    const ChannelInfo& info = data.GetChannelInfo(channel);
    if (target.pointer == nullptr)
        return;
    // The conversion tables are built once, on the first call that finds its channel present, and
    // shared by later calls.
    static HalfFloatConverter halfConverter = [] {
        HalfFloatConverter converter{};
        converter.InitTables();
        return converter;
    }();
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        uint8_t* element = target.pointer + static_cast<size_t>(v) * target.stride;
        for (uint32_t c = 0; c < info.dimension; ++c)
        {
            // The input is packed tightly by components, while the target follows its own stride
            // and dimension. A channel narrower than components drops the surplus values.
            const float value = c < components ? values[static_cast<size_t>(v) * components + c] : 0.0f;
            // A channel in a format other than these three keeps its bytes as they are. The byte
            // format maps -1..1 to -127..127: 0.5 gives 63.5, which rounds to 64. Clamping first
            // keeps larger values from wrapping in int8_t.
            if (info.format == kChannelFormatFloat)
                memcpy(element + c * 4, &value, 4);
            else if (info.format == kChannelFormatFloat16)
            {
                const uint16_t half = halfConverter.ConvertFloatToHalf(value);
                memcpy(element + c * 2, &half, 2);
            }
            else if (info.format == kChannelFormatByte)
                element[c] = static_cast<uint8_t>(static_cast<int8_t>(std::lround(std::clamp(value, -1.0f, 1.0f) * 127.0f)));
        }
    }
}

// z of a unit direction from x and y; x and y renormalised when they leave no room for z.
void CompleteDirection(float& x, float& y, float& z, bool positiveZ)
{
    // For x = 0.6 and y = 0 this is 0.64, so z is 0.8. Rounding in the packed values can push it
    // below zero: x = 0.9 and y = 0.6 give -0.17, and the pair is then scaled by 1/1.082 to about
    // 0.83 and 0.55 with z = 0. The length exceeds 1 in that case, so the division cannot hit
    // zero.
    const float zz = 1.0f - x * x - y * y;
    if (zz >= 0.0f)
        z = std::sqrt(zz);
    else
    {
        const float length = std::sqrt(x * x + y * y);
        x /= length;
        y /= length;
        z = 0.0f;
    }
    if (!positiveZ)
        z = -z;
}

// Runs a series of checks and keeps the first failure. The refusal string is also the state: empty
// means all has passed so far, and later checks do nothing once it is filled. The caller must hand
// in an empty string that outlives this object, which only holds a reference to it.
class StoredChecks
{
public:
    explicit StoredChecks(std::string& refusal) : refusal(refusal) {}
    bool Ok() const { return refusal.empty(); }

    // Has to pass before a vector is unpacked, since the reader sizes its buffers from m_NumItems
    // and relies on the packed bytes being there.
    template <class Vector>
    void Holds(const Vector& vector, const char* field)
    {
        if (!Ok())
            return;
        if (vector.m_BitSize > 32)
            refusal = FormatString("packed items of %u bits, wider than 32 (m_CompressedMesh.%s)",
                                   static_cast<unsigned>(vector.m_BitSize), field);
        else if (!PackedBitVector::HoldsItems(vector))
            refusal = FormatString("%zu packed bytes, fewer than %u items of %u bits need (m_CompressedMesh.%s)",
                                   vector.m_Data.size(), vector.m_NumItems, static_cast<unsigned>(vector.m_BitSize),
                                   field);
        else if (vector.m_BitSize == 0 && vector.m_NumItems > kMaxZeroBitItems)
            refusal = FormatString("%u packed items of 0 bits, more than %u (m_CompressedMesh.%s)", vector.m_NumItems,
                                   kMaxZeroBitItems, field);
    }
    // The caller does the comparison and passes its result as agrees; items and vertexCount serve
    // only the message.
    void Count(uint64_t items, bool agrees, uint32_t vertexCount, const char* field)
    {
        if (Ok() && !agrees)
            refusal = FormatString("%llu packed items disagree with the %u vertices (m_CompressedMesh.%s)",
                                   static_cast<unsigned long long>(items), vertexCount, field);
    }

private:
    std::string& refusal;
};

// The skin's weights and bone indices decoded for vertexCount vertices; false when the two vectors run out early
// or hold more than the vertices use.
bool DecodeSkin(const std::vector<uint32_t>& weights, const std::vector<uint32_t>& bones, uint32_t vertexCount,
                std::vector<BoneInfluence>& outSkin)
{
    // Each vertex starts from a default influence, so slots the stored lists don't reach keep the
    // default values.
    outSkin.assign(vertexCount, BoneInfluence());
    size_t weightAt = 0;
    size_t boneAt = 0;
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        BoneInfluence& influence = outSkin[v];
        uint32_t sum = 0;
        for (int32_t slot = 0; slot < 4; ++slot)
        {
            if (weightAt >= weights.size() || boneAt >= bones.size())
                return false;
            const uint32_t weight = weights[weightAt++];
            influence.weight[slot] = static_cast<float>(weight) / kWeightUnits;
            influence.boneIndex[slot] = static_cast<int32_t>(bones[boneAt++]);
            // Capping the addend keeps the sum small whatever was stored: it is at most 30 before
            // the addition, so at most 61 after it, and cannot wrap round to look unfinished.
            sum += std::min(weight, kWeightUnits);
            if (sum >= kWeightUnits)
                break;
            // The fourth weight is never stored, only its bone index, because it is whatever
            // remains up to 31. Stored weights 7, 7, 7 add up to 21, so the fourth becomes 10/31.
            // The break here means the loop never reaches slot 3 itself.
            if (slot == 2)
            {
                if (boneAt >= bones.size())
                    return false;
                influence.weight[3] = static_cast<float>(kWeightUnits - sum) / kWeightUnits;
                influence.boneIndex[3] = static_cast<int32_t>(bones[boneAt++]);
                break;
            }
        }
    }
    // Entries left over mean that the lists were written for a different number of vertices, so
    // they count as a failure just like running out.
    return weightAt == weights.size() && boneAt == bones.size();
}
} // namespace

void CompressMesh(CompressedMesh& destination, const Mesh& mesh, int32_t level)
{
    // Clears earlier content, so the vector of a channel the mesh lacks stays empty.
    // DecompressMesh takes zero items to mean that the channel is absent.
    destination = CompressedMesh();
    const LevelBits bits = BitsForLevel(level);
    const VertexData& source = mesh.GetVertexData();
    const uint32_t vertexCount = source.GetVertexCount();
    const uint32_t mask = source.GetChannelMask();

    // Half and byte channels are read as floats.
    VertexData floats;
    if (vertexCount != 0 && source.GetDataPointer() != nullptr)
    {
        floats.Resize(vertexCount, mask, kStreamLayoutSingle, kChannelFormatsFloat);
        if (floats.GetDataPointer() != nullptr)
            VertexData::CopyChannels(vertexCount, mask, source.GetChannels(), source.GetStreams(),
                                     source.GetDataPointer(), floats.GetChannels(), floats.GetStreams(),
                                     floats.GetDataPointer());
    }

    uint32_t stride = 0;
    if (const float* positions = ChannelFloats(floats, kShaderChannelVertex, stride))
        PackedBitVector::PackFloats(destination.m_Vertices, positions, 3, stride, vertexCount, bits.positions, false);

    const Mesh::IndexBuffer& indexBuffer = mesh.GetIndexBuffer();
    // The index buffer is held as bytes, two per index: 12 bytes make 6 indices.
    std::vector<uint16_t> indices(indexBuffer.size() / 2);
    if (!indices.empty())
        memcpy(indices.data(), indexBuffer.data(), indices.size() * 2);
    PackedBitVector::PackShorts(destination.m_Triangles, indices.data(), indices.size());

    uint32_t uvStride = 0;
    uint32_t uv2Stride = 0;
    const float* uv = ChannelFloats(floats, kShaderChannelTexCoord0, uvStride);
    const float* uv2 = ChannelFloats(floats, kShaderChannelTexCoord1, uv2Stride);
    if (uv != nullptr && uv2 != nullptr)
    {
        // Both sets share one packed vector, all of uv first and then all of uv2. With 3 vertices,
        // uv fills floats 0 to 5 and uv2 fills 6 to 11. DecompressMesh tells from the item count,
        // four per vertex instead of two, that the second set is there.
        std::vector<float> both(static_cast<size_t>(vertexCount) * 4);
        for (uint32_t v = 0; v < vertexCount; ++v)
            for (uint32_t c = 0; c < 2; ++c)
            {
                both[v * 2 + c] = ReadFloat(uv, uvStride, v, c);
                both[(static_cast<size_t>(vertexCount) + v) * 2 + c] = ReadFloat(uv2, uv2Stride, v, c);
            }
        PackedBitVector::PackFloats(destination.m_UV, both.data(), 2, 8, vertexCount * 2, bits.uvs, true);
    }
    else if (uv != nullptr)
        PackedBitVector::PackFloats(destination.m_UV, uv, 2, uvStride, vertexCount, bits.uvs, true);
    else if (uv2 != nullptr)
        ErrorString("Mesh compression doesn't work on Meshes wich only have a UV1 channel but no UV0 channel. UVs "
                    "will be dropped.");

    if (const float* normals = ChannelFloats(floats, kShaderChannelNormal, stride))
    {
        // Only x and y are packed; the stride steps over z. CompleteDirection rebuilds z from unit
        // length and the stored sign, so the normals must be normalised: (0, 0, 2) would come back
        // as (0, 0, 1).
        PackedBitVector::PackFloats(destination.m_Normals, normals, 2, stride, vertexCount, bits.directions, false);
        std::vector<uint32_t> signs(vertexCount);
        for (uint32_t v = 0; v < vertexCount; ++v)
            signs[v] = ReadFloat(normals, stride, v, 2) > 0.0f ? 1 : 0;
        PackedBitVector::PackInts(destination.m_NormalSigns, signs.data(), signs.size());
    }
    if (const float* tangents = ChannelFloats(floats, kShaderChannelTangent, stride))
    {
        PackedBitVector::PackFloats(destination.m_Tangents, tangents, 2, stride, vertexCount, bits.directions, false);
        // Two entries per vertex, the sign of z and then that of w, in the order in which
        // unpackDirections reads them. Of w nothing but the sign is kept, and it returns as 1 or
        // -1.
        std::vector<uint32_t> signs(static_cast<size_t>(vertexCount) * 2);
        for (uint32_t v = 0; v < vertexCount; ++v)
        {
            signs[v * 2] = ReadFloat(tangents, stride, v, 2) > 0.0f ? 1 : 0;
            signs[v * 2 + 1] = ReadFloat(tangents, stride, v, 3) > 0.0f ? 1 : 0;
        }
        PackedBitVector::PackInts(destination.m_TangentSigns, signs.data(), signs.size());
    }
    // Taken from the source and not from the float copy, so that the four colour bytes travel
    // unchanged as one 32-bit integer. Colours in another format are not stored.
    const StrideIterator colors = source.GetChannel(kShaderChannelColor);
    if (colors.pointer != nullptr && source.GetChannelInfo(kShaderChannelColor).format == kChannelFormatColor)
    {
        std::vector<uint32_t> packed(vertexCount);
        for (uint32_t v = 0; v < vertexCount; ++v)
            memcpy(&packed[v], colors.pointer + static_cast<size_t>(v) * colors.stride, 4);
        PackedBitVector::PackInts(destination.m_Colors, packed.data(), packed.size());
    }

    if (!mesh.m_Skin.empty())
    {
        std::vector<uint32_t> weights;
        std::vector<uint32_t> bones;
        for (const BoneInfluence& influence : mesh.m_Skin)
        {
            // Index of the last slot with a non-zero weight. Zero slots before it are still
            // written, because position in the list is what ties a weight to its slot.
            int32_t last = 0;
            for (int32_t j = 1; j < 4; ++j)
                if (influence.weight[j] != 0.0f)
                    last = j;
            uint32_t sum = 0;
            // Writes at most three weights and stops as soon as the sum reaches 31, the same point
            // at which DecodeSkin stops reading this vertex.
            for (int32_t j = 0; j < 3 && j <= last && sum <= kWeightUnits - 1; ++j)
            {
                const float scaled = std::clamp(influence.weight[j], 0.0f, 1.0f) * kWeightUnits;
                // The cast rounds down, so the steps may add up to less than 31 even when the
                // weights add up to 1; the shortfall is dealt with after the loop.
                const uint32_t weight = static_cast<uint32_t>(scaled);
                weights.push_back(weight);
                bones.push_back(static_cast<uint32_t>(influence.boneIndex[j]));
                sum += weight;
            }
            // With a fourth influence only its bone is written, so the bone list can be longer
            // than the weight list. Otherwise the last weight takes up the shortfall: 0.5 and 0.5
            // become 15 and 15, and then 15 and 16. Without this the sum would stay under 31 and
            // DecodeSkin would read on into the next vertex's entries. A vertex with all weights
            // zero ends up fully on its first bone.
            if (last == 3 && sum <= kWeightUnits - 1)
                bones.push_back(static_cast<uint32_t>(influence.boneIndex[3]));
            else if (last <= 2 && sum <= kWeightUnits - 1)
                weights.back() += kWeightUnits - sum;
        }
        PackedBitVector::PackInts(destination.m_Weights, weights.data(), weights.size());
        PackedBitVector::PackInts(destination.m_BoneIndices, bones.data(), bones.size());
    }
}

// Works in two phases: first everything that can be refused is checked or decoded into locals,
// then the mesh is written. A false return therefore leaves the mesh as it was, with the reason in
// outRefusal.
bool DecompressMesh(const CompressedMesh& source, Mesh& mesh, std::string& outRefusal)
{
    outRefusal.clear();
    StoredChecks checks(outRefusal);
    checks.Holds(source.m_Vertices, "m_Vertices");
    checks.Holds(source.m_UV, "m_UV");
    checks.Holds(source.m_BindPoses, "m_BindPoses");
    checks.Holds(source.m_Normals, "m_Normals");
    checks.Holds(source.m_Tangents, "m_Tangents");
    checks.Holds(source.m_Weights, "m_Weights");
    checks.Holds(source.m_NormalSigns, "m_NormalSigns");
    checks.Holds(source.m_TangentSigns, "m_TangentSigns");
    checks.Holds(source.m_BoneIndices, "m_BoneIndices");
    checks.Holds(source.m_Triangles, "m_Triangles");
    checks.Holds(source.m_Colors, "m_Colors");
    if (!checks.Ok())
        return false;

    const uint32_t positionItems = source.m_Vertices.m_NumItems;
    // No vertex count is stored; it follows from the positions at three items each, and the other
    // vectors are measured against it. The remainder is checked below.
    const uint64_t n = positionItems / 3;
    if (n > kMeshMaxScriptVertexCount)
    {
        outRefusal = FormatString("stored vertex count %llu is above %u (m_CompressedMesh.m_Vertices)",
                                  static_cast<unsigned long long>(n), kMeshMaxScriptVertexCount);
        return false;
    }
    const uint32_t vertexCount = static_cast<uint32_t>(n);
    // A channel is either absent or complete. For 24 position items, n is 8: normals must have 0
    // or 16 items, colours 0 or 8, and UVs 0, 16 or 32.
    const auto zeroOr = [](uint64_t items, uint64_t expected) { return items == 0 || items == expected; };
    checks.Count(positionItems, positionItems % 3 == 0, vertexCount, "m_Vertices");
    checks.Count(source.m_UV.m_NumItems, zeroOr(source.m_UV.m_NumItems, n * 2) || source.m_UV.m_NumItems == n * 4,
                 vertexCount, "m_UV");
    checks.Count(source.m_Normals.m_NumItems, zeroOr(source.m_Normals.m_NumItems, n * 2), vertexCount, "m_Normals");
    // Compared with the normals, whose own count was checked just before: one sign per x, y pair.
    // Together the two checks make sure that unpackDirections has a sign for each vertex it
    // indexes.
    checks.Count(source.m_NormalSigns.m_NumItems, source.m_NormalSigns.m_NumItems == source.m_Normals.m_NumItems / 2,
                 vertexCount, "m_NormalSigns");
    checks.Count(source.m_Tangents.m_NumItems, zeroOr(source.m_Tangents.m_NumItems, n * 2), vertexCount, "m_Tangents");
    checks.Count(source.m_TangentSigns.m_NumItems, source.m_TangentSigns.m_NumItems == source.m_Tangents.m_NumItems,
                 vertexCount, "m_TangentSigns");
    checks.Count(source.m_Colors.m_NumItems, zeroOr(source.m_Colors.m_NumItems, n), vertexCount, "m_Colors");
    checks.Count(source.m_BindPoses.m_NumItems, source.m_BindPoses.m_NumItems % 16 == 0, vertexCount,
                 "m_BindPoses");
    checks.Count(source.m_Weights.m_NumItems, source.m_Weights.m_NumItems == 0 || n != 0, vertexCount, "m_Weights");
    if (!checks.Ok())
        return false;

    std::vector<BoneInfluence> skin;
    if (source.m_Weights.m_NumItems != 0)
    {
        std::vector<uint32_t> weights(source.m_Weights.m_NumItems);
        std::vector<uint32_t> bones(source.m_BoneIndices.m_NumItems);
        PackedBitVector::UnpackInts(source.m_Weights, weights.data());
        PackedBitVector::UnpackInts(source.m_BoneIndices, bones.data());
        if (!DecodeSkin(weights, bones, vertexCount, skin))
        {
            // Passing false forces the refusal, since DecodeSkin reports only that the lists don't
            // fit and writes no message.
            checks.Count(source.m_Weights.m_NumItems, false, vertexCount, "m_Weights");
            return false;
        }
    }

    Mesh::IndexBuffer indexBuffer(static_cast<size_t>(source.m_Triangles.m_NumItems) * 2);
    if (!indexBuffer.empty())
    {
        std::vector<uint16_t> indices(source.m_Triangles.m_NumItems);
        PackedBitVector::UnpackShorts(source.m_Triangles, indices.data());
        memcpy(indexBuffer.data(), indices.data(), indexBuffer.size());
    }

    uint32_t mask = 0;
    if (positionItems != 0)
        mask |= kPositionBit;
    if (source.m_Normals.m_NumItems != 0)
        mask |= kNormalBit;
    if (source.m_UV.m_NumItems != 0)
        mask |= kUvBit;
    // Without the test for n, an empty mesh would match too, as 0 items equal 0 x 4, and would
    // gain a second UV channel.
    if (source.m_UV.m_NumItems == n * 4 && n != 0)
        mask |= kUv2Bit;
    if (source.m_Tangents.m_NumItems != 0)
        mask |= kTangentBit;
    if (source.m_Colors.m_NumItems != 0)
        mask |= kColorBit;

    // The first change to the mesh. A new check that can refuse the data belongs above this line.
    mesh.m_Skin = std::move(skin);
    mesh.m_IndexBuffer = std::move(indexBuffer);
    // Keeps the mesh's own stream layout and channel formats, which is why the floats unpacked
    // below go through StoreChannel instead of straight into the vertex data. It must come before
    // the channel pointers are fetched.
    mesh.ResizeVertices(vertexCount, mask, mesh.GetStreamLayout(), mesh.GetChannelFormats());
    const VertexData& data = mesh.GetVertexData();

    std::vector<float> values;
    if ((mask & kPositionBit) != 0)
    {
        values.resize(static_cast<size_t>(vertexCount) * 3);
        PackedBitVector::UnpackFloats(source.m_Vertices, values.data(), 3, 12, 0, static_cast<int32_t>(vertexCount));
        StoreChannel(data, kShaderChannelVertex, values.data(), 3, vertexCount);
    }
    if ((mask & kUvBit) != 0)
    {
        values.resize(static_cast<size_t>(vertexCount) * 2);
        PackedBitVector::UnpackFloats(source.m_UV, values.data(), 2, 8, 0, static_cast<int32_t>(vertexCount));
        StoreChannel(data, kShaderChannelTexCoord0, values.data(), 2, vertexCount);
        if ((mask & kUv2Bit) != 0)
        {
            // The start is counted in items, not vertices: with 8 vertices the second set begins
            // at item 16. The buffer can be overwritten because the first set has already been
            // stored in its channel.
            PackedBitVector::UnpackFloats(source.m_UV, values.data(), 2, 8, vertexCount * 2,
                                          static_cast<int32_t>(vertexCount));
            StoreChannel(data, kShaderChannelTexCoord1, values.data(), 2, vertexCount);
        }
    }
    if (source.m_BindPoses.m_NumItems != 0)
    {
        // Sixteen items make one matrix, so 32 items give two. Without stored bind poses this step
        // is skipped and m_BindPose is not touched here.
        const uint32_t matrices = source.m_BindPoses.m_NumItems / 16;
        mesh.m_BindPose.resize(matrices);
        PackedBitVector::UnpackFloats(source.m_BindPoses, &mesh.m_BindPose[0].m_Data[0], 16, sizeof(Matrix4x4f), 0,
                                      static_cast<int32_t>(matrices));
    }
    // Shared by normals and tangents. signsPerVertex selects the shape: 1 gives three components
    // with a sign for z, 2 gives four components with signs for z and w. The sign list is indexed
    // with the same number, so it must match how CompressMesh interleaved it.
    const auto unpackDirections = [&](const PackedFloatVector& packed, const PackedIntVector& packedSigns,
                                      int32_t channel, uint32_t signsPerVertex) {
        std::vector<float> xy(static_cast<size_t>(vertexCount) * 2);
        std::vector<uint32_t> signs(packedSigns.m_NumItems);
        PackedBitVector::UnpackFloats(packed, xy.data(), 2, 8, 0, static_cast<int32_t>(vertexCount));
        PackedBitVector::UnpackInts(packedSigns, signs.data());
        const uint32_t components = signsPerVertex == 2 ? 4 : 3;
        values.assign(static_cast<size_t>(vertexCount) * components, 0.0f);
        for (uint32_t v = 0; v < vertexCount; ++v)
        {
            float* out = &values[static_cast<size_t>(v) * components];
            out[0] = xy[v * 2];
            out[1] = xy[v * 2 + 1];
            CompleteDirection(out[0], out[1], out[2], signs[v * signsPerVertex] != 0);
            if (signsPerVertex == 2)
                out[3] = signs[v * 2 + 1] != 0 ? 1.0f : -1.0f;
        }
        StoreChannel(data, channel, values.data(), components, vertexCount);
    };
    if ((mask & kNormalBit) != 0)
        unpackDirections(source.m_Normals, source.m_NormalSigns, kShaderChannelNormal, 1);
    if ((mask & kTangentBit) != 0)
        unpackDirections(source.m_Tangents, source.m_TangentSigns, kShaderChannelTangent, 2);
    if ((mask & kColorBit) != 0)
    {
        std::vector<uint32_t> colors(vertexCount);
        PackedBitVector::UnpackInts(source.m_Colors, colors.data());
        const StrideIterator target = data.GetChannel(kShaderChannelColor);
        // The integers go back as raw bytes, the reverse of the packing in CompressMesh, without
        // the format conversion of StoreChannel. A null target ends the loop before its first
        // copy.
        for (uint32_t v = 0; target.pointer != nullptr && v < vertexCount; ++v)
            memcpy(target.pointer + static_cast<size_t>(v) * target.stride, &colors[v], 4);
    }
    return true;
}
