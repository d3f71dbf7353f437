// Matrix3x3f: construction, products and inversion through the 4x4 inverse.
#include "core/Matrix3x3.h"

#include "core/Matrix4x4.h"
#include "core/Quaternion.h"

#include <utility>

// Builds and combines 3x3 matrices in place, returning the matrix from setters and products so
// that calls can be chained. Inversion has no 3x3 arithmetic of its own: it widens to 4x4, runs
// the general inverse there and copies the upper-left block back.
Matrix3x3f& Matrix3x3f::SetIdentity()
{
    // The diagonal is at indices 0, 4 and 8, the multiples of 4.
    for (int i = 0; i < 9; ++i)
        m_Data[i] = (i % 4 == 0) ? 1.0f : 0.0f;
    return *this;
}

Matrix3x3f& Matrix3x3f::FromMatrix4x4(const Matrix4x4f& m)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
    return *this;
}

Matrix3x3f& Matrix3x3f::SetBasisTransposed(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    for (int column = 0; column < 3; ++column)
    {
        Get(0, column) = a[column];
        Get(1, column) = b[column];
        Get(2, column) = c[column];
    }
    return *this;
}

Matrix3x3f& Matrix3x3f::SetScale(const Vector3f& s)
{
    SetIdentity();
    Get(0, 0) = s.x;
    Get(1, 1) = s.y;
    Get(2, 2) = s.z;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetFromToRotation(const Vector3f& from, const Vector3f& to)
{
    float rows[9];
    FromToRotation(from, to, rows);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            Get(r, c) = rows[r * 3 + c];
    return *this;
}

Matrix3x3f& Matrix3x3f::MultiplyInPlace(const Matrix3x3f& rhs)
{
    // Each element of this matrix is read for three result elements, and rhs may be this matrix,
    // so nothing is overwritten until the end.
    Matrix3x3f result;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            result.Get(r, c) = Get(r, 0) * rhs.Get(0, c) + Get(r, 1) * rhs.Get(1, c) + Get(r, 2) * rhs.Get(2, c);
    *this = result;
    return *this;
}

bool Matrix3x3f::Invert()
{
    Matrix4x4f m;
    m.FromMatrix3x3(*this);
    // The added row and column are those of the identity, so the upper-left block of the 4x4
    // inverse is the 3x3 inverse.
    const bool ok = Matrix4x4f::InvertGeneral(m, m);
    FromMatrix4x4(m);
    return ok;
}

bool Matrix3x3f::InvertTranspose()
{
    const bool ok = Invert();
    std::swap(Get(0, 1), Get(1, 0));
    std::swap(Get(0, 2), Get(2, 0));
    std::swap(Get(1, 2), Get(2, 1));
    return ok;
}
