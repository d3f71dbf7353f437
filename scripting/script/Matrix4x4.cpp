// Matrix4x4: the operations and registration of the 4x4 matrix; the engine's matrix functions are reached through
// the math bindings table.
#include "scripting/script/Matrix4x4.h"

#include "scripting/script/MathBindings.h"
#include "scripting/script/MathValueConventions.h"
#include "scripting/script/Quaternion.h"
#include "scripting/script/Vector3.h"
#include "scripting/script/Vector4.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/String.h"

namespace TavixEngine {

// One slot per signature, shared with the other files of the math types.
namespace MathCalls {
// Does the arithmetic, element access, comparison and text of a 4x4 matrix, then registers it all
// with the class library. A table turns a position into one of the sixteen named members, so loops
// and indexed access share one column-after-column numbering. Script access by position, row or
// column ends in GetElementAt or SetElementAt, which check the range; the products and comparisons
// use unchecked helpers with indices fixed in 0 to 3. Inverse, transpose, the identity test, TRS
// and the projections are forwarded to the call wrappers generated here.
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_MATH_CALLS)
} // namespace MathCalls

namespace {

// The elements by position: row + 4 * column.
constexpr float Matrix4x4::* kElements[16] = {
    &Matrix4x4::e00, &Matrix4x4::e10, &Matrix4x4::e20, &Matrix4x4::e30,
    &Matrix4x4::e01, &Matrix4x4::e11, &Matrix4x4::e21, &Matrix4x4::e31,
    &Matrix4x4::e02, &Matrix4x4::e12, &Matrix4x4::e22, &Matrix4x4::e32,
    &Matrix4x4::e03, &Matrix4x4::e13, &Matrix4x4::e23, &Matrix4x4::e33,
};

constexpr const char* kIndexError = "Invalid matrix index!";

// Placeholders 0 to 3 make the first line, so the arguments must come in row order, not storage
// order. Each number gets five decimals, and the last line ends in a newline too.
constexpr const char* kText = "{0:F5}\t{1:F5}\t{2:F5}\t{3:F5}\n"
                              "{4:F5}\t{5:F5}\t{6:F5}\t{7:F5}\n"
                              "{8:F5}\t{9:F5}\t{10:F5}\t{11:F5}\n"
                              "{12:F5}\t{13:F5}\t{14:F5}\t{15:F5}\n";
// Same layout, but the placeholders carry no format of their own because the caller's is passed
// separately.
constexpr const char* kTextWith = "{0}\t{1}\t{2}\t{3}\n"
                                  "{4}\t{5}\t{6}\t{7}\n"
                                  "{8}\t{9}\t{10}\t{11}\n"
                                  "{12}\t{13}\t{14}\t{15}\n";

// Guards the sixteen-entry table: a negative position or one from 16 up must never reach it.
bool IsPosition(int32_t position)
{
    return position >= 0 && position < 16;
}

// Script integers wrap instead of overflowing.
int32_t WrappingPosition(int32_t first, int32_t factor, int32_t second)
{
    // Unsigned arithmetic is modulo 2 to the power 32, where signed overflow would be undefined.
    // The check sees only the wrapped sum: first 1073741824, factor 4, second 1 gives position 1.
    return static_cast<int32_t>(static_cast<uint32_t>(first) * static_cast<uint32_t>(factor) +
                                static_cast<uint32_t>(second));
}

// Columns 0 to 3 only; the script-visible access checks its index first.
Vector4 ColumnOf(const Matrix4x4& m, int column)
{
    // Column 2 reads positions 8 to 11, that is e02, e12, e22 and e32. The result is a copy, so
    // changing it leaves the matrix alone.
    return {m.*kElements[4 * column], m.*kElements[4 * column + 1], m.*kElements[4 * column + 2],
            m.*kElements[4 * column + 3]};
}

// Unchecked, unlike GetElement: callers keep row and column in 0 to 3.
float At(const Matrix4x4& m, int row, int column)
{
    return m.*kElements[row + 4 * column];
}

} // namespace

float Matrix4x4::GetElementAt(int32_t position) const
{
    // The test has to come before the table lookup, and the lookup relies on the raise not
    // returning.
    if (!IsPosition(position))
        MathValue::RaiseIndexError(kIndexError);
    return this->*kElements[position];
}

void Matrix4x4::SetElementAt(int32_t position, float value)
{
    if (!IsPosition(position))
        MathValue::RaiseIndexError(kIndexError);
    this->*kElements[position] = value;
}

float Matrix4x4::GetElement(int32_t row, int32_t column) const
{
    // Column is the factor-4 part: row 1, column 2 gives 2 * 4 + 1 = 9, which is e12.
    return GetElementAt(WrappingPosition(column, 4, row));
}

void Matrix4x4::SetElement(int32_t row, int32_t column, float value)
{
    SetElementAt(WrappingPosition(column, 4, row), value);
}

// Braced lists run left to right, so the positions are read in order up to a failing one.
Vector4 Matrix4x4::GetColumn(int32_t index) const
{
    return {GetElementAt(WrappingPosition(index, 4, 0)), GetElementAt(WrappingPosition(index, 4, 1)),
            GetElementAt(WrappingPosition(index, 4, 2)), GetElementAt(WrappingPosition(index, 4, 3))};
}

Vector4 Matrix4x4::GetRow(int32_t index) const
{
    // With factor 1 the index is the row and the added 0, 4, 8, 12 step through the columns: row 2
    // reads positions 2, 6, 10 and 14.
    return {GetElementAt(WrappingPosition(index, 1, 0)), GetElementAt(WrappingPosition(index, 1, 4)),
            GetElementAt(WrappingPosition(index, 1, 8)), GetElementAt(WrappingPosition(index, 1, 12))};
}

void Matrix4x4::SetColumn(int32_t index, Vector4 v)
{
    // The four positions start at a multiple of 4, so they are all inside the range or all
    // outside. A bad column therefore raises on this first write, with nothing changed.
    SetElementAt(WrappingPosition(index, 4, 0), v.x);
    SetElementAt(WrappingPosition(index, 4, 1), v.y);
    SetElementAt(WrappingPosition(index, 4, 2), v.z);
    SetElementAt(WrappingPosition(index, 4, 3), v.w);
}

void Matrix4x4::SetRow(int32_t index, Vector4 v)
{
    // A bad row can fail late: index 4 writes positions 4, 8 and 12 (e01, e02, e03) and raises
    // only at 16. Index -1 raises here at once.
    SetElementAt(WrappingPosition(index, 1, 0), v.x);
    SetElementAt(WrappingPosition(index, 1, 4), v.y);
    SetElementAt(WrappingPosition(index, 1, 8), v.z);
    SetElementAt(WrappingPosition(index, 1, 12), v.w);
}

Matrix4x4 Matrix4x4::GetZero() { return Matrix4x4{}; }

Matrix4x4 Matrix4x4::GetIdentity()
{
    // Members start at zero through their initialisers, so only the diagonal needs setting.
    Matrix4x4 m;
    m.e00 = m.e11 = m.e22 = m.e33 = 1.0f;
    return m;
}

Matrix4x4 Matrix4x4::ScaleMatrix(Vector3 v)
{
    Matrix4x4 m;
    m.e00 = v.x;
    m.e11 = v.y;
    m.e22 = v.z;
    // Keeps w unchanged, so a scaled point still divides by 1.
    m.e33 = 1.0f;
    return m;
}

Matrix4x4 Matrix4x4::Multiply(Matrix4x4 a, Matrix4x4 b)
{
    Matrix4x4 product;
    // The parentheses fix the order of the additions; float addition is not associative, so
    // regrouping could change the last bits. For two pure translations by 2 and 5 along x, row 0,
    // column 3 is 1 * 5 + 0 + 0 + 2 * 1 = 7.
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            product.*kElements[row + 4 * column] =
                ((At(a, row, 0) * At(b, 0, column) + At(a, row, 1) * At(b, 1, column)) +
                 At(a, row, 2) * At(b, 2, column)) +
                At(a, row, 3) * At(b, 3, column);
    return product;
}

Vector4 Matrix4x4::MultiplyVector4(Matrix4x4 m, Vector4 v)
{
    // The transformed w is returned as it is; unlike ApplyToPoint, nothing is divided by it.
    float result[4];
    for (int row = 0; row < 4; ++row)
        result[row] = ((At(m, row, 0) * v.x + At(m, row, 1) * v.y) + At(m, row, 2) * v.z) + At(m, row, 3) * v.w;
    return {result[0], result[1], result[2], result[3]};
}

Vector3 Matrix4x4::ApplyToPoint(Vector3 p) const
{
    float r[4];
    for (int row = 0; row < 4; ++row)
        r[row] = ((At(*this, row, 0) * p.x + At(*this, row, 1) * p.y) + At(*this, row, 2) * p.z) + At(*this, row, 3);
    // One reciprocal serves all three components. With r = (4, 6, 8, 2), k is 0.5 and the result
    // (2, 3, 4).
    const float k = 1.0f / r[3];
    return {r[0] * k, r[1] * k, r[2] * k};
}

Vector3 Matrix4x4::ApplyToPointAffine(Vector3 p) const
{
    // Matches ApplyToPoint for finite values when the bottom row is (0, 0, 0, 1), and saves the
    // fourth row and the division.
    return {((e00 * p.x + e01 * p.y) + e02 * p.z) + e03, ((e10 * p.x + e11 * p.y) + e12 * p.z) + e13,
            ((e20 * p.x + e21 * p.y) + e22 * p.z) + e23};
}

Vector3 Matrix4x4::ApplyToDirection(Vector3 v) const
{
    // Column 3 is left out, so moving an object does not change its directions. Scale still
    // applies: the result is not normalised.
    return {(e00 * v.x + e01 * v.y) + e02 * v.z, (e10 * v.x + e11 * v.y) + e12 * v.z,
            (e20 * v.x + e21 * v.y) + e22 * v.z};
}

// The address is that of the by-value parameter, so the caller's matrix is out of the call's
// reach.
Matrix4x4 Matrix4x4::Inverse(Matrix4x4 m) { return MathCalls::Matrix4x4_INTERNAL_CALL_Inverse(&m); }

Matrix4x4 Matrix4x4::Transpose(Matrix4x4 m) { return MathCalls::Matrix4x4_INTERNAL_CALL_Transpose(&m); }

bool Matrix4x4::INTERNAL_CALL_Invert(Matrix4x4& input, Matrix4x4& output)
{
    // Here the references are passed on as addresses, so the result lands directly in the caller's
    // output.
    return MathCalls::Matrix4x4_INTERNAL_CALL_Invert(&input, &output);
}

bool Matrix4x4::get_isIdentity() const
{
    // The call gets the address of a local copy, which keeps this const object from being changed
    // through it.
    Matrix4x4 copy = *this;
    return MathCalls::Matrix4x4_get_isIdentity(&copy);
}

Matrix4x4 Matrix4x4::TRS(Vector3 translation, Quaternion rotation, Vector3 scale)
{
    // The pointers refer to this function's own parameters and are valid only until it returns.
    return MathCalls::Matrix4x4_INTERNAL_CALL_TRS(&translation, &rotation, &scale);
}

void Matrix4x4::SetTRS(Vector3 translation, Quaternion rotation, Vector3 scale)
{
    *this = TRS(translation, rotation, scale);
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    return MathCalls::Matrix4x4_Ortho(left, right, bottom, top, zNear, zFar);
}

Matrix4x4 Matrix4x4::Perspective(float fieldOfViewDegrees, float aspect, float zNear, float zFar)
{
    return MathCalls::Matrix4x4_Perspective(fieldOfViewDegrees, aspect, zNear, zFar);
}

bool Matrix4x4::Equal(Matrix4x4 a, Matrix4x4 b)
{
    // The tolerance applies to each column by itself, so small differences in separate columns do
    // not add up.
    for (int column = 0; column < 4; ++column)
        if (!Vector4::Equal(ColumnOf(a, column), ColumnOf(b, column)))
            return false;
    return true;
}

bool Matrix4x4::NotEqual(Matrix4x4 a, Matrix4x4 b) { return !Equal(a, b); }

bool Matrix4x4::EqualsObject(ravlex::Object* other) const
{
    // The unboxing below checks no type, so this exact type test must come first.
    if (!ravlex::IsExactInstance(other, ravlex::ClassOf<Matrix4x4>()))
        return false;
    const Matrix4x4& o = *static_cast<const Matrix4x4*>(ravlex::UnboxUnchecked(other));
    // Vector4's exact comparison takes an object, so each column compared is boxed: up to four
    // allocations, fewer when an early column differs.
    for (int column = 0; column < 4; ++column)
        if (!ColumnOf(*this, column).EqualsObject(ravlex::BoxValue(ColumnOf(o, column))))
            return false;
    return true;
}

int32_t Matrix4x4::Hash() const
{
    // Different shifts make the hash depend on column order: a column hash of 4 contributes 16 as
    // column 1 but 1 as column 2.
    return ColumnOf(*this, 0).Hash() ^ MathValue::HashShiftLeft(ColumnOf(*this, 1).Hash(), 2) ^
           (ColumnOf(*this, 2).Hash() >> 2) ^ (ColumnOf(*this, 3).Hash() >> 1);
}

ravlex::String* Matrix4x4::Format() const
{
    // Listed row by row to match the placeholders; e01 comes second although it is stored at
    // position 4.
    return MathValue::FormatComponents(
        kText, {e00, e01, e02, e03, e10, e11, e12, e13, e20, e21, e22, e23, e30, e31, e32, e33});
}

ravlex::String* Matrix4x4::FormatWith(ravlex::String* numericFormat) const
{
    return MathValue::FormatComponentsWith(
        kTextWith, {e00, e01, e02, e03, e10, e11, e12, e13, e20, e21, e22, e23, e30, e31, e32, e33}, numericFormat);
}

} // namespace TavixEngine

// Binds each script-visible name to its member. A name here is the string used for lookup, so
// renaming a C++ member does not rename it for scripts.
RAVLEX_DEFINE_CLASS(TavixEngine::Matrix4x4, "TavixEngine.dll", "TavixEngine", "Matrix4x4")
{
    using T = TavixEngine::Matrix4x4;
    b.Flags(TavixEngine::MathValue::TypeFlags());
    b.Field("e00", &T::e00);
    b.Field("e10", &T::e10);
    b.Field("e20", &T::e20);
    b.Field("e30", &T::e30);
    b.Field("e01", &T::e01);
    b.Field("e11", &T::e11);
    b.Field("e21", &T::e21);
    b.Field("e31", &T::e31);
    b.Field("e02", &T::e02);
    b.Field("e12", &T::e12);
    b.Field("e22", &T::e22);
    b.Field("e32", &T::e32);
    b.Field("e03", &T::e03);
    b.Field("e13", &T::e13);
    b.Field("e23", &T::e23);
    b.Field("e33", &T::e33);
    b.Method("GetElementAt", &T::GetElementAt);
    b.Method("SetElementAt", &T::SetElementAt);
    b.Method("GetElement", &T::GetElement);
    b.Method("SetElement", &T::SetElement);
    b.Method("GetColumn", &T::GetColumn);
    b.Method("GetRow", &T::GetRow);
    b.Method("SetColumn", &T::SetColumn);
    b.Method("SetRow", &T::SetRow);
    b.Method("GetZero", &T::GetZero);
    b.Method("GetIdentity", &T::GetIdentity);
    b.Method("ScaleMatrix", &T::ScaleMatrix);
    b.Method("Multiply", &T::Multiply);
    b.Method("MultiplyVector4", &T::MultiplyVector4);
    b.Method("ApplyToPoint", &T::ApplyToPoint);
    b.Method("ApplyToPointAffine", &T::ApplyToPointAffine);
    b.Method("ApplyToDirection", &T::ApplyToDirection);
    b.Method("Inverse", &T::Inverse);
    b.Method("Transpose", &T::Transpose);
    b.Method("INTERNAL_CALL_Invert", &T::INTERNAL_CALL_Invert);
    b.Method("get_isIdentity", &T::get_isIdentity);
    b.Method("TRS", &T::TRS);
    b.Method("SetTRS", &T::SetTRS);
    b.Method("Ortho", &T::Ortho);
    b.Method("Perspective", &T::Perspective);
    b.Method("Equal", &T::Equal);
    b.Method("NotEqual", &T::NotEqual);
    b.Method("EqualsObject", &T::EqualsObject);
    b.Method("Hash", &T::Hash);
    b.Method("Format", &T::Format);
    b.Method("FormatWith", &T::FormatWith);
    // The class library's equality, hash and text reach the same operations.
    b.VirtualMethod("Equals", &T::EqualsObject);
    // Hash and EqualsObject are overridden together, since hashed collections need equal values to
    // give equal hashes.
    b.VirtualMethod("GetHashCode", &T::Hash);
    b.VirtualMethod("ToString", &T::Format);
    // A second ToString, taking a format; it is an ordinary method beside the virtual one without
    // arguments.
    b.Method("ToString", &T::FormatWith);
}
