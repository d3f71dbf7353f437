// Tests of compressed rotation curves: the stored record against hand-written bytes, times in hundredths,
// rotations in 32 bits, slopes shared or separate, the clip-level passes and stored arrays that disagree.
#include "animation/clips/CompressedAnimationCurve.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/PackedBitVector.h"
#include "serialize/tests/StreamTestSupport.h"
#include "tests/support/LogCapture.h"

namespace
{
// Builds the curve used by the round-trip and malformed-record tests. The flag changes one thing
// only, the middle key's out-slope. That single difference decides whether the whole curve stores
// out-slopes at all.
QuaternionCurve ThreeKeyCurve(bool separateOutSlopes)
{
    QuaternionCurve curve;
    curve.path = "Root/Arm";
    // Across both slope values the components run from -0.5 to 0.75, a range of 1.25. The last key
    // always uses the second value, so the range is the same whichever way the flag is set, and
    // the slope tolerance in the round-trip test holds for both.
    const Quaternionf slope{0.25f, -0.5f, 0.0f, 0.125f};
    const Quaternionf other{-0.25f, 0.5f, 0.75f, 0.0f};
    curve.curve.m_Curve = {
        KeyframeQuat(0.0f, {0, 0, 0, 1}, slope, slope),
        KeyframeQuat(0.123f, {0, 0.6f, 0, 0.8f}, slope, separateOutSlopes ? other : slope),
        KeyframeQuat(2.019f, {-0.6f, 0, 0, 0.8f}, other, other),
    };
    // The two wrap modes differ from each other, so a round trip that swapped them would be
    // noticed.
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
        // Each rotation takes one 32-bit word, so three keys give 12 bytes.
        EXPECT_EQ(compressed.m_Values.m_Data.size(), 12u);
        // Four components for each of three keys give 12 in-slopes. When out-slopes are stored
        // too, another 12 bring the total to 24.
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
        // Times are truncated to hundredths, not rounded: 2.019 comes back as 2.01, where rounding
        // would give 2.02.
        EXPECT_FLOAT_EQ(back.curve.GetKey(1).time, 0.12f);
        EXPECT_FLOAT_EQ(back.curve.GetKey(2).time, 2.01f);
        const float slopeStep = 1.25f / 63;  // range of the slopes over 6 bits
        for (int k = 0; k < 3; ++k)
        {
            const KeyframeQuat& key = back.curve.GetKey(k);
            const KeyframeQuat& original = source.curve.GetKey(k);
            for (int c = 0; c < 4; ++c)
            {
                // The rotation is not exact either: three components are quantized and the largest
                // is worked out from them, so the tolerance is wider than one quantization step.
                EXPECT_NEAR(key.value[c], original.value[c], 0.01f);
                EXPECT_NEAR(key.inSlope[c], original.inSlope[c], slopeStep);
                EXPECT_NEAR(key.outSlope[c], original.outSlope[c], slopeStep);
            }
        }
        // With shared slopes one set of items fills both sides of a key, so they match exactly.
        // With separate slopes the middle key must keep its two different sides.
        EXPECT_EQ(back.curve.GetKey(1).inSlope == back.curve.GetKey(1).outSlope, !separate);
    }
}

TEST(CompressedAnimationCurve, TimesAreStoredAsStepsFromThePreviousKey)
{
    // The first step is measured from zero, so a curve that starts at 0.5 keeps its late start:
    // the steps are 50, then 75 - 50 = 25, then 300 - 75 = 225.
    const float times[] = {0.5f, 0.75f, 3.0f};
    PackedIntVector packed;
    CompressedAnimationCurve::PackTimes(packed, times, 3);
    uint32_t steps[3] = {};
    PackedBitVector::UnpackInts(packed, steps);
    EXPECT_EQ(std::vector<uint32_t>(steps, steps + 3), (std::vector<uint32_t>{50, 25, 225}));
    float back[3] = {};
    CompressedAnimationCurve::UnpackTimes(packed, back);
    // The last time is the sum of all the steps, 50 + 25 + 225 = 300 hundredths, so a fault in any
    // one of them would show up here.
    EXPECT_FLOAT_EQ(back[2], 3.0f);

    // Bit sizes are counted exactly: 2^24 needs 25 bits, which log2(2^24 + 1) in single precision would miss.
    const uint32_t wide[] = {1, 1u << 24, 0xFFFFFFFFu};
    // Taking two items leaves 2^24 as the largest. Taking three adds the largest 32-bit value,
    // where adding one before counting bits would wrap to zero in 32-bit arithmetic.
    for (size_t count : {size_t(2), size_t(3)})
    {
        PackedIntVector packedWide;
        PackedBitVector::PackInts(packedWide, wide, count);
        EXPECT_EQ(packedWide.m_BitSize, count == 2 ? 25 : 32);
        uint32_t unpacked[3] = {};
        PackedBitVector::UnpackInts(packedWide, unpacked);
        EXPECT_EQ(std::vector<uint32_t>(unpacked, unpacked + count), std::vector<uint32_t>(wide, wide + count));
    }
}

TEST(CompressedAnimationCurve, StoredVectorsThatDisagreeAreRefused)
{
    // This record is consistent: 3 times, 12 rotation bytes, and 12 slopes of 6 bits, which is 72
    // bits or 9 bytes. Each case below breaks one of these relations.
    CompressedAnimationCurve good;
    good.CompressQuaternionCurve(ThreeKeyCurve(false));
    struct Case
    {
        // The functions are captureless lambdas, which convert to plain function pointers. Each
        // one can therefore change only the record passed to it.
        const char* what;
        void (*spoil)(CompressedAnimationCurve&);
    };
    const Case cases[] = {
        {"fewer rotations than times", [](CompressedAnimationCurve& c) { c.m_Values.m_NumItems = 2; }},
        {"rotation bytes short", [](CompressedAnimationCurve& c) { c.m_Values.m_Data.resize(11); }},
        {"slopes for neither form", [](CompressedAnimationCurve& c) { c.m_Slopes.m_NumItems = 13; }},
        {"slope bytes short", [](CompressedAnimationCurve& c) { c.m_Slopes.m_Data.resize(8); }},
        {"time items wider than 32 bits", [](CompressedAnimationCurve& c) { c.m_Times.m_BitSize = 40; }},
        {"more times than rotations", [](CompressedAnimationCurve& c) { c.m_Times.m_NumItems = 4; }},
        {"time bytes short", [](CompressedAnimationCurve& c) { c.m_Times.m_Data.resize(1); }},
        {"slopes for 9 a key", [](CompressedAnimationCurve& c) { c.m_Slopes.m_NumItems = 27; }},
        {"millions of keys in 12 bytes",
         [](CompressedAnimationCurve& c) { c.m_Times.m_NumItems = c.m_Values.m_NumItems = 3000000; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case spoils its own copy, so damage from one case can't hide or cause the failure
        // of the next.
        CompressedAnimationCurve spoilt = good;
        c.spoil(spoilt);
        // The target starts with three keys, so a count of zero afterwards shows that a refused
        // record clears old keys and doesn't merely leave the target alone.
        QuaternionCurve back = ThreeKeyCurve(false);
        LogCapture log;
        EXPECT_FALSE(spoilt.DecompressQuaternionCurve(back));
        EXPECT_EQ(back.curve.GetKeyCount(), 0);
        EXPECT_EQ(back.path, "Root/Arm");
        // One refusal must log exactly one message, even when the bad count disagrees with several
        // arrays at once. The assertion also stops the test before the first entry is read from an
        // empty list.
        ASSERT_EQ(log.Texts().size(), 1u);
        EXPECT_EQ(LogMessages(log.Texts())[0],
                  "Compressed rotation curve 'Root/Arm' is malformed: its packed times, rotations and slopes "
                  "disagree. It is loaded without keys.");
    }
}

namespace
{
// Times 0, 0.5 and 1.25; rotations (0, 0, 0, 1), (0, 0, 0, -1) and (1, 0, 0, 0); each key's in- and out-slope
// equal, (0, 0, 0, 0), (1, 0, 0, 0) and (-1, 0, 0, 0).
QuaternionCurve FixtureCurve()
{
    // The values are chosen so that the packed bits can be worked out by hand: the times are whole
    // hundredths, and each rotation has a single non-zero component of 1 or -1. The second
    // rotation is the negative of the first, which shows whether the sign survives.
    QuaternionCurve curve;
    curve.path = "Root/Arm";
    curve.curve.m_Curve = {
        KeyframeQuat(0.0f, {0, 0, 0, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}),
        KeyframeQuat(0.5f, {0, 0, 0, -1}, {1, 0, 0, 0}, {1, 0, 0, 0}),
        KeyframeQuat(1.25f, {1, 0, 0, 0}, {-1, 0, 0, 0}, {-1, 0, 0, 0}),
    };
    curve.curve.m_PreInfinity = kCurveWrapRepeat;
    curve.curve.m_PostInfinity = kCurveWrapPingPong;
    return curve;
}

// The expected record, in little-endian order. Arrays whose byte length is not a multiple of four
// are padded before the next field, and the one-byte bit sizes are padded too. The count in front
// of the data excludes that padding: the slopes say 9 although 12 bytes follow. A change to any
// field's order, width or alignment breaks this comparison.
const std::vector<uint8_t> kFixtureBytes = {
    0x08, 0x00, 0x00, 0x00, 'R', 'o', 'o', 't', '/', 'A', 'r', 'm',  // m_Path
    // m_Times: 3 items of 7 bits, 0, 50 and 75 (0x12D900 from bit 0); the data aligned, then the bit size.
    0x03, 0x00, 0x00, 0x00,        // m_NumItems
    0x03, 0x00, 0x00, 0x00,        // m_Data count
    0x00, 0xD9, 0x12, 0x00,        // 3 bytes, align
    0x07, 0x00, 0x00, 0x00,        // m_BitSize, align
    // m_Values: header in bits 0-2, then 255 (9 bits) and 511, 511 (10 bits) for the three zeros.
    0x03, 0x00, 0x00, 0x00,        // m_NumItems
    0x0C, 0x00, 0x00, 0x00,        // m_Data count
    0xFB, 0xF7, 0xDF, 0x7F,        // header 3: w largest, positive
    0xFF, 0xF7, 0xDF, 0x7F,        // header 7: w largest, negative
    0xF8, 0xF7, 0xDF, 0x7F,        // header 0: x largest
    // m_Slopes: 12 in-slopes over [-1, 1] in 6 bits: 0 -> 31, 1 -> 63, -1 -> 0.
    0x0C, 0x00, 0x00, 0x00,        // m_NumItems
    0x00, 0x00, 0x00, 0x40,        // m_Range 2
    0x00, 0x00, 0x80, 0xBF,        // m_Start -1
    0x09, 0x00, 0x00, 0x00,        // m_Data count
    0xDF, 0xF7, 0x7D, 0xFF, 0xF7, 0x7D, 0xC0, 0xF7, 0x7D, 0x00, 0x00, 0x00,  // 72 bits, align
    0x06, 0x00, 0x00, 0x00,        // m_BitSize, align
    0x01, 0x00, 0x00, 0x00,        // m_PreInfinity: repeat
    0x00, 0x00, 0x00, 0x00,        // m_PostInfinity: ping-pong
};

std::vector<uint32_t> TimeItems(const CompressedAnimationCurve& compressed)
{
    // The buffer is sized from the stored item count, because unpacking writes that many values
    // through the raw pointer.
    std::vector<uint32_t> items(compressed.m_Times.m_NumItems);
    PackedBitVector::UnpackInts(compressed.m_Times, items.data());
    return items;
}

QuaternionCurve CurveAt(const std::vector<float>& times)
{
    // The rotations are identity and no slopes are given, so only the times vary between curves.
    // The slopes then pack with a range of zero.
    QuaternionCurve curve;
    curve.path = "Hips";
    for (float time : times)
        curve.curve.m_Curve.emplace_back(time, Quaternionf::Identity());
    return curve;
}

// The full expected text, with the clip name already in place. It matches only when the
// compressing call is given the name "Run".
const char* const kNegativeTimeMessage =
    "Animation Clip Run contains negative time keys. This may cause your animation to look wrong, as negative time "
    "keys are not supported in compressed animation clips!";
} // namespace

TEST(CompressedAnimationCurve, StoredRecordMatchesHandWrittenBytes)
{
    CompressedAnimationCurve compressed;
    compressed.CompressQuaternionCurve(FixtureCurve());
    // Writing is checked against the literal bytes and not just through a round trip, because a
    // writer and reader sharing the same mistake would still agree with each other.
    EXPECT_EQ(WriteValueToBytes(compressed), kFixtureBytes);

    CompressedAnimationCurve read;
    // The returned count must equal the whole length, so the reader has to consume the final
    // fields and all padding without stopping early.
    EXPECT_EQ(ReadValueFromBytes(kFixtureBytes, read, 16), kFixtureBytes.size());
    EXPECT_EQ(WriteValueToBytes(read), kFixtureBytes);
    QuaternionCurve back;
    ASSERT_TRUE(read.DecompressQuaternionCurve(back));
    EXPECT_EQ(back.path, "Root/Arm");
    ASSERT_EQ(back.curve.GetKeyCount(), 3);
    const float times[] = {0.0f, 0.5f, 1.25f};
    const float wSigns[] = {1.0f, -1.0f, 0.0f};
    const float inX[] = {0.0f, 1.0f, -1.0f};
    for (int k = 0; k < 3; ++k)
    {
        const KeyframeQuat& key = back.curve.GetKey(k);
        EXPECT_FLOAT_EQ(key.time, times[k]);
        // The first two keys differ only in the sign of w, which is carried by bit 2 of the
        // header. In the third key x is the largest, so w is a quantized zero: 511 / 1023 * 2 - 1,
        // about -0.001.
        EXPECT_NEAR(key.value.w, wSigns[k], 2.0f / 511);
        // 6 bits over a range of 2: 0 comes back as 31 / 31.5 - 1.
        EXPECT_NEAR(key.inSlope.x, inX[k], 2.0f / 63);
        // The record holds only in-slopes, so both sides come from the same items and can be
        // compared exactly despite the quantization.
        EXPECT_EQ(key.inSlope.x, key.outSlope.x);
    }
    EXPECT_EQ(back.curve.m_PreInfinity, kCurveWrapRepeat);
    EXPECT_EQ(back.curve.m_PostInfinity, kCurveWrapPingPong);
}

TEST(CompressedAnimationCurve, TimesPackAsHundredthStepsFromTheEarliestKey)
{
    struct Case
    {
        const char* name;
        std::vector<float> times;
        std::vector<uint32_t> expectItems;
        uint8_t expectBitSize;
        std::vector<float> expectBack;
    };
    // A negative start shifts every key: -0.5, 0 and 1 become 0, 0.5 and 1.5, so the spacing
    // survives but the absolute times don't. A positive start is kept. In the last case each time
    // is truncated before the subtraction, giving 50 - 1 = 49; truncating the difference 0.481
    // would give 48.
    const Case cases[] = {
        {"from 0", {0.0f, 0.5f, 1.25f}, {0, 50, 75}, 7, {0.0f, 0.5f, 1.25f}},
        {"negative start moves to 0", {-0.5f, 0.0f, 1.0f}, {0, 50, 100}, 7, {0.0f, 0.5f, 1.5f}},
        {"single key at 0", {0.0f}, {0}, 0, {0.0f}},
        {"truncated to hundredths", {0.019f, 0.5f}, {1, 49}, 6, {0.01f, 0.5f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CompressedAnimationCurve compressed;
        compressed.CompressQuaternionCurve(CurveAt(c.times));
        EXPECT_EQ(compressed.m_Times.m_BitSize, c.expectBitSize);
        // The bit total is rounded up to whole bytes: three items of 7 bits are 21 bits, so 3
        // bytes. The single key at 0 needs 0 bits and no data at all, yet its item count still
        // brings one key back.
        EXPECT_EQ(compressed.m_Times.m_Data.size(), (c.expectItems.size() * c.expectBitSize + 7) / 8);
        EXPECT_EQ(TimeItems(compressed), c.expectItems);
        QuaternionCurve back;
        ASSERT_TRUE(compressed.DecompressQuaternionCurve(back));
        ASSERT_EQ(back.curve.GetKeyCount(), static_cast<int>(c.expectBack.size()));
        for (size_t k = 0; k < c.expectBack.size(); ++k)
            EXPECT_FLOAT_EQ(back.curve.GetKey(static_cast<int>(k)).time, c.expectBack[k]) << k;
    }
}

TEST(CompressedAnimationCurve, QuaternionsKeepTheirLargestComponentInTheHeader)
{
    struct Case
    {
        Quaternionf value;
        // The index of the component with the largest magnitude, 0 to 3 for x to w, plus 4 when
        // that component is negative. For (0, -0.8, 0.6, 0) this is 1 + 4 = 5.
        uint32_t expectHeader;
    };
    const Case cases[] = {
        {{0, 0, 0, 1}, 3},
        {{0, 0, 0, -1}, 7},
        {{0.5f, 0.5f, 0.5f, 0.5f}, 0},  // equal magnitudes: the lowest index
        {{0.0f, -0.8f, 0.6f, 0.0f}, 5},
        {{0.1f, 0.2f, -0.9f, 0.3741657f}, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expectHeader);
        QuaternionCurve curve;
        curve.curve.m_Curve.emplace_back(0.0f, c.value);
        CompressedAnimationCurve compressed;
        compressed.CompressQuaternionCurve(curve);
        ASSERT_EQ(compressed.m_Values.m_Data.size(), 4u);
        // The header sits in the lowest three bits of the word, and the word is stored low byte
        // first, so the first byte is enough to read it.
        EXPECT_EQ(compressed.m_Values.m_Data[0] & 7u, c.expectHeader);
        QuaternionCurve back;
        ASSERT_TRUE(compressed.DecompressQuaternionCurve(back));
        const Quaternionf& value = back.curve.GetKey(0).value;
        // Dropping the sign bit leaves the index: header 6 gives 2, the z component.
        const int largest = static_cast<int>(c.expectHeader & 3u);
        for (int i = 0; i < 4; ++i)
        {
            // 9 bits for the component after the largest, 10 for the others; the largest is rebuilt from them.
            const float step = i == largest ? 0.02f : (i == (largest + 1) % 4 ? 2.0f / 511 : 2.0f / 1023);
            // The comparison is component by component and signed. A quaternion and its negative
            // describe the same rotation, but the stored form has to return the one that was
            // given.
            EXPECT_NEAR(value[i], c.value[i], step) << i;
        }
    }
}

TEST(CompressedAnimationCurve, SlopesStoreOutSlopesOnlyWhenTheyDiffer)
{
    struct Case
    {
        const char* name;
        // Only the second key ever differs. That is enough to make the record store out-slopes for
        // both keys, since the choice is made per curve: 2 keys * 4 components * 2 sides = 16
        // items.
        Quaternionf secondOut;  // the second key's out-slope; its in-slope is (0.5, 0, -0.5, 1)
        uint32_t expectItems;
    };
    const Quaternionf in{0.5f, 0.0f, -0.5f, 1.0f};
    const Case cases[] = {
        {"equal", in, 8},
        {"one key differs", {-1.0f, 0.25f, 0.0f, 0.5f}, 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QuaternionCurve curve;
        curve.curve.m_Curve = {KeyframeQuat(0.0f, Quaternionf::Identity(), in, in),
                               KeyframeQuat(1.0f, Quaternionf::Identity(), in, c.secondOut)};
        CompressedAnimationCurve compressed;
        compressed.CompressQuaternionCurve(curve);
        EXPECT_EQ(compressed.m_Slopes.m_NumItems, c.expectItems);
        EXPECT_EQ(compressed.m_Slopes.m_BitSize, 6);
        QuaternionCurve back;
        ASSERT_TRUE(compressed.DecompressQuaternionCurve(back));
        // The step follows the stored range, which depends on the case: from -0.5 to 1 it is 1.5
        // when the slopes are equal, and from -1 to 1 it is 2 when the second out-slope joins in.
        const float step = compressed.m_Slopes.m_Range / 63;
        for (int i = 0; i < 4; ++i)
        {
            // The first key's out-slope equals its in-slope in both cases. It is checked because
            // it is taken from the in-slopes in one form and read from its own items in the other.
            EXPECT_NEAR(back.curve.GetKey(0).outSlope[i], in[i], step) << i;
            EXPECT_NEAR(back.curve.GetKey(1).inSlope[i], in[i], step) << i;
            EXPECT_NEAR(back.curve.GetKey(1).outSlope[i], c.secondOut[i], step) << i;
        }
    }

    // All slopes 0: range 0, and every slope comes back as the start.
    CompressedAnimationCurve flat;
    // With every slope equal there is no range to divide by, so this covers the case where scaling
    // a slope into 6 bits would otherwise divide zero by zero.
    flat.CompressQuaternionCurve(CurveAt({0.0f, 1.0f}));
    EXPECT_EQ(flat.m_Slopes.m_Range, 0.0f);
    EXPECT_EQ(flat.m_Slopes.m_Start, 0.0f);
    QuaternionCurve back;
    ASSERT_TRUE(flat.DecompressQuaternionCurve(back));
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(back.curve.GetKey(k).inSlope[i], 0.0f);
            EXPECT_EQ(back.curve.GetKey(k).outSlope[i], 0.0f);
        }
}

TEST(CompressedAnimationCurve, ClipCompressionReportsNegativeTimesOncePerCall)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<float>> curves;
        // Expected messages for one call. Two offending curves in the same clip still give a
        // single line, while a start of -0.000005 is close enough to zero to give none.
        int expectLines;
    };
    const Case cases[] = {
        {"two curves below 0", {{0.0f, 1.0f}, {-0.5f, 0.0f}, {-0.25f, 2.0f}}, 1},
        {"just above the threshold", {{-0.000005f, 1.0f}}, 0},
        {"no keys", {{}, {0.0f}}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<QuaternionCurve> curves;
        for (const auto& times : c.curves)
            curves.push_back(CurveAt(times));
        // The output starts with more records than there are curves, so the size check below
        // proves that compression shrinks it to match.
        std::vector<CompressedAnimationCurve> compressed(7);
        LogCapture log;
        CompressRotationCurves(curves, "Run", 1234, compressed);
        ASSERT_EQ(compressed.size(), curves.size());
        EXPECT_EQ(static_cast<int>(log.Texts().size()), c.expectLines);
        if (c.expectLines > 0)
        {
            EXPECT_EQ(LogMessages(log.Texts())[0], kNegativeTimeMessage);
        }
        // Once per call: a second call reports again.
        CompressRotationCurves(curves, "Run", 1234, compressed);
        // The capture keeps collecting across both calls, so the total doubles. A message
        // suppressed after its first appearance would leave the count at one.
        EXPECT_EQ(static_cast<int>(log.Texts().size()), 2 * c.expectLines);
        // The clip's curves are left as they were.
        EXPECT_EQ(curves.size(), c.curves.size());
    }
}

TEST(CompressedAnimationCurve, ClipDecompressionResizesToTheStoredRecords)
{
    std::vector<QuaternionCurve> source = {CurveAt({0.0f, 0.5f}), FixtureCurve()};
    source[0].path = "Hips/Spine";
    // Differs from the clamp mode that a new curve starts with, so the check after decompression
    // shows that the mode came from the record.
    source[0].curve.m_PreInfinity = kCurveWrapPingPong;
    std::vector<CompressedAnimationCurve> stored;
    CompressRotationCurves(source, "Run", 1, stored);
    ASSERT_EQ(stored.size(), 2u);
    // A malformed third record decompresses to a curve with no keys.
    stored.push_back(stored[1]);
    stored[2].m_Path = "Broken";
    // The copied record still has three times, so a single rotation makes its counts disagree.
    stored[2].m_Values.m_NumItems = 1;

    // Five filled curves stand in the way of three records. The two extra ones must go, and the
    // three that remain must have their old paths, keys and wrap modes replaced.
    std::vector<QuaternionCurve> curves(5, FixtureCurve());
    LogCapture log;
    DecompressRotationCurves(stored, curves);
    ASSERT_EQ(curves.size(), 3u);
    EXPECT_EQ(curves[0].path, "Hips/Spine");
    EXPECT_EQ(curves[0].curve.GetKeyCount(), 2);
    EXPECT_EQ(curves[0].curve.m_PreInfinity, kCurveWrapPingPong);
    EXPECT_EQ(curves[0].curve.m_PostInfinity, kCurveWrapClamp);
    EXPECT_EQ(curves[1].path, "Root/Arm");
    EXPECT_EQ(curves[1].curve.GetKeyCount(), 3);
    // The path is taken from the record even when its keys are refused, which lets the curve and
    // the log message still name what was affected.
    EXPECT_EQ(curves[2].path, "Broken");
    EXPECT_EQ(curves[2].curve.GetKeyCount(), 0);
    // One malformed record must not stop the pass or be reported twice; the two sound records
    // before it decompress as usual.
    EXPECT_EQ(log.Count("'Broken'"), 1);

    // Records added by the resize start empty, with the clamp wrap modes.
    std::vector<QuaternionCurve> grown;
    // A default record has no times, rotations or slopes. Those counts agree with each other, so
    // it gives an empty curve.
    DecompressRotationCurves({CompressedAnimationCurve()}, grown);
    ASSERT_EQ(grown.size(), 1u);
    EXPECT_EQ(grown[0].path, "");
    EXPECT_EQ(grown[0].curve.GetKeyCount(), 0);
    EXPECT_EQ(grown[0].curve.m_PreInfinity, 0);  // the stored record's mode, not the default
}
