// MathValueCases: tables of exact results for the script math value types. Every result is listed as numbers
// (a float, a bool as 0 or 1, a hash, the components of a value) and compared exactly: the sign of zero counts
// and a NaN matches only a NaN.
#pragma once

#include "scripting/script/MathValueTypes.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Metadata.h"
#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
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
