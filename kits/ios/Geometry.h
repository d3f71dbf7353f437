// Geometry: points, sizes, rectangles and 2D affine transforms in points, as the view system measures them.
#pragma once

namespace ioskit
{
struct Point
{
    double x = 0.0;
    double y = 0.0;
    bool operator==(const Point&) const = default;
};

struct Size
{
    double width = 0.0;
    double height = 0.0;
    bool operator==(const Size&) const = default;
};

struct Rect
{
    Point origin;
    Size size;
    bool operator==(const Rect&) const = default;

    double MinX() const { return origin.x; }
    double MinY() const { return origin.y; }
    double MaxX() const { return origin.x + size.width; }
    double MaxY() const { return origin.y + size.height; }
    // Edges on the minimum side are inside, those on the maximum side are not.
    bool Contains(Point point) const
    {
        return point.x >= MinX() && point.x < MaxX() && point.y >= MinY() && point.y < MaxY();
    }
};

// Whole pixels covered by a length in points at a scale: the product in single precision, truncated toward zero.
// Screen modes, drawable storage and view surfaces all use this one rule, so at a fractional scale (375 points
// at 2.5) they agree on 937 pixels. Negative or NaN products give 0; huge ones stop at 2^30.
inline int PixelsForPoints(double points, double scale)
{
    const float pixels = static_cast<float>(points * scale);
    if (!(pixels > 0.0f))
        return 0;
    if (pixels >= 1073741824.0f)
        return 1073741824;
    return static_cast<int>(pixels);
}

inline Rect MakeRect(double x, double y, double width, double height)
{
    return Rect{Point{x, y}, Size{width, height}};
}

// The smallest rectangle holding both; an empty (zero-size) rectangle adds nothing.
Rect RectUnion(const Rect& a, const Rect& b);

// | a  b  0 |
// | c  d  0 |   a point (x, y) maps to (a x + c y + tx, b x + d y + ty)
// | tx ty 1 |
struct AffineTransform
{
    double a = 1.0;
    double b = 0.0;
    double c = 0.0;
    double d = 1.0;
    double tx = 0.0;
    double ty = 0.0;
    bool operator==(const AffineTransform&) const = default;

    static AffineTransform Identity() { return {}; }
    static AffineTransform Rotation(double radians);
    // This transform followed by other.
    AffineTransform Concat(const AffineTransform& other) const;
    // The identity when this transform cannot be inverted.
    AffineTransform Invert() const;
    Point Apply(Point point) const { return Point{a * point.x + c * point.y + tx, b * point.x + d * point.y + ty}; }
};
}
