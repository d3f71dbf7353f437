// Nullable: values that may be missing, their boxes and their metadata.
#include "kits/ravlex/Nullable.h"
#include "kits/ravlex/Invoke.h"
#include "kits/ravlex/tests/ScriptErrorText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

using namespace ravlex;
using ravlex_test::RaisedBy;

TEST(Nullable, HoldsAValueOrNoneAndBoxesToTheValueOrNull)
{
    const Nullable<int32_t> none;
    const Nullable<int32_t> five(5);
    EXPECT_FALSE(none.HasValue());
    EXPECT_TRUE(five.HasValue());
    EXPECT_EQ(five.Value(), 5);
    EXPECT_EQ(RaisedBy([&] { none.Value(); }), "InvalidOperationException: Nullable object must have a value.");
    EXPECT_EQ(none.GetValueOrDefault(), 0);
    EXPECT_EQ(none.GetValueOrDefault(7), 7);
    EXPECT_EQ(five.GetValueOrDefault(7), 5);
    EXPECT_TRUE(none.Equals(Nullable<int32_t>()));
    EXPECT_FALSE(none.Equals(Nullable<int32_t>(0)));
    EXPECT_TRUE(five.Equals(Nullable<int32_t>(5)));
    EXPECT_TRUE(Nullable<float>(NAN).Equals(Nullable<float>(NAN))); // floats by the class library's Equals
    EXPECT_EQ(StringToUtf8(none.ToString()), "");
    EXPECT_EQ(StringToUtf8(Nullable<double>(2.5).ToString()), "2.5");

    // Boxing gives null or the boxed value itself, never a boxed Nullable; unboxing takes both back.
    EXPECT_EQ(none.Box(), nullptr);
    Object* boxed = five.Box();
    ASSERT_NE(boxed, nullptr);
    EXPECT_EQ(boxed->GetClass(), ClassOf<int32_t>());
    EXPECT_EQ(Nullable<int32_t>::Unbox(boxed).Value(), 5);
    EXPECT_FALSE(Nullable<int32_t>::Unbox(nullptr).HasValue());
    EXPECT_EQ(RaisedBy([&] { Nullable<float>::Unbox(boxed); }),
              "InvalidCastException: Specified cast is not valid.");

    // The stored layout: the flag first, the value at its alignment.
    static_assert(sizeof(Nullable<int32_t>) == 8 && offsetof(Nullable<int32_t>, value) == 4);
    static_assert(sizeof(Nullable<double>) == 16 && offsetof(Nullable<double>, value) == 8);
    Class* klass = ClassOf<Nullable<int32_t>>();
    EXPECT_EQ(TypeGetName(&klass->byval), "System.Nullable`1<System.Int32>");
    EXPECT_TRUE(klass->valueType);
    EXPECT_EQ(klass->valueSize, 8);
    EXPECT_EQ(ClassGetFieldByName(klass, "value")->offset, 16 + 4);

    // Called by name, as the engine calls script methods: the value raises through the out-parameter.
    const Method* getValue = ClassFindMethod(klass, "get_Value", 0, 0);
    ASSERT_NE(getValue, nullptr);
    Nullable<int32_t> stored = none;
    Exception* exception = nullptr;
    RuntimeInvoke(getValue, BoxValue(stored), nullptr, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(StringToUtf8(exception->m_message), "Nullable object must have a value.");
}
