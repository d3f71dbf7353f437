// Tests of the script Color32: float channels to bytes by truncation with the clamps, bytes back to floats by
// single-precision division, and the text form of the bytes.
#include "scripting/script/Color32.h"

#include "scripting/script/Color.h"
#include "scripting/tests/MathValueCases.h"
#include "scripting/tests/ScriptManagerFixture.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using TavixEngine::Color;
using TavixEngine::Color32;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

using Color32Test = ScriptManagerTest;

TEST_F(Color32Test, ConversionsGiveTheirExactResults)
{
    const MathValueCase cases[] = {
        // 0.999 * 255 is 254.745: truncated, not rounded; above 1 and below 0 clamp.
        {"FromColor (0.999, 1, 1.5, -0.2)", [] { return Values(Color32::FromColor({0.999f, 1, 1.5f, -0.2f})); },
         {254, 255, 255, 0}},
        {"FromColor 0.5 is 127 (127.5 truncated)", [] { return Values(Color32::FromColor({0.5f, 0.5f, 0.5f, 0.5f})); },
         {127, 127, 127, 127}},
        {"FromColor NaN and the infinities",
         [] { return Values(Color32::FromColor({kNaN, kInfinity, -kInfinity, -0.0f})); },
         {0, 255, 0, 0}},
        {"FromColor of the smallest steps",
         [] { return Values(Color32::FromColor({1.0f / 255.0f, 0.00392f, 1e-30f, 1.0000001f})); },
         {1, 0, 0, 255}},
        {"ToColor (255, 0, 128, 255)", [] { return Values(Color32::ToColor({255, 0, 128, 255})); },
         {1, 0, 0.5019608f, 1}},
        {"ToColor (1, 254, 4, 235)", [] { return Values(Color32::ToColor({1, 254, 4, 235})); },
         {1.0f / 255.0f, 254.0f / 255.0f, 0.015686275f, 0.92156863f}},
        {"Construct", [] { Color32 c; c.Construct(1, 2, 3, 4); return Values(c); }, {1, 2, 3, 4}},
    };
    ExpectMathValueCases(cases);
    // Every byte survives the way to a float colour and back.
    for (int value = 0; value < 256; ++value)
    {
        const uint8_t byte = static_cast<uint8_t>(value);
        const Color32 back = Color32::FromColor(Color32::ToColor({byte, byte, byte, byte}));
        EXPECT_EQ(back.r, byte);
    }
}

TEST_F(Color32Test, TextFormShowsTheBytes)
{
    EXPECT_EQ(ravlex::StringToUtf8(Color32{255, 0, 128, 7}.Format()), "RGBA(255, 0, 128, 7)");
    EXPECT_EQ(ravlex::StringToUtf8(ravlex::ObjectToString(ravlex::BoxValue(Color32{1, 2, 3, 4}))), "RGBA(1, 2, 3, 4)");
}

} // namespace
