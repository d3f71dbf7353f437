// Tests of the script Matrix4x4: element, row and column access with its index rule, the script products and
// point transforms, and the inverse, transpose, identity test, composition and projections it reaches through the
// math bindings; equality, hash and the row-by-row text.
#include "scripting/script/Matrix4x4.h"

#include "scripting/script/MathValueTypes.h"
#include "scripting/tests/MathValueCases.h"
#include "scripting/tests/ScriptManagerFixture.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using TavixEngine::Matrix4x4;
using TavixEngine::Quaternion;
using TavixEngine::Vector3;
using TavixEngine::Vector4;

// NaN compares unequal to everything, itself included. It serves here as an input to equality and
// identity checks, and once as an expected value, which a plain == in the comparison could not
// match.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Expected where ApplyToPoint divides by w = 0. For the point (1, 0, 0), x is about 1.73 / 0 =
// +inf, y is 0 / 0 = NaN, and z is about -0.6 / 0 = -inf.
constexpr float kInf = std::numeric_limits<float>::infinity();
// Type name and message together, so a test that expects it fails on another exception type as
// well as on other wording.
constexpr const char* kIndexError = "System.IndexOutOfRangeException: Invalid matrix index!";

using Matrix4x4Test = ScriptManagerTest;

// Rows as written on paper.
Matrix4x4 FromRows(const float (&rows)[4][4])
{
    // A new Matrix4x4 starts as zeros. That makes no difference here, where the loops fill all
    // sixteen elements, but the SetColumn(3) and SetRow(3) cases depend on it.
    Matrix4x4 m;
    // The matrix is filled through SetElement, which is itself under test. A row and column swap
    // shared by SetElement and GetElement would cancel out, so the GetElementAt cases pin the
    // storage order separately.
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t column = 0; column < 4; ++column)
            m.SetElement(row, column, rows[row][column]);
    return m;
}

// Element (r, c) is 10r + c + 1: every position holds a different value.
Matrix4x4 Numbered()
{
    // Row 2, column 3 holds 10*2 + 3 + 1 = 24, so a wrong result tells which element was read
    // instead. Neighbouring rows differ by 10 in each column, which makes the matrix singular: do
    // not use it where an inverse is needed.
    return FromRows({{1, 2, 3, 4}, {11, 12, 13, 14}, {21, 22, 23, 24}, {31, 32, 33, 34}});
}

// The matrix comes in by value, so the caller's copy stays as it was. The position counts down the
// columns as column * 4 + row: 12 is e03, 14 is e23 and 11 is e32.
Matrix4x4 WithElement(Matrix4x4 m, int32_t position, float value)
{
    m.SetElementAt(position, value);
    return m;
}

// Shared by the w = 0 case, the depth terms and the e00 and e11 check, so new arguments here
// change the expected numbers in all three.
Matrix4x4 Perspective60()
{
    return Matrix4x4::Perspective(60, 1, 0.3f, 1000);
}

TEST_F(Matrix4x4Test, ElementsRowsAndColumns)
{
    // Values lists a matrix row by row although it is stored by columns, so the four numbers given
    // to SetColumn(3) end the four rows. GetElement(-1, 1) shows the index sum at work: 1 * 4 - 1
    // = 3, which is e30 and holds 31.
    const MathValueCase cases[] = {
        // Storage is column by column: position 1 is row 1, column 0.
        {"GetElementAt(1) is e10", [] { return Values(Numbered().GetElementAt(1)); }, {11}},
        {"GetElementAt(4) is e01", [] { return Values(Numbered().GetElementAt(4)); }, {2}},
        {"GetElementAt(15) is e33", [] { return Values(Numbered().GetElementAt(15)); }, {34}},
        {"GetElement(2, 3)", [] { return Values(Numbered().GetElement(2, 3)); }, {24}},
        // Row and column are not checked one by one: (4, 0) is position 4.
        {"GetElement(4, 0) is e01", [] { return Values(Numbered().GetElement(4, 0)); }, {2}},
        {"GetElement(-1, 1) is e30", [] { return Values(Numbered().GetElement(-1, 1)); }, {31}},
        {"SetElement(1, 2)", [] { Matrix4x4 m; m.SetElement(1, 2, 5); return Values(m.e12); }, {5}},
        {"GetColumn(2)", [] { return Values(Numbered().GetColumn(2)); }, {3, 13, 23, 33}},
        {"GetRow(1)", [] { return Values(Numbered().GetRow(1)); }, {11, 12, 13, 14}},
        {"SetColumn(3)",
         [] { Matrix4x4 m; m.SetColumn(3, {1, 2, 3, 4}); return Values(m); },
         {0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4}},
        {"SetRow(3)",
         [] { Matrix4x4 m; m.SetRow(3, {1, 2, 3, 4}); return Values(m); },
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4}},
        {"GetZero", [] { return Values(Matrix4x4::GetZero()); }, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"GetIdentity", [] { return Values(Matrix4x4::GetIdentity()); },
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"ScaleMatrix", [] { return Values(Matrix4x4::ScaleMatrix({2, -3, 0.5f})); },
         {2, 0, 0, 0, 0, -3, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1}},
    };
    ExpectMathValueCases(cases);
}

TEST_F(Matrix4x4Test, APositionOutsideTheMatrixRaisesAfterTheWritesBeforeIt)
{
    // The same m goes through the failing calls without a reset, so the one comparison after them
    // catches a stray write by any of them.
    Matrix4x4 m = Numbered();
    // The two positions just beyond the valid range 0 to 15, one at each end.
    for (int32_t position : {16, -1})
    {
        // The same expectations run for both positions; the trace names the one that failed.
        SCOPED_TRACE(position);
        EXPECT_EQ(RaisedBy([&] { static_cast<void>(m.GetElementAt(position)); }), kIndexError);
        EXPECT_EQ(RaisedBy([&] { m.SetElementAt(position, 42); }), kIndexError);
    }
    // Column 4 alone is not what raises: 4 * 4 + 0 = 16 lies outside the matrix, whereas
    // GetElement(4, 0) lands on position 4 and is accepted.
    EXPECT_EQ(RaisedBy([&] { static_cast<void>(m.GetElement(0, 4)); }), kIndexError);
    EXPECT_EQ(RaisedBy([&] { m.SetElement(0, 4, 42); }), kIndexError);
    EXPECT_EQ(RaisedBy([&] { static_cast<void>(m.GetColumn(4)); }), kIndexError);
    EXPECT_EQ(RaisedBy([&] { static_cast<void>(m.GetColumn(-1)); }), kIndexError);
    // Row 4 means positions 4, 8, 12 and 16. Three of them are valid, yet the call raises and
    // returns no partial row.
    EXPECT_EQ(RaisedBy([&] { static_cast<void>(m.GetRow(4)); }), kIndexError);
    // Row -1 means positions -1, 3, 7 and 11, so here only the first lies outside.
    EXPECT_EQ(RaisedBy([&] { static_cast<void>(m.GetRow(-1)); }), kIndexError);
    // Column -1 covers positions -4 to -1, so none of the four writes can land.
    EXPECT_EQ(RaisedBy([&] { m.SetColumn(-1, {42, 42, 42, 42}); }), kIndexError);
    // Numbered() holds no 42, so a write that got through would show up here.
    EXPECT_EQ(Values(m), Values(Numbered())) << "a failed first write changes nothing";

    // SetRow(4, v) writes positions 4, 8 and 12 (e01, e02, e03) before position 16 raises.
    EXPECT_EQ(RaisedBy([&] { m.SetRow(4, {-1, -2, -3, -4}); }), kIndexError);
    // The first three values have replaced 2, 3 and 4 in the top row, and -4 went nowhere. A
    // setter that raises does not roll back, so a caller that catches the exception may hold a
    // partly changed matrix.
    EXPECT_EQ(Values(m), (MathValues{1, -1, -2, -3, 11, 12, 13, 14, 21, 22, 23, 24, 31, 32, 33, 34}));
    // SetColumn(1, ...) from position 4 is fine; SetColumn(4, ...) raises at its first position.
    m = Numbered();
    // The reset just before is needed because SetRow(4) left its values behind. Column 4 starts at
    // position 16, so this call fails before it writes anything.
    EXPECT_EQ(RaisedBy([&] { m.SetColumn(4, {-1, -2, -3, -4}); }), kIndexError);
    EXPECT_EQ(Values(m), Values(Numbered()));
}

TEST_F(Matrix4x4Test, ProductsAndPointTransforms)
{
    // Points are column vectors and the translation sits in the last column. The point (1, 1, 1)
    // becomes (2, 3, 4) through the scale and then (12, 23, 34) through the translation.
    const Matrix4x4 translateThenScale = Matrix4x4::Multiply(
        FromRows({{1, 0, 0, 10}, {0, 1, 0, 20}, {0, 0, 1, 30}, {0, 0, 0, 1}}), Matrix4x4::ScaleMatrix({2, 3, 4}));
    // The bottom row makes w = 2z + 1. For (2, 4, 1.5) w is 4, so ApplyToPoint gives (0.5, 1,
    // 0.375), while ApplyToPointAffine returns the point unchanged.
    const Matrix4x4 projective = FromRows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 2, 1}});
    // SetTRS starts from Numbered() rather than zeros, so an element it failed to overwrite, in
    // the bottom row for instance, would show.
    const MathValueCase cases[] = {
        // a * b applies b first: the scale stays on the diagonal and the translation is not scaled.
        {"Multiply translate * scale", [=] { return Values(translateThenScale); },
         {2, 0, 0, 10, 0, 3, 0, 20, 0, 0, 4, 30, 0, 0, 0, 1}},
        {"Multiply scale * translate",
         [] {
             // In this order the translation is scaled too: 2 * 10 = 20, 3 * 20 = 60 and 4 * 30 =
             // 120.
             return Values(Matrix4x4::Multiply(Matrix4x4::ScaleMatrix({2, 3, 4}),
                                               FromRows({{1, 0, 0, 10}, {0, 1, 0, 20}, {0, 0, 1, 30}, {0, 0, 0, 1}})));
         },
         {2, 0, 0, 20, 0, 3, 0, 60, 0, 0, 4, 120, 0, 0, 0, 1}},
        {"Multiply of numbered matrices",
         [] { return Values(Matrix4x4::Multiply(Numbered(), Matrix4x4::Transpose(Numbered()))); },
         {30, 130, 230, 330, 130, 630, 1130, 1630, 230, 1130, 2030, 2930, 330, 1630, 2930, 4230}},
        // ((a_r0*b_0c + a_r1*b_1c) + a_r2*b_2c) + a_r3*b_3c: 538.209961, where other groupings give 538.210022.
        {"Multiply sums left to right",
         [] {
             // Only the first row is filled, so e00 of a times its transpose is 1.21 + 16 + 121 +
             // 400. The two results named above are neighbouring floats, so regrouping the
             // additions in Multiply is enough to fail this case.
             const Matrix4x4 a = FromRows({{1.1f, 4, 11, 20}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
             return Values(Matrix4x4::Multiply(a, Matrix4x4::Transpose(a)).e00);
         },
         {538.209961f}},
        {"MultiplyVector4 sums left to right",
         [] {
             // Same numbers as in the Multiply case, so both functions must add in the same order.
             // The 1 in the corner passes the vector's last component, 20, through.
             const Matrix4x4 a = FromRows({{1.1f, 4, 11, 20}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}});
             return Values(Matrix4x4::MultiplyVector4(a, {1.1f, 4, 11, 20}));
         },
         {538.209961f, 0, 0, 20}},
        {"ApplyToPoint of a projective matrix divides by w",
         [=] { return Values(projective.ApplyToPoint({2, 4, 1.5f})); }, {0.5f, 1, 0.375f}},
        // The perspective matrix's w is -z: 0 for (1, 0, 0), and nothing checks it.
        {"ApplyToPoint with w = 0",
         [] { return Values(Perspective60().ApplyToPoint({1, 0, 0})); }, {kInf, kNaN, -kInf}},
        {"ApplyToPointAffine ignores the bottom row",
         [=] { return Values(projective.ApplyToPointAffine({2, 4, 1.5f})); }, {2, 4, 1.5f}},
        {"ApplyToPointAffine adds the translation",
         [=] { return Values(translateThenScale.ApplyToPointAffine({1, 1, 1})); }, {12, 23, 34}},
        {"ApplyToDirection leaves the translation out",
         [=] { return Values(translateThenScale.ApplyToDirection({1, 1, 1})); }, {2, 3, 4}},
        {"SetTRS", [] { Matrix4x4 m = Numbered(); m.SetTRS({1, 2, 3}, {0, 0, 0, 1}, {2, 2, 2}); return Values(m); },
         {2, 0, 0, 1, 0, 2, 0, 2, 0, 0, 2, 3, 0, 0, 0, 1}},
    };
    ExpectMathValueCases(cases);
}

TEST_F(Matrix4x4Test, EngineCallsInverseTransposeIdentityCompositionAndProjections)
{
    // The rotation (0, 0, 0, 1) is the identity, with w last. The inverse therefore halves the
    // scale and gives -t / 2 as translation: -0.5, -1 and -1.5.
    const Matrix4x4 trs = Matrix4x4::TRS({1, 2, 3}, {0, 0, 0, 1}, {2, 2, 2});
    // In the singular case row 1 is twice row 0. The row permutation has zeros on its diagonal, so
    // elimination without row swaps would divide by zero. For isIdentity, an element 9e-6 off
    // passes and one 1e-5 off does not.
    const MathValueCase cases[] = {
        {"Inverse of the zero matrix", [] { return Values(Matrix4x4::Inverse(Matrix4x4::GetZero())); },
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"Inverse of a singular matrix is all zeros",
         [] { return Values(Matrix4x4::Inverse(FromRows({{1, 2, 3, 4}, {2, 4, 6, 8}, {0, 0, 1, 0}, {0, 0, 0, 1}}))); },
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"TRS((1,2,3), identity, (2,2,2))", [=] { return Values(trs); },
         {2, 0, 0, 1, 0, 2, 0, 2, 0, 0, 2, 3, 0, 0, 0, 1}},
        {"Inverse of that TRS", [=] { return Values(Matrix4x4::Inverse(trs)); },
         {0.5f, 0, 0, -0.5f, 0, 0.5f, 0, -1, 0, 0, 0.5f, -1.5f, 0, 0, 0, 1}},
        {"TRS of a half turn about Z",
         [] { return Values(Matrix4x4::TRS({0, 0, 0}, {0, 0, 1, 0}, {1, 1, 1})); },
         {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        // The rotation is not normalised: x = 2 makes 1 - (x*2x + z*2z) = -7.
        {"TRS does not normalise the rotation",
         [] { return Values(Matrix4x4::TRS({0, 0, 0}, {2, 0, 0, 0}, {1, 1, 1})); },
         {1, 0, 0, 0, 0, -7, 0, 0, 0, 0, -7, 0, 0, 0, 0, 1}},
        // Pivoting swaps the rows: a permutation that is its own inverse.
        {"Inverse of a row permutation",
         [] { return Values(Matrix4x4::Inverse(FromRows({{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 1, 0}}))); },
         {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0}},
        {"Transpose", [] { return Values(Matrix4x4::Transpose(Numbered())); },
         {1, 11, 21, 31, 2, 12, 22, 32, 3, 13, 23, 33, 4, 14, 24, 34}},
        {"isIdentity of the identity", [] { return Values(Matrix4x4::GetIdentity().get_isIdentity()); }, {1}},
        {"isIdentity with e00 = 1.000005",
         [] { return Values(WithElement(Matrix4x4::GetIdentity(), 0, 1.000005f).get_isIdentity()); }, {1}},
        {"isIdentity with e00 = 1.00002",
         [] { return Values(WithElement(Matrix4x4::GetIdentity(), 0, 1.00002f).get_isIdentity()); }, {0}},
        {"isIdentity with e23 = 9e-6",
         [] { return Values(WithElement(Matrix4x4::GetIdentity(), 14, 9e-6f).get_isIdentity()); }, {1}},
        {"isIdentity with e32 = -1e-5",
         [] { return Values(WithElement(Matrix4x4::GetIdentity(), 11, -1e-5f).get_isIdentity()); }, {0}},
        {"isIdentity with a NaN",
         [] { return Values(WithElement(Matrix4x4::GetIdentity(), 5, kNaN).get_isIdentity()); },
         {0}},
        {"isIdentity of the zero matrix", [] { return Values(Matrix4x4::GetZero().get_isIdentity()); }, {0}},
        // -(l + r) / (r - l) and the like are -0 for a centred box.
        {"Ortho(-1,1,-1,1,-1,1)", [] { return Values(Matrix4x4::Ortho(-1, 1, -1, 1, -1, 1)); },
         {1, 0, 0, -0.0, 0, 1, 0, -0.0, 0, 0, -1, -0.0, 0, 0, 0, 1}},
        {"Ortho(0,800,0,600,0.3,1000)", [] { return Values(Matrix4x4::Ortho(0, 800, 0, 600, 0.3f, 1000)); },
         {0.00249999994f, 0, 0, -1, 0, 0.00333333341f, 0, -1, 0, 0, -0.00200060010f, -1.00060010f, 0, 0, 0, 1}},
        // e22 = (n + f) / (n - f) and e23 = ((n + n) * f) / (n - f) in single precision: one float step from the
        // decimals -1.0006002 and -0.6001801 of the real-number results.
        {"Perspective(60,1,0.3,1000) depth terms",
         [] {
             const Matrix4x4 m = Perspective60();
             // e00 and e11 are left to the table below because they depend on sine and cosine.
             // With e32 = -1 and e33 = 0, a transformed point gets w = -z.
             return MathValues{m.e22, m.e23, m.e32, m.e33, m.e01, m.e10, m.e02, m.e20, m.e30, m.e03, m.e13, m.e31};
         },
         {-1.0006001f, -0.60018003f, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    ExpectMathValueCases(cases);

    // cot(30 degrees) through the C library's sine and cosine.
    const MathValueCase throughLibm[] = {
        {"Perspective(60,1,0.3,1000) e00 and e11", [] { return MathValues{Perspective60().e00, Perspective60().e11}; },
         {1.7320508f, 1.7320508f}},
        {"Perspective(90,2,1,10) e00 and e11",
         [] { return MathValues{Matrix4x4::Perspective(90, 2, 1, 10).e00, Matrix4x4::Perspective(90, 2, 1, 10).e11}; },
         {0.5f, 1}},
    };
    // Sine and cosine may differ in the last digit between C libraries, so these cases get an
    // allowance of 1. In the second case cot(45 degrees) is 1, which e11 keeps and e00 divides by
    // the aspect ratio 2.
    ExpectMathValueCasesWithin(throughLibm, 1);
}

TEST_F(Matrix4x4Test, InvertReportsASingularMatrix)
{
    Matrix4x4 zero = Matrix4x4::GetZero();
    // Filled with non-zero values first, so that clearing it on failure can be seen.
    Matrix4x4 output = Numbered();
    // Inverse also returns zeros for a singular matrix but gives no flag; the return value here is
    // how a caller learns of the failure.
    EXPECT_FALSE(Matrix4x4::INTERNAL_CALL_Invert(zero, output));
    EXPECT_EQ(Values(output), Values(Matrix4x4::GetZero())) << "the output is cleared, not left as it was";

    Matrix4x4 trs = Matrix4x4::TRS({1, 2, 3}, {0, 0, 0, 1}, {2, 2, 2});
    EXPECT_TRUE(Matrix4x4::INTERNAL_CALL_Invert(trs, output));
    // The output still held the zeros of the failed call, and a successful one replaces them
    // completely.
    EXPECT_EQ(Values(output), (MathValues{0.5f, 0, 0, -0.5f, 0, 0.5f, 0, -1, 0, 0, 0.5f, -1.5f, 0, 0, 0, 1}));
    // Input and output may be one record.
    EXPECT_TRUE(Matrix4x4::INTERNAL_CALL_Invert(trs, trs));
    // output still holds the result computed into a separate matrix, so this shows that inverting
    // in place gives the same numbers. Keep it after the first successful call.
    EXPECT_EQ(Values(trs), Values(output));
    // trs now holds its own inverse, so the original has to be built again for the product.
    EXPECT_TRUE(Matrix4x4::Multiply(Matrix4x4::TRS({1, 2, 3}, {0, 0, 0, 1}, {2, 2, 2}), trs).get_isIdentity());
}

TEST_F(Matrix4x4Test, EqualityHashAndText)
{
    const Matrix4x4 identity = Matrix4x4::GetIdentity();
    // Equal compares the squared difference of each column with a limit near 1e-10: 9e-6 squared
    // is 8.1e-11 and passes, 1e-5 squared does not. A NaN makes Equal false and NotEqual true,
    // even in a matrix that otherwise matches.
    const MathValueCase cases[] = {
        {"Equal with 9e-6 in e33",
         [=] { return Values(Matrix4x4::Equal(identity, WithElement(identity, 15, 1.000009f))); },
         {1}},
        {"Equal with 1e-5 in e03", [=] { return Values(Matrix4x4::Equal(identity, WithElement(identity, 12, 1e-5f))); },
         {0}},
        {"NotEqual with 1e-5 in e03",
         [=] { return Values(Matrix4x4::NotEqual(identity, WithElement(identity, 12, 1e-5f))); }, {1}},
        // The tolerance is per column: 6e-6 in all four elements of one column sums to 1.44e-10.
        {"Equal sums within a column",
         [=] {
             Matrix4x4 column;
             column.SetColumn(0, {6e-6f, 6e-6f, 6e-6f, 6e-6f});
             return Values(Matrix4x4::Equal(Matrix4x4::GetZero(), column));
         },
         {0}},
        {"Equal sums within a column only",
         [=] {
             // The same four differences laid along a row leave one in each column. Each column
             // then sums to 3.6e-11, under the limit, so the matrices count as equal.
             Matrix4x4 spread;
             spread.SetRow(0, {6e-6f, 6e-6f, 6e-6f, 6e-6f});
             return Values(Matrix4x4::Equal(Matrix4x4::GetZero(), spread));
         },
         {1}},
        {"Equal with a NaN", [=] { return Values(Matrix4x4::Equal(identity, WithElement(identity, 7, kNaN))); }, {0}},
        {"NotEqual with a NaN", [=] { return Values(Matrix4x4::NotEqual(identity, WithElement(identity, 7, kNaN))); },
         {1}},
        // H(0) ^ (H(1) << 2) ^ (H(2) >> 2) ^ (H(3) >> 1) over the columns' Vector4 hashes.
        {"Hash of the identity", [=] { return Values(identity.Hash()); }, {-879230976}},
        {"Hash of TRS((1,2,3), identity, (2,2,2))",
         [] { return Values(Matrix4x4::TRS({1, 2, 3}, {0, 0, 0, 1}, {2, 2, 2}).Hash()); }, {1546125312}},
    };
    ExpectMathValueCases(cases);

    const Matrix4x4 withNaN = WithElement(identity, 6, kNaN);
    // e00 is already 1, so the boxed matrix is a plain copy with NaN in the same place.
    // EqualsObject takes NaN as equal to NaN, unlike Equal.
    EXPECT_TRUE(withNaN.EqualsObject(ravlex::BoxValue(WithElement(withNaN, 0, 1.0f))));
    // Position 1 is e10, which is 0 in the identity. 0 and -0 match although their bits differ, so
    // a bytewise comparison would not do.
    EXPECT_TRUE(identity.EqualsObject(ravlex::BoxValue(WithElement(identity, 1, -0.0f))));
    // EqualsObject has no tolerance: this is the difference that Equal accepts above.
    EXPECT_FALSE(identity.EqualsObject(ravlex::BoxValue(WithElement(identity, 15, 1.000009f))));
    // The vector has the same numbers as the identity's first column, but a boxed value of another
    // type does not match.
    EXPECT_FALSE(identity.EqualsObject(ravlex::BoxValue(Vector4{1, 0, 0, 0})));
    // Null gives false and raises nothing.
    EXPECT_FALSE(identity.EqualsObject(nullptr));
    // Hashing through the box must agree with calling Hash directly. The bits are 0xCB980000; the
    // top bit is set, so the signed 32-bit value is negative.
    EXPECT_EQ(ravlex::ObjectGetHashCode(ravlex::BoxValue(identity)), -879230976);

    // Row by row, although storage is column by column: the translation ends each of the first three rows.
    const Matrix4x4 trs = Matrix4x4::TRS({1, 2, 3}, {0, 0, 0, 1}, {2, 2, 2});
    // Five decimals by default, tabs between the elements and a line break after each row, the
    // last one included.
    EXPECT_EQ(ravlex::StringToUtf8(trs.Format()),
              "2.00000\t0.00000\t0.00000\t1.00000\n"
              "0.00000\t2.00000\t0.00000\t2.00000\n"
              "0.00000\t0.00000\t2.00000\t3.00000\n"
              "0.00000\t0.00000\t0.00000\t1.00000\n");
    // Distinct values expose a swapped order: printing by columns would start with 1, 11, 21, 31.
    EXPECT_EQ(ravlex::StringToUtf8(Numbered().Format()),
              "1.00000\t2.00000\t3.00000\t4.00000\n"
              "11.00000\t12.00000\t13.00000\t14.00000\n"
              "21.00000\t22.00000\t23.00000\t24.00000\n"
              "31.00000\t32.00000\t33.00000\t34.00000\n");
    // The format applies to each element on its own; the tabs and line breaks stay the same.
    EXPECT_EQ(ravlex::StringToUtf8(Numbered().FormatWith(ravlex::StringNew("F1"))),
              "1.0\t2.0\t3.0\t4.0\n11.0\t12.0\t13.0\t14.0\n21.0\t22.0\t23.0\t24.0\n31.0\t32.0\t33.0\t34.0\n");
    // Converting the boxed matrix to text must end up at the same default format as a direct
    // Format call.
    EXPECT_EQ(ravlex::StringToUtf8(ravlex::ObjectToString(ravlex::BoxValue(identity))),
              ravlex::StringToUtf8(identity.Format()));
}

} // namespace
