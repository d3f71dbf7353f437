// MathValueCases: tables of exact results for the script math value types. Every result is listed as numbers
// (a float, a bool as 0 or 1, a hash, the components of a value) and compared exactly: the sign of zero counts
// and a NaN matches only a NaN.
#pragma once

#include "scripting/script/MathValueTypes.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Metadata.h"
#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iomanip>
#include <span>
#include <string>
#include <vector>

using MathValues = std::vector<double>;

inline MathValues Values(float value) { return {value}; }
inline MathValues Values(bool value) { return {value ? 1.0 : 0.0}; }
inline MathValues Values(int32_t value) { return {static_cast<double>(value)}; }
inline MathValues Values(TavixEngine::Vector2 v) { return {v.x, v.y}; }
inline MathValues Values(TavixEngine::Vector3 v) { return {v.x, v.y, v.z}; }
inline MathValues Values(TavixEngine::Vector4 v) { return {v.x, v.y, v.z, v.w}; }
inline MathValues Values(TavixEngine::Color c) { return {c.r, c.g, c.b, c.a}; }
inline MathValues Values(TavixEngine::Color32 c) { return {double(c.r), double(c.g), double(c.b), double(c.a)}; }
inline MathValues Values(TavixEngine::Rect r) { return {r.m_XMin, r.m_YMin, r.m_Width, r.m_Height}; }
inline MathValues Values(TavixEngine::Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline MathValues Values(TavixEngine::Bounds b)
{
    return {b.m_Center.x, b.m_Center.y, b.m_Center.z, b.m_Extents.x, b.m_Extents.y, b.m_Extents.z};
}
inline MathValues Values(TavixEngine::Ray r)
{
    return {r.m_Origin.x, r.m_Origin.y, r.m_Origin.z, r.m_Direction.x, r.m_Direction.y, r.m_Direction.z};
}
inline MathValues Values(TavixEngine::Plane p) { return {p.m_Normal.x, p.m_Normal.y, p.m_Normal.z, p.m_Distance}; }
// Row by row, as the matrix is written on paper (storage is column by column).
inline MathValues Values(TavixEngine::Matrix4x4 m)
{
    return {m.e00, m.e01, m.e02, m.e03, m.e10, m.e11, m.e12, m.e13,
            m.e20, m.e21, m.e22, m.e23, m.e30, m.e31, m.e32, m.e33};
}
// Values of several results in a row, as one case.
inline MathValues Join(std::initializer_list<MathValues> parts)
{
    MathValues joined;
    for (const MathValues& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

struct MathValueCase
{
    const char* name;
    std::function<MathValues()> call;
    MathValues expected;
};

inline bool SameValue(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

inline void ExpectMathValueCases(std::span<const MathValueCase> cases)
{
    for (const MathValueCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const MathValues result = c.call();
        ASSERT_EQ(result.size(), c.expected.size());
        for (size_t i = 0; i < result.size(); ++i)
            EXPECT_TRUE(SameValue(result[i], c.expected[i]))
                << "value " << i << ": " << std::setprecision(17) << result[i] << ", expected " << c.expected[i];
    }
}

// Single-precision results that pass through the C library's sin, cos, atan2 or asin, whose last bit may differ
// between libraries: each value within the given number of float steps of the expected one (NaN only matches NaN,
// and the sign of a zero counts).
inline bool WithinFloatSteps(double a, double b, int steps)
{
    if (std::isnan(a) || std::isnan(b) || a == 0.0 || b == 0.0)
        return SameValue(a, b);
    const float fa = static_cast<float>(a), fb = static_cast<float>(b);
    if (std::signbit(fa) != std::signbit(fb))
        return false;
    const int64_t ia = std::bit_cast<int32_t>(std::fabs(fa)), ib = std::bit_cast<int32_t>(std::fabs(fb));
    return (ia > ib ? ia - ib : ib - ia) <= steps;
}

inline void ExpectMathValueCasesWithin(std::span<const MathValueCase> cases, int steps)
{
    for (const MathValueCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const MathValues result = c.call();
        ASSERT_EQ(result.size(), c.expected.size());
        for (size_t i = 0; i < result.size(); ++i)
            EXPECT_TRUE(WithinFloatSteps(result[i], c.expected[i], steps))
                << "value " << i << ": " << std::setprecision(9) << result[i] << ", expected " << c.expected[i]
                << " within " << steps << " float steps";
    }
}

// "Class: message" of the script exception the call raised, or "nothing raised".
inline std::string RaisedBy(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const ravlex::ScriptException& thrown)
    {
        return thrown.Get()->GetClass()->FullName() + ": " + ravlex::StringToUtf8(thrown.Get()->m_message);
    }
    return "nothing raised";
}
