// Matrix4x4: the script API's 4x4 matrix, laid out as the engine's Matrix4x4f: sixteen floats column after column,
// element (row r, column c) at position r + 4c, named e<r><c>. Points are column vectors and the translation sits
// in column 3. Element access, products and point transforms are script code; inverse, transpose, the identity
// test, composition and the projections are internal calls. Only the text forms and EqualsObject allocate.
#pragma once

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace ravlex {
struct String;
}

namespace TavixEngine {

struct Quaternion;
struct Vector3;
struct Vector4;

struct Matrix4x4 {
    float e00 = 0, e10 = 0, e20 = 0, e30 = 0;
    float e01 = 0, e11 = 0, e21 = 0, e31 = 0;
    float e02 = 0, e12 = 0, e22 = 0, e32 = 0;
    float e03 = 0, e13 = 0, e23 = 0, e33 = 0;

    // Position 0 to 15; any other raises IndexOutOfRangeException.
    float GetElementAt(int32_t position) const;
    void SetElementAt(int32_t position, float value);
    // Position row + column * 4: row and column are not checked one by one, so (4, 0) is e01.
    float GetElement(int32_t row, int32_t column) const;
    void SetElement(int32_t row, int32_t column, float value);
    // Through the checked position access: an index outside 0 to 3 raises, and a write of a row or column has then
    // already written the positions before the failing one.
    Vector4 GetColumn(int32_t index) const;
    Vector4 GetRow(int32_t index) const;
    void SetColumn(int32_t index, Vector4 v);
    void SetRow(int32_t index, Vector4 v);

    static Matrix4x4 GetZero();
    static Matrix4x4 GetIdentity();
    // Diagonal (v.x, v.y, v.z, 1).
    static Matrix4x4 ScaleMatrix(Vector3 v);
    // a * b, each element ((a_r0*b_0c + a_r1*b_1c) + a_r2*b_2c) + a_r3*b_3c.
    static Matrix4x4 Multiply(Matrix4x4 a, Matrix4x4 b);
    static Vector4 MultiplyVector4(Matrix4x4 m, Vector4 v);
    // Divides by the transformed w, unchecked: a zero w gives infinities or NaN.
    Vector3 ApplyToPoint(Vector3 p) const;
    // Rows 0 to 2 with the translation; the bottom row is ignored.
    Vector3 ApplyToPointAffine(Vector3 p) const;
    // Rows 0 to 2 without the translation.
    Vector3 ApplyToDirection(Vector3 v) const;

    // The all-zero matrix when m is singular.
    static Matrix4x4 Inverse(Matrix4x4 m);
    static Matrix4x4 Transpose(Matrix4x4 m);
    // True and the inverse in output; false and the all-zero matrix in output when input is singular.
    static bool INTERNAL_CALL_Invert(Matrix4x4& input, Matrix4x4& output);
    // Every element within strictly less than 1e-5 of the identity's; a NaN element fails.
    bool get_isIdentity() const;
    // translation * rotation * scale; the rotation is not normalised.
    static Matrix4x4 TRS(Vector3 translation, Quaternion rotation, Vector3 scale);
    void SetTRS(Vector3 translation, Quaternion rotation, Vector3 scale);
    // Unchecked: equal planes give infinities or NaN.
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    // Field of view in degrees; looks down -z, depth to -1..1.
    static Matrix4x4 Perspective(float fieldOfViewDegrees, float aspect, float zNear, float zFar);

    // Column by column with Vector4's tolerance operator, stopping at the first unequal column.
    static bool Equal(Matrix4x4 a, Matrix4x4 b);
    static bool NotEqual(Matrix4x4 a, Matrix4x4 b);
    // Exactly equal to a boxed Matrix4x4, column by column through Vector4's exact comparison.
    bool EqualsObject(ravlex::Object* other) const;
    // With H(i) the Vector4 hash of column i: H(0) ^ (H(1) << 2) ^ (H(2) >> 2) ^ (H(3) >> 1).
    int32_t Hash() const;
    // Row by row, although the elements are stored column by column.
    ravlex::String* Format() const;
    ravlex::String* FormatWith(ravlex::String* numericFormat) const;
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::Matrix4x4)
