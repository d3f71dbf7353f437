// Geometry: points, sizes, rectangles and 2D affine transforms in points, as the view system measures them.
#include "kits/ios/Geometry.h"

#include <algorithm>
#include <cmath>

namespace ioskit
{
// Joins rectangles by their outermost edges, and builds, chains and inverts affine transforms that
// treat a point as a row vector, which is why Concat applies this transform before the other.
Rect RectUnion(const Rect& a, const Rect& b)
{
    // Both sides must be zero to count as empty; a 0 by 5 rectangle still widens the union.
    const bool aEmpty = a.size.width == 0.0 && a.size.height == 0.0;
    const bool bEmpty = b.size.width == 0.0 && b.size.height == 0.0;
    if (aEmpty)
        return b;
    if (bEmpty)
        return a;
    const double minX = std::min(a.MinX(), b.MinX());
    const double minY = std::min(a.MinY(), b.MinY());
    return MakeRect(minX, minY, std::max(a.MaxX(), b.MaxX()) - minX, std::max(a.MaxY(), b.MaxY()) - minY);
}

// A positive angle turns the x axis towards the y axis: a quarter turn maps (1, 0) to (0, 1).
AffineTransform AffineTransform::Rotation(double radians)
{
    const double cosine = std::cos(radians);
    const double sine = std::sin(radians);
    return AffineTransform{cosine, sine, -sine, cosine, 0.0, 0.0};
}

AffineTransform AffineTransform::Concat(const AffineTransform& other) const
{
    return AffineTransform{a * other.a + b * other.c,
                           a * other.b + b * other.d,
                           c * other.a + d * other.c,
                           c * other.b + d * other.d,
                           tx * other.a + ty * other.c + other.tx,
                           tx * other.b + ty * other.d + other.ty};
}

AffineTransform AffineTransform::Invert() const
{
    // Scaling by 2 with tx = 6 has determinant 4 and inverts to scale 0.5 with tx = -12 / 4 = -3,
    // so 1 goes to 8 and back to 1.
    const double determinant = a * d - b * c;
    if (determinant == 0.0)
        return Identity();
    const double inverse = 1.0 / determinant;
    return AffineTransform{d * inverse,
                           -b * inverse,
                           -c * inverse,
                           a * inverse,
                           (c * ty - d * tx) * inverse,
                           (b * tx - a * ty) * inverse};
}
}
