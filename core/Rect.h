// Rectf: a rectangle by corner and size, laid out as the script side's Rect.
#pragma once

#include "core/SerializedValueTraits.h"

#include <cstddef>

// Holds a rectangle as four consecutive floats and describes the same four to the serializer, so
// the member order, the layout assertions and the field table must change together.
struct Rectf
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rectf() = default;
    constexpr Rectf(float inX, float inY, float inWidth, float inHeight)
        : x(inX), y(inY), width(inWidth), height(inHeight)
    {
    }
    // Compares exactly, without tolerance: a rectangle holding a NaN is not equal even to itself.
    constexpr bool operator==(const Rectf& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

static_assert(sizeof(Rectf) == 16);
static_assert(offsetof(Rectf, x) == 0 && offsetof(Rectf, y) == 4 && offsetof(Rectf, width) == 8 &&
              offsetof(Rectf, height) == 12);

template <>
struct SerializedValueTraits<Rectf>
{
    static constexpr const char* kTypeName = "Rectf";
    static constexpr int32_t kNodeVersion = 1;
    static constexpr uint32_t kNodeMetaFlags = 0;
    // The last two numbers of an entry match the member's byte offset and size, so width is at 8
    // and takes 4 bytes.
    static constexpr SerializedFieldDesc kFields[] = {{"x", "float", 0, 0, 4},
                                                      {"y", "float", 0, 4, 4},
                                                      {"width", "float", 0, 8, 4},
                                                      {"height", "float", 0, 12, 4}};
};
