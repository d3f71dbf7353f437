// Matrix4x4f: construction, SIMD products and copies, inversion, scale classification and array transforms.
#include "core/Matrix4x4.h"

#include "core/Matrix3x3.h"
#include "core/Matrix4x4Columns.h"
#include "core/Quaternion.h"

#include <cmath>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// Builds, multiplies, inverts and applies 4x4 float matrices stored by column, so translation sits
// in floats 12 to 14. Builders overwrite the object and return it, while in-place products act on
// the right, so the newest factor reaches a vector first. Full products go through one kernel,
// which takes AVX if the processor has it, else SSE2 or plain loops; this macro says whether the
// AVX path is compiled at all. Failed inversions leave zeros and return false. Array transforms
// walk raw bytes by stride and share two small per-vector helpers.
#define TAVIX_MATRIX_AVX 1
#else
#define TAVIX_MATRIX_AVX 0
#endif

namespace
{
constexpr double kMatrixPi = 3.14159265358979323846;

// Clears the corner element too, so a caller that needs w = 1 has to write it afterwards, as
// SetOrtho does.
void MatrixSetZero(Matrix4x4f& m)
{
    for (float& element : m.m_Data)
        element = 0.0f;
}

// Takes the point as (x, y, z, 1) and leaves the last row out, so there is no divide by w. The
// input is copied to locals first, which lets in and out be the same three floats.
void MatrixTransformPoint(const Matrix4x4f& m, const float* in, float* out)
{
    const float x = in[0], y = in[1], z = in[2];
    out[0] = m[0] * x + m[4] * y + m[8] * z + m[12];
    out[1] = m[1] * x + m[5] * y + m[9] * z + m[13];
    out[2] = m[2] * x + m[6] * y + m[10] * z + m[14];
}

// As for points but with w = 0, so translation has no effect. The result is not normalised: a
// scaling matrix changes its length.
void MatrixTransformDirection(const Matrix4x4f& m, const float* in, float* out)
{
    const float x = in[0], y = in[1], z = in[2];
    out[0] = m[0] * x + m[4] * y + m[8] * z;
    out[1] = m[1] * x + m[5] * y + m[9] * z;
    out[2] = m[2] * x + m[6] * y + m[10] * z;
}
}

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    // The diagonal is at indices 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; ++i)
        m_Data[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::FromFloats(const float columnMajor[16])
{
    std::memcpy(m_Data, columnMajor, sizeof(m_Data));
    return *this;
}

Matrix4x4f& Matrix4x4f::FromMatrix3x3(const Matrix3x3f& m)
{
    // Supplies the last row and column, which the loop below does not touch.
    SetIdentity();
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& t)
{
    SetIdentity();
    m_Data[12] = t.x;
    m_Data[13] = t.y;
    m_Data[14] = t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& s)
{
    SetIdentity();
    m_Data[0] = s.x;
    m_Data[5] = s.y;
    m_Data[10] = s.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& position, const Quaternionf& rotation)
{
    QuaternionToMatrix4x4(rotation, *this);
    // Written after the conversion, which has the whole matrix as its output.
    m_Data[12] = position.x;
    m_Data[13] = position.y;
    m_Data[14] = position.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    QuaternionToMatrix4x4(rotation, *this);
    // Scaling whole columns is a product with the scale on the right: a vector is scaled, then
    // rotated, then moved. The position is stored after this loop and so is not scaled.
    for (int r = 0; r < 3; ++r)
    {
        m_Data[r] *= scale.x;
        m_Data[4 + r] *= scale.y;
        m_Data[8 + r] *= scale.z;
    }
    m_Data[12] = position.x;
    m_Data[13] = position.y;
    m_Data[14] = position.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& position, const Quaternionf& rotation)
{
    // The inverse of "rotate, then move" is "move back, then rotate back". Translate multiplies on
    // the right, so the move by -position reaches a vector first. The conjugate is the inverse
    // rotation only for a unit quaternion.
    QuaternionToMatrix4x4(Conjugate(rotation), *this);
    return Translate(-position);
}

// The vectors become rows. When they are orthonormal, this is the inverse of the rotation that has
// them as columns, so it takes a vector into their frame.
Matrix4x4f& Matrix4x4f::SetBasisTransposed(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    SetIdentity();
    for (int column = 0; column < 3; ++column)
    {
        Get(0, column) = a[column];
        Get(1, column) = b[column];
        Get(2, column) = c[column];
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPositionAndAxes(const Vector3f& position, const Vector3f& axisX, const Vector3f& axisY,
                                           const Vector3f& axisZ)
{
    // The axes are stored as given, neither normalised nor made orthogonal, so any scale or skew
    // in them stays in the matrix.
    const Vector3f columns[4] = {axisX, axisY, axisZ, position};
    for (int c = 0; c < 4; ++c)
    {
        m_Data[c * 4 + 0] = columns[c].x;
        m_Data[c * 4 + 1] = columns[c].y;
        m_Data[c * 4 + 2] = columns[c].z;
        m_Data[c * 4 + 3] = c == 3 ? 1.0f : 0.0f;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovyDegrees, float aspect, float zNear, float zFar)
{
    // Half the field of view in radians: 60 degrees gives 30 / 360 * 2 * pi = 0.5236, whose
    // cotangent is about 1.732.
    const float halfAngle = ((fovyDegrees * 0.5f) / 360.0f) * 2.0f * static_cast<float>(kMatrixPi);
    const float cotangent = std::cos(halfAngle) / std::sin(halfAngle);
    SetPerspectiveCotan(cotangent, zNear, zFar);
    // Has to follow the call above, which clears the matrix and puts the plain cotangent here.
    // With 60 degrees and aspect 2 the x factor becomes 0.866 while y keeps 1.732.
    Get(0, 0) = cotangent / aspect;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotangent, float zNear, float zFar)
{
    MatrixSetZero(*this);
    const float depth = zNear - zFar;
    Get(0, 0) = cotangent;
    Get(1, 1) = cotangent;
    // Together with w = -z this maps the near plane to -1 and the far plane to 1. For near 1 and
    // far 3 the two terms are -2 and -3: z = -1 gives (2 - 3) / 1 = -1, and z = -3 gives (6 - 3) /
    // 3 = 1. The planes must differ.
    Get(2, 2) = (zNear + zFar) / depth;
    Get(2, 3) = 2.0f * zNear * zFar / depth;
    Get(3, 2) = -1.0f;
    return *this;
}

// Top comes before bottom here, the reverse of SetOrtho; swapping them flips y.
Matrix4x4f& Matrix4x4f::SetFrustum(float left, float right, float top, float bottom, float zNear, float zFar)
{
    MatrixSetZero(*this);
    Get(0, 0) = 2.0f * zNear / (right - left);
    // The off-centre shift is in the z column, so it grows with depth and survives the divide by
    // w. For left -1, right 3, near 1, the point x = 3, z = -1 gives 0.5 * 3 - 0.5 = 1, the right
    // edge.
    Get(0, 2) = (left + right) / (right - left);
    Get(1, 1) = 2.0f * zNear / (top - bottom);
    Get(1, 2) = (top + bottom) / (top - bottom);
    Get(2, 2) = -(zNear + zFar) / (zFar - zNear);
    Get(2, 3) = -(2.0f * zFar * zNear) / (zFar - zNear);
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    MatrixSetZero(*this);
    Get(0, 0) = 2.0f / (right - left);
    // With no perspective divide the shift is a plain translation. For left 0 and right 800, x = 0
    // gives -1 and x = 800 gives 2 - 1 = 1.
    Get(0, 3) = -(left + right) / (right - left);
    Get(1, 1) = 2.0f / (top - bottom);
    Get(1, 3) = -(bottom + top) / (top - bottom);
    Get(2, 2) = -2.0f / (zFar - zNear);
    Get(2, 3) = -(zNear + zFar) / (zFar - zNear);
    Get(3, 3) = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::MultiplyInPlace(const Matrix4x4f& rhs)
{
    Matrix4x4f temp;
    MultiplyMatrix4x4(*this, rhs, temp);
    *this = temp;
    return *this;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    TransposeMatrix4x4(*this, *this);
    return *this;
}

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& s)
{
    // All four rows are scaled, so the product also holds for a projection matrix. The fourth
    // column is left alone: existing translation does not scale.
    for (int r = 0; r < 4; ++r)
    {
        m_Data[r] *= s.x;
        m_Data[4 + r] *= s.y;
        m_Data[8 + r] *= s.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::Translate(const Vector3f& t)
{
    // Only the fourth column changes, and it is computed from the other three, so no copy is
    // needed. After a scale of 2, moving by (3, 0, 0) adds 6 to float 12.
    for (int r = 0; r < 4; ++r)
        m_Data[12 + r] += m_Data[r] * t.x + m_Data[4 + r] * t.y + m_Data[8 + r] * t.z;
    return *this;
}

bool Matrix4x4f::InvertGeneral(const Matrix4x4f& in, Matrix4x4f& out)
{
    // Gauss elimination on the input with the identity beside it: the steps that reduce the left
    // half turn the right half into the inverse. Working on a copy lets in and out be the same
    // matrix.
    float work[4][8];
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 4; ++c)
        {
            work[i][c] = in.Get(i, c);
            work[i][4 + c] = i == c ? 1.0f : 0.0f;
        }
    // Rows are exchanged by swapping these pointers; the floats stay where they are.
    float* r0 = work[0];
    float* r1 = work[1];
    float* r2 = work[2];
    float* r3 = work[3];
    auto fail = [&out]() {
        MatrixSetZero(out);
        return false;
    };

    // Column 0.
    if (std::fabs(r3[0]) > std::fabs(r2[0]))
        std::swap(r3, r2);
    if (std::fabs(r2[0]) > std::fabs(r1[0]))
        std::swap(r2, r1);
    // The three comparisons carry the largest entry up to r0: a column of 1, 2, 4, 3 ends with 4
    // on top. Dividing by the largest entry keeps the multipliers at 1 or below, which limits
    // rounding error.
    if (std::fabs(r1[0]) > std::fabs(r0[0]))
        std::swap(r1, r0);
    // The pivot is the largest candidate, so zero here means the whole column is zero and no
    // inverse exists. The test is exact: a nearly singular matrix still goes through.
    if (r0[0] == 0.0f)
        return fail();
    {
        const float m1 = r1[0] / r0[0], m2 = r2[0] / r0[0], m3 = r3[0] / r0[0];
        // Starts at column 1: the entries under the pivot would become zero and are not read
        // again, so they are not written.
        for (int c = 1; c < 4; ++c)
        {
            const float s = r0[c];
            r1[c] -= m1 * s;
            r2[c] -= m2 * s;
            r3[c] -= m3 * s;
        }
        for (int c = 4; c < 8; ++c)
        {
            const float s = r0[c];
            // The right half starts as the identity and is mostly zeros, for which the subtraction
            // would change nothing.
            if (s != 0.0f)
            {
                r1[c] -= m1 * s;
                r2[c] -= m2 * s;
                r3[c] -= m3 * s;
            }
        }
    }

    // Column 1.
    if (std::fabs(r3[1]) > std::fabs(r2[1]))
        std::swap(r3, r2);
    // r0 is finished and stays out of the search; only the three lower rows compete for this
    // pivot.
    if (std::fabs(r2[1]) > std::fabs(r1[1]))
        std::swap(r2, r1);
    if (r1[1] == 0.0f)
        return fail();
    {
        const float m2 = r2[1] / r1[1], m3 = r3[1] / r1[1];
        for (int c = 2; c < 4; ++c)
        {
            r2[c] -= m2 * r1[c];
            r3[c] -= m3 * r1[c];
        }
        for (int c = 4; c < 8; ++c)
        {
            const float s = r1[c];
            if (s != 0.0f)
            {
                r2[c] -= m2 * s;
                r3[c] -= m3 * s;
            }
        }
    }

    // Column 2.
    if (std::fabs(r3[2]) > std::fabs(r2[2]))
        std::swap(r3, r2);
    if (r2[2] == 0.0f)
        return fail();
    {
        // One row is left below the pivot, so both halves are handled in one loop without the zero
        // test.
        const float m3 = r3[2] / r2[2];
        for (int c = 3; c < 8; ++c)
            r3[c] -= m3 * r2[c];
    }
    // The last pivot has no other row to swap with.
    if (r3[3] == 0.0f)
        return fail();

    // Back substitution.
    float s = 1.0f / r3[3];
    // The right half of r3 is now the last row of the inverse, and the rows above are solved from
    // it upwards.
    for (int c = 4; c < 8; ++c)
        r3[c] *= s;

    float m = r2[3];
    s = 1.0f / r2[2];
    // Removes the share of the solved row, then divides by this row's own pivot.
    for (int c = 4; c < 8; ++c)
        r2[c] = s * (r2[c] - r3[c] * m);
    // r1 and r0 lose their column 3 share here but are not divided yet: each is divided by its
    // pivot only once all later columns are removed.
    m = r1[3];
    for (int c = 4; c < 8; ++c)
        r1[c] -= r3[c] * m;
    m = r0[3];
    for (int c = 4; c < 8; ++c)
        r0[c] -= r3[c] * m;

    m = r1[2];
    s = 1.0f / r1[1];
    for (int c = 4; c < 8; ++c)
        r1[c] = s * (r1[c] - r2[c] * m);
    m = r0[2];
    for (int c = 4; c < 8; ++c)
        r0[c] -= r2[c] * m;

    m = r0[1];
    s = 1.0f / r0[0];
    for (int c = 4; c < 8; ++c)
        r0[c] = s * (r0[c] - r1[c] * m);

    // Read through the pointers, not work[i]: after the swaps, r0 to r3 are in pivot order, which
    // is the row order of the inverse.
    const float* rows[4] = {r0, r1, r2, r3};
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 4; ++c)
            out.Get(i, c) = rows[i][4 + c];
    return true;
}

// Inverts the 3x3 block by cofactors and derives the translation from it. The last row of the
// input is not read and is taken as 0, 0, 0, 1. Since in is still read while out is being filled,
// the two must be different matrices.
bool Matrix4x4f::InvertAffine(const Matrix4x4f& in, Matrix4x4f& out)
{
    auto e = [&in](int r, int c) { return in.Get(r, c); };
    float positive = 0.0f;
    float negative = 0.0f;
    // Sums the positive and negative terms of the determinant apart, so that they cancel in one
    // final addition instead of at every step.
    auto accumulate = [&](float term) {
        if (term >= 0.0f)
            positive += term;
        else
            negative += term;
    };
    accumulate(e(0, 0) * e(1, 1) * e(2, 2));
    accumulate(e(1, 0) * e(2, 1) * e(0, 2));
    accumulate(e(2, 0) * e(0, 1) * e(1, 2));
    accumulate(-e(2, 0) * e(1, 1) * e(0, 2));
    accumulate(-e(1, 0) * e(0, 1) * e(2, 2));
    accumulate(-e(0, 0) * e(2, 1) * e(1, 2));
    const float det = positive + negative;
    // Squaring drops the sign; the limit is a determinant of about 3.2e-13 either way. A uniform
    // scale of 1e-4 (determinant 1e-12) still inverts, while 1e-5 (1e-15) is refused.
    if (static_cast<double>(det * det) < 1e-25)
    {
        MatrixSetZero(out);
        return false;
    }
    const float invDet = 1.0f / det;
    // Cofactors over the determinant, with row and column exchanged: element (0, 1) comes from the
    // minor that leaves out row 1 and column 0.
    out.Get(0, 0) = (e(1, 1) * e(2, 2) - e(2, 1) * e(1, 2)) * invDet;
    out.Get(0, 1) = -(e(0, 1) * e(2, 2) - e(2, 1) * e(0, 2)) * invDet;
    out.Get(0, 2) = (e(0, 1) * e(1, 2) - e(1, 1) * e(0, 2)) * invDet;
    out.Get(1, 0) = -(e(1, 0) * e(2, 2) - e(2, 0) * e(1, 2)) * invDet;
    out.Get(1, 1) = (e(0, 0) * e(2, 2) - e(2, 0) * e(0, 2)) * invDet;
    out.Get(1, 2) = -(e(0, 0) * e(1, 2) - e(1, 0) * e(0, 2)) * invDet;
    out.Get(2, 0) = (e(1, 0) * e(2, 1) - e(2, 0) * e(1, 1)) * invDet;
    out.Get(2, 1) = -(e(0, 0) * e(2, 1) - e(2, 0) * e(0, 1)) * invDet;
    out.Get(2, 2) = (e(0, 0) * e(1, 1) - e(1, 0) * e(0, 1)) * invDet;
    // The inverse translation is the old one taken through the inverted block and negated, so that
    // block has to be complete first.
    for (int r = 0; r < 3; ++r)
        out.Get(r, 3) = -(out.Get(r, 0) * e(0, 3) + out.Get(r, 1) * e(1, 3) + out.Get(r, 2) * e(2, 3));
    out.Get(3, 0) = out.Get(3, 1) = out.Get(3, 2) = 0.0f;
    out.Get(3, 3) = 1.0f;
    return true;
}

double Matrix4x4f::GetDeterminant() const
{
    // Widened to double before multiplying, since the products can nearly cancel and floats would
    // lose what remains.
    auto e = [this](int r, int c) { return static_cast<double>(Get(r, c)); };
    // Expansion along row 0 with 2x2 minors of rows 2 and 3; every term is a product of four elements.
    const double m23_01 = e(2, 0) * e(3, 1) - e(2, 1) * e(3, 0);
    const double m23_02 = e(2, 0) * e(3, 2) - e(2, 2) * e(3, 0);
    const double m23_03 = e(2, 0) * e(3, 3) - e(2, 3) * e(3, 0);
    const double m23_12 = e(2, 1) * e(3, 2) - e(2, 2) * e(3, 1);
    const double m23_13 = e(2, 1) * e(3, 3) - e(2, 3) * e(3, 1);
    const double m23_23 = e(2, 2) * e(3, 3) - e(2, 3) * e(3, 2);
    // Each of c0 to c3 is the 3x3 minor of rows 1 to 3 without the column it is numbered after;
    // the alternating signs are applied in the return.
    const double c0 = e(1, 1) * m23_23 - e(1, 2) * m23_13 + e(1, 3) * m23_12;
    const double c1 = e(1, 0) * m23_23 - e(1, 2) * m23_03 + e(1, 3) * m23_02;
    const double c2 = e(1, 0) * m23_13 - e(1, 1) * m23_03 + e(1, 3) * m23_01;
    const double c3 = e(1, 0) * m23_12 - e(1, 1) * m23_02 + e(1, 2) * m23_01;
    return e(0, 0) * c0 - e(0, 1) * c1 + e(0, 2) * c2 - e(0, 3) * c3;
}

bool Matrix4x4f::IsIdentity(float epsilon) const
{
    Matrix4x4f identity;
    identity.SetIdentity();
    return CompareApproximately(identity, epsilon);
}

bool Matrix4x4f::CompareApproximately(const Matrix4x4f& other, float epsilon) const
{
    // Written as a negated "less than" so that a NaN counts as a difference. The bound is strict:
    // with epsilon 0 even equal matrices fail.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(m_Data[i] - other.m_Data[i]) < epsilon))
            return false;
    return true;
}

bool Matrix4x4f::PerspectiveMultiplyPoint3(const Vector3f& p, Vector3f& out) const
{
    const Vector3f projected = MultiplyPoint3(p);
    // The last row gives w. It is computed before out is written, so out may be the same vector as
    // p.
    const float w = m_Data[3] * p.x + m_Data[7] * p.y + m_Data[11] * p.z + m_Data[15];
    // A w near zero has no finite projection. Only its size is tested, so a point with negative w,
    // behind the eye of a perspective matrix, is still divided and answers true.
    if (std::fabs(w) > 1.0e-7f)
    {
        out = projected / w;
        return true;
    }
    out = {0.0f, 0.0f, 0.0f};
    return false;
}

#if TAVIX_MATRIX_AVX
namespace
{
// Two columns of the product at once, one per 128-bit half: the same products and sums, in the same order, as
// the SSE kernel's column, so the bits are the same. No fused multiply-add, which would round differently.
__attribute__((target("avx"))) inline __m256 MultiplyTwoColumns4x4(__m256 l0, __m256 l1, __m256 l2, __m256 l3,
                                                                   __m256 columns)
{
    // Each permute repeats one element of a column across its half: 0x00 the first, 0x55 the
    // second, 0xAA the third, 0xFF the fourth. Each repeated element weights the matching column
    // of the left matrix.
    __m256 sum = _mm256_mul_ps(l0, _mm256_permute_ps(columns, 0x00));
    sum = _mm256_add_ps(sum, _mm256_mul_ps(l1, _mm256_permute_ps(columns, 0x55)));
    sum = _mm256_add_ps(sum, _mm256_mul_ps(l2, _mm256_permute_ps(columns, 0xAA)));
    return _mm256_add_ps(sum, _mm256_mul_ps(l3, _mm256_permute_ps(columns, 0xFF)));
}

// Aligned so that its 155 bytes take three cache lines, not four.
__attribute__((target("avx"), aligned(64))) void MultiplyMatrix4x4AVX(const float lhs[16], const float rhs[16], float out[16])
{
    // Both halves get the same left column, so one multiplication serves two columns of rhs.
    const __m256 l0 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(lhs + 0));
    const __m256 l1 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(lhs + 4));
    const __m256 l2 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(lhs + 8));
    const __m256 l3 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(lhs + 12));
    const __m256 first = MultiplyTwoColumns4x4(l0, l1, l2, l3, _mm256_loadu_ps(rhs + 0));
    const __m256 second = MultiplyTwoColumns4x4(l0, l1, l2, l3, _mm256_loadu_ps(rhs + 8));
    _mm256_storeu_ps(out + 0, first);
    _mm256_storeu_ps(out + 8, second);
}

bool DetectAVX()
{
    // Needed because this runs from a static initialiser, which may come before the runtime has
    // filled in the processor data that the next call reads.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
}

// Zero until the library's initialisers run: a product made before then takes the SSE path, with the same bits.
const bool gMatrixAVX = DetectAVX();
} // namespace
#endif

// Column c of the product is lhs applied to column c of rhs, so on a vector rhs acts first.
void MultiplyMatrix4x4(const float lhs[16], const float rhs[16], float out[16])
{
#if TAVIX_MATRIX_AVX
    // Every input is loaded before the first store, on both paths, so out may alias lhs or rhs.
    if (gMatrixAVX) [[likely]]
    {
        MultiplyMatrix4x4AVX(lhs, rhs, out);
        return;
    }
#endif
#if defined(__SSE2__)
    // Every input is loaded before the first store, so out may alias lhs or rhs.
    const __m128 l0 = _mm_loadu_ps(lhs + 0);
    const __m128 l1 = _mm_loadu_ps(lhs + 4);
    const __m128 l2 = _mm_loadu_ps(lhs + 8);
    const __m128 l3 = _mm_loadu_ps(lhs + 12);
    MultiplyColumns4x4(l0, l1, l2, l3, rhs, out);
#else
    // The local array gives this path the same freedom to alias as the vector ones.
    float result[16];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            result[c * 4 + r] = lhs[r] * rhs[c * 4] + lhs[4 + r] * rhs[c * 4 + 1] + lhs[8 + r] * rhs[c * 4 + 2] +
                                lhs[12 + r] * rhs[c * 4 + 3];
    std::memcpy(out, result, sizeof(result));
#endif
}

// Both last rows are taken as 0, 0, 0, 1 and not read, which saves work but makes the result wrong
// for projections. Elements of out are written while a and b are still being read, so out must be
// neither of them.
void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            out.Get(r, c) = a.Get(r, 0) * b.Get(0, c) + a.Get(r, 1) * b.Get(1, c) + a.Get(r, 2) * b.Get(2, c);
        // The bare last term is the translation of a, multiplied by the 1 assumed in b's corner.
        out.Get(r, 3) =
            a.Get(r, 0) * b.Get(0, 3) + a.Get(r, 1) * b.Get(1, 3) + a.Get(r, 2) * b.Get(2, 3) + a.Get(r, 3);
    }
    out.Get(3, 0) = out.Get(3, 1) = out.Get(3, 2) = 0.0f;
    out.Get(3, 3) = 1.0f;
}

void CopyMatrix4x4(const Matrix4x4f& src, Matrix4x4f& dst)
{
#if defined(__SSE2__)
    // All four loads come before the first store, so overlapping matrices copy correctly, as with
    // memmove below.
    const __m128 c0 = _mm_loadu_ps(src.m_Data + 0);
    const __m128 c1 = _mm_loadu_ps(src.m_Data + 4);
    const __m128 c2 = _mm_loadu_ps(src.m_Data + 8);
    const __m128 c3 = _mm_loadu_ps(src.m_Data + 12);
    _mm_storeu_ps(dst.m_Data + 0, c0);
    _mm_storeu_ps(dst.m_Data + 4, c1);
    _mm_storeu_ps(dst.m_Data + 8, c2);
    _mm_storeu_ps(dst.m_Data + 12, c3);
#else
    std::memmove(dst.m_Data, src.m_Data, sizeof(src.m_Data));
#endif
}

void TransposeMatrix4x4(const Matrix4x4f& src, Matrix4x4f& dst)
{
#if defined(__SSE2__)
    __m128 c0 = _mm_loadu_ps(src.m_Data + 0);
    __m128 c1 = _mm_loadu_ps(src.m_Data + 4);
    __m128 c2 = _mm_loadu_ps(src.m_Data + 8);
    __m128 c3 = _mm_loadu_ps(src.m_Data + 12);
    // Works on the registers, after all loads, which is why Transpose can pass the same matrix
    // twice.
    _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
    _mm_storeu_ps(dst.m_Data + 0, c0);
    _mm_storeu_ps(dst.m_Data + 4, c1);
    _mm_storeu_ps(dst.m_Data + 8, c2);
    _mm_storeu_ps(dst.m_Data + 12, c3);
#else
    float result[16];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            result[r * 4 + c] = src[c * 4 + r];
    std::memcpy(dst.m_Data, result, sizeof(result));
#endif
}

TransformType ComputeTransformType(const Matrix4x4f& m, float& outUniformScale, float epsilon)
{
    outUniformScale = 1.0f;
    // The scale on each axis is the length of its column. Lengths carry no sign, so a mirrored
    // axis counts like a plain one, and skew does not show.
    const float lengths[3] = {Magnitude(m.GetAxisX()), Magnitude(m.GetAxisY()), Magnitude(m.GetAxisZ())};
    float minLength = lengths[0];
    float maxLength = lengths[0];
    for (int i = 1; i < 3; ++i)
    {
        if (lengths[i] < minLength)
            minLength = lengths[i];
        if (lengths[i] > maxLength)
            maxLength = lengths[i];
    }
    const double eps = epsilon;
    // An absolute test against 1 on both extremes; the scale reported then stays exactly 1.
    if (minLength >= 1.0 - eps && maxLength <= 1.0 + eps)
        return NoScaleTransform;
    // Must come before the division below: a flattened axis has no ratio.
    if (minLength == 0.0f)
        return NonUniformScaleTransform;
    // A relative test, so the tolerance grows with the scale. Lengths 2, 2, 2 give ratio 1 and
    // report scale 2; lengths 1, 1, 2 give ratio 2 and count as non-uniform.
    if (static_cast<double>(maxLength / minLength) < 1.0 + eps)
    {
        outUniformScale = minLength;
        return UniformScaleTransform;
    }
    return NonUniformScaleTransform;
}

void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int32_t count)
{
    TransformPoints3x4Strided(m, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

void TransformPoints3x4Strided(const Matrix4x4f& m, const void* in, int32_t inStride, void* out, int32_t outStride,
                               int32_t count)
{
    const uint8_t* src = static_cast<const uint8_t*>(in);
    uint8_t* dst = static_cast<uint8_t*>(out);
    // Strides are in bytes, so a position can be picked out of a larger vertex. Working in place
    // is fine with equal strides of at least 12 bytes; a count of zero or less does nothing.
    for (int32_t i = 0; i < count; ++i, src += inStride, dst += outStride)
    {
        float p[3];
        float result[3];
        // Copied through a local, since a packed vertex need not be aligned for floats.
        std::memcpy(p, src, sizeof(p));
        MatrixTransformPoint(m, p, result);
        std::memcpy(dst, result, sizeof(result));
    }
}

void TransformDirections3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int32_t count)
{
    // Tightly packed vectors are the strided case with a step of one Vector3f.
    TransformDirections3x3Strided(m, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

void TransformDirections3x3Strided(const Matrix4x4f& m, const void* in, int32_t inStride, void* out,
                                   int32_t outStride, int32_t count)
{
    const uint8_t* src = static_cast<const uint8_t*>(in);
    uint8_t* dst = static_cast<uint8_t*>(out);
    for (int32_t i = 0; i < count; ++i, src += inStride, dst += outStride)
    {
        float d[3];
        float result[3];
        std::memcpy(d, src, sizeof(d));
        // Uses the upper 3x3 block as it is. Normals under a non-uniform scale need the inverse
        // transpose passed in as m, and unit length has to be restored by the caller.
        MatrixTransformDirection(m, d, result);
        std::memcpy(dst, result, sizeof(result));
    }
}
