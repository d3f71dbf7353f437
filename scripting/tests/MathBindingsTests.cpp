// Tests of the math bindings file: its thirteen names registered at start-up, the value-type form of its calls
// (arguments by address, results by value), slots resolved once, and that no math operation but the text forms
// allocates.
#include "scripting/ScriptBindings.h"

#include "scripting/script/MathBindings.h"
#include "scripting/script/MathValueTypes.h"
#include "scripting/tests/AllocationCounter.h"
#include "scripting/tests/InternalCallNameFixture.h"
#include "scripting/tests/ScriptManagerFixture.h"

#include "kits/ravlex/InternalCall.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using TavixEngine::Bounds;
using TavixEngine::Matrix4x4;
using TavixEngine::Plane;
using TavixEngine::Quaternion;
using TavixEngine::Ray;

// The C++ shape of one call of the table.
struct MathCallShape
{
    const char* signature;
    int parameterCount;
    int addressParameters;
    bool resultIsAddress;
};

template <class Fn>
struct ShapeOf;
template <class R, class... A>
struct ShapeOf<R(A...)>
{
    static constexpr int kParameters = sizeof...(A);
    static constexpr int kAddresses = (0 + ... + (std::is_pointer_v<A> ? 1 : 0));
    static constexpr bool kResultIsAddress = std::is_pointer_v<R> || std::is_reference_v<R>;
};

#define TAVIX_MATH_CALL_SHAPE(id, signature, type) \
    MathCallShape{signature, ShapeOf<type>::kParameters, ShapeOf<type>::kAddresses, ShapeOf<type>::kResultIsAddress},
const MathCallShape kMathCalls[] = {TAVIX_MATH_CALLS(TAVIX_MATH_CALL_SHAPE)};
#undef TAVIX_MATH_CALL_SHAPE

// The parameter texts of a signature, between its parentheses.
std::vector<std::string> ParametersOf(const std::string& signature)
{
    const size_t open = signature.find('(');
    const std::string list = signature.substr(open + 1, signature.size() - open - 2);
    std::vector<std::string> parameters;
    size_t start = 0;
    while (start < list.size())
    {
        const size_t comma = list.find(',', start);
        const size_t end = comma == std::string::npos ? list.size() : comma;
        parameters.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return parameters;
}

std::set<std::string> FixtureNamesOfMath()
{
    std::set<std::string> names;
    for (const InternalCallNameFixtureEntry& entry : kInternalCallNameFixture)
        if (std::string(entry.file) == "TavixEngineMath")
            names.insert(entry.name);
    return names;
}

TEST(MathBindings, TheThirteenNamesAreRegisteredAtStartUp)
{
    std::set<std::string> tableNames;
    for (const MathCallShape& call : kMathCalls)
        tableNames.insert(ravlex::InternalCallName(call.signature));
    EXPECT_EQ(tableNames.size(), 13u);
    EXPECT_EQ(tableNames, FixtureNamesOfMath());

    ravlex::InternalCallRegistrationLog log;
    RegisterAllInternalCalls();
    std::multiset<std::string> registered(log.Names().begin(), log.Names().end());
    for (const std::string& name : tableNames)
        EXPECT_EQ(registered.count(name), 1u) << name;
    // Each signature resolves to a function of its own C++ type only.
    for (const MathCallShape& call : kMathCalls)
    {
        EXPECT_NE(ravlex::ScriptRuntimeResolveInternalCall(call.signature), nullptr) << call.signature;
        EXPECT_EQ(ravlex::ScriptRuntimeResolveInternalCall(call.signature, ravlex::InternalCallTypeTag<void()>()),
                  nullptr)
            << call.signature;
    }
}

TEST(MathBindings, ValueTypesGoByAddressAndComeBackByValue)
{
    for (const MathCallShape& call : kMathCalls)
    {
        SCOPED_TRACE(call.signature);
        const std::string name = ravlex::InternalCallName(call.signature);
        const std::vector<std::string> parameters = ParametersOf(call.signature);
        int byReference = 0;
        for (const std::string& parameter : parameters)
        {
            // A value type is never passed by value, and every by-reference parameter arrives as an address.
            if (parameter.rfind("TavixEngine.", 0) == 0)
            {
                EXPECT_EQ(parameter.back(), '&') << parameter;
            }
            byReference += parameter.back() == '&' ? 1 : 0;
        }
        // get_isIdentity is an instance property of the matrix: the instance comes first, by address.
        const int instance = name.find("::get_") != std::string::npos ? 1 : 0;
        EXPECT_EQ(call.parameterCount, static_cast<int>(parameters.size()) + instance);
        EXPECT_EQ(call.addressParameters, byReference + instance);
        EXPECT_FALSE(call.resultIsAddress);
        if (name.find("::INTERNAL_CALL_") != std::string::npos)
        {
            EXPECT_EQ(byReference, static_cast<int>(parameters.size())) << "every argument of the method form";
        }
    }
}

using MathBindingsTest = ScriptManagerTest;

// One call of every math operation that does not make text; sums what it gets so nothing is optimised away.
float RunEveryOperation()
{
    float sum = 0.0f;
    const Quaternion q = Quaternion::EulerFromDegrees(10, 20, 30);
    sum += Quaternion::DotProduct(q, Quaternion::Multiply(q, Quaternion::Inverse(q)));
    sum += Quaternion::RotateVector(q, {1, 2, 3}).x + q.GetEulerAngles().y;
    sum += Quaternion::EulerFromVector({1, 2, 3}).w + (Quaternion::NotEqual(q, q) ? 1.0f : 0.0f);
    sum += static_cast<float>(q.Hash() & 1);

    Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, q, {2, 2, 2});
    Matrix4x4 inverse;
    sum += Matrix4x4::INTERNAL_CALL_Invert(m, inverse) ? 1.0f : 0.0f;
    sum += Matrix4x4::Multiply(Matrix4x4::Inverse(m), Matrix4x4::Transpose(m)).e00;
    sum += (m.get_isIdentity() ? 1.0f : 0.0f) + Matrix4x4::Ortho(-1, 1, -1, 1, 0, 1).e22;
    sum += Matrix4x4::Perspective(60, 1, 0.3f, 1000).e00 + m.ApplyToPoint({1, 1, 1}).x;
    sum += m.ApplyToPointAffine({1, 0, 0}).y + m.ApplyToDirection({0, 1, 0}).z;
    sum += Matrix4x4::MultiplyVector4(m, m.GetRow(1)).w + m.GetColumn(3).x + m.GetElement(2, 2);
    m.SetRow(0, {1, 2, 3, 4});
    m.SetColumn(1, {1, 2, 3, 4});
    m.SetTRS({0, 0, 0}, q, {1, 1, 1});
    sum += (Matrix4x4::Equal(m, inverse) ? 1.0f : 0.0f) + static_cast<float>(m.Hash() & 1);

    Bounds box{{0, 0, 0}, {1, 1, 1}};
    box.GrowToPoint({3, 0, 0});
    box.GrowToBox({{-4, 0, 0}, {1, 1, 1}});
    box.SetMin({-6, -1, -1});
    box.InflateBy(1);
    sum += (box.Contains({0, 0, 0}) ? 1.0f : 0.0f) + box.SqrDistance({10, 0, 0});
    Ray ray;
    ray.Construct({0, 0, -5}, {0, 0, 2});
    float distance = 0.0f;
    sum += (box.IntersectRayWithDistance(ray, distance) ? distance : 0.0f) + (box.IntersectRay(ray) ? 1.0f : 0.0f);
    sum += (box.Overlaps(box) ? 1.0f : 0.0f) + (Bounds::NotEqual(box, box) ? 1.0f : 0.0f);
    sum += static_cast<float>(box.Hash() & 1) + ray.PointAt(2).z;

    Plane plane;
    plane.Construct({0, 1, 0}, {0, 0, 0});
    float enter = 0.0f;
    sum += (plane.CastRay(ray, enter) ? 1.0f : 0.0f) + enter;
    return sum;
}

TEST_F(MathBindingsTest, SlotsResolveOnceAndNothingButTextAllocates)
{
    static_cast<void>(RunEveryOperation());  // every wrapper's slot resolved before counting
    const uint64_t resolvesBefore = ravlex::InternalCallResolveCount();
    const AllocationCounter counter;
    float sum = 0.0f;
    // Many rounds: the collector's count may lag behind single small allocations, not behind thousands.
    for (int i = 0; i < 10000; ++i)
        sum += RunEveryOperation();
    EXPECT_EQ(counter.ScriptBytes(), 0u);
    EXPECT_EQ(counter.NativeBlocks(), 0u);
    EXPECT_EQ(ravlex::InternalCallResolveCount(), resolvesBefore) << "a slot was looked up again";
    EXPECT_TRUE(std::isfinite(sum));
    // The counter sees the text forms.
    static_cast<void>(Matrix4x4::GetIdentity().Format());
    EXPECT_GT(counter.ScriptBytes(), 0u);
}

} // namespace
