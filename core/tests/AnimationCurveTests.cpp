// Tests of curve evaluation, wrap modes, the segment cache and key insertion.
#include "core/AnimationCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();

AnimationCurve MakeRamp(int32_t pre, int32_t post)
{
    AnimationCurve curve;
    curve.AddKey(Keyframe(0, 0));
    curve.AddKey(Keyframe(1, 1));
    curve.m_PreInfinity = pre;
    curve.m_PostInfinity = post;
    return curve;
}
}

TEST(AnimationCurve, EmptyAndSingleKeyCurves)
{
    AnimationCurve curve;
    EXPECT_EQ(curve.Evaluate(3), 0.0f);
    EXPECT_EQ(curve.GetRange(), std::make_pair(kInfinity, -kInfinity));
    curve.AddKey(Keyframe(2, 5));
    EXPECT_EQ(curve.Evaluate(-100), 5.0f);
    EXPECT_EQ(curve.Evaluate(100), 5.0f);
    EXPECT_EQ(curve.EvaluateClamp(100), 5.0f);
}

TEST(AnimationCurve, ClampModeFillsConstantCaches)
{
    AnimationCurve curve = MakeRamp(kCurveWrapClamp, kCurveWrapClamp);
    EXPECT_EQ(curve.Evaluate(0.5f), 0.5f);
    EXPECT_EQ(curve.evaluationCache.time, 0.0f);
    EXPECT_EQ(curve.evaluationCache.timeEnd, 1.0f);

    EXPECT_EQ(curve.Evaluate(1), 1.0f);
    EXPECT_EQ(curve.evaluationCache.time, 1.0f);
    EXPECT_EQ(curve.evaluationCache.timeEnd, kInfinity);

    EXPECT_EQ(curve.Evaluate(-5), 0.0f);
    EXPECT_EQ(curve.evaluationCache.time, -1005.0f);
    EXPECT_EQ(curve.evaluationCache.timeEnd, 0.0f);
}

TEST(AnimationCurve, RepeatCoversTheRepeatedSegment)
{
    AnimationCurve curve = MakeRamp(kCurveWrapRepeat, kCurveWrapRepeat);
    AnimationCurve reference = MakeRamp(kCurveWrapRepeat, kCurveWrapRepeat);
    EXPECT_EQ(curve.Evaluate(1.25f), reference.Evaluate(0.25f));
    EXPECT_EQ(curve.evaluationCache.time, 1.0f);
    EXPECT_EQ(curve.evaluationCache.timeEnd, 2.0f);
    EXPECT_EQ(curve.Evaluate(1.0f), 0.0f);  // the last key's time wraps to the first key
    EXPECT_FLOAT_EQ(curve.Evaluate(-0.75f), reference.Evaluate(0.25f));
    float uncached;
    curve.EvaluateWithoutCache(1.25f, uncached);
    EXPECT_FLOAT_EQ(uncached, reference.Evaluate(0.25f));
}

TEST(AnimationCurve, PingPongMirrorsEveryOtherPeriod)
{
    AnimationCurve curve = MakeRamp(kCurveWrapPingPong, kCurveWrapPingPong);
    AnimationCurve reference = MakeRamp(kCurveWrapClamp, kCurveWrapClamp);
    EXPECT_FLOAT_EQ(curve.Evaluate(1.25f), reference.Evaluate(0.75f));
    EXPECT_FLOAT_EQ(curve.Evaluate(2.25f), reference.Evaluate(0.25f));
    EXPECT_FLOAT_EQ(curve.Evaluate(-0.25f), reference.Evaluate(0.25f));
    EXPECT_EQ(curve.WrapTime(1.25f), 0.75f);
    EXPECT_EQ(curve.WrapTime(-0.25f), 0.25f);
    // Any other mode behaves as repeat.
    curve.m_PostInfinity = 7;
    curve.InvalidateCache();
    EXPECT_FLOAT_EQ(curve.Evaluate(1.25f), reference.Evaluate(0.25f));
}

TEST(AnimationCurve, StepKeysHoldTheLeftValue)
{
    AnimationCurve curve;
    curve.AddKey(Keyframe(0, 3, 0, kInfinity));
    curve.AddKey(Keyframe(1, 7));
    for (float t : {0.0f, 0.3f, 0.99f})
    {
        EXPECT_EQ(curve.Evaluate(t), 3.0f) << t;
        float uncached;
        curve.EvaluateWithoutCache(t, uncached);
        EXPECT_EQ(uncached, 3.0f) << t;
    }
    EXPECT_EQ(curve.Evaluate(1.0f), 7.0f);
}

TEST(AnimationCurve, HermiteSegmentsMatchTheUncachedForm)
{
    AnimationCurve curve;
    curve.AddKey(Keyframe(0, 1, 0, 2));
    curve.AddKey(Keyframe(2, -1, -3, 0.5f));
    curve.AddKey(Keyframe(3, 4, 1, 1));
    for (float t = 0.0f; t <= 3.0f; t += 0.125f)
    {
        float uncached;
        curve.EvaluateWithoutCache(t, uncached);
        EXPECT_NEAR(curve.Evaluate(t), uncached, 1e-5f) << t;
        EXPECT_NEAR(curve.EvaluateClamp(t), uncached, 1e-5f) << t;
    }
    // Slopes are honoured at the keys: the derivative leaving key 0 is 2.
    EXPECT_NEAR((curve.Evaluate(0.001f) - curve.Evaluate(0.0f)) / 0.001f, 2.0f, 0.01f);
    EXPECT_EQ(curve.EvaluateClamp(3.0f), 4.0f);
    EXPECT_EQ(curve.EvaluateClamp(9.0f), 4.0f);
    EXPECT_EQ(curve.EvaluateClamp(-9.0f), 1.0f);
    EXPECT_EQ(curve.clampCache.time, -1009.0f);
}

TEST(AnimationCurve, AddKeyRefusesEqualTimesButInvalidates)
{
    AnimationCurve curve = MakeRamp(kCurveWrapClamp, kCurveWrapClamp);
    curve.Evaluate(0.5f);
    EXPECT_EQ(curve.AddKey(Keyframe(1, 9)), -1);
    EXPECT_EQ(curve.GetKeyCount(), 2);
    EXPECT_EQ(curve.evaluationCache.time, kInfinity);
    EXPECT_EQ(curve.AddKey(Keyframe(0.5f, 9)), 1);
    EXPECT_EQ(curve.AddKey(Keyframe(-1, 9)), 0);
    EXPECT_EQ(curve.GetRange(), std::make_pair(-1.0f, 1.0f));
    EXPECT_EQ(curve.GetKey(2).value, 9.0f);
}

TEST(AnimationCurve, ScaleTimeStretchesKeysAndSlopes)
{
    AnimationCurve curve;
    curve.AddKey(Keyframe(0, 0, 1, 1));
    curve.AddKey(Keyframe(1, 1, 1, 1));
    curve.Evaluate(0.5f);
    curve.ScaleTime(2);
    EXPECT_EQ(curve.GetKey(1).time, 2.0f);
    EXPECT_EQ(curve.GetKey(0).outSlope, 0.5f);
    EXPECT_EQ(curve.GetKey(1).inSlope, 0.5f);
    EXPECT_EQ(curve.evaluationCache.time, kInfinity);
    EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), 0.5f);
}

TEST(AnimationCurve, FindIndexUsesTheHintNearbyAndSearchesOtherwise)
{
    AnimationCurve curve;
    for (int i = 0; i < 20; ++i)
        curve.AddKey(Keyframe(float(i), float(i)));
    AnimationCurve::Cache hint;
    struct Case
    {
        int32_t hintIndex;
        float time;
        int32_t left, right;
    } cases[] = {
        {3, 3.5f, 3, 4},  {3, 5.5f, 5, 6},  {3, 6.0f, 6, 7},   {3, 12.5f, 12, 13}, {8, 6.5f, 6, 7},
        {8, 2.5f, 2, 3},  {-1, 7.5f, 7, 8}, {0, 19.0f, 19, 19}, {0, -1.0f, -1, 0},  {19, 19.5f, 19, 19},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.hintIndex << " " << c.time);
        hint.index = c.hintIndex;
        int32_t left = -9, right = -9;
        curve.FindIndexForSampling(hint, c.time, left, right);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.right);
    }
    // Walking forward through the hints gives the same values as the uncached form.
    for (float t = 0.05f; t < 19.0f; t += 0.1f)
    {
        float uncached;
        curve.EvaluateWithoutCache(t, uncached);
        EXPECT_NEAR(curve.Evaluate(t), uncached, 1e-5f) << t;
    }
}

TEST(AnimationCurve, ZeroLengthPeriodDoesNotFail)
{
    AnimationCurve curve;
    curve.m_Curve = {Keyframe(1, 2), Keyframe(1, 5)};  // as stored, not through AddKey
    curve.m_PreInfinity = kCurveWrapRepeat;
    curve.m_PostInfinity = kCurveWrapPingPong;
    EXPECT_TRUE(std::isfinite(curve.Evaluate(3)));
    EXPECT_TRUE(std::isfinite(curve.Evaluate(-3)));
}

// Times whose wrapped position rounds to just below the first key (or to the end of the period) in float.
TEST(AnimationCurve, RepeatNeverWrapsBeforeTheFirstKey)
{
    struct Case
    {
        float first, last, time;
    };
    const Case cases[] = {
        {0.1f, 1.1f, 580.099976f},  {0.1f, 2.3f, 2.29999995f}, {0.3f, 1.7f, 1.70000005f},
        {0.1f, 1.7f, 588.899963f},  {0.3f, 1.1f, 805.099976f}, {0.1f, 1.3f, 132.099991f},
        {0.1f, 1.1f, 1474.8999f},   {0.3f, 1.3f, 706.299927f}, {0.1f, 2.3f, -2.1f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.first << " .. " << c.last << " at " << c.time);
        for (int32_t mode : {kCurveWrapRepeat, kCurveWrapPingPong})
        {
            AnimationCurve curve;
            curve.AddKey(Keyframe(c.first, 3));
            curve.AddKey(Keyframe((c.first + c.last) / 2, 5));
            curve.AddKey(Keyframe(c.last, 4));
            curve.m_PreInfinity = mode;
            curve.m_PostInfinity = mode;
            const float value = curve.Evaluate(c.time);
            EXPECT_GE(curve.evaluationCache.index, 0);
            EXPECT_TRUE(value >= 3.0f && value <= 5.5f) << value;
            float uncached = 0;
            curve.EvaluateWithoutCache(c.time, uncached);
            EXPECT_TRUE(uncached >= 3.0f && uncached <= 5.5f) << uncached;
            const float wrapped = curve.WrapTime(c.time);
            EXPECT_GE(wrapped, c.first);
            EXPECT_LE(wrapped, c.last);
        }
    }
}

TEST(AnimationCurveVec3, InfiniteSlopeHoldsOnlyItsComponent)
{
    AnimationCurveVec3 curve;
    curve.AddKey(KeyframeVec3(0, {0, 0, 0}, {0, 0, 0}, {kInfinity, 0, 0}));
    curve.AddKey(KeyframeVec3(1, {4, 4, 4}));
    const Vector3f v = curve.EvaluateClamp(0.5f);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 2.0f);
    EXPECT_EQ(v.z, 2.0f);
}

TEST(AnimationCurveQuat, NeverNormalisesAndStepsAllComponents)
{
    AnimationCurveQuat curve;
    curve.AddKey(KeyframeQuat(0, {0, 0, 0, 1}));
    curve.AddKey(KeyframeQuat(1, {0, 0.7071f, 0, 0.7071f}));
    const Quaternionf q = curve.EvaluateClamp(0.5f);
    EXPECT_LT(Magnitude(q), 1.0f);
    EXPECT_FLOAT_EQ(q.y, 0.35355f);

    AnimationCurveQuat step;
    step.AddKey(KeyframeQuat(0, {0, 0, 0, 1}, {0, 0, 0, 0}, {0, 0, kInfinity, 0}));
    step.AddKey(KeyframeQuat(1, {1, 1, 1, 0}));
    EXPECT_EQ(step.EvaluateClamp(0.5f), Quaternionf(0, 0, 0, 1));
}

TEST(AnimationCurve, OrderedKeysGiveTheSameValueWhateverWasEvaluatedBefore)
{
    // Keys of uneven spacing and asymmetric slopes; times in a scrambled order, before, inside and after the keys.
    AnimationCurve curve;
    const float keyTimes[] = {-1.0f, -0.25f, 0.5f, 0.75f, 2.0f, 3.5f, 3.625f, 5.0f};
    for (int i = 0; i < 8; ++i)
        curve.AddKey(Keyframe(keyTimes[i], float(i * i) - 3.0f, 0.5f * float(i) - 1.0f, 2.0f - 0.25f * float(i)));
    curve.m_PreInfinity = kCurveWrapRepeat;
    curve.m_PostInfinity = kCurveWrapRepeat;
    std::vector<float> times;
    for (int i = 0; i < 200; ++i)
        times.push_back(-3.0f + float((i * 37) % 200) * 0.05f);
    for (float t : times)
    {
        SCOPED_TRACE(t);
        // A fresh copy has no cache and no hint: the scrambled order must not change a bit of the result.
        AnimationCurve fresh;
        fresh.m_Curve = curve.m_Curve;
        fresh.m_PreInfinity = curve.m_PreInfinity;
        fresh.m_PostInfinity = curve.m_PostInfinity;
        AnimationCurve freshClamp = fresh;
        EXPECT_EQ(curve.EvaluateClamp(t), freshClamp.EvaluateClamp(t));
        EXPECT_EQ(curve.Evaluate(t), fresh.Evaluate(t));
    }
}

TEST(AnimationCurve, KeysPutOutOfOrderAfterAnInvalidateAreSearchedFromTheHintAgain)
{
    // Keys in order first, then the two middle times swapped and the cache invalidated: from hint 3 the search
    // takes segment (3, 4) for time 2.5, where an upper bound over the unordered times would give (1, 2).
    AnimationCurve curve;
    for (int i = 0; i < 5; ++i)
        curve.AddKey(Keyframe(float(i), float(10 * i)));
    EXPECT_EQ(curve.EvaluateClamp(1.5f), 15.0f);
    std::swap(curve.m_Curve[2].time, curve.m_Curve[3].time);  // times 0 1 3 2 4
    curve.InvalidateCache();
    curve.clampCache.index = 3;
    int32_t left = -9, right = -9;
    curve.FindIndexForSampling(curve.clampCache, 2.5f, left, right);
    ASSERT_EQ(left, 3);
    ASSERT_EQ(right, 4);
    // Segment (3, 4) runs from time 2 (value 30) to time 4 (value 40): 2.5 lies a quarter along it.
    const float s = 0.25f;
    EXPECT_NEAR(curve.EvaluateClamp(2.5f), 30.0f + 10.0f * (3.0f * s * s - 2.0f * s * s * s), 1e-4f);
    EXPECT_EQ(curve.clampCache.index, 3);
}

TEST(AnimationCurve, ClampedSegmentsLookedUpForScatteredReadsFollowTheKeysAfterAnInvalidate)
{
    // Four keys of uneven spacing. Read forward, segment after segment, the curve builds no table; reads that jump
    // between the first and the last segments build it. Each value must equal a fresh curve's to the bit.
    AnimationCurve curve;
    curve.AddKey(Keyframe(0.0f, 1.0f, 0.0f, 2.0f));
    curve.AddKey(Keyframe(0.5f, 3.0f, -1.0f, 0.5f));
    curve.AddKey(Keyframe(2.0f, -2.0f, 0.25f, 4.0f));
    curve.AddKey(Keyframe(2.5f, 0.5f, 1.0f, -3.0f));
    const auto fresh = [](const AnimationCurve& source, float t) {
        AnimationCurve copy;
        copy.m_Curve = source.m_Curve;
        return copy.EvaluateClamp(t);
    };
    for (int round = 0; round < 10; ++round)
        for (float t = 0.0f; t <= 2.5f; t += 0.0625f)
            EXPECT_EQ(curve.EvaluateClamp(t), fresh(curve, t)) << t;
    EXPECT_TRUE(curve.clampSegments.empty());

    const float jumps[] = {0.25f, 2.25f, 0.1f, 2.5f, 0.4f, 2.1f};
    const float times[] = {0.25f, 2.25f, 1.0f, 0.1f, 2.5f, 1.75f, 0.4f, 2.0f, 0.0f, 1.25f};
    for (float t : jumps)
        EXPECT_EQ(curve.EvaluateClamp(t), fresh(curve, t)) << t;
    ASSERT_EQ(curve.clampSegments.size(), 4u);
    for (int round = 0; round < 2; ++round)
        for (float t : times)
            EXPECT_EQ(curve.EvaluateClamp(t), fresh(curve, t)) << t;
    // The last segment is the last key with itself: its value there is the key's.
    EXPECT_EQ(curve.EvaluateClamp(2.5f), 0.5f);

    // A key's value changed: the segments built for the old keys must go with the cache.
    curve.m_Curve[2].value = 6.0f;
    curve.InvalidateCache();
    EXPECT_TRUE(curve.clampSegments.empty());
    EXPECT_EQ(curve.EvaluateClamp(2.0f), 6.0f);
    for (float t : jumps)
        EXPECT_EQ(curve.EvaluateClamp(t), fresh(curve, t)) << t;
    ASSERT_EQ(curve.clampSegments.size(), 4u);
    for (float t : times)
        EXPECT_EQ(curve.EvaluateClamp(t), fresh(curve, t)) << t;
    // Between keys 1 and 2 (times 0.5 and 2) the new value shows: the middle of the segment moved up by half of
    // the 8 added at its right end.
    AnimationCurve before;
    before.m_Curve = curve.m_Curve;
    before.m_Curve[2].value = -2.0f;
    EXPECT_NEAR(curve.EvaluateClamp(1.25f) - before.EvaluateClamp(1.25f), 4.0f, 1e-5f);
}
