// Helpers of the outline tests: alpha masks drawn as text, polygon area and point-in-polygon.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ColorRGBA.h"
#include "core/LabeledArray.h"
#include "core/Vector2.h"

// Rows of text, the first string being pixel row 0: '#' is alpha 255, '+' alpha 200, anything else alpha 0.
inline std::vector<PackedColorRGBA> MaskFromRows(const std::vector<std::string>& rows)
{
    std::vector<PackedColorRGBA> pixels;
    for (const std::string& row : rows)
        for (char c : row)
            pixels.emplace_back(10, 20, 30, c == '#' ? 255 : c == '+' ? 200 : 0);
    return pixels;
}

// A w x h mask, solid where the rule says so.
template <typename Rule>
std::vector<PackedColorRGBA> MaskWhere(int32_t width, int32_t height, Rule solid)
{
    std::vector<PackedColorRGBA> pixels(static_cast<size_t>(width) * height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            pixels[x + static_cast<size_t>(y) * width].a = solid(x, y) ? 255 : 0;
    return pixels;
}

// Positive for counterclockwise points (x right, y up).
template <typename Points>
double SignedArea(const Points& points, size_t count)
{
    double twice = 0.0;
    for (size_t i = 0; i < count; ++i)
    {
        const Vector2f& a = points[i];
        const Vector2f& b = points[(i + 1) % count];
        twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return twice * 0.5;
}

// Crossing-number test; points exactly on an edge may go either way, so callers test pixel centres.
template <typename Points>
bool PointInPolygon(const Points& points, size_t count, double x, double y)
{
    bool inside = false;
    for (size_t i = 0, j = count - 1; i < count; j = i++)
    {
        const double xi = points[i].x, yi = points[i].y, xj = points[j].x, yj = points[j].y;
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}
