// CullingPlanes: the frustum plane test of a cull list, four boxes at a time (eight where the processor has AVX).
#include "render/CullingPlanes.h"

#include "core/AABB.h"
#include "core/Intersection.h"
#include "core/Plane.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define TAVIX_CULL_SIMD 1
#endif

namespace
{
constexpr int32_t kMaxPlanes = 32;

int32_t CullScalar(const AABB* bounds, size_t begin, size_t count, const Plane* planes, int32_t planeCount,
                   int32_t* outIndices)
{
    const uint32_t mask = planeCount >= 32 ? 0xFFFFFFFFu : (1u << planeCount) - 1u;
    int32_t kept = 0;
    for (size_t i = begin; i < count; ++i)
        if (IntersectAABBPlanesMasked(bounds[i], planes, mask))
            outIndices[kept++] = static_cast<int32_t>(i);
    return kept;
}

#if TAVIX_CULL_SIMD
// Four boxes as six vectors (centre x, y, z, extent x, y, z), from two overlapping loads per box: (cx cy cz ex) at
// the box and (cz ex ey ez) eight bytes on; the last load ends at the fourth box's last byte.
struct FourBoxes
{
    __m128 cx, cy, cz, ex, ey, ez;
};

inline FourBoxes LoadFourBoxes(const AABB* boxes)
{
    const float* base = &boxes->m_Center.x;
    FourBoxes b;
    b.cx = _mm_loadu_ps(base);
    b.cy = _mm_loadu_ps(base + 6);
    b.cz = _mm_loadu_ps(base + 12);
    b.ex = _mm_loadu_ps(base + 18);
    _MM_TRANSPOSE4_PS(b.cx, b.cy, b.cz, b.ex);
    __m128 centreZ = _mm_loadu_ps(base + 2);
    __m128 extentX = _mm_loadu_ps(base + 8);
    b.ey = _mm_loadu_ps(base + 14);
    b.ez = _mm_loadu_ps(base + 20);
    _MM_TRANSPOSE4_PS(centreZ, extentX, b.ey, b.ez);
    return b;
}

// One plane's terms in every lane: the normal, its absolute value and the distance.
struct PlaneLanes4
{
    __m128 nx, ny, nz, ax, ay, az, distance;
};

struct PlaneLanes8
{
    __m256 nx, ny, nz, ax, ay, az, distance;
};

// Lanes whose box lies wholly behind some plane, in the scalar test's order of operations:
// ((nx cx + ny cy) + nz cz) + d, plus ((|nx| ex + |ny| ey) + |nz| ez), below 0.
int BehindMaskSSE(const FourBoxes& b, const PlaneLanes4* planes, int32_t planeCount)
{
    const __m128 zero = _mm_setzero_ps();
    __m128 behind = zero;
    for (int32_t p = 0; p < planeCount; ++p)
    {
        const PlaneLanes4& v = planes[p];
        const __m128 distance =
            _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(v.nx, b.cx), _mm_mul_ps(v.ny, b.cy)), _mm_mul_ps(v.nz, b.cz)),
                       v.distance);
        const __m128 radius = _mm_add_ps(_mm_add_ps(_mm_mul_ps(v.ax, b.ex), _mm_mul_ps(v.ay, b.ey)), _mm_mul_ps(v.az, b.ez));
        behind = _mm_or_ps(behind, _mm_cmplt_ps(_mm_add_ps(distance, radius), zero));
        // Neighbouring boxes tend to leave together: all gone need no further planes.
        if (_mm_movemask_ps(behind) == 0xF)
            break;
    }
    return _mm_movemask_ps(behind);
}

inline int32_t WriteKept(int keptBits, int32_t first, int32_t* out)
{
    int32_t kept = 0;
    while (keptBits != 0)
    {
        out[kept++] = first + __builtin_ctz(static_cast<unsigned>(keptBits));
        keptBits &= keptBits - 1;
    }
    return kept;
}

// Boxes from begin on, four at a time; outDone is where the test stopped.
void MakePlaneLanes(const Plane* planes, int32_t planeCount, PlaneLanes4* outLanes)
{
    const __m128 signBits = _mm_set1_ps(-0.0f);
    for (int32_t p = 0; p < planeCount; ++p)
    {
        PlaneLanes4& v = outLanes[p];
        v.nx = _mm_set1_ps(planes[p].normal.x);
        v.ny = _mm_set1_ps(planes[p].normal.y);
        v.nz = _mm_set1_ps(planes[p].normal.z);
        v.ax = _mm_andnot_ps(signBits, v.nx);
        v.ay = _mm_andnot_ps(signBits, v.ny);
        v.az = _mm_andnot_ps(signBits, v.nz);
        v.distance = _mm_set1_ps(planes[p].distance);
    }
}

int32_t CullSSE(const AABB* bounds, size_t begin, size_t count, const Plane* planes, int32_t planeCount,
                int32_t* outIndices, size_t& outDone)
{
    PlaneLanes4 lanes[kMaxPlanes];
    MakePlaneLanes(planes, planeCount, lanes);
    int32_t kept = 0;
    size_t i = begin;
    for (; i + 4 <= count; i += 4)
    {
        const int behind = BehindMaskSSE(LoadFourBoxes(bounds + i), lanes, planeCount);
        kept += WriteKept(~behind & 0xF, static_cast<int32_t>(i), outIndices + kept);
    }
    outDone = i;
    return kept;
}

__attribute__((target("avx"))) int32_t CullAVX(const AABB* bounds, size_t count, const Plane* planes,
                                               int32_t planeCount, int32_t* outIndices, size_t& outDone)
{
    PlaneLanes4 narrow[kMaxPlanes];
    MakePlaneLanes(planes, planeCount, narrow);
    PlaneLanes8 lanes[kMaxPlanes];
    for (int32_t p = 0; p < planeCount; ++p)
    {
        const PlaneLanes4& v = narrow[p];
        lanes[p] = PlaneLanes8{
            _mm256_insertf128_ps(_mm256_castps128_ps256(v.nx), v.nx, 1),
            _mm256_insertf128_ps(_mm256_castps128_ps256(v.ny), v.ny, 1),
            _mm256_insertf128_ps(_mm256_castps128_ps256(v.nz), v.nz, 1),
            _mm256_insertf128_ps(_mm256_castps128_ps256(v.ax), v.ax, 1),
            _mm256_insertf128_ps(_mm256_castps128_ps256(v.ay), v.ay, 1),
            _mm256_insertf128_ps(_mm256_castps128_ps256(v.az), v.az, 1),
            _mm256_insertf128_ps(_mm256_castps128_ps256(v.distance), v.distance, 1)};
    }
    const __m256 zero = _mm256_setzero_ps();
    int32_t kept = 0;
    size_t i = 0;
    for (; i + 8 <= count; i += 8)
    {
        const FourBoxes low = LoadFourBoxes(bounds + i);
        const FourBoxes high = LoadFourBoxes(bounds + i + 4);
        const __m256 cx = _mm256_insertf128_ps(_mm256_castps128_ps256(low.cx), high.cx, 1);
        const __m256 cy = _mm256_insertf128_ps(_mm256_castps128_ps256(low.cy), high.cy, 1);
        const __m256 cz = _mm256_insertf128_ps(_mm256_castps128_ps256(low.cz), high.cz, 1);
        const __m256 ex = _mm256_insertf128_ps(_mm256_castps128_ps256(low.ex), high.ex, 1);
        const __m256 ey = _mm256_insertf128_ps(_mm256_castps128_ps256(low.ey), high.ey, 1);
        const __m256 ez = _mm256_insertf128_ps(_mm256_castps128_ps256(low.ez), high.ez, 1);
        __m256 behind = zero;
        for (int32_t p = 0; p < planeCount; ++p)
        {
            const PlaneLanes8& v = lanes[p];
            const __m256 distance = _mm256_add_ps(
                _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(v.nx, cx), _mm256_mul_ps(v.ny, cy)), _mm256_mul_ps(v.nz, cz)),
                v.distance);
            const __m256 radius =
                _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(v.ax, ex), _mm256_mul_ps(v.ay, ey)), _mm256_mul_ps(v.az, ez));
            behind = _mm256_or_ps(behind, _mm256_cmp_ps(_mm256_add_ps(distance, radius), zero, _CMP_LT_OQ));
            if (_mm256_movemask_ps(behind) == 0xFF)
                break;
        }
        kept += WriteKept(~_mm256_movemask_ps(behind) & 0xFF, static_cast<int32_t>(i), outIndices + kept);
    }
    outDone = i;
    return kept;
}

bool HasAVX()
{
    static const bool has = __builtin_cpu_supports("avx");
    return has;
}
#endif
} // namespace

int32_t CullBoundsByPlanes(const AABB* bounds, size_t count, const Plane* planes, int32_t planeCount,
                           int32_t* outIndices)
{
    const int32_t usedPlanes = planeCount < 0 ? 0 : (planeCount > kMaxPlanes ? kMaxPlanes : planeCount);
    int32_t kept = 0;
    size_t done = 0;
#if TAVIX_CULL_SIMD
    static_assert(sizeof(AABB) == 24, "four boxes are six vectors");
    if (HasAVX())
        kept = CullAVX(bounds, count, planes, usedPlanes, outIndices, done);
    // What is left (all of it without AVX) goes four at a time, then one at a time.
    kept += CullSSE(bounds, done, count, planes, usedPlanes, outIndices + kept, done);
#endif
    return kept + CullScalar(bounds, done, count, planes, usedPlanes, outIndices + kept);
}
