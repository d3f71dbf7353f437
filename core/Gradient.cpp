// Gradient: defaults, the repair after reading, and the merge into the particle sampling table.
#include "core/Gradient.h"

#include <algorithm>
#include <utility>

namespace
{
// Clamp h into the key range, find its segment and return the 8-bit fraction (0..256) and the left key.
uint32_t GradientSegmentFraction(uint32_t h, const uint16_t* keyTimes, int keyCount, int& outLeft)
{
    // Needs at least two keys in ascending order, which the callers check through their counts.
    const uint32_t low = keyTimes[0];
    const uint32_t high = keyTimes[keyCount - 1];
    const uint32_t clamped = std::min(std::max(h, low), high);
    int i = 0;
    // Stops at the last segment, so i + 1 is always a key in use. A time equal to a key's stays in
    // the segment to its left, with fraction 256.
    while (i < keyCount - 2 && clamped > keyTimes[i + 1])
        ++i;
    outLeft = i;
    uint32_t span = uint32_t(keyTimes[i + 1]) - keyTimes[i];
    // Keys at the same time would divide by zero. The distance above is then 0 too, so the
    // fraction is 0 and the left key wins.
    if (span == 0)
        span = 1;
    // Times are at most 65535, so the shift fits 32 bits. Keys at 0 and 65535 with h = 32768 give
    // 32768 >> 8 = 128, halfway.
    return (((clamped - keyTimes[i]) << 16) / span) >> 8;
}

uint8_t GradientClampCount(uint8_t count) { return count > kGradientMaxKeys ? kGradientMaxKeys : count; }
}

void Gradient::GradientInit()
{
    for (int i = 0; i < kGradientMaxKeys; ++i)
    {
        const uint8_t value = i < 2 ? 255 : 0;
        m_Keys[i] = PackedColorRGBA(value, value, value, value);
        m_ColorTimes[i] = i == 1 ? 65535 : 0;
        m_AlphaTimes[i] = i == 1 ? 65535 : 0;
    }
    m_NumColorKeys = 2;
    m_NumAlphaKeys = 2;
}

void Gradient::RepairKeyCounts()
{
    // With one key or none, slot 0 is spread over the whole range. Only r, g and b are copied,
    // since slot 1's a belongs to the alpha keys, which are repaired separately below.
    if (m_NumColorKeys < 2)
    {
        m_NumColorKeys = 2;
        m_Keys[1].r = m_Keys[0].r;
        m_Keys[1].g = m_Keys[0].g;
        m_Keys[1].b = m_Keys[0].b;
        m_ColorTimes[0] = 0;
        m_ColorTimes[1] = 65535;
    }
    if (m_NumAlphaKeys < 2)
    {
        m_NumAlphaKeys = 2;
        m_Keys[1].a = m_Keys[0].a;
        m_AlphaTimes[0] = 0;
        m_AlphaTimes[1] = 65535;
    }
    // Larger stored counts would run past the eight slots.
    m_NumColorKeys = GradientClampCount(m_NumColorKeys);
    m_NumAlphaKeys = GradientClampCount(m_NumAlphaKeys);
}

void OptimizedGradient::FromGradient(const Gradient& gradient, OptimizedGradient& out)
{
    // Clamped here as well, so that the two lists together fit the 16 merged entries even if
    // RepairKeyCounts was not run.
    const int colorCount = GradientClampCount(gradient.m_NumColorKeys);
    const int alphaCount = GradientClampCount(gradient.m_NumAlphaKeys);

    uint32_t merged[16];
    int count = 0;
    for (int i = 0; i < colorCount; ++i)
        merged[count++] = gradient.m_ColorTimes[i];
    for (int i = 0; i < alphaCount; ++i)
        merged[count++] = gradient.m_AlphaTimes[i];

    // Drop duplicates by moving the last entry into their place; the moved value is tested again.
    for (int k = 0; k < count - 1; ++k)
    {
        // For 0, 65535 and 0, 32768, 65535 this leaves three values, which the sort turns into 0,
        // 32768, 65535. Being distinct, they come out strictly increasing.
        for (int j = k + 1; j < count;)
        {
            if (merged[j] == merged[k])
            {
                std::swap(merged[j], merged[count - 1]);
                --count;
            }
            else
                ++j;
        }
    }
    std::sort(merged, merged + count);

    for (int m = 0; m < count; ++m)
    {
        const uint32_t h = merged[m];
        // White, with each channel already at its place in the packed word; used when there are
        // fewer than two colour keys.
        uint32_t red = 255, green = 255 << 8, blue = 255 << 16, slotAlpha = 255;
        if (colorCount >= 2)
        {
            int i;
            const uint32_t f = GradientSegmentFraction(h, gradient.m_ColorTimes, colorCount, i);
            const uint32_t c0 = gradient.m_Keys[i].GetWord();
            const uint32_t c1 = gradient.m_Keys[i + 1].GetWord();
            // Two channels at a time in one word; the wrapping borrow between them is part of the result.
            const uint32_t rb = (c0 & 0x00FF00FFu) + ((((c1 & 0x00FF00FFu) - (c0 & 0x00FF00FFu)) * f) >> 8);
            // The differences sit 8 bits lower than the channels they belong to, so multiplying by
            // the 8-bit fraction puts them in place without a shift. The masks below drop the
            // fraction bits.
            const uint32_t ga = (c0 & 0xFF00FF00u) + ((((c1 >> 8) & 0x00FF00FFu) - ((c0 & 0xFF00FF00u) >> 8)) * f);
            red = rb & 0xFFu;
            blue = rb & 0x00FF0000u;
            green = ga & 0x0000FF00u;
            slotAlpha = ga >> 24;
        }
        uint32_t alpha = slotAlpha;
        // Alpha keys have their own times, so the segment is looked up again and replaces the
        // alpha taken from the colour segment.
        if (alphaCount >= 2)
        {
            int i;
            const uint32_t f = GradientSegmentFraction(h, gradient.m_AlphaTimes, alphaCount, i);
            const uint32_t a0 = gradient.m_Keys[i].a;
            const uint32_t a1 = gradient.m_Keys[i + 1].a;
            // Unsigned wrap-around serves falling ramps, and the mask removes what it leaves above
            // the low byte: a0 = 255, a1 = 0, f = 128 gives 127.
            alpha = (a0 + (((a1 - a0) * f) >> 8)) & 0xFFu;
        }
        out.colors[m] = PackedColorRGBA::FromWord(red | green | blue | (alpha << 24));
        out.times[m] = h;
    }
    out.count = static_cast<uint32_t>(count);
    for (int m = 1; m < count; ++m)
    {
        uint32_t span = out.times[m] - out.times[m - 1];
        if (span == 0)
            span = 1;
        // Adding 1 makes up for the division rounding down: for span 65535 it gives 257, and 65535
        // * 257 reaches 0x1000000, while 65535 * 256 falls short. Entry 0 has no left neighbour
        // and is not written.
        out.reciprocals[m] = 0x1000000u / span + 1;
    }
}
