// SkinMesh: blend shapes and bone skinning of one vertex stream, run on job threads.
#include "render/SkinMesh.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "core/FormatString.h"
#include "core/Log.h"
#include "core/Matrix4x4.h"
#include "core/VertexKernels.h"
#include "gfx/GfxDeviceTypes.h"
#include "render/MeshStoredTypes.h"

namespace
{
// Weights up to this count as zero, both for a whole channel and for one frame of a blend.
constexpr float kBlendWeightEpsilon = 0.0001f;

// Memory from the aligned form of new must be released by the matching aligned delete, which the
// default deleter of unique_ptr would not call.
struct AlignedFree
{
    void operator()(uint8_t* p) const { ::operator delete[](p, std::align_val_t(16)); }
};

// Adds delta x weight to the three floats at the offset. The value is copied out and back with
// memcpy because the stream is raw bytes, so neither its alignment nor its type is relied on.
void AddScaled(uint8_t* vertex, int32_t offset, const Vector3f& delta, float weight)
{
    Vector3f value;
    std::memcpy(&value, vertex + offset, sizeof(value));
    value.x += delta.x * weight;
    value.y += delta.y * weight;
    value.z += delta.z * weight;
    std::memcpy(vertex + offset, &value, sizeof(value));
}

// Every frame of the channel lies within the shapes and full weights, the full weights rise, and every vertex
// record names a vertex of the stream; checked before anything is written.
bool ChannelFits(const BlendShapeData& data, const MeshBlendShapeChannel& channel, int32_t vertexCount)
{
    // A channel needs at least one frame, since ApplyBlendShapes reads the first full weight
    // without a further test.
    if (channel.frameIndex < 0 || channel.frameCount < 1)
        return false;
    // The sum is taken in 64 bits so that large stored values cannot wrap round and pass the size
    // test.
    const uint64_t end = static_cast<uint64_t>(channel.frameIndex) + static_cast<uint64_t>(channel.frameCount);
    if (end > data.shapes.size() || end > data.fullWeights.size())
        return false;
    for (int32_t f = channel.frameIndex; f < static_cast<int32_t>(end); ++f)
    {
        const float full = data.fullWeights[f];
        // Written as negated comparisons so that NaN is rejected too. Positive, strictly rising
        // weights keep both divisions in ApplyBlendShapes away from zero.
        if (!(full > 0.0f) || (f > channel.frameIndex && !(full > data.fullWeights[f - 1])))
            return false;
        const MeshBlendShape& shape = data.shapes[f];
        // Widened before adding for the same reason as the frame range: a wrapped sum would let
        // the loop below read outside the records.
        if (static_cast<uint64_t>(shape.firstVertex) + shape.vertexCount > data.vertices.size())
            return false;
        for (uint32_t v = 0; v < shape.vertexCount; ++v)
            if (data.vertices[shape.firstVertex + v].index >= static_cast<uint32_t>(vertexCount))
                return false;
    }
    return true;
}

// Adds one frame's deltas, scaled by a weight from 0 to 1, to the vertices already in out. Records
// are sparse: each names its vertex, and vertices without a record keep their values. Expects a
// channel that ChannelFits has accepted.
void ApplyBlendShapeFrame(const BlendShapeData& data, int32_t frame, const SkinMeshInfo& info, uint8_t* out,
                          float weight)
{
    if (weight <= kBlendWeightEpsilon)
        return;
    // A channel with a single frame can arrive above 1, for example 150 / 100 = 1.5; it is held at
    // the full shape.
    if (weight > 1.0f)
        weight = 1.0f;
    const MeshBlendShape& shape = data.shapes[frame];
    const bool normals = info.skinNormals && shape.hasNormals;
    // Tangents are moved only together with normals, and only when both the stream and the shape
    // carry them.
    const bool tangents = normals && info.skinTangents && shape.hasTangents;
    for (uint32_t v = 0; v < shape.vertexCount; ++v)
    {
        const BlendShapeVertex& record = data.vertices[shape.firstVertex + v];
        uint8_t* vertex = out + static_cast<size_t>(record.index) * info.sourceStride;
        // Position sits at offset 0 of the vertex in each layout handled here.
        AddScaled(vertex, 0, record.vertex, weight);
        if (normals)
            AddScaled(vertex, info.normalOffset, record.normal, weight);
        if (tangents)
            AddScaled(vertex, info.tangentOffset, record.tangent, weight);
    }
}

// M = sum of weight x bone matrix over the vertex's influences.
Matrix4x4f BlendedMatrix(const SkinMeshInfo& info, int32_t vertex)
{
    Matrix4x4f m;
    // One bone per vertex has no weight to apply: the bone's matrix is used as it stands.
    if (info.bonesPerVertex == 1)
        return info.boneMatrices[static_cast<const BoneInfluence1*>(info.influences)[vertex].boneIndex];
    // The two-bone and four-bone records differ only in array length, so both are reduced to a
    // pair of pointers for one shared loop.
    const float* weights;
    const int32_t* indices;
    if (info.bonesPerVertex == 2)
    {
        const BoneInfluence2& b = static_cast<const BoneInfluence2*>(info.influences)[vertex];
        weights = b.weight;
        indices = b.boneIndex;
    }
    else
    {
        const BoneInfluence4& b = static_cast<const BoneInfluence4*>(info.influences)[vertex];
        weights = b.weight;
        indices = b.boneIndex;
    }
    for (float& value : m.m_Data)
        value = 0.0f;
    // Weights are used as stored, without normalising. With weights 0.75 and 0.25 on bones shifted
    // by x = 4 and x = 0, the blended shift is 3. The indices are not checked here;
    // PrepareSkinInfo compares the mesh's highest index with the bone count beforehand.
    for (int32_t k = 0; k < info.bonesPerVertex; ++k)
    {
        const Matrix4x4f& bone = info.boneMatrices[indices[k]];
        for (int i = 0; i < 16; ++i)
            m.m_Data[i] += weights[k] * bone.m_Data[i];
    }
    return m;
}

// The stream the kernels read and write: exactly position, [normal], [tangent], packed.
bool IsPackedStream(const SkinMeshInfo& info)
{
    // The kernels have no layout for tangents without normals.
    if (info.skinTangents && !info.skinNormals)
        return false;
    // The accepted strides are 12 for position, 24 with a normal and 40 with a four-float tangent.
    // An extra channel or padding changes the stride and sends the mesh to the strided loop.
    int32_t stride = 12;
    if (info.skinNormals)
    {
        if (info.normalOffset != 12)
            return false;
        stride += 12;
    }
    if (info.skinTangents)
    {
        if (info.tangentOffset != 24)
            return false;
        stride += 16;
    }
    return info.sourceStride == stride && info.outputStride == stride;
}
} // namespace

void ApplyBlendShapes(const SkinMeshInfo& info, uint8_t* out)
{
    // The deltas are added on top of this copy, so the mesh's own vertices stay unchanged and
    // channels accumulate in order.
    std::memcpy(out, info.sourceBegin, static_cast<size_t>(info.sourceStride) * info.vertexCount);
    if (info.blendShapes == nullptr || info.blendWeights == nullptr)
        return;
    const BlendShapeData& data = *info.blendShapes;
    // Weights may be fewer or more than the mesh's channels; the surplus on either side is
    // ignored.
    const int32_t channels = std::min<int32_t>(info.blendWeightCount, static_cast<int32_t>(data.channels.size()));
    for (int32_t i = 0; i < channels; ++i)
    {
        const float w = info.blendWeights[i];
        // The negated test skips NaN as well as weights close to zero and negative ones.
        if (!(w > kBlendWeightEpsilon))
            continue;
        const MeshBlendShapeChannel& channel = data.channels[i];
        if (!ChannelFits(data, channel, info.vertexCount))
        {
            ErrorString(FormatString("Blend shape channel '%s' does not fit its mesh; it is not applied.",
                                     channel.name.c_str())
                            .c_str());
            continue;
        }
        const int32_t f0 = channel.frameIndex;
        const int32_t n = channel.frameCount;
        const float* full = data.fullWeights.data();
        // Below the first full weight the first frame fades in from nothing: with full weights 50
        // and 100, a weight of 25 applies frame 0 at 0.5.
        if (w < full[f0] || n == 1)
        {
            ApplyBlendShapeFrame(data, f0, info, out, w / full[f0]);
            continue;
        }
        int32_t j = 0;
        // Stops at the last frame whose successor's full weight is not below w. For full weights
        // 50 and 100, w = 75 gives j = 0, and w = 120 gives j = 1, the last frame.
        while (j < n - 1 && full[f0 + 1 + j] < w)
            ++j;
        if (j == n - 1)
        {
            // Past the last frame's full weight: that frame applies fully.
            ApplyBlendShapeFrame(data, f0 + n - 1, info, out, 1.0f);
            continue;
        }
        const int32_t lo = f0 + j;
        const int32_t hi = lo + 1;
        // Between two frames the shapes cross-fade: w = 75 between 50 and 100 gives t = 0.5, half
        // of each. At exactly w = 100, t is 1 and the lower frame's weight of 0 is dropped by
        // ApplyBlendShapeFrame.
        const float t = (w - full[lo]) / (full[hi] - full[lo]);
        ApplyBlendShapeFrame(data, lo, info, out, 1.0f - t);
        ApplyBlendShapeFrame(data, hi, info, out, t);
    }
}

void SkinVerticesStrided(const SkinMeshInfo& info, const uint8_t* source, uint8_t* output)
{
    const bool normals = info.skinNormals;
    const bool tangents = normals && info.skinTangents;
    // Each vertex gets one blended matrix, used for its position, normal and tangent alike.
    // Normals and tangents are not renormalised here, and output bytes belonging to other channels
    // are not written.
    for (int32_t v = 0; v < info.vertexCount; ++v)
    {
        const uint8_t* in = source + static_cast<size_t>(v) * info.sourceStride;
        uint8_t* out = output + static_cast<size_t>(v) * info.outputStride;
        const Matrix4x4f m = BlendedMatrix(info, v);
        Vector3f value;
        std::memcpy(&value, in, sizeof(value));
        value = m.MultiplyPoint3(value);
        std::memcpy(out, &value, sizeof(value));
        if (normals)
        {
            std::memcpy(&value, in + info.normalOffset, sizeof(value));
            value = m.MultiplyVector3(value);
            std::memcpy(out + info.normalOffset, &value, sizeof(value));
        }
        if (tangents)
        {
            std::memcpy(&value, in + info.tangentOffset, sizeof(value));
            value = m.MultiplyVector3(value);
            std::memcpy(out + info.tangentOffset, &value, sizeof(value));
            // The tangent's fourth float is a handedness sign rather than a direction, so it is
            // copied past the matrix.
            std::memcpy(out + info.tangentOffset + 12, in + info.tangentOffset + 12, sizeof(float));
        }
    }
}

void SkinMesh(const SkinMeshInfo& info)
{
    if (info.sourceBegin == nullptr || info.outVertices == nullptr || info.vertexCount <= 0)
        return;
    auto* output = static_cast<uint8_t*>(info.outVertices);
    const size_t bytes = static_cast<size_t>(info.sourceStride) * info.vertexCount;
    const bool blend = info.blendWeightCount > 0 && info.blendShapes != nullptr;
    // With neither bones nor shapes the deformed mesh is the source itself.
    if (info.boneCount == 0 && !blend)
    {
        std::memcpy(output, info.sourceBegin, bytes);
        return;
    }
    // Declared outside the branch because source may point into it until the bones have been
    // applied at the end.
    std::unique_ptr<uint8_t[], AlignedFree> blended;
    const uint8_t* source = info.sourceBegin;
    if (blend)
    {
        blended.reset(new (std::align_val_t(16)) uint8_t[bytes]);
        ApplyBlendShapes(info, blended.get());
        if (info.boneCount == 0)
        {
            std::memcpy(output, blended.get(), bytes);
            return;
        }
        // The bones then deform the blended copy, which has the same layout as the mesh's stream.
        source = blended.get();
    }
    if (info.boneMatrices == nullptr || info.influences == nullptr)
        return;
    if (info.bonesPerVertex != 1 && info.bonesPerVertex != 2 && info.bonesPerVertex != 4)
        return;
    if (IsPackedStream(info))
    {
        // The kernel table is indexed by 0, 1 and 2 for one, two and four bones, then by the
        // channels present.
        const int32_t bones = info.bonesPerVertex == 1 ? 0 : info.bonesPerVertex == 2 ? 1 : 2;
        const int32_t layout = info.skinTangents  ? kSkinKernelPositionNormalTangent
                               : info.skinNormals ? kSkinKernelPositionNormal
                                                  : kSkinKernelPosition;
        GetVertexKernels().skin[bones][layout](info.boneMatrices, source, source + bytes, info.influences, output);
        return;
    }
    SkinVerticesStrided(info, source, output);
}

// Adapts SkinMesh to the signature of a job function. PrepareSkinInfo stores its address in the
// info's deform field, and the info has to outlive the job.
void* SkinMeshJob(void* skinMeshInfo)
{
    SkinMesh(*static_cast<const SkinMeshInfo*>(skinMeshInfo));
    return nullptr;
}
