// Tests of compressed rotation curves: times in hundredths, rotations in 32 bits, slopes shared or separate, and
// stored vectors that disagree on the key count.
#include "animation/clips/CompressedAnimationCurve.h"

#include <gtest/gtest.h>

#include "render/PackedBitVector.h"

namespace
{
QuaternionCurve ThreeKeyCurve(bool separateOutSlopes)
{
    QuaternionCurve curve;
    curve.path = "Root/Arm";
    const Quaternionf slope{0.25f, -0.5f, 0.0f, 0.125f};
    const Quaternionf other{-0.25f, 0.5f, 0.75f, 0.0f};
    curve.curve.m_Curve = {
        KeyframeQuat(0.0f, {0, 0, 0, 1}, slope, slope),
        KeyframeQuat(0.123f, {0, 0.6f, 0, 0.8f}, slope, separateOutSlopes ? other : slope),
        KeyframeQuat(2.019f, {-0.6f, 0, 0, 0.8f}, other, other),
    };
    curve.curve.m_PreInfinity = kCurveWrapRepeat;
    curve.curve.m_PostInfinity = kCurveWrapPingPong;
    return curve;
}
} // namespace

TEST(CompressedAnimationCurve, RotationCurveComesBackWithTimesInHundredths)
{
    for (const bool separate : {false, true})
    {
        const QuaternionCurve source = ThreeKeyCurve(separate);
        CompressedAnimationCurve compressed;
        compressed.CompressQuaternionCurve(source);
        EXPECT_EQ(compressed.m_Path, "Root/Arm");
        EXPECT_EQ(compressed.m_Times.m_NumItems, 3u);
        EXPECT_EQ(compressed.m_Values.m_Data.size(), 12u);
        EXPECT_EQ(compressed.m_Slopes.m_NumItems, separate ? 24u : 12u);
        EXPECT_EQ(compressed.m_Slopes.m_BitSize, 6);

        QuaternionCurve back;
        ASSERT_TRUE(compressed.DecompressQuaternionCurve(back));
        EXPECT_EQ(back.path, "Root/Arm");
        EXPECT_EQ(back.curve.m_PreInfinity, kCurveWrapRepeat);
        EXPECT_EQ(back.curve.m_PostInfinity, kCurveWrapPingPong);
        ASSERT_EQ(back.curve.GetKeyCount(), 3);
        // 0.123 s is stored as 12 hundredths, 2.019 s as 201.
        EXPECT_FLOAT_EQ(back.curve.GetKey(0).time, 0.0f);
        EXPECT_FLOAT_EQ(back.curve.GetKey(1).time, 0.12f);
        EXPECT_FLOAT_EQ(back.curve.GetKey(2).time, 2.01f);
        const float slopeStep = 1.25f / 63;  // range of the slopes over 6 bits
        for (int k = 0; k < 3; ++k)
        {
            const KeyframeQuat& key = back.curve.GetKey(k);
            const KeyframeQuat& original = source.curve.GetKey(k);
            for (int c = 0; c < 4; ++c)
            {
                EXPECT_NEAR(key.value[c], original.value[c], 0.01f);
                EXPECT_NEAR(key.inSlope[c], original.inSlope[c], slopeStep);
                EXPECT_NEAR(key.outSlope[c], original.outSlope[c], slopeStep);
            }
        }
        EXPECT_EQ(back.curve.GetKey(1).inSlope == back.curve.GetKey(1).outSlope, !separate);
    }
}

TEST(CompressedAnimationCurve, TimesAreStoredAsStepsFromThePreviousKey)
{
    const float times[] = {0.5f, 0.75f, 3.0f};
    PackedIntVector packed;
    CompressedAnimationCurve::PackTimes(packed, times, 3);
    uint32_t steps[3] = {};
    PackedBitVector::UnpackInts(packed, steps);
    EXPECT_EQ(std::vector<uint32_t>(steps, steps + 3), (std::vector<uint32_t>{50, 25, 225}));
    float back[3] = {};
    CompressedAnimationCurve::UnpackTimes(packed, back);
    EXPECT_FLOAT_EQ(back[2], 3.0f);
}

TEST(CompressedAnimationCurve, StoredVectorsThatDisagreeAreRefused)
{
    CompressedAnimationCurve good;
    good.CompressQuaternionCurve(ThreeKeyCurve(false));
    struct Case
    {
        const char* what;
        void (*spoil)(CompressedAnimationCurve&);
    };
    const Case cases[] = {
        {"fewer rotations than times", [](CompressedAnimationCurve& c) { c.m_Values.m_NumItems = 2; }},
        {"rotation bytes short", [](CompressedAnimationCurve& c) { c.m_Values.m_Data.resize(11); }},
        {"slopes for neither form", [](CompressedAnimationCurve& c) { c.m_Slopes.m_NumItems = 13; }},
        {"slope bytes short", [](CompressedAnimationCurve& c) { c.m_Slopes.m_Data.resize(8); }},
        {"time items wider than 32 bits", [](CompressedAnimationCurve& c) { c.m_Times.m_BitSize = 40; }},
    };
    for (const Case& c : cases)
    {
        CompressedAnimationCurve spoilt = good;
        c.spoil(spoilt);
        QuaternionCurve back = ThreeKeyCurve(false);
        EXPECT_FALSE(spoilt.DecompressQuaternionCurve(back)) << c.what;
        EXPECT_EQ(back.curve.GetKeyCount(), 0) << c.what;
    }
}
