// OutlineBitGrid: alpha threshold, city-block dilation and the corner lattice of the solid pixels.
#include "textures/OutlineBitGrid.h"

#include <algorithm>
#include <cstring>

#include "core/ColorRGBA.h"

namespace
{
// Two-pass city-block distance of every pixel to the nearest set one; set pixels within extrude are added.
bool DilateByDistance(OutlineBitGrid& pixelBits, uint32_t extrude)
{
    const int32_t w = pixelBits.Width();
    const int32_t h = pixelBits.Height();
    const uint64_t pixelCount = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
    LabeledArray<int32_t> distance(kMemDefault);
    int32_t* d = distance.AppendSlots(pixelCount);
    if (d == nullptr)
        return false;
    // The largest distance between two pixels is (w - 1) + (h - 1), so w + h marks a pixel that no
    // set pixel has reached yet, and adding 1 to it stays harmless.
    const int32_t far = w + h;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            int32_t& value = d[x + static_cast<uint64_t>(y) * w];
            if (pixelBits.Get(x, y))
            {
                value = 0;
                continue;
            }
            value = far;
            if (y > 0)
                value = std::min(value, d[x + static_cast<uint64_t>(y - 1) * w] + 1);
            if (x > 0)
                value = std::min(value, d[x - 1 + static_cast<uint64_t>(y) * w] + 1);
        }
    // The second pass brings in distances from below and from the right. In a 5 x 1 row with only
    // x = 2 set, the first pass gives 6 6 0 1 2 and this one 2 1 0 1 2, so an extrude of 1 sets x
    // = 1 to 3. Bits can be set on the way because the distances are read from d alone.
    for (int32_t y = h - 1; y >= 0; --y)
        for (int32_t x = w - 1; x >= 0; --x)
        {
            int32_t& value = d[x + static_cast<uint64_t>(y) * w];
            if (y + 1 < h)
                value = std::min(value, d[x + static_cast<uint64_t>(y + 1) * w] + 1);
            if (x + 1 < w)
                value = std::min(value, d[x + 1 + static_cast<uint64_t>(y) * w] + 1);
            if (static_cast<uint32_t>(value) <= extrude)
                pixelBits.Set(x, y);
        }
    return true;
}
} // namespace

bool OutlineBitGrid::Reset(int32_t width, int32_t height)
{
    m_Words.FreeStorage();
    m_Width = std::max(width, 0);
    m_Height = std::max(height, 0);
    m_BitCount = static_cast<uint64_t>(m_Width) * static_cast<uint64_t>(m_Height);
    // Rounded up to whole words: 65 bits take 2.
    const uint64_t wordCount = (m_BitCount + 63) / 64;
    if (wordCount == 0)
        return true;
    uint64_t* words = m_Words.AppendSlots(wordCount);
    if (words == nullptr)
    {
        // With a size of 0 x 0, Contains rejects all coordinates, so the words that could not be
        // allocated are never touched.
        m_Width = m_Height = 0;
        m_BitCount = 0;
        return false;
    }
    memset(words, 0, wordCount * sizeof(uint64_t));
    return true;
}

bool OutlineBitGrid::Build(const PackedColorRGBA* pixels, int32_t width, int32_t height, int32_t alphaThreshold,
                           uint32_t extrude)
{
    // Pixels get a grid of their own because the lattice has one more column and row, and so a
    // different bit numbering.
    OutlineBitGrid pixelBits;
    if (!pixelBits.Reset(width, height))
    {
        Reset(0, 0);
        return false;
    }
    // An alpha equal to the threshold is not solid. Compared unsigned, a negative threshold
    // becomes a huge value that no alpha exceeds.
    for (int32_t y = 0; y < pixelBits.Height(); ++y)
        for (int32_t x = 0; x < pixelBits.Width(); ++x)
            if (static_cast<uint32_t>(pixels[x + static_cast<uint64_t>(y) * width].a) >
                static_cast<uint32_t>(alphaThreshold))
                pixelBits.Set(x, y);
    if (extrude != 0 && !DilateByDistance(pixelBits, extrude))
    {
        Reset(0, 0);
        return false;
    }

    if (!Reset(pixelBits.Width() + 1, pixelBits.Height() + 1))
        return false;
    for (int32_t y = 0; y < pixelBits.Height(); ++y)
        for (int32_t x = 0; x < pixelBits.Width(); ++x)
            if (pixelBits.Get(x, y))
            {
                // Marks the four corners of the pixel. Neighbours share corners, so two solid
                // pixels side by side set 6 bits, not 8.
                Set(x, y);
                Set(x + 1, y + 1);
                Set(x, y + 1);
                Set(x + 1, y);
            }
    return true;
}

bool OutlineBitGrid::Get(int32_t x, int32_t y) const
{
    if (!Contains(x, y))
        return false;
    // The upper part of the number picks the word, the low 6 bits the place in it: at width 10,
    // (5, 7) is bit 75, word 1, place 11.
    const uint64_t bit = BitIndex(x, y);
    return (m_Words[bit >> 6] >> (bit & 63)) & 1u;
}

void OutlineBitGrid::Set(int32_t x, int32_t y)
{
    if (!Contains(x, y))
        return;
    const uint64_t bit = BitIndex(x, y);
    m_Words[bit >> 6] |= uint64_t{1} << (bit & 63);
}

void OutlineBitGrid::Toggle(int32_t x, int32_t y)
{
    if (!Contains(x, y))
        return;
    const uint64_t bit = BitIndex(x, y);
    m_Words[bit >> 6] ^= uint64_t{1} << (bit & 63);
}

void OutlineBitGrid::Clear(int32_t x, int32_t y)
{
    if (!Contains(x, y))
        return;
    const uint64_t bit = BitIndex(x, y);
    m_Words[bit >> 6] &= ~(uint64_t{1} << (bit & 63));
}

bool OutlineBitGrid::FindFirstSet(int32_t& outX, int32_t& outY) const
{
    // Rows follow each other without padding, so the first bit found has the lowest y and, within
    // that row, the lowest x.
    for (uint64_t word = 0; word < m_Words.Size(); ++word)
    {
        // Also keeps 0 away from __builtin_ctzll, whose result is undefined for it.
        if (m_Words[word] == 0)
            continue;
        const uint64_t bit = word * 64 + static_cast<uint64_t>(__builtin_ctzll(m_Words[word]));
        // A grid of width 0 holds no words, so the divisor is not 0 here.
        outX = static_cast<int32_t>(bit % static_cast<uint64_t>(m_Width));
        outY = static_cast<int32_t>(bit / static_cast<uint64_t>(m_Width));
        return true;
    }
    return false;
}
