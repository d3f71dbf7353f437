// Tests of the text entry the math value types share, of calling their operations by metadata as the engine and
// reflection do, and that arithmetic, comparison and hashing allocate nothing.
#include "scripting/script/StdStringUtil.h"

#include "scripting/script/MathValueTypes.h"
#include "scripting/tests/AllocationCounter.h"
#include "scripting/tests/MathValueCases.h"
#include "scripting/tests/ScriptManagerFixture.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Invoke.h"
#include "kits/ravlex/Runtime.h"
#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace TavixEngine;

using MathValueScriptTest = ScriptManagerTest;

// Builds the script array that Format takes. A null item stays a null element, and an empty list
// gives an array of length zero and not a null array.
ravlex::ArrayOf<ravlex::Object*>* Arguments(std::initializer_list<ravlex::Object*> items)
{
    auto* array = ravlex::NewArray<ravlex::Object*>(static_cast<int32_t>(items.size()));
    int32_t index = 0;
    for (ravlex::Object* item : items)
        array->Elements()[index++] = item;
    return array;
}

TEST_F(MathValueScriptTest, FormatIsTheClassLibrarysCompositeFormatting)
{
    // Traced by part: 2.5 with F2 gives "2.50"; the boxed byte prints as the number 200, not as a
    // character; "ab" is padded on the left to width 4. In "{{{3}}}" the doubled braces give
    // literal ones around the null argument, which prints as nothing, hence "{}".
    ravlex::String* text = StdStringUtil::Format(
        ravlex::StringNew("{0:F2}|{1}|{2,4}|{{{3}}}"),
        Arguments({ravlex::BoxValue(2.5f), ravlex::BoxValue(uint8_t{200}), ravlex::StringNew("ab"), nullptr}));
    EXPECT_EQ(ravlex::StringToUtf8(text), "2.50|200|  ab|{}");
    // With one argument only index 0 exists, so "{1}" is the first index out of range.
    EXPECT_EQ(RaisedBy([] { StdStringUtil::Format(ravlex::StringNew("{1}"), Arguments({ravlex::BoxValue(1.0f)})); }),
              "System.FormatException: Index (zero based) must be greater than or equal to zero and less than the "
              "size of the argument list.");
    EXPECT_EQ(RaisedBy([] { StdStringUtil::Format(nullptr, Arguments({})); }),
              "System.ArgumentNullException: Value cannot be null.");
}

TEST_F(MathValueScriptTest, OperationsAreCalledByTheirRegisteredNames)
{
    const Vector3 v{0, 1, 0};
    // This one box is the target of all the Vector3 instance calls below, so the write by
    // SetComponent later changes the object the earlier calls used.
    ravlex::Object* boxed = ravlex::BoxValue(v);
    ravlex::Exception* exception = nullptr;

    const ravlex::Method* hash = ravlex::ClassFindMethod(ravlex::ClassOf<Vector3>(), "Hash", 0, 0);
    ASSERT_NE(hash, nullptr);
    ravlex::Object* result = ravlex::RuntimeInvoke(hash, boxed, nullptr, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(ravlex::UnboxValue<int32_t>(result), -33554432);

    const ravlex::Method* equal = ravlex::ClassFindMethod(ravlex::ClassOf<Vector3>(), "Equal", 2, 0);
    ASSERT_NE(equal, nullptr);
    // The x values differ by 9e-6 and must still count as equal, so Equal allows a small tolerance
    // and is no bitwise comparison.
    Vector3 nearby{9e-6f, 1, 0};
    Vector3 copy = v;
    // Value arguments are passed as pointers to the values, so the locals must outlive the call.
    // Equal is static and therefore gets a null target.
    void* pair[] = {&copy, &nearby};
    result = ravlex::RuntimeInvoke(equal, nullptr, pair, &exception);
    EXPECT_TRUE(ravlex::UnboxValue<bool>(result));

    // A raised index error comes back through the boundary with its class and message.
    const ravlex::Method* getComponent = ravlex::ClassFindMethod(ravlex::ClassOf<Vector3>(), "GetComponent", 1, 0);
    ASSERT_NE(getComponent, nullptr);
    int32_t index = 3;
    void* indexArgument[] = {&index};
    // A raised script error is not thrown through to C++: the result is null and the exception
    // comes back in the last argument. Index 3 is the first one past x, y and z.
    EXPECT_EQ(ravlex::RuntimeInvoke(getComponent, boxed, indexArgument, &exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->GetClass(), ravlex::ClassOf<ravlex::IndexOutOfRangeException>());
    EXPECT_EQ(ravlex::StringToUtf8(exception->m_message), "Invalid Vector3 index!");

    // A write through the box changes the boxed value.
    const ravlex::Method* setComponent = ravlex::ClassFindMethod(ravlex::ClassOf<Vector3>(), "SetComponent", 2, 0);
    ASSERT_NE(setComponent, nullptr);
    index = 2;
    float value = 4.5f;
    void* setArguments[] = {&index, &value};
    ravlex::RuntimeInvoke(setComponent, boxed, setArguments, &exception);
    // The variable still held the index error from the call before, so this passes only if a
    // successful call sets it back to null.
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(ravlex::UnboxValue<Vector3>(boxed).z, 4.5f);

    // The text form is the class library's ToString of the boxed value.
    const ravlex::Method* toString = ravlex::ClassFindMethod(ravlex::ClassOf<Rect>(), "ToString", 0, 0);
    ASSERT_NE(toString, nullptr);
    result = ravlex::RuntimeInvoke(toString, ravlex::BoxValue(Rect{1, 2, 3, 4}), nullptr, &exception);
    EXPECT_EQ(ravlex::StringToUtf8(static_cast<ravlex::String*>(result)), "(x:1.00, y:2.00, width:3.00, height:4.00)");
}

TEST_F(MathValueScriptTest, ArithmeticComparisonAndHashingAllocateNothing)
{
    // Boxing allocates, so the boxes are made before the counter; inside the loop they would break
    // the zero counts.
    ravlex::Object* boxedVector = ravlex::BoxValue(Vector3{1, 2, 3});
    ravlex::Object* boxedRect = ravlex::BoxValue(Rect{1, 2, 3, 4});
    ravlex::Object* boxedColor = ravlex::BoxValue(Color{1, 2, 3, 4});
    const AllocationCounter counter;
    // The results are gathered in sum and hashes and checked at the end, which keeps the calls
    // from being optimised away as unused.
    float sum = 0.0f;
    int32_t hashes = 0;
    for (int i = 0; i < 1000; ++i)
    {
        // Runs from 0 to about 369.6, so the first round works on zero lengths and, from i = 3 on,
        // the colour interpolation gets a factor above 1.
        const float f = static_cast<float>(i) * 0.37f;
        const Vector3 a{f, -f, 1.0f};
        const Vector3 b = Vector3::Interpolate(a, Vector3::GetUpAxis(), 0.5f);
        const Vector3 c = Vector3::Add(Vector3::MultiplyScalar(Vector3::NormalizedOf(a), 2.0f),
                                       Vector3::Subtract(Vector3::ComponentMax(a, b), Vector3::ComponentMin(a, b)));
        sum += Vector3::DotProduct(b, c) + Vector3::DistanceBetween(a, c) + c.GetLength() + a.GetComponent(i % 3);
        sum += Vector3::Equal(a, b) + Vector3::NotEqual(a, c) + a.EqualsObject(boxedVector);
        hashes ^= a.Hash() ^ c.GetNormalized().Hash();

        Vector2 p = Vector2::ClampLength({f, 2.0f}, 3.0f);
        p.NormalizeInPlace();
        p.SetComponent(i % 2, f);
        sum += Vector2::op_Equality(p, Vector2::GetOne()) + Vector2::FromVector3(c).GetLength();

        const Vector4 q = Vector4::DivideScalar(Vector4::Subtract({f, 1, 2, 3}, Vector4::GetZero()), 3.0f);
        // The Vector4 is compared with a boxed Vector3, so the path for a box of another type must
        // not allocate either.
        sum += Vector4::DotProduct(q, q) + Vector4::Equal(q, q) + q.EqualsObject(boxedVector);
        hashes ^= q.Hash();

        const Color tint = Color::MultiplyScalar(Color::Interpolate(Color::GetRed(), Color::GetYellow(), f), 0.5f);
        const Color32 packed = Color32::FromColor(tint);
        sum += Color32::ToColor(packed).g + Color::Equal(tint, Color::GetWhite()) + tint.EqualsObject(boxedColor);
        hashes ^= tint.Hash();

        const Rect area = Rect::FromMinMax(-f, 0.0f, f, 10.0f);
        sum += area.ContainsPoint(p) + area.ContainsPoint3(a) + area.GetCenter().x + Rect::Equal(area, area);
        sum += area.EqualsObject(boxedRect);
        hashes ^= area.Hash();
    }
    EXPECT_EQ(counter.ScriptBytes(), 0u);
    EXPECT_EQ(counter.NativeBlocks(), 0u);
    // A NaN from any round would stay in the sum, so one check after the loop covers all 1000
    // rounds.
    EXPECT_FALSE(std::isnan(sum));
    EXPECT_NE(hashes, 0);
    // The text forms do allocate, and the counter sees it.
    static_cast<void>(Vector3{1, 2, 3}.Format());
    // Guards the zero counts above: a counter that never moved would pass them as well.
    EXPECT_GT(counter.ScriptBytes(), 0u);
}

} // namespace
