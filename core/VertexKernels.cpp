// VertexKernels: the kernels written once over a 4-lane policy, instantiated for SSE2 and for plain floats.
#include "core/VertexKernels.h"

#include "core/Matrix4x4.h"

#include <cstddef>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// Plain float lanes: the same multiplies and adds, in the same order, as the SIMD lanes.
struct ScalarLanes
{
    // Lane 3 holds the matrix's bottom-row result or a tangent's w; three-float stores drop it.
    struct V
    {
        float v[4];
    };
    static V Load(const float* p) { return {{p[0], p[1], p[2], p[3]}}; }
    static V Splat(float s) { return {{s, s, s, s}}; }
    static V Mul(const V& a, const V& b) { return {{a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3]}}; }
    static V Add(const V& a, const V& b) { return {{a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3]}}; }
    static V Negate(const V& a) { return {{-a.v[0], -a.v[1], -a.v[2], -a.v[3]}}; }
    static V WithW(const V& a, float w) { return {{a.v[0], a.v[1], a.v[2], w}}; }
    static void Store3(uint8_t* dst, const V& a) { std::memcpy(dst, a.v, 12); }
    // No wide store to gain here: always exact.
    static void Store3Spill(uint8_t* dst, const V& a) { Store3(dst, a); }
    static void Store4(uint8_t* dst, const V& a) { std::memcpy(dst, a.v, 16); }
};

#if defined(__SSE2__)
// Mirrors ScalarLanes operation by operation, so the kernels compile against either. Loads and
// stores are the unaligned forms, because packed vertices start at offsets such as 12 or 24 that
// are not multiples of 16.
struct Sse2Lanes
{
    using V = __m128;
    static V Load(const float* p) { return _mm_loadu_ps(p); }
    static V Splat(float s) { return _mm_set1_ps(s); }
    static V Mul(V a, V b) { return _mm_mul_ps(a, b); }
    static V Add(V a, V b) { return _mm_add_ps(a, b); }
    // Flipping the sign bit turns 0 into -0 just as the scalar minus does; subtracting from zero
    // would give +0 and different bytes.
    static V Negate(V a) { return _mm_xor_ps(a, _mm_set1_ps(-0.0f)); }
    static V WithW(V a, float w)
    {
        // (x, y, z, w): move w into lane 3 through a shuffle of (z, z, w, w).
        const V zw = _mm_unpackhi_ps(a, _mm_set1_ps(w));  // (z, w, ?, w)
        // Takes lanes 0 and 1 of a (x, y), then lanes 0 and 1 of zw (z, w).
        return _mm_shuffle_ps(a, zw, _MM_SHUFFLE(1, 0, 1, 0));
    }
    static void Store3(uint8_t* dst, V a)
    {
        // Writes x and y as 8 bytes, then z brought down to lane 0 as 4 bytes, so exactly 12 bytes
        // are touched.
        _mm_storel_pi(reinterpret_cast<__m64*>(dst), a);
        _mm_store_ss(reinterpret_cast<float*>(dst + 8), _mm_movehl_ps(a, a));
    }
    // A whole 16-byte store whose last lane spills into the next field; that field's own store follows.
    static void Store3Spill(uint8_t* dst, V a) { _mm_storeu_ps(reinterpret_cast<float*>(dst), a); }
    static void Store4(uint8_t* dst, V a) { _mm_storeu_ps(reinterpret_cast<float*>(dst), a); }
};
#endif

// A matrix held as four column registers. A transform then becomes a sum of columns scaled by the
// input's components, with no dot products across lanes.
template <class L>
struct KernelMatrix
{
    typename L::V c0, c1, c2, c3;

    static KernelMatrix Load(const Matrix4x4f& m)
    {
        // m_Data is column-major: floats 0 to 3 form the first column, and 12 to 14 are the
        // translation.
        return {L::Load(m.m_Data), L::Load(m.m_Data + 4), L::Load(m.m_Data + 8), L::Load(m.m_Data + 12)};
    }
    typename L::V Direction(const float* d) const
    {
        // The grouping (c0 * x + c1 * y) + c2 * z matters, since float addition is not
        // associative. Both lane types share it, and the portable loop in VertexTransform.cpp uses
        // the same one; regrouping here would make their results differ in the last bits.
        return L::Add(L::Add(L::Mul(c0, L::Splat(d[0])), L::Mul(c1, L::Splat(d[1]))), L::Mul(c2, L::Splat(d[2])));
    }
    // Adds the translation last, after the three products. With identity axes and translation (5,
    // 0, 0), the point (1, 2, 3) becomes (6, 2, 3). There is no divide by w.
    typename L::V Point(const float* p) const { return L::Add(Direction(p), c3); }
};

// With kExact false the store may touch 16 bytes, which is allowed only where at least 4 more
// output bytes are written afterwards. With kExact true it touches 12. The choice is made at
// compile time and costs no branch per vertex.
template <class L, bool kExact>
void KernelStore3(uint8_t* dst, const typename L::V& value)
{
    if constexpr (kExact)
        L::Store3(dst, value);
    else
        L::Store3Spill(dst, value);
}

size_t KernelVertexCount(const uint8_t* begin, const uint8_t* end, size_t stride)
{
    // Rejects a zero divisor, and also a reversed range, whose negative difference would turn into
    // a huge count in the cast.
    if (stride == 0 || end <= begin)
        return 0;
    // A trailing partial vertex is dropped: 50 bytes at stride 20 give 2 vertices.
    return static_cast<size_t>(end - begin) / stride;
}

// ---- Vertex transform -------------------------------------------------------------------------------------

template <class L, int kGroup, int kCopyBytes, bool kExact>
inline uint8_t* TransformOneVertex(const KernelMatrix<L>& m, const uint8_t* src, const uint8_t* copySrc,
                                   const uint8_t* tangentSrc, uint8_t* dst)
{
    // Fields go through memcpy into locals, so the source needs no float alignment.
    float position[3];
    std::memcpy(position, src, sizeof(position));
    // Without kExact the fourth lane lands on bytes 12 to 15, which the normal, the copy block or
    // the next vertex's position then overwrites. The writes must therefore stay in ascending
    // order. It also rules out transforming in place: the spill would destroy the normal's x
    // before it is read below.
    KernelStore3<L, kExact>(dst, m.Point(position));
    dst += 12;
    if constexpr (kGroup >= 1)
    {
        float normal[3];
        std::memcpy(normal, src + 12, sizeof(normal));
        // Uses the matrix as it is, without translation, so a scale in it also scales the normal;
        // TransformVertices in VertexTransform.cpp corrects that afterwards.
        KernelStore3<L, kExact>(dst, m.Direction(normal));
        dst += 12;
    }
    if constexpr (kCopyBytes > 0)
    {
        // The size is a template constant, and these bytes pass through unchanged.
        std::memcpy(dst, copySrc, kCopyBytes);
        dst += kCopyBytes;
    }
    if constexpr (kGroup == 2)
    {
        float tangent[4];
        std::memcpy(tangent, tangentSrc, sizeof(tangent));
        // The tangent's w is carried over from the source instead of being transformed. All four
        // lanes are real output here, so the full store needs no exact variant.
        L::Store4(dst, L::WithW(m.Direction(tangent), tangent[3]));
        dst += 16;
    }
    return dst;
}

template <class L, int kGroup, int kCopyBytes>
void TransformVertices(const uint8_t* src, const uint8_t* srcEnd, const uint8_t* copySrc, const Matrix4x4f& matrix,
                       uint8_t* dst, uint32_t stride, const uint8_t* tangentSrc)
{
    // stride describes the source only; the packed output advances by what TransformOneVertex
    // writes.
    const size_t count = KernelVertexCount(src, srcEnd, stride);
    if (count == 0)
        return;
    const KernelMatrix<L> m = KernelMatrix<L>::Load(matrix);
    // Starting at 1 runs count - 1 vertices with spilling stores and leaves the last for the exact
    // call below. With 3 vertices, two spill and one is exact. The early return above is needed
    // because that last call is unconditional.
    for (size_t i = 1; i < count; ++i)
    {
        dst = TransformOneVertex<L, kGroup, kCopyBytes, false>(m, src, copySrc, tangentSrc, dst);
        src += stride;
        copySrc += stride;
        tangentSrc += stride;
    }
    // No later write would cover a spill here, so a wide store could run past the end of the
    // destination.
    TransformOneVertex<L, kGroup, kCopyBytes, true>(m, src, copySrc, tangentSrc, dst);
}

// ---- Sprites ----------------------------------------------------------------------------------------------

constexpr size_t kSpriteSourceStride = 20;

// Writes 24, 36 or 52 bytes for the plain, normal and normal-tangent layouts. The normal and
// tangent arrive ready-made because they are the same for the whole batch.
template <class L, int kLayout, bool kExact>
inline uint8_t* TransformOneSpriteVertex(const KernelMatrix<L>& m, const typename L::V& normal,
                                         const typename L::V& tangent, const uint8_t* src, uint32_t color,
                                         uint8_t* dst)
{
    float position[3];
    std::memcpy(position, src, sizeof(position));
    KernelStore3<L, kExact>(dst, m.Point(position));
    dst += 12;
    if constexpr (kLayout >= kSpriteKernelNormal)
    {
        KernelStore3<L, kExact>(dst, normal);
        dst += 12;
    }
    // The colour goes in unchanged and covers the lane spilled by the store before it; the uv
    // follows from source byte 12.
    std::memcpy(dst, &color, 4);
    std::memcpy(dst + 4, src + 12, 8);
    dst += 12;
    if constexpr (kLayout == kSpriteKernelNormalTangent)
    {
        L::Store4(dst, tangent);
        dst += 16;
    }
    return dst;
}

template <class L, int kLayout>
void TransformSpriteVertices(const uint8_t* src, const uint8_t* srcEnd, const Matrix4x4f& matrix, uint8_t* dst,
                             uint32_t color)
{
    const size_t count = KernelVertexCount(src, srcEnd, kSpriteSourceStride);
    if (count == 0)
        return;
    const KernelMatrix<L> m = KernelMatrix<L>::Load(matrix);
    // This equals transforming (0, 0, -1) as a direction. The length is not normalised, so a third
    // column of length 2 gives a normal of length 2.
    const typename L::V normal = L::Negate(m.c2);
    // Likewise the direction (1, 0, 0), with w fixed at -1.
    const typename L::V tangent = L::WithW(m.c0, -1.0f);
    // The same split as in TransformVertices: spilling stores up to the second-last vertex, an
    // exact one for the last.
    for (size_t i = 1; i < count; ++i, src += kSpriteSourceStride)
        dst = TransformOneSpriteVertex<L, kLayout, false>(m, normal, tangent, src, color, dst);
    TransformOneSpriteVertex<L, kLayout, true>(m, normal, tangent, src, color, dst);
}

// ---- Skinning ---------------------------------------------------------------------------------------------

template <int kLayout>
constexpr size_t kSkinVertexStride = kLayout == kSkinKernelPosition ? 12 : (kLayout == kSkinKernelPositionNormal ? 24 : 40);

// Maps a bone count to its influence record. The primary template has no definition, so a count
// other than 1, 2 or 4 fails to compile.
template <int kBones>
struct SkinRecord;
template <>
struct SkinRecord<1>
{
    using Type = BoneInfluence1;
};
template <>
struct SkinRecord<2>
{
    using Type = BoneInfluence2;
};
template <>
struct SkinRecord<4>
{
    using Type = BoneInfluence4;
};

template <class L, int kBones>
KernelMatrix<L> SkinBlendMatrix(const Matrix4x4f* bones, const typename SkinRecord<kBones>::Type& record)
{
    if constexpr (kBones == 1)
        return KernelMatrix<L>::Load(bones[record.boneIndex]);
    else
    {
        const float* m0 = bones[record.boneIndex[0]].m_Data;
        const typename L::V w0 = L::Splat(record.weight[0]);
        // The first bone's products start the sum, so the loop begins at bone 1.
        KernelMatrix<L> blend{L::Mul(w0, L::Load(m0)), L::Mul(w0, L::Load(m0 + 4)), L::Mul(w0, L::Load(m0 + 8)),
                              L::Mul(w0, L::Load(m0 + 12))};
        for (int b = 1; b < kBones; ++b)
        {
            const float* mb = bones[record.boneIndex[b]].m_Data;
            const typename L::V wb = L::Splat(record.weight[b]);
            blend.c0 = L::Add(blend.c0, L::Mul(wb, L::Load(mb)));
            blend.c1 = L::Add(blend.c1, L::Mul(wb, L::Load(mb + 4)));
            blend.c2 = L::Add(blend.c2, L::Mul(wb, L::Load(mb + 8)));
            blend.c3 = L::Add(blend.c3, L::Mul(wb, L::Load(mb + 12)));
        }
        return blend;
    }
}

template <class L, int kBones, int kLayout, bool kExact>
inline void SkinOneVertex(const Matrix4x4f* bones, const typename SkinRecord<kBones>::Type& record,
                          const uint8_t* src, uint8_t* dst)
{
    const KernelMatrix<L> b = SkinBlendMatrix<L, kBones>(bones, record);
    float position[3];
    std::memcpy(position, src, sizeof(position));
    // Without kExact this spills into dst + 12 before the normal is read from src + 12, so src and
    // dst must be different buffers.
    KernelStore3<L, kExact>(dst, b.Point(position));
    if constexpr (kLayout >= kSkinKernelPositionNormal)
    {
        float normal[3];
        std::memcpy(normal, src + 12, sizeof(normal));
        KernelStore3<L, kExact>(dst + 12, b.Direction(normal));
    }
    if constexpr (kLayout == kSkinKernelPositionNormalTangent)
    {
        float tangent[4];
        // Offset 24 holds because the tangent layout also includes the normal.
        std::memcpy(tangent, src + 24, sizeof(tangent));
        L::Store4(dst + 24, L::WithW(b.Direction(tangent), tangent[3]));
    }
}

template <class L, int kBones, int kLayout>
void SkinVertices(const Matrix4x4f* bones, const uint8_t* src, const uint8_t* srcEnd, const void* influences,
                  uint8_t* dst)
{
    constexpr size_t stride = kSkinVertexStride<kLayout>;
    const size_t count = KernelVertexCount(src, srcEnd, stride);
    if (count == 0)
        return;
    using Record = typename SkinRecord<kBones>::Type;
    // Walked as bytes and copied into a local, so the influence array needs no particular
    // alignment.
    const uint8_t* record = static_cast<const uint8_t*>(influences);
    Record current;
    // Vertices and records advance together, so influences must hold at least count records.
    for (size_t i = 1; i < count; ++i, src += stride, dst += stride, record += sizeof(Record))
    {
        std::memcpy(&current, record, sizeof(Record));
        SkinOneVertex<L, kBones, kLayout, false>(bones, current, src, dst);
    }
    // The loop leaves record, src and dst on the last vertex, which gets the exact stores.
    std::memcpy(&current, record, sizeof(Record));
    SkinOneVertex<L, kBones, kLayout, true>(bones, current, src, dst);
}

// ---- Tables -----------------------------------------------------------------------------------------------

template <class L, int kGroup>
constexpr void FillTransformGroup(VertexKernelSet& set)
{
    // The slot is the copied byte count divided by 4: group 2 with 12 copied bytes sits at 2 * 6 +
    // 3 = 15. Callers compute the same index, so the order must not change.
    set.transform[kGroup * 6 + 0] = &TransformVertices<L, kGroup, 0>;
    set.transform[kGroup * 6 + 1] = &TransformVertices<L, kGroup, 4>;
    set.transform[kGroup * 6 + 2] = &TransformVertices<L, kGroup, 8>;
    set.transform[kGroup * 6 + 3] = &TransformVertices<L, kGroup, 12>;
    set.transform[kGroup * 6 + 4] = &TransformVertices<L, kGroup, 16>;
    set.transform[kGroup * 6 + 5] = &TransformVertices<L, kGroup, 20>;
}

// Slot and bone count are separate parameters because four bones live in slot 2.
template <class L, int kBoneSlot, int kBones>
constexpr void FillSkinBones(VertexKernelSet& set)
{
    set.skin[kBoneSlot][kSkinKernelPosition] = &SkinVertices<L, kBones, kSkinKernelPosition>;
    set.skin[kBoneSlot][kSkinKernelPositionNormal] = &SkinVertices<L, kBones, kSkinKernelPositionNormal>;
    set.skin[kBoneSlot][kSkinKernelPositionNormalTangent] = &SkinVertices<L, kBones, kSkinKernelPositionNormalTangent>;
}

// Runs at compile time for the tables below, so they are ready before any dynamic initialisation.
// A new layout needs its entry here, or its pointer stays null.
template <class L>
constexpr VertexKernelSet MakeVertexKernelSet()
{
    VertexKernelSet set{};
    FillTransformGroup<L, 0>(set);
    FillTransformGroup<L, 1>(set);
    FillTransformGroup<L, 2>(set);
    set.sprite[kSpriteKernelPlain] = &TransformSpriteVertices<L, kSpriteKernelPlain>;
    set.sprite[kSpriteKernelNormal] = &TransformSpriteVertices<L, kSpriteKernelNormal>;
    set.sprite[kSpriteKernelNormalTangent] = &TransformSpriteVertices<L, kSpriteKernelNormalTangent>;
    FillSkinBones<L, 0, 1>(set);
    FillSkinBones<L, 1, 2>(set);
    FillSkinBones<L, 2, 4>(set);
    return set;
}

constexpr VertexKernelSet kScalarVertexKernels = MakeVertexKernelSet<ScalarLanes>();
#if defined(__SSE2__)
constexpr VertexKernelSet kSse2VertexKernels = MakeVertexKernelSet<Sse2Lanes>();
#else
// Without SSE2 the name refers to the scalar table, so callers need no platform check.
constexpr const VertexKernelSet& kSse2VertexKernels = kScalarVertexKernels;
#endif
}

const VertexKernelSet& GetVertexKernels(VertexKernelPath path)
{
    return path == VertexKernelPath::kSSE2 ? kSse2VertexKernels : kScalarVertexKernels;
}

const VertexKernelSet& GetVertexKernels() { return kSse2VertexKernels; }

// Bound to the array inside the table rather than a copy, so its entries match
// GetVertexKernels().transform.
const TransformVertexKernel (&VertexTransformKernelTable)[kVertexTransformKernelCount] = kSse2VertexKernels.transform;

void ComposeMatrixArrays(const Matrix4x4f& base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                         int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        // Holds base * a[i], so a[i] is no longer needed when out[i] is written. A count of zero
        // or less does nothing.
        Matrix4x4f temp;
        MultiplyMatrix4x4(base, a[i], temp);
        MultiplyMatrix4x4(temp, b[i], out[i]);
    }
}
