// Matrix3x3f: column-major 3x3 float matrix (rotations, normal matrices).
#pragma once

#include "core/Vector3.h"

struct Matrix4x4f;

// Element (row r, column c) is float index c * 3 + r.
struct Matrix3x3f
{
    float m_Data[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

    float& Get(int row, int column) { return m_Data[column * 3 + row]; }
    const float& Get(int row, int column) const { return m_Data[column * 3 + row]; }

    Matrix3x3f& SetIdentity();
    Matrix3x3f& FromMatrix4x4(const Matrix4x4f& m);
    // Rows are a, b, c.
    Matrix3x3f& SetBasisTransposed(const Vector3f& a, const Vector3f& b, const Vector3f& c);
    Matrix3x3f& SetScale(const Vector3f& s);
    // M * from = to; both unit length.
    Matrix3x3f& SetFromToRotation(const Vector3f& from, const Vector3f& to);
    Matrix3x3f& MultiplyInPlace(const Matrix3x3f& rhs);

    // On failure the matrix becomes all zeros.
    bool Invert();
    // Invert, then transpose (also after a failure).
    bool InvertTranspose();

    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return {Get(0, 0) * v.x + Get(0, 1) * v.y + Get(0, 2) * v.z,
                Get(1, 0) * v.x + Get(1, 1) * v.y + Get(1, 2) * v.z,
                Get(2, 0) * v.x + Get(2, 1) * v.y + Get(2, 2) * v.z};
    }
};

static_assert(sizeof(Matrix3x3f) == 36);
