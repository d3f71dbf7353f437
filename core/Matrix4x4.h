// Matrix4x4f: column-major 4x4 float matrix with construction, products, inversion and array transforms.
#pragma once

#include "core/SerializedValueTraits.h"
#include "core/Vector3.h"

#include <cstdint>

struct Matrix3x3f;
struct Quaternionf;

// Scale classification of a matrix (signed 32-bit).
enum TransformType : int32_t
{
    NoScaleTransform = 0,
    UniformScaleTransform = 1,
    NonUniformScaleTransform = 2,
};

// Element (row r, column c) is float index c * 4 + r. Column vectors multiply on the right; the translation
// is in floats 12, 13 and 14; A * B applies B first.
struct Matrix4x4f
{
    float m_Data[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& Get(int row, int column) { return m_Data[column * 4 + row]; }
    const float& Get(int row, int column) const { return m_Data[column * 4 + row]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }

    Vector3f GetAxisX() const { return {m_Data[0], m_Data[1], m_Data[2]}; }
    Vector3f GetAxisY() const { return {m_Data[4], m_Data[5], m_Data[6]}; }
    Vector3f GetAxisZ() const { return {m_Data[8], m_Data[9], m_Data[10]}; }
    Vector3f GetPosition() const { return {m_Data[12], m_Data[13], m_Data[14]}; }

    // Construction: each overwrites all 16 elements.
    Matrix4x4f& SetIdentity();
    Matrix4x4f& FromFloats(const float columnMajor[16]);
    Matrix4x4f& FromMatrix3x3(const Matrix3x3f& m);
    Matrix4x4f& SetTranslate(const Vector3f& t);
    Matrix4x4f& SetScale(const Vector3f& s);
    Matrix4x4f& SetTR(const Vector3f& position, const Quaternionf& rotation);
    Matrix4x4f& SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    // R^-1 * T(-position): the inverse of SetTR.
    Matrix4x4f& SetTRInverse(const Vector3f& position, const Quaternionf& rotation);
    // Rows 0..2 of the upper 3x3 are a, b, c.
    Matrix4x4f& SetBasisTransposed(const Vector3f& a, const Vector3f& b, const Vector3f& c);
    Matrix4x4f& SetPositionAndAxes(const Vector3f& position, const Vector3f& axisX, const Vector3f& axisY,
                                   const Vector3f& axisZ);
    // Field of view in degrees; the camera looks down -z and depth maps to -1..1.
    Matrix4x4f& SetPerspective(float fovyDegrees, float aspect, float zNear, float zFar);
    Matrix4x4f& SetPerspectiveCotan(float cotangent, float zNear, float zFar);
    // Note the order: top before bottom.
    Matrix4x4f& SetFrustum(float left, float right, float top, float bottom, float zNear, float zFar);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);

    // this = this * rhs.
    Matrix4x4f& MultiplyInPlace(const Matrix4x4f& rhs);
    Matrix4x4f& Transpose();
    // Post-multiply by a scale or a translation.
    Matrix4x4f& Scale(const Vector3f& s);
    Matrix4x4f& Translate(const Vector3f& t);

    // Gauss-Jordan with partial pivoting; fails only on an exactly zero pivot. out may be in; zeros on failure.
    static bool InvertGeneral(const Matrix4x4f& in, Matrix4x4f& out);
    // Inverse of an affine matrix (row 3 ignored); fails when det^2 < 1e-25. out must differ from in.
    static bool InvertAffine(const Matrix4x4f& in, Matrix4x4f& out);
    double GetDeterminant() const;

    bool IsIdentity(float epsilon) const;
    bool CompareApproximately(const Matrix4x4f& other, float epsilon) const;

    Vector3f MultiplyPoint3(const Vector3f& p) const
    {
        return {m_Data[0] * p.x + m_Data[4] * p.y + m_Data[8] * p.z + m_Data[12],
                m_Data[1] * p.x + m_Data[5] * p.y + m_Data[9] * p.z + m_Data[13],
                m_Data[2] * p.x + m_Data[6] * p.y + m_Data[10] * p.z + m_Data[14]};
    }
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return {m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
                m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
                m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z};
    }
    // Full 4x4 product with the divide by w; false (and (0, 0, 0)) when abs(w) is not above 1e-7.
    bool PerspectiveMultiplyPoint3(const Vector3f& p, Vector3f& out) const;
};

static_assert(sizeof(Matrix4x4f) == 64);

// Stored row by row ("e<row><column>") while memory is column by column.
template <>
struct SerializedValueTraits<Matrix4x4f>
{
    static constexpr const char* kTypeName = "Matrix4x4f";
    static constexpr int32_t kNodeVersion = 1;
    static constexpr uint32_t kNodeMetaFlags = 0;
    static constexpr SerializedFieldDesc kFields[] = {
        {"e00", "float", 0, 0, 4},  {"e01", "float", 0, 16, 4}, {"e02", "float", 0, 32, 4}, {"e03", "float", 0, 48, 4},
        {"e10", "float", 0, 4, 4},  {"e11", "float", 0, 20, 4}, {"e12", "float", 0, 36, 4}, {"e13", "float", 0, 52, 4},
        {"e20", "float", 0, 8, 4},  {"e21", "float", 0, 24, 4}, {"e22", "float", 0, 40, 4}, {"e23", "float", 0, 56, 4},
        {"e30", "float", 0, 12, 4}, {"e31", "float", 0, 28, 4}, {"e32", "float", 0, 44, 4}, {"e33", "float", 0, 60, 4}};
};

// out = lhs * rhs, of matrices or of their column-major arrays; out may alias either input.
void MultiplyMatrix4x4(const float lhs[16], const float rhs[16], float out[16]);
inline void MultiplyMatrix4x4(const Matrix4x4f& lhs, const Matrix4x4f& rhs, Matrix4x4f& out)
{
    MultiplyMatrix4x4(lhs.m_Data, rhs.m_Data, out.m_Data);
}
// Affine product (both taken with row 3 = (0, 0, 0, 1)); out must differ from a and b.
void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);
void CopyMatrix4x4(const Matrix4x4f& src, Matrix4x4f& dst);
// dst may be src.
void TransposeMatrix4x4(const Matrix4x4f& src, Matrix4x4f& dst);

// outUniformScale is set to 1 first, and to the scale for UniformScaleTransform. Callers pass 1e-5.
TransformType ComputeTransformType(const Matrix4x4f& m, float& outUniformScale, float epsilon);

// Array transforms; a count below 1 does nothing; strides are in bytes.
void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int32_t count);
void TransformPoints3x4Strided(const Matrix4x4f& m, const void* in, int32_t inStride, void* out, int32_t outStride,
                               int32_t count);
void TransformDirections3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int32_t count);
void TransformDirections3x3Strided(const Matrix4x4f& m, const void* in, int32_t inStride, void* out,
                                   int32_t outStride, int32_t count);
