// OutlineBitGrid: a packed bit grid of the solid lattice points of a sprite's alpha mask.
#pragma once

#include <cstdint>

#include "core/LabeledArray.h"

struct PackedColorRGBA;

class OutlineBitGrid
{
public:
    // The (width + 1) x (height + 1) corner lattice of the pixels whose alpha is above the threshold, grown first by
    // extrude pixels (city-block distance) when extrude is not 0. False when memory ran out (the grid is empty).
    bool Build(const PackedColorRGBA* pixels, int32_t width, int32_t height, int32_t alphaThreshold,
               uint32_t extrude);

    // Bits outside the grid read as 0; changing them is ignored.
    bool Get(int32_t x, int32_t y) const;
    void Set(int32_t x, int32_t y);
    void Toggle(int32_t x, int32_t y);
    void Clear(int32_t x, int32_t y);
    // The lowest-numbered set bit (x + y * width), false when none is set.
    bool FindFirstSet(int32_t& outX, int32_t& outY) const;
    // A w x h grid of clear bits. False when memory ran out.
    bool Reset(int32_t width, int32_t height);

    int32_t Width() const { return m_Width; }
    int32_t Height() const { return m_Height; }

private:
    bool Contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < m_Width && y < m_Height; }
    uint64_t BitIndex(int32_t x, int32_t y) const
    {
        return static_cast<uint64_t>(x) + static_cast<uint64_t>(y) * static_cast<uint64_t>(m_Width);
    }

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    LabeledArray<uint64_t> m_Words{kMemDefault};   // bits beyond width * height stay 0
    uint64_t m_BitCount = 0;
};
