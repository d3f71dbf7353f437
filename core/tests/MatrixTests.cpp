// Tests of the matrix library, robust normalisation, half floats and the value types' stored names.
#include "core/ColorRGBA.h"
#include "core/HalfFloat.h"
#include "core/Matrix3x3.h"
#include "core/Matrix4x4.h"
#include "core/Quaternion.h"
#include "core/Rect.h"
#include "core/Vector2.h"
#include "core/Vector4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

namespace
{
// Checks matrix, vector, half-float and stored-field code against values worked out by hand or by
// a second route through the same library. The two helpers here fill a column-major matrix from a
// table written row by row and confirm that a failed inversion wiped its output. Results that pass
// through rotations or inversions are mostly compared within a tolerance, while the random
// products must match bit for bit. Each test builds its own values, so the tests can run in any
// order.
Matrix4x4f MatrixFromRows(const float rows[4][4])
{
    Matrix4x4f m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.Get(r, c) = rows[r][c];
    return m;
}

// Callers fill the output with nonzero values first, so an inversion that fails without touching
// it is caught here.
void ExpectAllZero(const Matrix4x4f& m)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], 0.0f) << i;
}
}

TEST(Matrix4x4, ElementLayoutIsColumnMajorWithTranslationInColumnThree)
{
    Matrix4x4f m;
    m.SetTranslate({5, 6, 7});
    // An element's index is column * 4 + row, so column 3 starts at 12 and Get(0, 3) reads the
    // same float as m[12].
    EXPECT_EQ(m[12], 5.0f);
    EXPECT_EQ(m[13], 6.0f);
    EXPECT_EQ(m[14], 7.0f);
    EXPECT_EQ(m.Get(0, 3), 5.0f);
    const Vector3f p = m.MultiplyPoint3({1, 1, 1});
    EXPECT_EQ(p, Vector3f(6, 7, 8));
}

TEST(Matrix4x4, ProductAppliesRightHandSideFirstAndMayAlias)
{
    Matrix4x4f translate, scale, product;
    translate.SetTranslate({1, 0, 0});
    scale.SetScale({2, 2, 2});
    MultiplyMatrix4x4(translate, scale, product);
    EXPECT_EQ(product.MultiplyPoint3({1, 0, 0}), Vector3f(3, 0, 0));  // scaled, then moved

    // The output is the left input here and the right one below; a product that stored elements
    // before reading all its inputs would spoil its later sums.
    Matrix4x4f aliased = translate;
    MultiplyMatrix4x4(aliased, scale, aliased);
    EXPECT_TRUE(aliased.CompareApproximately(product, 1e-7f));
    aliased = scale;
    MultiplyMatrix4x4(translate, aliased, aliased);
    EXPECT_TRUE(aliased.CompareApproximately(product, 1e-7f));

    Matrix4x4f inPlace = translate;
    inPlace.MultiplyInPlace(scale);
    EXPECT_TRUE(inPlace.CompareApproximately(product, 1e-7f));

    Matrix4x4f general;
    for (int i = 0; i < 16; ++i)
        general[i] = float(i + 1);
    Matrix4x4f squared;
    MultiplyMatrix4x4(general, general, squared);
    // Row 0 of a column-major 1..16 is (1, 5, 9, 13); column 0 is (1, 2, 3, 4).
    EXPECT_EQ(squared.Get(0, 0), 1 * 1 + 5 * 2 + 9 * 3 + 13 * 4);
}

// Whichever vector path the processor takes, the product has the bits of the plain sum of products in the
// order k = 0..3, also when the output is one of the inputs.
TEST(Matrix4x4, ProductHasTheBitsOfTheOrderedSumOnEveryPath)
{
    std::mt19937 random(20261229);
    std::uniform_real_distribution<float> mantissa(-1.0f, 1.0f);
    // Factors from 2^-20 to 2^20 make the terms of one sum differ widely in size, so adding them
    // in another order tends to round differently and show in the bits. Products stay within 2^40,
    // far from overflow.
    std::uniform_int_distribution<int> exponent(-20, 20);
    const auto fill = [&](float (&m)[16]) {
        for (float& value : m)
            value = std::ldexp(mantissa(random), exponent(random));
    };
    const auto reference = [](const float (&a)[16], const float (&b)[16], float (&out)[16]) {
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
            {
                float sum = a[r] * b[c * 4];
                sum = sum + a[4 + r] * b[c * 4 + 1];
                sum = sum + a[8 + r] * b[c * 4 + 2];
                out[c * 4 + r] = sum + a[12 + r] * b[c * 4 + 3];
            }
    };
    for (int trial = 0; trial < 200; ++trial)
    {
        float a[16], b[16], expected[16], out[16];
        fill(a);
        fill(b);
        reference(a, b, expected);
        MultiplyMatrix4x4(a, b, out);
        // Comparing bytes is stricter than ==, which takes 0.0 and -0.0 as equal.
        ASSERT_EQ(std::memcmp(out, expected, sizeof(out)), 0) << trial;
        float left[16], right[16];
        std::memcpy(left, a, sizeof(a));
        MultiplyMatrix4x4(left, b, left);
        ASSERT_EQ(std::memcmp(left, expected, sizeof(left)), 0) << "out is lhs, " << trial;
        std::memcpy(right, b, sizeof(b));
        MultiplyMatrix4x4(a, right, right);
        ASSERT_EQ(std::memcmp(right, expected, sizeof(right)), 0) << "out is rhs, " << trial;
    }
}

TEST(Matrix4x4, TransposeAndAffineProducts)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m[i] = float(i);
    Matrix4x4f t;
    TransposeMatrix4x4(m, t);
    EXPECT_EQ(t.Get(1, 0), m.Get(0, 1));
    EXPECT_EQ(t[1], 4.0f);
    // Transposing in place must swap pairs or work from a copy; plain copying over itself would
    // lose half of the off-diagonal elements.
    TransposeMatrix4x4(t, t);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(t[i], m[i]);

    Matrix4x4f a, b, out;
    a.SetTRS({1, 2, 3}, EulerToQuaternion({0.3f, 0.2f, 0.1f}), {1, 2, 3});
    b.SetTRS({-1, 0, 5}, EulerToQuaternion({0.1f, 1.2f, 0.4f}), {2, 2, 2});
    a[3] = 7.0f;  // row 3 is taken as (0, 0, 0, 1)
    MultiplyMatrices3x4(a, b, out);
    // The full product does read row 3, so this element (row 3, column 0) must be zero again
    // before the two results can agree.
    a[3] = 0.0f;
    Matrix4x4f full;
    MultiplyMatrix4x4(a, b, full);
    EXPECT_TRUE(out.CompareApproximately(full, 1e-5f));
}

TEST(Matrix4x4, PostMultipliedScaleAndTranslate)
{
    Matrix4x4f m;
    // The quarter turn about y makes the order matter: a translation multiplied on the left would
    // move along the unrotated axes and give a different matrix.
    m.SetTR({1, 2, 3}, EulerToQuaternion({0, 1.5707964f, 0}));
    Matrix4x4f expected, step;
    step.SetTranslate({4, 5, 6});
    MultiplyMatrix4x4(m, step, expected);
    m.Translate({4, 5, 6});
    EXPECT_TRUE(m.CompareApproximately(expected, 1e-6f));

    step.SetScale({2, 3, 4});
    MultiplyMatrix4x4(m, step, expected);
    m.Scale({2, 3, 4});
    EXPECT_TRUE(m.CompareApproximately(expected, 1e-6f));
}

TEST(Matrix4x4, TRSAndTRInverse)
{
    const Quaternionf q = EulerToQuaternion({0.4f, -1.1f, 2.0f});
    Matrix4x4f tr, inverse, product;
    tr.SetTR({3, -2, 8}, q);
    // Takes the same translation and rotation as SetTR, not negated ones; the inversion happens
    // inside.
    inverse.SetTRInverse({3, -2, 8}, q);
    MultiplyMatrix4x4(tr, inverse, product);
    EXPECT_TRUE(product.IsIdentity(1e-5f));

    Matrix4x4f trs;
    trs.SetTRS({1, 2, 3}, q, {2, 3, 4});
    Matrix4x4f expected;
    expected.SetTR({1, 2, 3}, q);
    expected.Scale({2, 3, 4});
    EXPECT_TRUE(trs.CompareApproximately(expected, 1e-6f));
}

TEST(Matrix4x4, InvertGeneralFailsOnlyOnExactlyZeroPivots)
{
    // Only two elements are cleared, so the test relies on a new matrix already holding zeros in
    // the rest of column 1.
    Matrix4x4f zeroColumn;
    zeroColumn.Get(0, 1) = 0.0f;
    zeroColumn.Get(1, 1) = 0.0f;
    Matrix4x4f out;
    out.SetTranslate({1, 1, 1});
    EXPECT_FALSE(Matrix4x4f::InvertGeneral(zeroColumn, out));
    ExpectAllZero(out);

    // The determinant of the scale part, 1e-60, would underflow to zero in float, yet each pivot
    // is a nonzero 1e-20. The inverse must therefore succeed, with 1e20 on the diagonal.
    Matrix4x4f tiny;
    tiny.SetScale({1e-20f, 1e-20f, 1e-20f});
    EXPECT_TRUE(Matrix4x4f::InvertGeneral(tiny, out));
    EXPECT_FLOAT_EQ(out.Get(0, 0), 1e20f);

    // Element (0, 0) is zero although the matrix is invertible, so elimination has to pick its
    // pivot from another row.
    const float rows[4][4] = {{0, 2, 0, 1}, {1, 0, 0, 2}, {0, 0, 3, 0}, {0, 1, 0, 1}};
    const Matrix4x4f m = MatrixFromRows(rows);
    Matrix4x4f inverse = m;
    ASSERT_TRUE(Matrix4x4f::InvertGeneral(inverse, inverse));  // in place
    Matrix4x4f product;
    MultiplyMatrix4x4(m, inverse, product);
    EXPECT_TRUE(product.IsIdentity(1e-6f));
}

// Unlike the general inversion, the affine one also refuses small nonzero determinants: a scale of
// 1e-5 fails, while 0.01 still passes.
TEST(Matrix4x4, InvertAffineRefusesNearSingularScale)
{
    Matrix4x4f small, out;
    small.SetScale({1e-5f, 1e-5f, 1e-5f});  // det 1e-15, squared 1e-30
    out.SetIdentity();
    EXPECT_FALSE(Matrix4x4f::InvertAffine(small, out));
    ExpectAllZero(out);

    Matrix4x4f m;
    m.SetTRS({1, 2, 3}, EulerToQuaternion({0.2f, 0.3f, 0.4f}), {0.01f, 0.01f, 0.01f});  // det 1e-6
    ASSERT_TRUE(Matrix4x4f::InvertAffine(m, out));
    Matrix4x4f product;
    MultiplyMatrix4x4(out, m, product);
    // The inverse's translation has length 100 * sqrt(14), about 374, where neighbouring floats
    // are 3e-5 apart, hence the wide tolerance.
    EXPECT_TRUE(product.IsIdentity(1e-4f));
    EXPECT_EQ(out.Get(3, 3), 1.0f);
}

TEST(Matrix4x4, DeterminantInDouble)
{
    // The ones at (0, 3) and (3, 0) matter: the upper 3x3 part alone would give 24.
    const float rows[4][4] = {{2, 0, 0, 1}, {0, 3, 0, 0}, {0, 0, 4, 0}, {1, 0, 0, 1}};
    EXPECT_DOUBLE_EQ(MatrixFromRows(rows).GetDeterminant(), 12.0);  // 3 * 4 * (2 * 1 - 1 * 1)
}

TEST(Matrix3x3, InvertOfSingularLeavesZeros)
{
    Matrix3x3f singular;
    singular.SetScale({1, 0, 1});
    EXPECT_FALSE(singular.Invert());
    for (float element : singular.m_Data)
        EXPECT_EQ(element, 0.0f);
    // The failed Invert zeroed the matrix, so it is set again; otherwise zeros going in would
    // prove nothing about zeros coming out.
    singular.SetScale({1, 0, 1});
    EXPECT_FALSE(singular.InvertTranspose());
    for (float element : singular.m_Data)
        EXPECT_EQ(element, 0.0f);

    Matrix3x3f m;
    m.SetBasisTransposed({1, 2, 0}, {0, 1, 0}, {0, 0, 2});
    ASSERT_TRUE(m.InvertTranspose());
    // Inverse of rows (1 2 0 / 0 1 0 / 0 0 2) is (1 -2 0 / 0 1 0 / 0 0 0.5); transposed here.
    EXPECT_FLOAT_EQ(m.Get(1, 0), -2.0f);
    // Without the transposition the -2 would sit here instead.
    EXPECT_FLOAT_EQ(m.Get(0, 1), 0.0f);
    EXPECT_FLOAT_EQ(m.Get(2, 2), 0.5f);
}

TEST(Matrix4x4, ProjectionMatrices)
{
    Matrix4x4f frustum, perspective;
    frustum.SetFrustum(-1, 1, 1, -1, 1, 10);
    // Half of 90 degrees has tangent 1, so at near distance 1 the view spans -1 to 1, the
    // frustum's window.
    perspective.SetPerspective(90, 1, 1, 10);
    EXPECT_TRUE(frustum.CompareApproximately(perspective, 1e-6f));
    EXPECT_EQ(perspective.Get(3, 2), -1.0f);
    EXPECT_EQ(perspective.Get(3, 3), 0.0f);
    // With near 1 and far 10 these are -(10 + 1) / (10 - 1) and -2 * 10 * 1 / (10 - 1).
    EXPECT_FLOAT_EQ(perspective.Get(2, 2), -11.0f / 9.0f);
    EXPECT_FLOAT_EQ(perspective.Get(2, 3), -20.0f / 9.0f);

    Matrix4x4f ortho;
    ortho.SetOrtho(0, 4, 0, 2, -1, 1);
    Vector3f corner;
    // The view looks down negative z, so z = -1 lies at distance 1, the far plane, and maps to +1.
    ASSERT_TRUE(ortho.PerspectiveMultiplyPoint3({4, 2, -1}, corner));
    EXPECT_EQ(corner, Vector3f(1, 1, 1));
}

struct TransformTypeCase
{
    const char* name;
    Vector3f scale;
    TransformType expected;
    // The common factor for a uniform scale; non-uniform cases report 1.
    float expectedScale;
};

TEST(Matrix4x4, ComputeTransformTypeClassifiesScale)
{
    const TransformTypeCase cases[] = {
        {"rotation only", {1, 1, 1}, NoScaleTransform, 1.0f},
        {"uniform 2", {2, 2, 2}, UniformScaleTransform, 2.0f},
        {"non-uniform", {1, 2, 1}, NonUniformScaleTransform, 1.0f},
        {"zero column", {1, 0, 1}, NonUniformScaleTransform, 1.0f},
    };
    for (const TransformTypeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Matrix4x4f m;
        // The rotation spreads the scale over whole columns, so reading the diagonal would not be
        // enough to classify it.
        m.SetTRS({5, 6, 7}, EulerToQuaternion({0.7f, 0.1f, -0.3f}), c.scale);
        float scale = -1.0f;
        EXPECT_EQ(ComputeTransformType(m, scale, 1e-5f), c.expected);
        EXPECT_FLOAT_EQ(scale, c.expectedScale);
    }
}

TEST(Matrix4x4, ArrayTransformsWithStridesAndEmptyCounts)
{
    Matrix4x4f m;
    m.SetTRS({1, 2, 3}, Quaternionf::Identity(), {2, 2, 2});
    const Vector3f in[2] = {{1, 0, 0}, {0, 1, 0}};
    Vector3f out[2];
    TransformPoints3x4(m, in, out, 2);
    EXPECT_EQ(out[0], Vector3f(3, 2, 3));
    EXPECT_EQ(out[1], Vector3f(1, 4, 3));
    TransformDirections3x3(m, in, out, 2);
    EXPECT_EQ(out[0], Vector3f(2, 0, 0));

    // Strides are in bytes: 20 is five floats and 16 is four. The nines are padding that a wrong
    // stride would read. Point (2, 2, 2) gives x = 2 * 2 + 1 = 5, while as a direction it skips
    // the translation and gives 4.
    float strided[2][5] = {{1, 1, 1, 9, 9}, {2, 2, 2, 9, 9}};
    float packed[2][4] = {};
    TransformPoints3x4Strided(m, strided, 20, packed, 16, 2);
    EXPECT_EQ(packed[1][0], 5.0f);
    EXPECT_EQ(packed[1][3], 0.0f);  // outside the written Vector3f
    TransformDirections3x3Strided(m, strided, 20, packed, 16, 2);
    EXPECT_EQ(packed[1][2], 4.0f);

    // The sevens show that a zero or negative count writes nothing.
    out[0] = {7, 7, 7};
    TransformPoints3x4(m, in, out, 0);
    TransformPoints3x4(m, in, out, -3);
    EXPECT_EQ(out[0], Vector3f(7, 7, 7));
}

struct NormalizeCase
{
    Vector3f in;
    Vector3f expected;
    float expectedInverseLength;
};

TEST(Vector3, NormalizeRobust)
{
    // Vectors too short to normalise, even nonzero ones, yield (0, 1, 0), and the inverse length 0
    // tells the caller so. In the last case the squares reach 1e60, beyond float, so the vector
    // must be scaled down before its length is taken.
    const NormalizeCase cases[] = {
        {{0, 0, 0}, {0, 1, 0}, 0.0f},
        {{1e-6f, -1e-6f, 0}, {0, 1, 0}, 0.0f},
        {{3, 0, 4}, {0.6f, 0, 0.8f}, 0.2f},
        {{1e30f, 0, 1e30f}, {0.70710677f, 0, 0.70710677f}, 0.70710677e-30f},
    };
    for (const NormalizeCase& c : cases)
    {
        float inverseLength = -1.0f;
        const Vector3f n = NormalizeRobust(c.in, inverseLength);
        EXPECT_FLOAT_EQ(n.x, c.expected.x);
        EXPECT_FLOAT_EQ(n.y, c.expected.y);
        EXPECT_FLOAT_EQ(n.z, c.expected.z);
        EXPECT_FLOAT_EQ(inverseLength, c.expectedInverseLength);
    }
    // Two components tie for the largest magnitude with opposite signs; both must keep their sign
    // and come out exactly equal in size.
    float inverseLength;
    const Vector3f tie = NormalizeRobust({-2, 2, 0}, inverseLength);
    EXPECT_LT(tie.x, 0.0f);
    EXPECT_EQ(tie.x, -tie.y);
}

TEST(HalfFloat, TruncatingConversion)
{
    HalfFloatConverter converter;
    // InitTables must run before any conversion; the zeroed flag shows that it is the call that
    // sets it.
    std::memset(&converter, 0, sizeof(converter));
    EXPECT_EQ(converter.initialised, 0);
    converter.InitTables();
    EXPECT_EQ(converter.initialised, 1);

    // The largest finite half is 65504 (0x7BFF). 65520 lies midway between it and 65536, where
    // rounding to nearest would give infinity. Likewise 2^-25, half the smallest denormal, drops
    // to zero.
    const struct
    {
        float value;
        uint16_t half;
    } cases[] = {
        {65520.0f, 0x7BFF},  // truncated, not rounded up to infinity
        {65536.0f, 0x7C00},
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {std::ldexp(1.0f, -25), 0x0000},
        {std::ldexp(1.0f, -24), 0x0001},  // smallest denormal half
        {-0.0f, 0x8000},
        {INFINITY, 0x7C00},
        {-INFINITY, 0xFC00},
    };
    for (const auto& c : cases)
        EXPECT_EQ(converter.ConvertFloatToHalf(c.value), c.half) << c.value;
    // A NaN has all exponent bits set and a nonzero mantissa; with a zero mantissa it would read
    // as infinity. Its sign and payload are left open.
    EXPECT_EQ(converter.ConvertFloatToHalf(NAN) & 0x7C00, 0x7C00);
    EXPECT_NE(converter.ConvertFloatToHalf(NAN) & 0x03FF, 0);
}

TEST(ValueTypes, StoredNamesAndFields)
{
    EXPECT_STREQ(SerializedValueTraits<Vector2f>::kTypeName, "Vector2f");
    EXPECT_STREQ(SerializedValueTraits<Vector3f>::kTypeName, "Vector3f");
    EXPECT_STREQ(SerializedValueTraits<Vector4f>::kTypeName, "Vector4f");
    EXPECT_STREQ(SerializedValueTraits<Quaternionf>::kTypeName, "Quaternionf");
    EXPECT_STREQ(SerializedValueTraits<Rectf>::kTypeName, "Rectf");
    EXPECT_STREQ(SerializedValueTraits<Rectf>::kFields[2].name, "width");
    EXPECT_STREQ(SerializedValueTraits<Rectf>::kFields[3].name, "height");
    EXPECT_STREQ(SerializedValueTraits<ColorRGBAf>::kTypeName, "ColorRGBA");
    EXPECT_EQ(SerializedValueTraits<ColorRGBAf>::kNodeMetaFlags, 0x200000u);
    EXPECT_EQ(SerializedValueTraits<ColorRGBAf>::kFields[0].metaFlags, 0x1u);
    EXPECT_STREQ(SerializedValueTraits<PackedColorRGBA>::kTypeName, "ColorRGBA");
    EXPECT_EQ(SerializedValueTraits<PackedColorRGBA>::kNodeVersion, 2);
    EXPECT_STREQ(SerializedValueTraits<PackedColorRGBA>::kFields[0].name, "rgba");
    EXPECT_STREQ(SerializedValueTraits<PackedColorRGBA>::kFields[0].typeName, "unsigned int");
    // The first component takes the lowest byte: 1 | 2 << 8 | 3 << 16 | 4 << 24.
    EXPECT_EQ(PackedColorRGBA(1, 2, 3, 4).GetWord(), 0x04030201u);

    // "e<row><column>" in row order; a translation x of 5 is stored as "e03".
    using MatrixTraits = SerializedValueTraits<Matrix4x4f>;
    EXPECT_STREQ(MatrixTraits::kTypeName, "Matrix4x4f");
    Matrix4x4f m;
    m.SetTranslate({5, 0, 0});
    std::string names;
    for (int i = 0; i < 16; ++i)
    {
        const SerializedFieldDesc& field = MatrixTraits::kFields[i];
        names += field.name;
        names += ' ';
        const int row = field.name[1] - '0', column = field.name[2] - '0';
        // Names run by row but memory by column: "e23" lies at (3 * 4 + 2) * 4 = 56 bytes.
        EXPECT_EQ(field.offsetBytes, uint32_t(column * 4 + row) * 4);
        float value;
        std::memcpy(&value, reinterpret_cast<const char*>(&m) + field.offsetBytes, 4);
        // The fixed 5 for "e03" keeps one check independent of Get.
        EXPECT_EQ(value, std::string(field.name) == "e03" ? 5.0f : m.Get(row, column));
    }
    // The loop would accept the fields in any order; this string pins the order down.
    EXPECT_EQ(names, "e00 e01 e02 e03 e10 e11 e12 e13 e20 e21 e22 e23 e30 e31 e32 e33 ");
    EXPECT_EQ(MatrixTraits::kFields[1].offsetBytes, 16u);  // "e01" is float index 4
    EXPECT_EQ(MatrixTraits::kFields[4].offsetBytes, 4u);   // "e10" is float index 1
}
