// Transform pose: world-space getters and setters, deferred and silent variants, and the cached world matrix.
#include "object/Transform.h"

#include "core/LabeledArray.h"
#include "core/Matrix4x4Columns.h"
#include "core/MemoryLabels.h"
#include "object/GameObject.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// UpdateScaleKind treats components closer than this as equal. A scale of (1.00005, 1, 1) is
// therefore classified as unit and left out of the matrices, while m_LocalScale keeps the exact
// value and the getters that walk the chain still apply it.
constexpr float kPoseScaleEpsilon = 1e-4f;
constexpr float kPoseRotationEpsilon = 1e-5f;
constexpr float kPoseInverseScaleEpsilon = 1e-5f;
// Compared with squared lengths, so the deferred setters ignore a change shorter than 1e-5.
constexpr float kPoseDeferredEpsilonSquared = 1e-10f;
constexpr float kPoseDegreesToRadians = 0.017453294f;
constexpr float kPoseRadiansToDegrees = 57.295776f;
// This transform and 30 ancestors are combined per pass, on the stack.
constexpr int kPoseMaxChainPerPass = 31;

Vector3f PoseRotate(const Quaternionf& rotation, const Vector3f& v)
{
    Matrix3x3f m;
    QuaternionToMatrix3x3(rotation, m);
    return m.MultiplyVector3(v);
}

Quaternionf PoseNormalizeOrIdentity(const Quaternionf& q)
{
    // A quaternion too short to carry a direction becomes the identity, so a zero quaternion never
    // causes a division by zero.
    const float length = Magnitude(q);
    return length < kPoseRotationEpsilon ? Quaternionf::Identity() : q / length;
}

// One step of combining transform kinds up a chain: the scale bits accumulate, the mirroring bit toggles.
uint32_t PoseCombineKind(uint32_t bits, uint32_t scaleKind)
{
    // Two mirrored levels cancel out: 6 combined with 6 gives 2, non-uniform without mirroring.
    // Combining 6 with 1 gives 7, which PoseClearUniformUnderNonUniform later reduces to 6.
    return ((bits | scaleKind) & ~uint32_t(kTransformKindOddMirroring)) |
           ((bits ^ scaleKind) & kTransformKindOddMirroring);
}

uint32_t PoseClearUniformUnderNonUniform(uint32_t bits)
{
    return (bits & kTransformKindNonUniformScale) != 0 ? (bits & ~uint32_t(kTransformKindUniformScale)) : bits;
}

float PoseInverseScale(float s)
{
    // A collapsed axis gets the factor 0 instead of a huge or infinite one, so a point taken
    // through the inverse lands at 0 on that axis.
    return std::fabs(s) <= kPoseInverseScaleEpsilon ? 0.0f : 1.0f / s;
}

// The local matrix exactly as Matrix4x4f::SetTRS (scaled) or SetTR builds it, element for element and operation for
// operation, written out here so the world-matrix update does not pay two calls and a full matrix store per node.
inline void PoseBuildLocalMatrix(const Quaternionf& q, const Vector3f& p, const Vector3f& s, bool scaled,
                                 Matrix4x4f& out)
{
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    float* m = out.m_Data;
    // Elements are stored column by column: 0 to 2 hold the image of the x axis, 4 to 6 that of y,
    // 8 to 10 that of z. For a quarter turn about z, zz and wz are both 1, so the first column
    // becomes (0, 1, 0).
    m[0] = 1.0f - (yy + zz);
    m[1] = xy + wz;
    m[2] = xz - wy;
    m[3] = 0.0f;
    m[4] = xy - wz;
    m[5] = 1.0f - (xx + zz);
    m[6] = yz + wx;
    m[7] = 0.0f;
    m[8] = xz + wy;
    m[9] = yz - wx;
    m[10] = 1.0f - (xx + yy);
    m[11] = 0.0f;
    if (scaled)
    {
        for (int r = 0; r < 3; ++r)
        {
            // Scaling whole columns puts the scale to the right of the rotation, so a point is
            // scaled along the local axes first and rotated afterwards.
            m[r] *= s.x;
            m[4 + r] *= s.y;
            m[8 + r] *= s.z;
        }
    }
    m[12] = p.x;
    m[13] = p.y;
    m[14] = p.z;
    m[15] = 1.0f;
}

#if defined(__SSE2__)
// The local matrix's columns as PoseBuildLocalMatrix computes them, in registers: each lane is the same single
// operation as there, and row 3 is (0, 0, 0, 1). Always inlined: through memory, every update would wait on the
// stores of its own local matrix.
struct PoseLocalColumnVectors
{
    __m128 c0, c1, c2, c3;
};

[[gnu::always_inline]] inline PoseLocalColumnVectors PoseLocalColumns(const Quaternionf& q, const Vector3f& p,
                                                                      const Vector3f& s, bool scaled)
{
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    PoseLocalColumnVectors columns;
    // _mm_setr_ps takes the lowest lane first, so the arguments stand in the order of the matrix
    // elements and a plain store writes them in place.
    columns.c0 = _mm_setr_ps(1.0f - (yy + zz), xy + wz, xz - wy, 0.0f);
    columns.c1 = _mm_setr_ps(xy - wz, 1.0f - (xx + zz), yz + wx, 0.0f);
    columns.c2 = _mm_setr_ps(xz + wy, yz - wx, 1.0f - (xx + yy), 0.0f);
    if (scaled)
    {
        // Row 3 is multiplied by 1, so it stays 0 whatever the scale.
        columns.c0 = _mm_mul_ps(columns.c0, _mm_setr_ps(s.x, s.x, s.x, 1.0f));
        columns.c1 = _mm_mul_ps(columns.c1, _mm_setr_ps(s.y, s.y, s.y, 1.0f));
        columns.c2 = _mm_mul_ps(columns.c2, _mm_setr_ps(s.z, s.z, s.z, 1.0f));
    }
    columns.c3 = _mm_setr_ps(p.x, p.y, p.z, 1.0f);
    return columns;
}

// The local matrix's columns from the cache, built and stored there first when it is stale. Loading what was stored
// gives the built bits back, so a cached and a fresh local matrix enter the products alike.
[[gnu::always_inline]] inline PoseLocalColumnVectors PoseCachedLocalColumns(uint8_t& valid, Matrix4x4f& cache,
                                                                            const Quaternionf& q, const Vector3f& p,
                                                                            const Vector3f& s, bool scaled)
{
    PoseLocalColumnVectors columns;
    // The flag is all that is checked; the values passed in are not compared with the cached ones.
    // Any code that writes a local value must therefore clear it, or the old pose stays in every
    // later product.
    if (valid == 1)
    {
        columns.c0 = _mm_loadu_ps(cache.m_Data + 0);
        columns.c1 = _mm_loadu_ps(cache.m_Data + 4);
        columns.c2 = _mm_loadu_ps(cache.m_Data + 8);
        columns.c3 = _mm_loadu_ps(cache.m_Data + 12);
        return columns;
    }
    columns = PoseLocalColumns(q, p, s, scaled);
    _mm_storeu_ps(cache.m_Data + 0, columns.c0);
    _mm_storeu_ps(cache.m_Data + 4, columns.c1);
    _mm_storeu_ps(cache.m_Data + 8, columns.c2);
    _mm_storeu_ps(cache.m_Data + 12, columns.c3);
    valid = 1;
    return columns;
}

inline void PoseStoreColumns(const PoseLocalColumnVectors& columns, Matrix4x4f& out)
{
    _mm_storeu_ps(out.m_Data + 0, columns.c0);
    _mm_storeu_ps(out.m_Data + 4, columns.c1);
    _mm_storeu_ps(out.m_Data + 8, columns.c2);
    _mm_storeu_ps(out.m_Data + 12, columns.c3);
}

#else
// The cached local matrix, built first when it is stale.
inline const Matrix4x4f& PoseCachedLocalMatrix(uint8_t& valid, Matrix4x4f& cache, const Quaternionf& q,
                                               const Vector3f& p, const Vector3f& s, bool scaled)
{
    // The same contract as the SSE variant: the flag alone decides, and the returned reference
    // points into the transform's own cache, so it follows later rebuilds.
    if (valid != 1)
    {
        PoseBuildLocalMatrix(q, p, s, scaled, cache);
        valid = 1;
    }
    return cache;
}
#endif

// out = base * a local matrix, exactly as MultiplyMatrix4x4 (base, local) computes it: the same products summed in
// the same order, column by column.
#if defined(__SSE2__)
[[gnu::always_inline]] inline PoseLocalColumnVectors PoseMultiplyByLocalColumns(const Matrix4x4f& base,
                                                                                const PoseLocalColumnVectors& local)
{
    const __m128 l0 = _mm_loadu_ps(base.m_Data + 0);
    const __m128 l1 = _mm_loadu_ps(base.m_Data + 4);
    const __m128 l2 = _mm_loadu_ps(base.m_Data + 8);
    const __m128 l3 = _mm_loadu_ps(base.m_Data + 12);
    PoseLocalColumnVectors product;
    product.c0 = MultiplyColumn4x4(l0, l1, l2, l3, local.c0);
    product.c1 = MultiplyColumn4x4(l0, l1, l2, l3, local.c1);
    product.c2 = MultiplyColumn4x4(l0, l1, l2, l3, local.c2);
    product.c3 = MultiplyColumn4x4(l0, l1, l2, l3, local.c3);
    return product;
}
#endif

void PoseClearTranslation(Matrix4x4f& m)
{
    // Column 3 holds the translation, so only the rotation and scale part is left.
    m.Get(0, 3) = 0.0f;
    m.Get(1, 3) = 0.0f;
    m.Get(2, 3) = 0.0f;
}
} // namespace

void Transform::UpdateScaleKind()
{
    // Cleared even when the kind turns out unchanged, because a unit kind leaves the scale out of
    // the local matrix and any other kind multiplies it in.
    m_LocalMatrixValid = 0;
    const Vector3f& s = m_LocalScale;
    if (std::fabs(s.x - s.y) < kPoseScaleEpsilon && std::fabs(s.y - s.z) < kPoseScaleEpsilon)
    {
        if (std::fabs(s.x - 1.0f) < kPoseScaleEpsilon)
            m_ScaleKind = kScaleKindUnit;
        else
            m_ScaleKind = s.x < 0.0f ? kScaleKindNegative : kScaleKindUniform;
        return;
    }
    // The sign of the product tells odd from even mirroring: (-1, 1, 1) is negative, while (-1,
    // -1, 1) amounts to a half turn and counts as non-uniform. A zero on one axis also gives
    // non-uniform.
    m_ScaleKind = s.x * s.y * s.z < 0.0f ? kScaleKindNegative : kScaleKindNonUniform;
}

uint32_t Transform::FinishMirroredTransformKind(uint32_t bits)
{
    if ((bits & kTransformKindOddMirroring) != 0)
    {
        // Callers gather the bits with OR, which shows that some level mirrors but not how many
        // do. The bit is dropped and toggled again by each level from this one to the root. With a
        // mirrored child under a mirrored father, the gathered 6 becomes 2, then 6, then 2: no net
        // mirroring.
        bits &= ~uint32_t(kTransformKindOddMirroring);
        for (Transform* node = this; node != nullptr; node = node->GetParent())
            bits = PoseCombineKind(bits, node->m_ScaleKind);
    }
    return PoseClearUniformUnderNonUniform(bits);
}

Vector3f Transform::GetWorldPosition()
{
    // The local position is already expressed in the father's space, so this transform's own
    // rotation and scale play no part. Each ancestor scales, rotates, then translates: local (1,
    // 0, 0) under an unrotated father at (5, 0, 0) with scale 2 gives (7, 0, 0).
    Vector3f p = m_LocalPosition;
    for (Transform* a = GetParent(); a != nullptr; a = a->GetParent())
        p = PoseRotate(a->m_LocalRotation, Scale(a->m_LocalScale, p)) + a->m_LocalPosition;
    return p;
}

Quaternionf Transform::GetWorldRotation()
{
    Quaternionf q = m_LocalRotation;
    // The ancestor goes on the left because its rotation is applied after those below it. Scale is
    // ignored and the product is not normalised again.
    for (Transform* a = GetParent(); a != nullptr; a = a->GetParent())
        q = a->m_LocalRotation * q;
    return q;
}

void Transform::GetWorldPositionAndRotation(Vector3f& outPosition, Quaternionf& outRotation)
{
    outPosition = m_LocalPosition;
    outRotation = m_LocalRotation;
    for (Transform* a = GetParent(); a != nullptr; a = a->GetParent())
    {
        outPosition = PoseRotate(a->m_LocalRotation, Scale(a->m_LocalScale, outPosition)) + a->m_LocalPosition;
        outRotation = a->m_LocalRotation * outRotation;
    }
}

uint32_t Transform::GetWorldPositionRotationAndKind(Vector3f& outPosition, Quaternionf& outRotation)
{
    // Starts with this transform's own kind, although its own scale does not affect the position
    // returned. PoseCombineKind keeps the mirroring parity at each step, so no second walk is
    // needed here, unlike with the cached matrix.
    uint32_t kind = m_ScaleKind;
    outPosition = m_LocalPosition;
    outRotation = m_LocalRotation;
    for (Transform* a = GetParent(); a != nullptr; a = a->GetParent())
    {
        outPosition = PoseRotate(a->m_LocalRotation, Scale(a->m_LocalScale, outPosition)) + a->m_LocalPosition;
        outRotation = a->m_LocalRotation * outRotation;
        kind = PoseCombineKind(kind, a->m_ScaleKind);
    }
    return PoseClearUniformUnderNonUniform(kind);
}

Matrix3x3f Transform::GetWorldRotationAndScale()
{
    Matrix3x3f result;
    QuaternionToMatrix3x3(m_LocalRotation, result);
    // Rotation times scale, the same order as in the local matrix. Under a rotated child, a
    // non-uniform ancestor scale adds skew, which the product keeps.
    result.MultiplyInPlace(Matrix3x3f().SetScale(m_LocalScale));
    for (Transform* a = GetParent(); a != nullptr; a = a->GetParent())
    {
        Matrix3x3f level;
        QuaternionToMatrix3x3(a->m_LocalRotation, level);
        level.MultiplyInPlace(Matrix3x3f().SetScale(a->m_LocalScale));
        result = level.MultiplyInPlace(result);
    }
    return result;
}

Matrix3x3f Transform::GetWorldScaleMatrix3x3()
{
    Matrix3x3f inverseRotation;
    // Taking the pure world rotation off the left of the rotation-and-scale product leaves the
    // scale expressed in this transform's axes, with any skew in the off-diagonal elements.
    QuaternionToMatrix3x3(Conjugate(GetWorldRotation()), inverseRotation);
    return inverseRotation.MultiplyInPlace(GetWorldRotationAndScale());
}

Vector3f Transform::GetApproxWorldScale()
{
    const Matrix3x3f m = GetWorldScaleMatrix3x3();
    // Only the diagonal is returned, so the result is exact just when no skew has built up along
    // the chain; hence the "approx".
    return {m.Get(0, 0), m.Get(1, 1), m.Get(2, 2)};
}

Vector3f Transform::GetLocalEulerAngles() const
{
    return QuaternionToEuler(PoseNormalizeOrIdentity(m_LocalRotation)) * kPoseRadiansToDegrees;
}

Vector3f Transform::TransformPoint(const Vector3f& localPoint)
{
    // Unlike GetWorldPosition, the walk begins at this transform, so its own scale and rotation
    // apply. The local origin gives the same result as GetWorldPosition.
    Vector3f p = localPoint;
    for (Transform* t = this; t != nullptr; t = t->GetParent())
        p = PoseRotate(t->m_LocalRotation, Scale(t->m_LocalScale, p)) + t->m_LocalPosition;
    return p;
}

Vector3f Transform::TransformDirection(const Vector3f& direction)
{
    // Rotation only: scale and position are left out, so the direction keeps its length under a
    // scaled ancestor.
    return PoseRotate(GetWorldRotation(), direction);
}

Vector3f Transform::InverseTransformPoint(const Vector3f& worldPoint)
{
    // From the root down to this transform, each level undoing its own pose.
    LabeledArray<Transform*> chain(kMemTempAlloc);
    // The father links only lead upward, so the chain is collected first and then walked
    // backwards.
    for (Transform* t = this; t != nullptr; t = t->GetParent())
        chain.PushBack(t);
    Vector3f p = worldPoint;
    // The index is unsigned, so it is tested before it is decremented: a chain of two visits 1,
    // then 0, and stops without wrapping.
    for (uint64_t i = chain.Size(); i-- > 0;)
    {
        const Transform* t = chain[i];
        // The steps of TransformPoint undone in reverse: translation, then rotation, then scale.
        // The conjugate acts as the inverse only for a unit quaternion.
        p = PoseRotate(Conjugate(t->m_LocalRotation), p - t->m_LocalPosition);
        if (t->m_ScaleKind != kScaleKindUnit)
            p = Scale(p, {PoseInverseScale(t->m_LocalScale.x), PoseInverseScale(t->m_LocalScale.y),
                          PoseInverseScale(t->m_LocalScale.z)});
    }
    return p;
}

Vector3f Transform::DirectionToLocal(const Vector3f& worldDirection)
{
    return PoseRotate(Conjugate(GetWorldRotation()), worldDirection);
}

Vector3f Transform::ComputeWorldPositionForLocalPoint(const Vector3f& worldTarget, const Vector3f& localPoint)
{
    // Keeps the offset between the origin and the given point. With the origin at x = 1, the point
    // at x = 3 and the target at x = 10, the origin has to go to x = 8.
    return worldTarget - TransformPoint(localPoint) + GetWorldPosition();
}

uint32_t Transform::ComputeLocalMatrix(Matrix4x4f& out) const
{
    // Builds from the current local values without reading or filling a cache. The kind returned
    // describes this level alone, without the ancestors.
    PoseBuildLocalMatrix(m_LocalRotation, m_LocalPosition, m_LocalScale, m_ScaleKind != kScaleKindUnit, out);
    return m_ScaleKind;
}

uint32_t Transform::ComputeLocalToWorldMatrix(Matrix4x4f& out)
{
    // A valid cache answers at once, even when local values were stored silently or deferred
    // since. The getters that walk the chain read those values directly, so the two can differ
    // until the change is announced.
    if (m_CacheValid == 1)
    {
        out = m_CachedLocalToWorld;
        return m_CachedTransformKind;
    }
    // Fills t's cached world matrix from base's (null: t is a root) and the cached local matrix, and out when given;
    // bits carries the kind bits of the chain so far.
    const auto fill = [](Transform* t, const Transform* base, uint32_t bits, Matrix4x4f* out) {
        const uint32_t localKind = t->m_ScaleKind;
        // The bits are gathered with OR, so the mirroring bit here only says that some level
        // mirrors; FinishTransformKind settles the parity below.
        bits |= localKind;
#if defined(__SSE2__)
        const PoseLocalColumnVectors local =
            PoseCachedLocalColumns(t->m_LocalMatrixValid, t->m_CachedLocalMatrix, t->m_LocalRotation,
                                   t->m_LocalPosition, t->m_LocalScale, localKind != kScaleKindUnit);
        PoseLocalColumnVectors world = local;
        if (base != nullptr)
        {
            // The base's kind already covers everything above it, and its world matrix must be
            // current before this step, which is why chains are filled from the top down.
            bits |= base->m_CachedTransformKind;
            world = PoseMultiplyByLocalColumns(base->m_CachedLocalToWorld, local);
        }
        PoseStoreColumns(world, t->m_CachedLocalToWorld);
        if (out != nullptr)
            PoseStoreColumns(world, *out);
#else
        const Matrix4x4f& local =
            PoseCachedLocalMatrix(t->m_LocalMatrixValid, t->m_CachedLocalMatrix, t->m_LocalRotation,
                                  t->m_LocalPosition, t->m_LocalScale, localKind != kScaleKindUnit);
        if (base != nullptr)
        {
            bits |= base->m_CachedTransformKind;
            MultiplyMatrix4x4(base->m_CachedLocalToWorld, local, t->m_CachedLocalToWorld);
        }
        else
        {
            t->m_CachedLocalToWorld = local;
        }
        if (out != nullptr)
            *out = t->m_CachedLocalToWorld;
#endif
        // Stores the finished kind but returns the raw bits for the next level. A mirroring bit
        // left over from levels that cancel out only makes that level count the parity again.
        t->m_CachedTransformKind = static_cast<uint8_t>(t->FinishTransformKind(bits));
        t->m_CacheValid = 1;
        return bits;
    };

    // The common case, one transform below a valid father (or a root): the chain below of length one, without
    // collecting it.
    Transform* father = GetParent();
    if (father == nullptr || father->m_CacheValid == 1)
    {
        fill(this, father, 0, &out);
        return m_CachedTransformKind;
    }

    Transform* chain[kPoseMaxChainPerPass];
    int chainLength = 0;
    Transform* base = nullptr;
    Transform* walk = this;
    // Stops at the root, at the first ancestor with a current matrix, or when the stack array is
    // full.
    while (walk != nullptr && walk->m_CacheValid == 0 && chainLength < kPoseMaxChainPerPass)
    {
        chain[chainLength++] = walk;
        walk = walk->GetParent();
    }
    if (walk != nullptr)
    {
        // Either a valid ancestor, or the chain is full and the rest is computed in one deep pass.
        if (walk->m_CacheValid == 0)
        {
            // With 40 stale levels, the first 31 are collected, and the 32nd is computed from
            // itself and the eight above it. Only its cache is needed as the base, so the returned
            // copy is dropped. The deep pass is a loop, so stack use does not grow with the depth.
            Matrix4x4f ignored;
            walk->ComputeLocalToWorldMatrixDeep(ignored);
        }
        base = walk;
    }

    uint32_t bits = 0;
    // From the topmost collected transform down to this one, so each level finds its father's
    // matrix ready. All of them end up cached, which lets siblings asked for later take the short
    // path above.
    for (int i = chainLength - 1; i >= 0; --i)
    {
        Transform* t = chain[i];
        bits = fill(t, base, bits, i == 0 ? &out : nullptr);
        base = t;
    }
    return m_CachedTransformKind;
}

uint32_t Transform::ComputeLocalToWorldMatrixDeep(Matrix4x4f& out)
{
    if (m_CacheValid == 1)
    {
        out = m_CachedLocalToWorld;
        return m_CachedTransformKind;
    }
#if defined(__SSE2__)
    // The product so far stays in registers: each step is the general product's kernel, ancestor on the left.
    uint32_t bits = m_ScaleKind;
    // Works upward from this transform, multiplying each ancestor in on the left. Only this
    // transform's world matrix is cached; the ancestors passed on the way get at most their local
    // matrices cached.
    PoseLocalColumnVectors product = PoseCachedLocalColumns(m_LocalMatrixValid, m_CachedLocalMatrix, m_LocalRotation,
                                                            m_LocalPosition, m_LocalScale,
                                                            m_ScaleKind != kScaleKindUnit);
    for (Transform* a = GetParent(); a != nullptr; a = a->GetParent())
    {
        PoseLocalColumnVectors left;
        // A valid world matrix already contains every level above it. It is multiplied in once and
        // the loop ends; going on would apply those ancestors twice.
        const bool worldValid = a->m_CacheValid == 1;
        if (worldValid)
        {
            left.c0 = _mm_loadu_ps(a->m_CachedLocalToWorld.m_Data + 0);
            left.c1 = _mm_loadu_ps(a->m_CachedLocalToWorld.m_Data + 4);
            left.c2 = _mm_loadu_ps(a->m_CachedLocalToWorld.m_Data + 8);
            left.c3 = _mm_loadu_ps(a->m_CachedLocalToWorld.m_Data + 12);
            bits |= a->m_CachedTransformKind;
        }
        else
        {
            left = PoseCachedLocalColumns(a->m_LocalMatrixValid, a->m_CachedLocalMatrix, a->m_LocalRotation,
                                          a->m_LocalPosition, a->m_LocalScale, a->m_ScaleKind != kScaleKindUnit);
            bits |= a->m_ScaleKind;
        }
        // Each new column depends only on the left matrix and its own old value, so the columns
        // can be overwritten one after another.
        product.c0 = MultiplyColumn4x4(left.c0, left.c1, left.c2, left.c3, product.c0);
        product.c1 = MultiplyColumn4x4(left.c0, left.c1, left.c2, left.c3, product.c1);
        product.c2 = MultiplyColumn4x4(left.c0, left.c1, left.c2, left.c3, product.c2);
        product.c3 = MultiplyColumn4x4(left.c0, left.c1, left.c2, left.c3, product.c3);
        if (worldValid)
            break;
    }
    PoseStoreColumns(product, m_CachedLocalToWorld);
    out = m_CachedLocalToWorld;
#else
    uint32_t bits = m_ScaleKind;
    out = PoseCachedLocalMatrix(m_LocalMatrixValid, m_CachedLocalMatrix, m_LocalRotation, m_LocalPosition,
                                m_LocalScale, m_ScaleKind != kScaleKindUnit);
    for (Transform* a = GetParent(); a != nullptr; a = a->GetParent())
    {
        if (a->m_CacheValid == 1)
        {
            MultiplyMatrix4x4(a->m_CachedLocalToWorld, out, out);
            bits |= a->m_CachedTransformKind;
            break;
        }
        bits |= a->m_ScaleKind;
        MultiplyMatrix4x4(PoseCachedLocalMatrix(a->m_LocalMatrixValid, a->m_CachedLocalMatrix, a->m_LocalRotation,
                                                a->m_LocalPosition, a->m_LocalScale, a->m_ScaleKind != kScaleKindUnit),
                          out, out);
    }
    m_CachedLocalToWorld = out;
#endif
    m_CachedTransformKind = static_cast<uint8_t>(FinishTransformKind(bits));
    m_CacheValid = 1;
    return m_CachedTransformKind;
}

Matrix4x4f Transform::GetLocalToWorldMatrix()
{
    Matrix4x4f m;
    ComputeLocalToWorldMatrix(m);
    return m;
}

Matrix4x4f Transform::GetWorldToLocalMatrix()
{
    // The inverse of each level's local matrix, applied after its father's world-to-local matrix: built from the
    // root down.
    LabeledArray<Transform*> chain(kMemTempAlloc);
    for (Transform* t = this; t != nullptr; t = t->GetParent())
        chain.PushBack(t);
    Matrix4x4f result;
    for (uint64_t i = chain.Size(); i-- > 0;)
    {
        const Transform* t = chain[i];
        Matrix4x4f m;
        // The local matrix is translation, rotation, scale, so its inverse applies the inverse
        // translation and rotation first and the inverse scale last, as the leftmost factor.
        m.SetTRInverse(t->m_LocalPosition, t->m_LocalRotation);
        if (t->m_ScaleKind != kScaleKindUnit)
        {
            Matrix4x4f inverseScale;
            inverseScale.SetScale({PoseInverseScale(t->m_LocalScale.x), PoseInverseScale(t->m_LocalScale.y),
                                   PoseInverseScale(t->m_LocalScale.z)});
            MultiplyMatrix4x4(inverseScale, m, m);
        }
        // The root comes first and has no father matrix to combine with. Every later level goes on
        // the left of the result so far, since a world point must pass through the ancestors'
        // inverses first.
        if (i + 1 < chain.Size())
            MultiplyMatrix4x4(m, result, m);
        result = m;
    }
    return result;
}

Matrix4x4f Transform::GetWorldRigidMatrix()
{
    Vector3f position;
    Quaternionf rotation;
    // The position still includes the effect of the ancestors' scales; only the axes of the
    // resulting matrix are free of scale.
    GetWorldPositionAndRotation(position, rotation);
    Matrix4x4f m;
    m.SetTR(position, rotation);
    return m;
}

Matrix4x4f Transform::GetWorldRigidMatrixInverse()
{
    Vector3f position;
    Quaternionf rotation;
    GetWorldPositionAndRotation(position, rotation);
    Matrix4x4f m;
    m.SetTRInverse(position, rotation);
    return m;
}

uint32_t Transform::GetWorldScaleMatrix(Matrix4x4f& out)
{
    Matrix4x4f localToWorld;
    const uint32_t bits = ComputeLocalToWorldMatrix(localToWorld);
    // Checking the two scale bits is enough to catch mirroring too, because the negative kind
    // contains the non-uniform bit and that bit is never dropped on the way up.
    if ((bits & (kTransformKindUniformScale | kTransformKindNonUniformScale)) == 0)
    {
        out.SetIdentity();
        return bits;
    }
    // Removing the rigid world pose from the full matrix leaves scale and skew. Both share the
    // same world position, so whatever translation remains is rounding and is cleared.
    MultiplyMatrix4x4(GetWorldRigidMatrixInverse(), localToWorld, out);
    PoseClearTranslation(out);
    return bits;
}

uint32_t Transform::ComputeWorldMatrixSplitScale(Matrix4x4f& outWorld, Matrix4x4f& outScale, float& outUniformScale)
{
    // Follows the x components only, which stands for the whole scale as long as each level is
    // uniform: 2 under a father of 3 gives 6.
    outUniformScale = m_LocalScale.x;
    uint32_t kind = ComputeLocalMatrix(outWorld);
    for (Transform* a = GetParent(); a != nullptr; a = a->GetParent())
    {
        kind = PoseCombineKind(kind, a->m_ScaleKind);
        outUniformScale = a->m_LocalScale.x * outUniformScale;
        Matrix4x4f local;
        a->ComputeLocalMatrix(local);
        MultiplyMatrix4x4(local, outWorld, outWorld);
    }
    kind = PoseClearUniformUnderNonUniform(kind);
    if ((kind & kTransformKindNonUniformScale) != 0)
    {
        // With non-uniform or mirrored scale, one factor cannot describe the chain. The scale
        // moves into outScale, outWorld becomes rigid and the factor is 1. outScale must be
        // computed first, while outWorld still holds the full matrix. In the other case outWorld
        // keeps its uniform scale and outScale is the identity.
        MultiplyMatrix4x4(GetWorldRigidMatrixInverse(), outWorld, outScale);
        PoseClearTranslation(outScale);
        outWorld = GetWorldRigidMatrix();
        outUniformScale = 1.0f;
    }
    else
    {
        outScale.SetIdentity();
    }
    return kind;
}

void Transform::SetLocalPosition(const Vector3f& position)
{
    m_LocalPosition = position;
    m_LocalMatrixValid = 0;
    // The announcement comes last, after the value is stored and the local matrix marked stale:
    // handlers may read the new pose, and may destroy this transform, so no member can be touched
    // afterwards.
    NotifyChanged(kPositionChanged);
}

void Transform::SetWorldPosition(const Vector3f& position)
{
    SetWorldPositionSilently(position);
    NotifyChanged(kPositionChanged);
}

void Transform::SetWorldPositionOfLocalPoint(const Vector3f& worldTarget, const Vector3f& localPoint)
{
    SetWorldPosition(ComputeWorldPositionForLocalPoint(worldTarget, localPoint));
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    m_LocalRotation = PoseNormalizeOrIdentity(rotation);
    m_LocalMatrixValid = 0;
    NotifyChanged(kRotationChanged);
}

void Transform::SetLocalEulerAngles(const Vector3f& degrees)
{
    SetLocalRotation(EulerToQuaternion(degrees * kPoseDegreesToRadians));
}

Quaternionf Transform::ComputeLocalRotationForWorld(const Quaternionf& worldRotation)
{
    Transform* father = GetParent();
    // Takes the father's world rotation off the left. If the father is turned 30 degrees about an
    // axis and 90 about the same axis are wanted, the local rotation is 60. A root uses the world
    // rotation as it is.
    return father != nullptr ? Conjugate(father->GetWorldRotation()) * worldRotation : worldRotation;
}

void Transform::SetWorldRotation(const Quaternionf& rotation)
{
    // Normalises the result, which SetWorldRotationUnnormalised leaves as computed.
    m_LocalRotation = PoseNormalizeOrIdentity(ComputeLocalRotationForWorld(rotation));
    m_LocalMatrixValid = 0;
    NotifyChanged(kRotationChanged);
}

void Transform::SetWorldRotationUnnormalised(const Quaternionf& rotation)
{
    SetWorldRotationSilently(rotation);
    NotifyChanged(kRotationChanged);
}

void Transform::SetWorldPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    SetWorldPositionAndRotationSilently(position, rotation);
    NotifyChanged(kPositionChanged | kRotationChanged);
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    m_LocalScale = scale;
    m_LocalMatrixValid = 0;
    // The kind must be updated before the announcement, since a handler asking for a matrix relies
    // on it to decide whether the scale is multiplied in.
    UpdateScaleKind();
    NotifyChanged(kPositionChanged | kRotationChanged | kScaleChanged);
}

void Transform::SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    m_LocalRotation = PoseNormalizeOrIdentity(rotation);
    m_LocalPosition = position;
    m_LocalScale = scale;
    m_LocalMatrixValid = 0;
    UpdateScaleKind();
    NotifyChanged(kPositionChanged | kRotationChanged | kScaleChanged);
}

void Transform::SetWorldPositionSilently(const Vector3f& position)
{
    Transform* father = GetParent();
    // The position is taken into the space of the father, not of this transform. If the father has
    // a collapsed axis, that coordinate becomes 0.
    m_LocalPosition = father != nullptr ? father->InverseTransformPoint(position) : position;
    m_LocalMatrixValid = 0;
}

void Transform::SetWorldRotationSilently(const Quaternionf& rotation)
{
    m_LocalRotation = ComputeLocalRotationForWorld(rotation);
    m_LocalMatrixValid = 0;
}

void Transform::SetWorldPositionAndRotationSilently(const Vector3f& position, const Quaternionf& rotation)
{
    // The order of the two writes does not matter, because both values are derived from the
    // father's chain and neither reads the other.
    SetWorldPositionSilently(position);
    m_LocalRotation = PoseNormalizeOrIdentity(ComputeLocalRotationForWorld(rotation));
    m_LocalMatrixValid = 0;
}

void Transform::SetWorldScaleFromMatrix(const Matrix3x3f& worldRotationAndScale)
{
    // With the own scale at 1, GetWorldRotationAndScale yields the father's part times the own
    // rotation. Its inverse times the wanted matrix is the scale still to be supplied: under an
    // unrotated father of scale 2, a wanted 6 gives 3. Only the diagonal is kept, so skew is lost.
    m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
    m_LocalMatrixValid = 0;
    Matrix3x3f inverse = GetWorldRotationAndScale();
    inverse.Invert();
    inverse.MultiplyInPlace(worldRotationAndScale);
    m_LocalScale = Vector3f(inverse.Get(0, 0), inverse.Get(1, 1), inverse.Get(2, 2));
    m_LocalMatrixValid = 0;
    UpdateScaleKind();
}

void Transform::SetLocalPositionDeferred(const Vector3f& position)
{
    // A skipped write leaves the old value in place and sets no bit. The comparison is with the
    // stored value, so small steps towards a moving target take effect once their sum reaches the
    // threshold.
    if (SqrMagnitude(position - m_LocalPosition) < kPoseDeferredEpsilonSquared)
        return;
    m_LocalPosition = position;
    m_LocalMatrixValid = 0;
    m_PendingChangeMask |= kPositionChanged;
}

void Transform::SetLocalRotationDeferred(const Quaternionf& rotation)
{
    const Quaternionf difference = m_LocalRotation - rotation;
    const Quaternionf sum = m_LocalRotation + rotation;
    // q and -q are the same rotation, so the sum is tested as well: going from (0, 0, 0, 1) to (0,
    // 0, 0, -1) gives a squared difference of 4 but a sum of 0, and nothing is recorded.
    if (Dot(difference, difference) < kPoseDeferredEpsilonSquared || Dot(sum, sum) < kPoseDeferredEpsilonSquared)
        return;
    m_LocalRotation = rotation;
    m_LocalMatrixValid = 0;
    m_PendingChangeMask |= kRotationChanged;
    // Uses the kind of the last computed world matrix, so mirroring anywhere up the chain counts,
    // whereas StoreAnimatedLocalRotation looks at this transform's own scale kind.
    if ((m_CachedTransformKind & kTransformKindOddMirroring) != 0)
        m_PendingChangeMask |= kScaleChanged;
}

void Transform::SetLocalScaleDeferred(const Vector3f& scale)
{
    if (SqrMagnitude(scale - m_LocalScale) < kPoseDeferredEpsilonSquared)
        return;
    m_LocalScale = scale;
    m_LocalMatrixValid = 0;
    UpdateScaleKind();
    m_PendingChangeMask |= kScaleChanged;
}

void Transform::StoreAnimatedLocalPosition(const Vector3f& position)
{
    m_LocalPosition = position;
    m_LocalMatrixValid = 0;
    // The bits add up until the flush, so several writes to one transform can be announced
    // together.
    m_PendingChangeMask |= kPositionChanged;
}

void Transform::StoreAnimatedLocalRotation(const Quaternionf& rotation)
{
    m_LocalRotation = rotation;
    m_LocalMatrixValid = 0;
    m_PendingChangeMask |= kRotationChanged;
    if (m_ScaleKind != kScaleKindUnit)
        m_PendingChangeMask |= kScaleChanged;
}

void Transform::StoreAnimatedLocalScale(const Vector3f& scale)
{
    m_LocalScale = scale;
    // This also marks the local matrix stale, so the flag needs no separate clearing here.
    UpdateScaleKind();
    m_PendingChangeMask |= kScaleChanged;
}
