#pragma once
// The column kernel of the 4x4 product, shared by the general product and the transform update so both give the
// same bits: out's column c = l0*r[c].x + l1*r[c].y + l2*r[c].z + l3*r[c].w. Every column of rhs is loaded before
// the first store, so out may alias rhs.
#if defined(__SSE2__)
#include <emmintrin.h>

// One column of the product, from the right side's column rc; for callers that keep both sides in registers.
inline __m128 MultiplyColumn4x4(__m128 l0, __m128 l1, __m128 l2, __m128 l3, __m128 rc)
{
    __m128 sum = _mm_mul_ps(l0, _mm_shuffle_ps(rc, rc, _MM_SHUFFLE(0, 0, 0, 0)));
    sum = _mm_add_ps(sum, _mm_mul_ps(l1, _mm_shuffle_ps(rc, rc, _MM_SHUFFLE(1, 1, 1, 1))));
    sum = _mm_add_ps(sum, _mm_mul_ps(l2, _mm_shuffle_ps(rc, rc, _MM_SHUFFLE(2, 2, 2, 2))));
    return _mm_add_ps(sum, _mm_mul_ps(l3, _mm_shuffle_ps(rc, rc, _MM_SHUFFLE(3, 3, 3, 3))));
}

inline void MultiplyColumns4x4(__m128 l0, __m128 l1, __m128 l2, __m128 l3, const float* rhs, float* out)
{
    __m128 columns[4];
    for (int c = 0; c < 4; ++c)
        columns[c] = _mm_loadu_ps(rhs + c * 4);
    for (int c = 0; c < 4; ++c)
        columns[c] = MultiplyColumn4x4(l0, l1, l2, l3, columns[c]);
    for (int c = 0; c < 4; ++c)
        _mm_storeu_ps(out + c * 4, columns[c]);
}
#endif
