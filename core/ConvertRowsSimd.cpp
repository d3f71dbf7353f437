// ConvertRowsSimd: the channel rule over eight pixels at a time for 2- and 4-byte integer layouts, with SSE2
// (always there on x86-64) and AVX2 (where the processor has it); the converter's own routine finishes each row.
#include "core/PixelConverter.h"

#if defined(__x86_64__) || defined(__SSE2__)
#include <immintrin.h>
#define TAVIX_CONVERT_SIMD 1
#endif

namespace
{
bool gSimdEnabled = true;

#if TAVIX_CONVERT_SIMD
// The shifts and masks of one converter in vector form: channel c is ((p >> right[c]) << left[c]) & mask[c].
struct VectorShifts
{
    __m128i right[4];
    __m128i left[4];
    __m128i mask[4];
    __m128i fill;
};

VectorShifts MakeShifts(const PixelConverter& c)
{
    const ChannelShift* channels[4] = {&c.r, &c.g, &c.b, &c.a};
    VectorShifts v;
    for (int i = 0; i < 4; ++i)
    {
        v.right[i] = _mm_cvtsi32_si128(static_cast<int>(channels[i]->right));
        v.left[i] = _mm_cvtsi32_si128(static_cast<int>(channels[i]->left));
        v.mask[i] = _mm_set1_epi32(static_cast<int>(channels[i]->mask));
    }
    v.fill = _mm_set1_epi32(static_cast<int>(c.alphaFill));
    return v;
}

// The row's pixels from done on, through the routine.
void FinishRow(const PixelConverter& c, const ConvertRowArgs& args, int32_t done, int32_t sourceBytes,
               int32_t destinationBytes, ConvertRowRoutine routine)
{
    if (done == args.count)
        return;
    ConvertRowArgs rest = args;
    rest.source = args.source + static_cast<ptrdiff_t>(done) * sourceBytes;
    rest.destination = args.destination + static_cast<ptrdiff_t>(done) * destinationBytes;
    rest.count = args.count - done;
    routine(c, rest);
}

inline __m128i ConvertFour(const VectorShifts& v, __m128i p)
{
    __m128i out = v.fill;
    for (int i = 0; i < 4; ++i)
        out = _mm_or_si128(out, _mm_and_si128(_mm_sll_epi32(_mm_srl_epi32(p, v.right[i]), v.left[i]), v.mask[i]));
    return out;
}

// Low 16 bits of eight lanes; the values fit, and the sign round trip keeps the signed pack from saturating.
inline __m128i PackLow16(__m128i low, __m128i high)
{
    low = _mm_srai_epi32(_mm_slli_epi32(low, 16), 16);
    high = _mm_srai_epi32(_mm_slli_epi32(high, 16), 16);
    return _mm_packs_epi32(low, high);
}

template <int SourceBytes, int DestinationBytes>
void ConvertRowSSE2(const PixelConverter& c, const ConvertRowArgs& args)
{
    const VectorShifts v = MakeShifts(c);
    const uint8_t* in = args.source;
    uint8_t* out = args.destination;
    int32_t i = 0;
    for (; i + 8 <= args.count; i += 8, in += 8 * SourceBytes, out += 8 * DestinationBytes)
    {
        __m128i low, high;
        if constexpr (SourceBytes == 2)
        {
            const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
            low = _mm_unpacklo_epi16(pixels, _mm_setzero_si128());
            high = _mm_unpackhi_epi16(pixels, _mm_setzero_si128());
        }
        else
        {
            low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
            high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
        }
        low = ConvertFour(v, low);
        high = ConvertFour(v, high);
        if constexpr (DestinationBytes == 2)
        {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), PackLow16(low, high));
        }
        else
        {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), low);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), high);
        }
    }
    FinishRow(c, args, i, SourceBytes, DestinationBytes, c.routine);
}

struct VectorShifts256
{
    __m128i right[4];
    __m128i left[4];
    __m256i mask[4];
    __m256i fill;
};

__attribute__((target("avx2"))) inline __m256i ConvertEight(const VectorShifts256& v, __m256i p)
{
    __m256i out = v.fill;
    for (int i = 0; i < 4; ++i)
        out = _mm256_or_si256(out,
                              _mm256_and_si256(_mm256_sll_epi32(_mm256_srl_epi32(p, v.right[i]), v.left[i]), v.mask[i]));
    return out;
}

template <int SourceBytes, int DestinationBytes>
__attribute__((target("avx2"))) void ConvertRowAVX2(const PixelConverter& c, const ConvertRowArgs& args)
{
    // The shift counts serve both widths; masks and fill go to all eight lanes.
    const VectorShifts narrow = MakeShifts(c);
    VectorShifts256 v;
    for (int k = 0; k < 4; ++k)
    {
        v.right[k] = narrow.right[k];
        v.left[k] = narrow.left[k];
        v.mask[k] = _mm256_broadcastsi128_si256(narrow.mask[k]);
    }
    v.fill = _mm256_broadcastsi128_si256(narrow.fill);
    const uint8_t* in = args.source;
    uint8_t* out = args.destination;
    int32_t i = 0;
    for (; i + 16 <= args.count; i += 16, in += 16 * SourceBytes, out += 16 * DestinationBytes)
    {
        __m256i low, high;
        if constexpr (SourceBytes == 2)
        {
            low = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)));
            high = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16)));
        }
        else
        {
            low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
            high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 32));
        }
        low = ConvertEight(v, low);
        high = ConvertEight(v, high);
        if constexpr (DestinationBytes == 2)
        {
            // The unsigned pack works per 128-bit half; the permute puts the pixels back in order.
            const __m256i packed = _mm256_packus_epi32(low, high);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute4x64_epi64(packed, 0xD8));
        }
        else
        {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), low);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), high);
        }
    }
    FinishRow(c, args, i, SourceBytes, DestinationBytes, ConvertRowSSE2<SourceBytes, DestinationBytes>);
}

constexpr ConvertRowRoutine kSSE2Rows[2][2] = {
    {ConvertRowSSE2<2, 2>, ConvertRowSSE2<2, 4>},
    {ConvertRowSSE2<4, 2>, ConvertRowSSE2<4, 4>},
};
constexpr ConvertRowRoutine kAVX2Rows[2][2] = {
    {ConvertRowAVX2<2, 2>, ConvertRowAVX2<2, 4>},
    {ConvertRowAVX2<4, 2>, ConvertRowAVX2<4, 4>},
};

bool HasAVX2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif
} // namespace

ConvertRowRoutine SimdConvertRow(int32_t sourceBytes, int32_t destinationBytes)
{
#if TAVIX_CONVERT_SIMD
    if (!gSimdEnabled || (sourceBytes != 2 && sourceBytes != 4) || (destinationBytes != 2 && destinationBytes != 4))
        return nullptr;
    const ConvertRowRoutine (&rows)[2][2] = HasAVX2() ? kAVX2Rows : kSSE2Rows;
    return rows[sourceBytes == 4 ? 1 : 0][destinationBytes == 4 ? 1 : 0];
#else
    (void)sourceBytes;
    (void)destinationBytes;
    return nullptr;
#endif
}

void SetConvertSimdEnabled(bool enabled)
{
    gSimdEnabled = enabled;
}
