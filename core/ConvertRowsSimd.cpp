// ConvertRowsSimd: the channel rule over eight pixels at a time for 2- and 4-byte integer layouts, with SSE2
// (always there on x86-64) and AVX2 (where the processor has it); the converter's own routine finishes each row.
#include "core/PixelConverter.h"

#if defined(__x86_64__) || defined(__SSE2__)
#include <immintrin.h>

#include <array>
#include <utility>
#define TAVIX_CONVERT_SIMD 1
#endif

namespace
{
bool gSimdEnabled = true;

#if TAVIX_CONVERT_SIMD
// The rule with the work shared out: channels that move by the same counts take one shift and one mask between
// them, and empty channels drop out. Entries [0, plainEnd) keep their bits in place, [plainEnd, rightEnd) shift
// right and the rest shift left; shifts are the vector unit's scarce operation.
struct ShiftPlan
{
    int32_t plainEnd = 0;
    int32_t rightEnd = 0;
    int32_t count = 0;
    uint32_t shift[4] = {};
    uint32_t mask[4] = {};
    uint32_t fill = 0;
};

// False when a channel shifts both ways, which the shared form cannot hold.
bool MakePlan(const PixelConverter& c, ShiftPlan& plan)
{
    const ChannelShift* channels[4] = {&c.r, &c.g, &c.b, &c.a};
    uint32_t right[4], left[4], mask[4];
    int32_t distinct = 0;
    for (const ChannelShift* channel : channels)
    {
        if (channel->mask == 0)
            continue;
        if (channel->left != 0 && channel->right != 0)
            return false;
        int32_t k = 0;
        while (k < distinct && (right[k] != channel->right || left[k] != channel->left))
            ++k;
        if (k == distinct)
        {
            right[k] = channel->right;
            left[k] = channel->left;
            mask[k] = 0;
            ++distinct;
        }
        mask[k] |= channel->mask;
    }
    plan = ShiftPlan{};
    plan.fill = c.alphaFill;
    // Plain entries first, then right shifts, then left shifts.
    for (int32_t pass = 0; pass < 3; ++pass)
    {
        for (int32_t k = 0; k < distinct; ++k)
        {
            const int32_t kindOf = right[k] != 0 ? 1 : left[k] != 0 ? 2 : 0;
            if (kindOf != pass)
                continue;
            plan.shift[plan.count] = right[k] | left[k];
            plan.mask[plan.count] = mask[k];
            ++plan.count;
        }
        if (pass == 0)
            plan.plainEnd = plan.count;
        else if (pass == 1)
            plan.rightEnd = plan.count;
    }
    return true;
}

// The plan's shifts and masks in vector form.
struct VectorPlan
{
    int32_t plainEnd = 0;
    int32_t rightEnd = 0;
    int32_t count = 0;
    __m128i shift[4];
    __m128i mask[4];
    __m128i fill;
};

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

VectorPlan MakeVectorPlan128(const ShiftPlan& plan)
{
    VectorPlan v;
    v.plainEnd = plan.plainEnd;
    v.rightEnd = plan.rightEnd;
    v.count = plan.count;
    for (int32_t k = 0; k < 4; ++k)
    {
        v.shift[k] = _mm_cvtsi32_si128(static_cast<int>(plan.shift[k]));
        v.mask[k] = _mm_set1_epi32(static_cast<int>(plan.mask[k]));
    }
    v.fill = _mm_set1_epi32(static_cast<int>(plan.fill));
    return v;
}

inline __m128i ConvertFour(const VectorPlan& v, __m128i p)
{
    __m128i out = v.fill;
    int32_t k = 0;
    for (; k < v.plainEnd; ++k)
        out = _mm_or_si128(out, _mm_and_si128(p, v.mask[k]));
    for (; k < v.rightEnd; ++k)
        out = _mm_or_si128(out, _mm_and_si128(_mm_srl_epi32(p, v.shift[k]), v.mask[k]));
    for (; k < v.count; ++k)
        out = _mm_or_si128(out, _mm_and_si128(_mm_sll_epi32(p, v.shift[k]), v.mask[k]));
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
    ShiftPlan plan;
    if (!MakePlan(c, plan))
    {
        c.routine(c, args);
        return;
    }
    const VectorPlan v = MakeVectorPlan128(plan);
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

// Where every entry moves whole bytes, a 4-byte pixel converts by one byte shuffle: control byte j names the
// source byte that lands in destination byte j, or has its top bit set for a zero byte. False otherwise.
bool MakeByteShuffle(const ShiftPlan& plan, uint8_t control[4])
{
    for (int32_t j = 0; j < 4; ++j)
        control[j] = 0x80;
    for (int32_t k = 0; k < plan.count; ++k)
    {
        if (plan.shift[k] % 8 != 0)
            return false;
        const int32_t bytes = static_cast<int32_t>(plan.shift[k] / 8);
        const int32_t move = k < plan.plainEnd ? 0 : k < plan.rightEnd ? bytes : -bytes;
        for (int32_t j = 0; j < 4; ++j)
        {
            const uint32_t byteMask = (plan.mask[k] >> (8 * j)) & 0xFFu;
            if (byteMask == 0)
                continue;
            if (byteMask != 0xFFu)
                return false;
            const int32_t from = j + move;
            if (from >= 0 && from < 4)
                control[j] = static_cast<uint8_t>(from);
        }
    }
    return true;
}

// Four-byte rows by byte shuffle; the shuffle works within each 16-byte half, which holds whole pixels.
__attribute__((target("avx2"))) int32_t ShuffleRow(const uint8_t control[4], uint32_t fill, const ConvertRowArgs& args)
{
    alignas(32) uint8_t lanes[32];
    for (int32_t j = 0; j < 32; ++j)
        lanes[j] = control[j % 4] & 0x80 ? 0x80 : static_cast<uint8_t>(j - j % 4 + control[j % 4]);
    const __m256i shuffle = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes));
    const __m256i fillBits = _mm256_set1_epi32(static_cast<int>(fill));
    const uint8_t* in = args.source;
    uint8_t* out = args.destination;
    int32_t i = 0;
    for (; i + 16 <= args.count; i += 16, in += 64, out += 64)
    {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 32));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                            _mm256_or_si256(_mm256_shuffle_epi8(low, shuffle), fillBits));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32),
                            _mm256_or_si256(_mm256_shuffle_epi8(high, shuffle), fillBits));
    }
    return i;
}

// The row for a plan of Right right shifts (plain entries shift by zero) and Left left shifts: with the counts
// fixed the loop holds every mask in a register and runs no test of its own between the shifts.
template <int SourceBytes, int DestinationBytes, int Right, int Left>
__attribute__((target("avx2"))) void ShapedRowAVX2(const PixelConverter& c, const ShiftPlan& plan,
                                                   const ConvertRowArgs& args)
{
    constexpr int kEntries = Right + Left > 4 ? 4 : Right + Left;
    __m128i shift[4];
    __m256i mask[4];
    for (int k = 0; k < kEntries; ++k)
    {
        shift[k] = _mm_cvtsi32_si128(static_cast<int>(plan.shift[k]));
        mask[k] = _mm256_set1_epi32(static_cast<int>(plan.mask[k]));
    }
    const __m256i fill = _mm256_set1_epi32(static_cast<int>(plan.fill));
    const auto convert = [&](__m256i p) __attribute__((target("avx2"))) {
        __m256i out = fill;
        for (int k = 0; k < kEntries; ++k)
        {
            const __m256i moved = k < Right ? _mm256_srl_epi32(p, shift[k]) : _mm256_sll_epi32(p, shift[k]);
            out = _mm256_or_si256(out, _mm256_and_si256(moved, mask[k]));
        }
        return out;
    };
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
        low = convert(low);
        high = convert(high);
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

using ShapedRow = void (*)(const PixelConverter&, const ShiftPlan&, const ConvertRowArgs&);

// Index Right * 5 + Left.
template <int SourceBytes, int DestinationBytes, int... Shape>
constexpr std::array<ShapedRow, sizeof...(Shape)> MakeShapedRows(std::integer_sequence<int, Shape...>)
{
    return {ShapedRowAVX2<SourceBytes, DestinationBytes, Shape / 5, Shape % 5>...};
}

template <int SourceBytes, int DestinationBytes>
__attribute__((target("avx2"))) void ConvertRowAVX2(const PixelConverter& c, const ConvertRowArgs& args)
{
    static constexpr std::array<ShapedRow, 25> kShapes =
        MakeShapedRows<SourceBytes, DestinationBytes>(std::make_integer_sequence<int, 25>());
    ShiftPlan plan;
    if (!MakePlan(c, plan))
    {
        c.routine(c, args);
        return;
    }
    if constexpr (SourceBytes == 4 && DestinationBytes == 4)
    {
        uint8_t control[4];
        if (MakeByteShuffle(plan, control))
        {
            const int32_t done = ShuffleRow(control, plan.fill, args);
            FinishRow(c, args, done, SourceBytes, DestinationBytes, c.routine);
            return;
        }
    }
    // Plain entries come first in the plan, so they count as right shifts by zero.
    kShapes[plan.rightEnd * 5 + (plan.count - plan.rightEnd)](c, plan, args);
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
